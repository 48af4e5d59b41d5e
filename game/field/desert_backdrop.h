#pragma once
// The desert view's sand: a field-sized canvas of "#edbe52" scattered with 2 x 2
// grains in three sand tones, placed by a linear congruential generator seeded
// from the size, so the same field always shows the same sand. Rebuilt only when
// the size changes; each frame copies only the part in view.
#include <cstdint>
#include <vector>

#include "game/browser/canvas2d.h"

namespace qwib {

struct SandGrain {
  int x, y;
  int tone;  // 0..2
};

class DesertBackdrop {
 public:
  static constexpr const char* kSand = "#edbe52";
  static constexpr const char* kTones[3] = {"#dcae45", "#f4c862", "#c9983e"};

  explicit DesertBackdrop(Canvas2D& canvas) : canvas_(canvas) {}
  ~DesertBackdrop();
  DesertBackdrop(const DesertBackdrop&) = delete;
  DesertBackdrop& operator=(const DesertBackdrop&) = delete;

  static uint32_t seedFor(int width, int height);
  // width × height / 1800 grains.
  static std::vector<SandGrain> grains(int width, int height);

  // Draws the part of the sand inside the view (field pixels) into `ctx` (field transform).
  void draw(CanvasContext ctx, int width, int height, double left, double top, double right, double bottom);
  int builds() const { return builds_; }

 private:
  Canvas2D& canvas_;
  CanvasId sand_;
  int width_ = 0, height_ = 0;
  int builds_ = 0;
};

}  // namespace qwib
