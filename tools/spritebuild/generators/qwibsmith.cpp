// The qwibsmith crow: a blue-black crow in a smith's leather apron, facing right, in 32-pixel
// cells with its feet on row 30; and its talking portrait, a close head in 48-pixel cells.
#include <cmath>
#include <string>
#include <vector>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr int kCrowCell = 32;
constexpr int kCrowPortraitCell = 48;

// Offsets are in pixels from the resting crow, so {} is the crow at rest. The poses set fields by
// name, and such initialisers must follow the order of declaration here.
struct CrowPose {
  double bodyDy = 0;  // up is negative
  double headDx = 0, headDy = 0;
  int legs = 0;        // 0 standing, 1 and 2 the steps, 3 tucked (a hop)
  // Anything above 0 replaces the folded wing with the raised one.
  double wing = 0;     // 0 folded, 1 raised
  bool blink = false, wide = false, beakOpen = false;
};

struct CrowColours {
  Rgba ink, c0, c1, c2, c3, sheen, beak, beakLight, eye, apron, apronDark, leg;
};

CrowColours crowColours(GenContext& ctx) {
  // Matched to the CrowColours fields by position. They are all Rgba, so a swapped pair would
  // still compile and only show as wrong colours.
  return {ctx.colour("ink"),       ctx.colour("crow0"),      ctx.colour("crow1"),  ctx.colour("crow2"),
          ctx.colour("crow3"),     ctx.colour("crow_sheen"), ctx.colour("crow_beak"), ctx.colour("crow_beak_light"),
          ctx.colour("crow_eye"),  ctx.colour("crow_apron"), ctx.colour("crow_apron_dark"), ctx.colour("crow_leg")};
}

// Paints back to front, since later shapes cover earlier ones. The torso hangs on by and the head
// on hx and hy, so a pose shifts whole groups together, while feet that are not tucked keep their
// row as the body bobs.
Image crowFrame(const CrowColours& c, const CrowPose& p) {
  Image f(kCrowCell, kCrowCell);
  const double by = 21 + p.bodyDy;
  // Legs.
  const int legTop = static_cast<int>(std::lround(by + 5));
  if (p.legs == 3) {
    fillRect(f, 14, legTop, 4, 1, c.leg);
  } else {
    // Step 1 ends the legs at columns 19 and 11, a wide stride; step 2 at 16 and 14, nearly
    // together; standing at 17 and 13.
    const int front = p.legs == 1 ? 2 : p.legs == 2 ? -1 : 0;
    drawLine(f, 16, legTop, 17 + front, 29, c.leg);
    drawLine(f, 13, legTop, 13 - front, 29, c.leg);
    fillRect(f, 16 + front, 30, 3, 1, c.leg);
    fillRect(f, 12 - front, 30, 3, 1, c.leg);
  }
  // Tail, body, breast.
  fillPolygon(f, {{10, by - 2}, {2, by + 2}, {3, by + 4}, {11, by + 3}}, c.c0);
  fillEllipse(f, 14, by, 7.5, 5.5, c.c1);
  fillEllipse(f, 16, by - 1, 5.5, 4.5, c.c2);
  // The apron: a leather bib over the breast with a strap.
  fillPolygon(f, {{16, by - 3}, {21, by - 2}, {20, by + 5}, {15, by + 5}}, c.apron);
  fillRect(f, 15, static_cast<int>(by + 4), 6, 1, c.apronDark);
  drawLine(f, 16, static_cast<int>(by - 3), 13, static_cast<int>(by - 5), c.apronDark);
  // Head.
  const double hx = 21 + p.headDx, hy = 13 + p.bodyDy + p.headDy;
  // The neck ties fixed points on the body to points on the head, so it stretches when a peck
  // carries the head down and forward.
  fillPolygon(f, {{17, by - 4}, {hx - 3, hy + 1}, {hx + 2, hy + 3}, {20, by - 2}}, c.c1);
  fillEllipse(f, hx, hy, 4, 3.5, c.c2);
  fillEllipse(f, hx - 1, hy - 1.5, 2, 1, c.sheen);
  // Beak: heavy and grey, open for a call.
  const int bx = static_cast<int>(hx + 3), byk = static_cast<int>(hy);
  fillPolygon(f, {{hx + 2.5, hy - 1}, {hx + 8, hy + 0.5}, {hx + 2.5, hy + 1.5}}, c.beak);
  fillRect(f, bx, byk - 1, 2, 1, c.beakLight);
  if (p.beakOpen) fillPolygon(f, {{hx + 2.5, hy + 1.5}, {hx + 6.5, hy + 3}, {hx + 2.5, hy + 2.5}}, c.beak);
  // Eye.
  const int ex = static_cast<int>(hx + 1), ey = static_cast<int>(hy - 1);
  // The eye sits on whole pixels, with fractions cut off: a bodyDy of 0.5 leaves it on row 12,
  // while a headDy of -0.5 already lifts it to row 11. A blink wins over a wide eye.
  if (p.blink) {
    fillRect(f, ex - 1, ey, 2, 1, c.c0);
  } else if (p.wide) {
    fillRect(f, ex - 1, ey - 1, 3, 3, c.eye);
    f.set(ex, ey, c.ink);
  } else {
    f.set(ex, ey, c.eye);
  }
  // Wing: folded along the body, or raised from the shoulder.
  if (p.wing <= 0) {
    fillEllipse(f, 12, by - 0.5, 6, 3.5, c.c0);
    fillEllipse(f, 13, by - 1.5, 4, 1.5, c.c3);
    fillPolygon(f, {{8, by}, {3, by + 2}, {8, by + 2}}, c.c0);
  }
  // This comes before the raised wing, which gets its own image and outline and is then laid on
  // top, so that its edge still shows where it crosses the body.
  outline(f, c.ink);
  if (p.wing > 0) {
    Image w(kCrowCell, kCrowCell);
    // At wing 1 the angle is 1.3 radians and the tip lies about 2.7 pixels behind the shoulder and
    // 10.6 above it; at 0.5 it is 8.0 behind and 6.7 above.
    const double sx = 13, sy = by - 2, a = p.wing * 1.3;
    const double tx = sx - 10 * std::cos(a), ty = sy - 11 * std::sin(a);
    fillPolygon(w, {{sx - 3, sy + 1}, {tx - 2, ty}, {tx + 2, ty - 1}, {sx + 3, sy - 1}}, c.c0);
    fillPolygon(w, {{sx - 1, sy}, {(sx + tx) / 2, (sy + ty) / 2}, {sx + 2, sy - 1}}, c.c3);
    outline(w, c.ink);
    f.draw(w, 0, 0);
  }
  return f;
}

