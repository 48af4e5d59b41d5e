/*
 * Draws a sign in three pieces from a sheet, or as flat rectangles when there is no sheet, and
 * then centres a label on it. Sizes are worked out in sheet pixels and multiplied by the sign
 * scale. The label's font is found by measuring on the same context it is drawn with, so the
 * search changes the context's font; the save and restore around everything keep that from the
 * caller.
 */
#include "game/render/wooden_sign.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/render/render_text.h"

namespace qwib {

namespace {

// The sheet: 48 x 24, ends of 12, the text on rows 7 to 19.
constexpr double kSignSheetW = 48, kSignSheetH = 24, kSignCap = 12;
constexpr double kSignTextRow = 13;    // the middle of the text rows
// At scale 2 this is 8 screen pixels a side, so the narrowest sign of 96 leaves 80 for the text.
constexpr double kSignTextInset = 4;   // sheet pixels kept clear of the text on each side

std::string signFont(double px) { return std::to_string(static_cast<int>(px)) + "px Tiny5"; }

}  // namespace

// Sizes 18 down to 11 are measured; 10 is returned unmeasured, so a long label may still overflow
// there.
double woodenSignFontPx(double room, const std::function<double(double px)>& measure) {
  for (double px = kWoodenSignMaxFontPx; px > kWoodenSignMinFontPx; --px) {
    if (measure(px) <= room) return px;
  }
  return kWoodenSignMinFontPx;
}

void drawWoodenSign(CanvasContext ctx, RenderText& text, ImageId sheet, std::string_view label,
                    const WoodenSign& sign) {
  const double s = kWoodenSignScale;
  // The minimum of 96 is the sheet's own width at scale 2. Rounding here and below keeps the
  // pieces on whole pixels.
  const double w = std::round(std::max(kWoodenSignMinWidth, sign.width)), h = kWoodenSignHeight;
  const double left = std::round(sign.centerX - w / 2), top = std::round(sign.top);
  const double cap = kSignCap * s;
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  if (sheet) {
    ctx.drawImage(sheet, 0, 0, kSignCap, kSignSheetH, left, top, cap, h);
    // At width 96 the middle is 48 wide and unstretched; at 200 it grows to 152 while the ends
    // stay at 24.
    ctx.drawImage(sheet, kSignCap, 0, kSignSheetW - 2 * kSignCap, kSignSheetH, left + cap, top, w - 2 * cap, h);
    ctx.drawImage(sheet, kSignSheetW - kSignCap, 0, kSignCap, kSignSheetH, left + w - cap, top, cap, h);
  } else {
    // The plank without its grain, on the rows the sheet's plank covers.
    ctx.setFillStyle("#2b1a10");
    // One pixel larger than the board on each side of its height, and the board is inset by one
    // across, so a dark outline remains.
    ctx.fillRect(left, top + 5 * s - 1, w, 16 * s + 2);
    ctx.setFillStyle("#9c6b3c");
    ctx.fillRect(left + 1, top + 5 * s, w - 2, 16 * s);
    ctx.setFillStyle("#b9834d");
    ctx.fillRect(left + 1, top + 5 * s, w - 2, s);
  }
  if (!label.empty()) {
    const double room = w - 2 * kSignTextInset * s;
    const double px = woodenSignFontPx(room, [&](double size) {
      text.setCanvasFont(ctx, signFont(size));
      return text.measureCanvasTextWidth(ctx, label);
    });
    // Set again because the last size tried need not be the chosen one: when even 11 is too wide,
    // the context still holds 11 while px is 10.
    text.setCanvasFont(ctx, signFont(px));
    ctx.setTextAlign(TextAlign::Center);
    ctx.setTextBaseline(TextBaseline::Middle);
    text.drawDirectCanvasOutlinedText(ctx, label, left + w / 2, top + kSignTextRow * s, "#fff3d6", "#3f291c", 3);
  }
  ctx.restore();
}

}  // namespace qwib
