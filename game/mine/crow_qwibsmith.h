#pragma once
// The qwibsmith crow as it stands in a room (`qwibsmithState`) or works off-screen
// (`offscreenMineQwibsmithState`): position, walk, animation; and which of the two records
// shows on each map. Neither record is saved.
#include <optional>
#include <string_view>

namespace qwib {

enum class QwibsmithAnimation { Idle, Walk, Peck, Surprised };
std::string_view qwibsmithAnimationName(QwibsmithAnimation a);

// One row of the crow sheet (32-px cells): idle 8 × 125 ms, walk 4 × 120, peck 5 × 110,
// surprised 4 × 130.
struct QwibsmithAnimationRow {
  int row, frames;
  double frameSeconds;
};
QwibsmithAnimationRow qwibsmithAnimationRow(QwibsmithAnimation a);

inline constexpr int kQwibsmithSecretRoomMap = 17;
inline constexpr int kQwibsmithMineRoomMap = 25;
inline constexpr double kQwibsmithHomeX = 1038, kQwibsmithHomeY = 188;
// Where it pecks before the player has met it.
inline constexpr double kQwibsmithPeckSpotX = 936, kQwibsmithPeckSpotY = 758;
// A walk that has not arrived by then stops where it is.
inline constexpr double kQwibsmithWalkGiveUpSeconds = 6;

struct QwibsmithState {
  double x = kQwibsmithHomeX, y = kQwibsmithHomeY;
  int mapId = kQwibsmithSecretRoomMap;
  double targetX = kQwibsmithHomeX, targetY = kQwibsmithHomeY, moveSpeed = 0;
  bool visible = false;
  bool facingRight = false;
  QwibsmithAnimation animation = QwibsmithAnimation::Idle;
  double animationTime = 0;
  std::optional<int> peckFrame;  // 0..4, forced while pecking
  bool introActive = false;
  double walkSeconds = 0;  // time spent on the current walk
};

// A change of animation restarts its time and clears the forced peck frame.
void setQwibsmithAnimation(QwibsmithState& crow, QwibsmithAnimation a);
void walkQwibsmithTo(QwibsmithState& crow, double x, double y, double speed);
// Walks straight toward the target (idle on arrival or after the give-up time) and
// advances the animation. Non-finite numbers fall back to home.
void updateQwibsmith(QwibsmithState& crow, double dt);
// The sheet cell to draw: the forced peck frame while pecking, else by time.
struct QwibsmithCell {
  int row, frame;
};
QwibsmithCell qwibsmithCell(const QwibsmithState& crow);
// Shown, finite and on the map.
bool qwibsmithUsableOn(const QwibsmithState& crow, int mapId);

// What the crow does on entering `mapId` (`syncQwibsmithRoomState`).
struct QwibsmithRoomInputs {
  int mapId = 0;
  bool mineOpen = false;  // the crow works for the player everywhere
  bool introSeen = false;
  double playerX = 0, playerY = 0;
  bool playerFacingRight = true;
};
struct QwibsmithRoomResult {
  bool clearTargets = false;  // the mine's crow target and the manual target
  bool mineRoomEntered = false;  // the mine tutorial may show
};
QwibsmithRoomResult syncQwibsmithRoom(QwibsmithState& room, QwibsmithState& offscreen, const QwibsmithRoomInputs& in);
// Puts the crow 46 px behind the player and 8 px lower, facing the player's way.
void placeQwibsmithBesidePlayer(QwibsmithState& crow, int mapId, double playerX, double playerY, bool facingRight);

}  // namespace qwib
