// sprites/fish-market-penguin.png: the fish market's penguins, 32-pixel cells, one animation a row
// (idle 12, idle2 7, attack 4, move 6, run 3, death 4, damage 4), facing right, feet on row 30.
#include <algorithm>
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

constexpr int kPenguinCell = 32;
constexpr double kFeetX = 16, kFeetY = 30;

// One frame's pose. Angles in radians; lean tips the body forward about the feet.
struct PenguinPose {
  double lean = 0;
  double lift = 0;     // the whole bird off the ground (a hop)
  double squash = 1;   // body height factor (breathing, landing)
  double flipper = 0;  // 0 hangs along the side; larger raises it backwards and out
  double footStep = 0; // -1..1: the front foot ahead or behind
  bool blink = false;
  bool beakOpen = false;
  bool wideEye = false;
  bool deadEye = false;
  double headNod = 0;  // pixels the head dips forward
  double shiftX = 0;   // the whole bird moved along the ground (a fall keeps inside its cell)
};

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

// Light from the upper left over an ellipse: 0 (dark) .. 1 (lit).
double litIn(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return std::clamp(0.55 - 0.45 * dx - 0.45 * dy, 0.0, 1.0);
}

Image drawPenguin(const Palette& p, const PenguinPose& pose) {
  Image img(kPenguinCell, kPenguinCell);
  const Ramp back = ramp(p, {"ink", "ink_soft", "stone0", "stone1"});
  const Ramp belly = ramp(p, {"stone3", "stone4", "stone5", "white"});
  const Ramp beak = ramp(p, {"orange0", "orange1", "orange3"});
  const Rgba cheek = p["yellow1"], cheekLit = p["yellow2"];
  groundShadow(img, kFeetX + pose.shiftX, kFeetY + 0.5, 8 - pose.lift * 0.8, 1.8, p["shadow"]);
  // Feet stay on the ground (or under the hopping bird), unrotated.
  for (int side = 0; side < 2; ++side) {
    const double fx = kFeetX + pose.shiftX + (side ? 2.5 : -2.0) + (side ? pose.footStep : -pose.footStep) * 1.5;
    const double fy = kFeetY - 0.5 - pose.lift - (side ? 0 : 0.4);
    fillEllipse(img, fx + 1, fy, 2.6, 1.2, side ? beak[1] : beak[0]);
  }
  const double c = std::cos(pose.lean), s = std::sin(pose.lean);
  const double pivotX = -0.5, pivotY = -14;
  const double flipLen = 8.5, flipW = 2.2;
  const double fdx = -std::sin(pose.flipper), fdy = std::cos(pose.flipper);
  for (int py = 0; py < kPenguinCell; ++py) {
    for (int px = 0; px < kPenguinCell; ++px) {
      const double dx = px + 0.5 - kFeetX - pose.shiftX, dy = py + 0.5 - (kFeetY - 1 - pose.lift);
      // Into the bird's own frame: upright, feet at the origin, y up negative.
      const double bx = dx * c + dy * s, by = (-dx * s + dy * c) / pose.squash;
      const double headX = 1.5 + pose.headNod, headY = -19.5;
      Rgba col{};
      bool any = false;
      auto put = [&](Rgba v) {
        col = v;
        any = true;
      };
      // Body and head.
      if (inEllipse(bx, by, 0, -9.5, 7.2, 10)) put(rampAt(back, litIn(bx, by, 0, -9.5, 7.2, 10), px, py, 0.3));
      if (inEllipse(bx, by, headX, headY, 5.4, 5)) put(rampAt(back, litIn(bx, by, headX, headY, 5.4, 5), px, py, 0.3));
      // The white front: belly and the face patch around the eye.
      if (inEllipse(bx, by, 2.6, -8.5, 4.6, 8.2) && bx > -1)
        put(rampAt(belly, litIn(bx, by, 2.6, -8.5, 4.6, 8.2) * 0.8 + 0.25, px, py, 0.3));
      if (inEllipse(bx, by, headX + 2.6, headY + 0.6, 2.2, 2.4)) put(belly[3]);
      // A yellow blaze at the throat.
      if (inEllipse(bx, by, headX + 2.2, headY + 5.2, 1.8, 1.4)) put(by < headY + 5 ? cheekLit : cheek);
      // The flipper on the near side, from the shoulder.
      {
        const double qx = bx - pivotX, qy = by - pivotY;
        const double u = qx * fdx + qy * fdy, v = -qx * fdy + qy * fdx;
        if (u > -1 && u < flipLen && std::abs(v) < flipW * (1 - std::max(0.0, u) / (flipLen + 2)))
          put(v < -flipW * 0.35 ? back[3] : back[2]);
      }
      // The eye.
      const double ex = headX + 2.8, ey = headY - 0.2;
      if (pose.deadEye) {
        if ((std::abs(bx - ex) < 1.1 && std::abs(by - ey) < 1.1) &&
            (std::abs((bx - ex) - (by - ey)) < 0.6 || std::abs((bx - ex) + (by - ey)) < 0.6))
          put(p["ink"]);
      } else if (pose.blink) {
        if (std::abs(bx - ex) < 1.1 && std::abs(by - ey - 0.3) < 0.5) put(p["ink"]);
      } else if (pose.wideEye) {
        if (inEllipse(bx, by, ex, ey, 1.3, 1.3)) put(p["ink"]);
        if (inEllipse(bx, by, ex - 0.5, ey - 0.5, 0.45, 0.45)) put(p["white"]);
      } else if (std::abs(bx - ex) < 0.6 && std::abs(by - ey) < 0.8) {
        put(p["ink"]);
      }
      // The beak: a short orange wedge, its lower half dropped when open.
      {
        const double tx = bx - (headX + 4.6), ty = by - (headY + 0.9);
        const double open = pose.beakOpen ? 1.3 : 0;
        if (tx >= 0 && tx < 4.2) {
          const double half = 1.3 * (1 - tx / 4.4);
          if (ty > -half - 0.3 && ty <= 0.1) put(beak[2]);
          if (ty > 0.1 + open && ty < half + 0.3 + open) put(beak[1]);
          if (pose.beakOpen && ty > 0.1 && ty <= 0.1 + open && tx < 2.5) put(p["red1"]);
        }
      }
      if (any) img.set(px, py, col);
    }
  }
  outline(img, p["ink"]);
  return img;
}

}  // namespace

