// The expedition's parrot and the hub's training dummy, in 32-pixel cells.
// The parrot: a green parrot with a red crown, yellow cheek, blue flight feathers, a long tail and a
// pale hooked beak, facing right, drawn pose by pose and outlined as one silhouette.
#include <algorithm>
#include <cmath>

#include "tools/spritebuild/generators/creature_kit.h"
#include "tools/spritebuild/generators/generators.h"

namespace qwib::spritebuild {

namespace {

// Draws the animation rows of two 32-pixel creatures, a parrot and a training dummy. For the
// parrot, a row's tag and frame are turned into a set of joint offsets, one routine paints the
// bird from those offsets, and the result is placed in the cell, sometimes shifted, whitened or
// rotated first. The dummy is instead painted one fixed way and moved only by squashing and
// shearing that picture. Both hand a drawing callback and a row list to drawCreatureSheet, and the
// tags in the list must match the strings the callback compares.
int parrotI(double v) { return static_cast<int>(std::lround(v)); }

// The defaults describe a bird standing at rest with its wing folded, so an animation sets only
// what differs. Offsets are in pixels.
struct ParrotPose {
  double bodyDy = 0;     // up is negative
  double lean = 0;       // the head's reach forward
  double headDy = 0;
  double wing = -1;      // < 0 folded; else the open wing's angle (0 level, + up)
  bool beakOpen = false;
  bool blink = false;
  bool hurt = false;     // eyes squeezed shut
  bool dead = false;     // crossed eyes
  bool tucked = false;   // legs drawn up
  double tail = 0;       // the tail's lift
  double step = 0;       // the legs' stride
};

// Paints back to front: legs, tail, body, head, eye, beak, wing. Later parts cover earlier ones,
// so reordering changes what is hidden. It adds no outline itself.
Image parrotFrame(const Palette& p, const ParrotPose& q) {
  const Ramp green = ramp(p, {"leaf0", "leaf1", "leaf2", "leaf3", "leaf4", "leaf5"});
  const Ramp blue = ramp(p, {"blue0", "blue1", "blue2", "blue3"});
  const Ramp red = ramp(p, {"red1", "red2", "red3", "red4"});
  const Ramp beak = ramp(p, {"horn0", "horn1", "horn2", "pop_white"});
  Image c(32, 32);
  // Body, tail, wing and head hang from this centre, but standing feet stay at rows 25 and 26.
  // Raising the body therefore stretches the legs instead of lifting the feet.
  const double by = 18 + q.bodyDy, bx = 14;
  // Legs and feet.
  if (q.tucked) {
    fillRect(c, 13, parrotI(by + 5), 4, 1, p["stone2"]);
  } else {
    for (int s = 0; s < 2; ++s) {
      // The feet move in opposite directions from fixed hips: a step of 1.5 puts them at 11.5 and
      // 17.5, with hips at 13 and 16.
      const double fx = 13 + s * 3 + (s ? q.step : -q.step);
      drawLine(c, parrotI(13 + s * 3), parrotI(by + 4), parrotI(fx), 25, p["stone2"]);
      fillRect(c, parrotI(fx - 1), 26, 3, 1, p["stone1"]);
    }
  }
  // The long tail, blue-tipped.
  shadedPolygon(c, {{bx - 3, by + 1}, {bx - 12, by + 7 - q.tail}, {bx - 11, by + 9 - q.tail}, {bx - 2, by + 4}}, green, -0.1);
  // Only the far end uses the tail's lift, so the root stays joined to the body.
  drawLine(c, parrotI(bx - 12), parrotI(by + 8 - q.tail), parrotI(bx - 9), parrotI(by + 7 - q.tail), blue[1]);
  // Body: green with a lighter breast.
  shadeBall(c, bx, by, 5.6, 6, green, 0, 5, 0.2);
  fillEllipse(c, bx + 2.5, by + 1.5, 2.6, 3.6, green[4]);
  // The head: red crown, yellow cheek, a white eye ring.
  const double hx = bx + 3 + q.lean, hy = by - 6.5 + q.headDy;
  shadeBall(c, hx, hy, 4.4, 4, green, 0.1);
  shadeBall(c, hx - 0.5, hy - 2.2, 3.4, 1.9, red, 0.1);
  fillEllipse(c, hx + 1, hy + 1.5, 1.8, 1.3, p["yellow1"]);
  // The eye's centre is rounded once and its pixels placed by whole offsets, so the eye keeps its
  // shape when the head moves by fractions.
  const int ex = parrotI(hx + 1), ey = parrotI(hy - 0.5);
  // Crossed eyes win over the closed ones, and closed over open, if several flags are set.
  if (q.dead) {
    c.set(ex - 1, ey - 1, p["ink"]);
    c.set(ex + 1, ey - 1, p["ink"]);
    c.set(ex, ey, p["ink"]);
    c.set(ex - 1, ey + 1, p["ink"]);
    c.set(ex + 1, ey + 1, p["ink"]);
  } else if (q.blink || q.hurt) {
    drawLine(c, ex - 1, ey, ex + 1, ey + (q.hurt ? -1 : 0), p["ink"]);
  } else {
    // The ink then covers the right column of this white square, leaving the pupil on the side the
    // bird faces.
    fillRect(c, ex - 1, ey - 1, 2, 2, p["pop_white"]);
    c.set(ex, ey - 1, p["ink"]);
    c.set(ex, ey, p["ink"]);
  }
  // The hooked beak.
  const double kx = hx + 3.5, ky = hy - 0.5;
  shadedPolygon(c, {{kx - 1, ky - 1.5}, {kx + 2, ky - 1}, {kx + 3, ky + 1.5}, {kx + 2, ky + 3}, {kx - 1, ky + 1.5}}, beak, 0.1);
  // The open beak is painted over the closed one: a dark gap, then a lower bar beneath it.
  if (q.beakOpen) {
    fillRect(c, parrotI(kx), parrotI(ky + 1), 2, 1, p["mouth"]);
    fillRect(c, parrotI(kx - 0.5), parrotI(ky + 2), 2, 1, beak[1]);
  }
  // The wing.
  if (q.wing < 0) {
    shadeBall(c, bx - 1.5, by - 0.5, 4, 4.6, green, -0.05);
    drawLine(c, parrotI(bx - 4), parrotI(by + 2), parrotI(bx - 1), parrotI(by + 5), blue[1]);
    drawLine(c, parrotI(bx - 3), parrotI(by + 3), parrotI(bx), parrotI(by + 5), blue[2]);
  } else {
    const double a = q.wing;
    // The tip swings on an ellipse behind the shoulder. With the body at rest, an angle of 1.1
    // puts it near (5.6, 6.2).
    const double tx = bx - 3 - std::cos(a) * 12, ty = by - 2 - std::sin(a) * 11;
    shadedPolygon(c, {{bx + 1, by - 3}, {tx, ty}, {tx + 3, ty + 3}, {bx - 2, by + 3}}, green, 0.05);
    drawLine(c, parrotI(tx), parrotI(ty), parrotI(tx + (bx - tx) * 0.5), parrotI(ty + (by - ty) * 0.5), blue[1]);
    drawLine(c, parrotI(tx + 1), parrotI(ty + 2), parrotI(tx + (bx - tx) * 0.5 + 1), parrotI(ty + (by - ty) * 0.5 + 2), blue[2]);
  }
  return c;
}

}  // namespace

void generateParrot(GenContext& ctx) {
  const double pi = kCreaturePi;
  auto draw = [pi](Image& c, const Palette& p, const Pose& q) {
    ParrotPose pp;
    const double s = std::sin(q.phase());
    const std::string& t = q.tag;
    if (t == "idle") {
      pp.bodyDy = q.frame == 2 ? 0.5 : 0;
      pp.tail = q.frame == 1 ? 1 : 0;
      pp.blink = q.frame == 3;
    } else if (t == "look") {
      // A head tilt and a ruffle.
      constexpr double kLook[] = {0, 0.6, 1, 0.6, 0};
      // The table has five entries for the row's five frames and is indexed directly, so a longer
      // row needs a longer table.
      pp.lean = kLook[q.frame] * 1.2;
      pp.headDy = kLook[q.frame] * 1;
      pp.tail = kLook[q.frame] * 1.5;
      pp.blink = q.frame == 4;
    } else if (t == "move") {
      // The absolute value makes the body rise on both halves of the sine, while the stride keeps
      // its sign so the feet swap.
      pp.bodyDy = -std::abs(s) * 2.5;
      pp.step = s * 1.5;
      pp.tail = std::abs(s);
      pp.wing = q.frame % 2 ? 0.2 : -1;
    } else if (t == "fly") {
      pp.tucked = true;
      pp.bodyDy = -3 + s;
      // Once the cosine drops below about -0.22 this turns negative, and parrotFrame draws the
      // folded wing for that part of the beat.
      pp.wing = 0.9 * std::cos(q.phase()) + 0.2;
      pp.tail = 2;
    } else if (t == "cheer") {
      pp.bodyDy = -std::abs(s) * 2;
      pp.beakOpen = q.frame % 2 == 1;
      // Stays between 0.2 and 1.0, so the wing never falls into the folded case.
      pp.wing = 0.6 + s * 0.4;
    } else if (t == "attack") {
      // Wind up, dash forward beak first, recover.
      const double u = q.u;
      // Three joined pieces: 0 to -1.5 by u = 0.3, up to 3 by 0.6, back to 0 at 1. At u = 0.5 it
      // gives 1.5.
      const double lunge = u < 0.3 ? -1.5 * u / 0.3 : u < 0.6 ? -1.5 + 4.5 * (u - 0.3) / 0.3 : 3 - 3 * (u - 0.6) / 0.4;
      pp.lean = lunge;
      pp.bodyDy = -std::max(0.0, lunge) * 0.5;
      pp.wing = u > 0.25 && u < 0.75 ? 0.8 : -1;
      pp.beakOpen = u > 0.4 && u < 0.7;
      pp.tail = u * 2;
      Image bird = parrotFrame(p, pp);
      // The forward part of the lunge also shifts the whole bird, on top of the head's lean. At
      // the peak the beak's tip reaches about x = 29.5, close to the cell's edge at 32.
      c.draw(bird, parrotI(std::max(0.0, lunge)), 0);
      if (u > 0.45 && u < 0.7) slashArc(c, 20, 12, 9, -1.0, 1.0, p["white"], p["yellow2"]);
      // Branches that place the bird themselves return here, or the shared draw at the end would
      // paint it again unshifted.
      return true;
    } else if (t == "attacking") {
      pp.lean = q.frame % 2 ? 2 : 0;
      pp.headDy = q.frame % 2 ? 1.5 : 0;
      pp.beakOpen = q.frame % 2 == 1;
      pp.wing = 0.3 + (q.frame % 2) * 0.4;
      Image bird = parrotFrame(p, pp);
      c.draw(bird, 0, 0);
      // The sparks sit just ahead of the beak, whose tip reaches about x = 25.5 on these odd
      // frames.
      if (q.frame % 2) {
        c.set(27, 9, p["white"]);
        c.set(28, 11, p["white"]);
        c.set(27, 13, p["white"]);
      }
      return true;
    } else if (t == "hurt") {
      pp.hurt = true;
      pp.lean = -1.5;
      pp.wing = 1.1;
      Image bird = parrotFrame(p, pp);
      // The first frame flashes white, but ink pixels are kept so the squeezed eye still shows.
      if (q.frame == 0)
        mapPixels(bird, [&](int, int, Rgba col) { return col == p["ink"] ? col : p["white"]; });
      c.draw(bird, -2 + q.frame, 0);
      // These loose feathers go straight onto the cell, so neither the flash nor the knockback
      // affects them.
      c.set(22, 6, p["red3"]);
      c.set(6, 12, p["leaf4"]);
      return true;
    } else if (t == "death") {
      // It topples onto its back and lies still.
      pp.dead = q.u > 0.5;
      pp.hurt = q.u <= 0.5;
      pp.tucked = q.u > 0.6;
      Image bird = parrotFrame(p, pp);
      // The quarter turn is complete at u of about 0.71 and is then clamped, which keeps the body
      // still for the rest of the row.
      const double angle = -std::min(1.0, q.u * 1.4) * pi * 0.5;
      // The pivot matches the centre and foot row given in CreatureStyle, so the bird tips over
      // its feet.
      Image fallen = transformAbout(bird, 15, 26, 1, 1, 0, angle);
      c.draw(fallen, 0, static_cast<int>(std::lround(std::min(1.0, q.u * 1.4) * -2)));
      if (q.u > 0.7) {
        c.set(10, 6, p["yellow2"]);
        c.set(16, 4, p["yellow2"]);
        c.set(22, 6, p["yellow2"]);
      }
      return true;
    }
    // Tags without their own placement end here. An unknown tag also does, and silently shows the
    // resting pose.
    c.draw(parrotFrame(p, pp), 0, 0);
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("parrot_idle", "Idle", 0, 4, 150, Act::Idle, "idle"),
                     crow("parrot_idle_look", "Idle 2", 1, 5, 150, Act::Idle, "look"),
                     crow("parrot_move", "Movement", 2, 4, 150, Act::Move, "move"),
                     crow("parrot_fly", "Flight", 3, 4, 150, Act::Move, "fly"),
                     crow("parrot_cheer", "Cheer", 4, 4, 150, Act::Special, "cheer"),
                     crow("parrot_attack", "Attack", 5, 8, 100, Act::Attack, "attack"),
                     crow("parrot_attacking", "Attacking", 6, 4, 100, Act::Attack, "attacking"),
                     crow("parrot_hurt", "Take Damage", 7, 2, 120, Act::Damage, "hurt"),
                     crow("parrot_death", "Death", 8, 5, 100, Act::Death, "death")},
                    CreatureStyle{.shadowRx = 6, .feetY = 26, .centreX = 15},
                    [draw](Image& c, const Palette& p, const Pose& q) {
                      // The kit's idle reference and the rows the kit outlines.
                      Pose r = q;
                      // An empty tag would match no branch and lose the idle motion, so it is
                      // renamed on a copy, since the pose passed in is const.
                      if (r.tag.empty()) r.tag = "idle";
                      return draw(c, p, r);
                    });
}

