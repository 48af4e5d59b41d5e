/*
 * Runs the fishing manager against a fake host that holds a real game state, hands out scripted
 * random draws and records what the manager reports. A test sets the state, map, nodes and draws,
 * calls the manager, then reads the result from the state and the host's records. Most tests use a
 * small catalogue with round numbers, so expected values can be worked out by hand. The last three
 * use the game's own catalogue to check tier, floor, weight and lure rules. Draws are taken in
 * order, so a script must follow the order in which a catch asks for them.
 */
#include "game/fishing/fishing_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/data/fish_ids.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fishing_catalogue_rows.h"
#include "game/fishing/tackle_rules.h"
#include "game/state/fishing_keys.h"
#include "game/state/saved_state.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// A small catalogue: bridge species over three tiers, floor 1 with a common and an uncommon,
// the night floor with a mythic. Ids are real catalogue ids where the records check them.
const std::vector<FishRollSpecies>& fixtureSpecies() {
  // With rod_simple at the bridge, silver counts in full at 50, perch_tan is one tier up and
  // counts 0.15 of 10, and huchen is two tiers up and left out. The sum is 51.5, so draws of 0.1
  // and the default 0.5 both land on silver. The list is static because tests keep references to
  // its entries.
  static const std::vector<FishRollSpecies> species = {
      {"fish_silver", kRarityCommon, "coastal", 50, 0},
      {"perch_tan", kRarityUncommon, "reef", 10, 1},
      {"huchen", kRarityLegendary, "freshwater", 1, 2},
      {"exp_f1_sylvan_minnow", kRarityCommon, "expedition", 1, 8, 1, 1.0 / 45, 0},
      {"exp_f1_fernfin_darter", kRarityUncommon, "expedition", 1, 8, 1, 1.0 / 60, 2},
      {"exp_f10_lake_guardian", kRarityMythic, "expedition", 1, 8, 10, 1.0 / 36e8, 8},
  };
  return species;
}
const std::vector<FishingRodRow>& fixtureRods() {
  // Among the first three rods the fastest is not the one that pays most: rod_pro has speed 0.5
  // and pays 2, rod_normal has 0.9 and pays 3. That lets a test tell the two choices apart.
  // rod_divine needs evolution 5.
  static const std::vector<FishingRodRow> rods = {
      {"rod_simple", 0, 1, 1, 0, {}},
      {"rod_normal", 1, 0.9, 3, 0, {{"fish_silver", 10}}},
      {"rod_pro", 2, 0.5, 2, 0, {{"perch_tan", 5}, {"fish_silver", 3}}},
      {"rod_divine", 8, 0.1, 30, 5, {{"huchen", 2}}},
  };
  return rods;
}
const std::vector<FishingTackleRow>& fixtureTackle() {
  // No fixture species has the type cosmic, so bait_cosmic always meets an empty choice.
  // lure_master needs evolution 4.
  static const std::vector<FishingTackleRow> tackle = {
      {"bait_reef_coral", TackleKind::consumable, "type_boost", 1, "reef"},
      {"bait_cosmic", TackleKind::consumable, "type_boost", 1, "cosmic"},
      {"lure_basic", TackleKind::lure, "progression_objective", 3},
      {"lure_master", TackleKind::lure, "trophy_weight_mult", 1.25, std::nullopt, false, {}, 4},
  };
  return tackle;
}

FishingCatalogueView fixtureCatalogue() {
  FishingCatalogueView v;
  v.species = fixtureSpecies();
  v.rods = fixtureRods();
  v.tackle = fixtureTackle();
  // A fixed range of 1 to 3 kg for each species keeps weight limits easy to compute. The next
  // formulas give 100 XP for level 1 and 120 for level 2; a rod speed of 0.5 gives a reel factor
  // of 0.675 and a cooldown of 1.5 seconds.
  v.massRange = [](const FishRollSpecies&) { return FishMassRange{1, 3}; };
  v.levelXpRequirement = [](double level) { return std::floor(100 * std::pow(1.2, level - 1)); };
  v.rodReelFactor = [](double speed) { return 0.35 + 0.65 * std::clamp(speed, 0.05, 1.0); };
  v.rodCooldownSeconds = [](double speed) { return std::max(0.25, 3 * speed); };
  v.xpPerFish = [](int rarity) { return rarity == kRarityCommon ? 5.0 : rarity == kRarityUncommon ? 15.0 : 300.0; };
  return v;
}

