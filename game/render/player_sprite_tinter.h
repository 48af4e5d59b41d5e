#pragma once
// Recoloured copies of the bird sheet for a customisation: the grey plumage
// takes the chosen hue, saturation and brightness, the coloured neck shifts its
// hue. Copies are kept per rounded customisation (at most 128, least recently
// used dropped), and black silhouettes per image for the shadows.
#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "game/browser/canvas_types.h"
#include "game/render/render_context.h"

namespace qwib {

class Canvas2D;
class Images;

// One pixel (alpha kept; alpha below 10 is left alone).
std::array<uint8_t, 4> tintPigeonPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const PigeonTint& tint);
// "hue-saturation-brightness-collarHue", each rounded.
std::string pigeonTintKey(const PigeonTint& tint);

class PlayerSpriteTinter {
 public:
  static constexpr size_t kMaxTintedSheets = 128;

  PlayerSpriteTinter(Canvas2D& canvas, const Images& images) : canvas_(canvas), images_(images) {}
  ~PlayerSpriteTinter() { clear(); }
  PlayerSpriteTinter(const PlayerSpriteTinter&) = delete;
  PlayerSpriteTinter& operator=(const PlayerSpriteTinter&) = delete;

  // The tinted copy of a loaded sheet; none while it has not loaded or a read failed.
  CanvasId generate(ImageId sheet, const PigeonTint& tint);
  // A black copy of an image or canvas (its opaque pixels filled with black).
  CanvasId silhouette(CanvasImageSource source, int width, int height);

  size_t size() const { return order_.size(); }
  size_t silhouettes() const { return silhouettes_.size(); }
  void clear();

 private:
  struct Entry {
    std::string key;
    CanvasId canvas;
  };
  Canvas2D& canvas_;
  const Images& images_;
  // The last answer, checked against the rounded tint without building its key: the bird asks every frame.
  ImageId lastSheet_;
  std::array<long long, 4> lastTint_{};
  CanvasId lastCopy_;
  std::list<Entry> order_;  // least recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::unordered_map<uint64_t, CanvasId> silhouettes_;
};

}  // namespace qwib
