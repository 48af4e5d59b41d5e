/*
 * Plans the enemies of one expedition floor: which kinds stand where, with their stats, groups,
 * leaders and respawn state. populate() creates a Run, which holds the request, the random sources
 * and the growing enemy list its steps share. Map spawns come first, and procedural packs only if
 * none of them stood; then the requested corrections add, move, retype or remove enemies in a
 * fixed order. Spacing is checked against a quadtree of living enemies that is rebuilt lazily once
 * something has moved or gone. Later steps count what earlier ones left, so their order matters.
 */
#include "game/expedition/floor_population.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/base/stable_order.h"
#include "game/expedition/enemy_catalog.h"
#include "game/expedition/floor_plans.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace floor_population_impl {

constexpr std::string_view kNightKinds[] = {"elven-assassin", "zombie-cultist", "shardsoul-slayer"};
constexpr std::string_view kFloor9Kinds[] = {"hell-critter", "imp", "cacodaemon", "cultist-brute"};
constexpr std::string_view kFloor5Kinds[] = {"fishfolk-pugilist", "sea-horror", "sea-gramlin", "elemental"};
constexpr std::string_view kFloor6Kinds[] = {"frost-wisp", "arctic-whisper", "ice-harpy", "frozy-cube"};
constexpr std::string_view kFloorBossKinds[] = {"cobra", "witch", "anubis", "fishfolk-brute", "fishfolk-horror",
                                                "frosty-slime"};
constexpr std::string_view kArchpriest = "fishfolk-archpriest";
constexpr std::string_view kArchivist = "the-archivist";

// Taking the magnitude first keeps the result usable as an index for negative coordinates: -7 with
// m = 4 gives 3, where % alone would give -3.
int64_t absMod(int64_t value, int64_t m) { return std::llabs(value) % m; }

// Takes one draw (0.5 gives 50000), so adding or dropping a call shifts everything the same
// generator yields afterwards.
std::string randomSuffix(Random& random) {
  return std::to_string(static_cast<int64_t>(std::floor(100000 * random.next())));
}

// Priority of the band cap: who stays when a band holds too many.
int capPriority(const PlannedEnemy& e) {
  if (e.isBoss) return 100;
  if (e.isElite) return 80;
  // Serial 0 stands for no leader, so enemies on their own or in plain groups outrank elite
  // escorts and boss guards.
  return e.leaderSerial == 0 ? 60 : 40;
}

// Escorts have a leaderSerial but no isElite, so they count as regulars. Whether the enemy is
// alive is left to the caller.
bool isRegular(const PlannedEnemy& e) { return !e.isBoss && !e.isElite && e.type != kMiniFlyType; }

}  // namespace floor_population_impl

// Mixes the start second, reset nonce, map and floor, so the same four give the same seed; starts
// at 12345 ms and 12999 ms both count as second 12. The unsigned products may wrap, which is well
// defined. A result of 0 is replaced by 1, so the seed is nonzero.
uint32_t floorPopulationSeed(double runStartTimeMs, int floorResetNonce, int mapId, int floor) {
  const double seconds = std::isfinite(runStartTimeMs) ? std::floor(runStartTimeMs / 1000) : 0;
  const uint32_t s = js::toUint32(seconds);
  const uint32_t seed = s ^ (83492791u * static_cast<uint32_t>(floorResetNonce)) ^
                        (73856093u * static_cast<uint32_t>(mapId)) ^ (19349663u * static_cast<uint32_t>(floor));
  return seed == 0 ? 1 : seed;
}

// Holds no serial or position, so a boss planned anew meets the deadline stored under the same
// key. Map, procedural and guaranteed bosses share it.
std::string primaryBossRespawnKey(int mapId, int floor) {
  return "boss:" + std::to_string(mapId) + ":" + std::to_string(floor) + ":primary";
}

std::string eliteRespawnKey(int mapId, int floor, int groupIndex) {
  return "elite:" + std::to_string(mapId) + ":" + std::to_string(floor) + ":group:" + std::to_string(groupIndex);
}

std::string fallbackEliteRespawnKey(int mapId, int floor) {
  return "elite:" + std::to_string(mapId) + ":" + std::to_string(floor) + ":fallback:0";
}

// Chooses by rounded position and reset nonce instead of a random draw, so a spawn point keeps its
// kind until the nonce changes. Night differs: its ordinary enemies rotate through three kinds by
// the number placed so far. Floors outside 1..9 return the type as given.
std::string_view resolveMapSpawnType(int floor, bool night, std::string_view type, bool isBoss, double x, double y,
                                     int floorResetNonce, int spawnedSoFar) {
  using namespace floor_population_impl;
  const int64_t ix = static_cast<int64_t>(js::mathRound(x)), iy = static_cast<int64_t>(js::mathRound(y));
  const int64_t n = floorResetNonce;
  if (night) {
    if (isBoss) return "ice-fire-guardian";
    return kNightKinds[static_cast<size_t>(absMod(static_cast<int64_t>(spawnedSoFar) + n, 3))];
  }
  // At (100, 200) with nonce 1 this is 3100 + 200 + 17 = 3317, and 3317 mod 12 = 5. Floor 9 then
  // reads 5 % 4 = 1, an imp; floor 8 reads 5 % 3 = 2, a black-pudding; floor 7 reads 5, a
  // frogfolk-wizard.
  const int64_t mixed = absMod(31 * ix + iy + 17 * n, 12);  // 12: both mod 4 and mod 3 and mod 6 read it
  if (floor == 9) return isBoss ? kArchivist : kFloor9Kinds[static_cast<size_t>(mixed % 4)];
  if (floor == 8) return isBoss ? "giant-black-pudding" : (mixed % 3 == 0 ? "ghost" : "black-pudding");
  if (floor == 7) {
    if (isBoss) return "frogfolk-chieftain";
    const int64_t t = mixed % 6;
    return t == 0 ? "giant-fly" : t <= 2 ? "frogfolk-brute" : "frogfolk-wizard";
  }
  if (floor < 1 || floor > 6) return type;
  if (isBoss) return kFloorBossKinds[static_cast<size_t>(floor - 1)];
  const auto& deepKinds = floor == 6 ? kFloor6Kinds : kFloor5Kinds;
  // The cobra is this floor's boss kind, so an ordinary one is swapped for a flower-monster.
  if (floor == 1) return type == "cobra" ? "flower-monster" : type;
  if (floor == 2) {
    if (type == "ghoul") return "skeleton-warrior";
    if (type == "flower-monster") return absMod(ix + iy + 17 * n, 2) == 0 ? "cobra" : "skeleton-warrior";
    return type;
  }
  if (floor == 3) {
    if (type == "skeleton-warrior") return "mummy";
    if (type == "giant-fly") return absMod(31 * ix + iy + 29 * n, 4) <= 1 ? "mummy" : "anubis-warrior";
    return type;
  }
  // On floor 4 these three kinds pass through unchanged; on floors 5 and 6 they give way to the
  // deeper kinds.
  if (floor >= 5 && (type == "fishfolk-whipe" || type == "fishfolk-inkbender" || type == "fishfolk-brute")) {
    return deepKinds[static_cast<size_t>(absMod(ix + iy + 23 * n, 4))];
  }
  // A harpy at (100, 201) with nonce 0 has the sum 301: odd, so a fishfolk-inkbender on floor 4,
  // and 301 % 4 = 1, so a sea-horror on floor 5.
  if (type == "harpy" || type == "flower-monster" || type == "giant-fly") {
    if (floor >= 5) return deepKinds[static_cast<size_t>(absMod(ix + iy + 19 * n, 4))];
    return absMod(ix + iy + 13 * n, 2) == 0 ? "fishfolk-whipe" : "fishfolk-inkbender";
  }
  return type;
}