// Stands in for the rest of the game. Answers a test doesn't set are neutral, 1 for a multiplier
// and 0 for a bonus, so an expected value holds just the factors the test turns on. The clock is
// constant, which lets a time stamp be compared exactly.
class FakeFishingHost final : public FishingHost {
 public:
  GameState state = createDefaultState({});
  int map = map_id::kBridge;
  bool transitioning = false;
  double evolution = 1;
  bool aquarium = false;
  std::set<std::string> nodes;
  std::deque<double> draws;  // scripted draws; 0.5 once they run out
  std::map<std::string, double> multipliers;
  double moneta = 0;
  double seeds = 0;
  std::vector<std::string> added, floats, rewards, communityKinds;
  int saves = 0, autoButtonRefreshes = 0, levelChanges = 0;

  // The keys are taken from the state at each call, so a test may change the state between two
  // manager calls.
  FishingKeys keys() override { return fishingKeysOf(state); }
  int currentMap() override { return map; }
  bool isTransitioning() override { return transitioning; }
  bool isOnExpeditionRunMap() override { return isExpeditionRunMap(map); }
  double evolutionCount() override { return evolution; }
  bool hasSunflowerUpgrade(std::string_view id) override { return nodes.count(std::string(id)) > 0; }
  double random() override {
    // 0.5 lies far above the shiny chances used here, around 2e-5, so a catch with no scripted
    // shiny draw stays plain.
    if (draws.empty()) return 0.5;
    const double d = draws.front();
    draws.pop_front();
    return d;
  }
  double nowMs() override { return 1.7e12; }
  double playerX() override { return 100; }
  double playerY() override { return 200; }
  double fishSpeciesCount(std::string_view) override { return 0; }
  double fishMultiplier(std::string_view type) override {
    auto it = multipliers.find(std::string(type));
    return it == multipliers.end() ? 1 : it->second;
  }
  std::string addFishToInventory(std::string_view id, bool shiny, double, std::string_view source) override {
    added.push_back(std::string(id) + (shiny ? "*" : "") + "/" + std::string(source));
    return shiny ? toShinyFishId(id) : std::string(id);
  }
  double fishSaleValue(std::string_view) override { return 10; }
  bool isFishDiscovered(std::string_view) override { return false; }
  double aquariumShinyChanceMultiplier() override { return 1; }
  bool isHousedInAquarium(std::string_view) override { return false; }
  bool isAquariumUnlocked() override { return aquarium; }
  void clearAquariumModifierCache() override {}
  bool isFishMarketUnlocked() override { return false; }
  double fishMarketContractBonus(std::string_view) override { return 0; }
  double communityShinyChanceMultiplier() override { return 1; }
  double communityFlockMonetaBonus() override { return 0; }
  void recordCommunityGoalProgress(std::string_view kind, double) override { communityKinds.emplace_back(kind); }
  double seagullMigrationCount() override { return 0; }
  void recordNestBreedingCatch(std::string_view, bool) override {}
  std::vector<std::string> upgradeRequiredFishIds() override { return {}; }
  void checkAchievements(std::string_view) override {}
  double addMoneta(double amount) override { return moneta += amount; }
  void addSunflowerSeeds(double amount) override { seeds += amount; }
  void reportCurrencyGain(std::string_view, double) override {}
  void animateMonetaCoin(double) override {}
  std::string translate(std::string_view key, std::string_view value) override {
    // Returning the key with its value keeps the expected texts free of any language, as in
    // fishing.levelValue:3.
    return std::string(key) + (value.empty() ? "" : ":" + std::string(value));
  }
  std::string formatNumber(double value) override { return std::to_string(static_cast<long long>(value)); }
  void showFloatText(std::string_view text, double, double, std::string_view) override { floats.emplace_back(text); }
  void showRewardText(std::string_view text, double, double, std::string_view, std::string_view) override {
    rewards.emplace_back(text);
  }
  void updateCurrencyHUD() override {}
  void onFishingLevelChanged() override { ++levelChanges; }
  void updateAutoFishingButton() override { ++autoButtonRefreshes; }
  void refreshFishingUi() override {}
  void requestSave() override {}
  void save() override { ++saves; }
};

