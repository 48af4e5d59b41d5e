// The expedition's enemies of the swamp, the graveyard, the Veil and the night woods (floors 7 to
// 9 and the night floor), each drawn pose by pose with the creature kit, facing right.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

#include "tools/spritebuild/generators/creature_kit.h"
#include "tools/spritebuild/generators/enemies.h"

namespace qwib::spritebuild {

namespace {

// Two uses of this constant recur below. sin(q.u * kDeepPi) is a half wave that is 0 at q.u = 0, 1
// at 0.5 and 0 again at 1, so an action built on it starts and ends in the rest pose. Adding k *
// kDeepPi to a walk phase puts the second leg exactly opposite the first.
constexpr double kDeepPi = kCreaturePi;

// Rounds to the nearest pixel, with halves going away from zero: 2.5 becomes 3 and -2.5 becomes
// -3. A bare cast would truncate toward zero, so slowly bobbing parts drawn by pixel would drift
// against those drawn with fractional coordinates.
int deepI(double v) { return static_cast<int>(std::lround(v)); }

// ---------------------------------------------------------------- floor 7: the frogfolk

// A frog head at (x, y), radius r: a wide mouth and two bulging eyes on top.
void frogHead(Image& c, const Palette& p, double x, double y, double r, const Ramp& skin, bool open, Rgba iris) {
  shadeBall(c, x, y, r * 1.25, r, skin, 0.1);
  for (int s = 0; s < 2; ++s) {
    // The eyes sit at x - 0.4r and x + 0.5r, not evenly about x, which turns the face to the
    // right. With r = 8 that is x - 3.2 and x + 4, both 6.4 above the centre.
    const double ex = x - r * 0.4 + s * r * 0.9, ey = y - r * 0.8;
    shadeBall(c, ex, ey, r * 0.42, r * 0.42, skin, 0.15);
    const int px = deepI(ex + r * 0.1), py = deepI(ey - r * 0.05);
    // At r = 6 an eye ball has a radius of about 2.5, just enough to hold a 3 by 3 white with a 2
    // by 2 iris in its upper right corner. The pupil replaces the iris's lower right pixel, so it
    // has to be set last. Smaller heads get a single iris pixel.
    if (r >= 6) {
      fillRect(c, px - 1, py - 1, 3, 3, p["pop_white"]);
      fillRect(c, px, py - 1, 2, 2, iris);
      c.set(px + 1, py, p["ink"]);
    } else {
      c.set(px, py, iris);
    }
  }
  // The open mouth is an ellipse pushed forward by half of r. The closed one is a line in the
  // darkest skin tone whose front end is 0.15r higher than its back end, which reads as a grin.
  const double my = y + r * 0.35;
  if (open) fillEllipse(c, x + r * 0.5, my + r * 0.2, r * 0.7, r * 0.35, p["mouth"]);
  else drawLine(c, deepI(x - r * 0.2), deepI(my), deepI(x + r * 1.1), deepI(my - r * 0.15), skin.front());
  // Painted after the mouth, so the chin covers part of the lower half of an open mouth: it spans
  // y + 0.5r to y + 0.9r, while the mouth reaches from y + 0.2r to y + 0.9r.
  fillEllipse(c, x + r * 0.3, y + r * 0.7, r * 0.6, r * 0.2, p["field5"]);
}

// Painting order carries the depth here: body, hat crown, head, hat brim, front arm, staff, orb,
// lightning. The joints returned by bipedBody place everything after the body, so hat, head and
// staff follow the bob and the arm without sums of their own.
void frogfolkWizard(GenContext& ctx) {
  // A frog mage in a starry blue robe and floppy hat, with a knobbly staff that spits lightning.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    // Returning false comes before anything is painted, so the Damage and Death rows are left to
    // drawCreatureSheet. The other generators keep the same rule; giantBlackPudding and
    // zombieCultist also hand over Respawn, and cultist hands over only Damage.
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp skin = ramp(p, {"grass0", "grass1", "grass3", "grass4", "grass5"});
    const Ramp robe = ramp(p, {"blue0", "blue1", "blue2", "blue3"});
    const bool attack = q.act == Act::Attack;
    // Strength of the spell, from 0 to 1 and back within the row. The arm, mouth, orb and
    // lightning all hang on this one value, so they swell and fade together.
    const double cast = attack ? std::sin(q.u * kDeepPi) : 0;
    Biped b;
    b.cx = 30;
    b.feetY = 58;
    b.legLen = 12;
    b.torsoH = 12;
    b.torsoW = 7;
    b.armLen = 12;
    b.robe = true;
    b.robeW = 11;
    b.body = robe;
    b.legs = robe;
    b.arms = robe;
    b.skin = skin;
    // The walk phase is passed only while moving. Other acts pass -1, because 0 is itself a point
    // in the stride and could not mean standing still.
    b.walk = q.act == Act::Move ? q.phase() : -1;
    b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) * 2 : std::sin(q.phase()) * 1;
    // Arm angles are in radians, with 0 hanging straight down and positive values swinging
    // forward. The arm rests at 1.2, a little below level, and at full cast reaches 2.4, well
    // above the shoulder.
    b.frontArm = 1.2 + cast * 1.2;
    BipedJoints j = bipedBody(c, b);
    // Five stars, 3 pixels apart from hipX - 6 to hipX + 6. The k % 2 term drops the second and
    // fourth by 5 pixels, so they form a zigzag and not a line.
    for (int k = 0; k < 5; ++k) c.set(deepI(j.hipX - 6 + k * 3), deepI(j.hipY + 3 + (k % 2) * 5), p["yellow2"]);
    // The hat sits back on the head, behind the bulging eyes.
    shadedPolygon(c, {{j.headX - 10, j.headY - 1}, {j.headX + 1, j.headY - 3}, {j.headX - 7, j.headY - 16}, {j.headX - 14, j.headY - 13}}, robe, 0.15);
    c.set(deepI(j.headX - 7), deepI(j.headY - 8), p["yellow3"]);
    // The mouth is open while cast is above 0.5, which is q.u between 1/6 and 5/6.
    frogHead(c, p, j.headX + 3, j.headY + 2, 8.5, skin, cast > 0.5, p["yellow2"]);
    // The brim goes on after the head so that it lies across the skull, while the crown of the hat
    // was painted before it and stays behind the eyes.
    fillRect(c, deepI(j.headX - 11), deepI(j.headY - 2), 12, 2, p["blue0"]);
    bipedFrontArm(c, b, j);
    // The staff is tied to the hand: it runs from 10 pixels below to 16 above and leans 2 forward,
    // so it rises with the arm during the cast. The orb at its tip grows from radius 3 to 5.
    const double tx = j.handFX + 2, ty = j.handFY - 16;
    stick(c, j.handFX, j.handFY + 10, tx, ty, p["wood1"], p["wood3"], 2);
    shadeBall(c, tx, ty - 2, 3 + cast * 2, 3 + cast * 2, ramp(p, {"purple1", "purple3", "purple4", "white"}), 0.2);
    // The bolt shows for q.u from about 0.13 to 0.87, so it starts before the mouth opens and
    // outlasts its closing.
    if (cast > 0.4) {
      double px = tx + 4, py = ty - 2;
      for (int k = 0; k < 6; ++k) {
        // Each of the six segments runs 4 pixels forward and 3 up or down. Three go each way, so
        // the bolt ends at the height where it began, 24 pixels on. Adding q.frame to k swaps the
        // ups and downs on alternate frames, which makes it flicker.
        const double nx = px + 4, ny = py + ((k + q.frame) % 2 ? 3 : -3);
        drawLine(c, deepI(px), deepI(py), deepI(nx), deepI(ny), p["yellow3"]);
        px = nx;
        py = ny;
      }
    }
    return true;
  };
  // The style's feetY repeats the 58 given to the Biped. The two are separate numbers, so moving
  // the figure's ground line means changing both; the same pairing holds for the other walking
  // creatures, and for centreX where a style sets it.
  drawCreatureSheet(ctx, 64, 64,
                    {crow("idle", "Idle", 0, 8, 120, Act::Idle), crow("movement", "Movement", 1, 8, 100, Act::Move),
                     crow("attack", "Attack", 2, 8, 90, Act::Attack), crow("damage", "Damage", 3, 7, 90, Act::Damage),
                     crow("death", "Death", 4, 6, 110, Act::Death)},
                    CreatureStyle{.shadowRx = 13, .feetY = 58}, draw);
}

// Unlike the wizard, this body is built directly from balls and capsules, without a Biped, so bob
// has to be added by hand to each part that should rise. The feet leave it out and stay on the
// ground line.
void frogfolkBrute(GenContext& ctx) {
  // A squat, broad frog warrior in a leather harness swinging a spiked log club in a wide arc
  // across its long frame.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp skin = ramp(p, {"field0", "field1", "field3", "field4", "field5"});
    const Ramp club = ramp(p, {"wood0", "wood1", "wood2", "wood3"});
    const bool attack = q.act == Act::Attack, move = q.act == Act::Move;
    // The body stands left of the middle of its 160 pixel frame. Measured from the shoulder at x =
    // 80, the 14 pixel arm, the 30 pixel club and its 6 pixel tip radius reach up to x = 130, and
    // the room in front is for that.
    const double cx = 72, feet = 60;
    // y grows downward, so a negative bob lifts the body. -abs(sin) gives two rises in a full turn
    // of the phase, one for each step, and never pushes the body below its standing height.
    const double bob = move ? -std::abs(std::sin(q.phase())) * 3 : std::sin(q.phase()) * 1;
    // The angle is turned into an offset with sin for x and cos for y, so 0 points straight down
    // and positive is forward. -2.9 puts the hand above and just behind the shoulder, and 2.0 puts
    // it in front and a little above. At the resting -0.6 the hand hangs about 8 pixels behind and
    // 12 below.
    const double swing = attack ? strikeAngle(q.u, -2.9, 2.0) : -0.6 + std::sin(q.phase()) * 0.1;
    // Legs: thick and bowed.
    for (int k = 0; k < 2; ++k) {
      // Walking feet swing up to 6 pixels either side of cx in opposite phase. Standing feet are
      // fixed 7 pixels out on each side. Leg k = 0 is painted first and shaded at -0.15, which
      // sets it behind the other.
      const double off = move ? std::sin(q.phase() + k * kDeepPi) * 6 : (k ? 7 : -7);
      capsule(c, cx + (k ? 4 : -4), feet - 16 + bob, cx + off, feet - 3, 5, 4, skin, k ? 0 : -0.15);
      shadeBall(c, cx + off + 3, feet - 2, 6, 2.5, skin);
    }
    // The belly ball covers the tops of both legs, so it has to come after them and before the
    // strap and the head.
    shadeBall(c, cx, feet - 26 + bob, 16, 13, skin, 0, 41, 0.15);
    fillEllipse(c, cx + 5, feet - 22 + bob, 9, 8, p["field5"]);
    drawLine(c, deepI(cx - 12), deepI(feet - 34 + bob), deepI(cx + 10), deepI(feet - 16 + bob), p["wood1"]);
    frogHead(c, p, cx + 5, feet - 40 + bob, 8, skin, attack && q.u > 0.35 && q.u < 0.7, p["red3"]);
    // The arm and the club.
    const double sx = cx + 8, sy = feet - 32 + bob;
    const double hx = sx + std::sin(swing) * 14, hy = sy + std::cos(swing) * 14;
    capsule(c, sx, sy, hx, hy, 4.5, 3.8, skin);
    // The club is turned 1.3 radians further than the arm. With the arm at rest at -0.6 it points
    // at 0.7, forward and down. Its length of 30 starts at the hand, so hx and hy must be worked
    // out first.
    const double cxx = hx + std::sin(swing + 1.3) * 30, cyy = hy + std::cos(swing + 1.3) * 30;
    // The radius grows from 3 at the grip to 6 at the end, which gives the log its heavy head.
    capsule(c, hx, hy, cxx, cyy, 3, 6, club);
    for (int k = 1; k < 4; ++k) {
      const double t = 0.4 + k * 0.18;
      const double kx = hx + (cxx - hx) * t, ky = hy + (cyy - hy) * t;
      c.set(deepI(kx + std::cos(swing) * 6), deepI(ky - std::sin(swing) * 6), p["stone4"]);
    }
    // The streak is centred on the shoulder, and its radius of 42 is close to the 44 that arm and
    // club would span if they were in line. If either length changes, this radius should follow.
    if (attack && q.u > 0.38 && q.u < 0.62) slashArc(c, sx, sy, 42, -1.4, 1.0, p["white"], p["stone4"]);
    return true;
  };
  drawCreatureSheet(ctx, 160, 64,
                    {crow("idle", "Idle", 0, 8, 120, Act::Idle), crow("movement", "Movement", 1, 8, 100, Act::Move),
                     crow("attack", "Attack", 2, 8, 90, Act::Attack), crow("damage", "Damage", 3, 4, 95, Act::Damage),
                     crow("death", "Death", 4, 8, 105, Act::Death)},
                    CreatureStyle{.shadowRx = 20, .feetY = 60, .centreX = 72}, draw);
}

