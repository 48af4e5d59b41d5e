/*
 * Holds the nest's record and changes it: loading and repair, the tier and its build bar, the twig
 * currency and its three upgrades, chop and income rates, and the timers of the automatic
 * purchases. A purchase or switch checks its conditions, alters nest_ and then calls notifyChange,
 * which raises the revision and tells the host. Spendable twigs and progress toward the tier goal
 * are separate counters, so a gain that should count for both must be added to both. Tier-ups and
 * constructions wait in queues until a consume method takes them.
 */
#include "game/nest/nest_manager.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/numbers.h"
#include "game/base/random.h"
#include "game/economy/upgrades/shop_upgrade_catalogue.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// Standing on one of these maps counts as a visit during the load, even when the host reports
// none.
bool isNestMapId(int map) {
  return map == map_id::kNest || map == map_id::kTwigNestRoom || map == map_id::kTwigNestPlayRoom ||
         map == map_id::kQwiboutArena || map == map_id::kNestWorkshop;
}

// Upgrades the automation may buy only once their gate is owned.
const char* nestAutomationGate(std::string_view id) {
  if (id == "s_more_seeds") return "d_seed_multiplier_unlocker";
  if (id == "p_golden_popcorn_value") return "d_desert_core_mockup";
  if (id == "p_auric_silo") return "d_desert_auric_blueprints";
  // No gate: the automation may try this id without owning anything first.
  return nullptr;
}

// An exclusion list: an id with any other prefix passes, so a new branch of the tree is bought
// automatically unless its prefix is added here.
bool nestBaseTreeSunflowerNode(std::string_view id) {
  return !id.starts_with("d_mine_") && !id.starts_with("d_archivist_") && !id.starts_with("d_desert_");
}

// NaN, infinity, zero and negatives all give the fallback, so a multiplier reported as 0 counts as
// 1 and cannot wipe out the twig income.
double nestPositiveOr(double value, double fallback) { return std::isfinite(value) && value > 0 ? value : fallback; }

}  // namespace

// The host is held by reference and is already called from here through normalize, so it must be
// ready to answer now and must outlive the manager. A null `saved` starts from the default record.
NestManager::NestManager(NestHost& host, Random& random, const NestState* saved)
    : host_(host), random_(random), nest_(saved ? *saved : NestState{}) {
  normalize(saved != nullptr);
}

void NestManager::normalize(bool savedRecord) {
  NestLoadContext context;
  context.evolutionCount = host_.evolutionCount();
  context.savedRecord = savedRecord;
  context.visitedNest = host_.hasVisitedNest() || isNestMapId(host_.currentMap());
  normalizeNestState(nest_, context);
  // The old save's twigs are asked for only while the nest holds none, so they cannot overwrite a
  // balance the nest already has.
  if (compareAmounts(nest_.resources["twigs"], 0) <= 0) {
    const Json legacy = host_.takeLegacyResourceTwigs();
    if (compareAmounts(legacy, 0) > 0) setNestResource(nest_.resources, "twigs", readAmount(legacy));
  }
  host_.normalizeCarpentry(nest_.carpentry);
  host_.normalizeFishBreeding(nest_.fishBreeding);
  host_.refundLegacyCarpentry(nest_);
}

// Not a plain read: it repairs outdated parts of the record first. The result refers to the live
// record, so later changes show through it.
const NestState& NestManager::getState() {
  NestForestState& f = nest_.forest;
  if (f.tierGoalVersion != 1) {
    // The old version number is passed along with the progress, then the stamp is set to 1 so the
    // conversion is not repeated on the next call.
    f.tierTwigsProgress = clampTierTwigsProgress(f.tierTwigsProgress, nest_.tier, f.tierGoalVersion);
    f.tierGoalVersion = 1;
  }
  if (!nest_.carpentry.is_object()) nest_.carpentry = createDefaultCarpentryJson();
  const Json* production = nest_.carpentry.contains("production") ? &nest_.carpentry["production"] : nullptr;
  // Version 6 lets the call skip the host's normalising. A production entry that is absent, not an
  // object or of another version goes through it.
  const bool balanced = production && production->is_object() && production->contains("balanceVersion") &&
                        (*production)["balanceVersion"] == 6;
  if (!balanced) host_.normalizeCarpentry(nest_.carpentry);
  host_.refundLegacyCarpentry(nest_);
  return nest_;
}

