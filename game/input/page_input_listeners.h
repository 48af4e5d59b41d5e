#pragma once
// The page's input around the game: the mobile mode, focus and visibility, the
// pointer and the world click, hover cursors, keyboard shortcuts, the on-screen
// joystick, pinch and wheel zoom. It reaches the game only through its narrow
// host; the Game installs its parts in `init`'s order.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/input/input_system.h"
#include "game/input/mobile_controls.h"
#include "game/input/page_input_host.h"

namespace qwib {

struct Browser;
struct DomEvent;
class CameraController;
class Profiler;

// Where a feature's Escape closer stands: Escape closes the first open one, in
// this order; with none open it toggles the settings.
enum class EscapeOrder {
  MineAreaBonus = 2,  // the mine room's pinned area-bonus tooltip
  ParrotTotem = 4,  // the totem's placement and its world menu
  FloorWheel = 5,  // the hub's floor wheel and the floor-9 introduction
  NestBreedingPicker = 7,  // the breeding lake's fish picker, over the shop
  SparrowMenu = 10,
  DoveMenu = 20,
  CrowMenu = 25,
  SparrowMenuOverlay = 30,
  ParrotMenu = 40,
  FishMarketWindow = 45,
  ObjectivesWindow = 46,
  SeagullMenu = 50,
  AquariumMenu = 55,
  Profile = 60,
  WorkshopWalk = 70  // the bird's walk to the workshop's bench (after every window)
};

// A feature's keyboard shortcut: `key` is a normalised key name ("tab", "1").
// It fires while `when` holds, not while typing, with no Ctrl, Meta or Alt held, not
// on a repeat and not while the settings window is open.
struct KeyShortcut {
  std::string key;
  std::function<bool()> when;
  std::function<void()> run;
};

class PageInputListeners {
 public:
  static constexpr std::string_view kMobileLayoutQuery = "(max-width: 900px) and (hover: none) and (pointer: coarse)";

  PageInputListeners(Browser& browser, InputSystem& input, CameraController& camera, Profiler& profiler,
                     PageInputHost host);
  ~PageInputListeners();
  PageInputListeners(const PageInputListeners&) = delete;
  PageInputListeners& operator=(const PageInputListeners&) = delete;

  // --- mobile mode ---
  // `isMobile`, or the small-touch-screen media query.
  bool usesMobileLayout();
  // A touch device whose user agent names a phone or tablet.
  bool detectMobile();
  // `isMobile` from the settings key "mobileMode" ("auto", "mobile", "desktop"), then
  // the body class and `resize`.
  void applyMobileMode();

  // --- the parts `init` installs, in its order ---
  void installFocusListeners();
  void installPointerListeners();
  // The input system's own listeners, and the movement mode from the settings.
  void attachInputSystem();
  void initMobileControls() { mobile_.init(); }
  void installShortcutListeners();
  void installTouchZoomListeners();
  // Features register their keys and their Escape closers (true: it closed
  // something) the way they connect HUD buttons; a key taken twice keeps the first.
  void addShortcut(KeyShortcut shortcut);
  void addEscapeCloser(EscapeOrder order, std::function<bool()> close);
  // Closes every window whose closer stands after `order` (a sequence that takes the screen).
  void closeWindowsAfter(EscapeOrder order);
  // A key that goes before the others while its `when` holds (the floor wheel's numbers);
  // when it does not, the key's ordinary shortcut runs.
  void addPriorityShortcut(KeyShortcut shortcut);

  // What losing focus does: held keys, the pointer state, the joystick and the
  // camera pan go (the click target stays during a run in click mode).
  void releaseAllInput();
  // A client point in logical screen and world pixels; nullopt while the canvas has no box.
  struct PointerPoints {
    Vec2 screen;
    Vec2 world;
  };
  std::optional<PointerPoints> pointerToWorld(double clientX, double clientY);

  MobileJoystick& joystick() { return mobile_.joystick; }

  // The canvas's data attribute "data-game-cursor" is "attack" while the pointer is over a parrot
  // command target; a map switch clears it until the pointer is over one again.
  static constexpr std::string_view kGameCursorAttribute = "data-game-cursor";
  void clearAttackCursor();

  bool isMouseDown = false;
  bool isMobile = false;

 private:
  void onVisibilityChange();
  void grantHiddenPeriod();
  void resizeAfterFullscreen(int attempt);
  void onWorldMouseDown(DomEvent& event);
  void onWorldMouseUp(DomEvent& event);
  void onHover(double clientX, double clientY);
  // A station press that ends without a release (focus lost, a pinch) buys nothing.
  void cancelWorldTargetPress();
  void onShortcutKeyDown(DomEvent& event);
  bool isTyping();

  Browser& browser_;
  InputSystem& input_;
  CameraController& camera_;
  Profiler& profiler_;
  PageInputHost host_;
  MobileControls mobile_;
  double hiddenAtMs_ = 0;
  bool hiddenPending_ = false;
  std::string cursor_;  // the canvas's cursor as last set
  bool attackCursor_ = false;
  bool worldTargetPressed_ = false;
  std::vector<int> domListeners_;
  std::vector<KeyShortcut> shortcuts_;
  std::vector<KeyShortcut> priorityShortcuts_;  // asked first
  std::vector<std::pair<EscapeOrder, std::function<bool()>>> escapeClosers_;  // in their order
  std::vector<int> windowListeners_;
  int visibilityWatch_ = 0;
  // Hover is handled once per animation frame, at the last point the mouse reached.
  bool hoverFramePending_ = false;
  double hoverClientX_ = 0, hoverClientY_ = 0;
  // Two fingers on the canvas: the zoom follows their distance.
  struct Pinch {
    bool active = false;
    double startDistance = 0;
    double startZoom = 1;
  } pinch_;
  // Timers and frames set here do nothing once the listeners are gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qwib
