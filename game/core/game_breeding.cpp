// Fish breeding in the game: the manager over the nest's `fishBreeding` record, its host over
// the fish inventory, moneta, nest twigs and the aquarium, the nest shop's breeding wrappers,
// the fishing catch hook, the hybrid multiplier, and the LAKE panel with its clicks and floats.
#include <memory>

#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/fishing/aquarium_manager.h"
#include "game/input/page_input_listeners.h"
#include "game/fishing/fish_inventory.h"
#include "game/nest/fish_breeding_manager.h"
#include "game/nest/nest_manager.h"
#include "game/ui/nest_breeding/fish_breeding_panel.h"

namespace qwib {

namespace {

constexpr double kBreedingPanelRefreshSeconds = 1;

}  // namespace

// Only this file names it.
class GameFishBreedingHost final : public FishBreedingHost {
 public:
  // Reloading here means the manager, built right after the host, finds the saved record already
  // in place.
  explicit GameFishBreedingHost(Game& game) : game_(game) { reload(); }

  // The record as the nest holds it now (after a load or an import).
  void reload() {
    NestManager* nest = game_.nestManager();
    // Prefers the nest manager's record and falls back on the saved state while there is no
    // manager. writeBack chooses in the same way, so reading and writing meet in the same place.
    record_ = fishBreedingStateFromJson(nest ? nest->fishBreedingRecord() : game_.state().nest.fishBreeding);
    // Stores the record in the form toJson gives it, so what was read and what is held agree from
    // the start.
    writeBack();
  }

  // The working copy. Changes made through this reference reach the nest's JSON only when
  // notifyChanged is called.
  FishBreedingState& fishBreedingState() override { return record_; }
  // Reads the saved inventory entry by entry and skips malformed ones. Entries with the same fish
  // id are passed on separately, not added up.
  std::vector<FishBreedingInventoryEntry> fishInventoryEntries() override {
    std::vector<FishBreedingInventoryEntry> entries;
    const Json& list = game_.state().fishInventory;
    if (!list.is_array()) return entries;
    for (const Json& entry : list) {
      if (!entry.is_object()) continue;
      auto id = entry.find("fishId");
      if (id == entry.end() || !id->is_string()) continue;
      entries.push_back({id->get<std::string>(), FishInventory::entryCount(entry)});
    }
    return entries;
  }
  // The HUD and the fishing interface are redrawn only after the fish were really taken; a refusal
  // changes nothing.
  bool takeFish(std::string_view fishId, double count) override {
    if (!game_.fishInventory().takeFishEntry(fishId, count)) return false;
    game_.updateCurrencyHUD();
    game_.refreshFishingUI();
    return true;
  }
  double monetaBalance() override { return readAmount(game_.state().resources.monetariaMoneta).toNumber(); }
  bool spendMoneta(double amount) override {
    Json& moneta = game_.state().resources.monetariaMoneta;
    // Compared as stored amounts and not through the double of monetaBalance. Spending the exact
    // balance is allowed: 100 from 100 leaves 0, while 101 is refused with the balance untouched.
    if (compareAmounts(moneta, amount) < 0) return false;
    moneta = subtractAmounts(moneta, amount);
    return true;
  }
  double nestTwigs() override {
    const NestManager* nest = game_.nestManager();
    return nest ? nest->getNestTwigs() : 0;
  }
  bool spendNestTwigs(double amount) override {
    NestManager* nest = game_.nestManager();
    // The check comes before the spending, so a refusal leaves the twigs as they were. Without a
    // nest manager there are no twigs to spend.
    if (!nest || !hasNestResource(nest->resourcesRecord(), "twigs", amount)) return false;
    spendNestResource(nest->resourcesRecord(), "twigs", amount);
    return true;
  }
  double evolutionCount() override { return game_.state().evolutionCount; }
  double aquariumResonance() override { return game_.aquariumManager().getResonancePoints(); }
  bool hasHatcheryNursery() override {
    return game_.state().nest.riverside.upgrades.nursery > 0;
  }
  // Wall-clock time, unlike the timers' now() that the catch floats use; values from the two
  // clocks must not be compared. Without timers it is 0.
  double nowMs() override { return game_.browser().timers ? game_.browser().timers->wallClockMs() : 0; }
  double random() override { return game_.random().next(); }
  void playTwigClick() override {
    if (SoundManager* sound = game_.soundManager()) sound->playTwigClick();
  }
  // The nest's construction effects are the nest manager's; nothing to queue until it lands.
  void queueConstructionEffect(std::string_view) override {}
  void notifyChanged() override {
    // The record must be written back before the save is asked for, or the save could still hold
    // the previous record.
    writeBack();
    game_.requestSave();
  }

