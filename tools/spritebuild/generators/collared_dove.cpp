// The collared dove's sheet: each frame is drawn from a pose (body lift, head place, legs, wing)
// with ellipses and wedges in the dove's ramp, then outlined as one silhouette.
#include <cmath>
#include <string>
#include <vector>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

// The coordinates in doveFrame and doveLegs are plain pixel numbers for a 64-pixel cell, so
// changing this constant alone resizes the cell but not the bird.
constexpr int kDoveCell = 64;
// Marks a wing that is not open. It lies far outside the open angles used in the strips, which run
// from -0.6 to 0.95, so a lowered wing with a negative angle is not mistaken for a folded one.
constexpr double kFolded = -9;

// A default pose is the bird standing awake with its wing folded, so the strips name just what
// differs. Designated initialisers must follow the order of these fields, so moving a field breaks
// the lists below.
struct DovePose {
  double bodyDy = 0;        // up is negative
  double headDx = 0, headDy = 0;
  int legs = 0;             // 0 standing, 1 and 2 the steps, 3 tucked
  double wing = kFolded;    // the angle of the open wing (0 level, 1 straight up, -0.6 down)
  double puff = 0;          // the chest swelling of a coo
  bool eyeClosed = false;
  bool tucked = false;      // asleep: the head sunk into the shoulders
};

// Filled by position in generateCollaredDove, so a change of order here must be repeated there or
// the colours swap without an error.
struct DoveColours {
  Rgba ink, d0, d1, d2, d3, d4, d5, white, leg, eye;
};

// The feet stay on row 54 and just the hips follow the body, so a standing bird that dips by 1
// gets shorter legs instead of sinking into the ground.
void doveLegs(Image& f, const DoveColours& c, int legs, double top) {
  const int y0 = static_cast<int>(std::lround(top));
  if (legs == 3) {
    fillRect(f, 29, y0, 4, 2, c.leg);
    return;
  }
  // The feet move in opposite directions around their standing places, columns 32 and 27. Step 1
  // puts them at 34 and 25, step 2 at 31 and 28.
  const int front = legs == 1 ? 2 : legs == 2 ? -1 : 0, back = -front;
  drawLine(f, 32, y0, 33 + front, 53, c.leg);
  drawLine(f, 28, y0, 28 + back, 53, c.leg);
  fillRect(f, 32 + front, 54, 3, 1, c.leg);
  fillRect(f, 27 + back, 54, 3, 1, c.leg);
}