// Only the lower beak depends on talking, so the head holds still between the two frames while the
// beak's lower tip drops from row 26 to row 31.
Image crowPortrait(const CrowColours& c, bool talking) {
  Image f(kCrowPortraitCell, kCrowPortraitCell);
  // Shoulders and apron strap, then the head turned right.
  fillEllipse(f, 20, 46, 18, 10, c.c1);
  fillPolygon(f, {{22, 38}, {34, 40}, {33, 48}, {21, 48}}, c.apron);
  drawLine(f, 23, 38, 16, 33, c.apronDark);
  fillEllipse(f, 22, 24, 13, 12, c.c2);
  fillEllipse(f, 18, 18, 6, 3, c.sheen);
  fillEllipse(f, 16, 30, 8, 5, c.c1);
  // The beak, heavy, its lower half dropping as it talks.
  fillPolygon(f, {{31, 20}, {46, 25}, {31, 27}}, c.beak);
  fillPolygon(f, {{32, 21}, {40, 23}, {32, 23}}, c.beakLight);
  if (talking)
    fillPolygon(f, {{31, 28}, {43, 31}, {31, 31}}, c.beak);
  else
    fillPolygon(f, {{31, 27}, {44, 26}, {31, 29}}, c.beak);
  // The eye with a glint.
  fillEllipse(f, 26, 19, 2.5, 2.5, c.eye);
  f.set(26, 19, c.ink);
  f.set(25, 18, c.sheen);
  outline(f, c.ink);
  return f;
}

}  // namespace

void generateQwibsmith(GenContext& ctx) {
  const CrowColours c = crowColours(ctx);
  struct Strip {
    const char* name;
    const char* tag;
    int ms;
    std::vector<CrowPose> poses;
  };
  // The order here fixes the sheet's rows: idle at y 0, walk at 32, peck at 64, surprised at 96.
  // The peck returns through the poses it went down by; at its lowest the head's centre is on row
  // 13 + 1 + 11 = 25.
  const std::vector<Strip> strips = {
      {"idle", "idle", 125,
       {{}, {}, {.bodyDy = 0.5}, {.bodyDy = 1}, {.bodyDy = 1, .headDx = 0.5}, {.bodyDy = 0.5, .blink = true},
        {.headDy = -0.5}, {}}},
      {"walk", "walk", 120, {{.headDx = 1, .legs = 1}, {.bodyDy = -1}, {.headDx = 1, .legs = 2}, {.bodyDy = -1}}},
      {"peck", "peck", 110,
       {{.headDx = 1, .headDy = 1}, {.headDx = 3, .headDy = 6}, {.bodyDy = 1, .headDx = 4, .headDy = 11},
        {.headDx = 3, .headDy = 6}, {.headDx = 1, .headDy = 1}}},
      {"surprised", "surprised", 130,
       {{.bodyDy = -2, .headDy = -1, .legs = 3, .wing = 0.6, .wide = true, .beakOpen = true},
        {.bodyDy = -3, .headDy = -1, .legs = 3, .wing = 1, .wide = true, .beakOpen = true},
        {.bodyDy = -1, .legs = 0, .wing = 0.5, .wide = true},
        {.wide = true}}},
  };
  int row = 0;
  for (const Strip& s : strips) {
    const int n = static_cast<int>(s.poses.size());
    // The width follows the pose list, so a pose can be added without touching a count: five peck
    // poses make a strip of 160 x 32.
    Image strip(n * kCrowCell, kCrowCell);
    for (int i = 0; i < n; ++i) strip.draw(crowFrame(c, s.poses[static_cast<size_t>(i)]), i * kCrowCell, 0);
    ctx.addTile(std::string("qwibsmith_") + s.name, 0, row * kCrowCell, strip, n, s.ms, s.tag);
    ++row;
  }
}

void generateQwibsmithPortrait(GenContext& ctx) {
  const CrowColours c = crowColours(ctx);
  Image strip(2 * kCrowPortraitCell, kCrowPortraitCell);
  strip.draw(crowPortrait(c, false), 0, 0);
  strip.draw(crowPortrait(c, true), kCrowPortraitCell, 0);
  ctx.addTile("qwibsmith_portrait", 0, 0, strip, 2, 85, "talk");
}

}  // namespace qwib::spritebuild
