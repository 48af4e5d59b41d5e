#pragma once
// Pieces the expedition floors' tile sets share: grounds that tile, wall blocks laid in rows, a
// portal dais, and a packer that lays a sheet's tiles out row by row.
#include <cstdint>
#include <string>

#include "tools/spritebuild/generator.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

// A w × h ground that repeats seamlessly (its texture repeats every w and h pixels): the ramp's
// middle dithered by soft noise, with dark and light specks.
Image biomeGround(const Ramp& r, int w, int h, uint32_t seed, double speckDark = 0.03, double speckLight = 0.015);

// A 32 × 64 wall block for rows of wall: a lit top face `topH` high over a front of coursed stones,
// its foot darkened. Blocks side by side meet without a seam.
Image biomeWall(const Ramp& r, Rgba ink, uint32_t seed, int topH = 22, int courseW = 16, int courseH = 8);

// The wall's top face alone, 32 × 32, repeating in both directions: the mass behind a row of wall
// fronts (borders, thick walls).
Image biomeWallTop(const Ramp& r, uint32_t seed);

// A round stone dais for a portal to stand on (64 × 32), in the ramp's colours.
Image biomeDais(const Ramp& r, Rgba ink, Rgba glow);

// Lays tiles left to right in rows of the sheet, each row as high as its tallest tile.
class SheetPacker {
 public:
  SheetPacker(GenContext& ctx, int top = 0) : ctx_(ctx), y_(top) {}
  void add(const std::string& name, const Image& img, const std::string& note = "", int frames = 1, int ms = 0);
  // Starts a new row.
  void newRow();

 private:
  GenContext& ctx_;
  int x_ = 0, y_ = 0, rowH_ = 0;
};

}  // namespace qwib::spritebuild
