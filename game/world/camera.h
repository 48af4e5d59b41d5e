#pragma once
// Where the view's top-left corner goes each frame, by the kind of map: maps the
// player pans by hand, fixed stages centred on an anchor, the mine rooms centred
// on their fixed points, secret rooms held inside their room, and everything else
// following the bird within the world.
#include <optional>
#include <string_view>

#include "game/base/rect.h"

namespace qwib {

enum class CameraMode { ManualPan, MineSecretEntry, MineCentered, FixedStage, SecretRoomBounds, WorldClamp };
std::string_view cameraModeName(CameraMode mode);  // "manual-pan", "mine-secret-entry", ...
CameraMode cameraModeFor(int mapId);

struct CameraInput {
  int mapId = 0;
  double zoom = 1;
  double screenWidth = 0;  // logical screen
  double screenHeight = 0;
  double worldWidth = 0;
  double worldHeight = 0;
  double playerX = 0;  // the bird's drawn position
  double playerY = 0;
  std::optional<double> manualX;  // a manual pan, when set
  std::optional<double> manualY;
  bool mobile = false;
  double evolutionCount = 0;
  // The field arrival sequence of the desert meadow and the echo field.
  bool fieldArrivalActive = false;
  std::optional<double> fieldArrivalAnchorX;
  std::optional<double> fieldArrivalAnchorY;
  // The room a secret room holds the view in; default the 1056 x 792 world.
  std::optional<Rect> secretRoom;
  // A manual-pan map's own pan rectangle (the treasure room's): the view's centre stays inside.
  std::optional<Rect> panRect;
};

struct CameraPlacement {
  double x = 0;
  double y = 0;
  CameraMode mode = CameraMode::WorldClamp;
  // The manual pan clamped to the bounds, to write back (manual-pan maps only).
  std::optional<double> manualX;
  std::optional<double> manualY;
};

CameraPlacement placeCamera(const CameraInput& input);

}  // namespace qwib
