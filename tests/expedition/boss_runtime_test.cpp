// The boss patterns inside the enemy runtime's step: what they add joins the floor after the step,
// ritual cultists are never paid, Anubis's summons go with him, the archivist's defeat is final.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/expedition/dungeon_enemy_runtime.h"
#include "game/expedition/run_parrot.h"
#include "tests/expedition/enemy_fixture.h"

namespace qwib {
namespace {

// A floor with no obstacles on which every spawn point is accepted. Rewards, the final defeat and
// respawn stamps only raise counters, so a test can read exactly what the runtime asked for. The
// tests must fill bird before calling run(), which dereferences it without a check.
class BossFloor : public DungeonEnemyRuntimeHost {
 public:
  std::vector<DungeonEnemy> list;
  std::optional<RunParrot> bird;
  Rect bounds{0, 0, 4000, 4000};
  Random rng{5};
  std::string key = "run:9";
  int bossPaid = 0, regularPaid = 0, finalized = 0, respawnStamps = 0;
  // Ids handed to summons start at 500, well above the 1 and the 10 upward that the tests assign
  // by hand, so an id of 500 or more shows that it came from allocateEnemyId().
  EnemyId nextId = 500;

  std::vector<DungeonEnemy>& enemyList() override { return list; }
  RunParrot* parrot() override { return bird ? &*bird : nullptr; }
  const Rect& floorBounds() const override { return bounds; }
  QuadtreeRange quadtreeBoundary() const override { return {2000, 2000, 2128, 2128}; }
  std::span<const Rect> obstacles() const override { return {}; }
  uint32_t obstaclesRevision() const override { return 1; }
  Random& random() override { return rng; }
  const std::string& runKey() const override { return key; }
  double parrotReqwibCount() const override { return 0; }
  void reconcileBossState() override {}
  void queueParrotDamage(double, double, double) override {}
  void applyCobraVenom(double) override {}
  bool advanceParrotDamageBatch(double) override { return false; }
  bool parrotDamageBatchReady() const override { return false; }
  void flushParrotDamageBatch() override {}
  double parrotDamageTakenMultiplier() const override { return 1; }
  bool parrotTargets(EnemyId) const override { return false; }
  bool parrotAttacks(EnemyId) const override { return true; }
  void forgetParrotTarget(EnemyId) override {}
  void grantBossKillRewards(DungeonEnemy&) override { ++bossPaid; }
  void grantRegularKillRewards(DungeonEnemy&) override { ++regularPaid; }
  void finalizeArchivistDefeat(DungeonEnemy&) override { ++finalized; }
  // Only the call is counted. No timer is written here, and enemyRespawnTimeRemaining() just
  // echoes the timer held in the enemy itself.
  void setEnemyRespawnCooldown(DungeonEnemy&, double) override { ++respawnStamps; }
  double enemyRespawnTimeRemaining(DungeonEnemy& e) override { return e.respawnTimer; }
  void clearEnemyRespawnCooldown(DungeonEnemy&) override {}
  bool collisionSafeSpawnPoint(double x, double y, Vec2& out) override {
    out = {x, y};
    return true;
  }
  void showEnemyText(const DungeonEnemy&, std::string_view, double, std::string_view, double) override {}
  void showHealNumber(const DungeonEnemy&, double) override {}
  void syncExitPortal() override {}
  void rerollShiny(DungeonEnemy&) override {}
  EnemyId allocateEnemyId() override { return nextId++; }
  // The enemy leaves here with id 0 and 80 health. The Anubis test later expects 500 or more, so
  // the real id has to be assigned after this returns.
  bool makeSpawnedEnemy(std::string_view type, Vec2 at, DungeonEnemy& out) override {
    out = fixtureEnemy(0, std::string(type), at.x, at.y, 80);
    out.xpReward = 5;
    return true;
  }
  bool reachableByParrotCommand(const DungeonEnemy&) const override { return true; }

