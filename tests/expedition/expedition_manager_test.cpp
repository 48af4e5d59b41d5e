/*
 * Tests the expedition manager on its own, with no game around it. ExpeditionManagerRig stands in
 * for the game: its callbacks feed the manager a settable clock, map, evolution and Reqwib count
 * and record what the manager reports back. Two scripted hook objects replace the floor's contents
 * and the totem. The tests set these values, call the manager and compare its run and its lasting
 * record, which are kept apart: a run's loot enters the record only when the run ends, while a
 * save holds both already added up.
 */
#include "game/expedition/expedition_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/base/js_text.h"
#include "game/parrot/parrot_state.h"

namespace qwib {
namespace {

// A fixed start for the fake clock, so that deadlines can be compared as exact numbers.
constexpr double kManagerNow = 1700000000000;

// What fills a floor in these tests: a boss that can be laid down, portal objects, counters.
struct ScriptedExpeditionContent : ExpeditionRunContent {
  bool bossDown = false;
  Vec2 bossAt{1000, 3630};
  int populated = 0;
  int combatSteps = 0;
  int parkedSteps = 0;
  int levelUps = 0;
  int runEnds = 0;
  std::vector<ExpeditionPortalObject> portals;

  void populateFloor(ExpeditionRun&, int) override { ++populated; }
  void updateCombat(ExpeditionRun&, double, int, Vec2) override { ++combatSteps; }
  void parkParrot(ExpeditionRun&, Vec2) override { ++parkedSteps; }
  void onParrotLevelUp(ExpeditionRun&) override { ++levelUps; }
  void onRunEnd() override { ++runEnds; }
  // A position means the boss is down and its timer is running, which is what opens the exit;
  // nullopt means that it lives.
  std::optional<Vec2> deadBossOnTimer(const ExpeditionRun&) const override {
    return bossDown ? std::optional<Vec2>(bossAt) : std::nullopt;
  }
  // The same list is returned for each map, so a test does not depend on which map is asked about.
  std::vector<ExpeditionPortalObject> portalsOf(int) const override { return portals; }
};

// With both values at 0 the totem objects to nothing. A guarded map raises an objection on the
// other maps but not on itself: with guardedMap 6, map 7 is refused and map 6 is not.
struct ScriptedExpeditionTotem : ExpeditionTotemHooks {
  int forbiddenFloor = 0;
  int guardedMap = 0;
  bool allowsFloor(int floor) const override { return floor != forbiddenFloor; }
  bool guardsOtherMap(int mapId) const override { return guardedMap != 0 && guardedMap != mapId; }
};

// A manager on a fake wall clock whose map changes move the player at once.
struct ExpeditionManagerRig {
  double clock = kManagerNow;
  double evolution = 5;
  double reqwibs = 0;
  double xpMultiplier = 1;
  // Map 5 is the hub, where a rig starts and where an ended run returns.
  int map = 5;
  std::vector<int> mapChanges;
  std::vector<std::string> spawnTypes;
  std::vector<std::pair<int, int>> floorChanges;
  std::vector<std::string> floatTexts;
  int stateChanges = 0;
  ScriptedExpeditionContent content;
  ScriptedExpeditionTotem totem;
  std::unique_ptr<ExpeditionManager> manager;

  explicit ExpeditionManagerRig(const Json& stored = Json()) { load(stored); }

  void load(const Json& stored) {
    ExpeditionHost host;
    host.nowMs = [this] { return clock; };
    host.onStateChange = [this] { ++stateChanges; };
    // The pending spawn type is taken inside the callback, so `spawnTypes` gets one entry for each
    // entry in `mapChanges`. The lambda uses `manager`, which on a new rig is set only after the
    // constructor has returned.
    host.onMapChange = [this](int mapId) {
      map = mapId;
      mapChanges.push_back(mapId);
      spawnTypes.push_back(manager->consumePendingMapSpawnPortalType());
    };
    host.currentMap = [this] { return map; };
    // Only recorded: unlike a map change, a descent leaves `map` as it was.
    host.onFloorChange = [this](int floor, int mapId) { floorChanges.emplace_back(floor, mapId); };
    host.getEvolutionCount = [this] { return evolution; };
    host.getParrotReqwibCount = [this] { return reqwibs; };
    host.getParrotXpMultiplier = [this] { return xpMultiplier; };
    host.showFloatText = [this](std::string_view text, double, double, std::string_view, double) {
      floatTexts.emplace_back(text);
    };
    // The hooks are attached after construction, so loading the stored record happens without
    // them.
    manager = std::make_unique<ExpeditionManager>(std::move(host), stored);
    manager->setRunContent(&content);
    manager->setTotemHooks(&totem);
  }

  // The saved record, loaded again after `seconds` on the wall clock.
  void reload(double seconds) {
    // The state goes through text and back, so anything that does not survive writing is lost here
    // as it would be in a real save. The clock moves on before the load, which makes the new
    // manager see the time away. The rig's own counters and lists are kept.
    const Json saved = Json::parse(js::stringify(manager->getState()));
    clock += seconds * 1000;
    load(saved);
  }

