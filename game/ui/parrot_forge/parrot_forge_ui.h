#pragma once
// ParrotForgeUI (the game's `parrotForgeUI`), the window "parrot-forge-window": the forge's four
// tabs over ParrotForge. "body" shows the three equipment cards and the materials with the aura
// converter; "infusion" and "fusion" share the window's artifact grid; "auto" switches the
// automatic conversion per tier. The window keeps its own cell order and filters; every change
// goes through the forge, and the window redraws only when its markup changed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/parrot/equipment_stats.h"

namespace qwib {

struct Browser;
struct ParrotItem;
struct ParrotState;
class Markup;
class MarkupBuilder;
class ParrotForge;
class WindowDrag;

struct ParrotForgeUIHost {
  std::function<ParrotState*()> parrot;
  std::function<bool()> forgeUnlocked;
  // The first sacrifice milestone, the points sacrificed and its threshold (the tabs' tooltip).
  std::function<bool()> milestoneUnlocked;
  std::function<double()> skillPointsSacrificed;
  std::function<double()> milestoneThreshold;
  std::function<double()> goldOre;
  std::function<double()> mineHighestArea;
  std::function<double(EquipmentSlot)> refinementLevel;
  std::function<double()> reqwibCount;
  // The starter equipment's translated name of a slot ("Feather Punch").
  std::function<std::string(EquipmentSlot)> equipmentName;
  // Shift-click sells, right-click locks (the gear grid's rules).
  std::function<void(std::string_view id)> sellItem;
  std::function<void(std::string_view id)> toggleLock;
  // Opening and closing force the currency HUD.
  std::function<void()> forceCurrencyHud;
  std::function<void(std::string_view id)> bringToFront;
  // The mine hint's "TRAVEL TO THE DUNGEON": absent where the player already is there.
  std::function<bool()> canTravelToDungeon;
  std::function<void()> travelToDungeon;
  // The floor-one mine entrance is open: the toolbar's "GO TO MINE" and the gold-ore wallet.
  std::function<bool()> mineEntranceOpen;
  std::function<void()> travelToMine;
  std::function<void(std::string_view text, std::string_view color)> showMessage;
  std::string parentId = "game-area";
};

class ParrotForgeUI {
 public:
  static constexpr std::string_view kWindowId = "parrot-forge-window";
  static constexpr std::string_view kHeaderId = "parrot-forge-header";
  static constexpr std::string_view kBatchSliderId = "parrot-forge-batch";
  static constexpr std::string_view kBatchCountId = "parrot-forge-batch-count";

  ParrotForgeUI(Browser& browser, ParrotForge& forge, ParrotForgeUIHost host);
  ~ParrotForgeUI();
  ParrotForgeUI(const ParrotForgeUI&) = delete;
  ParrotForgeUI& operator=(const ParrotForgeUI&) = delete;

  // Nothing while the forge is locked or the parrot is missing; a tab other than "body" needs
  // milestone I. `tutorial` is kept for the forge tutorial, which does not exist yet.
  bool open(std::string_view tab = "body", bool tutorial = false);
  void close();
  bool isOpen();
  void refreshIfOpen();
  void refreshBodyMaterialsIfOpen() { refreshIfOpen(); }
  // A locked tab shows "MILESTONE I REQUIRED" and stays where it was.
  bool switchTab(std::string_view tab);
  void selectInfusionArtifact(std::string_view instanceId);
  bool toggleFusionArtifact(std::string_view instanceId);

  const std::string& activeTab() const { return activeTab_; }
  const std::string& selectedMaterialId() const { return selectedMaterialId_; }
  double batchCount() const { return mode_ == "convert" ? convertBatches_ : dismantleBatches_; }
  const std::string& auraActionMode() const { return mode_; }

 private:
  enum class ForgeFx { None, Upgrade, Infuse, Fusion };
  Markup render();
  void takePendingFx();
  void appendFx(MarkupBuilder& b, ForgeFx fx) const;
  void renderTabs(MarkupBuilder& b, bool milestone);
  void renderBody(MarkupBuilder& b);
  void renderEquipmentCard(MarkupBuilder& b, EquipmentSlot slot);
  void renderMaterials(MarkupBuilder& b);
  void renderInfusion(MarkupBuilder& b);
  void renderFusion(MarkupBuilder& b);
  void renderAuto(MarkupBuilder& b);
  void renderArtifactGrid(MarkupBuilder& b);
  bool showsMineHint();
  // The selected material record, after falling back to the first aura record.
  const ParrotItem* selectedMaterial();
  std::vector<const ParrotItem*> gridItems(bool applyFilters);
  void onClick(DomEvent& e);
  void onContextMenu(DomEvent& e);
  void onInput(DomEvent& e);
  void listen();
  void unlisten();

  Browser& browser_;
  Dom& dom_;
  ParrotForge& forge_;
  ParrotForgeUIHost host_;
  std::unique_ptr<WindowDrag> drag_;
  std::vector<Dom::ListenerId> listeners_;
  std::string shown_;

  std::string activeTab_ = "body";
  std::string rarityFilter_ = "all", statusFilter_ = "all", typeFilter_ = "all";
  std::string materialRarityFilter_ = "all";
  std::string selectedMaterialId_;  // `selectedParrotMaterialInstanceId`
  std::string mode_ = "convert";    // `parrotAuraActionMode`
  double convertBatches_ = 1, dismantleBatches_ = 1;
  std::vector<std::string> forgeArtifactLayout_;
  // The one-shot effect taken from the forge's request: shown by one redraw, and gone with the
  // next redraw that changes anything else.
  ForgeFx fx_ = ForgeFx::None;
  std::optional<EquipmentSlot> fxSlot_;
  bool fxShown_ = false;
  bool sliderHeld_ = false, refreshHeld_ = false;
};

}  // namespace qwib
