// The expedition's enemies of the strand, the ocean depths and the frozen depths (floors 4 to 6),
// each drawn pose by pose with the creature kit, facing right.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "tools/spritebuild/generators/creature_kit.h"
#include "tools/spritebuild/generators/enemies.h"

namespace qwib::spritebuild {

namespace {

// Draws thirteen sea and ice creatures as pixel art and lists them by name in a table. Each
// creature function holds a draw lambda that paints one pose from its act, tag, progress u and
// cyclic phase, then hands it to drawCreatureSheet with the frame size, the animation rows and a
// style. Inside a lambda the order of calls is the layering, so later shapes cover earlier ones.
// The two-legged fish-men mostly start from fishBody, adjust its fields and let bipedBody return
// the joints that their heads, arms and props hang from. The other creatures compute their own
// coordinates, with y growing downward.
constexpr double kSeaPi = kCreaturePi;

// Rounds to the nearest pixel with halves going away from zero, so 4.5 gives 5 and -0.5 gives -1.
// A plain cast would truncate toward zero and make slow movements stick unevenly.
int seaI(double v) { return static_cast<int>(std::lround(v)); }

// A fish head looking right: a blunt snout, a big round eye, a gill line and a crest fin.
void fishHead(Image& c, const Palette& p, double x, double y, double s, const Ramp& skin, const Ramp& fin, bool open = false) {
  // The crest goes down first so that the skull ball covers its root. Offsets are multiples of s,
  // which makes s the pixel size of one design unit.
  shadedPolygon(c, {{x - 1 * s, y - 4 * s}, {x + 3 * s, y - 5.5 * s}, {x - 3 * s, y - 8 * s}}, fin, 0.1);
  shadeBall(c, x + 0.5 * s, y, 4 * s, 3.4 * s, skin, 0.1);
  shadeBall(c, x + 3 * s, y + 0.8 * s, 2.4 * s, 2.2 * s, skin, 0.15);
  // The eye is snapped to whole pixels once and the pupil is placed from that result. Rounding the
  // two separately could let them drift apart by a pixel as the head bobs.
  const int ex = seaI(x + 1.5 * s), ey = seaI(y - 1.5 * s);
  // Small heads have no room for a round eye. At scales 1.3 and 1.35 it is one white pixel beside
  // one dark one, while at scale 3 it is a disc of radius 3.36 with a pupil two pixels tall.
  if (s >= 1.5) {
    fillEllipse(c, ex + 0.5, ey + 0.5, 1.6 * s * 0.7, 1.6 * s * 0.7, p["pop_white"]);
    c.set(ex + 1, ey, p["ink"]);
    c.set(ex + 1, ey + 1, p["ink"]);
  } else {
    c.set(ex, ey, p["pop_white"]);
    c.set(ex + 1, ey, p["ink"]);
  }
  // The gill line uses the first colour of the ramp, so skin must not be empty. It comes after
  // both balls, which would otherwise paint over it.
  drawLine(c, seaI(x - 1.5 * s), seaI(y - 1 * s), seaI(x - 1 * s), seaI(y + 2 * s), skin.front());
  // An open mouth is a filled block, 6 by 5 pixels at scale 3, where the height of 4.5 rounds up.
  // A closed one is a single line rising slightly toward the snout.
  if (open) fillRect(c, seaI(x + 3 * s), seaI(y + 1.5 * s), seaI(2 * s), seaI(1.5 * s), p["mouth"]);
  else drawLine(c, seaI(x + 2 * s), seaI(y + 2 * s), seaI(x + 5 * s), seaI(y + 1.5 * s), skin.front());
}

// Gives the fish-men shared proportions for a 32-pixel frame and turns the pose into walk and bob
// values. Callers change fields on the returned copy, and must do so before bipedBody, because the
// joints come from that call.
Biped fishBody(const Pose& q, const Ramp& skin, const Ramp& cloth) {
  Biped b;
  b.cx = 14;
  b.legLen = 7;
  b.torsoH = 8;
  b.torsoW = 3.6;
  b.armLen = 7;
  b.body = skin;
  b.legs = cloth;
  b.skin = skin;
  // Only Move passes a real phase here; the other acts pass -1.
  b.walk = q.act == Act::Move ? q.phase() : -1;
  // While moving, the negated absolute sine keeps the bob between -1 and 0 and gives two peaks per
  // full sine cycle, one for each step. Otherwise it is a gentle sway of half a pixel either way.
  b.bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) : std::sin(q.phase()) * 0.5;
  return b;
}

// ---------------------------------------------------------------- floor 4

void fishfolkWhipe(GenContext& ctx) {
  // A lanky teal fish-man with an orange crest, cracking a long kelp whip.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    // Returning false before anything is painted leaves hurt and dying frames to
    // drawCreatureSheet. The creatures here share this pattern, so their lambdas have no damage or
    // death drawing of their own.
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp skin = ramp(p, {"water0", "water1", "mint0", "mint1"});
    const Ramp fin = ramp(p, {"orange0", "orange1", "orange3"});
    Biped b = fishBody(q, skin, ramp(p, {"wood0", "wood1", "wood2"}));
    const bool attack = q.act == Act::Attack;
    b.frontArm = attack ? strikeAngle(q.u, -2.6, 1.6) : 0.5;
    // The joints returned here place the head and the whip. The front arm is drawn separately
    // after the head so that it passes in front of it.
    BipedJoints j = bipedBody(c, b);
    fishHead(c, p, j.headX + 0.5, j.headY + 0.5, 1.35, skin, fin);
    bipedFrontArm(c, b, j);
    // The whip: a curve whose far end lashes with the arm.
    const double lash = attack ? std::sin(std::clamp((q.u - 0.3) / 0.5, 0.0, 1.0) * kSeaPi) : 0;
    double px = j.handFX, py = j.handFY;
    for (int k = 1; k <= 8; ++k) {
      const double t = k / 8.0;
      // Blends a hanging whip with a cracked one. At rest the tip lies 3 right of the hand and 7
      // below, plus a ripple; at full lash it is 16 right and 1 above. The factor 1 - lash fades
      // the ripple out so the struck whip is taut.
      const double x = j.handFX + t * (3 + lash * 13), y = j.handFY + t * (7 - lash * 8) + std::sin(t * 4 + q.phase()) * (1 - lash) * 1.5;
      // The first two of the eight pieces take the wood colour and read as the handle. Joining
      // each point to the previous one avoids gaps when the whip is stretched.
      drawLine(c, seaI(px), seaI(py), seaI(x), seaI(y), k < 3 ? p["wood1"] : p["leaf2"]);
      px = x;
      py = y;
    }
    // After the loop px and py hold the whip's tip, so the sparks sit there. The threshold is
    // passed from about u 0.45 to 0.65, around the moment of the crack.
    if (lash > 0.8) {
      c.set(seaI(px + 1), seaI(py - 1), p["white"]);
      c.set(seaI(px + 1), seaI(py + 1), p["white"]);
    }
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 4, 120, Act::Idle), crow("move", "", 1, 8, 95, Act::Move),
                     crow("attack", "", 2, 7, 92, Act::Attack), crow("damage", "", 3, 4, 100, Act::Damage),
                     crow("death", "", 4, 4, 105, Act::Death)},
                    CreatureStyle{.shadowRx = 7, .feetY = 29}, draw);
}

