#pragma once
// What the page's input listeners read and ask of the game, and nothing more: the
// view the pointer maps through, the settings the modes live in, the bird's
// position, and the game's resize, save and hidden-tab clock. The Game fills it.
#include <functional>
#include <string>
#include <optional>

#include "game/base/json_fwd.h"
#include "game/browser/media.h"

namespace qwib {

struct PageInputHost {
  struct View {
    int currentMap;
    bool isTransitioning;
    double screenWidth, screenHeight;
    double zoom;
    double cameraX, cameraY;
  };
  struct Position {
    double x, y;
  };
  std::function<View()> view;
  std::function<Json&()> settings;
  std::function<Position()> playerPosition;
  std::function<void()> requestSave;
  std::function<void()> resize;
  std::function<bool()> isExpeditionRunActive;
  // The canvas's and the game area's client sizes; nullopt while they have none.
  std::function<std::optional<ViewSize>()> canvasClientSize;
  std::function<std::optional<ViewSize>()> gameAreaClientSize;
  // The main loop's hidden-tab clock and a frame drawn while the loop runs.
  std::function<void(double seconds)> setHiddenTabSimulatedSeconds;
  std::function<void(double nowMs)> setLastTime;
  std::function<void()> drawFrameIfRunning;
  // The hidden stretch when the page shows again: the seconds the hidden ticks
  // simulated, and the earnings of its real and simulated seconds.
  std::function<double()> hiddenTabSimulatedSeconds;
  std::function<void(double realSeconds, double simulatedSeconds)> applyHiddenTabEarnings;
  // Escape with nothing of the input's own to close: true when the game used it (the settings window).
  std::function<bool()> escape;
  std::function<void()> movementModeChanged;  // the controls hint follows
  // The world's own click targets on a map that pans (the field's stations): a press
  // on one answers true; its release says whether the press became a camera drag
  // (or was cancelled), and only a release that did not acts.
  std::function<bool(double worldX, double worldY)> pressWorldTarget;
  std::function<void(bool dragged)> releaseWorldTarget;
  // Whether a world point is over such a target (the pointer cursor).
  std::function<bool(double worldX, double worldY)> hoversWorldTarget;
  // The features' own targets in the world (the castle's feed button): true when
  // a press at this world point was theirs. Unset: none.
  std::function<bool(double worldX, double worldY)> featurePointerDown;
  // Pointer up, blur, hidden page: what a held press does stops.
  std::function<void()> releaseHeldActions;
  // A feature's cursor over a world point ("pointer", "not-allowed"); nullopt: none. Unset: none.
  std::function<std::optional<std::string>(double worldX, double worldY)> featureCursor;
  // Whether a world point is over something the parrot can be sent at (the hub's training
  // dummy): the canvas then wears the attack cursor. Unset: never.
  std::function<bool(double worldX, double worldY)> overParrotCommandTarget;
  // The pointer moved over the world (the workshop's strokes over its bench). Unset: nothing.
  std::function<void(double worldX, double worldY)> featurePointerMove;
  // A canvas target that acts while pressed (the sacrifice altar): on a touch screen its press
  // reaches the features as a mouse down at once and its release as a mouse up, never a joystick.
  std::function<bool(double worldX, double worldY)> holdTargetAt;
};

}  // namespace qwib
