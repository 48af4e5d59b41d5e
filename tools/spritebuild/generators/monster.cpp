// The castle monster's idle sheet: a round, shaggy teal creature with cream horns, big eyes and a
// toothy grin, breathing over 8 frames (it blinks once).
#include <algorithm>
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

// Paints the monster one 96 pixel frame at a time and joins the frames into horizontal strips.
// monsterIdleFrame depends only on the palette and the frame number, and both generators loop over
// it: the idle one copies its frames unchanged, the evolving one shakes and brightens them. The
// final form also starts from these frames and swaps the mon0 to mon5 colours by exact match, so
// fur painted in other colours would keep them there.
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// `frames` is the length of the breathing cycle and must not be zero. The shadow lies lowest, then
// the outlined body, then the face, because each layer covers the one before.
Image monsterIdleFrame(const Palette& p, int frame, int frames) {
  constexpr int S = 96;
  Image img(S, S);
  const double phase = 2 * kPi * frame / frames;
  const double breathe = std::sin(phase);
  const double cx = 48, base = 90;
  // Width and height breathe against each other, so the body seems to squash rather than grow.
  const double rx = 34 + breathe * 1.0, ry = 30 - breathe * 1.5;
  // The centre follows from the height, which pins the body's bottom at 86 while the top moves. At
  // rest the top is at 26; on frame 2 of 8, with ry 28.5, it sinks to 29.
  const double cy = base - ry - 4;
  const Ramp fur = ramp(p, {"mon0", "mon1", "mon2", "mon3", "mon4", "mon5"});

  groundShadow(img, cx, base - 1, 36, 4, p["shadow"]);
  // The body has its own layer so that the outline traces the creature and not its ground shadow.
  Image body(S, S);
  // Feet.
  for (int side = -1; side <= 1; side += 2) {
    shadeBall(body, cx + side * 17, base - 5, 10, 6, fur, -0.05);
  }
  // The shaggy body: a ball whose rim is broken into tufts.
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double a = std::atan2(dy, dx);
      // The rim varies from about 0.97 to 1.08 of the radius. The angle's factors must stay whole
      // numbers, or the tufts would break on the left side, where atan2 jumps from pi to -pi.
      const double tuft = 0.05 * std::abs(std::sin(a * 9 + 0.3)) + 0.03 * std::sin(a * 23);
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > 1 + tuft) continue;
      // Tufts reach beyond d = 1, where the root of a negative number would give NaN; the clamps
      // make the surface flat there.
      const double nz = std::sqrt(std::max(0.0, 1 - std::min(1.0, d * d)));
      double lit = 0.24 + 0.7 * (-0.5 * dx - 0.6 * dy + 0.6 * nz);
      // Fur strands: short vertical streaks lighter and darker.
      lit += (hash01(x, y / 3, 7) - 0.5) * 0.18;
      body.set(x, y, rampAt(fur, lit, x, y, 0.15));
    }
  }
  // A lighter belly patch.
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const double dx = (x + 0.5 - cx) / (rx * 0.58), dy = (y + 0.5 - (cy + ry * 0.42)) / (ry * 0.5);
      // Skipping transparent pixels keeps the patch on the body.
      if (dx * dx + dy * dy > 1 || body.at(x, y).transparent()) continue;
      body.set(
          x, y,
          dx * dx + dy * dy > 0.8 ? p["mon3"] : rampAt({p["mon3"], p["mon4"], p["mon5"]}, 0.55 - dy * 0.3, x, y, 0.2));
    }
  }
  // Little arms, swinging with the breath.
  for (int side = -1; side <= 1; side += 2) {
    const double ax = cx + side * (rx - 2), ay = cy + 8 + breathe * 1.5;
    shadeBall(body, ax, ay, 6, 9, fur, 0.02);
    for (int c = -1; c <= 1; ++c) body.set(static_cast<int>(ax + c * 2), static_cast<int>(ay + 8), p["horn2"]);
  }
  // Horns.
  const Ramp horn = ramp(p, {"horn0", "horn1", "horn2", "pop_white"});
  for (int side = -1; side <= 1; side += 2) {
    for (int k = 0; k < 14; ++k) {
      // Fourteen overlapping discs form each horn. Dividing by 13 takes t to exactly 1 at the tip,
      // so the radius shrinks from 5.5 to 1.
      const double t = k / 13.0;
      const double hx = cx + side * (14 + t * 10 + t * t * 4), hy = cy - ry + 6 - t * 14 + t * t * 4;
      const double r = 4.5 * (1 - t) + 1;
      for (int y = static_cast<int>(hy - r); y <= static_cast<int>(hy + r); ++y) {
        for (int x = static_cast<int>(hx - r); x <= static_cast<int>(hx + r); ++x) {
          const double ddx = x + 0.5 - hx, ddy = y + 0.5 - hy;
          if (ddx * ddx + ddy * ddy > r * r) continue;
          // Multiplying by `side` mirrors the shading, so both horns are brighter toward the head.
          const double lit = 0.55 - 0.45 * ddx / r * side - 0.3 * ddy / r;
          body.set(x, y, rampAt(horn, lit, x, y, 0.1));
        }
      }
      if (k % 4 == 2) body.set(static_cast<int>(hx), static_cast<int>(hy + r - 1), p["horn0"]);
    }
  }
  outline(body, p["ink"]);
  img.draw(body, 0, 0);

  // Face: two big eyes, a blink on frame 5.
  const bool blink = frame == 5;
  for (int side = -1; side <= 1; side += 2) {
    const double ex = cx + side * 12, ey = cy - 6;
    if (blink) {
      for (int x = -6; x <= 6; ++x) {
        // Integer division bends the closed lid: its middle is level and its ends sit 2 pixels
        // lower.
        img.set(static_cast<int>(ex + x), static_cast<int>(ey + 1 + std::abs(x) / 3), p["ink"]);
        img.set(static_cast<int>(ex + x), static_cast<int>(ey + 2 + std::abs(x) / 3), p["mon1"]);
      }
      continue;
    }
    fillEllipse(img, ex, ey, 8, 8.5, p["ink"]);
    fillEllipse(img, ex, ey, 7, 7.5, p["pop_white"]);
    fillEllipse(img, ex + 0.5, ey + 1.5, 7, 6, p["stone5"]);
    fillEllipse(img, ex + side * 1.5, ey + 1, 4, 4.5, p["yellow1"]);
    fillEllipse(img, ex + side * 1.5, ey + 1, 2.5, 3, p["ink"]);
    img.set(static_cast<int>(ex + side * 1.5 - 1), static_cast<int>(ey - 1), p["white"]);
    img.set(static_cast<int>(ex + side * 1.5), static_cast<int>(ey - 1), p["white"]);
  }
  // Brows.
  for (int side = -1; side <= 1; side += 2) {
    for (int k = 0; k < 8; ++k)
      img.set(static_cast<int>(cx + side * (7 + k)), static_cast<int>(cy - 17 + k / 3), p["mon0"]);
  }
  // The grin: a dark mouth with a tongue and teeth.
  const double my = cy + 12 + breathe * 0.8, open = 5 + breathe * 1.2;
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const double dx = (x + 0.5 - cx) / 17, dy = (y + 0.5 - my) / open;
      // Cutting off the upper half leaves a bowl, whose flat top the lip line then covers.
      if (dy < 0 || dx * dx + dy * dy > 1) continue;
      img.set(x, y, dy > 0.55 && std::abs(dx) < 0.55 ? p["tongue"] : p["mouth"]);
    }
  }
  for (int x = -16; x <= 16; ++x) img.set(static_cast<int>(cx + x), static_cast<int>(my), p["ink"]);
  for (int t : {-11, -5, 5, 11}) {
    fillRect(img, static_cast<int>(cx + t - 1), static_cast<int>(my + 1), 3, 3, p["pop_white"]);
    img.set(static_cast<int>(cx + t + 1), static_cast<int>(my + 3), p["stone4"]);
  }
  // A kernel of popcorn stuck to its cheek, the monster's weakness.
  shadeBall(img, cx + 22, my - 3, 3.5, 3, ramp(p, {"pop_plain_shade", "pop_plain", "pop_white"}));
  return img;
}