// Without a diversity rule the group is the lead kind repeated; with one it is built member by
// member, narrowing the candidates before each draw. If given, remaining must run parallel to
// pool. It is read but not reduced, because the caller subtracts what really found a place. The
// result can be shorter than size, or empty.
std::vector<std::string_view> buildEnemyGroupComposition(int floor, std::string_view leadType, int size,
                                                         std::span<const std::string_view> pool,
                                                         const std::vector<int>* remaining, Random& random) {
  std::vector<std::string_view> group;
  if (size <= 0) return group;
  auto left = [&](size_t i) { return remaining ? (*remaining)[i] : size; };
  auto indexOf = [&](std::string_view type) -> int {
    for (size_t i = 0; i < pool.size(); ++i) {
      if (pool[i] == type) return static_cast<int>(i);
    }
    return -1;
  };
  const GroupDiversity diversity = getGroupDiversity(floor);
  const int lead = indexOf(leadType);
  if (!diversity.active()) {
    // Size 5 with 3 of the lead kind left gives 3. A lead kind that is not in the pool has no
    // stock, so it gives nothing when remaining is supplied and the full size when it is not.
    const int n = std::min(size, lead >= 0 ? left(static_cast<size_t>(lead)) : (remaining ? 0 : size));
    group.assign(static_cast<size_t>(std::max(0, n)), leadType);
    return group;
  }
  std::vector<int> taken(pool.size(), 0);
  if (lead >= 0 && left(static_cast<size_t>(lead)) > 0) {
    group.push_back(leadType);
    ++taken[static_cast<size_t>(lead)];
  }
  std::vector<size_t> candidates, narrowed;
  candidates.reserve(pool.size());
  narrowed.reserve(pool.size());
  while (static_cast<int>(group.size()) < size) {
    candidates.clear();
    for (size_t i = 0; i < pool.size(); ++i) {
      // Members taken so far are subtracted here because remaining keeps its old counts while the
      // group is built.
      if (left(i) - taken[i] > 0 && taken[i] < diversity.maxPerType) candidates.push_back(i);
    }
    if (candidates.empty()) break;
    int distinct = 0;
    for (int t : taken) distinct += t > 0 ? 1 : 0;
    narrowed.clear();
    // Until enough kinds are present, unused kinds are preferred; afterwards the least used ones
    // are, which evens the group out. With a minimum of 3 and taken {1, 1, 0, 0}, two kinds are
    // present, so the last two candidates are kept.
    if (distinct < diversity.minDistinctTypes) {
      for (size_t i : candidates) {
        if (taken[i] == 0) narrowed.push_back(i);
      }
    } else {
      int fewest = INT32_MAX;
      for (size_t i : candidates) fewest = std::min(fewest, taken[i]);
      for (size_t i : candidates) {
        if (taken[i] == fewest) narrowed.push_back(i);
      }
    }
    // An empty narrowing is ignored, so the wish for a new kind gives way instead of ending the
    // group early.
    if (!narrowed.empty()) candidates.swap(narrowed);
    // The second preference works on what the first one kept: kinds whose role no member has yet.
    // If there are none, the list stays as it was and the draw is made from it.
    narrowed.clear();
    for (size_t i : candidates) {
      const EnemyRole role = getEnemyRole(pool[i]);
      bool present = false;
      for (std::string_view member : group) present = present || getEnemyRole(member) == role;
      if (!present) narrowed.push_back(i);
    }
    if (!narrowed.empty()) candidates.swap(narrowed);
    const size_t pick = candidates[static_cast<size_t>(random.below(candidates.size()))];
    group.push_back(pool[pick]);
    ++taken[pick];
  }
  return group;
}

// One populate call: the request, its draws and what has been placed so far.
struct FloorPopulationPlanner::Run {
  // Carries the serial, not a pointer, because the enemies vector may reallocate as it grows.
  struct TreePoint {
    double x = 0, y = 0;
    int serial = 0;
  };
  struct Centre {
    double x = 0, y = 0;
  };

  FloorPopulationPlanner& self;
  const FloorPopulationRequest& req;
  Random& rng;
  // Drawn from by spawnProcedural() alone; the other steps use rng. Changing the number of draws
  // in a correction therefore leaves the procedural packs of a given seed as they are.
  Random seeded;
  // Must stay declared before floor, night, mapId, bounds, width, height and the tree: members are
  // initialised in declaration order, and the constructor reads those out of the plan.
  const ExpeditionFloorPlan& plan;
  int floor;
  bool night;
  int mapId;
  int floorKey;
  const SpawnGeometry& geo;
  Rect bounds;
  double width, height;
  FloorBandPopulation targets;
  FloorSpacing spacing;
  FloorPopulation& out;
  std::vector<PlannedEnemy>& enemies;
  // Starts at 1 so that 0 can mean "no leader" in leaderSerial and "exclude nobody" in occupied().
  int nextSerial = 1;
  // Centres of groups placed so far, read by farFromCentres(). The list only grows: when a group
  // is moved its new centre is added, and the old one still keeps others away.
  std::vector<Centre> centres;
  Quadtree<TreePoint> tree;
  // Set when a placed enemy moves, is planned dead or is removed. occupied() then rebuilds the
  // tree once before its next query, however many changes came in between.
  bool treeDirty = false;
  mutable std::vector<TreePoint> found;

  Run(FloorPopulationPlanner& planner, const FloorPopulationRequest& request, Random& random,
      const SpawnGeometry& geometry, FloorPopulation& population)
      : self(planner),
        req(request),
        rng(random),
        plan(getExpeditionFloorPlan(request.floor, request.night)),
        floor(plan.floor),
        night(plan.night),
        mapId(plan.mapId),
        floorKey(getExpeditionFloorKey(plan.floor, plan.night)),
        geo(geometry),
        bounds(plan.bounds),
        width(plan.bounds.right - plan.bounds.left),
        height(plan.bounds.bottom - plan.bounds.top),
        targets(getFloorBandPopulation(plan.floor)),
        spacing(getFloorSpacing(plan.floor)),
        out(population),
        enemies(population.enemies),
        tree(getCombatQuadtreeBoundary(plan.mapId)) {
    seeded.seed(floorPopulationSeed(request.runStartTimeMs, request.floorResetNonce, mapId, floor));
    enemies.reserve(96);
    centres.reserve(48);
    found.reserve(32);
  }

  int bandOf(double y) const { return getDepthBandIndex(getDepthRatio(mapId, y, bounds)); }
  int bandOf(const PlannedEnemy& e) const { return bandOf(e.originalY); }

  // --- spacing
  void rebuildTree() {
    tree.clear(true);
    for (const PlannedEnemy& e : enemies) {
      // Enemies planned dead are left out, so they block nobody's place.
      if (e.isAlive()) tree.insert({e.x, e.y, e.serial});
    }
    treeDirty = false;
  }

  // Answers whether another living enemy stands closer than minDistance; one at exactly that
  // distance does not count. The tree narrows the search and the squared distance decides. Zero,
  // negative and NaN distances answer false, which callers use to drop the spacing rule.
  // excludeSerial lets an enemy that is being moved ignore its own old place.
  bool occupied(double x, double y, double minDistance, int excludeSerial) {
    if (!(minDistance > 0)) return false;
    if (treeDirty) rebuildTree();
    found.clear();
    tree.query({x, y, minDistance, minDistance}, found);
    for (const TreePoint& p : found) {
      if (p.serial == excludeSerial) continue;
      const double dx = p.x - x, dy = p.y - y;
      if (dx * dx + dy * dy < minDistance * minDistance) return true;
    }
    return false;
  }

  // A distance of 0 accepts every point, which the elite packs rely on in their last pass.
  bool farFromCentres(double x, double y, double distance) const {
    for (const Centre& c : centres) {
      const double dx = c.x - x, dy = c.y - y;
      if (dx * dx + dy * dy < distance * distance) return false;
    }
    return true;
  }

  std::optional<Vec2> collisionSafe(double x, double y, Random& random) const {
    return geo.resolveCollisionSafeSpawnPoint(x, y, &bounds, &random);
  }

