/*
 * Lays animated, repeating weather tiles over the whole view. Each render call checks the map,
 * turns the time into a frame number, has the pattern for that frame prepared, and then fills the
 * screen with one or more drifting layers of it. An overlay keeps a single tile and pattern, so
 * all its layers show the same frame and share one rebuild. Layers must be filled after the
 * pattern is prepared, because that step also sets the tile size they wrap by.
 */
#include "game/render/weather_overlays.h"

#include <algorithm>
#include <cmath>

#include "game/render/render_context.h"
#include "game/render/sprite_assets.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// fmod keeps the sign of its first argument, so negative offsets are lifted back into range: -3
// modulo 256 gives 253. A size of zero or less gives 0 instead of dividing by it.
double positiveMod(double v, double m) {
  if (m <= 0) return 0;
  const double r = std::fmod(v, m);
  return r < 0 ? r + m : r;
}

}  // namespace

WeatherOverlays::WeatherOverlays(Canvas2D& canvas, Images& images) : canvas_(canvas), images_(images) {
  sand_.sheet = images_.load(kSandstormSheetUrl, nullptr);
  sand_.frames = DESERT_SANDSTORM_FRAME_COUNT;
  sand_.scale = DESERT_SANDSTORM_TILE_SCALE;
  snow_.sheet = images_.load(kSnowSheetUrl, nullptr);
  snow_.frames = FLOOR6_SNOW_FRAME_COUNT;
  snow_.scale = FLOOR6_SNOW_TILE_SCALE;
  rain_.sheet = images_.load(kRainSheetUrl, nullptr);
  rain_.frames = FLOOR7_RAIN_FRAME_COUNT;
  rain_.rows = FLOOR7_RAIN_ROW_COUNT;
  // The sheet stacks three rows of frames, and this picks the one to cut from; the other two
  // overlays keep the default single row.
  rain_.row = FLOOR7_RAIN_ROW_INDEX;
  rain_.scale = FLOOR7_RAIN_TILE_SCALE;
}

WeatherOverlays::~WeatherOverlays() {
  for (Overlay* o : {&sand_, &snow_, &rain_}) {
    release(*o);
    images_.release(o->sheet);
  }
}

// The frame goes back to -1 along with the handles, so no stale frame number can match later.
void WeatherOverlays::release(Overlay& o) {
  if (o.pattern) canvas_.releasePattern(o.pattern);
  if (o.tile) canvas_.release(o.tile);
  o.pattern = {};
  o.tile = {};
  o.frame = -1;
}

// At 0.3 seconds the quotient is 2.5, so frame 2 shows; at 0.5 it is 4.17, which wraps to frame 0.
int WeatherOverlays::sandstormFrame(double t) {
  return static_cast<int>(positiveMod(std::floor(t / DESERT_SANDSTORM_FRAME_DURATION), DESERT_SANDSTORM_FRAME_COUNT));
}

PatternId WeatherOverlays::patternFor(Overlay& o, int frame) {
  // The pattern is tested too, so a failed creation is tried again even though the frame number
  // matches.
  if (o.frame == frame && o.pattern) return o.pattern;
  const ImageInfo info = images_.info(o.sheet);
  if (info.state != ImageState::Loaded) return {};
  const int fw = info.width / o.frames, fh = info.height / o.rows;
  if (fw <= 0 || fh <= 0) return {};
  o.tileW = fw * o.scale;
  o.tileH = fh * o.scale;
  // The canvas is created once and redrawn for later frames; just the pattern is replaced.
  if (!o.tile) o.tile = canvas_.createCanvas(o.tileW, o.tileH);
  if (!o.tile) return {};
  if (o.pattern) canvas_.releasePattern(o.pattern);
  CanvasContext c = canvas_.context(o.tile);
  c.setImageSmoothingEnabled(false);
  // Without clearing, the previous frame would show through the transparent parts of the new one.
  c.clearRect(0, 0, o.tileW, o.tileH);
  c.drawImage(o.sheet, frame * fw, o.row * fh, fw, fh, 0, 0, o.tileW, o.tileH);
  o.pattern = canvas_.createPattern(o.tile, PatternRepeat::Repeat);
  o.frame = frame;
  ++rebuilds_;
  return o.pattern;
}

