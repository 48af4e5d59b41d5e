/*
 * Picks the castle monster's sprite sheet from the evolution count and steps its animation at a
 * fixed frame time while the castle is the current map. With isEvolving set, the row plays to its
 * end once and selectSprite then switches the look.
 */
#include "game/companions/castle_monster.h"

#include <algorithm>

#include "game/render/game_assets.h"
#include "game/world/map_registry.h"

namespace qwib {

void CastleMonster::selectSprite() {
  const MonsterSheetChoice choice = chooseMonsterSheet(host_.evolutionCount());
  spriteField = std::string(choice.field);
  sprite = host_.sheet(choice.field);
  anim.row = choice.row;
  if (!sprite) {
    // A look whose sheet this build does not ship keeps the idle one.
    sprite = host_.sheet("monsterIdleSprite");
    anim.row = 0;
  }
  anim.frame = 0;
  anim.timer = 0;
  if (choice.unlocksSparrow) host_.unlockSparrow();
}

bool CastleMonster::run(double dt) {
  if (host_.currentMap() != map_id::kCastle) return true;
  // Rows outside 0 to 3 are clamped before they index the frame table.
  const int row = std::clamp(anim.row, 0, 3);
  const int frames = kMonsterAnimConfig[row].frames;
  anim.timer += dt;
  while (anim.timer >= kMonsterFrameSeconds) {
    anim.timer -= kMonsterFrameSeconds;
    if (!isEvolving) {
      anim.frame = (anim.frame + 1) % frames;
      continue;
    }
    if (anim.frame < frames - 1) {
      ++anim.frame;
      continue;
    }
    isEvolving = false;
    selectSprite();
    // selectSprite has just zeroed the timer, so leftover time is dropped with it.
    break;
  }
  return true;
}

}  // namespace qwib
