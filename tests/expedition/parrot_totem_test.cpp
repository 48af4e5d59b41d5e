/*
 * Checks the totem's rules against a real expedition manager, with fake floor content, a fake
 * clock and a player who changes maps at once. Each frame enters through the manager, which asks
 * the totem runtime, set as its hooks, where the fight is and then runs the content's combat
 * there; the runtime acts back on the manager through the host functions. All of them read one
 * clock and one map held by the rig, so a test moves time or the player by changing a field and
 * then calling step(). The totem keeps its cooldown in the manager's record, which is how it
 * outlives a reload.
 */
#include "game/expedition/parrot_totem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/run_parrot.h"

namespace qwib {
namespace {

constexpr double kTotemNow = 1700000000000;
constexpr double kHourMs = 3600000;
// Asked from the manager instead of written as numbers, so the tests follow its floor-to-map
// table. The false selects the day version of the floor.
const int kFloorFourMap = ExpeditionManager::getRunMapForFloor(4, false);
const int kFloorNineMap = ExpeditionManager::getRunMapForFloor(9, false);

// The floor's content: a parrot, the kills each combat step makes and where combat ran.
struct TotemRigContent : ExpeditionRunContent {
  // The parrot below counts only while this is true; otherwise the runtime's host is given a null
  // pointer.
  bool hasParrot = false;
  RunParrot parrot;
  // Added once per combat step, however long the step is.
  double killsPerStep = 0;
  struct Step {
    int mapId;
    Vec2 leash;
  };
  // A log of the combat calls. Tests compare its leash with the player's and the totem's positions
  // to see whom the parrot circles.
  std::vector<Step> combat;
  // A parrot that already exists is kept, so its health carries over when a floor is populated
  // again within a run. The end of the run clears the flag, and the next run gets a fresh one.
  void populateFloor(ExpeditionRun&, int) override {
    if (hasParrot) return;
    hasParrot = true;
    parrot = RunParrot{};
  }
  void onRunEnd() override { hasParrot = false; }
  // The kills go into the run itself, which is where the totem's statistics have to pick them up.
  void updateCombat(ExpeditionRun& run, double, int mapId, Vec2 leash) override {
    combat.push_back({mapId, leash});
    run.enemiesDefeated += killsPerStep;
  }
};

// A real manager on a fake wall clock with the totem as its hooks; the player moves at once.
struct TotemRig {
  // The host functions capture the rig's address and read these fields at call time, so a change
  // takes effect at the next call. For the same reason a rig must not be moved once it is built.
  double clock = kTotemNow;
  // Three unlocks the totem; the placement test lowers it to two to lock it again.
  double reqwibs = 3;
  int map = ExpeditionManager::HUB_MAP_ID;
  std::optional<Vec2> blockedAt;
  // The centre of a portal zone with a radius of 100 px. The spot (1050, 220) is about 54 px away
  // and so lies inside it.
  Vec2 portalAt{1000, 200};
  std::vector<std::string> events;
  TotemRigContent content;
  // Declared in order of dependence: the runtime uses the totem, and the totem uses the manager's
  // record. Destruction goes the other way round, so each user goes before what it uses.
  std::unique_ptr<ExpeditionManager> manager;
  std::unique_ptr<ParrotTotem> totem;
  std::unique_ptr<TotemRuntime> runtime;

  // Floor 9 is set as reached, so the tests can start the floors they need. A direct call of
  // load() does not add this.
  explicit TotemRig(Json stored = Json::object()) {
    stored["highestFloorReached"] = 9;
    load(stored);
  }

