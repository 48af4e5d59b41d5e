#pragma once
// The fish market's penguins in the world: a 32-pixel cell of their sheet at scale 3,
// bottom-centred on the feet, mirrored when facing left, and the store badge over the
// keeper and the clerk. They join the map's "ysort" objects by their feet (RenderSystem).
#include <string>
#include <string_view>

#include "game/base/rect.h"

namespace qwib {

class CanvasContext;
class Images;
class RenderText;
struct RenderContext;
struct RenderFishMarketPenguin;

inline constexpr const char* kFishMarketPenguinSheetUrl = "assets/sprites/fish-market-penguin.png";

class FishMarketPenguinRenderer {
 public:
  static constexpr double kCell = 32;
  static constexpr double kScale = 3;
  static constexpr double kLayerOrder = 8;  // after the map's own objects of the same depth

  FishMarketPenguinRenderer(Images& images, RenderText& text) : images_(images), text_(text) {}

  // The drawn rectangle, the badge included (for culling).
  static Rect bounds(const RenderFishMarketPenguin& p);
  // Nothing until the sheet has loaded; the badge only with a label.
  void draw(CanvasContext ctx, const RenderContext& c, const RenderFishMarketPenguin& p);
  void drawStoreBadge(CanvasContext ctx, std::string_view label, double centreX, double spriteTop);

 private:
  Images& images_;
  RenderText& text_;
  std::string upper_;  // the badge's text, reused
};

}  // namespace qwib
