#pragma once
// Draws the echo field's own things: the ground tile repeated over the view (also
// under the archivist view of the sunflower field), the mushroom collectors and the
// swaying grove trees, and the spawn effects, whose strip is joined once from its six
// frame images.
#include <array>
#include <cstdint>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/field/echo_field_scene.h"

namespace qwib {

class EchoFieldRenderer {
 public:
  // The sprite sheet's layout: the mushroom collector, then the grove tree, whose
  // crown (the rows above kGroveCrownRows) sways over its fixed trunk.
  static constexpr int kMushroomW = 48, kMushroomH = 56;
  static constexpr int kGroveX = 48, kGroveW = 56, kGroveH = 52, kGroveCrownRows = 36;

  EchoFieldRenderer(Canvas2D& canvas, Images& images) : canvas_(canvas), images_(images) {}
  ~EchoFieldRenderer();
  EchoFieldRenderer(const EchoFieldRenderer&) = delete;
  EchoFieldRenderer& operator=(const EchoFieldRenderer&) = delete;

  // The ground over the view rectangle (field pixels, field transform). Until the tile
  // sheet has arrived, the plain ground colour.
  void drawGround(CanvasContext ctx, double left, double top, double right, double bottom);
  // Mushrooms and grove trees whose feet lie in [minY, maxY).
  void drawProps(CanvasContext ctx, const EchoFieldView& view, double time, double minY, double maxY);
  // The spawn effects playing.
  void drawSpawns(CanvasContext ctx, const EchoFieldView& view);

  // Whether the ground sheet or a spawn frame asked for is still loading.
  bool loading() const;
  int groundBuilds() const { return groundBuilds_; }
  bool stripReady() const { return static_cast<bool>(strip_); }

 private:
  void buildGround(bool withSprites);
  // Loads the six frames on the first need and joins them once they have all arrived.
  void prepareStrip(uint64_t serial);

  Canvas2D& canvas_;
  Images& images_;
  ImageId tiles_;
  CanvasId ground_;
  PatternId groundPattern_;
  bool groundHasSprites_ = false;
  int groundBuilds_ = 0;
  std::array<ImageId, 6> frames_{};
  bool framesRequested_ = false;
  uint64_t failedAtSerial_ = 0;
  bool failed_ = false;
  CanvasId strip_;
  int frameW_ = 0, frameH_ = 0;
};

}  // namespace qwib
