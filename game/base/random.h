#pragma once
// The game's one source of chance. Every draw of the simulation and of the load
// normalisers goes through a Random the game owns, so a seed (or a saved state()
// of the generator) replays a run exactly. SplitMix64: one 64-bit word of state,
// full period 2^64, passes the usual statistical batteries.
#include <cstdint>

namespace qwib {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5157494252414E44ull) : state_(seed) {}

  void seed(uint64_t seed) { state_ = seed; }
  // The whole generator: setState(state()) later continues the same sequence.
  uint64_t state() const { return state_; }
  void setState(uint64_t state) { state_ = state; }

  uint64_t nextUint64();
  uint32_t nextUint32() { return static_cast<uint32_t>(nextUint64() >> 32); }
  // Uniform in [0, 1) with 53 random bits, as Math.random() gives.
  double next();
  // Uniform integer in [lo, hi]; lo when hi < lo.
  int64_t nextInt(int64_t lo, int64_t hi);
  // Uniform integer in [0, bound); 0 when bound is 0.
  uint64_t below(uint64_t bound);

 private:
  uint64_t state_;
};

}  // namespace qwib
