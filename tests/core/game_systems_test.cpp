// The game's smaller parts: the analytics log, the currency rate sampler, the
// update step's throttles, the Discord presence switch and the page bootstrap.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/browser/web_storage.h"
#include "game/core/bootstrap.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/core/update_steps.h"
#include "game/core/update_steps_throttles.h"
#include "game/diagnostics/analytics.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/currency_rates.h"
#include "game/persistence/page_persistence.h"
#include "game/persistence/persistence_controller.h"
#include "game/platform/bootstrap_presence.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// The log under test reads its two clocks through lambdas that capture the rig, so changing now
// moves both. The log comes last in the member list because its initializer calls fresh(), which
// needs the web storage wrapper to exist already. Calling fresh() again gives a second log over
// the same storage.
struct LogRig {
  FakeStorage storage;
  WebStorage web{&storage};
  // The second clock is 400 behind this one: at 1000 it reads 600, and the recorded event shows 1
  // whole session second.
  double now = 1000;
  std::unique_ptr<AnalyticsLog> log = fresh();
  std::unique_ptr<AnalyticsLog> fresh() {
    return std::make_unique<AnalyticsLog>(
        web, [this] { return now; }, [this] { return now - 400; });
  }
  // Reads the raw stored text, not the log's memory. operator[] would insert an empty string for a
  // missing key, so an event must have been recorded first.
  Json stored() { return Json::parse(storage.area(StorageArea::Local).items[std::string(AnalyticsLog::kStorageKey)]); }
};

TEST(AnalyticsLog, EventsCarryTimeAndSessionSecondsAndStopAtTwoThousand) {
  LogRig rig;
  rig.log->recordAnalyticsEvent("evolution_reached", Json{{"evolution", 2}});
  rig.log->recordAnalyticsEvent("plain");
  const Json stored = rig.stored();
  EXPECT_EQ(stored[0],
            (Json{{"name", "evolution_reached"}, {"at", 1000}, {"sessionSeconds", 1}, {"data", {{"evolution", 2}}}}));
  // An event recorded without data leaves the key out instead of storing null.
  EXPECT_FALSE(stored[1].contains("data"));
  // Two events are in the list already, so 1999 more make 2001, one over the limit.
  // "evolution_reached" falls out, "plain" moves to index 0 and e1998 ends at index 1999.
  for (int i = 0; i < 1999; ++i) rig.log->recordAnalyticsEvent("e" + std::to_string(i));
  const Json full = rig.stored();
  EXPECT_EQ(full.size(), 2000u);
  EXPECT_EQ(full[0]["name"], "plain");  // the 2001st event dropped the oldest
  EXPECT_EQ(full[1999]["name"], "e1998");
}

TEST(AnalyticsLog, AFullStorageKeepsTheNewerHalf) {
  LogRig rig;
  for (int i = 0; i < 10; ++i) rig.log->recordAnalyticsEvent("e" + std::to_string(i));
  // From here a write to local storage fails, as with a full quota, so the next event has to
  // shrink the list.
  rig.storage.area(StorageArea::Local).failWrites = true;
  rig.log->recordAnalyticsEvent("e10");
  // The new event joins before the cut: of the 11 events e0 to e10 the oldest 5 go, and e5 to e10
  // stay.
  EXPECT_EQ(rig.log->events().size(), 6u);
  EXPECT_EQ(rig.log->events()[0]["name"], "e5");
}

TEST(AnalyticsLog, TheFirstOpenOfASystemIsLoggedOnceEver) {
  LogRig rig;
  rig.log->recordSystemFirstOpen("seed_shop");
  rig.log->recordSystemFirstOpen("seed_shop");
  EXPECT_EQ(rig.stored().size(), 1u);
  rig.log = rig.fresh();  // a reload
  // The new log has no memory of the earlier calls, so it can recognise seed_shop only from the
  // stored list. Two stored events, not three, show that it did.
  rig.log->recordSystemFirstOpen("seed_shop");
  rig.log->recordSystemFirstOpen("mine_shop");
  const Json stored = rig.stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1]["data"], (Json{{"system", "mine_shop"}}));
  // A damaged list reads as empty.
  rig.storage.area(StorageArea::Local).items[std::string(AnalyticsLog::kStorageKey)] = "{oops";
  // A list that does not parse must not throw at start; the new log begins empty.
  rig.log = rig.fresh();
  EXPECT_TRUE(rig.log->events().empty());
}

