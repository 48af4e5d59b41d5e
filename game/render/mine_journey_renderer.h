#pragma once
// The mine journey drawn: rails along the cart line, the cart, its label and the area title
// (world pixels), the giant's clock beside its bar, and over the view the ride's fade and the
// collapse (brown veil, falling debris, a dust wall, the black cover).
#include "game/render/mine_journey_view.h"

namespace qwib {

class CanvasContext;
class Images;
class RenderText;

// Cells of sprites/mine_journey.png (tools/spritebuild "mine_journey").
namespace mine_journey_sheet {
inline constexpr const char* kUrl = "assets/sprites/mine_journey.png";
inline constexpr int kCartX = 0, kCartY = 0, kCartW = 36, kCartH = 20;  // two frames: wheels turned
inline constexpr int kRailX = 0, kRailY = 20, kRailW = 32, kRailH = 8;
inline constexpr int kDebrisX = 0, kDebrisY = 28, kDebrisSize = 8, kDebrisFrames = 4;
inline constexpr int kDustX = 0, kDustY = 36, kDustW = 32, kDustH = 16;
inline constexpr int kWidth = 72, kHeight = 52;
}  // namespace mine_journey_sheet

class MineJourneyRenderer {
 public:
  MineJourneyRenderer(Images& images, RenderText& text) : images_(images), text_(text) {}

  // In world pixels, before the actors: rails and cart.
  void drawScene(CanvasContext& ctx, const MineJourneyView& view, double time);
  // In world pixels, after the actors: the cart label, the area title and the giant's clock.
  void drawLabels(CanvasContext& ctx, const MineJourneyView& view);
  // In screen pixels (width × height): the ride's fade and the collapse.
  void drawOverlay(CanvasContext& ctx, const MineJourneyView& view, double width, double height, double time);

 private:
  bool sheetReady(const MineJourneyView& view) const;
  Images& images_;
  RenderText& text_;
};

}  // namespace qwib