// Splits the attack in two at u 0.6: the ink ball first swells above the raised hand, then flies
// off as the arm comes down. The body is the shared fish-man, with a robe and a squid head in
// place of fishHead.
void fishfolkInkbender(GenContext& ctx) {
  // A squid-headed mage in a deep blue robe, its beard of tentacles curling; it gathers a ball of
  // ink over its hand and hurls it.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp head = ramp(p, {"purple0", "purple1", "purple2", "purple3", "purple4"});
    const Ramp robe = ramp(p, {"ink_soft", "blue0", "blue1", "blue2"});
    Biped b = fishBody(q, head, robe);
    b.robe = true;
    b.robeW = 5.5;
    // fishBody put the skin ramp on the torso, so the robe colour has to replace it here.
    b.body = robe;
    b.arms = robe;
    const bool attack = q.act == Act::Attack;
    // gather fills up over the first 60 percent of the attack and throwT runs over the rest. At u
    // 0.3 gather is 0.5 and throwT is 0; at u 0.8 gather is 1 and throwT is 0.5.
    const double gather = attack ? std::min(1.0, q.u / 0.6) : 0;
    const double throwT = attack ? std::clamp((q.u - 0.6) / 0.4, 0.0, 1.0) : 0;
    b.frontArm = attack ? (throwT > 0 ? 2.6 - throwT * 1.1 : 2.6) : 0.4;
    BipedJoints j = bipedBody(c, b);
    // The mantle and the tentacle beard.
    for (int k = 0; k < 4; ++k) {
      // Adding k to the phase makes neighbouring tentacles sway out of step. They are drawn before
      // the mantle so that its ball hides their roots.
      const double tx = j.headX - 1 + k * 1.5, sway = std::sin(q.phase() + k) * 1.2;
      capsule(c, tx, j.headY + 2, tx + sway + 1, j.headY + 8, 1.0, 0.6, head);
    }
    shadeBall(c, j.headX, j.headY - 1, 3.8, 4.8, head, 0.1);
    c.set(seaI(j.headX + 2), seaI(j.headY - 1), p["yellow2"]);
    c.set(seaI(j.headX + 2), seaI(j.headY), p["ink"]);
    bipedFrontArm(c, b, j);
    if (attack) {
      // The radius grows from 1 to 4 during the gathering and stays at 4 in flight, because gather
      // is capped at 1.
      const double r = 1 + gather * 3;
      double ox = j.handFX + 1, oy = j.handFY - 3;
      // The throw is an offset from the moving hand. At u 0.8 the ball sits 7 right of the hand
      // and 1 above it, halfway along its path.
      if (throwT > 0) {
        ox += throwT * 12;
        oy += throwT * 4;
      }
      // The ball is shown until throwT reaches 1, which happens when u reaches 1. From then on a
      // ring of six droplets takes its place as the splash.
      if (throwT < 1) {
        shadeBall(c, ox, oy, r, r, ramp(p, {"ink", "purple0", "purple1", "purple3"}), 0.1);
        // Three motes circle two pixels outside the ball. Steps of 2 radians space them at roughly
        // a third of a turn, and the factor 20 carries them round a little over three times in the
        // attack.
        for (int k = 0; k < 3; ++k)
          c.set(seaI(ox + std::cos(q.u * 20 + k * 2) * (r + 2)), seaI(oy + std::sin(q.u * 20 + k * 2) * (r + 2)), p["purple3"]);
      } else {
        for (int k = 0; k < 6; ++k) c.set(seaI(ox + std::cos(k) * 3), seaI(oy + std::sin(k) * 3), p["purple1"]);
      }
    }
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 8, 118, Act::Idle), crow("move", "", 1, 8, 94, Act::Move),
                     crow("damage", "", 2, 6, 98, Act::Damage), crow("death", "", 3, 8, 102, Act::Death),
                     crow("attack", "", 4, 16, 86, Act::Attack)},
                    CreatureStyle{.shadowRx = 7, .feetY = 29}, draw);
}

// Reuses the fish-man body with a wider torso, and picks between taunt, slam and idle arm angles
// before the body is drawn. The head is built here from its own shapes because fishHead has no
// long snout or rows of teeth.
void fishfolkBrute(GenContext& ctx) {
  // The strand's boss: a hulking grey shark-man in a frilly pink tutu and a little crown, who
  // flexes to taunt and slams both fists down.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp shark = ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"});
    const Ramp tutu = ramp(p, {"pink0", "pink1", "pink2", "pop_white"});
    Biped b = fishBody(q, shark, shark);
    b.cx = 15;
    b.legLen = 6;
    b.torsoH = 8;
    b.torsoW = 5.2;
    b.armLen = 8;
    const bool taunt = q.tag == "taunt", attack = q.act == Act::Attack;
    // Half a sine wave, so the flex starts and ends at 0 and the arms leave and rejoin a relaxed
    // pose without a jump.
    const double flex = taunt ? std::sin(q.u * kSeaPi) : 0;
    const double slam = attack ? strikeAngle(q.u, -2.8, 0.6) : 0.3;
    // At the height of the flex the front arm is at -1.7 and its elbow is bent by 1.6. In the
    // attack both arms follow the same slam value, the back one 0.2 behind, so the fists fall
    // together.
    b.frontArm = taunt ? -2.0 * flex + 0.3 : attack ? slam : 0.3 + std::sin(q.phase()) * 0.1;
    b.frontElbow = taunt ? 1.6 * flex : 0;
    b.backArm = taunt ? -1.6 * flex : attack ? slam - 0.2 : 0.1;
    BipedJoints j = bipedBody(c, b);
    // The tutu's frill.
    for (int k = -3; k <= 3; ++k) shadeBall(c, j.hipX + k * 2, j.hipY + 1 + std::abs(k) * 0.3, 2.4, 2, tutu, 0.1);
    // White belly.
    fillEllipse(c, j.hipX + 2, j.hipY - 5, 2.4, 3.6, p["stone5"]);
    // The shark head: a long snout, a toothy grin and the dorsal fin.
    const double hx = j.headX + 1, hy = j.headY + 1;
    // The fin is painted before the skull and the snout after it, so the fin grows from behind the
    // head while the snout lies on top.
    shadedPolygon(c, {{hx - 5, hy - 2}, {hx - 7, hy - 11}, {hx - 1, hy - 3}}, shark, 0.05);
    shadeBall(c, hx, hy, 5.4, 4.4, shark, 0.1);
    shadedPolygon(c, {{hx, hy - 4}, {hx + 9, hy + 0.5}, {hx + 1, hy + 3.5}}, shark, 0.2);
    fillRect(c, seaI(hx), seaI(hy + 2), 8, 2, p["mouth"]);
    // The upper teeth start at 0.5 and the lower ones at 1.5, both with a step of 2, so the two
    // rows interlock across the 8-pixel mouth.
    for (int k = 0; k < 4; ++k) c.set(seaI(hx + 0.5 + k * 2), seaI(hy + 2), p["pop_white"]);
    for (int k = 0; k < 3; ++k) c.set(seaI(hx + 1.5 + k * 2), seaI(hy + 3), p["pop_white"]);
    c.set(seaI(hx + 2), seaI(hy - 1), p["ink"]);
    c.set(seaI(hx + 3), seaI(hy - 1), p["pop_white"]);
    crown(c, p, hx, hy - 4.5, 6);
    bipedFrontArm(c, b, j);
    if (attack && q.u > 0.4 && q.u < 0.75) {
      // The dust stays on rows 28 and 29, level with the feet, and takes only its horizontal
      // position from the fist.
      for (int k = 0; k < 5; ++k) c.set(seaI(j.handFX - 4 + k * 2), seaI(29 - (k % 2)), p["stone5"]);
    }
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 4, 118, Act::Idle), crow("taunt", "", 1, 5, 96, Act::Special, "taunt"),
                     crow("move", "", 2, 8, 94, Act::Move), crow("attack", "", 3, 8, 90, Act::Attack),
                     crow("damage", "", 4, 4, 100, Act::Damage), crow("death", "", 5, 6, 105, Act::Death)},
                    CreatureStyle{.boss = true, .aura = "pink2", .shadowRx = 9, .feetY = 29}, draw);
}

