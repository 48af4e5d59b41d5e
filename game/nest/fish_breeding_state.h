#pragma once
// `state.nest.fishBreeding`: the breeding lake's record (the egg in the incubator, the
// hatched hybrids, the shiny lineage progress), its load normaliser and the tables the
// breeding rules and the record share.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

inline constexpr int FISH_BREEDING_SCHEMA_VERSION = 6;
inline constexpr std::string_view NEST_HYBRID_ID_PREFIX = "nest_hybrid_";

struct FishBreedingIncubation {
  std::string parentAId;
  std::string parentBId;
  std::string dominantParentId;
  std::string resultRarity = "common";
  bool resultShiny = false;
  double startedAt = 0;  // epoch ms
  double hatchAt = 0;    // epoch ms
  double baseDurationMs = 1000;
  double monetaCost = 0;
  RecordKeys keys;
};

struct NestHybrid {
  std::string id;  // "nest_hybrid_" + number
  std::string parentAId;
  std::string parentBId;
  std::string dominantParentId;
  std::string rarity = "common";
  bool shiny = false;
  double lineagePoints = 0;  // 0..99; 0 at legendary
  double hatchedAt = 0;      // epoch ms
  RecordKeys keys;
};

struct FishBreedingState {
  double schemaVersion = FISH_BREEDING_SCHEMA_VERSION;
  bool unlocked = false;
  bool hasSeenTutorial = false;
  bool reserveSlotUnlocked = false;
  std::optional<FishBreedingIncubation> incubation;  // written as null when empty
  Json lastParentIds;                                 // null or [id, id]
  std::vector<NestHybrid> hybrids;
  IdRef activeHybridId;
  double nextHybridId = 1;
  Json shinyProgressByLineage = Json::object();  // lineage key -> 0..100
  RecordKeys keys;
};

bool readValue(const Json& in, FishBreedingIncubation& out);
Json toJson(const FishBreedingIncubation& value);
bool readValue(const Json& in, NestHybrid& out);
Json toJson(const NestHybrid& value);
bool readValue(const Json& in, FishBreedingState& out);
Json toJson(const FishBreedingState& value);
void writeJsonText(JsonTextWriter& w, const FishBreedingState& value);

// Repairs a loaded record in place (never throws): unknown fish, rarities and ids dropped or
// replaced, numbers clamped, lineage keys put in their one order.
void ensureFishBreedingState(FishBreedingState& breeding);
// The record from any JSON (a missing or broken one gives the default), repaired.
FishBreedingState fishBreedingStateFromJson(const Json& in);

// ---- the shared vocabulary ----

// "common" 0 .. "mythic" 5; -1 for anything else.
int fishBreedingRarityRank(std::string_view rarity);
std::string_view fishBreedingRarityId(int rank);  // clamped to 0..5
// A hybrid's rarity is one of the first five.
inline constexpr int FISH_BREEDING_MAX_HYBRID_RANK = 4;
// The species of a fish id: the id without a trailing "__shiny".
std::string_view fishBreedingBaseId(std::string_view fishId);
bool isFishBreedingShinyId(std::string_view fishId);
// A fish id whose species is in the catalogue.
bool isKnownBreedingFishId(std::string_view fishId);
// UTF-16 code-unit order (the order of a browser's default sort), for text of any script.
bool lessByUtf16(std::string_view a, std::string_view b);
// The two species joined by "|" in UTF-16 order: the same key whichever parent came first.
std::string fishBreedingLineageKey(std::string_view fishA, std::string_view fishB);
// The number of a well-formed hybrid id ("nest_hybrid_" + digits), else nothing.
std::optional<double> nestHybridIdNumber(std::string_view id);

}  // namespace qwib
