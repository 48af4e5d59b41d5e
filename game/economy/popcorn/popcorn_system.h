#pragma once
// The kernels of the three popcorn maps (meadow 0, desert meadow 9, echo field
// 30): per-map buckets with constant-time lookup, spawning, the player's pickup
// and magnet. Kernels live only in memory.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/economy/popcorn/popcorn_kind.h"

namespace qwib {

class Random;

inline constexpr int kMeadowMap = 0;
inline constexpr int kDesertMeadowMap = 9;
inline constexpr int kEchoFieldMap = 30;
inline bool isPopcornMap(int map) { return map == kMeadowMap || map == kDesertMeadowMap || map == kEchoFieldMap; }

struct PopcornPoint {
  double x = 0;
  double y = 0;
};

struct Popcorn {
  int id = 0;
  std::string type = "plain";
  double x = 0;
  double y = 0;
  double value = 1;
  double pickupDelay = 0;
  bool spawnedByEcho = false;
  bool isCaramelizedGolden = false;
};

struct PickupProfile {
  double collectRadius = 0;
  double magnetRadius = 0;
  double magnetSpeed = 0;
};

// What spawning reads, built per call.
struct PopcornSpawnContext {
  PopcornRollContext roll;
  bool echoFieldOwned = false;  // d_archivist_popcorn_echo
  bool gourmetGoldenPopcornUnlocked = false;
  bool gravityField = false;  // d_gravity_field
  // On the echo field: where half of the normal spawns land near (none: uniform).
  std::vector<PopcornPoint> echoResonators;
  // The player's, on the map the player stands on only.
  std::optional<double> playerX, playerY;
  double pickupRadius = 70;
  double immediateCollectRadius = 0;
  std::optional<double> pickupTargetX, pickupTargetY;
  std::function<void(const Popcorn&, int map)> onImmediateCollect;
};

struct PlayerPickupRequest {
  PickupProfile profile;
  bool echoMagnet = false;
  int mapId = 0;
  double playerX = 0;
  double playerY = 0;
  double dt = 0;
  std::function<void(const Popcorn&)> onCollect;
};

class PopcornSystem {
 public:
  explicit PopcornSystem(Random& random) : random_(random) {}

  static PickupProfile getPickupProfile(double baseRadius, double pickupMultiplier);
  static int mapKey(double mapId);

  std::vector<Popcorn>& getBucket(double mapId);
  const std::vector<Popcorn>& getPopcorns(double mapId = 0) { return getBucket(mapId); }
  const Popcorn* findPopcorn(int id, double mapId = 0);

  // Null when it was collected at once or the echo field is locked.
  std::optional<Popcorn> spawnPopcorn(double width, double height, const PopcornSpawnContext& context,
                                      double padding = 40, double mapId = 0);
  void insertPopcorn(Popcorn kernel, double mapId);
  void removeAt(std::vector<Popcorn>& bucket, size_t index, double mapId);
  std::optional<Popcorn> collectPopcorn(int id, double mapId = 0);
  std::vector<Popcorn> getPopcornsInRadius(double x, double y, double radius, double mapId = 0);
  const char* rollPopcornType(const PopcornSpawnContext& context);
  // The echo rule of a plain kernel eaten on the echo field: with `chance`, an echo
  // kernel and a plain one, each placed near the eaten one (with `nearResponse`, 3 in
  // 4) or anywhere in the bounds; one that does not fit under the cap waits as pending.
  // `onEchoSpawned` sees the echo kernel when it was placed.
  void spawnEchoPopcorn(const Popcorn& source, double width, double height, double chance,
                        const std::function<void(const Popcorn&)>& onEchoSpawned, bool nearResponse);

  bool updatePlayerPickup(const PlayerPickupRequest& request);
  // One spawning step of one map.
  void update(double dt, double width, double height, const PopcornSpawnContext& context, double maxPopcorn,
              double spawnInterval, double mapId = 0);
  void clear();
  void clear(double mapId);
  size_t count() const;
  double spawnTimer(double mapId) const;

  double echoCapacity = 2;
  struct EchoPending {
    int plain = 0;
    int echo = 0;
  } echoPending;
  int nextPopcornId = 1;

 private:
  struct Index {
    std::unordered_map<int, size_t> positions;
  };
  Index& indexFor(int map);

  Random& random_;
  std::unordered_map<int, std::vector<Popcorn>> popcornsByMap_;
  std::unordered_map<int, double> spawnTimerByMap_;
  std::unordered_map<int, Index> indices_;
};

}  // namespace qwib
