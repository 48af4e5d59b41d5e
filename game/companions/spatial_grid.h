#pragma once
// A cell grid over one bucket of kernels, so that a forager's neighbour queries
// touch only the cells around the point instead of every kernel on the map.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "game/economy/popcorn/popcorn_system.h"

namespace qwib {

class SpatialGrid {
 public:
  static constexpr double kCellSize = 92;

  // Indexes the kernels; the grid refers to them by position in `kernels`, so it is
  // valid until that list changes.
  void build(const std::vector<Popcorn>& kernels);
  // The positions (in `kernels`) of the kernels within `radius` of (x, y), in the bucket's order.
  void query(double x, double y, double radius, std::vector<size_t>& out) const;
  // Calls f(position) for each kernel within `radius` of (x, y), cell by cell: for sums, where
  // the order does not matter and a sorted list would cost more than the visit.
  template <class F>
  void forEachWithin(double x, double y, double radius, F&& f) const {
    Range r;
    if (!range(x, y, radius, r)) return;
    const double r2 = radius * radius;
    for (long cy = r.y0; cy <= r.y1; ++cy) {
      const size_t row = static_cast<size_t>(cy - cellY0_) * static_cast<size_t>(columns_);
      const size_t from = starts_[row + static_cast<size_t>(r.x0 - cellX0_)];
      const size_t to = starts_[row + static_cast<size_t>(r.x1 - cellX0_) + 1];
      for (size_t e = from; e < to; ++e) {
        const size_t i = entries_[e];
        if (i == kGone) continue;
        const Popcorn& k = (*kernels_)[i];
        const double dx = k.x - x, dy = k.y - y;
        if (dx * dx + dy * dy <= r2) f(i);
      }
    }
  }
  // Follows the bucket's removal of the kernel at `index` (which stood at (x, y)): the last one,
  // at (lastX, lastY), moved into its place. Cheaper than building again after every kernel eaten.
  void removeSwapped(size_t index, double x, double y, size_t last, double lastX, double lastY);

 private:
  static constexpr size_t kGone = static_cast<size_t>(-1);
  // Cells are clamped to this many either side of the origin: a stray far-off kernel cannot
  // make the grid huge (its distance is still checked exactly).
  static constexpr long kCellLimit = 256;
  struct Range {
    long x0, x1, y0, y1;
  };
  static long cellIndex(double v);
  bool range(double x, double y, double radius, Range& out) const;
  // The entry of the kernel at `index` in its cell, or null.
  size_t* entryOf(size_t index, double x, double y);

  const std::vector<Popcorn>* kernels_ = nullptr;
  // The cells, row by row, each a run of entries_ (positions in the bucket's order) from starts_.
  long cellX0_ = 0, cellY0_ = 0, columns_ = 0, rows_ = 0;
  std::vector<size_t> starts_;
  std::vector<size_t> entries_;
  std::vector<size_t> cellOfKernel_, nextEntry_;  // the build's scratch
};

}  // namespace qwib