  // Tries in three stages: the wanted point itself, then 120 points on widening rings around it,
  // then 120 points anywhere in the bounds, 96 px in from the edges. The answer can therefore lie
  // far from the wanted point, or be empty on a crowded floor, so callers must handle both.
  std::optional<Vec2> enemySafe(double x, double y, double minDistance, int excludeSerial, Random& random) {
    const auto start = collisionSafe(x, y, random);
    if (!start) return std::nullopt;
    if (!occupied(start->x, start->y, minDistance, excludeSerial)) return start;
    const double d = minDistance;
    for (int i = 0; i < 120; ++i) {
      // Twelve tries per ring, ten rings. With d = 36 a ring adds floor(0.65 * 36) = 23 px, so the
      // radius runs from 36 + 23 = 59 to 36 + 230 = 266.
      const int ring = 1 + i / 12;
      const double radius = std::max(d, 10.0) + ring * std::max(10.0, std::floor(0.65 * d));
      const double angle = random.next() * 2 * std::numbers::pi;
      const auto p = collisionSafe(start->x + std::cos(angle) * radius, start->y + std::sin(angle) * radius, random);
      if (p && !occupied(p->x, p->y, d, excludeSerial)) return p;
    }
    for (int i = 0; i < 120; ++i) {
      const double px = bounds.left + 96 + (width - 192) * random.next();
      const double py = bounds.top + 96 + (height - 192) * random.next();
      if (!geo.isBlocked(px, py) && !occupied(px, py, d, excludeSerial)) return Vec2{px, py};
    }
    return std::nullopt;
  }

  // Looks for a group centre around the middle of a band, up to 220 times. By day the height is
  // 3520, so band 0 is centred on y = 160 + 352 = 512 and the spread is 0.08 * 3520 = 281.6. That
  // is less than the half band of 352, so the sampled point stays in its band before the collision
  // step adjusts it.
  std::optional<Vec2> bandCentre(int band, double minDistance, Random& random) const {
    const double baseY = getDepthY(mapId, getDepthBandCenterRatio(band), bounds);
    const double spread = std::max(30.0, 0.08 * height);
    for (int i = 0; i < 220; ++i) {
      const double x = bounds.left + width * (0.18 + 0.64 * random.next());
      const double y = baseY + (random.next() - 0.5) * 2 * spread;
      const Vec2 c = clampToBounds(x, y, bounds, 90);
      const auto p = collisionSafe(c.x, c.y, random);
      if (p && farFromCentres(p->x, p->y, minDistance) && !geo.isInsidePortalZone(p->x, p->y)) return p;
    }
    return std::nullopt;
  }

  // The fallback when no band centre fits: a point anywhere in the bounds, with no regard to
  // bands. It must lie outside the avoid radius around the middle, outside portal zones, 120 px
  // from living enemies and far enough from earlier group centres.
  std::optional<Vec2> freeProceduralPoint(Random& random) {
    const double cx = (bounds.left + bounds.right) / 2, cy = (bounds.top + bounds.bottom) / 2;
    const double avoid = spacing.proceduralCenterAvoidRadius;
    for (int i = 0; i < 240; ++i) {
      const double x = bounds.left + 96 + (width - 192) * random.next();
      const double y = bounds.top + 96 + (height - 192) * random.next();
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < avoid * avoid) continue;
      if (geo.isInsidePortalZone(x, y) || occupied(x, y, 120, 0)) continue;
      if (!farFromCentres(x, y, spacing.proceduralGroupDistance) || geo.isBlocked(x, y)) continue;
      return Vec2{x, y};
    }
    return std::nullopt;
  }

  // Draws a point on the ring between rMin and rMax around the centre. The 36 px spacing is tested
  // against this group's members in placed; the distance to other groups comes from how the centre
  // was chosen. The hi bound is kept at least 1 px above lo, so the ring has some width.
  std::optional<Vec2> memberPoint(const Vec2& centre, double rMin, double rMax, const std::vector<Vec2>& placed,
                                  Random& random) const {
    const double lo = std::max(4.0, rMin);
    const double hi = std::max(lo + 1, rMax);
    for (int i = 0; i < 36; ++i) {
      const double a = random.next(), b = random.next();
      const double angle = 2 * std::numbers::pi * a, distance = lo + (hi - lo) * b;
      const Vec2 c = clampToBounds(centre.x + std::cos(angle) * distance, centre.y + std::sin(angle) * distance,
                                   bounds, 96);
      const auto p = collisionSafe(c.x, c.y, random);
      if (!p || geo.isInsidePortalZone(p->x, p->y)) continue;
      bool apart = true;
      for (const Vec2& q : placed) {
        const double dx = q.x - p->x, dy = q.y - p->y;
        apart = apart && dx * dx + dy * dy >= 36 * 36;
      }
      if (apart) return p;
    }
    return std::nullopt;
  }

  // --- enemies
  PlannedEnemy* spawn(std::string_view type, double x, double y, bool isBoss, const EnemyStatOverrides* overrides,
                      PlannedEnemySource source, Random& random) {
    // An unknown kind, or one without stats for this floor key, returns null before anything is
    // added. Otherwise the enemy is appended, and the returned pointer holds until the list next
    // grows or shrinks. Callers that go on to spawn must copy the serial and group id first.
    const EnemyKind* kind = findEnemyKind(type);
    const auto stats = kind ? resolveEnemyStatsForMapSpawn(kind->type, floorKey, isBoss, overrides) : std::nullopt;
    if (!stats) return nullptr;
    PlannedEnemy e;
    e.serial = nextSerial++;
    // Stores the catalogue's own text, since the type argument may be a view into a map object's
    // string.
    e.type = kind->type;
    e.nameKey = enemySpawnNameKey(kind->type, isBoss);
    e.x = e.originalX = x;
    e.y = e.originalY = y;
    e.floorStats = *stats;
    e.numbers = buildEnemySpawnNumbers(self.balance_, kind->type, *stats, {mapId, x, y, double(floorKey), req.shinyChance},
                                       random);
    e.attackRange = kind->attackRange;
    e.state = enemySpawnState(kind->type);
    e.attackCooldown = enemySpawnAttackCooldown(kind->type);
    e.facingRight = random.next() < 0.5;
    e.isBoss = isBoss;
    e.source = source;
    // A new enemy is its own group centre until the caller assigns it to a group.
    e.groupCenterX = x;
    e.groupCenterY = y;
    enemies.push_back(std::move(e));
    PlannedEnemy& placed = enemies.back();
    // A stale tree needs no insert, because rebuildTree() will take this enemy from the list.
    if (!treeDirty) tree.insert({x, y, placed.serial});
    return &placed;
  }

  // A running persistent deadline plans the enemy dead, waiting for respawn.
  void applyRespawnDeadline(PlannedEnemy& e) {
    if (e.respawnKey.empty()) return;
    const double left = self.host_.respawnSecondsLeft(e.respawnKey);
    // Written as a negation so that NaN also leaves the enemy alive.
    if (!(left > 0) || !std::isfinite(left)) return;
    e.spawnedDeadFromCooldown = true;
    e.respawnTimer = left;
    e.numbers.health = 0;
    treeDirty = true;
  }

  // The numbers depend on where the enemy stands, so they are rescaled for the new position.
  // Health is zeroed again afterwards, so that an enemy planned dead stays dead whatever the
  // rescaling wrote.
  void moveTo(PlannedEnemy& e, const Vec2& p, Random& random) {
    e.x = e.originalX = p.x;
    e.y = e.originalY = p.y;
    rescaleEnemySpawnNumbers(self.balance_, e.type, e.floorStats, {mapId, p.x, p.y, double(floorKey), req.shinyChance},
                             random, e.numbers);
    if (e.spawnedDeadFromCooldown) e.numbers.health = 0;
    treeDirty = true;
  }

  // Replaces the kind of a placed enemy where it stands (floor 4's archpriests, floor 3's flies).
  void retype(PlannedEnemy& e, std::string_view type, Random& random) {
    // Looks up the new kind before changing anything, so on failure the enemy stays as it was.
    // Serial, group, leader, respawn key and source are kept. The numbers are built afresh, so the
    // elite flag is read beforehand and the elite bonus applied again.
    const EnemyKind* kind = findEnemyKind(type);
    const auto stats = kind ? resolveEnemyStatsForMapSpawn(kind->type, floorKey, e.isBoss) : std::nullopt;
    if (!stats) return;
    e.type = kind->type;
    e.nameKey = enemySpawnNameKey(kind->type, e.isBoss);
    e.floorStats = *stats;
    const bool elite = e.numbers.isElite;
    e.numbers = buildEnemySpawnNumbers(self.balance_, kind->type, *stats,
                                       {mapId, e.originalX, e.originalY, double(floorKey), req.shinyChance}, random);
    if (elite) applyEliteHalfBossBonus(e.numbers);
    if (e.spawnedDeadFromCooldown) e.numbers.health = 0;
    e.attackRange = kind->attackRange;
    e.state = enemySpawnState(kind->type);
    e.attackCooldown = enemySpawnAttackCooldown(kind->type);
  }

  // Removes the matching enemies and repairs what depended on them: the tree is marked stale and
  // orphaned escorts become leaderless, which also raises their cap priority from 40 to 60.
  // Elements shift, so pointers into the list taken before the call must not be used after it.
  template <typename Pred>
  void removeIf(Pred pred) {
    const size_t before = enemies.size();
    std::erase_if(enemies, pred);
    if (enemies.size() == before) return;
    treeDirty = true;
    // An escort whose leader is gone leads itself.
    for (PlannedEnemy& e : enemies) {
      if (e.leaderSerial == 0) continue;
      const bool leaderLeft = std::any_of(enemies.begin(), enemies.end(),
                                          [&](const PlannedEnemy& l) { return l.serial == e.leaderSerial; });
      if (!leaderLeft) e.leaderSerial = 0;
    }
  }

  PlannedEnemy* findSerial(int serial) {
    for (PlannedEnemy& e : enemies) {
      if (e.serial == serial) return &e;
    }
    return nullptr;
  }

  // Places a group's members around its centre (each at most 36 tries); answers how many stood.
  int placeGroup(const Vec2& centre, const std::vector<std::string_view>& kinds, double rMin, double rMax,
                 const std::string& groupId, PlannedEnemySource source, Random& random,
                 std::vector<std::string_view>* placedKinds = nullptr) {
    // A member without a free point is skipped, so the count can be smaller than kinds. Those that
    // stand are appended one after another, which turnLastArchpriest() depends on. The centre is
    // recorded once at least one member stands.
    std::vector<Vec2> placed;
    placed.reserve(kinds.size());
    for (std::string_view type : kinds) {
      const auto p = memberPoint(centre, rMin, rMax, placed, random);
      if (!p) continue;
      PlannedEnemy* e = spawn(type, p->x, p->y, false, nullptr, source, random);
      if (!e) continue;
      e->groupId = groupId;
      e->groupCenterX = centre.x;
      e->groupCenterY = centre.y;
      placed.push_back(*p);
      if (placedKinds) placedKinds->push_back(e->type);
    }
    if (!placed.empty()) centres.push_back({centre.x, centre.y});
    return static_cast<int>(placed.size());
  }

  // Floor 4: the last member of a group of two or more of another kind turns archpriest.
  bool turnLastArchpriest(int count, Random& random) {
    // Has to run straight after placeGroup(), because it takes the last enemy in the list for the
    // group's last member. False means that no enemy was picked for the change.
    if (floor != 4 || count < 2) return false;
    PlannedEnemy& last = enemies.back();
    if (last.type == floor_population_impl::kArchpriest) return false;
    retype(last, floor_population_impl::kArchpriest, random);
    return true;
  }

  // --- the sources
  void spawnFromMapData();
  void spawnProcedural();
  void ensureBossPresent();
  void ensureDepthCoverageGroups();
  void spawnEliteEscortGroups();
  void enforceDepthPopulationCap();
  void enforceDepthTypeDiversity();
  void enforceFloor2WitchGuards();
  void enforceFloor3GiantFlyCap();
  void enforceFloor3AnubisDepthSafety();
};

