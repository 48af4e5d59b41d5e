/*
 * Decides from a set of game facts whether a currency badge shows, and formats rates.
 * isCurrencyBadgeVisible reads the badge's mode, asks isCurrencyBadgeUnlocked, and turns to
 * contextFits only when the mode does not settle it. Nothing is kept between calls, and an unknown
 * key is neither unlocked nor in context.
 */
#include "game/ui/hud/currency_badges.h"

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

bool positive(double v) { return v > 0; }  // false for NaN

// Standing in the mine room is enough by itself; elsewhere a milestone or some ore is needed.
bool mineShowsProgress(const CurrencyBadgeFacts& f) {
  return f.currentMap == map_id::kMineRoom || positive(f.mineMilestoneLevel) || positive(f.bruteOre) ||
         positive(f.goldOre);
}

bool mineKnown(const CurrencyBadgeFacts& f) { return f.mineEntranceOpened || f.hasSeenMineTab || positive(f.bruteOre); }

// The first two brute ore rules, which gold ore shares.
bool oreContext(const CurrencyBadgeFacts& f) {
  // The desert view of the sunflower field counts without any mine progress.
  if (f.currentMap == map_id::kSunflowerField && f.sunflowerTreeView == "desert") return true;
  return (isMineContextMap(f.currentMap) || f.openShopTab == "M") && mineShowsProgress(f);
}

bool contextFits(std::string_view key, const CurrencyBadgeFacts& f) {
  const bool overworld = isOverworldMap(f.currentMap);
  if (key == "popcorn" || key == "goldenpopcorn" || key == "echopopcorn") return !isMineContextMap(f.currentMap);
  if (key == "feathers") return overworld;
  if (key == "seeds") return overworld || f.openShopTab == "S";
  if (key == "twigs") return overworld || f.openShopTab == "N";
  // Brute ore has one more way in, the open parrot forge, which gold ore lacks.
  if (key == "bruteore") return oreContext(f) || (f.parrotForgeOpen && mineKnown(f));
  // The context alone is not enough: in the mine room with no milestone and no gold ore, the badge
  // stays away.
  if (key == "goldore") return oreContext(f) && (positive(f.mineMilestoneLevel) || positive(f.goldOre));
  if (key == "moneta") return overworld || f.fishingOrAutoFishing;
  return false;
}

}  // namespace

bool isMineContextMap(int mapId) {
  return mapId == map_id::kSecretRoom1 || mapId == map_id::kMineRoom || mapId == map_id::kMineTreasureRoom;
}

bool isCurrencyBadgeUnlocked(std::string_view key, const CurrencyBadgeFacts& f) {
  if (key == "popcorn" || key == "feathers") return true;
  if (key == "goldenpopcorn") return f.desertMapUnlocked || f.coreMockupOwned || positive(f.goldenPopcorn);
  if (key == "echopopcorn") return f.echoOwned || positive(f.echoPopcorn);
  if (key == "seeds") return f.sunflowerMachineOwned || f.fishingTutorialShowsSeeds;
  if (key == "twigs") return f.evolutionCount >= 3;
  // contextFits has no rule for "wood", so it is visible only with the mode "on".
  if (key == "wood") return positive(f.lumberyardLevel) || positive(f.wood);
  if (key == "moneta") return positive(f.moneta) || positive(f.monetaWealthPeak);
  if (key == "bruteore") {
    return f.mineEntranceOpened || f.hasSeenMineTab || positive(f.bruteOre) || positive(f.mineMilestoneLevel) ||
           positive(f.goldOre);
  }
  if (key == "goldore") return positive(f.mineMilestoneLevel) || positive(f.goldOre);
  return false;
}

bool isCurrencyBadgeVisible(std::string_view key, const CurrencyBadgeFacts& f, const Json& badgeModes) {
  std::string mode;
  if (badgeModes.is_object()) {
    auto it = badgeModes.find(std::string(key));
    if (it != badgeModes.end() && it->is_string()) mode = it->get<std::string>();
  }
  if (mode == "off") return false;
  // Tested before the mode "on", so that setting cannot reveal a locked badge.
  if (!isCurrencyBadgeUnlocked(key, f)) return false;
  return mode == "on" || contextFits(key, f);
}

RateText formatCurrencyRate(const Decimal& perSecond, RateUnit unit) {
  const double factor = unit == RateUnit::Minute ? 60 : unit == RateUnit::Hour ? 3600 : 1;
  // Scaled before rounding, so small rates survive in longer units: 0.04 per second is 0 in "/s"
  // but 2.4 in "/m".
  Decimal value = perSecond.isFinite() ? perSecond * Decimal(factor) : Decimal(0);
  // One decimal matters only where the number format shows it (below a million).
  if (value.abs() < Decimal(1e6)) value = js::mathRoundTo(value.toNumber(), 1);
  // Taken after rounding, so a rate that rounds to 0 gets the plain "0" and the grey colour, not a
  // "+" and green.
  const int sign = value.sign();
  const char* suffix = unit == RateUnit::Minute ? "/m" : unit == RateUnit::Hour ? "/h" : "/s";
  RateText out;
  out.text = (sign > 0 ? "+" : "") + (sign == 0 ? std::string("0") : formatNumber(value)) + suffix;
  out.colour = sign > 0 ? "#22c55e" : sign < 0 ? "#ef4444" : "#8b8b8b";
  return out;
}

}  // namespace qwib