void generateMonsterEvolving(GenContext& ctx) {
  // The idle monster trembling as light fills it from the core out, ending nearly white.
  const Palette& p = ctx.palette();
  constexpr int kFrames = 13;
  Image strip(96 * kFrames, 96);
  const Rgba glow = p["pop_white"];
  for (int f = 0; f < kFrames; ++f) {
    const double t = f / double(kFrames - 1);
    // The 13 frames run through the idle cycle and start over at the ninth, so the blink comes
    // once, at f = 5.
    Image frame = monsterIdleFrame(p, f % 8, 8);
    const int shake = (f % 2 == 0 ? 1 : -1) * (f > 3 ? 2 : 1);
    Image moved(96, 96);
    moved.draw(frame, shake, 0);
    mapPixels(moved, [&](int x, int y, Rgba c) {
      if (c.transparent()) return c;
      const double d = std::hypot(x - 48.0, y - 56.0) / 48;
      // Light spreads outward as t grows. At t = 0.5 the centre is at least 0.8 of the way to the
      // glow and a pixel 38 away has barely begun; at t = 1 the full glow reaches about 29 pixels.
      // The hash roughens the edge.
      const double k = std::clamp(t * 1.6 - d + 0.1 * hash01(x, y, f), 0.0, 1.0);
      const auto mix = [k](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * k); };
      return Rgba{mix(c.r, glow.r), mix(c.g, glow.g), mix(c.b, glow.b), c.a};
    });
    // Rays once the light breaks out.
    if (t > 0.45) {
      // The rays start at f = 6, 5 pixels long, and reach 10 on the last frame. Adding t to the
      // angle turns them slightly from frame to frame.
      for (int k = 0; k < 8; ++k) {
        const double a = k * kPi / 4 + t;
        for (int r = 38; r < 38 + int(10 * t); ++r)
          moved.blend(int(48 + std::cos(a) * r), int(56 + std::sin(a) * r * 0.8), Rgba{glow.r, glow.g, glow.b, 170});
      }
    }
    strip.draw(moved, f * 96, 0);
  }
  ctx.addTile("evolving", 0, 0, strip, kFrames, 100, "Evolving");
}

// The frame count must stay above 5, or the blink is never drawn. It also sets the breathing
// period, so the last frame leads back into the first.
void generateMonsterIdle(GenContext& ctx) {
  const Palette& p = ctx.palette();
  constexpr int kFrames = 8;
  Image strip(96 * kFrames, 96);
  for (int f = 0; f < kFrames; ++f) strip.draw(monsterIdleFrame(p, f, kFrames), f * 96, 0);
  ctx.addTile("idle", 0, 0, strip, kFrames, 100, "Idle");
}

}  // namespace qwib::spritebuild
