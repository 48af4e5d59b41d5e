#pragma once
// Which hats are unlocked, what each asks for and how far the player is, the hat progress record
// (`state.hatUnlockProgress`) and the customisation record (`state.player.customization`).
// The rules read a snapshot of the facts they need (HatFacts) that the Game fills from its state.
#include <array>
#include <string>
#include <string_view>

#include "game/base/decimal.h"
#include "game/base/json.h"
#include "game/cosmetics/hat_catalogue.h"

namespace qwib {

inline constexpr double kMaxHatCount = 9007199254740991.0;  // 2^53 - 1

struct HatFacts {
  double fishDiscovered = 0, fishTotal = 0;
  double shinyFishDiscovered = 0, shinyFishTotal = 0;
  double evolutionCount = 0;
  double nestTier = 0;  // 0-based
  double highestFloor = 0;
  double rebirthCount = 0;
  double doveReqwibs = 0;
  double seagullMigrations = 0;
  std::array<double, 10> bossClearsByFloor{};  // by floor number
  double activeShinyBuffs = 0;                 // shiny fish buffs running now
  Decimal popcorn, goldenPopcorn, seeds, expeditionSeeds;
  double expeditionKills = 0;
  double playTimeSeconds = 0;
  bool expeditionUnlocked = false;
  bool ownsSunflowerMachine = false;
  double mineHighestArea = 0;
  bool mineGiant100 = false;  // the achievement "mine_giant_100"
  double nowMs = 0;
  bool steamAvailable = false;
};

// [2026-10-02, 2026-10-10) at UTC-3, on the desktop build.
bool isSteamLaunchWeek(double nowMs, bool steamAvailable);

// A valid progress record from any value: counts whole and within 0..2^53-1, amounts readable and
// not negative, flags true only when true; raised from the facts (balances, the sunflower machine,
// the mine, launch week); never lowered. Unknown keys are kept. True when anything changed.
bool normalizeHatUnlockProgress(Json& progress, const HatFacts& facts);

// A valid customisation from any value (see the data model); unknown hatCustomizations keys are
// kept as they are and never read. True when anything changed.
bool normalizeCustomization(Json& customization);

struct HatEvaluation {
  const HatDefinition* hat = nullptr;
  double current = 0, target = 0;  // the kind's progress (big amounts as numbers, for texts)
  double activeShinyBuffCount = 0;
  bool unlocked = false;
};

// `progress` is read as it would be after normalisation; an unknown hat is locked.
HatEvaluation evaluateHatRequirement(std::string_view hatId, const Json& progress, const HatFacts& facts);
bool isHatUnlocked(std::string_view hatId, const Json& progress, const HatFacts& facts);

struct HatDescription {
  bool unlocked = false;
  std::string requirementText;  // may hold "\n" (two lines)
  std::string progressText;     // empty: none
};
HatDescription describeHatRequirement(std::string_view hatId, const Json& progress, const HatFacts& facts);

// The equipped hat's id when it is a catalogue hat and unlocked; else empty (bareheaded).
std::string getEquippedHat(const Json& customization, const Json& progress, const HatFacts& facts);
// The saved hue of a tintable hat (0..360); 0 for others and for unknown ids.
double hatHue(const Json& customization, std::string_view hatId);

// Equipping from a picker: the equipped hat comes off, another unlocked hat goes on; a locked or
// unknown one changes nothing. True when the record changed.
bool toggleEquippedHat(Json& customization, std::string_view hatId, const Json& progress, const HatFacts& facts);

// The progress feeders; each returns true when the record rose (the caller asks for a save).
bool recordBridgeCrossingTime(Json& progress, double ms);
bool recordSimultaneousShinyBuffs(Json& progress, double count);
bool recordGoldenPopcornCollected(Json& progress, const Decimal& amount);
bool recordPopcornOwnedPeak(Json& progress, const Decimal& held);
bool recordCountUp(Json& progress, std::string_view key, double by = 1);
bool recordMaxCount(Json& progress, std::string_view key, double value);
bool recordFlag(Json& progress, std::string_view key);

}  // namespace qwib
