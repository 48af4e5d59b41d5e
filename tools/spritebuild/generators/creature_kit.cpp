/*
 * Builds creature sheets row by row from a caller's draw callback and supplies shading and
 * body-part helpers for such drawings. drawCreatureSheet first draws one idle picture, then asks
 * the callback for each frame; where it declines a damage, death, respawn or hide frame, the frame
 * is derived from that idle picture. Outline, boss aura and ground shadow are added afterwards,
 * and each finished strip goes to the context. Among the helpers, bipedBody must run before
 * bipedFrontArm, because the joints it returns are where the front arm starts.
 */
#include "tools/spritebuild/generators/creature_kit.h"

#include <algorithm>
#include <cmath>

namespace qwib::spritebuild {

namespace {

double lerpKit(double a, double b, double t) { return a + (b - a) * t; }

// Knock-back of the hurt frames, in pixels toward the back.
constexpr int kHurtKnock[] = {2, 3, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

Image shifted(const Image& src, int dx, int dy) {
  Image out(src.width(), src.height());
  out.draw(src, dx, dy);
  return out;
}

// Recolours by brightness, so the shading survives the change of hue. The gain of 1.25 makes a
// luminance of 0.8 or more reach the end of the ramp.
Rgba luminanceTo(const Ramp& r, Rgba c, int x, int y) {
  const double lum = (0.3 * c.r + 0.59 * c.g + 0.11 * c.b) / 255.0;
  return rampAt(r, std::clamp(lum * 1.25, 0.0, 1.0), x, y, 0.2);
}

// The frame a kit-derived hurt pose shows: knocked back, flashing white then red.
Image hurtFrame(const Image& idleRaw, const Palette& p, const Pose& pose) {
  // The knock is subtracted because the creature faces right and its back is to the left. Frames
  // past the table's end reuse the last entry, 0, so a long row ends at the resting place.
  Image img = shifted(idleRaw, -kHurtKnock[std::min(pose.frame, 15)], pose.frame == 1 ? -1 : 0);
  const Rgba white = p["white"];
  const Ramp red = ramp(p, {"red0", "red1", "red2", "red3", "red4", "pink2"});
  if (pose.frame == 0) {
    // Very dark pixels, with channels adding up to less than 120, turn to stone instead of white,
    // so eyes and other dark details still show in the flash.
    mapPixels(img, [&](int x, int y, Rgba c) { return (c.r + c.g + c.b) < 120 ? p["stone4"] : white; });
  } else if (pose.frame == 1) {
    mapPixels(img, [&](int x, int y, Rgba c) { return luminanceTo(red, c, x, y); });
  }
  return img;
}

// The second pass runs around the line left by the first, which makes the boss's edge two pixels
// thick.
void bossOutline(Image& img, const Palette& p) {
  outline(img, p["ink"]);
  outline(img, p["ink"]);
}

void auraRing(Image& img, Rgba colour, int frame) {
  // The search reads this copy, since motes set in img would otherwise count as body and let the
  // ring spread outward during the scan.
  const Image src = img;
  for (int y = 1; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (!src.at(x, y).transparent()) continue;
      bool near = false;
      for (int dy = -3; dy <= 3 && !near; ++dy) {
        for (int dx = -3; dx <= 3 && !near; ++dx) {
          if (dx * dx + dy * dy <= 9 && !src.at(x + dx, y + dy).transparent()) near = true;
        }
      }
      if (!near) continue;
      // Sparse motes that climb with the frame.
      if (((x * 3 + (y + frame * 2) * 5) % 11) == 0) img.set(x, y, colour);
    }
  }
}

// Death: a flash, then the body sinks and crumbles from the top into motes and a little dust.
// A flyer first drops from its feet row to the ground row.
Image deathFrame(const Image& idleDone, const Palette& p, const Pose& pose, double cx, double feetY, double groundY) {
  const double u = pose.u;
  // The fall ends at u = 0.625, ahead of the crumbling. A creature already on the ground has
  // groundY equal to feetY and gets a drop of 0.
  const int drop = static_cast<int>(std::lround((groundY - feetY) * std::min(1.0, u * 1.6)));
  // The feet move with the drop, so the squash, the crumbling height and the dust below are all
  // measured from the landing place.
  feetY += drop;
  // Pivoting on the feet keeps them in place while the body ends 1.25 times as wide and 0.4 times
  // as high, leaning to the right.
  Image img = transformAbout(shifted(idleDone, 0, drop), cx, feetY, 1 + 0.25 * u, 1 - 0.6 * u, 0.35 * u);
  if (pose.frame == 0) {
    // The idle picture already has its outline, and leaving ink pixels alone keeps that line
    // around the white shape.
    mapPixels(img, [&](int, int, Rgba c) { return c == p["ink"] ? c : p["white"]; });
    return img;
  }
  // Measured after the squash, since the top has moved by then. An empty picture gives the image
  // height, and the lower limit of 1 on h then prevents a division by zero.
  const int top = [&] {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (!img.at(x, y).transparent()) return y;
    return img.height();
  }();
  const double h = std::max(1.0, feetY - top);
  Image out(img.width(), img.height());
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const Rgba c = img.at(x, y);
      if (c.transparent()) continue;
      const double fromTop = (y - top) / h;  // 0 at the top
      // A pixel stays while this is positive. At u = 0 the whole body passes; at u = 1 the sum is
      // fromTop + 0.35 * bayer - 1.1, so even at the feet a pixel needs a bayer value above about
      // 0.29. The dither makes the crumbling edge ragged.
      const double keep = fromTop + 0.35 * bayer4(x, y) - u * 1.25 + 0.15;
      if (keep > 0) out.set(x, y, c);
      else if (hash01(x, y, pose.frame) < 0.12) {
        // A mote rising from the crumbled part.
        out.set(x + static_cast<int>(hash01(x, y, 3) * 3 - 1), y - static_cast<int>(2 + 6 * u), p["cream"]);
      }
    }
  }
  if (u > 0.55) {
    // The dust left where it fell.
    const Ramp dust = ramp(p, {"stone2", "stone3", "stone4"});
    const double w = 3 + 5 * (u - 0.55) / 0.45;
    // The dust has its own image so that its outline does not also run around the loose motes and
    // the remains in out.
    Image puff(out.width(), out.height());
    shadeBall(puff, cx - w * 0.6, feetY - 1.5, w * 0.6, 2, dust);
    shadeBall(puff, cx + w * 0.5, feetY - 1.2, w * 0.5, 1.8, dust);
    outline(puff, p["ink"]);
    out.draw(puff, 0, 0);
  }
  return out;
}