void FloorPopulationPlanner::Run::spawnFromMapData() {
  if (!req.mapObjects) return;
  int spawned = 0;
  std::vector<std::string> problems;
  for (const MapObject& o : *req.mapObjects) {
    // Other objects, and spawns that name no enemy type, are passed over without a note.
    if (o.type != map_object_type::kEnemySpawn || !o.enemyType || o.enemyType->empty()) continue;
    const std::string label = "enemy_spawn " + (o.id.empty() ? std::string("(no id)") : o.id) + ": ";
    problems.clear();
    const EnemyStatOverrides overrides = parseEnemyStatOverrides(o.enemyStats.get(), &problems);
    for (const std::string& p : problems) out.notes.push_back(label + p);
    if (!std::isfinite(o.x) || !std::isfinite(o.y)) {
      out.notes.push_back(label + "its position is not a number; skipped");
      continue;
    }
    const double x = js::mathRound(o.x), y = js::mathRound(o.y);
    // Resolved from the rounded map position, not from the free point found below, so crowding
    // does not change the kind.
    const std::string_view type =
        resolveMapSpawnType(floor, night, *o.enemyType, overrides.isBoss, x, y, req.floorResetNonce, spawned);
    // Compared after resolving, because on floor 9 a boss spawn of another type also becomes the
    // archivist.
    if (type == floor_population_impl::kArchivist && req.archivistDefeated) continue;
    if (!findEnemyKind(type)) {
      out.notes.push_back(label + "unknown enemy type \"" + std::string(type) + "\"; skipped");
      continue;
    }
    const auto p = enemySafe(x, y, 36, 0, rng);
    if (!p) {
      out.notes.push_back(label + "no free point near (" + js::numberToString(x) + ", " + js::numberToString(y) +
                          "); skipped");
      continue;
    }
    PlannedEnemy* e = spawn(type, p->x, p->y, overrides.isBoss, &overrides, PlannedEnemySource::MapSpawn, rng);
    if (!e) continue;
    // Set before the deadline is applied, since an empty key skips the lookup.
    if (e->isBoss) e->respawnKey = primaryBossRespawnKey(mapId, floor);
    applyRespawnDeadline(*e);
    // Counts spawns that got an enemy, dead ones on a timer included. It drives the night
    // rotation, so a skipped spawn does not use up a turn.
    ++spawned;
  }
  out.fromMapSpawns = spawned > 0;
}

