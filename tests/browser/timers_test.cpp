/*
 * These tests run the fake clock and the LogicTicker that is built on it. Time moves when a test
 * calls advance, which fires the timers, frames and worker ticks that fall due on the way. The
 * ticker gets its ticks from a worker that waits for "ready" after each one, or from a plain
 * interval when no worker is available or the worker fails. The worker log shows the order of the
 * messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/browser/fake/fake_timers.h"
#include "game/browser/timers_logic_ticker.h"

namespace qwib {
namespace {

// From 1000 the zero timer fires at once and sets one for 1005; the interval of 12 gives 1012,
// 1024 and 1036, with the 30 ms timeout between the last two.
TEST(FakeTimers, FiresDueTimersInTimeOrderAsTheClockAdvances) {
  FakeTimers t;
  t.setNow(1000);
  t.setWallClock(5000);
  std::vector<std::string> log;
  t.setTimeout(30, [&] { log.push_back("a30@" + std::to_string(int(t.now()))); });
  t.setTimeout(10, [&] { log.push_back("b10@" + std::to_string(int(t.now()))); });
  t.setTimeout(10, [&] { log.push_back("c10@" + std::to_string(int(t.now()))); });  // tie: in the order set
  Timers::TimerId gone = t.setTimeout(20, [&] { log.push_back("cleared"); });
  t.clearTimer(gone);
  int ticks = 0;
  // Declared before the callback, which captures it by reference and needs the id to clear its own
  // interval on the third tick.
  Timers::TimerId every = 0;
  every = t.setInterval(12, [&] {
    log.push_back("i@" + std::to_string(int(t.now())));
    if (++ticks == 3) t.clearTimer(every);
  });
  t.setTimeout(0, [&] {
    // A timer set while firing runs when its own time comes, in the same advance.
    t.setTimeout(5, [&] { log.push_back("nested@" + std::to_string(int(t.now()))); });
  });
  t.advance(50);
  EXPECT_EQ(
      log, (std::vector<std::string>{"nested@1005", "b10@1010", "c10@1010", "i@1012", "i@1024", "a30@1030", "i@1036"}));
  // The clock ends at the full 50 ms, past the last timer at 1036, and the wall clock moves by the
  // same amount.
  EXPECT_EQ(t.now(), 1050);
  EXPECT_EQ(t.wallClockMs(), 5050);
  EXPECT_EQ(t.pendingTimers(), 0u);
}

TEST(FakeTimers, AnimationFramesRunOnRequestOrOnTheirInterval) {
  FakeTimers t;
  std::vector<double> stamps;
  // The function captures itself by reference in order to ask for its next frame, so it must
  // outlive the frames run here.
  std::function<void(double)> loop = [&](double ts) {
    stamps.push_back(ts);
    t.requestAnimationFrame(loop);  // waits for the next frame
  };
  Timers::TimerId cancelled = t.requestAnimationFrame([&](double) { stamps.push_back(-1); });
  t.requestAnimationFrame(loop);
  t.cancelAnimationFrame(cancelled);
  t.runFrame();
  EXPECT_EQ(stamps, (std::vector<double>{0}));
  t.setFrameIntervalMs(16);
  t.advance(40);
  // With a frame each 16 ms, advancing by 40 gives 16 and 32; the next would come at 48, so one
  // request stays pending.
  EXPECT_EQ(stamps, (std::vector<double>{0, 16, 32}));
  EXPECT_EQ(t.pendingFrames(), 1u);
}

// A tick handler that records what the worker was told when it ran.
struct TickerFixture : ::testing::Test {
  FakeTimers timers;
  // Built from `timers`, so it has to be declared after it; members are destroyed in reverse
  // order, so the ticker also goes first.
  LogicTicker ticker{timers};
  int ticks = 0;
  void start(double ms = 16) {
    ticker.start(ms, [this] { ++ticks; });
  }
};

TEST_F(TickerFixture, WorkerTicksWaitForReadySoAtMostOneIsPending) {
  int seenReady = 0;
  ticker.start(16, [&] {
    ++ticks;
    seenReady = 0;
    for (const auto& m : timers.workerLog()) seenReady += m == "ready";
  });
  EXPECT_TRUE(ticker.usingWorker());
  timers.advance(16 * 5);
  EXPECT_EQ(ticks, 5);
  // Counted inside the fifth tick, whose own "ready" is posted after the handler returns, hence
  // four.
  EXPECT_EQ(seenReady, 4);  // each tick acknowledged before the next
  EXPECT_EQ(timers.workerLog().front(), "start");
}

TEST_F(TickerFixture, AStuckTickDelaysTheNextInsteadOfQueueingThem) {
  // A raw worker that is never answered posts one tick and then nothing.
  int raw = 0;
  auto worker = timers.createTickWorker({[&] { ++raw; }, nullptr});
  worker->postStart();
  timers.advance(200);
  // In 200 ms many 16 ms periods pass, but without "ready" none after the first posts a tick, and
  // none are saved up.
  EXPECT_EQ(raw, 1);
  worker->postReady();
  timers.advance(16);
  EXPECT_EQ(raw, 2);
  worker->postStop();
  timers.advance(200);
  EXPECT_EQ(raw, 2);
}

TEST_F(TickerFixture, IntervalChangesGoToTheWorker) {
  start();
  ticker.setIntervalMs(250);
  timers.advance(1000);
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(timers.workerLog()[1], "interval:250");
  ticker.setIntervalMs(16);
  ticks = 0;
  timers.advance(160);
  // The counter was reset, so this is 160 / 16 at the new rate.
  EXPECT_EQ(ticks, 10);
}

TEST_F(TickerFixture, StartsAtANonDefaultIntervalWithStartThenInterval) {
  start(250);
  EXPECT_EQ(timers.workerLog(), (std::vector<std::string>{"start", "interval:250"}));
}

TEST_F(TickerFixture, WithoutWorkersAWindowIntervalTicksAtTheSameCadence) {
  timers.setWorkersAvailable(false);
  start(250);
  EXPECT_FALSE(ticker.usingWorker());
  timers.advance(1000);
  EXPECT_EQ(ticks, 4);
  ticker.setIntervalMs(100);
  timers.advance(1000);
  // Four ticks from the first second at 250 ms, plus ten from the second at 100 ms.
  EXPECT_EQ(ticks, 14);
  EXPECT_TRUE(timers.workerLog().empty());
}

TEST_F(TickerFixture, AFailingWorkerIsReplacedByTheFallbackInterval) {
  start();
  timers.advance(32);
  EXPECT_EQ(ticks, 2);
  timers.failWorker();
  EXPECT_FALSE(ticker.usingWorker());
  EXPECT_EQ(timers.liveWorkers(), 0u);
  EXPECT_EQ(timers.workerLog().back(), "terminate");
  timers.advance(160);
  // Two ticks came from the worker and 160 / 16 = 10 from the interval that took over, at the same
  // cadence.
  EXPECT_EQ(ticks, 12);
}

TEST_F(TickerFixture, StopEndsEverythingAndATickMayStopTheTicker) {
  ticker.start(16, [&] {
    if (++ticks == 2) ticker.stop();
  });
  timers.advance(500);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(ticker.running());
  EXPECT_EQ(timers.liveWorkers(), 0u);
  EXPECT_EQ(timers.pendingTimers(), 0u);
  // No "ready" goes to a worker that the tick itself ended.
  EXPECT_EQ(timers.workerLog(), (std::vector<std::string>{"start", "ready", "terminate"}));
}

TEST_F(TickerFixture, ATickThatThrowsIsStillAcknowledged) {
  ticker.start(16, [&] {
    ++ticks;
    throw std::runtime_error("tick failed");
  });
  EXPECT_THROW(timers.advance(16), std::runtime_error);
  EXPECT_EQ(timers.workerLog().back(), "ready");
  // A second throw proves that a second tick arrived, which needs the "ready" posted while the
  // first exception was on its way out.
  EXPECT_THROW(timers.advance(16), std::runtime_error);
  EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace qwib