  // Also serves as a reload in the middle of a test. The old manager has to let go of its hooks
  // before the runtime they point to is destroyed, and the runtime goes before the totem it refers
  // to.
  void load(const Json& stored) {
    if (manager) manager->setTotemHooks(nullptr);
    runtime.reset();
    totem.reset();
    content.hasParrot = false;
    ExpeditionHost host;
    host.nowMs = [this] { return clock; };
    host.onMapChange = [this](int mapId) { map = mapId; };
    host.currentMap = [this] { return map; };
    host.getEvolutionCount = [] { return 5.0; };
    host.getParrotReqwibCount = [this] { return reqwibs; };
    // Built before the totem, whose host hands out a pointer into this manager's record.
    manager = std::make_unique<ExpeditionManager>(std::move(host), stored);
    manager->setRunContent(&content);

    ParrotTotemHost th;
    th.nowMs = [this] { return clock; };
    th.reqwibCount = [this] { return reqwibs; };
    // A pointer, not a copy: the totem writes its cooldown directly into the record that
    // getState() saves.
    th.cooldownUntil = [this] { return &manager->record().parrotTotemCooldownUntil; };
    totem = std::make_unique<ParrotTotem>(std::move(th));

    TotemRuntimeHost h;
    h.run = [this] { return manager->getActiveRun(); };
    // Zero stands for no run; otherwise the map follows the run's current floor and its night
    // mode.
    h.runMap = [this] {
      const ExpeditionRun* run = manager->getActiveRun();
      return run ? ExpeditionManager::getRunMapForFloor(run->currentFloor, run->nightMode) : 0;
    };
    h.bounds = [](int) { return Rect{0, 0, 2000, 2000}; };
    h.spawnBlocked = [this](int, double x, double y) {
      return blockedAt && std::hypot(x - blockedAt->x, y - blockedAt->y) < 5;
    };
    h.portalBlocked = [this](int, double x, double y) { return std::hypot(x - portalAt.x, y - portalAt.y) < 100; };
    h.parrot = [this]() -> const RunParrot* { return content.hasParrot ? &content.parrot : nullptr; };
    h.enableAutoAttack = [this] { manager->enableAutoAttack(); };
    h.armCombat = [this] { manager->armCombatGateAnywhere(); };
    // The spawn point is ignored, so these tests can check only which map the player was sent to.
    h.changeMap = [this](int mapId, std::optional<Vec2>) {
      map = mapId;
      events.push_back("change:" + std::to_string(mapId));
    };
    // Logs the call and ends the run on the given map. With no change event beside it, a test
    // knows that the player was not moved.
    h.endRunInPlace = [this](int mapId) {
      events.push_back("endInPlace:" + std::to_string(mapId));
      manager->endRun(false, mapId, false);
    };
    // A refused start is passed on as false. The parrot is moved only after startRun(), because
    // populating the floor has just replaced it with a default one.
    h.restartRun = [this](const TotemRunSnapshot& run, Vec2 spawn) {
      ExpeditionStartOptions options;
      options.floor = run.currentFloor;
      options.nightMode = run.nightMode;
      options.totemSpawn = spawn;
      if (!manager->startRun(options)) return false;
      content.parrot.x = spawn.x;
      content.parrot.y = spawn.y;
      return true;
    };
    h.onParrotDeath = [this] { events.push_back("death"); };
    h.updateMap = [this](double dt, int mapId, double x, double y) { manager->updateCurrentMap(dt, mapId, x, y); };
    h.showFloorLocked = [this] { events.push_back("locked"); };
    runtime = std::make_unique<TotemRuntime>(*totem, std::move(h));
    // Comes last, as the manager may call the runtime from now on.
    manager->setTotemHooks(runtime.get());
  }