struct FishingRig {
  // Members are built in the order they are declared, so the host must stay above the manager that
  // is given it.
  FakeFishingHost host;
  FishingManager manager{host, fixtureCatalogue()};
  FishingState& fishing() { return host.state.fishing; }
};

TEST(FishingManager, WhereFishingIsPossible) {
  // The equipped rod sets the tier, not the best owned one: every case owns rod_divine, yet with
  // rod_pro equipped the night floor allows no fishing. A running reel, a cooldown of 0.1 or a map
  // transition is each enough to refuse.
  struct Case {
    int map;
    const char* rod;
    bool fishing;
    double cooldown;
    bool transitioning;
    bool expected;
  } cases[] = {
      {map_id::kBridge, "rod_simple", false, 0, false, true},
      {map_id::kBridge, "rod_simple", true, 0, false, false},
      {map_id::kBridge, "rod_simple", false, 0.1, false, false},
      {map_id::kBridge, "rod_simple", false, 0, true, false},
      {map_id::kMeadow, "rod_simple", false, 0, false, false},
      {map_id::kFloor1, "rod_simple", false, 0, false, true},   // commons need tier 0
      {map_id::kFloor3, "rod_divine", false, 0, false, false},  // no species of its own
      {map_id::kEdenNight, "rod_pro", false, 0, false, false},  // its only species is mythic
      {map_id::kEdenNight, "rod_divine", false, 0, false, true},
  };
  for (const Case& c : cases) {
    FishingRig r;
    r.fishing().ownedRods = {"rod_simple", "rod_pro", "rod_divine"};
    r.fishing().equippedRodId = c.rod;
    r.host.map = c.map;
    r.host.transitioning = c.transitioning;
    EXPECT_EQ(r.manager.canFish(c.fishing, c.cooldown), c.expected) << c.map << " " << c.rod;
  }
  FishingRig r;
  r.host.map = map_id::kEdenNight;
  EXPECT_EQ(r.manager.getCurrentExpeditionFloorForFishing(), 10);
  r.host.map = map_id::kFloor1;
  EXPECT_EQ(r.manager.getCurrentExpeditionFloorForFishing(), 1);
}

