// The expedition's enemies of the gardens and the dunes (floors 1 to 3), each drawn pose by pose
// with the creature kit, facing right.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "tools/spritebuild/generators/creature_kit.h"
#include "tools/spritebuild/generators/enemies.h"

namespace qwib::spritebuild {

namespace {

// Paints creature sheets from plain shapes whose positions are computed from the pose. Each
// creature function gives drawCreatureSheet a cell size, a list of rows, a style and a callback
// that paints one Pose. The callback picks its drawing by act or tag, uses phase() for repeating
// motion and u for progress through a one-time action, and returns false, having painted nothing,
// for poses it does not handle. Callbacks keep no state between frames. Parts are painted from
// back to front, so the order of calls decides what covers what. The table at the end ties sheet
// ids to these functions.
constexpr double kDayPi = kCreaturePi;

// Rounds to the nearest pixel, halves away from zero, where a plain cast would cut towards zero.
// Single pixels and lines go through this to stay aligned with shapes placed at fractional
// positions.
int dayI(double v) { return static_cast<int>(std::lround(v)); }

// Vertical sway in pixels for the idle pose; other acts get 0, so callers can add it without
// checking.
double dayBreath(const Pose& q, double amp = 0.5) { return q.act == Act::Idle ? std::sin(q.phase()) * amp : 0; }

// ---------------------------------------------------------------- floor 1

void maskedForestSpirit(GenContext& ctx) {
  // A round leafy bush spirit wearing a pale wooden mask, on little twig legs.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Hide || q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp leaf = ramp(p, {"leaf0", "leaf1", "leaf2", "leaf3", "leaf4", "leaf5"});
    const Ramp mask = ramp(p, {"horn0", "horn1", "horn2", "cream", "pop_white"});
    const Ramp twig = ramp(p, {"wood0", "wood1", "wood2"});
    const bool moving = q.act == Act::Move, scared = q.tag == "scared";
    // Rows grow downwards, so the negative value lifts the body. The absolute sine gives two hops
    // of up to 3 pixels per cycle and never pushes the body below its resting height.
    const double hop = moving ? -std::abs(std::sin(q.phase())) * 3 : dayBreath(q, 0.8);
    const double shake = scared ? (q.frame % 2 ? 1 : -1) : 0;
    const double cx = 32 + shake, cy = 38 + hop;
    for (int s = -1; s <= 1; s += 2) {
      // The half-turn between the legs makes one step forward as the other goes back. The feet
      // stay on row 57 while the upper leg end follows the hopping body, so the legs stretch
      // instead of leaving the ground.
      const double step = moving ? std::sin(q.phase() + (s > 0 ? kDayPi : 0)) * 2.5 : 0;
      capsule(c, cx + s * 5, cy + 8, cx + s * 6 + step, 57, 1.6, 1.2, twig);
      fillRect(c, dayI(cx + s * 6 + step - 1), 57, 4, 1, p["wood0"]);
    }
    const double puff = scared ? -1.5 : 0;
    shadeBall(c, cx, cy, 15 + puff, 13 + puff, leaf, 0, 3, 0.35);
    // Seven tufts evenly spaced on an ellipse break up the round body. They must follow the body
    // ball, which would otherwise cover their inner halves. The seeds depend on k alone, so the
    // leaf pattern does not flicker between frames.
    for (int k = 0; k < 7; ++k) {
      const double a = k * 2 * kDayPi / 7 + 0.4;
      shadeBall(c, cx + std::cos(a) * 12, cy + std::sin(a) * 10 - 1, 6, 5.5, leaf, 0.05 * (k % 3), 11 + k, 0.4);
    }
    for (int s = -1; s <= 1; ++s) {
      const double sway = std::sin(q.phase() + s) * 1.5;
      capsule(c, cx + s * 4, cy - 12, cx + s * 7 + sway, cy - 21, 1.2, 2.4, leaf, 0.2);
    }
    // The offset of 5 to the right turns the face that way. The mask comes after the leaves and
    // hides those beneath it.
    const double mx = cx + 5, my = cy - 1 + (scared ? -2 : 0);
    shadeBall(c, mx, my, 8, 9.5, mask, 0.1);
    for (int s = -1; s <= 1; s += 2) {
      fillEllipse(c, mx + s * 3.2 + 1, my - 2, 1.6, scared ? 2.6 : 2, p["ink"]);
      c.set(dayI(mx + s * 3.2 + 1), dayI(my - 2), p["yellow2"]);
      drawLine(c, dayI(mx + s * 3.2 + 1), dayI(my + 1), dayI(mx + s * 3.2 + 1), dayI(my + 3), p["red2"]);
    }
    fillRect(c, dayI(mx - 1), dayI(my + 5), 4, 1, scared ? p["ink"] : p["horn0"]);
    if (scared) {
      // The frame parity enters with opposite signs, so one drop moves up as the other moves down.
      fillEllipse(c, cx - 12, cy - 14 - q.frame % 2, 1.5, 2.2, p["water4"]);
      fillEllipse(c, cx + 16, cy - 16 + q.frame % 2, 1.5, 2.2, p["water4"]);
    }
    return true;
  };
  // The "scared" tag has to match the string compared in the callback; rows without a tag are told
  // apart by their act. Hide, damage and death have rows here although the callback returns false
  // for them.
  drawCreatureSheet(ctx, 64, 64,
                    {crow("idle", "Idle", 0, 4, 140, Act::Idle), crow("movement", "Movement", 1, 4, 120, Act::Move),
                     crow("scared", "Scared", 2, 4, 100, Act::Special, "scared"),
                     crow("hide", "Hide", 3, 4, 120, Act::Hide), crow("damage", "Damage", 4, 4, 100, Act::Damage),
                     crow("death", "Death", 5, 4, 120, Act::Death)},
                    CreatureStyle{.shadowRx = 15, .feetY = 58}, draw);
}

void twigBlight(GenContext& ctx) {
  // A walking bundle of dead twigs: a knotted head with two ember eyes, thorny crown, long
  // branch arms ending in claws.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp bark = ramp(p, {"wood0", "wood1", "wood2", "wood3", "wood4"});
    // The value -1 stands for not walking. The tests below check the sign, so this relies on
    // phase() not being negative during a walk.
    const double walk = q.act == Act::Move ? q.phase() : -1;
    const double bob = walk >= 0 ? -std::abs(std::sin(walk)) : dayBreath(q, 0.6);
    const double cx = 24, hipY = 28 + bob;
    for (int s = 0; s < 2; ++s) {
      const double ph = walk < 0 ? 0 : walk + s * kDayPi;
      const double off = walk < 0 ? (s ? 2.5 : -2.5) : std::sin(ph) * 4;
      // The foot's offset follows the sine of ph, so the cosine is positive exactly while the foot
      // travels forward. It is lifted up to 2 pixels then and stays on the ground on the way back.
      // Standing legs are simply spread 2.5 pixels each way.
      const double lift = walk < 0 ? 0 : std::max(0.0, std::cos(ph)) * 2;
      capsule(c, cx, hipY, cx + off, 44 - lift, 1.9, 1.3, bark, s ? 0 : -0.2);
      drawLine(c, dayI(cx + off), dayI(44 - lift), dayI(cx + off + 2), dayI(45 - lift), p["wood0"]);
    }
    // The trunk of bundled sticks.
    capsule(c, cx, hipY, cx + 1, hipY - 14, 3.6, 4.4, bark);
    for (int k = 0; k < 4; ++k) drawLine(c, dayI(cx - 2 + k), dayI(hipY), dayI(cx - 1 + k), dayI(hipY - 13), k % 2 ? p["wood1"] : p["wood3"]);
    // Arms: the hitting row swings the front arm down over the parrot.
    const double strike = q.act == Act::Attack ? strikeAngle(q.u, -2.6, 1.2) : 0.5 + std::sin(q.phase()) * 0.15;
    const double sx = cx + 1, sy = hipY - 12;
    capsule(c, sx - 1, sy, sx - 7, sy + 10, 1.6, 1.0, bark, -0.25);
    const double ax = sx + std::sin(strike) * 14, ay = sy + std::cos(strike) * 14;
    capsule(c, sx, sy, ax, ay, 1.8, 1.1, bark);
    // Three claws fan out half a radian apart around the arm's own direction, so they turn with
    // the swing.
    for (int k = -1; k <= 1; ++k)
      drawLine(c, dayI(ax), dayI(ay), dayI(ax + std::sin(strike + k * 0.5) * 3), dayI(ay + std::cos(strike + k * 0.5) * 3),
               p["wood0"]);
    // The knotted head with a thorny crown.
    const double hx = cx + 2, hy = hipY - 19;
    shadeBall(c, hx, hy, 6, 5.5, bark, 0.05, 5, 0.3);
    for (int k = 0; k < 5; ++k) {
      // Here the angle counts from the right, with cosine for x, so minus a quarter turn points
      // straight up. The five thorns spread 0.9 radians to either side, unlike the arm angles,
      // which start from straight down.
      const double a = -kDayPi / 2 + (k - 2) * 0.45;
      drawLine(c, dayI(hx + std::cos(a) * 4), dayI(hy + std::sin(a) * 4), dayI(hx + std::cos(a) * 8),
               dayI(hy + std::sin(a) * 8 + (k % 2)), p["wood1"]);
    }
    c.set(dayI(hx + 4), dayI(hy - 1), p["leaf4"]);
    fillRect(c, dayI(hx), dayI(hy - 1), 2, 2, p["flame4"]);
    fillRect(c, dayI(hx + 3), dayI(hy - 1), 2, 2, p["flame4"]);
    fillRect(c, dayI(hx + 1), dayI(hy + 2), 3, 1, p["ink"]);
    // The arc shows only in the middle of the strike, so the raised arm before it and the recovery
    // after it carry no trail.
    if (q.act == Act::Attack && q.u > 0.35 && q.u < 0.7) slashArc(c, sx, sy, 16, -0.6, 1.3, p["cream"], p["wood4"]);
    return true;
  };
  drawCreatureSheet(ctx, 48, 48,
                    {crow("idle", "Idle", 0, 6, 130, Act::Idle), crow("walk", "Walk", 1, 8, 100, Act::Move),
                     crow("hitting", "Hitting", 2, 6, 95, Act::Attack), crow("damage", "Damage", 3, 4, 100, Act::Damage),
                     crow("death", "Death", 4, 8, 100, Act::Death)},
                    CreatureStyle{.shadowRx = 8, .feetY = 45}, draw);
}

