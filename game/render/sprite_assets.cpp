/*
 * Builds numbered image paths and works out source rectangles in sheets, by kernel name or cell
 * index; no state is kept between calls.
 */
#include "game/render/sprite_assets.h"

namespace qwib {

namespace {

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::optional<SpriteFrame> popcornKernelFrame(std::string_view kind) {
  int i = 0;
  for (const char* k : kPopcornKernelKinds) {
    // The list position is the cell's column, so its order must match the sheet: "caramel", at
    // index 2, starts at x 32.
    if (kind == k) return SpriteFrame{i * kPopcornCell, 0, kPopcornCell, kPopcornCell, 0};
    ++i;
  }
  return std::nullopt;
}

std::vector<std::string> echoPopcornSpawnFrameUrls() {
  std::vector<std::string> urls;
  for (int i = 0; i < 6; ++i) urls.push_back("assets/effects/echo-popcorn-spawn-" + std::to_string(i) + ".png");
  return urls;
}

std::vector<std::string> embeddedMapSpritePaths() {
  std::vector<std::string> paths;
  for (int i = 0; i <= 30; ++i)
    paths.push_back("/src/assets/map-data/embedded/embedded-map-sprite-" + twoDigits(i) + ".png");
  return paths;
}

std::vector<std::string> seaweedSpritePaths() {
  std::vector<std::string> paths;
  // Numbers run from 01 here, not 00 as above.
  for (int i = 1; i <= 22; ++i)
    paths.push_back("/src/assets/tileset/animated_assets/seaweeds/seaweed-" + twoDigits(i) + ".png");
  return paths;
}

std::optional<SpriteFrame> gridCell(int imageWidth, int imageHeight, int columns, int rows, int f) {
  if (columns <= 0 || rows <= 0 || f < 0) return std::nullopt;
  const int w = imageWidth / columns, h = imageHeight / rows;
  // Integer division gives 0 for an image smaller than its grid.
  if (w <= 0 || h <= 0) return std::nullopt;
  // Indexes past the last cell wrap: with 8 x 3 cells of 64 pixels, f = 10 gives (128, 64) and f =
  // 24 gives (0, 0).
  return SpriteFrame{(f % columns) * w, (f / columns % rows) * h, w, h, 0};
}

}  // namespace qwib
