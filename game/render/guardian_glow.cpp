/*
 * Finds the glowing pixels of a sprite frame and turns them into a mask of those pixels alone and
 * up to three patches, each of which can become a light. The cache copies the frame to its own
 * canvas, reads it back, passes the pixels to the flood fill and then blanks the rest. Patches
 * stay in frame pixels, so the caller supplies world position and scale when it asks for a light.
 */
#include "game/render/guardian_glow.h"

#include <algorithm>
#include <cmath>

namespace qwib {

bool isGuardianGlowPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return a > 0 && r < 120 && g >= 180 && b >= 180; }

std::vector<GlowRegion> findGuardianGlowRegions(const ImageData& frame) {
  const int w = frame.width, h = frame.height;
  std::vector<GlowRegion> regions;
  // A buffer shorter than w x h x 4 gives no patches, since the loops below index it unchecked.
  if (w <= 0 || h <= 0 || frame.data.size() < static_cast<size_t>(w) * h * 4) return regions;
  std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
  const auto glowing = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return isGuardianGlowPixel(frame.data[i], frame.data[i + 1], frame.data[i + 2], frame.data[i + 3]);
  };
  std::vector<int> stack;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = static_cast<size_t>(y) * w + x;
      if (seen[at] || !glowing(x, y)) continue;
      seen[at] = 1;
      stack.assign(1, static_cast<int>(at));
      int n = 0, left = x, right = x, top = y, bottom = y;
      while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int px = p % w, py = p / w;
        ++n;
        left = std::min(left, px);
        right = std::max(right, px);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int qx = px + dx, qy = py + dy;
            if ((dx == 0 && dy == 0) || qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
            const size_t q = static_cast<size_t>(qy) * w + qx;
            if (seen[q] || !glowing(qx, qy)) continue;
            // Marked when pushed, not when popped, so a pixel reached from several neighbours is
            // stacked and counted once.
            seen[q] = 1;
            stack.push_back(static_cast<int>(q));
          }
        }
      }
      if (n < 3) continue;
      // Both edges are inclusive: columns 4 to 6 give centre 5.5 and width 3.
      regions.push_back({(left + right + 1) / 2.0, (top + bottom + 1) / 2.0, right - left + 1, bottom - top + 1, n});
    }
  }
  std::stable_sort(regions.begin(), regions.end(), [](const GlowRegion& a, const GlowRegion& b) { return a.pixels > b.pixels; });
  if (regions.size() > 3) regions.resize(3);
  return regions;
}

LightSpec guardianGlowLight(const GlowRegion& region, double worldX, double worldY, double scale, double time) {
  LightSpec light;
  light.x = worldX;
  light.y = worldY;
  // A 32 x 24 patch at scale 2 gives 40 x 2 x 0.45 = 36. The flicker is applied after the clamp,
  // so the radius can reach 74.88.
  const double base = std::clamp(std::hypot(region.w, region.h) * scale * 0.45, 24.0, 72.0);
  light.radius = base * (1 + 0.04 * std::sin(time * 7.3 + region.cx * 0.7));
  light.color = "#8bddf7";
  light.intensity = 0.07;
  light.falloff = 1.4;
  return light;
}

GuardianGlowCache::~GuardianGlowCache() {
  for (auto& [key, glow] : cache_)
    if (glow.mask) canvas_.release(glow.mask);
}

const GuardianGlowCache::Glow* GuardianGlowCache::glowOf(CanvasImageSource sheet, int sheetId, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  const auto key = std::make_tuple(sheetId, x, y, w, h);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second.mask ? &it->second : nullptr;
  // Entered before the read, so a failed read leaves an empty mask that answers null from then on
  // without another try. Returned pointers survive later insertions, because map nodes do not
  // move.
  Glow& glow = cache_[key];
  const CanvasId canvas = canvas_.createReadableCanvas(w, h);
  CanvasContext cc = canvas_.context(canvas);
  cc.drawImage(sheet, x, y, w, h, 0, 0, w, h);
  ImageData px = cc.getImageData(0, 0, w, h);
  if (px.empty()) {
    canvas_.release(canvas);
    return nullptr;
  }
  glow.regions = findGuardianGlowRegions(px);
  for (size_t i = 0; i + 3 < px.data.size(); i += 4) {
    if (!isGuardianGlowPixel(px.data[i], px.data[i + 1], px.data[i + 2], px.data[i + 3])) px.data[i + 3] = 0;
  }
  cc.clearRect(0, 0, w, h);
  cc.putImageData(px, 0, 0);
  glow.mask = canvas;
  return &glow;
}

}  // namespace qwib
