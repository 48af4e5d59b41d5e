#pragma once
// The population of an expedition floor, planned when a run enters the floor or re-rolls it: the
// map's own "enemy_spawn" objects (kinds substituted by floor), or when the map places none a seeded
// placement of the plan's packs; then the corrections: a boss guaranteed, every depth band filled
// with groups, elite packs, the bands capped and diversified, and the floor rules (floor 2's witch
// guards, floor 3's flies and Anubis's clearing). Floor 9's ritual cultists are placed by their own
// rule, not here.
//
// The planner answers a list of spawns; the caller (the expedition manager) turns each into a live
// enemy record: it gives the enemy its id, translates the name key, and maps `leaderSerial` to the
// leader's id. Every placement search is bounded, so a crowded or walled map yields fewer enemies,
// never a long search.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/expedition/enemy_depth_balance.h"
#include "game/expedition/enemy_floor_scaling.h"
#include "game/expedition/enemy_spawn_numbers.h"
#include "game/expedition/spawn_geometry.h"
#include "game/world/map_object.h"

namespace qwib {

class Random;

enum class PlannedEnemySource : uint8_t {
  MapSpawn,       // an "enemy_spawn" object of the map
  Procedural,     // the seeded placement of a pack
  BossGuarantee,  // the boss the floor lacked
  DepthCoverage,  // a group filling a thin band (depth_guard_) or a member split off (depth_split_)
  ElitePack,      // an elite leader or escort
  WitchGuard,     // floor 2's ghouls beside the witch
  Replacement,    // floor 3's stand-in for a giant fly
};

struct PlannedEnemy {
  int serial = 0;  // unique in its population, from 1; `leaderSerial` refers to it
  std::string_view type;
  std::string_view nameKey;  // translation key; a shiny one is shown through kEnemyShinyNameKey
  double x = 0, y = 0;       // where it stands, and where it spawned (depth and respawn read it)
  double originalX = 0, originalY = 0;
  EnemyFloorStats floorStats;  // the floor-scaled stats its numbers came from
  EnemySpawnNumbers numbers;
  double attackRange = 40;
  std::string_view state = "idle";  // "idle", "hide" (flower monster) or "respawn" (zombie cultist)
  double attackCooldown = 0;
  bool facingRight = true;
  bool isBoss = false;
  bool isElite = false;
  std::string respawnKey;  // "boss:<map>:<floor>:primary", "elite:<map>:<floor>:group:<i>" ... or ""
  double respawnTimer = 0;  // s, when spawned dead from a running deadline
  bool spawnedDeadFromCooldown = false;
  std::string groupId;  // "" for a solo enemy (it counts as the group "solo_<id>")
  double groupCenterX = 0, groupCenterY = 0;
  int leaderSerial = 0;  // 0: no leader
  PlannedEnemySource source = PlannedEnemySource::MapSpawn;

