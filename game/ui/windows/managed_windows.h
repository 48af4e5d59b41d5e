#pragma once
// The managed windows of the interface: their z-order (handed out from 3200 and
// renumbered before passing 3999) and the remembered places of ten of them,
// kept in browser storage in unscaled host pixels.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/ui/windows/window_geometry.h"

namespace qwib {

struct Browser;

class ManagedWindows {
 public:
  static constexpr int kFirstZIndex = 3200;
  static constexpr int kLastZIndex = 3999;
  static constexpr std::string_view kStoreKey = "qwib_managed_window_positions";
  static constexpr std::string_view kGameArea = "game-area";
  // The managed selector without its :not() part, which isManagedWindow applies.
  static constexpr std::string_view kCandidates =
      ".qwib-hud-container, .chest-opening-window, .quest-merchant-window, .parrot-forge-window, "
      ".parrot-reqwib-window";
  static constexpr std::string_view kAnimationClass = "animate-centered-slide-up";

  explicit ManagedWindows(Browser& browser);
  ~ManagedWindows();
  ManagedWindows(const ManagedWindows&) = delete;
  ManagedWindows& operator=(const ManagedWindows&) = delete;

  // Once, when game-area exists: front on pointerdown, remember on mouseup, restore
  // and raise every managed window added to game-area.
  void initManagedWindowFocus();

  bool isManagedWindow(std::string_view id);
  // Connected managed windows whose computed display is not "none", in document order.
  std::vector<std::string> displayedManagedWindows();

  void bringManagedWindowToFront(std::string_view id);
  // Renumbers the other displayed windows from 3200 in their order; the element gets the next number.
  int normalizeManagedWindowZIndices(std::string_view id);
  double getManagedWindowZIndex(std::string_view id);

  void loadManagedWindowPositions();
  void persistManagedWindowPositions();
  bool canRememberManagedWindowPosition(std::string_view id);
  // The host's id; empty for a fixed element (the viewport is its host).
  std::string getManagedWindowPositionHost(std::string_view id);
  WindowPlace clampManagedWindowPosition(std::string_view id, WindowPlace position);
  std::optional<WindowPlace> getManagedWindowPosition(std::string_view id);
  void rememberManagedWindowPosition(std::string_view id);
  void rememberVisibleManagedWindowPositions();
  void restoreManagedWindowPosition(std::string_view id);

  static bool isRememberedId(std::string_view id);

  bool managedWindowFocusInitialized = false;
  bool managedWindowPositionsLoaded = false;
  std::map<std::string, WindowPlace, std::less<>> managedWindowPositions;
  std::set<std::string, std::less<>> legacyManagedWindowPositionIds;
  int nextManagedWindowZIndex = kFirstZIndex;

 private:
  struct HostBox {
    double width = 0;
    double height = 0;
    DomRect rect;
    ElementScale scale;
  };
  HostBox hostBox(std::string_view id);
  void setZ(std::string_view id, int z);

  Browser& browser_;
  Dom& dom_;
  std::vector<Dom::ListenerId> listeners_;
  Dom::ObserverId observer_ = 0;
};

}  // namespace qwib
