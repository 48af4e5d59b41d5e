#pragma once
// Starts the page's audio on the first user input and keeps the web view's audio
// output awake: a near-silent tone through a media stream played by a hidden element.
// A missing API is "unsupported" for good; other failures retry after 150, 300, 600,
// 1200 and 2400 ms, then wait for the next unlock or foreground signal.
#include <memory>

#include "game/base/json.h"
#include "game/browser/audio.h"
#include "game/browser/timers.h"

namespace qwib {

class Media;
class PageEvents;

class AudioKeepalive {
 public:
  static constexpr double kMasterGain = 0.0022;
  static constexpr double kRampSeconds = 0.8;
  static constexpr double kFirstRetryMs = 150;
  static constexpr int kMaxRetries = 5;

  AudioKeepalive(Audio* audio, Timers& timers, Media* media, PageEvents* pageEvents);
  ~AudioKeepalive();
  AudioKeepalive(const AudioKeepalive&) = delete;
  AudioKeepalive& operator=(const AudioKeepalive&) = delete;

  // Listens for the unlock and foreground signals; once.
  void install();
  void ensureStarted();
  void resumeIfNeeded();
  // {contextState, mediaElementReady, mediaElementPaused, documentHidden}: hook `N`.
  Json getDebugState() const;
  // With every sound muted the context is suspended (by the game, so no retry) until sound returns.
  void setSoundWanted(bool wanted);
  bool retryPending() const { return retryTimer_ != 0; }

 private:
  void start();
  void playElement();
  void failed();
  void onStateChange();

  Audio* audio_;
  Timers& timers_;
  Media* media_;
  PageEvents* pageEvents_;
  bool installed_ = false;
  bool created_ = false;
  bool unsupported_ = false;
  bool wanted_ = true;
  Timers::TimerId retryTimer_ = 0;
  int retries_ = 0;
  int visibilityId_ = 0;
  int pageShowId_ = 0;
  // The page's listeners outlive a game; they check this first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qwib
