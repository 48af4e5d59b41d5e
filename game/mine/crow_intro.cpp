/*
 * Runs the crow's introduction as a state machine stepped by update: a surprise, then a wait and a
 * read for each of three lines, then done. The host is borrowed from start until finish, and a
 * non-null host_ is what marks the scene as running. showLine gives the host a callback that
 * merely raises lineClosed_, and the next update acts on it. The normal end, stop and failures all
 * go through finish, which hands control back to the player.
 */
#include "game/mine/crow_intro.h"

#include <cmath>

#include "game/mine/crow_qwibsmith.h"

namespace qwib {

bool QwibsmithIntro::start(QwibsmithState& crow, QwibsmithIntroHost& host) {
  if (host_) return false;
  host_ = &host;
  // A new number makes callbacks kept from an earlier scene fail their check, so they cannot close
  // a line of this one.
  ++scene_;
  phase_ = Phase::Surprise;
  line_ = 0;
  clock_ = 0;
  walkClock_ = -1;
  lineClosed_ = false;
  try {
    host.setRunPaused(true);
    host.markSeenAndSave();
    crow.mapId = kQwibsmithSecretRoomMap;
    crow.x = crow.targetX = kQwibsmithPeckSpotX;
    crow.y = crow.targetY = kQwibsmithPeckSpotY;
    crow.moveSpeed = 0;
    crow.visible = true;
    crow.introActive = true;
    crow.facingRight = host.playerX() > crow.x;
    setQwibsmithAnimation(crow, QwibsmithAnimation::Peck);
    host.setInputBlocked(true);
  } catch (...) {
    // The result is still true after a failure here; active() tells whether the scene survived its
    // setup.
    finish(crow);
  }
  return true;
}

void QwibsmithIntro::update(double dt, QwibsmithState& crow) {
  if (!host_) return;
  const double step = std::isfinite(dt) && dt > 0 ? dt : 0;
  try {
    clock_ += step;
    if (walkClock_ >= 0) {
      walkClock_ -= step;
      if (walkClock_ <= 0) {
        walkClock_ = -1;
        const Walk& w = kWalks[line_];
        walkQwibsmithTo(crow, w.x, w.y, w.speed);
      }
    }
    switch (phase_) {
      case Phase::Surprise:
        if (clock_ >= kSurpriseDelay) {
          setQwibsmithAnimation(crow, QwibsmithAnimation::Surprised);
          phase_ = Phase::WaitLine;
          clock_ = 0;
        }
        break;
      case Phase::WaitLine:
        if (clock_ >= kLineDelays[line_]) showLine(crow);
        break;
      case Phase::Reading:
        if (!lineClosed_) {
          if (!host_->qwibsmithLineShowing()) finish(crow);
          break;
        }
        lineClosed_ = false;
        if (line_ == 2) {
          finish(crow);
          break;
        }
        ++line_;
        setQwibsmithAnimation(crow, QwibsmithAnimation::Peck);
        phase_ = Phase::WaitLine;
        clock_ = 0;
        break;
      case Phase::Done: break;
    }
  } catch (...) {
    finish(crow);
  }
}

void QwibsmithIntro::showLine(QwibsmithState& crow) {
  // The state is set before the host is called because the host may close the line from inside
  // that call. The callback counts only in Reading, and a reset made afterwards would wipe out the
  // close.
  phase_ = Phase::Reading;
  clock_ = 0;
  walkClock_ = kWalks[line_].delay;
  lineClosed_ = false;
  // The closing callback may come from the dialogue long after; it only marks the line.
  const int line = line_, scene = scene_;
  const bool shown = host_->showQwibsmithLine(line, [this, line, scene] {
    if (host_ && scene_ == scene && line_ == line && phase_ == Phase::Reading) lineClosed_ = true;
  });
  if (!shown) finish(crow);
}

void QwibsmithIntro::stop(QwibsmithState& crow) {
  if (host_) finish(crow);
}

void QwibsmithIntro::finish(QwibsmithState& crow) {
  // host_ is cleared before the restores so that a line callback fired by one of them is ignored
  // and a nested stop does nothing.
  QwibsmithIntroHost* host = host_;
  host_ = nullptr;
  phase_ = Phase::Done;
  walkClock_ = -1;
  crow.mapId = kQwibsmithSecretRoomMap;
  crow.x = crow.targetX = kQwibsmithHomeX;
  crow.y = crow.targetY = kQwibsmithHomeY;
  crow.moveSpeed = 0;
  crow.visible = true;
  crow.introActive = false;
  crow.facingRight = false;
  setQwibsmithAnimation(crow, QwibsmithAnimation::Idle);
  if (!host) return;
  // Each restore runs even when an earlier one throws.
  auto guarded = [](auto&& f) {
    try {
      f();
    } catch (...) {
    }
  };
  guarded([&] { host->setInputBlocked(false); });
  guarded([&] { host->setRunPaused(false); });
  guarded([&] { host->clearInput(); });
  guarded([&] { host->save(); });
}

}  // namespace qwib
