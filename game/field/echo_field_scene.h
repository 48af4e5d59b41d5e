#pragma once
// What the echo field shows besides its kernels: the ground tile's scattered
// decorations, the mushroom collectors, the grove trees of the last node and their
// sway. The same ground lies under the archivist view of the sunflower field.
#include <array>
#include <cstdint>
#include <vector>

#include "game/base/vec2.h"
#include "game/browser/canvas_types.h"

namespace qwib {

struct EchoSpawn;

// One decoration on the ground tile: its top-left corner and which of the four cells.
struct EchoGroundSprite {
  int x = 0, y = 0;
  int kind = 0;  // 0..3
};

inline constexpr int kEchoGroundTile = 1024;
inline constexpr int kEchoGroundSpriteSize = 64;  // a 32-pixel cell drawn at double size
inline constexpr const char* kEchoGroundColor = "#813fa0";
// The cells of tileset2.png the decorations are cut from: (160 + 32·kind, 640), 32 × 32.
inline constexpr int kEchoGroundCellX = 160, kEchoGroundCellY = 640, kEchoGroundCell = 32;

// Placed by the generator x' = 1664525·x + 1013904223 (mod 2^32) from 7219: up to 320
// tries for at most 110 sprites on even coordinates, none within 64 px of another on
// both axes (distances wrap around the tile).
std::vector<EchoGroundSprite> echoGroundSprites();

// The collectors: three with the underground network, else one with the awakened
// mycelium, else none.
std::vector<Vec2> echoMushroomSpots(bool mycelium, bool network);
inline constexpr std::array<Vec2, 4> kGroveTreeSpots = {{{292, 136}, {1260, 140}, {288, 1120}, {1260, 1120}}};
// The sideways sway of grove tree `index` at time t: round(2 sin(1.2 t + phase)), 0 with
// reduced motion.
int groveTreeSway(double t, int index, bool reducedMotion);

// The echo field's frame for the renderer, filled by the game while the player is on it.
struct EchoFieldView {
  std::vector<Vec2> mushrooms;  // feet points: drawn 112 px above
  bool groveTrees = false;      // feet points kGroveTreeSpots: drawn 104 px above
  bool reducedMotion = false;
  ImageId sprites;  // the mushroom and grove tree sheet; none: not drawn yet
  const std::vector<EchoSpawn>* spawns = nullptr;
  uint64_t spawnSerial = 0;  // how many effects were ever started
};

}  // namespace qwib
