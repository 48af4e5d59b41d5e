#pragma once
// Stable sorting through one shared body. Every std::stable_sort of its own element type and
// comparator is some kilobytes of page code; these sort indices with a comparator called through a
// pointer, so a caller costs only its comparison.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qwib {

using StableOrderLess = bool (*)(const void* context, uint32_t a, uint32_t b);

// The indices 0..n-1 ordered by less(context, a, b), equal ones in index order.
std::vector<uint32_t> stableOrderOf(size_t n, StableOrderLess less, const void* context);

// The indices ordered by less(a, b) on indices.
template <class Less>
std::vector<uint32_t> stableOrder(size_t n, const Less& less) {
  return stableOrderOf(
      n, [](const void* context, uint32_t a, uint32_t b) { return (*static_cast<const Less*>(context))(a, b); },
      &less);
}

// v sorted stably by less(const T&, const T&), as std::stable_sort sorts it.
template <class T, class Less>
void stableSortBy(std::vector<T>& v, const Less& less) {
  if (v.size() < 2) return;
  const std::vector<uint32_t> order = stableOrder(v.size(), [&](uint32_t a, uint32_t b) { return less(v[a], v[b]); });
  std::vector<T> sorted;
  sorted.reserve(v.size());
  for (uint32_t i : order) sorted.push_back(std::move(v[i]));
  v.swap(sorted);
}

}  // namespace qwib