void FloorPopulationPlanner::Run::spawnProcedural() {
  Random& r = seeded;
  const auto packs = plan.packs;
  std::vector<std::string_view> packTypes;
  std::vector<int> remaining;
  // The two lists run parallel to packs and serve as pool and stock for
  // buildEnemyGroupComposition(). On a floor with a diversity rule, a group led by one kind can
  // therefore use up stock of a later pack.
  for (const FloorPack& p : packs) {
    packTypes.push_back(p.type);
    remaining.push_back(p.count);
  }
  // The boss first, near the bottom of the floor.
  if (!(floor == 9 && req.archivistDefeated) && findEnemyKind(plan.bossType)) {
    const double u1 = r.next(), u2 = r.next();
    const double bx = bounds.left + width * (0.4 + 0.2 * u1);
    // Between 96 and 216 px from the deep end of the run: y 3464..3584 by day. On the night map
    // getDepthY() reverses this, so the boss stands near the top.
    const double by = getDepthY(mapId, 1 - (96 + 120 * u2) / height, bounds);
    const auto p = collisionSafe(bx, by, r);
    if (p && !geo.isInsidePortalZone(p->x, p->y)) {
      PlannedEnemy* boss = spawn(plan.bossType, p->x, p->y, true, nullptr, PlannedEnemySource::Procedural, r);
      if (boss) {
        boss->respawnKey = primaryBossRespawnKey(mapId, floor);
        applyRespawnDeadline(*boss);
      }
    }
  }
  // Procedural groups placed per band, raised after each placement so that the next group goes
  // where the fewest are.
  std::array<int, kDepthBandCount> bandGroups{};
  std::vector<uint8_t> usedBands(packs.size(), 0);  // per pack kind, a bit per band
  auto markUsed = [&](std::string_view type, int band) {
    for (size_t i = 0; i < packTypes.size(); ++i) {
      if (packTypes[i] == type) usedBands[i] |= static_cast<uint8_t>(1u << band);
    }
  };
  // Picks the band with the fewest groups, the lowest index on a tie, skipping bands whose bit is
  // set: an exclude of 5 (binary 101) rules out bands 0 and 2. Answers -1 when all five are
  // excluded.
  auto leastFilledBand = [&](uint8_t exclude) {
    int best = -1;
    for (int b = 0; b < kDepthBandCount; ++b) {
      if (exclude & (1u << b)) continue;
      if (best < 0 || bandGroups[static_cast<size_t>(b)] < bandGroups[static_cast<size_t>(best)]) best = b;
    }
    return best;
  };
  const bool floor4 = floor == 4;
  bool firstArchpriestGroup = true;
  for (size_t pi = 0; pi < packs.size(); ++pi) {
    const std::string_view type = packs[pi].type;
    int groupNumber = 0;
    if (type == "doppelganger") {
      // Single doppelgangers, one per band, fewest-filled bands first.
      while (remaining[pi] > 0) {
        const int band = leastFilledBand(usedBands[pi]);
        if (band < 0) break;
        // Marked before a place is found, so a band without room is not tried again. The loop
        // therefore ends after five bands at the latest, even if more of the pack is left.
        usedBands[pi] |= static_cast<uint8_t>(1u << band);
        const auto c = bandCentre(band, std::max(150.0, spacing.proceduralGroupDistance), r);
        if (!c) continue;
        const std::string groupId = "pack_" + std::to_string(floor) + "_" + std::to_string(groupNumber) + "_" +
                                    floor_population_impl::randomSuffix(r);
        PlannedEnemy* e = spawn(type, c->x, c->y, false, nullptr, PlannedEnemySource::Procedural, r);
        if (!e) break;
        e->groupId = groupId;
        centres.push_back({c->x, c->y});
        ++bandGroups[static_cast<size_t>(band)];
        --remaining[pi];
        ++groupNumber;
      }
      continue;
    }
    while (remaining[pi] > 0) {
      const int size = static_cast<int>(r.nextInt(plan.groupSize.min, plan.groupSize.max));
      const auto kinds = buildEnemyGroupComposition(floor, type, size, packTypes, &remaining, r);
      if (kinds.empty()) break;
      // Prefers a band that does not hold this kind yet; once all five do, the least filled band
      // is taken whatever its kinds.
      int band = leastFilledBand(usedBands[pi]);
      if (band < 0) band = leastFilledBand(0);
      auto centre = bandCentre(band, std::max(120.0, spacing.proceduralGroupDistance), r);
      if (!centre) {
        centre = freeProceduralPoint(r);
        if (!centre) break;
        // The free point ignored the chosen band, so the band is read back from its y to keep the
        // tallies true.
        band = bandOf(centre->y);
      }
      const std::string groupId = "pack_" + std::to_string(floor) + "_" + std::to_string(groupNumber) + "_" +
                                  floor_population_impl::randomSuffix(r);
      std::vector<std::string_view> placedKinds;
      const int placed = placeGroup(*centre, kinds, floor4 ? 28 : 18, floor4 ? 92 : 62, groupId,
                                    PlannedEnemySource::Procedural, r, &placedKinds);
      // Nothing stood, so the stock would not shrink; stopping here keeps the loop from trying on
      // without progress.
      if (placed == 0) break;
      // Stock is reduced by what stood, not by what was planned. The kinds were noted at spawning,
      // so a member turned archpriest just below still counts against its own pack.
      for (std::string_view k : placedKinds) {
        for (size_t i = 0; i < packTypes.size(); ++i) {
          if (packTypes[i] == k) --remaining[i];
        }
        markUsed(k, band);
      }
      ++bandGroups[static_cast<size_t>(band)];
      // The first successful change needs no draw, so the floor gets an archpriest as soon as a
      // group allows it; later groups have a 42 % chance. The order of the conditions decides
      // whether a number is drawn at all.
      if (floor4 && placed >= 2 && (firstArchpriestGroup || r.next() < 0.42)) {
        if (turnLastArchpriest(placed, r)) firstArchpriestGroup = false;
      }
      ++groupNumber;
    }
  }
}

// Adds the plan's boss if neither the map, the packs nor the host left one. A boss on its timer
// counts as present, which prevents a second one from appearing while the first waits. It runs
// after the host has reconciled the bosses and is a no-op on a second call that finds its own
// boss.
void FloorPopulationPlanner::Run::ensureBossPresent() {
  if (floor == 9 && req.archivistDefeated) return;
  for (const PlannedEnemy& e : enemies) {
    if (e.isBoss) return;  // alive or on its respawn timer
  }
  if (!findEnemyKind(plan.bossType)) return;
  std::optional<Vec2> wanted;
  if (floor == 9 && req.mapObjects) {
    // The ritual circle: the lowest large circle sprite.
    const MapObject* circle = nullptr;
    for (const MapObject& o : *req.mapObjects) {
      if (o.type != map_object_type::kSprite || !hasSource(o, 480, 144, 96, 96)) continue;
      if (!(o.scale && *o.scale >= 2.75)) continue;
      if (!circle || o.y > circle->y) circle = &o;
    }
    // Raises the point by half the drawn height of the sprite: 96 px at scale 2.75 gives 96 * 2.75
    // / 2 = 132 px above its y.
    if (circle) wanted = Vec2{circle->x, circle->y - (circle->sh ? *circle->sh : 96) * *circle->scale / 2};
  }
  if (!wanted) {
    if (!night) {
      wanted = EXPEDITION_FLOORS()[static_cast<size_t>(floor - 1)].bossPosition;
    } else {
      // By night the boss is wanted in the middle, 144 px from the deep end.
      wanted = Vec2{(bounds.left + bounds.right) / 2, getDepthY(mapId, 1 - 144 / height, bounds)};
    }
  }
  std::optional<Vec2> p;
  // Gives up spacing step by step; at 0 a collision-free point is accepted whoever stands near it.
  for (double d : {36.0, 18.0, 0.0}) {
    p = enemySafe(wanted->x, wanted->y, d, 0, rng);
    if (p) break;
  }
  if (!p) p = collisionSafe(wanted->x, wanted->y, rng);
  if (!p) return;
  PlannedEnemy* boss = spawn(plan.bossType, p->x, p->y, true, nullptr, PlannedEnemySource::BossGuarantee, rng);
  if (!boss) return;
  boss->respawnKey = primaryBossRespawnKey(mapId, floor);
  applyRespawnDeadline(*boss);
}

