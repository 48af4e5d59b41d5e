#pragma once
// The hats the pigeon can wear: ids, labels, what unlocks each, variants, tinting, and where a
// hat sits on each frame of the pigeon's sheet.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

enum class HatKind {
  None,
  FishdexComplete,
  EvolutionCount,
  BossClearFloor,
  NestTier,
  BridgeSpeedMs,
  ShinyBuffsSimultaneous,
  GoldenPopcornTotal,
  DaveReqwibCount,
  SeagullReqwibCount,
  HighestFloor,
  GeodeHelmet,
  ChatMessage,
  RebirthCount,
  LegendaryPopcornFishEaten,
  AllShinyFish,
  ExpeditionUnlocked,
  PlayTimeSeconds,
  ArcadeWins,
  ExpeditionKills,
  SunflowerPlatformUnlocked,
  PopcornOwnedPeak,
  SunflowerSeedsGained,
  SteamReleaseDay,
};

// "fishdex_complete", ...
std::string_view hatKindName(HatKind kind);

struct HatRequirement {
  HatKind kind = HatKind::None;
  double target = 0;  // count, amount, milliseconds or seconds, by kind
  int floor = 0;      // boss_clear_floor
  double area = 0;    // geode_helmet's mine area
};

// A hat's box on one pigeon frame, in the sheet's frame pixels; scale is of the hat image.
struct HatPlacement {
  double frameX = 0, frameY = 0, scale = 1, angle = 0;
  friend bool operator==(const HatPlacement&, const HatPlacement&) = default;
};

inline constexpr int kHatPlacementRows = 4;
inline constexpr int kHatPlacementFrames = 4;

struct HatPlacementSet {
  HatPlacement fallback;  // the "default"
  std::array<std::optional<HatPlacement>, kHatPlacementRows * kHatPlacementFrames> frames;  // row × 4 + frame
};

struct HatDefinition {
  std::string id;
  std::string label;
  std::string src;
  HatRequirement requirement;
  bool tintable = false;  // every tintable hat shifts hue only
  std::string variantGroupId;
  std::string variantLabelKey;  // misc.hatVariantDefault / Black / Blue; empty outside a group
  int variantOrder = 0;
  int sheetCell = 0;  // its cell on the hat sheet
};

// The hat sheet (tools/spritebuild "hats"): cells of kHatCell pixels, kHatSheetColumns a row, in
// file order; below them the small shades.
inline constexpr int kHatCell = 42;
inline constexpr int kHatSheetColumns = 6;
inline constexpr int kHatCount = 36;
inline constexpr const char* kDefaultHatId = "ash-cap";

// File name to id: lower case, every other character than a-z and 0-9 turned into "-".
std::string hatIdFromFileName(std::string_view fileName);

// In catalogue order: "regular-cap", "ash-cap", then by label, variants of a group together.
const std::vector<HatDefinition>& hatCatalogue();
const HatDefinition* findHat(std::string_view id);

// The placements a hat uses (variants, "pirate" and "pilgrim" share their model's).
const HatPlacementSet& hatPlacements(std::string_view hatId);
// The placement for (round(row), round(frame)) clamped at 0, else the hat's default; the scale at
// least 0.05; non-finite values read 0, 0, 1, 0.
HatPlacement resolveHatPlacement(std::string_view hatId, double row, double frame);

}  // namespace qwib
