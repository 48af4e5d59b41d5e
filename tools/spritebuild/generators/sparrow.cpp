// The sparrow's sheet: a small streaked brown sparrow facing right, drawn pose by pose in
// 64-pixel cells (round head, short conical beak, short cocked tail, where the pigeon is plump
// with a small head) and outlined as one silhouette.
#include <cmath>
#include <string>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr double kSparrowPi = 3.141592653589793;
constexpr int kSparrowCell = 64;

struct SparrowPose {
  double bodyDy = 0;    // up is negative
  double headDown = 0;  // 0 upright .. 1 beak on the ground
  double tail = 0;      // the tail's cock, in pixels up
  bool open = false;    // the wing spread, its tip at `wing`
  double wing = 0;      // the open wing's tip angle (0 level, + up), radians
  bool tucked = false;  // legs drawn up in flight
  bool blink = false;
  double headTurn = 0;  // -1 .. 1: the head glances back or forward
};

double lerpSparrow(double a, double b, double t) { return a + (b - a) * t; }

void sparrowWing(Image& frame, const GenContext& ctx, double sx, double sy, double angle) {
  const Rgba dark = ctx.colour("sparrow0"), back = ctx.colour("sparrow1"), warm = ctx.colour("sparrow2"),
             pale = ctx.colour("sparrow4");
  const double len = 16;
  const double tx = sx - 4 - std::cos(angle) * len * 0.7, ty = sy - std::sin(angle) * len;
  const double nx = -(ty - sy), ny = tx - sx;  // across the wing
  const double nl = std::hypot(nx, ny);
  const double ux = nx / nl * 4.5, uy = ny / nl * 4.5;
  Image wing(kSparrowCell, kSparrowCell);
  fillPolygon(wing,
              {{sx - 6, sy + 1},
               {sx + 4, sy - 1},
               {tx + ux, ty + uy},
               {tx - ux * 0.2, ty - uy * 0.2},
               {tx - ux * 0.9, ty - uy * 0.9}},
              warm);
  mapPixels(wing, [&](int x, int y, Rgba) {
    const double s = ((x + 0.5 - sx) * (tx - sx) + (y + 0.5 - sy) * (ty - sy)) / (len * len);
    if (s > 0.72) return dark;                                       // the primaries
    if (std::abs(s - 0.32) < 0.07) return pale;                      // the white wing bar
    return ((x + 2 * y) % 4 == 0) ? dark : (s < 0.2 ? back : warm);  // streaked coverts
  });
  outline(wing, ctx.colour("ink"));
  frame.draw(wing, 0, 0);
}

Image composeSparrow(const GenContext& ctx, const SparrowPose& p) {
  const Rgba dark = ctx.colour("sparrow0"), back = ctx.colour("sparrow1"), warm = ctx.colour("sparrow2"),
             buff = ctx.colour("sparrow3"), pale = ctx.colour("sparrow4"), cheek = ctx.colour("sparrow_cheek"),
             beak = ctx.colour("sparrow_beak"), leg = ctx.colour("sparrow_leg"), eye = ctx.colour("ink");
  Image frame(kSparrowCell, kSparrowCell);
  const double by = 37 + p.bodyDy;  // the body's centre
  const double bx = 30;

  if (!p.tucked) {
    // Short legs: a hop lifts the feet off the ground.
    for (int lx : {29, 33}) {
      drawLine(frame, lx, static_cast<int>(by + 4), lx, static_cast<int>(by + 7), leg);
      frame.set(lx + 1, static_cast<int>(by + 7), leg);
    }
  } else {
    fillRect(frame, 29, static_cast<int>(by + 4), 4, 1, leg);
  }

  // The short tail, cocked up a little.
  fillPolygon(frame, {{bx - 5, by - 1}, {bx - 15, by - 4 - p.tail}, {bx - 16, by - 1 - p.tail}, {bx - 5, by + 2}},
              back);
  drawLine(frame, static_cast<int>(bx - 14), static_cast<int>(by - 3 - p.tail), static_cast<int>(bx - 8),
           static_cast<int>(by - 1), dark);

  // The body: warm brown above, a pale buff breast and belly.
  fillEllipse(frame, bx, by, 8.5, 5.8, warm);
  fillEllipse(frame, bx + 1.5, by + 2, 6.5, 3.6, buff);
  fillEllipse(frame, bx + 2, by + 3, 5, 2.4, pale);
  // Dark streaks down the back.
  mapPixels(frame, [&](int x, int y, Rgba c) {
    if (c != warm || y > by) return c;
    return ((x * 3 + y) % 5 == 0 || (x + y * 2) % 7 == 0) ? dark : c;
  });

  // The head: brown crown, grey cheek, a dark stripe through the eye; lowered to peck.
  const double hx = lerpSparrow(38, 41, p.headDown) + p.headTurn;
  const double hy = lerpSparrow(by - 6, by + 3, p.headDown);  // lowered to the feet's row
  fillEllipse(frame, hx, hy, 4.6, 4.4, cheek);
  fillEllipse(frame, hx - 0.6, hy - 1.6, 4.2, 2.6, back);
  fillRect(frame, static_cast<int>(hx - 3), static_cast<int>(hy + 2), 3, 1, dark);  // the bib
  const int ex = static_cast<int>(hx + 1.5), ey = static_cast<int>(hy - 0.5);
  frame.set(ex - 1, ey, dark);
  frame.set(ex, ey, p.blink ? back : eye);
  // The short conical beak, pointing down when pecking.
  const double tip = p.headDown > 0.5 ? 1 : 0;
  fillPolygon(frame, {{hx + 3.5, hy - 0.5}, {hx + 6.5, hy + 0.8 + tip * 1.5}, {hx + 3.5, hy + 1.8}}, beak);

  if (!p.open) {
    // Folded: a streaked wing along the side with its pale bar.
    fillEllipse(frame, bx - 1.5, by - 0.8, 6.2, 3.4, back);
    for (int x = static_cast<int>(bx - 6); x <= static_cast<int>(bx + 3); ++x) {
      if (!frame.at(x, static_cast<int>(by - 1)).transparent())
        frame.set(x, static_cast<int>(by - 1), x % 2 ? pale : buff);
      if (x % 3 == 0) frame.set(x, static_cast<int>(by - 3), dark);
    }
  }
  outline(frame, ctx.colour("ink"));
  if (p.open) sparrowWing(frame, ctx, bx + 1, by - 2, p.wing);
  return frame;
}

