/*
 * Draws the view's bats from one row of the sheet, each mirrored as needed and centred on its own
 * position.
 */
#include "game/render/mine_bat_renderer.h"

#include <cmath>

#include "game/browser/canvas2d.h"
#include "game/render/mine_hand_sheet.h"

namespace qwib {

void MineBatRenderer::draw(CanvasContext& ctx, const MineHandView& view) {
  if (!view.sheet || view.bats.empty()) return;
  namespace mhs = mine_hand_sheet;
  constexpr double kSize = 32;
  const double row = view.caveBats ? mhs::kBatCaveY : mhs::kBatNightY;
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  for (const MineBatDrawing& b : view.bats) {
    // On even pixels, so the doubled cells stay crisp.
    const double x = 2 * std::round(b.x / 2), y = 2 * std::round(b.y / 2);
    // Set before the inner save, so it lasts until the next bat replaces it or the outer restore
    // undoes it.
    ctx.setGlobalAlpha(b.alpha);
    ctx.save();
    ctx.translate(x, y);
    // Mirrors about the bat's centre, so the cell still spans −16 to 16.
    if (b.facingLeft) ctx.scale(-1, 1);
    ctx.drawImage(view.sheet, b.frame * mhs::kCell, row, mhs::kCell, mhs::kCell, -kSize / 2, -kSize / 2, kSize, kSize);
    ctx.restore();
  }
  ctx.restore();
}

}  // namespace qwib
