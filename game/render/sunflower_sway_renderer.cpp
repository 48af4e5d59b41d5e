/*
 * Draws swaying flowers by choosing among at most 17 pre-bent canvases instead of bending the
 * sprite on each draw. A draw computes the sway from time and the bird's position, rounds it to a
 * whole number and asks for that frame, which is built on first use and then shared by all
 * flowers. Frames depend on the loaded sprite, so nothing is drawn or cached before it arrives.
 */
#include "game/render/sunflower_sway_renderer.h"

#include <algorithm>
#include <cmath>

#include "game/render/render_context.h"
#include "game/render/sprite_assets.h"

namespace qwib {

SunflowerSwayRenderer::SunflowerSwayRenderer(Canvas2D& canvas, Images& images) : canvas_(canvas), images_(images) {
  sprite_ = images_.load(kFieldSunflowerUrl, nullptr);
}

SunflowerSwayRenderer::~SunflowerSwayRenderer() {
  invalidate();
  images_.release(sprite_);
}

// Clearing the handles makes the next draw rebuild its frame, so this may be called at any time,
// not just on destruction.
void SunflowerSwayRenderer::invalidate() {
  for (CanvasId& f : frames_) {
    if (f) canvas_.release(f);
    f = {};
  }
}

double SunflowerSwayRenderer::swayOf(const FieldSunflower& f, const RenderContext& c, double t) {
  // The two waves together stay within 3.5 either way, and the phase keeps flowers out of step.
  double sway = 2.6 * std::sin(t * f.speed + f.phase) + 0.9 * std::sin(t * (0.45 * f.speed + 0.8) + 1.7 * f.phase);
  if (c.flyHeight > 5) {
    const double dx = f.x - c.playerX, dy = f.y - c.playerY;
    const double d = std::hypot(dx, dy);
    if (d < 90) {
      // The push fades linearly with distance and points away from the bird: at 45 pixels it is
      // half of 5.2 to 7. Close by it can add up to 7, which is why draw clamps the sum to 8.
      const double push = (1 - d / 90) * (4 + 3 * (0.7 + 0.3 * std::sin(8 * t + f.phase)));
      sway += dx >= 0 ? push : -push;
    }
  }
  return sway;
}

int SunflowerSwayRenderer::rowShift(double sway, int y, int h) {
  // Squaring keeps the foot still and bends the top: at sway 8 and 33 rows, row 0 shifts by 8, row
  // 16 by 2 and row 32 by 0. A single row would divide by zero, so it takes the full shift.
  const double k = h > 1 ? 1 - double(y) / (h - 1) : 1;
  return static_cast<int>(std::lround(sway * k * k));
}

CanvasId SunflowerSwayRenderer::frame(int sway) {
  sway = std::clamp(sway, -kMaxSway, kMaxSway);
  // Sway -8 maps to slot 0, 0 to slot 8 and 8 to slot 16.
  CanvasId& slot = frames_[static_cast<size_t>(sway + kMaxSway)];
  if (slot) return slot;
  const ImageInfo info = images_.info(sprite_);
  if (info.state != ImageState::Loaded) return {};
  const int w = info.width, h = info.height;
  // The canvas is at double size, with kMaxSway sprite pixels spare on each side so that a fully
  // shifted row is not cut off.
  slot = canvas_.createCanvas(2 * (w + 2 * kMaxSway), 2 * h);
  if (!slot) return {};
  CanvasContext c = canvas_.context(slot);
  c.setImageSmoothingEnabled(false);
  for (int y = 0; y < h; ++y) {
    const int shift = rowShift(sway, y, h);
    c.drawImage(sprite_, 0, y, w, 1, 2 * (kMaxSway + shift), 2 * y, 2 * w, 2);
  }
  return slot;
}

bool SunflowerSwayRenderer::draw(CanvasContext ctx, const FieldSunflower& f, const RenderContext& c) {
  double t = c.time;
  // Zoomed far out and on the ground, twenty frame choices a second are plenty.
  if (c.zoom <= 0.75 && c.flyHeight <= 5) t = std::floor(t * 20) / 20;
  const CanvasId img = frame(static_cast<int>(std::lround(std::clamp(swayOf(f, c, t), -8.0, 8.0))));
  if (!img) return false;
  const CanvasSize s = canvas_.size(img);
  const double scale = f.scale > 0 ? f.scale : 1;
  const double w = s.width * scale, h = s.height * scale;
  ctx.drawImage(img, std::floor(f.x - w / 2), std::floor(f.y + 17 - h), w, h);
  return true;
}

}  // namespace qwib
