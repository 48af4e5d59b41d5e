#pragma once
// The nest workshop (map 31) as a room: where its props stand for each workbench stage,
// what blocks the bird, and the areas the clicks, the strokes and the exit test. The room
// is drawn at twice its 320 × 256 layout; everything here but the props is in world pixels.
#include <vector>

#include "game/base/vec2.h"
#include "game/world/map_object.h"

namespace qwib {

// The bench the strokes work over, and the thresholds of its two sides.
inline constexpr double WORKSHOP_BENCH_LEFT = 200, WORKSHOP_BENCH_RIGHT = 440;
inline constexpr double WORKSHOP_BENCH_TOP = 140, WORKSHOP_BENCH_BOTTOM = 308;
// Where the bird stands to saw.
inline constexpr Vec2 WORKSHOP_STAND_POINT{320, 284};
// The plank crate (bottom centre) and its click box above it.
inline constexpr double WORKSHOP_CRATE_X = 504, WORKSHOP_CRATE_Y = 280;
inline constexpr double WORKSHOP_CRATE_BOX_W = 68, WORKSHOP_CRATE_BOX_H = 96;
// The wood pile (bottom centre).
inline constexpr double WORKSHOP_WOOD_X = 128, WORKSHOP_WOOD_Y = 280;
// The workshop door on the nest map.
inline constexpr double NEST_WORKSHOP_DOOR_LEFT = 420, NEST_WORKSHOP_DOOR_RIGHT = 476;
inline constexpr double NEST_WORKSHOP_DOOR_TOP = 1632, NEST_WORKSHOP_DOOR_BOTTOM = 1680;

enum class WorkshopSprite { Bench1, Bench2, Bench3, PlankCrate, WoodPile, ToolRack, Window, Sack };

// A prop in layout pixels, bottom-centred; wall props lie behind everything.
struct WorkshopProp {
  WorkshopSprite sprite;
  double x = 0;
  double y = 0;
  bool wall = false;
};

// The props for a workbench stage (1..3), in drawing order.
std::vector<WorkshopProp> workshopProps(int workbenchStage);
// The colliders for a workbench stage, world pixels (centre x, bottom y).
MapObjectList workshopColliders(int workbenchStage);

bool isOverWorkshopBench(double x, double y);
// The crate's click box.
bool isOnWorkshopCrate(double x, double y);
bool isOnWorkshopWoodPile(double x, double y);
// The exit strip, tested on half the bird's position with its depth (y + 12.8).
bool isInWorkshopExit(double playerX, double playerY);
// The exit strip for a click (world pixels).
bool isWorkshopExitClick(double x, double y);
bool isOnNestWorkshopDoor(double x, double y);
// The title area above the crate (level, wood, planks): its hover tooltip.
bool isOnWorkshopTitle(double x, double y);

// The walk to the stand point: around the bench when coming from above it.
std::vector<Vec2> workshopApproachPath(Vec2 from);

}  // namespace qwib
