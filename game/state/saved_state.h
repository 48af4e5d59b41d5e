#pragma once
// The saved state: one record of typed per-feature records, written as the JSON
// object every store keeps. Fields 1..87 are the keys of a new state, in their
// order; the optional fields after them are the keys features add later (absent
// until written). Keys the code does not know are kept in `keys` and written back
// where they stood.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/base/json.h"
#include "game/base/state_record.h"
#include "game/companions/collared_dove_state.h"
#include "game/companions/red_panda_state.h"
#include "game/companions/seagull_state.h"
#include "game/companions/sparrow_state.h"
#include "game/economy/echo/echo_grove_state.h"
#include "game/economy/resources_state.h"
#include "game/fishing/aquarium_state.h"
#include "game/fishing/fishing_state.h"
#include "game/mine/mine_state.h"
#include "game/nest/nest_state.h"
#include "game/parrot/parrot_state.h"
#include "game/ui/settings_state.h"
#include "game/world/player_state.h"

namespace qwib {

class Random;

inline constexpr int SAVE_VERSION = 14;
inline constexpr size_t DEFAULT_STATE_KEY_COUNT = 87;

// Upgrade id -> level (`upgrades`, `sunflowerUpgrades`), in insertion order. A level
// that is not a number reads as 0.
class LevelMap {
 public:
  LevelMap() : revision_(nextRevision()) {}
  double level(std::string_view id) const;
  // Changes with every change of the levels, and differs between any two contents
  // (a copy keeps it): what is derived from the levels is kept while it holds.
  uint64_t revision() const { return revision_; }
  bool has(std::string_view id) const { return find(id) != nullptr; }
  // Owned: level 1 or more.
  bool owns(std::string_view id) const { return level(id) >= 1; }
  void set(std::string_view id, double level);
  bool erase(std::string_view id);
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  const std::vector<std::pair<std::string, double>>& entries() const { return entries_; }

 private:
  friend bool readValue(const Json& in, LevelMap& out);
  const double* find(std::string_view id) const;
  static uint64_t nextRevision();
  std::vector<std::pair<std::string, double>> entries_;
  uint64_t revision_;
};
bool readValue(const Json& in, LevelMap& out);
Json toJson(const LevelMap& value);
void writeJsonText(JsonTextWriter& w, const LevelMap& value);

struct GameState {
  // --- the 87 keys of a new state, in order ---
  double saveVersion = SAVE_VERSION;
  ResourcesState resources;
  PlayerState player;
  double arcadeMatchesPlayed = 0;
  Json hatUnlockProgress = createDefaultHatUnlockProgress(0, false);
  bool hasMetMonsterInExpedition = false;
  bool hasSeenExpeditionFloor1Tutorial = false;
  bool hasSeenExpeditionSkillPointTutorial = false;
  bool hasSeenExpeditionChestTutorial = false;
  double expeditionChestTutorialVersion = 0;
  bool hasSeenExpeditionFloor9Intro = false;
  bool hasTriggeredExpeditionSpendPointsPrompt = false;
  bool hasSeenExpeditionSpendPointsPrompt = false;
  bool floorOneMineEntranceOpened = false;
  MineState mine;
  bool hasSeenQwibsmithIntro = false;
  bool hasUnlockedDesertMap = false;
  bool hasSeenDesertMapIntro = false;
  bool hasSeenSparrowFishingUnlockTutorial = false;
  bool hasSeenSparrowSeedFeederTutorial = false;
  bool hasSeenSparrowMilestonesTutorial = false;
  bool hasSeenSparrowResonanceTutorial = false;
  bool hasSeenParrotForgeTutorial = false;
  double parrotForgeTutorialVersion = 0;
  bool hasSeenCrowMetalworkTutorial = false;
  bool hasSeenFishingUnlockTutorial = false;
  bool hasSeenFishingBridgeTutorial = false;
  bool hasSeenAquariumUnlockTutorial = false;
  bool hasSeenAquariumTutorial = false;
  bool hasSeenFishMarketTutorial = false;
  bool hasSeenMineTutorial = false;
  Json aquariumTutorial = Json::object();
  std::string desertMapTutorialStage = "inactive";
  SparrowState sparrow;
  CollaredDoveState collaredDove;
  double sparrowCount = 1;
  double sparrowTotalEnergyDrained = 0;
  double sparrowPrestigeCount = 0;
  double sparrowSeedFeedRatePercent = 25;
  bool isFeedingSparrow = false;
  Json settings = createDefaultSettingsState("en", Json());
  SeagullState seagull;
  ParrotState parrot;
  RedPandaState redPanda;
  LevelMap upgrades;
  LevelMap sunflowerUpgrades;
  std::string sunflowerTreeView = "base";
  double sunflowerFieldReturnMap = 0;
  double nestReturnMap = 0;
  double desertSandstormTimeRemaining = 0;
  double desertSandstormCooldownRemaining = 0;
  Json totalPopcornCollected = 0;  // stored amount
  double lastShinyFishCaughtAt = 0;
  double lastPlayerShinyFishCaughtAt = 0;
  double playTime = 0;
  bool hasEnteredDungeon = false;
  bool hasTalkedToMonster = false;
  double monsterFeedProgress = 0;
  Json monsterPopcornFed = 0;  // stored amounts
  Json monsterFeathersFed = 0;
  Json monsterSeedsFed = 0;
  Json monsterTwigsFed = 0;
  Json monsterMonetaFed = 0;
  double evolutionCount = 0;
  double rebirthCount = 0;
  double goldenCascadeBestReqwib = 0;
  double dungeonFogAlpha = 1;
  double fishInventoryScroll = 0;
  double totalFishCaught = 0;
  double communityGoalFishCounterVersion = 2;
  double communityGoalFishCaught = 0;
  double communityGoalCounterVersion = 4;
  Json communityGoalPending = Json::object();
  Json communityGoalPendingEndsAt = Json::object();
  Json fishInventory = Json::array();  // [{fishId, count}]
  Json activeFishIds = Json::array();
  Json activeFishBuffs = Json::object();
  bool fishBuffThirdSlotUnlocked = false;
  AquariumState aquarium;
  FishingState fishing;
  NestState nest;
  bool hasSeenSeedTab = false;
  bool hasSeenTwigTab = false;
  bool hasSeenNestTwigTutorial = false;
  bool hasSeenNestInteriorUnlockTutorial = false;
  bool hasSeenMineTab = false;
  double lastActiveAt = 0;

