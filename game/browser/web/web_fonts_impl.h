#pragma once
#include <map>

#include "game/browser/fonts.h"

namespace qwib {

// Font faces through the document's FontFaceSet (web/lib/fonts.js).
class WebFontsImpl final : public Fonts {
 public:
  void load(const FontFaceSpec& face, std::function<void(bool ok)> onDone) override;
  bool isLoaded(std::string_view family) const override;

  void loadDone(int request, bool ok);

 private:
  std::map<int, std::function<void(bool)>> pending_;
  int next_ = 1;
};

}  // namespace qwib
