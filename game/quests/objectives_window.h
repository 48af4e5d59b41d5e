#pragma once
// The Objectives window "quest-merchant-window" (a managed window dragged by its header): the
// next goals, the merchant's quests (active, index, bonuses) and the fish market's contracts.
// While open it syncs once a second and patches progress and reward texts in place; it is rebuilt
// only when what it lists changes. Quest ids reach the page only as escaped text and data-*
// values, which are compared with the catalogue, never parsed.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/quests/quest_merchant_manager.h"
#include "game/ui/hud/next_goals.h"

namespace qwib {

struct Browser;
class MarkupBuilder;
class WindowDrag;

struct ObjectivesWindowHost {
  std::function<double()> nowMs;
  // The merchant's node is owned (the quests tab).
  std::function<bool()> questsAvailable;
  // The fish market is unlocked (the contracts tab).
  std::function<bool()> contractsAvailable;
  std::function<std::vector<Goal>()> goals;
  // The market's contracts panel into the container, and out again.
  std::function<void(std::string_view containerId)> mountContracts;
  std::function<void()> unmountContracts;
  // The merchant's record changed here (a pin, a swap, a sync): save and refresh what reads it.
  std::function<void()> onChanged;
  std::function<std::string()> flockAccountId;
  std::function<void(std::string_view id)> bringToFront;
  std::string parentId = "game-area";
};

class ObjectivesWindow {
 public:
  static constexpr std::string_view kWindowId = "quest-merchant-window";
  static constexpr std::string_view kHeaderId = "quest-merchant-window-header";
  static constexpr std::string_view kBodyId = "quest-merchant-body";
  static constexpr std::string_view kCountdownId = "quest-merchant-countdown";
  static constexpr std::string_view kGoalsId = "quest-merchant-goals";
  static constexpr std::string_view kContractsId = "quest-merchant-contracts";

  ObjectivesWindow(Browser& browser, QuestMerchantManager& quests, ObjectivesWindowHost host);
  ~ObjectivesWindow();
  ObjectivesWindow(const ObjectivesWindow&) = delete;
  ObjectivesWindow& operator=(const ObjectivesWindow&) = delete;

  bool isOpen();
  // "goals", "quests" or "contracts"; one not available falls back to goals.
  void open(std::string_view tab = "");
  void close();
  void toggle();
  bool handleEscape();
  // The one-second tick while open: sync, then patch or rebuild.
  void tick();
  void refresh();
  const std::string& tab() const { return tab_; }
  const std::string& subTab() const { return subTab_; }
  void onAction(const DomEvent& e);

 private:
  std::string availableTab(std::string_view wanted);
  std::string structure();
  void rebuild();
  void patch();
  void renderQuestCard(MarkupBuilder& b, const QuestView& v, size_t index);
  void renderActive(MarkupBuilder& b);
  void renderIndex(MarkupBuilder& b);
  void renderBonuses(MarkupBuilder& b);
  std::string progressText(const QuestView& v) const;
  std::string rewardText(const QuestView& v) const;

  Browser& browser_;
  Dom& dom_;
  QuestMerchantManager& quests_;
  ObjectivesWindowHost host_;
  std::string tab_ = "goals";
  std::string subTab_ = "active";
  std::string shownStructure_;
  std::vector<const QuestDefinition*> cards_;       // the rendered cards, by index
  std::map<std::string, std::string> patched_;      // element id -> last text or width
  bool contractsMounted_ = false;
  Dom::ListenerId listener_ = 0;
  bool listening_ = false;
  std::unique_ptr<WindowDrag> drag_;
  std::unique_ptr<GoalList> goalList_;
};

}  // namespace qwib