TEST(FishingManager, DurationsFollowTheFastestOwnedRodAndMonetaTheRichestOne) {
  FishingRig r;
  EXPECT_DOUBLE_EQ(r.manager.getReelingDuration(), 4);
  EXPECT_DOUBLE_EQ(r.manager.getFishingCooldownDuration(), 3);
  // Speed comes from the fastest owned rod, so rod_pro shortens both times though it isn't
  // equipped. Reeling takes 4 × 0.675 = 2.7 seconds.
  r.fishing().ownedRods = {"rod_simple", "rod_pro", "rod_normal"};  // the simple one stays equipped
  EXPECT_DOUBLE_EQ(r.manager.getReelingDuration(), 4 * (0.35 + 0.65 * 0.5));
  EXPECT_DOUBLE_EQ(r.manager.getFishingCooldownDuration(), 1.5);
  r.host.nodes = {"d_fast_reeling"};
  r.host.multipliers["reel_speed_mult"] = 2;
  r.fishing().level = 11;
  // The multiplier of 2 divides both times: 2.7 × 0.75 / 2 gives 1.0125 seconds. The other factors
  // come from the node and level 11 together, so this test doesn't show which of the two brings
  // which.
  EXPECT_DOUBLE_EQ(r.manager.getReelingDuration(), 4 * 0.675 * 0.75 / 2);
  EXPECT_DOUBLE_EQ(r.manager.getFishingCooldownDuration(), 1.5 / (2 * 1.33) * 0.8);

  EXPECT_EQ(r.manager.getFishingMonetaRewardForRod().id, "rod_normal");  // 3 beats the faster rod's 2
  EXPECT_DOUBLE_EQ(r.manager.getFishingMonetaReward(2, "manual"), 6);
  r.host.nodes = {"d_treasure_map"};
  r.host.multipliers["xp_mult"] = 1.1;                               // "xp_mult" buffs moneta
  EXPECT_DOUBLE_EQ(r.manager.getFishingMonetaReward(1, "auto"), 5);  // round(3 × 1.1 × 1.5)
}

TEST(FishingManager, SeagullMonetaKeepsItsFraction) {
  FishingRig r;  // 1 per catch × 0.25
  // Each call adds 0.25 to the stored remainder and returns the whole moneta paid. The sums 0.25,
  // 0.5 and 0.75 pay nothing, and the fourth call reaches 1, pays it and leaves 0.
  EXPECT_EQ(r.manager.grantFishingMoneta(1, "seagull"), 0);
  EXPECT_EQ(r.manager.grantFishingMoneta(1, "seagull"), 0);
  EXPECT_EQ(r.manager.grantFishingMoneta(1, "seagull"), 0);
  EXPECT_EQ(r.manager.grantFishingMoneta(1, "seagull"), 1);
  EXPECT_EQ(r.host.moneta, 1);
  EXPECT_NEAR(r.fishing().seagullMonetaRemainder.value_or(-1), 0, 1e-12);
}

TEST(FishingManager, XpRaisesSeveralLevelsAtOnce) {
  FishingRig r;
  // Level 1 takes 100 and level 2 takes 120 of the 227 XP, which leaves 7 at level 3. The host
  // hears of the change once and the text names just the level reached. NaN and negative amounts
  // must leave the XP as it was.
  r.manager.addFishingXP(100 + 120 + 7);
  EXPECT_EQ(r.fishing().level, 3);
  EXPECT_EQ(r.fishing().xp, 7);
  EXPECT_EQ(r.host.levelChanges, 1);
  EXPECT_EQ(r.host.floats, (std::vector<std::string>{"fishing.levelUp", "fishing.levelValue:3"}));
  r.manager.addFishingXP(NAN);
  r.manager.addFishingXP(-5);
  EXPECT_EQ(r.fishing().xp, 7);
}

TEST(FishingManager, ACatchPaysAndCountsAndManualCatchesStopAtTen) {
  FishingRig r;
  r.host.state.manualFishingCatches = 9;
  r.host.draws = {0.1};  // the pick: fish_silver (50 of 51.5)
  FishCatchResult c = r.manager.catchFish(false);
  ASSERT_EQ(c.count, 1);
  EXPECT_EQ(c.inventoryIds, (std::vector<std::string>{"fish_silver"}));
  EXPECT_EQ(r.host.moneta, 1);
  EXPECT_EQ(c.xp, 5);
  EXPECT_EQ(r.fishing().xp, 5);
  EXPECT_EQ(r.host.state.totalFishCaught, 1);
  EXPECT_EQ(r.host.state.shinyPityCatches, 1);
  EXPECT_EQ(r.host.state.manualFishingCatches, 10);
  // The button is refreshed when the count goes from 9 to 10, the point at which auto fishing
  // becomes available.
  EXPECT_EQ(r.host.autoButtonRefreshes, 1);
  ASSERT_TRUE(r.host.state.fishWeightRecords);
  EXPECT_EQ(r.host.state.fishWeightRecords->size(), 1u);
  EXPECT_TRUE(c.records[0]);

  r.manager.catchFish(false);  // at 10 already: no change, no refresh
  r.manager.catchFish(true);   // auto catches never count
  EXPECT_EQ(r.host.state.manualFishingCatches, 10);
  EXPECT_EQ(r.host.autoButtonRefreshes, 1);
  EXPECT_EQ(r.host.state.totalFishCaught, 3);
  EXPECT_EQ(r.host.added.back(), "fish_silver/auto");
}

