#pragma once
// The nest's cornfield swaying: its stalk rows behind the fence, cut in three tiles each, lean in
// the wind and away from a bird flying low over them. Each tile's sheared band is drawn once per
// lean and kept, so a frame costs a dozen small copies over the field's cell.
#include <cstdint>
#include <map>

#include "game/browser/canvas2d.h"

namespace qwib {

class CornfieldSway {
 public:
  explicit CornfieldSway(Canvas2D& canvas) : canvas_(canvas) {}
  ~CornfieldSway();
  CornfieldSway(const CornfieldSway&) = delete;
  CornfieldSway& operator=(const CornfieldSway&) = delete;

  struct Bird {
    double x = 0, y = 0, flyHeight = 0;
  };
  // Draws the leaning stalks over the field cell already drawn at (left, top) from the sheet's
  // (sx, sy) at `scale`, at time t.
  void draw(CanvasContext ctx, CanvasImageSource sheet, int sx, int sy, double left, double top, double scale,
            double t, const Bird& bird);
  // The lean of a tile in source pixels at its top, as drawn: the law's pixels over the scale, rounded.
  static int tileLean(double t, int row, int column, double tileX, double tileY, double scale, const Bird& bird);
  size_t cachedFrames() const { return frames_.size(); }

 private:
  CanvasId frame(CanvasImageSource sheet, int sx, int sy, int row, int column, int lean);
  void release();
  Canvas2D& canvas_;
  std::map<uint32_t, CanvasId> frames_;
  CanvasImageSource cachedSheet_{ImageId{}};
};

}  // namespace qwib
