#pragma once
// The fishing window "fish-inventory-modal": the collection and the fishdex over one
// virtualised grid with a details panel, the equipment shop (rods, baits, hooks, lures),
// and the two small buff windows eating a fish may open. The frame is written once when
// it opens; each part of a view is rewritten only when its markup changed, never while the
// window is dragged or a pointer is down on it (that redraw waits for the release).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/fishing/fishdex_rules.h"

namespace qwib {

struct Browser;
class Markup;
class MarkupBuilder;
class FishingWindowHost;
class WindowDrag;
struct TackleDefinition;
struct RodDefinition;
enum class FishBuffResult;

// One tile of the fishdex or collection grid.
struct FishdexTile {
  const FishSpecies* species = nullptr;
  bool shiny = false;  // the collection's shiny copy
  double percent = 0;
  bool catchable = false;
  double count = 0;  // copies of the variant (the species' total in the fishdex)
  bool discovered = false;
};

class FishingWindow {
 public:
  static constexpr std::string_view kWindowId = "fish-inventory-modal";
  static constexpr std::string_view kHeaderId = "fish-inventory-header";
  static constexpr std::string_view kTabsId = "fish-inventory-tabs";
  static constexpr std::string_view kBodyId = "fish-inventory-body";
  static constexpr std::string_view kHelpId = "fish-inventory-help";
  static constexpr std::string_view kConfigId = "fish-inventory-config";
  static constexpr std::string_view kOpacityId = "fish-inventory-opacity";
  static constexpr std::string_view kToolbarId = "fishdex-toolbar";
  static constexpr std::string_view kSearchId = "fishdex-search";
  static constexpr std::string_view kGridId = "fishdex-grid";
  static constexpr std::string_view kGridInnerId = "fishdex-grid-inner";
  static constexpr std::string_view kDetailsId = "fishdex-details";
  static constexpr std::string_view kEquipBarId = "fishing-equip-bar";
  static constexpr std::string_view kEquipGridId = "fishing-equip-grid";
  static constexpr std::string_view kEquipDetailsId = "fishing-equip-details";
  static constexpr std::string_view kBuffSelectionId = "fish-buff-selection-window";
  static constexpr std::string_view kShinyConfirmId = "shiny-fish-buff-confirmation-window";
  static constexpr double kTileWidth = 80, kRowHeight = 85, kGap = 6;
  static constexpr int kBufferRows = 2, kMinViewportRows = 5;

  FishingWindow(Browser& browser, FishingWindowHost& host);
  ~FishingWindow();
  FishingWindow(const FishingWindow&) = delete;
  FishingWindow& operator=(const FishingWindow&) = delete;

  bool isOpen();
  void open();
  void close();
  void toggle();
  // `openFishdexEntry`: the fishdex with that species (and variant) selected.
  void openFishdexEntry(std::string_view speciesId, std::string_view variant);
  // "rods", "bait", "hooks" or "lures".
  void openEquipment(std::string_view tab);
  void openRodShop(std::string_view rodId);
  // A hook opens the hooks tab, a lure the lures tab, anything else the bait tab; a shiny
  // bait is preselected only once the market is open.
  void openBaitShop(std::string_view itemId);

  // `refreshFishingUI`: the redraw at the next animation frame (once, however many ask).
  void requestRefresh();
  // Redraws the parts whose markup changed; deferred while dragged or pressed.
  void refresh();
  bool refreshDeferred() const { return deferred_; }

  // ---- what the views show ----
  const std::string& tab() const { return tab_; }  // "fishdex", "rods", "tackle"
  const std::string& viewMode() const { return viewMode_; }
  const std::string& equipmentTab() const { return equipmentTab_; }
  const std::string& selectedRodId() const { return selectedRodId_; }
  const std::string& selectedBaitId() const { return selectedBaitId_; }
  // The rows of the fishdex or collection as they are filtered and sorted now.
  std::vector<FishdexTile> fishdexTiles();
  // The catch preview of the equipped setup (cached until the setup or pool changes).
  const FishdexProbabilities& probabilities();
  // The items of the tackle tab shown now.
  std::vector<const TackleDefinition*> tackleItems();
  void setSearch(std::string_view text);
  void setFilter(std::string_view which, std::string_view value);

  // Drops the preview's cache (the inventory, equipment or pool changed).
  void invalidateProbabilities() {
    probabilities_.reset();
    bestSetups_.clear();
    bestStrategies_.clear();
  }
  // The advice for a species (cached until the preview is).
  const FishdexBestSetup& bestSetup(const FishSpecies& species);
  const FishdexBestStrategy& bestStrategy(const FishSpecies& species);

