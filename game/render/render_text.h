#pragma once
// Text, colour and scale helpers every canvas interface of the renderer uses:
// fonts with the pixel families remapped to the resolved game font, cached
// widths, direct and outlined text that leave the context as they found it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/browser/canvas2d.h"

namespace qwib {

struct RenderContext;

struct RgbColor {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

// "#rgb" or "#rrggbb" (either case); nothing for anything else.
std::optional<RgbColor> parseHexColor(std::string_view hex);
// a + (b − a)·t per channel, as "#rrggbb"; an unreadable colour counts as black.
std::string mixHexColors(std::string_view a, std::string_view b, double t);
std::string toHexColor(const RgbColor& c);
// alpha rounded to 1/steps, clamped to 0..1 (fewer distinct fill styles).
double quantizeTextAlpha(double alpha, int steps = 16);

// max(1, renderScale).
double getRenderScale(const RenderContext& context);
// The setting uiScale: 0.8 at 0.9 or below, 1.2 at 1.1 or above, else 1.
double getUserUiScale(double uiScaleSetting);
// max(1, round(px · user scale)).
double scaleUiPx(double px, double userScale);
// Render scale × zoom is fractional when it is more than 0.001 from its rounding.
bool isFractionalScale(double effectiveScale);

struct CanvasTextOptions {
  std::string shadowColor;  // empty: no shadow
  double shadowOffsetX = 0;
  double shadowOffsetY = 0;
  std::optional<double> maxWidth;
};

class RenderText {
 public:
  explicit RenderText(Canvas2D& canvas) : canvas_(canvas) {}

  // The family the pixel faces ("Tiny5", "Tiny5 Fixed", "Pixel Operator", "Pixel Operator Mono")
  // are drawn in; empty keeps them.
  void setGameFontFamily(std::string family);
  const std::string& gameFontFamily() const { return family_; }
  std::string remapFont(std::string_view font);
  void setCanvasFont(CanvasContext ctx, std::string_view font);
  static void setCanvasShadowBlur(CanvasContext ctx, double blur);

  // Width in the context's current font (Canvas2D keeps it until the fonts change).
  double measureCanvasTextWidth(CanvasContext ctx, std::string_view text);

  // Both round the position, turn smoothing off and restore every property they touch.
  void drawDirectCanvasText(CanvasContext ctx, std::string_view text, double x, double y, std::string_view color,
                            const CanvasTextOptions& options = {});
  // The outline (round joins) first, then the fill.
  void drawDirectCanvasOutlinedText(CanvasContext ctx, std::string_view text, double x, double y,
                                    std::string_view color, std::string_view outlineColor, double strokeWidth = 2,
                                    const CanvasTextOptions& options = {});

  // After a language or font change.
  void invalidate();

 private:
  Canvas2D& canvas_;
  std::string family_;
  std::unordered_map<std::string, std::string> remapped_;
};

}  // namespace qwib
