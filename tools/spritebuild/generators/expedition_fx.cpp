// The expedition's small effect sheets: the ring under a boss's feet, the status marks over actors,
// the hub's intro monster rising out of the ground and sinking back, the loot chest on the floor,
// the coins (the jackpot spin over the parrot, the skill points flying to the level bar), the
// witch's hex and the wooden sign plank whose middle stretches. Called with the sheet's file name.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/spritebuild/generators/creature_kit.h"
#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

constexpr double kFxPi = 3.14159265358979323846;

int fxI(double v) { return static_cast<int>(std::lround(v)); }
double fxFrac(double v) { return v - std::floor(v); }

// A four-pointed twinkle; `big` adds the diagonal tips' arms.
void fxTwinkle(Image& img, int x, int y, Rgba core, Rgba arm, bool big) {
  img.set(x, y, core);
  for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) img.set(x + dx, y + dy, arm);
  if (big) {
    for (const auto& [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}}) img.set(x + dx, y + dy, arm);
  }
}

// A plus sign with arms of `arm` pixels and a one-pixel border.
void fxPlus(Image& img, int cx, int cy, int arm, Rgba fill, Rgba light, Rgba edge) {
  Image g(img.width(), img.height());
  fillRect(g, cx - arm, cy, 2 * arm + 1, 1, fill);
  fillRect(g, cx, cy - arm, 1, 2 * arm + 1, fill);
  g.set(cx, cy, light);
  g.set(cx, cy - arm, light);
  outline(g, edge);
  img.draw(g, 0, 0);
}

// A bubble: a light ring with a glint, a translucent-looking dithered middle.
void fxBubble(Image& img, double cx, double cy, double r, const Ramp& rp) {
  for (int y = fxI(cy - r - 1); y <= fxI(cy + r + 1); ++y) {
    for (int x = fxI(cx - r - 1); x <= fxI(cx + r + 1); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d > r) continue;
      if (d > r - 1)
        img.set(x, y, rp[0]);
      else
        img.set(x, y, x + y + 1 < cx + cy - r * 0.3 ? rp[2] : rp[1]);
    }
  }
  img.set(fxI(cx - r * 0.4 - 0.5), fxI(cy - r * 0.4 - 0.5), rp[3]);
}

// ---- the boss's feet ring -----------------------------------------------------------------------

// A glowing ring seen from above: a bright band with two light sweeps running round, an inner ring
// of rune dashes turning the other way, a faint glow between and motes twinkling on the band.
void fxBossRing(GenContext& ctx) {
  const Palette& p = ctx.palette();
  constexpr int W = 64, H = 32, kFrames = 61;
  const Ramp band = ramp(p, {"flame0", "orange1", "flame1", "flame2", "flame3", "flame4", "flame5"});
  for (int f = 0; f < kFrames; ++f) {
    Image c(W, H);
    const double th = 2 * kFxPi * f / kFrames;
    const double pulse = 0.5 + 0.5 * std::sin(3 * th);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const double dx = (x + 0.5 - 32) / 30.5, dy = (y + 0.5 - 16) / 14.5;
        const double d = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
        // The near half (the bottom) is lit a little more than the far one.
        const double near = 0.08 * std::sin(a);
        if (d >= 0.79 && d <= 1.0) {
          const double sweep =
              std::pow(std::max(0.0, std::cos(a - th)), 6) + std::pow(std::max(0.0, std::cos(a - th - kFxPi)), 6);
          double level = 0.3 + 0.22 * (1 - std::abs(d - 0.895) / 0.105) + 0.5 * sweep + 0.1 * pulse + near;
          if (d > 0.955 || d < 0.83) level = std::min(level * 0.5, 0.2);  // the band's darker rims
          c.set(x, y, rampAt(band, level, x, y, 0.3));
        } else if (d > 1.0 && d < 1.1) {
          if (bayer4(x, y) < 0.75 - (d - 1.0) * 6) c.set(x, y, p["glow_gold_faint"]);
        } else if (d >= 0.56 && d <= 0.66) {
          // Twelve dashes round the inner ring, turning against the band's sweeps.
          const double u = fxFrac((a + th) / (2 * kFxPi) * 12);
          if (u < 0.55)
            c.set(x, y, rampAt(band, 0.45 + 0.35 * pulse + near, x, y, 0.3));
          else if (bayer4(x, y) < 0.5)
            c.set(x, y, p["glow_gold_faint"]);
        } else if (d > 0.66 && d < 0.82) {
          if (bayer4(x, y) < 0.3 + 0.35 * pulse)
            c.set(x, y, p["glow_gold_faint"]);
          else if (bayer4(x, y) < 0.55 + 0.2 * pulse)
            c.set(x, y, p["glow_gold"]);
        } else if (d < 0.56 && bayer4(x, y) < 0.18 + 0.12 * pulse) {
          c.set(x, y, p["glow_gold_faint"]);
        }
      }
    }
    // Five motes on the band, each flaring for a few frames in turn.
    for (int k = 0; k < 5; ++k) {
      const int age = (f + k * 12) % 20;
      if (age > 4) continue;
      const double a = 2 * kFxPi * k / 5 + 0.4 - th * 0.5;
      const int mx = fxI(32 + std::cos(a) * 27.8 - 0.5), my = fxI(16 + std::sin(a) * 13.2 - 0.5) - age / 2;
      fxTwinkle(c, mx, my, p["white"], p["flame3"], age == 2);
    }
    ctx.addTile("boss_feet_ring_" + std::to_string(f), (f % 8) * W, (f / 8) * H, c, 1, 60,
                f == 0 ? "61 frames in an 8 x 8 grid, row by row" : "");
  }
}

