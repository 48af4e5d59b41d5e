#pragma once
// The multiplayer page's texts and numbers read from a room client and from public-room
// rows, which come from a server and are checked here.
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

// The join field's code: white space trimmed, letters in capitals.
std::string normalizeJoinCode(std::string_view code);
// The number of "Room {number}": the code's trailing digits padded to two, else the code
// without a leading "P_" or "P".
std::string publicLobbyNumber(std::string_view code);
// "x" and the multiplier (at least 1), two decimals with trailing zeros cut: "x1.5", "x1".
std::string formatRoomMultiplier(double multiplier);

// One public room as the page shows it; `valid` is false for a row that is not a record
// with a text code.
struct PublicRoomRow {
  bool valid = false;
  std::string code;
  std::string players;  // the count as shown
  std::string maxPlayers;
  double fill = 0;  // 0..1
  bool full = false;
};
PublicRoomRow readPublicRoomRow(const Json& row);

}  // namespace qwib
