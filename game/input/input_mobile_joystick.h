#pragma once
// The on-screen joystick of touch screens: a press held 180 ms without being
// released shows the joystick centred on the finger, and moving it steers the
// bird; a short press that never moved 12 px is a tap and acts as a click.
// Coordinates are CSS pixels inside the game area.
#include <optional>

namespace qwib {

class MobileJoystick {
 public:
  static constexpr double kHoldMs = 180;
  static constexpr double kRadius = 40;
  static constexpr double kDeadZone = 5;
  static constexpr double kDragThreshold = 12;
  static constexpr double kEdgeInset = 64;
  static constexpr double kActiveLength = 0.08;

  // "tap-only" presses never become a joystick (the fishing bar); "hold-action" ones
  // hold a button while pressed (the castle's feed button).
  enum class PressMode { Joystick, TapOnly, HoldAction };

  struct Release {
    bool tap = false;  // replay as a mouse down and up at the release point
    PressMode mode = PressMode::Joystick;
    double x = 0;
    double y = 0;
  };

  // A primary press; ignored while another pointer holds the joystick.
  bool press(int pointerId, PressMode mode, double x, double y, double areaWidth, double areaHeight, double nowMs);
  void move(int pointerId, double x, double y, double nowMs);
  // Shows the joystick once the press has been held long enough.
  void update(double nowMs);
  std::optional<Release> release(int pointerId, double x, double y);
  // A pinch, blur or the page being hidden: the press ends without a tap.
  void cancel();

  bool pressed() const { return pressed_; }
  PressMode mode() const { return mode_; }
  int pointerId() const { return id_; }
  bool active() const { return active_; }
  double x() const { return x_; }
  double y() const { return y_; }
  // Where the joystick's base is centred while shown.
  double baseX() const { return baseX_; }
  double baseY() const { return baseY_; }
  bool isMobileMovementActive() const;

 private:
  void steer(double x, double y);

  bool pressed_ = false;
  bool active_ = false;
  bool dragged_ = false;
  PressMode mode_ = PressMode::Joystick;
  int id_ = 0;
  double startX_ = 0, startY_ = 0;
  double lastX_ = 0, lastY_ = 0;
  double startedAt_ = 0;
  double areaWidth_ = 0, areaHeight_ = 0;
  double baseX_ = 0, baseY_ = 0;
  double x_ = 0, y_ = 0;
};

}  // namespace qwib
