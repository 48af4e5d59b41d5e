#pragma once
// The animation lists of every enemy sprite sheet (the game's `…Frames` fields), and of the
// collared dove: how each sheet is sliced and which frames make each animation.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/render/sprite_atlas.h"
#include "game/render/sprite_frame.h"

namespace qwib {

enum class FrameSlicing : unsigned char {
  Grid,   // C × R equal cells; rows and columns from 1
  Cells,  // fixed square cells; rows and columns from 0
  Atlas,  // frames of a sprite-editor atlas by member name
};

struct FrameListSpec {
  const char* name;
  // Grid: row, first column, last column. Cells: row, first column, count.
  int row = 0;
  int first = 0;
  int last = 0;
  double ms = 0;
  // Atlas: the text the member names contain, and how many frames to keep (0: all).
  const char* tag = nullptr;
  int count = 0;
  // A list cut from another list of the sheet: its frames first..last (counted from 0), at ms.
  const char* derivedFrom = nullptr;
};

struct SheetFramesSpec {
  const char* field;  // the game's field, e.g. "cobraFrames"
  FrameSlicing slicing;
  int columns = 0;  // Grid
  int rows = 0;
  bool capLastColumn = true;
  int cellSize = 0;  // Cells
  std::span<const FrameListSpec> lists;
};

// Named animation lists of one sheet; a name the sheet lacks reads as an empty list.
class SheetFrameLists {
 public:
  void set(std::string name, FrameList frames);
  const FrameList& operator[](std::string_view name) const;
  const std::vector<std::pair<std::string, FrameList>>& all() const { return lists_; }

 private:
  std::vector<std::pair<std::string, FrameList>> lists_;
};

std::span<const SheetFramesSpec> sheetFrameSpecs();
// nullptr for an unknown field.
const SheetFramesSpec* findSheetFrameSpec(std::string_view field);

// Every list of the spec as an empty list (a sheet that failed to load).
SheetFrameLists emptyFrameLists(const SheetFramesSpec& spec);
// Grid and cell sheets, once their image size is known.
SheetFrameLists buildSlicedFrameLists(const SheetFramesSpec& spec, int sheetWidth, int sheetHeight);
// Atlas sheets. A fetched sheet (required false) without an atlas, or without some animation,
// gets empty lists; a page-carried atlas (required true) throws SpriteAtlasError for a missing one.
SheetFrameLists buildAtlasFrameLists(const SheetFramesSpec& spec, const SpriteAtlas* atlas, bool required);

// The collared dove, from its sheet's frame tags (names compared without case): idle "Idle", walk
// "walk", coo "Cooo coooo coo", forage "Eat" (or both "Peck" tags when "Eat" is missing), takeoff
// "Takeoff", fly the second "Fly" tag, sleep "Sleep". Without an atlas every list is empty.
SheetFrameLists collaredDoveFrames(const SpriteAtlas* atlas);

}  // namespace qwib