TEST(CurrencyRates, AReportedKeyCountsOnlyReportsFromThenOn) {
  CurrencyRates rates;
  double popcorn = 100;
  // Captures popcorn by reference, so each later assignment is what the next sample sees. Every
  // other key reads as 0.
  const auto valueOf = [&](std::string_view key) { return Decimal(key == "popcorn" ? popcorn : 0); };
  rates.sample(0.1, valueOf);  // the first sample only remembers the value
  popcorn = 150;
  rates.sample(0.1, valueOf);
  // The first sample adds no gain but its time counts: the gain of 50 is spread over 0.2 s, which
  // gives 250 per second.
  EXPECT_NEAR(rates.rate("popcorn").toNumber(), 50 / 0.2, 1e-9);
  // A report waits for the next sample. The 50 gained by observation stays in the ring, so the sum
  // becomes 55 over 0.3 s; had the jump to 10000 counted, the rate would be far higher.
  rates.report("popcorn", Decimal(5));
  popcorn = 10000;  // a jump in the amount no longer counts
  rates.sample(0.1, valueOf);
  EXPECT_NEAR(rates.rate("popcorn").toNumber(), 55 / 0.3, 1e-9);
  // A sample without a report adds 0.1 s and no gain, so the rate sinks to 55 / 0.4 = 137.5.
  rates.sample(0.1, valueOf);
  EXPECT_NEAR(rates.rate("popcorn").toNumber(), 55 / 0.4, 1e-9);
  rates.reset();
  EXPECT_FALSE(rates.hasAccumulator("popcorn"));
  EXPECT_EQ(rates.rate("popcorn").toNumber(), 0);
}

TEST(CurrencyRates, RingsForgetTheOldestSample) {
  // The windows are counted in samples, not seconds: at 0.1 s a sample, 1800 of them cover 180 s.
  EXPECT_EQ(CurrencyRates::windowFor("popcorn"), 1800);
  EXPECT_EQ(CurrencyRates::windowFor("fishcaught"), 6000);
  EXPECT_EQ(CurrencyRates::windowFor("amberSeeds"), 600);
  EXPECT_EQ(CurrencyRates::windowFor("parrotsp"), 1800);
  CurrencyRates rates;
  const auto zero = [](std::string_view) { return Decimal(0); };
  rates.report("feathers", Decimal(1800));  // one big sample, then 1800 empty ones push it out
  rates.sample(0.1, zero);
  // With the sample above this fills the ring to exactly 1800 entries, the big one still among
  // them: 1800 / 180 s = 10 per second.
  for (int i = 0; i < 1799; ++i) rates.sample(0.1, zero);
  EXPECT_NEAR(rates.rate("feathers").toNumber(), 1800 / 180.0, 1e-6);
  // Sample 1801 overwrites the oldest entry, which held the whole gain. The count stays at 1800
  // because the ring is full.
  rates.sample(0.1, zero);
  EXPECT_NEAR(rates.rate("feathers").toNumber(), 0, 1e-9);
  EXPECT_EQ(rates.sampleCount("feathers"), 1800);
  EXPECT_EQ(rates.sampleCount("amberSeeds"), 0);  // never reported: not sampled
  // Background settling sets the rates directly, without samples; a negative rate is stored as 0.
  rates.settleBackground({{"twigs", 42}, {"parrotsp", -1}});
  EXPECT_EQ(rates.rate("twigs").toNumber(), 42);
  EXPECT_EQ(rates.rate("parrotsp").toNumber(), 0);
}

// The throttle returns 0 for a step to skip and otherwise all the time held back since the last
// run, so no simulated time is lost. Six steps hold 0.096 s, which is still too little; the
// seventh brings 0.112 s and releases it.
TEST(UpdateThrottles, AnOffscreenSystemRunsEverySeventhStepOfSixteenMs) {
  UpdateThrottles throttles;
  std::vector<int> ran;
  double held = 0;
  for (int step = 1; step <= 14; ++step) {
    const double dt = throttles.offscreenDt("sparrow", 0.016, false);
    if (dt > 0) {
      ran.push_back(step);
      held = dt;
    }
  }
  EXPECT_EQ(ran, (std::vector<int>{7, 14}));
  EXPECT_NEAR(held, 0.112, 1e-12);
  // Step 14 has just emptied the held time, so an on-screen call returns the plain step.
  EXPECT_EQ(throttles.offscreenDt("sparrow", 0.016, true), 0.016);  // on screen: every step
}

