#pragma once
// When the mine's economy interface (currency HUD, upgrade tree, tab badges) is refreshed: a request
// runs at once when forced or 250 ms after the last refresh, else it waits as pending; while the page
// is hidden it only waits. The step flushes a pending one once 250 ms passed on a visible page.
#include <limits>

namespace qwib {

class MineEconomyRefresh {
 public:
  static constexpr double kIntervalMs = 250;

  // True when the refresh is to run now (`nowMs` on the performance clock).
  bool request(double nowMs, bool hidden, bool force = false) {
    if (hidden || (!force && nowMs - lastAt_ < kIntervalMs)) {
      pending_ = true;
      return false;
    }
    lastAt_ = nowMs;
    pending_ = false;
    return true;
  }
  // The step's check: true when a pending refresh is due now.
  bool flushDue(double nowMs, bool hidden) {
    if (!pending_ || hidden || nowMs - lastAt_ < kIntervalMs) return false;
    return request(nowMs, hidden, true);
  }
  bool pending() const { return pending_; }

 private:
  double lastAt_ = -std::numeric_limits<double>::infinity();
  bool pending_ = false;
};

}  // namespace qwib
