// The companions the game composes: the sparrow flock and its window, the
// companions drop-down and the keys that open their windows.
#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/companions/dave_window.h"
#include "game/companions/sparrow_flock.h"
#include "game/companions/sparrow_window.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_economy_host.h"
#include "game/core/update_step_table.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/nest/nest_manager.h"
#include "game/nest/nest_state.h"
#include "game/ui/hud/companions_menu.h"
#include "game/ui/hud/hud.h"
#include "game/ui/windows/window_layer.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// Builds the sparrow flock, its window and the companions drop-down, and wires them to the game
// through callbacks that read live state when called. createCompanions makes the flock first, then
// the window that refers to it, then the update steps, the menu options and the keys. The flock
// and the window get their records from the same bundle, so they work on one set of saved values.
// Dave's window is not created here, so his entries check for it when they are used.
SparrowRecords sparrowRecordsOf(GameState& s) {
  // The values are matched by position with the fields of SparrowRecords. Swapping two of the same
  // type would still compile but mix up the saved values.
  return {s.sparrow,
          s.sparrowCount,
          s.sparrowPrestigeCount,
          s.sparrowResonanceXP,
          s.sparrowTotalEnergyDrained,
          s.isDrainingSparrow,
          s.isFeedingSparrow,
          s.sparrowAutoMitosisEnabled,
          s.sparrowAutoReqwibEnabled,
          s.sparrowSeedFeedRatePercent};
}

}  // namespace

// Looks up one upgrade id per flag and keeps nothing between calls; the flock's nodes callback
// below adds the caching.
SparrowNodes Game::sparrowNodes() const {
  const auto owns = [this](std::string_view id) { return hasSunflowerUpgrade(id); };
  SparrowNodes n;
  n.xp2 = owns("d_sparrow_xp_2");
  n.snacks = owns("d_sparrow_snacks");
  n.wisdom = owns("d_sparrow_wisdom");
  n.hiveMind = owns("d_hive_mind");
  n.seedFeeder = owns("d_seed_feeder");
  n.drainPower = owns("d_sparrow_drain_power");
  n.mitosis = owns("d_sparrow_mitosis");
  n.legacy = owns("d_sparrow_legacy");
  n.lineage = owns("d_sparrow_lineage");
  return n;
}

// The nest's migration permission, read from the saved tier until the nest manager answers it.
bool Game::sparrowNestAllowed() const {
  const NestManager* nest = nestManager();
  // With only the saved record to go by, tier 0 refuses and tier 1 or higher allows.
  return nest ? nest->canMigrate() : nestTierOf(state_.nest) >= 1;
}