// The throttle keeps skipped time per key between calls, so the order of these calls matters:
// frame 3 returns 0 and stores 0.016, and frame 4 pays out 0.032. On the meadow the stride does
// not apply, and the odd frame 5 runs with its own 0.016.
TEST(UpdateThrottles, OnTheBridgePopcornRunsOnEvenFramesWithBothStepsTime) {
  UpdateThrottles throttles;
  const BridgePerfProfile& low = bridgePerfProfile("low");
  EXPECT_EQ(throttles.consumeScheduledDt("popcorn", 0.016, map_id::kBridge, 3, low), 0);
  EXPECT_NEAR(throttles.consumeScheduledDt("popcorn", 0.016, map_id::kBridge, 4, low), 0.032, 1e-12);
  EXPECT_EQ(throttles.consumeScheduledDt("popcorn", 0.016, map_id::kMeadow, 5, low), 0.016);
  // A key without its own stride follows the profile's background stride.
  EXPECT_FALSE(throttles.shouldRunSystem("seagull", map_id::kBridge, 4, low));
  // The low profile skips frame 4 and runs frame 6, while the balanced one already runs frame 4.
  // An unknown profile name falls back to balanced.
  EXPECT_TRUE(throttles.shouldRunSystem("seagull", map_id::kBridge, 6, low));
  EXPECT_TRUE(throttles.shouldRunSystem("seagull", map_id::kBridge, 4, bridgePerfProfile("balanced")));
  EXPECT_STREQ(bridgePerfProfile("unknown").name, "balanced");
}

TEST(UpdateSteps, TheTableKeepsEveryStepInItsOrder) {
  const auto steps = updateSteps();
  ASSERT_EQ(steps.size(), 32u);
  // Ids start at 1 and follow the table without gaps, so index 2 holds id 3 and index 23 holds id
  // 24. A step added or moved in the table needs its enum value changed to match.
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(static_cast<size_t>(steps[i].id), i + 1);
  EXPECT_EQ(steps[2].id, UpdateStepId::StartScreen);
  EXPECT_EQ(steps[23].id, UpdateStepId::Player);
  EXPECT_STREQ(steps[23].section, "Player");
}

TEST(UpdateSteps, TheGameAndItsFeaturesFillTheirPlaces) {
  FakePage page;
  page.serveSheets();
  Profiler profiler;
  GameOptions options;
  options.profiler = &profiler;
  // Neither start() nor loading follows: the steps checked below are filled by the constructor
  // alone. The profiler is declared before the game because the game keeps using it through the
  // pointer in its options.
  Game game(page.browser, options);
  using S = UpdateStepId;
  for (S id : {S::LogicFrame, S::StartScreen, S::PlayTime, S::SpeedBuff, S::ThrottledSave, S::CastleMonster, S::Player,
               S::CastleGate, S::Popcorn, S::GoldenRain, S::SeedBank, S::HoldToFeed, S::Companions, S::CompanionMenus,
               S::EchoCollector, S::Fishing})
    EXPECT_TRUE(game.steps().has(id)) << static_cast<int>(id);
}

TEST(UpdateSteps, TheStartScreenLetsOnlyTimeRun) {
  FakePage page;
  page.serveSheets();
  Profiler profiler;
  GameOptions options;
  options.profiler = &profiler;
  Game game(page.browser, options);
  ASSERT_TRUE(page.finishLoading(game));
  // Added after loading, so the game is running when the screen appears. The step looks at the
  // page itself; no flag is set on the game.
  page.dom.appendHtml(page.dom.body(), "<div id=\"start-screen\"></div>");
  const double playTime = game.state().playTime;
  const double time = game.time();
  // 1000 ms run as 60 steps of 0.016 s, which is 0.96 s. The game's time gains that twice here,
  // while the play time, counted by a later step, stands still.
  game.advanceTime(1000);
  EXPECT_EQ(game.state().playTime, playTime);
  EXPECT_NEAR(game.time() - time, 2 * 0.96, 1e-9);  // the tick's time and the step's own
  EXPECT_EQ(Json::parse(game.renderGameToText())["modes"]["startScreenVisible"], true);
}

TEST(DiscordPresence, OnlyFalseTurnsItOff) {
  FakeStorage storage;
  WebStorage web{&storage};
  EXPECT_TRUE(isDiscordRichPresenceEnabled(web));
  auto& items = storage.area(StorageArea::Local).items;
  // The stored value is compared as text, not by truthiness: a missing key and "0" both leave the
  // presence on.
  items[std::string(kDiscordPresencePreferenceKey)] = "0";
  EXPECT_TRUE(isDiscordRichPresenceEnabled(web));
  items[std::string(kDiscordPresencePreferenceKey)] = "false";
  EXPECT_FALSE(isDiscordRichPresenceEnabled(web));
}

