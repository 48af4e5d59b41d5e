/*
 * Runs the floor population planner against a fake host and checks the list of enemies it returns.
 * A request names the floor, the run's start time, the map objects and the correction passes to
 * apply; the planner places enemies from the map's spawns or procedurally, then corrects the
 * result. Setting corrections to 0 or to a single pass lets a test examine one stage alone, while
 * the default request exercises the stages together. Placement is seeded, so a failure repeats
 * exactly. Most checks are on rules such as counts, bands and distances, so they hold across
 * layouts.
 */
#include "game/expedition/floor_population.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/base/json.h"
#include "game/base/random.h"
#include "game/expedition/enemy_catalog.h"
#include "game/expedition/floor_plans.h"
#include "game/world/eden_night_map.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// Stands in for the game's side of the planner: it answers how long a respawn key still has to
// wait and may edit the boss list. A host keeps its call count, so a test that counts calls or
// drops bosses needs a fresh one.
class FakePopulationHost : public FloorPopulationHost {
 public:
  // std::less<> lets find take the string_view key directly, without building a std::string for
  // it.
  std::map<std::string, double, std::less<>> deadlines;
  bool dropBossesFirst = false;  // the first reconciliation drops every boss
  int reconciles = 0;

  double respawnSecondsLeft(std::string_view key) const override {
    // A key without an entry answers 0 seconds, meaning no wait, so an empty map leaves the
    // planned enemies alive.
    const auto it = deadlines.find(key);
    return it == deadlines.end() ? 0 : it->second;
  }
  void reconcileBosses(std::vector<PlannedEnemy>& enemies) override {
    // The increment comes first in the condition so that each call is counted even when nothing is
    // dropped; swapping the operands would stop the count while dropBossesFirst is false.
    if (++reconciles == 1 && dropBossesFirst) std::erase_if(enemies, [](const PlannedEnemy& e) { return e.isBoss; });
  }
};

// The start time is fixed because it feeds the placement seed; a clock value would give a new
// layout on each run. The objects are passed by pointer, so the list must outlive the planning.
// Corrections keep their default unless a test overrides them.
FloorPopulationRequest requestFor(int floor, bool night = false, const MapObjectList* objects = nullptr) {
  FloorPopulationRequest r;
  r.floor = floor;
  r.night = night;
  r.runStartTimeMs = 1765000000000;
  r.mapObjects = objects;
  return r;
}

// A new planner and a new Random for each call mean that two calls differ only through the
// request, the host and the seed. The seed here drives the general random draws; procedural
// placement takes its own seed from the request.
FloorPopulation planFloor(const FloorPopulationRequest& request, FakePopulationHost& host, uint64_t seed = 42) {
  FloorPopulationPlanner planner(host);
  Random random(seed);
  return planner.populate(request, random);
}

FloorPopulation planFloor(const FloorPopulationRequest& request, uint64_t seed = 42) {
  FakePopulationHost host;
  return planFloor(request, host, seed);
}

MapObject spawnObject(std::string id, std::string type, double x, double y, const char* stats = nullptr) {
  MapObject o;
  o.id = std::move(id);
  o.type = std::string(map_object_type::kEnemySpawn);
  o.x = x;
  o.y = y;
  o.enemyType = std::move(type);
  // Left unset without stats. The text may be any JSON value, which lets a test pass a record with
  // bad fields or something that isn't a record at all.
  if (stats) o.enemyStats = std::make_shared<const Json>(Json::parse(stats));
  return o;
}

// Uses the planned y, not the current one, so an enemy counts in the band it was planned for even
// if it stands slightly elsewhere.
int plannedBandOf(const FloorPopulation& p, const PlannedEnemy& e) {
  return getDepthBandIndex(getDepthRatio(p.mapId, e.originalY, getRunBoundsForMap(p.mapId)));
}

using Layout = std::vector<std::tuple<std::string, double, double, bool, bool, std::string, double>>;
// Flattens a population into tuples that compare field by field. Exact comparison of doubles is
// fine here, because equal seeds must reproduce the same arithmetic.
Layout layoutOf(const FloorPopulation& p) {
  Layout out;
  for (const PlannedEnemy& e : p.enemies) {
    out.emplace_back(std::string(e.type), e.x, e.y, e.isBoss, e.isElite, e.groupId, e.numbers.maxHealth);
  }
  return out;
}

// Keeps just the enemies from seeded placement, at their planned points, so enemies from other
// sources can't hide or fake a difference between two layouts.
std::vector<std::pair<double, double>> proceduralPoints(const FloorPopulation& p) {
  std::vector<std::pair<double, double>> out;
  for (const PlannedEnemy& e : p.enemies) {
    if (e.source == PlannedEnemySource::Procedural) out.emplace_back(e.originalX, e.originalY);
  }
  return out;
}

