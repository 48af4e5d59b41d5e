#pragma once
// Shared pieces of the fishing icons: a pen that draws in a 32-unit design square whatever the
// icon's size (16, 32 or 48 pixels), and ramps made from any colour by taking the palette's
// nearest colours to its shades, so a species' own colour still draws in the house palette.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/spritebuild/image.h"
#include "tools/spritebuild/paint.h"
#include "tools/spritebuild/palette.h"

namespace qwib::spritebuild {

using FishPoints = std::vector<std::pair<double, double>>;

// Drawing in design units: the icon is 32 units square; k pixels a unit.
class FishPen {
 public:
  explicit FishPen(Image& img) : img_(img), k_(img.width() / 32.0) {}
  Image& img() { return img_; }
  double k() const { return k_; }
  int size() const { return img_.width(); }
  // The design coordinate of a pixel's centre.
  double ux(int x) const { return (x + 0.5) / k_; }
  int px(double u) const;

  void dot(double x, double y, Rgba c);  // one pixel at the unit point
  void ellipse(double cx, double cy, double rx, double ry, Rgba c);
  void ball(double cx, double cy, double rx, double ry, const Ramp& r, double bias = 0);
  void poly(const FishPoints& pts, Rgba c);
  void shadedPoly(const FishPoints& pts, const Ramp& r, double bias = 0);
  void line(double x0, double y0, double x1, double y1, Rgba c);
  void capsule(double ax, double ay, double bx, double by, double ra, double rb, const Ramp& r, double bias = 0);
  void rect(double x, double y, double w, double h, Rgba c);
  // Clears the pixels inside the shape (holes, bites, the dark of a crescent).
  void clear(double cx, double cy, double rx, double ry);
  void clearPoly(const FishPoints& pts);

 private:
  Image& img_;
  double k_;
};

// Colours of the fishing art.
struct FishInk {
  const Palette& p;
  Rgba c(std::string_view name) const { return p[name]; }
  Ramp r(std::initializer_list<const char*> names) const;
  // The opaque palette colour nearest to c.
  Rgba nearest(Rgba c) const;
  // Five shades of base, darkest first, each the palette's nearest colour.
  Ramp rampOf(Rgba base) const;
};

Rgba mixRgba(Rgba a, Rgba b, double t);
// Perceived lightness in [0, 1].
double lightness(Rgba c);
// A four-pointed twinkle of one pixel arms.
void fishTwinkle(Image& img, int x, int y, Rgba core, Rgba arm);
// A stable 32-bit hash of a text.
uint32_t textHash(std::string_view s);

}  // namespace qwib::spritebuild
