#pragma once
// A room client the test scripts: its session, its answers (held until the test settles
// them) and every call it received.
#include <string>
#include <vector>

#include "game/platform/room_client.h"

namespace qwib {

class FakeRoomClient final : public RoomClient {
 public:
  std::optional<RoomSessionInfo> session;
  std::optional<std::string> code;
  bool connected = false;
  int players = 1;
  int maxPlayers = 8;
  std::vector<std::string> calls;
  Pending<std::string> created, joined;
  Pending<Json> rooms;

  std::optional<RoomSessionInfo> getSessionInfo() override { return session; }
  std::optional<std::string> getRoomCode() override { return code; }
  bool isConnected() override { return connected; }
  int getPlayerCount() override { return players; }
  int getMaxPlayers() override { return maxPlayers; }
  // Six letters or digits, as the standard rooms' codes are.
  bool isValidRoomCode(std::string_view c, std::string_view mode) override {
    if (c.size() != 6 || mode != "standard") return false;
    for (char ch : c)
      if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) return false;
    return true;
  }
  Pending<std::string> createRoom(std::string_view mode) override {
    calls.push_back("create:" + std::string(mode));
    return created;
  }
  Pending<std::string> joinRoom(std::string_view c, std::string_view mode) override {
    calls.push_back("join:" + std::string(c) + ":" + std::string(mode));
    return joined;
  }
  void disconnect() override {
    calls.push_back("disconnect");
    code.reset();
    session.reset();
  }
  Pending<Json> listPublicRooms(std::string_view mode) override {
    calls.push_back("list:" + std::string(mode));
    return rooms;
  }
};

}  // namespace qwib
