// The seagull's sheet: a white gull with a grey mantle, black wingtips, a yellow bill with
// its red spot and pink legs, facing right, in 32-pixel cells (drawn at 105.6 pixels).
// Four rows of four frames: walk, the idle look-about, the wing flap and the glide.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr double kGullPi = 3.141592653589793;
constexpr int kGullCell = 32;

struct GullPose {
  double bodyDy = 0;    // up is negative
  double step = 0;      // -1 .. 1: which foot is ahead
  double headDy = 0;    // a bob or a look down
  double headTurn = 0;  // -1 .. 1: the head turns back or forward
  bool blink = false;
  bool open = false;    // wings spread
  double wing = 0;      // the spread wing's tip angle (0 level, + up), radians
  bool tucked = false;  // legs drawn up in flight
};

void gullWing(Image& frame, const GenContext& ctx, double sx, double sy, double angle) {
  const Rgba grey = ctx.colour("gull_grey"), dark = ctx.colour("gull_dark"), tip = ctx.colour("gull_tip"),
             white = ctx.colour("gull_white");
  const double len = 12;
  const double tx = sx - 3 - std::cos(angle) * len * 0.8, ty = sy - std::sin(angle) * len;
  Image wing(kGullCell, kGullCell);
  fillPolygon(wing, {{sx - 4, sy + 1}, {sx + 3, sy}, {tx + 1, ty - 1}, {tx - 2, ty + 1}}, grey);
  mapPixels(wing, [&](int x, int y, Rgba) {
    const double s = ((x + 0.5 - sx) * (tx - sx) + (y + 0.5 - sy) * (ty - sy)) / (len * len);
    if (s > 0.78) return (x + y) % 3 == 0 ? white : tip;  // black tips with white mirrors
    return s > 0.55 ? dark : grey;
  });
  outline(wing, ctx.colour("ink"));
  frame.draw(wing, 0, 0);
}

Image composeGull(const GenContext& ctx, const GullPose& p) {
  const Rgba white = ctx.colour("gull_white"), shade = ctx.colour("gull_shade"), grey = ctx.colour("gull_grey"),
             tip = ctx.colour("gull_tip"), bill = ctx.colour("gull_bill"), spot = ctx.colour("gull_spot"),
             leg = ctx.colour("gull_leg"), eye = ctx.colour("ink");
  Image frame(kGullCell, kGullCell);
  const double bx = 14, by = 20 + p.bodyDy;

  if (!p.tucked) {
    // Legs to the feet on row 28, one ahead of the other while walking.
    for (int side : {-1, 1}) {
      const int lx = static_cast<int>(std::lround(bx + 1 + side * 1.5 + side * p.step * 1.5));
      drawLine(frame, lx, static_cast<int>(by + 4), lx, 27, leg);
      fillRect(frame, lx, 28, 2, 1, leg);
    }
  } else {
    fillRect(frame, static_cast<int>(bx - 1), static_cast<int>(by + 4), 3, 1, leg);
  }

  // The tail: white with the black tips of the folded primaries over it.
  fillPolygon(frame, {{bx - 5, by - 1}, {bx - 11, by - 2}, {bx - 11, by + 1}, {bx - 5, by + 2}}, white);
  if (!p.open) fillRect(frame, static_cast<int>(bx - 11), static_cast<int>(by - 2), 4, 2, tip);

  // The body: white, shaded under the belly.
  fillEllipse(frame, bx, by, 6.5, 4.6, white);
  fillEllipse(frame, bx + 0.5, by + 2.6, 5, 1.6, shade);

  // The head, round and white; the eye and the bill with its red spot.
  const double hx = bx + 6 + p.headTurn * 0.8, hy = by - 5 + p.headDy;
  fillEllipse(frame, hx, hy, 3.4, 3.2, white);
  const int ex = static_cast<int>(hx + (p.headTurn < -0.5 ? -0.5 : 1)), ey = static_cast<int>(hy - 1);
  frame.set(ex, ey, p.blink ? shade : eye);
  if (p.headTurn > -0.5) {
    fillPolygon(frame, {{hx + 2.5, hy - 0.5}, {hx + 6.5, hy + 0.2}, {hx + 2.5, hy + 1.2}}, bill);
    frame.set(static_cast<int>(hx + 5), static_cast<int>(hy + 1), spot);
  } else {
    fillPolygon(frame, {{hx - 2.5, hy - 0.5}, {hx - 5.5, hy + 0.2}, {hx - 2.5, hy + 1.2}}, bill);
  }

  if (!p.open) {
    // The folded wing: the grey mantle along the back.
    fillEllipse(frame, bx - 1.5, by - 1, 5.2, 2.6, grey);
  }
  outline(frame, ctx.colour("ink"));
  if (p.open) gullWing(frame, ctx, bx, by - 2, p.wing);
  return frame;
}

}  // namespace

void generateSeagull(GenContext& ctx) {
  // Row 0: the walk (the idle uses its first frame); row 1: the look-about of the long idle.
  Image walk(kGullCell * 4, kGullCell), look(kGullCell * 4, kGullCell);
  Image flap(kGullCell * 4, kGullCell), glide(kGullCell * 4, kGullCell);
  constexpr double kTurn[] = {0, 1, 0, -1};
  for (int f = 0; f < 4; ++f) {
    GullPose w;
    w.step = std::sin(f * kGullPi / 2);
    w.bodyDy = f % 2 ? -1 : 0;
    w.headDy = f % 2 ? -0.5 : 0.5;
    walk.draw(composeGull(ctx, w), f * kGullCell, 0);

    GullPose l;
    l.headTurn = kTurn[f];
    l.blink = f == 2;
    look.draw(composeGull(ctx, l), f * kGullCell, 0);

    GullPose up;
    up.open = true;
    up.tucked = true;
    up.bodyDy = -3 + std::sin(f * kGullPi / 2);
    up.wing = 1.2 * std::cos(f * kGullPi / 2) + 0.15;
    flap.draw(composeGull(ctx, up), f * kGullCell, 0);

    GullPose g;
    g.open = true;
    g.tucked = true;
    g.bodyDy = -3 + (f % 2 ? 0.5 : 0);
    g.wing = 0.1 + (f == 1 ? 0.1 : f == 3 ? -0.1 : 0);
    glide.draw(composeGull(ctx, g), f * kGullCell, 0);
  }
  ctx.addTile("seagull_walk", 0, 0, walk, 4, 100, "the idle is frame 0 at 200 ms");
  ctx.addTile("seagull_look", 0, kGullCell, look, 4, 200, "the last 3 s of every 10 s of idling");
  ctx.addTile("seagull_flap", 0, 2 * kGullCell, flap, 4, 100);
  ctx.addTile("seagull_glide", 0, 3 * kGullCell, glide, 4, 200);
}

}  // namespace qwib::spritebuild