void flowerMonster(GenContext& ctx) {
  // A man-eating flower: a ring of pink petals round a toothy mouth, on a stalk with two leaves,
  // its roots for feet; it waits underground with only its leaves showing.
  auto flower = [](Image& c, const Palette& p, double rise, double sway, double open, double hop, bool wilted) {
    const Ramp stem = ramp(p, {"leaf0", "leaf1", "leaf2", "leaf3", "leaf4"});
    const Ramp petal = wilted ? ramp(p, {"stone1", "stone2", "pink0", "stone3"})
                              : ramp(p, {"pink0", "pink1", "pink2", "pop_white"});
    // The stalk's height scales with rise: 18 pixels at 1 and 5.4 at 0.3. A negative hop lifts
    // roots, leaves and bloom together, since their positions derive from base.
    const double base = 29 + hop, top = base - 18 * rise;
    // Roots.
    for (int s = -1; s <= 1; s += 2) capsule(c, 16, base - 1, 16 + s * 4, base, 1.3, 0.8, ramp(p, {"wood0", "wood1", "wood2"}));
    capsule(c, 16, base - 1, 16 + sway * 0.5, top + 6, 1.6, 1.4, stem);
    // Leaves.
    shadedPolygon(c, {{16, base - 5}, {9, base - 9}, {7, base - 6}, {12, base - 4}}, stem, 0.1);
    shadedPolygon(c, {{16, base - 8}, {23, base - 12}, {25, base - 9}, {19, base - 7}}, stem, 0.1);
    // Below 0.3 the stalk is too short for a bloom and just roots, stalk and leaves remain. The
    // emerging row starts at exactly 0.3, so its bloom shows from the first frame.
    if (rise < 0.3) return;
    const double hx = 16 + sway, hy = top + (wilted ? 6 : 0);
    for (int k = 0; k < 8; ++k) {
      const double a = k * kDayPi / 4 + (wilted ? 0.3 : 0);
      shadeBall(c, hx + std::cos(a) * 5.5, hy + std::sin(a) * 5 + (wilted ? 2 : 0), 3.2, 2.8, petal, 0.05 * (k % 2));
    }
    shadeBall(c, hx, hy, 4.2, 4, ramp(p, {"red0", "red1", "red2"}));
    // The mouth, wider when it bites.
    fillEllipse(c, hx + 1, hy + 0.5, 3, 0.8 + open * 2.2, p["mouth"]);
    // Upper teeth sit at -1, 1 and 3 from the centre and lower ones at -2, 0 and 2, so they
    // interlock. Both rows move apart by open, along with the mouth's height.
    for (int k = -1; k <= 1; ++k) {
      c.set(dayI(hx + 1 + k * 2), dayI(hy - 0.5 - open), p["pop_white"]);
      c.set(dayI(hx + k * 2), dayI(hy + 1.5 + open), p["pop_white"]);
    }
    if (!wilted) {
      c.set(dayI(hx - 1), dayI(hy - 3), p["ink"]);
      c.set(dayI(hx + 2), dayI(hy - 3), p["ink"]);
    }
  };
  auto draw = [flower](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage) return false;
    if (q.act == Act::Death) {
      // Death is painted here instead of being declined: a single wilted pose with a shorter
      // stalk, the bloom bent left and lowered, and no eyes.
      flower(c, p, 0.7, -3, 0, 0, true);
      return true;
    }
    if (q.act == Act::Hide) {
      // Underground: a dirt mound with the leaf tips twitching.
      shadeBall(c, 16, 29, 8, 3, ramp(p, {"dirt0", "dirt1", "dirt2", "dirt3"}));
      const Ramp stem = ramp(p, {"leaf1", "leaf2", "leaf3", "leaf4"});
      // The sign of tw differs between the two leaves, so their tips move towards and away from
      // each other by a pixel.
      const double tw = std::sin(q.phase()) * 1;
      shadedPolygon(c, {{14, 27}, {10 + tw, 21}, {12 + tw, 21}, {16, 27}}, stem);
      shadedPolygon(c, {{17, 27}, {21 - tw, 22}, {22 - tw, 23}, {19, 27}}, stem);
      return true;
    }
    if (q.tag == "emerge") {
      const double u = q.u;
      // The stalk reaches full height at u = 0.625. From u = 0.5 the sway runs through half a
      // sine, out to 3 pixels right at 0.75 and back to 0 at 1, with the mouth wide open: the bite
      // on coming up.
      flower(c, p, 0.3 + 0.7 * std::min(1.0, u * 1.6), u > 0.5 ? 3 * std::sin((u - 0.5) * 2 * kDayPi) : 0,
             u > 0.5 ? 1 : 0.3, 0, false);
      // The mound is painted over the flower so that the stalk seems to come out of it. Its
      // half-width shrinks from 8 towards 4.4, and from u = 0.6 it is gone.
      if (u < 0.6) shadeBall(c, 16, 29, 8 - 6 * u, 2.5, ramp(p, {"dirt0", "dirt1", "dirt2", "dirt3"}));
      return true;
    }
    if (q.act == Act::Move) {
      flower(c, p, 1, std::sin(q.phase()) * 1.5, 0.3, -std::abs(std::sin(q.phase())) * 3, false);
      return true;
    }
    // The remaining act, idle, ends up here. The mouth alternates between 0.2 on even frames and
    // 0.5 on odd ones.
    flower(c, p, 1, std::sin(q.phase()) * 1.2, 0.2 + 0.3 * (q.frame % 2), 0, false);
    return true;
  };
  // Two animations share row 3: underground_idle fills columns 0 to 2 and emerge starts at column
  // 3 for five frames. That starting column is why emerge is spelled out as a CreatureRow instead
  // of using crow.
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 4, 130, Act::Idle), crow("run", "", 1, 8, 90, Act::Move),
                     crow("underground_idle", "", 3, 3, 160, Act::Hide),
                     CreatureRow{"emerge", "", 3, 3, 5, 90, Act::Special, "emerge"},
                     crow("death", "", 4, 1, 180, Act::Death)},
                    CreatureStyle{.shadowRx = 7, .feetY = 29}, draw);
}

