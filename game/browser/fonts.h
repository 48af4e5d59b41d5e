#pragma once
// Font faces: load one from an address into the document's font set, and ask
// whether a family has a loaded face. Widths measured before a face arrived
// are dropped by Canvas2D when it does.
#include <functional>
#include <string>
#include <string_view>

namespace qwib {

// The @font-face descriptors; empty ones keep the browser's defaults.
struct FontFaceSpec {
  std::string family;
  std::string source;  // address of a woff2 / woff / otf file
  std::string weight;  // "400", "bold", "400 700"
  std::string style;   // "normal", "italic"
  std::string display = "swap";
  std::string unicodeRange;
};

class Fonts {
 public:
  virtual ~Fonts() = default;
  // Loads the face and adds it to the document; `onDone(ok)` runs later.
  virtual void load(const FontFaceSpec& face, std::function<void(bool ok)> onDone) = 0;
  // Whether the family (unquoted name) has at least one loaded face, from load()
  // or from the page's style sheet.
  virtual bool isLoaded(std::string_view family) const = 0;
};

}  // namespace qwib