 private:
  // ---- frame ----
  Markup renderFrame();
  Markup renderTabs();
  void writePart(std::string_view id, const Markup& markup);
  void writeBody();
  void applyOpacity(double opacity);
  void listen();
  void unlisten();
  void onClick(DomEvent& e);
  void onContextMenu(DomEvent& e);
  void onChange(DomEvent& e);
  void onInput(DomEvent& e);
  void onScroll(DomEvent& e);
  void onPointerDown(DomEvent& e);
  void onPointerUp(DomEvent& e);
  void onDragEnd();
  void chooseTab(std::string_view tab);

  // ---- fishdex and collection ----
  void writeFishdexView();
  Markup renderToolbar();
  Markup renderGrid(const std::vector<FishdexTile>& tiles);
  Markup renderDetails(const std::vector<FishdexTile>& tiles);
  void renderTile(MarkupBuilder& b, const FishdexTile& tile);
  void renderNeededFor(MarkupBuilder& b, const FishSpecies& species);
  void renderAdvice(MarkupBuilder& b, const FishSpecies& species);
  // `applyFishdexBestQwibEquipment` (rod, bait in stock, strategy) or the strategy alone.
  void applyBest(std::string_view speciesId, bool wholeSetup);
  // `prepareFishdexFleet`: the player's best setup, then each gull's own best rod and bait.
  void prepareFleet(std::string_view speciesId);
  std::string searchHaystack(const FishSpecies& species);
  int gridColumns();
  double gridViewportHeight();
  const FishdexTile* findTile(const std::vector<FishdexTile>& tiles, const DomEvent& e);
  void selectTile(const FishdexTile& tile);
  void eatSelected(std::string_view inventoryId);

  // ---- equipment ----
  void writeEquipmentView();
  Markup renderEquipBar();
  Markup renderRodGrid();
  Markup renderRodDetails();
  Markup renderTackleGrid();
  Markup renderTackleDetails();
  bool rodLocked(const RodDefinition& rod, size_t index);
  bool rodAffordable(const RodDefinition& rod);

  // ---- buff windows ----
  void handleBuffResult(FishBuffResult result, const std::string& inventoryId, std::optional<int> slot);
  void showBuffSelection(const std::string& inventoryId);
  void showShinyConfirmation(const std::string& inventoryId, std::optional<int> slot);
  void closeBuffWindows();
  void onBuffWindowClick(DomEvent& e);

  Browser& browser_;
  Dom& dom_;
  FishingWindowHost& host_;
  std::unique_ptr<WindowDrag> drag_;
  std::vector<Dom::ListenerId> listeners_;
  std::map<std::string, std::string, std::less<>> shown_;  // part id -> markup on screen
  std::string bodyKind_;  // the skeleton on screen: "fishdex" or "equipment"
  int frame_ = 0;
  bool pressed_ = false;
  bool deferred_ = false;
  bool helpOpen_ = false;
  bool configOpen_ = false;

  std::string tab_ = "fishdex";
  std::string viewMode_ = "inventory";
  std::string displayMode_ = "owned";
  std::string statusFilter_ = "all";
  std::string typeFilter_ = "all";
  std::string rarityFilter_ = "all";
  std::string floorFilter_ = "all";
  std::string buffFilter_ = "all";
  std::string search_;
  std::string selectedFishdexId_, selectedFishdexVariant_ = "normal";
  std::string selectedCollectionId_, selectedCollectionVariant_ = "normal";
  std::string equipmentTab_ = "rods";
  std::string selectedRodId_;
  std::string selectedBaitId_;
  double baitQuantity_ = 1;
  double scrollTop_ = 0;
  std::optional<FishdexProbabilities> probabilities_;
  std::string probabilitiesKey_;
  std::map<std::string, FishdexBestSetup, std::less<>> bestSetups_;
  std::map<std::string, FishdexBestStrategy, std::less<>> bestStrategies_;
  const FishSpecies* detailsSpecies_ = nullptr;  // the species the details panel shows
  std::map<std::string, std::string, std::less<>> haystacks_;  // species id -> normalised search text
  std::string haystackLanguage_;
  // The buff windows' pending fish and slot.
  std::string pendingBuffId_;
  std::optional<int> pendingSlot_;
};

}  // namespace qwib
