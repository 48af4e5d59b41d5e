/*
 * Runs fishing from the check that a cast may start to the rewards of a finished reel. catchFish
 * is the centre: it rolls a species from a pool built out of the equipped tackle and the current
 * map, lands it with a shiny roll, a mass and a weight record, then pays moneta, seeds and XP and
 * saves. State is not kept here but reached through the host's keys, and each random draw goes
 * through rollUnit, so the order of the steps also fixes the order of the draws. The remaining
 * methods answer timing questions or remove equipment that evolution no longer allows.
 */
#include "game/fishing/fishing_manager.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/base/numbers.h"
#include "game/data/fish_ids.h"
#include "game/expedition/floor_plans.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// The night map has no floor lookup of its own below; it fishes as this floor.
constexpr double kNightFishingFloor = 10;
constexpr double kDoubleCatchChance = 0.1;
constexpr double kNetMasteryChance = 0.1;
constexpr double kAmberChance = 0.2;
constexpr double kAmberSeedFactor = 100;
constexpr double kOceanBountySeedsPerKg = 100;
constexpr double kLegendLureShinyFactor = 1.5;
constexpr double kMasterLureMassFactor = 1.25;
constexpr double kAbyssalLightMassFactor = 1.5;
constexpr double kXpTomeFactor = 1.5;
constexpr double kMonetaFloatRise = 48;
constexpr double kLevelFloatRise = 110;
// Bounds the level-up loop, so one huge grant cannot keep it running without end.
constexpr int kMaxLevelUpsPerGrant = 100000;
constexpr const char* kFishingSimpleRod = "rod_simple";
constexpr const char* kFishAmberColor = "#f59e0b";

bool ownsId(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Only the two type-boosting effects have a target here. For any other bait catchFish gets no
// value, and so never unequips it for lacking an eligible fish.
std::optional<std::string_view> baitTargetTypeOf(const FishingTackleRow* bait) {
  if (!bait || bait->kind != TackleKind::consumable) return std::nullopt;
  if (bait->effectType != "type_boost" && bait->effectType != "shiny_type_boost") return std::nullopt;
  return bait->targetType;
}

LureObjective lureObjectiveOf(const FishingTackleRow* lure) {
  if (!lure) return LureObjective::None;
  if (lure->effectType == "progression_objective") return LureObjective::Progression;
  if (lure->effectType == "collection_objective") return LureObjective::Collection;
  if (lure->effectType == "aquarium_objective") return LureObjective::Aquarium;
  return LureObjective::None;
}

std::string plusAmount(FishingHost& host, double amount, std::string_view label) {
  return "+" + host.formatNumber(amount) + " " + std::string(label);
}

}  // namespace

const FishRollSpecies* FishingCatalogueView::findSpecies(std::string_view id) const {
  for (const FishRollSpecies& s : species)
    if (s.id == id) return &s;
  return nullptr;
}

const FishingRodRow* FishingCatalogueView::findRod(std::string_view id) const {
  for (const FishingRodRow& r : rods)
    if (r.id == id) return &r;
  return nullptr;
}

// Falls back from the id to the simple rod and then to the first row. The catalogue must hold at
// least one rod, as front() on an empty span is undefined.
const FishingRodRow& FishingCatalogueView::rod(std::string_view id) const {
  const FishingRodRow* r = findRod(id);
  if (!r) r = findRod(kFishingSimpleRod);
  return r ? *r : rods.front();
}

const FishingTackleRow* FishingCatalogueView::findTackle(std::string_view id) const {
  for (const FishingTackleRow& t : tackle)
    if (t.id == id) return &t;
  return nullptr;
}

// The host is held by reference and the catalogue's rows by span, so both the host and the row
// storage must outlive the manager.
FishingManager::FishingManager(FishingHost& host, FishingCatalogueView catalogue)
    : host_(host), catalogue_(std::move(catalogue)) {}

// Asks the host anew on each call, because the keys it hands out are valid only for the call.
FishingState& FishingManager::fishing() { return host_.keys().fishing; }

double FishingManager::rollUnit() { return host_.random(); }

bool FishingManager::isBridgeMap(int mapId) const { return mapHasRole(mapId, "bridge"); }

// Returns 0 where there is no floor; canFish and rollSetup both read 0 as no expedition fishing
// here.
int FishingManager::getCurrentExpeditionFloorForFishing() {
  const int map = host_.currentMap();
  if (map == map_id::kEdenNight) return static_cast<int>(kNightFishingFloor);
  if (!isExpeditionFloorMap(map)) return 0;
  return getFloorForMap(map, 0);
}

bool FishingManager::floorHasCatchableSpecies(int floor, int rodTier) {
  for (const FishRollSpecies& s : catalogue_.species)
    if (s.expeditionFloor == floor && s.expeditionCatchChance > 0 && rodTier >= s.expeditionRodTier) return true;
  return false;
}

