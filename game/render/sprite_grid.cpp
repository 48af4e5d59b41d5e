/*
 * Computes sheet rectangles by arithmetic alone, from a sheet size split into equal cells or from
 * a fixed cell size.
 */
#include "game/render/sprite_grid.h"

#include <algorithm>

namespace qwib {

FrameList gridFrames(const SpriteGrid& grid, int row, int firstColumn, int lastColumn, double durationMs) {
  if (grid.columns <= 0 || grid.rows <= 0) return {};
  const int cellW = grid.sheetWidth / grid.columns;
  const int cellH = grid.sheetHeight / grid.rows;
  int last = grid.capLastColumn ? std::min(lastColumn, grid.columns) : lastColumn;
  // Applied after the cap, so at least one frame results: with 8 capped columns, 1 to 16 gives 8
  // frames, and 10 to 12 gives column 10 alone.
  last = std::max(last, firstColumn);
  FrameList out;
  for (int c = firstColumn; c <= last; ++c) {
    out.push_back({(c - 1) * cellW, (row - 1) * cellH, cellW, cellH, durationMs});
  }
  return out;
}

FrameList cellFrames(int cellSize, int row, int firstColumn, int count, double durationMs) {
  FrameList out;
  for (int i = 0; i < count; ++i) {
    out.push_back({(firstColumn + i) * cellSize, row * cellSize, cellSize, cellSize, durationMs});
  }
  return out;
}

}  // namespace qwib
