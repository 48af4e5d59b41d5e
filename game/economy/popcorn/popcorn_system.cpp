/*
 * Owns the kernels of each map and moves them from spawn to pickup. A step of update() first
 * settles the echo field's waiting kernels, then spends the map's timer on normal spawns, then
 * lets the gravity field pull; updatePlayerPickup() moves kernels by the magnet and hands the
 * taken ones to a callback. Each bucket has an index from id to position, which insertPopcorn and
 * removeAt keep in step with it. Kernel ids come from one counter shared by the maps. The random
 * draws are taken in a fixed order from the shared Random, so adding or moving one changes the
 * later results.
 */
#include "game/economy/popcorn/popcorn_system.h"

#include <algorithm>
#include <cmath>

#include "game/base/random.h"

namespace qwib {
namespace {

constexpr double kPadding = 40;

// With lo above hi the result is lo, where std::clamp would be undefined; a map narrower than
// twice the padding gets there.
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

// The echo field's spawn bounds: insets of min(220, width/4) and min(180, height/4).
struct EchoBounds {
  double left, top, right, bottom;
};
// The quarter limit leaves at least half of each side, so small maps keep usable bounds: 1000 by
// 600 gives x 220 to 780 and y 150 to 450.
EchoBounds echoBounds(double width, double height) {
  const double insetX = std::min(220.0, width / 4), insetY = std::min(180.0, height / 4);
  return {insetX, insetY, width - insetX, height - insetY};
}

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// Radius 40 with multiplier 2 gives collect 40 * 1.35 = 54, magnet 54 + sqrt(26 * 40), about 86,
// and speed 230. Multiplier 1 gives no magnet: both radii are 40 and the speed is 0. Inputs that
// are below 1 or not finite count as 1.
PickupProfile PopcornSystem::getPickupProfile(double baseRadius, double pickupMultiplier) {
  const double r = std::isfinite(baseRadius) && baseRadius >= 1 ? baseRadius : 1;
  const double m = std::isfinite(pickupMultiplier) && pickupMultiplier >= 1 ? pickupMultiplier : 1;
  PickupProfile p;
  p.collectRadius = r * (1 + 0.35 * std::log2(m));
  p.magnetRadius = p.collectRadius + std::min(r, std::sqrt(std::max(0.0, r * m - p.collectRadius) * r));
  p.magnetSpeed = m > 1 ? std::min(420.0, 160 + 70 * std::log2(m)) : 0;
  return p;
}

// The clamp comes before the cast because converting a double outside the range of int is
// undefined. A non-finite id falls to map 0.
int PopcornSystem::mapKey(double mapId) {
  return std::isfinite(mapId) ? static_cast<int>(std::floor(clampTo(mapId, -1e9, 1e9))) : 0;
}

std::vector<Popcorn>& PopcornSystem::getBucket(double mapId) { return popcornsByMap_[mapKey(mapId)]; }

// Rebuilds the index only when its size differs from the bucket's. Code that edits a bucket
// through getBucket must therefore not reorder kernels or change ids at equal size, and ids must
// be unique within a map.
PopcornSystem::Index& PopcornSystem::indexFor(int map) {
  Index& index = indices_[map];
  const std::vector<Popcorn>& bucket = popcornsByMap_[map];
  if (index.positions.size() != bucket.size()) {
    index.positions.clear();
    for (size_t i = 0; i < bucket.size(); ++i) index.positions[bucket[i].id] = i;
  }
  return index;
}

// The pointer goes into the bucket's vector: don't keep it across an insert or a removal.
const Popcorn* PopcornSystem::findPopcorn(int id, double mapId) {
  const int map = mapKey(mapId);
  Index& index = indexFor(map);
  auto it = index.positions.find(id);
  return it == index.positions.end() ? nullptr : &popcornsByMap_[map][it->second];
}

void PopcornSystem::insertPopcorn(Popcorn kernel, double mapId) {
  const int map = mapKey(mapId);
  Index& index = indexFor(map);
  std::vector<Popcorn>& bucket = popcornsByMap_[map];
  index.positions[kernel.id] = bucket.size();
  bucket.push_back(std::move(kernel));
}

// Constant time: the last kernel fills the gap, so the order is not kept. Removing position 1 of 4
// moves position 3 to 1. The bucket must be the one of mapId, and the index is fetched before the
// bucket changes so that the sizes still match.
void PopcornSystem::removeAt(std::vector<Popcorn>& bucket, size_t index, double mapId) {
  if (index >= bucket.size()) return;
  Index& positions = indexFor(mapKey(mapId));
  positions.positions.erase(bucket[index].id);
  if (index + 1 != bucket.size()) {
    bucket[index] = std::move(bucket.back());
    positions.positions[bucket[index].id] = index;
  }
  bucket.pop_back();
}

const char* PopcornSystem::rollPopcornType(const PopcornSpawnContext& context) {
  const double draw = random_.next();
  // The second draw is taken only when it can matter.
  const double crit = context.roll.critPop && !context.roll.desertGoldenTypeChance ? random_.next() : 1;
  return qwib::rollPopcornType(context.roll, draw, crit);
}

std::optional<Popcorn> PopcornSystem::spawnPopcorn(double width, double height, const PopcornSpawnContext& context,
                                                   double padding, double mapId) {
  const int map = mapKey(mapId);
  Popcorn kernel;
  if (map == kEchoFieldMap) {
    if (!context.echoFieldOwned) return std::nullopt;
    kernel.type = "plain";
    const EchoBounds b = echoBounds(width, height);
    kernel.x = b.left + random_.next() * (b.right - b.left);
    kernel.y = b.top + random_.next() * (b.bottom - b.top);
    const std::vector<PopcornPoint>& resonators = context.echoResonators;
    if (!resonators.empty() && random_.next() < 0.5) {
      const size_t pick = std::min(resonators.size() - 1, static_cast<size_t>(random_.next() * resonators.size()));
      // The square root spreads the kernels evenly over the disc's area instead of crowding its
      // centre.
      const double angle = random_.next() * kTwoPi, distance = 240 * std::sqrt(random_.next());
      kernel.x = clampTo(resonators[pick].x + std::cos(angle) * distance, b.left, b.right);
      kernel.y = clampTo(resonators[pick].y + std::sin(angle) * distance, b.top, b.bottom);
    }
    kernel.pickupDelay = 0.2;
  } else {
    kernel.type = rollPopcornType(context);
    // On a large map kernels land within 800 of the player on each axis, so that they appear
    // within reach.
    if (context.playerX && context.playerY && (width > 2000 || height > 2000)) {
      kernel.x = clampTo(*context.playerX + (random_.next() - 0.5) * 1600, padding, width - padding);
      kernel.y = clampTo(*context.playerY + (random_.next() - 0.5) * 1600, padding, height - padding);
    } else {
      kernel.x = padding + random_.next() * (width - 2 * padding);
      kernel.y = padding + random_.next() * (height - 2 * padding);
    }
  }
  const PopcornKind* kind = findPopcornKind(kernel.type);
  kernel.value = kind ? kind->baseValue : 1;
  if (kernel.type == "golden")
    kernel.isCaramelizedGolden = context.gourmetGoldenPopcornUnlocked && random_.next() < 0.25;
  kernel.id = nextPopcornId++;
  // A kernel born inside the radius goes straight to the callback and never enters the bucket,
  // though its id is used up.
  if (map != kEchoFieldMap && context.immediateCollectRadius > 0 && context.pickupTargetX && context.pickupTargetY &&
      context.onImmediateCollect) {
    const double dx = kernel.x - *context.pickupTargetX, dy = kernel.y - *context.pickupTargetY;
    if (dx * dx + dy * dy <= context.immediateCollectRadius * context.immediateCollectRadius) {
      context.onImmediateCollect(kernel, map);
      return std::nullopt;
    }
  }
  insertPopcorn(kernel, map);
  return kernel;
}

// The source must not refer into the echo bucket: the first insert may move the vector, and the
// second pass reads the source again. Echo goes first, so it gets the last free place and plain
// waits.
void PopcornSystem::spawnEchoPopcorn(const Popcorn& source, double width, double height, double chance,
                                     const std::function<void(const Popcorn&)>& onEchoSpawned, bool nearResponse) {
  if (!(random_.next() < chance)) return;
  const EchoBounds b = echoBounds(width, height);
  for (const char* type : {"echo", "plain"}) {
    std::vector<Popcorn>& bucket = popcornsByMap_[kEchoFieldMap];
    if (static_cast<double>(bucket.size()) >= echoCapacity) {
      (std::string_view(type) == "echo" ? echoPending.echo : echoPending.plain) += 1;
      continue;
    }
    Popcorn kernel;
    kernel.type = type;
    kernel.value = 1;
    kernel.pickupDelay = 0.35;
    kernel.spawnedByEcho = true;
    if (nearResponse && random_.next() < 0.75) {
      // A ring from 90 to 180 around the source, even by area.
      const double angle = random_.next() * kTwoPi, distance = std::sqrt(8100 + 24300 * random_.next());
      kernel.x = clampTo(source.x + std::cos(angle) * distance, b.left, b.right);
      kernel.y = clampTo(source.y + std::sin(angle) * distance, b.top, b.bottom);
    } else {
      kernel.x = b.left + random_.next() * (b.right - b.left);
      kernel.y = b.top + random_.next() * (b.bottom - b.top);
    }
    kernel.id = nextPopcornId++;
    insertPopcorn(kernel, kEchoFieldMap);
    if (kernel.type == "echo" && onEchoSpawned) onEchoSpawned(kernel);
  }
}

std::optional<Popcorn> PopcornSystem::collectPopcorn(int id, double mapId) {
  const int map = mapKey(mapId);
  Index& index = indexFor(map);
  auto it = index.positions.find(id);
  if (it == index.positions.end()) return std::nullopt;
  std::vector<Popcorn>& bucket = popcornsByMap_[map];
  if (bucket[it->second].pickupDelay > 0) return std::nullopt;
  Popcorn kernel = bucket[it->second];
  // The index entry behind `it` is erased in this call; its position was passed by value, and the
  // kernel was copied before.
  removeAt(bucket, it->second, map);
  return kernel;
}

std::vector<Popcorn> PopcornSystem::getPopcornsInRadius(double x, double y, double radius, double mapId) {
  std::vector<Popcorn> found;
  for (const Popcorn& p : getBucket(mapId)) {
    const double dx = p.x - x, dy = p.y - y;
    if (p.pickupDelay <= 0 && dx * dx + dy * dy <= radius * radius) found.push_back(p);
  }
  return found;
}

bool PopcornSystem::updatePlayerPickup(const PlayerPickupRequest& r) {
  const int map = mapKey(r.mapId);
  std::vector<Popcorn>& bucket = popcornsByMap_[map];
  const double collect = r.profile.collectRadius;
  bool any = false;
  // Walks backwards because removeAt fills the gap with the last kernel, which this loop has
  // already handled.
  for (size_t i = bucket.size(); i-- > 0;) {
    // The callback may have shrunk the bucket meanwhile.
    if (i >= bucket.size()) continue;
    Popcorn& p = bucket[i];
    if (p.pickupDelay > 0) continue;
    double dx = r.playerX - p.x, dy = r.playerY - p.y;
    const double d2 = dx * dx + dy * dy;
    bool take = d2 <= collect * collect;
    if (!take) {
      double magnet = r.profile.magnetRadius, pull = r.profile.magnetSpeed * r.dt;
      if (r.echoMagnet && map == kEchoFieldMap && p.type == "echo") {
        magnet = std::max(magnet, 180.0);
        pull = std::max(pull, 180 * r.dt);
      }
      if (pull > 0 && d2 <= magnet * magnet) {
        const double d = std::sqrt(d2);
        // Stops at the collect edge: with collect 54 and pull 23, a kernel at 70 moves 16 and is
        // taken, one at 80 moves to 57 and stays. The small tolerance below absorbs rounding.
        const double step = std::min(pull, std::max(0.0, d - collect));
        if (step > 0 && d > 0.0001) {
          p.x += dx / d * step;
          p.y += dy / d * step;
          take = d - step <= collect + 0.001;
        }
      }
    }
    if (take) {
      Popcorn kernel = p;
      removeAt(bucket, i, map);
      any = true;
      if (r.onCollect) r.onCollect(kernel);
    }
  }
  return any;
}

void PopcornSystem::update(double dt, double width, double height, const PopcornSpawnContext& context,
                           double maxPopcorn, double spawnInterval, double mapId) {
  const int map = mapKey(mapId);
  std::vector<Popcorn>* bucket = &popcornsByMap_[map];
  const bool echo = map == kEchoFieldMap;
  if (echo && !context.echoFieldOwned) {
    clear(map);
    return;
  }
  if (echo) {
    echoCapacity = clampTo(maxPopcorn, 2, 40);
    const EchoBounds b = echoBounds(width, height);
    while (static_cast<double>(bucket->size()) < echoCapacity && (echoPending.echo > 0 || echoPending.plain > 0)) {
      Popcorn kernel;
      kernel.type = echoPending.echo > 0 ? "echo" : "plain";
      (echoPending.echo > 0 ? echoPending.echo : echoPending.plain) -= 1;
      kernel.value = 1;
      kernel.spawnedByEcho = true;
      kernel.pickupDelay = 0.35;
      kernel.x = b.left + random_.next() * (b.right - b.left);
      kernel.y = b.top + random_.next() * (b.bottom - b.top);
      kernel.id = nextPopcornId++;
      insertPopcorn(std::move(kernel), map);
      bucket = &popcornsByMap_[map];
    }
    // Delays run down only here, on the echo field; a kernel placed just above already loses this
    // dt.
    for (Popcorn& p : *bucket) p.pickupDelay = std::max(0.0, p.pickupDelay - dt);
  }
  // While echo kernels still wait for room, normal spawning and its timer pause.
  const bool pending = echo && (echoPending.echo > 0 || echoPending.plain > 0);
  const double cap = std::isfinite(maxPopcorn) ? maxPopcorn : 0;
  if (static_cast<double>(bucket->size()) < cap && !pending) {
    double& timer = spawnTimerByMap_[map];
    timer += dt;
    const double interval = std::max(0.0001, std::isfinite(spawnInterval) ? spawnInterval : 0.0001);
    double free = cap - static_cast<double>(bucket->size());
    // With cap 10, 8 kernels, timer 9 and interval 2.6, two spawn and 3.8 stays on the timer. A
    // kernel collected at once also uses up a free place, which bounds the loop. The callback must
    // not clear this map, as timer refers to its entry.
    while (timer >= interval && free > 0) {
      timer -= interval;
      spawnPopcorn(width, height, context, kPadding, map);
      free -= 1;
    }
    bucket = &popcornsByMap_[map];
  }
  if (context.gravityField && context.playerX && context.playerY) {
    // A pickup radius of 70 reaches 77. This only moves kernels, and the limit of 10 keeps the
    // division away from zero.
    const double reach = 1.1 * context.pickupRadius;
    for (Popcorn& p : *bucket) {
      const double dx = *context.playerX - p.x, dy = *context.playerY - p.y;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < reach && d > 10) {
        p.x += dx / d * 50 * dt;
        p.y += dy / d * 50 * dt;
      }
    }
  }
}

// The id counter runs on, so an old id can't match a new kernel.
void PopcornSystem::clear() {
  popcornsByMap_.clear();
  spawnTimerByMap_.clear();
  indices_.clear();
  echoPending = {};
}

void PopcornSystem::clear(double mapId) {
  const int map = mapKey(mapId);
  popcornsByMap_[map].clear();
  indices_[map].positions.clear();
  spawnTimerByMap_.erase(map);
  if (map == kEchoFieldMap) echoPending = {};
}

size_t PopcornSystem::count() const {
  size_t n = 0;
  for (const auto& [map, bucket] : popcornsByMap_) n += bucket.size();
  return n;
}

double PopcornSystem::spawnTimer(double mapId) const {
  auto it = spawnTimerByMap_.find(mapKey(mapId));
  return it == spawnTimerByMap_.end() ? 0 : it->second;
}

}  // namespace qwib
