/*
 * Drives a whole game on a fake page through its expeditions and checks what a player would meet:
 * map, page elements, cursor, camera and run state. Each test builds its own FlowRig, which loads
 * a JSON save and walks to the hub; the test then acts through page events or direct game calls.
 * Two clocks matter: page.timers moves overlays, delayed starts and retries, while
 * game->advanceTime runs game steps such as a floor's arrival. After a start, descent or return,
 * slide() completes the map change before the new map is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "game/core/game.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/i18n/localization.h"
#include "game/story/dialogue_manager.h"
#include "game/ui/parrot_menu/parrot_menu.h"
#include "game/ui/settings/settings_window.h"
#include "game/world/camera.h"
#include "game/ui/hud/hud.h"
#include "tests/core/saved_game_rig.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// Floors 1 to 3 are reached and the monster has been met, so arriving at the hub with this save
// plays no introduction and the portal can be clicked at once.
const char* kHubSave = R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "hasMetMonsterInExpedition": true,
  "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 3},
  "parrot": {"skills": {"hp": 1000000, "damage": 10000000, "lifeRegen": 0}}})";

// The shipped maps, compiled once: the hub's portal and the floors' portals are theirs.
InitialMapData* shippedMaps() {
  // Built at the first call and kept until the process ends. The tests share this one object
  // through a pointer they do not own, so a test that altered the maps would alter them for the
  // tests after it.
  static std::unique_ptr<InitialMapData> maps = test::preloadedMapData(test::compiledAssetMapData());
  return maps.get();
}

// A game on the expedition hub, its canvas one CSS pixel per logical pixel.
struct FlowRig : SavedGameRig {
  explicit FlowRig(const char* save = kHubSave)
      : SavedGameRig(Json::parse(save), Start{.randomSeed = 5, .mapData = shippedMaps()}) {
    // Both rectangles start at 0,0, so event coordinates need no offset: a world point lands at (x
    // - cameraX) * zoom.
    page.dom.setBoundingClientRect("game-canvas", {0, 0, FakePage::kCanvasWidth, FakePage::kCanvasHeight});
    page.dom.setBoundingClientRect("game-area", {0, 0, FakePage::kCanvasWidth, FakePage::kCanvasHeight});
    // The map change is completed and 50 ms of steps are run before the constructor returns, so a
    // test begins on a hub whose arrival has already been handled.
    game->startMapTransition(1, ExpeditionManager::HUB_MAP_ID);
    slide();
    game->advanceTime(50);
  }
  ExpeditionManager& manager() { return game->expeditionManager(); }
  Json text() { return Json::parse(game->renderGameToText()); }
  Json wheel() { return text()["expedition"]["floorWheel"]; }
  // The target must already be on the page, since the result of find is dereferenced directly.
  DomEvent send(std::string_view target, DomEvent e) { return page.dom.dispatch(*page.dom.find(target), std::move(e)); }
  // A primary click on a world point, through the canvas.
  void clickWorld(double x, double y) {
    game->advanceTime(16);  // the camera of the frame on screen
    const Json camera = text()["camera"];
    const double zoom = camera["zoom"].get<double>();
    DomEvent e;
    e.type = "mousedown";
    e.button = 0;
    // With the camera at x 300 and a zoom of 2, a portal at x 350 is clicked at client x 100.
    e.clientX = (x - game->cameraX) * zoom;
    e.clientY = (y - game->cameraY) * zoom;
    send("game-canvas", e);
    DomEvent up;
    up.type = "mouseup";
    send("game-canvas", up);
  }
  // Looks the trigger up on the current map, so a pending map change has to be completed first.
  // The ASSERT leaves only this helper: without a portal nothing is clicked and the calling test
  // carries on.
  void clickPortal(std::string_view type) {
    const auto portal = manager().getPortalTriggerForMap(game->currentMap, type);
    ASSERT_TRUE(portal) << type;
    clickWorld(portal->x, portal->y);
  }
};

TEST(ExpeditionFlowScenario, HubPortalWheelStartsFloorOneDescendsAndReturns) {
  FlowRig r;
  ASSERT_EQ(r.game->currentMap, ExpeditionManager::HUB_MAP_ID);
  EXPECT_EQ(r.wheel()["phase"], "closed");

  // The hub portal opens the wheel.
  r.clickPortal("enter_expedition");
  EXPECT_EQ(r.wheel()["phase"], "opening");
  EXPECT_TRUE(r.page.dom.hasClass(Dom::kBody, "expedition-floor-wheel-open"));

  // Key 1 starts floor 1 under the start overlay; the run begins 500 ms later.
  r.key("Digit1", "1");
  EXPECT_EQ(r.wheel()["phase"], "closed");
  EXPECT_TRUE(r.page.dom.exists("expedition-transition-overlay"));
  EXPECT_EQ(r.text()["expedition"]["inRun"], false);
  EXPECT_FALSE(r.game->startExpeditionWithTransition(2));  // one start at a time
  // The timer starts the run and slide() then completes the map change; the checks below need
  // both.
  r.page.timers.advance(500);
  r.slide();
  Json view = r.text()["expedition"];
  ASSERT_EQ(view["inRun"], true);
  EXPECT_EQ(view["currentFloor"], 1);
  EXPECT_EQ(r.game->currentMap, 6);
  EXPECT_TRUE(r.page.dom.hasClass(Dom::kBody, "shop-minimized")) << "a run keeps the shop out of the way";
  r.page.timers.advance(2600);  // the overlay fades and goes
  EXPECT_FALSE(r.page.dom.exists("expedition-transition-overlay"));

  // With the floor's exit open, clicking it descends under its own overlay.
  ExpeditionRun* run = r.manager().getActiveRun();
  ASSERT_NE(run, nullptr);
  // Placed by hand and already active, in place of beating the floor's boss. At 40 units from the
  // player it stands close by, where the click can reach it.
  run->exitPortal = ExpeditionExitPortal{r.game->state().player.x + 40, r.game->state().player.y + 40, true};
  r.clickWorld(run->exitPortal->x, run->exitPortal->y);
  EXPECT_EQ(r.game->currentMap, 6);  // the overlay covers the change first
  r.page.timers.advance(500);
  r.slide();
  EXPECT_EQ(r.game->currentMap, 7);
  EXPECT_EQ(r.text()["expedition"]["currentFloor"], 2);
  r.page.timers.advance(2100);

  // The return portal ends the run in the hub.
  r.clickPortal("return_hub");
  // The click alone does not end the run; the return waits 500 ms, as the start and the descent
  // do.
  EXPECT_TRUE(r.manager().isInRun());
  r.page.timers.advance(500);
  r.slide();
  EXPECT_FALSE(r.manager().isInRun());
  EXPECT_EQ(r.game->currentMap, ExpeditionManager::HUB_MAP_ID);
  EXPECT_EQ(r.text()["expedition"]["inRun"], false);
  EXPECT_FALSE(r.page.dom.hasClass(Dom::kBody, "shop-minimized")) << "the hub gives the shop back as it was";
}

TEST(ExpeditionFlowScenario, TheCursorTellsStartableCardsFromLockedOnes) {
  FlowRig r;  // floors 1..3 reached
  r.game->toggleExpeditionFloorWheel(true);
  r.page.timers.advance(600);  // the cards have flown out
  // Taken once the cards are at rest, because hover() aims at these stored positions. cards[0] is
  // floor 1, so cards[2] is the last floor reached and cards[8] lies beyond it.
  const FloorWheelLayout layout = r.game->expeditionFloorWheelLayout();
  const auto hover = [&](const FloorWheelCard& card) {
    DomEvent e;
    e.type = "mousemove";
    e.clientX = (card.x - r.game->cameraX) * r.game->zoom;
    e.clientY = (card.y - r.game->cameraY) * r.game->zoom;
    // The move goes to the game area while the cursor is read from the canvas. Running a frame in
    // between makes the result independent of whether the cursor is set at once or on the next
    // frame.
    r.send("game-area", e);
    r.page.timers.runFrame();
    return r.page.dom.inlineStyle("game-canvas", "cursor");
  };
  EXPECT_EQ(hover(layout.cards[0]), "pointer");
  EXPECT_EQ(hover(layout.cards[8]), "not-allowed");
  // Coming back from a locked card shows that the refusing cursor does not stick.
  EXPECT_EQ(hover(layout.cards[2]), "pointer");
}

// Over the hub's training dummy the canvas wears the attack cursor; away from it, and after a
// map switch, it does not.
TEST(ExpeditionFlowScenario, TheTrainingDummyShowsTheAttackCursorUntilTheMapChanges) {
  FlowRig r;
  const Vec2 dummy = r.game->expeditionCombat()->trainingDummy().position();
  const auto hover = [&](double x, double y) {
    DomEvent e;
    e.type = "mousemove";
    e.clientX = (x - r.game->cameraX) * r.game->zoom;
    e.clientY = (y - r.game->cameraY) * r.game->zoom;
    r.send("game-area", e);
    r.page.timers.runFrame();
    return r.page.dom.getAttribute("game-canvas", "data-game-cursor");
  };
  // The dummy is hit around its position and not just on the point: 10 to the right and 20 up
  // still counts, 200 to the side does not. A missing attribute reads as nullopt.
  EXPECT_EQ(hover(dummy.x + 10, dummy.y - 20), "attack");
  EXPECT_EQ(hover(dummy.x + 200, dummy.y), std::nullopt);
  // Puts the attack cursor back, so that the map switch below has something to remove.
  EXPECT_EQ(hover(dummy.x, dummy.y), "attack");
  r.game->startMapTransition(-1, 0);
  // Read directly after the call, with no mouse move, frame or slide() between, so starting the
  // transition must itself remove the attribute.
  EXPECT_EQ(r.page.dom.getAttribute("game-canvas", "data-game-cursor"), std::nullopt);
}

TEST(ExpeditionFlowScenario, WheelKeysRefuseWhatMayNotStart) {
  // Each case sets one obstacle. The first save has reached floor 7 but stands at evolution 4, so
  // floor 4 fails on evolution. The second has evolution 5 but has reached floor 3, so the same
  // key fails on progress. The third turns to the night wheel, open at three parrot Reqwibs, and
  // asks for a ninth floor there.
  struct Case {
    const char* name;
    const char* save;
    bool night;  // the arrow right first
    const char* code;
    const char* key;
    const char* floatText;  // the red text shown, "" for none
  } cases[] = {
      {"evolution 4 asks for 5", R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 4, "hasMetMonsterInExpedition": true,
        "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 7}})",
       false, "Digit4", "4", "REQUIRES EVO 5"},
      {"an unreached floor is locked", R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "hasMetMonsterInExpedition": true,
        "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 3}})",
       false, "Digit4", "4", "LOCKED"},
      {"night has only floor 1", R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "hasMetMonsterInExpedition": true,
        "parrot": {"reqwibCount": 3}, "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 9}})",
       true, "Digit9", "9", ""},
  };
  for (const Case& c : cases) {
    // A new game for each case, so neither a wheel left open nor an old floating text carries
    // over.
    FlowRig r(c.save);
    r.game->toggleExpeditionFloorWheel(true);
    if (c.night) {
      r.key("ArrowRight", "ArrowRight");
      EXPECT_EQ(r.wheel()["mode"], "night") << c.name;
    }
    r.key(c.code, c.key);
    // The text of the whole body is searched, so it does not matter which element shows the
    // message.
    const std::string shown = r.page.dom.find(Dom::kBody)->textContent();
    if (*c.floatText) {
      EXPECT_NE(shown.find(c.floatText), std::string::npos) << c.name << ": " << shown;
    }
    // An accepted start begins its run after 500 ms, so 600 ms is long enough for one let through
    // by mistake to show up in the checks below.
    r.page.timers.advance(600);
    EXPECT_FALSE(r.manager().isInRun()) << c.name;
    EXPECT_FALSE(r.page.dom.exists("expedition-transition-overlay")) << c.name;
    EXPECT_EQ(r.wheel()["phase"], "opening") << c.name;  // a refused card leaves the wheel open
  }
}

TEST(ExpeditionFlowScenario, RerollHoldResetsAfterFiveSecondsAndReleasingCancels) {
  FlowRig r;
  // With skipIntroOverlay there is no 500 ms wait: slide() alone completes the entry.
  ASSERT_TRUE(r.game->startExpeditionWithTransition(1, {.skipIntroOverlay = true}));
  r.slide();
  r.game->advanceTime(300);
  ASSERT_TRUE(r.game->hud().utilityBar().isShown("expedition-floor-reset-btn"));
  // Kept as a plain number, because a reroll raises the counter inside the run itself.
  const int nonce = r.manager().getActiveRun()->floorResetNonce;

  // Released after 4.9 s: nothing is rerolled.
  r.press("expedition-floor-reset-btn");
  ASSERT_TRUE(r.game->hud().floorReset().isHolding());
  r.page.timers.advance(4900);
  // 4900 + 16 ms still falls short of the 5000 ms a reroll takes.
  r.game->advanceTime(16);
  DomEvent up;
  up.type = "pointerup";
  // The release is sent to the body and not to the button, so letting go elsewhere has to cancel
  // the hold too.
  r.send(Dom::kBody, up);
  // The waits now add up to 5116 ms (4900 + 16 + 200). A hold that had outlived the release would
  // have rerolled the floor by this point.
  r.game->advanceTime(200);
  EXPECT_FALSE(r.game->hud().floorReset().isHolding());
  EXPECT_EQ(r.manager().getActiveRun()->floorResetNonce, nonce);

  // Held 5 s: the floor is rerolled.
  r.press("expedition-floor-reset-btn");
  // No release is sent this time: the completed hold ends by itself and raises the counter by
  // exactly one.
  r.page.timers.advance(5000);
  r.game->advanceTime(16);
  EXPECT_EQ(r.manager().getActiveRun()->floorResetNonce, nonce + 1);
  EXPECT_FALSE(r.game->hud().floorReset().isHolding());
}

TEST(ExpeditionFlowScenario, FlightsInTheAirAreBankedWhenTheRunEnds) {
  FlowRig r;
  ASSERT_TRUE(r.game->startExpeditionWithTransition(1, {.skipIntroOverlay = true}));
  r.slide();
  // Read after the floor is entered, so that the queued points account for the whole difference.
  const double before = readAmount(r.game->state().parrot.skillPoints).toNumber();
  r.game->queueExpeditionSkillPointFlights(7, r.game->state().player.x, r.game->state().player.y);
  // Seven points travel in six flights, so at least one flight carries more than one point. The
  // balance must still rise by exactly 7, which rules out both a lost flight and one paid twice.
  EXPECT_EQ(r.game->expeditionFlow().flights.flights().size(), 6u);
  r.game->endExpeditionWithTransition();
  r.page.timers.advance(500);
  r.slide();
  EXPECT_FALSE(r.manager().isInRun());
  EXPECT_EQ(readAmount(r.game->state().parrot.skillPoints).toNumber(), before + 7);
  EXPECT_TRUE(r.game->expeditionFlow().flights.flights().empty());
}

TEST(ExpeditionFlowScenario, TheFirstHubVisitPlaysTheIntroAndOpensThePortal) {
  // This save lacks the flag for having met the monster, so the arrival inside the rig's
  // constructor already starts the introduction. The flag turns true right away, while the portal
  // stays inactive until the monster has gone.
  FlowRig r(R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "expedition": {"saveVersion": 3, "unlocked": true}})");
  EXPECT_TRUE(r.game->state().hasMetMonsterInExpedition);
  EXPECT_TRUE(r.game->expeditionFlow().introMonster.visible);
  EXPECT_FALSE(r.manager().isPortalActive());
  EXPECT_TRUE(r.page.dom.exists("monster-dialogue-overlay"));
  // The portal does not open the wheel while it is hidden.
  r.game->toggleExpeditionFloorWheel(true);
  EXPECT_EQ(r.wheel()["phase"], "closed");

  // The monster rises (6 frames of 0.09 s), then idles through the dialogue.
  r.game->advanceTime(600);
  EXPECT_EQ(r.game->expeditionFlow().introMonster.phase, "idle");
  // The guard stops the loop after 20 rounds should the dialogue not end. The ASSERT behind the
  // loop then tells a finished dialogue from one that merely ran out of rounds.
  for (int guard = 0; guard < 20 && r.game->dialogueManager().active(); ++guard) {
    r.page.dom.click("dialogue-next-btn");  // completes the line
    r.page.dom.click("dialogue-next-btn");  // moves on
    r.page.timers.runDue();
  }
  ASSERT_FALSE(r.game->dialogueManager().active());
  // It sinks before the portal appears; then the visit is saved.
  EXPECT_EQ(r.game->expeditionFlow().introMonster.phase, "disappear");
  EXPECT_FALSE(r.manager().isPortalActive());
  // The sinking gets the same 600 ms as the rise. The order being held is: dialogue over, monster
  // gone, portal active.
  r.game->advanceTime(600);
  EXPECT_FALSE(r.game->expeditionFlow().introMonster.visible);
  EXPECT_TRUE(r.manager().isPortalActive());
  r.page.timers.advance(61000);  // an unforced save waits out the minute since the last write
  EXPECT_EQ(r.storedSave()["hasMetMonsterInExpedition"], true);
}

TEST(ExpeditionFlowScenario, TheFloorNineIntroWaitsForADialogueThenGivesUpUntilTheNextArrival) {
  FlowRig r(R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "hasMetMonsterInExpedition": true,
    "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 9}})");
  // Opened before the run starts, so the arrival on floor 9 already finds a dialogue in its way.
  r.game->dialogueManager().showCinematicDialogue({"..."}, {});
  ASSERT_TRUE(r.game->startExpeditionWithTransition(9, {.skipIntroOverlay = true}));
  r.slide();
  r.game->advanceTime(16);  // the arrival runs on the next step
  ASSERT_EQ(r.text()["expedition"]["currentFloor"], 9);

  // 32 retries 250 ms apart while the dialogue stays open, then it gives up unseen.
  r.page.timers.advance(250 * 31);
  r.game->dialogueManager().abort();
  r.page.timers.advance(250);  // the 32nd retry already found nothing open: it runs
  EXPECT_TRUE(r.page.dom.exists("expedition-floor-nine-intro"));
  // The seen flag is set when the introduction opens, not when it ends, and the run stays paused
  // while it shows.
  EXPECT_TRUE(r.game->state().hasSeenExpeditionFloor9Intro);
  EXPECT_TRUE(r.manager().getActiveRun()->isPaused);

  // Escape ends it and the run goes on.
  r.key("Escape", "Escape");
  EXPECT_FALSE(r.page.dom.exists("expedition-floor-nine-intro"));
  EXPECT_FALSE(r.manager().getActiveRun()->isPaused);
}

TEST(ExpeditionFlowScenario, AFloorNineIntroBlockedThroughEveryRetryIsTriedOnTheNextArrival) {
  FlowRig r(R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "hasMetMonsterInExpedition": true,
    "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 9}})");
  r.game->dialogueManager().showCinematicDialogue({"..."}, {});
  ASSERT_TRUE(r.game->startExpeditionWithTransition(9, {.skipIntroOverlay = true}));
  r.slide();
  r.game->advanceTime(16);
  // 10000 ms, well past the 8000 ms that 32 retries need.
  r.page.timers.advance(250 * 40);
  EXPECT_FALSE(r.page.dom.exists("expedition-floor-nine-intro"));
  // Giving up leaves the flag unset, which is what lets a later arrival try again.
  EXPECT_FALSE(r.game->state().hasSeenExpeditionFloor9Intro);

  r.game->dialogueManager().abort();
  r.page.timers.advance(1000);
  EXPECT_FALSE(r.game->state().hasSeenExpeditionFloor9Intro);  // no retry is left running
  // Called directly instead of entering the floor a second time. With no dialogue open, the
  // introduction shows within this very call.
  r.game->handleExpeditionFloorArrival(9, r.game->currentMap);
  EXPECT_TRUE(r.game->state().hasSeenExpeditionFloor9Intro);
  EXPECT_TRUE(r.page.dom.exists("expedition-floor-nine-intro"));
}

// Floor 9 is reached and its introduction is not marked as seen, so entering the floor with this
// save plays it.
const char* kFloorNineSave = R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "hasMetMonsterInExpedition": true,
  "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 9}})";

// Floor 9 entered without its overlay; the arrival, and so the introduction, runs on the next step.
void enterFloorNine(FlowRig& r, bool archivistAlive = true) {
  // An ASSERT that fails in here returns to the caller, which then continues.
  ASSERT_TRUE(r.game->startExpeditionWithTransition(9, {.skipIntroOverlay = true}));
  r.slide();
  const ExpeditionCombat* combat = r.game->expeditionCombat();
  ASSERT_NE(combat, nullptr);
  for (const DungeonEnemy& e : combat->floorEnemies())
    // The test's hand on the floor: an archivist already fallen.
    if (e.type == "the-archivist" && !archivistAlive) const_cast<DungeonEnemy&>(e).health = 0;
  // Changes to the archivist must come before this step: it runs the arrival, which starts the
  // introduction.
  r.game->advanceTime(16);
  ASSERT_EQ(r.text()["expedition"]["currentFloor"], 9);
  ASSERT_TRUE(r.game->expeditionFlow().floorNineIntroRunning);
}

std::optional<Vec2> livingArchivist(FlowRig& r) {
  // The first living archivist in the floor's list decides. The result is a copy of its position
  // and does not follow it if it moves.
  for (const DungeonEnemy& e : r.game->expeditionCombat()->floorEnemies())
    if (e.type == "the-archivist" && e.isAlive()) return Vec2{e.x, e.y};
  return std::nullopt;
}

// Where the view of this frame would stand for a bird at `at`.
Vec2 viewFor(FlowRig& r, Vec2 at) {
  // All inputs but the position are the game's current ones, so the expected view comes from the
  // same placement code as a real one. It has to be asked for after the floor is entered, when
  // map, zoom and world size are those of floor 9.
  CameraInput in;
  in.mapId = r.game->currentMap;
  in.zoom = r.game->zoom;
  in.screenWidth = r.game->screenWidth;
  in.screenHeight = r.game->screenHeight;
  in.worldWidth = r.game->worldWidth;
  in.worldHeight = r.game->worldHeight;
  in.playerX = at.x;
  in.playerY = at.y;
  const CameraPlacement placed = placeCamera(in);
  return {placed.x, placed.y};
}

Vec2 cameraOf(FlowRig& r) { return {r.game->cameraX, r.game->cameraY}; }

TEST(ExpeditionFlowScenario, TheFloorNineIntroLooksAtTheArchivistAndComesBackOnGameTime) {
  FlowRig r(kFloorNineSave);
  enterFloorNine(r);
  const std::optional<Vec2> archivist = livingArchivist(r);
  ASSERT_TRUE(archivist) << "floor 9 holds its dormant archivist";
  const Vec2 home = cameraOf(r);
  const Vec2 there = viewFor(r, *archivist);
  // If the two views were close together, the checks below would also pass for a camera that never
  // moved.
  ASSERT_GT(std::hypot(there.x - home.x, there.y - home.y), 100) << "the archivist stands out of the first view";

  // Halfway through the 5.6 s way (eased: half the way) the view stands as for a bird halfway
  // there; then on the archivist, held there.
  r.game->advanceTime(2800);
  const Vec2 bird{r.game->state().player.x, r.game->state().player.y};
  // This is the view for a bird at the midpoint, which need not equal the midpoint between the two
  // views.
  const Vec2 half = viewFor(r, {(bird.x + archivist->x) / 2, (bird.y + archivist->y) / 2});
  EXPECT_NEAR(r.game->cameraX, half.x, 2);
  EXPECT_NEAR(r.game->cameraY, half.y, 2);
  // 2800 + 2900 = 5700 ms, which is 100 ms after the way's end.
  r.game->advanceTime(2900);
  EXPECT_NEAR(r.game->cameraX, there.x, 0.5);
  EXPECT_NEAR(r.game->cameraY, there.y, 0.5);
  const std::string typed = r.page.dom.find("expedition-floor-nine-intro-text")->textContent();
  EXPECT_FALSE(typed.empty());
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // typed text is a prefix of the line. An empty text is a prefix of anything, hence the check
  // before it.
  EXPECT_EQ(translateText("expedition.flow.floorNineLine3").rfind(typed, 0), 0u) << "the last line is being typed";
  EXPECT_TRUE(r.manager().getActiveRun()->isPaused);

  // After the last line's hold the view comes back; the end releases it and unpauses the run.
  const double left = r.game->expeditionFlow().floorNineIntro->durationMs() - 5700;
  r.game->advanceTime(left - 200);
  EXPECT_TRUE(r.game->expeditionFlow().floorNineIntroRunning);
  r.game->advanceTime(250);
  EXPECT_FALSE(r.game->expeditionFlow().floorNineIntroRunning);
  EXPECT_FALSE(r.page.dom.exists("expedition-floor-nine-intro"));
  EXPECT_FALSE(r.manager().getActiveRun()->isPaused);
  EXPECT_NEAR(r.game->cameraX, home.x, 0.5);
  EXPECT_NEAR(r.game->cameraY, home.y, 0.5);
}

TEST(ExpeditionFlowScenario, TheFloorNineIntroClosesTheOpenWindowsFirst) {
  FlowRig r(kFloorNineSave);
  ASSERT_TRUE(r.game->startExpeditionWithTransition(9, {.skipIntroOverlay = true}));
  r.slide();
  // Both windows are opened after the map change but before the next step. That step runs the
  // arrival, and so the introduction that has to close them.
  r.game->toggleParrotMenu();
  r.game->settingsWindow().toggleSettings();
  ASSERT_TRUE(r.page.dom.exists(ParrotMenu::kWindowId));
  ASSERT_TRUE(r.game->settingsWindow().isOpen());
  r.game->advanceTime(16);
  ASSERT_TRUE(r.game->expeditionFlow().floorNineIntroRunning);
  EXPECT_FALSE(r.page.dom.exists(ParrotMenu::kWindowId));
  EXPECT_FALSE(r.game->settingsWindow().isOpen());
}

TEST(ExpeditionFlowScenario, TheFloorNineIntroWithoutALivingArchivistKeepsTheViewAndSkipReleasesIt) {
  {
    FlowRig r(kFloorNineSave);
    enterFloorNine(r, false);
    const Vec2 home = cameraOf(r);
    // Four steps of 1500 ms make 6000 ms, longer than the 5.6 s way, so a camera that set off
    // regardless would be seen away from home.
    for (int i = 0; i < 4; ++i) {
      r.game->advanceTime(1500);
      EXPECT_NEAR(r.game->cameraX, home.x, 0.5) << i;
      EXPECT_NEAR(r.game->cameraY, home.y, 0.5) << i;
    }
    EXPECT_FALSE(r.page.dom.find("expedition-floor-nine-intro-text")->textContent().empty()) << "the lines still show";
  }
  // Skipped halfway to the archivist, the next frame is the bird's own view again.
  FlowRig r(kFloorNineSave);
  enterFloorNine(r);
  const Vec2 home = cameraOf(r);
  r.game->advanceTime(3000);
  // At 3000 of 5600 ms the view is a little past halfway. It must really be displaced, or the
  // return below would prove nothing.
  ASSERT_GT(std::hypot(r.game->cameraX - home.x, r.game->cameraY - home.y), 50);
  r.send("expedition-floor-nine-intro-skip", [] {
    DomEvent e;
    e.type = "click";
    return e;
  }());
  EXPECT_FALSE(r.game->expeditionFlow().floorNineIntroRunning);
  // One step is run so that the camera is placed again after the skip.
  r.game->advanceTime(16);
  EXPECT_NEAR(r.game->cameraX, home.x, 0.5);
  EXPECT_NEAR(r.game->cameraY, home.y, 0.5);
  EXPECT_FALSE(r.manager().getActiveRun()->isPaused);
}

TEST(ExpeditionFlowScenario, TheNightBossShowsTheEndOfTheFloorsOnce) {
  FlowRig r(R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "hasMetMonsterInExpedition": true, "parrot": {"reqwibCount": 3},
    "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 9}})");
  // A day boss of that kind is not the night's.
  ASSERT_TRUE(r.game->startExpeditionWithTransition(1, {.skipIntroOverlay = true}));
  r.slide();
  // The kill is reported straight to the manager, without a fight. The type and boss mark are the
  // same as for the night kill below, so only the mode differs.
  r.manager().trackQuestKill(1, {.type = "ice-fire-guardian", .isBoss = true});
  EXPECT_FALSE(r.page.dom.exists("expedition-end-of-content"));
  // One run has to end before the next can start, and slide() completes the way back to the hub.
  r.manager().endRun();
  r.slide();

  ASSERT_TRUE(r.game->startExpeditionWithTransition(1, {.nightMode = true, .skipIntroOverlay = true}));
  r.slide();
  ASSERT_EQ(r.game->currentMap, ExpeditionManager::NIGHT_FLOOR_MAP_ID);
  r.manager().trackQuestKill(1, {.type = "ice-fire-guardian", .isBoss = true});
  ASSERT_TRUE(r.page.dom.exists("expedition-end-of-content"));
  EXPECT_EQ(r.page.dom.getAttribute("expedition-end-of-content", "role"), "status");
  // The flag is optional in the state; an unset one counts as false here and fails the check.
  EXPECT_TRUE(r.game->state().hasSeenExpeditionEndOfContent.value_or(false));
  r.page.dom.click("expedition-end-of-content-continue");
  EXPECT_FALSE(r.page.dom.exists("expedition-end-of-content"));
  // The same kill again after the panel was dismissed: it must stay closed.
  r.manager().trackQuestKill(1, {.type = "ice-fire-guardian", .isBoss = true});
  EXPECT_FALSE(r.page.dom.exists("expedition-end-of-content"));
}

}  // namespace
}  // namespace qwib