// One thrust value moves the whole attack: the body goes 2 pixels forward, the spear slides
// another 10 along, and the arm stretches between them. Feathers are painted before the head and
// the head band after it, so the band hides where they meet.
void frogfolkChieftain(GenContext& ctx) {
  // The swamp's boss: a huge bullfrog chief with a headdress of red, gold and blue feathers, a bone
  // necklace and a long spear.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp skin = ramp(p, {"leaf0", "leaf1", "leaf2", "leaf3", "leaf5"});
    const bool attack = q.act == Act::Attack, move = q.act == Act::Move;
    const double bob = move ? -std::abs(std::sin(q.phase())) * 2 : std::sin(q.phase()) * 1;
    const double thrust = attack ? std::sin(q.u * kDeepPi) : 0;
    const double cx = 28 + thrust * 2, feet = 59;
    for (int k = 0; k < 2; ++k) {
      const double off = move ? std::sin(q.phase() + k * kDeepPi) * 4 : (k ? 5 : -5);
      capsule(c, cx + (k ? 3 : -3), feet - 12 + bob, cx + off, feet - 2, 4, 3, skin, k ? 0 : -0.15);
      fillRect(c, deepI(cx + off - 3), feet - 1, 7, 1, skin.front());
    }
    shadeBall(c, cx, feet - 21 + bob, 13, 12, skin, 0, 51, 0.15);
    fillEllipse(c, cx + 4, feet - 18 + bob, 7, 7, p["yellow1"]);
    // The beads lie 3 pixels apart, and abs(k - 2) * 0.7 lowers the outer ones by up to 1.4
    // pixels, so the row bends around the belly.
    for (int k = 0; k < 5; ++k) fillRect(c, deepI(cx - 6 + k * 3), deepI(feet - 30 + bob + std::abs(k - 2) * 0.7), 2, 2, p["cream"]);
    const double hx = cx + 3, hy = feet - 35 + bob;
    // The feathers behind the head.
    const char* feathers[] = {"red2", "yellow1", "blue1", "red3", "yellow2", "blue2", "red2"};
    for (int k = 0; k < 7; ++k) {
      // These are plain screen angles, with cos for x and sin for y, unlike the arm angles. -pi /
      // 2 is straight up because y grows downward, and the seven feathers fan out to 0.9 radians
      // on each side. The count of 7 has to match the feathers array.
      const double a = -kDeepPi / 2 + (k - 3) * 0.3;
      // The wave of 0.8 pixels is added only to the tip, and + k gives each feather its own point
      // in it. The roots hold still while the tips ripple across the headdress.
      capsule(c, hx + std::cos(a) * 5, hy - 3 + std::sin(a) * 3, hx + std::cos(a) * 15, hy - 3 + std::sin(a) * 14 + std::sin(q.phase() + k) * 0.8, 1.2, 2.3,
              ramp(p, {"ink_soft", feathers[k], feathers[k], "pop_white"}), -0.1);
    }
    // The mouth opens once q.u passes 0.3 and stays open to the end of the row.
    frogHead(c, p, hx, hy, 8, skin, attack && q.u > 0.3, p["flame1"]);
    fillRect(c, deepI(hx - 9), deepI(hy - 6), 18, 2, p["yellow1"]);
    // The spear, held level and thrust forward.
    const double sx = cx - 16 + thrust * 10, sy = feet - 26 + bob;
    stick(c, sx, sy + 2, sx + 40, sy - 2, p["wood1"], p["wood3"], 2);
    shadedPolygon(c, {{sx + 40, sy - 5}, {sx + 47, sy - 2.5}, {sx + 40, sy + 1}}, ramp(p, {"stone2", "stone4", "stone5"}));
    // The shoulder end follows the body and the hand end follows the spear, so the arm lengthens
    // by itself. At rest it runs from cx + 8 to cx + 12, and at full thrust to cx + 22. It is
    // painted after the shaft so that the hand closes over it.
    capsule(c, cx + 8, sy - 4, sx + 28, sy, 3.2, 3, skin);
    // thrust exceeds 0.8 for q.u from about 0.3 to 0.7, so the streak marks only the furthest part
    // of the stab.
    if (thrust > 0.8) slashArc(c, sx + 44, sy - 2, 5, -1.4, 1.4, p["white"], p["stone5"]);
    return true;
  };
  drawCreatureSheet(ctx, 64, 64,
                    {crow("idle", "Idle", 0, 8, 120, Act::Idle), crow("movement", "Movement", 1, 8, 100, Act::Move),
                     crow("attack", "Attack", 2, 8, 90, Act::Attack), crow("damage", "Damage", 3, 6, 95, Act::Damage),
                     crow("death", "Death", 4, 8, 110, Act::Death)},
                    CreatureStyle{.boss = true, .aura = "yellow2", .shadowRx = 15, .feetY = 59}, draw);
}

// One drawing routine serves both sizes of fly. Nearly all its offsets are multiplied by s, which
// is 1.45 for the big fly and 0.45 for the mini one, so a change to its shape alters both.
void giantFly(GenContext& ctx) {
  // A bloated swamp fly with red compound eyes, a striped abdomen and blurred wings; the small row
  // holds the mini flies it looses.
  auto fly = [](Image& c, const Palette& p, double cx, double cy, double s, double phase, double dive) {
    const Ramp body = ramp(p, {"ink_soft", "stone0", "stone1", "stone2"});
    const Ramp eyeR = ramp(p, {"red0", "red1", "red2", "red3", "red4"});
    const Ramp wing = ramp(p, {"stone3", "stone5", "water6", "white"});
    // Wing height comes from the phase the caller passes. The big fly steps it by 0.9 pi a frame,
    // so over four frames sin gives about 0, 0.31, -0.59 and 0.81, a quick beat independent of the
    // slower hover.
    const double up = std::sin(phase);
    for (int k = 0; k < 2; ++k) {
      const double wx = cx - 1 * s + k * 2 * s, wy = cy - 4 * s;
      shadedPolygon(c, {{wx, wy}, {wx - 9 * s + k * 3 * s, wy - (6 + up * 5) * s}, {wx - 4 * s + k * 3 * s, wy - (8 + up * 4) * s}}, wing, 0.2);
    }
    shadeBall(c, cx - 5 * s, cy + 1 * s, 6 * s, 4.5 * s, body, 0);
    // Three yellow bars at 8, 5 and 2 units behind the centre. They are plain lines over the
    // abdomen, so they must come after its ball and before the thorax.
    for (int k = 0; k < 3; ++k) drawLine(c, deepI(cx - (8 - k * 3) * s), deepI(cy - 2 * s), deepI(cx - (8 - k * 3) * s), deepI(cy + 4 * s), p["yellow0"]);
    shadeBall(c, cx + 1 * s, cy - 1 * s, 4 * s, 3.6 * s, body, 0.05);
    shadeBall(c, cx + 4 * s, cy - 2 * s, 3.2 * s, 3.4 * s, eyeR, 0.2);
    // The glint is a single pixel of fixed size, so it is kept for flies larger than 0.8. At 0.45
    // it would take up much of the eye.
    if (s > 0.8) c.set(deepI(cx + 3 * s), deepI(cy - 3.5 * s), p["white"]);
    for (int k = 0; k < 3; ++k)
      drawLine(c, deepI(cx - 1 * s + k * 2 * s), deepI(cy + 2 * s), deepI(cx - 2 * s + k * 2 * s + dive * 2), deepI(cy + 6 * s), p["ink"]);
    // The mouthpart lengthens from 7 to 10 units forward and dips one unit further as dive reaches
    // 1, so it stabs at the bottom of the swoop.
    drawLine(c, deepI(cx + 5 * s), deepI(cy + 1 * s), deepI(cx + (7 + dive * 3) * s), deepI(cy + (3 + dive) * s), p["stone0"]);
  };
  auto draw = [fly](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    // The mini row is told apart by its tag, not its act, and returns early so that none of the
    // big fly's motion applies. It only hovers, one pixel below and then one above its height.
    if (q.tag == "mini") {
      fly(c, p, 26, 22 + (q.frame ? -1 : 1), 0.45, q.frame * kDeepPi, 0);
      return true;
    }
    const bool attack = q.act == Act::Attack;
    const double dive = attack ? std::sin(q.u * kDeepPi) : 0;
    // The dive carries the fly 5 pixels forward and 4 down at mid row and brings it back by the
    // end, on top of its usual hover.
    fly(c, p, 26 + dive * 5, 24 + std::sin(q.phase()) * 1.5 + dive * 4, 1.45, q.frame * kDeepPi * 0.9, dive);
    return true;
  };
  // The mini fly shares row 2 with the damage frames. Damage fills the first two cells and the
  // mini fly starts at column 2, so a longer damage row would run into it.
  drawCreatureSheet(ctx, 48, 48,
                    {crow("idle", "Idle", 0, 4, 80, Act::Idle), crow("attack", "Attack", 1, 4, 90, Act::Attack),
                     crow("damage", "Damage", 2, 2, 100, Act::Damage),
                     CreatureRow{"mini_fly", "Mini Fly (Idle)", 2, 2, 2, 60, Act::Special, "mini", true},
                     crow("death", "Death", 3, 4, 100, Act::Death)},
                    CreatureStyle{.flying = true, .shadowRx = 9, .shadowY = 44, .feetY = 36}, draw);
}