// The bridge needs no floor check. A run map must also have a species with a positive catch chance
// that the equipped rod's tier can reach, so a cast is refused rather than rolled on an empty
// pool.
bool FishingManager::canFish(bool isFishing, double cooldown) {
  const int map = host_.currentMap();
  const bool bridge = isBridgeMap(map);
  const bool run = isExpeditionRunMap(map);
  if (!bridge && !run) return false;
  if (isFishing || cooldown > 0 || host_.isTransitioning()) return false;
  if (!bridge) {
    const int floor = getCurrentExpeditionFloorForFishing();
    if (floor <= 0 || !floorHasCatchableSpecies(floor, equippedRod().tier)) return false;
  }
  return true;
}

const FishingRodRow& FishingManager::equippedRod() { return catalogue_.rod(fishing().equippedRodId); }

// A smaller speedBonus is the faster rod. All owned rods count, not just the equipped one, so
// equipping a slower rod does not slow reeling or the cooldown; owned ids without a row are
// skipped.
const FishingRodRow& FishingManager::fastestOwnedRod() {
  const FishingRodRow* best = nullptr;
  for (const std::string& id : fishing().ownedRods) {
    const FishingRodRow* r = catalogue_.findRod(id);
    if (r && (!best || r->speedBonus < best->speedBonus)) best = r;
  }
  return best ? *best : catalogue_.rod(kFishingSimpleRod);
}

int FishingManager::highestOwnedRodTier() {
  int tier = 0;
  for (const std::string& id : fishing().ownedRods)
    if (const FishingRodRow* r = catalogue_.findRod(id)) tier = std::max(tier, r->tier);
  return tier;
}

double FishingManager::getReelingDuration() {
  const double speed = finiteOr(fastestOwnedRod().speedBonus, 1);
  const double factor = catalogue_.rodReelFactor ? catalogue_.rodReelFactor(speed) : 1;
  return computeReelingDuration(factor, host_.hasSunflowerUpgrade("d_fast_reeling"),
                                host_.fishMultiplier("reel_speed_mult"));
}

double FishingManager::getFishingCooldownDuration() {
  FishingState& f = fishing();
  // Speeds multiply: a bait of 1.2 with the d_fast_reeling node gives 1.2 × 1.33 = 1.596 before
  // the rod and level are applied.
  double speed = 1;
  auto speedOf = [&](std::optional<std::string_view> id) {
    const FishingTackleRow* t = id ? catalogue_.findTackle(*id) : nullptr;
    // A value that is zero, negative or not finite is ignored, since one such factor would spoil
    // the whole product.
    if (t && (t->effectType == "speed" || t->effectType == "reel_speed_mult") && std::isfinite(t->value) &&
        t->value > 0)
      speed *= t->value;
  };
  if (f.equippedBaitId) speedOf(*f.equippedBaitId);
  const std::string lure = getUsableLureId(f.equippedLureId);
  if (!lure.empty()) speedOf(lure);
  if (f.equippedHookId) speedOf(*f.equippedHookId);
  const double reel = host_.fishMultiplier("reel_speed_mult");
  // The fish buff gets the same guard as the tackle values and counts as 1 when it is not a
  // positive finite number.
  speed *= std::isfinite(reel) && reel > 0 ? reel : 1;
  if (host_.hasSunflowerUpgrade("d_fast_reeling")) speed *= 1.33;
  if (host_.hasSunflowerUpgrade("d_fish_frenzy")) speed *= 1.25;
  const double speedBonus = finiteOr(fastestOwnedRod().speedBonus, 1);
  const double rodCooldown = catalogue_.rodCooldownSeconds ? catalogue_.rodCooldownSeconds(speedBonus) : 3;
  return computeFishingCooldown(rodCooldown, speed, f.level);
}

AutoFishingGate FishingManager::getAutoFishingGate() {
  return qwib::getAutoFishingGate(host_.keys().manualFishingCatches.value_or(0));
}

// --- tackle ---

bool FishingManager::isLureUsable(const FishingTackleRow& lure) {
  // The catalogue's rule (tackle_rules' getUsableLureId): a lure with no unmet requirement.
  if (lure.kind != TackleKind::lure) return false;
  if (lure.aquariumRequired && !host_.isAquariumUnlocked()) return false;
  // A requirement equal to the current evolution count is met.
  return lure.evolutionRequired <= host_.evolutionCount();
}

// Gives an empty id for an unknown or unusable lure, which callers treat as no lure, so a locked
// lure left equipped has no effect.
std::string FishingManager::getUsableLureId(std::string_view lureId) {
  const FishingTackleRow* lure = catalogue_.findTackle(lureId);
  return lure && isLureUsable(*lure) ? std::string(lureId) : std::string();
}

