/*
 * Draws the mine's stations through the shared station renderer, then a caption over the first
 * station. The caller's frame supplies the camera side, and the mine view overwrites the rest
 * before the stations are drawn.
 */
#include "game/render/mine_station_renderer.h"

#include <cmath>

namespace qwib {

void MineStationRenderer::render(CanvasContext ctx, const MineStationsView& view, StationFrame frame) {
  if (!view.stations || !view.card) return;
  // The frame is a copy, so these overwrites never reach the caller.
  frame.stations = view.stations;
  frame.generation = view.generation;
  frame.view = "mine";
  frame.activeStationId = view.activeStationId;
  frame.card = view.card;
  frame.parentsOf = view.parentsOf;
  frame.drawFlowersUpTo = nullptr;
  frame.questMerchantSign = {};
  stations_.render(ctx, frame);
  drawCaption(ctx, view);
}

void MineStationRenderer::drawCaption(CanvasContext ctx, const MineStationsView& view) {
  // The stations pointer is used unchecked here; render() has already turned null away.
  if (view.freeChoiceCaption.empty() || view.stations->empty()) return;
  const UpgradeStation& root = view.stations->front();
  // It shows with the root's card, fading in with it.
  const double alpha = stations_.opacity(root.id);
  if (alpha < 0.01) return;
  const double x = std::round(root.centreX()), y = std::round(root.y - kCaptionRise);
  ctx.save();
  ctx.setGlobalAlpha(alpha);
  ctx.setFont("16px Tiny5");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  ctx.setLineJoin(LineJoin::Round);
  ctx.setLineWidth(4);
  ctx.setStrokeStyle("#0a0a0a");
  // The outline goes first, so the fill covers the half of the 4 px stroke that falls inside the
  // letters.
  ctx.strokeText(view.freeChoiceCaption, x, y);
  ctx.setFillStyle("#ffe8a3");
  ctx.fillText(view.freeChoiceCaption, x, y);
  ctx.restore();
}

}  // namespace qwib