// Fills the bands one at a time in up to 24 rounds. Each round counts the band's living regulars
// and groups anew, then stops if both targets are met, splits a member off if the band is full, or
// adds one group of the least represented kind. Recounting is needed because groups may land with
// fewer members than drawn, and collision handling can shift them out of the band.
void FloorPopulationPlanner::Run::ensureDepthCoverageGroups() {
  const auto pool = getDepthCoverageTypePoolForFloor(floor, night);
  if (pool.empty()) return;
  const FloorIntRange size = spacing.coverageGroupSize;
  const bool floor4 = floor == 4;
  std::vector<const PlannedEnemy*> regulars;
  std::vector<std::string_view> groupKeys;
  std::vector<int> typeCount(pool.size()), typeGroups(pool.size());
  std::vector<size_t> candidates;
  for (int band = 0; band < kDepthBandCount; ++band) {
    for (int round = 0; round < 24; ++round) {
      // These pointers, and the group keys that view into the enemies' strings, hold for this
      // round only: a spawn can reallocate the list and a split rewrites a group id.
      regulars.clear();
      for (const PlannedEnemy& e : enemies) {
        if (e.isAlive() && floor_population_impl::isRegular(e) && bandOf(e) == band) regulars.push_back(&e);
      }
      // Groups in the band; a solo enemy is its own group.
      int soloGroups = 0;
      groupKeys.clear();
      std::fill(typeCount.begin(), typeCount.end(), 0);
      std::fill(typeGroups.begin(), typeGroups.end(), 0);
      for (const PlannedEnemy* e : regulars) {
        for (size_t i = 0; i < pool.size(); ++i) typeCount[i] += pool[i] == e->type ? 1 : 0;
        if (e->groupId.empty()) {
          ++soloGroups;
          for (size_t i = 0; i < pool.size(); ++i) typeGroups[i] += pool[i] == e->type ? 1 : 0;
          continue;
        }
        // A group is counted once, under the kind of its first listed member, even if it is mixed.
        if (std::find(groupKeys.begin(), groupKeys.end(), std::string_view(e->groupId)) != groupKeys.end()) continue;
        groupKeys.push_back(e->groupId);
        for (size_t i = 0; i < pool.size(); ++i) typeGroups[i] += pool[i] == e->type ? 1 : 0;
      }
      const int count = static_cast<int>(regulars.size());
      const int groups = static_cast<int>(groupKeys.size()) + soloGroups;
      // Both targets must hold: enough bodies in too few groups still leads to a split or another
      // group.
      if (groups >= targets.minimumGroupsPerBand && count >= targets.effectiveRegularsPerBand) break;
      if (count >= targets.maximumRegularsPerBand) {
        // Full: split a member off a multi-member group, preferring a kind with several groups.
        PlannedEnemy* pick = nullptr;
        bool pickSeveral = false;
        for (const std::string_view key : groupKeys) {
          int members = 0;
          const PlannedEnemy* last = nullptr;
          for (const PlannedEnemy* e : regulars) {
            if (e->groupId == key) {
              ++members;
              last = e;
            }
          }
          if (members < 2 || !last) continue;
          bool several = false;
          for (size_t i = 0; i < pool.size(); ++i) several = several || (pool[i] == last->type && typeGroups[i] > 1);
          // The first usable group is kept as a fallback, and the first one whose kind has several
          // groups replaces it. Splitting such a kind leaves the rarer kinds together.
          if (!pick || (several && !pickSeveral)) {
            pick = findSerial(last->serial);
            pickSeveral = several;
          }
        }
        // With no group of two or more there is nothing to split, so more rounds would not help.
        if (!pick) break;
        const auto c = bandCentre(band, spacing.depthGuardDistance, rng);
        if (!c) break;
        moveTo(*pick, *c, rng);
        pick->groupId = "depth_split_" + std::to_string(floor) + "_" + std::to_string(band) + "_" +
                        floor_population_impl::randomSuffix(rng);
        pick->groupCenterX = c->x;
        pick->groupCenterY = c->y;
        // The member now leads itself, so it no longer counts as an escort and is not tied to its
        // former leader.
        pick->leaderSerial = 0;
        pick->source = PlannedEnemySource::DepthCoverage;
        centres.push_back({c->x, c->y});
        continue;
      }
      // The least represented kind, kinds without a group in the band first; ties at random.
      candidates.clear();
      for (size_t i = 0; i < pool.size(); ++i) {
        if (typeGroups[i] == 0) candidates.push_back(i);
      }
      if (candidates.empty()) {
        for (size_t i = 0; i < pool.size(); ++i) candidates.push_back(i);
      }
      int fewest = INT32_MAX;
      for (size_t i : candidates) fewest = std::min(fewest, typeCount[i]);
      std::erase_if(candidates, [&](size_t i) { return typeCount[i] != fewest; });
      const std::string_view type = pool[candidates[static_cast<size_t>(rng.below(candidates.size()))]];
      // Room is held back for groups still missing. With a maximum of 10, 4 present, a minimum of
      // 4 groups and 1 there, room is 6, missing 3 and reserve 2, so this group may have up to 4
      // members and the two others keep one place each.
      const int room = targets.maximumRegularsPerBand - count;
      const int missing = targets.minimumGroupsPerBand - groups;
      const int reserve = missing > 0 ? missing - 1 : 0;
      const int s = std::min(size.max, std::max(1, room - reserve));
      const int n = static_cast<int>(rng.nextInt(std::min(size.min, s), s));
      const auto c = bandCentre(band, spacing.depthGuardDistance, rng);
      if (!c) break;
      const std::string groupId = "depth_guard_" + std::to_string(floor) + "_" + std::to_string(band) + "_" +
                                  floor_population_impl::randomSuffix(rng);
      const std::vector<std::string_view> kinds(static_cast<size_t>(n), type);
      const int placed = placeGroup(*c, kinds, floor4 ? 26 : 16, floor4 ? 86 : 58, groupId,
                                    PlannedEnemySource::DepthCoverage, rng);
      if (placed == 0) break;
      if (floor4 && placed >= 2 && rng.next() < 0.38) turnLastArchpriest(placed, rng);
    }
  }
}

void FloorPopulationPlanner::Run::spawnEliteEscortGroups() {
  const auto pool = getEliteEscortTypePoolForFloor(floor, night);
  const int count = targets.eliteLeaderGroups;
  if (pool.empty() || count <= 0) return;
  const bool floor4 = floor == 4;
  bool placedAny = false;
  for (int b = 0; b < count; ++b) {
    // Wraps round, so with more packs than kinds the pool starts over.
    const std::string_view type = pool[static_cast<size_t>(b) % pool.size()];
    // Spreads the packs evenly across the width: two packs aim at one third and two thirds of it.
    // The depth of 0.56 puts them in band 2.
    const double baseX = bounds.left + (b + 1) * width / (count + 1);
    const double baseY = getDepthY(mapId, 0.56, bounds);
    std::optional<Vec2> spot;
    // Each pass allows 120 tries and lowers the distance to other group centres, down to 0. The 36
    // px to living enemies is kept in all passes.
    for (double d : {220.0, 160.0, 100.0, 0.0}) {
      for (int t = 0; t < 120 && !spot; ++t) {
        const double x = baseX + (rng.next() * 2 - 1) * 35;
        const double y = baseY + (rng.next() * 2 - 1) * 60;
        const auto p = collisionSafe(x, y, rng);
        if (!p || geo.isInsidePortalZone(p->x, p->y) || occupied(p->x, p->y, 36, 0)) continue;
        if (!farFromCentres(p->x, p->y, d)) continue;
        spot = p;
      }
      if (spot) break;
    }
    if (!spot) continue;
    PlannedEnemy* leader = spawn(type, spot->x, spot->y, false, nullptr, PlannedEnemySource::ElitePack, rng);
    if (!leader) continue;
    // Copied now, as the group id is below, because spawning the escorts can reallocate the list
    // and leave the leader pointer dangling.
    const int leaderSerial = leader->serial;
    leader->isElite = true;
    applyEliteHalfBossBonus(leader->numbers);
    leader->respawnKey = eliteRespawnKey(mapId, floor, b);
    leader->groupId = "elite_pack_" + std::to_string(floor) + "_" + std::to_string(b) + "_" +
                      floor_population_impl::randomSuffix(rng);
    const std::string groupId = leader->groupId;
    applyRespawnDeadline(*leader);
    centres.push_back({spot->x, spot->y});
    placedAny = true;
    // Asks for three so that entry 0 stands for the leader and entries 1 and 2 for the escorts. If
    // the list comes out shorter, the leader's own kind fills in.
    const auto kinds = buildEnemyGroupComposition(floor, type, 3, pool, nullptr, rng);
    for (int j = 0; j < targets.maximumEscortsPerElite && j < 2; ++j) {
      // The two angles put the escorts to the left of the leader, one towards larger y and one
      // towards smaller y. The distance comes to 46.2..63.8 px, or 70.4..99 px on floor 4.
      const double angle = (j == 0 ? 0.82 : 1.18) * std::numbers::pi;
      const double u = rng.next();
      const double distance = (floor4 ? 64 + 26 * u : 42 + 16 * u) * 1.1;
      std::string_view escortType = kinds.size() > static_cast<size_t>(j + 1) ? kinds[static_cast<size_t>(j + 1)] : type;
      // The first pack's first escort is an archpriest without a draw; in later packs the chance
      // is 45 %.
      if (floor4 && j == 0 && (b == 0 || rng.next() < 0.45)) escortType = floor_population_impl::kArchpriest;
      const auto p = collisionSafe(spot->x + std::cos(angle) * distance, spot->y + std::sin(angle) * distance, rng);
      if (!p || geo.isInsidePortalZone(p->x, p->y)) continue;
      PlannedEnemy* escort = spawn(escortType, p->x, p->y, false, nullptr, PlannedEnemySource::ElitePack, rng);
      if (!escort) continue;
      escort->groupId = groupId;
      escort->groupCenterX = spot->x;
      escort->groupCenterY = spot->y;
      escort->leaderSerial = leaderSerial;
    }
  }
  // One pack is enough. The fallback below is for a floor where no leader stood, and its elite
  // comes without escorts and under its own respawn key.
  if (placedAny) return;
  // No pack found room: one elite of the pool's first kind anywhere free.
  for (int t = 0; t < 240; ++t) {
    const double x = bounds.left + 96 + (width - 192) * rng.next();
    const double y = bounds.top + 96 + (height - 192) * rng.next();
    if (geo.isBlocked(x, y) || geo.isInsidePortalZone(x, y) || occupied(x, y, 36, 0)) continue;
    PlannedEnemy* e = spawn(pool[0], x, y, false, nullptr, PlannedEnemySource::ElitePack, rng);
    if (!e) return;
    e->isElite = true;
    applyEliteHalfBossBonus(e->numbers);
    e->respawnKey = fallbackEliteRespawnKey(mapId, floor);
    e->groupId = "elite_pack_" + std::to_string(floor) + "_fallback_" + floor_population_impl::randomSuffix(rng);
    applyRespawnDeadline(*e);
    centres.push_back({x, y});
    return;
  }
}