// ---- the status marks ---------------------------------------------------------------------------

constexpr int kStatusCell = 32;

// Small glyphs of the marks, '#' the fill and '+' its light; rows top first.
const std::vector<std::string> kGlyphZ = {"#####", "   # ", "  #  ", " #   ", "#####"};
const std::vector<std::string> kGlyphDrop = {"  #  ", " +#  ", " +## ", "#+###", "#####", " ### "};
const std::vector<std::string> kGlyphHeart = {" ## ## ", "#+#####", "#+#####", " ##### ", "  ###  ", "   #   "};
const std::vector<std::string> kGlyphArrowUp = {"  #  ", " #+# ", "#+###", " +#  ", " +#  ", " ##  "};
const std::vector<std::string> kGlyphFlake = {"# # #", " ### ", "##+##", " ### ", "# # #"};
const std::vector<std::string> kGlyphStar = {"  #  ", " #+# ", "#+###", " ### ", " # # "};
const std::vector<std::string> kGlyphBolt = {"  ##", " ## ", "####", " ## ", "##  "};
const std::vector<std::string> kGlyphSkull = {" ### ", "#+###", "# # #", " ### ", " # # "};
const std::vector<std::string> kGlyphSwirl = {" ### ", "#   #", "# # #", "#  # ", " ##  "};
const std::vector<std::string> kGlyphArrowDown = {" ##  ", " +#  ", " +#  ", "#+###", " #+# ", "  #  "};
const std::vector<std::string> kGlyphHourglass = {"#####", " #+# ", "  #  ", " # # ", "#+###"};

// Draws a glyph with its centre at (cx, cy), outlined in edge.
void fxGlyph(Image& img, const std::vector<std::string>& g, int cx, int cy, Rgba fill, Rgba light, Rgba edge) {
  Image s(img.width(), img.height());
  const int h = static_cast<int>(g.size()), w = static_cast<int>(g[0].size());
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const char k = g[j][i];
      if (k != ' ') s.set(cx - w / 2 + i, cy - h / 2 + j, k == '+' ? light : fill);
    }
  }
  outline(s, edge);
  img.draw(s, 0, 0);
}

struct Glyphs {
  const std::vector<std::string>* glyph;
  Rgba fill, light, edge;
};

// Glyphs rising in a loop from the cell's lower part, swaying, three at a time.
Image fxRising(const Glyphs& g, int frame, int frames, double sway, bool falling = false) {
  Image c(kStatusCell, kStatusCell);
  const double xs[] = {9, 22, 16};
  for (int k = 0; k < 3; ++k) {
    const double t = fxFrac(static_cast<double>(frame) / frames + k / 3.0);
    const double y = falling ? 6 + t * 20 : 26 - t * 20;
    const double x = xs[k] + std::sin(t * 2 * kFxPi + k) * sway;
    fxGlyph(c, *g.glyph, fxI(x), fxI(y), g.fill, g.light, g.edge);
  }
  return c;
}

// Glyphs circling an ellipse above the head, as seen slightly from the front.
Image fxOrbit(const Glyphs& g, int frame, int frames, int count) {
  Image c(kStatusCell, kStatusCell);
  for (int k = 0; k < count; ++k) {
    const double a = 2 * kFxPi * (static_cast<double>(frame) / frames + static_cast<double>(k) / count);
    fxGlyph(c, *g.glyph, fxI(16 + std::cos(a) * 10), fxI(16 + std::sin(a) * 4), g.fill, g.light, g.edge);
  }
  return c;
}

// Poison: green and violet bubbles rising out of a toxic drip, bursting at the top.
Image fxPoison(const Palette& p, int f) {
  Image c(kStatusCell, kStatusCell);
  const Ramp green = ramp(p, {"leaf0", "grass5", "leaf6", "white"});
  const Ramp violet = ramp(p, {"purple0", "purple2", "purple3", "white"});
  // A toxic drip at the bottom that the bubbles rise from.
  fillEllipse(c, 16, 28.5, 7, 2, p["leaf1"]);
  fillEllipse(c, 15, 28, 4.5, 1.2, p["leaf4"]);
  struct B {
    double x, r, off;
    bool v;
  };
  const B bubbles[] = {{10, 3.5, 0, false}, {21, 2.8, 0.3, true}, {15, 4.2, 0.55, false}, {23, 3.2, 0.8, true}};
  for (const B& b : bubbles) {
    const double t = fxFrac(f / 8.0 + b.off);
    const double y = 27 - t * 21, x = b.x + std::sin(t * 2 * kFxPi + b.off * 6) * 1.5;
    if (t > 0.84) {
      // The burst: four drops flung out.
      for (int k = 0; k < 4; ++k) {
        const double a = k * kFxPi / 2 + kFxPi / 4;
        c.set(fxI(x + std::cos(a) * (b.r + 1)), fxI(y + std::sin(a) * (b.r + 1)), b.v ? violet[1] : green[2]);
      }
      continue;
    }
    fxBubble(c, x, y, b.r * (0.7 + 0.3 * std::min(1.0, t * 4)), b.v ? violet : green);
  }
  return c;
}

