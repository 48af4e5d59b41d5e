#pragma once
// The nest: its tiers and build bar, the twig shop, upgrade automation, the forest and
// its chopping, the planter boxes, the field and riverside buildings. It owns
// `state.nest`; the game copies getState into the state on every change.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/nest/nest_host.h"
#include "game/nest/nest_record.h"
#include "game/nest/nest_rules.h"
#include "game/world/map_object.h"
#include "game/world/map_object_collision_resolver.h"

namespace qwib {

class Random;

// The red panda working the forest.
struct NestCompanionCollector {
  double x = 0;
  double y = 0;
  std::string targetId;
};

// Where a tree lives: a wild tree, or tree `treeIndex` of a planter box.
struct NestTreeRef {
  bool box = false;
  size_t index = 0;  // wild: into forest.trees; box: into cultivation.treeBoxes
  int treeIndex = 0;
};

// What one nest step sees of the world.
struct NestForestContext {
  bool isNestExteriorActive = false;      // the nest map is shown
  bool isBackgroundForestActive = false;  // the red panda's background assist
  double playerX = 0;
  double playerY = 0;
  double worldWidth = 0;
  double worldHeight = 0;
  MapObjectListPtr collisionObjects;  // the nest map's objects (their colliders block trees)
  double popcornPickupRadius = 40;
  std::vector<NestCompanionCollector> companionCollectors;
};

// One tree as the scene draws and chops it: wild, or a tree of a planter box.
struct NestRenderTree {
  std::string id;
  double x = 0;
  double y = 0;
  double age = 0;
  double hp = 0;
  double maxHp = 0;
  double growthSeconds = 0;
  double chopPulse = 0;
  double slashSeed = 0;
  std::optional<double> slashAngle;
  std::optional<double> collapseTimer;
  bool cultivated = false;
  int boxSlot = -1;     // cultivated trees
  int treeIndex = 0;    // 0..3 within the box
  bool mature = false;  // choppable
  bool felled = false;
  const char* stage = "fresh";  // "fresh", "growing", "mature"
};

struct NestBuildProgress {
  int tier = 0;
  int nextTier = 1;
  double current = 0;
  double required = 0;
  double progress = 0;
  bool isComplete = false;
  bool isMaxed = false;
};

// What the build bar says: `barKey` replaces the "current/required" count when set, and
// `lineKey` is the line under the bar (empty: none).
struct NestBuildBarTexts {
  const char* barKey = nullptr;
  const char* lineKey = nullptr;
};
NestBuildBarTexts nestBuildBarTexts(const NestBuildProgress& progress, bool hasSeenIntro, bool firstTreeChopped);

struct NestUpgradeMaxPreview {
  double totalCost = 0;
  int targetLevel = 0;
  int levelsGained = 0;
  double targetValue = 0;
};

// One single-purchase row of the cultivation shop.
struct NestShopItem {
  std::string id;
  double price = 0;
  bool owned = false;
  bool visible = false;
  bool affordable = false;
};

struct NestCultivationShopSnapshot {
  // The box button's stage: "box", "evolution", "specialize", "quadEvolution", "quadruple", "maxed".
  std::string treeBoxStage;
  double treeBoxCost = 0;
  std::string treeBoxCostCurrency;  // "twigs" or "goldenFeathers"
  bool treeBoxAffordable = false;
  bool treeBoxEvolution = false;
  bool treeBoxQuadEvolution = false;
  int treeBoxCount = 0;      // all boxes
  int mainBoxCount = 0;      // slots 0..15
  int specializedCount = 0;  // of slots 0..15
  int quadrupleCount = 0;    // of slots 0..15
  int treeBoxLimit = kNestMainBoxes;
  int expansionCount = 0;
  int expansionLimit = kNestExpansionBoxes;
  double expansionCost = 0;
  bool expansionVisible = false;
  bool expansionAffordable = false;
  NestShopItem fertilizer, specializedFertilizer, grainSilo, cornfield, sunflowerField, wateringWell;
  double growthSeconds = 60;
  // The twig shop.
  int twigValueLevel = 0;
  double twigValuePerPeck = 0, nextTwigValuePerPeck = 0, twigValueCost = 0;
  bool twigValueMaxed = false;
  int peckRateLevel = 0;
  double peckRate = 0, nextPeckRate = 0, peckRateCost = 0;
  bool peckRateVisible = false, peckRateMaxed = false;
  int peckPowerLevel = 0;
  double peckDamage = 1, nextPeckDamage = 1, peckPowerCost = 0;
  bool peckPowerVisible = false, peckPowerMaxed = false;
  // Each twig upgrade's cap and whether the nest's twigs cover its next level.
  int twigValueMaxLevel = 0, peckRateMaxLevel = 0, peckPowerMaxLevel = 0;
  bool twigValueAffordable = false, peckRateAffordable = false, peckPowerAffordable = false;
  int nestTier = 0;  // the quadruple evolution waits for tier 1
  double grainSiloMultiplier = 1;
  double cornfieldRespawnMultiplier = 1;
  double sunflowerFieldSeedProductionMultiplier = 1;
  double wateringWellResourceMultiplier = 1;
  int treeBoxQuadEvolutionRequiredNestTier = 2;  // shown as tier + 1
};

struct NestRiversideShopItem {
  std::string id;
  int level = 0;
  int maxLevel = 1;
  double price = 0;  // the next level's
  bool visible = false;
  bool requirementMet = false;
  std::string missingRequirement;  // "tier", "fields", "boxes", "breeding" or empty
  bool affordable = false;
  bool maxed = false;
  NestPoint position;
};

struct NestRiversideShopSnapshot {
  bool visible = false;
  std::vector<NestRiversideShopItem> items;
};

class NestManager {
 public:
  // `saved` null: a nest with no saved record (it starts locked).
  NestManager(NestHost& host, Random& random, const NestState* saved);

