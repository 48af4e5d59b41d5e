#pragma once
// The bosses' drawn patterns over the floor: the archivist's rune rings, its rage ring, the chains
// from the view's corners to the marked spot and the seal pillars over each mark; Anubis's coffins
// rising while he summons. Reads the pattern state only; nothing here changes the game.
#include "game/base/rect.h"
#include "game/base/vec2.h"
#include "game/browser/canvas2d.h"
#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/run_parrot.h"
#include "game/render/sprite_sheet_frames.h"

namespace qwib {

// The overlay shows while the parrot lives and the archivist is alive, not leashing, and
// transforming, sacrificing, enraged or casting.
bool showsArchivistOverlay(const DungeonEnemy& archivist, const RunParrot* parrot);

struct ArchivistOverlayInputs {
  ImageId sheet;  // the spell sheet (kArchivistSpellsUrl); none: the rings only
  int sheetWidth = 0, sheetHeight = 0;
  Vec2 drawn;    // the archivist's drawn position (its feet)
  Rect view;     // the world rectangle on screen: the chains come from its corners
  double time = 0;  // s of drawing time, turning the runes
};
void drawArchivistOverlay(CanvasContext ctx, const DungeonEnemy& archivist, const ArchivistOverlayInputs& in);

// The three coffins round Anubis while he raises them: (-112, 78), (0, 94), (112, 78) from his
// centre, the emerging or opening frame at max(2.2, 0.52 x scale) (boss; else max(1.8, 0.65 x scale)).
void drawAnubisCoffins(CanvasContext ctx, CanvasImageSource sheet, const SheetFrameLists& lists,
                       const DungeonEnemy& anubis, Vec2 centre, double scale);

}  // namespace qwib
