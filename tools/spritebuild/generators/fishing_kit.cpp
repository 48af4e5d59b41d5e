/*
 * Turns drawing calls given in 32-unit design coordinates into pixel calls on an image of another
 * size, and maps free colours onto the palette. FishPen multiplies coordinates and radii by k_ and
 * hands them to the shared paint routines, with lower limits on radii so that small details
 * survive at 16 pixels. FishInk and mixRgba work together: a mixed colour is replaced by its
 * nearest palette entry, and five such entries form a ramp. textHash gives callers a repeatable
 * seed.
 */
#include "tools/spritebuild/generators/fishing_kit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/spritebuild/generators/creature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

// floor and not a bare cast, so a coordinate just left of or above the canvas becomes -1 instead
// of folding onto pixel 0. Unit 5 is pixel 2, 5 or 7 in icons of 16, 32 or 48.
int FishPen::px(double u) const { return static_cast<int>(std::floor(u * k_)); }

void FishPen::dot(double x, double y, Rgba c) { img_.set(px(x), px(y), c); }

void FishPen::ellipse(double cx, double cy, double rx, double ry, Rgba c) {
  fillEllipse(img_, cx * k_, cy * k_, std::max(0.5, rx * k_), std::max(0.5, ry * k_), c);
}

void FishPen::ball(double cx, double cy, double rx, double ry, const Ramp& r, double bias) {
  shadeBall(img_, cx * k_, cy * k_, std::max(0.6, rx * k_), std::max(0.6, ry * k_), r, bias);
}

void FishPen::poly(const FishPoints& pts, Rgba c) {
  FishPoints s;
  for (const auto& [x, y] : pts) s.push_back({x * k_, y * k_});
  fillPolygon(img_, s, c);
}

void FishPen::shadedPoly(const FishPoints& pts, const Ramp& r, double bias) {
  FishPoints s;
  for (const auto& [x, y] : pts) s.push_back({x * k_, y * k_});
  shadedPolygon(img_, s, r, bias);
}

void FishPen::line(double x0, double y0, double x1, double y1, Rgba c) {
  drawLine(img_, px(x0), px(y0), px(x1), px(y1), c);
}

void FishPen::capsule(double ax, double ay, double bx, double by, double ra, double rb, const Ramp& r, double bias) {
  // The qualifier is needed: inside the class the bare name would find this member and not the
  // free function.
  spritebuild::capsule(img_, ax * k_, ay * k_, bx * k_, by * k_, std::max(0.5, ra * k_), std::max(0.5, rb * k_), r,
                       bias);
}

void FishPen::rect(double x, double y, double w, double h, Rgba c) {
  fillRect(img_, px(x), px(y), std::max(1, static_cast<int>(std::lround(w * k_))),
           std::max(1, static_cast<int>(std::lround(h * k_))), c);
}

namespace {

void clearMask(Image& img, const Image& mask) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!mask.at(x, y).transparent()) img.set(x, y, Rgba{});
}

}  // namespace

void FishPen::clear(double cx, double cy, double rx, double ry) {
  // The shape is painted on a scratch mask first, so the hole covers the same pixels that
  // ellipse() would fill.
  Image mask(img_.width(), img_.height());
  fillEllipse(mask, cx * k_, cy * k_, std::max(0.5, rx * k_), std::max(0.5, ry * k_), Rgba{255, 255, 255, 255});
  clearMask(img_, mask);
}

void FishPen::clearPoly(const FishPoints& pts) {
  Image mask(img_.width(), img_.height());
  FishPoints s;
  for (const auto& [x, y] : pts) s.push_back({x * k_, y * k_});
  fillPolygon(mask, s, Rgba{255, 255, 255, 255});
  clearMask(img_, mask);
}

Ramp FishInk::r(std::initializer_list<const char*> names) const { return ramp(p, names); }

Rgba FishInk::nearest(Rgba c) const {
  Rgba best{};
  double bestD = std::numeric_limits<double>::max();
  for (const std::string& name : p.names()) {
    // Only the solid colours of things: not the translucent glows, nor the card shell's inks.
    if (name.rfind("card_", 0) == 0 || name.rfind("rarity_", 0) == 0) continue;
    const Rgba q = p[name];
    if (q.a != 255) continue;
    const double rm = (c.r + q.r) / 2.0;
    const double dr = c.r - q.r, dg = c.g - q.g, db = c.b - q.b;
    // A squared distance with red and blue weighted by the average red. Ties keep the earlier
    // name; if no entry qualifies, the default-constructed Rgba is returned.
    const double d = (2 + rm / 256) * dr * dr + 4 * dg * dg + (2 + (255 - rm) / 256) * db * db;
    if (d < bestD) {
      bestD = d;
      best = q;
    }
  }
  return best;
}

Ramp FishInk::rampOf(Rgba base) const {
  const Rgba ink{26, 28, 44, 255}, light{255, 248, 236, 255};
  return {nearest(mixRgba(base, ink, 0.62)), nearest(mixRgba(base, ink, 0.34)), nearest(base),
          nearest(mixRgba(base, light, 0.32)), nearest(mixRgba(base, light, 0.62))};
}

Rgba mixRgba(Rgba a, Rgba b, double t) {
  // t is expected in 0 to 1; outside that range the cast to eight bits could wrap.
  auto m = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

double lightness(Rgba c) { return (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255.0; }

void fishTwinkle(Image& img, int x, int y, Rgba core, Rgba arm) {
  img.set(x, y, core);
  img.set(x - 1, y, arm);
  img.set(x + 1, y, arm);
  img.set(x, y - 1, arm);
  img.set(x, y + 1, arm);
}

uint32_t textHash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char ch : s) {
    h ^= static_cast<uint8_t>(ch);
    h *= 16777619u;
  }
  return h;
}

}  // namespace qwib::spritebuild