// Needs the step table, the HUD and the browser's DOM and timers, which are dereferenced here. The
// popcorn, economy and window layer objects are reached only inside callbacks, so they must exist
// by the time those run.
void Game::createCompanions() {
  SparrowFlockHost f;
  f.records = [this] { return sparrowRecordsOf(state_); };
  f.evolutionCount = [this] { return state_.evolutionCount; };
  // Read per step and per kernel eaten: looked up again only when the sunflower nodes changed.
  f.nodes = [this, revision = uint64_t{0}, known = false, cached = SparrowNodes{}]() mutable {
    const uint64_t now = state_.sunflowerUpgrades.revision();
    if (!known || revision != now) {
      cached = sparrowNodes();
      revision = now;
      known = true;
    }
    return cached;
  };
  f.flockMemory = [this] { return getFlockMemoryXpMultiplier("sparrow"); };
  f.nestAllowed = [this] { return sparrowNestAllowed(); };
  // A map transition counts as being away from the meadow, even while currentMap still names it.
  f.onMeadow = [this] { return currentMap == map_id::kMeadow && !isTransitioning; };
  f.playerX = [this] { return state_.player.x; };
  f.playerY = [this] { return state_.player.y; };
  // The return type is spelled out so that the kernels come back by reference; without it the
  // lambda would copy the whole vector on each call.
  f.meadowKernels = [this]() -> const std::vector<Popcorn>& { return popcorn_->system().getPopcorns(kMeadowMap); };
  f.findKernel = [this](int id) { return popcorn_->system().findPopcorn(id, kMeadowMap); };
  // Always empty: the game offers the flock no kernel as the player's target.
  f.playerTarget = [] { return std::optional<int>(); };
  f.collectKernel = [this](int id) { popcorn_->collectPopcorn(id, "sparrow", kMeadowMap, true); };
  f.seeds = [this] { return economyHost_->currency("sunflowerSeeds").toNumber(); };
  f.spendSeeds = [this](double amount) {
    // Subtracts from the Decimal balance read afresh, not from the double that the seeds callback
    // gives, so a large balance is not rounded through a double.
    economyHost_->setCurrency("sunflowerSeeds", economyHost_->currency("sunflowerSeeds") - Decimal(amount));
  };
  f.seedIncomePerSecond = [this] { return rates_.rate("seeds").toNumber(); };
  f.random = [this] { return random_.next(); };
  f.reportGain = [this](std::string_view key, double amount) { reportCurrencyGain(key, amount); };
  f.requestSave = [this] { requestSave(); };
  // The window is created further down, so the flock must not call this before createCompanions
  // has got that far.
  f.refreshWindow = [this] { sparrowWindow_->refreshSparrowMenu(); };
  sparrow_ = std::make_unique<SparrowFlock>(std::move(f));

  SparrowWindowHost w;
  w.records = [this] { return sparrowRecordsOf(state_); };
  w.nodes = [this] { return sparrowNodes(); };
  w.evolutionCount = [this] { return state_.evolutionCount; };
  w.nestAllowed = [this] { return sparrowNestAllowed(); };
  w.xpPerSecond = [this] { return rates_.rate("sparrowXP").toNumber(); };
  w.clickSound = [this] {
    if (soundManager_) soundManager_->playClick();
  };
  w.evolutionSound = [this] {
    if (soundManager_) soundManager_->playEvolution(true);
  };
  // The window saves at once through save(), while the flock's own callback only requests a save.
  w.save = [this] { save(); };
  w.opacity = [this](std::string_view id) { return windowLayer_->getWindowUiOpacity(id); };
  w.setOpacity = [this](std::string_view id, double opacity) { windowLayer_->setWindowUiOpacity(id, opacity); };
  // Raises the shared counter itself, so each call gives a higher layer than the call before and
  // the window asking for it goes above earlier ones.
  w.nextZIndex = [this] { return ++nextManagedWindowZIndex(); };
  // The window keeps working with this flock, so sparrow_ must stay alive and must not be replaced
  // while the window exists.
  sparrowWindow_ = std::make_unique<SparrowWindow>(browser_, *sparrow_, std::move(w));

  // Every companion's step shares the Companions place and every companion window's refresh the
  // CompanionMenus place; each companion's step is its own profiler section.
  ownSteps_.push_back(std::make_unique<FunctionStep>([this](double dt) {
    profiler_.beginSection("Sparrow");
    sparrow_->updateSparrow(dt);
    profiler_.endSection("Sparrow");
    return true;
  }));
  steps_->add(UpdateStepId::Companions, *ownSteps_.back(), StepThrottle::bridge("sparrow"));
  steps_->add(UpdateStepId::CompanionMenus, *sparrowWindow_);

  companionsMenu_ = std::make_unique<CompanionsMenu>(
      *browser_.dom, *browser_.timers, [this] { return usesMobileLayout(); },
      [this] {
        if (soundManager_) soundManager_->playClick();
      });
  // The "1" here and the "4" below match the shortcuts registered further down; a changed key has
  // to be changed in both places.
  companionsMenu_->addOption(
      {"sparrow", "sparrow.title", "1", [this] { return sparrow_->isUnlocked(); }, [this] { sparrowWindow_->open(); }});
  companionsMenu_->addOption({"dave", "dave.title", "4", [this] { return isDaveMenuAvailable(); },
                              [this] {
                                // Choosing the option only opens: a window already open stays
                                // open, unlike key 4, which toggles it.
                                if (daveWindow_ && !daveWindow_->isOpen()) daveWindow_->open();
                              }});
  hud_->floatingButtons().connect(CompanionsMenu::kButtonId, companionsMenu_->rule());

  pageInput_.addShortcut({"tab", [this] { return !isStartScreenOpen(); },
                          [this] {
                            if (soundManager_) soundManager_->playClick();
                            companionsMenu_->toggle();
                          }});
  pageInput_.addShortcut({"1", [this] { return sparrow_->isUnlocked(); },
                          [this] {
                            // The drop-down is closed first, so that it does not stay open beside
                            // the window the key toggles.
                            companionsMenu_->closePanel();
                            sparrowWindow_->toggleSparrowMenu();
                          }});
  pageInput_.addEscapeCloser(EscapeOrder::SparrowMenu, [this] {
    // False reports that there was nothing to close, so this press was not used up here.
    if (!sparrowWindow_->isOpen()) return false;
    sparrowWindow_->close();
    return true;
  });
  pageInput_.addShortcut({"4", [this] { return isDaveMenuAvailable(); },
                          [this] {
                            companionsMenu_->closePanel();
                            toggleDaveMenu();
                          }});
  pageInput_.addEscapeCloser(EscapeOrder::DoveMenu, [this] {
    if (!daveWindow_ || !daveWindow_->isOpen()) return false;
    daveWindow_->close();
    return true;
  });
}

// Applies the reset to the live state through the records bundle; nothing is copied back
// afterwards. The nodes are passed along because the reset rules take the owned upgrades into
// account. The window is refreshed only if it has been created.
void Game::resetSparrowForEvolution() {
  SparrowRecords r = sparrowRecordsOf(state_);
  qwib::resetSparrowForEvolution(r, sparrowNodes());
  if (sparrowWindow_) sparrowWindow_->refreshSparrowMenu();
}

}  // namespace qwib