// ---------------------------------------------------------------- floor 8: the graveyard

// A heap of black ooze: a glossy dome with drips and small eyes, centred at cx on the floor y.
void ooze(Image& c, const Palette& p, double cx, double floor, double rx, double ry, double t, int eyes, bool angry) {
  const Ramp tar = ramp(p, {"ink", "castle1", "castle2", "castle3", "castle5"});
  shadeBall(c, cx, floor - ry, rx, ry, tar, -0.05, 61, 0.2);
  // A flat strip two pixels high fills the curve under the dome, so the ooze sits on the ground
  // like a puddle instead of balancing on a point.
  fillRect(c, deepI(cx - rx + 1), deepI(floor - 2), deepI(rx * 2 - 2), 2, tar[1]);
  for (int k = 0; k < 4; ++k) {
    // Four lumps spread from cx - 0.7rx to cx + 0.65rx. Each slides between 0.15 and 0.45 of ry
    // above the floor, and + k staggers them so that the drips do not move as one.
    const double bx = cx - rx * 0.7 + k * rx * 0.45, by = floor - ry * (0.3 + 0.15 * std::sin(t + k));
    shadeBall(c, bx, by, rx * 0.25, ry * 0.3, tar, 0.05);
  }
  // The floors of 1.0 keep the shine from vanishing on a small heap. With a height radius of 7.3,
  // 0.12 of it is only 0.88, so 1 is used instead.
  fillEllipse(c, cx - rx * 0.4, floor - ry * 1.55, std::max(1.0, rx * 0.18), std::max(1.0, ry * 0.12), p["stone5"]);
  c.set(deepI(cx - rx * 0.2), deepI(floor - ry * 1.7), p["white"]);
  for (int k = 0; k < eyes; ++k) {
    // Two eyes sit at 0.1 and 0.32 of rx in front of the centre. More than two are moved back by
    // 0.2 to stay on the dome: four land at -0.1, 0.12, 0.34 and 0.56. Odd ones are raised by 0.15
    // of ry, so the row is uneven.
    const double ex = cx + rx * (0.1 + 0.22 * k) - (eyes > 2 ? rx * 0.2 : 0), ey = floor - ry * (1.15 + 0.15 * (k % 2));
    const double er = std::max(1.0, ry * 0.11);
    fillEllipse(c, ex, ey, er * 1.2, er, angry ? p["red3"] : p["yellow2"]);
    c.set(deepI(ex + er * 0.5), deepI(ey), p["ink"]);
  }
}

void blackPudding(GenContext& ctx) {
  // A wide, quivering puddle of black ooze: it lashes a pseudopod forward or spits a glob.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    // Both attack rows have the act Attack, so the tag decides which one is painted. A new attack
    // row without one of these tags would show just the quivering body with calm eyes.
    const bool attack = q.tag == "attack", attack2 = q.tag == "attack2", move = q.act == Act::Move;
    const double wob = std::sin(q.phase());
    // Width and height change in opposite directions, so the mass seems to spread and gather.
    // While moving, wob = 1 gives 15 by 7.3 and wob = -1 gives 11 by 9.7.
    const double rx = 13 + (move ? wob * 2 : wob * 0.6), ry = 8.5 - (move ? wob * 1.2 : wob * 0.4);
    const double cx = 30 + (move ? wob : 0);
    const Ramp tar = ramp(p, {"ink", "castle1", "castle2", "castle3", "castle5"});
    if (attack) {
      const double lash = std::sin(q.u * kDeepPi);
      // The limb is painted before the body, which hides its root. Its tip starts at cx + 10,
      // inside the dome, stretches to cx + 26 while rising 6 pixels, and is drawn back by the end
      // of the row.
      capsule(c, cx + 6, 24, cx + 10 + lash * 16, 22 - lash * 6, 3.5, 2.2, tar, 0.05);
    }
    ooze(c, p, cx, 30, rx, ry, q.phase(), 2, attack || attack2);
    if (attack2) {
      const double u = q.u;
      // The glob travels 20 pixels forward and arcs 10 above y = 14. It stays hidden until q.u
      // passes 0.2, when it is already at cx + 8 and close to y = 8, so it appears in the air and
      // not on the skin.
      const double gx = cx + 4 + u * 20, gy = 14 - std::sin(u * kDeepPi) * 10;
      if (u > 0.2) shadeBall(c, gx, gy, 2.5, 2.2, tar, 0.1);
    }
    return true;
  };
  drawCreatureSheet(ctx, 64, 32,
                    {crow("idle", "Idle", 0, 8, 120, Act::Idle), crow("movement", "Movement", 1, 8, 100, Act::Move),
                     crow("attack", "Attack", 2, 8, 90, Act::Attack, "attack"),
                     crow("attack2", "Attack2", 3, 8, 90, Act::Attack, "attack2"),
                     crow("damage", "Damage", 4, 4, 95, Act::Damage), crow("death", "Death", 5, 8, 105, Act::Death)},
                    CreatureStyle{.shadowRx = 14, .feetY = 30, .centreX = 30}, draw);
}

// Built on the same ooze routine as the small pudding, with four eyes and a crown. The slamming
// limb goes under the body, while the crown and the sprayed globs go over it.
void giantBlackPudding(GenContext& ctx) {
  // The graveyard's boss: a hill of black ooze crowned in gold, eyes all over, slamming a huge
  // pseudopod or spraying globs. The game shows the frame's middle 176 × 86 from (32, 26).
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    // Respawn is handed over here as well, so the emerge row has no pose of its own in this
    // routine.
    if (q.act == Act::Damage || q.act == Act::Death || q.act == Act::Respawn) return false;
    const Ramp tar = ramp(p, {"ink", "castle1", "castle2", "castle3", "castle5"});
    const bool attack = q.tag == "attack", attack2 = q.tag == "attack2", move = q.act == Act::Move;
    const double wob = std::sin(q.phase());
    const double rx = 52 + (move ? wob * 5 : wob * 2), ry = 30 - (move ? wob * 3 : wob);
    const double cx = 112 + (move ? wob * 2 : 0), floor = 108;
    if (attack) {
      // The limb's end follows an ellipse, 44 pixels wide and 30 high, set 10 pixels above the
      // shoulder point. With its radius of 7 it gets no further than x = 183, inside the window
      // the game shows, which ends at x = 208. A longer reach has to keep to that limit.
      const double a = strikeAngle(q.u, -2.2, 1.6);
      const double sx = cx + 20, sy = floor - 40;
      capsule(c, sx, sy, sx + std::sin(a) * 44, sy + std::cos(a) * 30 - 10, 9, 7, tar, 0.05);
      if (q.u > 0.4 && q.u < 0.7) slashArc(c, sx, sy, 46, -1.4, 1.0, p["purple3"], p["castle5"]);
    }
    ooze(c, p, cx, floor, rx, ry, q.phase(), 4, attack || attack2);
    // The crown's height is taken from ry, so it rises and sinks with the wobble. The + 4 sinks it
    // a little into the top of the dome, which keeps it from floating; with ry = 30 it sits at y =
    // 52.
    crown(c, p, cx - 4, floor - ry * 2 + 4, 40);
    if (attack2) {
      for (int k = 0; k < 4; ++k) {
        // Each glob runs a quarter of the cycle behind the next. At q.u = 0 the four are at 0,
        // 0.25, 0.5 and 0.75, and fmod sends each back to the start, so the spray has no gap.
        const double u = std::fmod(q.u + k * 0.25, 1.0);
        // Globs leave from one point above the crown and spread as u grows. The factor k - 1.5
        // sends them to -30, -10, 10 and 30 pixels, shifted 10 forward, on an arc 18 high.
        const double gx = cx + (k - 1.5) * 20 * u + 10, gy = floor - ry * 2 - std::sin(u * kDeepPi) * 18;
        shadeBall(c, gx, gy, 4, 3.5, tar, 0.1);
      }
    }
    return true;
  };
  drawCreatureSheet(ctx, 224, 128,
                    {crow("emerge", "Emerge", 0, 12, 100, Act::Respawn), crow("idle", "Idle", 1, 8, 120, Act::Idle),
                     crow("movement", "Movement", 2, 8, 110, Act::Move),
                     crow("attack", "Attack", 3, 12, 90, Act::Attack, "attack"),
                     crow("attack_2", "Attack 2", 4, 12, 90, Act::Attack, "attack2"),
                     crow("damage", "Damage", 5, 6, 95, Act::Damage), crow("death", "Death", 6, 12, 105, Act::Death)},
                    CreatureStyle{.boss = true, .aura = "purple3", .shadowRx = 56, .feetY = 108, .centreX = 112}, draw);
}

// The body routine takes a signed width, so the same code paints the ghost facing right, edge on,
// or facing left. The turn, respawn, lunge and hover differ only in the values passed to it and in
// what is done with the result.
void ghost(GenContext& ctx) {
  // A sheet ghost with a wavy hem and stubby arms; it turns round by folding flat, and lunges with
  // its mouth wide.
  auto body = [](Image& c, const Palette& p, double cx, double cy, double t, double mouth, double flat) {
    const Ramp sheet = ramp(p, {"stone2", "stone3", "stone4", "stone5", "white"});
    // The size of flat scales the width, and its sign is used further down for facing. The minimum
    // of 0.15 leaves the sheet about one pixel either side of its centre when it is edge on, so
    // the outline does not collapse into a line.
    const double w = 7 * std::max(0.15, std::abs(flat));
    std::vector<std::pair<double, double>> pts = {{cx - w, cy}, {cx - w * 0.8, cy - 7}, {cx, cy - 10}, {cx + w * 0.8, cy - 7}, {cx + w, cy}};
    // The hem goes on from the last shoulder point, from right to left, so the outline does not
    // cross itself: k = 0 is at cx + w and k = 6 at cx - w. Alternate points are low and high, and
    // the rounded t * 2 swaps them as time passes, which makes the cloth ripple.
    for (int k = 0; k <= 6; ++k) pts.push_back({cx + w - k * w / 3, cy + 10 + (((k + deepI(t * 2)) % 2) ? 1.5 : -0.5)});
    shadedPolygon(c, pts, sheet, 0.2);
    // Near edge on there is no room for a face or an arm, so only the sheet is painted.
    if (std::abs(flat) < 0.4) return;
    // d mirrors the arm, eyes and mouth to the side the ghost faces.
    const double d = flat > 0 ? 1 : -1;
    capsule(c, cx + d * w * 0.9, cy + 1, cx + d * (w + 3), cy + 3 + std::sin(t) * 1.5, 1.5, 1.2, sheet);
    fillEllipse(c, cx + d * 2, cy - 4, 1.2, 1.8, p["ink"]);
    fillEllipse(c, cx + d * 5, cy - 4, 1.2, 1.8, p["ink"]);
    fillEllipse(c, cx + d * 3.5, cy + 1, 1.5, 0.8 + mouth * 2, p["ink_soft"]);
  };
  auto draw = [body](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const double cy = 15 + std::sin(q.phase()) * 1.5;
    if (q.tag == "turnBack") {
      // The cosine runs from -1 at q.u = 0 through 0 to 1 at the end, so the row begins with the
      // ghost facing left, folds it flat in the middle and finishes facing right like the other
      // rows.
      body(c, p, 16, cy, q.phase(), 0, std::cos((1 - q.u) * kDeepPi));
      return true;
    }
    if (q.act == Act::Respawn) {
      // The ghost is painted on its own image first, because the dither has to remove pixels from
      // the finished shape. The sparks go straight to the frame afterwards and so stay solid.
      Image whole(c.width(), c.height());
      body(whole, p, 16, cy, q.phase(), 0, 1);
      // An ordered dither: a pixel appears once its threshold in the 4 by 4 pattern falls below
      // q.u * 1.1. The factor takes the cutoff past 1 before the row ends, so the last pixels do
      // come in.
      mapPixels(whole, [&](int x, int y, Rgba col) { return bayer4(x, y) < q.u * 1.1 ? col : Rgba{}; });
      c.draw(whole, 0, 0);
      for (int k = 0; k < 5; ++k) c.set(deepI(16 + std::cos(k * 1.3 + q.u * 5) * 9), deepI(cy + std::sin(k * 1.3 + q.u * 5) * 9), p["stone5"]);
      return true;
    }
    const bool attack = q.act == Act::Attack;
    const double lunge = attack ? std::sin(q.u * kDeepPi) : 0;
    body(c, p, 15 + lunge * 5, cy - lunge, q.phase(), lunge, 1);
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 7, 114, Act::Idle), crow("move", "", 1, 7, 92, Act::Move),
                     crow("turn_back", "", 2, 9, 78, Act::Special, "turnBack"), crow("attack", "", 3, 8, 88, Act::Attack),
                     crow("respawn", "", 4, 10, 92, Act::Respawn), crow("damage", "", 5, 5, 92, Act::Damage),
                     crow("death", "", 6, 9, 98, Act::Death)},
                    CreatureStyle{.flying = true, .shadowRx = 6, .shadowY = 30, .feetY = 26}, draw);
}