 private:
  void writeBack() {
    if (NestManager* nest = game_.nestManager()) {
      nest->fishBreedingRecord() = toJson(record_);
      nest->notifyChange();
    } else {
      game_.state().nest.fishBreeding = toJson(record_);
    }
  }

  Game& game_;
  FishBreedingState record_;
};

// Keeps the breeding rules together with the panel's state. The manager is built over the host, so
// host must stay declared first. The DOM pointer is kept so the destructor can take the listeners
// off again.
struct Game::GameBreeding {
  explicit GameBreeding(Game& game) : host(game), manager(host), dom(game.browser().dom) {}
  ~GameBreeding() {
    if (!dom) return;
    // The listeners' closures call back into the game, so they must not outlive this object. An id
    // of 0 means the listener was never added, as happens when createFishBreeding has not run.
    for (Dom::ListenerId id : {clickListener, inputListener, changeListener, keyListener})
      if (id) dom->removeEventListener(id);
  }
  GameFishBreedingHost host;
  FishBreedingManager manager;
  FishBreedingPanelState panel;
  FishBreedingFloatLanes floats;
  // The HTML last written to the panel. refreshNestBreedingPanel compares against it to leave an
  // unchanged panel alone.
  std::string panelSignature;
  std::unique_ptr<FunctionStep> refreshStep;
  Dom::ListenerId clickListener = 0;
  Dom::ListenerId inputListener = 0;
  Dom::ListenerId changeListener = 0;
  Dom::ListenerId keyListener = 0;
  Dom* dom = nullptr;
};

void Game::GameBreedingDeleter::operator()(GameBreeding* breeding) const { delete breeding; }

// Makes the breeding state on first use, so a catch or a multiplier query works before
// createFishBreeding. Code that must not create it tests breeding_ instead.
Game::GameBreeding& Game::fishBreeding() {
  if (!breeding_) breeding_.reset(new GameBreeding(*this));
  return *breeding_;
}

FishBreedingManager& Game::fishBreedingManager() { return fishBreeding().manager; }

void Game::createFishBreeding() {
  GameBreeding& b = fishBreeding();
  // The countdown, once a second while an egg is forming and the panel is on the page.
  b.refreshStep = std::make_unique<FunctionStep>([this, timer = 0.0](double dt) mutable {
    timer += dt;
    if (timer < kBreedingPanelRefreshSeconds) return true;
    // Starts again from zero and drops the remainder: two steps of 0.6 s trigger a refresh at 1.2
    // s, and the next one is a full second away.
    timer = 0;
    GameBreeding& g = fishBreeding();
    if (g.host.fishBreedingState().incubation) refreshNestBreedingPanel();
    return true;
  });
  steps_->add(UpdateStepId::ShopUi, *b.refreshStep);
  if (Dom* dom = browser_.dom) {
    b.clickListener = dom->addEventListener("click", [this](DomEvent& e) { handleNestBreedingPanelClick(e); });
    // The picker's search and filters; the search field keeps its focus through the redraw.
    auto onInput = [this](DomEvent& e) {
      Dom* d = browser_.dom;
      GameBreeding& g = fishBreeding();
      // A pickerSlot of 0 means the picker is closed, so input elsewhere on the page is ignored
      // then.
      if (!d || g.panel.pickerSlot == 0 || e.targetId.empty()) return;
      const std::optional<std::string> value = d->inputValue(e.targetId);
      // False means the field is not one of the picker's or gave nothing to apply, so there is no
      // redraw and the focus is left alone.
      if (!value || !applyFishBreedingPickerInput(g.panel, e.targetId, *value)) return;
      // The id is kept across the redraw because the redraw can replace the field's element; focus
      // is then given to the new element of the same id.
      const std::string target = e.targetId;
      refreshNestBreedingPanel();
      d->focus(target);
    };
    b.inputListener = dom->addEventListener("input", onInput);
    // One handler serves both events, so a field that reports through either of them is covered.
    b.changeListener = dom->addEventListener("change", onInput);
    // Tab stays inside the open picker.
    b.keyListener = dom->addEventListener("keydown", [this](DomEvent& e) {
      Dom* d = browser_.dom;
      if (!d || e.key != "Tab" || !breeding_ || breeding_->panel.pickerSlot == 0 || !d->exists(NEST_BREEDING_PICKER_ID))
        return;
      const std::string active = d->activeElementId();
      // With no active element the focus counts as outside, and the next Tab brings it into the
      // picker.
      const bool inside = !active.empty() && d->containsElement(NEST_BREEDING_PICKER_ID, active);
      // Shift+Tab on the first control wraps to the last, Tab on the last wraps to the first, and
      // focus from outside is pulled in. Between the ends nothing is prevented, so the browser
      // moves the focus as usual.
      if (e.shiftKey && (active == NEST_BREEDING_PICKER_FIRST_ID || !inside)) {
        e.preventDefault();
        d->focus(NEST_BREEDING_PICKER_LAST_ID);
      } else if (!e.shiftKey && (active == NEST_BREEDING_PICKER_LAST_ID || !inside)) {
        e.preventDefault();
        d->focus(NEST_BREEDING_PICKER_FIRST_ID);
      }
    });
  }
  pageInput_.addEscapeCloser(EscapeOrder::NestBreedingPicker, [this] { return closeNestBreedingPicker(); });
}

// Closes the picker and gives the focus back to the slot that opened it. The slot number is read
// before it is cleared: slot 2 leads to "nest-breeding-slot-2". Returns false when no picker was
// open.
bool Game::closeNestBreedingPicker() {
  if (!breeding_ || breeding_->panel.pickerSlot == 0) return false;
  const int slot = breeding_->panel.pickerSlot;
  breeding_->panel.pickerSlot = 0;
  refreshNestBreedingPanel();
  if (browser_.dom) browser_.dom->focus("nest-breeding-slot-" + std::to_string(slot));
  return true;
}

// For a loaded or imported save. If nothing has been made yet there is nothing to do, as the host
// reads the record when it is constructed.
void Game::onFishBreedingStateReplaced() {
  if (!breeding_) return;
  breeding_->host.reload();
  // The chosen parents and filters belonged to the old save's fish, so the panel starts afresh;
  // the cleared signature makes the next refresh write it.
  breeding_->panel = {};
  breeding_->panelSignature.clear();
}

FishBreedingShopSnapshot Game::getNestFishBreedingShopSnapshot() {
  return fishBreedingManager().getFishBreedingShopSnapshot();
}

FishBreedingPreview Game::getNestFishBreedingPreview(std::string_view fishA, std::string_view fishB) {
  return fishBreedingManager().getFishBreedingPreview(fishA, fishB);
}

// The shared ending of the panel's actions. A refused action still redraws, so the panel shows the
// present state, but it skips the HUD and the save. The result is passed through to the caller.
bool Game::finishNestBreedingAction(bool success) {
  if (!success) {
    refreshNestBreedingPanel();
    return false;
  }
  updateCurrencyHUD();
  refreshNestBreedingPanel();
  requestSave();
  return true;
}

bool Game::purchaseNestFishBreedingUpgrade() {
  return finishNestBreedingAction(fishBreedingManager().purchaseFishBreedingUpgrade());
}
bool Game::startNestFishBreeding(std::string_view fishA, std::string_view fishB) {
  const bool ok = fishBreedingManager().startFishBreeding(fishA, fishB);
  // The picker closes only when breeding has started; after a refusal it stays as it was.
  if (ok) fishBreeding().panel.pickerSlot = 0;
  return finishNestBreedingAction(ok);
}
// A claim yields an optional result; here only its presence counts, as success.
bool Game::claimNestFishBreeding() { return finishNestBreedingAction(fishBreedingManager().claimFishBreeding().has_value()); }
bool Game::fuseNestFishBreeding(std::string_view hybridId) {
  return finishNestBreedingAction(fishBreedingManager().fuseFishBreedingIntoHybrid(hybridId));
}
bool Game::discardNestFishBreeding() { return finishNestBreedingAction(fishBreedingManager().discardFishBreeding()); }
bool Game::activateNestHybrid(std::string_view hybridId) {
  return finishNestBreedingAction(fishBreedingManager().activateNestHybrid(hybridId));
}
bool Game::discardNestHybrid(std::string_view hybridId) {
  return finishNestBreedingAction(fishBreedingManager().discardNestHybrid(hybridId));
}

// Feeds a catch to the manager and, when it counted, shows a float on the panel. The panel is
// refreshed before the float is pushed, so the new text goes into the container that is then on
// the page.
void Game::recordNestBreedingCatch(std::string_view fishId, bool shiny) {
  GameBreeding& b = fishBreeding();
  const FishBreedingCatchResult r = b.manager.recordFishingCatch(fishId, shiny);
  if (!r.applied) return;
  refreshNestBreedingPanel();
  Dom* dom = browser_.dom;
  if (!dom || !dom->exists(NEST_BREEDING_FLOATS_ID)) return;
  const double now = browser_.timers ? browser_.timers->now() : 0;
  b.floats.push(fishBreedingCatchFloatText(r), now);
  dom->setMarkup(NEST_BREEDING_FLOATS_ID, b.floats.markup());
  if (browser_.timers) {
    // Each float sets its own timeout. By the time it fires the panel may be gone, so breeding
    // state, DOM and container are tested again, and the lanes are redrawn only if something
    // expired.
    browser_.timers->setTimeout(FishBreedingFloatLanes::LIFE_MS, [this] {
      if (!breeding_ || !browser_.dom) return;
      if (breeding_->floats.expire(browser_.timers->now()) && browser_.dom->exists(NEST_BREEDING_FLOATS_ID))
        browser_.dom->setMarkup(NEST_BREEDING_FLOATS_ID, breeding_->floats.markup());
    });
  }
}

double Game::getNestHybridMultiplier(std::string_view effectType) {
  return fishBreedingManager().getActiveHybridMultiplier(effectType);
}

// Redraws the panel from a fresh snapshot, but only if the HTML differs from the last one written.
// Force is for a panel element that was made anew: its content is gone while the signature would
// still match.
void Game::refreshNestBreedingPanel(bool force) {
  Dom* dom = browser_.dom;
  if (!dom || !dom->exists(NEST_BREEDING_PANEL_ID)) return;
  GameBreeding& b = fishBreeding();
  if (force) b.panelSignature.clear();
  const FishBreedingShopSnapshot snapshot = b.manager.getFishBreedingShopSnapshot();
  // The selection is reconciled with the snapshot before the preview and the markup are made,
  // since both are built from it.
  reconcileFishBreedingSelection(b.panel, snapshot);
  std::optional<FishBreedingPreview> preview;
  if (!b.panel.parentA.empty() && !b.panel.parentB.empty())
    preview = b.manager.getFishBreedingPreview(b.panel.parentA, b.panel.parentB);
  const Markup markup = buildFishBreedingPanel(snapshot, b.panel, preview);
  if (markup.html() == b.panelSignature) return;
  if (dom->setMarkup(NEST_BREEDING_PANEL_ID, markup)) {
    // Stored only after a successful write, so a failed one is tried again on the next refresh.
    b.panelSignature = markup.html();
    // Writing the panel replaces the floats' container inside it, so the floats still running are
    // put back.
    if (!b.floats.floats().empty() && dom->exists(NEST_BREEDING_FLOATS_ID))
      dom->setMarkup(NEST_BREEDING_FLOATS_ID, b.floats.markup());
  }
}

// Reads which panel control was clicked, acts on it and redraws. False means the click was not for
// the panel. Start, claim and the other game actions have already refreshed by then; the refresh
// at the end finds the same HTML and writes nothing.
bool Game::handleNestBreedingPanelClick(const DomEvent& event) {
  Dom* dom = browser_.dom;
  if (!dom || !dom->exists(NEST_BREEDING_PANEL_ID)) return false;
  GameBreeding& b = fishBreeding();
  const FishBreedingShopSnapshot snapshot = b.manager.getFishBreedingShopSnapshot();
  const FishBreedingPanelAction action = readFishBreedingPanelAction(event, snapshot);
  using K = FishBreedingPanelActionKind;
  switch (action.kind) {
    case K::None: return false;
    case K::Start: startNestFishBreeding(b.panel.parentA, b.panel.parentB); break;
    case K::Claim: claimNestFishBreeding(); break;
    case K::Fuse: fuseNestFishBreeding(action.id); break;
    case K::Discard: discardNestFishBreeding(); break;
    case K::Activate: activateNestHybrid(action.id); break;
    case K::HybridDiscard: discardNestHybrid(action.id); break;
    case K::OpenPicker:
      b.panel.pickerSlot = action.slot;
      // A newly opened picker starts at its first page, not where the last one was left.
      b.panel.pickerPage = 0;
      break;
    // Returns at once because closing has already redrawn the panel and set the focus.
    case K::ClosePicker: closeNestBreedingPicker(); return true;
    case K::ClearFilters: {
      // Filters and page fall back to a fresh state's defaults; the two parents and the open slot
      // are carried over, so the picker stays open with the choices intact.
      FishBreedingPanelState cleared;
      cleared.parentA = b.panel.parentA;
      cleared.parentB = b.panel.parentB;
      cleared.pickerSlot = b.panel.pickerSlot;
      b.panel = cleared;
      break;
    }
    case K::Pick:
      (action.slot == 1 ? b.panel.parentA : b.panel.parentB) = action.id;
      b.panel.pickerSlot = 0;
      break;
    case K::PickerPage: b.panel.pickerPage = action.page; break;  // the panel clamps it
  }
  refreshNestBreedingPanel();
  // Focus is set after the redraw, because the redraw can replace the slot's element and would
  // lose a focus set earlier.
  if (action.kind == K::Pick) dom->focus("nest-breeding-slot-" + std::to_string(action.slot));
  return true;
}

}  // namespace qwib