  // A failed ASSERT leaves only this helper, not the test that called it.
  void startFloor(int floor) {
    ExpeditionStartOptions options;
    options.floor = floor;
    ASSERT_TRUE(manager->startRun(options));
  }
  // A run on floor 4 with the totem planted at (600, 900) and the player beside it.
  void guardFloorFour() {
    startFloor(4);
    ASSERT_EQ(map, kFloorFourMap);
    ASSERT_TRUE(runtime->place(kFloorFourMap, 600, 900));
  }
  // The player's position is always (400, 400), so a leash at x 400 means the player and one at x
  // 600 means the totem. The step is in seconds, while the clock is in milliseconds and does not
  // move by itself.
  void step(double dt = 0.1) { manager->update(dt, map, 400, 400); }
  // The parrot falls and its death plays out (first in each parrot step).
  void killParrot() {
    // Six updates of 0.1 s are just enough: the run survives the fifth and ends with the sixth.
    content.parrot.health = 0;
    content.parrot.state = ParrotCombatState::Death;
    for (int i = 0; i < 6; ++i) runtime->updateDeath(content.parrot, 0.1);
  }
  double cooldownUntil() const { return manager->record().parrotTotemCooldownUntil.value_or(0); }
};

TEST(ParrotTotemPlacement, BoundsGroundAndRunStateDecideWherePlacingWorks) {
  struct Case {
    const char* label;
    double x, y;
    bool allowed;
  };
  // With bounds from 0 to 2000 the totem may stand at x from 32 to 1968 and at y from 48 to 1976,
  // limits included. Pairs one pixel apart fix three of these edges. The last case matters because
  // every ordering comparison with NaN is false, so a check that only looks for values outside the
  // bounds would let it through.
  const Case cases[] = {
      {"20 px from the left bound", 20, 900, false}, {"32 px from the left", 32, 900, true},
      {"32 px from the right", 1968, 900, true},      {"31 px from the right", 1969, 900, false},
      {"47 px below the top", 600, 47, false},        {"48 px below the top", 600, 48, true},
      {"24 px above the bottom", 600, 1976, true},    {"23 px above the bottom", 600, 1977, false},
      {"a blocked spot", 700, 700, false},            {"inside a portal zone", 1050, 220, false},
      {"not a number", std::nan(""), 900, false},
  };
  TotemRig rig;
  rig.startFloor(4);
  rig.blockedAt = Vec2{700, 700};
  for (const Case& c : cases) EXPECT_EQ(rig.runtime->canPlace(kFloorFourMap, c.x, c.y), c.allowed) << c.label;

  // Off the run's floor map, paused, with a dead parrot, locked, or without a run: refused.
  EXPECT_FALSE(rig.runtime->canPlace(ExpeditionManager::HUB_MAP_ID, 600, 900));
  // Each refusal is undone before the next is tried, so that each check fails for one reason only.
  rig.manager->getActiveRun()->isPaused = true;
  EXPECT_FALSE(rig.runtime->canPlace(kFloorFourMap, 600, 900));
  rig.manager->getActiveRun()->isPaused = false;
  rig.content.parrot.health = 0;
  EXPECT_FALSE(rig.runtime->canPlace(kFloorFourMap, 600, 900));
  rig.content.parrot.health = 100;
  // Below the unlock place() itself has to refuse, and leave no position behind.
  rig.reqwibs = 2;
  EXPECT_FALSE(rig.runtime->place(kFloorFourMap, 600, 900));
  EXPECT_FALSE(rig.totem->position());
  rig.reqwibs = 3;
  rig.manager->endRun();
  EXPECT_FALSE(rig.runtime->canPlace(kFloorFourMap, 600, 900));
}

TEST(ParrotTotemPlacement, PlantingTurnsAutoAttackOnAndArmsTheGate) {
  TotemRig rig;
  rig.startFloor(4);
  // Toggled only when it is on, so that the test starts with it off whatever the default is.
  if (rig.manager->isAutoAttackEnabled()) rig.manager->toggleAutoAttack();
  // Shows that the gate is armed by the planting and not already by the start of the run.
  ASSERT_FALSE(rig.manager->combatStartGate().isArmed());
  ASSERT_TRUE(rig.runtime->place(kFloorFourMap, 600, 900));
  EXPECT_TRUE(rig.manager->isAutoAttackEnabled());
  EXPECT_TRUE(rig.manager->combatStartGate().isArmed());
  EXPECT_EQ(rig.runtime->getRunMapId(), kFloorFourMap);
}

TEST(ParrotTotemGuard, TheFightStaysAtTheTotemWhereverThePlayerGoes) {
  TotemRig rig;
  rig.guardFloorFour();
  rig.content.killsPerStep = 2;
  // With the player on the same map the parrot still circles the totem.
  rig.step(0.5);
  // The size is asserted first, since the lines below index the log.
  ASSERT_EQ(rig.content.combat.size(), 1u);
  EXPECT_EQ(rig.content.combat[0].mapId, kFloorFourMap);
  EXPECT_DOUBLE_EQ(rig.content.combat[0].leash.x, 600);
  EXPECT_FALSE(rig.runtime->isBackground());

  // The player walks to the hub: the run goes on in the background and the kills count.
  rig.manager->returnToHub();
  ASSERT_TRUE(rig.manager->isInRun());
  EXPECT_EQ(rig.map, ExpeditionManager::HUB_MAP_ID);
  rig.step(0.5);
  EXPECT_TRUE(rig.runtime->isBackground());
  EXPECT_EQ(rig.content.combat.back().mapId, kFloorFourMap);
  EXPECT_DOUBLE_EQ(rig.content.combat.back().leash.y, 900);
  // Half a second beside the totem and half a second in the hub make 1.0, and two kills in each of
  // the two steps make 4. Both places count alike.
  EXPECT_DOUBLE_EQ(rig.totem->stats().seconds, 1.0);
  EXPECT_DOUBLE_EQ(rig.totem->stats().kills, 4);
  rig.totem->recordReward("skillPoints", 30);
  rig.totem->recordReward("items", 2);
  // A reward that is not a number is dropped; added to the sum, it would turn the total into NaN
  // for good.
  rig.totem->recordReward("items", std::nan(""));
  EXPECT_DOUBLE_EQ(rig.totem->stats().skillPoints, 30);
  EXPECT_DOUBLE_EQ(rig.totem->stats().items, 2);

  // Back to the totem: the guarded map at the totem.
  ASSERT_TRUE(rig.runtime->returnToTotem());
  EXPECT_EQ(rig.map, kFloorFourMap);
}

TEST(ParrotTotemGuard, WithoutATotemTheManagerFightsOnThePlayersMap) {
  TotemRig rig;
  rig.startFloor(4);
  // No totem is there to arm the combat gate, so the player's own action is registered before the
  // step.
  rig.manager->registerPlayerCombatAction();
  rig.step();
  ASSERT_EQ(rig.content.combat.size(), 1u);
  EXPECT_DOUBLE_EQ(rig.content.combat[0].leash.x, 400);
  // An empty run map tells the manager that nothing is guarded, and the fight stays with the
  // player.
  EXPECT_FALSE(rig.runtime->getRunMapId());
  EXPECT_DOUBLE_EQ(rig.totem->stats().seconds, 0);
}

TEST(ParrotTotemGuard, VisitsWhileGuardingGoOnlyToTheGuardedFloorOrFloorOneRooms) {
  struct Case {
    const char* label;
    int floor;
    TotemVisitOptions options;
    int expectedMap;  // -1: refused, no map change
  };
  // A refused visit leaves the player in the hub. The two rooms of floor one can be entered
  // although the run is on floor 4, as they do not replace it.
  const Case cases[] = {
      {"another floor", 2, {}, -1},
      {"the guarded floor", 4, {}, kFloorFourMap},
      {"the night floor", 1, {.nightMode = true}, -1},
      {"floor one's mine room", 1, {.enterMineRoom = true}, ExpeditionManager::MINE_ROOM_MAP_ID},
      {"floor one's secret room", 1, {.enterSecretRoom = true}, ExpeditionManager::FLOOR_ONE_SECRET_ROOM_MAP_ID},
  };
  for (const Case& c : cases) {
    TotemRig rig;
    rig.guardFloorFour();
    rig.manager->returnToHub();
    rig.events.clear();
    // True means that the runtime has dealt with the request, even by refusing it, so the caller
    // must not start a run of its own.
    EXPECT_TRUE(rig.runtime->visit(c.floor, c.options)) << c.label;
    EXPECT_EQ(rig.map, c.expectedMap < 0 ? ExpeditionManager::HUB_MAP_ID : c.expectedMap) << c.label;
    EXPECT_TRUE(rig.manager->isInRun()) << c.label;
    // Wherever the visit led, the guarded run itself is still the one on floor 4.
    EXPECT_EQ(rig.manager->getActiveRun()->currentFloor, 4) << c.label;
  }
  // Without a guard the wheel starts runs itself.
  TotemRig free;
  EXPECT_FALSE(free.runtime->visit(2, {}));
  EXPECT_TRUE(free.runtime->canVisit(2, false));
}

TEST(ParrotTotemGuard, ExitsWhileGuardingAreRefusedButTheLastFloorWalksToTheHub) {
  TotemRig rig;
  rig.guardFloorFour();
  // Going on to floor 5 would take the run away from its totem, so the floor stays and the player
  // gets the locked message.
  EXPECT_FALSE(rig.manager->advanceToNextFloor());
  EXPECT_EQ(rig.manager->getActiveRun()->currentFloor, 4);
  EXPECT_EQ(rig.events, std::vector<std::string>{"locked"});

  // Floor 9 has no next floor to refuse, so the exit succeeds as a walk to the hub.
  TotemRig last;
  last.startFloor(9);
  ASSERT_TRUE(last.runtime->place(kFloorNineMap, 600, 900));
  EXPECT_TRUE(last.manager->advanceToNextFloor());
  EXPECT_EQ(last.map, ExpeditionManager::HUB_MAP_ID);
  EXPECT_TRUE(last.manager->isInRun());  // the fight goes on
}

TEST(ParrotTotemCollect, CollectingKeepsARunWithThePlayerAndEndsABackgroundOneInPlace) {
  TotemRig here;
  here.guardFloorFour();
  // The argument is the map on which the player is now. If the run is on that map it goes on
  // without the totem; from elsewhere nobody would be left with it, so it ends.
  here.runtime->collect(kFloorFourMap);
  EXPECT_FALSE(here.totem->position());
  EXPECT_TRUE(here.manager->isInRun());

  TotemRig away;
  away.guardFloorFour();
  away.manager->returnToHub();
  away.runtime->collect(ExpeditionManager::HUB_MAP_ID);
  EXPECT_FALSE(away.manager->isInRun());
  EXPECT_EQ(away.map, ExpeditionManager::HUB_MAP_ID);
  // This is the only event: the run ended without a map change for the player.
  EXPECT_EQ(away.events, std::vector<std::string>{"endInPlace:5"});
}

TEST(ParrotTotemDeath, ABackgroundDeathBreaksTheTotemEndsTheRunAndRestartsItAfterAnHour) {
  TotemRig rig;
  rig.guardFloorFour();
  rig.manager->returnToHub();
  rig.step();
  ASSERT_TRUE(rig.runtime->takesDeath());

  rig.content.parrot.health = 0;
  rig.content.parrot.state = ParrotCombatState::Death;
  // The first update already breaks the totem and starts the hour; the rest only plays the death.
  // True tells the caller that the totem has taken care of it.
  EXPECT_TRUE(rig.runtime->updateDeath(rig.content.parrot, 0.1));
  EXPECT_DOUBLE_EQ(rig.cooldownUntil(), kTotemNow + kHourMs);
  EXPECT_DOUBLE_EQ(rig.totem->brokenAt(), kTotemNow);
  EXPECT_FALSE(rig.totem->isActive());
  // The guard holds while the death plays: four more frames of 0.1 s.
  EXPECT_EQ(rig.runtime->getRunMapId(), kFloorFourMap);
  // These bring the total to five updates, or 0.5 s, with the run still alive. The sixth one ends
  // it.
  for (int i = 0; i < 4; ++i) rig.runtime->updateDeath(rig.content.parrot, 0.1);
  EXPECT_TRUE(rig.manager->isInRun());
  rig.runtime->updateDeath(rig.content.parrot, 0.1);
  EXPECT_FALSE(rig.manager->isInRun());
  EXPECT_EQ(rig.events, std::vector<std::string>{"endInPlace:5"});
  EXPECT_TRUE(rig.totem->position());  // kept for the recovery
  ASSERT_TRUE(rig.runtime->recovery());

  // One second short of the hour nothing may restart. The next second lands exactly on the
  // cooldown's end, which already counts as over.
  rig.clock += kHourMs - 1000;
  rig.step();
  EXPECT_FALSE(rig.manager->isInRun());
  rig.clock += 1000;
  rig.step();
  ASSERT_TRUE(rig.manager->isInRun());
  EXPECT_EQ(rig.manager->getActiveRun()->currentFloor, 4);
  EXPECT_EQ(rig.map, ExpeditionManager::HUB_MAP_ID);  // no map change
  EXPECT_DOUBLE_EQ(rig.content.parrot.x, 600);
  EXPECT_DOUBLE_EQ(rig.totem->brokenAt(), 0);
  EXPECT_TRUE(rig.manager->combatStartGate().isArmed());
  EXPECT_TRUE(rig.totem->isActive());
  // A recovery is used up by its restart, so the same one cannot start a second run.
  EXPECT_FALSE(rig.runtime->recovery());
}

TEST(ParrotTotemDeath, ADeathBesideThePlayerRunsTheReturnTransition) {
  TotemRig rig;
  rig.guardFloorFour();
  rig.step();
  rig.killParrot();
  // Six updates, but a single event: the transition must not be started again in each frame of the
  // death.
  EXPECT_EQ(rig.events, std::vector<std::string>{"death"});
  EXPECT_TRUE(rig.manager->isInRun());  // the transition ends it
}

TEST(ParrotTotemDeath, AnUnguardedDeathIsNotTheTotems) {
  TotemRig rig;
  rig.startFloor(4);
  rig.content.parrot.health = 0;
  // False leaves the death to the normal handling, and no cooldown is written.
  EXPECT_FALSE(rig.runtime->updateDeath(rig.content.parrot, 0.1));
  EXPECT_DOUBLE_EQ(rig.cooldownUntil(), 0);
}

TEST(ParrotTotemRecovery, ARecoveryIsDroppedOrConsumedWhenItsSpotOrRunChanged) {
  struct Case {
    const char* label;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*change)(TotemRig&);
    bool restartsAtTheTotem;
    bool keepsPlacement;
  };
  // Only collecting removes the placement. The other changes cancel the restart but leave the
  // totem where it was planted, even a whole other run on floor 2.
  const Case cases[] = {
      {"nothing changed", [](TotemRig&) {}, true, true},
      {"the totem was collected", [](TotemRig& r) { r.runtime->collect(ExpeditionManager::HUB_MAP_ID); }, false,
       false},
      {"the unlock is gone", [](TotemRig& r) { r.reqwibs = 0; }, false, true},
      {"the spot is blocked now", [](TotemRig& r) { r.blockedAt = Vec2{600, 900}; }, false, true},
      {"another run was started and ended", [](TotemRig& r) {
         r.startFloor(2);
         r.manager->endRun();
       }, false, true},
  };
  for (const Case& c : cases) {
    TotemRig rig;
    rig.guardFloorFour();
    rig.manager->returnToHub();
    rig.step();
    rig.killParrot();
    ASSERT_FALSE(rig.manager->isInRun()) << c.label;
    c.change(rig);
    // The clock stood still while the death played, so this lands exactly on the end of the
    // cooldown.
    rig.clock += kHourMs;
    rig.step();
    const ExpeditionRun* run = rig.manager->getActiveRun();
    // No run at all and a run on another floor both count as not restarted.
    EXPECT_EQ(run != nullptr && run->currentFloor == 4, c.restartsAtTheTotem) << c.label;
    EXPECT_EQ(rig.totem->position().has_value(), c.keepsPlacement) << c.label;
    // The recovery is gone in every case, whether it was used or dropped, so it cannot fire later.
    EXPECT_FALSE(rig.runtime->recovery()) << c.label;
  }
}

TEST(ParrotTotemRecovery, RunEndKeepsABrokenTotemAndAReqwibResetsItAnyway) {
  TotemRig rig;
  rig.guardFloorFour();
  rig.totem->recordReward("skillPoints", 5);
  // Ending a run with a whole totem clears its position and its statistics together.
  rig.manager->endRun();
  EXPECT_FALSE(rig.totem->position());
  EXPECT_DOUBLE_EQ(rig.totem->stats().skillPoints, 0);

  TotemRig broken;
  broken.guardFloorFour();
  broken.manager->returnToHub();
  broken.step();
  broken.killParrot();
  EXPECT_TRUE(broken.totem->position());
  // Unlike the end of a run, this reset does not spare a broken totem or its pending restart.
  broken.manager->resetForParrotReqwib();
  EXPECT_FALSE(broken.totem->position());
  EXPECT_FALSE(broken.runtime->recovery());
}

TEST(ParrotTotemReload, OnlyTheStoredCooldownSurvivesAReload) {
  TotemRig rig;
  rig.guardFloorFour();
  rig.manager->returnToHub();
  rig.step();
  rig.killParrot();
  rig.clock += 600000;
  // Taken ten minutes into the cooldown, so 50 of the 60 minutes must remain after loading.
  const Json saved = rig.manager->getState();
  rig.load(saved);
  EXPECT_DOUBLE_EQ(rig.totem->remaining(), kHourMs - 600000);
  EXPECT_FALSE(rig.totem->position());
  EXPECT_FALSE(rig.runtime->recovery());
  // Well past the end of the cooldown: position and recovery were held in memory only, so there is
  // nothing left to restart from.
  rig.clock += kHourMs;
  rig.step();
  EXPECT_FALSE(rig.manager->isInRun());  // no automatic restart after a reload
}

TEST(ParrotTotemReload, AnImportForgetsThePlantedTotemAndItsRestart) {
  TotemRig rig;
  rig.guardFloorFour();
  rig.manager->returnToHub();
  rig.step();
  rig.killParrot();
  ASSERT_TRUE(rig.runtime->recovery());
  Json imported = Json::object();
  // Ten hours ahead, to show that an import is cut to one hour from now just like a loaded save.
  imported["parrotTotemCooldownUntil"] = kTotemNow + 10 * kHourMs;
  rig.manager->setState(imported);
  EXPECT_FALSE(rig.totem->position());
  EXPECT_FALSE(rig.runtime->recovery());
  EXPECT_DOUBLE_EQ(rig.cooldownUntil(), kTotemNow + kHourMs);
  // Past the shortened cooldown as well, so only the forgotten recovery can explain why no run
  // starts.
  rig.clock += 2 * kHourMs;
  rig.step();
  EXPECT_FALSE(rig.manager->isInRun());
}

TEST(ParrotTotemReload, StoredCooldownsLoadWithinOneHourOfNow) {
  struct Case {
    const char* label;
    Json stored;
    double expected;
  };
  const double years = kTotemNow + 5 * 365.0 * 24 * kHourMs;
  // Ends beyond an hour are cut to an hour from now, and nearer ones stay as they are, including
  // one that has just passed. A negative number or a text becomes 0, which means no cooldown.
  const Case cases[] = {
      {"years ahead", years, kTotemNow + kHourMs},
      {"just over an hour", kTotemNow + kHourMs + 1, kTotemNow + kHourMs},
      {"half an hour", kTotemNow + kHourMs / 2, kTotemNow + kHourMs / 2},
      {"in the past", kTotemNow - 5, kTotemNow - 5},
      {"negative", -3, 0},
      {"huge", 1e308, kTotemNow + kHourMs},
      {"text", "soon", 0},
  };
  for (const Case& c : cases) {
    Json stored = Json::object();
    stored["parrotTotemCooldownUntil"] = c.stored;
    TotemRig rig(stored);
    EXPECT_DOUBLE_EQ(rig.cooldownUntil(), c.expected) << c.label;
    EXPECT_LE(rig.totem->remaining(), kHourMs) << c.label;
  }
}

TEST(ParrotTotemBackground, PushOutTakesBossesAndEnemiesNearTheTotemOrParrot) {
  // Builds a living enemy by default, so each check below changes only what it is about.
  const auto enemy = [](double x, double y, bool boss = false, const char* type = "harpy") {
    DungeonEnemy e;
    e.x = x;
    e.y = y;
    e.isBoss = boss;
    e.type = type;
    e.health = 10;
    return e;
  };
  const Vec2 totem{0, 0};
  // Far enough from the totem that the two reaches do not meet, which leaves a gap around x 1500.
  const Vec2 parrot{3000, 0};
  // An enemy 900 px from the totem is pushed, and one 1500 px from both is not, so the reach ends
  // somewhere between. The one at 2200 is 800 px from the parrot and is taken for that reason.
  EXPECT_TRUE(TotemRuntime::pushedInBackground(enemy(900, 0), totem, parrot));
  EXPECT_FALSE(TotemRuntime::pushedInBackground(enemy(1500, 0), totem, parrot));
  EXPECT_TRUE(TotemRuntime::pushedInBackground(enemy(2200, 0), totem, parrot));
  // A boss goes at any distance: this one is 9000 px from the totem and 6000 px from the parrot.
  EXPECT_TRUE(TotemRuntime::pushedInBackground(enemy(9000, 0, true), totem, parrot));
  // Standing 10 px from the totem, this type is still left alone, so the type is checked as well
  // as the distance.
  EXPECT_FALSE(TotemRuntime::pushedInBackground(enemy(10, 0, false, "imp-fireball"), totem, parrot));
  DungeonEnemy dead = enemy(10, 0);
  dead.health = 0;
  // Dead enemies are skipped even beside the totem. The parrot's position is optional, and the
  // call works without one.
  EXPECT_FALSE(TotemRuntime::pushedInBackground(dead, totem, std::nullopt));
}

}  // namespace
}  // namespace qwib