void NestManager::setState(const NestState& nest, bool notify, bool savedRecord) {
  nest_ = nest;
  normalize(savedRecord);
  // What follows belongs to the replaced record: queued effects, part-filled timers and hit
  // accumulators, and targets that may name trees the new record lacks.
  constructionSlots_.clear();
  fieldConstructions_.clear();
  tierUps_.clear();
  grainSiloConstruction_ = false;
  std::fill(std::begin(automationTimers_), std::end(automationTimers_), 0);
  sunflowerTimer_ = 0;
  pigeonHitAccumulator_ = 0;
  backgroundHitAccumulator_ = 0;
  companionHitAccumulators_.clear();
  companionTargets_.clear();
  chainFalls_.clear();
  autoTargetId_.clear();
  placementObjects_ = nullptr;
  // No real width, height or count is -1, so these cannot match the next world by chance.
  placementWorldW_ = placementWorldH_ = placementBoxCount_ = -1;
  // Needed here too, so that the revision moves even when `notify` is false.
  markTreesChanged();
  if (notify) notifyChange();
}

void NestManager::unlock() {
  if (nest_.unlocked) return;
  nest_.unlocked = true;
  notifyChange();
}

void NestManager::notifyChange() {
  markTreesChanged();
  host_.onNestChange();
}

void NestManager::markTreesChanged() { ++revision_; }

// ---- tiers and the build bar ----

double NestManager::getResourceMultiplier() const {
  const double tier = nest_.tier;
  // The tier is stored as a double. The range test comes before the cast, so a negative, NaN or
  // too large tier gives a multiplier of 1 instead of indexing outside the table.
  double m = tier >= 0 && tier < NEST_TIERS.size() ? NEST_TIERS[static_cast<size_t>(tier)].resourceMult : 1;
  // This bonus is a fraction added to 1, so 0.25 gives 1.25 times the twigs; the other factors are
  // multipliers already.
  m *= 1 + finiteOr(host_.getQuestMerchantBonus("twig_gain_mult"), 0);
  m *= nestPositiveOr(host_.getCommunityGoalRewardValue("twigGain"), 1);
  m *= getWateringWellResourceMultiplier();
  m *= nestPositiveOr(host_.getSawmillTwigFactor(nest_.carpentry), 1);
  return m;
}

double NestManager::getForestTwigMultiplier() const {
  return getResourceMultiplier() * (host_.hasSunflowerUpgrade("d_archivist_echo_ancient_roots") ? 1.15 : 1);
}

double NestManager::getTwigRewardPerHit() const {
  return twigValuePerPeck(getTwigValueUpgradeLevel(), 0, getForestTwigMultiplier());
}

NestBuildBarTexts nestBuildBarTexts(const NestBuildProgress& p, bool hasSeenIntro, bool firstTreeChopped) {
  NestBuildBarTexts t;
  if (p.isComplete) t.barKey = "misc.nestComplete";
  // The evolve line takes precedence over the first-tree hint. At the top tier a full bar has
  // nothing to evolve to, so that line is left out.
  if (p.isComplete && !p.isMaxed)
    t.lineKey = "misc.nestEvolveToLevelUp";
  else if (hasSeenIntro && !firstTreeChopped)
    t.lineKey = "misc.nestForestCollectHint";
  return t;
}