void WeatherOverlays::fillLayer(CanvasContext ctx, const Overlay& o, double ox, double oy, double alpha, double w,
                                double h) {
  // The fill starts up to one tile left of and above the screen and is one tile larger, so no edge
  // is left bare. With a tile of 256 and an offset of 300, dx is 44: the fill starts at -212 and
  // ends 44 past the right edge.
  const double dx = positiveMod(ox, o.tileW), dy = positiveMod(oy, o.tileH);
  ctx.save();
  ctx.setGlobalAlpha(alpha);
  ctx.setFillStyle(o.pattern);
  ctx.translate(std::round(dx - o.tileW), std::round(dy - o.tileH));
  ctx.fillRect(0, 0, w + o.tileW, h + o.tileH);
  ctx.restore();
}

bool WeatherOverlays::renderSandstorm(CanvasContext ctx, const RenderContext& c) {
  if (c.currentMap != map_id::kDesertMeadow || !c.isDesertSandstormActive) return false;
  const double alpha = std::clamp(c.desertSandstormAlpha, 0.0, 1.0);
  // Written as a negation so that a NaN alpha is rejected as well.
  if (!(alpha >= 0.001)) return false;
  const PatternId pattern = patternFor(sand_, sandstormFrame(c.time));
  const double w = c.width, h = c.height, t = c.time;
  ctx.save();
  ctx.setGlobalAlpha(0.2 * alpha);
  ctx.setFillStyle("#d4b067");
  ctx.fillRect(0, 0, w, h);
  ctx.restore();
  // The tint is already down, so this counts as drawn even while the sheet is loading.
  if (!pattern) return true;
  // The layers differ in speed, starting offset and strength, so their copies of the one tile do
  // not move in step.
  fillLayer(ctx, sand_, 34 * t, 12 * t, 0.52 * alpha, w, h);
  fillLayer(ctx, sand_, 18 * t + sand_.tileW / 2.0, 20 * t + sand_.tileH / 3.0, 0.34 * alpha, w, h);
  fillLayer(ctx, sand_, 46 * t + sand_.tileW / 4.0, 8 * t + 0.65 * sand_.tileH, 0.22 * alpha, w, h);
  return true;
}

bool WeatherOverlays::renderSnow(CanvasContext ctx, const RenderContext& c) {
  if (c.currentMap != map_id::kFloor6) return false;
  const int frame =
      static_cast<int>(positiveMod(std::floor(c.time / FLOOR6_SNOW_FRAME_DURATION), FLOOR6_SNOW_FRAME_COUNT));
  const PatternId pattern = patternFor(snow_, frame);
  const double w = c.width, h = c.height, t = c.time, cx = c.cameraX, cy = c.cameraY;
  ctx.save();
  ctx.setGlobalAlpha(0.08);
  ctx.setFillStyle("#dff4ff");
  ctx.fillRect(0, 0, w, h);
  ctx.restore();
  if (!pattern) return true;
  const double tw = snow_.tileW, th = snow_.tileH;
  // Anchored to the camera: the flakes stay with the world as the view moves.
  fillLayer(ctx, snow_, -(cx + 3 * t), -(cy + 10 * t), 0.3, w, h);
  fillLayer(ctx, snow_, -(tw - (cx + 5 * t) + tw / 3), -(cy + 7 * t + th / 4), 0.2, w, h);
  fillLayer(ctx, snow_, -(cx + 2 * t + 0.65 * tw), -(cy + 13 * t + th / 2), 0.14, w, h);
  return true;
}

bool WeatherOverlays::renderRain(CanvasContext ctx, const RenderContext& c) {
  if (c.currentMap != map_id::kFloor7) return false;
  const int frame =
      static_cast<int>(positiveMod(std::floor(c.time / FLOOR7_RAIN_FRAME_DURATION), FLOOR7_RAIN_FRAME_COUNT));
  // Rain has no tint beneath it, so without a pattern nothing is drawn and the result is false.
  if (!patternFor(rain_, frame)) return false;
  fillLayer(ctx, rain_, 2 * c.time, 24 * c.time, 0.2, c.width, c.height);
  return true;
}

}  // namespace qwib
