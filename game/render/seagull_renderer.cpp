#include "game/render/seagull_renderer.h"

#include <cmath>
#include <numbers>

#include "game/data/rod_looks.h"
#include "game/render/rod_drawing.h"

namespace qwib {

SeagullRenderer::GullFrame SeagullRenderer::gullFrame(std::string_view state, double t) {
  const double time = std::isfinite(t) && t > 0 ? t : 0;
  if (state == "walk") return {0, static_cast<int>(std::floor(time / 0.1)) % 4};
  if (state == "flap") return {2, static_cast<int>(std::floor(time / 0.1)) % 4};
  if (state == "glide") return {3, static_cast<int>(std::floor(time / 0.2)) % 4};
  // Idle: still, with a look about for the last 3 seconds of every 10.
  if (std::fmod(time, 10) >= 7) return {1, static_cast<int>(std::floor(time / 0.2)) % 4};
  return {0, 0};
}

void SeagullRenderer::drawGull(CanvasContext ctx, const RenderContext& c, const RenderSeagull& gull,
                               std::string_view state, double bodyY, double bobberX, double bobberY,
                               bool bobberShown) {
  const double dir = gull.facingRight ? 1 : -1;
  // Each gull runs its own clock, so that a fleet does not move as one.
  const double t = c.time + gull.index * 1.3;
  const GullFrame frame = gullFrame(state, t);
  const double half = kGullSize / 2;

  // Its rod and line, behind the bird: the line runs from the tip down to the bobber.
  const RodLook& look = rodLook(gull.rodId);
  const double sway = 1.2 * std::sin(3.4 * t);
  const double baseX = gull.x + 18 * dir, baseY = bodyY + 2;
  const double tipX = gull.x + (44 + sway) * dir, tipY = bodyY - 26 - sway;
  ctx.save();
  ctx.setStrokeStyle(look.line);
  ctx.setLineWidth(1);
  ctx.beginPath();
  ctx.moveTo(tipX, tipY);
  for (int i = 1; i <= 12; ++i) {
    const double s = i / 12.0;
    ctx.lineTo(tipX + (bobberX - tipX) * s, tipY + (bobberY - tipY) * s + std::sin(std::numbers::pi * s) * 8);
  }
  ctx.stroke();
  if (bobberShown) {
    ctx.setFillStyle(look.bobberBottom);
    ctx.fillRect(bobberX - 3, bobberY, 6, 3);
    ctx.setFillStyle(look.bobberTop);
    ctx.fillRect(bobberX - 3, bobberY - 3, 6, 3);
  }
  drawPlainRod(ctx, look, baseX, baseY, tipX, tipY);

  // A soft shadow on the deck under its feet (40 px below the centre of a standing gull).
  const double alpha = ctx.state().globalAlpha;
  ctx.setGlobalAlpha(alpha * 0.3);
  ctx.setFillStyle("#000000");
  ctx.beginPath();
  ctx.ellipse(gull.x, gull.y + 40, 22, 6, 0, 0, 2 * std::numbers::pi);
  ctx.fill();
  ctx.setGlobalAlpha(alpha);
  ctx.translate(std::floor(gull.x), std::floor(bodyY));
  ctx.scale(dir, 1);
  ctx.drawImage(c.seagullSprite, frame.column * kGullCell, frame.row * kGullCell, kGullCell, kGullCell, -half, -half,
                kGullSize, kGullSize);
  ctx.restore();
}

void SeagullRenderer::drawSeagull(CanvasContext ctx, const RenderContext& c) {
  if (c.seagullGulls.empty() || !c.seagullSprite || images_.info(c.seagullSprite).state != ImageState::Loaded) return;
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  const double waterY = c.cameraY + c.height / zoom + 20;  // the bobbers are in the water below the view
  const bool flying = c.seagullState == "flap" || c.seagullState == "glide";
  for (const RenderSeagull& gull : c.seagullGulls) {
    const double bodyY = gull.y - (flying ? c.seagullFlyHeight : 0);
    drawGull(ctx, c, gull, c.seagullState, bodyY, gull.x + 70 * (gull.facingRight ? 1 : -1), waterY, false);
  }
}

void SeagullRenderer::drawAssignedExpeditionSeagull(CanvasContext ctx, const RenderContext& c,
                                                    const RenderSeagull& gull) {
  if (!c.seagullSprite || images_.info(c.seagullSprite).state != ImageState::Loaded) return;
  const double bob = 3 * std::sin(3 * c.time + gull.index);
  drawGull(ctx, c, gull, "idle", gull.y, gull.targetX, gull.targetY + bob, true);
}

void SeagullRenderer::drawAssignedExpeditionSeagulls(CanvasContext ctx, const RenderContext& c) {
  for (const RenderSeagull& gull : c.assignedExpeditionSeagulls)
    if (gull.onScreen) drawAssignedExpeditionSeagull(ctx, c, gull);
}

}  // namespace qwib
