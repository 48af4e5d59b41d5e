/*
 * Drives the closing of the main window with a fake app and fake windows: a close request is held
 * back and the page is told by a script, then either the finish command or the watchdog destroys
 * the window. The events and the command work on one shared CloseState. A hand-driven clock
 * replaces the real wait, and what the watchdog does afterwards arrives through the app's main
 * queue, so tests release the clock, wait for the post and run the queue before they look at the
 * window.
 */
#include "src/desktop_window/close_handshake.h"

#include <gtest/gtest.h>

#include "tests/host/fake_host.h"

namespace qwib::host {
namespace {

using namespace std::chrono_literals;
using testing::FakeApp;
using testing::FakeWindow;

// A watchdog clock the test drives: the sleep blocks until released or cancelled.
class ManualClock : public WatchdogClock {
 public:
  // Records the delay and wakes waitForSleep before it blocks; the wait gives up the mutex, so the
  // test can still call in. True means the time ran out, false that the sleep was cancelled, and
  // cancelling wins when both flags are set.
  bool sleepFor(std::chrono::milliseconds delay) override {
    std::unique_lock<std::mutex> lock(m_);
    requested.push_back(delay);
    cv_.notify_all();
    cv_.wait(lock, [this] { return released_ || cancelled_; });
    return !cancelled_;
  }
  void cancel() override {
    std::lock_guard<std::mutex> lock(m_);
    cancelled_ = true;
    cv_.notify_all();
  }
  // The flag stays set, so a test may release before the watchdog thread has begun its sleep: that
  // sleep then returns at once.
  void release() {
    std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    cv_.notify_all();
  }
  // Also true for a sleep that began before the call. It gives up at the deadline, so a watchdog
  // that never starts fails the test instead of hanging it.
  bool waitForSleep() {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, testing::kThreadDeadline, [this] { return !requested.empty(); });
  }
  std::vector<std::chrono::milliseconds> sleeps() {
    std::lock_guard<std::mutex> lock(m_);
    return requested;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::chrono::milliseconds> requested;
  bool released_ = false;
  bool cancelled_ = false;
};

class CloseHandshake : public ::testing::Test {
 protected:
  CloseHandshake() : clock(std::make_shared<ManualClock>()), watchdog(app, clock) {
    app.states().manage(close);
    main = app.addWindow("main");
  }
  // Ends the watchdog's thread while the app and the clock it was given still exist, also in tests
  // that never release the clock.
  ~CloseHandshake() override { watchdog.stopAndJoin(); }

  // The handler writes its answer into the event, which is returned so that tests can read
  // closePrevented.
  WindowEvent send(FakeWindow& window, WindowEventKind kind) {
    WindowEvent event{kind};
    on_main_window_event(app, window, event, watchdog);
    return event;
  }

  // The order matters: members are built from the top down, and the watchdog takes both the app
  // and the clock.
  FakeApp app;
  std::shared_ptr<CloseState> close = std::make_shared<CloseState>();
  std::shared_ptr<ManualClock> clock;
  CloseWatchdog watchdog;
  std::shared_ptr<FakeWindow> main;
};

TEST_F(CloseHandshake, EveryRequestIsHeldAndThePageToldOnce) {
  EXPECT_TRUE(send(*main, WindowEventKind::CloseRequested).closePrevented);
  EXPECT_TRUE(close->requested);
  EXPECT_EQ(main->scripts, std::vector<std::string>{std::string(kCloseRequestedScript)});
  EXPECT_EQ(kCloseRequestedScript.size(), 64u);
  // The sleep starts on another thread, so its delay is sure to be recorded only after this wait.
  ASSERT_TRUE(clock->waitForSleep());

  EXPECT_TRUE(send(*main, WindowEventKind::CloseRequested).closePrevented);
  EXPECT_EQ(main->scripts.size(), 1u);
  // Still a single delay: the second request has not asked for another sleep.
  EXPECT_EQ(clock->sleeps(), std::vector<std::chrono::milliseconds>{6000ms});
  EXPECT_TRUE(main->ops.empty());
}

TEST_F(CloseHandshake, OtherWindowsCloseAtOnce) {
  auto camera = app.addWindow("parrot-camera");
  EXPECT_FALSE(send(*camera, WindowEventKind::CloseRequested).closePrevented);
  EXPECT_FALSE(close->requested);
  EXPECT_TRUE(main->scripts.empty());
}

TEST_F(CloseHandshake, FinishCloseDestroysOnlyAfterARequest) {
  // Without a request the command succeeds but leaves the window alone.
  auto early = desktop_finish_close(app, *main);
  ASSERT_TRUE(early.ok());
  EXPECT_TRUE(main->ops.empty());

  auto camera = app.addWindow("parrot-camera");
  send(*main, WindowEventKind::CloseRequested);
  // A close is pending by now, so the refusal comes from which window asks.
  auto refused = desktop_finish_close(app, *camera);
  EXPECT_EQ(refused.error(), "window_action_not_allowed");
  EXPECT_TRUE(camera->ops.empty());

  auto finished = desktop_finish_close(app, *main);
  ASSERT_TRUE(finished.ok());
  EXPECT_EQ(finished.value(), nullptr);
  EXPECT_EQ(main->ops, std::vector<std::string>{"destroy"});
}

TEST_F(CloseHandshake, WatchdogDestroysMainSixSecondsAfterTheFirstRequest) {
  send(*main, WindowEventKind::CloseRequested);
  ASSERT_TRUE(clock->waitForSleep());
  // Nothing is queued while the sleep is still blocked.
  EXPECT_EQ(app.runMainQueue(), 0);

  clock->release();
  ASSERT_TRUE(app.waitForPost(testing::kThreadDeadline));
  app.runMainQueue();
  EXPECT_EQ(main->ops, std::vector<std::string>{"destroy"});
  EXPECT_EQ(app.errorText(), "[Qwib] close failed: the page did not finish saving in time\n");
}

TEST_F(CloseHandshake, WatchdogFindingNoWindowDoesNothing) {
  send(*main, WindowEventKind::CloseRequested);
  ASSERT_TRUE(desktop_finish_close(app, *main).ok());
  app.windows.erase("main");  // the page answered: the window is gone

  clock->release();
  ASSERT_TRUE(app.waitForPost(testing::kThreadDeadline));
  app.runMainQueue();
  // This one destroy came from the finish command; a second would mean that the watchdog had acted
  // too.
  EXPECT_EQ(main->ops, std::vector<std::string>{"destroy"});
  EXPECT_EQ(app.errorText(), "");
}

TEST_F(CloseHandshake, DestroyedMainTakesTheParrotCameraAlong) {
  send(*main, WindowEventKind::Destroyed);  // no camera: nothing else happens
  auto camera = app.addWindow("parrot-camera");
  send(*camera, WindowEventKind::Destroyed);
  EXPECT_TRUE(camera->ops.empty());
  send(*main, WindowEventKind::Destroyed);
  EXPECT_EQ(camera->ops, std::vector<std::string>{"destroy"});
}

}  // namespace
}  // namespace qwib::host
