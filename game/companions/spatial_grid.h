#pragma once
// A cell grid over one bucket of kernels, so that a forager's neighbour queries
// touch only the cells around the point instead of every kernel on the map.
#include <unordered_map>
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

 private:
  static long long cellKey(long long cx, long long cy) { return (cx << 32) ^ (cy & 0xffffffffLL); }

  const std::vector<Popcorn>* kernels_ = nullptr;
  std::unordered_map<long long, std::vector<size_t>> cells_;
};

}  // namespace qwib
