/*
 * Runs the whole game without a screen, from a save made in code, and checks how the parrot totem
 * works together with runs, the clock, fast travel, the page's buttons and saving. The fixture
 * plants a totem on floor 1 and sends the bird to the hub; the tests then advance game time and
 * read the totem's runtime and the manager's active run. Map changes need slide() before the new
 * map is checked, and combat or a restart needs step(). The last test builds a second game from
 * the first one's save.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <optional>

#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/parrot_totem.h"
#include "game/world/map_registry.h"
#include "game/world/travel.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// The starting wall clock in milliseconds, fixed so that cooldown ends can be compared as exact
// numbers.
constexpr double kTotemGameNow = 1700000000000;

// A game whose parrot has three Reqwibs (strong, or fresh and weak), started on floor 1.
struct TotemGamePage : SavedGameRig {
  // The skills text brings its own leading comma, so the parrot object is valid JSON with it or
  // without it. The seed is fixed, so fights do not differ from one run of the tests to the next.
  explicit TotemGamePage(bool strong = true)
      : SavedGameRig(Json::parse(std::string(R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "parrot": {"unlocked": true, "reqwibCount": 3)") +
                                 (strong ? R"(, "skills": {"hp": 3000, "lifeRegen": 500, "damage": 3000})" : "") +
                                 R"(}, "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 4}})"),
                     Start{.wallClockMs = kTotemGameNow, .randomSeed = 5}) {}

  Game& g() { return *game; }
  ExpeditionManager& manager() { return game->expeditionManager(); }
  TotemRuntime& runtime() { return *game->parrotTotemRuntime(); }
  // Time moves in whole 100 ms frames, so a length between two frames is rounded up: step(250)
  // advances 300 ms.
  void step(double ms) {
    for (double t = 0; t < ms; t += 100) game->advanceTime(100);
  }
  // The clear spot nearest to the middle of floor 1's fighting ground.
  std::optional<Vec2> clearSpot(int mapId) {
    // Searches in rings 40 px apart, with 21 directions on each, and takes the first spot that the
    // game's own placement rule accepts. The result is the nearest one only to within the ring
    // spacing, and it is empty when no ring below 1500 px has a free spot.
    for (double r = 0; r < 1500; r += 40)
      for (double a = 0; a < 6.28; a += 0.3) {
        const Vec2 at{1000 + r * std::cos(a), 1500 + r * std::sin(a)};
        if (runtime().canPlace(mapId, at.x, at.y)) return at;
      }
    return std::nullopt;
  }
  // Floor 1 with the totem planted, then the bird in the hub.
  Vec2 guardFloorOneFromTheHub() {
    // This helper returns a value, so it cannot use the ASSERT macros, which need a void function.
    // It reports with EXPECT and goes on.
    ExpeditionStartOptions options;
    options.floor = 1;
    EXPECT_TRUE(manager().startRun(options));
    slide();
    EXPECT_EQ(game->currentMap, kFloorOne);
    step(300);
    const std::optional<Vec2> spot = clearSpot(kFloorOne);
    EXPECT_TRUE(spot);
    // The first test of spot keeps an empty result from being dereferenced, as the EXPECT above
    // does not stop the function.
    EXPECT_TRUE(spot && runtime().place(kFloorOne, spot->x, spot->y));
    step(300);
    EXPECT_TRUE(page.dom.exists("parrot-totem-abilities"));
    manager().returnToHub();
    slide();
    EXPECT_EQ(game->currentMap, ExpeditionManager::HUB_MAP_ID);
    return spot.value_or(Vec2{});
  }
  // The id of the map on which floor 1 is played, not the floor's number.
  static constexpr int kFloorOne = 6;
};

TEST(ParrotTotemGame, TheTotemFightsOnWhileTheBirdIsInTheHubAndFastTravelLeadsBack) {
  TotemGamePage page;
  Game& g = page.g();
  const Vec2 spot = page.guardFloorOneFromTheHub();
  const auto points = [&] { return readAmount(g.state().parrot.skillPoints).toNumber(); };
  const double before = points();

  // A minute in the hub: the run goes on there, its kills pay and the totem counts them.
  page.step(60000);
  // Has to stop the test on failure, because the active run is dereferenced below.
  ASSERT_TRUE(page.manager().isInRun());
  EXPECT_TRUE(page.runtime().isBackground());
  const ParrotTotemStats& stats = page.runtime().totem().stats();
  // The totem also counts its time while the bird is still on the floor, so a little more than 60
  // seconds is expected here.
  EXPECT_NEAR(stats.seconds, 60, 1);
  EXPECT_GT(stats.kills, 0);
  // Compares the totem's tally with the run's own, so a kill missed or counted twice would show.
  EXPECT_DOUBLE_EQ(stats.kills, page.manager().getActiveRun()->enemiesDefeated);
  EXPECT_GT(stats.skillPoints, 0);
  EXPECT_GT(points(), before);
  EXPECT_EQ(g.parrotCamAvailable(), std::optional<bool>(true));

  // The wheel knows the guarded floor; fast travel lists the totem first and goes back to it.
  EXPECT_EQ(g.expeditionFloorWheelFacts().totemFloor, 1);
  TravelFacts facts;
  facts.currentMap = g.currentMap;
  facts.parrotTotemMap = g.parrotTotemTravelMap();
  ASSERT_EQ(facts.parrotTotemMap, TotemGamePage::kFloorOne);
  EXPECT_EQ(fastTravelDestinations(facts).front().key, "parrotTotem");
  ASSERT_TRUE(g.returnToParrotTotem());
  page.slide();
  page.step(200);
  EXPECT_EQ(g.currentMap, TotemGamePage::kFloorOne);
  // The bird arrives about 40 px to the right of the totem; the tolerance accepts x from 20 px
  // left of it to 100 px right.
  EXPECT_NEAR(g.state().player.x, spot.x + 40, 60);
  EXPECT_FALSE(page.runtime().isBackground());
}

TEST(ParrotTotemGame, AParrotFallingInTheBackgroundEndsTheRunQuietlyAndItRestartsAnHourLater) {
  // Without the skills the parrot is weak enough to fall while the bird is away.
  TotemGamePage page(false);
  Game& g = page.g();
  const Vec2 spot = page.guardFloorOneFromTheHub();
  // At most 1200 frames, two minutes of game time. Leaving the loop as soon as the run ends keeps
  // the clock close to the moment the totem broke.
  for (int i = 0; i < 1200 && page.manager().isInRun(); ++i) g.advanceTime(100);
  ASSERT_FALSE(page.manager().isInRun());
  EXPECT_EQ(g.currentMap, ExpeditionManager::HUB_MAP_ID);  // no map change
  ASSERT_TRUE(page.runtime().totem().position());
  const double until = page.manager().record().parrotTotemCooldownUntil.value_or(0);
  // The hour counts from the break, and the clock has moved on since then while the death played,
  // hence the wide tolerance.
  EXPECT_NEAR(until - page.page.timers.wallClockMs(), 3600000, 120000);
  EXPECT_DOUBLE_EQ((*g.state().expedition)["parrotTotemCooldownUntil"].get<double>(), until);

  // Jumps to one millisecond past the cooldown instead of playing an hour of frames; the steps
  // after it let the game notice and restart the run.
  page.page.timers.setWallClock(until + 1);
  page.step(200);
  ASSERT_TRUE(page.manager().isInRun());
  EXPECT_EQ(page.manager().getActiveRun()->currentFloor, 1);
  EXPECT_EQ(g.currentMap, ExpeditionManager::HUB_MAP_ID);
  EXPECT_TRUE(page.runtime().totem().isActive());
  EXPECT_DOUBLE_EQ(page.runtime().totem().brokenAt(), 0);
  const RunParrot* parrot = g.expeditionCombat()->runParrot();
  ASSERT_TRUE(parrot);
  EXPECT_LT(std::hypot(parrot->x - spot.x, parrot->y - spot.y), 100);  // it starts at the totem
}

TEST(ParrotTotemGame, TheDeployButtonPlacesTheTotemAndItsMenuRepositionsOrCollectsIt) {
  TotemGamePage page;
  Game& g = page.g();
  ExpeditionStartOptions options;
  options.floor = 1;
  ASSERT_TRUE(page.manager().startRun(options));
  page.slide();
  page.step(300);
  const std::optional<Vec2> spot = page.clearSpot(TotemGamePage::kFloorOne);
  ASSERT_TRUE(spot);

  // Placing: Escape and a secondary click cancel, a press on refused ground changes nothing.
  ASSERT_TRUE(page.page.dom.exists("parrot-totem-deploy-btn"));
  page.page.dom.click("parrot-totem-deploy-btn");
  EXPECT_TRUE(page.page.dom.exists("parrot-totem-placement"));
  page.key("Escape", "Escape");
  // False means that the press was not taken for placing, so Escape has really left that mode.
  EXPECT_FALSE(g.handleParrotTotemPointerDown(spot->x, spot->y));
  EXPECT_FALSE(page.runtime().totem().position());
  page.page.dom.click("parrot-totem-deploy-btn");
  DomEvent context;
  context.type = "contextmenu";
  page.page.dom.userEvent("game-canvas", context);
  EXPECT_FALSE(g.handleParrotTotemPointerDown(spot->x, spot->y));
  EXPECT_FALSE(page.runtime().totem().position());

  page.page.dom.click("parrot-totem-deploy-btn");
  // The press is consumed but plants nothing, and placing stays on: the next press succeeds
  // without another click on the deploy button.
  EXPECT_TRUE(g.handleParrotTotemPointerDown(20, spot->y));  // too near the left bound: taken, refused
  EXPECT_FALSE(page.runtime().totem().position());
  EXPECT_TRUE(g.handleParrotTotemPointerDown(spot->x, spot->y));
  ASSERT_TRUE(page.runtime().totem().position());
  EXPECT_EQ(page.runtime().getRunMapId(), TotemGamePage::kFloorOne);

  // A press on the totem opens its menu; COLLECT with the bird beside it keeps the run.
  EXPECT_TRUE(g.handleParrotTotemPointerDown(spot->x + 10, spot->y - 40));
  ASSERT_TRUE(page.page.dom.exists("parrot-totem-collect-btn"));
  page.page.dom.click("parrot-totem-collect-btn");
  EXPECT_FALSE(page.runtime().totem().position());
  EXPECT_TRUE(page.manager().isInRun());
}

TEST(ParrotTotemGame, ABrokenTotemsCooldownIsSavedAndCutToAnHourOnLoad) {
  TotemGamePage page;
  // Written straight into the record. The save keeps the value as it is, and the cut to an hour
  // happens only on loading.
  page.manager().record().parrotTotemCooldownUntil = kTotemGameNow + 1e12;  // decades ahead
  page.g().save(true);
  Json written = page.storedSave();
  EXPECT_GT(written["expedition"]["parrotTotemCooldownUntil"].get<double>(), kTotemGameNow + 3600000);

  // The second game starts one second later, so the expected end is an hour from the loading time,
  // not from the time of the save.
  SavedGameRig again(written, SavedGameRig::Start{.wallClockMs = kTotemGameNow + 1000});
  EXPECT_DOUBLE_EQ(again.game->expeditionManager().record().parrotTotemCooldownUntil.value_or(0),
                   kTotemGameNow + 1000 + 3600000);
  EXPECT_DOUBLE_EQ(again.game->parrotTotemRuntime()->totem().remaining(), 3600000);
}

}  // namespace
}  // namespace qwib