void generateFishMarketPenguin(GenContext& ctx) {
  const Palette& p = ctx.palette();
  struct Row {
    const char* name;
    int frames;
    int ms;
  };
  constexpr Row kRows[] = {{"penguin_idle", 12, 160}, {"penguin_idle2", 7, 150}, {"penguin_attack", 4, 110},
                           {"penguin_move", 6, 120},  {"penguin_run", 3, 80},    {"penguin_death", 4, 150},
                           {"penguin_damage", 4, 120}};
  const double tau = 6.283185307;
  for (int row = 0; row < 7; ++row) {
    const Row& r = kRows[row];
    Image strip(kPenguinCell * r.frames, kPenguinCell);
    for (int f = 0; f < r.frames; ++f) {
      const double t = double(f) / r.frames;
      PenguinPose pose;
      switch (row) {
        case 0:  // breathing, a blink, the flipper twitching
          pose.squash = 1 + 0.035 * std::sin(t * tau);
          pose.flipper = 0.12 + 0.08 * std::sin(t * tau * 2);
          pose.blink = f == 8;
          break;
        case 1:  // a look about and a flap of both flippers
          pose.headNod = f < 3 ? -0.8 * f : f < 5 ? -1.6 : -0.8 * (7 - f) + 0.2;
          pose.flipper = f == 3 || f == 4 ? 1.2 : f == 2 || f == 5 ? 0.6 : 0.12;
          pose.lean = -0.05 * std::sin(t * tau);
          pose.blink = f == 6;
          break;
        case 2:  // a lunge with an open beak and the flipper slapping forward
          pose.lean = f == 0 ? -0.12 : f == 1 ? 0.32 : f == 2 ? 0.38 : 0.12;
          pose.beakOpen = f == 1 || f == 2;
          pose.flipper = f == 0 ? 1.6 : f == 1 ? -0.5 : f == 2 ? -0.7 : 0.2;
          pose.headNod = f == 2 ? 1 : 0;
          break;
        case 3:  // the waddle: rock from foot to foot
          pose.lean = 0.1 * std::sin(t * tau) + 0.04;
          pose.footStep = std::sin(t * tau);
          pose.lift = std::abs(std::sin(t * tau)) * 0.8;
          pose.flipper = 0.35 + 0.15 * std::cos(t * tau);
          break;
        case 4:  // running: leaning in, flippers back
          pose.lean = 0.3 + 0.05 * std::sin(t * tau);
          pose.footStep = f == 0 ? 1 : f == 1 ? -1 : 0;
          pose.lift = f == 2 ? 1.5 : 0.5;
          pose.flipper = 1.1 + 0.2 * std::sin(t * tau);
          break;
        case 5:  // toppling over onto the back
          pose.lean = -0.38 * f - (f == 3 ? 0.1 : 0);
          pose.shiftX = f * 2.7;
          pose.lift = f == 3 ? 1.5 : 0;
          pose.flipper = 0.6 + 0.4 * f;
          pose.squash = f == 3 ? 0.92 : 1;
          pose.deadEye = f >= 2;
          pose.blink = f == 1;
          break;
        default:  // startled: a hop with the flippers flung up and the eye wide
          pose.lift = f == 1 ? 3 : f == 2 ? 4 : f == 3 ? 1 : 0;
          pose.squash = f == 0 ? 0.9 : f == 3 ? 0.95 : 1.04;
          pose.lean = -0.14;
          pose.flipper = f == 0 ? 0.8 : 2.1 - 0.3 * (f - 1);
          pose.wideEye = true;
          pose.beakOpen = f == 1 || f == 2;
          break;
      }
      strip.draw(drawPenguin(p, pose), f * kPenguinCell, 0);
    }
    ctx.addTile(r.name, 0, row * kPenguinCell, strip, r.frames, r.ms);
  }
}

}  // namespace qwib::spritebuild