// Respawn: the body rises out of the ground from the feet up in a ring of dust.
Image respawnFrame(const Image& idleDone, const Palette& p, const Pose& pose, double cx, double feetY, bool sink) {
  // Sinking is the same animation with the clock reversed, which is how Hide rows reuse it.
  const double u = sink ? 1 - pose.u : pose.u;
  int top = idleDone.height();
  for (int y = 0; y < idleDone.height() && top == idleDone.height(); ++y)
    for (int x = 0; x < idleDone.width(); ++x)
      if (!idleDone.at(x, y).transparent()) {
        top = y;
        break;
      }
  const double h = std::max(1.0, feetY - top + 1);
  // At u = 0 the body is a full height down and at u = 1 it stands in place. With feetY 29 and top
  // 10, h is 20, so at u = 0.25 the drop is 15 and the head shows at row 25.
  const int drop = static_cast<int>(std::lround(h * (1 - u)));
  Image out(idleDone.width(), idleDone.height());
  for (int y = 0; y < idleDone.height(); ++y) {
    for (int x = 0; x < idleDone.width(); ++x) {
      const Rgba c = idleDone.at(x, y);
      // Cuts off what is still below the ground. The extra row leaves room for the outline under
      // the feet.
      if (c.transparent() || y + drop > feetY + 1) continue;
      out.set(x, y + drop, c);
    }
  }
  // Without dust near u = 1, the raised body matches the plain idle picture. The puff is widest,
  // 10, halfway through and 6 at either end.
  if (u < 0.95) {
    const Ramp dust = ramp(p, {"dirt0", "dirt1", "dirt2", "dirt3"});
    const double w = 6 + 4 * std::sin(u * kCreaturePi);
    Image puff(out.width(), out.height());
    shadeBall(puff, cx - w * 0.5, feetY, w * 0.55, 2, dust);
    shadeBall(puff, cx + w * 0.5, feetY, w * 0.55, 2, dust);
    outline(puff, p["ink"]);
    out.draw(puff, 0, 0);
  }
  return out;
}

}  // namespace

