// The sawmill in a game loaded from a save: into the workshop and to the bench, strokes over it
// cutting planks from the nest's wood, the AUTO button's workshop face, and leaving by the exit.
#include <gtest/gtest.h>

#include "game/nest/sawmill_manager.h"
#include "game/nest/sawmill_workshop.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

Json sawmillSave(double xp) {
  Json save = Json::object();
  save["evolutionCount"] = 6;
  Json nest = Json::object();
  nest["unlocked"] = true;
  nest["tier"] = 3;
  nest["resources"] = Json{{"twigs", 0}, {"wood", 50}};
  nest["riverside"] = Json{{"upgrades", Json{{"lumberyard", 1}}}};
  nest["carpentry"] = Json{{"version", 4},
                           {"production", Json{{"balanceVersion", 6}, {"workshopUnlocked", true}, {"xp", xp}}},
                           {"workbenchLevel", 1}};
  save["nest"] = nest;
  return save;
}

double planksOf(Game& game) { return game.state().nest.carpentry["production"]["stock"]["plank"].get<double>(); }

void enterWorkshop(SavedGameRig& rig) {
  Game& game = *rig.game;
  game.currentMap = map_id::kNest;
  ASSERT_TRUE(game.enterNestWorkshop());
  rig.slide();
  ASSERT_EQ(game.currentMap, map_id::kNestWorkshop);
  // The walk to the bench.
  game.advanceTime(3000);
}

TEST(GameSawmill, TheBirdWalksToTheBenchAndStrokesCutPlanks) {
  SavedGameRig rig(sawmillSave(0));
  Game& game = *rig.game;
  enterWorkshop(rig);
  EXPECT_TRUE(game.sawmillManager().runtime().active);
  EXPECT_NEAR(game.state().player.x, WORKSHOP_STAND_POINT.x, 4);
  EXPECT_NEAR(game.state().player.y, WORKSHOP_STAND_POINT.y, 4);
  EXPECT_TRUE(game.state().hasSeenCarpentryTutorial.value_or(false));

  for (double x : {250.0, 400.0, 250.0, 400.0, 250.0}) game.handleSawmillPointerMove(x, 220);
  EXPECT_EQ(planksOf(game), 2);
  EXPECT_EQ(game.state().nest.resources["wood"], 48);

  // The drawing's view: the counts, the pointer's saw over the bench, the hover tooltips.
  RenderContext c;
  game.fillWorkshopView(c);
  ASSERT_TRUE(c.workshopView);
  EXPECT_TRUE(c.workshopView->cursorShown);
  EXPECT_EQ(c.workshopView->flightAges.size(), 2u);
  EXPECT_TRUE(c.workshopView->tooltip.empty());  // wood is there: no "Missing materials"
  game.handleSawmillPointerMove(520, 160);  // the title above the crate
  game.fillWorkshopView(c);
  EXPECT_FALSE(c.workshopView->cursorShown);
  EXPECT_EQ(c.workshopView->tooltip.size(), 3u);  // title, XP and AUTO, the next milestone
  game.handleSawmillPointerMove(504, 240);  // the crate
  game.fillWorkshopView(c);
  ASSERT_EQ(c.workshopView->tooltip.size(), 1u);
  EXPECT_NE(c.workshopView->tooltip[0].find("1.0"), std::string::npos);
  // Below level 5 the AUTO button refuses and says from when.
  EXPECT_EQ(game.sawmillAutoButtonToggle(), ToggleState::Off);
  game.clickSawmillAutoButton();
  EXPECT_TRUE(game.state().nest.carpentry["production"]["autoEnabled"].get<bool>());
}

TEST(GameSawmill, AMovementKeyTakesOverTheWalkToTheBench) {
  SavedGameRig rig(sawmillSave(0));
  Game& game = *rig.game;
  game.currentMap = map_id::kNest;
  ASSERT_TRUE(game.enterNestWorkshop());
  rig.slide();
  game.advanceTime(50);
  ASSERT_TRUE(game.sawmillManager().runtime().attending);
  const Vec2 at{game.state().player.x, game.state().player.y};
  // With no input of its own the bird is walked up towards the bench.
  const std::optional<Vec2> walk = game.sawmillApproachInput(at.x, at.y, {});
  ASSERT_TRUE(walk);
  EXPECT_LT(walk->y, 0);
  EXPECT_FALSE(game.sawmillApproachInput(at.x, at.y, {1, 0}));
  EXPECT_FALSE(game.sawmillManager().runtime().attending);
  EXPECT_FALSE(game.sawmillApproachInput(at.x, at.y, {}));
}

TEST(GameSawmill, AutoRunsInTheRoomAndStopsOutsideIt) {
  SavedGameRig rig(sawmillSave(770));
  Game& game = *rig.game;
  enterWorkshop(rig);
  EXPECT_EQ(game.sawmillAutoButtonToggle(), ToggleState::On);
  const double before = planksOf(game);
  game.advanceTime(5000);
  EXPECT_GE(planksOf(game), before + 4);
  ASSERT_TRUE(game.leaveNestWorkshop());
  rig.slide();
  EXPECT_EQ(game.currentMap, map_id::kNest);
  EXPECT_FALSE(game.sawmillManager().runtime().active);
  const double outside = planksOf(game);
  game.advanceTime(5000);
  EXPECT_EQ(planksOf(game), outside);
}

TEST(GameSawmill, TheExitStripLeavesAndALockedWorkshopStaysShut) {
  SavedGameRig rig(sawmillSave(0));
  Game& game = *rig.game;
  enterWorkshop(rig);
  game.state().player.x = 320;
  game.state().player.y = 455;
  game.advanceTime(100);
  EXPECT_TRUE(game.isTransitioning);
  rig.slide();
  EXPECT_EQ(game.currentMap, map_id::kNest);

  Json locked = sawmillSave(0);
  locked["nest"]["carpentry"]["production"]["workshopUnlocked"] = false;
  SavedGameRig shut(locked);
  shut.game->currentMap = map_id::kNest;
  EXPECT_FALSE(shut.game->enterNestWorkshop());
  EXPECT_TRUE(shut.game->handleSawmillPointerDown(448, 1660));  // the door answers with its hint
  EXPECT_FALSE(shut.game->isTransitioning);
}

}  // namespace
}  // namespace qwib
