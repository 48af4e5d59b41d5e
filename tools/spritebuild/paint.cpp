/*
 * Draws shapes, noise and edge effects straight onto an Image. The fills and drawLine go through
 * blend, so translucent colours mix with what is there, while shadeBall, outline, innerEdge and
 * groundShadow overwrite with set. Randomness comes from hash3 alone, which depends only on its
 * arguments; hash01 scales it and the noise functions interpolate it between cell corners.
 * Ellipses and polygons test pixel centres, at +0.5.
 */
#include "tools/spritebuild/paint.h"

#include <algorithm>
#include <cmath>

namespace qwib::spritebuild {

uint32_t hash3(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Keeps the low 24 bits and divides by 2^24, so 1.0 is never reached.
double hash01(int x, int y, uint32_t seed) { return (hash3(x, y, seed) & 0xffffff) / 16777216.0; }

double valueNoise(double x, double y, double cell, uint32_t seed) {
  const double fx = x / cell, fy = y / cell;
  // floor, unlike a plain cast, rounds down for negative positions: x = -1 with cell 4 gives ix =
  // -1 and tx = 0.75, so the noise runs on smoothly across zero.
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  const double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  const double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  const double top = a + (b - a) * s(tx), bottom = c + (d - c) * s(tx);
  return top + (bottom - top) * s(ty);
}

double periodicNoise(double x, double y, int cell, int period, uint32_t seed) {
  // Corner indices wrap at the number of cells: with period 16 and cell 4, index 4 becomes 0 and
  // -1 becomes 3, so the last cell blends towards the values the first one starts from.
  const int cells = std::max(1, period / cell);
  const double fx = x / cell, fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  auto w = [cells](int i) { return ((i % cells) + cells) % cells; };
  const double a = hash01(w(ix), w(iy), seed), b = hash01(w(ix + 1), w(iy), seed);
  const double c = hash01(w(ix), w(iy + 1), seed), d = hash01(w(ix + 1), w(iy + 1), seed);
  const double top = a + (b - a) * s(tx), bottom = c + (d - c) * s(tx);
  return top + (bottom - top) * s(ty);
}

double periodicHash(int x, int y, int period, uint32_t seed) {
  return hash01(((x % period) + period) % period, ((y % period) + period) % period, seed);
}

double bayer4(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

Rgba rampAt(const Ramp& ramp, double level, int x, int y, double spread) {
  const int n = static_cast<int>(ramp.size());
  double v = std::clamp(level, 0.0, 1.0) * (n - 1);
  // bayer4 gives 1/32 to 31/32, so the shift stays just under spread steps either way. With five
  // colours, level 0.6 and spread 0.35, v is 2.4 and moves between about 2.07 and 2.73: some
  // pixels take colour 2, others 3. The ramp needs at least one colour.
  v += (bayer4(x, y) - 0.5) * spread * 2;
  const int i = std::clamp(static_cast<int>(std::lround(v)), 0, n - 1);
  return ramp[i];
}

void fillRect(Image& img, int x, int y, int w, int h, Rgba c) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) img.blend(i, j, c);
  }
}

void fillEllipse(Image& img, double cx, double cy, double rx, double ry, Rgba c) {
  if (rx <= 0 || ry <= 0) return;
  for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry)); ++y) {
    for (int x = static_cast<int>(std::floor(cx - rx)); x <= static_cast<int>(std::ceil(cx + rx)); ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) img.blend(x, y, c);
    }
  }
}