// Works backward from each target pixel to its source, so enlarging leaves no holes. sx and sy are
// divisors and must not be 0. With y pointing down, a positive angle turns clockwise, and a
// positive shear leans the part above the pivot to the right.
Image transformAbout(const Image& src, double cx, double cy, double sx, double sy, double shear, double angle) {
  Image out(src.width(), src.height());
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      // Undo the turn, then the shear and the scale.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double ux = dx * ca + dy * sa, uy = -dx * sa + dy * ca;
      const double ry = uy / sy;
      const double rx = (ux + shear * uy) / sx;
      // Floor is needed because a plain cast rounds toward zero and would fold coordinates between
      // -1 and 0 onto the first row or column.
      const Rgba c = src.at(static_cast<int>(std::floor(cx + rx)), static_cast<int>(std::floor(cy + ry)));
      if (!c.transparent()) out.set(x, y, c);
    }
  }
  return out;
}

CreatureRow crow(const std::string& name, const std::string& layer, int row, int frames, int ms, Act act,
                 const std::string& tag) {
  return {name, layer, row, 0, frames, ms, act, tag, false};
}

// Effect rows may start at a later column. Their flag keeps them free of the ground shadow and the
// boss's aura, and Act::Special keeps them out of the frames derived from idle.
CreatureRow erow(const std::string& name, const std::string& layer, int row, int column, int frames, int ms,
                 const std::string& tag) {
  return {name, layer, row, column, frames, ms, Act::Special, tag, true};
}

void drawCreatureSheet(GenContext& ctx, int cellW, int cellH, const std::vector<CreatureRow>& rows,
                       const CreatureStyle& style, const CreatureDraw& draw) {
  const Palette& p = ctx.palette();
  // Zero or less in the style means unset: the centre falls back to the middle of the cell and the
  // feet to three rows above its height, row 29 in a 32-pixel cell.
  const double cx = style.centreX > 0 ? style.centreX : cellW / 2.0;
  const double feetY = style.feetY > 0 ? style.feetY : cellH - 3;
  auto finish = [&](Image& img, int frame, bool aura) {
    if (style.boss && aura) bossOutline(img, p);
    else outline(img, p["ink"]);
    if (style.boss && aura) auraRing(img, p[style.aura], frame);
  };
  Image idleRaw(cellW, cellH);
  // The callback must be able to draw a default Pose, since this picture is the source of the
  // derived frames; its return value is not looked at here.
  draw(idleRaw, p, Pose{});
  Image idleDone = idleRaw;
  // Finished without the aura, so motes do not get baked in and then squashed or buried with the
  // body.
  finish(idleDone, 0, false);

  for (const CreatureRow& row : rows) {
    Image strip(cellW * row.frames, cellH);
    for (int f = 0; f < row.frames; ++f) {
      Pose pose;
      pose.act = row.act;
      pose.frame = f;
      pose.frames = row.frames;
      pose.t = static_cast<double>(f) / row.frames;
      // t stops short of 1 so a loop does not show its first frame twice, while u reaches 1 on the
      // last frame for actions that end. Four frames give t 0, 0.25, 0.5, 0.75 and u 0, 1/3, 2/3,
      // 1. A single frame counts as the end.
      pose.u = row.frames > 1 ? static_cast<double>(f) / (row.frames - 1) : 1.0;
      pose.tag = row.tag;
      Image cell(cellW, cellH);
      const bool drawn = draw(cell, p, pose);
      if (!drawn && row.act == Act::Damage) {
        // Starts from the picture without outline, because the recolouring would otherwise change
        // the line too; the outline is added afterwards.
        cell = hurtFrame(idleRaw, p, pose);
        finish(cell, f, true);
      } else if (!drawn && row.act == Act::Death) {
        // A flyer's fall ends one row above its shadow. Neither this frame nor the respawn one
        // goes through finish, as idleDone already has its outline.
        cell = deathFrame(idleDone, p, pose, cx, feetY, style.flying && style.shadowY > 0 ? style.shadowY - 1 : feetY);
      } else if (!drawn && (row.act == Act::Respawn || row.act == Act::Hide)) {
        cell = respawnFrame(idleDone, p, pose, cx, feetY, row.act == Act::Hide);
      } else {
        finish(cell, f, !row.effect);
      }
      if (style.shadowRx > 0 && !row.effect) {
        // Comes after the outline so that the shadow gets no ink edge. In a death row it shrinks
        // to half its width by the last frame.
        const double sy = style.shadowY > 0 ? style.shadowY : feetY;
        const double shrink = row.act == Act::Death ? 1 - 0.5 * pose.u : 1;
        groundShadow(cell, cx, sy, style.shadowRx * shrink, std::max(1.5, style.shadowRx * 0.3), p["shadow"]);
      }
      // The game cuts each cell's top row: keep it empty.
      for (int x = 0; x < cellW; ++x) cell.set(x, 0, Rgba{});
      strip.draw(cell, f * cellW, 0);
    }
    ctx.addTile(row.name, row.column * cellW, row.row * cellH, strip, row.frames, row.ms, row.layer);
  }
}

