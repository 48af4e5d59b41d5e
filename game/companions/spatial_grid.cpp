/*
 * Groups kernel positions into square cells so that a radius query scans only nearby ones. build
 * lays the cells out as consecutive runs in entries_, range turns a circle into a block of cells,
 * and removeSwapped patches the runs after a removal. The grid keeps a pointer to the caller's
 * list, so that list must stay alive while queries run.
 */
#include "game/companions/spatial_grid.h"

namespace qwib {

// Floor keeps both sides of zero apart: 100 gives cell 1 and -1 gives cell -1. The limits are
// tested before the cast, which is undefined for values a long cannot hold.
long SpatialGrid::cellIndex(double v) {
  const double c = std::floor(v / kCellSize);
  if (!(c > -kCellLimit)) return -kCellLimit;  // NaN too
  if (c > kCellLimit) return kCellLimit;
  return static_cast<long>(c);
}

void SpatialGrid::build(const std::vector<Popcorn>& kernels) {
  kernels_ = &kernels;
  columns_ = rows_ = 0;
  starts_.assign(1, 0);
  entries_.clear();
  if (kernels.empty()) return;
  long x0 = kCellLimit, x1 = -kCellLimit, y0 = kCellLimit, y1 = -kCellLimit;
  for (const Popcorn& k : kernels) {
    const long cx = cellIndex(k.x), cy = cellIndex(k.y);
    x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
  }
  cellX0_ = x0, cellY0_ = y0, columns_ = x1 - x0 + 1, rows_ = y1 - y0 + 1;
  // A counting sort by cell: every cell's kernels stay in the bucket's order.
  starts_.assign(static_cast<size_t>(columns_ * rows_) + 1, 0);
  cellOfKernel_.resize(kernels.size());
  for (size_t i = 0; i < kernels.size(); ++i) {
    const auto cell = static_cast<size_t>((cellIndex(kernels[i].y) - y0) * columns_ + (cellIndex(kernels[i].x) - x0));
    cellOfKernel_[i] = cell;
    ++starts_[cell + 1];
  }
  // Counts sit one slot up, so summing turns them into run starts: cells with 2, 0 and 1 kernels
  // give 0, 2, 2, 3.
  for (size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
  entries_.resize(kernels.size());
  nextEntry_.assign(starts_.begin(), starts_.end() - 1);
  for (size_t i = 0; i < kernels.size(); ++i) entries_[nextEntry_[cellOfKernel_[i]]++] = i;
}

bool SpatialGrid::range(double x, double y, double radius, Range& out) const {
  if (!kernels_ || columns_ == 0 || !(radius >= 0) || !std::isfinite(x) || !std::isfinite(y)) return false;
  out.x0 = std::max(cellIndex(x - radius), cellX0_);
  out.x1 = std::min(cellIndex(x + radius), cellX0_ + columns_ - 1);
  out.y0 = std::max(cellIndex(y - radius), cellY0_);
  out.y1 = std::min(cellIndex(y + radius), cellY0_ + rows_ - 1);
  return out.x0 <= out.x1 && out.y0 <= out.y1;
}

void SpatialGrid::query(double x, double y, double radius, std::vector<size_t>& out) const {
  out.clear();
  forEachWithin(x, y, radius, [&out](size_t i) { out.push_back(i); });
  // Kernels arrive cell by cell, so the bucket's order has to be restored.
  std::sort(out.begin(), out.end());
}

size_t* SpatialGrid::entryOf(size_t index, double x, double y) {
  const long cx = cellIndex(x), cy = cellIndex(y);
  if (columns_ == 0 || cx < cellX0_ || cx >= cellX0_ + columns_ || cy < cellY0_ || cy >= cellY0_ + rows_) return nullptr;
  const auto cell = static_cast<size_t>((cy - cellY0_) * columns_ + (cx - cellX0_));
  for (size_t e = starts_[cell]; e < starts_[cell + 1]; ++e)
    if (entries_[e] == index) return &entries_[e];
  return nullptr;
}

// With 10 kernels and 3 removed, entry 3 becomes kGone, then entry 9 becomes 3. In the reverse
// order the search for 3 could hit the renamed entry.
void SpatialGrid::removeSwapped(size_t index, double x, double y, size_t last, double lastX, double lastY) {
  if (size_t* removed = entryOf(index, x, y)) *removed = kGone;
  if (last == index) return;
  if (size_t* moved = entryOf(last, lastX, lastY)) *moved = index;
}

}  // namespace qwib