NestBuildProgress NestManager::getNestBuildProgress() const {
  NestBuildProgress p;
  p.tier = static_cast<int>(nest_.tier);
  p.required = nestTierGoal(nest_.tier);
  // Capped at the goal, so the fraction stays within 0 and 1: 50 stored twigs of 200 give 0.25,
  // and 250 give 1.
  p.current = std::min(p.required, nestNonNegative(nest_.forest.tierTwigsProgress));
  // A goal of zero counts as complete, which also avoids dividing by zero.
  p.progress = p.required > 0 ? p.current / p.required : 1;
  p.isComplete = p.progress >= 1;
  p.isMaxed = p.tier >= kNestMaxTier && p.isComplete;
  p.nextTier = p.tier >= kNestMaxTier ? p.tier : std::min(kNestMaxTier, p.tier + 1);
  return p;
}

// The lifetime total takes the whole gain, but the bar stops at its goal. With a goal of 100 and
// 90 stored, a gain of 25 sets the bar to 100, and the other 15 count only in the total. The
// negated test also rejects NaN.
void NestManager::addNestBuildProgress(double twigs) {
  if (!(twigs > 0) || !std::isfinite(twigs)) return;
  NestForestState& f = nest_.forest;
  f.totalTwigsFromTrees += twigs;
  const NestBuildProgress p = getNestBuildProgress();
  if (!p.isComplete && !p.isMaxed) f.tierTwigsProgress = std::min(p.required, p.current + twigs);
  unlockExpeditionIfTierTwoComplete();
}

void NestManager::unlockExpeditionIfTierTwoComplete() {
  // This runs on every update, so leaving early avoids repeating the unlock and the interface
  // refresh.
  if (host_.isExpeditionUnlocked()) return;
  // Tiers count from 0. Any tier above 1 qualifies at once, while tier 1 must have its bar filled.
  if (nest_.tier > 1 || (nest_.tier == 1 && getNestBuildProgress().isComplete)) {
    host_.unlockExpedition();
    host_.updateUI();
  }
}

int NestManager::getMaxNestTierForCurrentEvolution() const { return maxNestTierForEvolution(host_.evolutionCount()); }

bool NestManager::canNestTierAdvancePastGates() const { return nest_.tier < getMaxNestTierForCurrentEvolution(); }

// Raises the tier by one at most per call, even if the evolution allows several more. A nest still
// locked may advance from evolution 3 on. False means nothing changed.
bool NestManager::advanceNestTierForEvolution() {
  if (!nest_.unlocked && host_.evolutionCount() < 3) return false;
  if (nest_.tier >= getMaxNestTierForCurrentEvolution()) return false;
  nest_.tier += 1;
  playTierUp(static_cast<int>(nest_.tier));
  return true;
}

void NestManager::playTierUp(int tier) {
  tierUps_.push_back(tier);
  host_.playTwigClick(0);
  host_.playTwigClick(150);
  host_.playTwigClick(300);
  // Announced before the achievement check, so the host can take over the new tier first.
  notifyChange();
  host_.checkAchievements("nest-tier");
  unlockExpeditionIfTierTwoComplete();
}

