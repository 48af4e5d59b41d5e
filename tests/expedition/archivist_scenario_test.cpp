// Floor 9 in a running game: the ritual's five cultists stand at the circle, the archivist wakes
// when the parrot comes, takes its sacrifices, transforms, fights, and once beaten is gone for good
// with its book in the parrot's items.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/game.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/parrot_tactics.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// The save already stands at floor 9, so the later check that getHighestFloorReached() is still 9
// shows that beating the archivist does not move that number.
const char* kArchivistFloorSave = R"({"evolutionCount": 6,
  "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 9, "hasSeenFloorNineIntro": true},
  "parrot": {"skills": {"hp": 1000000, "damage": 10000000, "lifeRegen": 0}}})";

struct FloorNine : SavedGameRig {
  // A fixed clock and random seed make each run of the scenario play out the same way.
  FloorNine() : SavedGameRig(Json::parse(kArchivistFloorSave), Start{.wallClockMs = 1700000000000, .randomSeed = 9}) {}
  // Dereferences the pointer unchecked, so call it only once startRun has succeeded, which the
  // test asserts first.
  ExpeditionCombat& combat() { return *game->expeditionCombat(); }
  // Gives the first enemy of the type, or null. The pointer leads into the floor's own list, so
  // look it up again after time has advanced instead of keeping it.
  const DungeonEnemy* find(std::string_view type) {
    for (const DungeonEnemy& e : combat().floorEnemies())
      if (e.type == type) return &e;
    return nullptr;
  }
  // With alive false this counts living and dead alike, not just the dead.
  int count(std::string_view type, bool alive) {
    int n = 0;
    for (const DungeonEnemy& e : combat().floorEnemies()) n += e.type == type && (!alive || e.isAlive());
    return n;
  }
  template <typename Done>
  bool runUntil(Done done, double limitMs, double stepMs = 100) {
    // The condition is tested before each step and once more after the last, so a change made by
    // the final step still counts. The limit is game time: 20000 ms in steps of 100 is at most 200
    // steps.
    for (double t = 0; t < limitMs; t += stepMs) {
      if (done()) return true;
      game->advanceTime(stepMs);
    }
    return done();
  }
};

TEST(ArchivistScenario, TheRitualWakesTransformsFallsForGoodAndLeavesItsBook) {
  FloorNine rig;
  ExpeditionStartOptions options;
  options.floor = 9;
  ASSERT_TRUE(rig.game->expeditionManager().startRun(options)) << rig.game->expeditionManager().lastStartRefusal();
  rig.slide();
  const DungeonEnemy* archivist = rig.find("the-archivist");
  ASSERT_NE(archivist, nullptr);
  EXPECT_EQ(archivist->archivistPhase, "dormant");
  EXPECT_EQ(rig.count("cultist", true), 5);

  rig.game->expeditionManager().toggleAutoAttack();
  // The offset of 60 and 120 puts the parrot about 134 px from the archivist's original place,
  // near enough to wake it.
  rig.game->state().player.x = archivist->originalX + 60;
  rig.game->state().player.y = archivist->originalY + 120;
  ASSERT_TRUE(rig.runUntil([&] { return rig.find("the-archivist")->archivistPhase == "transforming"; }, 20000));
  const Json view = Json::parse(rig.game->renderGameToText())["expedition"]["boss"];
  EXPECT_EQ(view["archivistPhase"], "transforming");
  EXPECT_EQ(view["sacrificesReceived"], 5);
  EXPECT_EQ(view["cultistsAlive"], 0);
  ASSERT_TRUE(rig.runUntil([&] { return rig.find("the-archivist")->archivistPhase == "active"; }, 20000));
  // Sacrificed cultists stay on the floor as dead enemies for now: none alive, yet five in all.
  EXPECT_EQ(rig.count("cultist", true), 0);
  EXPECT_EQ(rig.count("cultist", false), 5);

  EXPECT_TRUE(isValidParrotTarget(*rig.find("the-archivist")));
  // Floor 9's boss outlasts any test parrot: the killing blow is dealt here.
  const_cast<DungeonEnemy*>(rig.find("the-archivist"))->health = 0;
  ASSERT_TRUE(rig.runUntil([&] { return rig.find("the-archivist")->isDead(); }, 60000));
  // runUntil returns as soon as isDead() holds, so these 500 ms give the game steps in which to
  // record the defeat and hand over the book.
  rig.game->advanceTime(500);
  ExpeditionManager& manager = rig.game->expeditionManager();
  EXPECT_TRUE(manager.record().archivistDefeated.value_or(false));
  EXPECT_EQ(manager.getHighestFloorReached(), 9);
  const auto& items = rig.game->state().parrot.artifactInventory;
  const auto books = std::count_if(items.begin(), items.end(), [](const ParrotItem& i) { return i.name == ARCHIVIST_BOOK_NAME; });
  // Counting the books, not just finding one, also catches a reward given twice.
  EXPECT_EQ(books, 1);
  rig.game->advanceTime(10000);
  EXPECT_EQ(rig.find("the-archivist"), nullptr);  // reconciled away with its cultists
  EXPECT_EQ(rig.find("cultist"), nullptr);
}

}  // namespace
}  // namespace qwib
