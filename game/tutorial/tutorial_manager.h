#pragma once
// The tutorial manager: the one box of game/ui/tutorial_box and what it shows. Two
// kinds of content share it: the intro (seven screens driven by `step`) and guided
// scripts, short lists of steps that point at a control, wait until the player used
// it and hold every other input back meanwhile.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/tutorial/tutorial_host.h"
#include "game/ui/tutorial_box/tutorial_box.h"

namespace qwib {

class Media;
class Windows;

// One step of a guided script. A step whose title or body is blank is dropped.
struct GuidedTutorialStep {
  std::string title;  // translated texts
  std::string body;
  std::string color = "#22d3ee";
  std::string buttonLabel;     // empty: "tutorial.next", or "tutorial.gotIt" on the last step
  std::string targetSelector;  // the box keeps away from this element
  std::function<void()> onShow;
  std::function<bool()> canProceed;  // the button is enabled only while true
  bool advanceOnProceed = false;     // no button: the step moves on 120 ms after the gate opens
  bool lockInteraction = true;
  std::string presentation;  // "combat-coach": a class of that name on the box
};

struct GuidedTutorialOptions {
  std::string layer;    // "viewport": the box is fixed on the body
  std::string variant;  // "sparrow-coach", "seagull-coach", "forge-coach"
  // Runs whenever the box goes away (finished, closed, dismissed or replaced), after
  // any onDone: the paused-run runner restores the run's pause through it.
  std::function<void()> onClosed;
};

class TutorialManager {
 public:
  static constexpr std::string_view kFocusRingId = "sparrow-tutorial-focus";
  static constexpr std::string_view kHighlightClass = "tutorial-highlight-fishing-control";
  static constexpr std::string_view kLockClass = "guided-tutorial-interaction-lock";
  static constexpr double kGateIntervalMs = 150;
  static constexpr double kAutoAdvanceMs = 120;
  static constexpr double kLateHighlightMs = 80;
  static constexpr int kIntroFinalStep = 7;

  TutorialManager(Dom& dom, Timers& timers, Media* media, Windows* windows, TutorialHost host);
  ~TutorialManager();
  TutorialManager(const TutorialManager&) = delete;
  TutorialManager& operator=(const TutorialManager&) = delete;

  bool isTutorialActive() const { return isActive; }

  // --- the intro ---
  void start();
  // Every logic step: advances the intro on the player's actions.
  void update(double dt);
  void nextStep();
  void finish();
  void dismissIntroTutorial();
  bool introRunning() const { return isActive && step > 0; }

  // --- guided scripts ---
  // False when no step was left to show (onDone then ran at once).
  bool showGuidedTutorial(std::vector<GuidedTutorialStep> steps, std::function<void()> onDone,
                          GuidedTutorialOptions options = {});
  // Removes the box and every highlight; runs no onDone.
  void dismissGuidedTutorial();
  // The step shown now (0-based), or -1.
  int guidedStepIndex() const { return guided_ ? guided_->index : -1; }
  int guidedStepCount() const { return guided_ ? static_cast<int>(guided_->steps.size()) : 0; }

  // Highlights: the control gets the highlight class (again after 80 ms, for late
  // controls); with followFocus the ring follows it on every frame.
  void highlightGuidedTutorialControl(std::string_view selector, bool showPointer = true, bool followFocus = true);
  void clearHighlights();
  bool interactionLockActive() const { return lockActive_; }

  int step = 0;  // the intro screen (0..7); 0 during guided scripts
  bool isActive = false;
  bool guidedStepAdvancing = false;
  std::string activeGuidedControlSelector;
  std::string guidedOverlayTargetSelector;
  bool guidedTutorialFocusShowsPointer = true;

 private:
  struct Guided {
    std::vector<GuidedTutorialStep> steps;
    std::function<void()> onDone;
    GuidedTutorialOptions options;
    int index = 0;
    bool ended = false;
  };

  void onBoxClick(DomEvent& event);
  void showIntroScreen(int screen);
  void completeIntroOnce();
  void markPrestigePanel(int token);
  void endIntro();
  std::string introText(std::string_view key);
  void setMobileClasses(bool on);

  void showGuidedStep();
  void advanceGuided();
  void endGuided(bool runDone);
  void testGate();
  void stopGate();
  void placeBoxAwayFromTarget();
  void updateFocusRing();
  void setInteractionLock(bool on);
  bool eventAllowed(const DomEvent& event) const;
  void removeBoxAndClose(std::unique_ptr<Guided>& closing);

  Dom& dom_;
  Timers& timers_;
  Windows* windows_;
  TutorialHost host_;
  TutorialBox box_;
  std::unique_ptr<Guided> guided_;
  int stepToken_ = 0;
  Timers::TimerId gateTimer_ = 0;
  Timers::TimerId advanceTimer_ = 0;
  Timers::TimerId lateHighlight_ = 0;
  Timers::TimerId placementFrame_ = 0;
  Timers::TimerId ringFrame_ = 0;
  bool mobileIntro_ = false;
  bool lockActive_ = false;
  bool upgradeHighlighted_ = false;
  std::vector<Dom::ListenerId> lockListeners_;
  Dom::ListenerId clickListener_ = 0;
  int resizeListener_ = 0;
};

}  // namespace qwib
