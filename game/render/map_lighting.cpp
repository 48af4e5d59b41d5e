/*
 * Darkens the frame and lets lights cut through it. computeLight turns a map object into a
 * LightSpec; render takes the frame's specs, fills a low-resolution mask with darkness, and has
 * drawLight erase holes from it and paint colours into a second buffer, then stretches both over
 * the screen. drawLight gets its shapes from sprite, which caches them, and records the coloured
 * areas in glowRects_, which render merges before blending. The buffers live until the size
 * changes or invalidate is called, while the sprites outlast them.
 */
#include "game/render/map_lighting.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "game/base/js_text.h"
#include "game/render/render_context.h"
#include "game/render/render_text.h"
#include "game/world/map_object.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// Infinities and NaN become 0 instead of being clamped, so an infinite intensity gives the weakest
// light, not the strongest.
double clamp01(double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); }
double radians(double degrees) { return degrees * std::numbers::pi / 180; }

std::string rgbaOf(const RgbColor& c, double a) {
  return "rgba(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         js::numberToString(std::round(std::clamp(a, 0.0, 1.0) * 10000) / 10000) + ")";
}

std::string black(double a) { return rgbaOf({0, 0, 0}, a); }

constexpr int kHole = 0, kHalo = 1, kGlow = 2;

// Joins overlapping rectangles ({x0, y0, x1, y1}) until none overlap.
template <class Rect>
void mergeOverlapping(std::vector<Rect>& rects) {
  // A joined rectangle can overlap one that was already compared, so the passes repeat until one
  // of them changes nothing.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size(); ++i) {
      // Going from the back, erasing j shifts just the entries already visited, and a stays valid
      // because j > i.
      for (size_t j = rects.size() - 1; j > i; --j) {
        Rect& a = rects[i];
        const Rect& b = rects[j];
        if (a.x0 >= b.x1 || b.x0 >= a.x1 || a.y0 >= b.y1 || b.y0 >= a.y1) continue;
        // The join is the bounding box: {0, 0, 4, 4} and {3, 3, 6, 6} become {0, 0, 6, 6},
        // including corners that neither covered.
        a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
    }
  }
}

// Angles are in radians. Starting at the centre makes a pie slice; the arc alone would close along
// its chord.
void sectorPath(CanvasContext c, double x, double y, double r, double direction, double halfAngle) {
  c.beginPath();
  c.moveTo(x, y);
  c.arc(x, y, r, direction - halfAngle, direction + halfAngle);
  c.closePath();
}

}  // namespace

LightSpec computeLight(const MapObject& o, double t) {
  LightSpec l;
  l.x = o.x;
  l.y = o.y;
  const double scale = o.scale && std::isfinite(*o.scale) ? *o.scale : 1;
  // Half the drawn width: 48 wide at scale 2 gives 48, and an object without a width or scale
  // gives 16. A positive lightRadius wins over it, and either way the base is at least 8.
  const double fromSize = (o.sw && *o.sw > 0 ? *o.sw : 32) * std::max(0.1, scale) * 0.5;
  const double base = std::max(8.0, o.lightRadius && *o.lightRadius > 0 ? *o.lightRadius : fromSize);
  double intensity = clamp01(o.lightIntensity.value_or(0.9));
  const double flicker = clamp01(o.lightFlicker.value_or(0.2));
  l.falloff = std::clamp(o.lightFalloff.value_or(1), 0.2, 2.0);
  l.radius = base;
  if (flicker > 0) {
    // The phase comes from seed and position, so neighbouring lights do not pulse in step.
    const double p = 997 * o.seed.value_or(0) + 0.07 * o.x + 0.11 * o.y;
    // The weights add up to 1, which keeps w within -1..1. With base 100 and flicker 0.2 the
    // radius moves between 98.8 and 101.2, and an intensity of 0.9 between 0.8784 and 0.9216.
    const double w = 0.55 * std::sin(19 * t + p) + 0.45 * std::sin(31 * t + 1.9 * p);
    l.radius = std::max(4.0, base * (1 + 0.06 * flicker * w));
    intensity = clamp01(intensity * (1 + 0.12 * flicker * w));
  }
  l.intensity = intensity;
  l.color = o.lightColor && !o.lightColor->empty() ? *o.lightColor : "#ffd58f";
  l.cone = o.lightShape == "cone";
  l.direction = o.lightDirection.value_or(90);
  l.coneAngle = std::clamp(o.lightConeAngle.value_or(55), 5.0, 170.0);
  l.softness = clamp01(o.lightConeSoftness.value_or(0.35));
  return l;
}

