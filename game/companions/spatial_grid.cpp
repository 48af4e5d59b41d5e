#include "game/companions/spatial_grid.h"

#include <algorithm>
#include <cmath>

namespace qwib {

void SpatialGrid::build(const std::vector<Popcorn>& kernels) {
  kernels_ = &kernels;
  cells_.clear();
  for (size_t i = 0; i < kernels.size(); ++i) {
    const auto cx = static_cast<long long>(std::floor(kernels[i].x / kCellSize));
    const auto cy = static_cast<long long>(std::floor(kernels[i].y / kCellSize));
    cells_[cellKey(cx, cy)].push_back(i);
  }
}

void SpatialGrid::query(double x, double y, double radius, std::vector<size_t>& out) const {
  out.clear();
  if (!kernels_ || !(radius >= 0) || !std::isfinite(x) || !std::isfinite(y)) return;
  const auto x0 = static_cast<long long>(std::floor((x - radius) / kCellSize));
  const auto x1 = static_cast<long long>(std::floor((x + radius) / kCellSize));
  const auto y0 = static_cast<long long>(std::floor((y - radius) / kCellSize));
  const auto y1 = static_cast<long long>(std::floor((y + radius) / kCellSize));
  const double r2 = radius * radius;
  for (long long cx = x0; cx <= x1; ++cx)
    for (long long cy = y0; cy <= y1; ++cy) {
      auto it = cells_.find(cellKey(cx, cy));
      if (it == cells_.end()) continue;
      for (size_t i : it->second) {
        const Popcorn& k = (*kernels_)[i];
        const double dx = k.x - x, dy = k.y - y;
        if (dx * dx + dy * dy <= r2) out.push_back(i);
      }
    }
  std::sort(out.begin(), out.end());
}

}  // namespace qwib
