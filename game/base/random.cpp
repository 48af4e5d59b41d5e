/*
 * Each raw draw adds a constant to the state and mixes the sum; the fractional, bounded and range
 * draws are all built on it.
 */
#include "game/base/random.h"

namespace qwib {

uint64_t Random::nextUint64() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Random::next() { return static_cast<double>(nextUint64() >> 11) * 0x1.0p-53; }

uint64_t Random::below(uint64_t bound) {
  if (bound == 0) return 0;
  // Rejection keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t x;
  do {
    x = nextUint64();
  } while (x >= limit);
  return x % bound;
}

int64_t Random::nextInt(int64_t lo, int64_t hi) {
  if (hi <= lo) return lo;
  // Unsigned arithmetic keeps the subtraction from overflowing: -2 to 3 gives a span of 6, and the
  // full range wraps to 0.
  const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
  if (span == 0) return static_cast<int64_t>(nextUint64());  // the full 64-bit range
  return static_cast<int64_t>(static_cast<uint64_t>(lo) + below(span));
}

}  // namespace qwib
