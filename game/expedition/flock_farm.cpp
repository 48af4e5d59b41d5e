/*
 * Turns time and kills counted on one floor into per-minute rates and keeps them as JSON lists
 * keyed by floor number. `advance` selects the floor and runs the clock, while `recordKill` adds
 * only to the floor `advance` last selected, so a kill reported before that step is dropped. A
 * finished window goes through `appendFlockFarmSample`, which rebuilds the list with the filter
 * that reading uses, so expired and malformed entries vanish at the next write.
 */
#include "game/expedition/flock_farm.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qwib {
namespace {

constexpr const char* kFlockFarmSamplesKey = "flockFarmSamples";

double flockFarmNumber(const Json& record, const char* key) {
  auto it = record.find(key);
  // NAN stands for a missing or non-numeric field, so the caller's `isfinite` tests cover both.
  if (it == record.end() || !it->is_number()) return NAN;
  return it->get<double>();
}

// A stored entry that still counts at `nowMs`, read into `out`.
bool flockFarmReadSample(const Json& entry, double nowMs, FlockFarmSample& out) {
  if (!entry.is_object()) return false;
  const double at = flockFarmNumber(entry, "at");
  const double kills = flockFarmNumber(entry, "killsPerMinute");
  if (!std::isfinite(at) || !std::isfinite(kills) || kills <= 0) return false;
  if (at < nowMs - FLOCK_FARM_MAX_AGE_MS) return false;
  const double points = flockFarmNumber(entry, "baseSkillPointsPerMinute");
  out.at = at;
  out.killsPerMinute = kills;
  out.baseSkillPointsPerMinute = std::isfinite(points) && points > 0 ? points : 0;
  return true;
}

Json flockFarmSampleJson(const FlockFarmSample& s) {
  Json entry = Json::object();
  entry["at"] = s.at;
  entry["killsPerMinute"] = s.killsPerMinute;
  entry["baseSkillPointsPerMinute"] = s.baseSkillPointsPerMinute;
  return entry;
}

}  // namespace

std::vector<FlockFarmSample> readFlockFarmSamples(const Json& questMerchant, int floor, double nowMs) {
  std::vector<FlockFarmSample> samples;
  if (!questMerchant.is_object()) return samples;
  auto all = questMerchant.find(kFlockFarmSamplesKey);
  if (all == questMerchant.end() || !all->is_object()) return samples;
  auto list = all->find(std::to_string(floor));
  if (list == all->end() || !list->is_array()) return samples;
  // Reused between entries: a successful read overwrites all three fields, so nothing leaks from
  // the one before.
  FlockFarmSample s;
  for (const Json& entry : *list)
    if (flockFarmReadSample(entry, nowMs, s)) samples.push_back(s);
  return samples;
}

void appendFlockFarmSample(Json& questMerchant, int floor, const FlockFarmSample& sample, double nowMs) {
  if (!questMerchant.is_object()) questMerchant = Json::object();
  Json& all = questMerchant[kFlockFarmSamplesKey];
  if (!all.is_object()) all = Json::object();
  std::vector<FlockFarmSample> kept = readFlockFarmSamples(questMerchant, floor, nowMs);
  FlockFarmSample fresh;
  // The new sample takes the same path as a stored one, so a rate of zero or a non-finite number
  // is never written.
  if (flockFarmReadSample(flockFarmSampleJson(sample), nowMs, fresh)) kept.push_back(fresh);
  // With 11 kept, `from` is 1 and the entry stored first drops out.
  const size_t from = kept.size() > FLOCK_FARM_MAX_SAMPLES ? kept.size() - FLOCK_FARM_MAX_SAMPLES : 0;
  Json list = Json::array();
  for (size_t i = from; i < kept.size(); ++i) list.push_back(flockFarmSampleJson(kept[i]));
  all[std::to_string(floor)] = std::move(list);
}

bool FlockFarmSampler::advance(double dt, int floor, double nowMs, Json& questMerchant) {
  if (floor != floor_) {
    reset();
    floor_ = floor;
  }
  if (floor_ <= 0) return false;
  if (std::isfinite(dt) && dt > 0) seconds_ += std::min(dt, FLOCK_FARM_MAX_STEP_SECONDS);
  if (seconds_ < FLOCK_FARM_SAMPLE_SECONDS) return false;
  // The window can overrun 60 s, so rates use its real length: 121 kills in 60.5 s give 120 per
  // minute.
  const double minutes = seconds_ / 60;
  const bool appended = kills_ > 0;
  if (appended)
    appendFlockFarmSample(questMerchant, floor_, {nowMs, kills_ / minutes, baseSkillPoints_ / minutes}, nowMs);
  seconds_ = kills_ = baseSkillPoints_ = 0;
  return appended;
}

void FlockFarmSampler::recordKill(int floor, double baseSkillPoints) {
  // After `reset` the floor is 0, so no kill counts until `advance` names a floor.
  if (floor <= 0 || floor != floor_) return;
  kills_ += 1;
  if (std::isfinite(baseSkillPoints) && baseSkillPoints > 0) baseSkillPoints_ += baseSkillPoints;
}

void FlockFarmSampler::reset() {
  floor_ = 0;
  seconds_ = kills_ = baseSkillPoints_ = 0;
}

}  // namespace qwib