// ---------------------------------------------------------------- floor 2

void harpyLike(GenContext& ctx, bool ice) {
  // A winged woman with bird legs and talons, hovering on big wings; her hair streams back.
  auto draw = [ice](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp wing = ice ? ramp(p, {"blue0", "blue1", "cyan0", "cyan1", "cyan2", "cyan3"})
                          : ramp(p, {"purple0", "purple1", "purple2", "purple3", "pink1", "pink2"});
    const Ramp skin = ice ? ramp(p, {"stone2", "stone3", "stone4", "stone5"}) : ramp(p, {"sand0", "sand1", "sand3", "sand6"});
    const Ramp hair = ice ? ramp(p, {"stone3", "stone5", "white"}) : ramp(p, {"wood0", "wood1", "wood2"});
    const bool attack = q.act == Act::Attack;
    const double beat = std::sin(q.phase());
    // Half a sine takes the dive from 0 to 1 and back, so the attack starts and ends at the
    // hovering position. At its peak the body is 6 pixels further right and 5 lower.
    const double dive = attack ? std::sin(q.u * kDayPi) : 0;
    const double cx = 30 + dive * 6, cy = 30 + std::cos(q.phase()) * 1.5 + dive * 5;
    // Back wing: a broad fan from the shoulder.
    const double wa = attack ? 1.2 - dive * 0.3 : 0.5 + beat * 0.9;
    auto wingFan = [&](double sx, double sy, double a, double len, double bias) {
      const double tx = sx - std::cos(a) * len, ty = sy - std::sin(a) * len;
      // The trailing edge: scalloped feathers from the tip back to the hip, well off the leading edge.
      const double nx = -(ty - sy) / len, ny = (tx - sx) / len;  // across the wing
      // Of the two directions across the wing this picks the one pointing down. At a = 0 the tip
      // lies to the left, ny is -1 and side is -1, so side * ny is +1, and growing rows mean down.
      // The feathers thus hang below the leading edge through the whole beat.
      const double side = ny < 0 ? -1 : 1;                      // toward the ground
      std::vector<std::pair<double, double>> pts = {{sx + 2, sy - 1}, {tx, ty}};
      for (int k = 1; k <= 5; ++k) {
        const double t = k / 5.0;
        // Feather depth along the wing from tip to shoulder: about 6.6 at k = 1, 11 at k = 3 and
        // 6.1 at k = 5. The added k % 2 below nudges every other point by a pixel, which makes the
        // scallops.
        const double w = 9 * std::sin(t * kDayPi * 0.85) + 2;
        pts.push_back({tx + (sx - tx) * t + side * nx * w + (k % 2), ty + (sy - ty) * t + side * ny * w + 2});
      }
      pts.push_back({sx, sy + 8});
      shadedPolygon(c, pts, wing, bias);
      for (int k = 1; k <= 3; ++k) {
        const double t = k / 4.0;
        drawLine(c, dayI(sx + (tx - sx) * t * 0.9), dayI(sy + (ty - sy) * t * 0.9), dayI(sx + (tx - sx) * t * 0.9 + 1), dayI(sy + (ty - sy) * t * 0.9 + 5), wing[1]);
      }
    };
    // The back wing is painted before the body and the front one after it, so the body sits
    // between them. It is shorter, 19 against 22, and held slightly higher.
    wingFan(cx - 1, cy - 5, wa + 0.25, 19, -0.15);
    // Legs ending in talons, thrust forward in the dive.
    const double lx = cx + 2 + dive * 6, ly = cy + 14 - dive * 2;
    capsule(c, cx, cy + 6, lx, ly, 2.2, 1.4, wing);
    for (int k = -1; k <= 1; ++k) drawLine(c, dayI(lx), dayI(ly), dayI(lx + 2 + k), dayI(ly + 2 + std::abs(k)), p["horn1"]);
    // Body and a feathered skirt.
    capsule(c, cx, cy + 6, cx + 1, cy - 5, 3.8, 3.2, skin);
    shadedPolygon(c, {{cx - 4, cy + 3}, {cx + 4, cy + 3}, {cx + 5, cy + 9}, {cx - 5, cy + 9}}, wing, 0.1);
    // Head with streaming hair.
    const double hx = cx + 2, hy = cy - 10;
    shadedPolygon(c, {{hx - 2, hy - 4}, {hx - 12, hy - 2 + beat}, {hx - 10, hy + 3 + beat}, {hx - 1, hy + 3}}, hair);
    shadeBall(c, hx, hy, 3.8, 4, skin, 0.1);
    shadeBall(c, hx - 1, hy - 2.5, 3.8, 2.4, hair, 0.1);
    c.set(dayI(hx + 2), dayI(hy), attack ? p["red3"] : p["ink"]);
    c.set(dayI(hx + 3), dayI(hy + 2), p["red1"]);
    // Front wing.
    wingFan(cx + 1, cy - 4, wa, 22, 0.05);
    // Index 4 needs a wing ramp of at least five colours; both variants have six.
    if (attack && q.u > 0.4 && q.u < 0.8) slashArc(c, lx - 2, ly - 4, 7, -0.4, 1.4, p["white"], wing[4]);
    return true;
  };
  const std::vector<CreatureRow> rows = {
      crow("idle", "", 0, 5, 120, Act::Idle), crow("move", "", 1, 5, 110, Act::Move),
      crow("attack", "", 2, 5, 90, Act::Attack), crow("damage", "", 3, 5, 95, Act::Damage),
      crow("death", "", 4, 7, 95, Act::Death)};
  // The shadow is placed at row 58, ten rows below the feet, which reads as hovering.
  drawCreatureSheet(ctx, 64, 64, rows, CreatureStyle{.flying = true, .shadowRx = 10, .shadowY = 58, .feetY = 48}, draw);
}
// The sheet table holds functions that take the context alone, so each variant needs a wrapper to
// fix the ice flag.
void harpy(GenContext& ctx) { harpyLike(ctx, false); }
void iceHarpy(GenContext& ctx) { harpyLike(ctx, true); }

