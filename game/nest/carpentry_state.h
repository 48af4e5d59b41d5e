#pragma once
// `state.nest.carpentry`: the sawmill (`production`) and what is left of the older
// project and decoration systems, which the load refunds and clears. The nest manager
// owns the nest record; it reads this record with readValue, repairs it with
// normalizeCarpentry and pays out refundLegacyCarpentry.
#include <string>
#include <vector>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

inline constexpr int CARPENTRY_VERSION = 4;
inline constexpr int SAWMILL_BALANCE_VERSION = 6;
// Felled-tree HP per wood.
inline constexpr double WOOD_HP_PER_WOOD = 24;

struct SawmillUpgradeLevels {
  double forestry = 0;
  double timber = 0;
  double saw = 0;
  RecordKeys keys;
};

// Per-recipe amounts (`stock`, `progress`). The sawmill has one recipe.
struct SawmillRecipeAmounts {
  double plank = 0;
  RecordKeys keys;
};

struct SawmillProduction {
  double balanceVersion = SAWMILL_BALANCE_VERSION;
  bool workshopUnlocked = false;
  double toolLevel = 0;       // 0..15
  double expansionLevel = 0;  // mastery is its first level
  SawmillUpgradeLevels upgrades;
  double yieldRemainder = 0;  // 0..0.999999
  bool autoEnabled = true;
  double xp = 0;
  std::string selected = "plank";
  SawmillRecipeAmounts stock;
  SawmillRecipeAmounts progress;  // 0..0.999999
  RecordKeys keys;
};

struct CarpentryState {
  double version = CARPENTRY_VERSION;
  SawmillProduction production;
  double workbenchLevel = 1;  // 1..3
  // Retired project levels (0..25) and decorations; refunded, then cleared.
  double sawbenchLevel = 0;
  double toolSupportLevel = 0;
  double compostBoxesLevel = 0;
  Json activeProject;  // null or {recipe, cut, assembly, paidWood}
  std::vector<std::string> ownedDecorations;
  Json placements = Json::object();  // slot -> decoration id
  Json trackedRecipe;
  double woodRemainderHp = 0;  // 0 <= x < 24
  double revision = 0;
  RecordKeys keys;
};

bool readValue(const Json& in, SawmillUpgradeLevels& out);
Json toJson(const SawmillUpgradeLevels& value);
bool readValue(const Json& in, SawmillRecipeAmounts& out);
Json toJson(const SawmillRecipeAmounts& value);
bool readValue(const Json& in, SawmillProduction& out);
Json toJson(const SawmillProduction& value);
bool readValue(const Json& in, CarpentryState& out);
Json toJson(const CarpentryState& value);
void writeJsonText(JsonTextWriter& w, const CarpentryState& value);

// The record as the load finds it: readValue then normalizeCarpentry. A value that is
// not an object is a new record.
CarpentryState carpentryFromJson(const Json& in);

// Repairs a record read with readValue (see the data model): clamps every level, turns
// the older production balances into the current one and keeps only what a refund
// needs of the retired systems. Never throws; hostile numbers (NaN, negative, 1e308)
// become their nearest valid value.
void normalizeCarpentry(CarpentryState& carpentry);
// Whether the record still needs normalizeCarpentry (its production balance is old).
bool carpentryNeedsNormalize(const CarpentryState& carpentry);

// What a record of an older version gives back.
struct CarpentryRefund {
  double wood = 0;
  double twigs = 0;
  bool applied = false;  // the record was older and has been converted
};
// Converts a record below version 4: clears every retired field, sets the workbench to
// 1, the version to 4 and bumps the revision. The caller adds the refund to the nest's
// wood and twigs. A current record answers an empty refund and is left as it is.
CarpentryRefund refundLegacyCarpentry(CarpentryState& carpentry);

// Wood of one retired project level series: level n paid, for each step s < n,
// `first` at s = 0 and ceil(second × 1.25^(s − 1)) after.
double retiredProjectWood(double level, double first, double second);

}  // namespace qwib