// Returns true only when it has taken a lure off, and only then asks for a save.
bool FishingManager::clearLockedEquippedLure() {
  FishingState& f = fishing();
  if (f.equippedLureId.empty() || !getUsableLureId(f.equippedLureId).empty()) return false;
  f.equippedLureId.clear();
  host_.requestSave();
  return true;
}

// Takes one charge. A count of 3 becomes 2, and 2.7 is floored first and becomes 1; a count of 1,
// or one that is not a finite number, removes the entry.
void FishingManager::consumeBaitCharge(std::string_view baitId) {
  FishingState& f = fishing();
  if (!f.baitInventory.is_array()) f.baitInventory = Json::array();
  Json& inventory = f.baitInventory;
  auto it = std::find_if(inventory.begin(), inventory.end(),
                         [&](const Json& e) { return e.is_object() && e.contains("baitId") && e["baitId"] == baitId; });
  bool empty = true;
  if (it != inventory.end()) {
    const Json& count = (*it)["count"];
    if (count.is_number() && std::isfinite(count.get<double>())) {
      const double left = std::floor(count.get<double>()) - 1;
      if (left > 0) {
        (*it)["count"] = left;
        empty = false;
      }
    }
    if (empty) inventory.erase(it);
  }
  // Also reached when the bait had no entry at all. Only the bait that was spent is unequipped, so
  // using up another bait leaves the equipped one alone.
  if (empty && f.equippedBaitId && *f.equippedBaitId == baitId) f.equippedBaitId.reset();
}

// Picks the lowest tier among priced rods not yet owned; on equal tiers the earlier row wins. Free
// rods are passed over because they need no fish. Null means there is nothing left to buy.
const FishingRodRow* FishingManager::getNextRodUnlockTarget() {
  const FishingRodRow* best = nullptr;
  for (const FishingRodRow& r : catalogue_.rods) {
    if (r.cost.empty() || ownsId(fishing().ownedRods, r.id)) continue;
    if (!best || r.tier < best->tier) best = &r;
  }
  return best;
}

// Lists the species still short for the next rod, then those the upgrades need, each once. With 3
// of 5 held a species is listed; at 5 it drops out. rollSetup hands the list to the pool for the
// progression lure.
std::vector<std::string> FishingManager::progressionFishIds() {
  std::vector<std::string> ids;
  if (const FishingRodRow* next = getNextRodUnlockTarget())
    for (const FishPriceEntry& price : next->cost)
      if (host_.fishSpeciesCount(price.fishId) < price.count && !ownsId(ids, price.fishId))
        ids.emplace_back(price.fishId);
  for (std::string& id : host_.upgradeRequiredFishIds())
    if (!ownsId(ids, id)) ids.push_back(std::move(id));
  return ids;
}

// --- the roll ---

FishRollSetup FishingManager::rollSetup(const FishRollOptions& o, bool& expedition) {
  FishingState& f = fishing();
  // Must run before the equipped lure is read below. It may change the state and request a save,
  // so even a caller that only wants the pool can cause a write.
  if (!o.lureId) clearLockedEquippedLure();
  const int floor = o.floorOverride > 0 ? o.floorOverride : getCurrentExpeditionFloorForFishing();
  // On the bridge the expedition pool is used only when the options force it, and never without a
  // floor.
  expedition = o.allowExpedition && floor > 0 && (o.forceExpedition || !isBridgeMap(host_.currentMap()));

  FishRollSetup setup;
  setup.species = catalogue_.species;
  setup.expedition = expedition;
  setup.floor = floor;
  setup.rodTier = catalogue_.rod(o.rodId.value_or(f.equippedRodId)).tier;
  setup.minRarity = o.minRarity;

  // An id given in the options wins over the equipped bait, even an empty one, which means rolling
  // without bait. Hook and lure follow the same rule.
  setup.baitId = o.baitId.value_or(f.equippedBaitId.value_or(""));
  const FishingTackleRow* bait = setup.baitId.empty() ? nullptr : catalogue_.findTackle(setup.baitId);
  if (auto target = baitTargetTypeOf(bait)) setup.baitTargetType = std::string(*target);

  setup.hookId = o.hookId.value_or(f.equippedHookId.value_or(""));
  const FishingTackleRow* hook = setup.hookId.empty() ? nullptr : catalogue_.findTackle(setup.hookId);
  if (hook && catalogue_.hookRarityMultiplier) {
    // The lambda keeps its own copies of the id and the function, so it still works after this
    // method has returned.
    const std::string hookId = setup.hookId;
    auto multiplier = catalogue_.hookRarityMultiplier;
    setup.hookMultiplier = [hookId, multiplier](int rarity) { return multiplier(hookId, rarity); };
  }

  setup.lureId = getUsableLureId(o.lureId.value_or(f.equippedLureId));
  const FishingTackleRow* lure = setup.lureId.empty() ? nullptr : catalogue_.findTackle(setup.lureId);
  setup.lure = lureObjectiveOf(lure);
  setup.progressionFishIds = progressionFishIds();
  // These two callbacks capture the manager, so the setup must not be used after the manager is
  // gone.
  setup.isDiscovered = [this](std::string_view id) { return host_.isFishDiscovered(id); };
  setup.isHoused = [this](std::string_view id) { return host_.isHousedInAquarium(id); };
  setup.rodChanceNode = host_.hasSunflowerUpgrade("d_rod_chance");
  setup.deepDiveNode = host_.hasSunflowerUpgrade("d_deep_dive");
  setup.fishingLuckBonus = host_.fishMarketContractBonus("fishing_luck_mult");
  // Each of the three items can add its own boost, so a bait and a hook naming specific fish both
  // reach the pool.
  for (const FishingTackleRow* item : {bait, hook, lure}) {
    if (!item || item->effectType != "specific_fish") continue;
    SpecificFishBoost boost{std::string(item->id), item->value, {}};
    for (std::string_view id : item->targetFish) boost.targets.emplace_back(id);
    setup.specificFish.push_back(std::move(boost));
  }
  return setup;
}

