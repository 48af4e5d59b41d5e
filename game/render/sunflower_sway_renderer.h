#pragma once
// The field sunflowers: one sprite pre-cut into bent frames (the top bends
// most), one frame per whole sway value, chosen per flower by its sway and by
// the bird flying past.
#include <array>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/render/ambient_records.h"

namespace qwib {

struct RenderContext;

class SunflowerSwayRenderer {
 public:
  static constexpr int kMaxSway = 8;

  SunflowerSwayRenderer(Canvas2D& canvas, Images& images);
  ~SunflowerSwayRenderer();
  SunflowerSwayRenderer(const SunflowerSwayRenderer&) = delete;
  SunflowerSwayRenderer& operator=(const SunflowerSwayRenderer&) = delete;

  // The sway of a flower at time t, with the push of a bird flying within 90 pixels.
  static double swayOf(const FieldSunflower& flower, const RenderContext& context, double t);
  // How far row y of an h-row sprite shifts at sway s.
  static int rowShift(double sway, int y, int h);

  // Bottom-centred 17 pixels below the flower's y; false while the sprite has not loaded.
  bool draw(CanvasContext ctx, const FieldSunflower& flower, const RenderContext& context);
  void invalidate();

 private:
  CanvasId frame(int sway);
  Canvas2D& canvas_;
  Images& images_;
  ImageId sprite_;
  std::array<CanvasId, 2 * kMaxSway + 1> frames_{};
};

}  // namespace qwib
