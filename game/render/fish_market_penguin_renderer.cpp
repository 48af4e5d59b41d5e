/*
 * Draws a penguin as one cell of its sprite sheet, the row chosen by its animation and the column
 * by its animation time, then a badge with its label in capitals above it. draw passes the
 * sprite's top edge to drawStoreBadge, which places the plate from it, and bounds uses the same
 * rise so its rectangle reaches the badge's top. No clock is kept here: the frame follows from the
 * penguin's own fields.
 */
#include "game/render/fish_market_penguin_renderer.h"

#include <algorithm>
#include <cmath>

#include "game/base/utf8.h"
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/fishing/fish_market_penguins.h"
#include "game/render/render_context.h"
#include "game/render/render_text.h"

namespace qwib {

namespace {

constexpr double kPenguinBadgeHeight = 28;
constexpr double kPenguinBadgeMinWidth = 78;
constexpr double kPenguinBadgeRise = 34;  // the badge's top above the sprite's top

// Capitals for the badge in every language the game ships: ASCII, the Latin-1 letters and
// Cyrillic (ß and scripts without case stay as they are).
void penguinBadgeUpper(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    i += decodeUtf8Scalar(text, i, cp);
    // Most capitals lie 0x20 below their small letters: é (0xE9) becomes É (0xC9). The exceptions
    // are the division sign 0xF7, left alone, ÿ, whose capital is outside Latin-1, and Cyrillic
    // from 0x450, 0x50 apart: ё (0x451) becomes Ё (0x401).
    if (cp >= 'a' && cp <= 'z')
      cp -= 0x20;
    else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
      cp -= 0x20;
    else if (cp == 0xFF)
      cp = 0x178;
    else if (cp >= 0x430 && cp <= 0x44F)
      cp -= 0x20;
    else if (cp >= 0x450 && cp <= 0x45F)
      cp -= 0x50;
    appendUtf8(out, cp);
  }
}

}  // namespace

Rect FishMarketPenguinRenderer::bounds(const RenderFishMarketPenguin& p) {
  // The sprite is 96 pixels square, so feet at (500, 400) give x 340 to 660 and y 270 to 400.
  const double half = kCell * kScale / 2, top = p.y - kCell * kScale;
  // The badge may be wider than the sprite; its text is at most a few hundred pixels.
  return {p.x - std::max(half, 160.0), top - kPenguinBadgeRise, p.x + std::max(half, 160.0), p.y};
}

void FishMarketPenguinRenderer::draw(CanvasContext ctx, const RenderContext& c, const RenderFishMarketPenguin& p) {
  if (!p.visible) return;
  const ImageId sheet = c.fishMarketPenguinSprite;
  const ImageInfo info = sheet ? images_.info(sheet) : ImageInfo{};
  if (info.state != ImageState::Loaded) return;
  const int row = std::clamp(p.animation, 0, static_cast<int>(FishMarketPenguinRow::Damage));
  const FishMarketPenguinRowTiming timing = fishMarketPenguinRowTiming(static_cast<FishMarketPenguinRow>(row));
  const double ms = std::max(0.0, std::isfinite(p.animationTime) ? p.animationTime : 0) * 1000;
  // At 100 ms a frame and 4 frames, 500 ms is step 5, so frame 1. Wrapping happens before the
  // cast, so a long time can't overflow the int.
  const int frame = static_cast<int>(std::fmod(std::floor(ms / std::max(1.0, timing.msPerFrame)), timing.frames));
  const double size = kCell * kScale;
  const double left = std::floor(p.x - size / 2), top = std::floor(p.y - size);
  const double sx = frame * kCell, sy = row * kCell;
  if (sx + kCell > info.width || sy + kCell > info.height) return;  // a sheet without that cell
  if (p.facingRight) {
    ctx.drawImage(sheet, sx, sy, kCell, kCell, left, top, size, size);
  } else {
    ctx.save();
    // The origin moves to the right edge because the flip makes x grow leftwards.
    ctx.translate(left + size, top);
    ctx.scale(-1, 1);
    ctx.drawImage(sheet, sx, sy, kCell, kCell, 0, 0, size, size);
    ctx.restore();
  }
  if (!p.storeLabel.empty()) drawStoreBadge(ctx, p.storeLabel, std::floor(p.x), top);
}

void FishMarketPenguinRenderer::drawStoreBadge(CanvasContext ctx, std::string_view label, double centreX,
                                               double spriteTop) {
  penguinBadgeUpper(label, upper_);
  ctx.save();
  text_.setCanvasFont(ctx, "bold 16px \"Tiny5 Fixed\"");
  // Text 100 pixels wide gets a 120 pixel plate; 40 gets the minimum, 78.
  const double w = std::max(kPenguinBadgeMinWidth, std::ceil(text_.measureCanvasTextWidth(ctx, upper_)) + 20);
  const double h = kPenguinBadgeHeight;
  const double left = std::floor(centreX - w / 2), top = spriteTop - kPenguinBadgeRise;
  ctx.setFillStyle("rgba(0,0,0,0.35)");
  ctx.beginPath();
  ctx.roundRect(left + 2, top + 3, w, h, 4);
  ctx.fill();
  ctx.setFillStyle("#070b17");
  ctx.beginPath();
  ctx.roundRect(left, top, w, h, 4);
  ctx.fill();
  ctx.setStrokeStyle("#2f3a58");
  ctx.setLineWidth(2);
  ctx.beginPath();
  // Inset by half the line width, so the stroke stays inside the plate.
  ctx.roundRect(left + 1, top + 1, w - 2, h - 2, 4);
  ctx.stroke();
  ctx.setFillStyle("rgba(255,255,255,0.12)");
  ctx.fillRect(left + 4, top + 2, w - 8, 2);
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  CanvasTextOptions o;
  o.maxWidth = w - 10;
  text_.drawDirectCanvasOutlinedText(ctx, upper_, centreX, top + h / 2 + 1, "#ffffff", "#020617", 3, o);
  ctx.restore();
}

}  // namespace qwib