TEST(FloorPopulation, ASeededLayoutRepeatsAndChangesAfterAReRoll) {
  // Night is covered as well as day, since floor 1 has a separate map for it. No objects are
  // given, so these layouts come from procedural placement rather than map spawns.
  for (const auto& [floor, night] : {std::pair{1, false}, std::pair{4, false}, std::pair{9, false}, std::pair{1, true}}) {
    SCOPED_TRACE("floor " + std::to_string(floor) + (night ? " night" : ""));
    const FloorPopulationRequest full = requestFor(floor, night);
    const FloorPopulation whole = planFloor(full);
    EXPECT_FALSE(whole.fromMapSpawns);
    EXPECT_GT(whole.enemies.size(), 20u);
    EXPECT_EQ(layoutOf(planFloor(full)), layoutOf(whole));

    // The seeded placement alone is the same whatever the game's other draws were.
    FloorPopulationRequest request = full;
    // With no correction pass selected, nothing adds, removes or moves enemies after placement, so
    // the points compared below come from the seed alone.
    request.corrections = 0;
    const FloorPopulation first = planFloor(request);
    EXPECT_FALSE(proceduralPoints(first).empty());
    // The general seed changes from 42 to 999 and the points stay put. If placement drew from that
    // generator, a floor would change with whatever else the game had rolled before.
    EXPECT_EQ(proceduralPoints(planFloor(request, 999)), proceduralPoints(first));

    FloorPopulationRequest reRolled = request;
    reRolled.floorResetNonce = 1;
    EXPECT_NE(proceduralPoints(planFloor(reRolled)), proceduralPoints(first));
    FloorPopulationRequest otherRun = request;
    // The start time enters the seed in whole seconds, so the shift must be at least one second to
    // be sure of a new value; a few milliseconds could leave the layout unchanged.
    otherRun.runStartTimeMs += 5000;
    EXPECT_NE(proceduralPoints(planFloor(otherRun)), proceduralPoints(first));
  }
  EXPECT_EQ(floorPopulationSeed(0, 0, 0, 0), 1u) << "a zero seed becomes 1";
  // 1999 ms is cut to 1 second, so the seed is 1, the same value that a zero seed is replaced
  // with.
  EXPECT_EQ(floorPopulationSeed(1999, 0, 0, 0), 1u);
  // 5000 ms becomes 5, and the other three arguments are each multiplied by their own constant and
  // mixed in with xor. The constants are unsigned so that larger products wrap instead of
  // overflowing a signed type.
  EXPECT_EQ(floorPopulationSeed(5000, 1, 6, 1), 5u ^ 83492791u ^ (73856093u * 6u) ^ 19349663u);
}

TEST(FloorPopulation, EveryFloorHasItsBossElitesAndStaysClearOfWallsAndPortals) {
  // A small fixture: a wall across the middle of the floor, the three portals.
  MapObjectList objects;
  // Boxes are anchored at the middle of their bottom edge, so this one covers x 400 to 1600 and y
  // 1880 to 2000. Floor stays open on both sides.
  objects.push_back(makeCollisionBox("wall", 1000, 2000, 1200, 120));
  objects.push_back(makePortal("up", "return_hub", 1000, 260, 140, 70));
  objects.push_back(makePortal("down", "next_floor", 1000, 3600, 140, 70));
  objects.push_back(makePortal("secret", "secret_room_enter", 300, 1500, 140, 0));
  for (int floor = 1; floor <= 9; ++floor) {
    SCOPED_TRACE("floor " + std::to_string(floor));
    const FloorPopulation p = planFloor(requestFor(floor, false, &objects));
    // Built from the same objects and bounds as the plan, so the final positions are tested
    // against the walls and portals themselves rather than against anything the planner reports.
    const SpawnGeometry geometry(p.mapId, &objects, getRunBoundsForMap(p.mapId));
    const ExpeditionFloorPlan& floorPlan = getExpeditionFloorPlan(floor, false);
    int bosses = 0, elites = 0;
    std::set<int> serials;
    for (const PlannedEnemy& e : p.enemies) {
      EXPECT_TRUE(serials.insert(e.serial).second) << "serials are unique";
      EXPECT_FALSE(geometry.isBlocked(e.x, e.y)) << e.type << " at " << e.x << ", " << e.y;
      // The guaranteed boss stands at the registry's boss spot, which is the exit portal's; the
      // witch's guards stand beside her.
      if (e.source != PlannedEnemySource::WitchGuard && e.source != PlannedEnemySource::BossGuarantee) {
        EXPECT_FALSE(geometry.isInsidePortalZone(e.x, e.y)) << e.type << " at " << e.x << ", " << e.y;
      }
      EXPECT_GE(e.x, 160);
      EXPECT_LE(e.x, 1840);
      EXPECT_GE(e.y, 160);
      EXPECT_LE(e.y, 3680);
      EXPECT_GE(e.numbers.maxHealth, 1);
      if (e.isBoss) {
        ++bosses;
        EXPECT_EQ(e.type, floorPlan.bossType);
        EXPECT_EQ(e.respawnKey, primaryBossRespawnKey(p.mapId, floor));
      }
      if (e.isElite) {
        EXPECT_TRUE(e.numbers.isElite);
        // The running count serves as the elite's index in both its respawn key and its group id,
        // so this also requires elites to appear in the list in index order. The rfind at position
        // 0 is a starts-with test.
        EXPECT_EQ(e.respawnKey, eliteRespawnKey(p.mapId, floor, elites));
        EXPECT_EQ(e.groupId.rfind("elite_pack_" + std::to_string(floor) + "_" + std::to_string(elites) + "_", 0), 0u);
        ++elites;
      }
      // Serial 0 means no leader. Any other value must name an enemy still in the final list, so a
      // pass that removes a leader may not leave its followers pointing at nothing.
      if (e.leaderSerial != 0) {
        EXPECT_NE(std::find_if(p.enemies.begin(), p.enemies.end(),
                               [&](const PlannedEnemy& l) { return l.serial == e.leaderSerial; }),
                  p.enemies.end());
      }
    }
    EXPECT_EQ(bosses, 1);
    EXPECT_EQ(elites, getFloorBandPopulation(floor).eliteLeaderGroups);
  }
}