// Builds its pool in the same way as rollFish, so for equal options and state both see the same
// odds, but it draws nothing and spends no bait.
FishingRollPool FishingManager::getFishingRollPool(const FishRollOptions& options) {
  bool expedition = false;
  return buildFishingRollPool(rollSetup(options, expedition));
}

FishRollResult FishingManager::rollFish(const FishRollOptions& options) {
  bool expedition = false;
  const FishRollSetup setup = rollSetup(options, expedition);
  const FishingRollPool pool = buildFishingRollPool(setup);
  FishRollResult result;
  result.baitApplied = pool.baitApplied;
  result.baitId = setup.baitId;
  // One number is drawn even if the pool turns out to be empty. In that case the result has no
  // fish and the bait is not charged.
  const FishRollEntry* caught = pickFromRollPool(pool, rollUnit());
  if (!caught) return result;
  result.fish = caught->fish;
  // The bait is charged only when it affected the pool, so one without an eligible target costs
  // nothing.
  if (options.consumeBait && pool.baitApplied && !setup.baitId.empty()) consumeBaitCharge(setup.baitId);
  return result;
}

// Rolls for a given floor from any map, with the equipped tackle but without spending bait. A
// floor of 0 or less is no override and falls back to the current map's floor.
FishRollResult FishingManager::rollFishForExpeditionFloor(int floor, std::optional<int> minRarity) {
  FishRollOptions o;
  o.consumeBait = false;
  o.floorOverride = floor;
  o.forceExpedition = true;
  o.minRarity = minRarity;
  return rollFish(o);
}

// --- shiny ---

double FishingManager::getFleetShinyChanceMultiplier() {
  double factor = 1;
  const std::string lure = getUsableLureId(fishing().equippedLureId);
  const FishingTackleRow* row = lure.empty() ? nullptr : catalogue_.findTackle(lure);
  if (row && row->effectType == "shiny_chance_mult") factor *= kLegendLureShinyFactor;
  // Each tier of the best owned rod adds 10%: tier 5 gives 1.5, and together with the lure's 1.5
  // the result is 2.25.
  if (host_.hasSunflowerUpgrade("d_shiny_scale")) factor *= 1 + 0.1 * highestOwnedRodTier();
  return factor;
}

double FishingManager::getShinyChance(const FishRollSpecies& fish, std::string_view baitId) {
  FishingKeys k = host_.keys();
  // The bait counts only for fish of its own type and can neither lower the chance nor more than
  // triple it: a value of 0.5 acts as 1, a value of 5 as 3.
  double baitFactor = 1;
  const FishingTackleRow* bait = baitId.empty() ? nullptr : catalogue_.findTackle(baitId);
  if (bait && bait->shiny && bait->targetType && *bait->targetType == fish.type)
    baitFactor = clampNumber(finiteOr(bait->value, 1), 1, 3);
  const double multiplier = host_.aquariumShinyChanceMultiplier() * host_.communityShinyChanceMultiplier() *
                            baitFactor * getShinyPityMultiplier(k.shinyPityCatches.value_or(0)) *
                            getFleetShinyChanceMultiplier();
  // Depends on the time of the player's last shiny, so the chance has to be computed before
  // landOne stamps a new one.
  const double moonlit =
      getMoonlitShinyMultiplier(host_.seagullMigrationCount(), k.lastPlayerShinyFishCaughtAt, host_.nowMs());
  return computeShinyChance(getShinyBaseChance(fish.rarity), multiplier, moonlit,
                            host_.fishMarketContractBonus("shiny_chance_mult"));
}

