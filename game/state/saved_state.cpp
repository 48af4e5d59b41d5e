/*
 * Reads and writes the whole game state through one table that pairs its members with their JSON
 * keys. Loading, the JSON tree, the streamed text and the missing-key marks all use that table, so
 * they agree on which members exist. The level map has its own conversions here and takes a fresh
 * revision on each change. A new game starts from createDefaultState, while a stored save is read
 * by stateFromJson into a plainly constructed state. The persistable text builds a small JSON tree
 * for the few members that differ from the live state and streams the rest.
 */
#include "game/state/saved_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/base/js_text.h"
#include "game/base/numbers.h"
#include "game/base/random.h"
#include "game/base/stable_order.h"
#include "game/persistence/persistable_state.h"

namespace qwib {
namespace {

// A GameState member that isn't listed here is neither loaded nor saved. The key text is what
// stored saves contain, so renaming a member is harmless but changing its string cuts existing
// saves off from their value. An entry's position is also the index by which state.keys knows the
// member, so code outside should ask by key and not by number.
constexpr FieldSpec<GameState> kGameStateFields[] = {
    field<&GameState::saveVersion>("saveVersion"),
    field<&GameState::resources>("resources"),
    field<&GameState::player>("player"),
    field<&GameState::arcadeMatchesPlayed>("arcadeMatchesPlayed"),
    objectField<&GameState::hatUnlockProgress>("hatUnlockProgress"),
    field<&GameState::hasMetMonsterInExpedition>("hasMetMonsterInExpedition"),
    field<&GameState::hasSeenExpeditionFloor1Tutorial>("hasSeenExpeditionFloor1Tutorial"),
    field<&GameState::hasSeenExpeditionSkillPointTutorial>("hasSeenExpeditionSkillPointTutorial"),
    field<&GameState::hasSeenExpeditionChestTutorial>("hasSeenExpeditionChestTutorial"),
    field<&GameState::expeditionChestTutorialVersion>("expeditionChestTutorialVersion"),
    field<&GameState::hasSeenExpeditionFloor9Intro>("hasSeenExpeditionFloor9Intro"),
    field<&GameState::hasTriggeredExpeditionSpendPointsPrompt>("hasTriggeredExpeditionSpendPointsPrompt"),
    field<&GameState::hasSeenExpeditionSpendPointsPrompt>("hasSeenExpeditionSpendPointsPrompt"),
    field<&GameState::floorOneMineEntranceOpened>("floorOneMineEntranceOpened"),
    field<&GameState::mine>("mine"),
    field<&GameState::hasSeenQwibsmithIntro>("hasSeenQwibsmithIntro"),
    field<&GameState::hasUnlockedDesertMap>("hasUnlockedDesertMap"),
    field<&GameState::hasSeenDesertMapIntro>("hasSeenDesertMapIntro"),
    field<&GameState::hasSeenSparrowFishingUnlockTutorial>("hasSeenSparrowFishingUnlockTutorial"),
    field<&GameState::hasSeenSparrowSeedFeederTutorial>("hasSeenSparrowSeedFeederTutorial"),
    field<&GameState::hasSeenSparrowMilestonesTutorial>("hasSeenSparrowMilestonesTutorial"),
    field<&GameState::hasSeenSparrowResonanceTutorial>("hasSeenSparrowResonanceTutorial"),
    field<&GameState::hasSeenParrotForgeTutorial>("hasSeenParrotForgeTutorial"),
    field<&GameState::parrotForgeTutorialVersion>("parrotForgeTutorialVersion"),
    field<&GameState::hasSeenCrowMetalworkTutorial>("hasSeenCrowMetalworkTutorial"),
    field<&GameState::hasSeenFishingUnlockTutorial>("hasSeenFishingUnlockTutorial"),
    field<&GameState::hasSeenFishingBridgeTutorial>("hasSeenFishingBridgeTutorial"),
    field<&GameState::hasSeenAquariumUnlockTutorial>("hasSeenAquariumUnlockTutorial"),
    field<&GameState::hasSeenAquariumTutorial>("hasSeenAquariumTutorial"),
    field<&GameState::hasSeenFishMarketTutorial>("hasSeenFishMarketTutorial"),
    field<&GameState::hasSeenMineTutorial>("hasSeenMineTutorial"),
    objectField<&GameState::aquariumTutorial>("aquariumTutorial"),
    field<&GameState::desertMapTutorialStage>("desertMapTutorialStage"),
    field<&GameState::sparrow>("sparrow"),
    field<&GameState::collaredDove>("collaredDove"),
    field<&GameState::sparrowCount>("sparrowCount"),
    field<&GameState::sparrowTotalEnergyDrained>("sparrowTotalEnergyDrained"),
    field<&GameState::sparrowPrestigeCount>("sparrowPrestigeCount"),
    field<&GameState::sparrowSeedFeedRatePercent>("sparrowSeedFeedRatePercent"),
    field<&GameState::isFeedingSparrow>("isFeedingSparrow"),
    objectField<&GameState::settings>("settings"),
    field<&GameState::seagull>("seagull"),
    field<&GameState::parrot>("parrot"),
    field<&GameState::redPanda>("redPanda"),
    field<&GameState::upgrades>("upgrades"),
    field<&GameState::sunflowerUpgrades>("sunflowerUpgrades"),
    field<&GameState::sunflowerTreeView>("sunflowerTreeView"),
    field<&GameState::sunflowerFieldReturnMap>("sunflowerFieldReturnMap"),
    field<&GameState::nestReturnMap>("nestReturnMap"),
    field<&GameState::desertSandstormTimeRemaining>("desertSandstormTimeRemaining"),
    field<&GameState::desertSandstormCooldownRemaining>("desertSandstormCooldownRemaining"),
    amountField<&GameState::totalPopcornCollected>("totalPopcornCollected"),
    field<&GameState::lastShinyFishCaughtAt>("lastShinyFishCaughtAt"),
    field<&GameState::lastPlayerShinyFishCaughtAt>("lastPlayerShinyFishCaughtAt"),
    field<&GameState::playTime>("playTime"),
    field<&GameState::hasEnteredDungeon>("hasEnteredDungeon"),
    field<&GameState::hasTalkedToMonster>("hasTalkedToMonster"),
    field<&GameState::monsterFeedProgress>("monsterFeedProgress"),
    amountField<&GameState::monsterPopcornFed>("monsterPopcornFed"),
    amountField<&GameState::monsterFeathersFed>("monsterFeathersFed"),
    amountField<&GameState::monsterSeedsFed>("monsterSeedsFed"),
    amountField<&GameState::monsterTwigsFed>("monsterTwigsFed"),
    amountField<&GameState::monsterMonetaFed>("monsterMonetaFed"),
    field<&GameState::evolutionCount>("evolutionCount"),
    field<&GameState::rebirthCount>("rebirthCount"),
    field<&GameState::goldenCascadeBestReqwib>("goldenCascadeBestReqwib"),
    field<&GameState::dungeonFogAlpha>("dungeonFogAlpha"),
    field<&GameState::fishInventoryScroll>("fishInventoryScroll"),
    field<&GameState::totalFishCaught>("totalFishCaught"),
    field<&GameState::communityGoalFishCounterVersion>("communityGoalFishCounterVersion"),
    field<&GameState::communityGoalFishCaught>("communityGoalFishCaught"),
    field<&GameState::communityGoalCounterVersion>("communityGoalCounterVersion"),
    objectField<&GameState::communityGoalPending>("communityGoalPending"),
    objectField<&GameState::communityGoalPendingEndsAt>("communityGoalPendingEndsAt"),
    listField<&GameState::fishInventory>("fishInventory"),
    listField<&GameState::activeFishIds>("activeFishIds"),
    objectField<&GameState::activeFishBuffs>("activeFishBuffs"),
    field<&GameState::fishBuffThirdSlotUnlocked>("fishBuffThirdSlotUnlocked"),
    field<&GameState::aquarium>("aquarium"),
    field<&GameState::fishing>("fishing"),
    field<&GameState::nest>("nest"),
    field<&GameState::hasSeenSeedTab>("hasSeenSeedTab"),
    field<&GameState::hasSeenTwigTab>("hasSeenTwigTab"),
    field<&GameState::hasSeenNestTwigTutorial>("hasSeenNestTwigTutorial"),
    field<&GameState::hasSeenNestInteriorUnlockTutorial>("hasSeenNestInteriorUnlockTutorial"),
    field<&GameState::hasSeenMineTab>("hasSeenMineTab"),
    field<&GameState::lastActiveAt>("lastActiveAt"),
    objectField<&GameState::expedition>("expedition"),
    objectField<&GameState::achievements>("achievements"),
    field<&GameState::echoGrove>("echoGrove"),
    field<&GameState::echoUpgradeLevelVersion>("echoUpgradeLevelVersion"),
    field<&GameState::legacyRecoverySnapshots>("legacyRecoverySnapshots"),
    listField<&GameState::fishWeightRecords>("fishWeightRecords"),
    field<&GameState::manualFishingCatches>("manualFishingCatches"),
    field<&GameState::shinyPityCatches>("shinyPityCatches"),
    field<&GameState::lastShinyFishCaughtId>("lastShinyFishCaughtId"),
    field<&GameState::lastPlayerShinyFishCaughtId>("lastPlayerShinyFishCaughtId"),
    listField<&GameState::discoveredFish>("discoveredFish"),
    listField<&GameState::discoveredShinyFish>("discoveredShinyFish"),
    listField<&GameState::lockedFish>("lockedFish"),
    field<&GameState::activeFishId>("activeFishId"),
    objectField<&GameState::clickedMapArrows>("clickedMapArrows"),
    field<&GameState::isShopMinimized>("isShopMinimized"),
    field<&GameState::isAutoCollecting>("isAutoCollecting"),
    field<&GameState::isAutoFishing>("isAutoFishing"),
    field<&GameState::isDrainingSparrow>("isDrainingSparrow"),
    field<&GameState::sparrowAutoMitosisEnabled>("sparrowAutoMitosisEnabled"),
    field<&GameState::sparrowAutoReqwibEnabled>("sparrowAutoReqwibEnabled"),
    field<&GameState::sparrowResonanceXP>("sparrowResonanceXP"),
    field<&GameState::monsterFishFed>("monsterFishFed"),
    field<&GameState::hasCompletedIntroTutorial>("hasCompletedIntroTutorial"),
    field<&GameState::hasMetSeagull>("hasMetSeagull"),
    field<&GameState::hasSatOnSunflowerMachine>("hasSatOnSunflowerMachine"),
    field<&GameState::disabledSunflowerUpgrades>("disabledSunflowerUpgrades"),
    field<&GameState::hasUnlockedEvolve>("hasUnlockedEvolve"),
    field<&GameState::hasSeenBridgeCastleArrivalDialogue>("hasSeenBridgeCastleArrivalDialogue"),
    field<&GameState::pendingBridgeCastleArrivalDialogue>("pendingBridgeCastleArrivalDialogue"),
    field<&GameState::hasSeenCarpentryTutorial>("hasSeenCarpentryTutorial"),
    field<&GameState::hasSeenEchoFieldIntro>("hasSeenEchoFieldIntro"),
    field<&GameState::hasSeenMineTreasureUnlockTutorial>("hasSeenMineTreasureUnlockTutorial"),
    field<&GameState::hasSeenSacrificeRoomTutorial>("hasSeenSacrificeRoomTutorial"),
    field<&GameState::hasSeenSeagullTutorial>("hasSeenSeagullTutorial"),
    field<&GameState::hasSeenExpeditionEndOfContent>("hasSeenExpeditionEndOfContent"),
    field<&GameState::hasSeenSunflowerAutoBuyIntro>("hasSeenSunflowerAutoBuyIntro"),
    field<&GameState::fishingBridgeTutorialVersion>("fishingBridgeTutorialVersion"),
    objectField<&GameState::desertMineProgress>("desertMineProgress"),
    field<&GameState::pendingJunkRemovalCompensationMoneta>("pendingJunkRemovalCompensationMoneta"),
    field<&GameState::nextCollectionStageUnlocked>("nextCollectionStageUnlocked"),
};

// A span drops the array length from the type, so the record functions and fieldIndex needn't know
// how many members there are.
constexpr std::span<const FieldSpec<GameState>> kStateFields(kGameStateFields);

}  // namespace

// Searches from the front, entry by entry. The null result tells an absent id from one stored at
// level 0. The pointer leads into the vector, so it must not be kept across a set that appends or
// an erase, either of which can move the entries.
const double* LevelMap::find(std::string_view id) const {
  for (const auto& entry : entries_)
    if (entry.first == id) return &entry.second;
  return nullptr;
}

// An id that was never set reads as level 0, just like one stored at 0; use find where the
// difference matters.
double LevelMap::level(std::string_view id) const {
  const double* value = find(id);
  return value ? *value : 0;
}

// One counter serves all maps, so a number handed out here is never handed out again, even to
// another map. Two maps changed separately therefore can't end up with the same revision, which a
// counter per map would allow.
uint64_t LevelMap::nextRevision() {
  static uint64_t last = 0;
  return ++last;
}

// The revision moves on even when the level stays the same, so a new revision means a set took
// place, not that a value differs. A known id keeps its place in the order and a new one goes to
// the end.
void LevelMap::set(std::string_view id, double level) {
  revision_ = nextRevision();
  for (auto& entry : entries_) {
    if (entry.first == id) {
      entry.second = level;
      return;
    }
  }
  entries_.emplace_back(std::string(id), level);
}

// Removing an entry shifts the later ones forward and keeps their order. An unknown id returns
// false and leaves the revision alone, as nothing changed.
bool LevelMap::erase(std::string_view id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == id; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  revision_ = nextRevision();
  return true;
}

// The old content is dropped before the input is looked at, so a failed read leaves an empty map
// and not the previous levels. A value that isn't a number keeps its key at level 0: {"a": 2, "b":
// "x"} gives a = 2 and b = 0.
bool readValue(const Json& in, LevelMap& out) {
  out = LevelMap();
  if (!in.is_object()) return false;
  // A JSON object's keys are unique already: no search per key.
  out.entries_.reserve(in.size());
  for (auto it = in.begin(); it != in.end(); ++it)
    out.entries_.emplace_back(it.key(), it->is_number() ? it->get<double>() : 0);
  return true;
}

Json toJson(const LevelMap& value) {
  Json out = Json::object();
  for (const auto& [id, level] : value.entries()) out[id] = level;
  return out;
}

// Follows the key order of a JavaScript object: array-index keys first in rising numeric order,
// then the others as they were inserted. Entries set as "b", "10", "2" are written as "2", "10",
// "b". Anything that compares or fingerprints the saved text depends on this order.
void writeJsonText(JsonTextWriter& w, const LevelMap& value) {
  const auto& entries = value.entries();
  const auto isIndex = [](const auto& entry) { return js::isArrayIndexKey(entry.first); };
  w.beginObject();
  // Without an index key the insertion order is already right, so the extra list is built only
  // when one is present.
  if (std::any_of(entries.begin(), entries.end(), isIndex)) {
    // Holds pointers into the map's own entries, which stay valid because the map isn't changed
    // while it is written.
    std::vector<std::pair<uint64_t, const std::pair<std::string, double>*>> indexed;
    for (const auto& entry : entries)
      if (isIndex(entry)) indexed.emplace_back(std::stoull(entry.first), &entry);
    // Compares the parsed numbers, since comparing the texts would put "10" before "2".
    stableSortBy(indexed, [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, entry] : indexed) {
      w.key(entry->first);
      w.number(entry->second);
    }
  }
  for (const auto& entry : entries) {
    // Already written in the sorted part; without this skip the key would appear twice in the
    // object.
    if (isIndex(entry)) continue;
    w.key(entry.first);
    w.number(entry.second);
  }
  w.endObject();
}

// Reading, the tree and the text are given the same table, so a member added to it takes part in
// all three at once.
bool readValue(const Json& in, GameState& out) { return readRecord<GameState>(in, out, kStateFields); }
Json toJson(const GameState& state) { return writeRecord<GameState>(state, kStateFields); }
void writeJsonText(JsonTextWriter& w, const GameState& state) { writeRecordText<GameState>(w, state, kStateFields); }

// The key is first turned into its position in kStateFields, so it must be spelled as in the
// table. The answer concerns the stored key, not whether the member holds a useful value.
bool isStateKeyMissing(const GameState& state, std::string_view key) {
  return state.keys.isMissing(fieldIndex(kStateFields, key));
}

// For code that has filled in a member itself and wants it treated as present from then on.
void clearStateKeyMissing(GameState& state, std::string_view key) {
  state.keys.clearMissing(fieldIndex(kStateFields, key));
}

void clearStateKeysMissing(GameState& state) { state.keys.clearMissing(); }

// Members not assigned here keep the values GameState is constructed with. The ones below need
// something from outside, such as the clock, the language, the audio or random draws, or have a
// factory of their own.
GameState createDefaultState(const StateEnvironment& env) {
  // Used only when the environment brings no generator. The same start time gives the same seed
  // and so the same draws. The time is clamped at 0 first because casting a negative double to an
  // unsigned integer is undefined; any negative time therefore leaves the constant alone as the
  // seed.
  Random fallback(0x5157494253544154ull ^ static_cast<uint64_t>(std::max(0.0, finiteOr(env.nowMs, 0))));
  // Bound by reference, so the draws made here advance the caller's generator and a later use of
  // it continues from there.
  Random& random = env.random ? *env.random : fallback;
  GameState state;
  state.hatUnlockProgress = createDefaultHatUnlockProgress(env.nowMs, env.steamAvailable);
  state.settings = createDefaultSettingsState(env.language, env.audio);
  // Reads the rod that the freshly constructed fishing state has equipped, so anything that
  // changes the starting rod must come before this line.
  state.seagull = createDefaultSeagullState(env.nowMs, random, state.fishing.equippedRodId, std::nullopt);
  state.redPanda = createDefaultRedPandaState(1);
  state.aquarium = createDefaultAquariumState();
  state.lastActiveAt = env.nowMs;
  return state;
}

// Doesn't go through createDefaultState, so the clock, the language and the random draws play no
// part in loading. Input that isn't an object, such as null, is read as an empty object.
GameState stateFromJson(const Json& loaded) {
  GameState state;
  // The two arms of the conditional share one value type, so an object is copied for the read; the
  // temporary lives until readRecord returns.
  readRecord<GameState>(loaded.is_object() ? loaded : Json::object(), state, kStateFields);
  return state;
}

Json stateToJson(const GameState& state) { return toJson(state); }

// Streams straight into the string, without building the JSON tree that stateToJson returns.
std::string stateToText(const GameState& state) {
  std::string text;
  JsonTextWriter writer(text);
  writeJsonText(writer, state);
  return text;
}

void writeStateText(JsonTextWriter& w, const GameState& state) { writeJsonText(w, state); }

// Gives the persistable form without turning the whole state into a tree. Only the listed members
// become JSON, the persistence functions change that small object, and the result is laid over the
// streamed record.
void writePersistableStateText(JsonTextWriter& w, const GameState& state) {
  // The members the persistable form reads, as the tree path holds them; every other member
  // is written as it stands.
  Json read = Json::object();
  // If createPersistableState or withExpeditionBackup comes to read another member, its key must
  // be added here, or they will see it as absent.
  for (std::string_view name : {"saveVersion", "resources", "expedition"}) {
    const size_t index = fieldIndex(kStateFields, name);
    if (index < kStateFields.size() && kStateFields[index].present(state))
      read[std::string(name)] = kStateFields[index].write(state);
  }
  // The persistable form is made first and the expedition backup is applied to its result. The
  // object has been moved from after this line and must not be read again.
  const Json overrides = withExpeditionBackup(createPersistableState(std::move(read)));
  writeRecordText<GameState>(w, state, kStateFields, &overrides);
}

}  // namespace qwib
