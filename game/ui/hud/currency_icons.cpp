/*
 * Maps a currency key or view to its icon path and its translation keys through one fixed table.
 * The three lookups share a linear search and fall back to popcorn for an unknown key, so callers
 * get a usable result without checking.
 */
#include "game/ui/hud/currency_icons.h"

#include <array>
#include <utility>

namespace qwib {

namespace {

struct CurrencyTexts {
  std::string_view key, name, description;
};
// The array size is part of the type: adding a row means raising the 11. The views wood and
// fishcaught need rows of their own.
constexpr std::array<CurrencyTexts, 11> kTexts{{
    {"popcorn", "currencies.popcorn", "currencyTooltips.popcorn"},
    {"goldenpopcorn", "currencies.goldenPopcorn", "currencyTooltips.goldenPopcorn"},
    {"echopopcorn", "currencies.echoPopcorn", "currencyTooltips.echoPopcorn"},
    {"feathers", "currencies.goldenFeathers", "currencyTooltips.goldenFeathers"},
    {"seeds", "currencies.sunflowerSeeds", "currencyTooltips.sunflowerSeeds"},
    {"twigs", "currencies.twigs", "currencyTooltips.twigs"},
    {"wood", "currencies.wood", "currencyTooltips.wood"},
    {"bruteore", "currencies.bruteOre", "currencyTooltips.bruteOre"},
    {"goldore", "misc.goldOreName", "currencyTooltips.goldOre"},
    {"moneta", "currencies.monetariaMoneta", "currencyTooltips.monetariaMoneta"},
    {"fishcaught", "currencies.fishCaught", "currencyTooltips.fishCaught"},
}};

const CurrencyTexts* find(std::string_view key) {
  for (const CurrencyTexts& t : kTexts) {
    if (t.key == key) return &t;
  }
  return nullptr;
}

}  // namespace

// "wood" gives "assets/hud/currency-wood.png"; a key not in the table gives the popcorn icon.
std::string currencyIconPath(std::string_view key) {
  return std::string("assets/hud/currency-").append(find(key) ? key : "popcorn").append(".png");
}

std::string_view currencyNameKey(std::string_view key) {
  const CurrencyTexts* t = find(key);
  return t ? t->name : "currencies.popcorn";
}

std::string_view currencyDescriptionKey(std::string_view key) {
  const CurrencyTexts* t = find(key);
  return t ? t->description : "currencyTooltips.popcorn";
}

}  // namespace qwib
