#pragma once
// `state.aquarium` (housed, researched and shiny-upgraded species, the fish market
// record) and its load normaliser. The species maps stay JSON objects (species id ->
// value) until the aquarium code indexes them.
#include <functional>
#include <optional>
#include <string>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

struct GameState;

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

AquariumState createDefaultAquariumState();

// `normalizeEchoField` (optional) runs between the echo popcorn and golden feather
// amounts, where the echo field keeps its record in step.
void ensureAquariumState(GameState& state, double nowMs,
                         const std::function<void(GameState&)>& normalizeEchoField = {});

}  // namespace qwib
