/*
 * Turns typed or slid skill-point amounts into spendable numbers, formats the menu's counts,
 * thresholds and colours, and builds the entries of the index tabs. Typed text is parsed, then
 * clamped to the balance; the slider functions map between a 0 to 1000 step and an amount through
 * the same clamp. Index entries draw on the artifact catalogue, the starter equipment or the enemy
 * table, together with the parrot record and the facts handed in. Nothing here keeps state between
 * calls: the tables are constant, and the record is only read.
 */
#include "game/ui/parrot_menu/parrot_menu_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/ascii.h"
#include "game/base/js_text.h"
#include "game/data/artifact_catalogue.h"
#include "game/data/parrot_item_icons.h"
#include "game/expedition/enemy_catalog.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_state.h"
#include "game/parrot/parrot_texts.h"

namespace qwib {

namespace {

struct ParrotSpendSuffix {
  std::string_view name;
  int exponent;
};
// Matched by whole name against lower-cased input, so names here must be lower case and their
// order does not matter. Both "q" and "qa" mean 10^15.
constexpr ParrotSpendSuffix kParrotSpendSuffixes[] = {
    {"k", 3},     {"m", 6},     {"b", 9},     {"t", 12},    {"q", 15},    {"qa", 15},   {"qi", 18},
    {"sx", 21},   {"sp", 24},   {"oc", 27},   {"no", 30},   {"dc", 33},   {"udc", 36},  {"ddc", 39},
    {"tdc", 42},  {"qadc", 45}, {"qidc", 48}, {"sxdc", 51}, {"spdc", 54}, {"ocdc", 57}, {"nodc", 60},
    {"vg", 63},   {"uvg", 66},  {"dvg", 69},  {"tvg", 72},  {"qavg", 75}, {"qivg", 78}, {"sxvg", 81},
    {"spvg", 84}, {"ocvg", 87}, {"novg", 90}, {"tg", 93},   {"utg", 96},  {"dtg", 99}};

// Indexed by thousands: entry 0 stands for 10^3 and the last, entry 10, for 10^33. A new entry
// must continue that step of 1000.
constexpr std::string_view kParrotBadgeSuffixes[] = {"K", "M", "B", "T", "Qa", "Qi", "Sx", "Sp", "Oc", "No", "Dc"};

// The Enemies tab lists rows in this order, which is not sorted by floor. The kind is also the key
// for the texts, the portrait and its crop, and the floor decides discovery, so an edit to a row
// reaches all of these.
constexpr ParrotEnemyIndexRow kParrotEnemyIndex[] = {
    {"masked-forest-spirit", 1, ""}, {"twig-blight", 1, ""},
    {"giant-fly", 7, ""},            {"anubis", 3, "boss"},
    {"mummy", 3, ""},                {"anubis-warrior", 3, ""},
    {"flower-monster", 2, ""},       {"mini-fly", 7, "summoned"},
    {"harpy", 2, ""},                {"ice-harpy", 6, ""},
    {"ghoul", 2, ""},                {"skeleton-warrior", 2, ""},
    {"witch", 2, "boss"},            {"cobra", 1, ""},
    {"fishfolk-archpriest", 4, ""},  {"fishfolk-whipe", 4, ""},
    {"fishfolk-inkbender", 4, ""},   {"fishfolk-brute", 4, "boss"},
    {"fishfolk-pugilist", 5, ""},    {"sea-horror", 5, ""},
    {"sea-gramlin", 5, ""},          {"elemental", 5, ""},
    {"fishfolk-horror", 5, "boss"},  {"frost-wisp", 6, ""},
    {"arctic-whisper", 6, ""},       {"frozy-cube", 6, ""},
    {"frosty-slime", 6, "boss"},     {"ice-fire-guardian", 7, ""},
    {"frogfolk-brute", 7, ""},       {"frogfolk-chieftain", 7, "boss"},
    {"ghost", 8, ""},                {"doppelganger", 8, ""},
    {"black-pudding", 8, ""},        {"giant-black-pudding", 8, "boss"},
    {"hell-critter", 9, ""},         {"imp", 9, ""},
    {"cacodaemon", 9, ""},           {"cultist", 9, ""},
    {"cultist-brute", 9, ""},        {"the-archivist", 9, "boss"},
};

// A crop that keeps the whole figure of a kind whose frame has wide margins; every other
// kind shows its whole first frame.
struct ParrotPortraitCrop {
  // Offsets and sizes are fractions of one frame, with x + w and y + h at most 1. The style
  // divides by w and h, so neither may be 0.
  std::string_view kind;
  double x, y, w, h;
};
constexpr ParrotPortraitCrop kParrotPortraitCrops[] = {
    {"fishfolk-pugilist", 0.25, 0.2, 0.5, 0.8},  {"ice-fire-guardian", 0.25, 0.15, 0.5, 0.85},
    {"frogfolk-brute", 0.3, 0, 0.4, 1},          {"giant-black-pudding", 0.2, 0.2, 0.6, 0.8},
    {"elemental", 0.33, 0, 0.34, 1},             {"frozy-cube", 0.25, 0, 0.5, 1},
    {"doppelganger", 0.25, 0, 0.5, 1},           {"black-pudding", 0.25, 0, 0.5, 1},
};

// Moves i past a run of ASCII digits and tells whether there was at least one; without a digit i
// stays put.
bool parrotSpendDigits(std::string_view s, size_t& i) {
  const size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > start;
}

}  // namespace

// Reads an amount such as "1.5k" by splitting it into number, exponent and suffix, then converting
// once: "1.5" with exponent 3 becomes "1.5e3", or 1500. An exponent and a suffix add up, so "1e3k"
// is 10^6. Signs before the number, thousands commas and unknown suffixes give nothing.
std::optional<double> parseParrotSpendAmount(std::string_view text) {
  std::string s;
  // All whitespace goes, inner spaces included, so "1 000 K" reads as "1000k".
  for (char c : text)
    if (!isAsciiSpace(c)) s += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  size_t i = 0;
  // The number: digits with an optional fraction (".5" and "5." too), then an optional exponent.
  const bool whole = parrotSpendDigits(s, i);
  bool fraction = false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    fraction = parrotSpendDigits(s, i);
  }
  // A lone "." or a bare suffix has no digit on either side and is refused.
  if (!whole && !fraction) return std::nullopt;
  std::string number = s.substr(0, i);
  long exponent = 0;
  if (i < s.size() && s[i] == 'e') {
    size_t j = i + 1;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
    const size_t digits = j;
    // An "e" without digits is refused. The limit of six digits keeps std::stol within the range
    // of long, so it cannot throw.
    if (!parrotSpendDigits(s, j) || j - digits > 6) return std::nullopt;
    exponent = std::stol(s.substr(digits, j - digits)) * (negative ? -1 : 1);
    i = j;
  }
  const std::string_view suffix = std::string_view(s).substr(i);
  if (!suffix.empty()) {
    const auto* found = std::find_if(std::begin(kParrotSpendSuffixes), std::end(kParrotSpendSuffixes),
                                     [&](const ParrotSpendSuffix& x) { return x.name == suffix; });
    if (found == std::end(kParrotSpendSuffixes)) return std::nullopt;
    exponent += found->exponent;
  }
  // Joining the powers of ten as text leaves a single conversion, so no multiplication error can
  // push a whole amount just below itself before the floor.
  const double value = std::floor(js::stringToNumber(number + "e" + std::to_string(exponent)));
  // Fractions below 1, such as "0.5", floor to 0 and are refused, as are exponents that overflow
  // to infinity.
  if (!std::isfinite(value) || value < 1) return std::nullopt;
  return value;
}

