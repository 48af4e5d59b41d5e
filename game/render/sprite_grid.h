#pragma once
// Frame lists of sheets the game lays out itself: equal grids and fixed square cells.
#include "game/render/sprite_frame.h"

namespace qwib {

// A sheet divided into `columns` × `rows` equal cells of floor(width / columns) ×
// floor(height / rows) pixels.
struct SpriteGrid {
  int sheetWidth = 0;
  int sheetHeight = 0;
  int columns = 1;
  int rows = 1;
  // The last column of a list is clamped to the column count (one sheet's list goes uncapped).
  bool capLastColumn = true;
};

// Row and columns count from 1; the last column is clamped to the column count (when capped) and
// to at least the first column.
FrameList gridFrames(const SpriteGrid& grid, int row, int firstColumn, int lastColumn, double durationMs);

// `count` cells of cellSize × cellSize pixels from column firstColumn of row `row`, both counted
// from 0.
FrameList cellFrames(int cellSize, int row, int firstColumn, int count, double durationMs);
inline FrameList cellFrames(int cellSize, int row, int count, double durationMs) {
  return cellFrames(cellSize, row, 0, count, durationMs);
}

}  // namespace qwib
