#pragma once
// Where the nest's scene stands and how its pieces move: the cells of the scene sheet, the box
// slots, the buildings' feet, the sawmill's colliders and workshop door, a tree's stage, a
// flight's place on its curve and a smoke puff's frame. Shared by the drawing, the game's glue
// and the art build's checks.
#include <optional>
#include <string>
#include <string_view>

#include "game/base/vec2.h"
#include "game/render/nest_scene_view.h"
#include "game/world/map_object.h"

namespace qwib {

// A cell strip of sprites/nest/nest-scene.png (frames side by side).
struct NestSheetCell {
  std::string_view name;
  int x = 0, y = 0, w = 0, h = 0;
  int frames = 1;
};
namespace nest_sheet {
inline constexpr NestSheetCell kTreeFresh{"nest_tree_fresh", 0, 0, 64, 96};
inline constexpr NestSheetCell kTreeGrowing{"nest_tree_growing", 64, 0, 64, 96};
inline constexpr NestSheetCell kTreeMature{"nest_tree_mature", 128, 0, 64, 96};
inline constexpr NestSheetCell kTreeStump{"nest_tree_stump", 192, 64, 64, 32};
inline constexpr NestSheetCell kSlash{"nest_slash", 256, 0, 32, 32, 4};
inline constexpr NestSheetCell kBoxPlain{"nest_box_plain", 0, 96, 64, 48};
inline constexpr NestSheetCell kBoxDouble{"nest_box_double", 64, 96, 64, 48};
inline constexpr NestSheetCell kBoxQuad{"nest_box_quad", 128, 96, 64, 48};
inline constexpr NestSheetCell kGrainSilo{"nest_grain_silo", 0, 160, 96, 128};
inline constexpr NestSheetCell kCornfield{"nest_cornfield", 96, 160, 128, 96};
inline constexpr NestSheetCell kSunflowerField{"nest_sunflower_field", 224, 160, 128, 96};
inline constexpr NestSheetCell kSawmill{"nest_sawmill", 352, 160, 128, 112};
inline constexpr NestSheetCell kCompost{"nest_compost", 480, 160, 64, 64};
inline constexpr NestSheetCell kPollinator{"nest_pollinator", 544, 160, 64, 80};
inline constexpr NestSheetCell kGrove{"nest_grove", 608, 160, 96, 64};
inline constexpr NestSheetCell kNursery{"nest_nursery", 704, 160, 96, 80};
inline constexpr NestSheetCell kSparkle{"nest_sparkle", 0, 288, 32, 32, 4};
inline constexpr NestSheetCell kRubble{"nest_rubble", 128, 288, 16, 16, 4};
inline constexpr NestSheetCell kDoorBoards{"nest_door_boards", 192, 288, 64, 32};
inline constexpr NestSheetCell kSmoke{"nest_smoke", 0, 320, 32, 32, 6};
inline constexpr NestSheetCell kTwigIcon{"nest_twig_icon", 192, 320, 16, 16};
inline constexpr NestSheetCell kWoodIcon{"nest_wood_icon", 208, 320, 16, 16};
inline constexpr NestSheetCell kTierUp{"nest_tier_up", 0, 352, 64, 64, 4};
// The twig room's own pieces (placed by its map source).
inline constexpr NestSheetCell kRoomFloor{"nest_room_floor", 0, 416, 48, 48};
inline constexpr NestSheetCell kRoomWall{"nest_room_wall", 48, 416, 48, 64};
inline constexpr NestSheetCell kRoomExit{"nest_room_exit", 96, 416, 96, 48};
inline constexpr NestSheetCell kRoomGrain{"nest_room_grain", 192, 416, 64, 48};
inline constexpr NestSheetCell kRoomBed{"nest_room_bed", 256, 416, 64, 32};
inline constexpr NestSheetCell kRoomTunnel{"nest_room_tunnel", 320, 416, 64, 48};
inline constexpr NestSheetCell kAll[] = {kTreeFresh, kTreeGrowing, kTreeMature, kTreeStump,  kSlash,      kBoxPlain,
                                         kBoxDouble, kBoxQuad,     kGrainSilo,  kCornfield,  kSunflowerField,
                                         kSawmill,   kCompost,     kPollinator, kGrove,      kNursery,
                                         kSparkle,   kRubble,      kDoorBoards, kSmoke,      kTwigIcon,
                                         kWoodIcon,  kTierUp,      kRoomFloor,  kRoomWall,   kRoomExit,
                                         kRoomGrain, kRoomBed,     kRoomTunnel};
}  // namespace nest_sheet

inline constexpr const char* kNestSceneSheetUrl = "assets/sprites/nest/nest-scene.png";

enum class NestTreeStage { Fresh, Growing, Mature, Falling, Felled };
NestTreeStage nestTreeStage(const NestTreeView& tree);
inline constexpr double kNestTreeCollapseSeconds = 0.8;
inline constexpr double kNestTreeChopPulseSeconds = 0.5;
inline constexpr double kNestTreeScale = 2;

inline constexpr double kNestBoxScale = 1;

// The buildings' feet (world px, the sprite's bottom centre).
namespace nest_place {
inline constexpr Vec2 kGrainSilo{320, 1000};  // on its 192 x 128 collider
inline constexpr Vec2 kCornfield{280, 380};
inline constexpr Vec2 kSunflowerField{1320, 380};
inline constexpr Vec2 kLumberyard{448, 1688};  // its door's sill is at y 1680
inline constexpr Vec2 kCompost{936, 1776};
inline constexpr Vec2 kPollinator{1160, 1664};
inline constexpr Vec2 kGrove{780, 1770};
inline constexpr Vec2 kNursery{1160, 1360};
inline constexpr double kBuildingScale = 2;
}  // namespace nest_place

// The workshop door in the sawmill's front (world px): x 420..476, y 1632..1680.
inline constexpr double kNestWorkshopDoorLeft = 420, kNestWorkshopDoorTop = 1632;
inline constexpr double kNestWorkshopDoorRight = 476, kNestWorkshopDoorBottom = 1680;
bool isInNestWorkshopDoor(double x, double y);
// The sawmill's solid walls around the door, once the lumberyard is bought.
MapObjectList nestLumberyardCollisionBoxes();

// The build bar's row (screen px) for a view width and interface scale.
struct NestBuildBarLayout {
  double badgeX = 0, badgeY = 0, badgeW = 32, badgeH = 32;
  double barX = 0, barY = 0, barW = 200, barH = 24;
  double centreX = 0, centreY = 0;  // the bar's centre, where flights land
};
NestBuildBarLayout nestBuildBarLayout(double viewWidth, double uiScale, double badgeWidth = 32, double pulse = 0);
// "I".."V" for tiers 1..5, else the number.
std::string nestTierNumeral(int tier);

// The tree the edge pointer points to: the active tree when it is ripe and standing, else the
// ripe standing tree nearest the player; nothing when there is none or its drawn bounds touch the
// view (world px, widened by 4).
std::optional<size_t> nestPointerTree(const NestSceneView& view, double playerX, double playerY, double viewLeft,
                                      double viewTop, double viewRight, double viewBottom);

// Where a flight is, or nothing before it sets off or after it landed.
struct NestFlightPoint {
  double x = 0, y = 0;
  double progress = 0;  // 0..1 along the curve
  double rotation = 0;
  double alpha = 1;
  double size = 24;  // px
};
std::optional<NestFlightPoint> nestFlightPoint(const NestResourceFlightView& flight, double targetX, double targetY);

// The puff's frame of the six and its alpha and rise; nothing once over (or of scale 0).
struct NestSmokeFrame {
  int frame = 0;
  double alpha = 1;
  double rise = 0;  // px up
};
std::optional<NestSmokeFrame> nestSmokeFrame(const NestSmokeView& smoke);

}  // namespace qwib
