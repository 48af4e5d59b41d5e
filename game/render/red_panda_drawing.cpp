// The red panda: its action's row of the 8 × 7 panda sheet at 2.5 times, the top 4 rows of
// each cell cut, a flattened silhouette for a shadow, a bounce while it plays, a heart while it
// is petted and its name when the pointer is near; and the twig room's two mode buttons.
#include <cmath>

#include "game/browser/images.h"
#include "game/companions/red_panda.h"
#include "game/render/player_renderer.h"
#include "game/render/render_context.h"
#include "game/render/render_text.h"

namespace qwib {

namespace {

// The cell size is the loaded image divided by these counts, so both must match the sheet's grid.
constexpr int kRedPandaSheetColumns = 8;
constexpr int kRedPandaSheetRows = 7;
// In cell pixels. The cut comes off the source top and the source height alike, so the feet keep
// their distance from the cell's bottom.
constexpr double kRedPandaCutRows = 4;
constexpr double kRedPandaFeetBelow = 3;  // the sheet's feet row sits 3 cell pixels above the bottom
constexpr double kRedPandaShadowFlatten = 0.38;

// A small pixel heart, bottom-centred at (x, y).
void drawRedPandaPetMark(CanvasContext ctx, double x, double y, double alpha) {
  // The loops below run over exactly 6 rows and 7 columns, so a new shape must keep that size.
  constexpr const char* kHeart[] = {".##.##.", "#######", "#######", ".#####.", "..###..", "...#..."};
  constexpr double kPixel = 3;
  ctx.save();
  ctx.setGlobalAlpha(ctx.state().globalAlpha * alpha);
  const double left = std::round(x - 3.5 * kPixel), top = std::round(y - 6 * kPixel);
  ctx.setFillStyle("#1a1c2c");
  // The dark plate is one block larger on each side: 7 + 2 columns by 6 + 2 rows.
  ctx.fillRect(left - kPixel, top - kPixel, 9 * kPixel, 8 * kPixel);
  for (int r = 0; r < 6; ++r)
    for (int col = 0; col < 7; ++col) {
      if (kHeart[r][col] != '#') continue;
      ctx.setFillStyle(r == 1 && col == 1 ? "#ffd1dc" : "#ff5d8f");
      ctx.fillRect(left + col * kPixel, top + r * kPixel, kPixel, kPixel);
    }
  ctx.restore();
}

}  // namespace

void PlayerRenderer::drawRedPanda(CanvasContext ctx, const RenderContext& c) {
  const RedPandaView* p = c.redPanda;
  if (!p || !p->shown || !c.redPandaSprite) return;
  const ImageInfo info = images_.info(c.redPandaSprite);
  if (info.state != ImageState::Loaded || info.width <= 0 || info.height <= 0) return;
  // Before the introduction it sleeps whatever action is stored, and a running play timer
  // overrides that action too. The explicit view keeps the expression from building a temporary
  // string that would be gone by the next line.
  const std::string_view action = !p->introSeen ? "sleep" : p->playTimer > 0 ? "play" : std::string_view(p->action);
  const RedPandaAnimation anim = redPandaAnimation(action);
  // A negative timer shows frame 0. With 6 frames of 0.2 s, a timer of 1.3 gives step 6, which
  // wraps to 0.
  const int frame =
      static_cast<int>(std::floor(std::max(0.0, p->actionTimer) / anim.secondsPerFrame)) % anim.frames;
  const double cellW = static_cast<double>(info.width) / kRedPandaSheetColumns;
  const double cellH = static_cast<double>(info.height) / kRedPandaSheetRows;
  // With a sheet 560 high a cell is 80, so row 2 starts at 160 + 4 and is 76 tall.
  const double sx = frame * cellW, sy = anim.row * cellH + kRedPandaCutRows, sw = cellW, sh = cellH - kRedPandaCutRows;
  const double w = sw * kRedPandaScale, h = sh * kRedPandaScale;
  const double feetFromTop = (sh - kRedPandaFeetBelow) * kRedPandaScale;
  const bool playing = p->introSeen && p->playTimer > 0;
  // The absolute sine keeps the hop between 0 and 10 pixels, never below the ground.
  const double bounce = playing ? 10 * std::fabs(std::sin(12 * c.time)) : 0;

  // Without a silhouette the shadow is left out and the panda is still drawn.
  if (const CanvasId black = tinter_.silhouette(c.redPandaSprite, info.width, info.height)) {
    ctx.save();
    ctx.setGlobalAlpha(ctx.state().globalAlpha * 0.3);
    // The origin is the feet without the bounce, so the shadow stays on the ground while the panda
    // hops.
    ctx.translate(p->x, p->y);
    ctx.scale(p->facingRight ? 1 : -1, kRedPandaShadowFlatten);
    ctx.drawImage(black, sx, sy, sw, sh, -w / 2, -feetFromTop, w, h);
    ctx.restore();
  }
  ctx.save();
  ctx.translate(std::floor(p->x), std::floor(p->y - bounce));
  if (!p->facingRight) ctx.scale(-1, 1);
  ctx.setImageSmoothingEnabled(false);
  ctx.drawImage(c.redPandaSprite, sx, sy, sw, sh, -w / 2, -feetFromTop, w, h);
  ctx.restore();

  const double top = p->y - bounce - feetFromTop;
  // The heart starts rising in the last 1.05 s, 8.4 pixels by the end, and fades over the last 0.3
  // s.
  if (p->petTimer > 0) drawRedPandaPetMark(ctx, p->x, top - 2 - 8 * (1.05 - std::min(1.05, p->petTimer)),
                                           std::min(1.0, p->petTimer / 0.3));
  const double dx = c.mouseX - p->x, dy = c.mouseY - (p->y - RedPandaManager::BODY_LIFT);
  if (p->named && !p->name.empty() && dx * dx + dy * dy <= RedPandaManager::CLICK_RADIUS * RedPandaManager::CLICK_RADIUS) {
    ctx.save();
    text_.setCanvasFont(ctx, "16px Tiny5");
    ctx.setTextAlign(TextAlign::Center);
    ctx.setTextBaseline(TextBaseline::Bottom);
    // The name moves from 4 to 26 pixels above the head to clear the heart.
    text_.drawDirectCanvasOutlinedText(ctx, p->name, p->x, top - (p->petTimer > 0 ? 26 : 4), "#ffffff", "#1a1c2c", 3);
    ctx.restore();
  }
}

void PlayerRenderer::drawRedPandaRoomControls(CanvasContext ctx, const RenderContext& c) {
  const RedPandaView* p = c.redPanda;
  if (!p || !p->roomControls) return;
  // In logical screen pixels. The texts below take the first control as the left end and the
  // second as the right.
  const auto controls = redPandaRoomControls(c.width);
  ctx.save();
  text_.setCanvasFont(ctx, "16px Tiny5");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  for (const RedPandaRoomControl& b : controls) {
    const bool active = p->mode == b.mode;
    ctx.setFillStyle(active ? "#6b3a1f" : "rgba(26, 28, 44, 0.78)");
    ctx.fillRect(b.x, b.y, b.w, b.h);
    ctx.setStrokeStyle(active ? "#f6d365" : "#8b6b4a");
    ctx.setLineWidth(2);
    // Inset by half the line width, so the 2 pixel border stays inside the button.
    ctx.strokeRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2);
    const std::string& label = std::string_view(b.mode) == "assist" ? p->helpLabel : p->napLabel;
    text_.drawDirectCanvasText(ctx, label, b.x + b.w / 2, b.y + b.h / 2 + 1, active ? "#fff6d5" : "#d9c7a8");
  }
  const double mid = controls[0].x + (controls[1].x + controls[1].w - controls[0].x) / 2;
  ctx.setTextBaseline(TextBaseline::Bottom);
  text_.drawDirectCanvasOutlinedText(ctx, p->name, mid, controls[0].y - 4, "#ffffff", "#1a1c2c", 3);
  ctx.setTextBaseline(TextBaseline::Top);
  text_.setCanvasFont(ctx, "12px Tiny5");
  text_.drawDirectCanvasOutlinedText(ctx, p->statusLine, mid, controls[0].y + controls[0].h + 6,
                                     p->mode == "assist" ? "#a2d149" : "#f6d365", "#1a1c2c", 3);
  ctx.restore();
}

}  // namespace qwib
