#pragma once
// `state.seagull`: the seagull fleet, its gulls and timers, and the normaliser that
// turns older saves (relative timers, a single expedition dispatch) into it.
#include <optional>
#include <string>
#include <vector>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

struct FishingState;
class Random;

inline constexpr double SEAGULL_DEFAULT_RANDOM_SEED = 1831565813;
inline constexpr double SEAGULL_SELECTION_VERSION = 2;

struct GullState {
  std::string routeId = "bridge";
  std::string doctrine = "balanced";
  std::string equippedRodId = "rod_simple";   // a rod id or "current"
  std::optional<std::string> equippedBaitId;  // a bait id, "current" or absent
  IdRef pendingDoctrine;
  double progressSeconds = 0;
  Json lastCatchSummary;  // null or a catch summary
  std::optional<double> lastShinyFishCaughtAt;
  RecordKeys keys;
};

struct SeagullState {
  bool discovered = false;
  double rodSelectionVersion = SEAGULL_SELECTION_VERSION;
  double baitSelectionVersion = SEAGULL_SELECTION_VERSION;
  double level = 1;
  double xp = 0;
  double migrationCount = 0;
  bool hasReborn = false;
  bool autoReqwibEnabled = false;
  double frenzyActiveUntil = 0;
  double frenzyCooldownUntil = 0;
  double dailyLegendaryReadyAt = 0;
  double lastResolvedAt = 0;
  double forecastTimelineMs = 0;
  double dailyLegendaryCycle = 0;
  double randomSeed = SEAGULL_DEFAULT_RANDOM_SEED;
  std::vector<GullState> gulls{GullState{}};
  Json lastCatchSummary;
  Json lastDailyLegendaryCatchSummary;
  RecordKeys keys;
};

bool readValue(const Json& in, GullState& out);
Json toJson(const GullState& value);
void writeJsonText(JsonTextWriter& w, const GullState& value);
bool readValue(const Json& in, SeagullState& out);
Json toJson(const SeagullState& value);
void writeJsonText(JsonTextWriter& w, const SeagullState& value);

// The gull slots of a fleet: 1, 2 from 3 migrations, 3 from 30.
int seagullFleetSize(double migrationCount);

// A new fleet at `nowMs`; the first gull uses the given rod and bait. The random seed
// is the time as an unsigned 32-bit value XOR a random 32-bit value.
SeagullState createDefaultSeagullState(double nowMs, Random& random, const std::string& rodId,
                                       const std::optional<std::string>& baitId);

// What the seagull's normaliser reads and writes besides its record.
struct SeagullNeighbours {
  bool recordMissing;           // the loaded text had no seagull: a new fleet
  const FishingState& fishing;  // the player's rod and bait, for gulls without their own
  std::optional<bool>& hasMetSeagull;
  double lastShinyFishCaughtAt;
  const std::optional<Json>& discoveredShinyFish;
};

void ensureSeagullState(SeagullState& seagull, const SeagullNeighbours& with, double nowMs, Random& random);

}  // namespace qwib
