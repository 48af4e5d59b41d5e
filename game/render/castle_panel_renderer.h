#pragma once
// The castle's canvas panels below evolution 5: the feed button and the
// satisfaction bar over the monster, in world pixels.
#include "game/browser/canvas2d.h"

namespace qwib {

struct RenderContext;

class CastlePanelRenderer {
 public:
  explicit CastlePanelRenderer(Canvas2D& canvas) : canvas_(canvas) {}
  ~CastlePanelRenderer();
  CastlePanelRenderer(const CastlePanelRenderer&) = delete;
  CastlePanelRenderer& operator=(const CastlePanelRenderer&) = delete;

  void render(CanvasContext ctx, const RenderContext& c);

 private:
  void renderFeedButton(CanvasContext ctx, const RenderContext& c);
  void renderSatisfactionBar(CanvasContext ctx, const RenderContext& c);

  Canvas2D& canvas_;
  GradientId barGradient_;  // the bar's fill, made once for its place
  double barGradientX_ = 0;
};

}  // namespace qwib
