#pragma once
// The bridge's moving backdrop (sky, deep water, two parallax layers, the river
// strip) and its deck, drawn once into a canvas of its own.
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"

namespace qwib {

struct RenderContext;

class BridgeTextureRenderer {
 public:
  static constexpr double kParallaxRepeat = 436;
  static constexpr double kDeckWidth = 3000;
  static constexpr double kDeckHeight = 120;
  static constexpr double kDeckTop = 544;  // the canvas covers the rails above the deck at 554

  BridgeTextureRenderer(Canvas2D& canvas, Images& images);
  ~BridgeTextureRenderer();
  BridgeTextureRenderer(const BridgeTextureRenderer&) = delete;
  BridgeTextureRenderer& operator=(const BridgeTextureRenderer&) = delete;

  // World space: the sky over the view, the deep water, the parallax layers, the river.
  void renderBackdrop(CanvasContext ctx, const RenderContext& context, double worldWidth, double worldHeight);
  // The planks and rails in world coordinates (x 0..width).
  static void drawBridgeDeck(CanvasContext ctx, double width);
  // The cached deck canvas (kDeckWidth × kDeckHeight, its top at world y kDeckTop).
  CanvasId deckCanvas();
  void invalidate();

 private:
  Canvas2D& canvas_;
  Images& images_;
  ImageId back_;
  ImageId front_;
  ImageId river_;
  CanvasId deck_;
};

}  // namespace qwib
