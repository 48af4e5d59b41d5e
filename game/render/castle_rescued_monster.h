#pragma once
// The castle's monster from its rescue on: the expedition intro monster's sheets at 3.5 times
// their cells, rising out of the ground during the rescue arrival, then idling with its eyes
// turned toward the bird.
#include "game/base/vec2.h"
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"

namespace qwib {

struct RenderContext;

class CastleRescuedMonster {
 public:
  static constexpr double kScale = 3.5;
  static constexpr double kArrivalSeconds = 0.54;
  static constexpr int kIdleFrames = 15;

  explicit CastleRescuedMonster(const Images& images) : images_(images) {}

  // Where it stands: the castle anchor at evolution 6, else the monster's point.
  static Vec2 anchor(const RenderContext& c);
  void render(CanvasContext ctx, const RenderContext& c, double dt);

  // The eyes' offset (world px), eased toward the bird.
  double eyeX() const { return eyeX_; }
  double eyeY() const { return eyeY_; }

 private:
  const Images& images_;
  double eyeX_ = 0, eyeY_ = 0;
};

}  // namespace qwib