// Two separate figures share the sheet, and the tag picks one, the other, or a blend of both. They
// stand only 2 pixels apart in x on the same ground line, which lets one dissolve in place into
// the other.
void doppelganger(GenContext& ctx) {
  // A lost little girl in a red dress, who turns into a crouching shadow with red eyes and long
  // claws, and back.
  auto girl = [](Image& c, const Palette& p, const Pose& q, bool walking, bool crying) {
    Biped b;
    b.cx = 30;
    b.feetY = 29;
    b.legLen = 5;
    b.torsoH = 6;
    b.torsoW = 2.6;
    b.armLen = 5;
    b.robe = true;
    b.robeW = 4.5;
    b.body = ramp(p, {"red0", "red1", "red2", "red3"});
    b.legs = b.body;
    b.arms = ramp(p, {"sand2", "sand5", "sand6"});
    b.skin = b.arms;
    b.walk = walking ? q.phase() : -1;
    b.bob = walking ? -std::abs(std::sin(q.phase())) : 0;
    // Crying lifts the front arm to 2.6 radians with the elbow bent by 0.8, bringing the hand up
    // to the face. The tears come later but before the arm, so the arm may cover them.
    b.frontArm = crying ? 2.6 : 0.2;
    b.frontElbow = crying ? 0.8 : 0;
    BipedJoints j = bipedBody(c, b);
    shadeBall(c, j.headX + 0.5, j.headY + 1, 3.4, 3.4, ramp(p, {"sand2", "sand5", "sand6"}), 0.1);
    // The hair is laid over the face ball, and the eye is set after it so that the hair cannot
    // cover it.
    shadedPolygon(c, {{j.headX - 3.5, j.headY - 1}, {j.headX + 3, j.headY - 2.5}, {j.headX - 2, j.headY + 7}, {j.headX - 4.5, j.headY + 6}}, ramp(p, {"ink_soft", "wood0", "wood1"}));
    c.set(deepI(j.headX + 2), deepI(j.headY + 1), p["ink"]);
    if (crying) {
      // Two tear pixels, each stepping down through three rows as the frame number advances. The
      // second is one step ahead, so they do not fall side by side.
      c.set(deepI(j.headX + 2), deepI(j.headY + 2 + q.frame % 3), p["water4"]);
      c.set(deepI(j.headX + 3), deepI(j.headY + 3 + (q.frame + 1) % 3), p["water4"]);
    }
    bipedFrontArm(c, b, j);
  };
  // strike is the progress of an attack, and 0 means there is none. The parts run from back to
  // front: legs, hunched body, spines, head, then the clawed arm.
  auto monster = [](Image& c, const Palette& p, const Pose& q, double strike, bool moving) {
    const Ramp shade = ramp(p, {"ink", "castle1", "castle2", "castle4", "purple1"});
    const double cx = 28, bob = moving ? -std::abs(std::sin(q.phase())) * 2 : std::sin(q.phase()) * 0.8;
    for (int k = 0; k < 2; ++k) {
      const double off = moving ? std::sin(q.phase() + k * kDeepPi) * 4 : (k ? 5 : -5);
      capsule(c, cx + (k ? 3 : -3), 22 + bob, cx + off, 29, 2, 1.4, shade);
    }
    shadeBall(c, cx, 19 + bob, 11, 6, shade, 0, 71, 0.3);
    // Five spines stand 4 pixels apart with their tips swept back. Every other tip is 2 pixels
    // lower, so the ridge looks ragged.
    for (int k = 0; k < 5; ++k)
      shadedPolygon(c, {{cx - 9 + k * 4, 15 + bob}, {cx - 11 + k * 4, 7 + bob + (k % 2) * 2}, {cx - 6 + k * 4, 14 + bob}}, shade);
    shadeBall(c, cx + 10, 16 + bob, 5, 4.5, shade, 0.05);
    c.set(deepI(cx + 11), deepI(15 + bob), p["red3"]);
    c.set(deepI(cx + 13), deepI(15 + bob), p["red3"]);
    fillRect(c, deepI(cx + 10), deepI(18 + bob), 5, 1, p["red1"]);
    // With strike at 0 the arm takes its resting 0.9, so an attack frame at q.u = 0 shows the rest
    // pose too, before the claws go up.
    const double a = strike > 0 ? strikeAngle(strike, -2.2, 1.8) : 0.9;
    const double sx = cx + 7, sy = 18 + bob;
    const double hx = sx + std::sin(a) * 10, hy = sy + std::cos(a) * 8;
    capsule(c, sx, sy, hx, hy, 2, 1.4, shade);
    for (int k = -1; k <= 1; ++k) drawLine(c, deepI(hx), deepI(hy), deepI(hx + 4), deepI(hy + k * 2), p["stone4"]);
    if (strike > 0.35 && strike < 0.7) slashArc(c, sx, sy, 13, -1.3, 1.2, p["red4"], p["pink2"]);
  };
  auto draw = [girl, monster](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    // Rows whose tag matches none of these names fall to the last branch, which shows the beast. A
    // misspelt girl tag would therefore paint the monster, with no error.
    const std::string& t = q.tag;
    if (t == "girlIdle") girl(c, p, q, false, false);
    else if (t == "girlMove") girl(c, p, q, true, false);
    else if (t == "girlCry") girl(c, p, q, false, true);
    else if (t == "girlTransform" || t == "transform" || t == "transformBack") {
      // The girl dissolves into shadow and the beast grows out of it (back again in reverse).
      double u = t == "transformBack" ? 1 - q.u : q.u;
      if (t == "girlTransform") u *= 0.5;
      // Each figure gets its own image so that it can be dithered alone. Doing this on one shared
      // frame would cut holes in both at once.
      Image a(c.width(), c.height()), b(c.width(), c.height());
      girl(a, p, q, false, false);
      monster(b, p, q, 0, false);
      // The girl keeps the pixels at or above u * 1.2, and the beast shows those below u * 1.2 -
      // 0.2, so at no point do both claim a pixel. At u = 0.5 she keeps thresholds from 0.6 up and
      // the beast has those under 0.4. She is gone shortly after u = 0.83, and past u = 0.3 what
      // is left of her turns dark.
      mapPixels(a, [&](int x, int y, Rgba col) { return bayer4(x, y) >= u * 1.2 ? (u > 0.3 ? p["castle2"] : col) : Rgba{}; });
      // The 0.2 taken off delays the beast until u passes 1/6, and still brings the cutoff to 1 at
      // u = 1.
      mapPixels(b, [&](int x, int y, Rgba col) { return bayer4(x, y) < u * 1.2 - 0.2 ? col : Rgba{}; });
      c.draw(a, 0, 0);
      c.draw(b, 0, 0);
      for (int k = 0; k < 6; ++k) c.set(deepI(30 + std::cos(k + u * 6) * 10), deepI(18 + std::sin(k + u * 6) * 8), p["purple2"]);
    } else {
      // Only the Attack act passes its progress as a strike. Idle passes 0, and Move differs just
      // in the striding legs and the stronger bob.
      monster(c, p, q, q.act == Act::Attack ? q.u : 0, q.act == Act::Move);
    }
    return true;
  };
  drawCreatureSheet(ctx, 64, 32,
                    {crow("girl_idle", "Girl - Idle", 0, 6, 140, Act::Idle, "girlIdle"),
                     crow("girl_movement", "Girl - Movement", 1, 8, 110, Act::Move, "girlMove"),
                     crow("girl_transform", "Girl - Transform", 2, 8, 100, Act::Special, "girlTransform"),
                     crow("girl_cry", "Girl - Cry", 3, 6, 140, Act::Special, "girlCry"),
                     crow("idle", "Doppelganger Idle", 4, 6, 120, Act::Idle),
                     crow("movement", "Doppelganger Movement", 5, 8, 95, Act::Move),
                     crow("attack", "Doppelganger Attack", 6, 8, 88, Act::Attack),
                     crow("damage", "Doppelganger Damage", 7, 4, 95, Act::Damage),
                     crow("death", "Doppelganger Death", 8, 8, 105, Act::Death),
                     crow("transform", "Doppelganger - Transform", 9, 8, 100, Act::Special, "transform"),
                     crow("transform_back", "Doppelganger - Transform Back", 10, 8, 100, Act::Special, "transformBack")},
                    CreatureStyle{.shadowRx = 11, .feetY = 29, .centreX = 30}, draw);
}

// ---------------------------------------------------------------- floor 9: the Veil

