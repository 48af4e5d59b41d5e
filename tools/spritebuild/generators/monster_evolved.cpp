// The castle monster's evolved looks. After the first evolution it rises into its final form:
// the idle monster recoloured in the castle's purples, floating over a golden glow with a crown of
// horns and burning eyes (8 frames in the first row of a sheet of 18 columns and 7 rows of 96
// pixels, drawn at scale 2). From the second evolution on it is a small flickering spirit of the
// same shape: 15 frames of 64 pixels in two rows of 8, drawn at scale 3.5.
#include <algorithm>
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr double kEvoPi = 3.14159265358979323846;

Rgba mixRgba(Rgba a, Rgba b, double k) {
  k = std::clamp(k, 0.0, 1.0);
  const auto m = [k](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * k)); };
  return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), a.a};
}

Rgba withAlphaOf(Rgba c, double alpha) {
  c.a = static_cast<uint8_t>(std::clamp(alpha, 0.0, 255.0));
  return c;
}

void glowDisc(Image& img, double cx, double cy, double rx, double ry, Rgba c, int alpha) {
  for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y) {
    for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double d = dx * dx + dy * dy;
      if (d > 1) continue;
      // Stepped rings rather than a smooth falloff, in the pixel style.
      const int step = d < 0.3 ? 3 : d < 0.65 ? 2 : 1;
      img.blend(x, y, Rgba{c.r, c.g, c.b, static_cast<uint8_t>(alpha * step / 3)});
    }
  }
}

// The final form: the idle frame, floating, in purples, with a crown and burning eyes.
Image finalFrame(const Palette& p, int frame, int frames) {
  constexpr int S = 96;
  const double phase = 2 * kEvoPi * frame / frames;
  const int bob = static_cast<int>(std::lround(std::sin(phase) * 2));
  Image img(S, S);
  glowDisc(img, 48, 90, 30 - bob, 5, p["yellow2"], 150);

  // The body of the idle monster (its first frame, the eyes open), shifted into the purples.
  const Image base = monsterIdleFrame(p, frame % 2 == 0 ? 0 : 2, 8);
  Image body(S, S);
  const Rgba from[] = {p["mon0"], p["mon1"], p["mon2"], p["mon3"], p["mon4"], p["mon5"]};
  const Rgba to[] = {p["purple0"], p["purple1"], p["purple2"], p["purple3"], p["purple4"], p["pop_white"]};
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      Rgba c = base.at(x, y);
      for (int i = 0; i < 6; ++i)
        if (c == from[i]) c = to[i];
      body.set(x, y - 6 + bob, c);
    }
  }
  img.draw(body, 0, 0);

  // A crown of five golden horns between the old ones.
  const Ramp gold = ramp(p, {"pop_golden_dark", "pop_golden", "pop_golden_light"});
  const double top = 30 - 6 + bob;
  for (int k = -2; k <= 2; ++k) {
    const double hx = 48 + k * 7, h = 9 - std::abs(k) * 2;
    for (int y = 0; y < h; ++y) {
      const double half = 2.5 * (1 - y / h) + 0.5;
      for (int x = static_cast<int>(hx - half); x <= static_cast<int>(hx + half); ++x)
        img.set(x, static_cast<int>(top - y), rampAt(gold, 0.8 - (x - hx) / 4 - y / h * 0.2, x, y, 0.2));
    }
    img.set(static_cast<int>(hx), static_cast<int>(top - h), p["ink"]);
  }
  // Burning eyes: gold irises with a flicker of flame above.
  for (int side = -1; side <= 1; side += 2) {
    const double ex = 48 + side * 12 + side * 1.5, ey = 56 - 6 - 4 + 1 + bob;
    fillEllipse(img, ex, ey, 3.5, 4, p["flame3"]);
    fillEllipse(img, ex, ey, 2, 2.5, p["yellow3"]);
    const int lick = 2 + (frame + (side > 0 ? 3 : 0)) % 3;
    for (int y = 1; y <= lick; ++y) img.set(static_cast<int>(ex), static_cast<int>(ey - 4 - y), p["flame2"]);
  }
  // Motes of light rising around it.
  for (int m = 0; m < 6; ++m) {
    const double t = std::fmod(frame / double(frames) + m / 6.0, 1.0);
    const int mx = static_cast<int>(16 + m * 13 + std::sin(t * 6 + m) * 3);
    const int my = static_cast<int>(88 - t * 70);
    img.blend(mx, my, Rgba{255, 241, 168, static_cast<uint8_t>(230 * (1 - t))});
    if (t < 0.5) img.blend(mx, my - 1, Rgba{255, 250, 240, 140});
  }
  return img;
}

