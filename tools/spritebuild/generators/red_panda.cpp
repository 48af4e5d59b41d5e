// The red panda's sheet: a rust-red panda facing right, drawn pose by pose in 32-pixel cells
// (a long low body, a round head with pointed ears and a cream mask, dark legs, a bushy tail
// with darker rings) and outlined as one silhouette. Its feet stand on row 29.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr double kRedPandaPi = 3.141592653589793;
constexpr int kRedPandaCell = 32;
constexpr int kRedPandaFeet = 29;

struct RedPandaPose {
  double bodyDy = 0;     // up is negative
  double lean = 0;       // the front rises (+) or dips (-), in pixels
  double stride = 0;     // -1 .. 1: the legs' swing
  double tail = 0;       // the tail tip's lift, in pixels
  double headDy = 0;
  bool blink = false;
  bool pawUp = false;    // a front paw raised to the bark
  double paw = 0;        // 0 .. 1: how high
  bool hop = false;      // all four feet off the ground
};

struct RedPandaInks {
  Rgba dark, deep, fur, lit, shine, mask, nose, ink;
};

RedPandaInks redPandaInks(const GenContext& ctx) {
  return {ctx.colour("rpanda0"),     ctx.colour("rpanda1"),     ctx.colour("rpanda2"),
          ctx.colour("rpanda3"),     ctx.colour("rpanda4"),     ctx.colour("rpanda_mask"),
          ctx.colour("rpanda_nose"), ctx.colour("ink")};
}

void redPandaLeg(Image& f, const RedPandaInks& k, double x, double top, double swing, bool lifted) {
  const double foot = lifted ? kRedPandaFeet - 2 : kRedPandaFeet;
  const int x0 = static_cast<int>(std::round(x)), x1 = static_cast<int>(std::round(x + swing));
  for (int y = static_cast<int>(top); y <= static_cast<int>(foot); ++y) {
    const double t = (y - top) / std::max(1.0, foot - top);
    const int lx = static_cast<int>(std::round(x0 + (x1 - x0) * t));
    f.set(lx, y, k.dark);
    if (y >= foot - 1) f.set(lx + 1, y, k.dark);  // the paw
  }
}

// A bushy tail from the rump back and up to a tip, ringed dark across its length.
void redPandaTail(Image& f, const RedPandaInks& k, double rx, double ry, double tx, double ty) {
  constexpr int kSteps = 14;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    // A little sag in the middle, so it curls rather than sticks out.
    const double x = rx + (tx - rx) * t, y = ry + (ty - ry) * t + std::sin(t * kRedPandaPi) * 2;
    const double r = 2.6 - 0.6 * t;
    const bool ring = static_cast<int>(t * 5.99) % 2 == 1;
    fillEllipse(f, x, y, r, r, ring || t > 0.9 ? k.deep : k.lit);
  }
}

Image composeRedPanda(const GenContext& ctx, const RedPandaPose& p) {
  const RedPandaInks k = redPandaInks(ctx);
  Image f(kRedPandaCell, kRedPandaCell);
  const double lift = p.hop ? -3 : 0;
  const double by = 21 + p.bodyDy + lift;  // the body's centre
  const double bx = 15;

  redPandaTail(f, k, bx - 6, by - 1, 1.5, by - 8 - p.tail);

  // Legs: the far pair darker and behind, the near pair in front; they swing opposite.
  const double legTop = by + 2;
  redPandaLeg(f, k, bx - 6, legTop, -2 * p.stride, p.hop);
  redPandaLeg(f, k, bx + 3, legTop - p.lean * 0.5, 2 * p.stride, p.hop || p.pawUp);
  redPandaLeg(f, k, bx - 3, legTop, 2 * p.stride, p.hop);
  if (!p.pawUp) redPandaLeg(f, k, bx + 6, legTop - p.lean * 0.5, -2 * p.stride, p.hop);

  // The body: rust above, dark below.
  fillPolygon(f, {{bx - 8, by}, {bx - 5, by - 4}, {bx + 5, by - 4 - p.lean}, {bx + 8, by - 1 - p.lean},
                  {bx + 7, by + 3}, {bx - 7, by + 3}},
              k.fur);
  fillEllipse(f, bx, by + 2, 7, 1.6, k.dark);
  mapPixels(f, [&](int x, int y, Rgba c) {
    if (c != k.fur) return c;
    if (y <= by - 3 - p.lean * (x - bx + 8) / 16) return k.lit;  // the lit back
    return c;
  });

  if (p.pawUp) {
    // The raised paw reaches forward and up to the bark.
    const double px = bx + 9 + 2 * p.paw, py = legTop - 1 - 4 * p.paw;
    drawLine(f, static_cast<int>(bx + 6), static_cast<int>(legTop), static_cast<int>(px), static_cast<int>(py), k.dark);
    fillRect(f, static_cast<int>(px), static_cast<int>(py) - 1, 2, 2, k.dark);
  }

  // The head: round, rust, with a cream mask, tear marks, pointed cream-lined ears.
  const double hx = bx + 9, hy = by - 5 - p.lean + p.headDy;
  fillPolygon(f, {{hx - 4, hy - 2}, {hx - 3, hy - 6}, {hx - 1, hy - 3}}, k.fur);
  fillPolygon(f, {{hx + 1, hy - 3}, {hx + 3, hy - 6}, {hx + 4, hy - 2}}, k.fur);
  f.set(static_cast<int>(hx - 3), static_cast<int>(hy - 4), k.mask);
  f.set(static_cast<int>(hx + 3), static_cast<int>(hy - 4), k.mask);
  fillEllipse(f, hx, hy, 4.2, 3.6, k.lit);
  fillEllipse(f, hx + 2, hy + 1.2, 2.6, 1.8, k.mask);  // the muzzle
  f.set(static_cast<int>(hx - 1), static_cast<int>(hy - 2), k.mask);  // the brow patch
  f.set(static_cast<int>(hx + 1), static_cast<int>(hy - 2), k.mask);
  f.set(static_cast<int>(hx + 4), static_cast<int>(hy + 1), k.nose);
  const int ex = static_cast<int>(hx + 1), ey = static_cast<int>(hy - 1);
  f.set(ex, ey, p.blink ? k.deep : k.ink);
  f.set(ex, ey + 1, k.deep);  // the tear mark under the eye
  f.set(ex - 1, ey + 2, k.deep);

  outline(f, k.ink);
  return f;
}

