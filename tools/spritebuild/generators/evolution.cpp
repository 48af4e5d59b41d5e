// The evolution's art: the monster's evolving strip (the idle monster swelling with light over
// 13 frames), the portal that tears open above the castle (8 frames) and the beam it sends down
// (16 frames), in the castle's purples and the portal's red.
#include <algorithm>
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr double kPi = 3.14159265358979323846;

Rgba withAlpha(Rgba c, int a) {
  c.a = static_cast<uint8_t>(std::clamp(a, 0, 255));
  return c;
}

// A rift: stepped rings of a torn oval, wider with `open` (0..1), its rim swirling with `turn`.
Image portalFrame(const Palette& p, double open, double turn) {
  constexpr int W = 96, H = 64;
  Image img(W, H);
  const double cx = W / 2.0, cy = H / 2.0;
  const double rx = 8 + 38 * open, ry = 4 + 24 * open;
  const Rgba rings[] = {p["red0"], p["purple0"], p["purple1"], p["red2"], p["red4"]};
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double a = std::atan2(dy, dx);
      const double d = std::sqrt(dx * dx + dy * dy);
      const double torn = 0.08 * std::sin(a * 7 + turn) + 0.05 * std::sin(a * 13 - turn * 2);
      if (d > 1 + torn) continue;
      // The core is the dark beyond; the swirl bands brighten toward the rim.
      const double band = d + 0.06 * std::sin(a * 3 + turn * 3 + d * 9);
      Rgba c = band < 0.45 ? p["castle0"] : band < 0.6 ? p["castle1"] : rings[std::min(4, int((band - 0.6) / 0.09))];
      if (band >= 0.45 && bayer4(x, y) < 0.15) c = p["castle2"];
      img.set(x, y, c);
    }
  }
  // Sparks thrown off the rim.
  for (int k = 0; k < 10; ++k) {
    const double a = k * 2 * kPi / 10 + turn * 0.7;
    const double r = 1.08 + 0.12 * hash01(k, int(turn * 10), 3);
    const int sx = int(cx + std::cos(a) * rx * r), sy = int(cy + std::sin(a) * ry * r);
    if (open > 0.3) img.set(sx, sy, p["red4"]);
  }
  outline(img, p["ink"]);
  return img;
}

// A column of light whose width breathes; its core is almost white.
Image beamFrame(const Palette& p, int frame, int frames) {
  constexpr int W = 48, H = 160;
  Image img(W, H);
  const double phase = 2 * kPi * frame / frames;
  const double half = 9 + 5 * std::sin(phase);
  for (int y = 0; y < H; ++y) {
    const double ripple = 1.5 * std::sin(y * 0.21 - phase * 2);
    for (int x = 0; x < W; ++x) {
      const double d = std::abs(x + 0.5 - W / 2.0) / (half + ripple);
      if (d > 1.25) continue;
      const double flicker = hash01(x, (y + frame * 7) / 4, 11);
      if (d > 1) {
        if (flicker > 0.6) img.set(x, y, withAlpha(p["red3"], 120));
        continue;
      }
      Rgba c = d < 0.25 ? p["flame5"] : d < 0.5 ? p["red4"] : d < 0.8 ? p["red3"] : p["red2"];
      img.set(x, y, withAlpha(c, d < 0.5 ? 235 : 200));
    }
  }
  // Motes rising through it.
  for (int k = 0; k < 6; ++k) {
    const int mx = int(W / 2.0 + (hash01(k, 1, 5) - 0.5) * half * 1.4);
    const int my = (H - 1) - ((k * 29 + frame * 10) % H);
    fillRect(img, mx, my, 2, 2, p["flame5"]);
  }
  return img;
}

}  // namespace

void generateEvolutionPortal(GenContext& ctx) {
  const Palette& p = ctx.palette();
  constexpr int kFrames = 8;
  Image strip(96 * kFrames, 64);
  for (int f = 0; f < kFrames; ++f) {
    // Opening over the first six frames; the last two are the loop of the open rift.
    const double open = std::min(1.0, (f + 1) / 6.0);
    strip.draw(portalFrame(p, open, f * 0.8), f * 96, 0);
  }
  ctx.addTile("portal", 0, 0, strip, kFrames, 85, "Opens over 6 frames; 6-7 loop");
}

void generateEvolutionBeam(GenContext& ctx) {
  const Palette& p = ctx.palette();
  constexpr int kFrames = 16;
  Image strip(48 * kFrames, 160);
  for (int f = 0; f < kFrames; ++f) strip.draw(beamFrame(p, f, kFrames), f * 48, 0);
  ctx.addTile("beam", 0, 0, strip, kFrames, 85, "Beam");
}

}  // namespace qwib::spritebuild
