#pragma once
// The three movement modes, in a header of their own so that the renderer (which
// draws the click target) and the input share the enum without the input system.
#include <string_view>

namespace qwib {

enum class MovementMode { Wasd, Cursor, Click };
std::string_view movementModeName(MovementMode mode);  // "wasd", "cursor", "click"
// Anything but "cursor" and "click" is "wasd".
MovementMode parseMovementMode(std::string_view name);
// "wasd" -> "cursor" -> "click" -> "wasd".
MovementMode nextMovementMode(MovementMode mode);

}  // namespace qwib
