// The step table: steps registered in any order run in the step's order, behind
// their throttles and inside their profiler sections.
#include "game/core/update_step_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/update_steps_throttles.h"
#include "game/diagnostics/profiler.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// One run of a step. The dt is kept because a throttle may hand over more time than a single table
// run brought.
struct Ran {
  std::string name;
  double dt;
};

// A step that only notes its runs. Recorders in a test share the rig's log, so the log's order is
// the order in which the table ran them.
class Recorder final : public UpdateStep {
 public:
  Recorder(std::string name, std::vector<Ran>& log, bool answer = true)
      : name_(std::move(name)), log_(log), answer_(answer) {}
  bool run(double dt) override {
    log_.push_back({name_, dt});
    return answer_;
  }

 private:
  std::string name_;
  std::vector<Ran>& log_;
  // What run returns; false makes the table stop there.
  bool answer_;
};

struct TableRig {
  // Every reading is a millisecond later, so that every section has a length.
  Profiler profiler{[t = 0.0]() mutable { return t += 1; }};
  UpdateThrottles throttles;
  // The table asks for this through its callback, so a test can change the map or frame between
  // runs. The callback holds the rig's address, so a rig must stay where it was built.
  UpdateStepTable::Where where;
  UpdateStepTable table{profiler, throttles, [this] { return where; }};
  std::vector<Ran> log;

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Ran& r : log) out.push_back(r.name);
    return out;
  }
};

TEST(UpdateStepTable, StepsRunInTheStepsOrderWhateverTheOrderOfRegistration) {
  TableRig rig;
  Recorder popcorn("popcorn", rig.log), player("player", rig.log), frame("frame", rig.log), save("save", rig.log),
      fog("fog", rig.log);
  rig.table.add(UpdateStepId::Popcorn, popcorn);
  rig.table.add(UpdateStepId::Player, player);
  // The log knows this step as "fog", but its place comes from the id CastleGate, which is why it
  // is expected last.
  rig.table.add(UpdateStepId::CastleGate, fog);
  rig.table.add(UpdateStepId::LogicFrame, frame);
  rig.table.add(UpdateStepId::ThrottledSave, save);
  EXPECT_FALSE(rig.table.has(UpdateStepId::Fishing));  // an empty row keeps its place, runs nothing

  EXPECT_TRUE(rig.table.run(0.016));
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"frame", "save", "player", "popcorn", "fog"}));
  for (const Ran& r : rig.log) EXPECT_EQ(r.dt, 0.016) << r.name;
}

TEST(UpdateStepTable, AStepThatAnswersFalseEndsTheStep) {
  TableRig rig;
  Recorder player("player", rig.log), frame("frame", rig.log), startScreen("start screen", rig.log, false);
  // Player is registered first but its place is after StartScreen, so the false answer there keeps
  // it from running.
  rig.table.add(UpdateStepId::Player, player);
  rig.table.add(UpdateStepId::StartScreen, startScreen);
  rig.table.add(UpdateStepId::LogicFrame, frame);
  EXPECT_FALSE(rig.table.run(0.016));
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"frame", "start screen"}));
}

TEST(UpdateStepTable, ThrottledStepsRunWithTheTimeTheirThrottleHeld) {
  TableRig rig;
  bool sparrowOnScreen = false;
  Recorder sparrow("sparrow", rig.log), popcorn("popcorn", rig.log), player("player", rig.log);
  rig.table.add(UpdateStepId::Popcorn, popcorn, StepThrottle::bridge("popcorn"));
  rig.table.add(UpdateStepId::Player, player);
  rig.table.add(UpdateStepId::Companions, sparrow,
                StepThrottle::offscreen("sparrow", [&sparrowOnScreen] { return sparrowOnScreen; }));
  rig.where = {map_id::kBridge, 0, "low"};

  // Steps of 0.016 s: after six the sparrow has 0.096 s, still short of 0.1, and the seventh makes
  // 0.112. Popcorn runs on frames 2, 4 and 6 with 0.032 s each, and frame 7 leaves it waiting
  // again.
  for (long frame = 1; frame <= 7; ++frame) {
    rig.where.frame = frame;
    rig.table.run(0.016);
  }
  std::vector<Ran> byName[3];
  for (const Ran& r : rig.log) byName[r.name == "sparrow" ? 0 : r.name == "popcorn" ? 1 : 2].push_back(r);
  // Off screen, the sparrow waits for about 0.1 s: the seventh step, with all of it.
  ASSERT_EQ(byName[0].size(), 1u);
  EXPECT_NEAR(byName[0][0].dt, 0.112, 1e-12);
  // On the bridge, popcorn runs on the even frames with both steps' time.
  ASSERT_EQ(byName[1].size(), 3u);
  for (const Ran& r : byName[1]) EXPECT_NEAR(r.dt, 0.032, 1e-12);
  EXPECT_EQ(byName[2].size(), 7u);  // unthrottled: every step

  rig.log.clear();
  sparrowOnScreen = true;
  // Frame 9 is odd, so the bridge would make popcorn wait; on the meadow it runs at once. Its dt
  // is expected to be 0.016, without the time held since frame 7.
  rig.where = {map_id::kMeadow, 9, "low"};
  rig.table.run(0.016);
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"sparrow", "player", "popcorn"}));
  for (const Ran& r : rig.log) EXPECT_EQ(r.dt, 0.016) << r.name;
}

TEST(UpdateStepTable, StepsSharingAPlaceRunInTheOrderAddedEachBehindItsOwnThrottle) {
  TableRig rig;
  bool doveOnScreen = false;
  Recorder sparrow("sparrow", rig.log), dove("dove", rig.log), player("player", rig.log);
  rig.table.add(UpdateStepId::Companions, sparrow);
  rig.table.add(UpdateStepId::Player, player);
  // The second step at Companions. It is added after Player, yet runs before it, because the id
  // decides the place and the order of adding only settles ties within one place.
  rig.table.add(UpdateStepId::Companions, dove, StepThrottle::offscreen("dove", [&doveOnScreen] { return doveOnScreen; }));
  rig.table.run(0.016);  // the dove's time is held off screen; the sparrow beside it runs
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"sparrow", "player"}));
  rig.log.clear();
  doveOnScreen = true;
  rig.table.run(0.016);
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"sparrow", "dove", "player"}));
}

TEST(UpdateStepTable, AStepRunsInsideItsProfilerSection) {
  TableRig rig;
  // The profiler starts switched off and would record no sections.
  rig.profiler.toggle();
  Recorder player("player", rig.log), playTime("play time", rig.log);
  rig.table.add(UpdateStepId::Player, player);
  rig.table.add(UpdateStepId::PlayTime, playTime);
  // Sections count only inside a logic frame, so the table's run has to lie between begin and end.
  rig.profiler.beginLogicFrame();
  rig.table.run(0.016);
  rig.profiler.endLogicFrame();
  // The rig's clock moves 1 ms per reading, so the Player section is long enough to be listed;
  // sections that never reach 0.05 ms are left out of the snapshot.
  const ProfilerSnapshot& snapshot = rig.profiler.getSnapshot();
  const auto named = [&snapshot](const char* name) {
    return std::any_of(snapshot.sections.begin(), snapshot.sections.end(),
                       [name](const ProfilerSectionRow& row) { return row.name == name; });
  };
  EXPECT_TRUE(named("Player"));
  EXPECT_FALSE(named("Popcorn"));  // a row without a step opens no section
}

}  // namespace
}  // namespace qwib
