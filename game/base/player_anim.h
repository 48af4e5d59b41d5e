#pragma once
// The pigeon's four poses, shared by the motion that picks one, the renderer that
// draws it and the art build that lays out the sheet: a pose's value is its row
// in the pigeon's sprite sheet.
#include <string_view>

namespace qwib {

enum class PlayerAnim { Idle = 0, Movement = 1, Peck = 2, Flight = 3 };

inline constexpr PlayerAnim kPlayerAnims[] = {PlayerAnim::Idle, PlayerAnim::Movement, PlayerAnim::Peck,
                                              PlayerAnim::Flight};

constexpr int playerAnimRow(PlayerAnim anim) { return static_cast<int>(anim); }

// "idle", "movement", "peck", "flight".
constexpr std::string_view playerAnimName(PlayerAnim anim) {
  switch (anim) {
    case PlayerAnim::Movement:
      return "movement";
    case PlayerAnim::Flight:
      return "flight";
    case PlayerAnim::Peck:
      return "peck";
    case PlayerAnim::Idle:
      break;
  }
  return "idle";
}

// The sheet's layer names: "Idle", "Movement", "Peck", "Flight".
constexpr std::string_view playerAnimLayer(PlayerAnim anim) {
  switch (anim) {
    case PlayerAnim::Movement:
      return "Movement";
    case PlayerAnim::Flight:
      return "Flight";
    case PlayerAnim::Peck:
      return "Peck";
    case PlayerAnim::Idle:
      break;
  }
  return "Idle";
}

}  // namespace qwib