double mapDarkness(int mapId, const MapObject* settings) {
  double d = getMapAmbientDarkness(mapId);
  if (settings && settings->roomDarkness && std::isfinite(*settings->roomDarkness)) d = *settings->roomDarkness;
  // The cap below 1 keeps an unlit map faintly visible.
  return std::clamp(d, 0.0, 0.96);
}

// A higher falloff pulls both stops towards the centre: 1 gives 0.32 and 0.82, 2 gives 0.23 and
// 0.53. Within computeLight's falloff range s1 stays below s2, so the gradient's offsets ascend.
HoleStops holeStops(double falloff) {
  return {std::clamp(0.18 / falloff + 0.14, 0.12, 0.45), std::clamp(0.58 / falloff + 0.24, 0.32, 0.92)};
}

// The cap, darkness itself, is reached from an intensity of about 0.72. At darkness 0.6, intensity
// 0.5 gives 0.6 * 0.8 = 0.48, and intensity 0 still gives 0.21.
double holeAlpha(double darkness, double intensity) { return std::min(darkness, darkness * (0.35 + 0.9 * intensity)); }

// canvas_ is a reference and is used here, so the Canvas2D must outlive this object.
MapLighting::~MapLighting() {
  invalidate();
  releaseSprites();
}

void MapLighting::invalidate() {
  if (mask_) canvas_.release(mask_);
  if (glow_) canvas_.release(glow_);
  mask_ = glow_ = {};
  bufferW_ = bufferH_ = 0;
}

bool MapLighting::render(CanvasContext ctx, const RenderContext& c, const std::vector<LightSpec>& lights,
                         double darkness) {
  // With lights but no darkness the pass goes on, because the glow does not depend on darkness.
  if (darkness <= 0 && lights.empty()) return false;
  const int w = static_cast<int>(std::ceil(c.width / LIGHTING_PIXEL_SIZE));
  const int h = static_cast<int>(std::ceil(c.height / LIGHTING_PIXEL_SIZE));
  if (w <= 0 || h <= 0) return false;
  if (!mask_ || w != bufferW_ || h != bufferH_) {
    invalidate();
    mask_ = canvas_.createCanvas(w, h);
    glow_ = canvas_.createCanvas(w, h);
    bufferW_ = w;
    bufferH_ = h;
    if (!mask_ || !glow_) return false;
  }
  CanvasContext mask = canvas_.context(mask_);
  CanvasContext glow = canvas_.context(glow_);
  mask.setGlobalCompositeOperation(CompositeOp::SourceOver);
  // The darkness is translucent and would build up without clearing: 0.6 over a leftover 0.6 makes
  // 0.84.
  mask.clearRect(0, 0, w, h);
  mask.setFillStyle(c.currentMap == map_id::kEdenNight ? rgbaOf({10, 18, 52}, darkness) : black(darkness));
  mask.fillRect(0, 0, w, h);
  glow.setGlobalCompositeOperation(CompositeOp::SourceOver);
  glow.clearRect(0, 0, w, h);
  // From here on, drawing into the mask erases: alpha a leaves 1 - a of what was there. Darkness
  // 0.6 under a hole of 0.48 ends at 0.312.
  mask.setGlobalCompositeOperation(CompositeOp::DestinationOut);
  mask.setImageSmoothingEnabled(true);
  glow.setImageSmoothingEnabled(true);
  glowRects_.clear();
  for (const LightSpec& light : lights) drawLight(mask, glow, light, c, darkness);
  mask.setGlobalCompositeOperation(CompositeOp::SourceOver);
  // Stamping leaves the last light's alpha on the context, which would fade the next frame's
  // darkness fill.
  mask.setGlobalAlpha(1);
  glow.setGlobalAlpha(1);
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  ctx.setGlobalAlpha(1);
  ctx.setGlobalCompositeOperation(CompositeOp::SourceOver);
  ctx.drawImage(mask_, 0, 0, w * LIGHTING_PIXEL_SIZE, h * LIGHTING_PIXEL_SIZE);
  // "screen" is the slowest blend of the software raster, and over the whole screen it took a
  // third of the bridge's frame: only the glow's coloured parts are blended (elsewhere the
  // glow is transparent, which "screen" leaves unchanged). Overlaps are merged, so no pixel
  // is blended twice.
  mergeOverlapping(glowRects_);
  ctx.setGlobalCompositeOperation(CompositeOp::Screen);
  ctx.setGlobalAlpha(LIGHTING_COLOR_BLOOM);
  constexpr int P = LIGHTING_PIXEL_SIZE;
  for (const BufferRect& r : glowRects_) {
    const int rw = r.x1 - r.x0, rh = r.y1 - r.y0;
    // The rectangle is the source in buffer pixels and, times P, the target: {10, 5, 20, 15} lands
    // at 30, 15 and measures 30 by 30.
    ctx.drawImage(glow_, r.x0, r.y0, rw, rh, r.x0 * P, r.y0 * P, rw * P, rh * P);
  }
  ctx.restore();
  return true;
}

