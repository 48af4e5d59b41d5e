// The Game on the fake browser: construction and loading, the monster sheet,
// the automation entry points, the text snapshot, saving and reloading, the
// interface scale, and the bird's keyboard movement.
#include "game/core/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/audio/sound_manager.h"
#include "game/base/js_text.h"
#include "game/diagnostics/profiler.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_text.h"
#include "game/platform/achievement_manager.h"
#include "game/render/game_assets.h"

namespace qwib {
namespace {

// The page and the profiler are declared before the game, so they outlive it. A test first
// prepares the page, with a stored save, a screen size or served images, and then calls make() or
// running(), because the game reads these while it is built and started.
struct GameRig {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  // Without served sheets each image request fails, which lets a test drive the failure path or
  // serve a chosen few.
  explicit GameRig(bool serve = true) {
    if (serve) page.serveSheets();
  }
  // Stops with the loading still under way, for tests that look at the loading screen or at the
  // state before the first step. The fixed seed makes random draws repeat from run to run.
  Game& make() {
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 7;
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    return *game;
  }
  // Built, loaded and running.
  Game& running() {
    make();
    EXPECT_TRUE(page.finishLoading(*game));
    return *game;
  }
  // Writes the same encoded text that the game stores. Tests of unreadable saves bypass this and
  // put raw text under the key.
  void storeSave(const Json& state) {
    page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)] = encodeSaveText(js::stringify(state));
  }
  // operator[] inserts an empty text for a missing key, so tests that check for absence use
  // count() instead.
  Json storedSave() { return parseSaveJson(page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)]); }
  // Dispatches at the body with no modifier set; tests that need Ctrl or Shift build their own
  // event.
  void key(const char* type, const char* code, const char* key) {
    DomEvent e;
    e.type = type;
    e.code = code;
    e.key = key;
    page.dom.dispatch(page.dom.body(), e);
  }
};

// A failed image has to count as completed, or the total would never be reached and the loading
// screen would stay for good. The game then runs with no sheets and empty frame lists.
TEST(GameLoading, EveryImageFailingStillEndsTheLoadingAndRunsInitOnce) {
  GameRig rig(false);
  Game& game = rig.make();
  EXPECT_TRUE(rig.page.dom.exists("loading-screen"));
  EXPECT_EQ(rig.page.dom.find("loading-text")->textContent(), "Loading...");
  EXPECT_GT(game.assets().expectedTotal(), 0);
  ASSERT_TRUE(rig.page.finishLoading(game));
  EXPECT_EQ(game.initCount(), 1);
  EXPECT_TRUE(game.isRunning());
  EXPECT_EQ(game.assets().completedLoads(), game.assets().expectedTotal());
  EXPECT_FALSE(game.assets().sheet("spriteSheet"));
  EXPECT_TRUE(game.assets().pigeonFrames(PigeonAnimation::Idle).empty());
  // The screen first gets a fade class and is taken out of the page 500 ms later, so both moments
  // are checked.
  EXPECT_TRUE(rig.page.dom.hasClass("loading-screen", "fade-out"));
  rig.page.timers.advance(500);
  EXPECT_FALSE(rig.page.dom.exists("loading-screen"));
  // Waits well past the end of loading, to show that nothing left on a timer runs init a second
  // time.
  rig.page.timers.advance(5000);
  EXPECT_EQ(game.initCount(), 1);
}

TEST(GameLoading, LoadedSheetsGetTheirFrameLists) {
  GameRig rig;
  Game& game = rig.running();
  EXPECT_TRUE(game.assets().sheet("spriteSheet"));
  const FrameList& flight = game.assets().pigeonFrames(PigeonAnimation::Flight);
  ASSERT_EQ(flight.size(), 4u);
  // The second flight frame is column 1, row 3 of a grid of 32-pixel cells: x = 1 * 32, y = 3 * 32
  // = 96.
  EXPECT_EQ(flight[1], (SpriteFrame{32, 96, 32, 32, 100}));
  // The evolved monster's and the creatures' sheets ship, and a grid sheet gets its lists once it
  // loads; lists of sheets this build has no art for stay empty.
  EXPECT_TRUE(game.assets().sheet("monsterFinalSprite"));
  EXPECT_TRUE(game.assets().sheet("monsterEvo2Sprite"));
  // The creatures' sheets come once the first frame is on screen.
  rig.page.timers.runFrame();
  // The first call draws the first frame; the second is where the late sheets are requested. Only
  // then does completeAll have something to answer.
  rig.page.timers.runFrame();
  rig.page.images.completeAll();
  EXPECT_TRUE(game.assets().sheet("cobraSprite"));
  EXPECT_EQ(game.assets().frameLists("cobraFrames")["attack"].size(), 5u);
  EXPECT_TRUE(game.assets().frameLists("sacrificeMageFrames")["idle"].empty());
}

