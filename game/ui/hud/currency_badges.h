#pragma once
// The currency badges' rules: which badges exist (unlocked), which show (the
// settings' mode and the automatic contexts), and the rate texts.
#include <array>
#include <string>
#include <string_view>

#include "game/base/decimal.h"
#include "game/base/json.h"

namespace qwib {

// The badge keys, in their order on the HUD.
inline constexpr std::array<std::string_view, 9> kCurrencyBadgeKeys{
    "popcorn", "goldenpopcorn", "echopopcorn", "feathers", "seeds", "twigs", "bruteore", "goldore", "moneta"};

// What the badge rules read of the game. Amounts are plain numbers here: only
// whether they are above 0 matters (NaN is not).
struct CurrencyBadgeFacts {
  int currentMap = 0;
  std::string openShopTab;  // "P", "PR", "S", "N", "M"; empty while the shop is minimised
  std::string sunflowerTreeView = "base";
  bool parrotForgeOpen = false;
  bool fishingOrAutoFishing = false;
  bool fishingTutorialShowsSeeds = false;  // body class "tutorial-show-fishing-currency-badges"
  // The unlock tests' facts.
  bool desertMapUnlocked = false;
  bool coreMockupOwned = false;  // d_desert_core_mockup
  bool echoOwned = false;        // d_archivist_popcorn_echo
  bool sunflowerMachineOwned = false;
  double evolutionCount = 0;
  double lumberyardLevel = 0;
  bool mineEntranceOpened = false;
  bool hasSeenMineTab = false;
  double mineMilestoneLevel = 0;
  double goldenPopcorn = 0;
  double echoPopcorn = 0;
  double moneta = 0;
  double monetaWealthPeak = 0;
  double bruteOre = 0;
  double goldOre = 0;
  double wood = 0;
};

// The badge exists (the settings' unlock table); "wood" answers for the wood view.
bool isCurrencyBadgeUnlocked(std::string_view key, const CurrencyBadgeFacts& facts);
// "off" hides, "on" shows once unlocked, anything else (absent, odd values) is automatic.
bool isCurrencyBadgeVisible(std::string_view key, const CurrencyBadgeFacts& facts, const Json& badgeModes);
// The mine context: the floor-one secret room with the mine entrance and the two mine rooms.
bool isMineContextMap(int mapId);

// A per-second rate as the badge shows it: times 60 per minute (3600 per hour), half-up
// to one decimal, in the number format of amounts (formatNumber), with "+" when positive
// ("+2.5/s", "0/m", "-1,250/h", "+6.157M/m"). A rate that is not finite reads as 0.
struct RateText {
  std::string text;
  std::string colour;  // "#8b8b8b" at 0, "#22c55e" above, "#ef4444" below
};
enum class RateUnit { Second, Minute, Hour };
RateText formatCurrencyRate(const Decimal& perSecond, RateUnit unit);

}  // namespace qwib
