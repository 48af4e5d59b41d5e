/*
 * Draws the echo field in layers: a repeating ground, mushrooms and grove trees, and the spawn
 * effects. Images are requested by the first draw that needs them and checked again on later
 * draws, so each layer has its own answer while they load: the ground is a flat colour, the props
 * and effects are skipped. The ground tile and the effect strip are composed once into canvases
 * kept here, while the prop sprites come with the view and are not released here.
 */
#include "game/field/echo_field_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/field/echo_spawn_effects.h"
#include "game/render/sprite_assets.h"
#include "game/world/map_data_decoder.h"

namespace qwib {

EchoFieldRenderer::~EchoFieldRenderer() {
  if (groundPattern_) canvas_.releasePattern(groundPattern_);
  if (ground_) canvas_.release(ground_);
  if (strip_) canvas_.release(strip_);
  for (ImageId& f : frames_)
    if (f) images_.release(f);
  if (tiles_) images_.release(tiles_);
}

// False before the first draw, when nothing has been requested, and a failed image does not count
// as loading.
bool EchoFieldRenderer::loading() const {
  const auto pending = [&](ImageId id) { return id && images_.info(id).state == ImageState::Loading; };
  if (pending(tiles_)) return true;
  for (ImageId f : frames_)
    if (pending(f)) return true;
  return false;
}

void EchoFieldRenderer::buildGround(bool withSprites) {
  if (groundPattern_) canvas_.releasePattern(groundPattern_);
  if (!ground_) ground_ = canvas_.createCanvas(kEchoGroundTile, kEchoGroundTile);
  // Cleared before the canvas check, so that a failed build leaves no released pattern behind and
  // drawGround tries again.
  groundPattern_ = {};
  if (!ground_) return;
  ++groundBuilds_;
  groundHasSprites_ = withSprites;
  CanvasContext g = canvas_.context(ground_);
  g.setImageSmoothingEnabled(false);
  g.setFillStyle(kEchoGroundColor);
  g.fillRect(0, 0, kEchoGroundTile, kEchoGroundTile);
  if (withSprites) {
    constexpr int size = kEchoGroundSpriteSize, tile = kEchoGroundTile;
    for (const EchoGroundSprite& s : echoGroundSprites()) {
      const double sx = kEchoGroundCellX + kEchoGroundCell * s.kind;
      // A sprite over the tile's edge shows again on the far side.
      for (int dx : {0, -tile}) {
        for (int dy : {0, -tile}) {
          // A shifted copy is drawn only along an axis where the sprite crosses the edge. One that
          // reaches 5 px past the right edge shows those 5 columns at the left of the tile, and
          // one over the corner is drawn four times. Without this the repeated pattern would show
          // cut sprites at its seams.
          if ((dx && s.x + size <= tile) || (dy && s.y + size <= tile)) continue;
          g.drawImage(tiles_, sx, kEchoGroundCellY, kEchoGroundCell, kEchoGroundCell, s.x + dx, s.y + dy, size, size);
        }
      }
    }
  }
  groundPattern_ = canvas_.createPattern(ground_);
}

void EchoFieldRenderer::drawGround(CanvasContext ctx, double left, double top, double right, double bottom) {
  if (!(right > left) || !(bottom > top)) return;
  if (!tiles_) tiles_ = images_.load(mapTilesetUrl("tileset2.png"), nullptr);
  const ImageState state = images_.info(tiles_).state;
  const bool settled = state == ImageState::Loaded || state == ImageState::Failed;
  // Builds once the tileset has loaded or failed, plain in the second case. groundHasSprites_
  // stops a finished ground from being rebuilt on each frame.
  if (settled && (!groundPattern_ || (state == ImageState::Loaded && !groundHasSprites_)))
    buildGround(state == ImageState::Loaded);
  const double x0 = std::floor(left), y0 = std::floor(top);
  const double w = std::ceil(right) - x0, h = std::ceil(bottom) - y0;
  ctx.save();
  if (groundPattern_) {
    ctx.setFillStyle(groundPattern_);
  } else {
    ctx.setFillStyle(kEchoGroundColor);
  }
  // The pattern repeats from the context's origin, not from x0, so the ground stays in place as
  // the view moves.
  ctx.fillRect(x0, y0, w, h);
  ctx.restore();
}

void EchoFieldRenderer::drawProps(CanvasContext ctx, const EchoFieldView& view, double time, double minY,
                                  double maxY) {
  if (!view.sprites || images_.info(view.sprites).state != ImageState::Loaded) return;
  // The upper end is excluded, so adjoining bands such as 0 to 300 and 300 to 600 draw a prop at y
  // = 300 once, in the second.
  const auto within = [&](double y) { return y >= minY && y < maxY; };
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  for (const Vec2& m : view.mushrooms) {
    if (!within(m.y)) continue;
    ctx.drawImage(view.sprites, 0, 0, kMushroomW, kMushroomH, std::round(m.x - kMushroomW), std::round(m.y) - 112,
                  kMushroomW * 2, kMushroomH * 2);
  }
  if (view.groveTrees) {
    for (size_t i = 0; i < kGroveTreeSpots.size(); ++i) {
      const Vec2 at = kGroveTreeSpots[i];
      if (!within(at.y)) continue;
      const double left = std::round(at.x - kGroveW), top = std::round(at.y) - 104;
      // The crown and the trunk are separate copies from the same sprite at double size. Only the
      // crown is shifted by the sway, so the trunk stays rooted.
      const int sway = groveTreeSway(time, static_cast<int>(i), view.reducedMotion);
      constexpr int trunkRows = kGroveH - kGroveCrownRows;
      ctx.drawImage(view.sprites, kGroveX, kGroveCrownRows, kGroveW, trunkRows, left, top + kGroveCrownRows * 2,
                    kGroveW * 2, trunkRows * 2);
      ctx.drawImage(view.sprites, kGroveX, 0, kGroveW, kGroveCrownRows, left + sway, top, kGroveW * 2,
                    kGroveCrownRows * 2);
    }
  }
  ctx.restore();
}

void EchoFieldRenderer::prepareStrip(uint64_t serial) {
  if (strip_) return;
  if (failed_) {
    // A failed strip is tried again on the next effect started.
    if (serial <= failedAtSerial_) return;
    failed_ = false;
  }
  if (!framesRequested_) {
    const std::vector<std::string> urls = echoPopcornSpawnFrameUrls();
    for (size_t i = 0; i < frames_.size() && i < urls.size(); ++i) frames_[i] = images_.load(urls[i], nullptr);
    framesRequested_ = true;
  }
  bool all = true;
  for (ImageId f : frames_) {
    const ImageState state = images_.info(f).state;
    if (state == ImageState::Failed) {
      // All frames are let go, including loaded ones, so that the retry starts from a clean set.
      // The return below matters, since f now refers to a cleared entry.
      for (ImageId& g : frames_) {
        images_.release(g);
        g = {};
      }
      framesRequested_ = false;
      failed_ = true;
      failedAtSerial_ = serial;
      return;
    }
    all = all && state == ImageState::Loaded;
  }
  if (!all) return;
  const ImageInfo first = images_.info(frames_[0]);
  frameW_ = first.width;
  frameH_ = first.height;
  if (frameW_ <= 0 || frameH_ <= 0) return;
  strip_ = canvas_.createCanvas(frameW_ * EchoSpawnEffects::kFrames, frameH_);
  if (!strip_) return;
  CanvasContext s = canvas_.context(strip_);
  s.setImageSmoothingEnabled(false);
  // Frame i starts at i * frameW_, the offset drawSpawns reads. Each frame is fitted to the size
  // of the first.
  for (int i = 0; i < EchoSpawnEffects::kFrames; ++i) s.drawImage(frames_[i], i * frameW_, 0, frameW_, frameH_);
}

void EchoFieldRenderer::drawSpawns(CanvasContext ctx, const EchoFieldView& view) {
  if (!view.spawns || view.spawns->empty()) return;
  // Reached only with an effect to show, so the frames are not requested before the first one.
  prepareStrip(view.spawnSerial);
  if (!strip_) return;
  const double scale = EchoSpawnEffects::kScale;
  const double w = frameW_ * scale, h = frameH_ * scale;
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  for (const EchoSpawn& s : *view.spawns) {
    // Keeps the source rectangle inside the strip when the frame index is out of range.
    const int frame = std::clamp(s.frame, 0, EchoSpawnEffects::kFrames - 1);
    ctx.drawImage(strip_, frame * frameW_, 0, frameW_, frameH_, std::round(s.x - w / 2), std::round(s.y - h / 2), w,
                  h);
  }
  ctx.restore();
}

}  // namespace qwib