// Builds a fresh record and copies over only what survives an evolution. Whatever is not copied,
// such as twigs, twig upgrades and tier progress, returns to its default.
void NestManager::resetForEvolution(double stateTier) {
  const double evolution = host_.evolutionCount();
  advanceNestTierForEvolution();
  // A reference to nest_, not a copy: everything to be kept must be read before nest_ is replaced
  // below.
  const NestState& old = nest_;
  NestState fresh;
  fresh.keys = old.keys;
  fresh.unlocked = old.unlocked || evolution >= 3;
  const double savedTier = std::isfinite(stateTier) ? std::floor(std::max(0.0, stateTier)) : 0;
  // The higher of the two tiers wins, within the evolution's limit. A stateTier of 2.7 floors to
  // 2; with an old tier of 3 and a limit of 4 the result is 3. A non-finite stateTier counts as 0.
  fresh.tier = std::min<double>(std::max(savedTier, old.tier), maxNestTierForEvolution(evolution));
  fresh.fishBreeding = old.fishBreeding;
  fresh.riverside = old.riverside;
  fresh.carpentry = old.carpentry;
  const NestForestState& f = old.forest;
  fresh.forest.hasSeenIntro = f.hasSeenIntro;
  fresh.forest.autoCollectEnabled = f.autoCollectEnabled;
  // A tier above 0 implies that these early steps are done, so they stay open even if the old
  // flags were not set.
  fresh.forest.firstTreeChopped = f.firstTreeChopped || fresh.tier > 0;
  fresh.forest.autoCollectUnlocked = f.autoCollectUnlocked || fresh.tier > 0;
  // The riverside's composter loses the box it marked: the boxes are gone.
  fresh.riverside.compostSlot = nullptr;
  fresh.riverside.compostMask = 0;
  nest_ = std::move(fresh);
  // Unlike setState, this leaves tierUps_ alone: the advance above may just have queued an effect
  // that would be lost.
  std::fill(std::begin(automationTimers_), std::end(automationTimers_), 0);
  sunflowerTimer_ = 0;
  pigeonHitAccumulator_ = backgroundHitAccumulator_ = 0;
  companionHitAccumulators_.clear();
  companionTargets_.clear();
  chainFalls_.clear();
  autoTargetId_.clear();
  placementObjects_ = nullptr;
  notifyChange();
}

// ---- the twig shop ----

double NestManager::getNestTwigs() const { return readAmount(nest_.resources.value("twigs", Json(0))).toNumber(); }
double NestManager::getNestWood() const { return readAmount(nest_.resources.value("wood", Json(0))).toNumber(); }

// Does not notify, so the caller must do so once its changes are complete, as grantOfflineTwigs
// does.
void NestManager::addNestTwigs(double twigs) {
  if (!(twigs > 0) || !std::isfinite(twigs)) return;
  addNestResource(nest_.resources, "twigs", twigs);
}

void NestManager::setNestTwigs(double twigs) {
  setNestResource(nest_.resources, "twigs", nestNonNegative(twigs));
  notifyChange();
}

bool NestManager::hasTwigs(double amount) const { return hasNestResource(nest_.resources, "twigs", amount); }

bool NestManager::spendTwigs(double amount) {
  // The negated comparison refuses NaN as well as negative amounts; zero passes. Like
  // addNestTwigs, spending leaves the notification to the caller.
  if (!(amount >= 0) || !hasTwigs(amount)) return false;
  spendNestResource(nest_.resources, "twigs", amount);
  return true;
}

// The stored level is free-form JSON, so it is brought into range on each read: 3.8 becomes 3, -2
// becomes 0, a non-number becomes 0, and anything above the cap becomes the cap.
int NestManager::twigLevel(NestTwigUpgrade kind) const {
  const char* id = nestTwigUpgradeId(kind);
  auto it = nest_.upgrades.find(id);
  const double level = it != nest_.upgrades.end() && it->is_number() ? it->get<double>() : 0;
  return static_cast<int>(clampNumber(std::floor(finiteOr(level, 0)), 0, nestTwigUpgradeCap(kind)));
}

int NestManager::getTwigValueUpgradeLevel() const { return twigLevel(NestTwigUpgrade::TwigValue); }
int NestManager::getPeckRateUpgradeLevel() const { return twigLevel(NestTwigUpgrade::PeckRate); }
int NestManager::getPeckPowerUpgradeLevel() const { return twigLevel(NestTwigUpgrade::PeckPower); }