TEST(FloorPopulation, DepthCoverageFillsEveryBand) {
  for (int floor = 1; floor <= 9; ++floor) {
    SCOPED_TRACE("floor " + std::to_string(floor));
    FloorPopulationRequest request = requestFor(floor);
    // Coverage runs without the other passes, so the counts below can't be helped by elite escorts
    // or a boss's guards, nor trimmed by the cap.
    request.corrections = floor_correction::kDepthCoverage;
    const FloorPopulation p = planFloor(request);
    const FloorBandPopulation targets = getFloorBandPopulation(floor);
    for (int band = 0; band < kDepthBandCount; ++band) {
      int regulars = 0;
      std::set<std::string> groups;
      for (const PlannedEnemy& e : p.enemies) {
        if (e.isBoss || e.isElite || plannedBandOf(p, e) != band) continue;
        ++regulars;
        // An enemy without a group counts as a group of its own. Its serial keeps the made-up name
        // unique; a shared name would merge all loners into one group.
        groups.insert(e.groupId.empty() ? "solo_" + std::to_string(e.serial) : e.groupId);
      }
      // Compared with the effective count, not the raw coverage target: floor 1 needs 6 per band
      // although its target is 8, because its cap is 6.
      EXPECT_GE(regulars, targets.effectiveRegularsPerBand) << "band " << band;
      EXPECT_GE(static_cast<int>(groups.size()), targets.minimumGroupsPerBand) << "band " << band;
    }
  }
}