void hellCritter(GenContext& ctx) {
  // A round red hell pup with stubby horns, a forked tail and a big grin; it bounces when playful.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp skin = ramp(p, {"red0", "red1", "red2", "red3", "red4"});
    const Ramp hornR = ramp(p, {"horn0", "horn1", "horn2"});
    const bool move = q.act == Act::Move, attack = q.act == Act::Attack, play = q.tag == "playful";
    double hop = move ? -std::abs(std::sin(q.phase())) * 3 : std::sin(q.phase()) * 0.5;
    // Replaces the small idle sway. The absolute sine of a full turn gives two hops in the row,
    // highest at q.u = 0.25 and 0.75, where the body rises 9 pixels.
    if (play) hop = -std::abs(std::sin(q.u * kDeepPi * 2)) * 9;
    const double bite = attack ? std::sin(q.u * kDeepPi) : 0;
    const double cx = 15 + bite * 4, cy = 22 + hop;
    capsule(c, cx - 6, cy, cx - 11, cy - 5 + std::sin(q.phase() * 2) * 2, 1.2, 0.7, skin);
    shadedPolygon(c, {{cx - 12, cy - 7}, {cx - 10, cy - 8}, {cx - 11, cy - 5}}, skin);
    for (int s = 0; s < 2; ++s) {
      const double off = move ? std::sin(q.phase() + s * kDeepPi) * 2 : (s ? 2.5 : -2.5);
      // At rest cy + 7 is exactly 29, the ground line. The idle sway can lower the body by half a
      // pixel, and the min keeps the feet from sinking with it. In a hop cy + 7 is smaller, so the
      // feet leave the ground with the body.
      capsule(c, cx + (s ? 2 : -2), cy + 3, cx + off, std::min(29.0, cy + 7), 1.8, 1.4, skin);
    }
    shadeBall(c, cx, cy, 7, 6, skin, 0.05, 81, 0.2);
    horn(c, cx - 1, cy - 5, 4, -1, hornR);
    horn(c, cx + 4, cy - 5, 4, 1, hornR);
    fillEllipse(c, cx + 3, cy - 1.5, 1.3, 1.6, p["yellow3"]);
    fillEllipse(c, cx + 6, cy - 1.5, 1.1, 1.6, p["yellow3"]);
    c.set(deepI(cx + 3), deepI(cy - 1), p["ink"]);
    c.set(deepI(cx + 6), deepI(cy - 1), p["ink"]);
    // The mouth is 1 pixel high at rest and 3 at the height of the bite. The two teeth sit in its
    // top row, so they stay in place as it opens.
    fillRect(c, deepI(cx + 1), deepI(cy + 2), 6, 1 + deepI(bite * 2), p["mouth"]);
    c.set(deepI(cx + 2), deepI(cy + 2), p["pop_white"]);
    c.set(deepI(cx + 5), deepI(cy + 2), p["pop_white"]);
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 5, 120, Act::Idle), crow("move", "", 1, 8, 92, Act::Move),
                     crow("attack", "", 2, 5, 88, Act::Attack), crow("playful_jumping", "", 3, 8, 110, Act::Special, "playful"),
                     crow("damage", "", 4, 5, 94, Act::Damage), crow("death", "", 5, 4, 100, Act::Death)},
                    CreatureStyle{.shadowRx = 7, .feetY = 29}, draw);
}

// The fireball row is a picture of its own, with no imp in it, and is finished before any of the
// imp is worked out. The other rows paint the wing first, then tail, legs, body, head and the
// throwing arm.
void imp(GenContext& ctx) {
  // A skinny red imp on bat wings with horns and a pointed tail, throwing fireballs; row 5 holds
  // the fireball forming, flying and bursting.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp fire = ramp(p, {"flame0", "flame1", "flame2", "flame4", "flame5"});
    if (q.tag == "fireball") {
      const int f = q.frame;
      // Frames 0 to 2 are the ball growing, with radii of 2, 3.6 and 5.2. Only frame 2 has a
      // trail, four dashes going off to the left, since the ball flies to the right.
      if (f <= 2) {
        const double r = 2 + f * 1.6;
        shadeBall(c, 16, 16, r, r, fire, 0.2);
        if (f == 2)
          for (int k = 0; k < 4; ++k) fillRect(c, 8 - k * 2, 15 + (k % 2), 2, 1, p["flame1"]);
      } else {
        // Frames 3 to 6 are the burst, with u at 0, 1/3, 2/3 and 1. Dividing by 3.0 and not 3
        // keeps the fraction. The split at frame 3 and this divisor both assume the 7 frames given
        // in the row list.
        const double u = (f - 3) / 3.0;
        for (int k = 0; k < 10; ++k) {
          const double a = k * kDeepPi / 5;
          const double r = 3 + u * 10;
          // Ten rays, each from 0.4r to r. As r grows from 3 to 13 the ring opens in the middle,
          // and the inner width thins from 1.4 to 0.56, so the fire seems to spend itself.
          capsule(c, 16 + std::cos(a) * r * 0.4, 16 + std::sin(a) * r * 0.4, 16 + std::cos(a) * r, 16 + std::sin(a) * r, 1.4 * (1 - u * 0.6), 0.6, fire);
        }
      }
      return true;
    }
    const Ramp skin = ramp(p, {"red0", "red1", "red2", "red3"});
    const Ramp wing = ramp(p, {"ink_soft", "red0", "red1"});
    const bool attack = q.act == Act::Attack;
    const double cx = 15, cy = 16 + std::sin(q.phase()) * 1.5;
    // The wings beat at twice the speed of the hover. The two polygon points that use beat move by
    // different amounts, so the wing bends instead of swinging stiffly.
    const double beat = std::sin(q.phase() * 2);
    shadedPolygon(c, {{cx - 1, cy - 4}, {cx - 11, cy - 9 - beat * 3}, {cx - 9, cy - 2}, {cx - 12, cy + 1 - beat}, {cx - 2, cy + 1}}, wing, 0.1);
    capsule(c, cx - 2, cy + 5, cx - 8, cy + 9, 1, 0.6, skin);
    shadedPolygon(c, {{cx - 9, cy + 8}, {cx - 11, cy + 10}, {cx - 8, cy + 11}}, skin);
    // The legs dangle and only sway while moving. The offset of 3 radians is close to pi, so they
    // move in nearly opposite directions.
    for (int s = 0; s < 2; ++s) capsule(c, cx + s * 2 - 1, cy + 5, cx + s * 2 - 2 + (q.act == Act::Move ? std::sin(q.phase() + s * 3) : 0), cy + 10, 1.1, 0.9, skin);
    capsule(c, cx, cy + 5, cx + 1, cy - 2, 3, 3.4, skin);
    shadeBall(c, cx + 2, cy - 6, 3.6, 3.4, skin, 0.1);
    horn(c, cx + 0.5, cy - 8.5, 3, -1, ramp(p, {"stone1", "stone3", "stone5"}));
    horn(c, cx + 4, cy - 8.5, 3, 1, ramp(p, {"stone1", "stone3", "stone5"}));
    c.set(deepI(cx + 4), deepI(cy - 6), p["yellow3"]);
    fillRect(c, deepI(cx + 3), deepI(cy - 4), 3, 1, p["mouth"]);
    const double throwA = attack ? strikeAngle(q.u, -2.6, 1.7) : 0.6;
    const double hx = cx + 2 + std::sin(throwA) * 6, hy = cy - 1 + std::cos(throwA) * 6;
    capsule(c, cx + 2, cy - 1, hx, hy, 1.1, 1, skin);
    // The flame is carried in the raised hand, growing from radius 2 to about 3, until q.u reaches
    // 0.55. After that the hand is empty, and the thrown ball is the separate fireball row.
    if (attack && q.u < 0.55) shadeBall(c, hx, hy - 2, 2 + q.u * 2, 2 + q.u * 2, fire, 0.2);
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 7, 120, Act::Idle), crow("move", "", 1, 8, 92, Act::Move),
                     crow("attack", "", 2, 6, 88, Act::Attack), crow("damage", "", 3, 4, 96, Act::Damage),
                     crow("death", "", 4, 6, 100, Act::Death), erow("fireball", "", 5, 0, 7, 70, "fireball")},
                    CreatureStyle{.flying = true, .shadowRx = 6, .shadowY = 30, .feetY = 27}, draw);
}

// One value, open, sets the size of the maw, and teeth and inner fire are placed from it. The idle
// and move toward the viewer's right share the same body; only the charge tag changes the mouth
// and slides it along.
void cacodaemon(GenContext& ctx) {
  // A floating crimson sphere with one great green eye, horns and a maw that splits it in two;
  // it charges with its mouth blazing.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp skin = ramp(p, {"red0", "red1", "red2", "red3", "red4"});
    const bool charge = q.tag == "charge";
    // The charge keeps the mouth between 0.4 and 1 open. Idle breathing moves it only between 0.17
    // and 0.33, so the two ranges do not meet.
    const double open = charge ? 0.4 + 0.6 * std::sin(q.u * kDeepPi) : 0.25 + std::sin(q.phase()) * 0.08;
    const double cx = 30 + (charge ? q.u * 6 : 0), cy = 28 + std::sin(q.phase()) * 2;
    // The two outer horns start 3 pixels lower than the line and the inner two 1, following the
    // curve of the skull. They are painted before the ball, which hides their roots. The first two
    // are turned one way and the last two the other.
    for (int k = 0; k < 4; ++k) horn(c, cx - 12 + k * 8, cy - 16 + std::abs(k - 1.5) * 2, 6, k < 2 ? -1 : 1, ramp(p, {"stone2", "stone4", "pop_white"}));
    shadeBall(c, cx, cy, 19, 18, skin, 0, 91, 0.2);
    for (int k = 0; k < 6; ++k) c.set(deepI(cx - 12 + k * 5), deepI(cy - 10 + (k % 3)), p["red0"]);
    // The eye.
    fillEllipse(c, cx + 4, cy - 6, 6, 5, p["pop_white"]);
    fillEllipse(c, cx + 6, cy - 6, 3.5, 3.5, p["leaf4"]);
    fillEllipse(c, cx + 6.5, cy - 6, 1.5, 2.5, p["ink"]);
    // The maw.
    const double mh = 1 + open * 9;
    fillEllipse(c, cx + 5, cy + 7, 11, mh, p["mouth"]);
    if (charge) fillEllipse(c, cx + 6, cy + 7, 6, mh * 0.5, p["flame1"]);
    // The teeth hang from the moving edges of the maw and are 2 pixels long whatever its size, so
    // they part as it opens. The lower set is 1 pixel further on, so the rows do not line up.
    for (int k = 0; k < 6; ++k) {
      drawLine(c, deepI(cx - 4 + k * 3.5), deepI(cy + 7 - mh), deepI(cx - 4 + k * 3.5), deepI(cy + 9 - mh), p["pop_white"]);
      drawLine(c, deepI(cx - 3 + k * 3.5), deepI(cy + 7 + mh), deepI(cx - 3 + k * 3.5), deepI(cy + 5 + mh), p["pop_white"]);
    }
    return true;
  };
  drawCreatureSheet(ctx, 64, 64,
                    {crow("idle", "", 0, 6, 120, Act::Idle), crow("charge", "", 1, 6, 100, Act::Attack, "charge"),
                     crow("damage", "", 2, 4, 96, Act::Damage), crow("death", "", 3, 8, 100, Act::Death)},
                    CreatureStyle{.flying = true, .shadowRx = 14, .shadowY = 60, .feetY = 50}, draw);
}