// Gives a whole amount from 1 to the floored balance. The lower bound holds even when the balance
// is below 1 or not finite, so a result of 1 does not prove that a point is there to spend.
double clampParrotSpendAmount(double amount, double balance) {
  const double top = std::isfinite(balance) && balance >= 1 ? std::floor(balance) : 1;
  // Positive infinity means everything; NaN and negative infinity fall to 1. This has to precede
  // std::clamp, which does not bound NaN.
  if (!std::isfinite(amount)) return amount > 0 ? top : 1;
  return std::clamp(std::floor(amount), 1.0, top);
}

// The fallback replaces text that does not parse and is clamped as well, so an amount kept from a
// larger balance shrinks to the present one.
double resolveParrotSpendField(std::string_view text, double fallback, double balance) {
  return clampParrotSpendAmount(parseParrotSpendAmount(text).value_or(fallback), balance);
}

// Spreads steps 0 to 1000 evenly from 1 to the whole balance: with 1001 points, step 500 gives
// floor(1 + 1000 * 500 / 1000) = 501.
double parrotSpendSliderAmount(double step, double balance) {
  const double top = clampParrotSpendAmount(balance, balance);
  const double s = std::isfinite(step) ? std::clamp(step, 0.0, 1000.0) : 0;
  return clampParrotSpendAmount(std::floor(1 + (top - 1) * s / 1000), balance);
}

