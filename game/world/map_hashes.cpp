/*
 * Turns a pair of coordinates into a repeatable 32-bit value: x and y are scaled by separate
 * multipliers, combined, and scrambled by avalanche. The arithmetic is unsigned so that overflow
 * wraps, which signed integers would not guarantee.
 */
#include "game/world/map_hashes.h"

#include "game/base/js_text.h"

namespace qwib {
namespace {

constexpr uint32_t kMulX = 374761393u;
constexpr uint32_t kMulY = 668265263u;
constexpr uint32_t kMix = 1274126177u;

uint32_t avalanche(uint32_t h) {
  h = (h ^ (h >> 13)) * kMix;
  return h ^ (h >> 16);
}

}  // namespace

uint32_t cellHash(int32_t x, int32_t y, uint32_t salt) {
  const uint32_t h = (static_cast<uint32_t>(x) + 31u) * kMulX + (static_cast<uint32_t>(y) + 17u) * kMulY + salt;
  return avalanche(h);
}

uint32_t mixHash(double x, double y, uint32_t salt) {
  const uint32_t ix = static_cast<uint32_t>(js::toInt32(x));
  const uint32_t iy = static_cast<uint32_t>(js::toInt32(y));
  return avalanche((ix * kMulX) ^ (iy * kMulY) ^ salt);
}

// Dividing by 2^32 keeps the result below 1, whereas cellHashSeed divides by 2^32 - 1 and can
// reach exactly 1.
double oreFloorHash(int32_t a, int32_t b) {
  const uint32_t h = (static_cast<uint32_t>(a) + 1u) * kMulX + (static_cast<uint32_t>(b) + 1u) * kMulY;
  return static_cast<double>(avalanche(h)) / 4294967296.0;
}

double cellHashSeed(int32_t x, int32_t y, uint32_t salt) {
  return static_cast<double>(cellHash(x, y, salt)) / 4294967295.0;
}

}  // namespace qwib