void cobra(GenContext& ctx) {
  // A coiled cobra with its hood spread, swaying; it slithers low and strikes forward.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp scale = ramp(p, {"wood0", "wood1", "wood2", "wood3", "wood4"});
    const Ramp belly = ramp(p, {"sand2", "sand5", "sand6"});
    const bool move = q.act == Act::Move, attack = q.act == Act::Attack;
    double hx = 19 + std::sin(q.phase()) * 1, hy = 9;
    if (attack) {
      const double u = q.u;
      // Three joined pieces: back 3 pixels by u = 0.3, forward to 10 by 0.55, then home by 1. At u
      // = 0.425 the lunge is -3 + 13 * 0.5 = 3.5, which puts the head at column 22.5. A change to
      // one piece must keep the ends meeting, or the head jumps.
      const double lunge = u < 0.3 ? -3 * u / 0.3 : u < 0.55 ? -3 + 13 * (u - 0.3) / 0.25 : 10 - 10 * (u - 0.55) / 0.45;
      hx = 19 + lunge;
      // Only the forward part lowers the head, by up to 6 pixels; drawing back leaves it at its
      // height.
      hy = 9 + std::max(0.0, lunge) * 0.6;
    }
    if (move) {
      // Low along the ground, its body a travelling wave.
      for (int x = 4; x <= 20; ++x) {
        // Each piece ends where the next begins because both ends use the same formula.
        // Subtracting the phase moves the crests to the right, in the direction of travel. The
        // starting radius tapers from 2.4 near the neck to 1.6 at the tail.
        const double y = 26 + std::sin(x * 0.55 - q.phase()) * 1.6;
        capsule(c, x, y, x + 1, 26 + std::sin((x + 1) * 0.55 - q.phase()) * 1.6, 2.4 - (20 - x) * 0.05, 2.4, scale);
      }
      // Replaces the swaying head position set above. The hood and head further down read just hx
      // and hy, so they follow whichever pose set them.
      hx = 24;
      hy = 15 + std::sin(q.phase()) * 0.8;
      capsule(c, 20, 26, hx - 1, hy + 4, 2.4, 2.1, scale);
    } else {
      // Coils.
      shadeBall(c, 13, 26, 8, 3.5, scale, 0, 4, 0.25);
      shadeBall(c, 15, 23, 6, 3, scale, 0.05, 5, 0.25);
      // The lower end of the neck stays fixed on the coils while the upper end follows the head,
      // so the neck stretches during the strike.
      capsule(c, 15, 22, hx - 1, hy + 5, 2.6, 2.2, scale);
      drawLine(c, 16, 22, dayI(hx), dayI(hy + 6), belly[1]);
    }
    // The hood: wide and flat behind the head, its pale throat with dark bands.
    shadeBall(c, hx - 1.5, hy + 2.5, 5, 6.5, scale, 0.05);
    fillEllipse(c, hx + 0.5, hy + 3.5, 2, 4, belly[1]);
    for (int k = 0; k < 3; ++k) c.set(dayI(hx + 0.5), dayI(hy + 1.5 + k * 2), p["wood1"]);
    c.set(dayI(hx - 4), dayI(hy + 1), p["cream"]);
    c.set(dayI(hx - 4), dayI(hy + 4), p["cream"]);
    // The head, held forward over the hood.
    shadeBall(c, hx + 3, hy - 2, 3.4, 2.4, scale, 0.2);
    fillRect(c, dayI(hx + 3), dayI(hy - 2.5), 2, 1, p["yellow2"]);
    c.set(dayI(hx + 4), dayI(hy - 2.5), p["ink"]);
    // The window surrounds the furthest reach at u = 0.55, so the mouth is open when the head
    // arrives.
    const bool open = attack && q.u > 0.35 && q.u < 0.75;
    if (open) {
      fillRect(c, dayI(hx + 4), dayI(hy - 1), 3, 2, p["mouth"]);
      c.set(dayI(hx + 5), dayI(hy - 1), p["pop_white"]);
    }
    // In the eight-frame rows the tongue flicks on frames 2 and 6; in the strike it is also out
    // whenever the mouth is open. One pixel is the base and two form the fork.
    if (q.frame % 4 == 2 || open) {
      c.set(dayI(hx + 7), dayI(hy - 1), p["red3"]);
      c.set(dayI(hx + 8), dayI(hy - 2), p["red3"]);
      c.set(dayI(hx + 8), dayI(hy), p["red3"]);
    }
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 8, 120, Act::Idle), crow("move", "", 1, 8, 95, Act::Move),
                     crow("attack", "", 2, 5, 95, Act::Attack), crow("damage", "", 3, 4, 100, Act::Damage),
                     crow("death", "", 4, 6, 100, Act::Death)},
                    CreatureStyle{.shadowRx = 9, .feetY = 29}, draw);
}

void skeletonWarrior(GenContext& ctx) {
  // A rattling skeleton with a notched sword and a round wooden shield.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp bone = ramp(p, {"horn0", "horn1", "horn2", "pop_white"});
    Biped b;
    b.cx = 15;
    b.legLen = 8;
    b.torsoH = 7;
    b.torsoW = 0.9;
    b.armLen = 7;
    b.body = bone;
    b.skin = {};
    b.walk = q.act == Act::Move ? q.phase() : -1;
    // When not walking, the skeleton drops one pixel on frames 2 and 7 of a ten-frame row, which
    // gives a jerky rattle in place of a smooth breath.
    b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) : (q.frame % 5 == 2 ? 1 : 0);
    b.frontArm = q.act == Act::Attack ? strikeAngle(q.u, -2.4, 1.6) : 0.6 + std::sin(q.phase()) * 0.1;
    b.backArm = 0.5;
    b.lean = q.act == Act::Attack && q.u > 0.35 && q.u < 0.7 ? 2 : 0;
    // The round shield on the back arm, behind the body.
    const double shY = b.feetY - b.legLen + b.bob - b.torsoH + 6;
    shadeBall(c, b.cx - 5, shY, 3.6, 4.6, ramp(p, {"wood0", "wood1", "wood2", "wood3"}));
    c.set(dayI(b.cx - 5), dayI(shY), p["stone4"]);
    // The joints returned here place what follows: ribs, skull and sword. Details on the body
    // belong between this call and bipedFrontArm, so that the front arm passes over them, and the
    // weapon comes after the arm.
    BipedJoints j = bipedBody(c, b);
    // The ribcage: bars across the spine, the pelvis below.
    for (int k = 0; k < 3; ++k)
      drawLine(c, dayI(j.hipX - 2.5), dayI(j.neckY + 2 + k * 2), dayI(j.hipX + 2.5), dayI(j.neckY + 2 + k * 2), k ? bone[1] : bone[2]);
    fillRect(c, dayI(j.hipX - 2), dayI(j.hipY - 1), 5, 2, bone[1]);
    // The skull: dark sockets, a red glint, the jaw.
    shadeBall(c, j.headX + 0.5, j.headY, 4.4, 4, bone, 0.1);
    fillRect(c, dayI(j.headX + 1), dayI(j.headY - 1), 2, 2, p["ink"]);
    fillRect(c, dayI(j.headX + 3.5), dayI(j.headY - 1), 1, 2, p["ink"]);
    c.set(dayI(j.headX + 2), dayI(j.headY - 1), p["red3"]);
    fillRect(c, dayI(j.headX + 1), dayI(j.headY + 3), 4, 1, p["horn0"]);
    c.set(dayI(j.headX + 2), dayI(j.headY + 2), p["ink"]);
    c.set(dayI(j.headX + 4), dayI(j.headY + 2), p["ink"]);
    bipedFrontArm(c, b, j);
    // The blade is turned 1.2 radians from the arm and swings with it. At rest the angle is about
    // 1.8, which puts the tip nearly 9 pixels in front of the hand and 2 above it.
    const double a = b.frontArm + 1.2;
    const double tx = j.handFX + std::sin(a) * 9, ty = j.handFY + std::cos(a) * 9;
    stick(c, j.handFX, j.handFY, tx, ty, p["stone4"], p["stone5"], 2);
    drawLine(c, dayI(j.handFX - 1), dayI(j.handFY + 1), dayI(j.handFX + 1), dayI(j.handFY - 1), p["wood1"]);
    if (q.act == Act::Attack && q.u > 0.35 && q.u < 0.65) slashArc(c, j.shoulderX, j.shoulderY, 12, -1.6, 0.9, p["white"], p["stone4"]);
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 10, 110, Act::Idle), crow("move", "", 1, 5, 95, Act::Move),
                     crow("attack", "", 2, 10, 90, Act::Attack), crow("damage", "", 3, 5, 100, Act::Damage),
                     crow("death", "", 4, 10, 95, Act::Death)},
                    CreatureStyle{.shadowRx = 7, .feetY = 29}, draw);
}

