#include "game/tutorial/paused_run_tutorial.h"

#include <memory>

namespace qwib {

bool runPausedExpeditionTutorial(const PausedRunHost& host, const std::function<bool(std::function<void()>)>& start,
                                 std::function<void()> done) {
  if (!start || !host.canStart || !host.canStart()) return false;
  const bool wasPaused = host.isRunPaused && host.isRunPaused();
  if (host.setRunPaused) host.setRunPaused(true);
  if (host.closeMenus) host.closeMenus();
  if (host.save) host.save();
  // The box may go away more than once in a script's life (closed, then its follow-up
  // replaced): the pause comes back once.
  auto restored = std::make_shared<bool>(false);
  auto restore = [host, wasPaused, restored] {
    if (*restored) return false;
    *restored = true;
    if (host.setRunPaused) host.setRunPaused(wasPaused);
    return true;
  };
  const bool began = start([host, restore, done] {
    if (!restore()) return;
    if (host.save) host.save();
    if (done) done();
  });
  if (!began) restore();
  return began;
}

}  // namespace qwib