TEST(FishingManager, ADoubleCatchCountsTwoFishAndSpendsOneBait) {
  FishingRig r;
  r.host.nodes = {"d_double_catch"};
  r.fishing().ownedRods = {"rod_simple", "rod_normal"};
  r.fishing().equippedRodId = "rod_normal";
  r.fishing().baitInventory = Json::parse(R"([{"baitId": "bait_reef_coral", "count": 2}])");
  r.fishing().equippedBaitId = "bait_reef_coral";
  // pick, shiny, mass u, mass v, double-catch chance, second pick, shiny, mass u, mass v
  r.host.draws = {0.3, 0.9, 0.5, 0.5, 0.05, 0.3, 0.9, 0.5, 0.5};
  const FishCatchResult c = r.manager.catchFish(false);
  ASSERT_EQ(c.count, 2);
  EXPECT_EQ(c.inventoryIds, (std::vector<std::string>{"perch_tan", "perch_tan"}));  // the bait's reef type
  EXPECT_EQ(r.host.state.totalFishCaught, 2);
  EXPECT_EQ(r.host.communityKinds.size(), 2u);
  EXPECT_EQ(r.host.moneta, 6);  // 3 per catch
  // Fish, moneta and community progress count per fish, but the bait charge and the manual catch
  // count go up or down once per reel.
  EXPECT_EQ(r.fishing().baitInventory[0]["count"], 1);
  EXPECT_EQ(r.host.state.manualFishingCatches, 1);  // one reel
}

TEST(FishingManager, NetMasteryCopiesAutoCatches) {
  FishingRig r;
  r.host.nodes = {"d_net_mastery"};
  // The fifth draw, after the pick, shiny and two mass draws, decides the copy. The copied fish
  // pays its own XP, so the result is 2 × 5, and it adds to the total catch count.
  r.host.draws = {0.1, 0.9, 0.5, 0.5, 0.05};
  const FishCatchResult c = r.manager.catchFish(true);
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(r.host.added, (std::vector<std::string>{"fish_silver/auto", "fish_silver/auto"}));
  EXPECT_EQ(c.xp, 10);
  EXPECT_EQ(r.host.state.totalFishCaught, 2);
}

TEST(FishingManager, ABaitWithoutEligibleFishIsKeptAndUnequipped) {
  FishingRig r;
  r.fishing().baitInventory = Json::parse(R"([{"baitId": "bait_cosmic", "count": 3}])");
  r.fishing().equippedBaitId = "bait_cosmic";
  // The catch still goes through without the bait. The player loses no charge, and the first text
  // shown says why the bait came off.
  const FishCatchResult c = r.manager.catchFish(false);
  EXPECT_EQ(c.count, 1);
  EXPECT_FALSE(r.fishing().equippedBaitId);
  EXPECT_EQ(r.fishing().baitInventory[0]["count"], 3);
  EXPECT_EQ(r.host.floats.front(), "fishing.baitUnequippedNoEligible");
}

TEST(FishingManager, BaitChargesRunOutAndBrokenEntriesGo) {
  FishingRig r;
  r.fishing().baitInventory =
      Json::parse(R"([{"baitId": "bait_reef_coral", "count": 1.9}, {"baitId": "bait_cosmic"}])");
  r.fishing().equippedBaitId = "bait_reef_coral";
  r.manager.consumeBaitCharge("bait_reef_coral");
  EXPECT_FALSE(r.fishing().equippedBaitId);
  r.manager.consumeBaitCharge("bait_cosmic");
  EXPECT_TRUE(r.fishing().baitInventory.empty());
}

