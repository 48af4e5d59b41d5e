#pragma once
// The runner that pauses an expedition around a tutorial: the run holds still while
// the box shows and gets its old pause state back however the box goes away.
#include <functional>

namespace qwib {

struct PausedRunHost {
  // On a run map with an active run (no floor-nine aftermath, no expedition
  // transition, no tutorial shown): the runner may start.
  std::function<bool()> canStart;
  std::function<bool()> isRunPaused;
  std::function<void(bool paused)> setRunPaused;
  // Closes the parrot menu and the companions drop-down.
  std::function<void()> closeMenus;
  std::function<void()> save;
};

// `start` gets the callback to run when its box goes away (done, closed, dismissed or
// replaced) and answers whether the tutorial began; `done` runs after the pause is
// restored and the game saved. False, with the pause restored at once, when it did not start.
bool runPausedExpeditionTutorial(const PausedRunHost& host, const std::function<bool(std::function<void()>)>& start,
                                 std::function<void()> done = {});

}  // namespace qwib