  // The floor is a double so that NaN, infinity and fractions can be passed in as well.
  bool start(double floor = 1, bool night = false) {
    ExpeditionStartOptions options;
    options.floor = floor;
    options.nightMode = night;
    return manager->startRun(options);
  }
};

// Gives the save version and the highest floor only; everything else is left to the manager's
// defaults.
Json expeditionWithHighestFloor(double highest) {
  Json stored = Json::object();
  stored["saveVersion"] = 3;
  stored["highestFloorReached"] = highest;
  return stored;
}

TEST(ExpeditionManager, StartRunRefusesBadOrLockedFloorsAndChangesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The rows show the order of the checks. Asking for floor 5 with floor 2 reached is refused at
  // evolution 4, although floor 2 itself would be allowed: evolution is judged on the floor asked
  // for. At evolution 5 the same request passes and is then cut down to floor 2, on map 7.
  // Fractions are rounded down, 2.9 to 2, and values below 1 become 1.
  const struct {
    double floor;
    bool night;
    double evolution, reqwibs, highest;
    const char* refusal;  // empty: starts
    int startFloor, startMap;
  } cases[] = {
      {1, false, 0, 0, 1, "", 1, 6},
      {0, false, 0, 0, 1, "", 1, 6},  // below 1: the first floor
      {-7, false, 0, 0, 1, "", 1, 6},
      {2.9, false, 0, 0, 3, "", 2, 7},
      {nan, false, 5, 0, 9, "invalid_floor", 0, 0},
      {inf, false, 5, 0, 9, "invalid_floor", 0, 0},
      {12, false, 5, 0, 9, "floor_locked", 0, 0},
      {4, false, 4, 0, 9, "floor_locked", 0, 0},
      {5, false, 4, 0, 2, "floor_locked", 0, 0},
      {5, false, 5, 0, 2, "", 2, 7},  // never deeper than reached
      {9, false, 6, 0, 9, "", 9, 28},
      {2, true, 5, 3, 9, "night_mode_locked", 0, 0},
      {1, true, 5, 2, 9, "night_mode_locked", 0, 0},
      {1, true, 0, 3, 1, "", 1, 32},
  };
  for (const auto& c : cases) {
    // A new manager for each row, so that the totals and lists start from nothing.
    ExpeditionManagerRig rig(expeditionWithHighestFloor(c.highest));
    rig.evolution = c.evolution;
    rig.reqwibs = c.reqwibs;
    const std::string label = js::numberToString(c.floor) + (c.night ? " night" : "");
    const bool started = rig.start(c.floor, c.night);
    EXPECT_EQ(rig.manager->lastStartRefusal(), c.refusal) << label;
    EXPECT_EQ(started, std::string(c.refusal).empty()) << label;
    // A refusal must leave no trace: no run, no counted attempt, no map change and no report of
    // changed state.
    if (!started) {
      EXPECT_FALSE(rig.manager->isInRun()) << label;
      EXPECT_EQ(rig.manager->record().totalRuns, 0) << label;
      EXPECT_TRUE(rig.mapChanges.empty()) << label;
      EXPECT_EQ(rig.stateChanges, 0) << label;
      continue;
    }
    EXPECT_EQ(rig.manager->getActiveRun()->currentFloor, c.startFloor) << label;
    EXPECT_EQ(rig.mapChanges, std::vector<int>{c.startMap}) << label;
    // A started run places the player at the portal that leads back to the hub.
    EXPECT_EQ(rig.spawnTypes, std::vector<std::string>{"return_hub"}) << label;
    EXPECT_EQ(rig.manager->record().totalRuns, 1) << label;
    EXPECT_EQ(rig.content.populated, 1) << label;
  }
  // A second start during a run is refused without disturbing the first, and the number of runs
  // stays at 1.
  ExpeditionManagerRig twice;
  ASSERT_TRUE(twice.start());
  EXPECT_FALSE(twice.start());
  EXPECT_EQ(twice.manager->lastStartRefusal(), "run_in_progress");
  EXPECT_EQ(twice.manager->record().totalRuns, 1);
}

TEST(ExpeditionManager, SecretRoomsLeadToTheirFloorAndBack) {
  // Floors 5 and 7 share room 21 but leave it for different maps, 12 and 23, so the room alone
  // cannot decide the way out. Entering remembers the map the player came from, and leaving goes
  // back there.
  const struct {
    int floor;
    bool enterFromRunMap;  // false: the run sits in `room` already
    int room;
    int origin;  // 0: none remembered
    int forbiddenFloor;
    int expectedRoom, expectedExit;
    const char* exitSpawn;
  } cases[] = {
      {1, true, 0, 0, 0, 17, 6, "secret_room_enter"},
      {2, true, 0, 0, 0, 18, 7, "secret_room_enter"},
      {4, true, 0, 0, 0, 20, 11, "secret_room_enter"},
      {5, true, 0, 0, 0, 21, 12, "secret_room_enter"},
      {7, true, 0, 0, 0, 21, 23, "secret_room_enter"},
      // Room 17 leads back to floor 1 only from a day run on floor 1.
      {3, false, 17, 10, 0, 17, 5, "return_hub"},
      // Without a remembered origin: the floor's own map.
      {3, false, 19, 0, 0, 19, 10, "secret_room_enter"},
      // A totem fight elsewhere forbids the floor: the hub instead.
      {2, true, 0, 0, 2, 18, 5, "return_hub"},
  };
  for (const auto& c : cases) {
    ExpeditionManagerRig rig(expeditionWithHighestFloor(9));
    // The floor is forbidden before the run begins, yet the start and the way into the room must
    // still succeed; only the way out is turned to the hub.
    rig.totem.forbiddenFloor = c.forbiddenFloor;
    ASSERT_TRUE(rig.start(c.floor));
    const std::string label = "floor " + std::to_string(c.floor) + " room " + std::to_string(c.expectedRoom);
    if (c.enterFromRunMap) {
      ASSERT_TRUE(rig.manager->tryEnterSecretRoom()) << label;
      EXPECT_EQ(rig.spawnTypes.back(), "secret_room_return") << label;
    } else {
      // The map is set directly, without the change callback, so the manager remembers no origin
      // unless the row supplies one.
      rig.map = c.room;
      if (c.origin) rig.manager->getActiveRun()->secretRoomOriginMapId = c.origin;
    }
    EXPECT_EQ(rig.map, c.expectedRoom) << label;
    ASSERT_TRUE(rig.manager->tryExitSecretRoom()) << label;
    EXPECT_EQ(rig.map, c.expectedExit) << label;
    EXPECT_EQ(rig.spawnTypes.back(), c.exitSpawn) << label;
    // A way back onto a floor uses up the remembered origin; the hub leaves it.
    if (c.expectedExit != 5) {
      // A leftover origin could send a later exit to the wrong map, so it must be gone after use.
      EXPECT_FALSE(rig.manager->getActiveRun()->secretRoomOriginMapId) << label;
    }
  }
}

TEST(ExpeditionManager, SecretRoomsWithoutARunOrAtNight) {
  ExpeditionManagerRig night;
  night.reqwibs = 3;
  ASSERT_TRUE(night.start(1, true));
  // None of the three ways in may work on a night run.
  EXPECT_FALSE(night.manager->tryEnterSecretRoom());
  EXPECT_FALSE(night.manager->enterCurrentFloorSecretRoom());
  EXPECT_FALSE(night.manager->enterFloorOneSecretMineRoomDirect());

  ExpeditionManagerRig idle;
  idle.map = 18;
  // Without a run, room 18 has no way out and the call reports false, while room 17 leads to the
  // hub.
  EXPECT_FALSE(idle.manager->tryExitSecretRoom());  // nothing happens outside room 17
  idle.map = 17;
  EXPECT_TRUE(idle.manager->tryExitSecretRoom());
  EXPECT_EQ(idle.map, 5);
  idle.map = 25;
  EXPECT_TRUE(idle.manager->tryExitSecretRoom());  // the mine room returns to 17
  EXPECT_EQ(idle.map, 17);
  // This entrance also works without a run, unlike the direct one below, which is used to move a
  // running expedition.
  EXPECT_TRUE(idle.manager->enterFloorOneSecretMineRoom());
  EXPECT_EQ(idle.map, 25);

  ExpeditionManagerRig direct(expeditionWithHighestFloor(3));
  ASSERT_TRUE(direct.start(3));
  // Called from floor 3, the direct way also moves the run to floor 1 and remembers map 6 as its
  // origin, so that the way back leads to the floor the run is now on.
  ASSERT_TRUE(direct.manager->enterFloorOneSecretMineRoomDirect());
  EXPECT_EQ(direct.map, 25);
  EXPECT_EQ(direct.manager->getActiveRun()->currentFloor, 1);
  EXPECT_EQ(direct.manager->getActiveRun()->secretRoomOriginMapId, 6);
}

TEST(ExpeditionManager, ExitOpensWhileTheBossIsDownThenTheRunDescends) {
  ExpeditionManagerRig rig(expeditionWithHighestFloor(1));
  rig.evolution = 4;
  rig.content.portals = {{"return_hub", 1000, 200, 0, 0, 1}, {"next_floor", 1000, 3700, 30, 0, 1}};
  ASSERT_TRUE(rig.start(1));
  // With the boss alive there is no active exit, so the attempt fails and the run stays on floor
  // 1.
  EXPECT_FALSE(rig.manager->tryAdvanceToNextFloor());  // the exit is shut while the boss lives

  rig.content.bossDown = true;
  rig.manager->syncNextFloorPortalWithBossCooldown();
  // A reference to the live run: the checks after the descent read the same object, since
  // descending changes the run instead of replacing it.
  const ExpeditionRun& run = *rig.manager->getActiveRun();
  ASSERT_TRUE(run.exitPortal);
  EXPECT_TRUE(run.exitPortal->active);
  // The map has a next_floor portal at y 3700 while the boss fell at y 3630. The map's portal
  // wins.
  EXPECT_EQ(run.exitPortal->y, 3700);  // at the map's exit portal, not the boss
  EXPECT_EQ(rig.manager->portalAnimation(), "appear");

  // The descent has two halves. This call moves the run to floor 2, removes the exit, raises the
  // highest floor and leaves the run paused; finalizeFloorTransition() then unpauses it and fills
  // the floor, which brings the fill count from 1 to 2.
  ASSERT_TRUE(rig.manager->tryAdvanceToNextFloor());
  EXPECT_EQ(run.currentFloor, 2);
  EXPECT_TRUE(run.isPaused);
  EXPECT_FALSE(run.exitPortal);
  EXPECT_EQ(rig.floorChanges, (std::vector<std::pair<int, int>>{{2, 7}}));
  EXPECT_EQ(rig.manager->record().highestFloorReached, 2);
  rig.manager->finalizeFloorTransition();
  EXPECT_FALSE(run.isPaused);
  EXPECT_EQ(rig.content.populated, 2);

  // Evolution 4 stops at floor 3.
  rig.manager->getActiveRun()->currentFloor = 3;
  rig.content.bossDown = true;
  rig.manager->syncNextFloorPortalWithBossCooldown();
  // Being refused for evolution must not end the run, although leaving a last floor does.
  EXPECT_FALSE(rig.manager->tryAdvanceToNextFloor());
  EXPECT_TRUE(rig.manager->isInRun());
}

// Map 32 is the only night floor and 9 the last by day, so advancing from either has nowhere to go
// and ends the run.
TEST(ExpeditionManager, TheLastFloorsExitEndsTheRun) {
  ExpeditionManagerRig night;
  night.reqwibs = 3;
  ASSERT_TRUE(night.start(1, true));
  EXPECT_TRUE(night.manager->advanceToNextFloor());
  EXPECT_FALSE(night.manager->isInRun());
  EXPECT_EQ(night.manager->record().successfulRuns, 1);  // a night run's exit is a success
  EXPECT_EQ(night.map, 5);

  ExpeditionManagerRig day(expeditionWithHighestFloor(9));
  ASSERT_TRUE(day.start(9));
  EXPECT_TRUE(day.manager->advanceToNextFloor());
  EXPECT_FALSE(day.manager->isInRun());
  // A day run that leaves through the last exit is over but not counted as a success, in contrast
  // to the night run above.
  EXPECT_EQ(day.manager->record().successfulRuns, 0);
}

TEST(ExpeditionManager, EndingARunBanksItsLootAndReportsIt) {
  ExpeditionManagerRig rig(Json::parse(R"({"saveVersion": 3, "bestSurvivalTime": 30,
    "totalResourcesCollected": {"chests": 2, "twigs": 1}, "equipmentChests": {"epic": 1}})"));
  ASSERT_TRUE(rig.start());
  // Refers to the manager's own run, so it may be used only until endRun().
  ExpeditionRun& run = *rig.manager->getActiveRun();
  run.collectedResources.twigs = 7;
  run.collectedResources.chests = 3;
  run.collectedResources.rareChests = 1;
  run.enemiesDefeated = 12;
  rig.manager->addRunEquipmentChest("epic", 2);
  // Chest counts include the running expedition unless false is passed: 2 banked + 3 from the run
  // = 5, or just the 2. The displayed twigs are added up in the same way, 1 + 7 = 8.
  EXPECT_EQ(rig.manager->getChestCount("common"), 5);
  EXPECT_EQ(rig.manager->getChestCount("common", false), 2);
  EXPECT_EQ(rig.manager->getDisplayResources().twigs, 8);
  rig.clock += 45000;

  const ExpeditionRunResult result = rig.manager->endRun(true);
  EXPECT_TRUE(result.success);
  // Survival time is taken from the clock, which moved by 45000 ms. That beats the stored 30 s,
  // and the result still reports the old best.
  EXPECT_EQ(result.survivalTime, 45);
  EXPECT_TRUE(result.isNewBest);
  EXPECT_EQ(result.previousBest, 30);
  EXPECT_EQ(result.enemiesDefeated, 12);
  EXPECT_EQ(result.chestsByType.of("common"), 3);
  EXPECT_EQ(result.chestsByType.of("rare"), 1);
  EXPECT_EQ(result.chestsByType.total, 4);
  const ExpeditionState& s = rig.manager->record();
  EXPECT_EQ(s.totalResourcesCollected.chests, 5);
  // Loot is added to what was stored: 1 + 7 twigs here, 2 + 3 chests above and 1 + 2 epic
  // equipment chests below.
  EXPECT_EQ(s.totalResourcesCollected.twigs, 8);
  EXPECT_EQ(s.totalResourcesCollected.rareChests, 1);
  EXPECT_EQ(s.equipmentChests.epic, 3);
  EXPECT_EQ(s.successfulRuns, 1);
  EXPECT_EQ(s.totalEnemiesDefeated, 12);
  EXPECT_EQ(s.bestSurvivalTime, 45);
  EXPECT_EQ(rig.content.runEnds, 1);
  EXPECT_EQ(rig.map, 5);

  // Without a run: the empty result.
  const ExpeditionRunResult none = rig.manager->endRun();
  EXPECT_FALSE(none.success);
  EXPECT_EQ(none.previousBest, 45);
  EXPECT_EQ(rig.manager->record().totalResourcesCollected.chests, 5);
}

TEST(ExpeditionManager, ASaveDuringARunFoldsItsLootAndDropsTheRun) {
  ExpeditionManagerRig rig(Json::parse(R"({"saveVersion": 3, "totalResourcesCollected": {"chests": 1}})"));
  ASSERT_TRUE(rig.start());
  rig.manager->getActiveRun()->collectedResources.chests = 4;
  rig.manager->addRunEquipmentChest("legendary");
  // getState() adds the run's loot to the copy it returns, 1 + 4 = 5, while the live record keeps
  // its 1. If the record changed here as well, ending the run would count the same 4 chests twice.
  const Json saved = rig.manager->getState();
  EXPECT_TRUE(saved["activeRun"].is_null());
  EXPECT_EQ(saved["totalResourcesCollected"]["chests"], 5);
  EXPECT_EQ(saved["equipmentChests"]["legendary"], 1);
  // The run goes on with its own counts; ending it banks them once.
  EXPECT_TRUE(rig.manager->isInRun());
  EXPECT_EQ(rig.manager->record().totalResourcesCollected.chests, 1);
  rig.manager->endRun();
  EXPECT_EQ(rig.manager->record().totalResourcesCollected.chests, 5);

  // A reload of the save made during the run: the loot, no run.
  ExpeditionManagerRig reloaded(saved);
  EXPECT_FALSE(reloaded.manager->isInRun());
  EXPECT_EQ(reloaded.manager->getChestCount("common"), 5);
  EXPECT_EQ(reloaded.manager->getEquipmentChestCounts().of("legendary"), 1);
}

TEST(ExpeditionManager, RespawnDeadlinesOutliveASaveAndReload) {
  // The full delays are 480 s for a boss and 300 s for an elite. After 100 s away that leaves 380
  // and 200; halved to 240 and 150, it leaves 140 and 50.
  const struct {
    double reqwibs;
    double awaySeconds;
    double bossLeft, eliteLeft;
  } cases[] = {
      {0, 100, 380, 200},
      {2, 100, 140, 50},  // halved delays from the second parrot Reqwib
      {0, 350, 130, 0},   // the elite's deadline passed while away
      {0, 500, 0, 0},
  };
  for (const auto& c : cases) {
    ExpeditionManagerRig rig;
    rig.reqwibs = c.reqwibs;
    const std::string boss = expeditionRespawnKey("boss", 6, 1, "primary");
    const std::string elite = expeditionRespawnKey("elite", 6, 1, "group:0");
    rig.manager->setRespawnCooldown(boss, rig.manager->respawnDelaySeconds(true));
    rig.manager->setRespawnCooldown(elite, rig.manager->respawnDelaySeconds(false));
    rig.reload(c.awaySeconds);
    const std::string label = "reqwibs " + js::numberToString(c.reqwibs) + " away " + js::numberToString(c.awaySeconds);
    // A deadline that passed while away is removed from the record, not kept with zero seconds
    // left.
    EXPECT_EQ(rig.manager->record().enemyRespawnCooldowns.has(boss), c.bossLeft > 0) << label;
    EXPECT_EQ(rig.manager->record().enemyRespawnCooldowns.has(elite), c.eliteLeft > 0) << label;
    EXPECT_DOUBLE_EQ(rig.manager->getBossRespawnTimeRemaining(6, 1), c.bossLeft) << label;
    EXPECT_DOUBLE_EQ(rig.manager->getRespawnTimeRemaining(elite), c.eliteLeft) << label;
  }
  // A key runs out on the clock and is dropped.
  ExpeditionManagerRig rig;
  rig.manager->setRespawnCooldown("boss:7:2:primary", 10);
  // One millisecond past the 10 s. The query below both returns 0 and removes the key, so its
  // order with the check after it matters.
  rig.clock += 10001;
  EXPECT_EQ(rig.manager->getRespawnTimeRemaining("boss:7:2:primary"), 0);
  EXPECT_FALSE(rig.manager->record().enemyRespawnCooldowns.has("boss:7:2:primary"));

  // A map's boss copies collapse into its primary key with the latest deadline.
  ExpeditionManagerRig copies;
  copies.manager->setRespawnCooldown("boss:7:2:copy:1", 100);
  copies.manager->setRespawnCooldown("boss:7:2:primary", 40);
  copies.manager->setRespawnCooldown("boss:6:1:primary", 300);
  copies.manager->setRespawnCooldown("elite:7:2:group:0", 50);
  // Of the two deadlines on map 7, 100 s and 40 s, the later one is kept under the primary key.
  // The other map's boss and the elite on map 7 are not touched.
  EXPECT_EQ(copies.manager->collapseBossRespawnKeys(7, 2), kManagerNow + 100000);
  std::vector<std::string> kept;
  for (const auto& entry : copies.manager->record().enemyRespawnCooldowns.entries()) kept.push_back(entry.first);
  // The entries keep their order of insertion. The collapsed key stands last although it existed
  // before, so it is removed and added again.
  EXPECT_EQ(kept, (std::vector<std::string>{"boss:6:1:primary", "elite:7:2:group:0", "boss:7:2:primary"}));
  // Only boss keys of map 7 go; the elite on the same map keeps its timer.
  copies.manager->clearBossRespawnKeys(7);
  EXPECT_FALSE(copies.manager->record().enemyRespawnCooldowns.has("boss:7:2:primary"));
  EXPECT_TRUE(copies.manager->record().enemyRespawnCooldowns.has("elite:7:2:group:0"));
}

TEST(ExpeditionManager, FloorReRollsAreRefusedOutsideAnActiveStep) {
  ExpeditionManagerRig rig(expeditionWithHighestFloor(2));
  EXPECT_FALSE(rig.manager->resetCurrentFloorSeed(6));  // no run
  ASSERT_TRUE(rig.start(2));
  // The gate's key belongs to one version of the floor. It is copied here because a re-roll has to
  // produce a different one.
  const std::string firstKey = rig.manager->combatStartGate().key();
  EXPECT_FALSE(rig.manager->resetCurrentFloorSeed(5));  // the hub is no run map
  ASSERT_TRUE(rig.manager->resetCurrentFloorSeed(7));
  EXPECT_EQ(rig.manager->getActiveRun()->floorResetNonce, 1);
  EXPECT_NE(rig.manager->combatStartGate().key(), firstKey);
  // A re-roll fills the floor again, making it 2 with the first filling at the start.
  EXPECT_EQ(rig.content.populated, 2);
  // From here on each obstacle is set alone and taken back before the next, so that every refusal
  // has a single cause: a totem guarding another map, a paused run, then a run already returning.
  rig.totem.guardedMap = 6;
  EXPECT_FALSE(rig.manager->resetCurrentFloorSeed(7));
  rig.totem.guardedMap = 0;
  rig.manager->getActiveRun()->isPaused = true;
  EXPECT_FALSE(rig.manager->resetCurrentFloorSeed(7));
  rig.manager->getActiveRun()->isPaused = false;
  rig.manager->getActiveRun()->phase = "returning";
  EXPECT_FALSE(rig.manager->resetCurrentFloorSeed(7));
}

TEST(ExpeditionManager, CombatWaitsForThePlayersFirstAction) {
  ExpeditionManagerRig rig;
  ASSERT_TRUE(rig.start());
  rig.manager->update(0.016, 6, 500, 500);
  // The gate is still closed, so the step parks the parrot instead of running combat.
  EXPECT_EQ(rig.content.parkedSteps, 1);
  EXPECT_EQ(rig.content.combatSteps, 0);
  ASSERT_TRUE(rig.manager->registerPlayerCombatAction());
  rig.manager->update(0.016, 6, 500, 500);
  EXPECT_EQ(rig.content.combatSteps, 1);
  // A re-roll prepares the gate again.
  ASSERT_TRUE(rig.manager->resetCurrentFloorSeed(6));
  // The earlier action no longer counts after the re-roll: this step parks again and the combat
  // count stays at 1.
  rig.manager->update(0.016, 6, 500, 500);
  EXPECT_EQ(rig.content.parkedSteps, 2);
  // Toggling auto-attack counts as the action; a paused run refuses it.
  rig.manager->toggleAutoAttack();
  EXPECT_TRUE(rig.manager->combatStartGate().isArmed());
  rig.manager->getActiveRun()->isPaused = true;
  EXPECT_FALSE(rig.manager->registerPlayerCombatAction());
  // Time runs on the wall clock.
  rig.manager->getActiveRun()->isPaused = false;
  // 125 s pass on the clock while the update is given a step of only 0.016 s. Elapsed time must
  // read 125, and 125 / 60 rounded down gives minute 2.
  rig.clock += 125000;
  rig.manager->update(0.016, 6, 500, 500);
  EXPECT_EQ(rig.manager->getActiveRun()->elapsedTime, 125);
  EXPECT_EQ(rig.manager->getActiveRun()->currentMinute, 2);
}

TEST(ExpeditionManager, XpLevelsTheParrotAndShowsTheLevelUpOnce) {
  ExpeditionManagerRig rig;
  ASSERT_TRUE(rig.start());
  rig.xpMultiplier = 0.5;  // below 1 counts as 1
  rig.manager->addXp(99);
  // Level 2 begins at 100 XP, so 99 is still level 1. Had the multiplier of 0.5 been used, the
  // total would be lower and the sums below would not come out.
  EXPECT_EQ(rig.manager->getProgress().level, 1);
  rig.xpMultiplier = 2;
  // The fraction is cut off before doubling: 65 x 2 = 130, giving 99 + 130 = 229 in total. Taking
  // off the 100 for level 2 leaves 129.
  rig.manager->awardProgressFromSkillPoints(65.9);  // 65 points, doubled
  EXPECT_EQ(rig.manager->getProgress().level, 2);
  EXPECT_EQ(rig.manager->getProgress().xp, 129);
  EXPECT_EQ(rig.manager->getProgress().totalXpEarned, 229);
  EXPECT_EQ(rig.content.levelUps, 1);
  // Two updates but one text: the level-up is announced once and then forgotten.
  rig.manager->update(0.016, 6, 0, 0);
  rig.manager->update(0.016, 6, 0, 0);
  EXPECT_EQ(rig.floatTexts.size(), 1u);
  // NaN, negative and infinite gains are ignored, so the total stays 229.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), -5.0, std::numeric_limits<double>::infinity()})
    rig.manager->addXp(bad);
  EXPECT_EQ(rig.manager->getProgress().totalXpEarned, 229);
  // A huge gain lands on the level its total reaches.
  rig.manager->addXp(1e12);
  // The multiplier is still 2, so the gain counts as 2e12. Level by level or in one go, the result
  // must match the level computed from the whole total.
  EXPECT_EQ(rig.manager->getProgress().level, buildProgressFromTotalXp(229 + 2e12).level);

  ParrotState parrot;
  rig.manager->reconcileParrotProgress(parrot);
  EXPECT_EQ(parrot.level, rig.manager->getProgress().level);
  EXPECT_EQ(parrot.xp, rig.manager->getProgress().xp);
}

TEST(ExpeditionManager, ChestLedgerTakesFromTheRunFirst) {
  ExpeditionManagerRig rig(Json::parse(R"({"saveVersion": 3, "totalResourcesCollected": {"chests": 2, "epicChests": 1},
    "equipmentChests": {"rare": 3}})"));
  ASSERT_TRUE(rig.start());
  rig.manager->getActiveRun()->collectedResources.chests = 1;
  // Two chests are banked and one is in the run. Three are refused without the last argument, and
  // nothing may be taken; with it, the same request empties both places.
  EXPECT_FALSE(rig.manager->consumeChest("common", 3));  // the run's own count is not asked for
  EXPECT_TRUE(rig.manager->consumeChest("common", 3, true));
  EXPECT_EQ(rig.manager->getActiveRun()->collectedResources.chests, 0);
  EXPECT_EQ(rig.manager->record().totalResourcesCollected.chests, 0);
  // An unknown kind and an amount that is not a number are refused.
  EXPECT_FALSE(rig.manager->consumeChest("mythic"));
  EXPECT_FALSE(rig.manager->consumeChest("epic", std::numeric_limits<double>::quiet_NaN()));

  // Asking for more than there is takes what is there: 5 epic are requested and 1 is taken. The
  // returned tally holds the amounts really taken.
  const ExpeditionChestTally taken = rig.manager->consumeChestCounts(Json::parse(R"({"epic": 5, "rare": "2"})"));
  EXPECT_EQ(taken.of("epic"), 1);
  EXPECT_EQ(taken.of("rare"), 0);
  // Equipment chests are a stock of their own. Two of the three rare ones go, none of the missing
  // legendary, so one is left for the total below.
  const ExpeditionChestTally equipment =
      rig.manager->consumeEquipmentChestCounts(Json::parse(R"({"rare": 2, "legendary": 1})"));
  EXPECT_EQ(equipment.of("rare"), 2);
  EXPECT_EQ(equipment.total, 2);
  // Only the 2 legendary are added; the negative and the enormous amount change nothing. Together
  // with the rare equipment chest left over, that makes 2 + 1 = 3 to open.
  rig.manager->addChestCounts(Json::parse(R"({"legendary": 2, "common": -4, "rare": 1e308})"));
  const ExpeditionManager::OpenableChests all = rig.manager->getAllOpenableChestCounts();
  EXPECT_EQ(all.material.of("legendary"), 2);
  EXPECT_EQ(all.material.total, 2);
  EXPECT_EQ(all.equipment.total, 1);
  EXPECT_EQ(all.total, 3);

  // Ends the run and empties both stocks.
  rig.manager->resetForParrotReqwib();
  EXPECT_FALSE(rig.manager->isInRun());
  EXPECT_EQ(rig.manager->getAllOpenableChestCounts().total, 0);
}

TEST(ExpeditionManager, QuestKillsCountPerFloorTypeAndBoss) {
  ExpeditionManagerRig rig;
  const struct {
    int floor;
    ExpeditionQuestKill kill;
  } kills[] = {
      {1, {"masked-forest-spirit", false, false}}, {1, {"twig-blight", true, false}},   {3, {"giant-fly", false, true}},
      {9, {"zombie-cultist", false, false}},       {9, {"the-archivist", true, false}}, {12, {"witch", false, false}},
  };
  // No run is started: kills are counted by the floor number passed in.
  for (const auto& k : kills) rig.manager->trackQuestKill(k.floor, k.kill);
  const ExpeditionQuestStats& stats = rig.manager->record().questStats;
  EXPECT_EQ(stats.killsByFloor.get("1"), 2);
  // The boss kill counts twice over, as one of floor 1's two kills and as its boss clear.
  EXPECT_EQ(stats.bossClearsByFloor.get("1"), 1);
  EXPECT_EQ(stats.killsByFloor.get("3"), 0);  // mini flies count nowhere
  EXPECT_EQ(stats.killsByFloor.get("9"), 2);
  EXPECT_EQ(stats.bossClearsByFloor.get("9"), 1);
  EXPECT_EQ(stats.killsByEnemyType.get("masked-forest-spirit"), 1);
  EXPECT_EQ(stats.killsByEnemyType.get("twig-blight"), 1);
  // A kill on floor 12 is not counted, and it does not raise the highest floor, which the kills on
  // floor 9 bring to 9.
  EXPECT_EQ(stats.killsByEnemyType.get("witch"), 0);
  // This enemy counts towards its floor's kills but gets no entry of its own by type.
  EXPECT_FALSE(stats.killsByEnemyType.has("zombie-cultist"));
  // The archivist's defeat is read from the record, so it needs the boss kill on floor 9 to have
  // been counted.
  EXPECT_TRUE(isArchivistDefeated(rig.manager->record()));
  EXPECT_EQ(rig.manager->getHighestFloorReached(), 9);
  // The statistics survive the save.
  rig.reload(0);
  EXPECT_EQ(rig.manager->record().questStats.bossClearsByFloor.get("9"), 1);
  EXPECT_EQ(rig.manager->record().highestFloorReached, 9);
}

TEST(ExpeditionManager, PortalTriggersAndBackgrounds) {
  ExpeditionManagerRig rig;
  rig.content.portals = {
      {"return_hub", 10, 20, 0, 0, 1}, {"next_floor", 30, 40, 5, 0, 1}, {"secret_room_enter", 50, 60, 0, 80, 0.02}};
  const struct {
    const char* type;
    double radius;
  } cases[] = {{"return_hub", 70}, {"next_floor", 12}, {"secret_room_enter", 12}};
  for (const auto& c : cases) {
    const auto trigger = rig.manager->getPortalTriggerForMap(6, c.type);
    ASSERT_TRUE(trigger) << c.type;
    // The triggers do not shrink with their portal: a size of 5 and one of 80 x 0.02 = 1.6 both
    // end at 12, while the hub portal, given no size, gets 70.
    EXPECT_EQ(trigger->radius, c.radius) << c.type;
  }
  EXPECT_FALSE(rig.manager->getPortalTriggerForMap(6, "enter_expedition"));
  EXPECT_EQ(ExpeditionManager::getBackgroundColor(5), "#070707");
  EXPECT_EQ(ExpeditionManager::getBackgroundColor(25), "#2F2F2E");
  EXPECT_EQ(ExpeditionManager::getBackgroundColor(10), "#6da03f");
  EXPECT_EQ(ExpeditionManager::getBackgroundColor(32), "#101a37");
  // A map without a colour of its own gives an empty result and not a default colour.
  EXPECT_FALSE(ExpeditionManager::getBackgroundColor(12));

  // The portal appears over 11 frames, then idles over 12.
  rig.manager->startPortalAppearance();
  // Steps of 0.1001 s, just over a tenth of a second, make each update advance one frame. Eleven
  // of them finish the appearance, and the portal animates on the hub without a run.
  for (int i = 0; i < 11; ++i) rig.manager->update(0.1001, 5, 0, 0);
  EXPECT_EQ(rig.manager->portalAnimation(), "idle");
  for (int i = 0; i < 13; ++i) rig.manager->update(0.1001, 5, 0, 0);
  // The idle loop has 12 frames, so 13 steps go round once and stop one further, at frame 1.
  EXPECT_EQ(rig.manager->portalFrame(), 1);
}

}  // namespace
}  // namespace qwib
