#include "game/render/ambient_cornfield.h"

#include <algorithm>
#include <cmath>

#include "game/render/ambient_sway.h"

namespace qwib {

namespace {

// The field cell's stalk rows (the art's layout): bases at 28 + 14 row, stalks up to 10 tall with
// up to 2 of jitter; three tiles of 40 columns from column 4. The first row's stalks stand among
// the fence posts: they stay upright, or the posts would sway with them.
constexpr int kCornFirstRow = 1, kCornRows = 5, kCornColumns = 3;
constexpr int kCornTileW = 40, kCornBandH = 13, kCornLeft = 4;
constexpr int kCornMaxLean = 8;
int cornBandTop(int row) { return 28 + 14 * row - 10; }

}  // namespace

CornfieldSway::~CornfieldSway() { release(); }

void CornfieldSway::release() {
  for (auto& [key, id] : frames_) canvas_.release(id);
  frames_.clear();
}

int CornfieldSway::tileLean(double t, int row, int column, double tileX, double tileY, double scale,
                            const Bird& bird) {
  const double seed = 1.73 * row + 0.83 * column;
  const double distance = std::hypot(bird.x - tileX, bird.y - tileY);
  const double lean = cornfieldLean(t, seed, bird.flyHeight > 5, distance, bird.x > tileX ? -1 : 1);
  const double px = lean / (scale > 0 ? scale : 1);
  return std::isfinite(px) ? std::clamp(static_cast<int>(std::lround(px)), -kCornMaxLean, kCornMaxLean) : 0;
}

CanvasId CornfieldSway::frame(CanvasImageSource sheet, int sx, int sy, int row, int column, int lean) {
  if (!(sheet == cachedSheet_)) {
    release();
    cachedSheet_ = sheet;
  }
  const uint32_t key = static_cast<uint32_t>((row * kCornColumns + column) * 64 + (lean + 32));
  if (auto it = frames_.find(key); it != frames_.end()) return it->second;
  const CanvasId id = canvas_.createCanvas(kCornTileW, kCornBandH);
  if (!id) return id;
  CanvasContext c = canvas_.context(id);
  c.setImageSmoothingEnabled(false);
  const int x0 = sx + kCornLeft + column * kCornTileW, y0 = sy + cornBandTop(row);
  for (int i = 0; i < kCornBandH; ++i) {
    // The stalk tops lean the most, their bases in the furrow not at all.
    const int k = static_cast<int>(std::lround(lean * std::max(0, kCornBandH - 1 - i) / (kCornBandH - 1.0)));
    if (k >= 0) {
      c.drawImage(sheet, x0, y0 + i, kCornTileW - k, 1, k, i, kCornTileW - k, 1);
      if (k > 0) c.drawImage(sheet, x0, y0 + i, 1, 1, 0, i, k, 1);  // the soil the stalks left
    } else {
      c.drawImage(sheet, x0 - k, y0 + i, kCornTileW + k, 1, 0, i, kCornTileW + k, 1);
      c.drawImage(sheet, x0 + kCornTileW - 1, y0 + i, 1, 1, kCornTileW + k, i, -k, 1);
    }
  }
  frames_.emplace(key, id);
  return id;
}

void CornfieldSway::draw(CanvasContext ctx, CanvasImageSource sheet, int sx, int sy, double left, double top,
                         double scale, double t, const Bird& bird) {
  for (int row = kCornFirstRow; row < kCornRows; ++row) {
    for (int column = 0; column < kCornColumns; ++column) {
      const double tileX = left + (kCornLeft + column * kCornTileW + kCornTileW / 2.0) * scale;
      const double tileY = top + (cornBandTop(row) + kCornBandH) * scale;
      const int lean = tileLean(t, row, column, tileX, tileY, scale, bird);
      if (lean == 0) continue;  // the cell below shows it upright
      const CanvasId f = frame(sheet, sx, sy, row, column, lean);
      if (!f) continue;
      ctx.drawImage(f, 0, 0, kCornTileW, kCornBandH, left + (kCornLeft + column * kCornTileW) * scale,
                    top + cornBandTop(row) * scale, kCornTileW * scale, kCornBandH * scale);
    }
  }
}

}  // namespace qwib
