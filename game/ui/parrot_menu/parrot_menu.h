#pragma once
// The parrot's window "parrot-menu-container": the overview, the skill-point spending, the
// gear (inventory grid, equipped bar, chest and forge buttons, filters) and the index. The
// frame (header, tabs) is written once when it opens; the tab's body is rewritten only when its
// content changed, never under a pressed pointer, and not while the chest window is open over
// the gear tab (only the counts of its buttons follow then).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/ui/parrot_menu/parrot_menu_rules.h"

namespace qwib {

struct Browser;
class Markup;
class MarkupBuilder;
class ParrotMenuHost;
struct ParrotItem;
class WindowDrag;

class ParrotMenu {
 public:
  static constexpr std::string_view kWindowId = "parrot-menu-container";
  static constexpr std::string_view kHeaderId = "parrot-menu-header";
  static constexpr std::string_view kBodyId = "parrot-menu-body";
  static constexpr std::string_view kConfigSlotId = "parrot-menu-config";
  static constexpr std::string_view kGearId = "parrot-menu-container-ui-config-btn";
  static constexpr std::string_view kConfigId = "parrot-menu-container-ui-config-panel";
  static constexpr std::string_view kOpacitySliderId = "parrot-menu-container-ui-opacity-slider";
  static constexpr std::string_view kOpacityValueId = "parrot-menu-container-ui-opacity-value";
  static constexpr std::string_view kGridId = "parrot-gear-grid";
  static constexpr std::string_view kChestCountId = "parrot-gear-chest-count";
  static constexpr std::string_view kAuraCountId = "parrot-gear-aura-count";
  static constexpr std::string_view kForgeButtonId = "parrot-gear-forge-btn";
  static constexpr std::string_view kChestButtonId = "parrot-gear-chest-btn";
  static constexpr std::string_view kSpendInputId = "parrot-skill-spend-input";
  static constexpr std::string_view kSpendSliderId = "parrot-skill-spend-slider";
  static constexpr std::string_view kThresholdInputId = "parrot-auto-potion-threshold";
  static constexpr std::string_view kIndexGridId = "parrot-menu-index-grid";
  static constexpr double kRefreshSeconds = 0.25;  // COMPANION_MENU_REFRESH_INTERVAL
  static constexpr std::array<std::string_view, 4> kTabs{"stats", "skills", "gear", "index"};

  ParrotMenu(Browser& browser, ParrotMenuHost& host);
  ~ParrotMenu();
  ParrotMenu(const ParrotMenu&) = delete;
  ParrotMenu& operator=(const ParrotMenu&) = delete;

  bool isOpen();
  // Opens only while expeditions are unlocked.
  void open();
  void close();
  void toggle();
  // Sets the tab (the "skills" tab marks the spend prompt seen), opening the window.
  void openTab(std::string_view tab);
  const std::string& tab() const { return tab_; }

  // The 0.25 s refresh of the update step.
  void advance(double dt);
  // Re-renders what changed; a forced request at once, else at the next tick.
  void requestRefresh(bool force);
  // Re-renders the body when its signature changed (or a refresh is pending).
  void refresh();
  // The refresh a request left pending, if any (once per step, however many asked).
  void flushPendingRefresh() {
    if (pending_) refresh();
  }
  // The text the body is compared by: the tab and its content.
  std::string buildSignature() const;
  // True while the chest window is open over the gear tab or a pointer is pressed in the window.
  bool isLiveRefreshSuspended();

  double spendAmount() const { return spendAmount_; }
  const std::string& indexTab() const { return indexTab_; }
  bool isConfigOpen() const { return configOpen_; }

 private:
  Markup renderFrame() const;
  Markup renderBody() const;
  void renderStats(MarkupBuilder& b) const;
  void renderSkills(MarkupBuilder& b) const;
  void renderGear(MarkupBuilder& b) const;
  void renderGearButtons(MarkupBuilder& b) const;
  void renderEquippedBar(MarkupBuilder& b) const;
  void renderGrid(MarkupBuilder& b) const;
  void renderIndex(MarkupBuilder& b) const;
  void renderConfig(MarkupBuilder& b) const;
  void renderItemCell(MarkupBuilder& b, const ParrotItem* item, std::string_view slotKind, int gridIndex = -1) const;
  std::string itemTooltip(const ParrotItem& item) const;
  bool passesFilters(const ParrotItem& item) const;
  void lightGearUpdate();
  void writeBody();
  // The index grid on screen keeps its sub-tab's offset before a rewrite takes the grid away.
  void keepIndexScroll();
  void setTabClasses();
  void toggleConfig();
  void applyOpacity(double opacity);
  void onOpacityInput();
  void onClick(DomEvent& e);
  void onContextMenu(DomEvent& e);
  void onChange(DomEvent& e);
  void onKeyDown(DomEvent& e);
  void onPointerDown(DomEvent& e);
  void onPointerMove(DomEvent& e);
  void onPointerUp(DomEvent& e);
  void markDropTarget(std::string_view index);
  void listen();
  void unlisten();

  Browser& browser_;
  Dom& dom_;
  ParrotMenuHost& host_;
  std::unique_ptr<WindowDrag> drag_;
  std::vector<Dom::ListenerId> listeners_;
  std::string tab_ = "stats";
  std::string indexTab_ = "drops";
  std::array<std::string, 5> selectedIndexIds_;  // per index tab
  std::array<double, 5> indexScrollTops_{};       // parrotIndexScrollTop, per index tab
  std::optional<ParrotIndexTab> shownIndexTab_;   // the sub-tab whose grid is on screen
  std::string rarityFilter_ = "all";
  std::string statusFilter_ = "all";
  std::string typeFilter_ = "all";
  std::string selectedItemId_;  // the gear item whose details show
  double spendAmount_ = 1;
  std::string shown_;  // the signature on screen
  std::string camShown_;  // the header's "PARROT CAM" as shown
  void updateCamButton();
  double timer_ = 0;
  bool pending_ = false;
  bool pressed_ = false;
  bool suspendedForChest_ = false;
  bool configOpen_ = false;
  bool helpOpen_ = false;
  // A drag in the gear grid: the item, where the press began, the cell it would land on.
  std::string dragId_;
  std::string dragCell_;
  std::string dropCell_;
  double dragStartX_ = 0, dragStartY_ = 0;
  bool dragging_ = false;
  bool suppressClick_ = false;
};

}  // namespace qwib
