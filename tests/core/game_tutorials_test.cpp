// The intro in a game loaded from a save: a new game plays it after init, screen by
// screen, and marks it done for the state and the save slot; saves with progress never
// show it; the load repairs the tutorial flags.
#include <gtest/gtest.h>

#include <string>

#include "game/tutorial/tutorial_manager.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/shop_panel_frame.h"
#include "game/base/js_text.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_text.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/expedition_run.h"
#include "game/i18n/localization.h"
#include "game/parrot/sacrifice_milestones.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// Gives an empty text when no box is up, so a title check on a closed tutorial fails as a plain
// mismatch instead of reading through a null pointer.
std::string boxTitle(SavedGameRig& rig) {
  auto* title = rig.page.dom.find("tutorial-title");
  return title ? title->textContent() : "";
}
// Needs an open box: the result of find is used unchecked, so call it once the title has shown
// that a box is there.
std::string boxBody(SavedGameRig& rig) { return rig.page.dom.find("tutorial-body")->textContent(); }
// Looks at the inline display value alone; anything other than "none", an empty value included,
// counts as shown.
bool nextShown(SavedGameRig& rig) { return rig.page.dom.inlineStyle("tutorial-next-btn", "display") != "none"; }
// Returns nullopt for a missing key, which keeps "never written" apart from a stored empty text.
std::optional<std::string> localItem(SavedGameRig& rig, const std::string& key) {
  auto& items = rig.page.storage.area(StorageArea::Local).items;
  auto it = items.find(key);
  return it == items.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// One game is walked through the screens in order, WELCOME!, CONTROLS, TASK, YUM!, SHOP, REQWIB
// and READY!, so each block relies on the screen the block before it reached.
TEST(GameTutorials, ANewGamePlaysTheIntroToItsLastScreenAndAReloadShowsNone) {
  SavedGameRig rig(Json::object());
  Game& game = *rig.game;
  ASSERT_TRUE(game.isTutorialActive());
  EXPECT_EQ(boxTitle(rig), "WELCOME!");
  EXPECT_TRUE(nextShown(rig));
  EXPECT_EQ(game.state().hasCompletedIntroTutorial, std::optional<bool>(false));

  rig.page.dom.click("tutorial-next-btn");
  EXPECT_EQ(boxTitle(rig), "CONTROLS");
  EXPECT_NE(boxBody(rig).find("Q - OBJECTIVES"), std::string::npos);
  // Holding C moves on to the task, which has no button and waits for a kernel.
  rig.key("KeyC", "c");
  // The held key is followed by 50 ms of game time before the title is read, so the game has had
  // an update in which to notice it.
  game.advanceTime(50);
  EXPECT_EQ(boxTitle(rig), "TASK");
  EXPECT_FALSE(nextShown(rig));
  // A click sent to the hidden button must not get past the task; the title has to stay the same.
  rig.page.dom.click("tutorial-next-btn");
  EXPECT_EQ(boxTitle(rig), "TASK");
  // The kernel is written straight into the state, so it is the popcorn count that ends the task,
  // with no pick-up needed.
  game.state().resources.popcorn = 1;
  game.advanceTime(50);
  EXPECT_EQ(boxTitle(rig), "YUM!");

  rig.page.dom.click("tutorial-next-btn");
  EXPECT_EQ(boxTitle(rig), "SHOP");
  // Nothing in the test opened the shop: entering this screen did, on the tab that holds the
  // highlighted upgrade.
  EXPECT_EQ(game.hud().shop().openShopTab(), "P");
  EXPECT_EQ(game.tutorialHighlightedUpgradeId(), "p_value");
  EXPECT_TRUE(rig.page.dom.hasClass("upgrade-node-p_value", "tutorial-highlight"));

  rig.page.dom.click("tutorial-next-btn");
  EXPECT_EQ(boxTitle(rig), "REQWIB");
  EXPECT_EQ(game.hud().shop().openShopTab(), "PR");
  // The upgrade mark from the SHOP screen must be gone once the tab has changed, or two things
  // would be pointed at together.
  EXPECT_EQ(game.tutorialHighlightedUpgradeId(), "");
  EXPECT_NE(boxBody(rig).find("Golden Feathers"), std::string::npos);
  // The panel comes with the tab's slide and every refresh of the tree: it stays marked.
  rig.page.timers.advance(400);
  game.updateUpgradeTree(true);
  rig.page.timers.advance(100);
  EXPECT_TRUE(rig.page.dom.hasClass("reqwib-panel", "tutorial-highlight-prestige"));
  // One screen before the end the intro is still not done. The flag is optional, so value_or reads
  // an unset one as false too.
  EXPECT_FALSE(game.state().hasCompletedIntroTutorial.value_or(false));

  rig.page.dom.click("tutorial-next-btn");
  EXPECT_EQ(boxTitle(rig), "READY!");
  EXPECT_EQ(rig.page.dom.find("tutorial-next-btn")->textContent(), "LET'S GO!");
  EXPECT_EQ(game.hud().shop().openShopTab(), "P");
  // The last screen already counts: state, slot flag and a save.
  EXPECT_TRUE(game.state().hasCompletedIntroTutorial.value_or(false));
  EXPECT_EQ(localItem(rig, "qwib_seen_tutorial"), std::optional<std::string>("true"));

  rig.page.dom.click("tutorial-next-btn");
  EXPECT_FALSE(game.isTutorialActive());
  EXPECT_FALSE(rig.page.dom.exists("tutorial-overlay"));
  // Taken after the box has closed and then used as the input of the second game, so the reload
  // runs on what this game really saved.
  const Json stored = rig.storedSave();
  EXPECT_EQ(stored["hasCompletedIntroTutorial"], true);

  SavedGameRig::Start again;
  again.localItems = {{"qwib_seen_tutorial", "true"}};
  SavedGameRig reloaded(stored, again);
  EXPECT_FALSE(reloaded.game->isTutorialActive());
  EXPECT_FALSE(reloaded.page.dom.exists("tutorial-overlay"));
}

// The cases pin an order of precedence. A slot flag of exactly "true" wins, then a boolean in the
// save, and progress is weighed only when neither is there. For play time, 540 still shows the
// intro and 600 does not, so the limit lies above 540 and no higher than 600.
TEST(GameTutorials, TheIntroShowsOnlyForASaveWithoutProgressOrCompletion) {
  struct Case {
    const char* name;
    Json save;
    std::vector<std::pair<std::string, std::string>> localItems;
    bool shows;
  } cases[] = {
      {"new game", Json::object(), {}, true},
      {"popcorn collected", Json{{"totalPopcornCollected", 3}}, {}, false},
      {"an evolution", Json{{"evolutionCount", 1}}, {}, false},
      {"an upgrade bought", Json{{"upgrades", Json{{"p_value", 2}}}}, {}, false},
      {"ten minutes played", Json{{"playTime", 600}}, {}, false},
      {"nine minutes played", Json{{"playTime", 540}}, {}, true},
      {"explicit false beats progress", Json{{"hasCompletedIntroTutorial", false}, {"totalPopcornCollected", 3}}, {}, true},
      {"the slot flag beats explicit false", Json{{"hasCompletedIntroTutorial", false}}, {{"qwib_seen_tutorial", "true"}},
       false},
      {"a slot flag of \"yes\" is not set", Json::object(), {{"qwib_seen_tutorial", "yes"}}, true},
      {"a flag of the wrong type reads as unset", Json{{"hasCompletedIntroTutorial", "yes"}}, {}, true},
      {"completed", Json{{"hasCompletedIntroTutorial", true}}, {}, false},
  };
  // Each case builds its own rig, so a slot flag written while loading one save cannot decide the
  // next.
  for (const Case& c : cases) {
    SavedGameRig::Start start;
    start.localItems = c.localItems;
    SavedGameRig rig(c.save, start);
    EXPECT_EQ(rig.game->isTutorialActive(), c.shows) << c.name;
    // A derived completion is kept for the slot as well.
    if (!c.shows) EXPECT_EQ(localItem(rig, "qwib_seen_tutorial"), std::optional<std::string>("true")) << c.name;
  }
}

TEST(GameTutorials, APlayerHoldingPopcornSkipsTheTaskAndTheCloseButtonEndsTheIntro) {
  // The explicit false keeps the intro on, as in the table above, so the five kernels cannot be
  // taken for progress that hides it.
  SavedGameRig rig(Json{{"hasCompletedIntroTutorial", false}, {"resources", Json{{"popcorn", 5}}}});
  ASSERT_EQ(boxTitle(rig), "WELCOME!");
  rig.page.dom.click("tutorial-next-btn");
  // This click leaves CONTROLS. With popcorn already held the task is passed over at once: YUM! is
  // expected without any game time in between.
  rig.page.dom.click("tutorial-next-btn");
  EXPECT_EQ(boxTitle(rig), "YUM!");
  rig.page.dom.click("tutorial-next-btn");
  EXPECT_EQ(rig.game->tutorialHighlightedUpgradeId(), "p_value");
  // Closing at the SHOP screen, well before the last one, must leave the same marks as finishing:
  // state flag, slot flag and no highlighted upgrade.
  rig.page.dom.click("tutorial-dismiss-btn");
  EXPECT_FALSE(rig.game->isTutorialActive());
  EXPECT_EQ(rig.game->tutorialHighlightedUpgradeId(), "");
  EXPECT_TRUE(rig.game->state().hasCompletedIntroTutorial.value_or(false));
  EXPECT_EQ(localItem(rig, "qwib_seen_tutorial"), std::optional<std::string>("true"));
}

// The phone path is shorter: WELCOME! has no button and gives way to movement, and the next title
// is TASK, with no CONTROLS screen between them.
TEST(GameTutorials, OnAPhoneTheIntroKeepsTheShopShutUntilItsScreenAndMovingLeavesTheWelcome) {
  SavedGameRig rig(Json::object());
  // The rig has already started the intro in the other layout, so the media query is switched
  // first and the tutorial started again afterwards.
  rig.page.media.setMatches(PageInputListeners::kMobileLayoutQuery, true);
  rig.game->startTutorial();  // again, now in the phone layout
  FakeDom& dom = rig.page.dom;
  EXPECT_EQ(boxTitle(rig), "WELCOME!");
  EXPECT_FALSE(nextShown(rig));
  EXPECT_TRUE(dom.hasClass(Dom::kBody, "tutorial-mobile-active"));
  EXPECT_TRUE(dom.hasClass(Dom::kBody, "tutorial-shop-locked"));
  EXPECT_EQ(rig.game->hud().shop().openShopTab(), "");  // minimised
  MobileJoystick& stick = rig.game->joystick;
  // The order makes the gesture: touch 1 goes down at time 0, is still down at kHoldMs, and only
  // then moves 60 to the right, from 400 to 460. The assert after it matters because the rest of
  // the test depends on the stick steering.
  stick.press(1, MobileJoystick::PressMode::Joystick, 400, 400, 1280, 720, 0);
  stick.update(MobileJoystick::kHoldMs);
  stick.move(1, 460, 400, MobileJoystick::kHoldMs);  // held and dragged: the joystick steers
  ASSERT_TRUE(stick.isMobileMovementActive());
  rig.game->advanceTime(20);
  EXPECT_EQ(boxTitle(rig), "TASK");
  // The phone wording of the task must not mention a keyboard key.
  EXPECT_EQ(boxBody(rig).find("[TAB]"), std::string::npos);
  // The stick is let go before the kernel arrives, so the following screens are reached by popcorn
  // and clicks, not by movement still going on.
  stick.cancel();
  rig.game->state().resources.popcorn = 1;
  rig.game->advanceTime(50);
  rig.page.dom.click("tutorial-next-btn");
  EXPECT_EQ(boxTitle(rig), "SHOP");
  // The lock on the shop is lifted in the same step that opens it, and the body class for the shop
  // stage takes its place.
  EXPECT_FALSE(dom.hasClass(Dom::kBody, "tutorial-shop-locked"));
  EXPECT_TRUE(dom.hasClass(Dom::kBody, "tutorial-shop-stage"));
  EXPECT_EQ(rig.game->hud().shop().openShopTab(), "P");
  rig.page.dom.click("tutorial-dismiss-btn");
  EXPECT_FALSE(dom.hasClass(Dom::kBody, "tutorial-mobile-active"));
  EXPECT_FALSE(dom.hasClass(Dom::kBody, "tutorial-shop-stage"));
}

// Each case loads a save and looks at the state straight after construction, before any game time
// passes, so the values seen come from the load itself.
TEST(GameTutorials, TheLoadRepairsTheTutorialFlags) {
  struct Case {
    const char* name;
    Json save;
    std::vector<std::pair<std::string, std::string>> localItems;
    std::function<void(const GameState&)> check;
  } cases[] = {
      {"aquariumTutorial as an array",
       Json{{"aquariumTutorial", Json::array({true, true})}},
       {},
       [](const GameState& s) {
         // An array has no named flags to keep. Its true entries are not carried over by position;
         // all four flags come out false.
         EXPECT_EQ(s.aquariumTutorial, (Json{{"studyFishGranted", false},
                                             {"studyCompleted", false},
                                             {"shinyFishGranted", false},
                                             {"shinyCompleted", false}}));
       }},
      {"aquariumTutorial with a text flag",
       Json{{"aquariumTutorial", Json{{"studyFishGranted", true}, {"shinyCompleted", "yes"}, {"extra", 1}}}},
       {},
       [](const GameState& s) {
         // The repair works flag by flag: a real true survives, a text value becomes false even
         // when it says "yes", and an unknown key is dropped.
         EXPECT_EQ(s.aquariumTutorial["studyFishGranted"], true);
         EXPECT_EQ(s.aquariumTutorial["shinyCompleted"], false);
         EXPECT_FALSE(s.aquariumTutorial.contains("extra"));
       }},
      {"a sparrow with progress has seen its tutorial",
       Json{{"evolutionCount", 1}, {"hasSeenSparrowFishingUnlockTutorial", false}, {"sparrowPrestigeCount", 1}},
       {},
       [](const GameState& s) {
         // Here progress beats an explicit false, the reverse of the intro's rule: one sparrow
         // prestige turns the stored false into true. The case after this one has no prestige, and
         // its false stays.
         EXPECT_TRUE(s.hasSeenSparrowFishingUnlockTutorial);
         EXPECT_TRUE(s.hasSeenFishingUnlockTutorial);
       }},
      {"a fresh sparrow has not", Json{{"evolutionCount", 1}, {"hasSeenSparrowFishingUnlockTutorial", false}}, {},
       [](const GameState& s) { EXPECT_FALSE(s.hasSeenSparrowFishingUnlockTutorial); }},
      {"storage flags of \"yes\" are not set", Json::object(),
       {{"qwib_seen_fishing_bridge_tutorial_v11", "yes"}, {"qwib_seen_sparrow_fishing_unlock_tutorial_v1", "yes"}},
       [](const GameState& s) {
         EXPECT_FALSE(s.hasSeenFishingBridgeTutorial);
         EXPECT_FALSE(s.hasSeenSparrowFishingUnlockTutorial);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The save as written: keys it lacks are absent, not the defaults.
    FakePage page;
    page.serveSheets();
    // Storage is filled before the Game is built because the constructor does the loading; an item
    // added later would not be part of what is checked.
    auto& items = page.storage.area(StorageArea::Local).items;
    // The table entry is const, so the play time is added to a copy.
    Json save = c.save;
    save["playTime"] = 1;  // a save's shape: a bare record is not taken for one
    items[std::string(kSaveStorageKey)] = encodeSaveText(js::stringify(save));
    for (const auto& [key, value] : c.localItems) items[key] = value;
    GameOptions options;
    options.randomSeed = 7;
    // Declared before the game, which receives a pointer to it, and so destroyed after it.
    Profiler profiler;
    options.profiler = &profiler;
    Game game(page.browser, std::move(options));
    c.check(game.state());
  }
}

// The flag is set and saved while the first box is still open, so a player who leaves without
// closing it has already seen it.
TEST(GameTutorials, TheFishMarketTutorialCountsAsSeenFromItsFirstBox) {
  Json save{{"hasCompletedIntroTutorial", true}, {"aquarium", Json{{"unlocked", true}, {"market", Json{{"unlockedAt", 1}}}}}};
  SavedGameRig rig(save);
  Game& game = *rig.game;
  game.advanceTime(100);
  EXPECT_FALSE(game.isTutorialActive());  // not in the market
  // The map is set directly in place of a walk there; the tutorial starts from the game's own
  // update once it finds the bird in the market.
  game.currentMap = map_id::kFishMarket;
  game.advanceTime(100);
  ASSERT_EQ(boxTitle(rig), "THE FISH MARKET");
  EXPECT_TRUE(game.state().hasSeenFishMarketTutorial);
  EXPECT_EQ(rig.storedSave()["hasSeenFishMarketTutorial"], true);
  rig.page.dom.click("tutorial-dismiss-btn");
  EXPECT_FALSE(game.isTutorialActive());
  // The bird is still in the market here, so it is the seen flag that keeps the box from coming
  // back.
  game.advanceTime(500);
  EXPECT_FALSE(game.isTutorialActive());  // once
}

TEST(GameTutorials, TheDesertDialogueOnTheMeadowSendsThePlayerToTheTopArrow) {
  // The intro is marked as done so that it does not take the box before the dialogue can.
  Json save{{"hasCompletedIntroTutorial", true}, {"hasUnlockedDesertMap", true},
            {"desertMapTutorialStage", "pending_meadow_dialogue"}};
  SavedGameRig rig(save);
  Game& game = *rig.game;
  game.advanceTime(100);
  ASSERT_EQ(boxTitle(rig), "THE DESERT IS OPEN");
  // Its boxes hold the page: a walking key does not reach the bird.
  rig.key("KeyW", "w");
  EXPECT_FALSE(game.input().isKeyDown("w"));
  rig.page.dom.click("tutorial-next-btn");
  EXPECT_EQ(boxTitle(rig), "NEXT STEP");
  rig.page.dom.click("tutorial-next-btn");
  EXPECT_EQ(rig.page.dom.find("tutorial-next-btn")->textContent(), "LET'S GO!");
  // With the last box up the stage is still pending. Only leaving that box moves it on, unlike the
  // fish market flag, which is set on opening.
  EXPECT_EQ(game.state().desertMapTutorialStage, "pending_meadow_dialogue");
  rig.page.dom.click("tutorial-next-btn");
  EXPECT_FALSE(game.isTutorialActive());
  EXPECT_EQ(game.state().desertMapTutorialStage, "travel_to_desert");
  EXPECT_EQ(rig.storedSave()["desertMapTutorialStage"], "travel_to_desert");
  game.advanceTime(500);
  EXPECT_FALSE(game.isTutorialActive());
}

// The same box is reached twice, first on arrival and then by a forced replay, and both ways of
// closing it, the next button and the close button, must let the run go on.
TEST(GameTutorials, TheFirstFloorsTutorialPausesTheRunAndGivesThePauseBack) {
  Json save{{"hasCompletedIntroTutorial", true}, {"evolutionCount", 5}, {"hasMetMonsterInExpedition", true}};
  save["expedition"] = Json{{"saveVersion", 3}};
  SavedGameRig rig(save, {true, 100});
  Game& game = *rig.game;
  ASSERT_TRUE(game.expeditionManager().startRun({}));
  // The start of the run is followed by the slide and some game time before the map is read; the
  // box can only be expected once floor 1 is current.
  rig.slide();
  game.advanceTime(100);
  ASSERT_EQ(game.currentMap, map_id::kFloor1);
  ASSERT_EQ(boxTitle(rig), "THE PARROT FIGHTS");
  // The viewport layer: the box lives on the body, the run holds still.
  EXPECT_TRUE(rig.page.dom.containsElement(Dom::kBody, "tutorial-overlay"));
  EXPECT_FALSE(rig.page.dom.containsElement("game-area", "tutorial-overlay"));
  // Stops the test here if there is no run, since the lines below read isPaused through this
  // pointer.
  ASSERT_NE(game.expeditionManager().getActiveRun(), nullptr);
  EXPECT_TRUE(game.expeditionManager().getActiveRun()->isPaused);
  EXPECT_EQ(rig.page.dom.find("tutorial-next-btn")->textContent(), "LET'S GO!");
  rig.page.dom.click("tutorial-next-btn");
  EXPECT_FALSE(game.expeditionManager().getActiveRun()->isPaused);
  EXPECT_TRUE(game.state().hasSeenExpeditionFloor1Tutorial);
  EXPECT_EQ(rig.storedSave()["hasSeenExpeditionFloor1Tutorial"], true);

  // Seen: only the parrot menu's replay shows it again.
  game.advanceTime(500);
  EXPECT_FALSE(game.isTutorialActive());
  // Without the argument the seen flag refuses the start. Passing true gets past that flag but not
  // past the need for an active run, as the end of the test shows.
  EXPECT_FALSE(game.tryStartExpeditionTutorial());
  ASSERT_TRUE(game.tryStartExpeditionTutorial(true));
  EXPECT_TRUE(game.expeditionManager().getActiveRun()->isPaused);
  rig.page.dom.click("tutorial-dismiss-btn");
  EXPECT_FALSE(game.expeditionManager().getActiveRun()->isPaused);
  // Outside a run it does not start.
  game.expeditionManager().endRun();
  rig.slide();
  EXPECT_FALSE(game.tryStartExpeditionTutorial(true));
  EXPECT_FALSE(game.isTutorialActive());
}

TEST(GameTutorials, TheSacrificeRoomExplainsTheAltarHalfASecondAfterArrivalUnlessPointsWereGiven) {
  // With 0 points given the altar is explained. With 40 the tutorial is marked as seen at the same
  // moment, but no box appears.
  for (const double sacrificed : {0.0, 40.0}) {
    SCOPED_TRACE(sacrificed);
    Json save{{"hasCompletedIntroTutorial", true}, {"evolutionCount", 5}, {"hasMetMonsterInExpedition", true}};
    save["expedition"] = Json{{"saveVersion", 3}, {"sacrifice", Json{{"skillPointsSacrificed", sacrificed}}}};
    SavedGameRig rig(save, {true, 100});
    Game& game = *rig.game;
    game.currentMap = map_id::kSacrificeRoom;
    // At 400 ms the delay is still running; the 200 ms added below make 600, just past the half
    // second.
    game.advanceTime(400);
    EXPECT_FALSE(game.isTutorialActive());
    EXPECT_FALSE(game.state().hasSeenSacrificeRoomTutorial.value_or(false));
    game.advanceTime(200);
    EXPECT_TRUE(game.state().hasSeenSacrificeRoomTutorial.value_or(false));  // set as it starts, or unseen
    if (sacrificed > 0) {
      EXPECT_FALSE(game.isTutorialActive());
      // The remaining steps click through boxes that this pass never opens.
      continue;
    }
    ASSERT_EQ(boxTitle(rig), "THE SACRIFICE ALTAR");
    rig.page.dom.click("tutorial-next-btn");
    EXPECT_EQ(boxTitle(rig), "MILESTONES");
    // The expected number is built with the game's own threshold and formatting, so a change of
    // balance does not break the check.
    EXPECT_NE(boxBody(rig).find(game.formatNum(commonSacrificeMilestoneThreshold(1))), std::string::npos);
    rig.page.dom.click("tutorial-next-btn");
    EXPECT_EQ(rig.page.dom.find("tutorial-next-btn")->textContent(), "FINISH");
    rig.page.dom.click("tutorial-next-btn");
    EXPECT_FALSE(game.isTutorialActive());
    // Leaves and comes back, then waits 1000 ms, twice the delay, so a missing box is due to the
    // seen flag and not to the wait.
    game.currentMap = map_id::kExpeditionHub;
    game.advanceTime(100);
    game.currentMap = map_id::kSacrificeRoom;
    game.advanceTime(1000);
    EXPECT_FALSE(game.isTutorialActive());
  }
}

// Unlike the desert dialogue, this box takes no interaction lock, and it closes without a click
// when the bird leaves the workshop.
TEST(GameTutorials, TheWorkshopBoxLeavesTheInputFreeAndGoesWithTheBird) {
  Json save{{"hasCompletedIntroTutorial", true}, {"evolutionCount", 6}};
  save["nest"] = Json{{"unlocked", true},
                      {"tier", 3},
                      {"resources", Json{{"twigs", 0}, {"wood", 50}}},
                      {"riverside", Json{{"upgrades", Json{{"lumberyard", 1}}}}},
                      {"carpentry", Json{{"version", 4},
                                         {"production", Json{{"balanceVersion", 6}, {"workshopUnlocked", true}}},
                                         {"workbenchLevel", 1}}}};
  SavedGameRig rig(save);
  Game& game = *rig.game;
  game.currentMap = map_id::kNest;
  // Asserted because the save above must meet the conditions for entering; if it did not, the
  // later checks would say nothing about the tutorial.
  ASSERT_TRUE(game.enterNestWorkshop());
  rig.slide();
  game.advanceTime(3000);
  // The title is looked up by its key, so the test follows the text table when the wording
  // changes.
  ASSERT_EQ(boxTitle(rig), translateText("misc.workshop.tutorial.title"));
  EXPECT_TRUE(game.state().hasSeenCarpentryTutorial.value_or(false));
  EXPECT_TRUE(rig.page.dom.hasClass("tutorial-overlay", "combat-coach"));
  EXPECT_FALSE(game.getTutorialManager().interactionLockActive());
  rig.key("KeyW", "w");
  EXPECT_TRUE(game.input().isKeyDown("w"));  // the bench's box holds nothing back
  // Setting the map back to the nest stands for leaving; a single 50 ms advance must be enough to
  // end the tutorial and remove its overlay.
  game.currentMap = map_id::kNest;
  game.advanceTime(50);
  EXPECT_FALSE(game.isTutorialActive());
  EXPECT_FALSE(rig.page.dom.exists("tutorial-overlay"));
}

}  // namespace
}  // namespace qwib