TEST(FishingManager, ANewGameNeverShinesAtTheBaseChance) {
  FishingRig r;
  const FishRollSpecies& silver = fixtureSpecies()[0];
  EXPECT_DOUBLE_EQ(r.manager.getShinyChance(silver, ""), 2e-5);
  // 2000 catches without a shiny double the chance from 2e-5 to 4e-5.
  r.host.state.shinyPityCatches = 2000;
  EXPECT_DOUBLE_EQ(r.manager.getShinyChance(silver, ""), 4e-5);
  // 1e-5 is below 4e-5, so the fish is shiny. That sets the catch count without a shiny back to 0,
  // and a manual catch also stamps the player's own shiny time.
  r.host.draws = {0.1, 0.00001};  // pick, shiny
  const FishCatchResult c = r.manager.catchFish(false);
  EXPECT_EQ(c.inventoryIds[0], "fish_silver__shiny");
  EXPECT_EQ(r.host.state.shinyPityCatches, 0);
  EXPECT_EQ(r.host.state.lastPlayerShinyFishCaughtAt, 1.7e12);
}

TEST(FishingManager, WeightRecordsOnlyGrowAndSortHeaviestFirst) {
  FishingRig r;
  // Both forms of a fish share one record, so the shiny one at 1.5 only ties the plain one and
  // returns false, while 2 replaces it. NaN is refused. Two species remain, huchen at 7 and silver
  // at 2, which sum to 9.
  EXPECT_TRUE(r.manager.recordFishWeight("fish_silver", 1.5));
  EXPECT_FALSE(r.manager.recordFishWeight("fish_silver__shiny", 1.5));
  EXPECT_TRUE(r.manager.recordFishWeight("fish_silver__shiny", 2));
  EXPECT_TRUE(r.manager.recordFishWeight("huchen", 7));
  EXPECT_FALSE(r.manager.recordFishWeight("huchen", NAN));
  const std::vector<FishWeightRecord> all = r.manager.getAllWeightRecords();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].fishId, "huchen");
  EXPECT_EQ(r.manager.getPersonalBestWeight("fish_silver"), 2);
  EXPECT_DOUBLE_EQ(r.manager.getTotalBestWeight(), 9);
}

TEST(FishingManager, RodsAboveTheEvolutionAreTakenAway) {
  FishingRig r;
  r.fishing().ownedRods = {"rod_simple", "rod_normal", "rod_divine"};
  r.fishing().equippedRodId = "rod_divine";
  r.host.evolution = 4;
  // The result says whether a rod was taken, so a second call with nothing left to remove returns
  // false. The equipped rod falls back to rod_simple even though the better rod_normal is still
  // owned.
  EXPECT_TRUE(r.manager.validateOwnedRods());
  EXPECT_EQ(r.fishing().ownedRods, (std::vector<std::string>{"rod_simple", "rod_normal"}));
  EXPECT_EQ(r.fishing().equippedRodId, "rod_simple");
  EXPECT_FALSE(r.manager.validateOwnedRods());
}