  // ---- the record ----
  const NestState& getState();
  // The live record as it stands, without the lazy repairs of getState.
  const NestState& record() const { return nest_; }
  // `savedRecord` false: the save held no nest record (the nest then starts locked).
  void setState(const NestState& nest, bool notify = true, bool savedRecord = true);
  bool isUnlocked() const { return nest_.unlocked; }
  void unlock();
  // The sawmill's and the breeding lake's records: those pieces read and write them here, then
  // call `notifyChange` so the state's copy follows. The stored twigs and wood likewise.
  Json& carpentryRecord() { return nest_.carpentry; }
  Json& fishBreedingRecord() { return nest_.fishBreeding; }
  Json& resourcesRecord() { return nest_.resources; }
  void notifyChange();

  // ---- tiers and the build bar ----
  double getResourceMultiplier() const;
  double getForestTwigMultiplier() const;
  double getTwigRewardPerHit() const;
  NestBuildProgress getNestBuildProgress() const;
  void addNestBuildProgress(double twigs);
  double getNestTierCostForTier(double tier) const { return nestTierGoal(tier); }
  double getNestCumulativeCostThroughTier(double tier) const { return nestCumulativeGoalBelow(tier); }
  int getMaxNestTierForCurrentEvolution() const;
  bool canNestTierAdvancePastGates() const;
  bool advanceNestTierForEvolution();
  // The nest's step of an evolution reset (after the evolution count rose); `stateTier` is
  // the tier `state.nest` holds.
  void resetForEvolution(double stateTier);
  void unlockExpeditionIfTierTwoComplete();
  int tier() const { return static_cast<int>(nest_.tier); }
  bool canMigrate() const { return nest_.tier >= 1; }
  double getEssenceFromMigration() const { return 0; }
  bool canUpgradeNest() const { return false; }
  bool upgradeNest() { return false; }
  double getNestTierCost() const { return nestTierGoal(nest_.tier); }
  double getMaxOfflineSeconds() const { return FOREST_BALANCE.maxOfflineSeconds; }

  // ---- the twig shop (an expected level that is not the current one refuses) ----
  int getTwigValueUpgradeLevel() const;
  int getPeckRateUpgradeLevel() const;
  int getPeckPowerUpgradeLevel() const;
  bool purchaseTwigValueUpgrade(bool max = false, int expectedLevel = -1);
  bool purchasePeckRateUpgrade(bool max = false, int expectedLevel = -1);
  bool purchasePeckPowerUpgrade(bool max = false, int expectedLevel = -1);
  // kind "twig-value", "peck-rate", anything else: peck power.
  NestUpgradeMaxPreview getCultivationUpgradeMaxPreview(std::string_view kind) const;
  double getNestTwigs() const;
  double getNestWood() const;
  void addNestTwigs(double twigs);
  // The monster's feeding takes twigs this way.
  void setNestTwigs(double twigs);

