#pragma once
// `state.collaredDove` (Dave) and its normaliser, including the one-time migration of
// the Reqwib progression to version 3.
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

inline constexpr double DOVE_REQWIB_PROGRESSION_VERSION = 3;

// Legacy upgrade levels; kept only for old saves.
struct DoveUpgrades {
  double scan = 0;
  double sweep = 0;
  double instinct = 0;
  double storm = 0;
  RecordKeys keys;
};

struct DoveInstincts {
  double scavenger = 0;
  double sweep = 0;
  double gilded = 0;
  RecordKeys keys;
};

struct CollaredDoveState {
  double reqwibProgressionVersion = DOVE_REQWIB_PROGRESSION_VERSION;
  double unspentReqwibPoints = 1;
  double charge = 0;
  double level = 1;
  double xp = 0;
  double seedTrainingLevel = 0;
  double skillPoints = 0;
  DoveUpgrades upgrades;
  double reqwibCount = 1;
  double cycleGoldenCollected = 0;
  DoveInstincts instincts;
  double lifetimeSweeps = 0;
  double lifetimePopcornCollected = 0;
  double lifetimeGoldenCollected = 0;
  std::optional<bool> autoReqwibEnabled;
  std::optional<std::string> autoReqwibInstinct;
  RecordKeys keys;
};

// The instinct of that name ("scavenger", "sweep", "gilded"); nullptr for any other name.
double* doveInstinct(DoveInstincts& instincts, std::string_view name);

bool readValue(const Json& in, DoveUpgrades& out);
Json toJson(const DoveUpgrades& value);
void writeJsonText(JsonTextWriter& w, const DoveUpgrades& value);
bool readValue(const Json& in, DoveInstincts& out);
Json toJson(const DoveInstincts& value);
void writeJsonText(JsonTextWriter& w, const DoveInstincts& value);
bool readValue(const Json& in, CollaredDoveState& out);
Json toJson(const CollaredDoveState& value);
void writeJsonText(JsonTextWriter& w, const CollaredDoveState& value);

CollaredDoveState createDefaultCollaredDoveState();
// Normalises the record in place; a second call changes nothing.
void ensureCollaredDoveState(CollaredDoveState& dove);

}  // namespace qwib