// The inverse of parrotSpendSliderAmount, rounded to a whole step: 501 of 1001 points gives 500.
// With large balances many amounts share one step, so a round trip may change the amount.
double parrotSpendSliderStep(double amount, double balance) {
  const double top = clampParrotSpendAmount(balance, balance);
  // A range of one point would divide by zero below.
  if (top <= 1) return 0;
  return std::round(1000 * (clampParrotSpendAmount(amount, balance) - 1) / (top - 1));
}

std::string parrotItemCountBadge(double count) {
  // Written as a negation so that NaN also yields no badge, like counts of 1 or less.
  if (!(count > 1)) return "";
  if (!std::isfinite(count)) return js::numberToString(count);
  if (count < 1000) return js::numberToString(std::floor(count));
  double value = count;
  size_t suffix = 0;
  value /= 1000;
  // Stops at the last suffix, so a value still at 1000 or more here is beyond the table and ends
  // in the exponent form.
  while (value >= 1000 && suffix + 1 < std::size(kParrotBadgeSuffixes)) {
    value /= 1000;
    ++suffix;
  }
  // The rounded text may reach the next step: 999.6K shows as 1.0M.
  for (;;) {
    if (value >= 1000) break;
    // One decimal only while the rounded text stays below 10: 1500 gives "1.5K", but 9960 would
    // round to 10.0 and falls to the next line as "10K".
    if (value < 10 && js::mathRoundTo(value, 1) < 10) return js::toFixed(value, 1) + std::string(kParrotBadgeSuffixes[suffix]);
    if (js::mathRound(value) < 1000) return js::toFixed(value, 0) + std::string(kParrotBadgeSuffixes[suffix]);
    if (suffix + 1 >= std::size(kParrotBadgeSuffixes)) break;
    value /= 1000;
    ++suffix;
  }
  // Reached from 10^36 on, or just below it when rounding would show 1000 of the last suffix.
  // 2.4e37 becomes "2e37".
  const double power = std::floor(std::log10(count));
  double mantissa = js::mathRound(count / std::pow(10, power));
  double exponent = power;
  // Rounding can lift the mantissa to 10: 9.7e36 becomes "1e37", not "10e36".
  if (mantissa >= 10) {
    mantissa /= 10;
    exponent += 1;
  }
  return js::numberToString(mantissa) + "e" + js::numberToString(exponent);
}

// Snaps to the nearest multiple of 5 between 5 and 95: "42" gives 5 * round(8.4) = 40, and "100"
// gives 95. Text that is no number gives 30.
double snapParrotAutoPotionThreshold(std::string_view text) {
  std::string trimmed;
  for (char c : text)
    if (!isAsciiSpace(c)) trimmed += c;
  // Blank text converts to 0 under JavaScript's number rules and would snap to 5, so it is made
  // NaN to reach the default of 30.
  const double value = trimmed.empty() ? std::numeric_limits<double>::quiet_NaN() : js::stringToNumber(trimmed);
  if (!std::isfinite(value)) return 30;
  return std::clamp(5 * js::mathRound(value / 5), 5.0, 95.0);
}

// Tests run from the highest level down, so the first match wins; levels below 2 take the last
// colour.
std::string_view parrotInfusionColor(double level) {
  if (level >= 10) return "#f1c40f";
  if (level >= 7) return "#9b59b6";
  if (level >= 4) return "#3498db";
  if (level >= 2) return "#2ecc71";
  return "#d4d4d4";
}

std::span<const ParrotEnemyIndexRow> parrotEnemyIndexRows() { return kParrotEnemyIndex; }