bool FishingManager::rollShiny(const FishRollSpecies& fish, std::string_view baitId) {
  const double chance = getShinyChance(fish, baitId);
  // The comparison is strict, so a chance of 0 never succeeds even on a draw of 0.
  return rollUnit() < chance;
}

// --- mass and records ---

FishMassRange FishingManager::getDefaultWeightRange(const FishRollSpecies& fish) const {
  return catalogue_.massRange ? catalogue_.massRange(fish) : FishMassRange{0.1, 2};
}

double FishingManager::generateFishWeight(const FishRollSpecies& fish, bool shiny, double rodTier,
                                          const RandomSource& random) {
  // The modifiers scale the range before the draw, and the lure and the node multiply: 1.25 × 1.5
  // = 1.875.
  FishMassModifiers m;
  m.rodTier = rodTier;
  m.maxRodTier = catalogue_.maxRodTier;
  m.shiny = shiny;
  const std::string lure = getUsableLureId(fishing().equippedLureId);
  const FishingTackleRow* row = lure.empty() ? nullptr : catalogue_.findTackle(lure);
  if (row && row->effectType == "trophy_weight_mult") m.rangeFactor *= kMasterLureMassFactor;
  if (host_.hasSunflowerUpgrade("d_abyssal_light")) m.rangeFactor *= kAbyssalLightMassFactor;
  return rollFishMass(scaleFishMassRange(getDefaultWeightRange(fish), m), shiny, random);
}

// Returns true only for a new best. Normal and shiny specimens share the record of their base id,
// and equalling the old weight is not a record.
bool FishingManager::recordFishWeight(std::string_view fishId, double weightKg) {
  if (!std::isfinite(weightKg) || weightKg <= 0) return false;
  FishingKeys k = host_.keys();
  if (!k.fishWeightRecords || !k.fishWeightRecords->is_array()) k.fishWeightRecords = Json::array();
  const std::string id(getBaseFishId(fishId));
  Json& records = *k.fishWeightRecords;
  for (Json& r : records) {
    if (!r.is_object() || r.value("fishId", "") != id) continue;
    const Json& kg = r["weightKg"];
    if (kg.is_number() && weightKg <= kg.get<double>()) return false;
    r["weightKg"] = weightKg;
    r["caughtAt"] = host_.nowMs();
    // The aquarium's modifiers depend on the records, so their cache is cleared after each change
    // and left alone when nothing was written.
    host_.clearAquariumModifierCache();
    return true;
  }
  records.push_back(Json{{"fishId", id}, {"weightKg", weightKg}, {"caughtAt", host_.nowMs()}});
  host_.clearAquariumModifierCache();
  return true;
}

std::vector<FishWeightRecord> FishingManager::getAllWeightRecords() {
  std::vector<FishWeightRecord> out;
  FishingKeys k = host_.keys();
  if (!k.fishWeightRecords || !k.fishWeightRecords->is_array()) return out;
  for (const Json& r : *k.fishWeightRecords) {
    if (!r.is_object() || !r.contains("fishId") || !r["fishId"].is_string() || !r.contains("weightKg") ||
        !r["weightKg"].is_number())
      continue;
    const Json at = r.value("caughtAt", Json(0));
    out.push_back({r["fishId"].get<std::string>(), r["weightKg"].get<double>(), at.is_number() ? at.get<double>() : 0});
  }
  // The sort is stable, so equal weights keep their stored order.
  std::stable_sort(out.begin(), out.end(),
                   [](const FishWeightRecord& a, const FishWeightRecord& b) { return a.weightKg > b.weightKg; });
  return out;
}

// Because the list is sorted heaviest first, the first match is the best even if a species were
// stored twice.
std::optional<double> FishingManager::getPersonalBestWeight(std::string_view fishId) {
  const std::string_view id = getBaseFishId(fishId);
  for (const FishWeightRecord& r : getAllWeightRecords())
    if (r.fishId == id) return r.weightKg;
  return std::nullopt;
}

double FishingManager::getTotalBestWeight() {
  double total = 0;
  for (const FishWeightRecord& r : getAllWeightRecords()) total += r.weightKg;
  return total;
}

// --- rewards ---

const FishingRodRow& FishingManager::getFishingMonetaRewardForRod() {
  const FishingRodRow* best = nullptr;
  for (const std::string& id : fishing().ownedRods) {
    const FishingRodRow* r = catalogue_.findRod(id);
    if (r && (!best || r->monetaPerCatch > best->monetaPerCatch)) best = r;
  }
  return best ? *best : catalogue_.rod(kFishingSimpleRod);
}

double FishingManager::getFishingMonetaMultiplier() {
  // A flock bonus of 0.5 means 1.5 times the moneta. The three nodes below multiply as well, to
  // 1.5 × 2 × 2 = 6 with all of them owned.
  double m = finiteOr(host_.fishMultiplier("xp_mult"), 1) * (1 + finiteOr(host_.communityFlockMonetaBonus(), 0));
  if (host_.hasSunflowerUpgrade("d_treasure_map")) m *= 1.5;
  if (host_.hasSunflowerUpgrade("d_treasure_appraisal")) m *= 2;
  if (host_.hasSunflowerUpgrade("d_treasure_seeker")) m *= 2;
  return m;
}