// Heal and attack raise the staff arm with the same half-sine lift; the tag and the act then
// choose what is added around it. The pearl grows with the lift, from radius 1.8 to 2.8, and
// changes colour for a heal.
void fishfolkArchpriest(GenContext& ctx) {
  // A fish-man priest in white and gold robes with a tall mitre and a pearl staff; it heals its
  // kin in rising green rings.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp skin = ramp(p, {"water0", "water1", "water3", "water5"});
    const Ramp robe = ramp(p, {"stone3", "stone4", "stone5", "pop_white"});
    const Ramp gold = ramp(p, {"yellow0", "yellow1", "yellow2"});
    Biped b = fishBody(q, skin, robe);
    b.robe = true;
    b.body = robe;
    b.arms = robe;
    const bool heal = q.tag == "heal", attack = q.act == Act::Attack;
    const double lift = heal ? std::sin(q.u * kSeaPi) : attack ? std::sin(q.u * kSeaPi) : 0;
    b.frontArm = 0.8 + lift * 1.0;
    BipedJoints j = bipedBody(c, b);
    // The gold band belongs to the robe, so it is laid down before the head, arm and staff that
    // may cross it.
    fillRect(c, seaI(j.hipX - 1), seaI(j.hipY - 2), 2, 10, gold[1]);
    fishHead(c, p, j.headX + 0.5, j.headY + 0.5, 1.3, skin, gold);
    shadedPolygon(c, {{j.headX - 3, j.headY - 2}, {j.headX + 2, j.headY - 2}, {j.headX, j.headY - 8}}, ramp(p, {"stone4", "pop_white"}), 0.1);
    c.set(seaI(j.headX), seaI(j.headY - 4), p["yellow1"]);
    bipedFrontArm(c, b, j);
    // The staff is anchored to the hand, reaching 6 below and 8 above it, so it follows the arm
    // without an angle of its own.
    stick(c, j.handFX, j.handFY + 6, j.handFX + 1, j.handFY - 8, p["wood2"], p["wood4"], 1);
    shadeBall(c, j.handFX + 1, j.handFY - 9.5, 1.8 + lift, 1.8 + lift, heal ? ramp(p, {"mint0", "mint1", "pop_white"}) : ramp(p, {"blue1", "cyan2", "pop_white"}), 0.3);
    if (heal) {
      for (int k = 0; k < 3; ++k) {
        // Three rings run through the same cycle a third apart, and the remainder wraps a finished
        // ring back to the start. With u at 0.5 the first ring has a cycle value of 1.5, so its r
        // is 7.5 and its centre has risen from row 28 to 20.5.
        const double r = 3 + std::fmod(q.u * 3 + k, 3.0) * 3;
        // Ten dots at 0.63 radians go almost exactly once round the circle. The factors 1.4 and
        // 0.35 flatten it into a ring seen at a low angle.
        for (int a = 0; a < 10; ++a)
          c.set(seaI(j.hipX + std::cos(a * 0.63) * r * 1.4), seaI(28 - std::fmod(q.u * 3 + k, 3.0) * 5 + std::sin(a * 0.63) * r * 0.35), p["mint1"]);
      }
    }
    if (attack && q.u > 0.4 && q.u < 0.8) {
      for (int k = 0; k < 4; ++k) c.set(seaI(j.handFX + 4 + k * 2), seaI(j.handFY - 9 + (k % 2)), p["cyan2"]);
    }
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 4, 120, Act::Idle), crow("move", "", 1, 4, 95, Act::Move),
                     crow("attack", "", 2, 7, 90, Act::Attack), crow("heal", "", 3, 9, 90, Act::Special, "heal"),
                     crow("damage", "", 4, 4, 100, Act::Damage), crow("death", "", 5, 4, 105, Act::Death)},
                    CreatureStyle{.shadowRx = 7, .feetY = 29}, draw);
}

// ---------------------------------------------------------------- floor 5

