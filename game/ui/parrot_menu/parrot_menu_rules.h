#pragma once
// The parrot menu's pure rules: the skill-point spend field, the item count badge, the
// automatic potion threshold field, the index's entries and what discovers them. No DOM.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

struct ParrotState;

// The spend field: a decimal number with an optional exponent and an optional power-of-ten
// suffix ("2.5k", "1e3", "4 QA"), any case, blanks ignored; floored. Nothing for a text that is
// not such a number, or whose value is not a finite number of at least 1.
std::optional<double> parseParrotSpendAmount(std::string_view text);
// The chosen amount kept within 1 .. balance (1 when the balance is below 1).
double clampParrotSpendAmount(double amount, double balance);
// The field's text as the amount to spend: parsed and clamped, else `fallback` (clamped too).
double resolveParrotSpendField(std::string_view text, double fallback, double balance);
// The slider's 1000 steps mapped onto the balance: step 0 is 1 point, step 1000 the balance.
double parrotSpendSliderAmount(double step, double balance);
double parrotSpendSliderStep(double amount, double balance);

// The count badge of an item cell: "" up to 1; below 1000 as is; then "K" .. "Dc" per 1000 (one
// decimal below 10, none above); exponent form beyond "Dc".
std::string parrotItemCountBadge(double count);

// The automatic potion threshold field: 5 .. 95 in steps of 5; 30 for a text that is no number.
double snapParrotAutoPotionThreshold(std::string_view text);

// The colour of an infusion level's text.
std::string_view parrotInfusionColor(double level);

// One row of the enemy index, in the index's order.
struct ParrotEnemyIndexRow {
  std::string_view kind;     // "masked-forest-spirit"
  int floor;                 // the first floor it walks
  std::string_view variant;  // "", "boss" or "summoned"
};
std::span<const ParrotEnemyIndexRow> parrotEnemyIndexRows();
// "misc.enemy" + the kind in PascalCase + suffix ("Name", "Desc").
std::string parrotEnemyTextKey(std::string_view kind, std::string_view suffix);
// Reached the enemy's floor; floor-one enemies also once any enemy was defeated.
bool isParrotEnemyDiscovered(const ParrotEnemyIndexRow& row, double highestFloorReached, double totalEnemiesDefeated);

// The portrait: a part of one frame of the kind's sheet (fractions of the frame).
struct ParrotEnemyPortrait {
  std::string sheetUrl;
  int columns = 1;
  int rows = 1;
  double frameAspect = 1;  // width / height of a frame
  double cropX = 0, cropY = 0, cropW = 1, cropH = 1;
};
ParrotEnemyPortrait parrotEnemyPortrait(std::string_view kind);
// The CSS of a portrait box showing the crop of the first idle frame.
std::string parrotEnemyPortraitStyle(const ParrotEnemyPortrait& portrait);

enum class ParrotIndexTab { Drops, Artifacts, Materials, Equipment, Enemies };
inline constexpr std::string_view kParrotIndexTabNames[] = {"drops", "artifacts", "materials", "equipment",
                                                            "enemies"};
std::optional<ParrotIndexTab> parseParrotIndexTab(std::string_view name);

struct ParrotIndexEntry {
  std::string id;
  std::string name;
  std::string description;
  std::string icon;
  std::string rarity;
  std::string category;  // "chest", "artifact", "material", "equipment" or "enemy"
  double owned = 0;
  bool discovered = false;
  // Enemies only.
  std::optional<ParrotEnemyPortrait> portrait;
  int floor = 0;
  std::string floorVariant;
  std::string floorLabel;
  std::string chestDropLabel;
};

// What the index reads besides the parrot's record.
struct ParrotIndexFacts {
  double openableChests = 0;
  double highestFloorReached = 1;
  double totalEnemiesDefeated = 0;
};

// An item counts as discovered when its name was discovered or a record of it is owned.
bool isParrotItemDiscovered(const ParrotState* parrot, std::string_view name);
double ownedParrotItemCount(const ParrotState* parrot, std::string_view name);
std::vector<ParrotIndexEntry> parrotIndexEntries(ParrotIndexTab tab, const ParrotState* parrot,
                                                 const ParrotIndexFacts& facts);

}  // namespace qwib
