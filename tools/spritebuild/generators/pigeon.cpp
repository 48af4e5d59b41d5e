// The pigeon's sheet: each frame is the body with a head, legs and (in flight) a wing placed for
// the pose, then outlined as one silhouette.
#include <cmath>
#include <string>

#include "game/base/player_anim.h"
#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

// The near wing opened toward `tip`: a fan from the shoulder (its base runs along the back from
// a to b) with light coverts, the two dark bars across the secondaries and darker primaries at
// the tip, scalloped along the trailing edge and outlined on its own so that it reads over the body.
Image openWing(const GenContext& ctx, double tx, double ty) {
  const double ax = 9, ay = 9, bx = 16, by = 7;
  const Rgba c0 = ctx.colour("pigeon0"), c1 = ctx.colour("pigeon1"), c2 = ctx.colour("pigeon2"),
             c3 = ctx.colour("pigeon3"), c4 = ctx.colour("pigeon4"), c5 = ctx.colour("pigeon5");
  const double mx = (ax + bx) / 2, my = (ay + by) / 2;
  const double dx = tx - mx, dy = ty - my, len = std::hypot(dx, dy);
  const double nx = -dy / len, ny = dx / len;  // across the wing
  // Which way across is the leading edge (toward b).
  const double lead = ((bx - mx) * nx + (by - my) * ny) > 0 ? 1 : -1;
  Image mask(32, 32);
  const Rgba on{255, 255, 255, 255};
  fillPolygon(mask,
              {{ax, ay},
               {ax + (tx - ax) * 0.55 - lead * nx * 1.8, ay + (ty - ay) * 0.55 - lead * ny * 1.8},
               {tx, ty},
               {bx + (tx - bx) * 0.45 + lead * nx * 2.5, by + (ty - by) * 0.45 + lead * ny * 2.5},
               {bx, by}},
              on);
  Image wing(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (mask.at(x, y).transparent()) continue;
      const double px = x + 0.5 - mx, py = y + 0.5 - my;
      const double s = (px * dx + py * dy) / (len * len);  // base 0 .. tip 1
      const double across = (px * nx + py * ny) * lead;    // trailing < 0 < leading
      Rgba c;
      if (s < 0.25)
        c = across > 2 ? c5 : c4;
      else if (s < 0.6) {
        c = across > 1.4 ? c4 : c3;
        if ((std::abs(s - 0.36) < 0.06 || std::abs(s - 0.52) < 0.06) && across < 1.4) c = c0;
      } else {
        c = s > 0.86 ? c1 : c2;
        if (across > 1) c = c3;
      }
      // Feather tips along the trailing edge.
      const bool edge = mask.at(x - 1, y).transparent() || mask.at(x + 1, y).transparent() ||
                        mask.at(x, y - 1).transparent() || mask.at(x, y + 1).transparent();
      if (edge && across < 0 && s > 0.2) c = ((x + y) % 3 == 0) ? c0 : c1;
      wing.set(x, y, c);
    }
  }
  outline(wing, ctx.colour("ink"));
  return wing;
}

struct Pose {
  int bodyDy;
  const char* head;
  int headDx, headDy;
  const char* legs;
  int legsDx;
  bool wing;  // open, toward the tip below; else folded
  int tipX, tipY;
};

Image compose(const GenContext& ctx, const Pose& pose) {
  Image frame(32, 32);
  frame.draw(ctx.part(std::string("pigeon_") + pose.legs), 11 + pose.legsDx, 12);
  frame.draw(ctx.part("pigeon_body"), 4, 5 + pose.bodyDy);
  frame.draw(ctx.part(std::string("pigeon_") + pose.head), 19 + pose.headDx, 2 + pose.bodyDy + pose.headDy);
  outline(frame, ctx.colour("ink"));
  if (pose.wing) frame.draw(openWing(ctx, pose.tipX, pose.tipY + pose.bodyDy), 0, pose.bodyDy);
  return frame;
}

}  // namespace

void generatePigeon(GenContext& ctx) {
  // Rows: idle (breathing, a blink), movement (the pigeon's head bob over alternating steps),
  // peck (head down to the ground and back), flight (a wing beat with the legs tucked).
  const Pose rows[4][4] = {
      {{0, "head", 0, 0, "legs_stand", 0, false, 0, 0},
       {1, "head", 0, 0, "legs_stand", 0, false, 0, 0},
       {0, "head", 0, 0, "legs_stand", 0, false, 0, 0},
       {0, "head_blink", 0, 0, "legs_stand", 0, false, 0, 0}},
      {{0, "head", 1, 0, "legs_a", 0, false, 0, 0},
       {-1, "head", 1, 0, "legs_stand", 0, false, 0, 0},
       {0, "head", 0, 0, "legs_b", 1, false, 0, 0},
       {-1, "head", 1, 0, "legs_stand", 0, false, 0, 0}},
      {{0, "head", 1, 2, "legs_stand", 0, false, 0, 0},
       {1, "head_down", 1, 1, "legs_stand", 0, false, 0, 0},
       {1, "head_down", 1, 2, "legs_stand", 0, false, 0, 0},
       {0, "head", 1, 1, "legs_stand", 0, false, 0, 0}},
      {{-1, "head", 1, 0, "legs_tucked", 0, true, 7, 1},
       {-1, "head", 1, 0, "legs_tucked", 0, true, 2, 5},
       {0, "head", 1, 0, "legs_tucked", 0, true, 7, 18},
       {-1, "head", 1, 0, "legs_tucked", 0, true, 2, 5}},
  };
  for (PlayerAnim anim : kPlayerAnims) {
    const int r = playerAnimRow(anim);
    Image strip(128, 32);
    for (int f = 0; f < 4; ++f) strip.draw(compose(ctx, rows[r][f]), f * 32, 0);
    ctx.addTile(std::string(playerAnimName(anim)), 0, r * 32, strip, 4, 100, std::string(playerAnimLayer(anim)));
  }
}

}  // namespace qwib::spritebuild