// A light's shapes are drawn once into small canvases and stamped every frame,
// scaled to the flickering radius and faded by globalAlpha, instead of three
// gradients made, filled and released per light and frame.
CanvasId MapLighting::sprite(const ShapeKey& key, const std::function<void(CanvasContext, double)>& draw) {
  auto it = sprites_.find(key);
  if (it != sprites_.end()) return it->second;
  // The whole cache is flushed at once, so an id returned earlier may be released by the next
  // call. drawLight therefore stamps each sprite before asking for another.
  if (sprites_.size() >= kMaxSprites) releaseSprites();
  // Leaves a pixel around the shape: radius 34 gives a canvas of 70 with its centre at 35.
  const int size = 2 * static_cast<int>(std::ceil(key.radius)) + 2;
  const CanvasId id = canvas_.createCanvas(size, size);
  // A failure is not cached, so a later call tries again; stamp skips the empty id.
  if (!id) return {};
  draw(canvas_.context(id), size / 2.0);
  sprites_.emplace(key, id);
  return id;
}

void MapLighting::releaseSprites() {
  for (auto& [key, id] : sprites_) canvas_.release(id);
  sprites_.clear();
}

void MapLighting::drawLight(CanvasContext mask, CanvasContext glow, const LightSpec& l, const RenderContext& c,
                            double darkness) {
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  // World to screen to buffer: x 400 with the camera at 100 and zoom 2 is 600 on screen and 200 in
  // the buffer.
  const double bx = (l.x - c.cameraX) * zoom / LIGHTING_PIXEL_SIZE;
  const double by = (l.y - c.cameraY) * zoom / LIGHTING_PIXEL_SIZE;
  const double R = std::max(2.0, l.radius * zoom / LIGHTING_PIXEL_SIZE);
  const double reach = R * 1.6;  // the glow and a cone's halo reach a little further than R
  // A reach of 1.6 is enough because the glow's radius factor peaks at 1.15 + 0.45 for intensity
  // 1.
  if (bx + reach < 0 || by + reach < 0 || bx - reach > bufferW_ || by - reach > bufferH_) return;
  const double a = holeAlpha(darkness, l.intensity);
  const HoleStops s = holeStops(l.falloff);
  const double direction = radians(l.direction), half = radians(l.coneAngle) / 2;
  // Sprites are made for radii in steps of 2 buffer pixels; each frame scales them to the exact one.
  auto step = [](double r) { return 2 * std::ceil(r / 2); };
  auto shapeKey = [&](int kind, double radius) {
    ShapeKey k{kind, radius};
    // Round lights leave these fields at their defaults, so lights that differ just in direction
    // share a sprite.
    if (l.cone) {
      k.cone = true;
      k.direction = l.direction;
      k.coneAngle = l.coneAngle;
      k.softness = l.softness;
    }
    return k;
  };
  // Returns the buffer pixels the stamp touches.
  auto stamp = [&](CanvasContext target, CanvasId image, double drawnRadius, double spriteRadius,
                   double alpha) -> std::optional<BufferRect> {
    if (!image || !(alpha > 0)) return std::nullopt;
    const CanvasSize size = canvas_.size(image);
    // Sprite radii are rounded up, so this shrinks or keeps the size: 33.4 drawn from a sprite of
    // 34 scales by about 0.98.
    const double k = drawnRadius / spriteRadius;
    const double x = bx - size.width / 2.0 * k, y = by - size.height / 2.0 * k;
    const double w = size.width * k, h = size.height * k;
    target.setGlobalAlpha(alpha);
    target.drawImage(image, x, y, w, h);
    // A pixel of margin for the edges' smoothing.
    const BufferRect r{std::max(0, static_cast<int>(std::floor(x)) - 1),
                       std::max(0, static_cast<int>(std::floor(y)) - 1),
                       std::min(bufferW_, static_cast<int>(std::ceil(x + w)) + 1),
                       std::min(bufferH_, static_cast<int>(std::ceil(y + h)) + 1)};
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return std::nullopt;
    return r;
  };

  if (a > 0) {
    const double Rs = step(R);
    // Falloff shapes the gradient and so belongs in the key; intensity acts through the stamp's
    // alpha and needs no sprite of its own.
    ShapeKey holeKey = shapeKey(kHole, Rs);
    holeKey.stop1 = s.s1;
    holeKey.stop2 = s.s2;
    const CanvasId hole = sprite(holeKey, [&](CanvasContext g, double mid) {
      const GradientId grad = canvas_.createRadialGradient(mid, mid, 0, mid, mid, Rs);
      canvas_.addColorStop(grad, 0, black(1));
      canvas_.addColorStop(grad, s.s1, black(0.9));
      canvas_.addColorStop(grad, s.s2, black(0.45));
      canvas_.addColorStop(grad, 1, black(0));
      g.setFillStyle(grad);
      if (l.cone) {
        sectorPath(g, mid, mid, Rs, direction, half);
      } else {
        g.beginPath();
        g.arc(mid, mid, Rs, 0, 2 * std::numbers::pi);
      }
      g.fill();
      canvas_.releaseGradient(grad);
    });
    stamp(mask, hole, R, Rs, a);
    // The halo softens the cone's edge with a wider, weaker sector. Softness 0.35 widens a half
    // angle of 27.5 degrees to about 33.8 and erases with 0.22 of the hole's alpha.
    if (l.cone && l.softness > 0.01) {
      const double haloR = R * (1 + 0.18 * l.softness), Hs = step(haloR);
      const CanvasId halo = sprite(shapeKey(kHalo, Hs), [&](CanvasContext g, double mid) {
        const GradientId grad = canvas_.createRadialGradient(mid, mid, 0, mid, mid, Hs);
        canvas_.addColorStop(grad, 0, black(1));
        canvas_.addColorStop(grad, 1, black(0));
        g.setFillStyle(grad);
        sectorPath(g, mid, mid, Hs, direction, half * (1 + 0.65 * l.softness));
        g.fill();
        canvas_.releaseGradient(grad);
      });
      stamp(mask, halo, haloR, Hs, a * (0.15 + 0.2 * l.softness));
    }
  }

  // An unreadable colour falls back to the same value as the default #ffd58f.
  const RgbColor color = parseHexColor(l.color).value_or(RgbColor{255, 213, 143});
  const double glowR = R * (1.15 + 0.45 * l.intensity), Gs = step(glowR);
  // The colour fades out by clamp(s2 + 0.08, 0.35, 0.95) of the glow's radius.
  const double fade = std::clamp(s.s2 + 0.08, 0.35, 0.95);
  ShapeKey glowKey = shapeKey(kGlow, Gs);
  glowKey.stop1 = fade;
  glowKey.color = color.r << 16 | color.g << 8 | color.b;
  const CanvasId glowSprite = sprite(glowKey, [&](CanvasContext g, double mid) {
    const GradientId grad = canvas_.createRadialGradient(mid, mid, 0, mid, mid, Gs);
    canvas_.addColorStop(grad, 0, rgbaOf(color, 1));
    canvas_.addColorStop(grad, fade, rgbaOf(color, 0));
    g.setFillStyle(grad);
    if (l.cone) {
      sectorPath(g, mid, mid, Gs, direction, half * (1 + 0.4 * l.softness));
    } else {
      g.beginPath();
      g.arc(mid, mid, Gs, 0, 2 * std::numbers::pi);
    }
    g.fill();
    canvas_.releaseGradient(grad);
  });
  // The coloured area is recorded for render's screen blend; a glow left out of glowRects_ would
  // never reach the screen.
  if (auto lit = stamp(glow, glowSprite, glowR, Gs, std::clamp(0.18 + 0.5 * l.intensity, 0.08, 0.85))) {
    glowRects_.push_back(*lit);
  }
}

}  // namespace qwib
