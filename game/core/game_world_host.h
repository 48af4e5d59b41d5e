#pragma once
// What the map object views read of the game: the state their rules depend on
// and the actors the collision step moves (the bird; enemies and the nest's
// scenes join with their features). The lists come from the world's store.
#include "game/world/map_object_views.h"

namespace qwib {

class Game;

class GameWorldHost final : public MapViewHost, public MapCollisionActors {
 public:
  explicit GameWorldHost(Game& game) : game_(game) {}

  // MapViewHost
  MapViewState mapViewState() const override;
  MapObjectListPtr carpentryCollisionObjects() const override;
  // The sawmill's walls (the views add them while the lumberyard is owned).
  MapObjectList lumberyardCollisionBoxes() const override;

  // MapCollisionActors
  CollisionEntity player() const override;
  void setPlayer(const CollisionEntity& player) override;
  bool expeditionCollisionActive() const override { return false; }
  std::optional<Vec2> livingParrot() const override { return std::nullopt; }
  size_t enemyCount() const override { return 0; }
  CollisionEnemy enemy(size_t) const override { return {}; }
  void setEnemyPosition(size_t, const CollisionEntity&) override {}
  void setEnemyIdle(size_t, double) override {}
  double random() override;

 private:
  Game& game_;
};

}  // namespace qwib