void generateTrainingDummy(GenContext& ctx) {
  // A straw training dummy on a post: a sack head with stitched eyes and a painted target; it
  // shudders at a soft hit and rocks away from a hit from either side.
  auto dummy = [](const Palette& p) {
    const Ramp wood = ramp(p, {"wood0", "wood1", "wood2", "wood3"});
    const Ramp straw = ramp(p, {"sand0", "sand1", "sand3", "sand5", "sand6"});
    const Ramp sack = ramp(p, {"dirt0", "dirt1", "dirt2", "dirt3"});
    Image c(32, 32);
    shadedPolygon(c, {{14, 29}, {17, 29}, {17, 14}, {14, 14}}, wood);
    fillRect(c, 10, 28, 12, 2, p["wood1"]);
    shadedPolygon(c, {{6, 13}, {26, 13}, {26, 15}, {6, 15}}, wood, 0.1);
    shadeBall(c, 16, 18, 6.5, 7, straw, 0, 7, 0.4);
    for (int k = 0; k < 5; ++k) c.set(11 + k * 2, 25 + (k % 2), p["sand1"]);
    // Largest first, since each smaller ellipse covers the middle of the one before and leaves a
    // ring.
    fillEllipse(c, 16, 18, 4, 4, p["red2"]);
    fillEllipse(c, 16, 18, 2.8, 2.8, p["pop_white"]);
    fillEllipse(c, 16, 18, 1.4, 1.4, p["red2"]);
    shadeBall(c, 16, 8, 4.5, 4.2, sack, 0.1, 9, 0.3);
    for (int s = -1; s <= 1; s += 2) {
      c.set(16 + s * 2 - 1, 7, p["ink"]);
      c.set(16 + s * 2, 8, p["ink"]);
      c.set(16 + s * 2 - 1, 8 + 1, p["ink"]);
      c.set(16 + s * 2 + 1, 7, p["ink"]);
    }
    drawLine(c, 13, 11, 19, 11, p["dirt0"]);
    fillRect(c, 14, 12, 4, 1, p["wood5"]);
    return c;
  };
  auto draw = [dummy](Image& c, const Palette& p, const Pose& q) {
    const Image d = dummy(p);
    double shear = 0, sy = 1;
    if (q.tag == "soft") {
      constexpr double kSquash[] = {0, 0.08, -0.04, 0.02};
      // Heights run 1, 0.92, 1.04, 0.98: squashed, overshooting, then nearly settled.
      sy = 1 - kSquash[q.frame];
      // The comparison counts as 0 or 1, which keeps the first frame upright.
      shear = (q.frame % 2 ? 0.04 : -0.04) * (q.frame > 0);
    } else if (q.tag == "left") {
      constexpr double kRock[] = {0, -0.3, -0.18, 0.08, -0.03};
      shear = kRock[q.frame];
    } else if (q.tag == "right") {
      // Eight entries for eight frames. The swings fade and change sign, starting opposite to the
      // left hit's.
      constexpr double kRock[] = {0, 0.35, 0.25, -0.12, -0.14, 0.06, 0.04, -0.02};
      shear = kRock[q.frame];
    }
    // The pivot lies at the post's foot, so the base stays planted while the rest moves.
    c.draw(transformAbout(d, 16, 29.5, 1, sy, shear), 0, 0);
    // Marks the struck side on the first displaced frame. Drawn after the transform, the three
    // dots do not tilt with the dummy; for a left hit they are (3, 14), (4, 16) and (5, 18).
    if (q.frame == 1 && q.tag != "soft") {
      const int x = q.tag == "left" ? 4 : 26;
      for (int k = -1; k <= 1; ++k) c.set(x + k, 16 + k * 2, p["white"]);
    }
    return true;
  };
  // The frame counts 4, 5 and 8 must not exceed the lengths of the tables in the callback.
  drawCreatureSheet(ctx, 32, 32,
                    {crow("dummy_soft_hit", "Soft Hit", 0, 4, 80, Act::Idle, "soft"),
                     crow("dummy_left_hit", "Left Hit", 1, 5, 80, Act::Idle, "left"),
                     crow("dummy_right_hit", "Right Hit", 2, 8, 80, Act::Idle, "right")},
                    CreatureStyle{.shadowRx = 8, .feetY = 29}, draw);
}

}  // namespace qwib::spritebuild
