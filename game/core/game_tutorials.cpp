// The game's side of the tutorials: the manager's host, its step, the intro's start
// for a new game and the load-time repair of the tutorial flags.
#include <memory>

#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/web_storage.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/economy/prestige/prestige_manager.h"
#include "game/economy/upgrades/shop_tree_panel.h"
#include "game/i18n/localization.h"
#include "game/persistence/persistence_controller.h"
#include "game/state/state_load.h"
#include "game/tutorial/paused_run_tutorial.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/tutorial/tutorial_scripts.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/expedition_run.h"
#include "game/parrot/sacrifice_milestones.h"
#include "game/ui/hud/companions_menu.h"
#include "game/ui/parrot_menu/parrot_menu.h"
#include "game/story/dialogue_manager.h"
#include "game/world/map_registry.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/shop_panel_frame.h"

namespace qwib {

namespace {

// Names the intro flag in the persistence slot and in plain local storage alike. introSlotFlagSet
// and setIntroSlotFlag must agree on it, or a finished intro would read as not done.
constexpr std::string_view kIntroSlotFlag = "qwib_seen_tutorial";
// Compared with >= against the save's playTime, so exactly 600 already counts as past the intro.
// It matters only to saves in which the intro flag is unset.
constexpr double kIntroPlayTimeDone = 600;
constexpr double kSacrificeTutorialDelaySeconds = 0.5;

// Reads as 0 when there is no manager, no sacrifice object, no such key or a NaN amount, so the
// caller can test the result with a plain > 0.
double sacrificedSkillPoints(const ExpeditionManager* expedition) {
  if (!expedition) return 0;
  const Json& sacrifice = expedition->record().sacrifice;
  if (!sacrifice.is_object()) return 0;
  const Decimal points = readAmount(sacrifice.value("skillPointsSacrificed", Json(0)));
  return points.isNaN() ? 0 : points.toNumber();
}

// Strict on type: a missing key, a number 1 or the string "true" all read as false.
bool aquariumTutorialBool(const Json& record, const char* key) {
  if (!record.is_object()) return false;
  auto it = record.find(key);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

// Infers from leftover progress that the player has already dealt with the sparrow. Level, highest
// level and count are tested against 1 rather than 0, and an unset highest level reads as 1, so a
// save holding just those starting values shows no progress.
bool sparrowShowsProgress(const GameState& s) {
  const SparrowState& sp = s.sparrow;
  if (sp.level > 1 || sp.xp > 0 || sp.maxLevelReached.value_or(1) > 1) return true;
  if (s.sparrowCount > 1 || s.sparrowPrestigeCount > 0 || s.sparrowResonanceXP.value_or(0) > 0) return true;
  if (s.sparrowTotalEnergyDrained > 0 || s.isFeedingSparrow || s.isDrainingSparrow.value_or(false)) return true;
  // Any owned upgrade with "sparrow" somewhere in its id counts; d_seed_feeder is listed by name
  // because its id lacks that word. An entry at level 0 proves nothing.
  for (const auto& [id, level] : s.sunflowerUpgrades.entries())
    if (level > 0 && (id == "d_seed_feeder" || id.find("sparrow") != std::string::npos)) return true;
  return false;
}

}  // namespace

// Defined where TutorialManager is a complete type, so that delete runs its destructor.
void Game::TutorialManagerDeleter::operator()(TutorialManager* manager) const { delete manager; }

// Builds the manager on first use and returns the same one afterwards. Code that must not create
// it as a side effect tests tutorial_ instead, as isTutorialActive does. The host's lambdas
// capture this and read the game at each call, so the manager must not outlive the game.
TutorialManager& Game::getTutorialManager() {
  if (tutorial_) return *tutorial_;
  TutorialHost host;
  host.viewportSize = [this] {
    // A body with no box or zero width falls back to 1280 by 720, so the manager is not handed a
    // zero-width viewport.
    if (auto body = browser_.dom->boundingClientRect(Dom::kBody); body && body->width > 0) return *body;
    return DomRect{0, 0, 1280, 720};
  };
  host.popcornHeld = [this] { return readAmount(state_.resources.popcorn).toNumber(); };
  host.isKeyHeld = [this](std::string_view key) { return input_.isKeyDown(key); };
  host.usesMobileLayout = [this] { return usesMobileLayout(); };
  host.isMobileMovementActive = [this] { return pageInput_.joystick().isMobileMovementActive(); };
  host.openShopTab = [this](std::string_view tab) {
    if (!hud_) return;
    // An empty tab name stands for a minimised shop. It has to be unfolded before the switch to
    // the requested tab.
    if (hud_->shop().openShopTab().empty()) hud_->shop().toggleShopMinimized();
    hud_->shop().switchShopTab(tab);
  };
  host.setShopMinimized = [this](bool minimized) {
    // The shop offers just a toggle, so it is flipped when its present state differs from the
    // wanted one. Asking to minimise an already minimised shop compares true with true and does
    // nothing.
    if (hud_ && hud_->shop().openShopTab().empty() != minimized) hud_->shop().toggleShopMinimized();
  };
  host.setHighlightedUpgrade = [this](std::string_view id) {
    // Repeating the current id returns before the tree update. A new id is stored first, so the
    // update already sees it.
    if (tutorialHighlightedUpgradeId_ == id) return;
    tutorialHighlightedUpgradeId_ = std::string(id);
    updateUpgradeTree(true);
  };
  host.unlockAutoCollect = [this] {
    // Sets the flag in the state alone, while markIntroComplete also writes the slot flag. A save
    // made between the two still loads as done, because the load hook accepts either one and then
    // writes the slot flag itself.
    state_.hasCompletedIntroTutorial = true;
    updateAutoCollectBtn();
  };
  host.markIntroComplete = [this] {
    state_.hasCompletedIntroTutorial = true;
    setIntroSlotFlag(true);
  };
  // A tutorial's flags are written at once.
  host.save = [this] { save(true); };
  host.clearImmediateInputForTutorial = [this] {
    input_.clearImmediateState(state_.player.x, state_.player.y);
    // Clearing the input does not touch the velocity, so it is zeroed here too; otherwise the
    // player would keep the speed it had when the tutorial took over.
    motion.velocityX = motion.velocityY = 0;
  };
  host.prestigeRateLine = [this] {
    return formatText("tutorial.prestigeRate", {{"amount", formatNum(prestige_->getPotentialPrestigePoints().final)}})
        .text;
  };
  tutorial_.reset(new TutorialManager(*browser_.dom, *browser_.timers, browser_.media, browser_.windows, std::move(host)));
  return *tutorial_;
}

bool Game::isTutorialActive() const { return tutorial_ && tutorial_->isTutorialActive(); }

// Restarts the intro unconditionally, even after it was completed. Both copies of the flag are
// cleared, since a slot flag left behind would make the next load mark the intro as done again.
void Game::startTutorial() {
  if (browser_.dom->exists(kStartScreenId)) browser_.dom->removeElement(kStartScreenId);
  state_.hasCompletedIntroTutorial = false;
  setIntroSlotFlag(false);
  updateAutoCollectBtn();
  getTutorialManager().start();
}

void Game::dismissTutorial() {
  if (!tutorial_) return;
  // The intro and the guided boxes have separate ways to close, so the running kind decides which
  // is called.
  if (tutorial_->introRunning()) {
    tutorial_->dismissIntroTutorial();
  } else {
    tutorial_->dismissGuidedTutorial();
  }
}

void Game::startIntroForNewGame() {
  // An unset flag counts as not completed.
  if (state_.hasCompletedIntroTutorial.value_or(false) || isStartScreenOpen() || isTutorialActive()) return;
  startTutorial();
}

bool Game::introSlotFlagSet() {
  if (options_.persistenceController) return options_.persistenceController->hasSlotFlag(kIntroSlotFlag);
  // Without a persistence controller just the exact text "true" counts as set; an absent item or
  // other text does not.
  return getLocalItem(kIntroSlotFlag) == std::optional<std::string>("true");
}

// Writes to one store per call: the controller's slot if there is one, otherwise local storage.
// This mirrors the choice in introSlotFlagSet.
void Game::setIntroSlotFlag(bool on) {
  PersistenceController* slots = options_.persistenceController;
  if (on && slots) {
    slots->setSlotFlag(kIntroSlotFlag);
  } else if (slots) {
    slots->removeSlotFlag(kIntroSlotFlag);
  } else if (on) {
    setLocalItem(kIntroSlotFlag, "true");
  } else {
    removeLocalItem(kIntroSlotFlag);
  }
}

void Game::registerTutorialSteps() {
  tutorialStep_ = std::make_unique<FunctionStep>([this](double dt) {
    if (tutorial_) tutorial_->update(dt);
    return true;
  });
  // The step is handed over by reference while the game keeps ownership, so tutorialStep_ has to
  // stay alive as long as steps_ may run it. The same holds for mapTutorialsStep_.
  steps_->add(UpdateStepId::Tutorial, *tutorialStep_);
  mapTutorialsStep_ = std::make_unique<FunctionStep>([this](double dt) {
    // Counts the time since arrival in the sacrifice room and falls back to 0 during a transition
    // or on any other map. It runs before the blocked check, so time passes even behind a
    // dialogue. With dt at 0.25, the second step reaches 0.5 and the starter may run.
    sacrificeRoomArrivalSeconds_ =
        currentMap == map_id::kSacrificeRoom && !isTransitioning ? sacrificeRoomArrivalSeconds_ + dt : 0;
    // The carpentry box leaves interaction unlocked, so the player can walk out of the workshop
    // with it open. This must come before the blocked check, which returns early while a box is
    // active.
    if (carpentryBoxShown_ && currentMap != map_id::kNestWorkshop && tutorial_) tutorial_->dismissGuidedTutorial();
    if (tutorialStartersBlocked()) return true;
    if (currentMap == map_id::kMeadow) {
      tryStartDesertMeadowTutorial();
    } else if (currentMap == map_id::kFishMarket) {
      tryStartFishMarketTutorial();
    } else if (currentMap == map_id::kSacrificeRoom) {
      if (sacrificeRoomArrivalSeconds_ >= kSacrificeTutorialDelaySeconds) tryStartSacrificeRoomTutorial();
    } else if (ExpeditionManager::getFloorForRunMap(currentMap) == 1) {
      tryShowExpeditionFloor1Tutorial(currentMap);
    }
    return true;
  });
  steps_->add(UpdateStepId::MapTutorials, *mapTutorialsStep_);
}

// Shared gate of the automatic starters. The dialogue is checked twice, by its manager and by its
// overlay element, so an overlay still in the page blocks a start even when the manager reports
// nothing active.
bool Game::tutorialStartersBlocked() {
  return isTransitioning || isStartScreenOpen() || isTutorialActive() || isEvoCinematicActive() ||
         (dialogue_ && dialogue_->active()) || browser_.dom->exists(DialogueManager::OVERLAY_ID);
}

bool Game::tryShowExpeditionFloor1Tutorial(int map) {
  if (state_.hasSeenExpeditionFloor1Tutorial || ExpeditionManager::getFloorForRunMap(map) != 1) return false;
  return tryStartExpeditionTutorial(false);
}

// force skips the seen flag but not the gate. canStart accepts any floor above 0, so a forced call
// is not tied to floor 1, while the automatic path through tryShowExpeditionFloor1Tutorial is.
bool Game::tryStartExpeditionTutorial(bool force) {
  if (!force && state_.hasSeenExpeditionFloor1Tutorial) return false;
  if (tutorialStartersBlocked()) return false;
  PausedRunHost host;
  host.canStart = [this] {
    return expedition_ && expedition_->isInRun() && ExpeditionManager::getFloorForRunMap(currentMap) > 0 &&
           !isTransitioning && !isTutorialActive();
  };
  host.isRunPaused = [this] {
    const ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr;
    return run && run->isPaused;
  };
  host.setRunPaused = [this](bool paused) {
    // With no active run there is nothing to pause and the call does nothing; isRunPaused then
    // answers false.
    if (ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr) run->isPaused = paused;
  };
  host.closeMenus = [this] {
    if (parrotMenu_ && parrotMenu_->isOpen()) parrotMenu_->close();
    if (companionsMenu_) companionsMenu_->closePanel();
  };
  host.save = [this] { save(true); };
  // The runner supplies onClosed, which is passed on to the guided tutorial so that the runner
  // learns when the box closes. The seen flag is set from the tutorial's own callback, not before
  // the start as for the fish market.
  return runPausedExpeditionTutorial(host, [this](std::function<void()> onClosed) {
    GuidedTutorialOptions options;
    options.layer = "viewport";
    options.onClosed = std::move(onClosed);
    return getTutorialManager().showGuidedTutorial(
        expeditionFloorOneSteps(), [this] { state_.hasSeenExpeditionFloor1Tutorial = true; }, std::move(options));
  });
}

bool Game::tryStartFishMarketTutorial() {
  if (state_.hasSeenFishMarketTutorial || currentMap != map_id::kFishMarket || !isFishMarketUnlocked()) return false;
  // Tested before the flag is set, so a blocked attempt does not use up the one showing.
  if (tutorialStartersBlocked()) return false;
  // Seen once it starts: closing it on the first box still counts.
  state_.hasSeenFishMarketTutorial = true;
  save(true);
  return getTutorialManager().showGuidedTutorial(fishMarketTutorialSteps(), [this] { save(); });
}

bool Game::tryStartDesertMeadowTutorial() {
  // The stage is the guard here instead of a seen flag. It moves on to "travel_to_desert" in the
  // callback below, so until that has run a later step can offer the dialogue again.
  if (currentMap != map_id::kMeadow || state_.desertMapTutorialStage != "pending_meadow_dialogue") return false;
  if (tutorialStartersBlocked()) return false;
  return getTutorialManager().showGuidedTutorial(desertMeadowDialogueSteps(), [this] {
    state_.desertMapTutorialStage = "travel_to_desert";
    showFloatText(translateText("misc.desertTutorialUseTopArrow"), state_.player.x, state_.player.y - 70, "#ffd36e");
    updateMapArrows();
    save(true);
  });
}

void Game::fillTutorialLoadHooks(LoadHooks& hooks) {
  // Settles the flag to a definite true or false and returns whether it changed; unset becoming
  // false counts as a change. Progress is consulted for an unset flag alone, so an explicit false
  // stays false unless the slot flag is set. For example, an unset flag with one upgrade at level
  // 1 gives true, writes the slot flag and returns true.
  hooks.normalizeIntroTutorialFlag = [this](GameState& s) {
    const std::optional<bool> before = s.hasCompletedIntroTutorial;
    const bool slot = introSlotFlagSet();
    bool done = slot || before == true;
    if (!done && !before.has_value()) {
      bool bought = s.evolutionCount > 0;
      for (const auto& [id, level] : s.upgrades.entries()) bought = bought || level > 0;
      done = bought || compareAmounts(readAmount(s.totalPopcornCollected), 0) > 0 || s.playTime >= kIntroPlayTimeDone;
    }
    s.hasCompletedIntroTutorial = done;
    if (done && !slot) setIntroSlotFlag(true);
    return before != std::optional<bool>(done);
  };
  hooks.normalizeTutorialFlags = [](GameState& s) {
    // Sparrow progress raises both unlock flags. Without it they keep their loaded values and are
    // not cleared.
    if (sparrowShowsProgress(s)) {
      s.hasSeenSparrowFishingUnlockTutorial = true;
      s.hasSeenFishingUnlockTutorial = true;
    }
    // A save without this key takes over the answer of the aquarium tutorial flag; a stored false
    // is left alone.
    if (isStateKeyMissing(s, "hasSeenAquariumUnlockTutorial"))
      s.hasSeenAquariumUnlockTutorial = s.hasSeenAquariumTutorial;
    const Json& given = s.aquariumTutorial;
    // Rebuilt from scratch, so the result has exactly these four keys, each a real boolean, and
    // other keys are dropped. given refers to the field itself, so the new record replaces it
    // after the last read.
    Json record = Json::object();
    for (const char* key : {"studyFishGranted", "studyCompleted", "shinyFishGranted", "shinyCompleted"})
      record[key] = aquariumTutorialBool(given, key);
    s.aquariumTutorial = std::move(record);
  };
}

bool Game::tryStartSacrificeRoomTutorial() {
  if (state_.hasSeenSacrificeRoomTutorial.value_or(false) || currentMap != map_id::kSacrificeRoom) return false;
  if (tutorialStartersBlocked()) return false;
  // Marked and saved before the check for earlier sacrifices, so a player who has already
  // sacrificed skill points is not tested again on later steps.
  state_.hasSeenSacrificeRoomTutorial = true;
  save(true);
  if (sacrificedSkillPoints(expedition_.get()) > 0) return false;  // the altar is known already
  return getTutorialManager().showGuidedTutorial(
      sacrificeRoomSteps(formatNum(commonSacrificeMilestoneThreshold(1))), [this] { save(true); });
}

bool Game::showCarpentryTutorialBox(const std::string& title, const std::string& body) {
  // Another box is up: the workshop's waits for the bench's next first stroke.
  if (state_.hasSeenCarpentryTutorial.value_or(false) || isTutorialActive()) return false;
  state_.hasSeenCarpentryTutorial = true;
  save(true);
  GuidedTutorialStep step;
  step.title = title;
  step.body = body;
  step.lockInteraction = false;
  step.presentation = "combat-coach";
  GuidedTutorialOptions options;
  options.onClosed = [this] { carpentryBoxShown_ = false; };
  // Records whether the box really opened. The map step reads this to close it outside the
  // workshop, and onClosed resets it. The completion callback is empty because the seen flag is
  // already saved.
  carpentryBoxShown_ = getTutorialManager().showGuidedTutorial({step}, {}, std::move(options));
  return carpentryBoxShown_;
}

}  // namespace qwib