void fishfolkPugilist(GenContext& ctx) {
  // A barrel-chested fish boxer in red gloves and shorts: jabs with either fist, winds up a
  // glowing haymaker and lets it go in a shock wave.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    // This fighter is about three times the size of the other fish-men, so it is built from
    // capsules and balls directly rather than from fishBody. Nearly everything above the waist is
    // placed from hip, so one bounce value carries torso, head and fists together.
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp skin = ramp(p, {"water0", "water1", "water2", "water3", "water5"});
    const Ramp glove = ramp(p, {"red0", "red1", "red2", "red3", "red4"});
    const Ramp shorts = ramp(p, {"blue0", "blue1", "blue2"});
    const bool walk = q.act == Act::Move;
    // Walking lifts the hips by up to 3 pixels at each step, while standing sways them 1.5 either
    // way at twice the phase rate. The feet keep their fixed height, so the legs visibly bend and
    // stretch.
    const double bounce = walk ? -std::abs(std::sin(q.phase())) * 3 : std::sin(q.phase() * 2) * 1.5;
    const double cx = 60, feet = 90, hip = 62 + bounce;
    double punchL = 0, punchR = 0, wind = 0;
    // The four attack rows share one act, so only the tag tells them apart. The strings must match
    // those given in the rows below, such as attackLeft for the row named attack_left.
    if (q.tag == "attackLeft") punchL = std::sin(q.u * kSeaPi);
    if (q.tag == "attackRight") punchR = std::sin(q.u * kSeaPi);
    if (q.tag == "charge") wind = q.u;
    // The released punch shoots out to 1 by the middle of the animation, then draws back at half
    // that speed or less, reaching 0.5 when u is 1. The arm therefore stays well extended while
    // the shock wave spreads.
    if (q.tag == "release") punchR = q.u < 0.5 ? q.u * 2 : 1 - (q.u - 0.5);
    for (int k = 0; k < 2; ++k) {
      // The two legs are half a cycle apart, so one swings forward as the other goes back.
      // Standing, they are planted 6 pixels either side of the centre.
      const double ph = walk ? q.phase() + k * kSeaPi : 0;
      const double off = walk ? std::sin(ph) * 7 : (k ? 6 : -6);
      capsule(c, cx + (k ? 3 : -3), hip, cx + off, feet - 3, 5, 4, skin, k ? 0 : -0.15);
      shadeBall(c, cx + off + 2, feet - 2, 5, 2.5, skin);
    }
    // The back fist (left), then the body, the head, the front fist.
    const double guardLX = cx + 10 + punchL * 22, guardLY = hip - 30 + punchL * 2;
    capsule(c, cx + 2, hip - 28, guardLX, guardLY, 4.5, 4, skin, -0.15);
    shadeBall(c, guardLX + 2, guardLY, 8.5, 8, glove, -0.1);
    capsule(c, cx, hip - 6, cx + 2 - wind * 3, hip - 30, 13, 16, skin);
    fillEllipse(c, cx + 7 - wind * 3, hip - 18, 6, 9, p["water5"]);
    shadedPolygon(c, {{cx - 13, hip - 8}, {cx + 13, hip - 8}, {cx + 15, hip + 6}, {cx - 15, hip + 6}}, shorts, 0.1);
    fillRect(c, seaI(cx - 13), seaI(hip - 8), 27, 2, p["white"]);
    // The glove ramp doubles as the crest colour. The mouth opens for the strong part of a punch,
    // which for a jab is from about u 0.2 to 0.8.
    fishHead(c, p, cx + 6 - wind * 4, hip - 46, 3, skin, glove, punchR > 0.6 || punchL > 0.6);
    // A punch pushes the near fist from x 76 to 102, and a full wind-up pulls it back to 60, level
    // with the body's centre. Sparks and shock wave are placed from fx and fy, so they follow the
    // glove.
    const double fx = cx + 16 + punchR * 26 - wind * 16, fy = hip - 26 + punchR * 2 - wind * 4;
    capsule(c, cx + 6, hip - 30, fx, fy, 5, 4.5, skin);
    shadeBall(c, fx + 3, fy, 9.5 + punchR, 9, glove, 0.05);
    if (wind > 0) {
      for (int k = 0; k < 8; ++k) {
        // Eight sparks sit an eighth of a turn apart and rotate as the charge builds. Their circle
        // shrinks from 12 to 9 pixels, so the energy seems to draw into the glove.
        const double a = k * kSeaPi / 4 + q.u * 4;
        c.set(seaI(fx + 3 + std::cos(a) * (12 - wind * 3)), seaI(fy + std::sin(a) * (12 - wind * 3)), p["yellow3"]);
      }
    }
    if (q.tag == "release" && q.u > 0.3) {
      // The wave keeps growing as the fist returns. At u 0.5 its edge is at about x 121, and at u
      // 1 at about 115, so it stays inside the 128-pixel frame.
      const double r = 8 + q.u * 14;
      slashArc(c, fx + 4, fy, r, -1.1, 1.1, p["white"], p["cyan2"]);
      slashArc(c, fx + 4, fy, r - 5, -0.9, 0.9, p["cyan3"], p["cyan1"]);
    }
    return true;
  };
  drawCreatureSheet(ctx, 128, 96,
                    {crow("idle", "", 0, 8, 118, Act::Idle), crow("move", "", 1, 8, 94, Act::Move),
                     crow("attack_left", "", 2, 6, 90, Act::Attack, "attackLeft"),
                     crow("attack_right", "", 3, 6, 90, Act::Attack, "attackRight"),
                     crow("charge", "", 4, 8, 92, Act::Attack, "charge"), crow("release", "", 5, 8, 88, Act::Attack, "release"),
                     crow("damage", "", 6, 4, 98, Act::Damage), crow("death", "", 7, 8, 104, Act::Death)},
                    CreatureStyle{.shadowRx = 22, .feetY = 90, .centreX = 60}, draw);
}

// The lambda always draws and returns true, and a small wrapper refuses the death frames for it.
// There is no damage row.
void seaHorror(GenContext& ctx) {
  // A one-eyed deep-sea blob on writhing tentacles that lashes out with the longest one.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    const Ramp flesh = ramp(p, {"mon0", "mon1", "mon2", "mon3", "mon4"});
    const bool attack = q.act == Act::Attack;
    const double bob = q.act == Act::Move ? -std::abs(std::sin(q.phase())) * 2 : std::sin(q.phase()) * 0.8;
    const double cx = 15, cy = 17 + bob;
    for (int k = 0; k < 5; ++k) {
      const double bx = cx - 6 + k * 3, w = std::sin(q.phase() + k * 1.3) * 2;
      // The tentacle tips stay on row 28 while their roots follow the bobbing body. Each is 1.3
      // radians ahead of its neighbour, which gives a writhing look.
      capsule(c, bx, cy + 4, bx + w, 28, 1.8, 1.0, flesh, -0.1);
    }
    if (attack) {
      // The striking arm extends and retracts over one half sine, and the slash shows only near
      // full reach, from about u 0.3 to 0.7. Being drawn before the body, its root is hidden.
      const double lash = std::sin(q.u * kSeaPi);
      capsule(c, cx + 4, cy + 2, cx + 6 + lash * 11, cy + 4 - lash * 6, 2.2, 1.0, flesh);
      if (lash > 0.8) slashArc(c, cx + 6, cy + 2, 11, -1, 0.6, p["white"], p["mon5"]);
    }
    shadeBall(c, cx, cy, 8, 7, flesh, 0, 9, 0.3);
    for (int k = 0; k < 4; ++k) c.set(seaI(cx - 5 + k * 3), seaI(cy - 5 + (k % 2)), p["mon4"]);
    // Iris and pupil lie a pixel right of the white, which turns the gaze the way the creature
    // faces. The iris is red while attacking.
    fillEllipse(c, cx + 2, cy - 1, 3.4, 3.2, p["pop_white"]);
    fillEllipse(c, cx + 3, cy - 1, 1.8, 2.2, attack ? p["red3"] : p["yellow1"]);
    c.set(seaI(cx + 3), seaI(cy - 1), p["ink"]);
    fillRect(c, seaI(cx), seaI(cy + 4), 5, 1, p["mouth"]);
    return true;
  };
  // The wrapper captures the lambda by value and returns false for Death before calling it, so no
  // dying pose reaches the drawing code.
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 8, 118, Act::Idle), crow("move", "", 1, 8, 94, Act::Move),
                     crow("attack", "", 2, 8, 90, Act::Attack), crow("death", "", 3, 8, 102, Act::Death)},
                    CreatureStyle{.shadowRx = 9, .feetY = 29},
                    [draw](Image& c, const Palette& p, const Pose& q) { return q.act == Act::Death ? false : draw(c, p, q); });
}