  // ---- chop rates ----
  double getForestChopDamagePerSecond() const;
  double getQwibForestChopHitRatePerSecond() const;
  double getQwibForestPeckDamage() const;
  double getQwibForestChopDamagePerSecond() const;
  // "qwib" for the pigeon, anything else for a companion.
  double getEstimatedTwigGenPerSecond(std::string_view kind = "qwib") const;

  // ---- upgrade automation ----
  bool isUpgradeAutomationUnlocked() const { return nest_.tier >= 2; }
  bool isGoldenPopcornAutomationUnlocked() const;
  bool isSunflowerAutomationUnlocked() const { return isGoldenPopcornAutomationUnlocked(); }
  bool isAutoPopcornEnabled() const { return isUpgradeAutomationUnlocked() && nest_.autoPopcornEnabled; }
  bool isAutoSeedsEnabled() const { return isUpgradeAutomationUnlocked() && nest_.autoSeedsEnabled; }
  bool isAutoGoldenPopcornEnabled() const;
  bool isAutoSunflowerUpgradesEnabled() const;
  bool toggleAutoPopcorn();
  bool toggleAutoSeeds();
  bool toggleAutoGoldenPopcorn();
  bool toggleAutoSunflowerUpgrades();
  void updateUpgradeAutomation(double dt);
  void updateSunflowerUpgradeAutomation(double dt);

  // ---- the step ----
  void update(double dt, const NestForestContext& context);

  // ---- the forest ----
  void updateForest(double dt, const NestForestContext& context);
  const std::vector<NestRenderTree>& getRenderableForestTrees();
  uint64_t renderableTreeRevision() const { return revision_; }
  std::optional<NestPoint> getForestAutoMoveTarget(double x, double y, const NestForestContext& context);
  std::optional<NestPoint> getForestCompanionMoveTarget(double x, double y, double playerX, double playerY,
                                                        const NestForestContext& context,
                                                        std::string_view preferredId = {});
  bool isForestAutoCollectUnlocked() const { return nest_.forest.autoCollectUnlocked; }
  bool isForestAutoCollectEnabled() const {
    return nest_.forest.autoCollectUnlocked && nest_.forest.autoCollectEnabled;
  }
  bool toggleForestAutoCollect();
  bool hasSeenForestIntro() const { return nest_.forest.hasSeenIntro; }
  void markForestIntroSeen();
  double getEffectiveForestChopRadius(const NestForestContext& context) const;
  double getForestSpawnRatePerSecond() const { return 1 / FOREST_BALANCE.baseSpawnIntervalSeconds; }
  int getForestCapacity() const { return static_cast<int>(FOREST_BALANCE.baseCapacity); }
  bool spawnForestTree(const NestForestContext& context, bool preGrown);
  NestForestUpgrades getForestUpgradeLevels() const { return {}; }
  std::string_view activeTreeId() const {
    return nest_.forest.activeTreeId.id ? std::string_view(*nest_.forest.activeTreeId.id) : std::string_view();
  }

  // ---- cultivation ----
  void advanceCultivationTime(double seconds, bool notify = false);
  // Writes a chopped view back into its box.
  void syncCultivatedTreeView(const NestRenderTree& tree);
  NestCultivationShopSnapshot getCultivationShopSnapshot() const;
  bool purchaseTreeBox();
  bool purchaseTreeBoxExpansion();
  bool purchaseFertilizer();
  bool purchaseSpecializedFertilizer();
  bool purchaseGrainSilo();
  bool purchaseCornfield();
  bool purchaseSunflowerField();
  bool purchaseWateringWell();
  double getGrainSiloMultiplier() const;
  double getPopcornRespawnMultiplier() const;
  double getSeedProductionMultiplier() const;
  double getWateringWellResourceMultiplier() const;

  // ---- riverside ----
  NestRiversideShopSnapshot getRiversideShopSnapshot() const;
  bool purchaseRiversideUpgrade(std::string_view id, int expectedLevel = -1);

