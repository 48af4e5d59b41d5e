// The castle monster's feeding in the running game: the feed button's press and
// hold, what stops it, and the fed counters in the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/amounts.h"
#include "game/companions/evolution_cinematics.h"
#include "game/companions/evolution_requirements.h"
#include "game/companions/evolve_button.h"
#include "game/companions/feeding_particles.h"
#include "game/companions/monster_feeding.h"
#include "game/companions/monster_manager.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/diagnostics/profiler.h"
#include "game/i18n/localization.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_text.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/story/dialogue_manager.h"
#include "game/story/pigeon_speech.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// Runs a whole Game on a fake page, so castle tests press, wait and read the save as a player
// would. running() boots and loads the game, castle() adds the place, the talk and the popcorn,
// and readyToEvolve() adds full counters; one of them must run before the other helpers, which use
// `game` unchecked. The game keeps pointers into `page` and `profiler`, so it is declared last and
// destroyed first.
struct CastleRig {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  // The sheets are served before start(), since finishLoading() waits on them. A save to be loaded
  // must also be in the page's storage before this call. The fixed seed makes random draws, such
  // as the feeding particles, repeat from run to run.
  Game& running() {
    page.serveSheets();
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 7;
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    EXPECT_TRUE(page.finishLoading(*game));
    // Two frames: the first is on screen, so sound files may load.
    page.timers.runFrame();
    page.timers.runFrame();
    return *game;
  }
  // On the castle, talked to, holding `popcorn`.
  Game& castle(double popcorn) {
    Game& g = running();
    g.currentMap = map_id::kCastle;
    g.state().hasTalkedToMonster = true;
    g.state().resources.set("popcorn", toStoredAmount(Decimal(popcorn)));
    return g;
  }
  // Presses the middle of the button and does not let go: where feeding starts, the hold lasts
  // until releaseHeldActions() or until something else stops it. The result tells whether the
  // castle took the press, not whether anything was fed.
  bool pressFeedButton() {
    const RenderRect b = game->getCastleFeedButtonBounds();
    return game->handleCastlePointerDown(b.x + b.w / 2, b.y + b.h / 2);
  }
  // Dereferences the lookup, so the resources must already have a popcorn entry; castle() puts one
  // there.
  double popcorn() { return readAmount(*game->state().resources.find("popcorn")).toNumber(); }
  double fed() { return readAmount(game->state().monsterPopcornFed).toNumber(); }
  Json storedSave() { return parseSaveJson(page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)]); }
  std::string dialogueText() {
    const auto* text = page.dom.find("dialogue-text");
    return text ? text->textContent() : "";
  }
  // Reads the open dialogue to its end, one line at a time; the lines read.
  std::vector<std::string> readDialogue() {
    std::vector<std::string> lines;
    // The guard ends the loop after 20 lines, so a dialogue that never closes makes the line count
    // wrong instead of hanging the test.
    for (int guard = 0; guard < 20 && game->dialogueManager().active(); ++guard) {
      page.dom.click("dialogue-next-btn");  // completes the line
      lines.push_back(dialogueText());
      page.dom.click("dialogue-next-btn");  // moves on
      page.timers.runDue();
    }
    return lines;
  }
  // At evolution `evolution` with everything fed.
  Game& readyToEvolve(double evolution) {
    // The 1000 popcorn left in hand is there for the reset to clear. The counters are set to
    // exactly what the stage asks, while monsterFeedProgress is left alone, so readiness has to
    // come from the counters themselves.
    Game& g = castle(1000);
    g.state().evolutionCount = evolution;
    g.state().sunflowerUpgrades.set("d_unlock_evolve", 1);
    const EvolutionRequirements r = getEvolutionRequirements(evolution);
    g.state().monsterPopcornFed = r.popcorn;
    g.state().monsterFeathersFed = r.feathers;
    g.state().monsterSeedsFed = r.seeds;
    g.state().monsterTwigsFed = r.twigs;
    g.state().monsterMonetaFed = r.moneta;
    return g;
  }
};