void seaGramlin(GenContext& ctx) {
  // A small crouching sea gremlin with huge fin ears, a wide grin and a tail; it bites in a leap.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp skin = ramp(p, {"grass0", "mint0", "mint1", "cyan2"});
    const Ramp fin = ramp(p, {"cyan0", "cyan1", "cyan2", "cyan3"});
    const bool attack = q.act == Act::Attack, move = q.act == Act::Move;
    const double leap = attack ? std::sin(q.u * kSeaPi) : 0;
    const double hop = move ? -std::abs(std::sin(q.phase())) * 3 : 0;
    // The leap carries the body 5 pixels right and 5 up at mid-attack, then returns it to its
    // place. hop is zero or negative, so walking only ever lifts it.
    const double cx = 14 + leap * 5, cy = 22 + hop - leap * 5;
    capsule(c, cx - 5, cy + 3, cx - 10, cy - 1 + std::sin(q.phase()) * 2, 1.5, 0.8, skin);
    // In a leap the feet rise by 4 while the body rises by 5, so the legs trail a little. In a
    // walk they take the full hop and swing out of step with each other.
    for (int s = -1; s <= 1; s += 2) capsule(c, cx + s * 3, cy + 3, cx + s * 4 + (move ? std::sin(q.phase() + s) * 2 : 0), 28 + (attack ? -leap * 4 : 0) + hop, 1.8, 1.3, skin);
    shadeBall(c, cx, cy, 5.5, 5, skin, 0.05);
    const double hx = cx + 3, hy = cy - 6;
    // Based on the frame number rather than the phase, so it lasts a single frame. Among 16
    // successive frames the ears flick twice and the eyes blink once.
    const double twitch = q.frame % 8 == 5 ? 1.5 : 0;
    shadedPolygon(c, {{hx - 3, hy - 2}, {hx - 10, hy - 7 - twitch}, {hx - 2, hy + 1}}, fin, 0.1);
    // The twitch lowers this ear's tip while raising the other's, so the two do not move as one
    // stiff piece.
    shadedPolygon(c, {{hx + 2, hy - 3}, {hx + 6, hy - 11 + twitch}, {hx + 4, hy - 1}}, fin, 0.1);
    shadeBall(c, hx, hy, 5, 4.3, skin, 0.1);
    const bool blink = q.frame % 16 == 9;
    for (int s = 0; s < 2; ++s) {
      if (blink) c.set(seaI(hx - 1 + s * 3), seaI(hy - 1), p["ink"]);
      else {
        c.set(seaI(hx - 1 + s * 3), seaI(hy - 1), p["yellow2"]);
        c.set(seaI(hx + s * 3), seaI(hy - 1), p["ink"]);
      }
    }
    // The mouth deepens from 1 to 3 pixels for the middle two thirds of the leap. The teeth stay
    // in its top row, so they seem to hang from the upper jaw.
    const int mw = attack && leap > 0.5 ? 3 : 1;
    fillRect(c, seaI(hx - 1), seaI(hy + 2), 6, mw, p["mouth"]);
    for (int k = 0; k < 3; ++k) c.set(seaI(hx + k * 2 - 1), seaI(hy + 2), p["pop_white"]);
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 16, 112, Act::Idle), crow("move", "", 1, 8, 92, Act::Move),
                     crow("attack", "", 2, 8, 90, Act::Attack), crow("damage", "", 3, 4, 96, Act::Damage),
                     crow("death", "", 4, 5, 102, Act::Death)},
                    CreatureStyle{.shadowRx = 7, .feetY = 29}, draw);
}

// Everything is placed from x 48, the middle of the wide frame, which leaves equal room on both
// sides for the spray.
void elemental(GenContext& ctx) {
  // A churning column of sea water with arms of spray in a wide frame: it shoots a jet to the
  // right, and its special spins a whirlpool out to both sides.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp water = ramp(p, {"water0", "water1", "water2", "water3", "water5", "water6"});
    const double cx = 48, sway = std::sin(q.phase()) * 1.2;
    const double lean = q.act == Act::Move ? 2 : 0;
    // The column: a stack of swirling balls, thinner at the base.
    for (int k = 0; k < 6; ++k) {
      const double y = 28 - k * 3.6, r = 2.5 + k * 0.9;
      // From base to top the balls widen from 3.5 to 8 pixels. Sway and lean are scaled by k / 5,
      // so the base stays put and the top moves fully; multiplying by the double first matters, as
      // k / 5 alone is integer division and would be 0 below k 5.
      shadeBall(c, cx + std::sin(q.phase() + k * 0.9) * 1.5 + sway * k / 5 + lean * k / 5, y, r + 1, 2.6, water, 0.05 * k, 20 + k, 0.3);
    }
    // The head and its eyes.
    const double hx = cx + sway + lean + 1, hy = 8;
    shadeBall(c, hx, hy, 6, 5, water, 0.15);
    fillRect(c, seaI(hx + 1), seaI(hy - 1), 2, 2, p["pop_white"]);
    fillRect(c, seaI(hx - 3), seaI(hy - 1), 2, 2, p["pop_white"]);
    // Arms.
    const bool attack = q.act == Act::Attack, special = q.tag == "special";
    for (int s = -1; s <= 1; s += 2) {
      const double reach = attack && s > 0 ? 6 : 0;
      capsule(c, cx + s * 5, 14, cx + s * (11 + reach), 18 + std::sin(q.phase() + s) * 2, 2.2, 1.5, water, -0.05);
    }
    if (attack) {
      // The jet shoots out fast and eases to its full 32 pixels at about u 0.77. It starts at x
      // 64, so full length brings it to the frame's right edge at 96.
      const double len = std::sin(std::min(1.0, q.u * 1.3) * kSeaPi * 0.5) * 32;
      for (int x = 0; x < len; ++x) {
        const double y = 18 + std::sin(x * 0.5 + q.u * 8) * 1.2;
        // One capsule per pixel lets the jet follow the running sine wave while it tapers, from
        // 1.8 near the hand to about 1 at the far end.
        capsule(c, cx + 16 + x, y, cx + 17 + x, y, 1.8 - x / 40.0, 1.8, water, 0.2);
      }
      if (q.u > 0.5) {
        for (int k = 0; k < 5; ++k) c.set(seaI(cx + 16 + len + std::cos(k * 1.3) * 3), seaI(18 + std::sin(k * 1.3) * 3), p["water6"]);
      }
    }
    if (special) {
      // The whirlpool spreads from radius 10 to 40, which spans x 8 to 88 in the 96-pixel frame.
      // Its height stays at 3.5 either side of row 26, so it reads as a flat ring on the ground.
      const double r = 10 + q.u * 30;
      for (int k = 0; k < 28; ++k) {
        const double a = k * kSeaPi / 14 + q.u * 6;
        const int x = seaI(cx + std::cos(a) * r), y = seaI(26 + std::sin(a) * 3.5);
        // Every third dot is brighter, which makes the rotation visible; an evenly coloured ring
        // would seem only to grow.
        c.set(x, y, k % 3 ? p["water3"] : p["water6"]);
        c.set(x + 1, y, p["water2"]);
      }
    }
    return true;
  };
  drawCreatureSheet(ctx, 96, 32,
                    {crow("idle", "", 0, 8, 114, Act::Idle), crow("move", "", 1, 8, 92, Act::Move),
                     crow("attack", "", 2, 8, 90, Act::Attack), crow("damage", "", 3, 4, 98, Act::Damage),
                     crow("death", "", 4, 8, 102, Act::Death), crow("special", "", 5, 8, 84, Act::Attack, "special")},
                    CreatureStyle{.shadowRx = 9, .feetY = 30, .centreX = 48}, draw);
}

