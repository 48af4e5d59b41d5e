/*
 * Paints the bridge scene from back to front: flat sky, a band of deep water, two parallax layers
 * and a river strip that scroll with time. renderBackdrop draws straight into the caller's context
 * and skips a layer until its image is loaded. The deck does not move, so deckCanvas draws it once
 * into a canvas owned here and returns the same id until invalidate drops it. The images loaded by
 * the constructor are held until the destructor releases them.
 */
#include "game/render/bridge_backdrop.h"

#include <algorithm>
#include <cmath>

#include "game/render/render_context.h"
#include "game/render/sprite_assets.h"

namespace qwib {

namespace {

bool loaded(const Images& images, ImageId id) { return images.info(id).state == ImageState::Loaded; }

// A layer repeated horizontally every `step` pixels, scrolled left by `offset`, over the view.
void drawRepeated(CanvasContext ctx, ImageId image, double step, double drawW, double drawH, double offset, double y,
                  double viewLeft, double viewRight) {
  // The step must be above 0, or the loop below would not advance. With offset 500 and step 436,
  // start is -64; a view from 1000 then gives first = -64 + 2 × 436 = 808, the last copy that
  // begins at or left of the view's edge.
  const double start = -std::fmod(offset, step);
  const double first = start + std::floor((viewLeft - start) / step) * step;
  for (double x = first; x < viewRight; x += step) ctx.drawImage(image, std::floor(x), y, drawW, drawH);
}

}  // namespace

BridgeTextureRenderer::BridgeTextureRenderer(Canvas2D& canvas, Images& images) : canvas_(canvas), images_(images) {
  back_ = images_.load(kBridgeParallaxBackUrl, nullptr);
  front_ = images_.load(kBridgeParallaxFrontUrl, nullptr);
  river_ = images_.load(kBridgeRiverStripUrl, nullptr);
}

BridgeTextureRenderer::~BridgeTextureRenderer() {
  images_.release(back_);
  images_.release(front_);
  images_.release(river_);
  if (deck_) canvas_.release(deck_);
}

void BridgeTextureRenderer::renderBackdrop(CanvasContext ctx, const RenderContext& c, double worldWidth,
                                           double worldHeight) {
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  const double left = c.cameraX, top = c.cameraY;
  const double viewW = c.width / zoom, viewH = c.height / zoom;
  ctx.setFillStyle("#62abd4");
  ctx.fillRect(std::floor(left) - 2, std::floor(top) - 2, std::ceil(viewW) + 4, std::ceil(viewH) + 4);
  // The deep water: the lower half of max(view, world) in height, within the world. Filled
  // here: copying it from a world-sized canvas (3000 × 1400 pixels) cost the frame a millisecond.
  const double split = std::floor(std::ceil(std::max({viewH, worldHeight, 1.0})) / 2);
  const double x0 = std::max(0.0, std::floor(left)), y0 = std::max({0.0, split, std::floor(top)});
  const double x1 = std::min(worldWidth, std::ceil(left + viewW)), y1 = std::min(worldHeight, std::ceil(top + viewH));
  // Nothing is filled when the view ends above the split or lies outside the world.
  if (x1 > x0 && y1 > y0) {
    ctx.setFillStyle("#59abc9");
    ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
  }
  const double t = c.time;
  struct Layer {
    ImageId image;
    double y, alpha, speed;
  };
  for (const Layer& layer : {Layer{back_, 250, 0.9, 2.8}, Layer{front_, 262, 0.95, 4.2}}) {
    if (!loaded(images_, layer.image)) continue;
    const ImageInfo info = images_.info(layer.image);
    ctx.save();
    ctx.setGlobalAlpha(layer.alpha);
    drawRepeated(ctx, layer.image, kParallaxRepeat, info.width, info.height, t * layer.speed, layer.y, left,
                 left + viewW);
    ctx.restore();
  }
  if (loaded(images_, river_)) {
    const ImageInfo info = images_.info(river_);
    // Two copies span the world; the minimum of 1 keeps the repeat step positive.
    const double w = std::max(1.0, worldWidth / 2);
    const double h = info.width > 0 ? std::round(w * info.height / info.width) : 0;
    if (h > 0) drawRepeated(ctx, river_, w, w, h, t * 24, 215, left, left + viewW);
  }
}

void BridgeTextureRenderer::drawBridgeDeck(CanvasContext ctx, double width) {
  ctx.setFillStyle("#2b1a1f");
  ctx.fillRect(0, 564, width, 90);
  ctx.setFillStyle("#5f3d42");
  ctx.fillRect(0, 560, width, 80);
  // Planks are 18 wide on a pitch of 20, so 2 pixels of the base colour show as seams. The rails
  // are drawn last to cover the plank ends.
  for (int i = 0; i * 20 < width; ++i) {
    const double x = i * 20;
    ctx.setFillStyle(i % 3 == 0 ? "#71494d" : "#674247");
    ctx.fillRect(x, 560, 18, 80);
    ctx.setFillStyle("#27171c");
    ctx.fillRect(x + 2, 568, 1, 1);
    ctx.fillRect(x + 15, 568, 1, 1);
    ctx.fillRect(x + 2, 631, 1, 1);
    ctx.fillRect(x + 15, 631, 1, 1);
  }
  ctx.setFillStyle("#8a5c55");
  ctx.fillRect(0, 554, width, 12);
  ctx.fillRect(0, 634, width, 12);
}

CanvasId BridgeTextureRenderer::deckCanvas() {
  if (deck_) return deck_;
  deck_ = canvas_.createCanvas(static_cast<int>(kDeckWidth), static_cast<int>(kDeckHeight));
  // deck_ stays empty on failure, so the next call tries again.
  if (!deck_) return {};
  CanvasContext c = canvas_.context(deck_);
  c.save();
  // Shifts world y 544 to row 0, which puts the upper rail (554) on row 10.
  c.translate(0, -kDeckTop);
  drawBridgeDeck(c, kDeckWidth);
  c.restore();
  return deck_;
}

void BridgeTextureRenderer::invalidate() {
  if (deck_) canvas_.release(deck_);
  deck_ = {};
}

}  // namespace qwib
