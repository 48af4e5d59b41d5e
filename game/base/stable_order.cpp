/*
 * Sorts a list of indices through the caller's comparator, handing it the context pointer
 * unchanged; the elements themselves are not moved here.
 */
#include "game/base/stable_order.h"

#include <algorithm>
#include <numeric>

namespace qwib {

std::vector<uint32_t> stableOrderOf(size_t n, StableOrderLess less, const void* context) {
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [less, context](uint32_t a, uint32_t b) { return less(context, a, b); });
  return order;
}

}  // namespace qwib
