// The pigeon's hand mining in the running game: a click on an ore in the mine room walks the
// pigeon over and strikes once per click, paying brute ore; the AUTO button from area 1 on;
// scared bats pay once per 15 s; the area-bonus button shows only in the room.
#include <gtest/gtest.h>

#include <cmath>

#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/expedition/expedition_manager.h"
#include "game/mine/mine_bats.h"
#include "game/mine/mine_formulas.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_ore_system.h"
#include "game/mine/mine_state.h"
#include "game/mine/player_mining.h"
#include "game/render/render_context.h"
#include "game/ui/hud/floating_button_layout.h"
#include "game/ui/hud/mine_area_bonus.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// Puts the pigeon in the mine room of a live run and checks what its clicks, its AUTO switch and
// the bats bring in. The rig starts the run and enters the room before a test body begins, then
// each test places an ore or clears them. Input goes through canvas events, button clicks or the
// game's handlers, and the outcome is read from the ore's remaining hits, the brute ore and the
// mining state. Ores are looked up again by id once time has passed.
const char* kMineSave = R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "hasMetMonsterInExpedition": true, "floorOneMineEntranceOpened": true,
  "hasSeenMineTutorial": true, "hasSeenQwibsmithIntro": true,
  "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 3},
  "parrot": {"skills": {"hp": 1000000, "damage": 10000000, "lifeRegen": 0}},
  "mine": {"highestArea": 1, "journeyVersion": 1}})";

// A run started straight into the mine room, one ordinary ore standing in it.
struct MineHandRig : SavedGameRig {
  // The fixed random seed keeps the runs repeatable.
  explicit MineHandRig(const char* save = kMineSave) : SavedGameRig(Json::parse(save), Start{.randomSeed = 5}) {
    // Both rectangles start at 0,0, so an event's client position equals its position on the
    // canvas; clickWorld adds no offset and relies on this.
    page.dom.setBoundingClientRect("game-canvas", {0, 0, FakePage::kCanvasWidth, FakePage::kCanvasHeight});
    page.dom.setBoundingClientRect("game-area", {0, 0, FakePage::kCanvasWidth, FakePage::kCanvasHeight});
    // The checks here are EXPECT because a fatal ASSERT cannot be used in a constructor. A failed
    // step therefore does not stop the test.
    EXPECT_TRUE(game->startExpeditionWithTransition(1, {.skipIntroOverlay = true}));
    slide();
    game->advanceTime(300);
    EXPECT_TRUE(game->expeditionManager().enterFloorOneSecretMineRoomDirect());
    slide();
    game->advanceTime(300);
    EXPECT_EQ(game->currentMap, ExpeditionManager::MINE_ROOM_MAP_ID);
  }
  // Clearing first makes front() the new ore. The reference points into the ore system's own list
  // and is good only while that list is unchanged, so a test that lets time pass should keep the
  // id.
  MineOre& spawnOre() {
    MineOreSystem& ores = game->mineOreSystem();
    ores.clear();
    EXPECT_TRUE(ores.spawnOre(mineHighestArea(game->state().mine), 0, false));
    return ores.ores.front();
  }
  double bruteOre() { return readAmount(game->state().resources.bruteOre).toNumber(); }
  // A primary click on a world point, through the canvas.
  void clickWorld(double x, double y) {
    // The step comes before the camera is read, so the conversion uses the camera of this moment.
    // It also sets two successive clicks 16 ms apart.
    game->advanceTime(16);
    DomEvent e;
    e.type = "mousedown";
    e.button = 0;
    // World to screen is offset from the camera, then scale: world x 500 with the camera at 100
    // and zoom 1.5 gives 600.
    e.clientX = (x - game->cameraX) * game->zoom;
    e.clientY = (y - game->cameraY) * game->zoom;
    page.dom.dispatch(*page.dom.find("game-canvas"), e);
    DomEvent up;
    up.type = "mouseup";
    page.dom.dispatch(*page.dom.find("game-canvas"), up);
  }
};