TEST(MonsterFeeding, APressFeedsOnePercentAndHoldingFeedsTenPercentASecond) {
  CastleRig rig;
  // Half of the 10^7 popcorn that evolution 0 asks: enough for a press (10^5) and a second of
  // holding (10^6), yet too little to reach full progress, so the last part of the test can run
  // dry at 50 %.
  Game& game = rig.castle(5e6);
  EXPECT_TRUE(game.steps().has(UpdateStepId::HoldToFeed));
  ASSERT_TRUE(rig.pressFeedButton());
  EXPECT_TRUE(game.monsterFeeding().isHoldingFeed);
  EXPECT_EQ(rig.fed(), 1e5);  // 1 % of the 10^7 evolution 0 asks
  const double simulated = game.time();
  game.advanceTime(1000);
  // The feeding is measured against the game's own clock, in seconds, because the time simulated
  // need not be exactly the 1000 ms asked for.
  const double seconds = game.time() - simulated;
  EXPECT_NEAR(rig.fed(), 1e5 + 1e6 * seconds, 1);
  EXPECT_NEAR(rig.popcorn() + rig.fed(), 5e6, 1);  // moved, not made
  // Progress is a percentage: fed / 10^7 * 100, which is fed / 10^5.
  EXPECT_NEAR(game.state().monsterFeedProgress, rig.fed() / 1e5, 1e-6);

  game.releaseHeldActions();
  const double fed = rig.fed();
  game.advanceTime(1000);
  EXPECT_EQ(rig.fed(), fed);

  // Holding on with half the need held fills to that half and stops there.
  ASSERT_TRUE(rig.pressFeedButton());
  // About 1.1 million is fed by now and the new press adds 0.1 million. The remaining 3.8 million
  // goes at a million a second, so ten seconds is well past the point where the popcorn runs out.
  game.advanceTime(10000);
  EXPECT_NEAR(rig.fed(), 5e6, 1e-3);
  EXPECT_EQ(rig.popcorn(), 0);
  EXPECT_NEAR(game.state().monsterFeedProgress, 50, 1e-6);
}

TEST(MonsterFeeding, TheCountersAreSavedAndAReloadKeepsThem) {
  CastleRig rig;
  Game& game = rig.castle(2e6);
  ASSERT_TRUE(rig.pressFeedButton());
  // Half a second of holding brings the total to about 600,000, well under the 2 million held, so
  // it is the release that stops the feeding and not an empty stock.
  game.advanceTime(500);
  game.releaseHeldActions();
  const double fed = rig.fed();
  ASSERT_GT(fed, 1e5);
  game.save(true);
  const Json stored = rig.storedSave();
  EXPECT_NEAR(readAmount(stored["monsterPopcornFed"]).toNumber(), fed, 1e-6);
  EXPECT_NEAR(stored["monsterFeedProgress"].get<double>(), fed / 1e5, 1e-6);

  CastleRig reloaded;
  // The second rig has a page of its own, so the stored items are copied across before running()
  // loads them. castle() is not used here because it would overwrite the loaded popcorn and talk
  // flag.
  reloaded.page.storage.area(StorageArea::Local).items = rig.page.storage.area(StorageArea::Local).items;
  Game& again = reloaded.running();
  EXPECT_NEAR(reloaded.fed(), fed, 1e-6);
  EXPECT_NEAR(again.monsterManager().getEvolutionProgress(), fed / 1e5, 1e-6);
}

