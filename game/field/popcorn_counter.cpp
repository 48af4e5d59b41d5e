/*
 * Turns a popcorn count and its maximum into a label and draws it centred near the top of the
 * screen. Counts are floored, with negative and non-finite values shown as 0, and an unusable
 * interface scale falls back to 1.
 */
#include "game/field/popcorn_counter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qwib {
namespace {

double wholeCount(double v) { return std::isfinite(v) ? std::max(0.0, std::floor(v)) : 0; }
double interfaceScale(double uiScale) { return std::isfinite(uiScale) && uiScale > 0 ? uiScale : 1; }

}  // namespace

PopcornCount PopcornCounter::shown(double count, double max, bool treeLocked) {
  if (treeLocked) return {};
  return {wholeCount(count), wholeCount(max)};
}

std::string PopcornCounter::text(const PopcornCount& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f/%.0f", wholeCount(c.count), wholeCount(c.max));
  return buf;
}

std::string_view PopcornCounter::colour(const PopcornCount& c) {
  // A maximum of 0 stays white, though 0 of 0 would otherwise pass as full.
  return c.max > 0 && c.count >= c.max ? "#f1c40f" : "#ffffff";
}

std::string PopcornCounter::font(double uiScale) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%gpx Pixel Operator Mono", std::round(kFontPx * interfaceScale(uiScale)));
  return buf;
}

void PopcornCounter::draw(CanvasContext ctx, const PopcornCount& c, double screenWidth, double uiScale,
                          std::string_view font) {
  const double scale = interfaceScale(uiScale);
  const std::string label = text(c);
  ctx.save();
  ctx.setFont(font);
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  const double x = std::round(screenWidth / 2), y = std::round(kTop * scale);
  ctx.setLineJoin(LineJoin::Round);
  // The outline never gets thinner than 2 pixels: a scale of 0.25 would give 1.
  ctx.setLineWidth(std::max(2.0, std::round(4 * scale)));
  ctx.setStrokeStyle("#000000");
  // Stroked before the fill, so the outline does not cover the letters.
  ctx.strokeText(label, x, y);
  ctx.setFillStyle(colour(c));
  ctx.fillText(label, x, y);
  ctx.restore();
}

}  // namespace qwib
