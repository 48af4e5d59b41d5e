// The interface-size refresh on the fake clock: a layout read at once, the views twice
// (two frames later, then 80 ms after), and a new request or the owner's end dropping
// what the old one still had pending.
#include "game/ui/settings/ui_scale_refresh.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/browser/fake/fake_timers.h"

namespace qwib {
namespace {

struct UiScaleRefreshRig {
  FakeTimers timers;
  std::vector<std::string> log;
  std::unique_ptr<UiScaleRefresh> refresh = std::make_unique<UiScaleRefresh>(
      timers, UiScaleRefreshHost{[this] { log.push_back("layout"); }, [this] { log.push_back("views"); }});
};

TEST(UiScaleRefresh, LaysOutAtOnceThenRefreshesTwoFramesLaterAndAgain80msAfter) {
  UiScaleRefreshRig rig;
  rig.refresh->scheduleUiScaleRefresh();
  EXPECT_EQ(rig.log, (std::vector<std::string>{"layout"}));
  rig.timers.advance(500);  // time alone draws no frame
  rig.timers.runFrame();
  EXPECT_EQ(rig.log.size(), 1u) << "one frame is too early";
  rig.timers.runFrame();
  EXPECT_EQ(rig.log, (std::vector<std::string>{"layout", "views"}));
  rig.timers.advance(79);
  EXPECT_EQ(rig.log.size(), 2u);
  rig.timers.advance(1);
  EXPECT_EQ(rig.log, (std::vector<std::string>{"layout", "views", "views"}));
  rig.timers.runFrame();
  rig.timers.advance(1000);
  EXPECT_EQ(rig.log.size(), 3u);
  EXPECT_FALSE(rig.refresh->isPending());
}

// A second size change before the first settled: only the newest one's refreshes run.
TEST(UiScaleRefresh, ANewRequestReplacesThePendingOne) {
  struct Case {
    const char* name;
    int framesBefore;  // frames run between the two requests
    bool lateArmed;    // the first request reached its 80 ms wait
  };
  for (const Case& c : {Case{"after one frame", 1, false}, Case{"during the 80 ms wait", 2, true}}) {
    SCOPED_TRACE(c.name);
    UiScaleRefreshRig rig;
    rig.refresh->scheduleUiScaleRefresh();
    for (int i = 0; i < c.framesBefore; ++i) rig.timers.runFrame();
    const size_t before = rig.log.size();
    rig.refresh->scheduleUiScaleRefresh();
    rig.timers.advance(200);
    EXPECT_EQ(rig.log.size(), before + 1) << "only the new layout read; the old late refresh is gone";
    rig.timers.runFrame();
    EXPECT_EQ(rig.log.size(), before + 1);
    rig.timers.runFrame();
    rig.timers.advance(80);
    EXPECT_EQ(rig.log.size(), before + 3);
    EXPECT_EQ(rig.timers.pendingFrames() + rig.timers.pendingTimers(), 0u);
    EXPECT_EQ(before, c.lateArmed ? 2u : 1u);
  }
}

TEST(UiScaleRefresh, EndingTheOwnerCancelsWhatIsPending) {
  for (int frames : {0, 1, 2}) {
    SCOPED_TRACE(frames);
    UiScaleRefreshRig rig;
    rig.refresh->scheduleUiScaleRefresh();
    for (int i = 0; i < frames; ++i) rig.timers.runFrame();
    const size_t before = rig.log.size();
    rig.refresh.reset();
    EXPECT_EQ(rig.timers.pendingFrames() + rig.timers.pendingTimers(), 0u);
    rig.timers.runFrame();
    rig.timers.runFrame();
    rig.timers.advance(100);
    EXPECT_EQ(rig.log.size(), before);
  }
}

}  // namespace
}  // namespace qwib