TEST(MonsterFeeding, NothingIsFedWhereTheButtonDoesNotFeed) {
  struct Case {
    const char* name;
    int map;
    bool talked;
    double evolution;
    double alreadyFed;
  };
  // Each row breaks one condition of a setup in which a press would otherwise feed. The last one
  // has the full 10^7 already fed, so there is nothing left to ask for.
  const Case cases[] = {
      {"another map", map_id::kMeadow, true, 0, 0},
      {"before the first talk", map_id::kCastle, false, 0, 0},
      {"evolution 5 needs no feeding", map_id::kCastle, true, 5, 0},
      {"full progress", map_id::kCastle, true, 0, 1e7},
  };
  for (const Case& c : cases) {
    CastleRig rig;
    Game& game = rig.castle(5e6);
    game.currentMap = c.map;
    game.state().hasTalkedToMonster = c.talked;
    game.state().evolutionCount = c.evolution;
    game.state().monsterPopcornFed = c.alreadyFed;
    rig.pressFeedButton();
    // A second passes after the press, so a hold that had started would show as popcorn missing.
    // The press's own result is not checked, since only the feeding matters here.
    game.advanceTime(1000);
    EXPECT_FALSE(game.monsterFeeding().isHoldingFeed) << c.name;
    EXPECT_EQ(rig.popcorn(), 5e6) << c.name;
    EXPECT_EQ(game.state().evolutionCount, c.evolution) << c.name;  // no evolution without d_unlock_evolve
  }
}

TEST(MonsterFeeding, TheFirstClickOnTheMonsterIsTheTalkAndIsSaved) {
  CastleRig rig;
  Game& game = rig.running();
  game.currentMap = map_id::kCastle;
  const RenderRect b = game.getCastleFeedButtonBounds();
  EXPECT_FALSE(game.handleCastlePointerDown(b.x + 1, b.y + 1));  // no button before the talk
  ASSERT_TRUE(game.handleCastlePointerDown(1138, 553));
  // The monster speaks first; the talk counts once its six lines are read.
  EXPECT_TRUE(game.dialogueManager().active());
  EXPECT_FALSE(game.state().hasTalkedToMonster);
  EXPECT_TRUE(game.handleCastlePointerDown(1138, 553));  // a second click opens nothing new
  // The flag is set by finishing the talk, so the lines have to be read through; opening the
  // dialogue is not enough.
  const std::vector<std::string> lines = rig.readDialogue();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], translateKey("monster.dialogue")[0].get<std::string>());
  EXPECT_TRUE(game.state().hasTalkedToMonster);
  // The test never calls save(), so finding the flag in storage proves that the end of the talk
  // saves by itself.
  EXPECT_EQ(rig.storedSave()["hasTalkedToMonster"], true);
  EXPECT_FALSE(game.handleCastlePointerDown(1138, 553));  // afterwards the monster's click is not taken
}