// A hooded robed figure: the cultists' shared body. `bulk` widens it, `arms` raises both arms.
BipedJoints cultistBody(Image& c, const Palette& p, const Pose& q, Biped& b, double bulk, double arms) {
  const Ramp robe = ramp(p, {"red0", "red1", "red2", "red3"});
  b.cx = 15;
  b.legLen = 8;
  b.torsoH = 7;
  b.torsoW = 3.2 + bulk;
  b.armLen = 7 + bulk;
  b.robe = true;
  b.robeW = 5.5 + bulk;
  b.body = robe;
  b.legs = robe;
  b.arms = robe;
  b.walk = q.act == Act::Move ? q.phase() : -1;
  b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) * 0.8 : 0;
  // arms goes from 0 to 1. The front arm then turns from 0.3 to 2.8 and the back arm from -0.1 to
  // -2.6, opposite ways, so both end up raised on either side of the head.
  b.frontArm = 0.3 + arms * 2.5;
  b.backArm = -0.1 - arms * 2.5;
  BipedJoints j = bipedBody(c, b);
  shadeBall(c, j.headX, j.headY + 1, 4 + bulk * 0.3, 4.2, robe, 0.1);
  shadedPolygon(c, {{j.headX - 3, j.headY - 2}, {j.headX - 1, j.headY - 7}, {j.headX + 2, j.headY - 2}}, robe, 0.2);
  // The dark face opening goes on after the hood, and the eyes after that. It sits 2 pixels
  // forward, which shows the way the cultist faces.
  fillEllipse(c, j.headX + 2, j.headY + 1.5, 2.2, 2.6, p["ink"]);
  c.set(deepI(j.headX + 2), deepI(j.headY + 1), p["flame2"]);
  c.set(deepI(j.headX + 3), deepI(j.headY + 1), p["flame2"]);
  fillRect(c, deepI(j.hipX - b.torsoW), deepI(j.hipY - 2), deepI(b.torsoW * 2), 1, p["yellow0"]);
  return j;
}

void cultist(GenContext& ctx) {
  // A red-robed cultist with ember eyes in a dark hood; in the ritual it raises its arms under a
  // violet sigil, and the sacrifice burns it away into light.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage) return false;
    const bool ritual = q.tag == "ritual", sacrifice = q.tag == "sacrifice";
    // In the ritual the arms rise along a quarter sine and are fully up at q.u = 2/3, where the
    // min holds them for the rest of the row. The sacrifice starts with them already raised.
    const double arms = ritual ? std::sin(std::min(1.0, q.u * 1.5) * kDeepPi * 0.5) : sacrifice ? 1 : 0;
    Biped b;
    BipedJoints j = cultistBody(c, p, q, b, 0, arms);
    bipedFrontArm(c, b, j);
    if (ritual && q.u > 0.2) {
      for (int k = 0; k < 12; ++k) {
        // Twelve dots, 30 degrees apart, on an ellipse 6 wide and 2.5 high above the head, so the
        // ring seems to lie flat. It turns by 3 radians over the row.
        const double a = k * kDeepPi / 6 + q.u * 3;
        c.set(deepI(j.headX + std::cos(a) * 6), deepI(j.headY - 8 + std::sin(a) * 2.5), k % 2 ? p["purple3"] : p["purple4"]);
      }
    }
    if (sacrifice) {
      mapPixels(c, [&](int x, int y, Rgba col) {
        // The burn climbs from the ground, since a pixel's height above y = 29 is taken off. At
        // the feet with q.u = 0.5 burn is 0.65: thresholds under 0.35 are erased, those up to 0.65
        // glow violet and the rest keep their colour. Ten pixels higher the burn is a third less.
        const double burn = q.u * 1.3 - (29 - y) / 30.0;
        if (bayer4(x, y) < burn - 0.3) return Rgba{};
        return bayer4(x, y) < burn ? p["purple4"] : col;
      });
      // Set after the burn so that it cannot erase them. The sparks climb 16 pixels over the row,
      // at three staggered heights.
      for (int k = 0; k < 6; ++k) c.set(deepI(12 + k * 1.5), deepI(20 - q.u * 16 - (k % 3) * 2), p["purple3"]);
    }
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 4, 130, Act::Idle), crow("move", "", 1, 5, 100, Act::Move),
                     crow("ritual", "", 2, 9, 105, Act::Special, "ritual"),
                     crow("sacrifice", "", 3, 6, 165, Act::Special, "sacrifice"),
                     crow("damage", "", 4, 4, 100, Act::Damage)},
                    CreatureStyle{.shadowRx = 7, .feetY = 29}, draw);
}

void cultistBrute(GenContext& ctx) {
  // A broad hooded cultist with bare, scarred arms swinging a spiked mace.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    Biped b;
    BipedJoints j = cultistBody(c, p, q, b, 1.6, 0);
    // Changed only after cultistBody has painted the robe and the back arm, so the bare skin
    // colour shows on the front arm alone. Set any earlier, it would be overwritten with the robe
    // colours.
    b.arms = ramp(p, {"wood1", "wood3", "wood4", "wood5"});
    b.frontArm = q.act == Act::Attack ? strikeAngle(q.u, -2.8, 1.5) : 0.5 + std::sin(q.phase()) * 0.1;
    bipedFrontArm(c, b, j);
    // The mace handle is turned 0.6 radians further than the arm, so the weapon leads the swing.
    // It is 7 pixels long, and its head is centred on the end.
    const double a = b.frontArm + 0.6;
    const double tx = j.handFX + std::sin(a) * 7, ty = j.handFY + std::cos(a) * 7;
    stick(c, j.handFX, j.handFY, tx, ty, p["wood0"], p["wood2"], 2);
    shadeBall(c, tx, ty, 2.8, 2.8, ramp(p, {"stone0", "stone1", "stone3", "stone4"}), 0.1);
    // 1.57 is close to a quarter turn, so the four spikes point right, down, left and up, about a
    // pixel clear of the 2.8 pixel head.
    for (int k = 0; k < 4; ++k) c.set(deepI(tx + std::cos(k * 1.57) * 4), deepI(ty + std::sin(k * 1.57) * 4), p["stone4"]);
    if (q.act == Act::Attack && q.u > 0.35 && q.u < 0.65) slashArc(c, j.shoulderX, j.shoulderY, 13, -1.6, 0.9, p["white"], p["red4"]);
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 4, 125, Act::Idle), crow("move", "", 1, 5, 98, Act::Move),
                     crow("attack", "", 2, 6, 90, Act::Attack), crow("damage", "", 3, 4, 100, Act::Damage),
                     crow("death", "", 4, 5, 105, Act::Death)},
                    CreatureStyle{.shadowRx = 8, .feetY = 29}, draw);
}

void cultistHorror(GenContext& ctx) {
  // The Veil's boss, the Archivist unveiled: a towering robed horror of many eyes, a halo of runes
  // and a great open book floating before it, tentacles spilling from under the robe.
  auto horror = [](Image& c, const Palette& p, const Pose& q, double grow, double cast1, double slam) {
    const Ramp robe = ramp(p, {"castle1", "castle2", "castle3", "castle4", "castle5"});
    const Ramp flesh = ramp(p, {"purple0", "purple1", "purple2", "purple3"});
    const Ramp page = ramp(p, {"dirt3", "dirt4", "cream", "pop_white"});
    const double s = grow;
    const double cx = 46, feet = 90;
    const double bob = std::sin(q.phase()) * 1.5;
    for (int k = 0; k < 6; ++k) {
      const double bx = cx - 18 * s + k * 7 * s, sway = std::sin(q.phase() + k) * 4;
      // Only the fifth tentacle takes part in the slam, reaching 24 pixels forward and lifting its
      // tip by 8. The others just sway, each at its own point in the wave.
      const double reach = (k == 4 ? slam * 24 : 0);
      capsule(c, bx, feet - 12 * s, bx + sway + reach, feet - 1 - (k == 4 ? slam * 8 : 0), 3 * s, 1.4, flesh, -0.1);
    }
    // The robe is painted over the upper ends of the tentacles, so they appear to come out from
    // under it. Its hem stays 8 pixels above the ground at any scale.
    shadedPolygon(c, {{cx - 10 * s, feet - 58 * s + bob}, {cx + 10 * s, feet - 58 * s + bob}, {cx + 22 * s, feet - 8}, {cx - 22 * s, feet - 8}}, robe, 0.1);
    for (int k = 0; k < 3; ++k) fillRect(c, deepI(cx - 18 * s + k * 12 * s), deepI(feet - 10), deepI(6 * s), 1, p["purple2"]);
    // The hood and its eyes.
    const double hx = cx + 2 * s, hy = feet - 64 * s + bob;
    shadeBall(c, hx, hy, 11 * s, 11 * s, robe, 0.1);
    fillEllipse(c, hx + 3 * s, hy + 2 * s, 7 * s, 7 * s, p["ink"]);
    // Offsets of the five eyes from a point inside the hood, before scaling. The order does not
    // matter, and each eye is a glowing ellipse with one darker pixel in it.
    const double eyesAt[][2] = {{0, 0}, {4, -2}, {-2, 4}, {5, 4}, {1, 6}};
    for (const auto& e : eyesAt) {
      fillEllipse(c, hx + 2 * s + e[0] * s, hy + 1 * s + e[1] * s, 1.4 * s, 1.1 * s, p["flame2"]);
      c.set(deepI(hx + 2 * s + e[0] * s), deepI(hy + 1 * s + e[1] * s), p["red2"]);
    }
    // Bone horns through the hood, and the turning halo of runes behind them.
    horn(c, hx - 6 * s, hy - 8 * s, 11 * s, -1, ramp(p, {"horn0", "horn1", "horn2", "pop_white"}));
    horn(c, hx + 5 * s, hy - 8 * s, 11 * s, 1, ramp(p, {"horn0", "horn1", "horn2", "pop_white"}));
    // The ring itself is 48 still dots. Only the twelve runes on it move.
    for (int k = 0; k < 48; ++k) {
      const double a = k * kDeepPi / 24;
      c.set(deepI(hx + std::cos(a) * 20 * s), deepI(hy - 6 * s + std::sin(a) * 7 * s), p["purple1"]);
    }
    for (int k = 0; k < 12; ++k) {
      // The runes turn with q.t instead of the phase used for the sway. They must use the same
      // ellipse, 20 by 7 and 6 above the head, as the dots, or they would leave the ring.
      const double a = k * kDeepPi / 6 + q.t * kDeepPi * 0.4;
      const int rx = deepI(hx + std::cos(a) * 20 * s), ry = deepI(hy - 6 * s + std::sin(a) * 7 * s);
      fillRect(c, rx - 1, ry - 1, 3, 3, k % 2 ? p["purple4"] : p["flame2"]);
    }
    // Arms and the book.
    const double bx = cx + 24 * s + cast1 * 4, by = feet - 44 * s + bob - cast1 * 8;
    capsule(c, cx + 8 * s, feet - 50 * s + bob, bx - 6 * s, by + 3 * s, 3 * s, 2.5 * s, robe);
    shadedPolygon(c, {{bx - 9 * s, by - 5 * s}, {bx, by - 3 * s}, {bx + 9 * s, by - 5 * s}, {bx + 9 * s, by + 6 * s}, {bx, by + 7 * s}, {bx - 9 * s, by + 6 * s}}, page, 0.1);
    drawLine(c, deepI(bx), deepI(by - 3 * s), deepI(bx), deepI(by + 7 * s), p["dirt1"]);
    // Three lines of writing on each page, slanting down toward the spine like the page edges.
    for (int k = 0; k < 3; ++k) {
      drawLine(c, deepI(bx - 7 * s), deepI(by - 1 * s + k * 2.5 * s), deepI(bx - 2 * s), deepI(by - 0.5 * s + k * 2.5 * s), p["dirt1"]);
      drawLine(c, deepI(bx + 2 * s), deepI(by - 0.5 * s + k * 2.5 * s), deepI(bx + 7 * s), deepI(by - 1 * s + k * 2.5 * s), p["dirt1"]);
    }
    // Runes fly out while cast1 is above 0.4. Their spacing is 4 * cast1, so they spread from 1.6
    // to 4 pixels apart as the spell grows. Their heights depend only on k, so each keeps its own
    // level from frame to frame.
    if (cast1 > 0.4) {
      for (int k = 0; k < 8; ++k) {
        const double d = 10 + k * 4 * cast1;
        fillRect(c, deepI(bx + d), deepI(by - 8 + std::sin(k * 1.9) * 5), 2, 2, k % 2 ? p["purple4"] : p["flame2"]);
      }
    }
  };
  auto draw = [horror](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const std::string& t = q.tag;
    if (t == "transform") {
      // A hooded cultist swells into the horror in violet light.
      const double g = 0.3 + 0.7 * q.u;
      horror(c, p, q, g, 0, 0);
      if (q.u < 0.9)
        for (int k = 0; k < 16; ++k) {
          const double a = k * kDeepPi / 8 + q.u * 5;
          // A ring of 16 motes turns as it closes in, from 40 by 30 pixels toward 20 by 16. It is
          // dropped at 0.9, leaving the finished figure clear at the end.
          c.set(deepI(46 + std::cos(a) * (40 - 20 * q.u)), deepI(60 + std::sin(a) * (30 - 14 * q.u)), k % 2 ? p["purple4"] : p["purple3"]);
        }
      return true;
    }
    if (t == "attack1") {
      horror(c, p, q, 1, std::sin(q.u * kDeepPi), 0);
      return true;
    }
    if (t == "attack2") {
      horror(c, p, q, 1, 0, std::sin(q.u * kDeepPi));
      return true;
    }
    // Idle and Move both arrive here, so the horror has no separate walk: it drifts with the same
    // swaying tentacles.
    horror(c, p, q, 1, 0, 0);
    return true;
  };
  drawCreatureSheet(ctx, 96, 96,
                    {crow("transform", "", 0, 16, 140, Act::Special, "transform"), crow("idle", "", 1, 16, 125, Act::Idle),
                     crow("move", "", 2, 4, 95, Act::Move), crow("damage", "", 3, 5, 100, Act::Damage),
                     crow("death", "", 4, 10, 100, Act::Death), crow("attack1", "", 5, 12, 90, Act::Attack, "attack1"),
                     crow("attack2", "", 6, 12, 90, Act::Attack, "attack2")},
                    CreatureStyle{.boss = true, .aura = "purple3", .shadowRx = 26, .feetY = 90, .centreX = 46}, draw);
}