// The bootstrap is declared last because its initializer calls ports(), whose callbacks and map
// data pointer refer to the members above. It is also destroyed first, so a game it owns goes
// before the page and the profiler that game uses.
struct BootRig {
  FakePage page;
  Profiler profiler;
  int published = 0;
  int constructed = 0;
  std::function<void(MapDataFetchReply)> mapReply;
  InitialMapData mapData{nullptr};
  PageBootstrap bootstrap{page.browser, ports()};

  BootRig() { page.serveSheets(); }
  BootstrapPorts ports() {
    BootstrapPorts p;
    p.constructGame = [this] {
      ++constructed;
      GameOptions options;
      options.profiler = &profiler;
      return std::make_unique<Game>(page.browser, options);
    };
    p.publishGlobals = [this](Game&) { ++published; };
    // Keeps the callback instead of answering, so that a test decides when and how the map data
    // arrives.
    p.mapDataFetch = [this](const std::string&, int, std::function<void(MapDataFetchReply)> done) {
      mapReply = std::move(done);
    };
    p.mapData = &mapData;
    return p;
  }
};

TEST(PageBootstrap, TheGameWaitsForTheLanguageAndTheMapData) {
  BootRig rig;
  rig.bootstrap.bootstrapGame();
  rig.page.images.completeAll();  // the language settles
  EXPECT_EQ(rig.constructed, 0);
  // Calling an empty std::function would throw, so the test stops here if no fetch was started.
  ASSERT_TRUE(rig.mapReply);
  MapDataFetchReply reply;
  reply.ok = true;
  reply.status = 200;
  reply.body = R"({"strings": [""], "palette": [], "objects": {}})";
  // This is the last thing awaited, and the game is built inside this call, so it can be checked
  // on the next line.
  rig.mapReply(reply);
  ASSERT_NE(rig.bootstrap.game(), nullptr);
  EXPECT_EQ(rig.published, 1);
  EXPECT_FALSE(rig.bootstrap.failed());
  rig.bootstrap.bootstrapGame();  // once per document
  EXPECT_EQ(rig.constructed, 1);
  EXPECT_TRUE(rig.page.finishLoading(*rig.bootstrap.game()));
  EXPECT_TRUE(rig.bootstrap.game()->isRunning());
}

TEST(PageBootstrap, MapDataThatFailsToLoadEndsInTheStartupOverlay) {
  BootRig rig;
  rig.bootstrap.bootstrapGame();
  rig.page.images.completeAll();
  MapDataFetchReply reply;
  // A network failure carries no body or status. The bootstrap must stop before constructGame and
  // report on the page.
  reply.networkError = "Failed to fetch";
  rig.mapReply(reply);
  EXPECT_TRUE(rig.bootstrap.failed());
  EXPECT_EQ(rig.constructed, 0);
  EXPECT_TRUE(rig.page.dom.exists("runtime-failure"));
}

TEST(PageBootstrap, TheGameWaitsForTheSaveStore) {
  FakePage page;
  page.serveSheets();
  Profiler profiler;
  InitialMapData mapData{nullptr};
  std::function<void(MapDataFetchReply)> mapReply;
  page.recordDb.setDeferred(true);  // IndexedDB answers when the test says so
  // Declared before the bootstrap, whose callbacks refer to it: prepareSaves opens the store and
  // constructGame hands its controller to the game.
  PagePersistence persistence(page.browser, false);
  BootstrapPorts ports;
  ports.prepareSaves = [&] { return persistence.prepare(); };
  ports.constructGame = [&] {
    GameOptions options;
    options.profiler = &profiler;
    options.saveProvider = &persistence.controller();
    return std::make_unique<Game>(page.browser, options);
  };
  ports.mapDataFetch = [&](const std::string&, int, std::function<void(MapDataFetchReply)> done) {
    mapReply = std::move(done);
  };
  ports.mapData = &mapData;
  PageBootstrap bootstrap{page.browser, ports};
  bootstrap.bootstrapGame();
  page.images.completeAll();
  MapDataFetchReply reply;
  reply.ok = true;
  reply.status = 200;
  reply.body = R"({"strings": [""], "palette": [], "objects": {}})";
  // The language and the map data are both settled now, so the save store alone holds the game
  // back.
  mapReply(reply);
  EXPECT_EQ(bootstrap.game(), nullptr) << "built before the store was ready";
  // Releases the held database answers. Preparation and construction both finish within this call,
  // with no timer to advance.
  page.recordDb.answerAll();
  ASSERT_NE(bootstrap.game(), nullptr);
  EXPECT_EQ(persistence.controller().getStatus().preparation, "ready");
  EXPECT_FALSE(persistence.controller().getStatus().anotherTabActive);
}

}  // namespace
}  // namespace qwib
