/*
 * Converts the mine's record to and from JSON and guards its gold ore and refinement levels. The
 * main record runs through one field table, while the campaign and the expedition cycle have their
 * own readers, which bring saved values into range instead of rejecting the record. Keys those two
 * do not know are kept as extras and written back. Adding and spending gold both start from
 * mineGoldOre, so they work on a whole, non-negative holding.
 */
#include "game/mine/mine_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/mine/mine_tables.h"
#include "game/parrot/equipment_stats.h"

namespace qwib {
namespace {

constexpr double kLargestMineCount = std::numeric_limits<double>::max();

// A saved counter: a number, floored and clamped to [lo, hi]; anything else is `fallback`.
double savedCount(const Json* value, double lo, double hi, double fallback = 0) {
  // NaN gives the fallback like a missing value, while numbers out of range are pulled in: 9.7 in
  // [0, 5] gives 5, and -3 gives 0.
  if (!value || !value->is_number()) return fallback;
  const double v = value->get<double>();
  if (std::isnan(v)) return fallback;
  return std::clamp(std::floor(std::min(v, kLargestMineCount)), lo, hi);
}

// A saved non-negative amount (HP, income): not floored.
double savedAmount(const Json* value) {
  if (!value || !value->is_number()) return 0;
  const double v = value->get<double>();
  // The negated test turns NaN into 0 together with negative amounts.
  if (!(v > 0)) return 0;
  return std::min(v, kLargestMineCount);
}

// Returns null for a missing key or a parent that is not an object, so optional parts can be read
// without a check before each. The pointer leads into the parent and lasts no longer than it does.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

template <class T, class Read>
std::map<int, T> areaMap(const Json* in, Read&& read) {
  std::map<int, T> out;
  if (!in || !in->is_object()) return out;
  // Keys that do not parse as an area are skipped without failing the rest of the map.
  for (auto it = in->begin(); it != in->end(); ++it)
    if (std::optional<int> area = parseMineAreaKey(it.key())) out[*area] = read(*area, it.value());
  return out;
}

template <class T, class Write>
Json areaObject(const std::map<int, T>& map, Write&& write) {
  Json out = Json::object();
  for (const auto& [area, value] : map) out[std::to_string(area)] = write(value);
  return out;
}

// Rebuilds one area's discovery record, pending rolls included, so that the next spawn after a
// load repeats the stored rolls.
MineOreDiscovery readDiscovery(int area, const Json& in) {
  MineOreDiscovery d;
  d.breaks = savedCount(member(in, "breaks"), 0, kLargestMineCount);
  const Json* work = member(in, "surveyWork");
  // A record without survey work starts from its number of breaks, as if each break had added 1.
  d.surveyWork = work && work->is_number() ? savedAmount(work) : d.breaks;
  if (const Json* p = member(in, "pendingSurveyWork"); p && p->is_number()) d.pendingSurveyWork = savedAmount(p);
  if (const Json* drought = member(in, "drought"); drought && drought->is_array()) {
    // A short list leaves the remaining droughts at their defaults and extra entries are ignored.
    // The cap is the one removeBrokenOre applies.
    for (size_t i = 0; i < d.drought.size() && i < drought->size(); ++i)
      d.drought[i] = std::min(savedAmount(&(*drought)[i]), MINE_ORE_RARITIES[i].guarantee);
  }
  // A rarity that is unknown or not unlocked in this area is dropped, and the next spawn rolls a
  // new one.
  if (const Json* p = member(in, "pending"); p && p->is_string() && mineRarityUnlocked(p->get<std::string>(), area))
    d.pending = p->get<std::string>();
  // The same limit of 30 at which rollGolden forces a golden ore.
  d.goldWork = std::min(30.0, savedAmount(member(in, "goldWork")));
  if (const Json* g = member(in, "pendingGolden"); g && g->is_boolean()) d.pendingGolden = g->get<bool>();
  return d;
}

// Optional rolls are written only when set, so a missing key reads back as no roll pending.
Json writeDiscovery(const MineOreDiscovery& d) {
  Json out = Json::object();
  out["breaks"] = d.breaks;
  out["surveyWork"] = d.surveyWork;
  if (d.pendingSurveyWork) out["pendingSurveyWork"] = *d.pendingSurveyWork;
  Json drought = Json::array();
  for (double v : d.drought) drought.push_back(v);
  out["drought"] = std::move(drought);
  if (d.pending) out["pending"] = *d.pending;
  out["goldWork"] = d.goldWork;
  if (d.pendingGolden) out["pendingGolden"] = *d.pendingGolden;
  return out;
}

// Collects the members whose keys are not listed. The input must be an object, because key()
// exists only for object iterators; both callers check that first.
Json extrasOf(const Json& in, std::initializer_list<const char*> known) {
  Json extras = Json::object();
  for (auto it = in.begin(); it != in.end(); ++it) {
    bool isKnown = false;
    for (const char* key : known) isKnown = isKnown || it.key() == key;
    if (!isKnown) extras[it.key()] = it.value();
  }
  return extras;
}

void appendExtras(Json& out, const Json& extras) {
  if (!extras.is_object()) return;
  // A key that is already written wins, so an extra cannot overwrite a known field.
  for (auto it = extras.begin(); it != extras.end(); ++it)
    if (!out.contains(it.key())) out[it.key()] = it.value();
}

// Reading, writing and text output share this table, so a field left out of it is neither loaded
// nor saved by them.
constexpr FieldSpec<MineState> kMineFields[] = {
    field<&MineState::autoCollectEnabled>("autoCollectEnabled"),
    field<&MineState::milestoneLevel>("milestoneLevel"),
    amountField<&MineState::runBruteOreEarned>("runBruteOreEarned"),
    field<&MineState::collapseLevel>("collapseLevel"),
    field<&MineState::totalCollapses>("totalCollapses"),
    listField<&MineState::collapseRewardsClaimed>("collapseRewardsClaimed"),
    field<&MineState::deepCoreMigrationVersion>("deepCoreMigrationVersion"),
    field<&MineState::crowLevel>("crowLevel"),
    field<&MineState::crowXp>("crowXp"),
    field<&MineState::crowDrainTarget>("crowDrainTarget"),
    field<&MineState::crowArmorLevel>("crowArmorLevel"),
    field<&MineState::crowArmorXp>("crowArmorXp"),
    field<&MineState::crowDamageLevel>("crowDamageLevel"),
    field<&MineState::crowDamageXp>("crowDamageXp"),
    field<&MineState::crowRegenLevel>("crowRegenLevel"),
    field<&MineState::crowRegenXp>("crowRegenXp"),
    field<&MineState::armorDrainRatePercent>("armorDrainRatePercent"),
    field<&MineState::goldOre>("goldOre"),
    field<&MineState::journeyVersion>("journeyVersion"),
    field<&MineState::highestArea>("highestArea"),
    field<&MineState::bossRespawnAt>("bossRespawnAt"),
    field<&MineState::currencyVersion>("currencyVersion"),
    field<&MineState::playerAutoEnabled>("playerAutoEnabled"),
    field<&MineState::crowTrainingLevel>("crowTrainingLevel"),
    field<&MineState::crowReqwibCount>("crowReqwibCount"),
    field<&MineState::crowReqwibLegacyCount>("crowReqwibLegacyCount"),
    field<&MineState::campaign>("campaign"),
    field<&MineState::expeditionCycle>("expeditionCycle"),
};

// A template so that a const cycle gives a const pointer and a mutable one a writable pointer. An
// unknown slot gives null; the cast gives that return the same type as the others, which auto
// needs.
template <class Cycle>
auto* refinementSlot(Cycle& cycle, std::string_view slot) {
  using Level = decltype(&cycle.refineBeak);
  if (slot == "beak") return &cycle.refineBeak;
  if (slot == "armor") return &cycle.refineArmor;
  if (slot == "aura") return &cycle.refineAura;
  return static_cast<Level>(nullptr);
}

}  // namespace

bool readValue(const Json& in, MineState& out) { return readRecord<MineState>(in, out, kMineFields); }
Json toJson(const MineState& value) { return writeRecord<MineState>(value, kMineFields); }
void writeJsonText(JsonTextWriter& w, const MineState& value) { writeRecordText<MineState>(w, value, kMineFields); }

bool readValue(const Json& in, MineCampaign& out) {
  // Reset first, so a failed read leaves defaults rather than old values.
  out = MineCampaign{};
  if (!in.is_object()) return false;
  // The loaded version stays as it was: the normaliser migrates from it.
  if (const Json* v = member(in, "version"); v && v->is_number() && std::isfinite(v->get<double>()))
    out.version = v->get<double>();
  else
    out.version = 0;
  out.areaDamage = areaMap<double>(member(in, "areaDamage"), [](int, const Json& v) { return savedAmount(&v); });
  // The limits match settleMineOreBreak, which uses this count as an index into four thresholds.
  out.areaMilestones = areaMap<double>(member(in, "areaMilestones"), [](int, const Json& v) { return savedCount(&v, 0, 4); });
  out.normalBreaks = savedCount(member(in, "normalBreaks"), 0, kLargestMineCount);
  out.chargeHits = savedCount(member(in, "chargeHits"), 0, 3);
  if (const Json* f = member(in, "freeTreasureClaimed"); f && f->is_boolean()) out.freeTreasureClaimed = f->get<bool>();
  out.oreDiscoveries = areaMap<MineOreDiscovery>(member(in, "oreDiscoveries"), readDiscovery);
  if (const Json* coffer = member(in, "coffer")) {
    // At most 5, because the sixth break pays the coffer and sets the count back to 0.
    out.cofferBreaks = savedCount(member(*coffer, "breaks"), 0, 5);
    out.cofferIncome = savedAmount(member(*coffer, "income"));
  }
  out.extras = extrasOf(in, {"version", "areaDamage", "areaMilestones", "normalBreaks", "chargeHits",
                             "freeTreasureClaimed", "oreDiscoveries", "coffer"});
  // Keys that could reach an object's prototype never come back.
  out.extras.erase("__proto__");
  return true;
}

Json toJson(const MineCampaign& value) {
  Json out = Json::object();
  out["version"] = value.version;
  out["areaDamage"] = areaObject(value.areaDamage, [](double v) { return Json(v); });
  out["areaMilestones"] = areaObject(value.areaMilestones, [](double v) { return Json(v); });
  out["normalBreaks"] = value.normalBreaks;
  out["chargeHits"] = value.chargeHits;
  out["freeTreasureClaimed"] = value.freeTreasureClaimed;
  out["oreDiscoveries"] = areaObject(value.oreDiscoveries, writeDiscovery);
  Json coffer = Json::object();
  coffer["breaks"] = value.cofferBreaks;
  coffer["income"] = value.cofferIncome;
  out["coffer"] = std::move(coffer);
  // Comes last, once the known keys are in place for appendExtras to respect.
  appendExtras(out, value.extras);
  return out;
}

bool readValue(const Json& in, MineExpeditionCycle& out) {
  out = MineExpeditionCycle{};
  if (!in.is_object()) return false;
  out.projects = savedCount(member(in, "projects"), 0, 3);
  out.rewardedGiants = savedCount(member(in, "rewardedGiants"), 0, kLargestMineCount);
  if (const Json* r = member(in, "refinements")) {
    // Past the forge's cap no forge wrote the level: none.
    auto refinement = [&](const char* slot) {
      const double level = savedCount(member(*r, slot), 0, kLargestMineCount);
      return level > EQUIPMENT_MAX_REFINEMENT_LEVEL ? 0 : level;
    };
    out.refineBeak = refinement("beak");
    out.refineArmor = refinement("armor");
    out.refineAura = refinement("aura");
  }
  // The version is listed although it is not read, which keeps an old one out of the extras;
  // toJson writes its own.
  out.extras = extrasOf(in, {"version", "projects", "rewardedGiants", "refinements"});
  out.extras.erase("__proto__");
  return true;
}

Json toJson(const MineExpeditionCycle& value) {
  Json out = Json::object();
  out["version"] = 1;
  out["projects"] = value.projects;
  out["rewardedGiants"] = value.rewardedGiants;
  Json refinements = Json::object();
  refinements["beak"] = value.refineBeak;
  refinements["armor"] = value.refineArmor;
  refinements["aura"] = value.refineAura;
  out["refinements"] = std::move(refinements);
  appendExtras(out, value.extras);
  return out;
}

// A missing, negative or NaN holding reads as 0, and a fraction is dropped.
double mineGoldOre(const MineState& mine) {
  const double v = mine.goldOre.value_or(0);
  return v > 0 ? std::floor(std::min(v, kLargestMineCount)) : 0;
}

// Takes the whole amount or nothing: a zero, fractional, infinite or unaffordable amount returns
// false and leaves the holding as it was.
bool spendMineGoldOre(MineState& mine, double amount) {
  if (!(amount > 0) || !std::isfinite(amount) || std::floor(amount) != amount) return false;
  const double held = mineGoldOre(mine);
  if (held < amount) return false;
  mine.goldOre = held - amount;
  return true;
}

void addMineGoldOre(MineState& mine, double amount) {
  if (!(amount > 0)) return;
  // The amount is rounded down by itself, so adding 2.9 adds 2, and fractions do not build up over
  // several calls.
  mine.goldOre = std::min(kLargestMineCount, mineGoldOre(mine) + std::floor(std::min(amount, kLargestMineCount)));
}

// Gives 0 for a missing cycle or an unknown slot as well, so the result alone does not tell these
// from an unrefined slot.
double mineRefinementLevel(const MineState& mine, std::string_view slot) {
  if (!mine.expeditionCycle) return 0;
  const double* level = refinementSlot(*mine.expeditionCycle, slot);
  return level ? *level : 0;
}

// Does not create a cycle; without one it returns false and stores nothing. Levels outside the
// range are clamped: -2 becomes 0 and infinity becomes the maximum.
bool setMineRefinementLevel(MineState& mine, std::string_view slot, double level) {
  if (!mine.expeditionCycle) return false;
  double* stored = refinementSlot(*mine.expeditionCycle, slot);
  if (!stored || std::isnan(level)) return false;
  *stored = std::clamp(std::floor(std::min(level, kLargestMineCount)), 0.0, EQUIPMENT_MAX_REFINEMENT_LEVEL);
  return true;
}

}  // namespace qwib
