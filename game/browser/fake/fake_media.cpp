/*
 * Answers media queries from a map keyed by the exact query text and calls the matching watchers
 * when a set value differs from the current answer. Watches and visibility handlers live in
 * separate maps but draw ids from one counter. New state is stored before handlers run, so they
 * read the new value.
 */
#include "game/browser/fake/fake_media.h"

#include <utility>
#include <vector>

namespace qwib {

bool FakeMedia::matches(std::string_view query) {
  auto it = answers_.find(query);
  return it != answers_.end() && it->second;
}

Media::WatchId FakeMedia::watch(std::string_view query, std::function<void(bool)> handler) {
  WatchId id = nextId_++;
  watches_.emplace(id, Watch{std::string(query), std::move(handler)});
  return id;
}

Media::WatchId FakeMedia::onVisibilityChange(std::function<void()> handler) {
  WatchId id = nextId_++;
  visibility_.emplace(id, std::move(handler));
  return id;
}

void FakeMedia::setMatches(std::string_view query, bool on) {
  if (matches(query) == on) {
    // No change, so no watcher fires; an unknown query set to false is still recorded.
    answers_[std::string(query)] = on;
    return;
  }
  answers_[std::string(query)] = on;
  // Handlers are copied out first, since one may add or remove watches; a watch removed by an
  // earlier handler still fires this once.
  std::vector<std::function<void(bool)>> handlers;
  for (const auto& [id, w] : watches_) {
    if (w.query == query) handlers.push_back(w.handler);
  }
  for (auto& h : handlers) h(on);
}

void FakeMedia::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  std::vector<std::function<void()>> handlers;
  for (const auto& [id, h] : visibility_) handlers.push_back(h);
  for (auto& h : handlers) h();
}

}  // namespace qwib