TEST(FishingManager, AnEvolutionTakesTheXpTheBaitAndWhatItNoLongerAllows) {
  FishingRig r;
  r.fishing().level = 4;
  r.fishing().xp = 80;
  r.fishing().baitInventory = Json::parse(R"([{"baitId": "bait_reef_coral", "count": 9}])");
  r.fishing().equippedBaitId = "bait_reef_coral";
  r.fishing().unlockedLures = {"lure_basic", "lure_master"};
  r.fishing().equippedLureId = "lure_master";
  r.fishing().ownedRods = {"rod_simple", "rod_divine"};
  r.fishing().equippedRodId = "rod_divine";
  r.host.evolution = 2;
  // The level survives while XP and bait are wiped. At evolution 2 lure_master (4) and rod_divine
  // (5) are no longer allowed. The lure slot is left empty although lure_basic stays unlocked, but
  // the rod slot is filled with rod_simple.
  r.manager.resetForEvolution();
  EXPECT_EQ(r.fishing().level, 4);
  EXPECT_EQ(r.fishing().xp, 0);
  EXPECT_TRUE(r.fishing().baitInventory.empty());
  EXPECT_FALSE(r.fishing().equippedBaitId);
  EXPECT_EQ(r.fishing().unlockedLures, (std::vector<std::string>{"lure_basic"}));
  EXPECT_EQ(r.fishing().equippedLureId, "");
  EXPECT_EQ(r.fishing().equippedRodId, "rod_simple");
}

