#pragma once
// The one-shot timers the save code needs (the serializer's worker deadline),
// and the adapter that gives them from the page's Timers.
#include <functional>
#include <utility>

#include "game/browser/timers.h"

namespace qwib {

class SaveTimeouts {
 public:
  virtual ~SaveTimeouts() = default;
  // Calls `callback` once after `ms` milliseconds unless cleared first; answers its id (> 0).
  virtual int setTimeout(double ms, std::function<void()> callback) = 0;
  virtual void clearTimeout(int id) = 0;
};

class TimersSaveTimeouts final : public SaveTimeouts {
 public:
  explicit TimersSaveTimeouts(Timers& timers) : timers_(timers) {}
  int setTimeout(double ms, std::function<void()> callback) override {
    return timers_.setTimeout(ms, std::move(callback));
  }
  void clearTimeout(int id) override { timers_.clearTimer(id); }

 private:
  Timers& timers_;
};

}  // namespace qwib