// Sheet and row have to change together, since a row number has meaning only within its own sheet.
// Counts 2 and 6 give the same look, so the last one holds for later evolutions. The saves do not
// unlock the sparrow themselves: the load derives that from a count of 1 or more.
TEST(GameMonster, TheSheetAndRowFollowTheEvolutionCount) {
  struct Case {
    double evolutions;
    const char* field;
    int row;
    bool sparrow;
  };
  const Case cases[] = {{0, "monsterIdleSprite", 0, false},
                        {1, "monsterFinalSprite", 2, true},
                        {2, "monsterEvo2Sprite", 3, true},
                        {6, "monsterEvo2Sprite", 3, true}};
  for (const Case& c : cases) {
    GameRig rig;
    // Starts from a complete default state, so the evolution count is the one difference between
    // the cases.
    Json save = stateToJson(createDefaultState({}));
    save["evolutionCount"] = c.evolutions;
    rig.storeSave(save);
    Game& game = rig.running();
    EXPECT_EQ(game.monsterSpriteField, c.field) << c.evolutions;
    EXPECT_EQ(game.monsterAnim.row, c.row) << c.evolutions;
    EXPECT_EQ(game.state().sparrow.unlocked, c.sparrow) << c.evolutions;
  }
}

TEST(GameMonster, AnEvolvedLookWhoseSheetFailedToLoadKeepsTheIdleSheet) {
  GameRig rig(false);
  // Serves each sheet except the one that evolution 1 wants, so that request alone fails.
  for (const SheetAsset& asset : sheetAssets())
    if (std::string_view(asset.field) != "monsterFinalSprite") rig.page.images.serveImage(asset.url, 128, 128);
  Json save = stateToJson(createDefaultState({}));
  save["evolutionCount"] = 1;
  rig.storeSave(save);
  Game& game = rig.running();
  EXPECT_FALSE(game.assets().sheet("monsterFinalSprite"));
  EXPECT_EQ(game.monsterSprite, game.assets().sheet("monsterIdleSprite"));
  // The row falls back together with the sheet: row 2 belongs to the evolved sheet and would cut
  // wrong cells out of the idle one.
  EXPECT_EQ(game.monsterAnim.row, 0);
}

TEST(GameMonster, AfterAnEvolutionTheSpriteFollowsTheNewCount) {
  GameRig rig;
  Game& game = rig.running();
  game.currentMap = 3;
  game.monsterAnim = {1, 0, 0};  // the evolving row: 13 frames
  game.isMonsterEvolving = true;
  // The count is already 2 while the animation plays, yet the sprite must wait for the animation
  // to end.
  game.state().evolutionCount = 2;
  // Each update of 0.1 s moves one frame: 11 updates reach frame 11 and the twelfth reaches frame
  // 12, the last of the 13. That frame is still shown for its full time; the thirteenth update
  // ends the evolution and picks the new sheet and row.
  for (int i = 0; i < 11; ++i) game.update(0.1);
  EXPECT_EQ(game.monsterAnim.frame, 11);
  EXPECT_TRUE(game.isMonsterEvolving);
  game.update(0.1);  // the last frame
  EXPECT_TRUE(game.isMonsterEvolving);
  game.update(0.1);
  EXPECT_FALSE(game.isMonsterEvolving);
  EXPECT_EQ(game.monsterSpriteField, "monsterEvo2Sprite");
  EXPECT_EQ(game.monsterSprite, game.assets().sheet("monsterEvo2Sprite"));
  EXPECT_EQ(game.monsterAnim.row, 3);
  EXPECT_EQ(game.monsterAnim.frame, 0);
  // Not evolving, the row loops over its frames.
  for (int i = 0; i < kMonsterAnimConfig[3].frames; ++i) game.update(0.1);
  EXPECT_EQ(game.monsterAnim.frame, 0);
}

// Nothing competes with the start for the network: sound files are fetched once the first frame
// is on screen, that is when the next one is drawn.
TEST(GameLoading, SoundFilesLoadOnlyOnceTheFirstFrameIsOnScreen) {
  GameRig rig;
  Game& game = rig.running();
  // Picks out the elements whose source lies in the sounds folder, because other audio elements
  // may exist on the page.
  auto soundFiles = [&rig] {
    std::vector<Audio::ElementId> ids;
    for (const auto& [id, e] : rig.page.audio.elements())
      if (e.src.rfind("assets/sounds/", 0) == 0) ids.push_back(id);
    return ids;
  };
  // Browsers refuse to play sound before a user gesture. Giving it first shows that even an
  // allowed track waits for the first frame.
  rig.page.audio.gesture();
  // Advancing the timers draws no frame, as the loop's frame count of 1 after the next runFrame
  // shows. A track has been chosen by now, but its file is not requested.
  rig.page.timers.advance(1000);
  const std::string track = game.soundManager()->getCurrentTrack();
  ASSERT_NE(track, "none");
  EXPECT_TRUE(soundFiles().empty());
  rig.page.timers.runFrame();
  ASSERT_EQ(game.loop().frame(), 1);
  EXPECT_TRUE(soundFiles().empty());
  // The second frame's callback is the proof that the first one reached the screen. One file is
  // requested, that of the current track.
  rig.page.timers.runFrame();
  ASSERT_EQ(soundFiles().size(), 1u);
  const FakeAudio::Element& music = rig.page.audio.el(soundFiles()[0]);
  EXPECT_EQ(music.src, SoundManager::soundPath(SoundManager::trackFile(track)));
  rig.page.audio.flush();  // the gesture came first: it plays as soon as it has loaded
  EXPECT_FALSE(music.paused);
}