void drawLine(Image& img, int x0, int y0, int x1, int y1, Rgba c) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // One e2 decides both moves, so a diagonal step advances x and y in the same pass. The end test
  // comes after the blend, so both end points are drawn, and a single pixel when they coincide.
  int err = dx + dy;
  while (true) {
    img.blend(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void fillPolygon(Image& img, const std::vector<std::pair<double, double>>& pts, Rgba c) {
  if (pts.size() < 3) return;
  double minY = pts[0].second, maxY = pts[0].second;
  for (const auto& p : pts) {
    minY = std::min(minY, p.second);
    maxY = std::max(maxY, p.second);
  }
  for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y) {
    const double py = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < pts.size(); ++i) {
      const auto& a = pts[i];
      const auto& b = pts[(i + 1) % pts.size()];
      // The half-open test counts a vertex exactly on the scan line once where the outline passes
      // through it, so crossings come in pairs. Horizontal edges fail both halves, which keeps the
      // division below from dividing by zero.
      if ((a.second <= py && b.second > py) || (b.second <= py && a.second > py)) {
        xs.push_back(a.first + (py - a.second) / (b.second - a.second) * (b.first - a.first));
      }
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x) img.blend(x, y, c);
    }
  }
}

void shadeBall(Image& img, double cx, double cy, double rx, double ry, const Ramp& ramp, double bias, uint32_t seed,
               double texture) {
  const double lx = -0.55, ly = -0.65, lz = 0.52;
  for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry)); ++y) {
    for (int x = static_cast<int>(std::floor(cx - rx)); x <= static_cast<int>(std::ceil(cx + rx)); ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double d2 = dx * dx + dy * dy;
      if (d2 > 1.0) continue;
      // Treats the ellipse as the front half of a sphere: nz is the part of the surface normal
      // facing the viewer, and its dot product with the light direction gives the brightness. At
      // the centre the normal is (0, 0, 1), so lit is 0.5 + 0.5 * 0.52 = 0.76 before bias and
      // texture.
      const double nz = std::sqrt(1.0 - d2);
      double lit = dx * lx + dy * ly + nz * lz;  // -1..1
      lit = 0.5 + 0.5 * lit + bias;
      if (texture > 0) lit += (valueNoise(x, y, 2.5, seed) - 0.5) * texture;
      img.set(x, y, rampAt(ramp, lit, x, y, 0.25));
    }
  }
}

void outline(Image& img, Rgba c, bool corners) {
  // Neighbours are read from a copy; in img itself, fresh outline pixels would count as opaque and
  // the outline would spread.
  Image src = img;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (!src.at(x, y).transparent()) continue;
      bool near = !src.at(x - 1, y).transparent() || !src.at(x + 1, y).transparent() ||
                  !src.at(x, y - 1).transparent() || !src.at(x, y + 1).transparent();
      if (!near && corners) {
        near = !src.at(x - 1, y - 1).transparent() || !src.at(x + 1, y - 1).transparent() ||
               !src.at(x - 1, y + 1).transparent() || !src.at(x + 1, y + 1).transparent();
      }
      if (near) img.set(x, y, c);
    }
  }
}

void innerEdge(Image& img, Rgba c, bool bottomRightOnly) {
  Image src = img;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (src.at(x, y).transparent()) continue;
      // Reads beyond the picture come back transparent, so opaque pixels on its border count as
      // edge too.
      bool edge = src.at(x + 1, y).transparent() || src.at(x, y + 1).transparent();
      if (!bottomRightOnly) edge = edge || src.at(x - 1, y).transparent() || src.at(x, y - 1).transparent();
      if (edge) img.set(x, y, c);
    }
  }
}

void recolour(Image& img, Rgba from, Rgba to) {
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (img.at(x, y) == from) img.set(x, y, to);
    }
  }
}

void mapPixels(Image& img, const std::function<Rgba(int, int, Rgba)>& f) {
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const Rgba p = img.at(x, y);
      if (!p.transparent()) img.set(x, y, f(x, y, p));
    }
  }
}

void groundShadow(Image& img, double cx, double cy, double rx, double ry, Rgba c) {
  for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry)); ++y) {
    for (int x = static_cast<int>(std::floor(cx - rx)); x <= static_cast<int>(std::ceil(cx + rx)); ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      // Writes only transparent pixels, so the shadow can be added after the figure and still
      // appears behind it.
      if (dx * dx + dy * dy <= 1.0 && img.at(x, y).transparent()) img.set(x, y, c);
    }
  }
}

}  // namespace qwib::spritebuild