TEST(MonsterEvolution, AFullFeedingPlaysTheCinematicThenResetsAndSaves) {
  CastleRig rig;
  Game& game = rig.readyToEvolve(0);
  // Three things the reset must take away: a shop upgrade, a sunflower upgrade and a currency.
  // d_unlock_evolve, set by readyToEvolve(), is the one that must survive, or the next evolution
  // would be locked again.
  game.state().upgrades.set("p_value", 3);
  game.state().sunflowerUpgrades.set("d_prism_shine", 1);
  game.state().resources.set("goldenFeathers", 50);
  // With the counters full, the same press that would feed starts the evolution instead.
  ASSERT_TRUE(rig.pressFeedButton());
  EXPECT_TRUE(game.isEvoCinematicActive());
  EXPECT_FALSE(game.monsterFeeding().isHoldingFeed);
  // Passes if the press is refused, and also if it is taken without starting a hold; only feeding
  // under the cinematic would fail.
  EXPECT_FALSE(rig.pressFeedButton() && game.monsterFeeding().isHoldingFeed);  // the cinematic blocks feeding

  // The interface fades over a second while the monster speaks its four lines.
  rig.page.timers.advance(500);
  RenderContext mid;
  game.fillCastlePanels(mid);
  EXPECT_NEAR(mid.evolutionUIAlpha, 0.5, 1e-9);
  const std::vector<std::string> lines = rig.readDialogue();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], translateKey("monster.evoCinematic1")[0].get<std::string>());
  EXPECT_EQ(game.state().evolutionCount, 0);

  // The pigeon's response: the zoom, the evolving monster, then the reset.
  EXPECT_EQ(rig.page.dom.find("game-canvas")->style["transform"], "scale(2.200000)");
  EXPECT_TRUE(game.isMonsterEvolving);
  // RESET_AT_MS counts from the closing of the last line, not from the press. Stopping one
  // millisecond short and then adding it pins the reset to that exact moment.
  rig.page.timers.advance(EvolutionCinematics::RESET_AT_MS - 1);
  EXPECT_EQ(game.state().evolutionCount, 0);
  rig.page.timers.advance(1);
  EXPECT_FALSE(game.isEvoCinematicActive());
  EXPECT_EQ(game.state().evolutionCount, 1);
  EXPECT_EQ(rig.page.dom.find("game-canvas")->style["transform"], "");
  EXPECT_EQ(game.state().monsterFeedProgress, 0);
  EXPECT_EQ(rig.fed(), 0);
  EXPECT_EQ(rig.popcorn(), 0);
  EXPECT_EQ(readAmount(*game.state().resources.find("goldenFeathers")).toNumber(), 0);
  EXPECT_FALSE(game.state().upgrades.has("p_value"));
  EXPECT_EQ(game.state().sunflowerUpgrades.level("d_unlock_evolve"), 1);
  EXPECT_FALSE(game.state().sunflowerUpgrades.has("d_prism_shine"));
  ASSERT_NE(rig.page.dom.find("evolution-flash"), nullptr);

  // Under the flash: back to the meadow, saved.
  rig.page.timers.advance(1000);
  // The save comes after the reset, within the first second of the flash; the flash itself is gone
  // 1800 ms after the reset.
  EXPECT_EQ(rig.storedSave()["evolutionCount"], 1);
  rig.page.timers.advance(800);
  EXPECT_EQ(rig.page.dom.find("evolution-flash"), nullptr);
}

// The evolution sound's element and how often it was played.
int evolutionSoundPlays(FakePage& page) {
  // Sums over every element with this source, so a play on a second element would be counted too.
  // With no element made yet the answer is 0.
  int plays = 0;
  for (Audio::ElementId id : page.audio.withSource("assets/sounds/evolution-sound.mp3"))
    plays += page.audio.el(id).plays;
  return plays;
}

TEST(MonsterEvolution, ThePigeonSaysPruuOverItsHeadAndTheSoundPlaysOncePerEvolution) {
  CastleRig rig;
  Game& game = rig.readyToEvolve(0);
  ASSERT_TRUE(rig.pressFeedButton());
  rig.readDialogue();
  rig.page.timers.advance(EvolutionCinematics::PRUU_AT_MS - 1);
  EXPECT_FALSE(game.pigeonSpeech().line());
  rig.page.timers.advance(1);
  ASSERT_TRUE(game.pigeonSpeech().line());
  EXPECT_EQ(game.pigeonSpeech().line()->text, "pruu");
  // Drawn as the bird's chat line over its head, not as a float text.
  rig.page.canvasBackend.clearCommands();
  // Earlier drawing commands were cleared, so the text found below comes from this frame. The zero
  // step leaves the line's second and a half unspent.
  game.advanceTime(0);
  const std::vector<std::string> calls = rig.page.canvasBackend.calls(game.canvasId());
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("fillText(\"pruu\"", 0) == 0; }));
  // The chat-timer step drops it after a second and a half.
  for (int i = 0; i < 14; ++i) game.update(0.1);
  EXPECT_TRUE(game.pigeonSpeech().line());
  game.update(0.11);
  EXPECT_FALSE(game.pigeonSpeech().line());

  EXPECT_EQ(evolutionSoundPlays(rig.page), 0);  // the sound belongs to the reset
  rig.page.timers.advance(EvolutionCinematics::RESET_AT_MS - EvolutionCinematics::PRUU_AT_MS);
  ASSERT_EQ(game.state().evolutionCount, 1);
  EXPECT_EQ(evolutionSoundPlays(rig.page), 1);
  // Long enough for the flash and the return to the meadow to finish, so a late replay of the
  // sound would be caught.
  rig.page.timers.advance(5000);
  EXPECT_EQ(evolutionSoundPlays(rig.page), 1);

  // The next evolution plays it once more, from its one element.
  const EvolutionRequirements r = getEvolutionRequirements(1);
  // The reset moved the pigeon to the meadow and emptied the counters. Evolution 1 asks only for
  // popcorn and moneta, so those two are enough to fill it again.
  game.currentMap = map_id::kCastle;
  game.state().monsterPopcornFed = r.popcorn;
  game.state().monsterMonetaFed = r.moneta;
  ASSERT_TRUE(rig.pressFeedButton());
  rig.readDialogue();
  rig.page.timers.advance(EvolutionCinematics::RESET_AT_MS);
  ASSERT_EQ(game.state().evolutionCount, 2);
  EXPECT_EQ(evolutionSoundPlays(rig.page), 2);
  EXPECT_EQ(rig.page.audio.withSource("assets/sounds/evolution-sound.mp3").size(), 1u);
}

