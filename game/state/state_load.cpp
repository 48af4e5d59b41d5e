/*
 * Turns a parsed save into a usable GameState, repairing one record in place. loadSavedState
 * converts the JSON to typed fields, then normalizeLoadedState takes that state through the repair
 * steps, lending parts of it to feature normalisers and calling the Game's hooks between them. The
 * marks for keys the loaded text lacked are shared by the steps: a missing field already holds its
 * default, so the mark is what tells "absent" from "saved with that value". They are cleared last,
 * and a step that asks about them has to run before that. LoadReport gathers what the caller
 * should do afterwards.
 */
#include "game/state/state_load.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "game/base/amounts.h"
#include "game/base/numbers.h"
#include "game/base/random.h"
#include "game/economy/upgrades/upgrade_levels.h"
#include "game/expedition/expedition_state.h"
#include "game/fishing/fish_inventory_state.h"
#include "game/ui/settings_state.h"

namespace qwib {
namespace {

// Works as an allow-list: a pending metric not named here is dropped on load, so a new metric has
// to be added to survive one.
constexpr const char* kCommunityGoalMetrics[] = {"fishCaught",     "goldenPopcornCollected", "oreMined",
                                                 "twigsCollected", "witchesDefeated",        "floor5EnemiesDefeated"};
constexpr const char* kDesertStages[] = {"inactive", "pending_meadow_dialogue", "travel_to_desert", "completed"};
constexpr const char* kArchivistTree = "d_unlock_archivist_tree";
constexpr const char* kDesertTree = "d_unlock_desert_tree";
// Map numbers are doubles because the return-map fields are; whole numbers this small compare
// exactly with ==.
constexpr double kMeadowMap = 0;
constexpr double kDesertMeadowMap = 9;
constexpr double kEchoFieldMap = 30;

// An unset hook gives a value-initialised result, so a bool hook that is not filled answers false,
// "no change". Arguments go through as lvalue references, which lets a hook alter the caller's
// state.
template <class Hook, class... Args>
auto run(const Hook& hook, Args&... args) {
  using Result = decltype(hook(args...));
  if constexpr (std::is_void_v<Result>) {
    if (hook) hook(args...);
  } else {
    return hook ? hook(args...) : Result{};
  }
}

bool missing(const GameState& state, std::string_view key) { return isStateKeyMissing(state, key); }

// Whether the loaded text lacked a feature's record; the mark is cleared as the
// feature's normaliser creates the record.
bool takeMissing(GameState& state, std::string_view key) {
  // Read before it is cleared: the first call for an absent record answers true, a later one in
  // the same load false.
  const bool absent = isStateKeyMissing(state, key);
  if (absent) clearStateKeyMissing(state, key);
  return absent;
}

// The values are matched by position, so their order has to follow SparrowKeys' members.
// Neighbours often share a type, and swapping two of them would still compile.
SparrowKeys sparrowKeys(GameState& s) {
  return {s.sparrowCount,      s.sparrowPrestigeCount,      s.sparrowResonanceXP,       s.sparrowTotalEnergyDrained,
          s.isDrainingSparrow, s.sparrowAutoMitosisEnabled, s.sparrowAutoReqwibEnabled, s.sparrowSeedFeedRatePercent};
}

ActiveFishKeys activeFishKeys(GameState& s) { return {s.activeFishIds, s.activeFishBuffs, s.activeFishId}; }

// The stored text must be exactly "true"; "1", "True", an absent key or an absent reader all count
// as not seen.
bool storageFlag(const LoadOptions& options, std::string_view key) {
  if (!options.readLocalItem) return false;
  const std::optional<std::string> value = options.readLocalItem(key);
  return value && *value == "true";
}

// Builds the pending counts afresh in `kept`, so unknown metrics and values that are not numbers
// fall away. `pending` refers to the state's own field, which is therefore replaced at the end,
// after the last read.
void normalizeCommunityGoals(GameState& state, LoadReport& report) {
  Json kept = Json::object();
  const Json& pending = state.communityGoalPending;
  if (pending.is_object()) {
    for (const char* metric : kCommunityGoalMetrics) {
      auto it = pending.find(metric);
      if (it == pending.end() || !it->is_number()) continue;
      // Whole units count: 2.7 is kept as 2, while 0.4 becomes 0 and is left out, as are negative
      // and non-finite values.
      const double count = std::floor(it->get<double>());
      if (std::isfinite(count) && count > 0) kept[metric] = count;
    }
  }
  // An absent version holds the default 4, so the comparison alone would take such a save for a
  // current one; the mark catches it. Any other version drops the pending counts and their end
  // times.
  if (missing(state, "communityGoalCounterVersion") || state.communityGoalCounterVersion != 4) {
    kept = Json::object();
    const double legacyFish = std::floor(finiteOr(state.communityGoalFishCaught, 0));
    // The old fish counter is carried over just for saves with no version at all: 12.9 fish caught
    // there become a pending fishCaught of 12. A save marked version 3 starts from nothing.
    if (missing(state, "communityGoalCounterVersion") && legacyFish > 0) kept["fishCaught"] = legacyFish;
    state.communityGoalCounterVersion = 4;
    state.communityGoalFishCounterVersion = 2;
    state.communityGoalFishCaught = 0;
    state.communityGoalPendingEndsAt = Json::object();
    report.saveRequested = true;
  }
  state.communityGoalPending = std::move(kept);
  if (!state.communityGoalPendingEndsAt.is_object()) state.communityGoalPendingEndsAt = Json::object();
}

// Relies on normalizeEconomy having corrected the levels, since owning the archivist tree decides
// whether its view and map 30 are allowed. The nest cannot return to map 30 even with the tree.
// NaN equals none of the maps and so falls back to the meadow. Map 9 passes here without an unlock
// check; normalizeDesert withdraws it later if the desert is locked.
void normalizeTreeViewAndReturnMaps(GameState& state) {
  const bool archivist = state.sunflowerUpgrades.owns(kArchivistTree);
  const std::string& view = state.sunflowerTreeView;
  if (!(view == "base" || view == "desert" || (view == "archivist" && archivist))) state.sunflowerTreeView = "base";
  const double field = state.sunflowerFieldReturnMap;
  if (!(field == kMeadowMap || field == kDesertMeadowMap || (field == kEchoFieldMap && archivist)))
    state.sunflowerFieldReturnMap = kMeadowMap;
  if (!(state.nestReturnMap == kMeadowMap || state.nestReturnMap == kDesertMeadowMap)) state.nestReturnMap = kMeadowMap;
}

// A saved flag is kept as it is. When it is absent, signs of earlier play stand in for it: seeds
// held, the machine used, a sunflower upgrade entry or any play time. A save with none of these
// gets false.
void fillSeedTabFlag(GameState& state) {
  if (!missing(state, "hasSeenSeedTab")) return;
  state.hasSeenSeedTab = compareAmounts(readAmount(state.resources.sunflowerSeeds), 0) > 0 ||
                         state.hasSatOnSunflowerMachine.value_or(false) || !state.sunflowerUpgrades.empty() ||
                         state.playTime > 0;
}

// The older fishing flag answers for both unlock tutorials but not for the bridge one: with it
// alone stored, the first two become true and the bridge tutorial stays unseen. Flags present in
// the save win over storage.
void fillLegacyTutorialFlags(GameState& state, const LoadOptions& options) {
  const bool oldFishing = storageFlag(options, "qwib_seen_fishing_tutorial_v2");
  const bool sparrowFishing = storageFlag(options, "qwib_seen_sparrow_fishing_unlock_tutorial_v1");
  const bool bridgeFishing = storageFlag(options, "qwib_seen_fishing_bridge_tutorial_v11");
  if (missing(state, "hasSeenSparrowFishingUnlockTutorial"))
    state.hasSeenSparrowFishingUnlockTutorial = oldFishing || sparrowFishing;
  if (missing(state, "hasSeenFishingUnlockTutorial")) state.hasSeenFishingUnlockTutorial = oldFishing || sparrowFishing;
  if (missing(state, "hasSeenFishingBridgeTutorial")) state.hasSeenFishingBridgeTutorial = bridgeFishing;
}

void fillExpeditionTutorialFlags(GameState& state) {
  // Absent flags are false already; two copy the floor-one tutorial instead.
  if (missing(state, "hasSeenExpeditionSkillPointTutorial"))
    state.hasSeenExpeditionSkillPointTutorial = state.hasSeenExpeditionFloor1Tutorial;
  if (missing(state, "hasSeenExpeditionChestTutorial"))
    state.hasSeenExpeditionChestTutorial = state.hasSeenExpeditionFloor1Tutorial;
}

// Owning the desert tree unlocks the map, but lacking it does not lock a map already unlocked. The
// unlock is settled first because the return maps and the tutorial stage below depend on it.
void normalizeDesert(GameState& state) {
  if (state.sunflowerUpgrades.owns(kDesertTree)) state.hasUnlockedDesertMap = true;
  if (!state.hasUnlockedDesertMap) {
    if (state.sunflowerFieldReturnMap == kDesertMeadowMap) state.sunflowerFieldReturnMap = kMeadowMap;
    if (state.nestReturnMap == kDesertMeadowMap) state.nestReturnMap = kMeadowMap;
  }
  const std::string& stage = state.desertMapTutorialStage;
  const bool known = std::find(std::begin(kDesertStages), std::end(kDesertStages), stage) != std::end(kDesertStages);
  // An absent stage holds "inactive", which is a known name, so the mark is tested too. Example:
  // map unlocked, intro not seen, no stage saved gives "pending_meadow_dialogue" rather than
  // "inactive".
  if (!known || missing(state, "desertMapTutorialStage")) {
    state.desertMapTutorialStage = state.hasSeenDesertMapIntro  ? "completed"
                                   : state.hasUnlockedDesertMap ? "pending_meadow_dialogue"
                                                                : "inactive";
  }
  // Also overrides a valid saved stage: "travel_to_desert" with the intro already seen becomes
  // "completed".
  if (state.hasSeenDesertMapIntro) state.desertMapTutorialStage = "completed";
  state.desertSandstormTimeRemaining = atLeastZero(state.desertSandstormTimeRemaining);
  state.desertSandstormCooldownRemaining = atLeastZero(state.desertSandstormCooldownRemaining);
}

// Levels, the evolution and the monster's counters as the economy allows them.
void normalizeEconomy(GameState& state) {
  const bool echoMigrated = state.echoUpgradeLevelVersion.value_or(0) >= 1;
  // Corrections are collected first and applied after the loops, because set() works on the same
  // vector entries() is iterating. Levels that are already right are not set again, and an id
  // without a corrected value keeps its level.
  std::vector<std::pair<std::string, double>> shop, sunflower;
  for (const auto& [id, level] : state.upgrades.entries())
    if (auto fixed = normalizeShopLevel(id, level, echoMigrated); fixed && *fixed != level)
      shop.emplace_back(id, *fixed);
  for (const auto& [id, level] : state.sunflowerUpgrades.entries())
    if (auto fixed = normalizeSunflowerLevel(id, level); fixed && *fixed != level) sunflower.emplace_back(id, *fixed);
  for (const auto& [id, level] : shop) state.upgrades.set(id, level);
  for (const auto& [id, level] : sunflower) state.sunflowerUpgrades.set(id, level);
  // A saved 7.9 ends at 6, the top of the range. ensureSparrowState receives this count later, so
  // the clamp has to come before it.
  state.evolutionCount = clampNumber(floorAtLeastZero(state.evolutionCount), 0, 6);
  state.rebirthCount = floorAtLeastZero(state.rebirthCount);
  state.goldenCascadeBestReqwib = atLeastZero(state.goldenCascadeBestReqwib);
  state.monsterFeedProgress = clampNumber(atLeastZero(state.monsterFeedProgress), 0, 100);
  // NaN, negative or unreadable counters count as nothing fed; big texts stay texts.
  auto counter = [](const Json& value) {
    const Decimal amount = readAmount(value);
    return amount.isNaN() || amount < Decimal(0) ? Json(0) : toStoredAmount(amount);
  };
  for (Json* fed : {&state.monsterPopcornFed, &state.monsterFeathersFed, &state.monsterSeedsFed, &state.monsterTwigsFed,
                    &state.monsterMonetaFed, &state.totalPopcornCollected})
    *fed = counter(*fed);
  // An absent counter stays absent, so loading does not add the key to the save.
  if (state.monsterFishFed) *state.monsterFishFed = counter(*state.monsterFishFed);
}

void boundSnapshotList(GameState& state) {
  if (!state.legacyRecoverySnapshots) return;
  auto& list = *state.legacyRecoverySnapshots;
  // Drops entries from the front and keeps the last ones, the most recently appended: a list three
  // over the cap loses its first three. The size check keeps the iterator arithmetic from reaching
  // before begin().
  if (list.size() > LEGACY_RECOVERY_SNAPSHOT_CAP)
    list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(LEGACY_RECOVERY_SNAPSHOT_CAP));
}

}  // namespace