// The sheets no first frame draws (cinematics, weather, emotes) are not awaited by the start and are
// fetched, like the sound files, once the first frame is on screen.
TEST(GameLoading, LateSheetsLoadOnlyOnceTheFirstFrameIsOnScreen) {
  // Answering all pending images after each stage turns "not requested yet" into "not loaded",
  // which the count below can see: 0 before the first frame, 0 after it, and all of them after the
  // second.
  GameRig rig;
  Game& game = rig.running();  // the start did not wait for them
  std::vector<std::string> late;
  for (const SheetAsset& asset : sheetAssets())
    if (asset.late) late.emplace_back(asset.field);
  // With an empty list the comparisons below would hold without testing anything.
  ASSERT_FALSE(late.empty());
  const auto loaded = [&] {
    int n = 0;
    for (const std::string& field : late) n += static_cast<bool>(game.assets().sheet(field));
    return n;
  };
  rig.page.images.completeAll();
  EXPECT_EQ(loaded(), 0);  // not even asked for
  rig.page.timers.runFrame();
  rig.page.images.completeAll();
  EXPECT_EQ(loaded(), 0);
  rig.page.timers.runFrame();  // the first frame is on screen
  rig.page.images.completeAll();
  EXPECT_EQ(loaded(), static_cast<int>(late.size()));
  EXPECT_TRUE(game.assets().sheet("spriteSheet"));
}

// The 1000 ms become 60 ticks, and each tick simulates 0.016 s, so 0.96 s pass in the game and not
// a full second. Tests that call advanceTime must count with this step.
TEST(GameAutomation, AdvanceTimeRunsSixtyTicksOfOneStepOutsideARun) {
  GameRig rig;
  Game& game = rig.running();
  const double time = game.time();
  const long steps = game.logicFrame;
  const double playTime = game.state().playTime;
  game.advanceTime(1000);
  EXPECT_NEAR(game.time() - time, 0.96, 1e-9);
  EXPECT_EQ(game.logicFrame - steps, 60);
  EXPECT_NEAR(game.state().playTime - playTime, 0.96, 1e-9);
}

TEST(GameAutomation, AdvanceTimeOfZeroOnlyDraws) {
  GameRig rig;
  Game& game = rig.running();
  // Drops the commands recorded so far, so the calls read below come from this one frame.
  rig.page.canvasBackend.clearCommands();
  const double time = game.time();
  const long frame = game.loop().frame();
  game.advanceTime(0);
  EXPECT_EQ(game.time(), time);
  // One frame was drawn though the game's time stood still: drawing does not depend on a logic
  // step having run.
  EXPECT_EQ(game.loop().frame(), frame + 1);
  // The frame clears the whole canvas and draws the meadow under the bird.
  const std::vector<std::string> calls = rig.page.canvasBackend.calls(game.canvasId());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "clearRect(0, 0, 1280, 720)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "fillStyle = \"#5e9d58\""), calls.end());
}

// getPlayerRenderPosition keeps state between calls. It notices a moved bird when it is called,
// and starts easing from the point last drawn at the time passed in. The order and the times of
// the calls below are therefore part of the test, and a call whose result is dropped still
// matters.
TEST(GameRender, TheDrawnBirdEasesOverOneStepAndJumpsOnTeleportOrMapChange) {
  GameRig rig;
  Game& game = rig.running();
  auto& player = game.state().player;
  auto drawnAt = [&](double ms) {
    const Vec2 p = game.getPlayerRenderPosition(ms);
    return std::pair{p.x, p.y};
  };
  player.x = 100;
  player.y = 200;
  game.getPlayerRenderPosition(1000);  // settles on the bird
  EXPECT_EQ(drawnAt(1000), std::pair(100.0, 200.0));

  player.x = 110;  // one step: eased over 16 ms from where it is drawn
  // The move is first seen at 2000, so the easing starts there: 8 ms later the bird is halfway at
  // 105, and from 16 ms on it stays at 110.
  EXPECT_EQ(drawnAt(2000), std::pair(100.0, 200.0));
  EXPECT_EQ(drawnAt(2008), std::pair(105.0, 200.0));
  EXPECT_EQ(drawnAt(2016), std::pair(110.0, 200.0));
  EXPECT_EQ(drawnAt(2100), std::pair(110.0, 200.0));

  player.y = 220;  // a step during the easing starts from the drawn point
  // Starts an easing from y 200 to 220 at 3000.
  drawnAt(3000);
  player.y = 240;
  // At 3008 the bird is drawn halfway, at y 210, and the new target of 240 is noticed. The next
  // easing runs from 210 to 240 and ends at 3024, without a jump back to 220.
  EXPECT_EQ(drawnAt(3008), std::pair(110.0, 210.0));
  EXPECT_EQ(drawnAt(3024), std::pair(110.0, 240.0));

  player.x = 110 + 129;  // farther than the teleport distance
  EXPECT_EQ(drawnAt(4000), std::pair(239.0, 240.0));
  // One pixel would normally be eased and still be drawn at 239. The changed map makes it jump, so
  // the bird does not slide in from its place on the old map.
  player.x = 240;
  game.currentMap = 3;  // a new map
  EXPECT_EQ(drawnAt(4001), std::pair(240.0, 240.0));
}

