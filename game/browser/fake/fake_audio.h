#pragma once
// A recording Audio for native tests: elements are plain records, every play and
// load is logged, and results wait in a queue until flush(). It can refuse plays
// (autoplay policy) or pause an element that turns audible, fail loads and lack Web Audio.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/browser/audio.h"

namespace qwib {

class FakeAudio final : public Audio {
 public:
  struct Element {
    std::string src;
    bool preload = false;
    bool paused = true;
    bool ended = false;
    bool loop = false;
    double currentTime = 0;
    double duration = 2;
    double volume = 1;
    double rate = 1;
    int plays = 0;
    int loads = 0;
  };

  ElementId createElement(std::string_view src, bool preload) override;
  void load(ElementId id, Done done) override;
  void play(ElementId id, Done done) override;
  void pause(ElementId id) override;
  bool paused(ElementId id) override { return el(id).paused; }
  bool ended(ElementId id) override { return el(id).ended; }
  void setCurrentTime(ElementId id, double seconds) override { el(id).currentTime = seconds; }
  double duration(ElementId id) override { return el(id).duration; }
  void setVolume(ElementId id, double volume) override;
  double volume(ElementId id) override { return el(id).volume; }
  void setPlaybackRate(ElementId id, double rate) override { el(id).rate = rate; }
  void setLoop(ElementId id, bool loop) override { el(id).loop = loop; }

  bool createKeepaliveGraph() override;
  std::string contextState() override { return contextState_; }
  void resumeContext(Done done) override;
  void suspendContext() override;
  void rampMasterGain(double target, double seconds) override;
  ElementId keepaliveElement() override { return keepaliveElement_; }
  void onContextStateChange(std::function<void()> handler) override { stateHandlers_.push_back(std::move(handler)); }
  void onUnlockGesture(std::function<void()> handler) override { gestureHandlers_.push_back(std::move(handler)); }
  void onWindowFocus(std::function<void()> handler) override { focusHandlers_.push_back(std::move(handler)); }

  // Settles the queued play, load and resume results.
  void flush();
  // A user gesture: the page may play from now on, then the listeners run.
  void gesture();
  void focus();
  // The browser moves the context (say to "suspended" in the background).
  void setContextState(const std::string& state);

  // Faults.
  bool autoplayAllowed = false;  // plays before the first gesture are refused
  // Before the first gesture a silent element may play, and is paused once it turns audible.
  bool silentAutoplay = false;
  bool noElements = false;
  bool noWebAudio = false;
  bool resumeFails = false;
  std::set<std::string> failingLoads;  // sources whose loads fail

  Element& el(ElementId id) { return elements_.at(id); }
  const std::map<ElementId, Element>& elements() const { return elements_; }
  // Ids of the elements with this source, in creation order.
  std::vector<ElementId> withSource(const std::string& src) const;
  // Elements playing (not paused) with this source.
  int playingCount(const std::string& src) const;
  int totalPlays() const;
  int totalLoads() const;
  int resumeCalls = 0;
  int graphsCreated = 0;
  double masterGainTarget = 0;

 private:
  std::map<ElementId, Element> elements_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::function<void()>> stateHandlers_, gestureHandlers_, focusHandlers_;
  ElementId nextId_ = 1;
  ElementId keepaliveElement_ = 0;
  std::string contextState_ = "suspended";
};

}  // namespace qwib
