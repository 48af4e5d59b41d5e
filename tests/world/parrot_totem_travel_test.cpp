/*
 * Checks where the parrot totem stands in the fast-travel list: not in front while no totem map is
 * set, first when the bird is on another map, and left out when the bird is already on the totem's
 * map.
 */
#include <gtest/gtest.h>

#include "game/world/map_registry.h"
#include "game/world/travel.h"

namespace qwib {
namespace {

TEST(ParrotTotemTravel, AnActiveTotemIsTheFirstDestinationExceptFromItsOwnMap) {
  TravelFacts f;
  f.currentMap = map_id::kExpeditionHub;
  f.expeditionUnlocked = true;
  EXPECT_NE(fastTravelDestinations(f).front().key, "parrotTotem");

  f.parrotTotemMap = map_id::kFloor1;
  const auto open = fastTravelDestinations(f);
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open.front().key, "parrotTotem");
  EXPECT_EQ(open.front().mapId, map_id::kFloor1);
  EXPECT_EQ(open.front().labelKey, "parrotTotem.return");
  EXPECT_EQ(open.front().accent, "#9fe5b4");

  f.currentMap = map_id::kFloor1;
  for (const auto& d : fastTravelDestinations(f)) EXPECT_NE(d.key, "parrotTotem");
}

}  // namespace
}  // namespace qwib
