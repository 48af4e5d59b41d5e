/*
 * Brings up a keep-alive audio graph on the first unlock gesture, then works to keep its context
 * running and its element playing. install() hooks the signals: a gesture leads through
 * ensureStarted() to start(), while foreground signals go through resumeIfNeeded(), which does
 * nothing until the graph exists. Refused resumes, refused plays and unexpected state changes meet
 * in failed(), whose single timer calls start() again.
 */
#include "game/audio/audio_keepalive.h"

#include "game/browser/media.h"
#include "game/browser/page_events.h"

namespace qwib {

AudioKeepalive::AudioKeepalive(Audio* audio, Timers& timers, Media* media, PageEvents* pageEvents)
    : audio_(audio), timers_(timers), media_(media), pageEvents_(pageEvents) {
  if (!audio_) unsupported_ = true;
}

AudioKeepalive::~AudioKeepalive() {
  // The timer, visibility and page-show callbacks use `this` without looking at alive_, so they
  // must be removed here. The audio callbacks hold a weak pointer instead and do nothing once
  // alive_ is gone.
  if (retryTimer_) timers_.clearTimer(retryTimer_);
  if (media_ && visibilityId_) media_->removeVisibilityHandler(visibilityId_);
  if (pageEvents_ && pageShowId_) pageEvents_->removeListener(pageShowId_);
}

void AudioKeepalive::install() {
  if (installed_ || !audio_) return;
  installed_ = true;
  std::weak_ptr<bool> alive = alive_;
  audio_->onUnlockGesture([this, alive] {
    if (alive.expired()) return;
    retries_ = 0;
    ensureStarted();
  });
  audio_->onWindowFocus([this, alive] {
    if (!alive.expired()) resumeIfNeeded();
  });
  if (media_)
    visibilityId_ = media_->onVisibilityChange([this] {
      if (!media_->documentHidden()) resumeIfNeeded();
    });
  if (pageEvents_) pageShowId_ = pageEvents_->onPageShow([this](bool) { resumeIfNeeded(); });
}

void AudioKeepalive::ensureStarted() {
  if (unsupported_) return;
  if (!created_) {
    if (!audio_->createKeepaliveGraph()) {
      unsupported_ = true;
      return;
    }
    created_ = true;
    std::weak_ptr<bool> alive = alive_;
    audio_->onContextStateChange([this, alive] {
      if (!alive.expired()) onStateChange();
    });
  }
  start();
}

void AudioKeepalive::resumeIfNeeded() {
  if (unsupported_ || !created_ || !wanted_) return;
  retries_ = 0;
  if (audio_->contextState() != "running") {
    start();
  } else if (audio_->paused(audio_->keepaliveElement())) {
    playElement();
  }
}

void AudioKeepalive::start() {
  if (!wanted_) return;
  if (audio_->contextState() == "running") {
    playElement();
    audio_->rampMasterGain(kMasterGain, kRampSeconds);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  audio_->resumeContext([this, alive](bool ok) {
    if (alive.expired()) return;
    if (!ok) {
      failed();
      return;
    }
    playElement();
    audio_->rampMasterGain(kMasterGain, kRampSeconds);
  });
}

void AudioKeepalive::playElement() {
  std::weak_ptr<bool> alive = alive_;
  audio_->play(audio_->keepaliveElement(), [this, alive](bool ok) {
    if (alive.expired()) return;
    if (ok)
      retries_ = 0;
    else
      failed();
  });
}

void AudioKeepalive::failed() {
  // A pending timer absorbs further failures, so a refused play and a state change close together
  // use up one attempt. The shift doubles the wait: with retries_ at 3 it is 150 * 8 = 1200 ms.
  if (retryTimer_ || !wanted_ || retries_ >= kMaxRetries) return;
  double delay = kFirstRetryMs * static_cast<double>(1 << retries_);
  retries_++;
  retryTimer_ = timers_.setTimeout(delay, [this] {
    retryTimer_ = 0;
    start();
  });
}

void AudioKeepalive::onStateChange() {
  if (!wanted_ || audio_->contextState() == "running") return;
  if (media_ && media_->documentHidden()) return;
  failed();
}

void AudioKeepalive::setSoundWanted(bool wanted) {
  if (wanted == wanted_) return;
  // Set before the context is touched: suspending it can raise a state change, and onStateChange()
  // must already see that sound is unwanted, or it would schedule a restart.
  wanted_ = wanted;
  if (!created_) return;
  if (!wanted) {
    if (retryTimer_) timers_.clearTimer(retryTimer_);
    retryTimer_ = 0;
    audio_->suspendContext();
  } else {
    retries_ = 0;
    start();
  }
}

Json AudioKeepalive::getDebugState() const {
  Json out = Json::object();
  Audio::ElementId el = created_ ? audio_->keepaliveElement() : 0;
  out["contextState"] = unsupported_ ? "unsupported" : created_ ? audio_->contextState() : "uninitialized";
  out["mediaElementReady"] = el != 0;
  out["mediaElementPaused"] = el == 0 || audio_->paused(el);
  out["documentHidden"] = media_ ? media_->documentHidden() : false;
  return out;
}

}  // namespace qwib
