#pragma once
// The program's icon: a pixel-art pigeon, drawn from two small hand-made grids.
#include <cstdint>
#include <vector>

namespace qwib::host {

// size x size RGBA pixels, rows top to bottom. 16 uses the small grid; any other
// size scales the 32 x 32 grid by nearest neighbour (sizes that are multiples of
// 32 keep every pixel square).
std::vector<uint8_t> renderPigeonIcon(int size);

}  // namespace qwib::host