void witch(GenContext& ctx) {
  // The garden's boss: a green-skinned witch under a towering hat, in a purple robe, with a
  // crooked staff crowned by a green flame.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp robe = ramp(p, {"purple0", "purple1", "purple2", "purple3"});
    const Ramp skin = ramp(p, {"leaf1", "leaf3", "leaf4", "leaf6"});
    Biped b;
    b.cx = 14;
    b.feetY = 29;
    b.legLen = 6;
    b.torsoH = 5;
    b.torsoW = 3.4;
    b.robe = true;
    b.robeW = 6.5;
    b.body = robe;
    b.legs = robe;
    b.skin = skin;
    b.walk = q.act == Act::Move ? q.phase() : -1;
    b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) * 0.8 : std::sin(q.phase()) * 0.6;
    // The cast peaks at u = 0.36 and is over by about 0.71; the minimum holds it at zero from
    // there, so the last frames are a rest. Arm angle, flame size and sparks all follow this
    // value.
    const double cast = q.act == Act::Attack ? std::sin(std::min(1.0, q.u * 1.4) * kDayPi) : 0;
    b.frontArm = 0.7 + cast * 1.6;
    b.backArm = 0.3;
    BipedJoints j = bipedBody(c, b);
    shadeBall(c, j.headX + 0.5, j.headY + 1, 3.4, 3.2, skin, 0.1);
    // The long nose and a wart.
    drawLine(c, dayI(j.headX + 3), dayI(j.headY + 1), dayI(j.headX + 5), dayI(j.headY + 2), p["leaf3"]);
    c.set(dayI(j.headX + 2), dayI(j.headY), p["yellow2"]);
    // Hair and the hat: a wide brim and a cone bending back.
    shadedPolygon(c, {{j.headX - 3, j.headY - 1}, {j.headX - 6, j.headY + 6}, {j.headX - 2, j.headY + 4}}, ramp(p, {"stone0", "stone1", "stone2"}));
    fillRect(c, dayI(j.headX - 6), dayI(j.headY - 2), 13, 2, p["purple0"]);
    shadedPolygon(c,
                  {{j.headX - 4, j.headY - 2}, {j.headX + 4, j.headY - 2}, {j.headX - 1, j.headY - 7},
                   {j.headX - 6, j.headY - 9 + std::sin(q.phase())}},
                  robe, 0.15);
    fillRect(c, dayI(j.headX - 3), dayI(j.headY - 4), 7, 1, p["yellow1"]);
    bipedFrontArm(c, b, j);
    // The staff and its flame.
    const double sa = b.frontArm - 0.9;
    const double tx = j.handFX + std::sin(sa) * 6, ty = j.handFY - 9 + std::cos(sa) * 2;
    stick(c, j.handFX, j.handFY + 5, tx, ty, p["wood1"], p["wood3"], 2);
    // The flame's radius grows from 1.8 to 3.8 with the cast, and odd frames add half a pixel as a
    // flicker.
    const double fr = 1.8 + cast * 2 + (q.frame % 2) * 0.5;
    shadeBall(c, tx, ty - 1.5, fr, fr + 0.6, ramp(p, {"leaf3", "leaf5", "leaf6", "pop_white"}), 0.25);
    if (cast > 0.6) {
      for (int k = 0; k < 5; ++k) c.set(dayI(tx + 3 + k * 2), dayI(ty - 1 + std::sin(k + q.frame) * 1.5), p["leaf6"]);
    }
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 4, 120, Act::Idle), crow("move", "", 1, 8, 95, Act::Move),
                     crow("attack", "", 2, 8, 95, Act::Attack), crow("damage", "", 3, 4, 100, Act::Damage),
                     crow("death", "", 4, 10, 95, Act::Death)},
                    CreatureStyle{.boss = true, .aura = "leaf6", .shadowRx = 8, .feetY = 29}, draw);
}

void ghoul(GenContext& ctx) {
  // A hunched, bald grave-eater with long arms and claws, in rags.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp skin = ramp(p, {"stone0", "stone1", "mint0", "mint1"});
    const Ramp rags = ramp(p, {"dirt0", "dirt1", "dirt2"});
    Biped b;
    b.cx = 14;
    b.legLen = 7;
    b.torsoH = 7;
    b.torsoW = 3.4;
    b.lean = 4;
    b.armLen = 10;
    b.body = skin;
    b.legs = rags;
    b.walk = q.act == Act::Move ? q.phase() : -1;
    b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) : std::sin(q.phase()) * 0.5;
    b.frontArm = q.act == Act::Attack ? strikeAngle(q.u, -2.2, 1.5) : 0.4 + std::sin(q.phase()) * 0.15;
    // The back arm repeats the swipe a tenth of the action later. The maximum keeps its progress
    // from going negative in the first frames.
    b.backArm = q.act == Act::Attack ? strikeAngle(std::max(0.0, q.u - 0.1), -1.8, 1.2) : 0.2;
    BipedJoints j = bipedBody(c, b);
    // The rags go over the body and hips but under the front arm, which is painted further down.
    shadedPolygon(c, {{j.hipX - 4, j.hipY - 2}, {j.hipX + 4, j.hipY - 2}, {j.hipX + 4, j.hipY + 3}, {j.hipX - 4, j.hipY + 3}}, rags);
    shadeBall(c, j.headX + 1.5, j.headY + 2, 3.6, 3.2, skin, 0.1);
    c.set(dayI(j.headX + 3), dayI(j.headY + 1), p["yellow2"]);
    c.set(dayI(j.headX + 1), dayI(j.headY + 1), p["yellow2"]);
    fillRect(c, dayI(j.headX + 2), dayI(j.headY + 4), 3, 1, p["mouth"]);
    bipedFrontArm(c, b, j);
    // The tips land at (1, 3), (2, 2) and (3, 1) from the hand, a fan facing forward and down.
    for (int k = -1; k <= 1; ++k)
      drawLine(c, dayI(j.handFX), dayI(j.handFY), dayI(j.handFX + 2 + k), dayI(j.handFY + 2 - k), p["cream"]);
    if (q.act == Act::Attack && q.u > 0.35 && q.u < 0.7) slashArc(c, j.shoulderX, j.shoulderY, 11, -1.2, 1.2, p["white"], p["mint1"]);
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 4, 120, Act::Idle), crow("move", "", 1, 8, 95, Act::Move),
                     crow("attack", "", 2, 5, 95, Act::Attack), crow("damage", "", 3, 4, 100, Act::Damage),
                     crow("death", "", 4, 6, 100, Act::Death)},
                    CreatureStyle{.shadowRx = 8, .feetY = 29}, draw);
}

// ---------------------------------------------------------------- floor 3