// The flight's wing beat at phase t in [0, 1): tip high, level, low, back up.
SparrowPose sparrowFlight(double t) {
  SparrowPose p;
  p.tucked = true;
  p.open = true;
  p.bodyDy = -3 + std::sin(t * 2 * kSparrowPi) * 1;
  p.wing = 1.1 * std::cos(t * 2 * kSparrowPi) + 0.1;
  p.tail = 1;
  return p;
}

}  // namespace

void generateSparrow(GenContext& ctx) {
  // Row 0: idle 0-3, hops 4-35 (the in-betweens toward the peck), peck 36-44, take-off 45-53,
  // flight 54-59.
  Image row0(kSparrowCell * 60, kSparrowCell);
  for (int f = 0; f < 60; ++f) {
    SparrowPose p;
    if (f <= 3) {
      p.bodyDy = f == 1 ? 1 : 0;
      p.tail = f == 2 ? 2 : 0;
      p.blink = f == 3;
    } else if (f <= 35) {
      const double t = (f - 4) / 31.0;
      p.bodyDy = -3 * std::abs(std::sin(t * 4 * kSparrowPi));
      p.tail = 1 + std::abs(std::sin(t * 4 * kSparrowPi + 0.6));
      p.headDown = 0.35 * t * t;
      p.headTurn = std::sin(t * 6 * kSparrowPi) * 0.8;
      p.blink = f == 20;
    } else if (f <= 44) {
      constexpr double kPeck[] = {0.3, 0.7, 1, 0.6, 0.2, 0.7, 1, 0.5, 0.2};
      p.headDown = kPeck[f - 36];
      p.tail = 1 + kPeck[f - 36];
      p.bodyDy = kPeck[f - 36] > 0.9 ? 1 : 0;
    } else if (f <= 53) {
      const double t = (f - 45) / 8.0;
      p.bodyDy = -3 * t;
      p.open = t > 0.1;
      p.wing = lerpSparrow(0.3, 1.2, t) * (f % 2 ? 1 : 0.6);
      p.tucked = t > 0.4;
      p.tail = 1 + t;
    } else {
      p = sparrowFlight((f - 54) / 6.0);
    }
    row0.draw(composeSparrow(ctx, p), f * kSparrowCell, 0);
  }
  ctx.addTile("sparrow", 0, 0, row0, 60, 150, "idle 0-3, peck 36-44, flight 54-59; in-betweens between");

  // Row 3: the expedition idle (a look about); row 4: the expedition flight.
  Image row3(kSparrowCell * 5, kSparrowCell);
  constexpr double kLook[] = {0, 0.8, 0, -0.8, 0};
  for (int f = 0; f < 5; ++f) {
    SparrowPose p;
    p.headTurn = kLook[f];
    p.blink = f == 4;
    p.tail = f == 2 ? 2 : 0;
    row3.draw(composeSparrow(ctx, p), f * kSparrowCell, 0);
  }
  ctx.addTile("sparrow_expedition_idle", 0, 3 * kSparrowCell, row3, 5, 120);
  Image row4(kSparrowCell * 8, kSparrowCell);
  for (int f = 0; f < 8; ++f) row4.draw(composeSparrow(ctx, sparrowFlight(f / 8.0)), f * kSparrowCell, 0);
  ctx.addTile("sparrow_expedition_fly", 0, 4 * kSparrowCell, row4, 8, 80);
}

}  // namespace qwib::spritebuild
