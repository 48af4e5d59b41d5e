/*
 * Parses, mixes and prints hex colours, rounds scales and alphas, and draws text on a canvas in a
 * replaceable game font. A font string passes through remapFont, which swaps the first pixel
 * family it finds for family_ and caches the result in remapped_; setCanvasFont hands that result
 * to the context. Measuring and drawing use whatever font the context holds, so setCanvasFont
 * comes first. Because remapped_ depends on family_, changing the family empties it together with
 * the canvas's text widths.
 */
#include "game/render/render_text.h"

#include <algorithm>
#include <cmath>

#include "game/render/render_context.h"

namespace qwib {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Longest names first, so "Tiny5 Fixed" is not read as "Tiny5".
constexpr std::string_view kPixelFamilies[] = {"Pixel Operator Mono", "Pixel Operator", "Tiny5 Fixed", "Tiny5"};

}  // namespace

std::optional<RgbColor> parseHexColor(std::string_view hex) {
  if (hex.empty() || hex[0] != '#') return std::nullopt;
  hex.remove_prefix(1);
  int d[6];
  // The length is checked before the loop because d has room for only six digits.
  if (hex.size() != 3 && hex.size() != 6) return std::nullopt;
  for (size_t i = 0; i < hex.size(); ++i) {
    d[i] = hexDigit(hex[i]);
    if (d[i] < 0) return std::nullopt;
  }
  // A short digit stands for itself twice, and 16·d + d is 17·d: "f" gives 15 · 17 = 255.
  if (hex.size() == 3) return RgbColor{d[0] * 17, d[1] * 17, d[2] * 17};
  return RgbColor{d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]};
}

std::string toHexColor(const RgbColor& c) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "#";
  for (int v : {c.r, c.g, c.b}) {
    // Clamping keeps both indexes within the 16 digits; 200 then splits into 12 and 8, "c8".
    v = std::clamp(v, 0, 255);
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

std::string mixHexColors(std::string_view a, std::string_view b, double t) {
  const RgbColor ca = parseHexColor(a).value_or(RgbColor{});
  const RgbColor cb = parseHexColor(b).value_or(RgbColor{});
  // Halfway from 0 to 255 is 127.5, which lround takes to 128, "80"; a t outside 0..1 overshoots
  // and toHexColor clamps the result.
  auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return toHexColor({mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b)});
}

// Non-finite input is caught first because clamp would let NaN through, and at least one step
// avoids dividing by zero. With 16 steps, 0.3 becomes round(4.8) / 16 = 0.3125.
double quantizeTextAlpha(double alpha, int steps) {
  if (!std::isfinite(alpha)) return 0;
  steps = std::max(1, steps);
  return std::clamp(std::round(alpha * steps) / steps, 0.0, 1.0);
}

double getRenderScale(const RenderContext& context) { return std::max(1.0, context.renderScale); }

double getUserUiScale(double uiScaleSetting) {
  if (uiScaleSetting <= 0.9) return 0.8;
  if (uiScaleSetting >= 1.1) return 1.2;
  return 1;
}

double scaleUiPx(double px, double userScale) { return std::max(1.0, std::round(px * userScale)); }

// The tolerance keeps arithmetic noise such as 2.0000001 from counting as fractional.
bool isFractionalScale(double s) { return std::fabs(s - std::round(s)) > 0.001; }

void RenderText::setGameFontFamily(std::string family) {
  if (family == family_) return;
  family_ = std::move(family);
  remapped_.clear();
  canvas_.invalidateTextWidths();
}

std::string RenderText::remapFont(std::string_view font) {
  if (family_.empty()) return std::string(font);
  const std::string key(font);
  if (auto it = remapped_.find(key); it != remapped_.end()) return it->second;
  auto replaced = [&]() -> std::string {
    for (std::string_view name : kPixelFamilies) {
      const std::string n(name);
      // Quoted spellings come before the bare one: matching the bare name inside quotes would
      // leave the old quotes around the new ones. With family_ set to Foo, 16px Tiny5 becomes 16px
      // "Foo".
      for (const std::string& spelled : {"\"" + n + "\"", "'" + n + "'", n}) {
        const size_t at = key.find(spelled);
        if (at == std::string::npos) continue;
        std::string out = key;
        out.replace(at, spelled.size(), "\"" + family_ + "\"");
        return out;
      }
    }
    return key;
  };
  std::string out = replaced();
  // Emptying the map before the insert keeps it at 257 entries at most.
  if (remapped_.size() > 256) remapped_.clear();
  remapped_.emplace(key, out);
  return out;
}

void RenderText::setCanvasFont(CanvasContext ctx, std::string_view font) {
  // The context drops a set that repeats its current value.
  ctx.setFont(remapFont(font));
}

void RenderText::setCanvasShadowBlur(CanvasContext ctx, double blur) { ctx.setShadowBlur(blur); }

double RenderText::measureCanvasTextWidth(CanvasContext ctx, std::string_view text) {
  // Canvas2D keeps the widths and drops them when the page's fonts finish loading; a second
  // cache here would keep a width measured in the fallback font for good.
  return ctx.measureText(text);
}

void RenderText::drawDirectCanvasText(CanvasContext ctx, std::string_view text, double x, double y,
                                      std::string_view color, const CanvasTextOptions& o) {
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  if (!o.shadowColor.empty()) {
    ctx.setShadowColor(o.shadowColor);
    ctx.setShadowOffsetX(o.shadowOffsetX);
    ctx.setShadowOffsetY(o.shadowOffsetY);
  }
  ctx.setFillStyle(color);
  if (o.maxWidth) {
    ctx.fillText(text, std::round(x), std::round(y), *o.maxWidth);
  } else {
    ctx.fillText(text, std::round(x), std::round(y));
  }
  ctx.restore();
}

void RenderText::drawDirectCanvasOutlinedText(CanvasContext ctx, std::string_view text, double x, double y,
                                              std::string_view color, std::string_view outlineColor, double strokeWidth,
                                              const CanvasTextOptions& o) {
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  const double rx = std::round(x), ry = std::round(y);
  ctx.setLineJoin(LineJoin::Round);
  ctx.setLineWidth(strokeWidth);
  ctx.setStrokeStyle(outlineColor);
  // Stroked before the shadow is set, so the requested shadow comes from the fill alone; the fill
  // then covers the inner half of the stroke, leaving about 1.5 px of a 3 px one visible.
  if (o.maxWidth) {
    ctx.strokeText(text, rx, ry, *o.maxWidth);
  } else {
    ctx.strokeText(text, rx, ry);
  }
  if (!o.shadowColor.empty()) {
    ctx.setShadowColor(o.shadowColor);
    ctx.setShadowOffsetX(o.shadowOffsetX);
    ctx.setShadowOffsetY(o.shadowOffsetY);
  }
  ctx.setFillStyle(color);
  if (o.maxWidth) {
    ctx.fillText(text, rx, ry, *o.maxWidth);
  } else {
    ctx.fillText(text, rx, ry);
  }
  ctx.restore();
}

void RenderText::invalidate() {
  remapped_.clear();
  canvas_.invalidateTextWidths();
}

}  // namespace qwib