// ---------------------------------------------------------------- the night woods

void iceFireGuardian(GenContext& ctx) {
  // The night floor's boss: a stone golem split down the middle, its back half sheathed in glowing
  // ice crystals, its front half cracked with fire, with great fists.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp stone = ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"});
    const Ramp fire = ramp(p, {"flame0", "flame1", "flame2", "flame4"});
    const Ramp ice = ramp(p, {"cyan0", "cyan1", "cyan1", "cyan3"});
    const bool attack = q.act == Act::Attack, move = q.act == Act::Move;
    const double bob = move ? -std::abs(std::sin(q.phase())) * 3 : std::sin(q.phase()) * 1.2;
    const double punch = attack ? strikeAngle(q.u, -2.4, 1.5) : 0.4;
    const double cx = 60, feet = 90;
    for (int k = 0; k < 2; ++k) {
      const double off = move ? std::sin(q.phase() + k * kDeepPi) * 8 : (k ? 9 : -9);
      capsule(c, cx + (k ? 6 : -6), feet - 26 + bob, cx + off, feet - 5, 7, 6, stone, k ? 0 : -0.15);
      // The foot slabs use off but not bob, so they stay flat on the ground while the body rises
      // over them.
      shadedPolygon(c, {{cx + off - 8, feet - 6}, {cx + off + 10, feet - 6}, {cx + off + 10, feet}, {cx + off - 8, feet}}, stone);
    }
    // The back arm, of ice.
    capsule(c, cx - 12, feet - 56 + bob, cx - 20, feet - 32 + bob, 6, 6, stone, -0.1);
    shadeBall(c, cx - 21, feet - 30 + bob, 8, 7, ice, 0.1);
    // The body: a boulder torso with a crystal back and burning cracks in front.
    shadeBall(c, cx, feet - 48 + bob, 22, 20, stone, 0, 101, 0.3);
    // Four crystals, 5 pixels apart along the back, with every other tip 5 pixels taller.
    for (int k = 0; k < 4; ++k)
      shadedPolygon(c, {{cx - 18 + k * 5, feet - 58 + bob}, {cx - 20 + k * 5, feet - 74 + bob - (k % 2) * 5}, {cx - 13 + k * 5, feet - 60 + bob}}, ice, 0.1);
    for (int k = 0; k < 3; ++k) {
      // Each crack starts 5 pixels further forward and 6 lower than the last, and is made of two
      // lines with a bend. Rounding the start once keeps the two lines joined.
      const int x0 = deepI(cx + 4 + k * 5), y0 = deepI(feet - 60 + bob + k * 6);
      drawLine(c, x0, y0, x0 + 3, y0 + 5, p["flame2"]);
      drawLine(c, x0 + 3, y0 + 5, x0 + 1, y0 + 9, p["flame1"]);
    }
    // The head: a small crowned block with one ice eye and one fire eye.
    const double hx = cx + 6, hy = feet - 70 + bob;
    shadedPolygon(c, {{hx - 8, hy - 6}, {hx + 8, hy - 6}, {hx + 9, hy + 6}, {hx - 8, hy + 6}}, stone, 0.15);
    fillRect(c, deepI(hx - 4), deepI(hy - 1), 3, 2, p["cyan1"]);
    fillRect(c, deepI(hx + 3), deepI(hy - 1), 3, 2, p["flame2"]);
    for (int k = 0; k < 3; ++k) shadedPolygon(c, {{hx - 7 + k * 6, hy - 6}, {hx - 5 + k * 6, hy - 13}, {hx - 3 + k * 6, hy - 6}}, k == 0 ? ice : fire, 0.1);
    // The front arm: a burning fist that punches.
    const double sx = cx + 14, sy = feet - 58 + bob;
    // The fist moves on an ellipse 24 wide and 20 high. At the resting 0.4 it hangs low in front,
    // and at 1.5 it is thrown out 24 pixels, almost level with the shoulder.
    const double fx = sx + std::sin(punch) * 24, fy = sy + std::cos(punch) * 20;
    capsule(c, sx, sy, fx, fy, 6.5, 6, stone);
    shadeBall(c, fx + 2, fy + 2, 9, 8, fire, 0.1);
    if (attack && q.u > 0.35 && q.u < 0.7) slashArc(c, sx, sy, 30, -1.4, 1.0, p["flame4"], p["cyan1"]);
    return true;
  };
  // Rows are placed by the number in each entry, not by their order in the list: damage is on row
  // 5 and death on row 6, although they come right after row 2.
  drawCreatureSheet(ctx, 128, 96,
                    {crow("idle", "", 0, 8, 114, Act::Idle), crow("move", "", 1, 8, 96, Act::Move),
                     crow("attack", "", 2, 6, 92, Act::Attack), crow("damage", "", 5, 4, 98, Act::Damage),
                     crow("death", "", 6, 8, 104, Act::Death)},
                    CreatureStyle{.boss = true, .aura = "cyan2", .shadowRx = 28, .feetY = 90, .centreX = 60}, draw);
}

// The three night kinds share a layout of 48-pixel cells, 8 to a row: idle, move, attack, hurt,
// death, then each kind's own pattern rows.
void elvenAssassin(GenContext& ctx) {
  // A slender hooded elf in forest green with two curved daggers; it vanishes in a swirl of leaves
  // and drops blade first on its prey.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp cloak = ramp(p, {"leaf0", "leaf1", "leaf2", "leaf3"});
    const Ramp skin = ramp(p, {"sand1", "sand3", "sand6"});
    const bool attack = q.act == Act::Attack;
    Biped b;
    b.cx = 22;
    b.feetY = 44;
    b.legLen = 13;
    b.torsoH = 11;
    b.torsoW = 3.8;
    b.armLen = 11;
    b.body = cloak;
    b.legs = ramp(p, {"ink_soft", "stone0", "stone1"});
    b.arms = cloak;
    b.skin = skin;
    b.walk = q.act == Act::Move ? q.phase() : -1;
    b.stride = 4;
    b.lean = q.act == Act::Move ? 3 : attack ? 2 : 0;
    b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) * 1.5 : std::sin(q.phase()) * 0.6;
    b.frontArm = attack ? strikeAngle(q.u, -2.2, 1.7) : 0.9;
    // The back arm runs a fifth of the row ahead of the front one, so the two daggers land one
    // after the other. The min stops its progress at 1 for the last frames.
    b.backArm = attack ? strikeAngle(std::min(1.0, q.u + 0.2), -1.8, 1.2) : -0.4;
    const bool strike = q.tag == "strike";
    if (strike) {
      // The elf begins 14 pixels up and comes down evenly to the ground. The front arm turns from
      // -2.6 to 0.9, which is its idle angle, so the landing leads straight into the idle pose.
      b.bob = -14 * (1 - q.u);
      b.frontArm = -2.6 + q.u * 3.5;
      b.backArm = -2.4 + q.u * 3;
    }
    BipedJoints j = bipedBody(c, b);
    // The cape and hood.
    shadedPolygon(c, {{j.neckX - 2, j.neckY}, {j.neckX - 9, j.hipY + 4 + std::sin(q.phase()) * 1.5}, {j.neckX - 4, j.hipY + 5}}, cloak, -0.05);
    shadeBall(c, j.headX, j.headY + 1, 4.8, 5, skin, 0.1);
    shadedPolygon(c, {{j.headX - 5, j.headY + 3}, {j.headX - 4, j.headY - 3}, {j.headX + 1, j.headY - 5}, {j.headX + 4, j.headY - 2}, {j.headX + 1, j.headY - 1}, {j.headX - 1, j.headY + 5}}, cloak, 0.15);
    drawLine(c, deepI(j.headX + 2), deepI(j.headY + 1), deepI(j.headX + 5), deepI(j.headY - 2), skin[1]);
    c.set(deepI(j.headX + 2), deepI(j.headY + 1), p["mint1"]);
    fillRect(c, deepI(j.headX), deepI(j.headY + 3), 4, 2, p["leaf0"]);
    bipedFrontArm(c, b, j);
    // Both hands get the same blade, turned 1.4 radians past the arm that holds it. They are
    // painted last, so the back hand's dagger also shows in front of the cloak.
    for (const auto& [hx, hy, a] : {std::tuple{j.handFX, j.handFY, b.frontArm}, std::tuple{j.handBX, j.handBY, b.backArm}}) {
      const double ba = a + 1.4;
      stick(c, hx, hy, hx + std::sin(ba) * 6, hy + std::cos(ba) * 6, p["stone4"], p["white"], 1);
    }
    // The strike row meets the first test too, because its act is Attack. The second test carries
    // its streak on past 0.7, through the landing.
    if ((attack && q.u > 0.35 && q.u < 0.7) || (strike && q.u > 0.7)) slashArc(c, j.shoulderX, j.shoulderY, 13, -1.5, 1.2, p["white"], p["mint1"]);
    if (q.tag == "vanish") {
      // The reverse of a fade in: pixels below q.u * 1.1 are cleared, so the figure is gone before
      // the row quite ends. It runs before the leaves are set, so they are left when the elf is
      // not.
      mapPixels(c, [&](int x, int y, Rgba col) { return bayer4(x, y) < q.u * 1.1 ? Rgba{} : col; });
      for (int k = 0; k < 10; ++k) {
        // Ten leaves at 0.63 radians come to almost exactly one full turn. The circle opens from 6
        // to 18 pixels, is flattened to 0.6 in height and drifts 8 pixels up.
        const double a = k * 0.63 + q.u * 5, r = 6 + q.u * 12;
        c.set(deepI(22 + std::cos(a) * r), deepI(30 + std::sin(a) * r * 0.6 - q.u * 8), k % 2 ? p["leaf4"] : p["leaf2"]);
      }
    }
    return true;
  };
  drawCreatureSheet(ctx, 48, 48,
                    {crow("idle", "", 0, 6, 120, Act::Idle), crow("move", "", 1, 8, 85, Act::Move),
                     crow("attack", "", 2, 6, 80, Act::Attack), crow("damage", "", 3, 4, 95, Act::Damage),
                     crow("death", "", 4, 8, 100, Act::Death), crow("vanish", "", 5, 6, 60, Act::Special, "vanish"),
                     crow("strike", "", 6, 6, 70, Act::Attack, "strike")},
                    CreatureStyle{.shadowRx = 8, .feetY = 44, .centreX = 22}, draw);
}

