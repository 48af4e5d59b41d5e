#pragma once
// `state.aquarium` (housed, researched and shiny-upgraded species, the fish market
// record) and its load normaliser. The species maps stay JSON objects (species id ->
// value) until the aquarium code indexes them.
#include <functional>
#include <optional>
#include <string>

#include "game/base/json.h"
#include "game/base/recovery_snapshots.h"
#include "game/base/state_record.h"

namespace qwib {

struct ResourcesState;

// The fish market record of a new state (no board yet).
Json createDefaultMarketState();

struct AquariumState {
  bool unlocked = false;
  Json housedFish = Json::object();
  std::string activeBiomeId = "coast";
  Json researchedFishCounts = Json::object();
  Json releasedShinyFishes = Json::object();
  Json releasedShinyWeightsKg = Json::object();
  Json market = createDefaultMarketState();
  std::optional<Json> legacyResonanceMilestoneCount;
  RecordKeys keys;
};

bool readValue(const Json& in, AquariumState& out);
Json toJson(const AquariumState& value);
void writeJsonText(JsonTextWriter& w, const AquariumState& value);

AquariumState createDefaultAquariumState();

// What the aquarium's normaliser reads and writes besides its record.
struct AquariumNeighbours {
  bool recordMissing;  // the loaded text had no aquarium: a new one
  ResourcesState& resources;
  RecoverySnapshotList& legacyRecoverySnapshots;
  // Optional: runs between the echo popcorn and golden feather amounts, where the echo
  // field keeps its record in step.
  std::function<void()> normalizeEchoField;
};

void ensureAquariumState(AquariumState& aquarium, const AquariumNeighbours& with, double nowMs);

}  // namespace qwib