// Outside tools read this text by field name, so the test pins the top-level names and their
// order, the exact field set of the listed blocks, and the rounding. A field added to one of these
// blocks has to be added here too.
TEST(GameText, HoldsEverySchemaFieldWithItsRounding) {
  GameRig rig;
  Json save = stateToJson(createDefaultState({}));
  // Chosen with a fraction above one half: the text shows 1234, cut down, while 7.6 fish become 8,
  // rounded. The feathers are given as a string because such amounts are kept as big decimals.
  save["resources"]["popcorn"] = 1234.56;
  save["resources"]["goldenFeathers"] = "1.5e30";
  save["totalFishCaught"] = 7.6;
  save["expedition"] = {{"saveVersion", 3}, {"activeRun", {{"currentFloor", 4}}}};
  rig.storeSave(save);
  Game& game = rig.running();
  // A stored run is never loaded (the save manager folds it away): the run is the live state's.
  (*game.state().expedition)["activeRun"] = {{"currentFloor", 4}};
  game.state().player.x = 10.26;
  game.state().player.y = 20.24;
  game.motion.velocityX = -3.35;
  // The zoom keeps three decimals (1.23456 becomes 1.235), while positions and speeds keep one
  // (10.26 becomes 10.3).
  game.zoom = 1.23456;
  // Exactly half a tenth, which rounds up to 0.1.
  game.cameraX = 0.05;

  const Json text = Json::parse(game.renderGameToText());
  const char* const keys[] = {"coordinateSystem", "map",         "camera",    "player",
                              "qwibsmith",        "modes",       "resources", "companions",
                              "multiplayer",      "matchmaking", "minigame",  "expedition",
                              "sunflowerField",   "echoFieldScene", "fishing"};
  // Must stop the test on a mismatch: the loop below indexes keys by the number of fields in the
  // text and would run past the end if there were more.
  ASSERT_EQ(text.size(), std::size(keys));
  size_t i = 0;
  for (const auto& [key, value] : text.items()) EXPECT_EQ(key, keys[i++]);

  const struct {
    const char* block;
    std::vector<const char*> fields;
  } blocks[] = {
      {"map", {"id", "name", "worldWidth", "worldHeight"}},
      {"camera", {"x", "y", "zoom"}},
      {"player", {"x", "y", "vx", "vy", "facingRight", "clickTargetX", "clickTargetY"}},
      {"modes",
       {"isRunning", "startScreenVisible", "settingsOpen", "matchmakingPanelOpen", "arcadeWindowFocused",
        "movementMode", "isFishing", "isTransitioning"}},
      {"resources",
       {"popcorn", "goldenPopcorn", "echoPopcorn", "goldenFeathers", "sunflowerSeeds", "monetariaMoneta", "twigs",
        "fishCaught"}},
      {"companions",
       {"sparrowUnlocked", "sparrowLevel", "seagullUnlocked", "daveUnlocked", "daveState", "daveLevel", "daveXp",
        "daveXpNeeded", "daveSeedTrainingLevel", "daveSeedTrainingCost", "daveSweepSize", "daveGoldenPopcornFlatBonus",
        "parrotSkillPoints", "daveXpGainMultiplier", "daveXpPerSecond", "davePickupsPerSecond", "daveSpeedMultiplier",
        "daveGoldenPopcornMultiplier"}},
      {"matchmaking", {"windowVisible", "windowFocused", "windowBounds"}},
      {"expedition",
       {"inRun", "currentFloor", "enemyCount", "enemies", "lootDropCount", "parrotHealth", "floorWheel"}},
      {"fishing", {"isCasting", "isReeling", "cooldown", "catchPopup", "level", "xp", "activeBuffs"}},
  };
  for (const auto& b : blocks) {
    const Json& block = text[b.block];
    // The equal size together with the check of each name rules out extra fields as well as
    // missing ones.
    ASSERT_EQ(block.size(), b.fields.size()) << b.block;
    for (const char* f : b.fields) EXPECT_TRUE(block.contains(f)) << b.block << "." << f;
  }

  EXPECT_EQ(text["coordinateSystem"], "origin=top-left,+x=right,+y=down, units=pixels");
  EXPECT_EQ(text["map"], (Json{{"id", 0}, {"name", "Meadow"}, {"worldWidth", 1056}, {"worldHeight", 792}}));
  EXPECT_EQ(text["camera"], (Json{{"x", 0.1}, {"y", 0}, {"zoom", 1.235}}));
  EXPECT_EQ(text["player"]["x"], 10.3);
  EXPECT_EQ(text["player"]["y"], 20.2);
  EXPECT_EQ(text["player"]["vx"], -3.3);  // Math.round rounds halves up
  EXPECT_EQ(text["player"]["clickTargetX"], nullptr);
  EXPECT_EQ(text["modes"]["isRunning"], true);
  EXPECT_EQ(text["modes"]["movementMode"], "wasd");
  EXPECT_EQ(text["resources"]["popcorn"], 1234);
  // Too large for a plain number, so it is written as a string.
  EXPECT_EQ(text["resources"]["goldenFeathers"], "1.5e+30");
  EXPECT_EQ(text["resources"]["fishCaught"], 8);
  EXPECT_EQ(text["companions"]["daveXpNeeded"], 40);
  EXPECT_EQ(text["companions"]["daveGoldenPopcornMultiplier"], 1.01);
  EXPECT_EQ(text["matchmaking"]["windowBounds"], (Json{{"left", 0}, {"top", 0}, {"width", 900}, {"height", 676}}));
  EXPECT_EQ(text["multiplayer"], nullptr);
  // An unfinished run in the save is no run: only its floor shows (and the closed floor wheel).
  Json expedition = text["expedition"];
  EXPECT_EQ(expedition["floorWheel"]["phase"], "closed");
  // The wheel was checked by its phase; without it the rest can be compared as one exact object.
  expedition.erase("floorWheel");
  EXPECT_EQ(expedition, (Json{{"inRun", false},
                                      {"currentFloor", 4},
                                      {"enemyCount", 0},
                                      {"enemies", Json::array()},
                                      {"lootDropCount", 0},
                                      {"parrotHealth", nullptr}}));
}