TEST(FloorPopulation, TheBossGuaranteeStandsInForAMissingBoss) {
  // The map places no boss: the guarantee puts one at the registry's spot (1000, 3630), clamped
  // 96 px inside the bounds.
  MapObjectList lone{spawnObject("far", "cobra", 400, 600)};
  FakePopulationHost host;
  FloorPopulationRequest request = requestFor(2, false, &lone);
  request.corrections = floor_correction::kBossGuarantee;
  const FloorPopulation p = planFloor(request, host);
  // The host is asked twice in one plan, so it also sees the list after the guarantee has had its
  // chance to add a boss.
  EXPECT_EQ(host.reconciles, 2);
  const auto boss = std::find_if(p.enemies.begin(), p.enemies.end(), [](const PlannedEnemy& e) { return e.isBoss; });
  ASSERT_NE(boss, p.enemies.end());
  EXPECT_EQ(boss->source, PlannedEnemySource::BossGuarantee);
  EXPECT_EQ(boss->type, "witch");
  EXPECT_EQ(boss->x, 1000);
  // The registry's y of 3630 lies below the limit of 3680 - 96 = 3584, so the boss is moved up to
  // 3584.
  EXPECT_EQ(boss->y, 3680 - 96);

  // Floor 9: the archivist stands at the ritual circle; once defeated, no boss comes back.
  MapObjectList ritual{makeSprite("circle", "assets/expedition/floor9/ritual.png", 480, 144, 96, 96, 3, 1000, 3000),
                       makeSprite("small", "assets/expedition/floor9/ritual.png", 480, 144, 96, 96, 2, 600, 3400),
                       spawnObject("far", "x", 400, 600)};
  FakePopulationHost host9;
  // The first call removes all bosses, so a boss found at the end must have been added after it.
  // This shows that the guarantee acts on what the host left behind.
  host9.dropBossesFirst = true;
  FloorPopulationRequest floor9 = requestFor(9, false, &ritual);
  floor9.corrections = floor_correction::kBossGuarantee;
  const FloorPopulation p9 = planFloor(floor9, host9);
  const auto archivist =
      std::find_if(p9.enemies.begin(), p9.enemies.end(), [](const PlannedEnemy& e) { return e.isBoss; });
  ASSERT_NE(archivist, p9.enemies.end());
  EXPECT_EQ(archivist->type, "the-archivist");
  EXPECT_EQ(archivist->x, 1000);
  // The sprite's position is the middle of its bottom edge. At scale 3 it is 288 px tall, so its
  // centre is 144 px higher, at y 2856. The scale 2 sprite uses the same image and must not
  // attract the boss.
  EXPECT_EQ(archivist->y, 3000 - 96 * 3 / 2);
  floor9.archivistDefeated = true;
  const FloorPopulation defeated = planFloor(floor9);
  // Both the boss flag and the type are tested, so the archivist can't come back as an ordinary
  // enemy either.
  EXPECT_TRUE(std::none_of(defeated.enemies.begin(), defeated.enemies.end(),
                           [](const PlannedEnemy& e) { return e.isBoss || e.type == "the-archivist"; }));
}

TEST(FloorPopulation, RunningRespawnDeadlinesPlanTheirEnemiesDead) {
  FakePopulationHost host;
  // The keys must match those the planner builds: map 6, floor 1, and elite index 0, as floor 1
  // has one elite group.
  host.deadlines[primaryBossRespawnKey(6, 1)] = 95;
  host.deadlines[eliteRespawnKey(6, 1, 0)] = 30;
  const FloorPopulation p = planFloor(requestFor(1), host);
  int dead = 0;
  for (const PlannedEnemy& e : p.enemies) {
    if (!e.isBoss && !e.isElite) {
      EXPECT_TRUE(e.isAlive());
      continue;
    }
    ++dead;
    EXPECT_TRUE(e.spawnedDeadFromCooldown) << e.respawnKey;
    EXPECT_EQ(e.respawnTimer, e.isBoss ? 95 : 30);
    // An enemy still on its cooldown stays in the list with zero health and its remaining seconds,
    // instead of being left out. Its maximum health is kept, so it has a value to come back with.
    EXPECT_EQ(e.numbers.health, 0);
    EXPECT_GT(e.numbers.maxHealth, 0);
  }
  EXPECT_EQ(dead, 2);
}

TEST(FloorPopulation, ElitePacksLeadTheirEscorts) {
  FloorPopulationRequest request = requestFor(4);
  request.corrections = floor_correction::kElitePacks;
  const FloorPopulation p = planFloor(request);
  // Pointers into p.enemies are held here, which works because p is const and its list can't be
  // resized while they are in use.
  std::vector<const PlannedEnemy*> leaders;
  for (const PlannedEnemy& e : p.enemies) {
    if (e.isElite) leaders.push_back(&e);
  }
  ASSERT_EQ(leaders.size(), 1u);
  std::vector<const PlannedEnemy*> escorts;
  for (const PlannedEnemy& e : p.enemies) {
    if (e.leaderSerial == leaders[0]->serial) escorts.push_back(&e);
  }
  ASSERT_EQ(escorts.size(), 2u);
  EXPECT_EQ(escorts[0]->type, "fishfolk-archpriest") << "floor 4's first pack brings an archpriest";
  for (const PlannedEnemy* e : escorts) {
    EXPECT_EQ(e->groupId, leaders[0]->groupId);
    EXPECT_FALSE(e->isElite);
    const double d = std::hypot(e->x - leaders[0]->x, e->y - leaders[0]->y);
    // Escorts stand in a ring 70.4 to 99 px from their leader, 64 and 90 scaled by 1.1. The small
    // margins absorb rounding in hypot.
    EXPECT_GE(d, 64 * 1.1 - 1e-9);
    EXPECT_LE(d, 90 * 1.1 + 1e-9);
  }
  // Depth 0.56 is y 160 + 0.56 * 3520 = 2131.2, and the leader may have been shifted by up to 60
  // px, which is 60 / 3520 = 0.017 of depth.
  EXPECT_NEAR(getDepthRatio(p.mapId, leaders[0]->y, getRunBoundsForMap(p.mapId)), 0.56, 60.0 / 3520 + 1e-9);
}