// Shades a limb whose radius runs from ra to rb by treating each pixel as a point on a rounded
// surface. With both ends equal it draws a ball; the minimum on len2 keeps that case from dividing
// by zero.
void capsule(Image& img, double ax, double ay, double bx, double by, double ra, double rb, const Ramp& r,
             double bias) {
  const double minX = std::min(ax - ra, bx - rb), maxX = std::max(ax + ra, bx + rb);
  const double minY = std::min(ay - ra, by - rb), maxY = std::max(ay + ra, by + rb);
  const double vx = bx - ax, vy = by - ay, len2 = std::max(1e-6, vx * vx + vy * vy);
  for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y) {
    for (int x = static_cast<int>(std::floor(minX)); x <= static_cast<int>(std::ceil(maxX)); ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double s = std::clamp(((px - ax) * vx + (py - ay) * vy) / len2, 0.0, 1.0);
      const double rad = ra + (rb - ra) * s;
      const double dx = px - (ax + vx * s), dy = py - (ay + vy * s);
      const double d2 = (dx * dx + dy * dy) / std::max(0.25, rad * rad);
      if (d2 > 1) continue;
      const double nx = dx / std::max(0.5, rad), ny = dy / std::max(0.5, rad);
      const double nz = std::sqrt(std::max(0.0, 1 - d2));
      // The light comes from the upper left and the front. A surface facing the viewer gets 0.76
      // and one facing the light about 1, before the bias.
      const double lit = 0.5 + 0.5 * (nx * -0.55 + ny * -0.65 + nz * 0.52) + bias;
      img.set(x, y, rampAt(r, lit, x, y, 0.25));
    }
  }
}

void shadedPolygon(Image& img, const std::vector<std::pair<double, double>>& pts, const Ramp& r, double bias) {
  if (pts.size() < 3) return;
  // The polygon is filled into a mask first, so each pixel can be shaded by position and its
  // neighbours tested for the edge.
  Image mask(img.width(), img.height());
  fillPolygon(mask, pts, Rgba{255, 255, 255, 255});
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const auto& [x, y] : pts) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const double w = std::max(1.0, maxX - minX), h = std::max(1.0, maxY - minY);
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (mask.at(x, y).transparent()) continue;
      const bool edge = mask.at(x + 1, y).transparent() || mask.at(x, y + 1).transparent();
      // Light falls from 0.9 at the top left to 0.1 at the bottom right of the bounding box.
      // Pixels on a right or lower edge lose another 0.2, which suggests thickness.
      double lit = 0.9 - 0.55 * (y + 0.5 - minY) / h - 0.25 * (x + 0.5 - minX) / w + bias;
      if (edge) lit -= 0.2;
      img.set(x, y, rampAt(r, lit, x, y, 0.3));
    }
  }
}

// The pupil sits in the lower right corner, so the eye looks forward. At size 1 there is room just
// for the white; above 2 the pupil is two pixels high.
void eye(Image& img, double x, double y, Rgba white, Rgba pupil, int size) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  if (size <= 1) {
    img.set(ix, iy, white);
    return;
  }
  fillRect(img, ix, iy, size, size, white);
  img.set(ix + size - 1, iy + size - 1, pupil);
  if (size > 2) img.set(ix + size - 1, iy + size - 2, pupil);
}

void stick(Image& img, double ax, double ay, double bx, double by, Rgba c, Rgba edge, int w) {
  const int x0 = static_cast<int>(std::lround(ax)), y0 = static_cast<int>(std::lround(ay));
  const int x1 = static_cast<int>(std::lround(bx)), y1 = static_cast<int>(std::lround(by));
  drawLine(img, x0, y0, x1, y1, c);
  if (w > 1) {
    // The second line is moved across the main direction, sideways for a steep stick and down for
    // a flat one, because a shift along the stick would not widen it.
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    drawLine(img, x0 + (steep ? 1 : 0), y0 + (steep ? 0 : 1), x1 + (steep ? 1 : 0), y1 + (steep ? 0 : 1), c);
    drawLine(img, x0, y0, x1, y1, edge);
  }
}

