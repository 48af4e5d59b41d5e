/*
 * Draws the icon by looking up, for each output pixel, one character of a text grid and writing
 * that character's palette colour as four bytes. Grid rows are strings, so a picture can be edited
 * as text as long as each row keeps its full width and its characters match palette keys.
 */
#include "src/app_context/pigeon_icon.h"

#include <cstddef>

namespace qwib::host {
namespace {

struct PaletteEntry {
  char key;
  uint8_t r, g, b;
};

// Keys are case-sensitive: 'G' and 'g', or 'E' and 'e', are different colours. A grid character
// without an entry here, such as '.', leaves its pixel transparent.
constexpr PaletteEntry kPalette[] = {
    {'K', 0x1f, 0x22, 0x33},  // outline
    {'G', 0x9a, 0xa3, 0xb5},  // body grey
    {'g', 0x7a, 0x83, 0x97},  // shaded grey
    {'D', 0x45, 0x4b, 0x60},  // wing bars
    {'W', 0xc9, 0xd0, 0xdc},  // breast light
    {'N', 0x3f, 0xae, 0x8c},  // neck green
    {'P', 0x8a, 0x5b, 0xb8},  // neck purple
    {'T', 0x3b, 0x41, 0x52},  // tail
    {'E', 0xff, 0x9a, 0x2e},  // eye ring
    {'e', 0x10, 0x10, 0x14},  // pupil
    {'C', 0xe8, 0xe8, 0xee},  // cere
    {'B', 0x3a, 0x3a, 0x44},  // beak
    {'F', 0xe0, 0x60, 0x7a},  // feet
};

// clang-format off
constexpr const char* kSmall[16] = {
    "................",
    "..........KKKK..",
    ".........KGGGGK.",
    ".........KGEeGK.",
    ".........KGGGGCB",
    ".........KNGGGK.",
    "....KKKKKPNNGK..",
    "..KKGGGGGGPPGK..",
    "KKTgDDgGGGGGGK..",
    "KTTggDDDgGGGWK..",
    ".KKTgggDDgGWWK..",
    "...KKKgggGWWK...",
    "......KKKKKK....",
    ".......F..F.....",
    "......FF.FF.....",
    "................",
};
// clang-format on

// clang-format off
constexpr const char* kLarge[32] = {
    "................................",
    "................................",
    "................................",
    "....................KKKK........",
    "..................KKGGGGKK......",
    ".................KGGGGGGGGK.....",
    ".................KGGGGGEEGGK....",
    "................KGGGGGEeeEGK....",
    "................KGGGGGEeeEGKK...",
    "................KGGGGGGEEGGCBK..",
    "................KGGGGGGGGGKCBBK.",
    "................KNNGGGGGGGKKKK..",
    "................KNNNNGGGGGK.....",
    "...............KPNNNNNNGGK......",
    "..........KKKKKKPPNNNNNNGK......",
    ".......KKKGGGGGGGPPPNNNGGK......",
    "....KKKGGGGGGGGGGGGPPPGGGGK.....",
    "..KKTTgGGGGGGGGGGGGGGGGGGGK.....",
    ".KTTTTggDDDgggGGGGGGGGGGGWK.....",
    "KTTTTTgDDDDDDggGGGGGGGGGWWK.....",
    ".KKTTTggggDDDDDggGGGGGGWWWK.....",
    "...KKTTggggggDDDggGGGGWWWWK.....",
    ".....KKKggggggggggGGWWWWK.......",
    "........KKKKggggggggWWWK........",
    "............KKKKKKKKKKK.........",
    "..............KF...KF...........",
    "..............KF...KF...........",
    ".............KFFF.KFFF..........",
    "................................",
    "................................",
    "................................",
    "................................",
};
// clang-format on

void put(std::vector<uint8_t>& out, std::size_t pixel, char key) {
  for (const auto& p : kPalette) {
    if (p.key != key) continue;
    // Four bytes per pixel in the order red, green, blue, alpha; drawn pixels are fully opaque.
    out[pixel * 4 + 0] = p.r;
    out[pixel * 4 + 1] = p.g;
    out[pixel * 4 + 2] = p.b;
    out[pixel * 4 + 3] = 0xff;
    return;
  }
}

}  // namespace

std::vector<uint8_t> renderPigeonIcon(int size) {
  // Zero-filled, so pixels that put() skips keep alpha 0. The cast comes first so that the whole
  // product is computed in size_t rather than int.
  std::vector<uint8_t> out(static_cast<std::size_t>(size) * size * 4, 0);
  const char* const* grid = size == 16 ? kSmall : kLarge;
  int gridSize = size == 16 ? 16 : 32;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Multiplying before dividing matters, as x / size alone would be 0 for every x. At size 64
      // each grid cell covers 2 x 2 pixels. At size 48, x = 0, 1, 2, 3 read columns 0, 0, 1, 2, so
      // every other column is doubled. At 16 the index is x itself.
      put(out, static_cast<std::size_t>(y) * size + x, grid[y * gridSize / size][x * gridSize / size]);
    }
  }
  return out;
}

}  // namespace qwib::host