TEST(GameMineHand, ClicksOnAnOreWalkThePigeonOverAndStrikeOncePerClick) {
  MineHandRig r;
  MineOre& ore = r.spawnOre();
  const int id = ore.id;
  const double hp = ore.hitsRemaining;
  const MineOreSystem::Box box = MineOreSystem::oreBox(ore);
  // A point 20 units above the bottom of the ore's box lies on the ore; further down, a point 40
  // above the box's top serves as the miss.
  const double x = ore.x, y = box.bottom - 20;
  ASSERT_TRUE(r.game->isPointInsideMineOre(x, y));
  EXPECT_EQ(r.game->mineHandCursorAt(x, y), "pointer");  // the pickaxe's sheet is not there yet
  r.page.serveSheets();
  r.page.images.completeAll();
  r.game->advanceTime(50);
  EXPECT_EQ(r.game->mineHandCursorAt(x, y), "none");  // the drawn pickaxe is the pointer
  EXPECT_FALSE(r.game->mineHandCursorAt(x, box.top - 40).has_value());

  const double before = r.bruteOre();
  r.clickWorld(x, y);
  r.clickWorld(x, y);
  EXPECT_EQ(r.game->playerMining().targetId, id);
  r.game->advanceTime(4000);
  MineOre* after = r.game->mineOreSystem().getOreById(id);
  // The strike is computed from the game's present bonus and crow interval, so the expectation
  // follows the balance instead of a fixed number.
  const double strike = minePlayerMiningDamage(r.game->getMineOreDamageBonus(), r.game->mineCrow().hitInterval);
  ASSERT_NE(after, nullptr);
  // Two strikes at least: the crow works on the ore the click made its target too.
  EXPECT_GE(hp - after->hitsRemaining, 2 * strike - 1e-9);
  EXPECT_TRUE(r.game->playerMining().pickaxeStrikeAt.has_value());
  EXPECT_GT(r.bruteOre(), before);
  // It stands beside the ore, away from the crow, facing it.
  const MinePoint stand = PlayerMining::standPoint(*after, r.game->mineCrow().x <= after->x ? 1 : -1);
  EXPECT_NEAR(r.game->state().player.x, stand.x, 1e-6);
  EXPECT_NEAR(r.game->state().player.y, stand.y, 1e-6);
  EXPECT_EQ(r.game->motion.facingRight, after->x > stand.x);

  // A movement key cancels the walk and the clicks still queued.
  r.clickWorld(x, y);
  // Another click is queued directly, so the key press meets both a target and a waiting click. A
  // targetId of 0 afterwards means no target.
  r.game->playerMining().queueClick(*after, 0);
  r.key("KeyA", "a");
  r.game->advanceTime(50);
  EXPECT_EQ(r.game->playerMining().targetId, 0);
}

TEST(GameMineHand, NothingIsStruckOutsideAnUnpausedRunInTheRoom) {
  MineHandRig r;
  MineOre& ore = r.spawnOre();
  const double y = MineOreSystem::oreBox(ore).bottom - 20;
  r.game->expeditionManager().getActiveRun()->isPaused = true;
  EXPECT_FALSE(r.game->tryHandleMineOreInteraction(ore.x, y));
  EXPECT_FALSE(r.game->mineHandCursorAt(ore.x, y).has_value());
  r.game->expeditionManager().getActiveRun()->isPaused = false;
  // The run is unpaused again, so only the coordinate can cause this refusal. Comparisons with NaN
  // are false, and a bounds check that merely rejects points outside would let it through.
  EXPECT_FALSE(r.game->tryHandleMineOreInteraction(NAN, y));
  // The same point was refused during the pause, which shows that the pause was the reason.
  EXPECT_TRUE(r.game->tryHandleMineOreInteraction(ore.x, y));
}

TEST(GameMineHand, TheAutoButtonComesWithAreaOneAndSendsThePigeonToWork) {
  {
    MineHandRig r(R"({"floorOneMineEntranceOpened": true, "hasSeenMineTutorial": true,
      "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 3}, "mine": {"highestArea": 0}})");
    EXPECT_FALSE(r.game->minePlayerAutoOffered());
    EXPECT_EQ(r.page.dom.find(FloatingButtonLayout::kAutoCollectId)->style["display"], "none");
    // The toggle is called directly, past the hidden button: before area 1 the switch itself has
    // to refuse.
    r.game->toggleMinePlayerAuto();
    EXPECT_FALSE(r.game->state().mine.playerAutoEnabled.value_or(false));
  }
  MineHandRig r;
  ASSERT_TRUE(r.game->minePlayerAutoOffered());
  r.page.timers.advance(1000);  // the stack's fade
  r.game->advanceTime(16);
  EXPECT_EQ(r.page.dom.find(FloatingButtonLayout::kAutoCollectId)->style["display"], "flex");
  const int id = r.spawnOre().id;
  const double hp = r.game->mineOreSystem().getOreById(id)->hitsRemaining;
  r.page.dom.click(FloatingButtonLayout::kAutoCollectId);
  EXPECT_TRUE(r.game->state().mine.playerAutoEnabled.value_or(false));
  r.game->advanceTime(5000);
  MineOre* ore = r.game->mineOreSystem().getOreById(id);
  ASSERT_NE(ore, nullptr);
  EXPECT_LT(ore->hitsRemaining, hp);
  r.game->save(true);
  EXPECT_EQ(r.storedSave()["mine"]["playerAutoEnabled"], true);
  r.page.dom.click(FloatingButtonLayout::kAutoCollectId);
  // The fallback is true here, so an unset value would fail: switching off must leave an explicit
  // false.
  EXPECT_FALSE(r.game->state().mine.playerAutoEnabled.value_or(true));
}

