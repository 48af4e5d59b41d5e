#pragma once
// Where the hand-mining pictures lie on `sprites/mine_hand.png` (assets/sprites/mine_hand.sprite):
// 16 x 16 cells, frames side by side.
namespace qwib::mine_hand_sheet {

inline constexpr const char* kUrl = "assets/sprites/mine_hand.png";
inline constexpr double kCell = 16;
inline constexpr double kPickaxeY = 0;
inline constexpr double kBatNightY = 16;  // row 0 of the bats
inline constexpr double kBatCaveY = 32;   // row 1: the mine room outside the boss room
inline constexpr double kSparkY = 48;
inline constexpr int kSparkFrames = 4;
inline constexpr double kDebrisY = 64;
inline constexpr int kDebrisFrames = 3;

}  // namespace qwib::mine_hand_sheet
