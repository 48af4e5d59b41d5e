// sprites/parrot-reqwib-table.png: the ritual table of the pyramid's inner chamber, 64-pixel
// cells, 6 frames a row: rows 0..3 at rest with that many Reqwibs performed (a rune lit for
// each, the crystal warming from violet to gold), row 4 releasing (the crystal blazing, rays).
// sprites/parrot-reqwib-orbs.png: the skill-point orb, 4 frames of 24 pixels turning its glint.
#include <algorithm>
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr int kReqwibCell = 64;
constexpr int kReqwibFrames = 6;
constexpr double kReqwibPi = 3.14159265358979;

Rgba reqwibWithAlpha(Rgba c, double a) {
  c.a = static_cast<uint8_t>(std::clamp(a, 0.0, 1.0) * 255);
  return c;
}

// A soft round glow blended over what is there.
void reqwibGlow(Image& img, double cx, double cy, double radius, Rgba c, double strength) {
  for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y) {
    for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
      if (d >= 1) continue;
      // Stepped in four bands: pixel art, not a gradient.
      const double band = std::ceil((1 - d) * 4) / 4;
      img.blend(x, y, reqwibWithAlpha(c, strength * band * band));
    }
  }
}

void drawReqwibCandle(Image& img, const Palette& p, int x, int baseY, int frame, uint32_t seed) {
  const Ramp wax = ramp(p, {"cream", "white"});
  fillRect(img, x, baseY - 6, 3, 6, wax[0]);
  img.set(x, baseY - 6, wax[1]);
  fillRect(img, x - 1, baseY, 5, 1, p["wood1"]);
  const Image flame = flameFrame(p, 5, 7, frame % 4, 4, seed);
  img.draw(flame, x - 1, baseY - 13);
}

Image drawReqwibTable(const Palette& p, int lit, bool releasing, int frame) {
  Image img(kReqwibCell, kReqwibCell);
  const Ramp stone = ramp(p, {"sand0", "sand1", "sand2", "sand3", "sand4", "sand5"});
  const Ramp slab = ramp(p, {"sand1", "sand2", "sand4", "sand5", "sand6"});
  groundShadow(img, 32, 61, 24, 3, p["shadow"]);
  // The pedestal and its feet.
  shadedBox(img, 18, 40, 28, 20, stone);
  fillRect(img, 15, 57, 34, 4, stone[1]);
  fillRect(img, 15, 57, 34, 1, stone[3]);
  // The slab, its front edge in shade.
  shadedBox(img, 8, 33, 48, 8, slab);
  fillRect(img, 8, 40, 48, 1, stone[0]);
  // Three rune sockets on the pedestal's face, lit one per Reqwib performed.
  for (int i = 0; i < 3; ++i) {
    const int rx = 23 + i * 8, ry = 46;
    const bool on = i < lit || releasing;
    fillRect(img, rx, ry, 5, 7, stone[0]);
    const Rgba mark = on ? p["yellow2"] : p["sand2"];
    // A little glyph: a bar and two ticks.
    fillRect(img, rx + 2, ry + 1, 1, 5, mark);
    img.set(rx + 1, ry + 2 + (i % 2), mark);
    img.set(rx + 3, ry + 4 - (i % 2), mark);
    if (on) reqwibGlow(img, rx + 2.5, ry + 3.5, 5, p["glow_gold"], 0.35);
  }
  drawReqwibCandle(img, p, 10, 33, frame, 11);
  drawReqwibCandle(img, p, 51, 33, frame + 2, 23);

  // The crystal over the slab: violet at rest, warming with each Reqwib, white gold when releasing.
  const double bob = std::sin(frame * 2 * kReqwibPi / kReqwibFrames) * 1.5;
  const double cy = 19 + bob;
  const Ramp violet = ramp(p, {"purple0", "purple1", "purple2", "purple3", "purple4"});
  const Ramp gold = ramp(p, {"orange1", "yellow0", "yellow1", "yellow2", "yellow3"});
  const Ramp& body = releasing || lit >= 3 ? gold : violet;
  const double pulse = 0.5 + 0.5 * std::sin(frame * 2 * kReqwibPi / kReqwibFrames);
  reqwibGlow(img, 32, cy, releasing ? 18 : 11 + lit, releasing ? p["glow_gold"] : p["glow_violet"],
             releasing ? 0.55 + 0.25 * pulse : 0.25 + 0.1 * pulse + 0.05 * lit);
  fillPolygon(img, {{32, cy - 10}, {38, cy - 1}, {32, cy + 9}, {26, cy - 1}}, body[1]);
  fillPolygon(img, {{32, cy - 10}, {38, cy - 1}, {32, cy - 1}}, body[3]);
  fillPolygon(img, {{32, cy - 1}, {38, cy - 1}, {32, cy + 9}}, body[2]);
  fillPolygon(img, {{26, cy - 1}, {32, cy - 1}, {32, cy + 9}}, body[0]);
  img.set(31, static_cast<int>(cy - 6), p["white"]);
  img.set(30, static_cast<int>(cy - 4), body[4]);
  if (lit >= 1 && !releasing && lit < 3) {
    // The gold creeping up from the tip with each Reqwib.
    for (int y = static_cast<int>(cy + 9 - lit * 3); y <= static_cast<int>(cy + 8); ++y)
      for (int x = 28; x <= 36; ++x)
        if (img.at(x, y).a > 200 && img.at(x, y) != p["white"]) img.set(x, y, gold[2]);
  }
  if (releasing) {
    // Rays turning about the crystal.
    for (int r = 0; r < 4; ++r) {
      const double a = (r / 4.0 + frame / 24.0) * 2 * kReqwibPi;
      for (int k = 12; k < 22; ++k) {
        const int x = static_cast<int>(std::lround(32 + std::cos(a) * k));
        const int y = static_cast<int>(std::lround(cy + std::sin(a) * k * 0.8));
        img.blend(x, y, reqwibWithAlpha(p["yellow3"], 0.9 - (k - 12) * 0.08));
      }
    }
  }
  return img;
}

