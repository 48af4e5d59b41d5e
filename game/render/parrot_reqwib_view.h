#pragma once
// What the renderer draws of the parrot's Reqwib room (map 19 during a run): the three
// condition cards, the milestone panel, the floor button, the table, and the ritual while it
// plays. Plain data the game fills each frame (texts already translated).
#include <array>
#include <optional>
#include <string>

#include "game/base/vec2.h"
#include "game/browser/canvas_types.h"
#include "game/parrot/parrot_reqwib.h"

namespace qwib {

struct ParrotReqwibRoomView {
  int reqwibCount = 0;            // 0..3
  int dueTarget = 0;              // the Reqwib the button would start; 0: none
  bool archivistDefeated = false;  // the third card is greyed until then
  std::array<std::string, 3> cardLines;   // each card's condition
  std::array<std::string, 3> rowTitles;   // "REQWIB I" ...
  std::array<std::string, 3> rowGrants;   // what each one unlocks
  std::string buttonLabel;
  ImageId tableSheet;
  ImageId orbSheet;
  std::optional<ParrotReqwibCinematic> cinematic;
};

}  // namespace qwib
