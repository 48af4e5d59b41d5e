#pragma once
// The castle's "Next update" countdown sign: days and hh:mm:ss left until a
// time fixed at build time, or the soon text once it has passed. Its texts are
// rebuilt only when the whole seconds left or the translated texts change.
#include <string>
#include <string_view>

#include "game/browser/canvas2d.h"

namespace qwib {

class NextUpdateSign {
 public:
  static constexpr std::string_view kTargetTime = "2026-10-28T20:00:00-03:00";
  static const double kTargetMs;  // kTargetTime in epoch milliseconds

  struct Texts {
    std::string title, dayUnit, soon;
    bool operator==(const Texts&) const = default;
  };

  // max(0, ceil((target − now) ÷ 1000)); 0 for a non-finite now.
  static double secondsLeft(double nowMs, double targetMs = kTargetMs);
  // "<days><unit>  hh:mm:ss", or the soon text at 0.
  static std::string countdownText(double seconds, const Texts& texts);

  // True when the shown texts were rebuilt.
  bool update(double nowMs, const Texts& texts);
  const std::string& title() const { return texts_.title; }
  const std::string& countdown() const { return countdown_; }
  // Centred on x 640 in world pixels, above the monster.
  void draw(CanvasContext ctx) const;

 private:
  double seconds_ = -1;
  Texts texts_;
  std::string countdown_;
};

}  // namespace qwib
