#include <gtest/gtest.h>

#include <optional>

#include "game/core/game.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/parrot_totem.h"
#include "game/world/map_registry.h"
#include "game/world/travel.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

constexpr double kTotemGameNow = 1700000000000;

// A game whose parrot has three Reqwibs, on floor 1 with the bird beside the totem's spot.
struct TotemGamePage : SavedGameRig {
  TotemGamePage()
      : SavedGameRig(Json::parse(R"({"evolutionCount": 5, "parrot": {"unlocked": true, "reqwibCount": 3},
          "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 4}})"),
                     Start{.wallClockMs = kTotemGameNow, .randomSeed = 5}) {}

  Game& g() { return *game; }
  ExpeditionManager& manager() { return game->expeditionManager(); }
  TotemRuntime& runtime() { return *game->parrotTotemRuntime(); }
  void step(double ms) {
    for (double t = 0; t < ms; t += 100) game->advanceTime(100);
  }
  // The first clear spot of the map on a coarse grid.
  std::optional<Vec2> clearSpot(int mapId) {
    for (double y = 200; y < 3800; y += 40)
      for (double x = 200; x < 3800; x += 40)
        if (runtime().canPlace(mapId, x, y)) return Vec2{x, y};
    return std::nullopt;
  }
};

TEST(ParrotTotemGame, TheTotemFightsOnWhileTheBirdIsInTheHubAndFastTravelLeadsBack) {
  TotemGamePage page;
  Game& g = page.g();
  ExpeditionStartOptions options;
  options.floor = 1;
  ASSERT_TRUE(page.manager().startRun(options));
  const int floorMap = ExpeditionManager::getRunMapForFloor(1, false);
  page.slide();
  ASSERT_EQ(g.currentMap, floorMap);
  page.step(300);
  const std::optional<Vec2> spot = page.clearSpot(floorMap);
  ASSERT_TRUE(spot);
  ASSERT_TRUE(page.runtime().place(floorMap, spot->x, spot->y));
  page.step(300);
  EXPECT_TRUE(page.page.dom.exists("parrot-totem-abilities"));

  // The bird walks to the hub: the run goes on there, guarded and counted.
  page.manager().returnToHub();
  page.slide();
  ASSERT_EQ(g.currentMap, ExpeditionManager::HUB_MAP_ID);
  page.step(3000);
  ASSERT_TRUE(page.manager().isInRun());
  EXPECT_TRUE(page.runtime().isBackground());
  EXPECT_GT(page.runtime().totem().stats().seconds, 2.5);
  EXPECT_EQ(g.parrotCamAvailable(), std::optional<bool>(true));

  // The floor wheel refuses another floor while the totem guards floor 1.
  EXPECT_EQ(g.expeditionFloorWheelFacts().totemFloor, 1);

  // Fast travel lists the totem first and goes back to it.
  TravelFacts facts;
  facts.currentMap = g.currentMap;
  facts.parrotTotemMap = g.parrotTotemTravelMap();
  ASSERT_EQ(facts.parrotTotemMap, floorMap);
  EXPECT_EQ(fastTravelDestinations(facts).front().key, "parrotTotem");
  ASSERT_TRUE(g.returnToParrotTotem());
  page.slide();
  page.step(200);
  EXPECT_EQ(g.currentMap, floorMap);
  EXPECT_NEAR(g.state().player.x, spot->x + 40, 60);
}

TEST(ParrotTotemGame, ABrokenTotemsCooldownIsSavedAndCutToAnHourOnLoad) {
  TotemGamePage page;
  page.manager().record().parrotTotemCooldownUntil = kTotemGameNow + 1e12;  // decades ahead
  page.g().save(true);
  Json written = page.storedSave();
  EXPECT_GT(written["expedition"]["parrotTotemCooldownUntil"].get<double>(), kTotemGameNow + 3600000);

  SavedGameRig again(written, SavedGameRig::Start{.wallClockMs = kTotemGameNow + 1000});
  EXPECT_DOUBLE_EQ(again.game->expeditionManager().record().parrotTotemCooldownUntil.value_or(0),
                   kTotemGameNow + 1000 + 3600000);
  EXPECT_DOUBLE_EQ(again.game->parrotTotemRuntime()->totem().remaining(), 3600000);
}

}  // namespace
}  // namespace qwib