TEST(GameText, AnUnnamedMapFallsBackToItsNumber) {
  GameRig rig;
  Game& game = rig.running();
  // Set directly, without a map change, since the snapshot looks the name up from the number
  // alone.
  game.currentMap = 29;
  EXPECT_EQ(Json::parse(game.renderGameToText())["map"]["name"], "Map 29");
}

TEST(GameSave, SaveStampsAndWritesTheStateAndAReloadKeepsIt) {
  GameRig rig;
  Game& game = rig.running();
  game.advanceTime(1000);
  // Sets the wall clock apart from the timers' clock: lastActiveAt is stamped from it, while
  // playTime counts simulated seconds.
  rig.page.timers.setWallClock(1800000000000.0);
  game.save(true);
  const Json stored = rig.storedSave();
  EXPECT_EQ(stored["lastActiveAt"], 1800000000000.0);
  EXPECT_NEAR(stored["playTime"].get<double>(), 0.96, 1e-9);
  EXPECT_FALSE(game.savePending);

  GameRig reloaded;
  // A second rig with a copy of the stored items acts as the page after a reload: nothing else
  // passes from the first game to the second.
  reloaded.page.storage.area(StorageArea::Local).items = rig.page.storage.area(StorageArea::Local).items;
  Game& again = reloaded.running();
  EXPECT_NEAR(again.state().playTime, 0.96, 1e-9);
}

// Two layers are kept apart here. The game hands a state to the manager at most once every 2 s,
// which saves counts; the manager decides when one reaches the storage, which writes() counts.
TEST(GameSave, RequestsAreThrottledToOneSaveEveryTwoSeconds) {
  GameRig rig;
  Game& game = rig.running();
  SaveManager& manager = game.saveManager();
  // Each save hands the manager a state, which it stamps as its pending save.
  int saves = 0;
  manager.onPersistenceStatusChange([&](const PersistenceStatus& status) { saves += status.pendingWrites > 0; });
  // Discards whatever was counted while subscribing.
  saves = 0;
  game.saveThrottleTimer = 10;  // a quiet spell: the next step saves at once
  game.requestSave();
  game.update(0.016);
  rig.page.timers.runDue();  // its storage writes, one a task
  EXPECT_EQ(manager.writes(), 1);  // the first save of the page is written at once
  // Ten requests set the same pending mark and lead to one save.
  for (int i = 0; i < 10; ++i) game.requestSave();
  // 124 steps of 0.016 s stop just short of 2 s. The two steps after them reach 2.016 s, so the
  // limit is passed even if rounding shifts it by one step.
  for (int i = 0; i < 124; ++i) game.update(0.016);  // 1.984 s
  const int afterFirst = saves;
  game.update(0.016);
  game.update(0.016);
  EXPECT_EQ(saves, afterFirst + 1);
  // Another 3.2 s pass, longer than the throttle: without a new request no save follows.
  for (int i = 0; i < 200; ++i) game.update(0.016);
  EXPECT_EQ(saves, afterFirst + 1);  // nothing asked for
  EXPECT_EQ(manager.writes(), 1);    // unforced writes wait for the manager's minute
}

TEST(GameSave, HidingLeavingOrUnloadingThePageWritesTheLatestStateAtOnce) {
  const std::pair<const char*, std::function<void(FakePage&)>> triggers[] = {
      {"hidden", [](FakePage& p) { p.media.setHidden(true); }},
      {"pagehide", [](FakePage& p) { p.pageEvents.firePageHide(); }},
      {"beforeunload", [](FakePage& p) { p.pageEvents.fireBeforeUnload(); }},
  };
  for (const auto& [name, trigger] : triggers) {
    GameRig rig;
    Game& game = rig.running();
    // A forced save writes at once and starts the manager's minute, so the unforced one below is
    // held in memory.
    game.save(true);
    game.state().playTime = 42;
    game.save();  // unforced, within the minute: held
    // Shows that the new value is still missing from the storage, so the check after the trigger
    // cannot pass by accident.
    EXPECT_NE(rig.storedSave()["playTime"], 42) << name;
    trigger(rig.page);
    EXPECT_EQ(rig.storedSave()["playTime"], 42) << name;
  }
}

// The four texts fail in different ways: no valid JSON, JSON that is not an object, a version that
// is too new, and an object without any known save field. In each case even a forced save must
// leave the stored text as it was, and the raw text must also be found under a copy key.
TEST(GameSave, AnUnreadableSaveIsKeptAndNeverOverwritten) {
  const char* const stored[] = {"{not json", "[1, 2]", "{\"saveVersion\": 99, \"resources\": {}}", "{\"other\": 1}"};
  for (const char* text : stored) {
    GameRig rig;
    rig.page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)] = text;
    Game& game = rig.running();
    EXPECT_TRUE(game.saveManager().readOnly()) << text;
    game.save(true);
    auto& items = rig.page.storage.area(StorageArea::Local).items;
    EXPECT_EQ(items[std::string(kSaveStorageKey)], text);
    bool kept = false;
    for (const auto& [key, value] : items) {
      if (key.rfind(kUnreadableCopyPrefix, 0) == 0) kept = Json::parse(value)["raw"] == text;
    }
    EXPECT_TRUE(kept) << text;
  }
}