TEST(FloorPopulation, TheBandCapKeepsBossesAndElitesFirst) {
  // Twelve map spawns in floor 2's deepest band (cap 8): a boss among them, listed last.
  MapObjectList objects;
  // y 3300 is depth 3140 / 3520 = 0.89 and the boss's 3500 is 0.95, both in band 4. The boss comes
  // last on purpose: a cap that simply cut the end of the list would lose it.
  for (int i = 0; i < 11; ++i) objects.push_back(spawnObject("s" + std::to_string(i), "harpy", 260 + 130 * i, 3300));
  objects.push_back(spawnObject("boss", "witch", 1000, 3500, R"({"isBoss": true})"));
  FloorPopulationRequest request = requestFor(2, false, &objects);
  request.corrections = floor_correction::kPopulationCap;
  const FloorPopulation p = planFloor(request);
  EXPECT_TRUE(p.fromMapSpawns);
  ASSERT_EQ(p.enemies.size(), 8u);
  EXPECT_TRUE(std::any_of(p.enemies.begin(), p.enemies.end(), [](const PlannedEnemy& e) { return e.isBoss; }));
  // Among equals the list order decides: the first seven harpies stay.
  for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(p.enemies[i].originalX, 260 + 130.0 * static_cast<double>(i), 60);
}

TEST(FloorPopulation, TypeDiversityMovesASecondGroupOfAKindToAnotherBand) {
  // Floor 3: two lone mummies in band 1, far apart; diversity sends the second elsewhere.
  MapObjectList objects{spawnObject("a", "mummy", 500, 1000), spawnObject("b", "mummy", 1500, 1000),
                        spawnObject("c", "anubis-warrior", 1000, 2600)};
  FloorPopulationRequest request = requestFor(3, false, &objects);
  request.corrections = floor_correction::kTypeDiversity;
  const FloorPopulation p = planFloor(request);
  ASSERT_EQ(p.enemies.size(), 3u);
  std::map<int, int> mummiesPerBand;
  for (const PlannedEnemy& e : p.enemies) {
    if (e.type != "mummy") continue;
    ++mummiesPerBand[plannedBandOf(p, e)];
    // Strength depends on depth, so moving an enemy without recomputing its numbers would leave it
    // with those of its old band.
    EXPECT_NEAR(e.numbers.depthRatio, getDepthRatio(p.mapId, e.y, getRunBoundsForMap(p.mapId)), 1e-12)
        << "the moved mummy is rescaled for its new depth";
  }
  for (const auto& [band, count] : mummiesPerBand) EXPECT_EQ(count, 1) << "band " << band;
  EXPECT_EQ(mummiesPerBand.size(), 2u);
}

TEST(FloorPopulation, FloorRules) {
  // Floor 2: the witch's two ghoul guards, the only ghouls.
  const FloorPopulation two = planFloor(requestFor(2));
  const auto witch = std::find_if(two.enemies.begin(), two.enemies.end(), [](const PlannedEnemy& e) { return e.isBoss; });
  ASSERT_NE(witch, two.enemies.end());
  std::vector<const PlannedEnemy*> ghouls;
  for (const PlannedEnemy& e : two.enemies) {
    if (e.type == "ghoul") ghouls.push_back(&e);
  }
  ASSERT_EQ(ghouls.size(), 2u);
  for (const PlannedEnemy* g : ghouls) {
    // The guards share the witch's group id and name her serial as their leader, so the group and
    // leader links have to be set on both sides together.
    EXPECT_EQ(g->leaderSerial, witch->serial);
    EXPECT_EQ(g->groupId, witch->groupId);
    EXPECT_EQ(g->groupId.rfind("witch_guard_2_", 0), 0u);
    EXPECT_NEAR(std::abs(g->x - witch->x), 110, 25);
  }
  // The offsets have opposite signs exactly when their product is negative, whichever guard is
  // listed first.
  EXPECT_LT((ghouls[0]->x - witch->x) * (ghouls[1]->x - witch->x), 0) << "one on each side";

  // Floor 3: no giant fly anywhere; none stands within 260 px of Anubis in its band.
  MapObjectList flies{spawnObject("boss", "anubis", 1000, 3400, R"({"isBoss": true})"),
                      spawnObject("fly", "giant-fly", 1100, 3350), spawnObject("far", "mummy", 400, 3300)};
  for (const MapObjectList* objects : {static_cast<const MapObjectList*>(nullptr), static_cast<const MapObjectList*>(&flies)}) {
    const FloorPopulation three = planFloor(requestFor(3, false, objects));
    const auto anubis =
        std::find_if(three.enemies.begin(), three.enemies.end(), [](const PlannedEnemy& e) { return e.isBoss; });
    ASSERT_NE(anubis, three.enemies.end());
    EXPECT_EQ(anubis->type, "anubis");
    for (const PlannedEnemy& e : three.enemies) {
      EXPECT_NE(e.type, "giant-fly");
      // The distance rule is checked within the boss's planned band, so an enemy just across a
      // band edge may stand closer.
      if (e.isBoss || plannedBandOf(three, e) != plannedBandOf(three, *anubis)) continue;
      EXPECT_GT(std::hypot(e.x - anubis->x, e.y - anubis->y), 260) << e.type;
    }
  }

  // Floor 4: the first procedural group of two or more gets its archpriest.
  const FloorPopulation four = planFloor(requestFor(4));
  // The source is part of the test because this floor's elite pack also brings an archpriest,
  // which would otherwise satisfy it.
  EXPECT_TRUE(std::any_of(four.enemies.begin(), four.enemies.end(), [](const PlannedEnemy& e) {
    return e.type == "fishfolk-archpriest" && e.source == PlannedEnemySource::Procedural;
  }));
}

