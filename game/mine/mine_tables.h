#pragma once
// The mine's ore tables: tiers by area, rarities and their weights.
#include <array>
#include <optional>
#include <string_view>

namespace qwib {

struct MineOreTier {
  const char* id;
  const char* label;
  int unlockArea;
  double xpBase;
  int bodyWidth, bodyHeight;  // sprite pixels
};

struct MineOreRarity {
  const char* id;
  int rank;
  int unlockArea;
  double hpFactor;
  double rewardFactor;
  const char* color;
  double guarantee;  // ores without this rarity before it is forced; 0: none
};

inline constexpr int kMineTierCount = 7;
inline constexpr int kMineRarityCount = 5;

inline constexpr std::array<MineOreTier, kMineTierCount> MINE_ORE_TIERS = {{
    {"brute", "Brute", 0, 1, 18, 18},
    {"iron", "Iron", 1, 3, 20, 21},
    {"silver", "Silver", 2, 8, 22, 23},
    {"crystal", "Crystal", 3, 20, 24, 30},
    {"obsidian", "Obsidian", 4, 48, 25, 31},
    {"luminite", "Luminite", 5, 110, 27, 33},
    {"royal", "Royal", 6, 260, 28, 35},
}};

inline constexpr std::array<MineOreRarity, kMineRarityCount> MINE_ORE_RARITIES = {{
    {"common", 0, 0, 1, 1, "#d3dce1", 0},
    {"uncommon", 1, 0, 1.15, 3, "#91dc88", 8},
    {"rare", 2, 1, 1.35, 8, "#7fc8ff", 30},
    {"epic", 3, 3, 1.6, 20, "#dba3ff", 100},
    {"legendary", 4, 5, 2, 50, "#ffdb7a", 250},
}};

// Percent by rarity rank, for area index min(6, area).
inline constexpr double MINE_RARITY_WEIGHTS[kMineTierCount][kMineRarityCount] = {
    {88, 12, 0, 0, 0}, {78, 18, 4, 0, 0}, {68, 24, 8, 0, 0}, {64, 24, 10, 2, 0},
    {58, 27, 12, 3, 0}, {54, 28, 13, 4, 1}, {48, 30, 15, 5, 2},
};

// The table row of an area (min(6, area), areas below 0 as 0).
int mineTierIndex(double area);
const MineOreTier& mineTierForArea(double area);
// The rank of a rarity id; nullopt for an unknown id.
std::optional<int> mineRarityRank(std::string_view id);
// Whether the rarity is unlocked in the area (a known id whose unlock area is reached).
bool mineRarityUnlocked(std::string_view id, double area);

// An area key of a saved map: a canonical integer ≥ 0 ("12"; not "01", "-1", "1e3"),
// at most nine digits. nullopt otherwise.
std::optional<int> parseMineAreaKey(std::string_view key);

}  // namespace qwib