double FishingManager::getFishingMonetaReward(int count, std::string_view source) {
  if (count <= 0) return 0;
  double m = getFishingMonetaMultiplier();
  const bool seagull = source == "seagull";
  if (seagull) m *= 0.25;
  // The rod's value is floored before the multiplier: 3.7 with a multiplier of 6 pays 3 × 6 = 18
  // per catch, so 36 for two.
  const double perCatch = std::floor(std::max(1.0, finiteOr(getFishingMonetaRewardForRod().monetaPerCatch, 1))) * m;
  // The fleet keeps the fraction between its catches.
  if (seagull) return perCatch * count;
  // Rounding happens per catch and each catch pays at least 1, so a small multiplier cannot make a
  // player's catch worthless.
  return std::max(1.0, js::mathRound(perCatch)) * count;
}

void FishingManager::grantMoneta(double amount) {
  if (!std::isfinite(amount) || amount <= 0) return;
  const double balance = host_.addMoneta(amount);
  FishingState& f = fishing();
  // The peak follows the balance after the gain and only ever rises here.
  if (compareAmounts(balance, readAmount(f.monetaWealthPeak)) > 0) f.monetaWealthPeak = toStoredAmount(balance);
  host_.reportCurrencyGain("moneta", amount);
}

double FishingManager::grantFishingMoneta(int count, std::string_view source) {
  double reward = getFishingMonetaReward(count, source);
  if (source == "seagull") {
    FishingState& f = fishing();
    // A stored 0.5 plus a reward of 0.75 pays 1 and keeps 0.25. The tiny 1e-9 lets a sum just
    // under a whole number count as whole, and the clamp then turns the slightly negative rest
    // into 0.
    const double total = finiteOr(f.seagullMonetaRemainder.value_or(0), 0) + reward;
    reward = std::floor(total + 1e-9);
    f.seagullMonetaRemainder = clampNumber(total - reward, 0, 0.999999);
  }
  // Comes after the remainder is stored, so a catch too small to pay out still counts towards the
  // next.
  if (reward <= 0) return 0;
  grantMoneta(reward);
  host_.showRewardText(plusAmount(host_, reward, host_.translate("currencies.monetariaMoneta")), host_.playerX(),
                       host_.playerY() - kMonetaFloatRise, "#d9fff2", "fishing-reward:moneta");
  host_.updateCurrencyHUD();
  host_.animateMonetaCoin(reward);
  return reward;
}

void FishingManager::addFishingXP(double amount) {
  if (!std::isfinite(amount) || amount <= 0) return;
  FishingState& f = fishing();
  f.xp += amount;
  const double startLevel = f.level;
  for (int i = 0; i < kMaxLevelUpsPerGrant; ++i) {
    // Each level takes its own requirement from the XP. With the fallback of 100, a level 1 player
    // with 250 XP ends at level 3 with 50 left.
    const double need = catalogue_.levelXpRequirement ? catalogue_.levelXpRequirement(f.level) : 100;
    // The negated test also stops on NaN, and a requirement of 0 would otherwise raise the level
    // on every pass.
    if (!(need > 0) || f.xp < need) break;
    f.xp -= need;
    f.level += 1;
  }
  // Several levels gained at once show one pair of texts with the final level.
  if (f.level == startLevel) return;
  const double x = host_.playerX(), y = host_.playerY() - kLevelFloatRise;
  host_.showFloatText(host_.translate("fishing.levelUp"), x, y, "#5dade2");
  host_.showFloatText(host_.translate("fishing.levelValue", host_.formatNumber(f.level)), x, y + 18, "#5dade2");
  host_.onFishingLevelChanged();
}

double FishingManager::tryGrantAmberCurrent(const std::vector<std::string>& inventoryIds) {
  // Checked before the draw, so players without the node use up no random number.
  if (!host_.hasSunflowerUpgrade("d_amber_alchemy") || inventoryIds.empty()) return 0;
  if (rollUnit() >= kAmberChance) return 0;
  double value = 0;
  for (const std::string& id : inventoryIds) value += atLeastZero(host_.fishSaleValue(id));
  // Fish with a total sale value of 3 give 300 seeds. The net's copies are in the list too and
  // raise the payout.
  const double seeds = kAmberSeedFactor * value;
  if (!(seeds > 0) || !std::isfinite(seeds)) return 0;
  host_.addSunflowerSeeds(seeds);
  host_.reportCurrencyGain("seeds", seeds);
  host_.reportCurrencyGain("amberSeeds", seeds);
  host_.showFloatText(plusAmount(host_, seeds, host_.translate("currencies.sunflowerSeeds")), host_.playerX(),
                      host_.playerY() - kMonetaFloatRise - 20, kFishAmberColor);
  return seeds;
}