// The boss flag wins over the spawn's kind, so a boss spawn becomes its floor's boss. Other kinds
// are picked from position and re-roll nonce without a random draw, so a given spawn keeps its
// kind until a re-roll. Kinds with no rule pass through, even unknown ones like "dragon"; those
// are rejected later, when the spawn is planned.
TEST(FloorPopulation, MapSpawnKindsBySubstitutionRules) {
  const struct {
    int floor;
    bool night;
    const char* type;
    bool boss;
    double x, y;
    // On the night map the kind comes from the nonce plus the number already spawned, modulo
    // three: 0 gives the first night kind, 1 the second, and nonce 1 with one spawned gives 2, the
    // third.
    int nonce, spawnedSoFar;
    const char* out;
  } cases[] = {
      {1, true, "cobra", true, 0, 0, 0, 0, "ice-fire-guardian"},
      {1, true, "cobra", false, 0, 0, 0, 0, "elven-assassin"},
      {1, true, "cobra", false, 0, 0, 0, 1, "zombie-cultist"},
      {1, true, "cobra", false, 0, 0, 1, 1, "shardsoul-slayer"},
      {9, false, "cobra", true, 0, 0, 0, 0, "the-archivist"},
      {9, false, "cobra", false, 1, 0, 0, 0, "cultist-brute"},   // 31 mod 4 = 3
      {9, false, "cobra", false, 1, 0, 1, 0, "hell-critter"},    // 48 mod 4 = 0
      {8, false, "ghost", false, 0, 3, 0, 0, "ghost"},           // 3 mod 3 = 0
      {8, false, "ghost", false, 0, 4, 0, 0, "black-pudding"},
      {7, false, "x", false, 0, 6, 0, 0, "giant-fly"},
      {7, false, "x", false, 0, 2, 0, 0, "frogfolk-brute"},
      {7, false, "x", false, 0, 5, 0, 0, "frogfolk-wizard"},
      {7, false, "x", true, 0, 5, 0, 0, "frogfolk-chieftain"},
      {1, false, "cobra", false, 0, 0, 0, 0, "flower-monster"},
      {1, false, "harpy", true, 0, 0, 0, 0, "cobra"},
      {2, false, "ghoul", false, 0, 0, 0, 0, "skeleton-warrior"},
      {2, false, "flower-monster", false, 2, 2, 0, 0, "cobra"},
      {2, false, "flower-monster", false, 2, 1, 0, 0, "skeleton-warrior"},
      {3, false, "skeleton-warrior", false, 0, 0, 0, 0, "mummy"},
      {3, false, "giant-fly", false, 0, 1, 0, 0, "mummy"},           // 1 mod 4 ≤ 1
      {3, false, "giant-fly", false, 0, 2, 0, 0, "anubis-warrior"},
      {3, false, "x", true, 0, 0, 0, 0, "anubis"},
      {4, false, "harpy", false, 1, 1, 0, 0, "fishfolk-whipe"},
      {4, false, "giant-fly", false, 1, 0, 0, 0, "fishfolk-inkbender"},
      {4, false, "x", true, 0, 0, 0, 0, "fishfolk-brute"},
      {5, false, "fishfolk-whipe", false, 0, 3, 0, 0, "elemental"},
      {6, false, "fishfolk-brute", false, 0, 1, 0, 0, "arctic-whisper"},
      {6, false, "harpy", false, 0, 2, 0, 0, "ice-harpy"},
      {5, false, "x", true, 0, 0, 0, 0, "fishfolk-horror"},
      {6, false, "x", true, 0, 0, 0, 0, "frosty-slime"},
      {5, false, "mummy", false, 0, 0, 0, 0, "mummy"},
      {2, false, "dragon", false, 0, 0, 0, 0, "dragon"},
      {9, false, "cobra", false, -1, 0, 0, 0, "cultist-brute"},  // |−31| mod 4 = 3
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveMapSpawnType(c.floor, c.night, c.type, c.boss, c.x, c.y, c.nonce, c.spawnedSoFar), c.out)
        << "floor " << c.floor << (c.night ? " night " : " ") << c.type << " at " << c.x << ", " << c.y << " n "
        << c.nonce;
  }
}