// The aggression marks. Row 4: an angry vein mark throbbing; row 5: a red "!" hopping.
Image fxAngerVein(const Palette& p, int f) {
  Image c(kStatusCell, kStatusCell);
  constexpr double kThrob[] = {1.0, 1.18, 1.08, 0.96, 1.0, 1.14, 1.04, 0.94};
  const double s = kThrob[f];
  for (int sy = -1; sy <= 1; sy += 2) {
    for (int sx = -1; sx <= 1; sx += 2) {
      // Each quarter bows out from the middle: an arc centred beyond its corner.
      const double ax = 16 + sx * 9 * s, ay = 16 + sy * 9 * s, r = 6.5 * s;
      const double toward = std::atan2(-sy, -sx);
      for (int y = 0; y < kStatusCell; ++y) {
        for (int x = 0; x < kStatusCell; ++x) {
          const double d = std::hypot(x + 0.5 - ax, y + 0.5 - ay);
          double da = std::atan2(y + 0.5 - ay, x + 0.5 - ax) - toward;
          while (da > kFxPi) da -= 2 * kFxPi;
          while (da < -kFxPi) da += 2 * kFxPi;
          if (std::abs(da) > 0.8 || d < r - 1.6 || d > r + 1.6) continue;
          c.set(x, y, d < r - 0.4 ? p["red4"] : p["red2"]);
        }
      }
    }
  }
  outline(c, p["red0"]);
  return c;
}

Image fxExclaim(const Palette& p, int f) {
  Image c(kStatusCell, kStatusCell);
  constexpr int kHop[] = {0, -2, -3, -2, 0, 1, 0, 0};
  constexpr double kStretch[] = {0.92, 1.06, 1.08, 1.04, 1.0, 0.94, 1.0, 1.0};
  const int dy = kHop[f];
  const double s = kStretch[f];
  Image m(kStatusCell, kStatusCell);
  const double top = 24 - 19 * s + dy, bar = 24 - 7 * s + dy;
  fillPolygon(m, {{12.5, top}, {19.5, top}, {18, bar}, {14, bar}}, p["red3"]);
  fillEllipse(m, 16, 26.5 + dy, 2.8, 2.6, p["red3"]);
  // Its light side and a glint that winks on the hop.
  for (int y = fxI(top) + 1; y < fxI(bar) - 1; ++y) m.set(14, y, p["red4"]);
  m.set(15, fxI(top) + 1, p["white"]);
  if (f == 1 || f == 2) m.set(14, fxI(top) + 2, p["white"]);
  m.set(15, fxI(25.5 + dy), p["red4"]);
  outline(m, p["red0"]);
  outline(m, p["ink"]);
  c.draw(m, 0, 0);
  // Short burst lines on the way up.
  if (f >= 1 && f <= 3) {
    const Rgba burst = f == 2 ? p["yellow2"] : p["orange3"];
    drawLine(c, 6, fxI(top) + 2, 8, fxI(top) + 4, burst);
    drawLine(c, 26, fxI(top) + 2, 24, fxI(top) + 4, burst);
    drawLine(c, 5, fxI(top) + 9, 8, fxI(top) + 9, burst);
    drawLine(c, 27, fxI(top) + 9, 24, fxI(top) + 9, burst);
  }
  return c;
}

// The potion: red pluses of healing rising round the actor with white twinkles.
// (Green, the same rise is regeneration.)
Image fxPotion(const Palette& p, int f, const char* fill = "red3", const char* light = "pink2",
               const char* edge = "red0") {
  Image c(kStatusCell, kStatusCell);
  const double xs[] = {8, 23, 15, 19};
  for (int k = 0; k < 4; ++k) {
    const double t = fxFrac(f / 8.0 + k / 4.0);
    const int x = fxI(xs[k] + std::sin(t * 2 * kFxPi + k * 1.7) * 1.5), y = fxI(27 - t * 22);
    fxPlus(c, x, y, t > 0.82 ? 1 : k % 2 ? 2 : 3, p[fill], p[light], p[edge]);
  }
  for (int k = 0; k < 3; ++k) {
    if ((f + k * 3) % 8 > 1) continue;
    fxTwinkle(c, 5 + k * 11, 6 + (k * 7) % 14, p["white"], p[light], (f + k * 3) % 8 == 0);
  }
  return c;
}

// Marked: crosshairs closing in on the actor and opening again.
Image fxMarked(const Palette& p, int f) {
  Image c(kStatusCell, kStatusCell);
  const double r = 8 + 3 * std::abs(std::sin(f * kFxPi / 8));
  Image m(kStatusCell, kStatusCell);
  for (int k = 0; k < 64; ++k) {
    const double a = 2 * kFxPi * k / 64;
    if (std::abs(std::sin(2 * a)) < 0.35) continue;  // gaps where the ticks are
    m.set(fxI(16 + std::cos(a) * r - 0.5), fxI(16 + std::sin(a) * r - 0.5), p["red3"]);
  }
  const int ri = fxI(r);
  drawLine(m, 16 - ri - 2, 15, 16 - ri + 3, 15, p["red4"]);
  drawLine(m, 15 + ri - 3, 15, 15 + ri + 2, 15, p["red4"]);
  drawLine(m, 15, 16 - ri - 2, 15, 16 - ri + 3, p["red4"]);
  drawLine(m, 15, 15 + ri - 3, 15, 15 + ri + 2, p["red4"]);
  m.set(15, 15, p["white"]);
  outline(m, p["red0"]);
  c.draw(m, 0, 0);
  return c;
}

// Burning: small flames licking up from the actor.
Image fxBurn(const Palette& p, int f) {
  Image c(kStatusCell, kStatusCell);
  const int xs[] = {4, 18, 11};
  for (int k = 0; k < 3; ++k) {
    Image fl = flameFrame(p, 10, 14 - k * 2, (f + k * 3) % 8, 8, 3100 + k);
    c.draw(fl, xs[k], 16 + k * 2 - (k == 2 ? 4 : 0));
  }
  return c;
}

