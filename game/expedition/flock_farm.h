#pragma once
// The flock farm rate: how fast the player really farms a floor, so a flock order can pay a
// fair share of it. While combat runs on a day floor the sampler counts seconds, regular
// non-shiny kills and their base skill points; each minute with a kill becomes one sample in
// the quest merchant's record (`flockFarmSamples`, a list per floor), which keeps a floor's
// last ten recent ones.
#include <cstddef>
#include <vector>

#include "game/base/json.h"

namespace qwib {

inline constexpr double FLOCK_FARM_SAMPLE_SECONDS = 60;
inline constexpr size_t FLOCK_FARM_MAX_SAMPLES = 10;
inline constexpr double FLOCK_FARM_MAX_AGE_MS = 7 * 24 * 3600 * 1000.0;
// A long frame counts as this much farming at most.
inline constexpr double FLOCK_FARM_MAX_STEP_SECONDS = 1;

struct FlockFarmSample {
  double at = 0;  // epoch ms
  double killsPerMinute = 0;
  // 0 when the stored sample does not carry it
  double baseSkillPointsPerMinute = 0;
};

// The samples of a floor that count at `nowMs`: from the past 7 days, with a positive rate, in
// stored order. Malformed entries are skipped.
std::vector<FlockFarmSample> readFlockFarmSamples(const Json& questMerchant, int floor, double nowMs);

// Appends a sample to the floor's list, then keeps the last 10 of those that count.
void appendFlockFarmSample(Json& questMerchant, int floor, const FlockFarmSample& sample, double nowMs);

class FlockFarmSampler {
 public:
  // One step of combat on `floor` (0: a floor that is not sampled; the count starts over).
  // Another floor than the last starts the count over. At 60 s it appends a sample when a kill
  // was counted, and starts over either way; true when it appended.
  bool advance(double dt, int floor, double nowMs, Json& questMerchant);
  // A regular non-shiny kill on `floor`; ignored unless that floor is being sampled.
  void recordKill(int floor, double baseSkillPoints);
  void reset();

  int floor() const { return floor_; }
  double seconds() const { return seconds_; }
  double kills() const { return kills_; }

 private:
  int floor_ = 0;
  double seconds_ = 0;
  double kills_ = 0;
  double baseSkillPoints_ = 0;
};

}  // namespace qwib