  // ---- background work (the red panda, hidden-tab and offline time) ----
  double applyBackgroundCompanionWork(double dt, double share = 0.55);
  double applyBackgroundCompanionDamageHits(double hits);
  double syncBackgroundCompanionTreeWork(double seconds);
  // Offline twigs into the nest's resources and its build bar.
  void grantOfflineTwigs(double twigs);

  // ---- effects the scene takes ----
  std::vector<int> consumeConstructionSpawnEffectSlots();
  std::vector<std::string> consumeFieldConstructionEffects();
  std::vector<int> consumeTierUpEffectTiers();
  bool consumeGrainSiloConstructionEffect();

 private:
  using TreeRef = NestTreeRef;
  struct ChainFall {
    double delay = 0;
    double x = 0;
    double y = 0;
    double angle = 0;
    int links = 0;
    bool strong = false;  // from a specialized-fertilizer box tree
    std::string fromId;
  };

  void normalize(bool savedRecord);
  void markTreesChanged();
  void playTierUp(int tier);
  double boxTreeHp() const;
  double boxGrowthSeconds() const;
  bool purchaseTwigUpgrade(NestTwigUpgrade kind, bool max, int expectedLevel);
  int twigLevel(NestTwigUpgrade kind) const;
  bool spendTwigs(double amount);
  bool hasTwigs(double amount) const;
  std::vector<TreeRef> allTrees() const;
  std::optional<TreeRef> findTree(std::string_view id) const;
  NestRenderTree viewOf(const TreeRef& ref) const;
  std::string treeIdOf(const TreeRef& ref) const;
  bool isMatureRef(const TreeRef& ref) const;
  double refHp(const TreeRef& ref) const;
  // Applies damage to a tree; answers the damage dealt and whether it fell.
  double hitTree(const TreeRef& ref, double hits, double damagePerHit, bool byPigeon, bool countGoal, double fromX,
                 double fromY, bool* felled);
  void onTreeFelled(const TreeRef& ref);
  void payTwigHits(double twigHits, bool countGoal, double goalAmount, double x, double y);
  void compostCheck(const TreeRef& ref);
  void queueBoxConstruction(int slot) { constructionSlots_.push_back(slot); }
  // Where a collector at `fromX` stands to work the tree; none when it cannot be reached.
  std::optional<NestPoint> standPoint(const NestRenderTree& tree, double fromX) const;
  bool spotClear(double x, double y) const;
  bool placeBlocked(double x, double y) const;
  void validatePlacement(const NestForestContext& context);
  void refreshColliders(const NestForestContext& context);
  void chopOnNestMap(double dt, const NestForestContext& context);
  void runChainFalls(double dt);
  std::optional<TreeRef> nearestMature(double x, double y, double within, const std::vector<std::string>& taken,
                                       bool reachableOnly, bool preferBank) const;
  NestPoint routeOverBridge(double fromX, double fromY, NestPoint to) const;
  void syncGrove();

  NestHost& host_;
  Random& random_;
  NestState nest_;
  bool changed_ = false;
  uint64_t revision_ = 1;
  uint64_t viewsRevision_ = 0;
  std::vector<NestRenderTree> views_;
  double automationTimers_[3] = {0, 0, 0};
  double sunflowerTimer_ = 0;
  double chopSoundCooldown_ = 0;
  double pigeonHitAccumulator_ = 0;
  std::vector<double> companionHitAccumulators_;
  std::vector<std::string> companionTargets_;
  double backgroundHitAccumulator_ = 0;
  std::string autoTargetId_;
  std::vector<ChainFall> chainFalls_;
  // Placement check inputs.
  const MapObjectList* placementObjects_ = nullptr;
  double placementWorldW_ = -1;
  double placementWorldH_ = -1;
  double placementBoxCount_ = -1;
  struct NestStandSpots {
    double x = 0;
    double y = 0;
    bool right = false;
    bool left = false;
    bool centre = false;
  };
  mutable std::unordered_map<std::string, NestStandSpots> standCache_;
  std::vector<MapCollider> colliders_;
  const MapObjectList* collidersOf_ = nullptr;
  double worldW_ = 0;
  double worldH_ = 0;
  std::vector<int> constructionSlots_;
  std::vector<std::string> fieldConstructions_;
  std::vector<int> tierUps_;
  bool grainSiloConstruction_ = false;
};

}  // namespace qwib