// A shield: a pale blue dome that brightens along a sweep.
Image fxShield(const Palette& p, int f) {
  Image c(kStatusCell, kStatusCell);
  const Ramp sky = ramp(p, {"blue1", "blue2", "blue3", "white"});
  const double sweep = -1.2 + f * 0.3;
  for (int y = 0; y < kStatusCell; ++y) {
    for (int x = 0; x < kStatusCell; ++x) {
      const double dx = (x + 0.5 - 16) / 13, dy = (y + 0.5 - 18) / 13;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > 1 || d < 0.84) continue;
      const double lit = std::abs(dx - dy * 0.5 - sweep) < 0.25 ? 1.0 : 0.35 - dy * 0.2;
      c.set(x, y, rampAt(sky, lit, x, y, 0.2));
    }
  }
  return c;
}

void fxStatusSheet(GenContext& ctx) {
  const Palette& p = ctx.palette();
  struct Row {
    int row;
    const char* name;
    const char* note;
    std::function<Image(int)> frame;
  };
  const auto glyphs = [&](const std::vector<std::string>& g, const char* fill, const char* light, const char* edge) {
    return Glyphs{&g, p[fill], p[light], p[edge]};
  };
  const Glyphs stars = glyphs(kGlyphStar, "yellow2", "yellow3", "orange0");
  const Glyphs zees = glyphs(kGlyphZ, "blue3", "white", "blue0");
  const Glyphs drops = glyphs(kGlyphDrop, "red2", "red4", "red0");
  const Glyphs flakes = glyphs(kGlyphFlake, "cyan2", "white", "cyan0");
  const Glyphs hearts = glyphs(kGlyphHeart, "pink1", "pink2", "pink0");
  const Glyphs might = glyphs(kGlyphArrowUp, "orange2", "orange3", "red0");
  const Glyphs haste = glyphs(kGlyphArrowUp, "yellow1", "yellow3", "sand0");
  const Glyphs bolts = glyphs(kGlyphBolt, "yellow2", "white", "orange0");
  const Glyphs skulls = glyphs(kGlyphSkull, "purple3", "purple4", "purple0");
  const Glyphs swirls = glyphs(kGlyphSwirl, "mint1", "white", "mint0");
  const Glyphs slow = glyphs(kGlyphHourglass, "blue2", "blue3", "blue0");
  const Glyphs weak = glyphs(kGlyphArrowDown, "stone3", "stone5", "stone0");
  const Glyphs soaked = glyphs(kGlyphDrop, "water3", "water6", "water0");
  const Row rows[] = {
      {0, "status_burn", "burning", [&](int f) { return fxBurn(p, f); }},
      {1, "status_freeze", "frozen", [&](int f) { return fxRising(flakes, f, 8, 1.5, true); }},
      {2, "status_stun", "stunned: stars circling", [&](int f) { return fxOrbit(stars, f, 8, 3); }},
      {3, "status_poison", "poisoned", [&](int f) { return fxPoison(p, f); }},
      {4, "status_aggro_vein", "aggression: an angry vein", [&](int f) { return fxAngerVein(p, f); }},
      {5, "status_aggro", "aggression: a red mark", [&](int f) { return fxExclaim(p, f); }},
      {6, "status_sleep", "asleep", [&](int f) { return fxRising(zees, f, 8, 2.5); }},
      {7, "status_bleed", "bleeding", [&](int f) { return fxRising(drops, f, 8, 0.5, true); }},
      {8, "status_shield", "shielded", [&](int f) { return fxShield(p, f); }},
      {9, "status_might", "stronger", [&](int f) { return fxRising(might, f, 8, 0); }},
      {10, "status_haste", "faster", [&](int f) { return fxRising(haste, f, 8, 1); }},
      {11, "status_shock", "shocked", [&](int f) { return fxOrbit(bolts, f, 8, 2); }},
      {12, "status_curse", "cursed", [&](int f) { return fxRising(skulls, f, 8, 2); }},
      {13, "status_confuse", "confused", [&](int f) { return fxOrbit(swirls, f, 8, 3); }},
      {14, "status_charm", "charmed", [&](int f) { return fxRising(hearts, f, 8, 2); }},
      {15, "status_slow", "slowed", [&](int f) { return fxRising(slow, f, 8, 1, true); }},
      {16, "status_regen", "regenerating", [&](int f) { return fxPotion(p, f, "leaf6", "white", "leaf1"); }},
      {17, "status_potion", "a potion's effect", [&](int f) { return fxPotion(p, f); }},
      {18, "status_weak", "weakened", [&](int f) { return fxRising(weak, f, 8, 0, true); }},
      {19, "status_marked", "marked as a target", [&](int f) { return fxMarked(p, f); }},
      {20, "status_soaked", "soaked", [&](int f) { return fxRising(soaked, f, 8, 1.5, true); }},
  };
  for (const Row& r : rows) {
    Image strip(kStatusCell * 8, kStatusCell);
    for (int f = 0; f < 8; ++f) strip.draw(r.frame(f), f * kStatusCell, 0);
    ctx.addTile(r.name, 0, r.row * kStatusCell, strip, 8, r.row == 5 ? 120 : 100, r.note);
  }
}

// ---- the intro monster --------------------------------------------------------------------------

constexpr int kMonCell = 48;
constexpr int kMonGround = 44;  // the row the monster stands on

struct MonPose {
  double bob = 0;  // up is negative
  double sx = 1, sy = 1;
  double sway = 0;  // the hood's tip, sideways
  double wave = 0;  // the front hand's lift
  bool blink = false;
  double glow = 0.5;  // the eyes' and bauble's glow, 0..1
};