// Joins the kind's hyphenated parts in Pascal case: "twig-blight" with "Name" gives
// "misc.enemyTwigBlightName". Renaming a kind therefore also changes the text keys it needs.
std::string parrotEnemyTextKey(std::string_view kind, std::string_view suffix) {
  std::string pascal;
  bool upper = true;
  for (char c : kind) {
    if (c == '-') {
      upper = true;
      continue;
    }
    pascal += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return "misc.enemy" + pascal.append(suffix);
}

// Reaching a floor reveals its whole roster, fought or not. Floor 1 kinds also appear after any
// single defeat, whatever the highest floor says.
bool isParrotEnemyDiscovered(const ParrotEnemyIndexRow& row, double highestFloorReached, double totalEnemiesDefeated) {
  if (highestFloorReached >= row.floor) return true;
  return row.floor == 1 && totalEnemiesDefeated > 0;
}

ParrotEnemyPortrait parrotEnemyPortrait(std::string_view kind) {
  ParrotEnemyPortrait p;
  // The summoned fly is a small copy of the giant fly.
  const EnemyKind* k = findEnemyKind(kind == kMiniFlyType ? std::string_view("giant-fly") : kind);
  // An unknown kind leaves the portrait at its defaults; parrotEnemyPortraitStyle gives no style
  // when the sheet URL is empty.
  if (!k) return p;
  p.sheetUrl = "assets/sprites/enemies/" + std::string(k->sheet) + ".png";
  // At least one column and row, since the style's scale and position are worked out from these
  // counts.
  p.columns = std::max(1, k->columns);
  p.rows = std::max(1, k->rows);
  if (k->frameWidth > 0 && k->frameHeight > 0) p.frameAspect = double(k->frameWidth) / k->frameHeight;
  for (const ParrotPortraitCrop& c : kParrotPortraitCrops) {
    // Compared with the requested kind, not the one whose sheet is borrowed, so the small fly
    // would need a crop row of its own.
    if (c.kind != kind) continue;
    p.cropX = c.x;
    p.cropY = c.y;
    p.cropW = c.w;
    p.cropH = c.h;
  }
  return p;
}

std::string parrotEnemyPortraitStyle(const ParrotEnemyPortrait& p) {
  if (p.sheetUrl.empty()) return "";
  // The sheet is scaled so that the crop fills the box; the first frame (column 0, row 0) is idle.
  const double sizeX = 100 * p.columns / p.cropW;
  const double sizeY = 100 * p.rows / p.cropH;
  // CSS percentages place a background relative to its overhang, not the box. With 4 columns and a
  // crop of x 0.25, w 0.5, the sheet is 8 boxes wide and overhangs by 7; the crop starts 0.5 box
  // in, so the position is 100 * 0.5 / 7 = 7.14%. Without overhang it is 0, which avoids a
  // division by zero.
  const auto position = [](double crop, double span, int cells) {
    const double room = cells / span - 1;  // the sheet's overhang beyond the box, in boxes
    return room > 0 ? 100 * (crop / span) / room : 0.0;
  };
  return "background-image:url('" + p.sheetUrl + "');background-size:" + js::toFixed(sizeX, 2) + "% " +
         js::toFixed(sizeY, 2) + "%;background-position:" + js::toFixed(position(p.cropX, p.cropW, p.columns), 2) +
         "% " + js::toFixed(position(p.cropY, p.cropH, p.rows), 2) +
         "%;aspect-ratio:" + js::toFixed(p.frameAspect * p.cropW / p.cropH, 3) + ";image-rendering:pixelated";
}

// The position in the name table is cast to the enum, so both must keep the same order. Names
// match exactly, case included.
std::optional<ParrotIndexTab> parseParrotIndexTab(std::string_view name) {
  for (size_t i = 0; i < std::size(kParrotIndexTabNames); ++i)
    if (kParrotIndexTabNames[i] == name) return static_cast<ParrotIndexTab>(i);
  return std::nullopt;
}

double ownedParrotItemCount(const ParrotState* parrot, std::string_view name) {
  return countParrotItemsNamed(parrot, name);
}

// An item counts as discovered once its name is recorded or while one is owned; without a record
// nothing is.
bool isParrotItemDiscovered(const ParrotState* parrot, std::string_view name) {
  if (!parrot) return false;
  if (std::find(parrot->discoveredArtifacts.begin(), parrot->discoveredArtifacts.end(), name) !=
      parrot->discoveredArtifacts.end())
    return true;
  return ownedParrotItemCount(parrot, name) > 0;
}

namespace {

ParrotIndexEntry parrotCatalogueEntry(const ArtifactDefinition& d, const ParrotState* parrot) {
  ParrotIndexEntry e;
  e.id = d.id;
  e.name = parrotItemDisplayName(d);
  e.description = parrotItemDescription(d);
  e.icon = d.icon;
  e.rarity = d.rarity;
  e.category = d.material ? "material" : "artifact";
  // Ownership and discovery are looked up by the raw catalogue name, not by the id or the display
  // name set above.
  e.owned = ownedParrotItemCount(parrot, d.name);
  e.discovered = isParrotItemDiscovered(parrot, d.name);
  return e;
}

std::string parrotFloorLabel(const ParrotEnemyIndexRow& row) {
  std::string label = row.floor == 4 ? translateText("misc.parrotIndexFloorBeach")
                                     : formatText("misc.parrotIndexFloor", {{"n", std::to_string(row.floor)}}).text;
  if (row.variant == "boss") label += " (" + translateText("misc.parrotIndexBoss") + ")";
  if (row.variant == "summoned") label += " (" + translateText("misc.parrotIndexSummoned") + ")";
  return label;
}

// The small fly is tested first and has no loot. The percentages are fixed text, not read from any
// drop rule, so a change of rates must be repeated here.
std::string parrotLootLabel(const ParrotEnemyIndexRow& row) {
  if (row.kind == kMiniFlyType) return translateText("misc.parrotIndexNoLoot");
  if (row.variant == "boss") return formatText("misc.parrotIndexBossLoot", {{"chest", "20%"}, {"bossChest", "100%"}}).text;
  return formatText("misc.parrotIndexLoot", {{"chest", "20%"}}).text;
}

}  // namespace

// Builds the list of one tab afresh on each call, in table order. Undiscovered entries are
// included with their flag unset, so hiding them is up to the caller. The record may be null for
// the equipment tab, which then shows the starter rarities.
std::vector<ParrotIndexEntry> parrotIndexEntries(ParrotIndexTab tab, const ParrotState* parrot,
                                                 const ParrotIndexFacts& facts) {
  std::vector<ParrotIndexEntry> out;
  switch (tab) {
    case ParrotIndexTab::Drops: {
      ParrotIndexEntry chest;
      chest.id = "artifact_chest";
      chest.name = translateText("misc.parrotIndexArtifactChest");
      chest.description = translateText("misc.parrotIndexArtifactChestDesc");
      chest.icon = chestIconKey("common");
      chest.rarity = "common";
      chest.category = "chest";
      // The comparison turns a negative or NaN count into 0.
      chest.owned = facts.openableChests > 0 ? facts.openableChests : 0;
      // The record knows the chest as "equipment_chest", while the entry's id is "artifact_chest";
      // the two are not interchangeable. An openable chest also counts as discovered.
      chest.discovered = chest.owned > 0 || (parrot && std::find(parrot->discoveredArtifacts.begin(),
                                                                 parrot->discoveredArtifacts.end(),
                                                                 "equipment_chest") != parrot->discoveredArtifacts.end());
      out.push_back(std::move(chest));
      for (const ArtifactDefinition& d : ARTIFACT_CATALOGUE)
        if (d.isConsumable()) out.push_back(parrotCatalogueEntry(d, parrot));
      break;
    }
    case ParrotIndexTab::Artifacts:
      // Takes what is neither material nor consumable, the remainder after the Drops and Materials
      // tabs, so a catalogue item always has a tab.
      for (const ArtifactDefinition& d : ARTIFACT_CATALOGUE)
        if (!d.material && !d.isConsumable()) out.push_back(parrotCatalogueEntry(d, parrot));
      break;
    case ParrotIndexTab::Materials:
      for (const ArtifactDefinition& d : ARTIFACT_CATALOGUE)
        if (d.material) out.push_back(parrotCatalogueEntry(d, parrot));
      break;
    case ParrotIndexTab::Equipment:
      for (const StarterEquipment& s : STARTER_EQUIPMENT) {
        ParrotIndexEntry e;
        const bool beak = std::string_view(s.slot) == "beak";
        std::string rarity = s.rarity;
        // The upgraded rarity replaces the starter one and also picks the icon below. Any slot
        // other than "beak" reads the armor's rarity.
        if (parrot) rarity = beak ? parrot->equipmentUpgrades.beak.rarity : parrot->equipmentUpgrades.armor.rarity;
        e.id = s.id;
        e.name = starterEquipmentDisplayName(s.id, s.name);
        e.description = translateText(beak ? "misc.parrotIndexBeakDesc" : "misc.parrotIndexArmorDesc");
        e.icon = equipmentIconKey(s.slot, rarity);
        e.rarity = rarity;
        e.category = "equipment";
        e.owned = 1;
        e.discovered = true;
        out.push_back(std::move(e));
      }
      break;
    case ParrotIndexTab::Enemies:
      for (const ParrotEnemyIndexRow& row : kParrotEnemyIndex) {
        // Enemies set a portrait in place of an icon and leave the owned count at its default.
        ParrotIndexEntry e;
        e.id = std::string(row.kind);
        e.name = translateText(parrotEnemyTextKey(row.kind, "Name"));
        e.description = translateText(parrotEnemyTextKey(row.kind, "Desc"));
        e.rarity = row.variant == "boss" ? "legendary" : "common";
        e.category = "enemy";
        e.discovered = isParrotEnemyDiscovered(row, facts.highestFloorReached, facts.totalEnemiesDefeated);
        e.portrait = parrotEnemyPortrait(row.kind);
        e.floor = row.floor;
        e.floorVariant = std::string(row.variant);
        e.floorLabel = parrotFloorLabel(row);
        e.chestDropLabel = parrotLootLabel(row);
        out.push_back(std::move(e));
      }
      break;
  }
  return out;
}

}  // namespace qwib