void FloorPopulationPlanner::Run::enforceDepthPopulationCap() {
  const int cap = targets.maximumRegularsPerBand;
  std::vector<size_t> inBand;
  std::vector<int> drop;
  for (int band = 0; band < kDepthBandCount; ++band) {
    inBand.clear();
    for (size_t i = 0; i < enemies.size(); ++i) {
      // Bosses, elites and dead enemies take up places here too, unlike in the coverage count,
      // which looks at living regulars.
      if (enemies[i].type != kMiniFlyType && bandOf(enemies[i]) == band) inBand.push_back(i);
    }
    if (static_cast<int>(inBand.size()) <= cap) continue;
    // Highest priority first, and the sort is stable, so among equals the one placed earlier
    // stays. With a cap of 8 and a boss, an elite, 6 unled enemies and 2 escorts, the two escorts
    // fall off the end.
    stableSortBy(inBand, [&](size_t a, size_t b) {
      return floor_population_impl::capPriority(enemies[a]) > floor_population_impl::capPriority(enemies[b]);
    });
    for (size_t k = static_cast<size_t>(std::max(0, cap)); k < inBand.size(); ++k) drop.push_back(enemies[inBand[k]].serial);
  }
  if (drop.empty()) return;
  // Removal waits until all bands are judged, because inBand holds indices that would shift;
  // serials stay valid.
  removeIf([&](const PlannedEnemy& e) { return std::find(drop.begin(), drop.end(), e.serial) != drop.end(); });
}

// Spreads groups of the same kind over the bands: the first group of a kind in a band stays, later
// ones move to a band without that kind. Groups are first collected from the enemy list with their
// mean position, then moved one at a time. Floors 1 and 2 are left as they are.
void FloorPopulationPlanner::Run::enforceDepthTypeDiversity() {
  if (floor < 3) return;
  struct Group {
    std::string key;
    int soloSerial = 0;
    std::string_view type;
    std::vector<int> members;  // serials
    double cx = 0, cy = 0;
    int band = 0;
  };
  std::vector<Group> groups;
  for (const PlannedEnemy& e : enemies) {
    // Enemies with a leader are skipped, since moving them alone would tear them away from it.
    if (!e.isAlive() || !floor_population_impl::isRegular(e) || e.leaderSerial != 0) continue;
    Group* g = nullptr;
    if (!e.groupId.empty()) {
      for (Group& candidate : groups) {
        // Solo entries have an empty key and are kept apart by their serial, so enemies without a
        // group id are not merged into one group.
        if (candidate.soloSerial == 0 && candidate.key == e.groupId) g = &candidate;
      }
    }
    if (!g) {
      groups.push_back({});
      g = &groups.back();
      g->key = e.groupId;
      g->soloSerial = e.groupId.empty() ? e.serial : 0;
      g->type = e.type;
    }
    g->members.push_back(e.serial);
    g->cx += e.originalX;
    g->cy += e.originalY;
  }
  std::array<int, kDepthBandCount> bandGroups{};
  for (Group& g : groups) {
    // Until here cx and cy hold sums; dividing gives the mean position, which also decides the
    // group's band.
    g.cx /= static_cast<double>(g.members.size());
    g.cy /= static_cast<double>(g.members.size());
    g.band = bandOf(g.cy);
    ++bandGroups[static_cast<size_t>(g.band)];
  }
  auto typeInBand = [&](std::string_view type, int band, const Group* except) {
    for (const Group& g : groups) {
      if (&g != except && g.band == band && g.type == type) return true;
    }
    return false;
  };
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    Group& g = groups[gi];
    // The first group of a kind in its band (in list order) stays.
    bool earlier = false;
    // Bands are updated as groups move, so a group moved earlier in this loop is compared where it
    // stands now.
    for (size_t k = 0; k < gi; ++k) earlier = earlier || (groups[k].band == g.band && groups[k].type == g.type);
    if (!earlier) continue;
    int target = -1;
    for (int b = 0; b < kDepthBandCount; ++b) {
      if (b == g.band || typeInBand(g.type, b, &g)) continue;
      const size_t bi = static_cast<size_t>(b);
      // Fewest groups first, then the nearest band, then the lower index. With counts {2, 1, 3, 1,
      // 2} and a group in band 2, bands 1 and 3 tie on both, and band 1 stays chosen.
      if (target < 0 || bandGroups[bi] < bandGroups[static_cast<size_t>(target)] ||
          (bandGroups[bi] == bandGroups[static_cast<size_t>(target)] &&
           std::abs(b - g.band) < std::abs(target - g.band))) {
        target = b;
      }
    }
    // The other four bands all hold this kind already, so the group stays where it is.
    if (target < 0) continue;
    const auto found = bandCentre(target, spacing.depthGuardDistance, rng);
    // Without a free centre the group keeps its x and aims at the middle of the target band; the
    // per-member search below still looks for free points.
    const Vec2 centre = found ? *found : Vec2{g.cx, getDepthY(mapId, getDepthBandCenterRatio(target), bounds)};
    std::vector<int> lost;
    for (int serial : g.members) {
      PlannedEnemy* e = findSerial(serial);
      if (!e) continue;
      // Keeps the member's offset from the old mean, so the formation moves as a whole: one
      // standing 30 px to its right aims 30 px right of the new centre. Passing its own serial
      // stops its old place from blocking it.
      const auto p = enemySafe(centre.x + (e->originalX - g.cx), centre.y + (e->originalY - g.cy), 42, serial, rng);
      if (!p) {
        lost.push_back(serial);
        continue;
      }
      moveTo(*e, *p, rng);
      e->groupCenterX = centre.x;
      e->groupCenterY = centre.y;
    }
    centres.push_back({centre.x, centre.y});
    --bandGroups[static_cast<size_t>(g.band)];
    ++bandGroups[static_cast<size_t>(target)];
    // Later groups read these through typeInBand() and the check above, so they must follow the
    // move.
    g.band = target;
    g.cx = centre.x;
    g.cy = centre.y;
    if (!lost.empty()) {
      removeIf([&](const PlannedEnemy& e) { return std::find(lost.begin(), lost.end(), e.serial) != lost.end(); });
    }
  }
}

