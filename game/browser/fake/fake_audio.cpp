/*
 * Answers play, load and resume requests in two steps. The call decides the result at once from
 * the fault flags and queues a closure, and flush() later runs the closures in order and passes
 * each result to its callback. Flags changed between the call and flush() therefore don't alter a
 * result already queued. Elements live in a map keyed by rising ids and are not erased here, so a
 * queued closure can look its element up again by id.
 */
#include "game/browser/fake/fake_audio.h"

#include <utility>

namespace qwib {

Audio::ElementId FakeAudio::createElement(std::string_view src, bool preload) {
  if (noElements) return 0;
  ElementId id = nextId_++;
  Element e;
  e.src = std::string(src);
  e.preload = preload;
  elements_.emplace(id, e);
  return id;
}

void FakeAudio::load(ElementId id, Done done) {
  el(id).loads++;
  bool ok = !failingLoads.count(el(id).src);
  queue_.push_back([done = std::move(done), ok] {
    if (done) done(ok);
  });
}

void FakeAudio::play(ElementId id, Done done) {
  Element& e = el(id);
  e.plays++;
  bool ok = (autoplayAllowed || (silentAutoplay && e.volume == 0)) && !failingLoads.count(e.src);
  // The element reports playing at once; a refusal pauses it again when the promise settles.
  e.paused = false;
  e.ended = false;
  queue_.push_back([this, id, done = std::move(done), ok] {
    // Only a refused play touches the element here. An accepted one leaves it alone, so a pause()
    // made before flush() stays in effect.
    if (!ok) el(id).paused = true;
    if (done) done(ok);
  });
}

void FakeAudio::pause(ElementId id) { el(id).paused = true; }

void FakeAudio::setVolume(ElementId id, double volume) {
  Element& e = el(id);
  // Compares the old volume with the new one, so it must run before the assignment below.
  if (silentAutoplay && !autoplayAllowed && e.volume == 0 && volume > 0) e.paused = true;
  e.volume = volume;
}

bool FakeAudio::createKeepaliveGraph() {
  if (noWebAudio) return false;
  graphsCreated++;
  keepaliveElement_ = createElement("mediastream:keepalive", true);
  return true;
}

void FakeAudio::resumeContext(Done done) {
  resumeCalls++;
  bool ok = autoplayAllowed && !resumeFails;
  queue_.push_back([this, done = std::move(done), ok] {
    if (ok && contextState_ != "running") setContextState("running");
    if (done) done(ok);
  });
}

void FakeAudio::suspendContext() { setContextState("suspended"); }

void FakeAudio::rampMasterGain(double target, double) { masterGainTarget = target; }

void FakeAudio::flush() {
  while (!queue_.empty()) {
    // The closure leaves the queue before it runs, so a callback may queue more work, and this
    // same loop settles that too.
    auto next = std::move(queue_.front());
    queue_.pop_front();
    next();
  }
}

void FakeAudio::gesture() {
  autoplayAllowed = true;
  // Iterates over a copy, because a handler that registers another would grow the vector being
  // walked.
  auto handlers = gestureHandlers_;
  for (auto& h : handlers) h();
}

void FakeAudio::focus() {
  auto handlers = focusHandlers_;
  for (auto& h : handlers) h();
}

void FakeAudio::setContextState(const std::string& state) {
  // Setting the current state again notifies nobody.
  if (contextState_ == state) return;
  contextState_ = state;
  auto handlers = stateHandlers_;
  for (auto& h : handlers) h();
}

std::vector<Audio::ElementId> FakeAudio::withSource(const std::string& src) const {
  std::vector<ElementId> out;
  for (const auto& [id, e] : elements_)
    if (e.src == src) out.push_back(id);
  return out;
}

int FakeAudio::playingCount(const std::string& src) const {
  int n = 0;
  for (const auto& [id, e] : elements_)
    if (e.src == src && !e.paused) n++;
  return n;
}

int FakeAudio::totalPlays() const {
  int n = 0;
  for (const auto& [id, e] : elements_) n += e.plays;
  return n;
}

int FakeAudio::totalLoads() const {
  int n = 0;
  for (const auto& [id, e] : elements_) n += e.loads;
  return n;
}

}  // namespace qwib