TEST(FloorPopulation, MapSpawnsOnAFixture) {
  MapObjectList objects{
      spawnObject("boss", "anything", 1000, 3400, R"({"isBoss": true})"),
      spawnObject("a", "cobra", 600, 800),
      spawnObject("b", "masked-forest-spirit", 1400, 800, R"({"health": 500, "attack": "hard"})"),
      spawnObject("c", "twig-blight", 1400, 2000, R"("fast")"),
      spawnObject("d", "twig-blight", 700, 2000, R"({"isBoss": "yes", "health": -5})"),
      spawnObject("e", "dragon", 900, 1500),
      // Inside the wall: moved to the nearest free point.
      spawnObject("walled", "twig-blight", 1000, 1200),
      makeCollisionBox("wall", 1000, 1240, 200, 120),
  };
  FloorPopulationRequest request = requestFor(1, false, &objects);
  request.corrections = 0;
  const FloorPopulation p = planFloor(request);
  EXPECT_TRUE(p.fromMapSpawns);
  // Skipping an unknown kind closes the gap, so from here on the indexes follow the placed spawns:
  // the walled one, seventh in the fixture, is entry 5.
  ASSERT_EQ(p.enemies.size(), 6u) << "the dragon is skipped";
  EXPECT_EQ(p.enemies[0].type, "cobra");
  EXPECT_TRUE(p.enemies[0].isBoss);
  EXPECT_EQ(p.enemies[0].respawnKey, "boss:6:1:primary");
  EXPECT_EQ(p.enemies[0].nameKey, "misc.enemyCobraName");
  EXPECT_EQ(p.enemies[1].type, "flower-monster");
  EXPECT_EQ(p.enemies[1].state, "hide");
  EXPECT_EQ(p.enemies[1].attackRange, 22);
  EXPECT_EQ(p.enemies[2].floorStats.health, 500) << "a valid override stands";
  // Overrides are judged field by field: the bad attack is replaced while the valid health in the
  // same record stays.
  EXPECT_EQ(p.enemies[2].floorStats.attack, 10) << "a malformed one falls back to the floor's value";
  EXPECT_EQ(p.enemies[3].floorStats.health, 36);
  // The text "yes" isn't a JSON boolean, so it doesn't make a boss. The negative health is refused
  // as well, leaving the floor's 36.
  EXPECT_FALSE(p.enemies[4].isBoss);
  EXPECT_EQ(p.enemies[4].floorStats.health, 36);
  const SpawnGeometry geometry(6, &objects, getRunBoundsForMap(6));
  // The wall covers x 900 to 1100 and y 1120 to 1240, so the original point really is blocked;
  // without this check the move could pass untested.
  EXPECT_TRUE(geometry.isBlocked(1000, 1200));
  EXPECT_FALSE(geometry.isBlocked(p.enemies[5].x, p.enemies[5].y));
  EXPECT_LT(std::hypot(p.enemies[5].x - 1000, p.enemies[5].y - 1200), 160);

  // Matches part of a note, so the wording around the checked text can change without breaking the
  // test.
  auto noted = [&](const std::string& part) {
    return std::any_of(p.notes.begin(), p.notes.end(), [&](const std::string& n) { return n.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(noted("enemy_spawn e: unknown enemy type \"dragon\"; skipped"));
  EXPECT_TRUE(noted("enemy_spawn b: enemyStats.attack is not a number"));
  EXPECT_TRUE(noted("enemy_spawn c: enemyStats is not a record"));
  EXPECT_TRUE(noted("enemy_spawn d: enemyStats.isBoss is not true or false"));
  EXPECT_TRUE(noted("enemy_spawn d: enemyStats.health is not a number"));

  // A floor walled from edge to edge holds nobody: every search gives up in bounded time.
  MapObjectList walled{spawnObject("a", "cobra", 600, 800), makeCollisionBox("all", 1000, 4000, 2400, 4200)};
  const FloorPopulation none = planFloor(requestFor(1, false, &walled));
  EXPECT_TRUE(none.enemies.empty());
  // The flag stays false although the map lists a spawn, because it reports enemies actually
  // placed from the map.
  EXPECT_FALSE(none.fromMapSpawns);
  EXPECT_EQ(none.notes.size(), 1u);

  // A re-roll changes floor 7's map-spawn kinds.
  MapObjectList swamp;
  for (int i = 0; i < 12; ++i) swamp.push_back(spawnObject("s" + std::to_string(i), "x", 300 + 120 * i, 600 + 37 * i));
  FloorPopulationRequest seven = requestFor(7, false, &swamp);
  seven.corrections = 0;
  // The views are kept after each plan is gone, so a type has to refer to text that outlives the
  // population.
  std::vector<std::string_view> kinds, reRolled;
  for (const PlannedEnemy& e : planFloor(seven).enemies) kinds.push_back(e.type);
  seven.floorResetNonce = 1;
  for (const PlannedEnemy& e : planFloor(seven).enemies) reRolled.push_back(e.type);
  EXPECT_EQ(kinds.size(), 12u);
  EXPECT_NE(kinds, reRolled);
}

TEST(FloorPopulation, Floor9GroupsMixKindsAndRoles) {
  const auto pool = getEliteEscortTypePoolForFloor(9, false);
  Random random(8);
  for (int i = 0; i < 200; ++i) {
    // Budgets left per kind, in the same order as the pool. The list is rebuilt for each group so
    // that one group can't use up the next one's share.
    std::vector<int> remaining{8, 5, 5, 6};
    const auto group = buildEnemyGroupComposition(9, pool[static_cast<size_t>(i % 4)], 5, pool, &remaining, random);
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(group[0], pool[static_cast<size_t>(i % 4)]) << "the lead comes first";
    std::map<std::string_view, int> counts;
    for (std::string_view t : group) ++counts[t];
    EXPECT_GE(counts.size(), 2u);
    for (const auto& [type, n] : counts) EXPECT_LE(n, 2) << type;
  }
  // Limited by what is left: only one imp remains.
  std::vector<int> onlyImp{0, 1, 0, 0};
  // The requested lead has none left, so it is dropped rather than forced in, and the group comes
  // out shorter than the five asked for.
  EXPECT_EQ(buildEnemyGroupComposition(9, "hell-critter", 5, pool, &onlyImp, random),
            (std::vector<std::string_view>{"imp"}));
  // Elsewhere a group is its lead kind, as many as remain.
  std::vector<int> three{3};
  const std::string_view cobraPool[] = {"cobra"};
  // Four are asked for and three remain, so the group has three.
  EXPECT_EQ(buildEnemyGroupComposition(2, "cobra", 4, cobraPool, &three, random).size(), 3u);
}

TEST(FloorPopulation, TheNightFloorStandsOnItsTrail) {
  const FloorPopulation p = planFloor(requestFor(1, true));
  EXPECT_EQ(p.mapId, map_id::kEdenNight);
  EXPECT_EQ(p.floorKey, 10);
  ASSERT_GT(p.enemies.size(), 20u);
  for (const PlannedEnemy& e : p.enemies) {
    // Tested at the final position and for the boss as well, so neither a correction pass nor the
    // boss placement may leave the trail.
    EXPECT_TRUE(isOnEdenNightTrail(e.x, e.y)) << e.type << " at " << e.x << ", " << e.y;
    EXPECT_TRUE(isNightEnemyType(e.type) || e.type == "ice-fire-guardian") << e.type;
  }
  const auto boss = std::find_if(p.enemies.begin(), p.enemies.end(), [](const PlannedEnemy& e) { return e.isBoss; });
  ASSERT_NE(boss, p.enemies.end());
  EXPECT_EQ(boss->type, "ice-fire-guardian");
  EXPECT_GT(boss->numbers.depthRatio, 0.8) << "the night run goes upward: its boss stands near the top";
  EXPECT_LT(boss->y, 1200);
}

TEST(FloorPopulation, ADisabledFloorPlansNothing) {
  FloorPopulationRequest request = requestFor(5);
  request.enemiesDisabled = true;
  // The map id and floor key are filled in even when no enemy is planned, so a caller can still
  // tell which floor the empty result belongs to.
  const FloorPopulation p = planFloor(request);
  EXPECT_TRUE(p.enemies.empty());
  EXPECT_EQ(p.mapId, 12);
  EXPECT_EQ(p.floorKey, 5);
}

}  // namespace
}  // namespace qwib