// Places the joints upward from the feet, so bob moves the body while the feet hold the ground.
// The front hand stays at zero here until bipedFrontArm fills it in, which lets a caller draw
// things between the body and that arm.
BipedJoints bipedBody(Image& img, const Biped& b) {
  BipedJoints j{};
  j.hipX = b.cx;
  j.hipY = b.feetY - b.legLen + b.bob;
  j.neckX = j.hipX + b.lean * 0.7;
  j.neckY = j.hipY - b.torsoH;
  j.headX = j.neckX + b.lean * 0.3 + 0.5;
  j.headY = j.neckY - b.headR + 1;
  j.shoulderX = j.neckX;
  j.shoulderY = j.neckY + 1.5;
  // The back arm first, behind everything.
  j.handBX = j.shoulderX - 1 + std::sin(b.backArm) * b.armLen;
  j.handBY = j.shoulderY + std::cos(b.backArm) * b.armLen;
  const Ramp& armR = b.arms.empty() ? b.body : b.arms;
  Ramp backArmR = armR;
  // Works on a copy without the ramp's last tone, which sets the far arm back. Ramps of two tones
  // or fewer stay whole.
  if (backArmR.size() > 2) backArmR.pop_back();
  capsule(img, j.shoulderX - 1, j.shoulderY, j.handBX, j.handBY, 1.5, 1.2, backArmR, -0.15);

  const Ramp& legR = b.legs.empty() ? b.body : b.legs;
  if (!b.robe) {
    for (int side = 0; side < 2; ++side) {
      // A negative walk means standing with the feet 1.5 to either side. Otherwise the legs are
      // half a turn apart, and a foot lifts while its cosine is positive, which is when it swings
      // forward; at walk 0 one foot is 1.5 up and the other down.
      const double ph = b.walk < 0 ? 0 : b.walk + side * kCreaturePi;
      const double off = b.walk < 0 ? (side ? 1.5 : -1.5) : b.stride * std::sin(ph);
      const double lift = b.walk < 0 ? 0 : std::max(0.0, std::cos(ph)) * 1.5;
      const double fx = j.hipX + off, fy = b.feetY - lift;
      capsule(img, j.hipX + (side ? 0.5 : -0.5), j.hipY, fx, fy - 1, 1.8, 1.4, legR, side ? 0 : -0.15);
      fillRect(img, static_cast<int>(std::lround(fx - 1)), static_cast<int>(std::lround(fy - 1)), 3, 1,
               legR.front());
    }
  } else {
    const double sway = b.walk < 0 ? 0 : std::sin(b.walk) * 1.2;
    shadedPolygon(img,
                  {{j.hipX - b.torsoW * 0.9, j.hipY - 2},
                   {j.hipX + b.torsoW * 0.9, j.hipY - 2},
                   {j.hipX + b.robeW + sway, b.feetY},
                   {j.hipX - b.robeW + sway * 0.5, b.feetY}},
                  legR, 0.1);
    // The hem's folds.
    for (int k = -1; k <= 1; ++k)
      img.set(static_cast<int>(std::lround(j.hipX + k * b.robeW * 0.5 + sway)), static_cast<int>(b.feetY - 1),
              legR.front());
  }
  // Drawn last so that it covers the upper ends of the back arm and the legs.
  capsule(img, j.hipX, j.hipY - 1, j.neckX, j.neckY + 1.5, b.torsoW * 0.85, b.torsoW, b.body);
  return j;
}

// The elbow angle adds to the upper arm's angle. With frontArm 0 and a quarter turn at the elbow,
// the upper half hangs down and the lower half points forward. The hand's place is written into j
// for whatever is to be held there.
void bipedFrontArm(Image& img, const Biped& b, BipedJoints& j) {
  const Ramp& armR = b.arms.empty() ? b.body : b.arms;
  const double ex = j.shoulderX + 0.5 + std::sin(b.frontArm) * b.armLen * 0.5;
  const double ey = j.shoulderY + std::cos(b.frontArm) * b.armLen * 0.5;
  const double a2 = b.frontArm + b.frontElbow;
  j.handFX = ex + std::sin(a2) * b.armLen * 0.5;
  j.handFY = ey + std::cos(a2) * b.armLen * 0.5;
  capsule(img, j.shoulderX + 0.5, j.shoulderY, ex, ey, 1.7, 1.5, armR, 0.05);
  capsule(img, ex, ey, j.handFX, j.handFY, 1.5, 1.4, armR, 0.05);
  if (!b.skin.empty()) capsule(img, j.handFX, j.handFY, j.handFX, j.handFY, 1.4, 1.4, b.skin, 0.1);
}