// --- one reel ---

void FishingManager::landOne(const FishRollSpecies& fish, std::string_view baitId, std::string_view source,
                             double rodTier, FishCatchResult& result) {
  // Handles one rolled fish. The shiny roll comes before the pity count and stamps change, since
  // its chance reads both. One entry goes into each of inventoryIds, weights and records, and
  // catchFish relies on these lists sharing their indexes.
  FishingKeys k = host_.keys();
  const bool shiny = rollShiny(fish, baitId);
  // A shiny restarts the pity count at 0; any other fish adds one, whether it was caught by hand
  // or automatically.
  k.shinyPityCatches = shiny ? 0 : k.shinyPityCatches.value_or(0) + 1;
  const double now = host_.nowMs();
  if (shiny) {
    const std::string shinyId = toShinyFishId(fish.id);
    k.lastShinyFishCaughtAt = now;
    k.lastShinyFishCaughtId = shinyId;
    k.lastPlayerShinyFishCaughtAt = now;
    k.lastPlayerShinyFishCaughtId = shinyId;
  }
  result.inventoryIds.push_back(host_.addFishToInventory(fish.id, shiny, now, source));
  const double weight = generateFishWeight(fish, shiny, rodTier, [this] { return rollUnit(); });
  result.weights.push_back(weight);
  result.records.push_back(recordFishWeight(fish.id, weight));
}

FishCatchResult FishingManager::catchFish(bool autoFishing) {
  FishCatchResult result;
  FishingState& f = fishing();
  const FishingRodRow& rod = equippedRod();
  // An equipped bait without stock comes off before the roll, so it cannot shape the pool.
  if (f.equippedBaitId) {
    bool stocked = false;
    if (f.baitInventory.is_array())
      for (const Json& e : f.baitInventory)
        if (e.is_object() && e.value("baitId", "") == *f.equippedBaitId && e.value("count", 0.0) > 0) stocked = true;
    if (!stocked) f.equippedBaitId.reset();
  }

  FishRollOptions options;
  // Fixes the rod for both rolls of this reel.
  options.rodId = std::string(rod.id);
  const FishRollResult first = rollFish(options);
  // With nothing caught there is no reward, no counter change and no save; the result keeps its
  // empty lists.
  if (!first.fish) {
    host_.updateCurrencyHUD();
    return result;
  }
  const std::string_view source = autoFishing ? "auto" : "manual";
  const FishingTackleRow* bait = first.baitId.empty() ? nullptr : catalogue_.findTackle(first.baitId);
  // A type bait that found no eligible fish is taken off and the player is told, instead of
  // staying on without effect.
  if (baitTargetTypeOf(bait) && !first.baitApplied) {
    fishing().equippedBaitId.reset();
    host_.showFloatText(host_.translate("fishing.baitUnequippedNoEligible"), host_.playerX(), host_.playerY() - 30,
                        kFishAmberColor);
  }
  // The bait id comes from the roll result, not the state, because spending the last charge has
  // already unequipped it.
  std::vector<const FishRollSpecies*> landed{first.fish};
  landOne(*first.fish, first.baitId, source, rod.tier, result);

  if (host_.hasSunflowerUpgrade("d_double_catch") && rollUnit() < kDoubleCatchChance) {
    FishRollOptions again = options;
    again.baitId = first.baitId;
    // The second roll keeps the bait's effect but is not charged for it, so a double catch costs
    // one bait.
    again.consumeBait = false;
    const FishRollResult second = rollFish(again);
    if (second.fish) {
      landed.push_back(second.fish);
      landOne(*second.fish, first.baitId, source, rod.tier, result);
    }
  }
  // Summed before the net adds its copies, so the ocean bounty pays only for rolled fish.
  double rolledMass = 0;
  for (double w : result.weights) rolledMass += w;
  // The net brings a copy of each fish up with it (same specimen kind, no record of its own).
  if (autoFishing && host_.hasSunflowerUpgrade("d_net_mastery") && rollUnit() < kNetMasteryChance) {
    // The size is taken before the loop because landed grows inside it. A double catch with the
    // net ends at 4 fish, not more.
    const size_t rolled = landed.size();
    for (size_t i = 0; i < rolled; ++i) {
      // A copy takes its shiny flag from the original's inventory id, so it needs no draw and
      // leaves the pity count and stamps untouched.
      const bool shiny = isShinyFishId(result.inventoryIds[i]);
      result.inventoryIds.push_back(host_.addFishToInventory(landed[i]->id, shiny, host_.nowMs(), source));
      result.weights.push_back(result.weights[i]);
      result.records.push_back(false);
      landed.push_back(landed[i]);
    }
  }
  // From here on copies count as full catches for moneta, totals, nest, community goal and XP.
  result.count = static_cast<int>(landed.size());

  if (host_.hasSunflowerUpgrade("d_ocean_bounty")) {
    // A rolled mass of 2.5 + 1.25 kg gives 375 seeds.
    const double seeds = std::floor(kOceanBountySeedsPerKg * rolledMass);
    if (seeds > 0) {
      host_.addSunflowerSeeds(seeds);
      host_.reportCurrencyGain("seeds", seeds);
    }
  }
  result.moneta = grantFishingMoneta(result.count, source);
  tryGrantAmberCurrent(result.inventoryIds);

  FishingKeys k = host_.keys();
  k.totalFishCaught = atLeastZero(k.totalFishCaught) + result.count;
  for (size_t i = 0; i < landed.size(); ++i)
    host_.recordNestBreedingCatch(landed[i]->id, isShinyFishId(result.inventoryIds[i]));
  if (!autoFishing) {
    const double before = k.manualFishingCatches.value_or(0);
    // Manual reels add one each, however many fish they land, up to the count that opens
    // auto-fishing. Once that is reached nothing changes, and the button update and save request
    // are skipped.
    const double after = std::min<double>(kAutoFishingManualCatches, floorAtLeastZero(before) + 1);
    if (after != before) {
      k.manualFishingCatches = after;
      host_.updateAutoFishingButton();
      host_.requestSave();
    }
  }
  for (int i = 0; i < result.count; ++i) host_.recordCommunityGoalProgress("fishCaught", 1);
  host_.reportCurrencyGain("fishcaught", result.count);
  host_.checkAchievements("fish-catch");

  const bool tome = host_.hasSunflowerUpgrade("d_xp_tome");
  for (const FishRollSpecies* fish : landed) {
    const double base = catalogue_.xpPerFish ? catalogue_.xpPerFish(fish->rarity) : 5;
    // Floored for each fish: with the fallback of 5 and the tome, two fish give 7 + 7 = 14, not
    // 15.
    result.xp += std::floor(base * (tome ? kXpTomeFactor : 1));
  }
  addFishingXP(result.xp);
  if (result.xp > 0)
    host_.showRewardText(plusAmount(host_, result.xp, host_.translate("fishing.xpReward")), host_.playerX(),
                         host_.playerY() - kMonetaFloatRise - 20, "#5dade2", "fishing-reward:xp");
  // Saves after the XP, so one save holds the whole reel.
  host_.save();
  host_.refreshFishingUi();
  return result;
}

