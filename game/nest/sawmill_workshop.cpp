/*
 * Lays out the workshop room and answers point tests for it. Props come out in layout pixels and
 * colliders in world pixels, twice as large; the crate and wood pile share constants between the
 * two, while the bench and sack positions are written out in both scales. Both lists depend on the
 * workbench stage, which is clamped first. The point tests keep no state and count their edges as
 * inside.
 */
#include "game/nest/sawmill_workshop.h"

#include <algorithm>
#include <cmath>

namespace qwib {
namespace {

constexpr double kWorkshopDepthShift = 12.8;
// Layout pixels of the exit strip.
constexpr double kWorkshopExitLeft = 136, kWorkshopExitRight = 184;
constexpr double kWorkshopExitTop = 224, kWorkshopExitBottom = 240;
// The bench's collider grows with its stage.
constexpr double kWorkshopBenchWidths[3] = {176, 208, 232};
constexpr double kWorkshopBenchColliderBottom = 252;
constexpr double kWorkshopBenchColliderHeight = 64;
// The title block stands above the crate.
constexpr double kWorkshopTitleLeft = 450, kWorkshopTitleRight = 600;
constexpr double kWorkshopTitleTop = 136, kWorkshopTitleBottom = 184;

// Out-of-range stages go to the nearest valid one, 0 to 1 and 7 to 3, which keeps the stage - 1
// index into the bench widths in bounds.
int workshopStage(int stage) { return std::clamp(stage, 1, 3); }

}  // namespace

std::vector<WorkshopProp> workshopProps(int workbenchStage) {
  const int stage = workshopStage(workbenchStage);
  const WorkshopSprite bench = stage == 3 ? WorkshopSprite::Bench3 : stage == 2 ? WorkshopSprite::Bench2
                                                                                  : WorkshopSprite::Bench1;
  // The crate and pile constants are world pixels, so they are halved here: the crate at 504, 280
  // lands at 252, 140.
  std::vector<WorkshopProp> props = {
      {WorkshopSprite::Window, 228, 50, true},
      {WorkshopSprite::ToolRack, 92, 58, true},
      {WorkshopSprite::WoodPile, WORKSHOP_WOOD_X / 2, WORKSHOP_WOOD_Y / 2, false},
      {bench, 160, 130, false},
      {WorkshopSprite::PlankCrate, WORKSHOP_CRATE_X / 2, WORKSHOP_CRATE_Y / 2, false},
  };
  // The finished workshop gains a sack of sawdust by the bench.
  if (stage == 3) props.push_back({WorkshopSprite::Sack, 52, 100, false});
  return props;
}

MapObjectList workshopColliders(int workbenchStage) {
  const int stage = workshopStage(workbenchStage);
  MapObjectList out;
  out.push_back(makeCollisionBox("workshop_bench", 320, kWorkshopBenchColliderBottom, kWorkshopBenchWidths[stage - 1],
                                 kWorkshopBenchColliderHeight));
  out.push_back(makeCollisionBox("workshop_plank_crate", WORKSHOP_CRATE_X, WORKSHOP_CRATE_Y - 4, 60, 28));
  out.push_back(makeCollisionBox("workshop_wood_pile", WORKSHOP_WOOD_X, WORKSHOP_WOOD_Y - 4, 72, 28));
  // The sack prop at 52, 100 is 104, 200 in world pixels; its collider ends two pixels higher.
  if (stage == 3) out.push_back(makeCollisionBox("workshop_sack", 104, 198, 28, 20));
  return out;
}

bool isOverWorkshopBench(double x, double y) {
  return x >= WORKSHOP_BENCH_LEFT && x <= WORKSHOP_BENCH_RIGHT && y >= WORKSHOP_BENCH_TOP && y <= WORKSHOP_BENCH_BOTTOM;
}

bool isOnWorkshopCrate(double x, double y) {
  return std::abs(x - WORKSHOP_CRATE_X) <= WORKSHOP_CRATE_BOX_W / 2 && y <= WORKSHOP_CRATE_Y &&
         y >= WORKSHOP_CRATE_Y - WORKSHOP_CRATE_BOX_H;
}

bool isOnWorkshopWoodPile(double x, double y) {
  return std::abs(x - WORKSHOP_WOOD_X) <= 40 && y <= WORKSHOP_WOOD_Y && y >= WORKSHOP_WOOD_Y - 52;
}

bool isInWorkshopExit(double playerX, double playerY) {
  // A bird at 320, 440 tests as 160, 226.4, inside the strip; without the shift its y would be
  // 220, above the top edge at 224.
  const double x = playerX / 2, y = (playerY + kWorkshopDepthShift) / 2;
  return x >= kWorkshopExitLeft && x <= kWorkshopExitRight && y >= kWorkshopExitTop && y <= kWorkshopExitBottom;
}

bool isWorkshopExitClick(double x, double y) {
  return x >= kWorkshopExitLeft * 2 && x <= kWorkshopExitRight * 2 && y >= kWorkshopExitTop * 2 &&
         y <= kWorkshopExitBottom * 2;
}

bool isOnNestWorkshopDoor(double x, double y) {
  return x >= NEST_WORKSHOP_DOOR_LEFT && x <= NEST_WORKSHOP_DOOR_RIGHT && y >= NEST_WORKSHOP_DOOR_TOP &&
         y <= NEST_WORKSHOP_DOOR_BOTTOM;
}

bool isOnWorkshopTitle(double x, double y) {
  return x >= kWorkshopTitleLeft && x <= kWorkshopTitleRight && y >= kWorkshopTitleTop && y <= kWorkshopTitleBottom;
}

std::vector<Vec2> workshopApproachPath(Vec2 from) {
  std::vector<Vec2> path;
  // From above the bench, round its nearer end first.
  if (from.y < kWorkshopBenchColliderBottom) {
    // The detour runs 16 pixels outside the bench thresholds, at x 184 or 456. From 250, 200 the
    // path is 184, 200, then 184, 296, then the stand point. An x of exactly 320 goes right.
    const double side = from.x < WORKSHOP_STAND_POINT.x ? WORKSHOP_BENCH_LEFT - 16 : WORKSHOP_BENCH_RIGHT + 16;
    path.push_back({side, from.y});
    path.push_back({side, WORKSHOP_STAND_POINT.y + 12});
  }
  path.push_back(WORKSHOP_STAND_POINT);
  return path;
}

}  // namespace qwib
