#pragma once
// Travel between maps: the edge and vertical arrows, the sliding transition with
// its arrival points, the sunflower field's tree views, fast travel and the music
// key of each map. The game hands it a narrow host: the view fields it moves, the
// saved fields travel writes, and the few game actions a transition runs.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/base/vec2.h"
#include "game/browser/canvas_types.h"
#include "game/world/travel.h"

namespace qwib {

struct Browser;
class Canvas2D;

class MapTravel {
 public:
  // The saved fields a transition writes, as the state holds them now.
  struct Record {
    std::optional<Json>& clickedMapArrows;
    double& nestReturnMap;
    bool& nestUnlocked;
    std::string& sunflowerTreeView;
    double& sunflowerFieldReturnMap;
    bool& hasSeenDesertMapIntro;
    double& playerX;
    double& playerY;
  };
  // The view a transition moves.
  struct View {
    int& currentMap;
    bool& isTransitioning;
    double& zoom;
    double minZoom, worldWidth, worldHeight, screenWidth, screenHeight;
    // Where the bird stands on the screen, from the area's top.
    double birdScreenY = 0;
  };
  struct Host {
    std::function<TravelFacts()> facts;
    std::function<Record()> record;
    std::function<View()> view;
    // The new map's size and zoom, its first on that map.
    std::function<void()> resizeForArrival;
    std::function<bool()> usesMobileLayout;
    std::function<bool()> isStartScreenOpen;
    std::function<void()> save;
    // The bird stops where it stands; the input held for it goes too when `clearInput`.
    std::function<void()> stopPlayer;
    std::function<void(double x, double y)> clearImmediateInput;
    std::function<void()> resetManualCameraPan;
    std::function<void()> cancelWheelZoom;
    std::function<void()> resetBridgeZoom;
    // A locked arrow's message as a float text over the arrow (centred: the canvas
    // centre); null: the message element.
    std::function<void(std::string_view text, std::string_view arrowId, bool centred)> showLockMessage;
    // Sets hasEnteredDungeon (the enter button's press saves after it).
    std::function<void()> enterDungeon;
    // The chosen track and ambience go to the sound manager; none: silence.
    std::function<void(const MusicChoice& choice)> playMusic;
    // The field's arrival spot in its base view (beside the stations left to buy); none: the edge.
    std::function<std::optional<Vec2>()> fieldArrivalSpot;
    // The map switches: the canvas's attack cursor goes. Unset: nothing to clear.
    std::function<void()> clearAttackCursor;
    // Fast travel's "parrotTotem": to the guarded map at the totem. Unset: an ordinary map change.
    std::function<bool()> returnToParrotTotem;
    // Fast travel's "mineDungeon": a floor-1 run straight into the secret room. Unset: an ordinary map change.
    std::function<bool()> travelToMineDungeon;
    // The treasure room's arrival spot from the secret room; none: the default spot.
    std::function<std::optional<Vec2>()> treasureArrivalSpot;
  };

  MapTravel(Browser& browser, Host host);
  ~MapTravel();
  MapTravel(const MapTravel&) = delete;
  MapTravel& operator=(const MapTravel&) = delete;

  // The game canvas the transition photographs; none: no picture.
  void setCanvas(Canvas2D* canvas, CanvasId canvasId);

  // The map arrows, the vertical dock, the mini navigation and the fast travel panel.
  void createTravelUi();
  // The sliding change of map; false when refused (a transition runs, the
  // destination is locked).
  bool startMapTransition(int direction, int targetMap);
  // The edge arrow of that direction (+1 right, -1 left), as a click on it.
  void tryTransitionMap(int direction);
  void updateMapArrows();
  // Draws the arrows again when what they show has changed (a lock opened by a Reqwib,
  // an import, a purchase): the heartbeat asks.
  void refreshMapArrows();
  bool isFastTravelPanelOpen();
  void toggleFastTravelPanel();
  void closeFastTravelPanel();
  void chooseFastTravelDestination(int mapId);
  void updateMusic();

  // The music chosen for the map (played once the sound manager exists).
  std::string currentMusicTrack = "none";

 private:
  bool handleMapArrowPress(ArrowSide side);
  void renderMapArrows(const MapArrows& arrows);
  // What the arrows show, hidden or not by a transition.
  std::string shownArrowsSignature(const MapArrows& arrows);
  void startTreeViewSlide(const MapArrow& arrow);
  // The old frame as a still picture over the game area, and the bird stopped.
  void beginTransition();
  // The new frame is drawn (and the new map built) while the picture covers it;
  // the slide starts frames later and ends when the page says its animations ended
  // (or `durationMs` after they started, where the page runs no animation).
  void runSlide(bool vertical, std::string_view out, std::string_view in, std::string_view wind, double durationMs);
  // Ends a transition that gets no frames at all (a hidden page).
  void armTransitionDeadline(int generation);
  void waitForSlideFrames(int generation, int framesLeft);
  void startSlideAnimation(int generation);
  void watchSlideStart(int generation, int framesLeft);
  void onSlideAnimationStart(int generation, bool animated);
  void onSlideAnimationEnd(std::string_view targetId);
  void finishMapTransition(int generation);
  void renderFastTravelPanel();
  void showTravelMessage(std::string_view key, bool centred);
  bool transitioning() { return host_.view().isTransitioning; }

  Browser& browser_;
  Host host_;
  Canvas2D* canvas2d_ = nullptr;
  CanvasId canvasId_;
  // Timers and frames it set check it: they do nothing once it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<int> domListeners_;
  bool travelUiCreated_ = false;
  std::string arrowsSignature_;  // of the arrows last drawn, with the transition flag
  int transitionGeneration_ = 0;
  struct Slide {
    bool vertical = false;
    std::string_view out, in, wind;  // page classes (static texts)
    double durationMs = 0;
    bool classesSet = false;
    bool animationStarted = false;
    bool canvasEnded = false, snapshotEnded = false;
    long frames = 0;  // animation frames seen while it waits
  } slide_;
  int travelMessageGeneration_ = 0;
  double arrowPressedAtMs_ = -1e9;  // a pointer down on an arrow swallows the click after it
};

}  // namespace qwib