// Removes owned rods that need more evolutions than the player has; ids without a catalogue row
// stay. It saves and returns true only if a rod was removed.
bool FishingManager::validateOwnedRods() {
  FishingState& f = fishing();
  const double evolution = host_.evolutionCount();
  const size_t before = f.ownedRods.size();
  std::erase_if(f.ownedRods, [&](const std::string& id) {
    const FishingRodRow* r = catalogue_.findRod(id);
    return r && r->evolutionRequired > evolution;
  });
  if (f.ownedRods.size() == before) return false;
  // Runs after the removal, so a rod just taken away cannot stay equipped.
  if (!ownsId(f.ownedRods, f.equippedRodId)) f.equippedRodId = kFishingSimpleRod;
  host_.save();
  return true;
}

void FishingManager::validateEquipment() {
  FishingState& f = fishing();
  const double evolution = host_.evolutionCount();
  // Unknown ids count as allowed, and the basic lure is exempt whatever its row asks for.
  auto above = [&](const std::string& id) {
    const FishingTackleRow* t = catalogue_.findTackle(id);
    return t && t->evolutionRequired > evolution && id != "lure_basic";
  };
  std::erase_if(f.unlockedLures, above);
  std::erase_if(f.unlockedHooks, above);
  // The lists are filtered first, so these checks also catch equipment that has just been removed.
  // A bait above the limit is only unequipped; its stock stays.
  if (!f.equippedLureId.empty() && !ownsId(f.unlockedLures, f.equippedLureId)) f.equippedLureId.clear();
  if (f.equippedHookId && !ownsId(f.unlockedHooks, *f.equippedHookId)) f.equippedHookId.reset();
  if (f.equippedBaitId && above(*f.equippedBaitId)) f.equippedBaitId.reset();
  if (!catalogue_.findRod(f.equippedRodId)) f.equippedRodId = kFishingSimpleRod;
}

// Clears XP and bait but leaves the level as it is. Lures, hooks and rods survive if the host's
// evolution count at this moment allows them, so that count must already be up to date.
void FishingManager::resetForEvolution() {
  FishingState& f = fishing();
  f.xp = 0;
  f.baitInventory = Json::array();
  f.equippedBaitId.reset();
  validateEquipment();
  validateOwnedRods();
}

}  // namespace qwib