// Paints from back to front, so the order of the calls decides what covers what: legs, tail, body,
// neck, head, then the wing.
Image doveFrame(const DoveColours& c, const DovePose& p) {
  Image f(kDoveCell, kDoveCell);
  const double by = 41 + p.bodyDy;  // body centre
  doveLegs(f, c, p.legs, by + 6);
  // The long tail, darker toward the end with a pale tip.
  fillPolygon(f, {{21, by - 3}, {4, by + 1}, {4, by + 5}, {22, by + 4}}, c.d2);
  fillPolygon(f, {{10, by}, {4, by + 1}, {4, by + 5}, {10, by + 4}}, c.d1);
  fillRect(f, 3, static_cast<int>(by + 1), 2, 4, c.d5);
  // Body and breast.
  fillEllipse(f, 30, by, 12, 7.5 + p.puff, c.d3);
  fillEllipse(f, 33, by - 1, 9, 6 + p.puff, c.d4);
  // The centre rises by as much as the radius grows, so the lower edge stays at by + 1.5 while the
  // top swells upward. With puff 2 the top goes from by - 5.5 to by - 9.5.
  fillEllipse(f, 36, by - 2 - p.puff, 5, 3.5 + p.puff, c.d5);
  fillEllipse(f, 28, by + 4.5, 9, 2.5, c.d2);  // belly shade
  // Neck and head.
  const double hx = 41 + p.headDx, hy = (p.tucked ? 33 : 29) + p.bodyDy + p.headDy;
  // Two corners sit on the body and two on the head, so the neck stretches to wherever the pose
  // puts the head, even 15 pixels down in the eating frames.
  fillPolygon(f, {{34, by - 4}, {hx - 3, hy + 1}, {hx + 3, hy + 2}, {40, by - 1}}, c.d4);
  fillEllipse(f, hx, hy, 5, 4.5, c.d4);
  fillEllipse(f, hx + 1, hy - 1, 3, 2.5, c.d5);
  // The black half-ring at the nape, edged white below.
  const double rx = hx - 3.5, ry = hy + 4;
  fillPolygon(f, {{rx - 1, ry - 1}, {rx + 3, ry}, {rx + 3, ry + 2}, {rx - 1, ry + 1.5}}, c.ink);
  fillRect(f, static_cast<int>(std::floor(rx - 1)), static_cast<int>(std::floor(ry + 2)), 4, 1, c.white);
  // Beak and eye.
  fillRect(f, static_cast<int>(hx + 4.5), static_cast<int>(hy), 3, 1, c.d0);
  fillRect(f, static_cast<int>(hx + 4.5), static_cast<int>(hy + 1), 2, 1, c.d1);
  if (p.eyeClosed) {
    fillRect(f, static_cast<int>(hx + 1), static_cast<int>(hy - 1), 2, 1, c.d0);
  } else {
    f.set(static_cast<int>(hx + 2), static_cast<int>(hy - 1), c.eye);
    f.set(static_cast<int>(hx + 2), static_cast<int>(hy - 2), c.ink);
  }
  // Exact comparison of doubles works here because the marker is copied into the pose and never
  // computed.
  const bool folded = p.wing == kFolded;
  if (folded) {
    // Folded: the covert panel over the body, the dark primaries reaching toward the tail.
    fillEllipse(f, 28, by - 1, 9, 4.5, c.d2);
    fillEllipse(f, 30, by - 2, 6, 2.5, c.d3);
    fillPolygon(f, {{22, by - 2}, {13, by + 1}, {22, by + 2}}, c.d0);
    fillRect(f, 24, static_cast<int>(by + 1), 7, 1, c.d1);
  }
  // The outline must come before the open wing is laid on. The wing is outlined in its own image,
  // which gives it a dark edge where it crosses the body.
  outline(f, c.ink);
  if (!folded) {
    // Open: a wedge from the shoulder; the angle lifts its tip.
    Image w(kDoveCell, kDoveCell);
    const double sx = 31, sy = by - 3;
    // The pose angle becomes radians at 1.4 per unit. At 0 the tip lies 11 pixels behind the
    // shoulder and level with it; at 1 it is about 20 pixels up and 2 behind; at -0.6 it hangs
    // about 15 below.
    const double len = 20, a = p.wing * 1.4;
    const double tx = sx - len * std::cos(a) * 0.55, ty = sy - len * std::sin(a);
    fillPolygon(w, {{sx - 5, sy + 1}, {tx - 3, ty}, {tx + 2, ty - 1}, {sx + 5, sy - 1}}, c.d2);
    // The midpoint splits the wedge into a dark outer half and a lighter inner part, and both
    // follow the angle because they are built from the same two ends.
    const double mx = (sx + tx) / 2, my = (sy + ty) / 2;
    fillPolygon(w, {{mx - 3, my}, {tx - 3, ty}, {tx + 2, ty - 1}, {mx + 3, my - 1}}, c.d0);
    fillPolygon(w, {{sx - 3, sy}, {mx - 2, my}, {mx + 2, my - 1}, {sx + 3, sy - 1}}, c.d3);
    outline(w, c.ink);
    f.draw(w, 0, 0);
  }
  return f;
}

}  // namespace