Image drawReqwibOrb(const Palette& p, int frame) {
  Image img(24, 24);
  reqwibGlow(img, 12, 12, 11, p["glow_gold"], 0.45);
  const Ramp body = ramp(p, {"orange1", "yellow0", "yellow1", "yellow2", "yellow3"});
  shadeBall(img, 12, 12, 5.5, 5.5, body);
  // A four-point glint turning a quarter a frame, a spark on the rim.
  const double a = frame * kReqwibPi / 8;
  for (int k = -7; k <= 7; ++k) {
    if (std::abs(k) < 2) continue;
    const double f = 1 - std::abs(k) / 8.0;
    img.blend(static_cast<int>(std::lround(12 + std::cos(a) * k)), static_cast<int>(std::lround(12 + std::sin(a) * k)),
              reqwibWithAlpha(p["white"], f));
    img.blend(static_cast<int>(std::lround(12 - std::sin(a) * k * 0.6)),
              static_cast<int>(std::lround(12 + std::cos(a) * k * 0.6)), reqwibWithAlpha(p["white"], f * 0.7));
  }
  img.set(10, 9, p["white"]);
  img.set(11, 9, p["white"]);
  img.set(10, 10, p["white"]);
  return img;
}

}  // namespace

void generateParrotReqwibTable(GenContext& ctx) {
  const Palette& p = ctx.palette();
  for (int row = 0; row < 5; ++row) {
    Image strip(kReqwibCell * kReqwibFrames, kReqwibCell);
    for (int f = 0; f < kReqwibFrames; ++f)
      strip.draw(drawReqwibTable(p, std::min(row, 3), row == 4, f), f * kReqwibCell, 0);
    const std::string name = row == 4 ? "parrot_reqwib_table_release" : "parrot_reqwib_table_" + std::to_string(row);
    ctx.addTile(name, 0, row * kReqwibCell, strip, kReqwibFrames, row == 4 ? 90 : 160,
                row == 4 ? "releasing" : std::to_string(row) + " Reqwibs performed");
  }
}

void generateParrotReqwibOrbs(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image strip(24 * 4, 24);
  for (int f = 0; f < 4; ++f) strip.draw(drawReqwibOrb(p, f), f * 24, 0);
  ctx.addTile("parrot_reqwib_orb", 0, 0, strip, 4, 80, "a skill-point orb");
}

}  // namespace qwib::spritebuild
