#pragma once
// The narrow view of the game that a manager receives: live getters (always the
// game's current value, so a replaced state is seen at once) and callbacks bound
// to the game. The game's factory fills only the members a manager asks for;
// the others stay empty.
#include <functional>
#include <string_view>

namespace qwib {

struct GameState;
class Decimal;

struct GameHost {
  std::function<GameState&()> state;
  std::function<int()> currentMap;
  std::function<void()> requestSave;
  std::function<void(bool force)> save;
  std::function<void(std::string_view currencyKey, const Decimal& amount)> reportCurrencyGain;
  std::function<bool(std::string_view id)> hasSunflowerUpgrade;
  std::function<double(std::string_view id)> getUpgradeLevel;
};

// Which members a manager uses.
enum class HostMember : unsigned {
  State = 1u << 0,
  CurrentMap = 1u << 1,
  RequestSave = 1u << 2,
  Save = 1u << 3,
  ReportCurrencyGain = 1u << 4,
  HasSunflowerUpgrade = 1u << 5,
  GetUpgradeLevel = 1u << 6,
};
constexpr unsigned operator|(HostMember a, HostMember b) { return static_cast<unsigned>(a) | static_cast<unsigned>(b); }
constexpr unsigned operator|(unsigned a, HostMember b) { return a | static_cast<unsigned>(b); }

}  // namespace qwib