TEST(GameMineHand, ASavedAutoThatIsNoBooleanLeavesThePigeonIdle) {
  // Each value is valid JSON of the wrong type, so the save still parses and only this field is
  // unusable.
  for (const char* value : {"\"yes\"", "1", "null", "{}"}) {
    std::string save = kMineSave;
    // 19 is the length of the matched text: 16 for the quoted key, then colon, space and digit.
    // The replacement repeats it and adds the new member. If kMineSave spelled it differently,
    // find would return npos and replace would throw.
    save.replace(save.find("\"journeyVersion\": 1"), 19, std::string("\"journeyVersion\": 1, \"playerAutoEnabled\": ") + value);
    MineHandRig r(save.c_str());
    EXPECT_FALSE(r.game->state().mine.playerAutoEnabled.value_or(false)) << value;
    r.spawnOre();
    r.game->advanceTime(3000);
    EXPECT_FALSE(r.game->playerMining().pickaxeStrikeAt.has_value()) << value << ": the crow mines alone";
  }
}

TEST(GameMineHand, AScaredBatPaysOncePerFifteenSeconds) {
  MineHandRig r;
  auto batInView = [&]() -> std::optional<MineBatDrawing> {
    RenderContext c;
    r.game->fillMineHandView(c);
    if (!c.mineHand) return std::nullopt;
    // A bat qualifies once it is fully opaque, its own position counts as a hit, and no ore lies
    // under that point, so the click can mean only the bat.
    for (const MineBatDrawing& b : c.mineHand->bats)
      if (b.alpha >= 1 && r.game->isPointInsideMineBat(b.x, b.y) && !r.game->isPointInsideMineOre(b.x, b.y)) return b;
    return std::nullopt;
  };
  // Scares the first bat in view; answers what that click paid (the crow mines meanwhile).
  auto scareOne = [&]() -> std::optional<double> {
    // Waits up to 400 steps of 100 ms, 40 s of game time. No time passes between the two readings,
    // so the crow's income stays out of the difference. An empty result means no bat was found or
    // the click was not taken, whereas 0 means a bat was scared without pay.
    for (int i = 0; i < 400; ++i) {
      if (auto b = batInView()) {
        const double before = r.bruteOre();
        if (!r.game->tryHandleMineBatInteraction(b->x, b->y)) return std::nullopt;
        return r.bruteOre() - before;
      }
      r.game->advanceTime(100);
    }
    return std::nullopt;
  };
  // Without ores, none can cover a bat and rule it out.
  r.game->mineOreSystem().clear();
  const std::optional<double> paid = scareOne();
  ASSERT_TRUE(paid);
  MineBatRewardInputs in;
  in.area = 1;
  in.oreValue = r.game->getMineOreValue();
  in.peckDamage = 1 + r.game->getMineOreDamageBonus();
  in.crowInterval = r.game->mineCrow().hitInterval;
  EXPECT_DOUBLE_EQ(*paid, mineBatReward(in));
  // Another bat soon after is scared but pays nothing.
  r.page.timers.advance(1000);
  // Finding no bat is accepted here; the check applies only if one was scared.
  if (const std::optional<double> again = scareOne()) EXPECT_EQ(*again, 0);
  r.page.timers.advance(15000);
  const std::optional<double> later = scareOne();
  ASSERT_TRUE(later);
  EXPECT_GT(*later, 0);
}

TEST(GameMineHand, TheAreaBonusShowsInTheRoomOnly) {
  MineHandRig r;
  r.game->advanceTime(50);
  ASSERT_TRUE(r.page.dom.exists(MineAreaBonusHud::kId));
  EXPECT_NE(r.page.dom.find(MineAreaBonusHud::kId)->style["display"], "none");
  r.game->expeditionManager().returnToHub();
  r.slide();
  r.game->advanceTime(100);
  // Reading the style needs the element to exist still, so leaving the room hides the button and
  // does not remove it.
  EXPECT_EQ(r.page.dom.find(MineAreaBonusHud::kId)->style["display"], "none");
}

}  // namespace
}  // namespace qwib
