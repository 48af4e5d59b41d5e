/*
 * Declares the page-side audio implementation, which itself holds only the bookkeeping for calls
 * into JavaScript: ids, waiting callbacks and event handlers. Element ids and callback tokens are
 * counted separately from 1, which leaves 0 to mean no element or no callback.
 */
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "game/browser/audio.h"

namespace qwib {

// Audio elements and the keepalive graph through web/lib/audio.js.
class WebAudioImpl final : public Audio {
 public:
  WebAudioImpl();
  ~WebAudioImpl() override;

  ElementId createElement(std::string_view src, bool preload) override;
  void load(ElementId id, Done done) override;
  void play(ElementId id, Done done) override;
  void pause(ElementId id) override;
  bool paused(ElementId id) override;
  bool ended(ElementId id) override;
  void setCurrentTime(ElementId id, double seconds) override;
  double duration(ElementId id) override;
  void setVolume(ElementId id, double volume) override;
  double volume(ElementId id) override;
  void setPlaybackRate(ElementId id, double rate) override;
  void setLoop(ElementId id, bool loop) override;
  bool createKeepaliveGraph() override;
  std::string contextState() override;
  void resumeContext(Done done) override;
  void suspendContext() override;
  void rampMasterGain(double target, double seconds) override;
  ElementId keepaliveElement() override { return keepaliveId_; }
  void onContextStateChange(std::function<void()> handler) override;
  void onUnlockGesture(std::function<void()> handler) override;
  void onWindowFocus(std::function<void()> handler) override;

  // Called by the JS glue.
  void done(int token, bool ok);
  // kind is the key into listeners_: 0, 1 or 2.
  void event(int kind);

 private:
  int remember(Done done);

  // An entry leaves when done reports its token; a request that is never answered keeps its
  // callback here.
  std::map<int, Done> pending_;
  std::map<int, std::vector<std::function<void()>>> listeners_;  // 0 state, 1 gesture, 2 focus
  ElementId nextId_ = 1;
  int nextToken_ = 1;
  // Stays 0 until createKeepaliveGraph succeeds; the id comes from nextId_, like that of any other
  // element.
  ElementId keepaliveId_ = 0;
};

}  // namespace qwib