// A small hooded wanderer of the dark: a violet cloak sprinkled with stars, a shadowed face with
// two glowing eyes and a shy smile, little mitten hands, and a lit bauble on its hood's tip.
Image fxMonster(const Palette& p, const MonPose& q) {
  const Ramp cloak = ramp(p, {"purple0", "purple1", "purple2", "purple3", "purple4"});
  const Ramp hands = ramp(p, {"purple1", "purple3", "purple4", "cream"});
  Image b(kMonCell, kMonCell);
  const double cx = 24, hy = 19 + q.bob;
  // The cloak: the hood's dome over a bell that flares to a ragged hem on the ground.
  for (int y = 0; y < kMonCell; ++y) {
    for (int x = 0; x < kMonCell; ++x) {
      const double px = x + 0.5 - cx, py = y + 0.5;
      bool in = false;
      const double hd = std::hypot(px / 12.5, (py - hy) / 11.5);
      if (hd <= 1) in = true;
      if (py > hy && py < kMonGround) {
        const double t = (py - hy) / (kMonGround - hy);
        const double half = 12.5 + t * 4.5 + (t > 0.85 ? std::sin(px * 0.9) * 1.2 : 0);
        if (std::abs(px) <= half) in = true;
      }
      if (!in) continue;
      double lit = 0.62 - 0.035 * px - 0.012 * (py - hy);
      if (hd <= 1) lit = std::max(lit, 0.55 + 0.4 * (-0.55 * px / 12.5 - 0.7 * (py - hy) / 11.5));
      b.set(x, y, rampAt(cloak, lit, x, y, 0.18));
    }
  }
  // The hem's folds.
  for (int k : {-10, -4, 3, 9}) drawLine(b, fxI(cx + k), kMonGround - 8, fxI(cx + k * 1.15), kMonGround - 1, cloak[1]);
  // The hood's tip, curling back.
  for (int k = 0; k < 9; ++k) {
    const double t = k / 8.0;
    const double x = cx - 2 - t * 6 + q.sway * t * t, y = hy - 10 - t * 7 + t * t * 3;
    fillEllipse(b, x, y, 3.2 * (1 - t) + 1, 3.2 * (1 - t) + 1, rampAt(cloak, 0.75 - t * 0.3, fxI(x), fxI(y), 0.2));
  }
  const double tipX = cx - 8 + q.sway, tipY = hy - 14;
  // Stars on the cloak.
  for (const auto& [sxs, sys] : {std::pair{-7.0, 10.0}, {6.0, 14.0}, {-2.0, 20.0}, {9.0, 5.0}, {-10.0, 19.0}}) {
    b.set(fxI(cx + sxs), fxI(hy + sys), cloak[4]);
  }
  // Mitten hands at the sides: the back one still, the front one lifting to wave.
  shadeBall(b, cx - 15, hy + 14, 3.6, 3.8, hands);
  shadeBall(b, cx + 15 + q.wave * 1.5, hy + 14 - q.wave * 7, 3.6, 3.8, hands);
  outline(b, p["ink"]);
  // The face in the hood's shadow.
  const double fx = cx + 1.5, fy = hy + 1.5;
  fillEllipse(b, fx, fy, 8.5, 7, p["castle1"]);
  fillEllipse(b, fx, fy + 0.5, 7.5, 6, p["ink"]);
  const Rgba eyeRim = q.glow > 0.6 ? p["cyan1"] : p["cyan0"];
  for (int side = -1; side <= 1; side += 2) {
    const double ex = fx + side * 3.5, ey = fy - 0.5;
    if (q.blink) {
      drawLine(b, fxI(ex - 1.5), fxI(ey + 1), fxI(ex + 1.5), fxI(ey + 1), p["cyan1"]);
      continue;
    }
    fillEllipse(b, ex, ey, 2.2, 2.8, eyeRim);
    fillEllipse(b, ex, ey, 1.2, 1.9, p["cyan3"]);
    b.set(fxI(ex - 0.7), fxI(ey - 1.5), p["white"]);
  }
  // A shy smile.
  b.set(fxI(fx - 1), fxI(fy + 3.5), p["cyan0"]);
  b.set(fxI(fx), fxI(fy + 4), p["cyan0"]);
  b.set(fxI(fx + 1), fxI(fy + 3.5), p["cyan0"]);
  // The bauble.
  Image bau(kMonCell, kMonCell);
  shadeBall(bau, tipX - 1, tipY, 2.6, 2.6, ramp(p, {"yellow0", "yellow1", "yellow2", "yellow3"}), q.glow * 0.2);
  outline(bau, p["ink"]);
  b.draw(bau, 0, 0);
  if (q.glow > 0.7) fxTwinkle(b, fxI(tipX - 4), fxI(tipY - 3), p["white"], p["yellow3"], false);
  return q.sx == 1 && q.sy == 1 ? b : transformAbout(b, cx, kMonGround, q.sx, q.sy);
}

// The ground opening under it: a dark hole in a lip of earth, the front lip drawn over the monster.
void fxHoleBack(Image& img, const Palette& p, double rx) {
  if (rx <= 0) return;
  fillEllipse(img, 24, kMonGround, rx + 1.5, rx * 0.3 + 1.5, p["dirt0"]);
  fillEllipse(img, 24, kMonGround, rx, rx * 0.3, p["castle1"]);
  fillEllipse(img, 24, kMonGround + 0.5, rx - 1.5, rx * 0.3 - 1, p["ink"]);
}
void fxHoleFront(Image& img, const Palette& p, double rx) {
  if (rx <= 0) return;
  const double ry = rx * 0.3;
  for (int x = fxI(24 - rx - 2); x <= fxI(24 + rx + 2); ++x) {
    const double u = (x + 0.5 - 24) / (rx + 1.5);
    if (std::abs(u) > 1) continue;
    const int y = fxI(kMonGround + std::sqrt(1 - u * u) * (ry + 1.5) - 0.5);
    img.set(x, y, hash01(x, 0, 41) < 0.4 ? p["dirt2"] : p["dirt1"]);
    img.set(x, y + 1, p["dirt0"]);
  }
}
// Clods of earth thrown up (or falling back), by progress t.
void fxClods(Image& img, const Palette& p, double t, int seed) {
  for (int k = 0; k < 6; ++k) {
    const double vx = (hash01(k, seed, 43) - 0.5) * 30, vy = 10 + hash01(k, seed, 44) * 14;
    const double x = 24 + vx * t, y = kMonGround - vy * t + 22 * t * t;
    if (y > kMonGround + 1) continue;
    const Rgba c = k % 3 == 0 ? p["dirt3"] : p["dirt1"];
    img.set(fxI(x), fxI(y), c);
    if (k % 2 == 0) img.set(fxI(x) + 1, fxI(y), p["dirt0"]);
  }
}

