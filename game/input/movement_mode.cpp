/*
 * Turns movement modes into their settings names and back and steps through them in a cycle; each
 * switch leaves one case to the final return, which also serves a value outside the enum: "wasd"
 * or Wasd.
 */
#include "game/input/movement_mode.h"

namespace qwib {

std::string_view movementModeName(MovementMode mode) {
  switch (mode) {
    case MovementMode::Cursor:
      return "cursor";
    case MovementMode::Click:
      return "click";
    case MovementMode::Wasd:
      break;
  }
  return "wasd";
}

MovementMode parseMovementMode(std::string_view name) {
  if (name == "cursor") return MovementMode::Cursor;
  if (name == "click") return MovementMode::Click;
  return MovementMode::Wasd;
}

MovementMode nextMovementMode(MovementMode mode) {
  switch (mode) {
    case MovementMode::Wasd:
      return MovementMode::Cursor;
    case MovementMode::Cursor:
      return MovementMode::Click;
    case MovementMode::Click:
      break;
  }
  return MovementMode::Wasd;
}

}  // namespace qwib
