#pragma once
// `state.sparrow` and its normaliser, which also repairs the sparrow's top-level
// keys (`sparrowCount`, `sparrowPrestigeCount`, resonance, feeding and draining).
#include <optional>
#include <string>
#include <vector>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

struct SparrowState {
  bool unlocked = false;
  double level = 1;  // 0 right after a mitosis or an evolution
  double xp = 0;
  std::optional<double> maxLevelReached;
  std::optional<double> efficiencyBonus;
  // Milestone ids reached (they stay through evolutions), in the milestones' order.
  std::optional<std::vector<std::string>> milestonesReached;
  RecordKeys keys;
};

bool readValue(const Json& in, SparrowState& out);
Json toJson(const SparrowState& value);
void writeJsonText(JsonTextWriter& w, const SparrowState& value);

// The sparrow's top-level keys of the saved state, repaired with its record.
struct SparrowKeys {
  double& sparrowCount;
  double& sparrowPrestigeCount;
  std::optional<double>& sparrowResonanceXP;
  double& sparrowTotalEnergyDrained;
  std::optional<bool>& isDrainingSparrow;
  std::optional<bool>& sparrowAutoMitosisEnabled;
  std::optional<bool>& sparrowAutoReqwibEnabled;
  double& sparrowSeedFeedRatePercent;
};

// A missing or unreadable milestone list is derived from the records and the
// evolution count; unknown ids are dropped.
void ensureSparrowState(SparrowState& sparrow, const SparrowKeys& keys, double evolutionCount);

// The xp a sparrow of this level needs for the next one (the collared dove's
// levels use the same curve).
double sparrowXpForLevel(double level);

}  // namespace qwib
