/*
 * Ages timed messages each update, erasing one in the step it reaches 0.
 */
#include "game/ui/game_messages.h"

#include <algorithm>

namespace qwib {

bool GameMessages::run(double dt) {
  for (RoomMessage& m : list_) m.timer -= dt;
  std::erase_if(list_, [](const RoomMessage& m) { return m.timer <= 0; });
  return true;
}

}  // namespace qwib
