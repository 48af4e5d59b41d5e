#include "game/nest/sawmill_workshop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/world/map_object_collision_resolver.h"

namespace qwib {
namespace {

bool insideCollider(const MapObjectList& colliders, Vec2 p) {
  for (size_t i = 0; i < colliders.size(); ++i) {
    const auto c = colliderOf(colliders[i], i);
    // The bird's feet box is 16 × 10.
    if (c && std::abs(p.x - c->x) < c->halfWidth + 8 && std::abs(p.y - c->y) < c->halfHeight + 5) return true;
  }
  return false;
}

TEST(SawmillWorkshop, TheStandPointAndTheWalkThereStayClearAtEveryStage) {
  for (int stage = 1; stage <= 3; ++stage) {
    const MapObjectList colliders = workshopColliders(stage);
    EXPECT_FALSE(insideCollider(colliders, WORKSHOP_STAND_POINT)) << stage;
    EXPECT_FALSE(insideCollider(colliders, {320, 389.2})) << stage;  // where the bird arrives
    // From above the bench the walk goes round it: every leg between waypoints is clear.
    for (Vec2 from : {Vec2{300, 150}, Vec2{380, 140}, Vec2{320, 400}}) {
      const std::vector<Vec2> path = workshopApproachPath(from);
      ASSERT_FALSE(path.empty());
      EXPECT_EQ(path.back().x, WORKSHOP_STAND_POINT.x);
      Vec2 at = from;
      for (const Vec2& to : path) {
        for (double t = 0; t <= 1; t += 0.05) {
          const Vec2 p{at.x + (to.x - at.x) * t, at.y + (to.y - at.y) * t};
          EXPECT_FALSE(insideCollider(colliders, p)) << stage << " from " << from.x << "," << from.y;
        }
        at = to;
      }
    }
  }
}

TEST(SawmillWorkshop, AreasOfTheRoom) {
  // The exit strip is tested on half the bird's position, its depth added.
  EXPECT_TRUE(isInWorkshopExit(320, 2 * 230 - 12.8));
  EXPECT_FALSE(isInWorkshopExit(320, 389.2));
  EXPECT_FALSE(isInWorkshopExit(200, 2 * 230 - 12.8));
  EXPECT_TRUE(isOnWorkshopCrate(504, 200));
  EXPECT_FALSE(isOnWorkshopCrate(504, 290));
  EXPECT_FALSE(isOnWorkshopCrate(560, 200));
  EXPECT_TRUE(isOverWorkshopBench(200, 140));
  EXPECT_FALSE(isOverWorkshopBench(441, 200));
  EXPECT_TRUE(isOnNestWorkshopDoor(448, 1660));
  EXPECT_FALSE(isOnNestWorkshopDoor(448, 1700));
}

}  // namespace
}  // namespace qwib