void FloorPopulationPlanner::Run::enforceFloor2WitchGuards() {
  if (floor != 2 || night) return;
  // Clears the ghouls from other sources, so that the two guards placed below are the floor's only
  // ones. It must come before the search for the witch, because removal shifts the list under
  // pointers.
  removeIf([](const PlannedEnemy& e) { return e.type == "ghoul"; });
  PlannedEnemy* witch = nullptr;
  for (PlannedEnemy& e : enemies) {
    if (e.isBoss && e.type == "witch") {
      witch = &e;
      break;
    }
  }
  if (!witch) return;
  // Taken by value, because spawning the first guard may reallocate the list and invalidate the
  // witch pointer.
  const int witchSerial = witch->serial;
  const double wx = witch->x, wy = witch->y;
  const std::string groupId = "witch_guard_" + std::to_string(floor) + "_" + floor_population_impl::randomSuffix(rng);
  witch->groupId = groupId;
  witch->groupCenterX = wx;
  witch->groupCenterY = wy;
  // One guard on each side. The offset grows by 5 px per try, from 90 to 145 px, with up to 3 px
  // of jitter both ways.
  for (const double side : {-1.0, 1.0}) {
    std::optional<Vec2> spot;
    for (int k = 0; k < 12 && !spot; ++k) {
      const double ox = side * (90 + 5 * k) + (rng.next() - 0.5) * 6;
      const double oy = 12 + (rng.next() - 0.5) * 6;
      const Vec2 c = clampToBounds(wx + ox, wy + oy, bounds, 96);
      if (!geo.isBlocked(c.x, c.y) && !geo.isInsidePortalZone(c.x, c.y) && !occupied(c.x, c.y, 36, 0)) spot = c;
    }
    // After twelve failed tries the guard is put at the basic offset without further checks, so
    // that the witch still gets both guards.
    if (!spot) spot = clampToBounds(wx + side * 90, wy + 12, bounds, 96);
    PlannedEnemy* guard = spawn("ghoul", spot->x, spot->y, false, nullptr, PlannedEnemySource::WitchGuard, rng);
    if (!guard) continue;
    guard->groupId = groupId;
    guard->groupCenterX = wx;
    guard->groupCenterY = wy;
    guard->leaderSerial = witchSerial;
  }
}

// Replaces each giant-fly that is not a boss with a mummy or an anubis-warrior where it stands,
// and removes the mini flies first.
void FloorPopulationPlanner::Run::enforceFloor3GiantFlyCap() {
  if (floor != 3 || night) return;
  removeIf([](const PlannedEnemy& e) { return e.type == kMiniFlyType; });
  for (size_t i = 0; i < enemies.size(); ++i) {
    if (enemies[i].isBoss || enemies[i].type != "giant-fly") continue;
    const int band = bandOf(enemies[i]);
    int mummies = 0, warriors = 0;
    // Counted afresh for each fly, so replacements made a moment ago weigh in and the two kinds
    // stay balanced.
    for (const PlannedEnemy& e : enemies) {
      if (e.isBoss || !e.isAlive() || bandOf(e) != band) continue;
      mummies += e.type == "mummy" ? 1 : 0;
      warriors += e.type == "anubis-warrior" ? 1 : 0;
    }
    // The rarer kind wins, and a tie goes by the band's parity. In band 2 with one of each, the
    // first fly becomes a mummy; the next then sees 2 against 1 and becomes an anubis-warrior.
    const std::string_view stand = mummies < warriors   ? "mummy"
                                   : warriors < mummies ? "anubis-warrior"
                                   : band % 2 == 0      ? "mummy"
                                                        : "anubis-warrior";
    PlannedEnemy& fly = enemies[i];
    const auto p = enemySafe(fly.originalX, fly.originalY, 44, fly.serial, rng);
    retype(enemies[i], stand, rng);
    // Moved after the change of kind, so the rescaling works on the new kind's numbers. Without a
    // free point the replacement stays on the fly's spot.
    if (p) moveTo(enemies[i], *p, rng);
    enemies[i].source = PlannedEnemySource::Replacement;
  }
}

// Clears the living enemies within 260 px of Anubis, that distance included, if they share his
// band. One just as close but across a band border stays. populate() may call it twice, because
// regrouping can bring others near him again.
void FloorPopulationPlanner::Run::enforceFloor3AnubisDepthSafety() {
  if (floor != 3 || night) return;
  const PlannedEnemy* boss = nullptr;
  for (const PlannedEnemy& e : enemies) {
    if (e.isBoss && e.type == "anubis") {
      boss = &e;
      break;
    }
  }
  if (!boss) return;
  const int band = bandOf(*boss);
  // Copied because the boss pointer must not be read while removeIf() shifts the list.
  const double bx = boss->x, by = boss->y;
  removeIf([&](const PlannedEnemy& e) {
    if (e.isBoss || !e.isAlive() || e.type == kMiniFlyType || bandOf(e) != band) return false;
    const double dx = e.x - bx, dy = e.y - by;
    return dx * dx + dy * dy <= 260.0 * 260.0;
  });
}

FloorPopulationPlanner::FloorPopulationPlanner(FloorPopulationHost& host, EnemyDepthBalance balance)
    : host_(host), balance_(balance) {}

FloorPopulationPlanner::~FloorPopulationPlanner() = default;

// The next populate() builds the geometry again. Needed when a map's objects change inside the
// same list, because geometryFor() would not notice.
void FloorPopulationPlanner::clearTransientCaches() {
  geometry_.reset();
  geometryObjects_ = nullptr;
}

const SpawnGeometry& FloorPopulationPlanner::geometryFor(int mapId, const MapObjectList* objects) {
  // Compares the address of the object list, not its contents, so calls with the same map and list
  // reuse the geometry. The returned reference lasts until a different map or list is asked for.
  if (!geometry_ || geometry_->mapId() != mapId || geometryObjects_ != objects) {
    geometry_ = std::make_unique<SpawnGeometry>(mapId, objects, getRunBoundsForMap(mapId));
    geometryObjects_ = objects;
  }
  return *geometry_;
}

FloorPopulation FloorPopulationPlanner::populate(const FloorPopulationRequest& request, Random& random) {
  FloorPopulation population;
  const ExpeditionFloorPlan& plan = getExpeditionFloorPlan(request.floor, request.night);
  population.floor = plan.floor;
  population.night = plan.night;
  population.mapId = plan.mapId;
  population.floorKey = getExpeditionFloorKey(plan.floor, plan.night);
  // The floor, map and key are filled in before this, so an empty population still says which
  // floor it is for.
  if (request.enemiesDisabled) return population;
  Run run(*this, request, random, geometryFor(plan.mapId, request.mapObjects), population);
  run.spawnFromMapData();
  if (!population.fromMapSpawns) run.spawnProcedural();
  const uint32_t steps = request.corrections;
  auto wants = [&](uint32_t step) { return (steps & step) != 0; };
  host_.reconcileBosses(population.enemies);
  // The host has just had the list in hand, so the tree is marked stale and the next spacing check
  // reads the enemies afresh. The same is done after the second reconciliation.
  run.treeDirty = true;
  if (wants(floor_correction::kBossGuarantee)) run.ensureBossPresent();
  host_.reconcileBosses(population.enemies);
  run.treeDirty = true;
  if (wants(floor_correction::kDepthCoverage)) run.ensureDepthCoverageGroups();
  if (wants(floor_correction::kElitePacks)) run.spawnEliteEscortGroups();
  if (wants(floor_correction::kPopulationCap)) run.enforceDepthPopulationCap();
  // The cap may have left a band short of groups, for instance by dropping one entirely, so
  // coverage is checked again after it.
  if (wants(floor_correction::kDepthCoverage)) run.ensureDepthCoverageGroups();
  if (wants(floor_correction::kTypeDiversity)) run.enforceDepthTypeDiversity();
  // These come after coverage, which could otherwise bring back the kinds they remove. Each checks
  // its own floor and returns at once on others.
  if (wants(floor_correction::kFloorRules)) {
    run.enforceFloor2WitchGuards();
    run.enforceFloor3GiantFlyCap();
    run.enforceFloor3AnubisDepthSafety();
  }
  // The floor rules can put two groups of one kind into the same band, for instance when flies
  // turn into mummies, so the spread is repeated.
  if (wants(floor_correction::kTypeDiversity)) {
    run.enforceDepthTypeDiversity();
    // A group moved into Anubis's band must not land beside him either.
    if (wants(floor_correction::kFloorRules)) run.enforceFloor3AnubisDepthSafety();
  }
  return population;
}

}  // namespace qwib
