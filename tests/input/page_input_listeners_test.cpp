// The page's input listeners on a hand-filled host, without a Game: what they ask of the host when the tab
// hides and shows again, and how a pointer maps through the view the host reports.
#include "game/input/page_input_listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/headless/fake_page.h"
#include "game/diagnostics/profiler.h"
#include "game/world/camera_controller.h"

namespace qwib {
namespace {

struct Rig {
  FakePage page;
  Profiler profiler;
  InputSystem input;
  double zoom = 2, minZoom = 1, cameraX = 100, cameraY = 50;
  std::optional<ViewSize> canvasSize = ViewSize{1280, 720};
  Json settings = Json::object();
  std::vector<std::string> calls;
  std::vector<Vec2> worldMoves;  // what featurePointerMove was told
  CameraController camera{
      page.browser,
      CameraController::Host{
          [this] { return CameraController::View{0, false, zoom, minZoom, cameraX, cameraY, 1280, 720, 2000, 1000}; },
          [] { return false; },
          [] { return false; },
          [] { return 0.0; },
          [](double) { return Vec2{}; },
      }};
  PageInputListeners listeners{page.browser, input, camera, profiler, host()};

  PageInputHost host() {
    PageInputHost h;
    h.view = [this] { return PageInputHost::View{0, false, 1280, 720, zoom, cameraX, cameraY}; };
    h.settings = [this]() -> Json& { return settings; };
    h.playerPosition = [] { return PageInputHost::Position{10, 20}; };
    h.requestSave = [this] { calls.push_back("save"); };
    h.resize = [this] { calls.push_back("resize"); };
    h.isExpeditionRunActive = [] { return false; };
    h.canvasClientSize = [this] { return canvasSize; };
    h.gameAreaClientSize = [this] { return canvasSize; };
    h.setHiddenTabSimulatedSeconds = [this](double s) { calls.push_back("hidden=" + std::to_string(int(s))); };
    h.setLastTime = [this](double ms) { calls.push_back("last=" + std::to_string(int(ms))); };
    h.drawFrameIfRunning = [this] { calls.push_back("draw"); };
    h.featurePointerMove = [this](double x, double y) { worldMoves.push_back({x, y}); };
    return h;
  }
};

TEST(PageInputListeners, ATabShownAgainResetsTheHiddenClockOnceAndRedraws) {
  Rig rig;
  rig.listeners.installFocusListeners();
  rig.page.timers.setNow(1000);
  rig.page.media.setHidden(true);
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"hidden=0"}));
  rig.calls.clear();

  rig.page.timers.setNow(5000);
  rig.page.media.setHidden(false);
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"hidden=0", "last=5000", "resize", "draw"}));
  rig.calls.clear();

  // A second show without a hide in between only resizes and redraws.
  rig.page.windows.fire("focus");
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"resize", "draw"}));
}

TEST(PageInputListeners, ACanvasWithoutSizeWhenShownRetriesOnTheClock) {
  Rig rig;
  rig.listeners.installFocusListeners();
  rig.page.media.setHidden(true);
  rig.calls.clear();
  rig.canvasSize.reset();
  rig.page.timers.setNow(2000);
  rig.page.media.setHidden(false);
  EXPECT_TRUE(rig.calls.empty());
  rig.page.timers.advance(100);
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"hidden=0", "last=2100", "resize", "draw"}));
}

TEST(PageInputListeners, APointerMapsThroughTheCanvasRectAndTheHostsView) {
  Rig rig;
  EXPECT_FALSE(rig.listeners.pointerToWorld(10, 10));  // no canvas laid out yet
  rig.page.dom.setBoundingClientRect("game-canvas", DomRect{40, 20, 640, 360});
  const auto p = rig.listeners.pointerToWorld(40 + 320, 20 + 180);
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->screen.x, 640);
  EXPECT_DOUBLE_EQ(p->screen.y, 360);
  EXPECT_DOUBLE_EQ(p->world.x, 640 / 2.0 + 100);
  EXPECT_DOUBLE_EQ(p->world.y, 360 / 2.0 + 50);
}

// The workshop's strokes are the plain pointer moving back and forth over the bench, no button held:
// every move over the canvas reaches the feature, at most once a frame, at the latest point.
TEST(PageInputListeners, APointerMovedWithoutAPressReachesTheFeatureOnceAFrame) {
  Rig rig;
  rig.page.dom.appendHtml(rig.page.dom.body(), "<div id=\"game-area\"><canvas id=\"game-canvas\"></canvas></div>");
  rig.page.dom.setBoundingClientRect("game-canvas", DomRect{0, 0, 640, 360});
  rig.listeners.installPointerListeners();
  auto move = [&](double x, double y) {
    DomEvent e;
    e.type = "mousemove";
    e.clientX = x;
    e.clientY = y;
    rig.page.dom.dispatch(*rig.page.dom.find("game-canvas"), e);
  };
  move(100, 60);
  move(200, 60);
  EXPECT_TRUE(rig.worldMoves.empty()) << "no frame yet";
  rig.page.timers.runFrame();
  ASSERT_EQ(rig.worldMoves.size(), 1u);
  EXPECT_DOUBLE_EQ(rig.worldMoves[0].x, 200 * 2 / 2.0 + 100);  // the canvas box is half the view
  EXPECT_DOUBLE_EQ(rig.worldMoves[0].y, 60 * 2 / 2.0 + 50);
  move(20, 60);
  rig.page.timers.runFrame();
  ASSERT_EQ(rig.worldMoves.size(), 2u);
  EXPECT_DOUBLE_EQ(rig.worldMoves[1].x, 20 * 2 / 2.0 + 100);
}

}  // namespace
}  // namespace qwib
