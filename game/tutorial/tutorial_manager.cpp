/*
 * Runs two kinds of tutorial in one shared box: a numbered intro that moves on by button or by
 * what the player does, and guided scripts whose steps come from the caller. guided_ tells them
 * apart, and step goes back to 0 when the intro ends or gives way to a script. Each guided step
 * passes through showGuidedStep, which resets gate, highlights and lock before the box is filled.
 * stepToken_ changes with every guided step, so a timer holding an older value does nothing.
 */
#include "game/tutorial/tutorial_manager.h"

#include <utility>

#include "game/base/js_text.h"
#include "game/browser/media.h"
#include "game/browser/windows.h"
#include "game/i18n/localization.h"

namespace qwib {

namespace {

constexpr const char* kTutorialLockEvents[] = {"pointerdown", "mousedown", "click",    "dblclick", "contextmenu",
                                               "touchstart",  "touchmove", "keydown", "keyup"};
constexpr std::string_view kPrestigePanelId = "reqwib-panel";
constexpr std::string_view kPrestigeHighlightClass = "tutorial-highlight-prestige";

bool isTutorialKeyEvent(std::string_view type) { return type == "keydown" || type == "keyup"; }

std::string tutorialPixels(double value) { return js::numberToString(value) + "px"; }

// The search resumes where the hint was cut, so repeated hints go too: "Shop [TAB] [TAB]" becomes
// "Shop".
std::string withoutTabHints(std::string text) {
  constexpr std::string_view hint = " [TAB]";
  for (size_t at = text.find(hint); at != std::string::npos; at = text.find(hint, at)) text.erase(at, hint.size());
  return text;
}

// An empty text counts as blank too, since the search then finds nothing.
bool blankText(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

struct CoachVariant {
  std::string_view variant, boxClass, bodyClass;
};
// The caller's options.variant picks a row. The box class goes to the new box and the body class
// to the page, so the latter has to be taken off again when the script closes.
constexpr CoachVariant kCoachVariants[] = {
    {"sparrow-coach", "tutorial-overlay--companion-coach", "tutorial-sparrow-panel-layout"},
    {"seagull-coach", "tutorial-overlay--companion-coach", "tutorial-seagull-panel-layout"},
    {"forge-coach", "tutorial-overlay--forge-coach", "tutorial-forge-panel-layout"},
};

}  // namespace

TutorialManager::TutorialManager(Dom& dom, Timers& timers, Media* media, Windows* windows, TutorialHost host)
    : dom_(dom), timers_(timers), windows_(windows), host_(std::move(host)), box_(dom, media) {
  // One listener serves each box in turn, because onBoxClick goes by the target's id and not by a
  // particular element.
  clickListener_ = dom_.addEventListener("click", [this](DomEvent& e) { onBoxClick(e); });
  if (windows_) resizeListener_ = windows_->addEventListener("resize", [this](const WindowEvent&) {
    placeBoxAwayFromTarget();
  });
}

TutorialManager::~TutorialManager() {
  // The timers, frames and listeners released here hold callbacks that capture this, so none may
  // outlive the manager.
  stopGate();
  for (Timers::TimerId* t : {&lateHighlight_})
    if (*t) timers_.clearTimer(*t);
  if (placementFrame_) timers_.cancelAnimationFrame(placementFrame_);
  if (ringFrame_) timers_.cancelAnimationFrame(ringFrame_);
  for (Dom::ListenerId id : lockListeners_) dom_.removeEventListener(id);
  if (clickListener_) dom_.removeEventListener(clickListener_);
  if (windows_ && resizeListener_) windows_->removeEventListener(resizeListener_);
}

void TutorialManager::onBoxClick(DomEvent& event) {
  if (!isActive || !box_.exists()) return;
  if (event.targetId == TutorialBox::kDismissId) {
    if (guided_) {
      endGuided(true);
    } else {
      dismissIntroTutorial();
    }
    return;
  }
  if (event.targetId != TutorialBox::kNextId) return;
  // A guided step whose gate is shut disables Next; the click is dropped here so that it cannot
  // pass the gate.
  if (dom_.getAttribute(TutorialBox::kNextId, "disabled")) return;
  if (guided_) {
    advanceGuided();
  } else {
    nextStep();
  }
}

// --- the intro ---

void TutorialManager::start() {
  // A running script is closed without its onDone, though its onClosed still runs.
  if (guided_) endGuided(false);
  // Read once, so the whole intro keeps the same layout and texts even if the window changes
  // meanwhile.
  mobileIntro_ = host_.usesMobileLayout && host_.usesMobileLayout();
  if (!box_.create(false, {})) return;
  isActive = true;
  setMobileClasses(mobileIntro_);
  if (mobileIntro_ && host_.setShopMinimized) host_.setShopMinimized(true);
  showIntroScreen(1);
}

std::string TutorialManager::introText(std::string_view key) {
  std::string text = translateText(key);
  return mobileIntro_ ? withoutTabHints(std::move(text)) : text;
}

void TutorialManager::setMobileClasses(bool on) {
  dom_.setClass(Dom::kBody, "tutorial-mobile-active", on);
  dom_.setClass(Dom::kBody, "tutorial-shop-locked", on);
  // The stage class is set by the shop screen alone, so switching off has to remove it as well,
  // while switching on leaves it as it is.
  if (!on) dom_.setClass(Dom::kBody, "tutorial-shop-stage", false);
}

// Enters a screen from any other: the marks of the previous one are cleared first, then the case
// picks the texts and prepares the shop. With popcorn already held, a request for screen 3 shows 4
// instead, as the task could not be waited for.
void TutorialManager::showIntroScreen(int screen) {
  if (screen == 3 && host_.popcornHeld && host_.popcornHeld() >= 1) screen = 4;  // nothing left to collect
  step = screen;
  clearHighlights();
  const bool mobile = mobileIntro_;
  std::string title, body;
  std::string button = translateText("tutorial.next");
  bool buttonShown = true;
  switch (screen) {
    case 1:
      title = introText("tutorial.welcome");
      body = introText(mobile ? "tutorial.welcomeDescMobile" : "tutorial.welcomeDesc");
      buttonShown = !mobile;
      break;
    case 2:
      title = introText(mobile ? "tutorial.controlsMobile" : "tutorial.controls");
      body = introText(mobile ? "tutorial.controlsDescMobile" : "tutorial.controlsDesc");
      if (!mobile) body += "\nQ - " + translateText("tutorial.objectivesTitle");
      break;
    case 3:
      title = introText("tutorial.task");
      body = introText(mobile ? "tutorial.taskDescMobile" : "tutorial.taskDesc");
      buttonShown = false;
      break;
    case 4:
      title = introText("tutorial.yum");
      body = introText("tutorial.yumDesc");
      break;
    case 5:
      title = introText("tutorial.shop");
      body = introText(mobile ? "tutorial.shopDescMobile" : "tutorial.shopDesc");
      if (mobile) {
        dom_.setClass(Dom::kBody, "tutorial-shop-locked", false);
        dom_.setClass(Dom::kBody, "tutorial-shop-stage", true);
      }
      if (host_.openShopTab) host_.openShopTab("P");
      if (host_.setHighlightedUpgrade) host_.setHighlightedUpgrade("p_value");
      // Remembered so that clearHighlights takes the upgrade's mark off when the next screen shows
      // or the intro ends.
      upgradeHighlighted_ = true;
      break;
    case 6: {
      title = introText("tutorial.prestige");
      body = introText("tutorial.prestigeDesc");
      if (host_.prestigeRateLine) {
        const std::string rate = host_.prestigeRateLine();
        if (!rate.empty()) body += "\n" + rate;
      }
      if (host_.openShopTab) host_.openShopTab("PR");
      // The new token ends any marking chain left from an earlier visit to this screen.
      markPrestigePanel(++stepToken_);
      break;
    }
    default:
      title = introText("tutorial.ready");
      body = introText("tutorial.readyDesc");
      button = translateText("tutorial.letsGo");
      if (host_.openShopTab) host_.openShopTab("P");
      // The intro counts as complete once this screen shows, before its button is pressed.
      // endIntro makes the same calls, which covers an intro dismissed earlier.
      completeIntroOnce();
      break;
  }
  box_.show(title, "#22d3ee", body, button);
  box_.setButtonEnabled(true);
  box_.setButtonShown(buttonShown);
}

// Marks the panel and schedules itself again, so the chain goes on until the token or the screen
// changes, or clearHighlights cancels the timer. The id is zeroed first because the timer that led
// here has already fired.
void TutorialManager::markPrestigePanel(int token) {
  lateHighlight_ = 0;
  if (token != stepToken_ || step != 6) return;
  // The tab's panel is rebuilt as the tab slides in and on every refresh: keep it marked
  // while this screen shows.
  dom_.setClass(kPrestigePanelId, kPrestigeHighlightClass, true);
  lateHighlight_ = timers_.setTimeout(kLateHighlightMs, [this, token] { markPrestigePanel(token); });
}

void TutorialManager::completeIntroOnce() {
  if (host_.unlockAutoCollect) host_.unlockAutoCollect();
  if (host_.markIntroComplete) host_.markIntroComplete();
  if (host_.save) host_.save();
}

// Leaves the screens that wait for an action. On the phone layout moving the bird takes screen 1
// straight to 3; on screen 2 holding "c" does the same, and the first whole popcorn takes 3 to 4.
void TutorialManager::update(double) {
  if (!introRunning() || guided_) return;
  if (step == 1 && mobileIntro_ && host_.isMobileMovementActive && host_.isMobileMovementActive()) {
    showIntroScreen(3);
  } else if (step == 2 && host_.isKeyHeld && host_.isKeyHeld("c")) {
    showIntroScreen(3);
  } else if (step == 3 && host_.popcornHeld && host_.popcornHeld() >= 1) {
    showIntroScreen(4);
  }
}

void TutorialManager::nextStep() {
  if (!introRunning()) return;
  if (step == 3) return;  // the task screen leaves by collecting
  if (step >= kIntroFinalStep) {
    finish();
    return;
  }
  showIntroScreen(step + 1);
}

void TutorialManager::finish() { endIntro(); }

void TutorialManager::dismissIntroTutorial() { endIntro(); }

// Finishing and dismissing both end here, so a dismissed intro is also marked complete and saved.
// The state is reset before the host's callbacks run, so they see no tutorial active.
void TutorialManager::endIntro() {
  if (!isActive || guided_) return;
  clearHighlights();
  setMobileClasses(false);
  box_.remove();
  isActive = false;
  step = 0;
  completeIntroOnce();
}

// --- guided scripts ---

bool TutorialManager::showGuidedTutorial(std::vector<GuidedTutorialStep> steps, std::function<void()> onDone,
                                         GuidedTutorialOptions options) {
  // Steps with a blank title or body are left out before anything is counted: of three steps with
  // one blank body, two are shown and the second gets the last step's label.
  std::vector<GuidedTutorialStep> kept;
  for (GuidedTutorialStep& s : steps)
    if (!blankText(s.title) && !blankText(s.body)) kept.push_back(std::move(s));
  if (kept.empty()) {
    clearHighlights();
    setInteractionLock(false);
    if (onDone) onDone();
    return false;
  }
  // A new script replaces the old box; the old script's onDone never runs.
  if (guided_) {
    endGuided(false);
  } else if (isActive) {
    // An intro in progress gives way here without completeIntroOnce.
    clearHighlights();
    setMobileClasses(false);
    isActive = false;
  }
  step = 0;
  std::vector<std::string> classes;
  for (const CoachVariant& v : kCoachVariants) {
    if (options.variant != v.variant) continue;
    classes.emplace_back(v.boxClass);
    dom_.setClass(Dom::kBody, v.bodyClass, true);
  }
  if (!box_.create(options.layer == "viewport", classes)) {
    // The body class was set before the box was tried, so a failed creation has to take it off
    // again.
    for (const CoachVariant& v : kCoachVariants) dom_.setClass(Dom::kBody, v.bodyClass, false);
    if (onDone) onDone();
    if (options.onClosed) options.onClosed();
    return false;
  }
  guided_ = std::make_unique<Guided>();
  guided_->steps = std::move(kept);
  guided_->onDone = std::move(onDone);
  guided_->options = std::move(options);
  isActive = true;
  showGuidedStep();  // the lock as the first step asks
  return true;
}

// Shows the step at guided_->index. Old timers are stopped and old highlights cleared before
// onShow runs, because onShow may set highlights of its own that a later clearing would wipe out.
void TutorialManager::showGuidedStep() {
  if (!guided_) return;
  const int token = ++stepToken_;
  stopGate();
  guidedStepAdvancing = false;
  box_.clearPlacement();
  clearHighlights();
  // This refers into guided_, so once a callback has ended the script it must not be read again;
  // hence the check right after onShow.
  const GuidedTutorialStep& s = guided_->steps[guided_->index];
  setInteractionLock(s.lockInteraction);
  if (s.onShow) s.onShow();
  if (!guided_ || token != stepToken_) return;  // onShow ended or replaced the script
  // With three steps, index 2 is the last, as 2 + 1 equals the size.
  const bool last = guided_->index + 1 == static_cast<int>(guided_->steps.size());
  const std::string label =
      !s.buttonLabel.empty() ? s.buttonLabel : translateText(last ? "tutorial.gotIt" : "tutorial.next");
  box_.show(s.title, s.color, s.body, label);
  box_.setClass("combat-coach", s.presentation == "combat-coach");
  box_.setButtonEnabled(true);
  box_.setButtonShown(!s.advanceOnProceed);
  guidedOverlayTargetSelector = s.targetSelector;
  if (s.canProceed) {
    // Tested at once so the button is right from the start, without waiting for the first
    // interval. The test runs caller code, so the script is checked again before the timer is set.
    testGate();
    if (guided_ && token == stepToken_)
      gateTimer_ = timers_.setInterval(kGateIntervalMs, [this] { testGate(); });
  }
  if (!guidedOverlayTargetSelector.empty()) {
    if (placementFrame_) timers_.cancelAnimationFrame(placementFrame_);
    // The placement measures the box, so it waits for the next frame, after this step's texts have
    // been set.
    placementFrame_ = timers_.requestAnimationFrame([this](double) {
      placementFrame_ = 0;
      placeBoxAwayFromTarget();
    });
  }
}

// Polls the step's condition. An ordinary step can have its button disabled again if the condition
// stops holding. With advanceOnProceed the first true answer starts the delayed move, which then
// goes ahead whatever later polls say.
void TutorialManager::testGate() {
  if (!guided_) return;
  const GuidedTutorialStep& s = guided_->steps[guided_->index];
  if (!s.canProceed) return;
  const bool open = s.canProceed();
  if (!guided_) return;
  box_.setButtonEnabled(open);
  box_.setButtonShown(open && !s.advanceOnProceed);
  if (!open || !s.advanceOnProceed || guidedStepAdvancing) return;
  // Keeps later polls from starting a second timer, and makes eventAllowed refuse most input until
  // the next step shows.
  guidedStepAdvancing = true;
  const int token = stepToken_;
  advanceTimer_ = timers_.setTimeout(kAutoAdvanceMs, [this, token] {
    advanceTimer_ = 0;
    if (guided_ && token == stepToken_) advanceGuided();
  });
}

void TutorialManager::stopGate() {
  // The id 0 stands for no timer, so calling this twice does no harm.
  if (gateTimer_) timers_.clearTimer(gateTimer_);
  if (advanceTimer_) timers_.clearTimer(advanceTimer_);
  gateTimer_ = advanceTimer_ = 0;
}

void TutorialManager::advanceGuided() {
  if (!guided_ || guided_->ended) return;
  if (guided_->index + 1 < static_cast<int>(guided_->steps.size())) {
    ++guided_->index;
    showGuidedStep();
  } else {
    endGuided(true);
  }
}

// Closes the script and then runs its callbacks: onDone only when asked for, onClosed either way
// and after it.
void TutorialManager::endGuided(bool runDone) {
  if (!guided_ || guided_->ended) return;
  guided_->ended = true;
  // Moved out first, so the callbacks find no script running and may start another, while closing
  // keeps their functions alive during the calls.
  std::unique_ptr<Guided> closing = std::move(guided_);
  removeBoxAndClose(closing);
  if (runDone && closing->onDone) closing->onDone();
  if (closing->options.onClosed) closing->options.onClosed();
}

void TutorialManager::removeBoxAndClose(std::unique_ptr<Guided>&) {
  // Makes the callbacks that captured the closed step's token stale, including a late highlight.
  ++stepToken_;
  stopGate();
  guidedStepAdvancing = false;
  if (placementFrame_) timers_.cancelAnimationFrame(placementFrame_);
  placementFrame_ = 0;
  clearHighlights();
  setInteractionLock(false);
  for (const CoachVariant& v : kCoachVariants) dom_.setClass(Dom::kBody, v.bodyClass, false);
  dom_.setClass(Dom::kBody, "tutorial-fishing-inventory-step", false);
  box_.remove();
  guidedOverlayTargetSelector.clear();
  isActive = false;
}

void TutorialManager::dismissGuidedTutorial() {
  if (guided_) {
    endGuided(false);
    return;
  }
  // Without a script, leftovers are cleaned up only when no intro screen is showing; a running
  // intro is left alone.
  if (step == 0) {
    box_.remove();
    clearHighlights();
    setInteractionLock(false);
    isActive = false;
  }
}

// --- placement and highlights ---

void TutorialManager::placeBoxAwayFromTarget() {
  if (!guided_ || guidedOverlayTargetSelector.empty() || !box_.exists()) return;
  const std::vector<std::string> ids = dom_.queryIds(guidedOverlayTargetSelector);
  const std::optional<DomRect> target = ids.empty() ? std::nullopt : dom_.boundingClientRect(ids.front());
  if (!target) {
    box_.clearPlacement();
    return;
  }
  DomRect area = host_.viewportSize ? host_.viewportSize() : DomRect{0, 0, 1280, 720};
  // A box outside the viewport layer is placed within the game area, when that can be measured,
  // instead of the whole window.
  if (!box_.viewportLayer()) {
    if (auto game = dom_.boundingClientRect(TutorialBox::kGameAreaId)) area = *game;
  }
  // Measured without the old limit, so a box that fits again grows back.
  box_.clearPlacement();
  const double height = dom_.boundingClientRect(TutorialBox::kOverlayId).value_or(DomRect{}).height;
  box_.applyPlacement(placeTutorialBox(area, *target, height));
}

// Marks the controls matching the selector now and once more after a delay, which catches elements
// that were added or rebuilt in between. With followFocus a ring element is also kept around the
// first match.
void TutorialManager::highlightGuidedTutorialControl(std::string_view selector, bool showPointer, bool followFocus) {
  activeGuidedControlSelector = std::string(selector);
  guidedTutorialFocusShowsPointer = showPointer;
  // Reads the stored selector when it runs, not the argument, which may no longer exist by the
  // time of the late call.
  auto mark = [this] {
    for (const std::string& id : dom_.queryIds(activeGuidedControlSelector)) dom_.setClass(id, kHighlightClass, true);
  };
  mark();
  if (lateHighlight_) timers_.clearTimer(lateHighlight_);
  const int token = stepToken_;
  lateHighlight_ = timers_.setTimeout(kLateHighlightMs, [this, token, mark] {
    lateHighlight_ = 0;
    if (token == stepToken_ && !activeGuidedControlSelector.empty()) mark();
  });
  if (!followFocus) return;
  if (!dom_.exists(kFocusRingId)) dom_.createElement(Dom::kBody, "div", kFocusRingId);
  dom_.setAttribute(kFocusRingId, "class",
                    showPointer ? "guided-tutorial-focus" : "guided-tutorial-focus guided-tutorial-focus--ring-only");
  dom_.setAttribute(kFocusRingId, "aria-hidden", "true");
  updateFocusRing();
}

// Asks for the next frame at its end, so the ring follows a control that moves. The loop stops
// once the ring element or the selector is gone.
void TutorialManager::updateFocusRing() {
  ringFrame_ = 0;
  if (!dom_.exists(kFocusRingId) || activeGuidedControlSelector.empty()) return;
  const std::vector<std::string> ids = dom_.queryIds(activeGuidedControlSelector);
  const std::optional<DomRect> control = ids.empty() ? std::nullopt : dom_.boundingClientRect(ids.front());
  // A control that is absent or has no size only hides the ring; the loop goes on, so the ring
  // returns when the control does.
  if (!control || control->width <= 0 || control->height <= 0) {
    dom_.setStyle(kFocusRingId, "display", "none");
  } else {
    const DomRect view = host_.viewportSize ? host_.viewportSize() : DomRect{0, 0, 1280, 720};
    const TutorialFocusRing ring = placeFocusRing(*control, view.width, view.height);
    dom_.setStyle(kFocusRingId, "display", "");
    dom_.setStyle(kFocusRingId, "left", tutorialPixels(ring.rect.left));
    dom_.setStyle(kFocusRingId, "top", tutorialPixels(ring.rect.top));
    dom_.setStyle(kFocusRingId, "width", tutorialPixels(ring.rect.width));
    dom_.setStyle(kFocusRingId, "height", tutorialPixels(ring.rect.height));
    dom_.setAttribute(kFocusRingId, "data-pointer-side",
                      guidedTutorialFocusShowsPointer ? ring.pointerSide : std::string_view("none"));
  }
  ringFrame_ = timers_.requestAnimationFrame([this](double) { updateFocusRing(); });
}

// Finds the marked elements by class and not by selector, so marks set under an earlier selector
// go as well. It also cancels the ring's frame and the late timer, which would otherwise bring
// marks back.
void TutorialManager::clearHighlights() {
  for (const std::string& id : dom_.queryIds(std::string(".") + std::string(kHighlightClass)))
    dom_.setClass(id, kHighlightClass, false);
  if (dom_.exists(kPrestigePanelId)) dom_.setClass(kPrestigePanelId, kPrestigeHighlightClass, false);
  if (dom_.exists(kFocusRingId)) dom_.removeElement(kFocusRingId);
  if (ringFrame_) timers_.cancelAnimationFrame(ringFrame_);
  if (lateHighlight_) timers_.clearTimer(lateHighlight_);
  ringFrame_ = lateHighlight_ = 0;
  activeGuidedControlSelector.clear();
  guidedTutorialFocusShowsPointer = true;
  // The flag limits this to an upgrade the intro itself marked; otherwise the host is not called.
  if (upgradeHighlighted_ && host_.setHighlightedUpgrade) host_.setHighlightedUpgrade("");
  upgradeHighlighted_ = false;
}

// --- the input lock ---

void TutorialManager::setInteractionLock(bool on) {
  // Steps that follow each other with the same setting change nothing, so the listeners are not
  // added twice and held input is dropped only when the lock begins.
  if (on == lockActive_) return;
  lockActive_ = on;
  dom_.setClass(Dom::kBody, kLockClass, on);
  if (!on) {
    for (Dom::ListenerId id : lockListeners_) dom_.removeEventListener(id);
    lockListeners_.clear();
    return;
  }
  if (host_.clearImmediateInputForTutorial) host_.clearImmediateInputForTutorial();
  for (const char* type : kTutorialLockEvents) {
    lockListeners_.push_back(dom_.addEventListener(
        type,
        [this](DomEvent& e) {
          // Events that pass eventAllowed go on untouched; the rest lose both their default action
          // and their further handlers.
          if (!lockActive_ || eventAllowed(e)) return;
          e.preventDefault();
          e.stopPropagation();
        },
        true));
  }
}

// The order of the tests matters: the tutorial box, the save panel and the aquarium header work
// even while a step is advancing, when everything else is refused. After that, a pressed key
// passes only if it is Tab and the marked control is the companions button, so "a" is blocked
// there.
bool TutorialManager::eventAllowed(const DomEvent& event) const {
  Dom& dom = dom_;
  if (dom.eventTargetClosest(".tutorial-overlay") || dom.eventTargetClosest("#qwib-save-safety-panel") ||
      dom.eventTargetClosest(".aquarium-menu-header"))
    return true;
  if (guidedStepAdvancing) return false;
  if (isTutorialKeyEvent(event.type)) {
    if (event.type == "keyup") return true;  // a key held when the lock began is released normally
    return event.key == "Tab" && activeGuidedControlSelector == "#companions-menu-btn";
  }
  // Tested besides the class, so a control added after the marking works before it has been
  // marked.
  if (!activeGuidedControlSelector.empty() && dom.eventTargetClosest(activeGuidedControlSelector)) return true;
  return dom.eventTargetClosest(std::string(".") + std::string(kHighlightClass));
}

}  // namespace qwib
