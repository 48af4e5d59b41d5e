#pragma once
// A wooden sign with a title on it (the mine's entrance, a merchant's stall), cut from the plank
// sheet in three: the two 12-pixel ends are kept and the 24-pixel middle stretches to the width.
#include <functional>
#include <string_view>

#include "game/browser/canvas2d.h"

namespace qwib {

class RenderText;

inline constexpr double kWoodenSignMinWidth = 96;
inline constexpr double kWoodenSignScale = 2;  // screen pixels per sheet pixel
inline constexpr double kWoodenSignHeight = 24 * kWoodenSignScale;
inline constexpr double kWoodenSignMaxFontPx = 18;
inline constexpr double kWoodenSignMinFontPx = 10;

// The largest whole size from 18 px down to 10 px at which `label` fits in `room` pixels;
// `measure(px)` answers the label's width at a size. 10 px when even that is too wide.
double woodenSignFontPx(double room, const std::function<double(double px)>& measure);

struct WoodenSign {
  double centerX = 0, top = 0;
  double width = kWoodenSignMinWidth;  // widened to at least kWoodenSignMinWidth
};

// Draws the sign and its label (Tiny5, light on the wood, outlined dark). `sheet` is the 48 x 24
// plank sheet once it has loaded; without it a plain board of the same size stands in.
void drawWoodenSign(CanvasContext ctx, RenderText& text, ImageId sheet, std::string_view label,
                    const WoodenSign& sign);

}  // namespace qwib
