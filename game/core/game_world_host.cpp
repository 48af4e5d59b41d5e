/*
 * Adapts the game to what the map views and the collision step ask for, holding a reference to the
 * game and no state of its own. Reads are copied out afresh at each call, and setPlayer writes the
 * moved bird back.
 */
#include "game/core/game_world_host.h"

#include "game/core/game.h"
#include "game/fishing/aquarium_manager.h"

namespace qwib {

MapObjectListPtr GameWorldHost::carpentryCollisionObjects() const { return game_.carpentryCollisionObjects(); }

MapViewState GameWorldHost::mapViewState() const {
  const GameState& s = game_.state();
  MapViewState v;
  v.currentMapId = game_.currentMap;
  v.evolutionCount = s.evolutionCount;
  v.nestTier = s.nest.tier;
  v.wateringWell = s.nest.cultivation.specialUpgrades.wateringWell;
  // The breeding record is JSON, so a missing or non-boolean "unlocked" counts as locked.
  auto breeding = s.nest.fishBreeding.find("unlocked");
  v.fishBreeding = breeding != s.nest.fishBreeding.end() && breeding->is_boolean() && breeding->get<bool>();
  v.aquariumUnlocked = game_.isAquariumUnlocked();
  v.fishMarketUnlocked = game_.aquariumManager().isMilestoneReached("fish_market");
  v.sunflowerTreeView = s.sunflowerTreeView;
  v.floorOneMineEntranceOpened = s.floorOneMineEntranceOpened;
  v.lumberyardLevel = s.nest.riverside.upgrades.lumberyard;
  return v;
}

CollisionEntity GameWorldHost::player() const {
  return {game_.state().player.x, game_.state().player.y, game_.motion.velocityX, game_.motion.velocityY};
}

void GameWorldHost::setPlayer(const CollisionEntity& player) {
  game_.state().player.x = player.x;
  game_.state().player.y = player.y;
  // A velocity the collision step left unset keeps its present value.
  if (player.vx) game_.motion.velocityX = *player.vx;
  if (player.vy) game_.motion.velocityY = *player.vy;
}

double GameWorldHost::random() { return game_.random().next(); }

}  // namespace qwib