// One frame of a rise (or a sink): the monster `risen` of the way out of a hole of radius rx.
Image fxMonsterInHole(const Palette& p, const MonPose& q, double risen, double hole, double clods, int seed) {
  Image c(kMonCell, kMonCell);
  fxHoleBack(c, p, hole);
  if (risen > 0) {
    const Image m = fxMonster(p, q);
    const int drop = fxI((1 - risen) * 42);
    for (int y = 0; y < kMonCell; ++y) {
      const int sy = y - drop;
      if (y > kMonGround || sy < 0) continue;  // below the ground line it is still under the earth
      for (int x = 0; x < kMonCell; ++x) {
        const Rgba px = m.at(x, sy);
        if (!px.transparent()) c.set(x, y, px);
      }
    }
  }
  fxHoleFront(c, p, hole);
  if (clods >= 0) fxClods(c, p, clods, seed);
  return c;
}

void fxIntroAppear(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image strip(kMonCell * 6, kMonCell);
  struct Step {
    double risen, hole, clods, sy;
  };
  const Step steps[] = {{0, 6, 0.15, 1},       {0.22, 13, 0.4, 1.06}, {0.55, 14, 0.65, 1.1},
                        {0.88, 13, 0.9, 1.06}, {1, 9, -1, 0.92},      {1, 0, -1, 1}};
  for (int f = 0; f < 6; ++f) {
    MonPose q;
    q.sy = steps[f].sy;
    q.sx = 2 - steps[f].sy;
    q.sway = f < 4 ? -2 : f == 4 ? 2 : 0;
    q.glow = f >= 4 ? 1 : 0.4;
    q.blink = f == 1;
    strip.draw(fxMonsterInHole(p, q, steps[f].risen, steps[f].hole, steps[f].clods, 1), f * kMonCell, 0);
  }
  ctx.addTile("intro_monster_appear", 0, 0, strip, 6, 100, "rising out of the ground; stands on row 44");
}

void fxIntroDisappear(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image strip(kMonCell * 6, kMonCell);
  struct Step {
    double risen, hole, clods, sy;
    double wave;
  };
  const Step steps[] = {{1, 0, -1, 1, 1},         {1, 12, -1, 0.88, 0.6},  {0.7, 14, 0.2, 1.08, 0.3},
                        {0.38, 14, 0.45, 1.1, 0}, {0.1, 12, 0.7, 1.05, 0}, {0, 5, 0.95, 1, 0}};
  for (int f = 0; f < 6; ++f) {
    MonPose q;
    q.sy = steps[f].sy;
    q.sx = 2 - steps[f].sy;
    q.wave = steps[f].wave;
    q.sway = f >= 2 ? 2 : 0;
    q.glow = f < 2 ? 1 : 0.4;
    q.blink = f == 1;
    strip.draw(fxMonsterInHole(p, q, steps[f].risen, steps[f].hole, steps[f].clods, 2), f * kMonCell, 0);
  }
  ctx.addTile("intro_monster_disappear", 0, 0, strip, 6, 100, "a wave, then sinking into the ground");
}

void fxIntroIdle(GenContext& ctx) {
  const Palette& p = ctx.palette();
  constexpr int kFrames = 15;
  for (int row = 0; row < 2; ++row) {
    const int n = row == 0 ? 8 : kFrames - 8;
    Image strip(kMonCell * n, kMonCell);
    for (int i = 0; i < n; ++i) {
      const int f = row * 8 + i;
      const double ph = 2 * kFxPi * f / kFrames;
      MonPose q;
      q.bob = -std::round((0.5 - 0.5 * std::cos(ph)) * 2);
      q.sy = 1 + 0.025 * std::cos(ph);
      q.sx = 1 - 0.02 * std::cos(ph);
      q.sway = std::sin(ph) * 2.5;
      q.wave = std::max(0.0, std::sin(ph * 2)) * (f >= 8 ? 1 : 0.3);
      q.blink = f == 11;
      q.glow = 0.5 + 0.5 * std::sin(ph * 2 + 1);
      strip.draw(fxMonsterInHole(p, q, 1, 0, -1, 0), i * kMonCell, 0);
    }
    ctx.addTile("intro_monster_idle_" + std::to_string(row), 0, row * kMonCell, strip, n, 100,
                row == 0 ? "15 frames in an 8 x 2 grid, row by row" : "");
  }
}

// ---- the loot chest, the coins, the hex and the sign --------------------------------------------