// A provider whose read answers later: the page cannot wait for it at load.
class LateProvider final : public SaveProvider {
 public:
  // Hands back a read that has no answer yet, and nothing in the test ever answers it.
  SaveRead read(std::string_view, const WriteContext*) override { return SaveRead::later({}); }
  // Answers at once and counts, so a write that did get through would show in the counter.
  Pending<Done> write(std::string_view, std::string_view, const WriteContext*) override {
    ++writes;
    return Pending<Done>::resolved({});
  }
  int writes = 0;
};

// A pending read must not be taken for an empty save: the game would start fresh and write over
// progress it had not seen yet. It becomes read-only instead.
TEST(GameSave, AReadStillPendingAtLoadIsAFailedReadAndNothingIsWrittenOverIt) {
  GameRig rig;
  LateProvider provider;
  // Built by hand because make() sets no save provider.
  GameOptions options;
  options.profiler = &rig.profiler;
  options.saveProvider = &provider;
  rig.game = std::make_unique<Game>(rig.page.browser, std::move(options));
  rig.game->start();
  ASSERT_TRUE(rig.page.finishLoading(*rig.game));
  EXPECT_TRUE(rig.game->saveManager().readOnly());
  rig.game->save(true);
  EXPECT_EQ(provider.writes, 0);
}

// Counts the stored items whose key starts with the copy prefix; the save itself has another key
// and is not counted.
size_t unreadableCopies(const std::map<std::string, std::string, std::less<>>& items) {
  return static_cast<size_t>(std::count_if(
      items.begin(), items.end(), [](const auto& item) { return item.first.rfind(kUnreadableCopyPrefix, 0) == 0; }));
}

TEST(GameSave, AnUnreadableSaveIsCopiedOnceHoweverOftenThePageLoads) {
  // Lives outside the rigs and carries the storage from one page load to the next: reload copies
  // it in before the game starts and takes it back afterwards.
  std::map<std::string, std::string, std::less<>> items{{std::string(kSaveStorageKey), "{not json"}};
  double clock = 1800000000000.0;
  auto reload = [&](const char* stored) {
    GameRig rig;
    items[std::string(kSaveStorageKey)] = stored;
    rig.page.storage.area(StorageArea::Local).items = items;
    // The clock moves on by a second at each load. The same backup key is returned anyway, so an
    // existing copy is recognised by its text and not by its time.
    rig.page.timers.setWallClock(clock += 1000);
    Game& game = rig.running();
    EXPECT_TRUE(game.saveManager().readOnly());
    const FakeDom::Node* panel = rig.page.dom.find("qwib-save-safety-panel");
    EXPECT_TRUE(panel && panel->attribute("data-view") == "recovery") << stored;
    if (panel) {
      EXPECT_NE(panel->textContent().find("The save could not be read. The game is read-only to prevent an overwrite."),
                std::string::npos);
    }
    items = rig.page.storage.area(StorageArea::Local).items;
    // Returns the key of the copy that holds this text, or an empty string if there is none.
    return game.saveManager().getPersistenceStatus().recovery->unreadableBackupKey.value_or("");
  };
  const std::string first = reload("{not json");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reload("{not json"), first);
  EXPECT_EQ(unreadableCopies(items), 1u);
  // Another unreadable text is another copy; a copy removed by hand is written again.
  const std::string second = reload("[1, 2]");
  EXPECT_NE(second, first);
  EXPECT_EQ(unreadableCopies(items), 2u);
  // With the first copy gone, one is left. The next load finds no copy of "{not json", writes one
  // under a new key and brings the count back to 2.
  items.erase(first);
  EXPECT_NE(reload("{not json"), first);
  EXPECT_EQ(unreadableCopies(items), 2u);
}

// Runs twice, once with a storage that refuses writes and once with a state too large to be
// written, since both must lead to the same panel but to different error codes.
TEST(GameSave, AFailedWriteShowsTheSafetyPanelUntilAWriteSucceeds) {
  for (const bool tooLarge : {false, true}) {
    GameRig rig;
    Game& game = rig.running();
    FakeStorage::Area& local = rig.page.storage.area(StorageArea::Local);
    auto lastError = [&] {
      const auto& error = game.saveManager().getPersistenceStatus().error;
      return error ? error->message : std::string();
    };
    // An empty text means that the panel is in the page but shows no view; a missing panel gives
    // its own text, so the two cannot be confused.
    auto shownView = [&] {
      const FakeDom::Node* panel = rig.page.dom.find("qwib-save-safety-panel");
      return panel ? panel->attribute("data-view").value_or("") : std::string("(no panel)");
    };
    // A first good save, so that the panel is known to be quiet before the failure.
    game.save(true);
    EXPECT_EQ(shownView(), "");
    if (tooLarge) {
      // This one string is as long as the whole text may be, so the rest of the state takes the
      // save over the limit.
      game.state().settings["huge"] = std::string(kMaxSaveTextBytes, 'x');
    } else {
      local.failWrites = true;  // the quota is full
    }
    game.save(true);
    EXPECT_EQ(lastError(), tooLarge ? "save_text_too_large" : "save_write_failed");
    EXPECT_EQ(shownView(), "not-saved") << tooLarge;
    EXPECT_NE(rig.page.dom.find("qwib-save-safety-panel")->textContent().find("PROGRESS NOT SAVED"), std::string::npos);
    // A second failure must not close or change the panel.
    game.save(true);
    EXPECT_EQ(shownView(), "not-saved");
    // Both causes are undone whichever of them was used. The save below is unforced and held, so
    // it is the timed flush that writes it and clears the panel and the error.
    local.failWrites = false;
    game.state().settings.erase("huge");
    game.save();
    // The background flush retries the write once a minute.
    rig.page.timers.advance(SaveManager::safetyAutoFlushIntervalMs);
    EXPECT_EQ(shownView(), "") << tooLarge;
    EXPECT_EQ(lastError(), "");
  }
}