// The spirit: a small round body of wisps whose flames flicker through 15 frames.
Image spiritFrame(const Palette& p, int frame, int frames) {
  constexpr int S = 64;
  const double phase = 2 * kEvoPi * frame / frames;
  const double cx = 32, cy = 36 + std::sin(phase) * 1.2;
  const double rx = 17, ry = 15;
  Image img(S, S);
  glowDisc(img, cx, 57, 14, 3, p["cyan2"], 120);

  const Ramp fur = ramp(p, {"ink_soft", "purple0", "purple1", "mon2", "mon3", "mon4"});
  Image body(S, S);
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double a = std::atan2(dy, dx);
      // Flames on the upper rim, licking higher as the frames run.
      double rim = 1 + 0.05 * std::sin(a * 9 + phase);
      // Three tongues of flame on the crown, each flickering on its own beat.
      if (dy < 0)
        rim += 0.55 * std::pow(std::max(0.0, std::sin(a * 6 + 0.3 * std::sin(phase * 3))), 3) * (-dy) *
               (0.8 + 0.2 * std::sin(phase * 2 + a * 4));
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > rim) continue;
      const double nz = std::sqrt(std::max(0.0, 1 - std::min(1.0, d * d)));
      const double lit = 0.2 + 0.7 * (-0.45 * dx - 0.55 * dy + 0.55 * nz) + (d > 1 ? 0.35 : 0);
      body.set(x, y, rampAt(fur, lit, x, y, 0.2));
    }
  }
  // Two little horns.
  const Ramp horn = ramp(p, {"horn0", "horn1", "horn2"});
  for (int side = -1; side <= 1; side += 2) {
    for (int k = 0; k < 7; ++k) {
      const double t = k / 6.0;
      const double hx = cx + side * (12 + t * 5), hy = cy - ry + 5 - t * 8 + t * t * 2;
      fillEllipse(body, hx, hy, 2.2 * (1 - t) + 0.8, 2.2 * (1 - t) + 0.8, rampAt(horn, 0.3 + t * 0.6, k, 0, 0.1));
    }
  }
  // A pale belly.
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const double dx = (x + 0.5 - cx) / 10, dy = (y + 0.5 - (cy + 8)) / 6;
      if (dx * dx + dy * dy <= 1 && !body.at(x, y).transparent()) body.set(x, y, p["mon4"]);
    }
  outline(body, p["ink"]);
  img.draw(body, 0, 0);

  // Glowing eyes, a blink on frame 9, and the grin.
  for (int side = -1; side <= 1; side += 2) {
    const int ex = static_cast<int>(cx + side * 6), ey = static_cast<int>(cy - 3);
    if (frame == 9) {
      for (int x = -2; x <= 2; ++x) img.set(ex + x, ey + 1, p["cyan3"]);
      continue;
    }
    fillEllipse(img, ex + 0.5, ey + 0.5, 4, 4.5, p["ink"]);
    fillEllipse(img, ex + 0.5, ey + 0.5, 3, 3.5, p["cyan2"]);
    fillEllipse(img, ex + 0.5, ey + 1, 1.5, 2, p["cyan3"]);
    img.set(ex - 1, ey - 1, p["white"]);
  }
  const int my = static_cast<int>(cy + 7);
  for (int x = -7; x <= 7; ++x) {
    img.set(static_cast<int>(cx) + x, my, p["ink"]);
    if (std::abs(x) < 6) img.set(static_cast<int>(cx) + x, my + 1 + (std::abs(x) < 3 ? 1 : 0), p["mouth"]);
  }
  for (int t : {-4, 3}) img.set(static_cast<int>(cx) + t, my + 1, p["pop_white"]);
  // Sparks drifting off the flames.
  for (int s = 0; s < 4; ++s) {
    const double t = std::fmod(frame / double(frames) + s / 4.0, 1.0);
    const int sx = static_cast<int>(cx - 12 + s * 8 + std::sin(t * 9 + s) * 2);
    const int sy = static_cast<int>(cy - ry - 2 - t * 14);
    img.blend(sx, sy, withAlphaOf(mixRgba(p["cyan3"], p["white"], t), 220 * (1 - t)));
  }
  return img;
}

}  // namespace

void generateMonsterFinal(GenContext& ctx) {
  constexpr int kFrames = 8;
  Image strip(96 * kFrames, 96);
  for (int f = 0; f < kFrames; ++f) strip.draw(finalFrame(ctx.palette(), f, kFrames), f * 96, 0);
  ctx.addTile("final", 0, 0, strip, kFrames, 100, "The final form (rows below and columns right are unused)");
}

void generateMonsterEvolved2(GenContext& ctx) {
  constexpr int kFrames = 15, kColumns = 8, kCell = 64;
  for (int row = 0; row * kColumns < kFrames; ++row) {
    const int count = std::min(kColumns, kFrames - row * kColumns);
    Image strip(kCell * count, kCell);
    for (int i = 0; i < count; ++i) strip.draw(spiritFrame(ctx.palette(), row * kColumns + i, kFrames), i * kCell, 0);
    ctx.addTile(row == 0 ? "spirit" : "spirit_rest", 0, row * kCell, strip, count, 100,
                row == 0 ? "Frames 0-7" : "Frames 8-14");
  }
}

}  // namespace qwib::spritebuild