// Curled up asleep: a round ball with the tail wrapped over the nose, breathing.
Image composeSleepingRedPanda(const GenContext& ctx, double breath, bool earTwitch) {
  const RedPandaInks k = redPandaInks(ctx);
  Image f(kRedPandaCell, kRedPandaCell);
  const double cy = 24 - breath * 0.6;
  fillEllipse(f, 15, cy, 9 + breath * 0.4, 5 + breath * 0.5, k.fur);
  fillEllipse(f, 14, cy - 2, 7, 2.5, k.lit);
  fillEllipse(f, 15, cy + 3.5, 7, 1.4, k.dark);
  // The head tucked at the front, eyes shut.
  fillEllipse(f, 21, cy, 3.6, 3, k.lit);
  fillEllipse(f, 22, cy + 1, 2, 1.3, k.mask);
  fillPolygon(f, {{19, cy - 2}, {20, cy - 5 - (earTwitch ? 1 : 0)}, {22, cy - 2}}, k.fur);
  drawLine(f, 21, static_cast<int>(cy - 1), 22, static_cast<int>(cy - 1), k.ink);
  // The tail wraps round the front and over the nose, ringed.
  for (int i = 0; i <= 12; ++i) {
    const double a = kRedPandaPi * (0.95 - 0.9 * i / 12.0);
    const double x = 15 + std::cos(a) * 9.5, y = cy + 1.5 + std::sin(a) * 3.2;
    fillEllipse(f, x, y, 2.2, 1.9, (i / 2) % 2 ? k.deep : k.shine);
  }
  outline(f, k.ink);
  return f;
}

}  // namespace

void generateRedPanda(GenContext& ctx) {
  Image sheet(kRedPandaCell * 8, kRedPandaCell * 7);
  const auto row = [&](int r, int frames, const auto& pose) {
    for (int i = 0; i < frames; ++i) sheet.draw(composeRedPanda(ctx, pose(i, frames)), i * kRedPandaCell, r * kRedPandaCell);
  };
  // Row 0: standing, breathing, the tail swaying, one blink.
  row(0, 6, [](int i, int n) {
    RedPandaPose p;
    const double t = 2 * kRedPandaPi * i / n;
    p.bodyDy = i % 3 == 1 ? 0.6 : 0;
    p.tail = 1 + std::sin(t);
    p.blink = i == 4;
    return p;
  });
  // Row 1: a playful hop, the tail up.
  row(1, 6, [](int i, int n) {
    RedPandaPose p;
    const double t = static_cast<double>(i) / n;
    p.hop = i == 2 || i == 3;
    p.lean = 2 * std::sin(t * 2 * kRedPandaPi);
    p.tail = 2 + 2 * std::sin(t * 2 * kRedPandaPi);
    p.headDy = i == 3 ? -1 : 0;
    return p;
  });
  // Row 2: the walk cycle.
  row(2, 8, [](int i, int n) {
    RedPandaPose p;
    const double t = 2 * kRedPandaPi * i / n;
    p.stride = std::sin(t);
    p.bodyDy = -0.6 * std::abs(std::cos(t));
    p.tail = 0.5 + 0.8 * std::sin(t + 1);
    return p;
  });
  // Row 3: rearing to paw at the bark and back down.
  row(3, 8, [](int i, int n) {
    RedPandaPose p;
    const double t = std::sin(kRedPandaPi * i / (n - 1));
    p.pawUp = true;
    p.paw = t;
    p.lean = 3 * t;
    p.tail = 1 + t;
    return p;
  });
  // Row 6: asleep.
  for (int i = 0; i < 8; ++i) {
    const double breath = 0.5 + 0.5 * std::sin(2 * kRedPandaPi * i / 8);
    sheet.draw(composeSleepingRedPanda(ctx, breath, i == 5), i * kRedPandaCell, 6 * kRedPandaCell);
  }
  ctx.addTile("red_panda", 0, 0, sheet, 1, 0, "8 x 7 cells of 32: idle 0, hop/play 1, walk 2, paw 3, sleep 6");
}

}  // namespace qwib::spritebuild