TEST(GameSettings, TheSavedScientificSettingFormatsNumbers) {
  GameRig rig;
  rig.storeSave(Json::parse(R"({"resources": {"popcorn": 5}, "settings": {"useScientific": true}})"));
  Game& game = rig.running();
  EXPECT_EQ(game.formatNum(1e6), "1.000e+6");
  // Cleared first, so that the mark found below must come from the setter.
  game.savePending = false;
  game.setScientificNotationSetting(false);
  EXPECT_EQ(game.formatNum(1e6), "1.000M");
  EXPECT_EQ(game.state().settings["useScientific"], false);
  EXPECT_TRUE(game.savePending);
  game.setScientificNotationSetting(true);
  EXPECT_EQ(game.formatNum(1234567), "1.235e+6");
  // Only a real true turns the notation on: the text "yes" counts as off. It was on just before,
  // so the change to "1.000M" shows that the load applied the setting.
  game.applyLoadedState(Json::parse(R"({"resources": {}, "settings": {"useScientific": "yes"}})"), true);
  EXPECT_EQ(game.formatNum(1e6), "1.000M");
  game.applyLoadedState(Json::parse(R"({"resources": {}, "settings": {"useScientific": true}})"), true);
  EXPECT_EQ(game.formatNum(1e6), "1.000e+6");
  // The notation is set by a free function and not on the game, so it would outlast this test and
  // change the numbers in later ones.
  setScientificNotation(false);
}

// After a failed tick the state in memory may be half updated, so even a forced save must not
// replace the last good one.
TEST(GameSave, AFailedTickSuspendsSaving) {
  GameRig rig;
  Game& game = rig.running();
  game.suspendSavingAfterFailure();
  game.save(true);
  EXPECT_EQ(game.saveManager().writes(), 0);
  // count() leaves the map alone, where operator[] would insert the very key that must be absent.
  EXPECT_FALSE(rig.page.storage.area(StorageArea::Local).items.count(std::string(kSaveStorageKey)));
}

// The window is 1280 by 720 in each case, so the screen decides. The rows fit the smaller of width
// / 1920 and height / 1080, held to at least 1 and rounded to three decimals: 2560 by 1080 gives
// 1, because the height limits it, and 2560 by 1440 gives 1.333.
TEST(GameResize, TheInterfaceScaleFollowsTheLargerOfViewportAndScreen) {
  struct Case {
    ViewSize screen;
    double scale;
    const char* css;
  };
  const Case cases[] = {{{3840, 2160}, 2, "2.000"},
                        {{1600, 900}, 1, "1.000"},
                        {{2560, 1080}, 1, "1.000"},
                        {{2560, 1440}, 1.333, "1.333"}};
  for (const Case& c : cases) {
    GameRig rig;
    rig.page.media.setScreenSize(c.screen);
    Game& game = rig.running();
    EXPECT_EQ(game.desktopUiScale, c.scale) << c.screen.width;
    EXPECT_EQ(rig.page.dom.documentElement().style["--desktop-ui-scale"], c.css) << c.screen.width;
    // The game lays itself out in scaled units, 640 wide at scale 2, while the canvas keeps its
    // full 1280 pixels.
    EXPECT_NEAR(game.screenWidth, 1280 / c.scale, 1e-9);
    EXPECT_EQ(rig.page.canvas.size(game.canvasId()).width, 1280);
  }
  GameRig mobile;
  mobile.page.media.setScreenSize({3840, 2160});
  // Must be set before the game starts. The mobile layout ignores the large screen and writes a
  // plain "1", without the three decimals of the desktop.
  mobile.page.media.setMatches(Game::kMobileLayoutQuery, true);
  Game& game = mobile.running();
  EXPECT_EQ(game.desktopUiScale, 1);
  EXPECT_EQ(mobile.page.dom.documentElement().style["--desktop-ui-scale"], "1");
  EXPECT_TRUE(mobile.page.dom.hasClass(Dom::kBody, "is-mobile"));
}

TEST(GamePlayer, HoldingDMovesTheBirdRightAndBlurReleasesIt) {
  GameRig rig;
  Game& game = rig.running();
  const double x = game.state().player.x;
  EXPECT_EQ(x, 528);  // init puts the bird at the world's centre
  rig.key("keydown", "KeyD", "d");
  game.advanceTime(500);
  EXPECT_GT(game.state().player.x, x + 20);
  EXPECT_GT(game.motion.velocityX, 0);
  EXPECT_TRUE(game.motion.facingRight);
  // A window that loses focus gets no keyup, so without this release the bird would go on running.
  // The next two seconds show its speed dying away.
  rig.page.windows.fire("blur");
  EXPECT_FALSE(game.input().isKeyDown("d"));
  game.advanceTime(2000);
  EXPECT_NEAR(game.motion.velocityX, 0, 1e-3);
  // A held Ctrl does not hold the key.
  DomEvent withCtrl;
  // Ctrl with a letter is a shortcut of the browser or the page, and its keyup may not arrive;
  // taken as movement, it could leave the bird walking.
  withCtrl.type = "keydown";
  withCtrl.code = "KeyA";
  withCtrl.key = "a";
  withCtrl.ctrlKey = true;
  rig.page.dom.dispatch(rig.page.dom.body(), withCtrl);
  EXPECT_FALSE(game.input().isKeyDown("a"));
}