void generateCollaredDove(GenContext& ctx) {
  const DoveColours c{ctx.colour("ink"),   ctx.colour("dove0"), ctx.colour("dove1"),   ctx.colour("dove2"),
                      ctx.colour("dove3"), ctx.colour("dove4"), ctx.colour("dove5"),   ctx.colour("white"),
                      ctx.colour("dove_leg"), ctx.colour("dove_eye")};
  struct Strip {
    const char* name;
    const char* tag;
    int ms;
    std::vector<DovePose> poses;
  };
  // The position in this list is the row on the sheet, so a strip inserted in the middle moves the
  // later ones down. "fly" is at index 8 and starts at y = 512.
  const std::vector<Strip> strips = {
      {"idle", "Idle", 150, {{}, {}, {.bodyDy = 1}, {.bodyDy = 1}, {.eyeClosed = true}, {}}},
      {"jump", "Jump", 90, {{.bodyDy = 1, .legs = 0}, {.bodyDy = -3, .legs = 3}, {.bodyDy = -5, .legs = 3},
                            {.bodyDy = -2, .legs = 0}}},
      {"walk", "walk", 100, {{.headDx = 1, .legs = 1}, {.headDx = 2, .legs = 1}, {.headDx = 0, .legs = 0},
                             {.bodyDy = -1, .headDx = -1}, {.headDx = 1, .legs = 2}, {.headDx = 2, .legs = 2},
                             {.headDx = 0, .legs = 0}, {.bodyDy = -1, .headDx = -1}}},
      {"coo", "Cooo coooo coo", 90, {{}, {.headDy = 1, .puff = 1}, {.headDy = 2, .puff = 1.5},
                                     {.headDy = 3, .puff = 2}, {.headDy = 3, .puff = 2}, {.headDy = 2, .puff = 1.5},
                                     {.headDy = 1, .puff = 1}, {}}},
      {"eat", "Eat", 70, {{.headDx = 1, .headDy = 2}, {.headDx = 3, .headDy = 7}, {.headDx = 4, .headDy = 13},
                          {.headDx = 4, .headDy = 15}, {.headDx = 4, .headDy = 14}, {.headDx = 4, .headDy = 15},
                          {.headDx = 3, .headDy = 8}, {.headDx = 1, .headDy = 2}}},
      {"peck_a", "Peck", 70, {{.headDx = 2, .headDy = 4}, {.headDx = 4, .headDy = 14}, {.headDx = 4, .headDy = 15},
                              {.headDx = 2, .headDy = 5}}},
      {"peck_b", "Peck", 70, {{.headDx = 3, .headDy = 9}, {.headDx = 4, .headDy = 15}, {.headDx = 3, .headDy = 9},
                              {.headDx = 1, .headDy = 2}}},
      {"glide", "Fly", 90, {{.bodyDy = -2, .legs = 3, .wing = 0.15}, {.bodyDy = -2, .legs = 3, .wing = 0.1},
                            {.bodyDy = -1, .legs = 3, .wing = 0.05}, {.bodyDy = -2, .legs = 3, .wing = 0.1}}},
      {"fly", "Fly", 90, {{.bodyDy = -2, .legs = 3, .wing = 0.9}, {.bodyDy = -2, .legs = 3, .wing = 0.5},
                          {.bodyDy = -1, .legs = 3, .wing = 0.05}, {.bodyDy = 0, .legs = 3, .wing = -0.6},
                          {.bodyDy = -1, .legs = 3, .wing = -0.2}, {.bodyDy = -2, .legs = 3, .wing = 0.4}}},
      {"takeoff", "Takeoff", 80, {{.bodyDy = 1, .headDy = 1}, {.bodyDy = 2, .headDy = 1, .wing = 0.7},
                                  {.bodyDy = -2, .legs = 3, .wing = 0.95}, {.bodyDy = -4, .legs = 3, .wing = 0.2}}},
      {"sleep", "Sleep", 160, {{.bodyDy = 1, .eyeClosed = true, .tucked = true},
                               {.bodyDy = 1, .puff = 0.5, .eyeClosed = true, .tucked = true},
                               {.bodyDy = 1, .puff = 1, .eyeClosed = true, .tucked = true},
                               {.bodyDy = 1, .puff = 0.5, .eyeClosed = true, .tucked = true}}},
  };
  int row = 0;
  for (const Strip& s : strips) {
    const int n = static_cast<int>(s.poses.size());
    // The frames lie side by side, so the strip's width follows from the number of poses and a
    // frame can be added by adding a pose.
    Image strip(n * kDoveCell, kDoveCell);
    for (int i = 0; i < n; ++i) strip.draw(doveFrame(c, s.poses[static_cast<size_t>(i)]), i * kDoveCell, 0);
    ctx.addTile(std::string("dove_") + s.name, 0, row * kDoveCell, strip, n, s.ms, s.tag);
    ++row;
  }
}

}  // namespace qwib::spritebuild
