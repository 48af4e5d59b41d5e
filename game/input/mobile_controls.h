#pragma once
// The on-screen joystick of touch screens: its elements ("mobile-controls" with
// the base and the stick), the pointer listeners that press, steer and release
// it, and the tap that a short press becomes.
#include <functional>
#include <memory>
#include <vector>

#include "game/input/input_mobile_joystick.h"

namespace qwib {

struct Browser;
struct DomEvent;

class MobileControls {
 public:
  // `blocked`: no press starts (a map transition). `tap`: a short press replayed
  // as a click at the release point (client pixels).
  MobileControls(Browser& browser, std::function<bool()> blocked, std::function<void(double, double)> tap);
  ~MobileControls();
  MobileControls(const MobileControls&) = delete;
  MobileControls& operator=(const MobileControls&) = delete;

  // Adds the elements once and the pointer listeners.
  void init();
  // Ends a press and hides the joystick (blur, hidden, a pinch).
  void cancel();
  // Presses on a canvas target that acts while held (`at`, client pixels) neither steer nor tap:
  // `start` runs on the press and `end` on the release or any cancel.
  void setHoldAction(std::function<bool(double, double)> at, std::function<void(double, double)> start,
                     std::function<void()> end);

  MobileJoystick joystick;

 private:
  void onPointer(DomEvent& e);
  void show(bool shown);

  Browser& browser_;
  std::function<bool()> blocked_;
  std::function<void(double, double)> tap_;
  std::function<bool(double, double)> holdAt_;
  std::function<void(double, double)> holdStart_;
  std::function<void()> holdEnd_;
  std::vector<int> domListeners_;
  int holdTimer_ = 0;
  // Timers set here do nothing once the controls are gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qwib
