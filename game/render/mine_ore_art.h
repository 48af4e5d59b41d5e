#pragma once
// The ores' pixel art: tier cells, the six deep forms, shards, veins, cracks and their
// palettes, drawn into plain RGBA buffers. The renderer bakes these into canvases; the
// sprite build draws the same pictures into the review sheet (sprites/mine_ores.png).
// Self-contained: the sprite build compiles it on its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qwib::mine_ore_art {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

struct Pixels {
  int width = 0, height = 0;
  std::vector<Rgba8> data;
  Pixels() = default;
  Pixels(int w, int h) : width(w), height(h), data(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  Rgba8 at(int x, int y) const { return inside(x, y) ? data[static_cast<std::size_t>(y) * width + x] : Rgba8{}; }
  void set(int x, int y, Rgba8 c) {
    if (inside(x, y)) data[static_cast<std::size_t>(y) * width + x] = c;
  }
};

struct OrePalette {
  std::array<Rgba8, 4> stone;    // dark to light
  std::array<Rgba8, 4> mineral;  // dark to light
  Rgba8 floor;                   // the midpoint of stone shades 2 and 3
};

inline constexpr int kTierCount = 7;
inline constexpr int kFormCount = 6;
inline constexpr const char* kFormNames[kFormCount] = {"plates", "geode", "cluster", "veins", "blades", "prisms"};
inline constexpr std::array<int, kTierCount> kBodyWidth = {18, 20, 22, 24, 25, 27, 28};
inline constexpr std::array<int, kTierCount> kBodyHeight = {18, 21, 23, 30, 31, 33, 35};
// A golden ore's mineral colours.
inline constexpr std::array<Rgba8, 4> kGoldenMineral = {
    Rgba8{0x72, 0x51, 0x32, 255}, Rgba8{0xad, 0x7e, 0x39, 255}, Rgba8{0xda, 0xb3, 0x62, 255},
    Rgba8{0xf4, 0xdd, 0xa1, 255}};

const OrePalette& tierPalette(int tier);
const OrePalette& formPalette(int form);

// An area's look: below area 10 the tier palette of min(6, area); from area 10 on the deep
// band b = floor((area − 10) / 10) in form (b mod 6 + floor(b / 6)) mod 6 with palette
// b mod 6, blended toward a second palette from the second cycle on.
struct AreaLook {
  bool deep = false;
  int tier = 0;
  int band = 0;
  int form = 0;
  OrePalette palette;
};
AreaLook areaLook(double area);

// The tier's grey cell (brightness shades the stone colours), ragged by rank: (w + 3r) × (h + 3r).
Pixels tierCell(int tier, int rank);
// Recolours a grey cell into the four stone shades (brightest channel below 44, 75, 106, else the fourth).
void recolourStone(Pixels& cell, const OrePalette& palette);

struct OreLook {
  double area = 0;
  int rank = 0;
  bool golden = false;
  bool giant = false;
};
// The whole ore frame without cracks: body, shards, veins or crystals, and the shadow line.
Pixels oreFrame(const OreLook& look);

// 0 at full HP, else min(3, max(1, ceil(3 × (1 − hp / max)))).
int crackStage(double hp, double maxHp);
// Adds the crack lines of the stages up to `stage` on fully opaque interior pixels.
void applyCracks(Pixels& frame, int stage);

// The review sheet's pieces.
Pixels shardPiece(int variant, const std::array<Rgba8, 4>& mineral);
Pixels veinPiece(int variant, const std::array<Rgba8, 4>& mineral);
Pixels formPiece(int form, const OrePalette& palette);

}  // namespace qwib::mine_ore_art

namespace qwib::mine_ore_art {
// Frames keep this many pixels around the body for shards and crystals (the shadow line
// sits in the bottom margin). The body's foot centre is at (kMargin + body width / 2, kMargin + body height).
inline constexpr int kMargin = 4;
// The body size of an ore at an area and rank (deep forms use the royal size).
int bodyWidth(double area, int rank);
int bodyHeight(double area, int rank);
}  // namespace qwib::mine_ore_art