// One bite value drives the attack: it pushes the whole creature up to 4 pixels forward and opens
// the jaws. The spines, lure, maw and eye are placed from cx and cy and so stay attached.
void fishfolkHorror(GenContext& ctx) {
  // The depths' boss: a hunched anglerfish horror on thick legs, a maw of needle teeth, a glowing
  // lure over its head and a crest of spines.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp flesh = ramp(p, {"castle1", "castle2", "water0", "water1", "water2"});
    const Ramp spine = ramp(p, {"stone1", "stone3", "stone5"});
    const bool attack = q.act == Act::Attack, move = q.act == Act::Move;
    const double bite = attack ? std::sin(q.u * kSeaPi) : 0;
    const double bob = move ? -std::abs(std::sin(q.phase())) * 2 : std::sin(q.phase()) * 1;
    const double cx = 30 + bite * 4, cy = 36 + bob;
    for (int k = 0; k < 2; ++k) {
      const double off = move ? std::sin(q.phase() + k * kSeaPi) * 5 : (k ? 5 : -5);
      // The hip end follows the body and the foot end stays on row 58, so bobbing bends the legs
      // without lifting the feet.
      capsule(c, cx - 2 + k * 4, cy + 8, cx + off, 58, 4, 3, flesh, k ? 0 : -0.15);
      fillRect(c, seaI(cx + off - 3), 58, 7, 2, flesh.front());
    }
    capsule(c, cx - 14, cy - 2, cx - 22, cy - 8 + std::sin(q.phase()) * 2, 3, 1.2, flesh);
    shadeBall(c, cx, cy, 16, 13, flesh, 0, 14, 0.25);
    for (int k = 0; k < 5; ++k)
      shadedPolygon(c, {{cx - 10 + k * 4, cy - 11 + k * 0.3}, {cx - 12 + k * 4, cy - 20 + (k % 2) * 2}, {cx - 7 + k * 4, cy - 11}}, spine);
    // The lure on its stalk.
    const double lx = cx + 14 + std::sin(q.phase()) * 2, ly = cy - 24 + std::cos(q.phase()) * 1.5;
    for (int k = 0; k <= 10; ++k) {
      const double t = k / 10.0;
      // Runs in a straight line from the brow to the lure, then lifts it by a half sine that is 0
      // at both ends and 5 in the middle. The arch therefore always meets the lure, which is drawn
      // afterwards over the last dot.
      c.set(seaI(cx + 4 + (lx - cx - 4) * t), seaI(cy - 12 + (ly - cy + 12) * t - std::sin(t * kSeaPi) * 5), p["castle4"]);
    }
    shadeBall(c, lx, ly, 2.6, 2.6, ramp(p, {"flame1", "flame3", "flame5", "white"}), 0.3);
    // The maw.
    const double open = 2 + bite * 6;
    fillEllipse(c, cx + 8, cy + 3, 8, open, p["mouth"]);
    for (int k = 0; k < 5; ++k) {
      drawLine(c, seaI(cx + 2 + k * 3), seaI(cy + 3 - open), seaI(cx + 2 + k * 3), seaI(cy + 5 - open), p["pop_white"]);
      // The lower teeth are one pixel to the right of the upper ones, so they slot beside each
      // other when the jaws close.
      drawLine(c, seaI(cx + 3 + k * 3), seaI(cy + 3 + open), seaI(cx + 3 + k * 3), seaI(cy + 1 + open), p["pop_white"]);
    }
    fillEllipse(c, cx + 6, cy - 6, 2.5, 2.5, p["yellow2"]);
    c.set(seaI(cx + 7), seaI(cy - 6), p["ink"]);
    return true;
  };
  drawCreatureSheet(ctx, 64, 64,
                    {crow("idle", "", 0, 8, 118, Act::Idle), crow("move", "", 1, 8, 94, Act::Move),
                     crow("attack", "", 2, 8, 90, Act::Attack), crow("damage", "", 3, 5, 98, Act::Damage),
                     crow("death", "", 4, 11, 104, Act::Death)},
                    CreatureStyle{.boss = true, .aura = "cyan2", .shadowRx = 16, .feetY = 59}, draw);
}

// ---------------------------------------------------------------- floor 6

void frostWisp(GenContext& ctx) {
  // A floating flame of frost with a cold little face; it flares and flings an ice shard.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp ice = ramp(p, {"cyan0", "cyan1", "cyan2", "cyan3", "white"});
    const bool attack = q.act == Act::Attack;
    const double flare = attack ? std::sin(q.u * kSeaPi) : 0;
    // Scales the flame from a quarter to full size as it respawns and is 1 in the other acts, so
    // one set of shapes serves them all.
    const double grow = q.act == Act::Respawn ? 0.25 + 0.75 * q.u : 1;
    const double cx = 16, cy = 16 + std::sin(q.phase()) * 1.5;
    for (int k = 0; k < 3; ++k) {
      // The middle tongue stands 3 pixels taller than its neighbours, and a full flare adds 4
      // more, for a height of 15. The tips waver at twice the phase rate, faster than the body
      // floats.
      const double tx = cx - 1 + (k - 1) * 3 + std::sin(q.phase() * 2 + k) * 1.5, ty = cy - (8 + flare * 4 + (k == 1 ? 3 : 0)) * grow;
      shadedPolygon(c, {{cx - 5 * grow, cy}, {tx, ty}, {cx + 5 * grow, cy}}, ice, 0.1);
    }
    shadeBall(c, cx, cy + 1, 5.5 * grow, 5 * grow, ice, 0.1);
    // The face has fixed offsets that do not shrink with the body, so it waits until the flame is
    // big enough. In a respawn that is after about u 0.47.
    if (grow > 0.6) {
      c.set(seaI(cx + 1), seaI(cy), p["blue0"]);
      c.set(seaI(cx + 4), seaI(cy), p["blue0"]);
      fillRect(c, seaI(cx + 2), seaI(cy + 3), 2, 1, p["blue0"]);
    }
    if (attack && q.u > 0.5) {
      // The shard appears as the flare peaks and moves 11 pixels over the second half of the
      // attack, so at u 0.75 it is 5.5 pixels along.
      const double sx = cx + 6 + (q.u - 0.5) * 22;
      shadedPolygon(c, {{sx, cy - 1}, {sx + 5, cy}, {sx, cy + 1.5}}, ice, 0.2);
    }
    if (q.act == Act::Respawn) {
      // The sparks close in from radius 10 to 2 while the body grows, as if the flame were
      // gathered from them.
      for (int k = 0; k < 6; ++k) c.set(seaI(cx + std::cos(k + q.u * 3) * (10 - 8 * q.u)), seaI(cy + std::sin(k + q.u * 3) * (10 - 8 * q.u)), p["cyan3"]);
    }
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 5, 114, Act::Idle), crow("attack", "", 1, 8, 90, Act::Attack),
                     crow("damage", "", 2, 4, 98, Act::Damage), crow("death", "", 3, 7, 102, Act::Death),
                     crow("respawn", "", 4, 5, 96, Act::Respawn)},
                    CreatureStyle{.flying = true, .shadowRx = 6, .shadowY = 29, .feetY = 24}, draw);
}

