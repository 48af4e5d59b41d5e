/*
 * Draws one crow from a single cell of its sheet, standing on its feet point. The drawn size feeds
 * bounds, and draw fills exactly that box, so both agree on where the crow is.
 */
#include "game/render/crow_renderer.h"

#include <cmath>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"

namespace qwib {

namespace {

// A zero, negative or non-finite scale counts as 1, giving 96 pixels; a scale of 0.5 gives 48.
double crowDrawnSize(const RenderQwibsmith& crow) {
  const double s = std::isfinite(crow.scale) && crow.scale > 0 ? crow.scale : 1;
  return CrowRenderer::kCell * CrowRenderer::kScale * s;
}

}  // namespace

Rect CrowRenderer::bounds(const RenderQwibsmith& crow) {
  const double size = crowDrawnSize(crow);
  const double left = std::floor(crow.x - size / 2), top = std::floor(crow.y - size);
  return {left, top, left + size, top + size};
}

void CrowRenderer::draw(CanvasContext ctx, ImageId sheet, const RenderQwibsmith& crow) {
  if (!sheet || !std::isfinite(crow.x) || !std::isfinite(crow.y)) return;
  const ImageInfo info = images_.info(sheet);
  if (info.state != ImageState::Loaded) return;
  const double sx = crow.frame * kCell, sy = crow.row * kCell;
  // The whole cell must lie inside the sheet: frame 3 needs a width of at least 128.
  if (crow.frame < 0 || crow.row < 0 || sx + kCell > info.width || sy + kCell > info.height) return;
  const Rect r = bounds(crow);
  if (crow.facingRight) {
    ctx.drawImage(sheet, sx, sy, kCell, kCell, r.left, r.top, r.right - r.left, r.bottom - r.top);
    return;
  }
  ctx.save();
  // With x mirrored, drawing runs leftward, so the origin starts at the box's right edge.
  ctx.translate(r.right, r.top);
  ctx.scale(-1, 1);
  ctx.drawImage(sheet, sx, sy, kCell, kCell, 0, 0, r.right - r.left, r.bottom - r.top);
  ctx.restore();
}

}  // namespace qwib