  // The small tolerance stops rounding in the summed t from adding a step: 1 second gives 60 steps
  // and 0.1 gives 6. The player is kept 60 px below the bird.
  void run(DungeonEnemyRuntime& runtime, double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) runtime.update(1.0 / 60, bird->x, bird->y + 60);
  }
  // Dead records may remain in the list, so living matches are counted apart from the list's size.
  int alive(std::string_view type) const {
    int n = 0;
    for (const DungeonEnemy& e : list) n += e.type == type && e.isAlive();
    return n;
  }
};

TEST(BossRuntime, TheRitualsCultistsDieUnpaidAndStayWhileTheArchivistIsPaidOnceAndNeverReturns) {
  BossFloor floor;
  floor.bird.emplace();
  floor.bird->x = 1000;
  floor.bird->y = 1200;
  DungeonEnemy archivist = fixtureEnemy(1, "the-archivist", 1000, 1000);
  archivist.isBoss = true;
  archivist.respawnKey = "boss:28:9:primary";
  floor.list.push_back(archivist);
  EnemyId id = 10;
  // The archivist is already at index 0, and the cultists are appended behind him with ids from
  // 10. The later checks on list[0] rely on that order, and the size of 6 is him plus five
  // cultists.
  ensureArchivistCultists(
      floor.list, {1000, 1000}, floor.bounds, [](Vec2) { return true; }, [&] { return id++; }, "Cultist", false);
  DungeonEnemyRuntime runtime(floor);
  floor.run(runtime, 1);
  EXPECT_EQ(floor.alive("cultist"), 0);
  EXPECT_EQ(floor.list.size(), 6u);  // the sacrificed stay as dead records
  EXPECT_EQ(floor.regularPaid, 0);
  EXPECT_EQ(floor.list[0].archivistPhase, "transforming");
  floor.run(runtime, 1.2);
  EXPECT_EQ(floor.list[0].archivistPhase, "active");

  // Health is set directly, so no damage call announces the death; the runtime has to notice it
  // during its own step.
  floor.list[0].health = 0;
  floor.run(runtime, 2);
  EXPECT_EQ(floor.bossPaid, 1);
  EXPECT_EQ(floor.finalized, 1);
  EXPECT_EQ(floor.respawnStamps, 0);
  // Ten minutes outlasts the 480 second respawn that an ordinary boss gets in the dungeon runtime
  // tests, so a return on that schedule would show up here.
  floor.run(runtime, 600);
  EXPECT_TRUE(floor.list[0].isDead());
}

TEST(BossRuntime, AnubisSummonsJoinAfterTheStepAndVanishWhenHeDies) {
  BossFloor floor;
  floor.bird.emplace();
  floor.bird->x = 1000;
  floor.bird->y = 1200;
  DungeonEnemy anubis = fixtureEnemy(1, "anubis", 1000, 1000, 5000);
  anubis.isBoss = true;
  anubis.attack = 10;
  anubis.speed = 50;
  // A long cooldown keeps this other power out of the 1.1 seconds simulated, leaving the summons
  // as the thing under test.
  anubis.pattern.anubisAnkhCooldown = 1000;
  floor.list.push_back(anubis);
  DungeonEnemyRuntime runtime(floor);
  floor.run(runtime, 1);
  EXPECT_EQ(floor.alive("mummy"), 3);
  for (const DungeonEnemy& e : floor.list) {
    if (e.type == "mummy") {
      EXPECT_GE(e.id, 500u);
    }
  }
  floor.list[0].health = 0;
  floor.run(runtime, 0.1);
  EXPECT_EQ(floor.alive("mummy"), 0);
  // Unlike the sacrificed cultists, which stay as dead records, the mummies are erased from the
  // list. The one entry left is Anubis himself.
  EXPECT_EQ(floor.list.size(), 1u);  // the summons are gone, paying nothing
  EXPECT_EQ(floor.regularPaid, 0);
}

}  // namespace
}  // namespace qwib
