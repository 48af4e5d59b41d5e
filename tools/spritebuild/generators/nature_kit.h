#pragma once
// Drawings shared by the outdoor tile sets: trees, bushes, rocks, flowers, grass, ground tiles.
// Each returns a picture of the asked size with a transparent background, lit from the upper left.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/spritebuild/image.h"
#include "tools/spritebuild/paint.h"
#include "tools/spritebuild/palette.h"

namespace qwib::spritebuild {

Ramp rampOf(const Palette& p, const std::string& family, int first, int last);

struct TreeStyle {
  int width = 64, height = 64;
  Ramp leaves;  // darkest first
  Rgba leafOutline;
  Ramp bark;  // darkest first
  Rgba barkOutline;
  double canopyTop = 2;      // top of the canopy (px from the top)
  double canopyBottom = 44;  // bottom of the canopy
  double canopyWidth = 0.9;  // fraction of the width
  int trunkWidth = 8;
  int clumps = 7;
  uint32_t seed = 1;
  bool shadow = true;
  std::vector<Rgba> fruit;  // dots on the canopy (apples, blossoms)
  int fruitCount = 0;
  bool conifer = false;  // stacked triangles instead of balls
  bool bare = false;     // branches only
};
Image drawTree(const Palette& p, const TreeStyle& style);

struct BushStyle {
  int width = 32, height = 32;
  Ramp leaves;
  Rgba outlineColour;
  uint32_t seed = 1;
  int clumps = 4;
  std::vector<Rgba> dots;  // berries or flowers
  int dotCount = 0;
  bool shadow = true;
};
Image drawBush(const Palette& p, const BushStyle& style);

struct RockStyle {
  int width = 32, height = 32;
  double rx = 12, ry = 9;  // body size
  Ramp stone;
  Rgba outlineColour;
  uint32_t seed = 1;
  bool moss = false;
  int pebbles = 0;  // small stones around it
  bool shadow = true;
};
Image drawRock(const Palette& p, const RockStyle& style);

// A few flowers of one colour ramp (3 colours: shade, petal, light) among small leaves.
Image drawFlowers(const Palette& p, int width, int height, const Ramp& petals, Rgba centre, int count, uint32_t seed);
// Blades of grass.
Image drawGrassTuft(const Palette& p, int width, int height, const Ramp& blades, int blades_count, uint32_t seed);

}  // namespace qwib::spritebuild
