#pragma once
// The night guardian's glow on the night floor: the cyan pixels of its frame (alpha > 0, red < 120,
// green and blue 180 or more) drawn again over the sprite as an emission mask, and a light at each of
// the three largest 8-connected patches of at least 3 of them. Masks and patches are worked out once
// per sheet and frame rectangle.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/render/map_lighting.h"

namespace qwib {

struct GlowRegion {
  double cx = 0, cy = 0;  // centre in frame pixels
  int w = 0, h = 0;       // its bounding box
  int pixels = 0;
};

bool isGuardianGlowPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// The three largest patches (at least 3 pixels each), largest first.
std::vector<GlowRegion> findGuardianGlowRegions(const ImageData& frame);
// A patch's light at its world centre: radius clamp(hypot(w, h) x scale x 0.45, 24, 72) with a 4 %
// flicker, colour "#8bddf7", intensity 0.07, falloff 1.4.
LightSpec guardianGlowLight(const GlowRegion& region, double worldX, double worldY, double scale, double time);

class GuardianGlowCache {
 public:
  struct Glow {
    CanvasId mask;  // the frame's glowing pixels alone, frame-sized
    std::vector<GlowRegion> regions;
  };
  explicit GuardianGlowCache(Canvas2D& canvas) : canvas_(canvas) {}
  ~GuardianGlowCache();
  GuardianGlowCache(const GuardianGlowCache&) = delete;
  GuardianGlowCache& operator=(const GuardianGlowCache&) = delete;
  // The glow of a loaded sheet's frame; null when its pixels cannot be read.
  const Glow* glowOf(CanvasImageSource sheet, int sheetId, int x, int y, int w, int h);

 private:
  Canvas2D& canvas_;
  std::map<std::tuple<int, int, int, int, int>, Glow> cache_;
};

}  // namespace qwib
