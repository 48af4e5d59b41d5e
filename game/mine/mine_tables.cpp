/*
 * Looks up ore tiers and rarities in the constant tables by area or id, and parses the area keys
 * of saved maps, reporting unknown input as nullopt.
 */
#include "game/mine/mine_tables.h"

#include <cmath>

namespace qwib {

int mineTierIndex(double area) {
  // The negated test sends NaN to row 0 along with zero and negative areas.
  if (!(area > 0)) return 0;
  return area >= kMineTierCount - 1 ? kMineTierCount - 1 : static_cast<int>(std::floor(area));
}

const MineOreTier& mineTierForArea(double area) { return MINE_ORE_TIERS[mineTierIndex(area)]; }

std::optional<int> mineRarityRank(std::string_view id) {
  for (const MineOreRarity& rarity : MINE_ORE_RARITIES)
    if (id == rarity.id) return rarity.rank;
  return std::nullopt;
}

bool mineRarityUnlocked(std::string_view id, double area) {
  const std::optional<int> rank = mineRarityRank(id);
  // The rank doubles as the table index, so MINE_ORE_RARITIES has to stay in rank order.
  return rank && MINE_ORE_RARITIES[*rank].unlockArea <= (area > 0 ? area : 0);
}

std::optional<int> parseMineAreaKey(std::string_view key) {
  // Nine digits bound the sum below: 999999999 still fits a 32-bit int.
  if (key.empty() || key.size() > 9) return std::nullopt;
  if (key.size() > 1 && key[0] == '0') return std::nullopt;
  int value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace qwib
