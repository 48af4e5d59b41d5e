#pragma once
// Integer hashes of cell coordinates: generated map content draws its variety
// from these so that every load yields the same objects.
#include <cstdint>

namespace qwib {

uint32_t cellHash(int32_t x, int32_t y, uint32_t salt);
// x and y are truncated to 32-bit integers first.
uint32_t mixHash(double x, double y, uint32_t salt = 0);
// A fraction in 0..1.
double oreFloorHash(int32_t a, int32_t b);
// cellHash as a seed fraction (divided by 4294967295).
double cellHashSeed(int32_t x, int32_t y, uint32_t salt);

}  // namespace qwib