  bool isAlive() const { return !spawnedDeadFromCooldown; }
};

// What the planner asks of the expedition manager while it plans.
class FloorPopulationHost {
 public:
  virtual ~FloorPopulationHost() = default;
  // Seconds left on the persistent respawn deadline stored under `respawnKey` (a boss or elite
  // key); 0 when none is running. A spawn with time left is planned dead, waiting for respawn.
  virtual double respawnSecondsLeft(std::string_view respawnKey) const = 0;
  // The manager's boss reconciliation over the planned spawns (collapse the floor's boss keys,
  // keep one boss); runs before and after the boss guarantee. Removing entries is allowed.
  virtual void reconcileBosses(std::vector<PlannedEnemy>& enemies) = 0;
};

// The corrections after the map spawns or the seeded placement, in the order they run.
namespace floor_correction {
inline constexpr uint32_t kBossGuarantee = 1u << 0;
inline constexpr uint32_t kDepthCoverage = 1u << 1;  // runs before and after the cap
inline constexpr uint32_t kElitePacks = 1u << 2;
inline constexpr uint32_t kPopulationCap = 1u << 3;
inline constexpr uint32_t kTypeDiversity = 1u << 4;  // floors 3 and deeper, before and after the floor rules
inline constexpr uint32_t kFloorRules = 1u << 5;     // floor 2's witch guards, floor 3's flies and Anubis
inline constexpr uint32_t kAll = 0x3F;
}  // namespace floor_correction

struct FloorPopulationRequest {
  int floor = 1;
  bool night = false;  // floor 1 only
  double runStartTimeMs = 0;
  int floorResetNonce = 0;
  // The run map's objects (walls, portals, spawns, the ritual circle); null: an open map.
  const MapObjectList* mapObjects = nullptr;
  bool archivistDefeated = false;
  double shinyChance = 0;
  bool enemiesDisabled = false;  // a floor whose enemies are switched off plans nothing
  uint32_t corrections = floor_correction::kAll;  // a game runs them all
};

struct FloorPopulation {
  int floor = 1;
  bool night = false;
  int mapId = 0;
  int floorKey = 1;
  bool fromMapSpawns = false;
  std::vector<PlannedEnemy> enemies;
  // One line per map spawn that was skipped or took a fallback (unknown kind, malformed
  // enemyStats, no free point), for the log.
  std::vector<std::string> notes;
};

// The seed of a floor's seeded placement: floor(startTime / 1000) xor 83492791·nonce xor
// 73856093·map xor 19349663·floor, as unsigned 32-bit values; 0 becomes 1.
uint32_t floorPopulationSeed(double runStartTimeMs, int floorResetNonce, int mapId, int floor);

// The persistent respawn keys: "boss:<map>:<floor>:primary", "elite:<map>:<floor>:group:<i>" and
// "elite:<map>:<floor>:fallback:0".
std::string primaryBossRespawnKey(int mapId, int floor);
std::string eliteRespawnKey(int mapId, int floor, int groupIndex);
std::string fallbackEliteRespawnKey(int mapId, int floor);

// A group's kinds: on floors without a mix rule the lead kind repeated (at most its remaining
// count); on floor 9 at least two kinds and at most two of one, balancing roles. `remaining` is
// parallel to `pool` (nullptr: no limit).
std::vector<std::string_view> buildEnemyGroupComposition(int floor, std::string_view leadType, int size,
                                                         std::span<const std::string_view> pool,
                                                         const std::vector<int>* remaining, Random& random);

// The kind a map's "enemy_spawn" object of `type` stands as on a floor (the night map's and floors
// 7-9's own kinds, the bosses of each floor, floor 1-6 substitutions), from its rounded point, the
// re-roll nonce and, on the night map, the number of map spawns placed before it.
std::string_view resolveMapSpawnType(int floor, bool night, std::string_view type, bool isBoss, double x, double y,
                                     int floorResetNonce, int spawnedSoFar);

class FloorPopulationPlanner {
 public:
  explicit FloorPopulationPlanner(FloorPopulationHost& host, EnemyDepthBalance balance = EnemyDepthBalance());
  ~FloorPopulationPlanner();
  FloorPopulationPlanner(const FloorPopulationPlanner&) = delete;
  FloorPopulationPlanner& operator=(const FloorPopulationPlanner&) = delete;

  // Plans the floor. The seeded placement draws from a Random seeded by floorPopulationSeed, so
  // a run, floor and re-roll always give the same layout; every other draw (health quantiles,
  // shiny rolls, ties, coverage and elites) comes from `random`.
  FloorPopulation populate(const FloorPopulationRequest& request, Random& random);

  // Drops the cached map geometry and empties the spacing tree (run start and end, floor change,
  // re-roll).
  void clearTransientCaches();

 private:
  struct Run;
  const SpawnGeometry& geometryFor(int mapId, const MapObjectList* objects);

  FloorPopulationHost& host_;
  EnemyDepthBalance balance_;
  std::unique_ptr<SpawnGeometry> geometry_;
  const MapObjectList* geometryObjects_ = nullptr;
};

}  // namespace qwib
