// The parrot forge's one-shot effects, played over a card or a slot of the forge window: the
// hammer strike of an upgrade (a white-gold flash and sparks flung outward), the infusion (violet
// motes spiralling into the item) and the fusion (three orbs meeting in an orange burst). Eight
// 32-pixel frames a row, a row an effect; nothing here leans on another creature's art.
#include <cmath>
#include <string>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr double kForgePi = 3.14159265358979323846;
constexpr int kForgeFrames = 8;
constexpr int kForgeCell = 32;

int forgeI(double v) { return static_cast<int>(std::lround(v)); }

// A four-pointed glint of two colours.
void forgeGlint(Image& img, int x, int y, Rgba core, Rgba arm) {
  img.set(x, y, core);
  img.set(x + 1, y, arm);
  img.set(x - 1, y, arm);
  img.set(x, y + 1, arm);
  img.set(x, y - 1, arm);
}

// A dithered disc whose density falls from the middle: a soft glow in pixels.
void forgeGlow(Image& img, double cx, double cy, double r, double strength, Rgba c) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d < r && bayer4(x, y) < strength * (1 - d / r)) img.set(x, y, c);
    }
}

Image forgeUpgradeFrame(const Palette& p, int f) {
  Image c(kForgeCell, kForgeCell);
  const double t = f / double(kForgeFrames - 1);
  // The flash: bright at the strike, shrinking and cooling.
  if (f < 4) {
    forgeGlow(c, 16, 18, 6 + f * 3, 0.9 - f * 0.2, p["glow_gold_faint"]);
    fillEllipse(c, 16, 18, 3.5 - f * 0.8, 2.5 - f * 0.5, f < 2 ? p["white"] : p["yellow3"]);
  }
  // Twelve sparks on arcs that fall under their own weight.
  for (int k = 0; k < 12; ++k) {
    const double a = -kForgePi * (0.1 + 0.8 * k / 11.0);
    const double speed = 9 + (k % 3) * 2.5;
    const double x = 16 + std::cos(a) * speed * t * 1.3;
    const double y = 18 + std::sin(a) * speed * t * 1.3 + 10 * t * t;
    if (t > 0.9 && k % 2) continue;
    const Rgba core = t < 0.35 ? p["white"] : t < 0.7 ? p["yellow2"] : p["orange1"];
    c.set(forgeI(x), forgeI(y), core);
    if (t < 0.6) c.set(forgeI(x - std::cos(a)), forgeI(y - std::sin(a)), p["orange2"]);
  }
  if (f == 1 || f == 2) forgeGlint(c, 16, 12, p["white"], p["yellow3"]);
  return c;
}

Image forgeInfuseFrame(const Palette& p, int f) {
  Image c(kForgeCell, kForgeCell);
  const double t = f / double(kForgeFrames - 1);
  forgeGlow(c, 16, 16, 8 + 4 * std::sin(t * kForgePi), 0.5, p["glow_violet_faint"]);
  // Three arms of motes winding in towards the middle.
  for (int arm = 0; arm < 3; ++arm)
    for (int k = 0; k < 5; ++k) {
      const double r = 14 * (1 - t) * (1 - k * 0.12) + 1;
      const double a = arm * 2 * kForgePi / 3 + t * 2.6 * kForgePi + k * 0.35;
      const Rgba col = k == 0 ? p["white"] : k < 3 ? p["purple4"] : p["purple3"];
      c.set(forgeI(16 + std::cos(a) * r - 0.5), forgeI(16 + std::sin(a) * r - 0.5), col);
    }
  // The item takes the charge: a ring at the end, a glint on the last beat.
  if (f >= 5) {
    const double r = 3 + (f - 5) * 3;
    for (int k = 0; k < 48; ++k) {
      const double a = 2 * kForgePi * k / 48;
      c.set(forgeI(16 + std::cos(a) * r - 0.5), forgeI(16 + std::sin(a) * r - 0.5), f == 7 ? p["purple2"] : p["pink1"]);
    }
  }
  if (f == 6) forgeGlint(c, 16, 16, p["white"], p["pink1"]);
  return c;
}

Image forgeFusionFrame(const Palette& p, int f) {
  Image c(kForgeCell, kForgeCell);
  const double t = f / 4.0;
  if (f < 4) {
    // Three orbs from the corners of a triangle to the middle.
    for (int k = 0; k < 3; ++k) {
      const double a = -kForgePi / 2 + k * 2 * kForgePi / 3;
      const double r = 12 * (1 - t);
      const double x = 16 + std::cos(a) * r, y = 16 + std::sin(a) * r;
      forgeGlow(c, x, y, 4, 0.6, p["glow_gold_faint"]);
      const Ramp orb = {p["orange0"], p["orange2"], p["yellow2"], p["yellow3"]};
      shadeBall(c, x, y, 2.2, 2.2, orb);
    }
  } else {
    // The burst: a ring that widens and breaks into rays.
    const int b = f - 4;
    forgeGlow(c, 16, 16, 7 + b * 3, 0.8 - b * 0.2, p["glow_gold_faint"]);
    if (b < 2) fillEllipse(c, 16, 16, 4 - b * 1.5, 4 - b * 1.5, b ? p["yellow3"] : p["white"]);
    const double r = 5 + b * 3.5;
    for (int k = 0; k < 8; ++k) {
      const double a = k * kForgePi / 4 + kForgePi / 8;
      drawLine(c, forgeI(16 + std::cos(a) * r), forgeI(16 + std::sin(a) * r), forgeI(16 + std::cos(a) * (r + 3)),
               forgeI(16 + std::sin(a) * (r + 3)), b < 2 ? p["yellow2"] : p["orange1"]);
    }
  }
  return c;
}

}  // namespace

void generateForgeFx(GenContext& ctx) {
  const Palette& p = ctx.palette();
  struct Row {
    const char* name;
    Image (*frame)(const Palette&, int);
    int ms;
    const char* note;
  };
  const Row rows[] = {
      {"forge_upgrade", forgeUpgradeFrame, 60, "a card's hammer strike: a flash and falling sparks"},
      {"forge_infuse", forgeInfuseFrame, 70, "violet motes winding into the infused item"},
      {"forge_fusion", forgeFusionFrame, 70, "three orbs meeting in an orange burst"},
  };
  for (int r = 0; r < 3; ++r) {
    Image strip(kForgeCell * kForgeFrames, kForgeCell);
    for (int f = 0; f < kForgeFrames; ++f) strip.draw(rows[r].frame(p, f), f * kForgeCell, 0);
    ctx.addTile(rows[r].name, 0, r * kForgeCell, strip, kForgeFrames, rows[r].ms, rows[r].note);
  }
}

}  // namespace qwib::spritebuild
