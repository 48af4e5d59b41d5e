// The archivist's spell sheet: 8 x 3 cells of 32. Row 0: eight runes of its calm ring (violet),
// row 1: the same runes in rage (ember), row 2: a chain link, then seven frames of a seal pillar
// falling onto its sigil and breaking into sparks. The renderer turns the runes round the
// archivist, runs chain links from the screen's corners to the marked spot, and drops a pillar
// over each seal mark.
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr double kBossFxPi = 3.14159265358979323846;
constexpr int kBossFxCell = 32;

int bfxI(double v) { return static_cast<int>(std::lround(v)); }

// One rune: a vertical stave with strokes of its own, drawn from the index's bits.
void bossRune(Image& c, int index, Rgba core, Rgba glow, Rgba edge) {
  Image g(kBossFxCell, kBossFxCell);
  drawLine(g, 16, 8, 16, 23, core);
  const int bits = (index * 37 + 11) % 64;
  if (bits & 1) drawLine(g, 16, 9, 21, 13, core);
  if (bits & 2) drawLine(g, 16, 9, 11, 13, core);
  if (bits & 4) drawLine(g, 16, 15, 21, 19, core);
  if (bits & 8) drawLine(g, 16, 15, 11, 19, core);
  if (bits & 16) drawLine(g, 12, 22, 20, 22, core);
  if (bits & 32) {
    g.set(20, 10, core);
    g.set(12, 21, core);
  }
  if ((bits & 15) == 0) drawLine(g, 11, 12, 21, 18, core);
  outline(g, glow);
  outline(g, edge);
  // A faint halo under the stave.
  for (int y = 4; y < 28; ++y) {
    for (int x = 6; x < 26; ++x) {
      const double d = std::hypot((x + 0.5 - 16) / 10, (y + 0.5 - 16) / 12);
      if (d < 1 && bayer4(x, y) < 0.45 - 0.4 * d && c.at(x, y).transparent()) c.set(x, y, edge);
    }
  }
  c.draw(g, 0, 0);
}

// A chain link lying across: an oval ring with a lit top and a shaded bottom.
void bossChainLink(Image& c, const Palette& p) {
  Image g(kBossFxCell, kBossFxCell);
  for (int y = 0; y < kBossFxCell; ++y) {
    for (int x = 0; x < kBossFxCell; ++x) {
      const double u = (x + 0.5 - 16) / 12, v = (y + 0.5 - 16) / 6;
      const double d = std::sqrt(u * u + v * v);
      if (d > 1 || d < 0.55) continue;
      g.set(x, y, v < -0.3 ? p["stone5"] : v > 0.4 ? p["stone2"] : p["stone3"]);
    }
  }
  g.set(9, 12, p["white"]);
  g.set(10, 11, p["white"]);
  outline(g, p["purple0"]);
  c.draw(g, 0, 0);
}

// The seal: frame f of 7. A pillar of light falls (f 0-2), strikes its sigil (3), and fades out in
// sparks (4-6).
void bossSeal(Image& c, const Palette& p, int f) {
  // The sigil on the ground: a flat ring with four ticks, brightest when struck.
  const bool struck = f >= 3;
  const Rgba ring = struck ? p["pink1"] : p["purple2"];
  for (int k = 0; k < 64; ++k) {
    const double a = 2 * kBossFxPi * k / 64;
    c.set(bfxI(16 + std::cos(a) * 12 - 0.5), bfxI(26 + std::sin(a) * 4 - 0.5), ring);
  }
  for (int k = 0; k < 4; ++k) {
    const double a = kBossFxPi / 4 + k * kBossFxPi / 2;
    c.set(bfxI(16 + std::cos(a) * 9 - 0.5), bfxI(26 + std::sin(a) * 3 - 0.5), p["purple3"]);
  }
  if (f <= 3) {
    // The pillar: a column whose foot drops from the top to the sigil.
    const int foot = f == 3 ? 26 : 6 + 7 * f;
    const int width = f == 3 ? 10 : 6;
    for (int y = 0; y <= foot; ++y) {
      for (int x = 16 - width / 2; x < 16 + width / 2; ++x) {
        const bool rim = x == 16 - width / 2 || x == 16 + width / 2 - 1;
        const bool core = std::abs(x + 0.5 - 16) < 1.5;
        if (rim && bayer4(x, y) > 0.5) continue;
        c.set(x, y, core ? p["white"] : rim ? p["purple3"] : p["pink1"]);
      }
    }
  } else {
    // Sparks rising off the struck sigil.
    const int age = f - 3;
    for (int k = 0; k < 6; ++k) {
      const double a = kBossFxPi * (0.15 + 0.7 * k / 5);
      const int x = bfxI(16 - std::cos(a) * (4 + 3 * age));
      const int y = bfxI(25 - std::sin(a) * (3 + 4 * age));
      c.set(x, y, age == 3 ? p["purple2"] : p["pink1"]);
      if (age < 3) c.set(x, y + 1, p["purple3"]);
    }
  }
}

void bossArchivistSpells(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image calm(kBossFxCell * 8, kBossFxCell), rage(kBossFxCell * 8, kBossFxCell);
  for (int k = 0; k < 8; ++k) {
    Image a(kBossFxCell, kBossFxCell), b(kBossFxCell, kBossFxCell);
    bossRune(a, k, p["purple4"], p["purple2"], p["glow_violet_faint"]);
    bossRune(b, k, p["flame4"], p["red2"], p["red0"]);
    calm.draw(a, k * kBossFxCell, 0);
    rage.draw(b, k * kBossFxCell, 0);
  }
  ctx.addTile("archivist_runes", 0, 0, calm, 8, 0, "the calm rune ring");
  ctx.addTile("archivist_runes_rage", 0, kBossFxCell, rage, 8, 0, "the enraged rune ring");
  Image link(kBossFxCell, kBossFxCell);
  bossChainLink(link, p);
  ctx.addTile("archivist_chain", 0, 2 * kBossFxCell, link, 1, 0, "a chain link lying across");
  Image seals(kBossFxCell * 7, kBossFxCell);
  for (int f = 0; f < 7; ++f) {
    Image s(kBossFxCell, kBossFxCell);
    bossSeal(s, p, f);
    seals.draw(s, f * kBossFxCell, 0);
  }
  ctx.addTile("archivist_seal", kBossFxCell, 2 * kBossFxCell, seals, 7, 70, "a seal pillar falling and breaking");
}

}  // namespace

void generateBossFx(GenContext& ctx) {
  const std::string which = ctx.args().empty() ? "" : ctx.args()[0];
  if (which == "archivist-spells") return bossArchivistSpells(ctx);
  throw std::runtime_error("boss_fx: unknown sheet \"" + which + "\"");
}

}  // namespace qwib::spritebuild