// Buys one level, or with `max` as many as the twigs allow. A non-negative expectedLevel must
// equal the current level: a request made at level 4 is refused once the level is 5, so the player
// does not pay a price they were not shown. A negative value skips that check.
bool NestManager::purchaseTwigUpgrade(NestTwigUpgrade kind, bool max, int expectedLevel) {
  if (kind == NestTwigUpgrade::PeckRate && !nest_.cultivation.specialUpgrades.fertilizer) return false;
  if (kind == NestTwigUpgrade::PeckPower && getPeckRateUpgradeLevel() < 10) return false;
  const int level = twigLevel(kind);
  if (expectedLevel >= 0 && expectedLevel != level) return false;
  const int cap = nestTwigUpgradeCap(kind);
  if (level >= cap) return false;
  int target = level + 1;
  double cost = nestTwigUpgradeCost(kind, level);
  if (max) {
    const NestMaxBuy buy = nestTwigUpgradeMaxBuy(kind, level, getNestTwigs());
    if (buy.levelsGained <= 0) return false;
    target = buy.targetLevel;
    cost = buy.totalCost;
  }
  // Paying is the last condition, so a refusal at any point leaves both the level and the twigs
  // untouched.
  if (!spendTwigs(cost)) return false;
  nest_.upgrades[nestTwigUpgradeId(kind)] = target;
  host_.playTwigClick(0);
  notifyChange();
  return true;
}

bool NestManager::purchaseTwigValueUpgrade(bool max, int expectedLevel) {
  return purchaseTwigUpgrade(NestTwigUpgrade::TwigValue, max, expectedLevel);
}
bool NestManager::purchasePeckRateUpgrade(bool max, int expectedLevel) {
  return purchaseTwigUpgrade(NestTwigUpgrade::PeckRate, max, expectedLevel);
}
bool NestManager::purchasePeckPowerUpgrade(bool max, int expectedLevel) {
  return purchaseTwigUpgrade(NestTwigUpgrade::PeckPower, max, expectedLevel);
}

// Works out a maximum purchase without spending. An unrecognised kind is treated as peck power,
// and an upgrade whose condition is unmet keeps its current level as the target. The conditions
// repeat those of purchaseTwigUpgrade, so change both together.
NestUpgradeMaxPreview NestManager::getCultivationUpgradeMaxPreview(std::string_view kind) const {
  const NestTwigUpgrade k = kind == "twig-value"  ? NestTwigUpgrade::TwigValue
                            : kind == "peck-rate" ? NestTwigUpgrade::PeckRate
                                                  : NestTwigUpgrade::PeckPower;
  const int level = twigLevel(k);
  NestUpgradeMaxPreview out;
  bool open = true;
  if (k == NestTwigUpgrade::PeckRate) open = nest_.cultivation.specialUpgrades.fertilizer;
  if (k == NestTwigUpgrade::PeckPower) open = getPeckRateUpgradeLevel() >= 10;
  NestMaxBuy buy;
  buy.targetLevel = level;
  if (open) buy = nestTwigUpgradeMaxBuy(k, level, getNestTwigs());
  out.totalCost = buy.totalCost;
  out.targetLevel = buy.targetLevel;
  out.levelsGained = buy.levelsGained;
  // The unit of targetValue depends on the kind: twigs per peck, hits per second or damage per
  // peck.
  switch (k) {
    case NestTwigUpgrade::TwigValue:
      out.targetValue = twigValuePerPeck(buy.targetLevel, getPeckPowerUpgradeLevel(), getForestTwigMultiplier());
      break;
    case NestTwigUpgrade::PeckRate:
      out.targetValue = getForestChopDamagePerSecond() + peckRateBonus(buy.targetLevel);
      break;
    case NestTwigUpgrade::PeckPower:
      out.targetValue = peckDamage(buy.targetLevel);
      break;
  }
  return out;
}

// ---- chop rates ----

