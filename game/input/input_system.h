#pragma once
// The keys, pointer and canvas joystick that the update step reads for the
// bird's movement, and the three movement modes. Keys are normalised from the
// keyboard event's layout-independent code where there is one, so W, A, S, D are
// the same physical keys on every layout.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/vec2.h"
#include "game/input/movement_mode.h"

namespace qwib {

class Dom;
struct DomEvent;

// "KeyW" -> "w", "Digit1"/"Numpad1" -> "1", "ArrowUp" -> "arrowup", "Space" -> " ",
// anything else the key in lower case ("escape", "f10").
std::string normalizeKeyName(std::string_view code, std::string_view key);

// The canvas's own one-finger drag (client pixels).
struct CanvasJoystick {
  bool active = false;
  double x = 0;
  double y = 0;
  double startX = 0;
  double startY = 0;
};

struct InputSnapshot {
  std::vector<std::string> keys;
  double mouseX = 0;
  double mouseY = 0;
  bool mouseDown = false;
  std::optional<double> clickTargetX;
  std::optional<double> clickTargetY;
  MovementMode movementMode = MovementMode::Wasd;
  CanvasJoystick joystick;
};

struct ClearInputOptions {
  bool preserveClickTarget = false;
  bool preserveMouseWorldPosition = false;
};

class InputSystem {
 public:
  static constexpr double kArrivalDistance = 5;  // px: closer than this, no pull
  static constexpr double kJoystickRadius = 50;  // px of finger travel for full speed
  static constexpr std::string_view kCanvasId = "game-canvas";
  static constexpr std::string_view kGameAreaId = "game-area";

  // Where a client point lands in the world; nullopt when the canvas has no box.
  using ToWorld = std::function<std::optional<Vec2>(double clientX, double clientY)>;

  InputSystem() = default;
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // Keys from the whole page (not while typing in a text input or text area);
  // mouse down, up and leave and the touch joystick from the canvas.
  void attach(Dom& dom, ToWorld toWorld);
  void destroy();

  void onKeyDown(DomEvent& event);
  void onKeyUp(const DomEvent& event);
  void press(std::string_view name) { keys_.insert(std::string(name)); }
  void release(std::string_view name);
  bool isKeyDown(std::string_view name) const { return keys_.count(std::string(name)) > 0; }
  size_t heldCount() const { return keys_.size(); }

  // Length at most 1; the same record is reused for every answer.
  const Vec2& getMovementInput(double playerX = 0, double playerY = 0);

  InputSnapshot getState() const;
  MovementMode movementMode() const { return mode_; }
  void setMovementMode(MovementMode mode);
  std::function<void(MovementMode)> onMovementModeChange;

  double mouseX() const { return mouseX_; }
  double mouseY() const { return mouseY_; }
  bool mouseDown() const { return mouseDown_; }
  void setMouseWorldPosition(double x, double y);
  // The pointer rests on page interface over the world (a window, a control): the world shows no
  // hover label. Set by the page's pointer listener on every move.
  bool pointerOverPageInterface() const { return pointerOverPageInterface_; }
  void setPointerOverPageInterface(bool over) { pointerOverPageInterface_ = over; }
  const std::optional<double>& clickTargetX() const { return clickTargetX_; }
  const std::optional<double>& clickTargetY() const { return clickTargetY_; }
  void setClickTarget(double x, double y);
  void clearClickTarget();
  // Keys, mouse-down, the click target (unless preserved) and the joystick go; the
  // pointer moves to (x, y) (unless preserved).
  void clearImmediateState(double x, double y, ClearInputOptions options = {});

  const CanvasJoystick& joystick() const { return joystick_; }
  // The canvas joystick from client points (a finger down, moved, lifted).
  void startJoystick(double clientX, double clientY);
  void moveJoystick(double clientX, double clientY);
  void endJoystick();

 private:
  void onCanvasEvent(DomEvent& event);

  std::set<std::string> keys_;
  bool pointerOverPageInterface_ = false;
  double mouseX_ = 0;
  double mouseY_ = 0;
  bool mouseDown_ = false;
  std::optional<double> clickTargetX_;
  std::optional<double> clickTargetY_;
  MovementMode mode_ = MovementMode::Wasd;
  Vec2 movement_;
  CanvasJoystick joystick_;
  Dom* dom_ = nullptr;
  ToWorld toWorld_;
  std::vector<int> listeners_;
};

}  // namespace qwib
