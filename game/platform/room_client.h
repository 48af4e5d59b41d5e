#pragma once
// What the settings window's multiplayer page asks of a realtime room client. The online
// client implements it; until then the game has none and the page says so.
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/base/pending.h"

namespace qwib {

struct RoomSessionInfo {
  std::string mode;        // "standard" or "matchmaking"
  std::string visibility;  // "public" or "private"
  std::string displayCode;
  int maxPlayers = 0;
};

class RoomClient {
 public:
  virtual ~RoomClient() = default;

  virtual std::optional<RoomSessionInfo> getSessionInfo() = 0;
  virtual std::optional<std::string> getRoomCode() = 0;
  virtual bool isConnected() = 0;
  virtual int getPlayerCount() = 0;
  virtual int getMaxPlayers() = 0;
  virtual bool isValidRoomCode(std::string_view code, std::string_view mode) = 0;
  // The new room's code.
  virtual Pending<std::string> createRoom(std::string_view mode) = 0;
  virtual Pending<std::string> joinRoom(std::string_view code, std::string_view mode) = 0;
  virtual void disconnect() = 0;
  // The server's rows as they came ({code, playerCount, maxPlayers} each, unchecked).
  virtual Pending<Json> listPublicRooms(std::string_view mode) = 0;
};

}  // namespace qwib