double NestManager::getForestChopDamagePerSecond() const {
  // Grows geometrically: tier 0 gives the base, and tier 2 gives the base times the growth
  // squared.
  return FOREST_BALANCE.baseChopDamagePerSecond * std::pow(FOREST_BALANCE.nestDamageGrowth, nest_.tier);
}
// The nest's damage figure serves here as a number of hits, to which the upgrade adds. With a
// figure of 2, a bonus of 1 and a peck damage of 3, the damage per second is (2 + 1) * 3 = 9.
double NestManager::getQwibForestChopHitRatePerSecond() const {
  return getForestChopDamagePerSecond() + peckRateBonus(getPeckRateUpgradeLevel());
}
double NestManager::getQwibForestPeckDamage() const { return peckDamage(getPeckPowerUpgradeLevel()); }
double NestManager::getQwibForestChopDamagePerSecond() const {
  return getQwibForestChopHitRatePerSecond() * getQwibForestPeckDamage();
}

double NestManager::getEstimatedTwigGenPerSecond(std::string_view kind) const {
  if (!nest_.unlocked) return 0;
  const double wild = getForestSpawnRatePerSecond() * FOREST_BALANCE.baseTreeHp;
  double boxes = 0;
  const double hp = boxTreeHp();
  // Sums the tree HP the boxes yield in one cycle. Quadruple is tested first, so such a box counts
  // 4 whether or not it is specialized.
  for (const NestTreeBox& box : nest_.cultivation.treeBoxes)
    boxes += hp * (box.quadruple() ? 4 : box.specialized ? 2 : 1);
  // Turns HP per cycle into HP per second, a cycle being growth plus respawn. With 10 HP trees, a
  // plain and a specialized box hold 30 HP; over a 60 second cycle that is 0.5 per second.
  boxes /= boxGrowthSeconds() + kNestBoxRespawnSeconds;
  const double damage = kind == "qwib" ? getQwibForestChopDamagePerSecond() : getForestChopDamagePerSecond();
  // The smaller of chopping power and tree growth sets the income, so more damage adds nothing
  // once every grown tree is felled.
  return std::max(0.0, std::min(damage, wild + boxes) * getTwigRewardPerHit());
}

// ---- upgrade automation ----

bool NestManager::isGoldenPopcornAutomationUnlocked() const {
  return nest_.tier >= 3 && getMaxNestTierForCurrentEvolution() >= 3;
}
bool NestManager::isAutoGoldenPopcornEnabled() const {
  // The stored switch counts only while the feature is unlocked, and the player's choice is kept
  // meanwhile.
  return isGoldenPopcornAutomationUnlocked() && nest_.autoGoldenPopcornEnabled;
}
bool NestManager::isAutoSunflowerUpgradesEnabled() const {
  return isSunflowerAutomationUnlocked() && nest_.autoSunflowerUpgradesEnabled;
}

// False can mean either that the automation is still locked or that it was just switched off.
bool NestManager::toggleAutoPopcorn() {
  if (!isUpgradeAutomationUnlocked()) return false;
  nest_.autoPopcornEnabled = !nest_.autoPopcornEnabled;
  notifyChange();
  return nest_.autoPopcornEnabled;
}
bool NestManager::toggleAutoSeeds() {
  if (!isUpgradeAutomationUnlocked()) return false;
  nest_.autoSeedsEnabled = !nest_.autoSeedsEnabled;
  notifyChange();
  return nest_.autoSeedsEnabled;
}
bool NestManager::toggleAutoGoldenPopcorn() {
  if (!isGoldenPopcornAutomationUnlocked()) return false;
  nest_.autoGoldenPopcornEnabled = !nest_.autoGoldenPopcornEnabled;
  notifyChange();
  return nest_.autoGoldenPopcornEnabled;
}
bool NestManager::toggleAutoSunflowerUpgrades() {
  if (!isSunflowerAutomationUnlocked()) return false;
  nest_.autoSunflowerUpgradesEnabled = !nest_.autoSunflowerUpgradesEnabled;
  notifyChange();
  return nest_.autoSunflowerUpgradesEnabled;
}

