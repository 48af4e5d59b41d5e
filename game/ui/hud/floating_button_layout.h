#pragma once
// The right-hand stack of floating buttons and the bottom stack with the utility
// bar. The stack is laid out only when the state signature it depends on changed;
// a layout writes only the styles and classes that differ.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/ui/hud/hud_button_rule.h"

namespace qwib {

class Dom;
class Timers;
class HudUtilityBar;

// The facts the layout depends on, in the order the signature joins them.
struct FloatingButtonFacts {
  int currentMap = 0;
  bool transitioning = false;
  bool autoCollecting = false;
  bool autoFishing = false;
  double evolutionCount = 0;
  bool chatDisabled = false;
  std::string desertTutorialStage = "inactive";
  bool arcadeUnlocked = false;
  bool inRun = false;
  bool leaveButtonVisible = false;
  double currentFloor = 0;
  bool inExpeditionFishingZone = false;
  bool parrotReqwibPossible = false;
  bool companionsAvailable = false;
  bool crowUnlocked = false;
  std::string workshopProductionState;
  std::string nextSacrificeReadiness;
  bool mobileLayout = false;
  std::string nestAutomationUnlocks;
  std::string sunflowerTreeView = "base";
  bool startScreenPresent = false;
  bool utilityBarHasVisibleButtons = false;
  bool nextRodTrackerPresent = false;
};

std::string getFloatingButtonStateSignature(const FloatingButtonFacts& facts);

struct FloatingButtonHost {
  std::function<FloatingButtonFacts()> facts;
  std::function<double()> viewportWidth;
  // The sacrifice-ready button's own refresh (its feature's); runs when nothing else changed.
  std::function<void()> updateSacrificeReadyButton;
};

class FloatingButtonLayout {
 public:
  static constexpr std::string_view kPinnedColumnId = "pinned-trackers-column";
  static constexpr std::string_view kCompanionsId = "companions-menu-btn";
  static constexpr std::string_view kSacrificeReadyId = "sacrifice-ready-btn";
  static constexpr std::string_view kAutoCollectId = "auto-collect-btn";
  // The candidates, in stack order; the first is the utility bar.
  static const std::vector<std::string_view>& candidateIds();

  FloatingButtonLayout(Dom& dom, Timers& timers, HudUtilityBar& bar, FloatingButtonHost host);
  ~FloatingButtonLayout();
  FloatingButtonLayout(const FloatingButtonLayout&) = delete;
  FloatingButtonLayout& operator=(const FloatingButtonLayout&) = delete;

  // A feature's rule for its stack button; an unknown id is ignored.
  void connect(std::string_view id, HudButtonRule rule);
  // Lays the stack out when the signature changed; else refreshes the sacrifice-ready button.
  void refreshFloatingButtonLayout();
  void applyFloatingButtonRedesign(bool force = false);
  // Fades the element in (after delayMs) or out.
  void setFloatingButtonVisibility(std::string_view id, bool visible, double delayMs = 0);
  // Places the pinned column again (it was just created).
  void placePinnedColumn();

  const std::string& floatingButtonStateSignature() const { return floatingButtonStateSignature_; }

 private:
  struct Candidate {
    std::string id;
    HudButtonRule rule;
    bool shown = false;
    int generation = 0;
    int timer = 0;
    int frame = 0;
  };
  Candidate* find(std::string_view id);
  void style(std::string_view id, std::string_view property, const std::string& value);
  void cls(std::string_view id, std::string_view name, bool on);
  void cancelPending(Candidate& c);

  Dom& dom_;
  Timers& timers_;
  HudUtilityBar& bar_;
  FloatingButtonHost host_;
  std::vector<Candidate> candidates_;
  std::string floatingButtonStateSignature_;
  bool laidOut_ = false;
  double pinnedTop_ = 26;
  // What the layout wrote, by element: styles by property, classes by name.
  std::map<std::string, std::map<std::string, std::string>, std::less<>> styles_;
  std::map<std::string, std::map<std::string, bool>, std::less<>> classes_;
};

}  // namespace qwib