void fxLootChest(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp wood = ramp(p, {"wood0", "wood1", "wood2", "wood3", "wood4"});
  const Ramp gold = ramp(p, {"sand0", "yellow0", "yellow1", "yellow2", "yellow3"});
  Image c(32, 32);
  // The lid: a rounded top over the box.
  for (int y = 6; y < 15; ++y) {
    for (int x = 4; x < 28; ++x) {
      const double u = (x + 0.5 - 16) / 12, v = (y + 0.5 - 15) / 9;
      if (y < 11 && u * u + v * v * 0.9 > 1.25) continue;
      c.set(x, y, rampAt(wood, 0.85 - (y - 6) * 0.06 - (x - 4) * 0.012, x, y, 0.25));
    }
  }
  planks(c, 4, 15, 24, 13, wood, 4, false, 57);
  fillRect(c, 4, 14, 24, 2, gold[1]);
  drawLine(c, 4, 14, 27, 14, gold[3]);
  // Gold bands over lid and box, the lock plate with its keyhole.
  for (int bx : {7, 23}) {
    fillRect(c, bx, 7, 2, 21, gold[2]);
    drawLine(c, bx, 7, bx, 27, gold[3]);
    c.set(bx + 1, 18, gold[0]);
    c.set(bx + 1, 24, gold[0]);
  }
  shadedBox(c, 13, 13, 6, 7, gold);
  c.set(15, 15, p["ink"]);
  c.set(16, 15, p["ink"]);
  c.set(15, 16, p["ink"]);
  c.set(15, 17, p["ink"]);
  drawLine(c, 4, 27, 27, 27, wood[0]);
  outline(c, p["ink"]);
  fxTwinkle(c, 24, 8, p["white"], p["yellow3"], false);
  ctx.addTile("loot_chest", 0, 0, c, 1, 0, "a chest of loot on the floor");
}

// A coin of radius r at (cx, cy) turned so that its face is `wide` of its width (0..1, the sign
// says which face), its edge showing to the side it turns from.
void fxCoin(Image& img, double cx, double cy, double r, double wide, const Ramp& face, Rgba edge,
            const std::vector<std::string>* emblem) {
  const double w = std::max(0.14, std::abs(wide)) * r;
  Image c(img.width(), img.height());
  // The rim's thickness, seen as the coin turns.
  const double thick = (1 - std::abs(wide)) * 2.2;
  fillEllipse(c, cx + (wide >= 0 ? thick : -thick) * 0.5, cy, w + thick * 0.5, r, edge);
  for (int y = fxI(cy - r - 1); y <= fxI(cy + r + 1); ++y) {
    for (int x = fxI(cx - w - 1); x <= fxI(cx + w + 1); ++x) {
      const double u = (x + 0.5 - cx) / w, v = (y + 0.5 - cy) / r, d = u * u + v * v;
      if (d > 1) continue;
      double lit = 0.62 - 0.12 * (u + v);
      if (d > 0.58) lit = 0.62 - 0.45 * (u + v);  // the raised rim, lit from the upper left
      c.set(x, y, rampAt(face, lit, x, y, 0.1));
    }
  }
  if (emblem && std::abs(wide) > 0.45) {
    const int h = static_cast<int>(emblem->size()), gw = static_cast<int>((*emblem)[0].size());
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < gw; ++i) {
        if ((*emblem)[j][i] == ' ') continue;
        const double ex = cx + (i - (gw - 1) / 2.0) * std::abs(wide);
        c.set(fxI(ex - 0.5), fxI(cy + j - h / 2.0), (*emblem)[j][i] == '+' ? face[face.size() - 2] : face[1]);
      }
    }
  }
  outline(c, face[0]);
  img.draw(c, 0, 0);
}

void fxPointHoardCoin(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp gold = ramp(p, {"sand0", "yellow0", "yellow1", "yellow2", "yellow3", "white"});
  constexpr int kFrames = 8;
  Image strip(16 * kFrames, 16);
  for (int f = 0; f < kFrames; ++f) {
    Image c(16, 16);
    fxCoin(c, 8, 8, 6.5, std::cos(2 * kFxPi * f / kFrames), gold, p["sand1"], &kGlyphStar);
    if (f == 0) fxTwinkle(c, 12, 3, p["white"], p["yellow3"], false);
    strip.draw(c, f * 16, 0);
  }
  ctx.addTile("point_hoard_coin", 0, 0, strip, kFrames, 90, "a gold coin spinning over the parrot's head");
}

// One gold coin spinning about its upright axis in four steps: face on, turning, edge on, the back
// turning in (its rim on the other side). Its arrow tells it from the jackpot coin's star.
void fxSkillPointCoins(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp gold = ramp(p, {"sand0", "yellow0", "yellow1", "yellow2", "yellow3", "white"});
  constexpr double kTurn[] = {1.0, 0.55, 0.14, -0.55};
  constexpr int kFrames = 4;
  Image strip(16 * kFrames, 16);
  for (int f = 0; f < kFrames; ++f) {
    Image c(16, 16);
    fxCoin(c, 8, 8, 6.5, kTurn[f], gold, p["sand1"], &kGlyphArrowUp);
    if (f == 0) fxTwinkle(c, 12, 3, p["white"], p["yellow3"], false);
    strip.draw(c, f * 16, 0);
  }
  ctx.addTile("skill_point_coin", 0, 0, strip, kFrames, 80, "a skill point coin spinning on its way to the level bar");
}

