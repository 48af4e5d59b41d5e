#pragma once
// Font loading for native tests: loads wait until completeAll(); a face whose
// source was marked failing fails, the others load. A Canvas2D given here drops
// its text widths whenever a face loads, as the page's does.
#include <deque>
#include <set>
#include <string>

#include "game/browser/fonts.h"

namespace qwib {

class Canvas2D;

class FakeFonts final : public Fonts {
 public:
  explicit FakeFonts(Canvas2D* canvas = nullptr) : canvas_(canvas) {}

  void failSource(const std::string& source) { failing_.insert(source); }
  // As a face of the page's style sheet finishing loading.
  void markLoaded(const std::string& family);
  int completeAll();
  size_t pending() const { return pending_.size(); }

  void load(const FontFaceSpec& face, std::function<void(bool ok)> onDone) override;
  bool isLoaded(std::string_view family) const override;

 private:
  struct Pending {
    FontFaceSpec face;
    std::function<void(bool)> onDone;
  };
  Canvas2D* canvas_;
  std::set<std::string> failing_;
  std::set<std::string, std::less<>> loaded_;
  std::deque<Pending> pending_;
};

}  // namespace qwib