TEST(MonsterEvolution, TheEvolveButtonShowsWhenThePigeonMayEvolve) {
  struct Case {
    const char* name;
    double evolution;
    bool talked, unlockEvolve, full, onCastle;
    bool shows;
  };
  // Every row that hides the button takes one condition away from a setup that shows it, except
  // the last, where evolution 5 stays closed even with everything fed.
  const Case cases[] = {
      {"ready at evolution 0", 0, true, true, true, true, true},
      {"ready at evolution 3", 3, true, true, true, true, true},
      {"before the first talk", 0, false, true, true, true, false},
      {"without d_unlock_evolve", 0, true, false, true, true, false},
      {"under full progress", 2, true, true, false, true, false},
      {"off the castle", 0, true, true, true, false, false},
      {"evolution 5 before the rescue", 5, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    CastleRig rig;
    Game& game = rig.readyToEvolve(c.evolution);
    game.state().hasTalkedToMonster = c.talked;
    if (!c.unlockEvolve) game.state().sunflowerUpgrades.erase("d_unlock_evolve");
    if (!c.full) game.state().monsterPopcornFed = 0;
    if (!c.onCastle) game.currentMap = map_id::kMeadow;
    RenderContext frame;
    // Filling the panels is also what creates, updates or removes the button in the page, so the
    // button can be looked up only after this call.
    game.fillCastlePanels(frame);
    const auto* button = rig.page.dom.find(EvolveButton::ID);
    ASSERT_EQ(button != nullptr, c.shows) << c.name;
    if (button) EXPECT_EQ(button->textContent(), "EVOLVE") << c.name;
  }
}

TEST(MonsterEvolution, TheEvolveButtonsClickEvolvesAndFadesWithTheInterface) {
  CastleRig rig;
  Game& game = rig.readyToEvolve(0);
  RenderContext frame;
  game.fillCastlePanels(frame);
  ASSERT_TRUE(rig.page.dom.click(EvolveButton::ID));
  EXPECT_TRUE(game.isEvoCinematicActive());
  EXPECT_EQ(game.evolutionCinematics().kind(), EvolutionCinematic::Monster);

  // Inert and fading while the cinematic runs; a second click changes nothing.
  rig.page.timers.advance(500);
  // The button follows the interface's one-second fade: 500 ms gives an opacity of 0.5, and at
  // 1000 ms the next fill removes it. Each check needs a new fill, since the timers alone do not
  // restyle it.
  game.fillCastlePanels(frame);
  ASSERT_NE(rig.page.dom.find(EvolveButton::ID), nullptr);
  EXPECT_TRUE(rig.page.dom.getAttribute(EvolveButton::ID, "disabled"));
  EXPECT_EQ(rig.page.dom.find(EvolveButton::ID)->style["opacity"], "0.500000");
  rig.page.dom.click(EvolveButton::ID);
  rig.page.timers.advance(500);
  game.fillCastlePanels(frame);
  EXPECT_EQ(rig.page.dom.find(EvolveButton::ID), nullptr);
  rig.readDialogue();
  // The extra 2000 ms covers the return to the meadow under the flash, which would otherwise undo
  // the castle map set below.
  rig.page.timers.advance(EvolutionCinematics::RESET_AT_MS + 2000);
  EXPECT_EQ(game.state().evolutionCount, 1);
  game.currentMap = map_id::kCastle;
  game.fillCastlePanels(frame);
  EXPECT_EQ(rig.page.dom.find(EvolveButton::ID), nullptr);  // nothing fed toward the next stage yet
}

TEST(MonsterEvolution, TheEvolutionGates) {
  struct Case {
    const char* name;
    double evolution;
    bool unlockEvolve;
    bool full;
    bool starts;
  };
  const Case cases[] = {
      {"evolution 0 without d_unlock_evolve", 0, false, true, false},
      {"under full progress a press feeds instead", 1, true, false, false},
      {"full at evolution 2", 2, true, true, true},
      {"evolution 5 before the rescue", 5, true, true, false},
  };
  for (const Case& c : cases) {
    CastleRig rig;
    Game& game = rig.readyToEvolve(c.evolution);
    if (!c.unlockEvolve) game.state().sunflowerUpgrades.erase("d_unlock_evolve");
    if (!c.full) game.state().monsterPopcornFed = 0;
    // In the row under full progress this press starts a hold, but the 1000 popcorn in hand is far
    // below the 10^10 evolution 1 asks, so it cannot fill up while the timers run.
    rig.pressFeedButton();
    EXPECT_EQ(game.isEvoCinematicActive(), c.starts) << c.name;
    rig.readDialogue();
    // The refused rows wait just as long, which shows that no evolution arrives late;
    // readDialogue() does nothing for them when no dialogue is open.
    rig.page.timers.advance(EvolutionCinematics::RESET_AT_MS);
    EXPECT_EQ(game.state().evolutionCount, c.evolution + (c.starts ? 1 : 0)) << c.name;
  }
}

TEST(MonsterEvolution, FromEvolutionFourThePortalTakesTheMonsterAndStillResets) {
  CastleRig rig;
  Game& game = rig.readyToEvolve(4);
  ASSERT_TRUE(rig.pressFeedButton());
  EXPECT_EQ(game.evolutionCinematics().kind(), EvolutionCinematic::Portal);
  ASSERT_NE(rig.page.dom.find("evolution-portal-overlay"), nullptr);
  EXPECT_FALSE(game.dialogueManager().active());  // the portal types its own lines
  bool portalSeen = false, beamSeen = false, faded = false;
  // Steps of 20 ms sample the animation often enough to catch its short phases, and the flags keep
  // what was seen once. The limit of 30 seconds ends the loop if the cinematic never does.
  for (int ms = 0; ms < 30000 && game.isEvoCinematicActive(); ms += 20) {
    rig.page.timers.advance(20);
    portalSeen = portalSeen || game.evolutionCinematics().portalFrame() >= 0;
    beamSeen = beamSeen || game.evolutionCinematics().beamFrame() >= 0;
    faded = faded || game.evolutionCinematics().monsterAlpha() < 0.5;
  }
  EXPECT_TRUE(portalSeen);
  EXPECT_TRUE(beamSeen);
  EXPECT_TRUE(faded);
  EXPECT_FALSE(game.isEvoCinematicActive());
  EXPECT_EQ(rig.page.dom.find("evolution-portal-overlay"), nullptr);
  EXPECT_EQ(game.state().evolutionCount, 5);
}

TEST(MonsterFeeding, FeedingSendsParticlesThatFlyToTheMonster) {
  CastleRig rig;
  Game& game = rig.castle(5e6);
  // With a 0.3 chance a call, forty calls leave no particle with a probability of 0.7^40, under
  // one in a million, and the fixed seed makes the outcome repeat.
  for (int i = 0; i < 40; ++i) game.feedMonster(0.01);  // a 0.3 chance each
  auto& particles = game.feedingParticles().particles;
  ASSERT_FALSE(particles.empty());
  // Copied, because the list changes as the particles fly and is empty by the end of the test.
  const FeedingParticle first = particles.front();
  EXPECT_EQ(first.type, "popcorn");
  EXPECT_GE(first.x, 80);
  EXPECT_LE(first.x, 110);
  EXPECT_NEAR(first.y, 35, 10);
  game.advanceTime(2000);
  EXPECT_TRUE(particles.empty());  // arrived and gone
}

TEST(CastlePanels, TheStageListAndTheRequirementsPanel) {
  CastleRig rig;
  Game& game = rig.castle(5e6);
  game.state().evolutionCount = 1;
  // A quarter of the 10^10 popcorn that evolution 1 asks, which the popcorn cell below must show
  // as a fill of 0.25. No moneta is fed, so its cell stays at 0.
  game.state().monsterPopcornFed = 2.5e9;
  RenderContext list;
  game.fillCastlePanels(list);
  ASSERT_TRUE(list.castleStagePanel);
  ASSERT_FALSE(list.castleStagePanel->showRequirements);
  const auto& stages = list.castleStagePanel->stages;
  ASSERT_EQ(stages.size(), 6u);
  EXPECT_EQ(stages[0].status, MonsterStageRow::Status::Reached);
  EXPECT_EQ(stages[1].status, MonsterStageRow::Status::Next);
  EXPECT_EQ(stages[2].status, MonsterStageRow::Status::Later);
  EXPECT_EQ(stages[0].title, "STAGE 1: GENESIS");
  EXPECT_EQ(stages[5].title, "STAGE 6: REVELATION [LOCKED]");
  EXPECT_EQ(stages[5].bonus, "RESCUE THE CAPTIVE BENEATH FLOOR 9");

  // Hovering the feed button: what evolution 2 asks and resets.
  const RenderRect b = game.getCastleFeedButtonBounds();
  // The pointer's position alone switches the panel from the stage list to the requirements;
  // nothing is pressed. A new context is filled afterwards, because `stages` still refers into the
  // first one.
  game.input().setMouseWorldPosition(b.x + 5, b.y + 5);
  RenderContext hovered;
  game.fillCastlePanels(hovered);
  ASSERT_TRUE(hovered.castleStagePanel && hovered.castleStagePanel->showRequirements);
  const CastleStagePanel& p = *hovered.castleStagePanel;
  EXPECT_EQ(p.summaryStage, "EVOLVE 2");
  ASSERT_EQ(p.cells.size(), 2u);  // popcorn and moneta only
  EXPECT_EQ(p.cells[0].colour, "#4a90e2");
  EXPECT_NEAR(p.cells[0].fill, 0.25, 1e-9);
  EXPECT_EQ(p.cells[1].colour, "#94d2bd");
  EXPECT_EQ(p.cells[1].fill, 0);
  // Each cell carries its currency's icon, not only a square of its colour.
  EXPECT_TRUE(p.cells[0].icon);
  EXPECT_EQ(p.cells[0].icon.value, game.assets().sheet("popcornIcon").value);
  EXPECT_EQ(p.cells[1].icon.value, game.assets().sheet("monetaIcon").value);
  // Guards against both cells sharing one icon, which the two checks above would miss if both
  // sheet names gave the same value.
  EXPECT_NE(p.cells[0].icon.value, p.cells[1].icon.value);
}

}  // namespace
}  // namespace qwib