// While the page is hidden the loop goes on simulating from a timer and counts those seconds. On
// return that count is cleared and the loop's last time is set to now, since otherwise the next
// tick would add the hidden 30 s again.
TEST(GamePlayer, HidingThePageReleasesKeysAndTheFirstVisibleTickSkipsTheGap) {
  GameRig rig;
  Game& game = rig.running();
  rig.key("keydown", "ArrowUp", "ArrowUp");
  EXPECT_TRUE(game.input().isKeyDown("arrowup"));
  rig.page.media.setHidden(true);
  EXPECT_FALSE(game.input().isKeyDown("arrowup"));
  rig.page.timers.advance(30000);
  // The 0.3 s of tolerance leaves room for the coarse steps of the hidden timer.
  EXPECT_NEAR(game.loop().hiddenTabSimulatedSeconds(), 30, 0.3);
  const double time = game.time();
  rig.page.media.setHidden(false);
  EXPECT_EQ(game.loop().hiddenTabSimulatedSeconds(), 0);
  EXPECT_EQ(game.loop().lastTime(), rig.page.timers.now());
  rig.page.timers.advance(16);
  // 16 ms after the return, the game has moved on by less than 0.05 s.
  EXPECT_LT(game.time() - time, 0.05);
}

TEST(GameProfiler, CtrlBTogglesTheOverlay) {
  GameRig rig;
  Game& game = rig.running();
  DomEvent e;
  e.type = "keydown";
  e.code = "KeyB";
  e.key = "b";
  e.ctrlKey = true;
  // dispatch returns the event as the handlers left it. Its propagation was stopped, so the
  // shortcut does not also reach the game as a held B key.
  const DomEvent handled = rig.page.dom.dispatch(rig.page.dom.body(), e);
  EXPECT_TRUE(rig.profiler.isOverlayVisible());
  EXPECT_TRUE(handled.propagationStopped);
  EXPECT_FALSE(game.input().isKeyDown("b"));
  e.shiftKey = true;  // Ctrl+Shift+B is the snapshot, not the toggle
  rig.page.dom.dispatch(rig.page.dom.body(), e);
  // Still visible: a second toggle would have hidden the overlay.
  EXPECT_TRUE(rig.profiler.isOverlayVisible());
}

// The load benchmark reads the catch-up through the snapshot: the away time, and the
// first step after the load only once it has run.
TEST(GameProfiler, TheSnapshotCarriesTheLoadsCatchUpAndTheFirstStepAfterIt) {
  GameRig rig;
  const double now = 1800000000000.0;
  rig.page.timers.setWallClock(now);
  Json save = stateToJson(createDefaultState({}));
  // Eight hours in milliseconds, which the snapshot reports as 8 * 3600 = 28800 s away.
  save["lastActiveAt"] = now - 8 * 3600e3;
  rig.storeSave(save);
  // Uses make() and not running(): the save is loaded and the away time settled, but no step has
  // run yet, so the first tick and the total are still null.
  rig.make();
  Json catchUp = Json::parse(rig.profiler.snapshotText())["catchUp"];
  EXPECT_EQ(catchUp["awaySeconds"], 28800);
  EXPECT_GE(catchUp["offlineEarningsMs"].get<double>(), 0);
  EXPECT_TRUE(catchUp["firstTickMs"].is_null());
  EXPECT_TRUE(catchUp["totalMs"].is_null());

  ASSERT_TRUE(rig.page.finishLoading(*rig.game));
  rig.page.timers.advance(300);
  catchUp = Json::parse(rig.profiler.snapshotText())["catchUp"];
  EXPECT_EQ(catchUp["awaySeconds"], 28800) << "later steps leave the load's figures";
  ASSERT_TRUE(catchUp["firstTickMs"].is_number());
  // The total includes the offline earnings, so it cannot be smaller. The measured times depend on
  // the machine and are compared with each other, not with fixed numbers.
  EXPECT_GE(catchUp["totalMs"].get<double>(), catchUp["offlineEarningsMs"].get<double>());
}

// The options leave Steam out, so the achievement record in the save has no use here and the
// loaded state ends up without one.
TEST(GameAchievements, WithoutSteamTheLoadedRecordIsDropped) {
  GameRig rig;
  Json save = stateToJson(createDefaultState({}));
  save["achievements"] = {{"unlockedAt", {{"mine_giant_100", 1}}}};
  rig.storeSave(save);
  Game& game = rig.running();
  EXPECT_FALSE(game.state().achievements.has_value());
  EXPECT_FALSE(game.achievementManager().steamEnabled());
}

TEST(GameCurrencies, ReportedSeedsCountTowardTheHatProgress) {
  GameRig rig;
  Game& game = rig.running();
  game.reportCurrencyGain("seeds", 12.7);
  game.reportCurrencyGain("seeds", -5);
  // 12.7 counts as 12 whole seeds and the negative report is ignored; a plain sum would have ended
  // at 7.
  EXPECT_EQ(game.state().hatUnlockProgress["totalSunflowerSeedsGained"], 12);
  // The same report also feeds the rate display, which from then on counts reports for this key
  // instead of watching the amount.
  EXPECT_TRUE(game.currencyRates().hasAccumulator("seeds"));
}

}  // namespace
}  // namespace qwib