void arcticWhisper(GenContext& ctx) {
  // A hooded snow wraith drifting in a tattered pale cloak, two cold eyes in the dark hood and
  // long ice claws; it breathes a cone of frost.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp cloak = ramp(p, {"blue0", "blue1", "blue2", "blue3", "white"});
    const bool attack = q.act == Act::Attack;
    const double breathT = attack ? std::sin(q.u * kSeaPi) : 0;
    const double cx = 15 + (q.act == Act::Move ? 1 : 0), cy = 12 + std::sin(q.phase()) * 1.2;
    // The cloak, its hem in tatters.
    std::vector<std::pair<double, double>> pts = {{cx - 3, cy - 6}, {cx + 4, cy - 6}, {cx + 8, cy + 6}};
    for (int k = 0; k <= 6; ++k)
      pts.push_back({cx + 7 - k * 2.4, cy + 16 + ((k + q.frame) % 2 ? 2 : 0) - std::abs(k - 3) * 0.4});
    pts.push_back({cx - 8, cy + 5});
    shadedPolygon(c, pts, cloak, 0.15);
    // The hood and its eyes.
    shadeBall(c, cx + 1, cy - 4, 5, 5, cloak, 0.2);
    fillEllipse(c, cx + 3, cy - 3.5, 3, 3.2, p["ink_soft"]);
    c.set(seaI(cx + 3), seaI(cy - 4), p["cyan1"]);
    c.set(seaI(cx + 5), seaI(cy - 4), p["cyan1"]);
    // The claws.
    const double ax = cx + 6 + breathT * 3, ay = cy + 4;
    // All three claws start at one point and fan out to different heights. The point moves 3
    // pixels forward at the height of the breath.
    for (int k = 0; k < 3; ++k) drawLine(c, seaI(ax), seaI(ay), seaI(ax + 3), seaI(ay + k * 1.5 - 1), p["cyan3"]);
    if (attack && q.u > 0.25) {
      for (int k = 0; k < 14; ++k) {
        // Each fleck drifts away from the hood and wraps back after 12 pixels, so the stream has
        // no gaps in time. Fleck 0 is 7.5 pixels out when u is 0.5.
        const double d = 3 + std::fmod(k * 1.7 + q.u * 9, 12.0);
        // The vertical spread is proportional to the distance d, which is what makes a cone. The
        // sine of k gives each fleck its own fixed direction.
        c.set(seaI(cx + 6 + d), seaI(cy - 3 + std::sin(k * 2.3) * d * 0.35), k % 2 ? p["cyan2"] : p["white"]);
      }
    }
    return true;
  };
  drawCreatureSheet(ctx, 32, 32,
                    {crow("idle", "", 0, 8, 114, Act::Idle), crow("move", "", 1, 4, 96, Act::Move),
                     crow("attack", "", 2, 8, 92, Act::Attack), crow("damage", "", 3, 4, 98, Act::Damage),
                     crow("death", "", 4, 4, 104, Act::Death)},
                    CreatureStyle{.flying = true, .shadowRx = 6, .shadowY = 30, .feetY = 28}, draw);
}

// One squash factor sets both width and height, and the face and icicles are placed from the
// resulting box, so they deform and hop with it.
void frozyCube(GenContext& ctx) {
  // A grumpy cube of ice with a frosted top, hopping with a squash; its attack bursts icicles out
  // of its front across the wide frame.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp ice = ramp(p, {"cyan0", "water3", "cyan2", "cyan3", "white"});
    const bool move = q.act == Act::Move, attack = q.act == Act::Attack;
    const double hop = move ? std::sin(q.phase()) : 0;
    // The negative half of the hop cycle is the time on the ground, when the cube widens to at
    // most 1.15; in the air it narrows to 0.9. The factor stays well above zero, which the
    // division on the next line needs.
    const double squash = move ? (hop < 0 ? 1 + hop * -0.15 : 1 - hop * 0.1) : 1 + std::sin(q.phase()) * 0.03;
    // Multiplying one side and dividing the other keeps the area at 484. At the lowest squash the
    // cube is 25.3 wide and about 19.1 high.
    const double w = 22 * squash, h = 22 / squash;
    const double lift = move ? std::max(0.0, hop) * 4 : 0;
    // The box is centred on x 32 and measured up from its base, so a squash lowers the top and
    // leaves the bottom on the ground.
    const double x0 = 32 - w / 2, y1 = 30 - lift, y0 = y1 - h;
    shadedPolygon(c, {{x0, y0 + 3}, {x0 + w - 3, y0}, {x0 + w, y0 + 3}, {x0 + w, y1}, {x0, y1}}, ice, 0.05);
    // The frosted top face and glints.
    fillPolygon(c, {{x0 + 1, y0 + 3}, {x0 + w - 3, y0 + 0.5}, {x0 + w - 1, y0 + 3}}, p["white"]);
    drawLine(c, seaI(x0 + 2), seaI(y0 + 6), seaI(x0 + 4), seaI(y0 + 4), p["white"]);
    // The face.
    const int ey = seaI(y0 + h * 0.45);
    fillRect(c, seaI(x0 + w * 0.55), ey, 2, 2, p["blue0"]);
    fillRect(c, seaI(x0 + w * 0.8), ey, 2, 2, p["blue0"]);
    // Both brows are lower at their inner ends, which gives the scowl.
    drawLine(c, seaI(x0 + w * 0.5), ey - 2, seaI(x0 + w * 0.65), ey - 1, p["blue0"]);
    drawLine(c, seaI(x0 + w * 0.95), ey - 2, seaI(x0 + w * 0.8), ey - 1, p["blue0"]);
    fillRect(c, seaI(x0 + w * 0.6), ey + 4, 4, 1, p["blue0"]);
    if (attack) {
      // The icicles reach full length at about u 0.71, hold until 0.8, then shrink to nothing at
      // 1. The second factor does the shrinking: at u 0.9 it is 0.5.
      const double reach = std::sin(std::min(1.0, q.u * 1.4) * kSeaPi * 0.5) * (1 - std::max(0.0, q.u - 0.8) * 5);
      for (int k = 0; k < 3; ++k) {
        const double bx = x0 + w, by = y0 + 4 + k * 5, len = reach * (10 + k * 4);
        // Lengths of up to 10, 14 and 18 keep the longest tip near x 61, inside the 64-pixel
        // frame. Very short icicles are skipped, as they would be slivers.
        if (len > 1) shadedPolygon(c, {{bx, by - 1.5}, {bx + len, by + 0.5}, {bx, by + 2}}, ice, 0.2);
      }
    }
    return true;
  };
  // The third values given to crow skip some numbers here, so they cannot be taken from the
  // position in the list.
  drawCreatureSheet(ctx, 64, 32,
                    {crow("idle", "", 0, 8, 114, Act::Idle), crow("move", "", 2, 8, 96, Act::Move),
                     crow("attack", "", 4, 8, 92, Act::Attack), crow("damage", "", 7, 6, 98, Act::Damage),
                     crow("death", "", 9, 6, 104, Act::Death)},
                    CreatureStyle{.shadowRx = 10, .feetY = 30, .centreX = 32}, draw);
}