TEST(FishingManager, ALockedLureIsUnequippedAndTheMasterLureWidensTheRange) {
  FishingRig r;
  r.fishing().unlockedLures = {"lure_basic", "lure_master"};
  r.fishing().equippedLureId = "lure_master";
  r.host.evolution = 3;  // needs 4
  EXPECT_EQ(r.manager.getUsableLureId("lure_master"), "");
  // Asking for the roll pool also clears an equipped lure that can't be used, so this call changes
  // the state and must come before the check below.
  r.manager.getFishingRollPool();
  EXPECT_EQ(r.fishing().equippedLureId, "");
  r.fishing().equippedLureId = "lure_master";
  r.host.evolution = 4;
  const FishRollSpecies& silver = fixtureSpecies()[0];
  const double top = r.manager.generateFishWeight(silver, false, 8, [] { return 0.99999; });
  // A draw close to 1 gives nearly the heaviest specimen: the upper limit of 3, times 1.25 for the
  // lure, times a spread of 1.2, is 4.5 kg. The node below adds a factor of 1.5, which makes 6.75.
  EXPECT_NEAR(top, 3 * 1.25 * 1.2, 0.01);
  r.host.nodes = {"d_abyssal_light"};
  EXPECT_NEAR(r.manager.generateFishWeight(silver, false, 8, [] { return 0.99999; }), 3 * 1.25 * 1.5 * 1.2, 0.01);
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(FishingCatalogueRoll, TheRealCatalogueKeepsTheTierAndFloorRules) {
  FakeFishingHost host;
  FishingManager manager(host, fishingCatalogueView());
  // A simple rod at the bridge: species one tier up at 0.15 of their weight, none higher.
  const FishingRollPool bridge = manager.getFishingRollPool({.lureId = ""});
  ASSERT_FALSE(bridge.entries.empty());
  // Guards the loop: without a tier 1 species in the pool, the 0.15 rule would go unchecked and
  // the test would still pass.
  bool sawTierOne = false;
  for (const FishRollEntry& e : bridge.entries) {
    const FishSpecies* s = findFishSpecies(e.fish->id);
    ASSERT_NE(s, nullptr);
    EXPECT_LE(s->minTier, 1) << s->id;
    EXPECT_FALSE(s->isExpedition()) << s->id;
    if (s->minTier == 1) {
      sawTierOne = true;
      EXPECT_DOUBLE_EQ(e.weight, s->weight * 0.15) << s->id;
    } else {
      EXPECT_DOUBLE_EQ(e.weight, s->weight) << s->id;
    }
  }
  EXPECT_TRUE(sawTierOne);
  // Floors without species of their own allow no fishing, whatever the rod.
  host.state.fishing.ownedRods = {"rod_simple", "rod_divine"};
  host.state.fishing.equippedRodId = "rod_divine";
  for (int map : {map_id::kFloor3, map_id::kFloor5, map_id::kFloor7, map_id::kFloor8, map_id::kFloor9}) {
    host.map = map;
    EXPECT_FALSE(manager.canFish(false, 0)) << map;
  }
  host.map = map_id::kFloor1;
  EXPECT_TRUE(manager.canFish(false, 0));
  // On a floor a rod below tier 2 catches commons only; the night floor's mythics need tier 8.
  host.state.fishing.equippedRodId = "rod_normal";
  host.state.fishing.ownedRods = {"rod_simple", "rod_normal"};
  for (const FishRollEntry& e : manager.getFishingRollPool().entries)
    EXPECT_EQ(e.fish->rarity, kRarityCommon) << e.fish->id;
  host.map = map_id::kEdenNight;
  host.state.fishing.ownedRods = {"rod_simple", "rod_abyssal_v2", "rod_prism"};
  host.state.fishing.equippedRodId = "rod_abyssal_v2";  // tier 7
  // One tier short of 8, the pool must hold nothing legendary or rarer. The switch to rod_prism
  // below changes just the equipped rod, since both rods are owned already.
  for (const FishRollEntry& e : manager.getFishingRollPool().entries) EXPECT_LT(e.fish->rarity, kRarityLegendary);
  host.state.fishing.equippedRodId = "rod_prism";  // tier 8
  bool guardian = false;
  for (const FishRollEntry& e : manager.getFishingRollPool().entries) guardian |= e.fish->id == "exp_f10_lake_guardian";
  EXPECT_TRUE(guardian);
}

TEST(FishingCatalogueRoll, SpecimensOfTheRealCatalogueStayInTheirScaledRange) {
  FakeFishingHost host;
  FishingManager manager(host, fishingCatalogueView());
  const FishRollSpecies& silver = *manager.catalogue().findSpecies("fish_silver");
  const FishMassRange base = manager.getDefaultWeightRange(silver);  // coastal 0.1-2, common × 1
  EXPECT_DOUBLE_EQ(base.lo, 0.1);
  EXPECT_DOUBLE_EQ(base.hi, 2);
  const FishRollSpecies& huchen = *manager.catalogue().findSpecies("huchen");  // freshwater legendary × 8
  EXPECT_DOUBLE_EQ(manager.getDefaultWeightRange(huchen).hi, 2.5 * 8);
  // A fixed seed gives the same 500 specimens on each run, so a failure can be repeated.
  Random random(7);
  for (int i = 0; i < 500; ++i) {
    const double kg = manager.generateFishWeight(silver, false, 0, [&] { return random.next(); });
    const FishMassRange r = scaleFishMassRange(base, {0, 8, 1, false});
    // A specimen may fall to 0.7 of the lower limit or rise to 1.2 of the upper one. The bounds
    // are widened to the next hundredth, which leaves room for weights rounded to two decimals.
    EXPECT_GE(kg, std::floor(0.7 * r.lo * 100) / 100);
    EXPECT_LE(kg, std::ceil(r.hi * 1.2 * 100) / 100);
  }
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(FishingCatalogueRoll, TheUsableLureIsTheTackleRulesOne) {
  FakeFishingHost host;
  FishingManager manager(host, fishingCatalogueView());
  // Checks that two lookups agree for each item over evolutions 0 to 5, with and without the
  // aquarium, 12 settings per item. The manager says no with an empty id and the tackle rules with
  // an empty optional, so the test compares whether there is an id, not which one.
  for (const TackleDefinition& item : TACKLE_CATALOGUE) {
    for (int evolution = 0; evolution <= 5; ++evolution) {
      for (bool aquarium : {false, true}) {
        host.evolution = evolution;
        host.aquarium = aquarium;
        TackleUnlockContext context;
        context.evolutionCount = evolution;
        context.aquariumUnlocked = aquarium;
        EXPECT_EQ(!manager.getUsableLureId(item.id).empty(), getUsableLureId(item.id, context).has_value())
            << item.id << " evo " << evolution << " aquarium " << aquarium;
      }
    }
  }
}

}  // namespace
}  // namespace qwib
