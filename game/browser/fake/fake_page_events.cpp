/*
 * Stores handlers by event and runs them when the matching fire method is called, in order of
 * registration because ids rise. The registrations all take their ids from next_, so an id occurs
 * in one map at most. Firing an event without listeners does nothing.
 */
#include "game/browser/fake/fake_page_events.h"

#include <utility>
#include <vector>

namespace qwib {

namespace {

// Handlers may add or remove listeners: run a copy.
template <class Map, class... Args>
void fireAll(const Map& listeners, Args&&... args) {
  // A handler removed by an earlier one still runs in this round, and one added meanwhile waits
  // for the next.
  std::vector<typename Map::mapped_type> handlers;
  for (const auto& [id, h] : listeners) handlers.push_back(h);
  // The arguments are passed on without std::forward, because several handlers receive the same
  // values.
  for (auto& h : handlers) h(args...);
}

}  // namespace

PageEvents::ListenerId FakePageEvents::onStorage(std::function<void(const StorageChange&)> handler) {
  storage_.emplace(next_, std::move(handler));
  return next_++;
}
PageEvents::ListenerId FakePageEvents::onPageHide(std::function<void()> handler) {
  pageHide_.emplace(next_, std::move(handler));
  return next_++;
}
PageEvents::ListenerId FakePageEvents::onBeforeUnload(std::function<void()> handler) {
  beforeUnload_.emplace(next_, std::move(handler));
  return next_++;
}
PageEvents::ListenerId FakePageEvents::onPageShow(std::function<void(bool persisted)> handler) {
  pageShow_.emplace(next_, std::move(handler));
  return next_++;
}
void FakePageEvents::removeListener(ListenerId id) {
  // The id does not tell its event, so each map is tried; an unknown id changes nothing.
  storage_.erase(id);
  pageHide_.erase(id);
  beforeUnload_.erase(id);
  pageShow_.erase(id);
}

void FakePageEvents::fireStorage(const StorageChange& change) { fireAll(storage_, change); }
void FakePageEvents::firePageHide() { fireAll(pageHide_); }
void FakePageEvents::fireBeforeUnload() { fireAll(beforeUnload_); }
void FakePageEvents::firePageShow(bool persisted) { fireAll(pageShow_, persisted); }

}  // namespace qwib