void mummy(GenContext& ctx) {
  // A shuffling mummy in dusty wraps, arms reaching forward, one eye glowing, a loose strip trailing.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp wrap = ramp(p, {"dirt1", "dirt2", "dirt3", "dirt4", "cream"});
    Biped b;
    b.cx = 14;
    b.legLen = 8;
    b.torsoH = 8;
    b.torsoW = 3.4;
    b.armLen = 8;
    b.body = wrap;
    b.walk = q.act == Act::Move ? q.phase() : -1;
    b.stride = 1.8;
    b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) * 0.6 : std::sin(q.phase()) * 0.4;
    const double grab = q.act == Act::Attack ? std::sin(q.u * kDayPi) : 0;
    // A quarter turn, about 1.57, would be level, so 1.45 holds the arm out almost straight. The
    // grab brings it down by half a radian while the body leans 3 pixels in.
    b.frontArm = 1.45 + std::sin(q.phase()) * 0.08 - grab * 0.5;
    b.backArm = 1.3 - grab * 0.4;
    b.lean = grab * 3;
    BipedJoints j = bipedBody(c, b);
    shadeBall(c, j.headX + 0.5, j.headY + 1, 3.8, 3.8, wrap, 0.05);
    // The wraps' seams and the trailing strip.
    mapPixels(c, [&](int x, int y, Rgba col) {
      // Wrapped bands, slanting a little, over the body.
      return (y * 2 + x / 3) % 5 == 0 && col != p["yellow3"] && col != p["flame1"] ? p["dirt1"] : col;
    });
    // The strip, the eyes and the front arm come after the band pass above, so the bands do not
    // cut through them. The head is painted before it and does get wrapped.
    drawLine(c, dayI(j.hipX - 3), dayI(j.hipY - 2), dayI(j.hipX - 7), dayI(j.hipY + 4 + std::sin(q.phase())), p["dirt3"]);
    c.set(dayI(j.headX + 2), dayI(j.headY), p["yellow3"]);
    c.set(dayI(j.headX + 3), dayI(j.headY), p["flame1"]);
    bipedFrontArm(c, b, j);
    // The sine exceeds 0.7 from about a quarter to three quarters of the action, when the arms are
    // near the end of their reach.
    if (grab > 0.7) slashArc(c, j.handFX, j.handFY, 4, -1.5, 1.5, p["cream"], p["dirt4"]);
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 3, 120, Act::Idle), crow("move", "", 1, 5, 95, Act::Move),
                     crow("attack", "", 2, 6, 95, Act::Attack), crow("damage", "", 3, 4, 100, Act::Damage),
                     crow("death", "", 4, 5, 100, Act::Death)},
                    CreatureStyle{.shadowRx = 7, .feetY = 29}, draw);
}

// A jackal head looking right at (x, y): black with tall ears and a long snout, gold eye.
void jackalHead(Image& c, const Palette& p, double x, double y, double s) {
  // Offsets are multiplied by s, so the head can be resized around (x, y). The eye stays 2 pixels
  // wide at any size.
  const Ramp black = ramp(p, {"ink_soft", "castle2", "castle3", "castle4"});
  // Two tall ears apart, the front one lined with gold; a long snout forward.
  for (int e = 0; e < 2; ++e) {
    const double ex = x - 3 * s + e * 3.2 * s;
    // The ears come before the skull, whose ball then covers their lower ends and joins them to
    // the head.
    shadedPolygon(c, {{ex - 1.2 * s, y - 2 * s}, {ex + 0.2 * s, y - 9 * s}, {ex + 1.4 * s, y - 2 * s}}, black, 0.2);
    if (e == 1) drawLine(c, dayI(ex + 0.2 * s), dayI(y - 7 * s), dayI(ex + 0.2 * s), dayI(y - 3 * s), p["yellow1"]);
  }
  shadeBall(c, x, y, 3.4 * s, 3.1 * s, black, 0.1);
  shadedPolygon(c, {{x + 1 * s, y - 1.5 * s}, {x + 7 * s, y + 0.5 * s}, {x + 7 * s, y + 2 * s}, {x + 1 * s, y + 2.5 * s}}, black, 0.15);
  c.set(dayI(x + 7 * s), dayI(y + 0.5 * s), p["ink"]);
  fillRect(c, dayI(x + 1 * s), dayI(y - 0.8 * s), 2, 1, p["yellow2"]);
}

void anubisWarrior(GenContext& ctx) {
  // A jackal-headed guard in a white kilt and gold collar with a gold-tipped spear; it casts a
  // golden sigil from afar. Its last row is the sigil's burst on the parrot.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp gold = ramp(p, {"yellow0", "yellow1", "yellow2", "yellow3"});
    // This row shows the sigil alone, centred in the cell, so it returns before any of the body is
    // built.
    if (q.tag == "rangeEffect") {
      // The ring of 12 sparks widens from 3 towards 13 pixels while turning slightly, flattened to
      // 0.7 of its height. The sigil at its centre goes at u = 0.7, leaving the ring to finish by
      // itself.
      const double r = 3 + q.u * 10;
      for (int k = 0; k < 12; ++k) {
        const double a = k * kDayPi / 6 + q.u;
        c.set(dayI(16 + std::cos(a) * r), dayI(16 + std::sin(a) * r * 0.7), gold[3 - (k % 2)]);
      }
      if (q.u < 0.7) {
        // The ankh sigil at the centre.
        fillRect(c, 15, 12, 2, 9, gold[2]);
        fillRect(c, 12, 15, 8, 2, gold[2]);
        fillEllipse(c, 16, 11, 2.5, 2.5, gold[3]);
        fillEllipse(c, 16, 11, 1, 1, Rgba{});
      }
      return true;
    }
    const Ramp skin = ramp(p, {"wood1", "wood2", "wood3", "wood4"});
    Biped b;
    b.cx = 14;
    b.legLen = 8;
    b.torsoH = 8;
    b.torsoW = 3.2;
    b.body = skin;
    b.legs = skin;
    b.skin = skin;
    b.walk = q.act == Act::Move ? q.phase() : -1;
    b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) : 0;
    // Both attacks use Act::Attack, so just the tag tells them apart; thrust and raise cannot both
    // be above zero.
    const bool close = q.tag == "attackClose", range = q.tag == "attackRange";
    const double thrust = close ? std::sin(q.u * kDayPi) : 0;
    // The raised arm peaks at u = 0.38 and is back by about 0.77, with the minimum holding it at
    // rest afterwards.
    const double raise = range ? std::sin(std::min(1.0, q.u * 1.3) * kDayPi) : 0;
    b.frontArm = close ? 1.3 + thrust * 0.3 : 0.9 - raise * 1.8;
    b.frontElbow = close ? -0.4 + thrust * 0.4 : -0.6;
    b.backArm = 0.2;
    b.lean = thrust * 2;
    BipedJoints j = bipedBody(c, b);
    shadedPolygon(c, {{j.hipX - 4, j.hipY - 2}, {j.hipX + 4, j.hipY - 2}, {j.hipX + 5, j.hipY + 4}, {j.hipX - 4, j.hipY + 4}},
                  ramp(p, {"dirt3", "dirt4", "cream"}), 0.2);
    fillRect(c, dayI(j.hipX - 1), dayI(j.hipY - 2), 2, 6, gold[1]);
    jackalHead(c, p, j.headX, j.headY + 1, 1.15);
    // The collar is painted after the head to cover the join at the neck, and before the front
    // arm.
    fillRect(c, dayI(j.neckX - 3), dayI(j.neckY + 1), 7, 2, gold[2]);
    bipedFrontArm(c, b, j);
    // The spear: upright at rest, levelled and thrust forward in the close attack.
    if (close) {
      // The spear slides forward through the hand: its point is 14 pixels ahead of the hand at the
      // start and 19 at full thrust, in addition to the arm's and body's own movement.
      const double sx = j.handFX - 6 + thrust * 5, sy = j.handFY;
      stick(c, sx, sy + 1, sx + 16, sy - 1, p["wood1"], p["wood3"], 1);
      shadedPolygon(c, {{sx + 16, sy - 3}, {sx + 20, sy - 1.5}, {sx + 16, sy + 1}}, gold);
    } else {
      const double sx = j.handFX + 1, sy = j.handFY;
      stick(c, sx, sy + 6, sx + 1, sy - 14, p["wood1"], p["wood3"], 1);
      shadedPolygon(c, {{sx - 1, sy - 14}, {sx + 1, sy - 19}, {sx + 3, sy - 14}}, gold);
    }
    // In the upper half of the raise a glow forms above the hand, with four sparks circling it as
    // u advances.
    if (raise > 0.5) {
      fillEllipse(c, j.handFX, j.handFY - 3, 2.5, 2.5, gold[3]);
      for (int k = 0; k < 4; ++k)
        c.set(dayI(j.handFX + std::cos(k * 1.6 + q.u * 6) * 4), dayI(j.handFY - 3 + std::sin(k * 1.6 + q.u * 6) * 4), gold[2]);
    }
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 4, 120, Act::Idle), crow("move", "", 1, 8, 95, Act::Move),
                     crow("attack_range", "", 2, 5, 95, Act::Attack, "attackRange"),
                     crow("attack_close", "", 3, 4, 100, Act::Attack, "attackClose"),
                     crow("damage", "", 4, 4, 100, Act::Damage), crow("death", "", 5, 5, 100, Act::Death),
                     erow("range_effect", "", 6, 0, 6, 90, "rangeEffect")},
                    CreatureStyle{.shadowRx = 7, .feetY = 29}, draw);
}

