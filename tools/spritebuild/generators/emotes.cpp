// The emote bubbles: a white bubble per set (speech, thought, shout) around a glyph, the glyph's
// accent recoloured through six schemes. Cell n of set s is at index s·127 + n, 16 cells a row.
#include <cmath>
#include <string>
#include <vector>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

constexpr double kPi = 3.14159265358979323846;

const char* kGlyphs[] = {"heart",     "star",    "note", "exclaim", "question", "smile", "sad",   "angry",
                         "surprised", "love",    "zzz",  "sweat",   "sun",      "moon",  "cloud", "lightning",
                         "flower",    "popcorn", "fish", "feather", "coin",     "crown", "fire",  "dots"};
constexpr int kGlyphCount = sizeof(kGlyphs) / sizeof(kGlyphs[0]);

// The natural accent of each glyph (dark, mid, light), then five alternatives.
const char* kNatural[kGlyphCount][3] = {
    {"red1", "red3", "red4"},
    {"yellow0", "yellow2", "yellow3"},
    {"purple1", "purple2", "purple3"},
    {"red1", "red3", "red4"},
    {"blue0", "blue1", "blue2"},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"blue0", "blue1", "blue2"},
    {"cyan0", "cyan1", "cyan2"},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"pink0", "pink1", "pink2"},
    {"", "", ""},
    {"blue0", "blue1", "blue2"},
    {"yellow0", "yellow1", "yellow3"},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"stone1", "stone2", "stone4"},
};
const char* kSchemes[5][3] = {{"pink0", "pink1", "pink2"},
                              {"leaf2", "leaf3", "leaf5"},
                              {"blue0", "blue1", "blue2"},
                              {"purple1", "purple2", "purple3"},
                              {"orange1", "orange2", "orange3"}};
// Faces and other glyphs without an accent tint their yellow instead.
const char* kFaceSchemes[5][2] = {
    {"pink2", "pink1"}, {"mint1", "mint0"}, {"blue3", "blue2"}, {"purple4", "purple3"}, {"orange3", "orange2"}};

Image bubble(const Palette& p, int set) {
  Image img(32, 32);
  const Rgba fill = p["pop_white"];
  if (set == 0) {
    // Speech: a rounded box with a tail at its lower left.
    for (int y = 3; y <= 24; ++y) {
      for (int x = 3; x <= 28; ++x) {
        const int cxr = x < 7 ? 7 - x : x > 24 ? x - 24 : 0, cyr = y < 7 ? 7 - y : y > 20 ? y - 20 : 0;
        if (cxr * cxr + cyr * cyr <= 17) img.set(x, y, fill);
      }
    }
    fillPolygon(img, {{7, 22}, {14, 22}, {6, 30}}, fill);
  } else if (set == 1) {
    // Thought: a cloud of puffs with two small puffs below.
    const double puffs[][3] = {{10, 11, 7}, {16, 8, 7}, {22, 11, 7}, {9, 17, 6.5}, {23, 17, 6.5}, {16, 18, 7.5}};
    for (const auto& q : puffs) fillEllipse(img, q[0], q[1], q[2], q[2] * 0.9, fill);
    fillEllipse(img, 7, 26, 2.8, 2.5, fill);
    fillEllipse(img, 4, 30, 1.6, 1.5, fill);
  } else {
    // Shout: a spiky burst.
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 24; ++i) {
      const double a = 2 * kPi * i / 24;
      const double r = (i % 2 ? 10 : 14.5) + (i % 4 == 0 ? 1 : 0);
      pts.emplace_back(16 + std::cos(a) * r * 1.02, 14 + std::sin(a) * r * 0.92);
    }
    fillPolygon(img, pts, fill);
    fillPolygon(img, {{8, 22}, {13, 24}, {4, 30}}, fill);
  }
  // Shade the lower right inside edge, then outline.
  Image shaded = img;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (img.at(x, y).transparent()) continue;
      if (img.at(x + 1, y).transparent() || img.at(x, y + 1).transparent() || img.at(x + 1, y + 2).transparent()) {
        shaded.set(x, y, p["stone5"]);
      }
    }
  }
  outline(shaded, p["ink"]);
  return shaded;
}

}  // namespace

void generateEmoteBubbles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Rgba keyA = p["blue0"], keyB = p["blue1"], keyC = p["blue2"];
  const Rgba faceLight = p["yellow2"], faceShade = p["yellow0"];
  constexpr int kPerSet = 127;
  for (int set = 0; set < 3; ++set) {
    const Image back = bubble(p, set);
    for (int n = 0; n < kPerSet; ++n) {
      const int g = n % kGlyphCount, scheme = n / kGlyphCount;
      Image glyph = ctx.part(std::string("glyph_") + kGlyphs[g]);
      const bool accented = kNatural[g][0][0] != '\0';
      if (accented) {
        const char* const* c = scheme == 0 ? kNatural[g] : kSchemes[scheme - 1];
        recolour(glyph, keyA, p[c[0]]);
        recolour(glyph, keyB, p[c[1]]);
        recolour(glyph, keyC, p[c[2]]);
      } else if (scheme > 0) {
        recolour(glyph, faceLight, p[kFaceSchemes[scheme - 1][0]]);
        recolour(glyph, faceShade, p[kFaceSchemes[scheme - 1][1]]);
      }
      Image cell = back;
      cell.draw(glyph, 10, set == 1 ? 7 : 8);
      const int index = set * kPerSet + n;
      ctx.addTile("bubble_white_0" + std::to_string(set + 1) + "_" + std::to_string(n), (index % 16) * 32,
                  (index / 16) * 32, cell);
    }
  }
}

}  // namespace qwib::spritebuild
