#pragma once
// The night forest's palette: every opaque pixel of a map image is remapped
// toward night blues, and recoloured copies are kept per image.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "game/browser/canvas_types.h"

namespace qwib {

class Canvas2D;
class Images;

// One pixel (alpha kept; a pixel with alpha 0 is left alone). With transparentGrass the exact
// meadow grass colour (109, 160, 63) becomes fully transparent instead.
std::array<uint8_t, 4> nightRecolorPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool transparentGrass);
void nightRecolorImageData(ImageData& image, bool transparentGrass);

// Recoloured copies by source path, one per transparentGrass setting.
class NightRecolorCache {
 public:
  NightRecolorCache(Canvas2D& canvas, const Images& images) : canvas_(canvas), images_(images) {}
  ~NightRecolorCache() { clear(); }
  NightRecolorCache(const NightRecolorCache&) = delete;
  NightRecolorCache& operator=(const NightRecolorCache&) = delete;

  // The copy of a loaded image; none while it has not loaded or a read failed.
  CanvasId get(const std::string& path, ImageId image, bool transparentGrass);
  size_t size() const { return copies_.size(); }
  void clear();

 private:
  Canvas2D& canvas_;
  const Images& images_;
  std::unordered_map<std::string, CanvasId> copies_;
};

}  // namespace qwib
