#pragma once
// Building blocks of the expedition's creatures: shaded capsules and blobs, a walking biped rig,
// faces, and the sheet layout every enemy shares. A creature is one drawing function of a pose;
// the kit lays its animation rows out on the sheet, outlines each frame as one silhouette, gives
// bosses their heavier outline and aura, and derives the hurt, death and respawn frames from the
// idle pose when the drawing leaves them to it.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/spritebuild/generator.h"
#include "tools/spritebuild/generators/props_kit.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

inline constexpr double kCreaturePi = 3.14159265358979323846;

// What a row of frames shows.
enum class Act { Idle, Move, Attack, Special, Damage, Death, Respawn, Hide };

struct Pose {
  Act act = Act::Idle;
  int frame = 0;
  int frames = 1;
  double t = 0;            // frame / frames: a loop's phase in [0, 1)
  double u = 0;            // frame / (frames - 1): a one-shot's progress in [0, 1]
  std::string tag;         // the row's name ("taunt", "heal", "rangeEffect" ...), for Special rows
  double phase() const { return t * 2 * kCreaturePi; }
};

// One animation row: the tile's name, the atlas layer (its note), where it starts, how many frames.
struct CreatureRow {
  std::string name;
  std::string layer;
  int row = 0;
  int column = 0;
  int frames = 1;
  int ms = 100;
  Act act = Act::Idle;
  std::string tag;
  bool effect = false;  // a projectile or spell: a plain outline, no aura and no shadow
};

struct CreatureStyle {
  bool boss = false;
  std::string aura = "purple3";  // a boss's aura colour
  bool flying = false;           // its shadow lies apart from its feet
  double shadowRx = 0;           // 0: none
  double shadowY = 0;            // the shadow's row in the cell (0: the cell's feet row)
  double feetY = 0;              // the cell row the creature stands on (death frames settle there)
  double centreX = 0;            // 0: the cell's middle
};

// Draws one frame into `cell` (transparent, the cell's size), unoutlined. The drawing handles
// every act of its rows; returning false for Damage, Death, Respawn or Hide lets the kit derive
// that frame from the idle pose.
using CreatureDraw = std::function<bool(Image& cell, const Palette& p, const Pose& pose)>;

// Draws every row onto the sheet at its cell and lists each row as a tile.
void drawCreatureSheet(GenContext& ctx, int cellW, int cellH, const std::vector<CreatureRow>& rows,
                       const CreatureStyle& style, const CreatureDraw& draw);

// A one-row helper: name, layer, row, frames, ms, act (column 0).
CreatureRow crow(const std::string& name, const std::string& layer, int row, int frames, int ms, Act act,
                 const std::string& tag = "");
// An effect row (Special, its tag): column, frames and ms as crow's.
CreatureRow erow(const std::string& name, const std::string& layer, int row, int column, int frames, int ms,
                 const std::string& tag);

// A copy scaled about (cx, cy) by sx, sy and sheared sideways by `shear` pixels per pixel above cy;
// `angle` (radians) turns it about the same point. Nearest pixel, so the palette stays exact.
Image transformAbout(const Image& src, double cx, double cy, double sx, double sy, double shear = 0, double angle = 0);

// Shapes lit from the upper left.
// A tapered capsule from (ax, ay) radius ra to (bx, by) radius rb.
void capsule(Image& img, double ax, double ay, double bx, double by, double ra, double rb, const Ramp& r,
             double bias = 0);
// A filled polygon shaded by a vertical gradient from top (light) to bottom (dark).
void shadedPolygon(Image& img, const std::vector<std::pair<double, double>>& pts, const Ramp& r, double bias = 0);
// Two eyes or one: a dark socket and a bright pupil glint.
void eye(Image& img, double x, double y, Rgba white, Rgba pupil, int size = 1);
// A blade or stick: a line of width w (1 or 2) with a light edge.
void stick(Image& img, double ax, double ay, double bx, double by, Rgba c, Rgba edge, int w = 1);

// The walking biped: hips, torso, head and arms placed from a few numbers; the drawing adds the
// head, clothes and weapon at the joints it answers.
struct Biped {
  double cx = 16, feetY = 29;
  double legLen = 7, torsoH = 8, torsoW = 4.5, headR = 4;
  double armLen = 7;
  double lean = 0;       // the top's shift forward (pixels)
  double bob = 0;        // up is negative
  double walk = -1;      // the walk phase in radians, < 0 standing
  double stride = 2.5;
  double frontArm = 0.3;  // angles from straight down, + forward (radians)
  double backArm = -0.2;
  double frontElbow = 0;  // the forearm's extra bend
  bool robe = false;      // a skirt from the waist down instead of legs
  double robeW = 6;
  Ramp skin, body, legs, arms;
};
struct BipedJoints {
  double hipX, hipY, neckX, neckY, headX, headY;
  double shoulderX, shoulderY;
  double handFX, handFY, handBX, handBY;
};
// Draws legs (or robe), torso and the back arm; the front arm is drawn by bipedFrontArm after the
// head, so a held weapon can lie between.
BipedJoints bipedBody(Image& img, const Biped& b);
void bipedFrontArm(Image& img, const Biped& b, BipedJoints& j);

// The usual arm swing of a melee attack at progress u: wind back, strike, recover. Answers the
// front arm's angle.
double strikeAngle(double u, double back = -1.6, double forward = 1.4);
// A slash arc of light pixels around (cx, cy) from angle a0 to a1 (radians, 0 right, + down).
void slashArc(Image& img, double cx, double cy, double r, double a0, double a1, Rgba c, Rgba edge);
// A small crown on a head at (x, y) (its base), w wide.
void crown(Image& img, const Palette& p, double x, double y, double w);
// Horns from (x, y), curling up and back, length len, side -1 back / +1 front.
void horn(Image& img, double x, double y, double len, double side, const Ramp& r);

}  // namespace qwib::spritebuild
