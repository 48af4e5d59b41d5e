#pragma once
// The pixel fonts: which one the setting and the language choose, the document's
// font variables, and the remap of every font text given to a canvas.
#include <string>
#include <string_view>
#include <unordered_map>

namespace qwib {

class Dom;
class Canvas2D;

class GameFonts {
 public:
  // "auto", "classic" or "tiny5"; anything else reads as "auto".
  static std::string normalizeMode(std::string_view mode);
  // "chinese", "classic" or "tiny5".
  static std::string resolveGameFont(std::string_view mode, std::string_view language);
  // "FashionBitmap16", "Pixel Operator Mono" or "Tiny5".
  static std::string fontFamily(std::string_view resolved);

  explicit GameFonts(Dom& dom) : dom_(dom) {}

  // The document's font variables and data attributes; clears the remap cache on a change.
  void applyGameFont(std::string_view mode, std::string_view language);
  // Wraps the canvas's font setter once.
  void installCanvasFontRemap(Canvas2D& canvas);
  // The font text with the quoted pixel families replaced by the resolved family.
  const std::string& remapCanvasFont(std::string_view font);
  const std::string& resolved() const { return resolved_; }
  size_t cachedRemaps() const { return cache_.size(); }

 private:
  Dom& dom_;
  std::string mode_ = "auto";
  std::string language_;
  std::string resolved_ = "classic";
  std::string family_ = "Pixel Operator Mono";
  std::unordered_map<std::string, std::string> cache_;
  Canvas2D* remapped_ = nullptr;
};

}  // namespace qwib