void fxWitchHex(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image strip(32 * 4, 32);
  for (int f = 0; f < 4; ++f) {
    Image c(32, 32);
    const double turn = f * kFxPi / 16, pulse = f % 2 ? 1 : 0;
    // A soft violet glow behind the sigil.
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
        if (d < 13.5 && bayer4(x, y) < 0.55 - d / 30 + pulse * 0.1) c.set(x, y, p["glow_violet_faint"]);
      }
    }
    // The ring: a thin circle broken by eight rune ticks that turn.
    Image s(32, 32);
    for (int k = 0; k < 96; ++k) {
      const double a = 2 * kFxPi * k / 96;
      s.set(fxI(16 + std::cos(a) * 11 - 0.5), fxI(16 + std::sin(a) * 11 - 0.5), p["purple2"]);
    }
    for (int k = 0; k < 8; ++k) {
      const double a = 2 * kFxPi * k / 8 + turn;
      const double ox = std::cos(a), oy = std::sin(a);
      drawLine(s, fxI(16 + ox * 9 - 0.5), fxI(16 + oy * 9 - 0.5), fxI(16 + ox * 13.5 - 0.5), fxI(16 + oy * 13.5 - 0.5),
               k % 2 ? p["purple3"] : p["pink1"]);
    }
    // The evil eye in the middle: an almond with a slit pupil that glows on the beat.
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const double u = (x + 0.5 - 16) / 6.5, v = (y + 0.5 - 16);
        const double half = 3.6 * (1 - u * u);
        if (std::abs(u) > 1 || std::abs(v) > half) continue;
        s.set(x, y, std::abs(v) > half - 1.1 ? p["purple1"] : pulse ? p["purple4"] : p["purple3"]);
      }
    }
    fillRect(s, 15, 13, 2, 6, p["echo0"]);
    s.set(15, 12, p["echo0"]);
    s.set(16, 19, p["echo0"]);
    s.set(17, 14, p["white"]);
    outline(s, p["purple0"]);
    c.draw(s, 0, 0);
    // Motes drifting off the ring.
    for (int k = 0; k < 3; ++k) {
      const double a = 2 * kFxPi * k / 3 + turn * 2;
      c.set(fxI(16 + std::cos(a) * 14.5), fxI(16 + std::sin(a) * 14.5) - f, p["purple4"]);
    }
    strip.draw(c, f * 32, 0);
  }
  ctx.addTile("witch_hex", 0, 0, strip, 4, 80, "the witch's hex over its target");
}

// The plank: 48 x 24, its left 12 and right 12 columns the ends, the 24 between identical column
// by column so the middle stretches to any width.
void fxWoodenSign(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp wood = ramp(p, {"wood0", "wood1", "wood2", "wood3", "wood4", "wood5", "wood6"});
  constexpr int W = 48, H = 24, kCap = 12, kTop = 5, kBottom = 21;
  Image c(W, H);
  // Rows of grain: each row one colour across the middle.
  auto grain = [&](int y) {
    if (y == kTop) return wood[5];
    if (y == kTop + 1) return wood[4];
    if (y == kBottom - 1) return wood[1];
    if (y == kBottom - 2) return wood[2];
    if (y == 10 || y == 15) return wood[2];  // the seams between its three boards
    if (y == 11 || y == 16) return wood[4];
    return (y % 3 == 0) ? wood[3] : wood[4];
  };
  for (int y = kTop; y < kBottom; ++y) {
    for (int x = 0; x < W; ++x) {
      // The ends are cut with bevelled corners.
      const int fromEnd = std::min(x, W - 1 - x);
      const int corner = std::min(y - kTop, kBottom - 1 - y);
      if (fromEnd + corner < 2) continue;
      Rgba col = grain(y);
      if (fromEnd < kCap) {
        if (fromEnd == 0 || (fromEnd + corner == 2))
          col = x < W / 2 ? wood[4] : wood[1];
        else if (fromEnd == 1 && x > W / 2)
          col = wood[2];
        else if (hash01(x, y, 71) < 0.1)
          col = wood[2];
      }
      c.set(x, y, col);
    }
  }
  // A knot in each end, and the nails holding the boards.
  for (int side = 0; side < 2; ++side) {
    const int kx = side ? W - 8 : 7;
    c.set(kx, 13, wood[1]);
    c.set(kx + 1, 13, wood[2]);
    c.set(kx, 14, wood[2]);
    for (int ny : {8, 18}) {
      const int nx = side ? W - 4 : 3;
      c.set(nx, ny, p["stone1"]);
      c.set(nx - 1, ny - 1, p["stone3"]);
    }
  }
  // Ropes hanging it from above, tied at the ends.
  for (int rx : {5, W - 6}) {
    for (int y = 0; y < kTop; ++y) c.set(rx + (y % 2), y, y % 2 ? p["dirt2"] : p["dirt3"]);
    c.set(rx, kTop, p["dirt1"]);
    c.set(rx + 1, kTop, p["dirt2"]);
  }
  outline(c, p["ink"]);
  ctx.addTile("wooden_sign", 0, 0, c, 1, 0, "3-slice: ends 12 pixels, the middle 24 stretches; text rows 7-19");
}

}  // namespace

void generateExpeditionFx(GenContext& ctx) {
  const std::string which = ctx.args().empty() ? "" : ctx.args()[0];
  if (which == "boss-feet-ring") return fxBossRing(ctx);
  if (which == "status-effects") return fxStatusSheet(ctx);
  if (which == "intro-monster-appear") return fxIntroAppear(ctx);
  if (which == "intro-monster-idle") return fxIntroIdle(ctx);
  if (which == "intro-monster-disappear") return fxIntroDisappear(ctx);
  if (which == "loot-chest") return fxLootChest(ctx);
  if (which == "point-hoard-coin") return fxPointHoardCoin(ctx);
  if (which == "skill-point-coins") return fxSkillPointCoins(ctx);
  if (which == "witch-hex") return fxWitchHex(ctx);
  if (which == "wooden-sign") return fxWoodenSign(ctx);
  throw std::runtime_error("expedition_fx: unknown sheet \"" + which + "\"");
}

}  // namespace qwib::spritebuild
