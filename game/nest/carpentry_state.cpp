/*
 * Loads, repairs and saves the carpentry record, and turns what is left of the retired project
 * systems into a refund. The field tables drive both reading and writing, and normalizing also
 * asks them which keys were absent. A loaded record goes through readValue, then
 * normalizeCarpentry, and only then refundLegacyCarpentry, which relies on levels, decorations and
 * project being clamped and filtered already. Each conversion is gated on a stored version that is
 * raised afterwards, so a second pass neither converts nor pays again.
 */
#include "game/nest/carpentry_state.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/base/amounts.h"
#include "game/base/numbers.h"
#include "game/nest/sawmill_rules.h"

namespace qwib {
namespace {

constexpr FieldSpec<SawmillUpgradeLevels> kSawmillUpgradeFields[] = {
    field<&SawmillUpgradeLevels::forestry>("forestry"),
    field<&SawmillUpgradeLevels::timber>("timber"),
    field<&SawmillUpgradeLevels::saw>("saw"),
};

constexpr FieldSpec<SawmillRecipeAmounts> kSawmillRecipeFields[] = {
    field<&SawmillRecipeAmounts::plank>("plank"),
};

constexpr FieldSpec<SawmillProduction> kSawmillProductionFields[] = {
    field<&SawmillProduction::balanceVersion>("balanceVersion"),
    field<&SawmillProduction::workshopUnlocked>("workshopUnlocked"),
    field<&SawmillProduction::toolLevel>("toolLevel"),
    field<&SawmillProduction::expansionLevel>("expansionLevel"),
    field<&SawmillProduction::upgrades>("upgrades"),
    field<&SawmillProduction::yieldRemainder>("yieldRemainder"),
    field<&SawmillProduction::autoEnabled>("autoEnabled"),
    field<&SawmillProduction::xp>("xp"),
    field<&SawmillProduction::selected>("selected"),
    field<&SawmillProduction::stock>("stock"),
    field<&SawmillProduction::progress>("progress"),
};

constexpr FieldSpec<CarpentryState> kCarpentryFields[] = {
    field<&CarpentryState::version>("version"),
    field<&CarpentryState::production>("production"),
    field<&CarpentryState::workbenchLevel>("workbenchLevel"),
    field<&CarpentryState::sawbenchLevel>("sawbenchLevel"),
    field<&CarpentryState::toolSupportLevel>("toolSupportLevel"),
    field<&CarpentryState::compostBoxesLevel>("compostBoxesLevel"),
    field<&CarpentryState::activeProject>("activeProject"),
    field<&CarpentryState::ownedDecorations>("ownedDecorations"),
    objectField<&CarpentryState::placements>("placements"),
    field<&CarpentryState::trackedRecipe>("trackedRecipe"),
    field<&CarpentryState::woodRemainderHp>("woodRemainderHp"),
    field<&CarpentryState::revision>("revision"),
};

// Stays below 1, so a remainder or progress value can't hold a whole unit after a load.
constexpr double kCarpentryFractionMax = 0.999999;
constexpr double kRetiredLevelMax = 25;

struct RetiredDecoration {
  std::string_view id;
  double wood;
};
// Doubles as the list of accepted ids: normalizeCarpentry drops an owned decoration that is not
// here, so removing an entry also removes its refund.
constexpr RetiredDecoration kRetiredDecorations[] = {
    {"carpenter-bench", 20},
    {"project-bookcase", 180},
    {"finish-cabinet", 350},
    {"corner-plant", 80},
};

const RetiredDecoration* retiredDecoration(std::string_view id) {
  for (const RetiredDecoration& d : kRetiredDecorations)
    if (d.id == id) return &d;
  return nullptr;
}

bool decorationFitsSlot(std::string_view id, std::string_view slot) {
  if (id == "carpenter-bench") return slot == "southwest-bench";
  if (id == "corner-plant") return slot == "southwest-plant";
  // Reached by any other id, even an unknown one. The caller checks ownership first, and the owned
  // list holds only ids from the table.
  return slot == "southeast-storage" || slot == "north-storage";
}

double clampedLevel(double value, double max) { return clampNumber(floorAtLeastZero(value), 0, max); }

double fractionOf(double value) { return clampNumber(atLeastZero(value), 0, kCarpentryFractionMax); }

double stockOf(double value) { return toClampedNumber(atLeastZero(value)); }

// Old curve: level t needed floor(60 × 1.08^(t − 1)) XP. Keeps the level and the
// share of it already earned.
double convertOldSawmillXp(double oldXp) {
  // Pays off the old levels one at a time. With 100 old XP, level 1 takes 60 and leaves 40; level
  // 2 needs floor(64.8) = 64, so the result lies 40/64 = 0.625 of the way from sawmillXpTotal(1)
  // to sawmillXpTotal(2).
  double rest = atLeastZero(oldXp);
  int level = 1;
  while (level < SAWMILL_MAX_LEVEL) {
    const double need = std::floor(60 * std::pow(1.08, level - 1));
    if (rest < need) {
      const double from = sawmillXpTotal(level - 1), to = sawmillXpTotal(level);
      return from + (rest / need) * (to - from);
    }
    rest -= need;
    ++level;
  }
  // The XP covered every old level, so the surplus is dropped and the result is the new maximum.
  return sawmillMaxXp();
}

// A number of an old stock or progress key, else 0.
double legacyRecipeAmount(const SawmillRecipeAmounts& amounts, std::string_view key) {
  const Json* value = amounts.keys.extra(key);
  return value && value->is_number() ? atLeastZero(value->get<double>()) : 0;
}

// The balance a loaded production record was written with: absent in the oldest ones.
double loadedSawmillBalance(const SawmillProduction& p, bool recordMissing) {
  // Without a stored production the struct holds its current defaults, which must not go through
  // the old conversions.
  if (recordMissing) return SAWMILL_BALANCE_VERSION;
  // The field defaults to the current version, so an absent key has to be detected here; otherwise
  // the oldest records would pass for current ones.
  if (isMissing(p, std::span<const FieldSpec<SawmillProduction>>(kSawmillProductionFields), "balanceVersion")) return 0;
  return std::floor(finiteOr(p.balanceVersion, 0));
}

// Works from the balance passed in and rewrites p.balanceVersion only at the end. The steps are
// ordered: the workshop check near the end reads values already converted and clamped.
void normalizeSawmillProduction(SawmillProduction& p, double balance) {
  if (balance < 2) {
    p.xp = convertOldSawmillXp(p.xp);
  } else {
    p.xp = clampNumber(atLeastZero(p.xp), 0, sawmillMaxXp());
  }
  if (balance < 2) {
    p.toolLevel = 0;
  } else if (balance < SAWMILL_BALANCE_VERSION) {
    // Balances 2 to 5 counted tool levels 0..3, each worth five of today's steps: level 2 becomes
    // 10 and level 3 becomes 15.
    p.toolLevel = clampedLevel(p.toolLevel, 3) * 5;
  } else {
    p.toolLevel = clampedLevel(p.toolLevel, SAWMILL_TOOL_STEPS);
  }
  p.expansionLevel = clampedLevel(p.expansionLevel, SAWMILL_EXPANSION_MAX);
  p.upgrades.forestry = clampedLevel(p.upgrades.forestry, SAWMILL_SCALING_MAX);
  p.upgrades.timber = clampedLevel(p.upgrades.timber, SAWMILL_SCALING_MAX);
  p.upgrades.saw = clampedLevel(p.upgrades.saw, SAWMILL_SCALING_MAX);
  p.upgrades.keys.clearMissing();
  p.yieldRemainder = fractionOf(p.yieldRemainder);
  // Only an explicit false turns the automation off.
  if (isMissing(p, std::span<const FieldSpec<SawmillProduction>>(kSawmillProductionFields), "autoEnabled"))
    p.autoEnabled = true;

  // Kept in locals so that the limits below apply to the merged amounts, not to the planks alone.
  double planks = p.stock.plank;
  double progress = p.progress.plank;
  if (balance < 3) {
    // Beams (3 planks) and panels (8 planks) were retired into planks.
    planks = atLeastZero(planks) + 3 * legacyRecipeAmount(p.stock, "beam") + 8 * legacyRecipeAmount(p.stock, "panel");
    // Progress is not summed: a single recipe remains, so the furthest of the three carries over.
    progress = std::max({atLeastZero(progress), legacyRecipeAmount(p.progress, "beam"),
                         legacyRecipeAmount(p.progress, "panel")});
    p.stock.keys.eraseExtra("beam");
    p.stock.keys.eraseExtra("panel");
    p.progress.keys.eraseExtra("beam");
    p.progress.keys.eraseExtra("panel");
  }
  p.stock.plank = stockOf(planks);
  p.progress.plank = fractionOf(progress);
  p.stock.keys.clearMissing();
  p.progress.keys.clearMissing();

  if (p.selected != "plank") p.selected = "plank";
  // An older record with any sign of sawmill use gets its workshop unlocked. Below balance 2 the
  // tool level was just reset to 0, so it can't count here.
  if (balance < 5 && !p.workshopUnlocked) {
    const bool anyProduction = p.xp > 0 || p.stock.plank > 0 || p.toolLevel > 0 || p.upgrades.forestry > 0 ||
                               p.upgrades.timber > 0 || p.upgrades.saw > 0;
    if (anyProduction) p.workshopUnlocked = true;
  }
  p.balanceVersion = SAWMILL_BALANCE_VERSION;
  // Has to follow the autoEnabled test above, which depends on knowing which keys were absent.
  p.keys.clearMissing();
}

// An older active project: {recipe, cut 0..1, assembly 0..3, paidWood}; else null.
Json normalizeRetiredProject(const Json& project) {
  if (!project.is_object()) return nullptr;
  auto recipe = project.find("recipe");
  if (recipe == project.end() || !recipe->is_string()) return nullptr;
  // An absent or non-numeric field counts as 0, so only a missing recipe makes the whole project
  // null.
  auto number = [&](const char* key) {
    auto it = project.find(key);
    return it != project.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  Json out = Json::object();
  out["recipe"] = *recipe;
  out["cut"] = clampNumber(atLeastZero(number("cut")), 0, 1);
  out["assembly"] = clampedLevel(number("assembly"), 3);
  out["paidWood"] = stockOf(number("paidWood"));
  return out;
}

}  // namespace

bool readValue(const Json& in, SawmillUpgradeLevels& out) {
  return readRecord<SawmillUpgradeLevels>(in, out, kSawmillUpgradeFields);
}
Json toJson(const SawmillUpgradeLevels& value) { return writeRecord<SawmillUpgradeLevels>(value, kSawmillUpgradeFields); }
bool readValue(const Json& in, SawmillRecipeAmounts& out) {
  return readRecord<SawmillRecipeAmounts>(in, out, kSawmillRecipeFields);
}
Json toJson(const SawmillRecipeAmounts& value) { return writeRecord<SawmillRecipeAmounts>(value, kSawmillRecipeFields); }
bool readValue(const Json& in, SawmillProduction& out) {
  return readRecord<SawmillProduction>(in, out, kSawmillProductionFields);
}
Json toJson(const SawmillProduction& value) { return writeRecord<SawmillProduction>(value, kSawmillProductionFields); }
bool readValue(const Json& in, CarpentryState& out) { return readRecord<CarpentryState>(in, out, kCarpentryFields); }
Json toJson(const CarpentryState& value) { return writeRecord<CarpentryState>(value, kCarpentryFields); }
void writeJsonText(JsonTextWriter& w, const CarpentryState& value) {
  writeRecordText<CarpentryState>(w, value, kCarpentryFields);
}

CarpentryState carpentryFromJson(const Json& in) {
  CarpentryState carpentry;
  readValue(in, carpentry);
  normalizeCarpentry(carpentry);
  return carpentry;
}

bool carpentryNeedsNormalize(const CarpentryState& carpentry) {
  return carpentry.production.balanceVersion != SAWMILL_BALANCE_VERSION;
}

void normalizeCarpentry(CarpentryState& c) {
  const std::span<const FieldSpec<CarpentryState>> fields(kCarpentryFields);
  if (!c.keys.loadedFromText()) {
    c.keys.clearMissing();
    return;  // a new record is its default
  }
  // A record without a usable version predates versions: the first system.
  const double version = isMissing(c, fields, "version") ? 1 : finiteOr(c.version, 1);
  // Only the exact values 2, 3 and 4 are kept. Anything else, such as 2.5, counts as version 1.
  c.version = version == 4 || version == 3 || version == 2 ? version : 1;

  // Read now because normalizeSawmillProduction overwrites balanceVersion, and the workbench rule
  // below needs the old value too.
  const double oldBalance = loadedSawmillBalance(c.production, isMissing(c, fields, "production"));
  c.workbenchLevel = clampNumber(std::floor(finiteOr(c.workbenchLevel, 1)), 1, 3);
  // Must happen before refundLegacyCarpentry, which puts the workbench back to 1 and so erases
  // this evidence.
  if (oldBalance < 5 && c.workbenchLevel > 1) c.production.workshopUnlocked = true;

  c.sawbenchLevel = clampedLevel(c.sawbenchLevel, kRetiredLevelMax);
  c.toolSupportLevel = clampedLevel(c.toolSupportLevel, kRetiredLevelMax);
  c.compostBoxesLevel = clampedLevel(c.compostBoxesLevel, kRetiredLevelMax);

  std::vector<std::string> owned;
  // Drops unknown ids and duplicates. The refund adds wood per entry, so a repeated id would be
  // paid twice.
  for (const std::string& id : c.ownedDecorations)
    if (retiredDecoration(id) && std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);
  c.ownedDecorations = std::move(owned);
  Json placements = Json::object();
  if (c.placements.is_object()) {
    // Runs after the owned list is filtered: a placement survives only if its decoration is still
    // owned and belongs in that slot.
    for (auto it = c.placements.begin(); it != c.placements.end(); ++it) {
      if (!it->is_string()) continue;
      const std::string id = it->get<std::string>();
      const bool isOwned = std::find(c.ownedDecorations.begin(), c.ownedDecorations.end(), id) != c.ownedDecorations.end();
      if (isOwned && decorationFitsSlot(id, it.key())) placements[it.key()] = id;
    }
  }
  c.placements = std::move(placements);

  // Keeps only the part below one wood: 50 HP leaves 50 − 2 × 24 = 2, and the two whole woods are
  // not credited here.
  c.woodRemainderHp = std::isfinite(c.woodRemainderHp) && c.woodRemainderHp > 0
                          ? std::fmod(c.woodRemainderHp, WOOD_HP_PER_WOOD)
                          : 0;
  // Only versions 1 and 2 can carry a project into the refund; for 3 and 4 it becomes null.
  c.activeProject = c.version <= 2 ? normalizeRetiredProject(c.activeProject) : Json(nullptr);
  c.revision = floorAtLeastZero(c.revision);
  // An oversized revision restarts at 0 instead of stopping at the cap, where it would have no
  // room to grow.
  if (!std::isfinite(c.revision) || c.revision > MAX_SAFE_AMOUNT) c.revision = 0;

  normalizeSawmillProduction(c.production, oldBalance);
  c.keys.clearMissing();
}

double retiredProjectWood(double level, double first, double second) {
  const double n = clampedLevel(level, kRetiredLevelMax);
  double total = 0;
  // Level 3 with 150 and 300 costs 150 + 300 + ceil(300 × 1.25) = 825. The clamp above bounds the
  // loop at 25 steps.
  for (double s = 0; s < n; ++s) total += s == 0 ? first : std::ceil(second * std::pow(1.25, s - 1));
  return total;
}

CarpentryRefund refundLegacyCarpentry(CarpentryState& c) {
  CarpentryRefund refund;
  // Stops a second payout, since the conversion below sets the version to the current one. A NaN
  // version fails the comparison too and is left alone.
  if (!(c.version < CARPENTRY_VERSION)) return refund;
  const bool firstSystem = c.version < 2;
  if (firstSystem) {
    // Decorations pay wood only for version 1; later records have theirs cleared without payment.
    for (const std::string& id : c.ownedDecorations)
      if (const RetiredDecoration* d = retiredDecoration(id)) refund.wood += d->wood;
  }
  if (c.activeProject.is_object()) {
    auto paid = c.activeProject.find("paidWood");
    if (paid != c.activeProject.end() && paid->is_number()) refund.wood += stockOf(paid->get<double>());
  }
  refund.wood += retiredProjectWood(c.sawbenchLevel, 150, 300);
  refund.wood += retiredProjectWood(c.toolSupportLevel, 300, 1200);
  refund.wood += retiredProjectWood(c.compostBoxesLevel, 900, 2700);
  if (firstSystem) {
    // The twig tiers add up: tool support at level 2 or more gives 5,000,000 + 15,000,000 =
    // 20,000,000, and levels above 2 add nothing.
    if (c.toolSupportLevel >= 1) refund.twigs += 5000000;
    if (c.toolSupportLevel >= 2) refund.twigs += 15000000;
    if (c.compostBoxesLevel >= 1) refund.twigs += 10000000;
    if (c.compostBoxesLevel >= 2) refund.twigs += 30000000;
  }
  // Clearing has to wait until here, because every sum above reads these fields.
  c.sawbenchLevel = 0;
  c.toolSupportLevel = 0;
  c.compostBoxesLevel = 0;
  c.activeProject = nullptr;
  c.ownedDecorations.clear();
  c.placements = Json::object();
  c.trackedRecipe = nullptr;
  c.workbenchLevel = 1;
  c.version = CARPENTRY_VERSION;
  c.revision += 1;
  refund.applied = true;
  return refund;
}

}  // namespace qwib