void NestManager::updateUpgradeAutomation(double dt) {
  if (nest_.tier < 2) {
    // Clearing the timers keeps time spent below tier 2 from counting toward a purchase later.
    std::fill(std::begin(automationTimers_), std::end(automationTimers_), 0);
    return;
  }
  // The order is shared with automationTimers_ and the `which` tests below: popcorn, golden
  // popcorn, seeds.
  const bool enabled[3] = {isAutoPopcornEnabled(), isAutoGoldenPopcornEnabled(), isAutoSeedsEnabled()};
  for (int which = 0; which < 3; ++which) {
    double& timer = automationTimers_[which];
    if (!enabled[which]) {
      timer = 0;
      continue;
    }
    timer += std::max(0.0, finiteOr(dt, 0));
    if (timer < 1) continue;
    // One round per update at most, and the leftover is capped at one second. A timer of 0.4 and a
    // step of 5 leave 4.4, cut to 1, so a long pause gives one extra round on the next update
    // rather than a burst.
    timer = std::min(1.0, timer - 1);
    for (const ShopUpgradeRow& row : shopUpgradeRows()) {
      const std::string_view tree = row.tree;
      // A string_view must not be built from a null pointer, so a row without a currency gets
      // empty text.
      const std::string_view currency = row.costCurrency ? row.costCurrency : "";
      const bool matches = which == 0   ? tree == "P" && currency == "popcorn"
                           : which == 1 ? tree == "P" && currency == "goldenPopcorn"
                                        : tree == "S";
      if (!matches) continue;
      if (const char* gate = nestAutomationGate(row.id); gate && !host_.hasSunflowerUpgrade(gate)) continue;
      // Rows are tried in catalogue order. One that cannot be bought passes the turn to the next,
      // and the first success ends the round.
      if (!host_.purchaseUpgradeForAutomation(row.id)) continue;
      host_.updateCurrencyHUD();
      host_.updateUpgradeTree();
      break;
    }
  }
}

// Follows the same one-second rhythm with its own timer: switching it off drops the time gathered,
// and a round buys one level at most.
void NestManager::updateSunflowerUpgradeAutomation(double dt) {
  if (!isAutoSunflowerUpgradesEnabled()) {
    sunflowerTimer_ = 0;
    return;
  }
  sunflowerTimer_ += std::max(0.0, finiteOr(dt, 0));
  if (sunflowerTimer_ < 1) return;
  sunflowerTimer_ = std::min(1.0, sunflowerTimer_ - 1);
  for (const SunflowerUpgradeRow& row : sunflowerUpgradeRows()) {
    if (!nestBaseTreeSunflowerNode(row.id)) continue;
    if (!host_.purchaseSunflowerUpgradeForAutomation(row.id)) continue;
    host_.updateCurrencyHUD();
    host_.updateUpgradeTree();
    break;
  }
}

// ---- the step ----

void NestManager::update(double dt, const NestForestContext& context) {
  // The revision rises on every step, even one that fells no tree.
  markTreesChanged();
  unlockExpeditionIfTierTwoComplete();
  updateForest(dt, context);
  updateUpgradeAutomation(dt);
}

// Offline twigs go both to the spendable balance and to the build bar, with a single notification
// at the end.
void NestManager::grantOfflineTwigs(double twigs) {
  if (!(twigs > 0) || !std::isfinite(twigs)) return;
  addNestTwigs(twigs);
  addNestBuildProgress(twigs);
  notifyChange();
}

// Hands over the queue and leaves it empty, so each effect is delivered once; a second call
// returns nothing until something new is queued.
std::vector<int> NestManager::consumeConstructionSpawnEffectSlots() { return std::exchange(constructionSlots_, {}); }
std::vector<std::string> NestManager::consumeFieldConstructionEffects() {
  return std::exchange(fieldConstructions_, {});
}
std::vector<int> NestManager::consumeTierUpEffectTiers() { return std::exchange(tierUps_, {}); }
bool NestManager::consumeGrainSiloConstructionEffect() { return std::exchange(grainSiloConstruction_, false); }

}  // namespace qwib