void anubis(GenContext& ctx) {
  // The dunes' boss: a towering jackal god facing the viewer, in a striped blue and gold headdress,
  // gold collar and belt, raising either arm to swing a crook; it conjures golden ankhs and raises
  // coffins out of the sand.
  auto god = [](Image& c, const Palette& p, double bob, double left, double right, double swingL, double swingR) {
    const Ramp skin = ramp(p, {"ink_soft", "castle2", "castle3", "castle4", "castle5"});
    const Ramp gold = ramp(p, {"yellow0", "yellow1", "yellow2", "yellow3"});
    const Ramp blue = ramp(p, {"blue0", "blue1", "blue2"});
    const Ramp linen = ramp(p, {"dirt3", "dirt4", "cream", "pop_white"});
    // The feet are fixed at row 92 and the upper body is measured from hip, so the bob moves
    // everything above the legs while the legs stretch to meet it.
    const double cx = 32, feet = 92, hip = 62 + bob;
    // Legs and the kilt.
    for (int s = -1; s <= 1; s += 2) capsule(c, cx + s * 4, hip, cx + s * 6, feet - 2, 3.2, 2.6, skin);
    for (int s = -1; s <= 1; s += 2) fillRect(c, dayI(cx + s * 6 - 3), feet - 2, 6, 2, gold[1]);
    shadedPolygon(c, {{cx - 9, hip - 4}, {cx + 9, hip - 4}, {cx + 11, hip + 12}, {cx - 11, hip + 12}}, linen, 0.1);
    fillRect(c, dayI(cx - 9), dayI(hip - 5), 19, 3, gold[2]);
    shadedPolygon(c, {{cx - 2, hip - 2}, {cx + 2, hip - 2}, {cx + 3, hip + 12}, {cx - 3, hip + 12}}, blue);
    // The torso.
    capsule(c, cx, hip - 4, cx, hip - 20, 8, 10, skin);
    // Arms: raised (0..1) then swung (0..1) across.
    for (int s = -1; s <= 1; s += 2) {
      // Left and right mean sides of the picture: s = -1 is the arm on the viewer's left.
      const double up = s < 0 ? left : right, sw = s < 0 ? swingL : swingR;
      const double shx = cx + s * 10, shy = hip - 24;
      // An arm at rest hangs at 0.25 radians from straight down, and a full raise brings it to
      // 2.65, nearly overhead. A full swing takes off 1.4, so a lowered arm ends at -1.15, across
      // the body. Multiplying by s mirrors the result for the other side.
      const double a = (0.25 + up * 2.4 - sw * 1.4) * s;  // angle from down, outward positive per side
      const double ex = shx + std::sin(a) * 9, ey = shy + std::cos(a) * 9;
      const double hx = ex + std::sin(a * 1.1) * 9, hy = ey + std::cos(a * 1.1) * 9;
      capsule(c, shx, shy, ex, ey, 3, 2.6, skin);
      capsule(c, ex, ey, hx, hy, 2.6, 2.4, skin);
      fillRect(c, dayI(ex - 2), dayI(ey - 1), 5, 2, gold[2]);
      // The crook appears once the arm is raised past 0.2 or a swing has begun, so the idle pose
      // has empty hands.
      if (up > 0.2 || sw > 0) {
        // The crook, held high.
        stick(c, hx, hy, hx + s * 2, hy - 16, gold[1], gold[3], 2);
        slashArc(c, hx + s * 4, hy - 16, 3, kDayPi, 2 * kDayPi, gold[2], gold[3]);
      }
      if (sw > 0.15 && sw < 0.85) slashArc(c, shx, shy, 22, s < 0 ? kDayPi * 0.6 : -0.6, s < 0 ? kDayPi * 1.4 : 0.8, p["white"], gold[3]);
    }
    // The collar.
    shadeBall(c, cx, hip - 26, 11, 4, gold, 0.1);
    for (int k = -2; k <= 2; ++k) c.set(dayI(cx + k * 4), dayI(hip - 24), blue[1]);
    // The headdress, striped, and the jackal's face from the front.
    const double hy = hip - 36;
    shadedPolygon(c, {{cx - 7, hy - 4}, {cx + 7, hy - 4}, {cx + 11, hy + 10}, {cx - 11, hy + 10}}, blue, 0.1);
    // On every second row this turns opaque pixels gold if their blue value is above 150, so the
    // darker shades and the empty background keep their colour. It tests colour and not shape, so
    // it has to run before the face and ears are painted.
    for (int y = dayI(hy - 4); y < hy + 10; y += 2)
      for (int x = dayI(cx - 11); x <= cx + 11; ++x)
        if (!c.at(x, y).transparent() && c.at(x, y).b > 150) c.set(x, y, gold[1]);
    shadeBall(c, cx, hy, 6, 6, skin, 0.1);
    shadedPolygon(c, {{cx - 2.5, hy + 1}, {cx + 2.5, hy + 1}, {cx + 1, hy + 8}, {cx - 1, hy + 8}}, skin, 0.05);
    for (int s = -1; s <= 1; s += 2) {
      shadedPolygon(c, {{cx + s * 2, hy - 4}, {cx + s * 6, hy - 18}, {cx + s * 7, hy - 3}}, skin, 0.2);
      // A smaller gold triangle within the ear painted just before it; in the other order the dark
      // ear would cover it.
      shadedPolygon(c, {{cx + s * 3.5, hy - 5}, {cx + s * 5.6, hy - 14}, {cx + s * 6, hy - 5}}, gold, -0.1);
      fillRect(c, dayI(cx + s * 3 - (s < 0 ? 1 : 0)), dayI(hy - 1), 2, 1, p["yellow3"]);
    }
    c.set(dayI(cx), dayI(hy + 7), p["ink"]);
  };
  auto ankh = [](Image& c, const Palette& p, double x, double y, double w, double size) {
    const Ramp gold = ramp(p, {"yellow0", "yellow1", "yellow2", "yellow3", "pop_white"});
    // The width follows the size of w, which the turning ankh feeds with a cosine, so front and
    // back look alike. The floor of 0.6 keeps it from thinning to a line: at size 1.6, w = 0.2
    // gives 0.96 and w = 1 gives 1.6.
    const double hw = std::max(0.6, std::abs(w)) * size;
    shadedPolygon(c, {{x - 1.2 * hw, y - 1}, {x + 1.2 * hw, y - 1}, {x + 1.2 * hw, y + 11 * size}, {x - 1.2 * hw, y + 11 * size}}, gold);
    shadedPolygon(c, {{x - 5 * hw, y + 1}, {x + 5 * hw, y + 1}, {x + 5 * hw, y + 3 * size}, {x - 5 * hw, y + 3 * size}}, gold);
    // Sixteen capsules with both ends at the same point act as round dots and form the loop. Its
    // centre lies 4 * size above y and its half-height is the same, so the loop's lowest point
    // meets the crossbar.
    for (int k = 0; k < 16; ++k) {
      const double a = k * kDayPi / 8;
      const double ox = x + std::cos(a) * 3 * hw, oy = y - 4 * size + std::sin(a) * 4 * size;
      capsule(c, ox, oy, ox, oy, 1.1 * size, 1.1 * size, gold, 0.1);
    }
  };
  auto coffin = [](Image& c, const Palette& p, double rise, double open) {
    const Ramp wood = ramp(p, {"sand0", "sand1", "sand3", "sand5"});
    const Ramp gold = ramp(p, {"yellow0", "yellow1", "yellow2", "yellow3"});
    const double h = 52 * rise;
    // The bottom stays on row 92 and the top climbs to row 40 at rise = 1. Below 2 pixels of
    // height nothing is drawn, not even the mound.
    const double top = 92 - h;
    if (h < 2) return;
    shadedPolygon(c, {{22, top + 6}, {32, top}, {42, top + 6}, {42, 92}, {22, 92}}, wood, 0.1);
    if (open > 0) {
      // The lid swings aside; inside, the dark and two eyes.
      shadedPolygon(c, {{24, top + 8}, {40, top + 8}, {40, 90}, {24, 90}}, ramp(p, {"castle0", "castle1", "castle2"}));
      if (open > 0.4) {
        c.set(29, dayI(top + 16), p["yellow3"]);
        c.set(34, dayI(top + 16), p["yellow3"]);
      }
      // The lid's left edge slides from column 22 to column 6 as it opens. It is painted after the
      // dark inside, which it uncovers as it goes, and the eyes appear once open passes 0.4.
      const double lx = 22 - open * 16;
      shadedPolygon(c, {{lx, top + 4}, {lx + 10, top + 2}, {lx + 10, 90}, {lx, 91}}, wood, 0.2);
    } else {
      // Bands are set every 8 rows down from the top, so more fit as the coffin rises: at full
      // height there are five, on rows 50 to 82.
      for (int y = dayI(top + 10); y < 90; y += 8) fillRect(c, 25, y, 15, 1, gold[1]);
      fillEllipse(c, 32, top + 12, 4, 3, gold[2]);
      c.set(31, dayI(top + 12), p["ink"]);
      c.set(33, dayI(top + 12), p["ink"]);
    }
    // The sand heap narrows as the coffin comes up and disappears at rise = 1, the value the
    // opening row passes.
    if (rise < 1) shadeBall(c, 32, 92, 14 * (1 - rise * 0.5), 2.5, ramp(p, {"sand1", "sand3", "sand5"}));
  };
  auto draw = [god, ankh, coffin](Image& c, const Palette& p, const Pose& q) {
    // The appear row uses Act::Respawn, which is declined along with damage and death. Tags decide
    // the rest, and a pose whose tag matches none of them shows the god with arms down.
    if (q.act == Act::Damage || q.act == Act::Death || q.act == Act::Respawn) return false;
    const std::string& t = q.tag;
    const double bob = std::sin(q.phase()) * 0.8;
    if (t == "ankh") {
      ankh(c, p, 32, 40, std::cos(q.phase()), 1.6);
    } else if (t == "ankhAppear") {
      // The size grows from 0.3 to 1.6, the size of the turning ankh, so the two rows join up. The
      // sparks close in from 14 pixels to 4 meanwhile.
      const double s = 0.3 + 1.3 * q.u;
      ankh(c, p, 32, 40, 1, s);
      for (int k = 0; k < 8; ++k)
        c.set(dayI(32 + std::cos(k + q.u * 4) * (14 - 10 * q.u)), dayI(48 + std::sin(k + q.u * 4) * (14 - 10 * q.u)), p["yellow3"]);
    } else if (t == "ankhMovement") {
      ankh(c, p, 36, 40, 1, 1.6);
      for (int k = 0; k < 4; ++k) fillRect(c, 18 - k * 3 + (q.frame % 2), 46 + (k % 2) * 3, 3, 1, p["yellow2"]);
    } else if (t == "ankhHit") {
      // Each of the 14 streaks runs from half the radius to the full radius, so they lengthen as
      // the burst spreads from 4 towards 20 pixels.
      const double r = 4 + q.u * 16;
      for (int k = 0; k < 14; ++k) {
        const double a = k * kDayPi / 7;
        capsule(c, 32 + std::cos(a) * r * 0.5, 48 + std::sin(a) * r * 0.5, 32 + std::cos(a) * r, 48 + std::sin(a) * r, 1.2, 0.6,
                ramp(p, {"yellow1", "yellow2", "yellow3"}));
      }
    } else if (t == "coffinEmerge") {
      coffin(c, p, q.u, 0);
    } else if (t == "coffinOpen") {
      coffin(c, p, 1, q.u);
    } else if (t == "leftArmRaised") {
      god(c, p, bob, q.u, 0, 0, 0);
    } else if (t == "rightArmRaised") {
      god(c, p, bob, 0, q.u, 0, 0);
    } else if (t == "leftSwing") {
      // The swing starts from the fully raised arm that the raising row works up to. The raise is
      // spent at u = 0.5 and the swing complete just before, at 0.45, so the second half of the
      // row holds the finished blow.
      god(c, p, bob, std::max(0.0, 1 - q.u * 2), 0, std::min(1.0, q.u * 2.2), 0);
    } else if (t == "rightSwing") {
      god(c, p, bob, 0, std::max(0.0, 1 - q.u * 2), 0, std::min(1.0, q.u * 2.2));
    } else {
      god(c, p, bob, 0, 0, 0, 0);
    }
    return true;
  };
  // The tags here must match the strings tested in the callback; a misspelt one would silently
  // give the plain standing god. The erow entries pass a starting column after the row number, and
  // crow entries do not.
  drawCreatureSheet(ctx, 64, 96,
                    {crow("idle", "Idle", 0, 6, 120, Act::Idle),
                     crow("left_arm_raised", "Left Arm Raised", 1, 6, 90, Act::Attack, "leftArmRaised"),
                     crow("right_arm_raised", "Right Arm Raised", 2, 6, 90, Act::Attack, "rightArmRaised"),
                     crow("left_swing", "Left Swing", 3, 12, 80, Act::Attack, "leftSwing"),
                     crow("right_swing", "Right Swing", 4, 12, 80, Act::Attack, "rightSwing"),
                     crow("damage", "Damage", 5, 6, 90, Act::Damage), crow("appear", "Appear", 6, 6, 110, Act::Respawn),
                     crow("death", "Death", 7, 9, 110, Act::Death), erow("ankh", "Ankh", 8, 0, 6, 80, "ankh"),
                     erow("ankh_appear", "Ankh Appear", 9, 0, 9, 90, "ankhAppear"),
                     erow("ankh_movement", "Ankh Movement", 10, 0, 6, 80, "ankhMovement"),
                     erow("ankh_hit", "Ankh Hit", 11, 0, 4, 80, "ankhHit"),
                     crow("coffin_emerge", "Coffin Emerge", 12, 12, 90, Act::Special, "coffinEmerge"),
                     crow("coffin_open", "Coffin Open", 13, 12, 90, Act::Special, "coffinOpen")},
                    CreatureStyle{.boss = true, .aura = "yellow2", .shadowRx = 18, .feetY = 92}, draw);
}

}  // namespace

// The ids are compared exactly with the generator's argument. Some are written with hyphens and
// some with underscores, so changing either breaks whoever asks for that sheet.
const EnemySheetFn kDayEnemySheets[] = {
    {"masked_forest_spirit", maskedForestSpirit},
    {"twig_blight", twigBlight},
    {"flower_monster", flowerMonster},
    {"harpy", harpy},
    {"ice-harpy", iceHarpy},
    {"cobra", cobra},
    {"skeleton-warrior", skeletonWarrior},
    {"witch", witch},
    {"ghoul", ghoul},
    {"mummy", mummy},
    {"anubis-warrior", anubisWarrior},
    {"anubis", anubis},
};
// Taken from the array itself, so a new entry needs no second change. A const at namespace level
// is private to its file by default; the extern declaration in enemies.h is what makes it
// reachable from the lookup.
const int kDayEnemySheetCount = static_cast<int>(std::size(kDayEnemySheets));

}  // namespace qwib::spritebuild
