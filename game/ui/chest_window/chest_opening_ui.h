#pragma once
// ChestOpeningUI (the game's `chestOpeningUI`), the window "chest-opening-window": turns the
// parrot's artifact chests into items (or, through the player's filter, spirit aura) one at
// a time with the chest's animation, in batches, or open-until-full, a few milliseconds of
// work per animation frame. The counts shown are the window's copy; the expedition's
// counters change only through the apply callback.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/parrot/artifact_loot.h"
#include "game/parrot/chest_resolution.h"
#include "game/parrot/chest_types.h"
#include "game/ui/chest_window/chest_opening_rules.h"

namespace qwib {

struct Browser;
class Markup;
class MarkupBuilder;
class Random;
class WindowDrag;

struct ChestOpeningHost {
  // The game's applyChestRewardsBatch: answers the applied rewards. A throw counts as none applied.
  std::function<std::vector<ChestReward>(const std::vector<ChestReward>& rewards, bool deferUiRefresh)> apply;
  // The expedition's sacrifice multiplier, read once per batch.
  std::function<double()> sacrificeMultiplier;
  // 0.05 with "d_desert_blossom_route", else 0 (material chests only).
  std::function<double()> materialChanceBonus;
  // How many of a reward's item (or skill points) the player holds.
  std::function<double(const ChestReward&)> ownedAmount;
  // The artifact grid is full.
  std::function<bool()> isInventoryFull;
  // The inventory-full notice: red float text of size 24.
  std::function<void(std::string_view text)> onInventoryFull;
  // The parrot's filter, read when the window opens; written (and saved) on every toggle.
  std::function<ChestAutoDiscardConfig()> getAutoDiscardConfig;
  std::function<void(const ChestAutoDiscardConfig&)> onAutoDiscardConfigChange;
  // Open-until-full ended: the currency HUD and the parrot menu refresh.
  std::function<void()> onOpenUntilFullComplete;
  std::function<void(std::string_view id)> bringToFront;
  Random* random = nullptr;
  std::string parentId = "game-area";
};

class ChestOpeningUI {
 public:
  static constexpr std::string_view kWindowId = "chest-opening-window";
  static constexpr std::string_view kHeaderId = "chest-opening-header";
  static constexpr std::string_view kBatchInputId = "chest-batch-size";
  static constexpr double kShakeMs = 600, kRevealMs = 400;            // one chest
  static constexpr double kBatchShakeMs = 500, kBatchRevealMs = 300;  // a small batch
  static constexpr double kFrameBudgetMs = 10;
  static constexpr double kRunningRefreshMs = 250;

  ChestOpeningUI(Browser& browser, ChestOpeningHost host);
  ~ChestOpeningUI();
  ChestOpeningUI(const ChestOpeningUI&) = delete;
  ChestOpeningUI& operator=(const ChestOpeningUI&) = delete;

  // Equipment chests by rarity (common first); material chests always count 0. Syncs the
  // filter; with no chest does nothing and answers false. `rarity` picks the shown chest.
  bool open(const std::array<double, 5>& equipmentCounts, std::string_view rarity = {});
  bool isOpen();
  void close();
  bool isOpenUntilFullRunning() const { return openUntilFullActive_; }
  void stopOpenUntilFull();
  void notifyInventoryFull();

  // What the window's buttons do.
  void openOne();
  void openBatch();
  void startOpenUntilFull();
  void selectRarity(std::string_view rarity);
  void setBatchSize(std::string_view text);
  void toggleDiscardSelectedRarity();
  void toggleDiscardDuplicates();
  void backToChests();

  double batchOpenCount() const { return batchOpenCount_; }
  const ChestCounts& chestCounts() const { return chestCounts_; }
  bool isAnimating() const { return isAnimating_; }
  std::string_view selectedChestType() const { return selectedEquipmentChestType_; }
  const std::vector<ChestReward>& shownRewards() const { return shownRewards_; }
  bool showsResult() const { return showResult_; }
  const ChestAutoDiscardConfig& autoDiscardConfig() const { return autoDiscardConfig_; }

 private:
  enum class ChestAnim { None, Shake, Pop };
  Markup render() const;
  void renderSpin(MarkupBuilder& b) const;
  void renderResult(MarkupBuilder& b) const;
  void refresh();
  bool blocked(std::string_view type) const;
  bool inventoryFull() const;
  ChestResolveContext snapshot();
  std::vector<ChestReward> applyRewards(const std::vector<ChestReward>& rewards, bool deferUiRefresh);
  // `single`: the one-chest press, with its longer shake and reveal.
  void openCount(double count, bool animate, bool single);
  void resolveAndShow(double count);
  void afterTimeout(double ms, std::function<void()> then);
  void runFrame();
  // One open-until-full batch; false when the run should end.
  bool openUntilFullStep();
  void finishOpenUntilFull();
  void onClick(DomEvent& e);
  void listen();
  void unlisten();
  void resetToDefaults();

  Browser& browser_;
  Dom& dom_;
  ChestOpeningHost host_;
  std::unique_ptr<WindowDrag> drag_;
  std::vector<Dom::ListenerId> listeners_;
  std::vector<Timers::TimerId> timeouts_;
  std::vector<Timers::TimerId> frames_;
  std::string shown_;

  ChestCounts chestCounts_;
  std::string selectedChestSelector_ = "equipment";
  std::string selectedMaterialChestType_ = "material_common";
  std::string selectedEquipmentChestType_ = "equipment_common";
  double batchOpenCount_ = kChestBatchDefault;
  ChestAutoDiscardConfig autoDiscardConfig_;
  bool isAnimating_ = false;
  bool openUntilFullActive_ = false;
  ChestAnim anim_ = ChestAnim::None;
  ArtifactPoolCache artifactPoolCache_;
  std::vector<ChestReward> shownRewards_;
  bool showResult_ = false;
  double lastOpenCount_ = 1;
  double lastRunningRefresh_ = 0;
  std::vector<ChestReward> runRewards_;
};

}  // namespace qwib
