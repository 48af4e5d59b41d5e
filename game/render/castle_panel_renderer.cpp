#include "game/render/castle_panel_renderer.h"

#include <algorithm>
#include <cmath>

#include "game/render/render_context.h"

namespace qwib {

CastlePanelRenderer::~CastlePanelRenderer() {
  if (barGradient_) canvas_.releaseGradient(barGradient_);
}

void CastlePanelRenderer::render(CanvasContext ctx, const RenderContext& c) {
  if (c.hideEvolutionUI) return;
  ctx.save();
  ctx.setGlobalAlpha(std::clamp(c.evolutionUIAlpha, 0.0, 1.0));
  if (c.shouldShowFeedButton) renderFeedButton(ctx, c);
  if (c.showSatisfactionBar) renderSatisfactionBar(ctx, c);
  ctx.restore();
}

void CastlePanelRenderer::renderFeedButton(CanvasContext ctx, const RenderContext& c) {
  if (!c.feedButtonPos) return;
  const RenderRect& b = *c.feedButtonPos;
  const bool ready = c.canEvolve && c.monsterFeedProgress >= 1;
  const double press = c.isHoldingFeed ? 4 : (c.feedButtonHovered ? 2 : 0);
  if (ready) {
    // The gold glow pulses about once a second.
    const double pulse = 0.5 + 0.5 * std::sin(c.time * 6);
    ctx.setShadowColor("#ffd700");
    ctx.setShadowBlur(8 + 8 * pulse);
  }
  ctx.setFillStyle(ready ? "#241c0c" : "#1a0f1b");
  ctx.fillRect(b.x, b.y + 4, b.w, b.h);
  ctx.setShadowBlur(0);
  ctx.setShadowColor("rgba(0, 0, 0, 0)");
  const double top = b.y + press;
  const bool hover = c.feedButtonHovered;
  ctx.setFillStyle(ready ? (hover ? "#4a3d1e" : "#3d3118") : (hover ? "#3d2b3e" : "#2d1b2e"));
  ctx.fillRect(b.x, top, b.w, b.h);
  if (c.isHoldingFeed) {
    // Faint quarter circles in the corner while feeding.
    ctx.setStrokeStyle("rgba(168, 218, 220, 0.25)");
    ctx.setLineWidth(2);
    for (int i = 1; i <= 3; ++i) {
      ctx.beginPath();
      ctx.arc(b.x, top + b.h, 8.0 * i, -M_PI / 2, 0);
      ctx.stroke();
    }
  }
  ctx.setFont(ready ? "16px FashionBitmap16, monospace" : "14px FashionBitmap16, monospace");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  ctx.setFillStyle(ready ? "#ffd700" : "#a8dadc");
  ctx.fillText(c.feedButtonText, b.x + b.w / 2, top + b.h / 2, b.w - 12);
}

void CastlePanelRenderer::renderSatisfactionBar(CanvasContext ctx, const RenderContext& c) {
  constexpr double kWidth = 240, kHeight = 16;
  const double mx = c.castleMonsterX.value_or(1138), my = c.castleMonsterY.value_or(425 + 128);
  const double x = std::floor(mx - kWidth / 2), y = std::floor(my - 115 - kHeight / 2);
  const double fill = std::clamp(c.monsterFeedProgress, 0.0, 1.0);
  const bool complete = fill >= 1 && c.canEvolve;
  ctx.setFillStyle("#1a0f1b");
  ctx.fillRect(x - 3, y - 3, kWidth + 6, kHeight + 6);
  ctx.setFillStyle("#0d0710");
  ctx.fillRect(x, y, kWidth, kHeight);
  if (complete) {
    ctx.setFillStyle("#ffd700");
    ctx.fillRect(x, y, kWidth, kHeight);
    const double pulse = 0.5 + 0.5 * std::sin(c.time * 5);
    ctx.setFillStyle("rgba(255, 250, 205, " + std::to_string(0.3 + 0.4 * pulse) + ")");
    ctx.fillRect(x + 2, y + 5, kWidth - 4, kHeight - 10);
  } else if (fill > 0) {
    if (!barGradient_ || barGradientX_ != x) {
      if (barGradient_) canvas_.releaseGradient(barGradient_);
      barGradient_ = canvas_.createLinearGradient(x, 0, x + kWidth, 0);
      canvas_.addColorStop(barGradient_, 0, "#4a90e2");
      canvas_.addColorStop(barGradient_, 1, "#a8dadc");
      barGradientX_ = x;
    }
    ctx.setFillStyle(barGradient_);
    ctx.fillRect(x, y, kWidth * fill, kHeight);
  }
  ctx.setStrokeStyle("#a8dadc");
  ctx.setLineWidth(2);
  ctx.strokeRect(x - 1, y - 1, kWidth + 2, kHeight + 2);
  ctx.setFont("10px FashionBitmap16, monospace");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  ctx.setFillStyle(complete ? "#2d1b2e" : "#ffffff");
  ctx.fillText(c.satisfactionText, x + kWidth / 2, y + kHeight / 2 + 1, kWidth - 8);
}

}  // namespace qwib
