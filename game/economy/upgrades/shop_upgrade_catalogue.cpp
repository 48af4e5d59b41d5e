/*
 * Keeps the shop's levelled rows in one constant table and answers questions about them: lookup by
 * id, the effect at a given level, and the highest level a row can reach. Nothing here reads game
 * state, so callers pass the level in, and limits that depend on owned nodes are worked out by the
 * UpgradeManager. The span and the row pointers refer to static data and stay valid for the whole
 * run.
 */
#include "game/economy/upgrades/shop_upgrade_catalogue.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qwib {
namespace {

// Ids must be unique: findShopUpgrade returns the first match, so a repeated id would hide the
// later row.
constexpr ShopUpgradeRow kShopRows[] = {
    {"p_golden_popcorn_value", "P", "GLD", 10, 1.55, 999, "goldenPopcorn", ShopEffect::Level, 0, false,
     "GOLDEN POPCORN VALUE"},
    {"p_auric_silo", "P", "CAP", 1000, 1.8, 50, "goldenPopcorn", ShopEffect::TwiceLevel, 0, false, "AURIC SILO"},
    {"p_echo_value", "P", "ECO", 0, 0, 999, "echoPopcorn", ShopEffect::Level, 1, true, "Echo Value"},
    {"p_echo_capacity", "P", "ECO", 20, 1.65, 10, "echoPopcorn", ShopEffect::TwiceLevel, 1, true, "Resonant Field"},
    {"p_value", "P", "VAL", 0, 0, 999, "popcorn", ShopEffect::Level, 0, false, "POPCORN VALUE"},
    {"p_speed", "P", "SPD", 3, 1.75, 12, "popcorn", ShopEffect::Speed, 0, false, "FASTER POPCORNS"},
    {"p_capacity", "P", "CAP", 3, 1.8, 40, "popcorn", ShopEffect::TwiceLevel, 0, false, "POPCORN CAP"},
    {"p_move_speed", "P", "MOV", 5, 2.3, 20, "popcorn", ShopEffect::MoveSpeed, 0, false, "WING TRAINING"},
    {"pr_golden_popcorn_mult", "PR", "GLD", 1e17, 2.52, 7, "goldenFeathers", ShopEffect::DoublingFromOne, 0, false,
     "GOLDEN POPCORN MULT"},
    {"pr_popcorn_mult", "PR", "MLT", 1, 3.5, 7, "goldenFeathers", ShopEffect::DoublingFromOne, 0, false,
     "POPCORN MULT"},
    {"pr_radius_mult", "PR", "MAG", 4, 5, 5, "goldenFeathers", ShopEffect::TenthsFromOne, 0, false, "MAGNETIC FIELD"},
    {"pr_respawn_mult", "PR", "RSP", 10, 4.2, 4, "goldenFeathers", ShopEffect::HalvesFromOne, 0, false, "RESPAWN MULT"},
    {"s_more_popcorn", "S", "POP", 5, 1.3, 999, "sunflowerSeeds", ShopEffect::FifthsFromOneAtLeast, 0, false,
     "MORE POPCORN"},
    {"s_more_feathers", "S", "FTH", 5, 1.3, 999, "sunflowerSeeds", ShopEffect::FifthsFromOneAtLeast, 0, false,
     "MORE FEATHERS"},
    {"s_more_seeds", "S", "SED", 5, 1.3, 999, "sunflowerSeeds", ShopEffect::Level, 0, false, "MORE SEEDS"},
    {"m_ore_value", "M", "ORE", 180, 1.4787576366283137, 9999, "bruteOre", ShopEffect::Mine, 0, false, "ORE VALUE"},
    {"m_mining_power", "M", "PWR", 240, 1.4066280412631929, 9999, "bruteOre", ShopEffect::Mine, 0, false,
     "MINING POWER"},
    {"m_rupture", "M", "RPT", 2e6, 2.7, 16, "bruteOre", ShopEffect::Mine, 0, false, "RUPTURE"},
    {"m_charged_strike", "M", "CHG", 4800, 24, 4, "bruteOre", ShopEffect::Mine, 0, false, "CHARGED STRIKE"},
};

}  // namespace

std::span<const ShopUpgradeRow> shopUpgradeRows() { return kShopRows; }

const ShopUpgradeRow* findShopUpgrade(std::string_view id) {
  for (const ShopUpgradeRow& row : kShopRows)
    if (id == row.id) return &row;
  return nullptr;
}

bool isEchoShopRow(std::string_view id) { return id == "p_echo_value" || id == "p_echo_capacity"; }

// The string_view matters: `tree` is a `const char*`, and comparing it with a literal directly
// would compare addresses, not text.
bool isMineShopRow(const ShopUpgradeRow& row) { return std::string_view(row.tree) == "M"; }

// Mirrors the bonuses of UpgradeManager::getUpgradeMaxLevel as if every node were owned. A bonus
// raised there must be raised here too, or normalizeShopLevel cuts stored levels down. p_capacity
// gives 40 + 10 = 50.
int highestShopMaxLevel(const ShopUpgradeRow& row) {
  const std::string_view id = row.id;
  if (id == "p_echo_capacity") return 20;
  if (id == "pr_popcorn_mult") return row.maxLevel + 2;
  if (id == "p_move_speed" || id == "p_capacity") return row.maxLevel + 10;
  return row.maxLevel;
}

double shopUpgradeEffect(const ShopUpgradeRow& row, double level) {
  switch (row.effect) {
    case ShopEffect::Level:
    case ShopEffect::Mine:
      return level;
    case ShopEffect::TwiceLevel:
      return 2 * level;
    case ShopEffect::Speed:
      return std::max(0.2, 2.6 - 0.2 * level);
    case ShopEffect::MoveSpeed:
      // Level 1 gives 1 and level 20 gives 1 + 19/19 = 2; p_move_speed can pass level 20 and then
      // goes above 2.
      return 1 + std::max(0.0, level - 1) / 19;
    case ShopEffect::DoublingFromOne:
      return std::pow(2.0, std::max(0.0, level - 1));
    case ShopEffect::TenthsFromOne:
      return 1 + 0.2 * (level - 1);
    case ShopEffect::HalvesFromOne:
      return 1 + 0.5 * std::max(0.0, level - 1);
    case ShopEffect::FifthsFromOneAtLeast:
      return 1 + 0.2 * std::max(0.0, level - 1);
  }
  return 0;
}

}  // namespace qwib