void zombieCultist(GenContext& ctx) {
  // A rotting cultist in a torn violet robe, grey-green skin and one dangling arm; it claws its
  // way out of the ground and lunges in a leap.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    // Respawn is left out along with the usual two, so the clawing out of the ground is not posed
    // here.
    if (q.act == Act::Damage || q.act == Act::Death || q.act == Act::Respawn) return false;
    const Ramp robe = ramp(p, {"purple0", "purple1", "purple2"});
    const Ramp skin = ramp(p, {"grass0", "mint0", "mint1"});
    const bool attack = q.act == Act::Attack, lunge = q.tag == "lunge";
    Biped b;
    b.cx = 22;
    b.feetY = 44;
    b.legLen = 12;
    b.torsoH = 11;
    b.torsoW = 4.4;
    b.armLen = 11;
    b.robe = true;
    b.robeW = 7;
    b.body = robe;
    b.legs = robe;
    b.arms = skin;
    b.skin = skin;
    b.walk = q.act == Act::Move ? q.phase() : -1;
    b.lean = 3;
    b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) : std::sin(q.phase()) * 0.5;
    b.frontArm = attack ? strikeAngle(q.u, -2.0, 1.6) : 1.3 + std::sin(q.phase()) * 0.1;
    b.backArm = 0.1;
    // The lunge is an Attack row too, so this has to come after the attack angles and replace
    // them. Both arms stay stretched forward for the whole leap, while lean and height rise and
    // fall together.
    if (lunge) {
      const double hop = std::sin(q.u * kDeepPi);
      b.lean = 3 + hop * 3;  // the game carries it along the leap; the frames only crouch, spring and reach
      b.bob = -hop * 6;
      b.frontArm = 1.8;
      b.backArm = 1.5;
    }
    BipedJoints j = bipedBody(c, b);
    // Clears single pixels, 4 apart, along the line just above the feet to tear the hem. It has to
    // follow bipedBody, which paints the robe.
    for (int k = 0; k < 4; ++k) c.set(deepI(j.hipX - 6 + k * 4), deepI(b.feetY - 1), Rgba{});
    shadeBall(c, j.headX + 1, j.headY + 1, 5, 4.8, skin, 0.05);
    shadedPolygon(c, {{j.headX - 4, j.headY + 4}, {j.headX - 3, j.headY - 3}, {j.headX + 2, j.headY - 4}, {j.headX + 1, j.headY + 1}}, robe, 0.1);
    c.set(deepI(j.headX + 3), deepI(j.headY), p["yellow3"]);
    c.set(deepI(j.headX + 1), deepI(j.headY + 1), p["ink"]);
    fillRect(c, deepI(j.headX + 2), deepI(j.headY + 3), 3, 1, p["mouth"]);
    bipedFrontArm(c, b, j);
    // Three short fingers from one point at the hand, ending 1, 2 and 3 pixels below it. They
    // follow the arm because they start at the hand joint.
    for (int k = -1; k <= 1; ++k) drawLine(c, deepI(j.handFX), deepI(j.handFY), deepI(j.handFX + 2), deepI(j.handFY + 2 + k), p["cream"]);
    // A lunge passes the first test in mid row, and the second brings the streak back for the
    // final quarter, where the reach lands.
    if ((attack && q.u > 0.35 && q.u < 0.7) || (lunge && q.u > 0.75)) slashArc(c, j.shoulderX, j.shoulderY, 13, -1.2, 1.3, p["white"], p["mint1"]);
    return true;
  };
  drawCreatureSheet(ctx, 48, 48,
                    {crow("idle", "", 0, 6, 130, Act::Idle), crow("move", "", 1, 8, 110, Act::Move),
                     crow("attack", "", 2, 8, 90, Act::Attack), crow("damage", "", 3, 4, 95, Act::Damage),
                     crow("death", "", 4, 8, 105, Act::Death), crow("respawn", "", 5, 8, 140, Act::Respawn),
                     crow("lunge", "", 6, 6, 70, Act::Attack, "lunge")},
                    CreatureStyle{.shadowRx = 9, .feetY = 44, .centreX = 22}, draw);
}

void shardsoulSlayer(GenContext& ctx) {
  // A knight of violet crystal, shards jutting from its shoulders and a glowing soul in its chest,
  // swinging a great crystal blade.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp crystal = ramp(p, {"purple0", "purple1", "purple2", "purple3", "purple4"});
    const Ramp armour = ramp(p, {"stone0", "stone1", "stone2", "stone3"});
    const bool attack = q.act == Act::Attack;
    Biped b;
    b.cx = 22;
    b.feetY = 44;
    b.legLen = 13;
    b.torsoH = 12;
    b.torsoW = 5;
    b.armLen = 10;
    b.body = armour;
    b.legs = armour;
    b.arms = armour;
    b.walk = q.act == Act::Move ? q.phase() : -1;
    b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) : std::sin(q.phase()) * 0.5;
    b.frontArm = attack ? strikeAngle(q.u, -2.8, 1.5) : 0.5;
    b.backArm = 0.3;
    BipedJoints j = bipedBody(c, b);
    // Stepping by 2 visits only -1 and 1, one shard for each shoulder, with the tip 9 pixels above
    // it.
    for (int s = -1; s <= 1; s += 2)
      shadedPolygon(c, {{j.shoulderX + s * 3 - 2, j.shoulderY}, {j.shoulderX + s * 4, j.shoulderY - 9}, {j.shoulderX + s * 3 + 2, j.shoulderY}}, crystal, 0.1);
    // The soul is laid over the finished torso. It takes its height from the neck and its x from
    // the hip, so it stays in the chest as the body bobs.
    shadeBall(c, j.hipX + 1, j.neckY + 4, 2.2, 2.4, ramp(p, {"cyan1", "cyan2", "white"}), 0.2);
    // The helm: a crystal crest and a slit of light.
    shadedPolygon(c, {{j.headX - 4, j.headY + 4}, {j.headX - 4, j.headY - 3}, {j.headX + 4, j.headY - 3}, {j.headX + 4, j.headY + 4}}, armour, 0.1);
    shadedPolygon(c, {{j.headX - 3, j.headY - 3}, {j.headX - 1, j.headY - 10}, {j.headX + 2, j.headY - 3}}, crystal, 0.2);
    fillRect(c, deepI(j.headX), deepI(j.headY), 4, 1, p["cyan1"]);
    bipedFrontArm(c, b, j);
    // The blade is turned 1.3 radians past the arm. At the idle 0.5 that makes 1.8, so its point
    // is about 15 pixels forward and 3 above the hand.
    const double a = b.frontArm + 1.3;
    const double tx = j.handFX + std::sin(a) * 15, ty = j.handFY + std::cos(a) * 15;
    // This offset is at right angles to the blade's direction (sin a, cos a). Adding and
    // subtracting it gives a base 4 pixels wide at the hand, narrowing to the point at any angle.
    const double nx = -std::cos(a) * 2, ny = std::sin(a) * 2;
    shadedPolygon(c, {{j.handFX + nx, j.handFY + ny}, {tx, ty}, {j.handFX - nx, j.handFY - ny}}, crystal, 0.25);
    if (attack && q.u > 0.35 && q.u < 0.65) slashArc(c, j.shoulderX, j.shoulderY, 18, -1.6, 1.0, p["purple4"], p["cyan2"]);
    return true;
  };
  drawCreatureSheet(ctx, 48, 48,
                    {crow("idle", "", 0, 6, 120, Act::Idle), crow("move", "", 1, 8, 100, Act::Move),
                     crow("attack", "", 2, 5, 90, Act::Attack), crow("damage", "", 3, 4, 95, Act::Damage),
                     crow("death", "", 4, 8, 100, Act::Death)},
                    CreatureStyle{.shadowRx = 9, .feetY = 44, .centreX = 22}, draw);
}

}  // namespace

// The generators sit in the unnamed namespace, so other files can reach them only through this
// table. The names are kept exactly as written, giant_fly with an underscore where the other
// compound names have hyphens. A const array like this is private to its file unless a declaration
// seen earlier makes it extern.
const EnemySheetFn kDeepEnemySheets[] = {
    {"frogfolk-wizard", frogfolkWizard},
    {"frogfolk-brute", frogfolkBrute},
    {"frogfolk-chieftain", frogfolkChieftain},
    {"giant_fly", giantFly},
    {"black-pudding", blackPudding},
    {"giant-black-pudding", giantBlackPudding},
    {"ghost", ghost},
    {"doppelganger", doppelganger},
    {"hell-critter", hellCritter},
    {"imp", imp},
    {"cacodaemon", cacodaemon},
    {"cultist", cultist},
    {"cultist-brute", cultistBrute},
    {"cultist-horror", cultistHorror},
    {"ice-fire-guardian", iceFireGuardian},
    {"elven-assassin", elvenAssassin},
    {"zombie-cultist", zombieCultist},
    {"shardsoul-slayer", shardsoulSlayer},
};
// Counted from the array itself, so a new entry above needs no second change. It must stay below
// the table, whose size it reads.
const int kDeepEnemySheetCount = static_cast<int>(std::size(kDeepEnemySheets));

}  // namespace qwib::spritebuild
