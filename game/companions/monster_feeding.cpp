/*
 * Turns button presses and held time into feeding, or into an evolution once progress is full.
 * press starts the hold, run continues it on each step, and release ends it.
 */
#include "game/companions/monster_feeding.h"

#include "game/companions/monster_manager.h"
#include "game/world/map_registry.h"

namespace qwib {

void MonsterFeeding::feedMonster(double percent) {
  manager_.feedMonster(percent);
  if (host_.random01() < SAVE_CHANCE) host_.requestSave();
}

bool MonsterFeeding::canFeed() const {
  return host_.currentMap() == map_id::kCastle && host_.hasTalkedToMonster() && !host_.cinematicActive() &&
         manager_.feedsNow();
}

void MonsterFeeding::press() {
  if (host_.currentMap() != map_id::kCastle || !host_.hasTalkedToMonster() || host_.cinematicActive()) return;
  if (manager_.getEvolutionProgress() >= 100) {
    // Full progress ends the hold whether or not startEvolution succeeds.
    isHoldingFeed = false;
    host_.startEvolution();
    return;
  }
  if (!manager_.feedsNow()) return;
  isHoldingFeed = true;
  if (host_.playPop) host_.playPop();
  feedMonster(PRESS_PERCENT);
}

bool MonsterFeeding::run(double dt) {
  if (!isHoldingFeed) return true;
  // The hold flag stays set, so feeding resumes after a cinematic if the button is still down.
  if (!canFeed()) return true;
  if (dt > 0) feedMonster(HOLD_PERCENT_PER_SECOND * dt);
  return true;
}

}  // namespace qwib