  // --- keys features add later ---
  std::optional<Json> expedition;
  std::optional<Json> achievements;
  std::optional<EchoGroveState> echoGrove;
  std::optional<double> echoUpgradeLevelVersion;
  std::optional<std::vector<Json>> legacyRecoverySnapshots;
  std::optional<Json> fishWeightRecords;
  std::optional<double> manualFishingCatches;
  std::optional<double> shinyPityCatches;
  std::optional<Json> lastShinyFishCaughtId;
  std::optional<Json> lastPlayerShinyFishCaughtId;
  std::optional<Json> discoveredFish;
  std::optional<Json> discoveredShinyFish;
  std::optional<Json> lockedFish;
  std::optional<IdRef> activeFishId;
  std::optional<Json> clickedMapArrows;
  std::optional<bool> isShopMinimized;
  std::optional<bool> isAutoCollecting;
  std::optional<bool> isAutoFishing;
  std::optional<bool> isDrainingSparrow;
  std::optional<bool> sparrowAutoMitosisEnabled;
  std::optional<bool> sparrowAutoReqwibEnabled;
  std::optional<double> sparrowResonanceXP;
  std::optional<Json> monsterFishFed;
  std::optional<bool> hasCompletedIntroTutorial;
  std::optional<bool> hasMetSeagull;
  std::optional<bool> hasSatOnSunflowerMachine;
  std::optional<Json> disabledSunflowerUpgrades;
  std::optional<bool> hasUnlockedEvolve;
  std::optional<bool> hasSeenBridgeCastleArrivalDialogue;
  std::optional<Json> pendingBridgeCastleArrivalDialogue;
  std::optional<bool> hasSeenCarpentryTutorial;
  std::optional<bool> hasSeenEchoFieldIntro;
  std::optional<bool> hasSeenMineTreasureUnlockTutorial;
  std::optional<bool> hasSeenSacrificeRoomTutorial;
  std::optional<bool> hasSeenSeagullTutorial;
  std::optional<bool> hasSeenExpeditionEndOfContent;
  std::optional<bool> hasSeenSunflowerAutoBuyIntro;
  std::optional<double> fishingBridgeTutorialVersion;
  std::optional<Json> desertMineProgress;
  std::optional<Json> pendingJunkRemovalCompensationMoneta;
  std::optional<bool> nextCollectionStageUnlocked;

  RecordKeys keys;
};

bool readValue(const Json& in, GameState& out);
Json toJson(const GameState& state);
void writeJsonText(JsonTextWriter& w, const GameState& state);

// Whether the loaded text lacked a top-level key (absent, or of a type the key cannot
// take). Cleared at the end of the load sequence.
bool isStateKeyMissing(const GameState& state, std::string_view key);
void clearStateKeyMissing(GameState& state, std::string_view key);
void clearStateKeysMissing(GameState& state);

// What a new state depends on besides constants. Nothing here reads a clock: the
// caller passes the time.
struct StateEnvironment {
  double nowMs = 0;
  // The game's generator; null: one seeded from nowMs (reproducible for a given time).
  Random* random = nullptr;
  std::string language = "en";  // the current language
  Json audio;                   // the sound manager's settings; null: its defaults
  bool steamAvailable = false;
};

// A new state: the 87 keys in order.
GameState createDefaultState(const StateEnvironment& env);

// Type-only reading of a loaded state (no normalisers): see readRecord. A value that
// is not an object gives the default record of each key, all marked missing.
GameState stateFromJson(const Json& loaded);
Json stateToJson(const GameState& state);
// The state's text, exactly as a browser's JSON.stringify would write it.
std::string stateToText(const GameState& state);
// The same text, written straight to `w` (the save encoder audits it on the way).
void writeStateText(JsonTextWriter& w, const GameState& state);
// What the save manager writes, straight from the typed state: the text of
// withExpeditionBackup(createPersistableState(stateToJson(state))). Only the members that
// form changes go through a tree.
void writePersistableStateText(JsonTextWriter& w, const GameState& state);

}  // namespace qwib