// A single stretch value shapes the body, and the face, icicles and crown are placed from the
// radii it yields. Changing the stretch curve therefore moves them too.
void frostySlime(GenContext& ctx) {
  // The frozen depths' boss: a towering blue slime wearing a crown, icicles hanging from its
  // sides; it rears up and slams down in a ring of ice spikes.
  auto draw = [](Image& c, const Palette& p, const Pose& q) {
    if (q.act == Act::Damage || q.act == Act::Death) return false;
    const Ramp gel = ramp(p, {"blue0", "blue1", "cyan0", "cyan1", "cyan2", "cyan3"});
    const bool attack = q.act == Act::Attack, move = q.act == Act::Move;
    double stretch = move ? std::sin(q.phase()) * 0.12 : std::sin(q.phase()) * 0.04;
    double spikes = 0;
    if (attack) {
      const double u = q.u;
      // Rears up to 0.35 by u 0.45, drops to -0.45 by 0.55, then recovers in a straight line to 0
      // at 1. The pieces meet at their ends, so the motion has no jumps.
      stretch = u < 0.45 ? 0.35 * std::sin(u / 0.45 * kSeaPi * 0.5) : u < 0.55 ? 0.35 - (u - 0.45) * 8 : -0.45 + (u - 0.55) * 1.0;
      stretch = std::clamp(stretch, -0.45, 0.4);
      spikes = u > 0.5 && u < 0.9 ? std::sin((u - 0.5) / 0.4 * kSeaPi) : 0;
    }
    // Height and width change in opposite senses. Rearing fully gives radii of about 19 by 40.5,
    // and the slam about 30.5 by 16.5, which still fits the 64-pixel width.
    const double rx = 24 * (1 - stretch * 0.6), ry = 30 * (1 + stretch);
    // Deriving the centre from ry pins the bottom to row 90, so the slime grows upward from the
    // ground.
    const double cx = 32, cy = 90 - ry;
    shadeBall(c, cx, cy, rx, ry, gel, 0.05, 31, 0.15);
    // Flattens the round underside into a base resting on the floor. Its width follows rx, so it
    // spreads with the slam.
    fillRect(c, seaI(cx - rx + 2), 89, seaI(rx * 2 - 4), 2, gel[1]);
    // Icicles and bubbles inside.
    for (int s = -1; s <= 1; s += 2)
      for (int k = 0; k < 3; ++k)
        shadedPolygon(c, {{cx + s * (rx - 3 - k * 5), cy + 4 + k * 3}, {cx + s * (rx - 1 - k * 5), cy + 4 + k * 3}, {cx + s * (rx - 2 - k * 5), cy + 10 + k * 3}}, ramp(p, {"cyan2", "cyan3", "white"}));
    c.set(seaI(cx - 8), seaI(cy + 10), p["cyan3"]);
    c.set(seaI(cx - 4), seaI(cy + 16), p["cyan3"]);
    fillEllipse(c, cx - rx * 0.45, cy - ry * 0.45, 3, 4, p["white"]);
    // The face.
    const double fy = cy - ry * 0.15;
    for (int s = -1; s <= 1; s += 2) {
      // The pair of eyes is centred 4 pixels right of the middle, so the slime looks the way it
      // faces.
      fillEllipse(c, cx + 4 + s * 6, fy, 3, 4, p["ink"]);
      c.set(seaI(cx + 3 + s * 6), seaI(fy - 2), p["white"]);
    }
    fillEllipse(c, cx + 4, fy + 9, 6, attack ? 4 : 2, p["blue0"]);
    // Sits 3 pixels below the top of the body so that it looks pressed into the gel. It rides from
    // about row 12 when rearing to row 60 at the slam.
    crown(c, p, cx, cy - ry + 3, 18);
    if (spikes > 0) {
      for (int s = -1; s <= 1; s += 2)
        for (int k = 0; k < 2; ++k) {
          const double bx = cx + s * (rx + 3 + k * 5), hgt = spikes * (12 - k * 4);
          shadedPolygon(c, {{bx - 2, 91}, {bx, 91 - hgt}, {bx + 2, 91}}, ramp(p, {"cyan1", "cyan3", "white"}), 0.1);
        }
    }
    return true;
  };
  drawCreatureSheet(ctx, 64, 96,
                    {crow("idle", "", 0, 8, 114, Act::Idle), crow("move", "", 1, 8, 96, Act::Move),
                     crow("attack", "", 3, 16, 90, Act::Attack), crow("damage", "", 4, 8, 98, Act::Damage),
                     crow("death", "", 6, 9, 104, Act::Death)},
                    CreatureStyle{.boss = true, .aura = "cyan3", .shadowRx = 22, .feetY = 91}, draw);
}

}  // namespace

// The creature functions are local to this source, so this table is how code elsewhere reaches
// them. Being const at namespace scope, it has internal linkage unless an extern declaration comes
// before it.
const EnemySheetFn kSeaEnemySheets[] = {
    {"fishfolk-whipe", fishfolkWhipe},         {"fishfolk-inkbender", fishfolkInkbender},
    {"fishfolk-brute", fishfolkBrute},         {"fishfolk-archpriest", fishfolkArchpriest},
    {"fishfolk-pugilist", fishfolkPugilist},   {"sea-horror", seaHorror},
    {"sea-gramlin", seaGramlin},               {"elemental", elemental},
    {"fishfolk-horror", fishfolkHorror},       {"frost-wisp", frostWisp},
    {"arctic-whisper", arcticWhisper},         {"frozy-cube", frozyCube},
    {"frosty-slime", frostySlime},
};
// Taken from the array itself, so adding or removing a creature above needs no change here.
const int kSeaEnemySheetCount = static_cast<int>(std::size(kSeaEnemySheets));

}  // namespace qwib::spritebuild
