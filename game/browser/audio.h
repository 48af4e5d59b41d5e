#pragma once
// Audio elements and the small Web Audio graph that keeps the page's output awake.
// Results of play() and of loading arrive later, from the event loop.
#include <functional>
#include <string>
#include <string_view>

namespace qwib {

class Audio {
 public:
  using ElementId = int;  // never 0
  using Done = std::function<void(bool ok)>;

  virtual ~Audio() = default;

  // new Audio(src) with preload "auto" or "none"; 0 when the page has no audio elements.
  virtual ElementId createElement(std::string_view src, bool preload) = 0;
  // Loads the file: done(true) once it can play through, done(false) on an error.
  virtual void load(ElementId id, Done done) = 0;
  // play(): done(false) when the promise rejects (autoplay refused, missing file).
  virtual void play(ElementId id, Done done) = 0;
  virtual void pause(ElementId id) = 0;
  virtual bool paused(ElementId id) = 0;
  virtual bool ended(ElementId id) = 0;
  virtual void setCurrentTime(ElementId id, double seconds) = 0;
  virtual double duration(ElementId id) = 0;  // 0 while unknown
  virtual void setVolume(ElementId id, double volume) = 0;
  virtual double volume(ElementId id) = 0;
  // With pitch preservation off, so the rate changes the pitch.
  virtual void setPlaybackRate(ElementId id, double rate) = 0;
  virtual void setLoop(ElementId id, bool loop) = 0;

  // The keepalive graph: a 20 kHz sine through a master gain (starting at 0) into a
  // media-stream destination played by a hidden element (latency hint "playback").
  // False when Web Audio or the media-stream destination is missing.
  virtual bool createKeepaliveGraph() = 0;
  virtual std::string contextState() = 0;  // "suspended", "running", "closed"
  virtual void resumeContext(Done done) = 0;
  virtual void suspendContext() = 0;
  // A linear ramp from the master gain's current value.
  virtual void rampMasterGain(double target, double seconds) = 0;
  virtual ElementId keepaliveElement() = 0;  // 0 before the graph exists
  virtual void onContextStateChange(std::function<void()> handler) = 0;

  // pointerdown, touchstart and keydown on the window (capturing, passive).
  virtual void onUnlockGesture(std::function<void()> handler) = 0;
  // The window's focus event.
  virtual void onWindowFocus(std::function<void()> handler) = 0;
};

}  // namespace qwib