// Winds up until 0.35, strikes until 0.55 and then returns to rest. Neighbouring phases share
// their end angles, so there is no jump; u = 0.45 is halfway between back and forward.
double strikeAngle(double u, double back, double forward) {
  constexpr double rest = 0.3;
  if (u < 0.35) return lerpKit(rest, back, u / 0.35);
  if (u < 0.55) return lerpKit(back, forward, (u - 0.35) / 0.2);
  return lerpKit(forward, rest, (u - 0.55) / 0.45);
}

void slashArc(Image& img, double cx, double cy, double r, double a0, double a1, Rgba c, Rgba edge) {
  // One and a half steps per pixel of arc leave no gaps: radius 10 over 2 radians takes 30. The
  // minimum of 4 also covers an arc of no length, which would divide by zero.
  const int steps = std::max(4, static_cast<int>(std::abs(a1 - a0) * r * 1.5));
  for (int i = 0; i <= steps; ++i) {
    const double a = lerpKit(a0, a1, static_cast<double>(i) / steps);
    // The inner line is drawn for about the middle three quarters of the arc, which leaves thin
    // ends.
    const double taper = std::sin(kCreaturePi * i / steps);
    img.set(static_cast<int>(std::lround(cx + std::cos(a) * r)), static_cast<int>(std::lround(cy + std::sin(a) * r)),
            c);
    if (taper > 0.4)
      img.set(static_cast<int>(std::lround(cx + std::cos(a) * (r - 1))),
              static_cast<int>(std::lround(cy + std::sin(a) * (r - 1))), edge);
  }
}

void crown(Image& img, const Palette& p, double x, double y, double w) {
  const Ramp gold = ramp(p, {"yellow0", "yellow1", "yellow2", "yellow3"});
  const int x0 = static_cast<int>(std::lround(x - w / 2)), y0 = static_cast<int>(std::lround(y));
  const int iw = std::max(3, static_cast<int>(std::lround(w)));
  // A band with points that grow with the crown; bigger crowns carry more points.
  const int bandH = iw >= 12 ? 3 : 2, pointH = std::max(2, iw / 4), points = iw >= 20 ? 5 : 3;
  for (int r = 0; r < bandH; ++r)
    for (int i = 0; i < iw; ++i) img.set(x0 + i, y0 - r, gold[r == bandH - 1 ? 3 : (i < iw / 2 ? 2 : 1)]);
  for (int k = 0; k < points; ++k) {
    // Spreads the points from the first column to the last: a crown 12 wide has them at 0, 5 and
    // 11. There are at least three, so the divisor is never 0.
    const int px = x0 + (k * (iw - 1)) / (points - 1);
    for (int h = 0; h < pointH; ++h) {
      // Narrows toward the tip. A point 5 high is three pixels wide for three rows, then one.
      const int half = std::max(0, (pointH - h) / 3);
      for (int dx = -half; dx <= half; ++dx) img.set(px + dx, y0 - bandH - h, gold[dx < 0 ? 3 : 2]);
    }
  }
  const int g = iw >= 12 ? 2 : 1;
  fillRect(img, x0 + iw / 2 - g / 2, y0 - bandH / 2 - (g > 1 ? 1 : 0), g, g, p["red3"]);
}

// A chain of balls that shrink from radius 2 to 0.5 and darken toward the tip. The squared t makes
// the horn rise first and bend later; the sign of side picks the direction.
void horn(Image& img, double x, double y, double len, double side, const Ramp& r) {
  const int steps = std::max(3, static_cast<int>(len * 2));
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double hx = x + side * len * 0.55 * t * t, hy = y - len * 0.9 * t;
    const double rad = 1.5 * (1 - t) + 0.5;
    capsule(img, hx, hy, hx, hy, rad, rad, r, 0.1 - 0.3 * t);
  }
}

}  // namespace qwib::spritebuild