LoadReport normalizeLoadedState(GameState& state, const LoadOptions& options) {
  LoadReport report;
  const LoadHooks& hooks = options.hooks;
  const bool constructor = options.entry == LoadEntry::Constructor;
  const double now = options.env.nowMs;
  // Seeding from the load time makes a load without a supplied generator repeatable for the same
  // `now`. Negative and non-finite times become 0 first, since converting them to an unsigned
  // integer would be undefined.
  Random fallback(0x51574942524E4400ull ^ static_cast<uint64_t>(std::max(0.0, finiteOr(now, 0))));
  Random& random = options.env.random ? *options.env.random : fallback;

  // A save without a time of its last activity is as old as this load: taking 0
  // would count every year since 1970 as time away.
  if (missing(state, "lastActiveAt")) state.lastActiveAt = now;

  // Runs once per load for either entry, here or, for the constructor, after the fish market is
  // created. Both places come after lastActiveAt has been filled.
  if (!constructor) run(hooks.applyTimedBuffOfflinePause, state);

  // 1 (a loaded save always has a fishing record: an absent one is the default's)
  if (constructor &&
      compareAmounts(readAmount(state.resources.monetariaMoneta), readAmount(state.fishing.monetaWealthPeak)) > 0)
    state.fishing.monetaWealthPeak = state.resources.monetariaMoneta;
  // 2
  if (run(hooks.normalizeIntroTutorialFlag, state)) report.saveRequested = true;
  // 3
  const bool reworkReset = state.expedition && shouldApplyExpeditionReworkReset(*state.expedition);
  // 4
  if (constructor) normalizeCommunityGoals(state, report);
  // 5
  normalizeEconomy(state);
  normalizeTreeViewAndReturnMaps(state);
  // 6
  if (missing(state, "settings")) state.settings = nullptr;  // created for the current language
  ensureSettingsState(state.settings, options.env.language, options.env.audio);
  // 7
  fillSeedTabFlag(state);
  // 8
  fillLegacyTutorialFlags(state, options);
  run(hooks.normalizeTutorialFlags, state);
  run(hooks.normalizeFishingState, state);
  // 9
  run(hooks.applySettings, state);
  // 10
  state.arcadeMatchesPlayed = floorAtLeastZero(state.arcadeMatchesPlayed);
  // 11
  ensureCollaredDoveState(state.collaredDove);
  if (run(hooks.normalizeHatProgressAndCustomization, state)) report.saveRequested = true;
  ensureSparrowState(state.sparrow, sparrowKeys(state), state.evolutionCount);
  ensureSeagullState(state.seagull,
                     {takeMissing(state, "seagull"), state.fishing, state.hasMetSeagull, state.lastShinyFishCaughtAt,
                      state.discoveredShinyFish},
                     now, random);
  {
    // Wraps the hook so that the aquarium normaliser can be handed it as a plain callback while
    // its answer still reaches the report. The lambda refers to locals of this function, so it
    // must not be kept beyond it.
    std::function<void()> echoField;
    if (hooks.normalizeEchoField)
      echoField = [&] {
        if (hooks.normalizeEchoField(state)) report.saveRequested = true;
      };
    ensureAquariumState(state.aquarium,
                        {takeMissing(state, "aquarium"), state.resources, state.legacyRecoverySnapshots, echoField},
                        now);
  }
  // Follows the aquarium step, which is handed the same list.
  boundSnapshotList(state);
  // 12
  if (constructor) {
    run(hooks.createFishMarket, state);
    run(hooks.applyTimedBuffOfflinePause, state);
  }
  state.seagull.lastResolvedAt = now;
  // 13
  fillExpeditionTutorialFlags(state);
  if (!constructor) {
    run(hooks.ensureMineState, state);
    state.resources.bruteOre = restoreAmount(state.resources.bruteOre);
    run(hooks.repairFloorOneMineEntrance, state);
  }
  // 14
  normalizeDesert(state);
  // 15
  ensureParrotState(state.parrot, state.expedition, state.sunflowerUpgrades.level(kArchivistTree), now, random);
  // Uses the answer noted in step 3, before the parrot normaliser and several hooks were given
  // access to the expedition record; asking again here could give a different one.
  if (reworkReset) {
    applyExpeditionReworkInventoryReset({state.parrot, state.expedition, state.hasMetMonsterInExpedition,
                                         state.hasSeenExpeditionFloor1Tutorial, state.hasSeenSacrificeRoomTutorial},
                                        now);
    // Set for both entries, while saveImmediately below is raised for the constructor alone.
    report.reworkResetApplied = true;
  }
  // 16
  if (hooks.adoptNestAndExpedition) {
    hooks.adoptNestAndExpedition(state);
  } else if (reworkReset && state.expedition && state.expedition->is_object()) {
    // Without the expedition manager, stamp its version so the reset runs once.
    (*state.expedition)["saveVersion"] = EXPEDITION_SAVE_VERSION;
  }
  // Placed after the adoption hook, so the tier is read from the nest as that hook left it.
  ensureRedPandaState(state.redPanda, takeMissing(state, "redPanda"), nestTierOf(state.nest), options.nestManagerTier);
  run(hooks.reconcileParrotProgressAndEquipment, state);
  if (constructor && reworkReset) report.saveImmediately = true;
  if (constructor)
    cleanupFishInventory(
        {state.fishInventory, activeFishKeys(state), state.fishBuffThirdSlotUnlocked, state.legacyRecoverySnapshots},
        now, options.shinyBuffDurationMs);
  // 17
  if (!constructor && options.skipTimeCatchup) {
    run(hooks.clearPendingOfflineSummary, state);
    // Without this the time away would still be owed: last active at 1,000,000 ms and applied at
    // 4,600,000 ms leaves 3,600,000 ms, one hour. Moving the time to now leaves none, and the
    // notice is refreshed after that.
    state.lastActiveAt = now;
    state.seagull.lastResolvedAt = now;
    run(hooks.refreshOfflineRewardsNotice, state);
  } else {
    // The constructor comes here even when skipTimeCatchup is set.
    run(hooks.applyOfflineEarnings, state);
  }

  // Has to stay last: the fill steps and takeMissing above depend on the marks, and afterwards an
  // absent key can no longer be told from a saved default.
  clearStateKeysMissing(state);
  return report;
}

GameState loadSavedState(const Json& loaded, const LoadOptions& options, LoadReport* report) {
  GameState state = stateFromJson(loaded);
  // The result is kept in a local because `report` may be null; a caller passing null gets the
  // repaired state but does not learn that a save was requested.
  const LoadReport result = normalizeLoadedState(state, options);
  if (report) *report = result;
  return state;
}

}  // namespace qwib
