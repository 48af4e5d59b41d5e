#pragma once
// The aquarium's floor: the sea bed along the bottom, dust specks in the water above it and a
// dark veil over the water. The specks come from a generator seeded by the size, so a size
// always shows the same specks. Written through any target with setFillStyle and fillRect (a
// canvas context, or the background's list of fills).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qwib {

inline constexpr double kAquariumSeaBedHeight = 170;

// Paints the floor of a w × h tank. `clip` (left, top, right, bottom), when given, skips the
// specks outside it: the mobile layout paints only the view.
template <class Target>
void drawAquariumFloor(Target& c, int w, int h, const double* clip = nullptr) {
  const double bed = kAquariumSeaBedHeight;
  const double water = std::max(0.0, h - bed);
  c.setFillStyle("#0a0d12");
  c.fillRect(0, water, w, bed);
  c.setFillStyle("#11161e");
  c.fillRect(0, water, w, 10);
  // The deeper half of the bed.
  c.setFillStyle("#07090d");
  c.fillRect(0, water + bed / 2, w, bed / 2);
  uint32_t state = (2654435761u * static_cast<uint32_t>(w)) ^ (2246822519u * static_cast<uint32_t>(h)) ^ 1374772627u;
  const auto unit = [&state] {
    state = state * 1664525u + 1013904223u;
    return state / 4294967296.0;
  };
  const long specks = static_cast<long>(double(w) * h / 4500);
  const double speckRows = std::max(0.0, water - 2);
  int lastAlpha = -1;
  for (long i = 0; i < specks; ++i) {
    const double x = std::floor(unit() * (w - 2)), y = std::floor(unit() * speckRows);
    // Alpha in hundredths, 0.08 to 0.26: few distinct fill styles.
    const int alpha = 8 + static_cast<int>(unit() * 19);
    if (clip && (x + 2 < clip[0] || y + 2 < clip[1] || x > clip[2] || y > clip[3])) continue;
    if (alpha != lastAlpha) {
      char style[40];
      std::snprintf(style, sizeof style, "rgba(90, 120, 150, 0.%02d)", alpha);
      c.setFillStyle(style);
      lastAlpha = alpha;
    }
    c.fillRect(x, y, 2, 2);
  }
  c.setFillStyle("rgba(2, 6, 16, 0.12)");
  c.fillRect(0, 0, w, water);
}

}  // namespace qwib
