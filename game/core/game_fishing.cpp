// Fishing in the game: the manager's host over the state and the game, the cast and reel
// timeline stepped in the "Fishing" place, Space to cast, the auto-fishing button, the bridge's
// fish jump events, and the fishing part of an evolution and of a load.
#include <cmath>
#include <string>
#include <vector>

#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/fish_buffs.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_selling.h"
#include "game/fishing/fishing_catalogue_rows.h"
#include "game/fishing/fishing_manager.h"
#include "game/fishing/fishing_spots.h"
#include "game/fishing/fishing_timeline.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_manager.h"
#include "game/platform/achievement_manager.h"
#include "game/state/fishing_keys.h"
#include "game/ui/float_texts/flying_icons.h"
#include "game/ui/hud/floating_button_layout.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/next_rod_tracker.h"
#include "game/ui/hud/pinned_trackers_column.h"
#include "game/ui/settings_state.h"
#include "game/world/eden_night_map.h"
#include "game/world/map_object_store.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// The same id names the element updateAutoFishingBtn makes, the layout rule createFishing connects
// and the target the click listener tests, so the three must agree.
constexpr std::string_view kAutoFishingButtonId = "auto-fishing-btn";
// Seconds of loop time a jump event stays in the list before updateFishing drops it.
constexpr double kBridgeFishJumpSeconds = 1.4;
// The label is checked on this interval instead of each step. toggleAutoFishing calls
// updateAutoFishingBtn itself, so a click shows without waiting.
constexpr double kAutoFishingButtonRefreshSeconds = 0.25;

// Reads as false unless the stored value is a real boolean true: missing settings, a missing key,
// a number or the text "true" all count as off.
bool fishingSettingFlag(const Json& settings, const char* key) {
  if (!settings.is_object()) return false;
  auto it = settings.find(key);
  return it != settings.end() && it->is_boolean() && it->get<bool>();
}

// The catalogue's sunflower rows priced in a fish, found once: every catch roll asks for them.
const std::vector<const SunflowerUpgradeRow*>& fishPricedSunflowerRows() {
  // The static is filled on the first call and kept. It holds pointers into the rows that
  // sunflowerUpgradeRows() returns, so those rows must stay in place for the rest of the run.
  static const std::vector<const SunflowerUpgradeRow*> rows = [] {
    std::vector<const SunflowerUpgradeRow*> out;
    for (const SunflowerUpgradeRow& row : sunflowerUpgradeRows())
      if (row.costCurrency && findFishSpecies(row.costCurrency)) out.push_back(&row);
    return out;
  }();
  return rows;
}

}  // namespace

// The fishing manager's view of the game. The fish inventory, the aquarium, the market and the
// community goals answer neutrally until their pieces connect here.
class GameFishingHost final : public FishingHost {
 public:
  // Keeps a reference and no state of its own: each answer is read from the game at the moment of
  // the call. The host must not outlive the game.
  explicit GameFishingHost(Game& game) : game_(game) {}

  FishingKeys keys() override { return fishingKeysOf(game_.state()); }
  int currentMap() override { return game_.currentMap; }
  bool isTransitioning() override { return game_.isTransitioning; }
  bool isOnExpeditionRunMap() override { return isExpeditionRunMap(game_.currentMap); }
  double evolutionCount() override { return game_.state().evolutionCount; }
  bool hasSunflowerUpgrade(std::string_view id) override { return game_.hasSunflowerUpgrade(id); }
  double random() override { return game_.random().next(); }
  // Without browser timers the clock reads 0.
  double nowMs() override { return game_.browser().timers ? game_.browser().timers->wallClockMs() : 0; }
  double playerX() override { return game_.state().player.x; }
  double playerY() override { return game_.state().player.y; }

  // --- the inventory ---
  double fishSpeciesCount(std::string_view id) override { return game_.fishInventory().getFishSpeciesCount(id); }
  double fishMultiplier(std::string_view type) override { return game_.fishBuffs().getFishMultiplier(type); }
  // Returns the id the catch is known by afterwards, the shiny form for a shiny fish and the plain
  // species id otherwise. The last argument is ignored, because the owner passed on is the player
  // in both cases.
  std::string addFishToInventory(std::string_view speciesId, bool shiny, double time, std::string_view) override {
    // Manual and auto catches are both the player's own (a seagull's are not).
    game_.fishInventory().addFishToInventory(speciesId, shiny, time, "player");
    return shiny ? toShinyFishId(speciesId) : std::string(speciesId);
  }
  double fishSaleValue(std::string_view id) override { return game_.fishSelling().getFishSellValue(id); }
  // A linear search through the saved list. A missing list, or one that is not an array, means
  // nothing is discovered, and entries that are not strings are skipped.
  bool isFishDiscovered(std::string_view id) override {
    const std::optional<Json>& found = game_.state().discoveredFish;
    if (!found || !found->is_array()) return false;
    for (const Json& entry : *found)
      if (entry.is_string() && entry.get_ref<const std::string&>() == id) return true;
    return false;
  }

  // --- the aquarium ---
  double aquariumShinyChanceMultiplier() override { return game_.aquariumManager().getShinyChanceMultiplier(); }
  bool isHousedInAquarium(std::string_view id) override { return game_.aquariumManager().isHoused(id); }
  bool isAquariumUnlocked() override { return game_.isAquariumUnlocked(); }
  void clearAquariumModifierCache() override { game_.invalidateAquariumCaches(); }

  // --- the fish market ---
  bool isFishMarketUnlocked() override { return game_.isFishMarketUnlocked(); }
  double fishMarketContractBonus(std::string_view type) override {
    return game_.getFishMarketContractFishingBuffBonus(type);
  }

  // --- community goals: neutral until they connect ---
  double communityShinyChanceMultiplier() override { return 1; }
  double communityFlockMonetaBonus() override { return 0; }
  void recordCommunityGoalProgress(std::string_view, double) override {}
  void recordNestBreedingCatch(std::string_view id, bool shiny) override { game_.recordNestBreedingCatch(id, shiny); }

  double seagullMigrationCount() override { return game_.state().seagull.migrationCount; }
  // Sunflower nodes priced in a fish, below their top level, visible and unlocked, that the
  // species count does not cover yet.
  std::vector<std::string> upgradeRequiredFishIds() override {
    // A species that prices two unaffordable upgrades is listed twice, since nothing here removes
    // duplicates.
    std::vector<std::string> ids;
    const UpgradeManager& upgrades = game_.upgradeManager();
    for (const SunflowerUpgradeRow* r : fishPricedSunflowerRows()) {
      const SunflowerUpgradeRow& row = *r;
      // The cheap level test comes first, so finished upgrades skip the visibility checks and the
      // price calculation.
      if (upgrades.getSunflowerLevel(row.id) >= row.maxLevel) continue;
      if (!upgrades.isSunflowerUpgradeVisible(row.id) || !upgrades.isSunflowerUpgradeUnlocked(row.id)) continue;
      const double price = upgrades.sunflowerPrice(row).cost.toNumber();
      // The comparison is strict: with a price of 5, owning 4 lists the fish and owning 5 does
      // not. A price too large for a double becomes non-finite and is left out too.
      if (std::isfinite(price) && price > 0 && price > fishSpeciesCount(row.costCurrency))
        ids.emplace_back(row.costCurrency);
    }
    return ids;
  }
  void checkAchievements(std::string_view trigger) override { game_.achievementManager().checkForUnlocks(trigger); }
  // Adds to the stored amount and returns the new total, not the amount gained, converted to a
  // plain number.
  double addMoneta(double amount) override {
    ResourcesState& r = game_.state().resources;
    r.monetariaMoneta = addAmounts(r.monetariaMoneta, amount);
    return readAmount(r.monetariaMoneta).toNumber();
  }
  void addSunflowerSeeds(double amount) override {
    ResourcesState& r = game_.state().resources;
    r.sunflowerSeeds = addAmounts(r.sunflowerSeeds, amount);
  }
  void reportCurrencyGain(std::string_view key, double amount) override { game_.reportCurrencyGain(key, amount); }
  // The flying icon needs the game area in the page; without it the coin is skipped, while the
  // amount itself is added separately by addMoneta.
  void animateMonetaCoin(double amount) override {
    if (game_.browser().dom && game_.browser().dom->exists("game-area")) game_.flyIconToBadge("moneta", amount, {});
  }
  std::string translate(std::string_view key, std::string_view value) override {
    return formatText(key, {{"value", value}}).text;
  }
  std::string formatNumber(double value) override { return game_.formatNum(value); }
  void showFloatText(std::string_view text, double x, double y, std::string_view color) override {
    if (game_.browser().dom) game_.showFloatText(text, x, y, color);
  }
  // Shown as an ordinary float text; the last argument is not used.
  void showRewardText(std::string_view text, double x, double y, std::string_view color, std::string_view) override {
    showFloatText(text, x, y, color);
  }
  void updateCurrencyHUD() override { game_.updateCurrencyHUD(); }
  void onFishingLevelChanged() override {
    game_.forceUpdateCurrencyHUD();
    game_.refreshFloatingButtonLayout();
    game_.updateMapArrows();
  }
  void updateAutoFishingButton() override { game_.updateAutoFishingBtn(); }
  void refreshFishingUi() override {}
  void requestSave() override { game_.requestSave(); }
  void save() override { game_.save(); }

 private:
  Game& game_;
};

// Everything fishing keeps for one game. The step and the timeline's callbacks capture references
// and this pointer, so the object must stay at one address; Game holds it through a pointer.
struct Game::GameFishing {
  explicit GameFishing(Game& game)
      : host(game), manager(host, fishingCatalogueView()), timeline(timelineHost(game)), step([&game](double dt) {
          // The timeline advances first, so auto-fishing decides on the state this step has just
          // produced, not on the previous one.
          game.updateFishing(dt);
          game.updateAutoFishing();
          return true;
        }) {}

  // The listener captures the game, so it is taken off the page before this object goes; otherwise
  // a later click would call into a game that may no longer exist.
  ~GameFishing() {
    if (dom && buttonListener) dom->removeEventListener(buttonListener);
  }
  FishingTimelineHost timelineHost(Game& game);

  // Members are built in the order declared here: the manager takes the host, and the timeline's
  // callbacks use the manager. Keep host, manager and timeline in this order.
  GameFishingHost host;
  FishingManager manager;
  FishingTimeline timeline;
  FunctionStep step;
  // Filled by enqueueBridgeFishJumpEvent, trimmed by updateFishing and read by the fishing HUD.
  std::vector<BridgeFishJumpEvent> jumpEvents;
  int nextJumpEventId = 1;
  double buttonTimer = 0;
  // The label and lock state last written to the button, used to skip page writes when neither has
  // changed.
  std::string buttonSignature;
  // Zero means no listener is registered, which both the destructor and updateAutoFishingBtn test.
  int buttonListener = 0;
  Dom* dom = nullptr;  // where the button's listener is
};

// GameFishing is defined only in this source file, so the delete has to be here, where the type is
// complete and its destructor is known.
void Game::GameFishingDeleter::operator()(GameFishing* fishing) const { delete fishing; }

// Builds the callbacks through which the timeline reaches the game and the manager. It runs while
// GameFishing is still being constructed, so it may only capture this object; the manager is used
// later, when a callback is called.
FishingTimelineHost Game::GameFishing::timelineHost(Game& game) {
  FishingTimelineHost h;
  h.canFish = [&game] { return game.canFish(); };
  h.atFishingPlace = [&game] {
    return mapHasRole(game.currentMap, "bridge") || game.isPlayerInsideExpeditionFishingZone();
  };
  h.velocityX = [&game] { return game.motion.velocityX; };
  h.velocityY = [&game] { return game.motion.velocityY; };
  h.reelingDuration = [this] { return manager.getReelingDuration(); };
  h.cooldownDuration = [this] { return manager.getFishingCooldownDuration(); };
  h.criticalReel = [&game] { return game.hasSunflowerUpgrade("d_critical_reel"); };
  h.random = [&game] { return game.random().next(); };
  h.catchFish = [this](bool autoFishing) { return manager.catchFish(autoFishing); };
  h.autoFishingUnlocked = [this] { return manager.getAutoFishingGate().unlocked; };
  // Writes only when the flag is set and true, so a state that never stored the choice keeps it
  // unset.
  h.switchAutoFishingOff = [&game] {
    if (game.state().isAutoFishing.value_or(false)) game.state().isAutoFishing = false;
  };
  h.catchPopupHidden = [&game] { return game.isFishCatchNotificationHidden(); };
  // Only the reel sound uses the seconds; the other two ignore them. With no sound manager the
  // cast goes on silently.
  h.playSound = [&game](FishingSound sound, double seconds) {
    SoundManager* sounds = game.soundManager();
    if (!sounds) return;
    switch (sound) {
      case FishingSound::Woosh:
        sounds->playWoosh();
        break;
      case FishingSound::Reel:
        sounds->playFishingReel(seconds);
        break;
      case FishingSound::Splash:
        sounds->playWaterSplash();
        break;
    }
  };
  // The text starts 40 units above the player's position, as y grows downwards.
  h.floatAtPlayer = [&game](std::string_view key, std::string_view color) {
    if (game.browser().dom)
      game.showFloatText(translateText(key), game.state().player.x, game.state().player.y - 40, color);
  };
  // The catch popup's icon must be there on its first frame: the species that may bite start
  // loading with the reel, and a catch outside them (none expected) as it lands.
  h.reelStarted = [this, &game] {
    // This is only a look at the pool, so it must not use up the equipped bait.
    FishRollOptions o;
    o.consumeBait = false;
    for (const FishRollEntry& e : manager.getFishingRollPool(o).entries)
      if (e.fish && e.weight > 0)
        if (const FishSpecies* species = findFishSpecies(e.fish->id)) game.fishingHudIcon(fishIconUrl(*species));
  };
  // The icon results are dropped on purpose: the calls are made to start the loads. A jump is
  // queued only on the bridge, with -1 as the seagull index because the player made the catch.
  h.landed = [&game](const FishCatchResult& result) {
    for (const std::string& id : result.inventoryIds)
      if (const FishSpecies* species = findFishSpeciesOfInventoryId(id)) game.fishingHudIcon(fishIconUrl(*species));
    if (mapHasRole(game.currentMap, "bridge"))
      game.enqueueBridgeFishJumpEvent("player", result.inventoryIds, result.weights, -1);
  };
  return h;
}

// Connects fishing to the step table, the keyboard, the floating button, the pinned tracker and
// the fishing window. The fishing object is made first because the callbacks registered below read
// it, several of them without testing for null.
void Game::createFishing() {
  fishing_.reset(new GameFishing(*this));
  // The timeline keeps its own copy of the saved switch. Load and toggle code must set both, or
  // the button and the save disagree.
  fishing_->timeline.isAutoFishing = state_.isAutoFishing.value_or(false);
  // The loaded state is migrated by now: rods above the evolution go.
  fishing_->manager.validateOwnedRods();
  steps_->add(UpdateStepId::Fishing, fishing_->step);
  // Space does nothing on the start screen or while canFish refuses, for example during a cast or
  // its cooldown.
  pageInput_.addShortcut({" ", [this] { return !isStartScreenOpen() && canFish(); }, [this] { startFishing(); }});

  HudButtonRule button;
  // The button needs the first evolution and a place to fish: the bridge, or a fishing zone on an
  // expedition floor.
  button.show = [this] {
    return state_.evolutionCount >= 1 && (mapHasRole(currentMap, "bridge") || isPlayerInsideExpeditionFishingZone());
  };
  // While the gate is locked there is no on or off to show; the button then carries the count of
  // catches instead.
  button.toggle = [this] {
    if (!fishing_->manager.getAutoFishingGate().unlocked) return ToggleState::None;
    return fishing_->timeline.isAutoFishing ? ToggleState::On : ToggleState::Off;
  };
  button.click = [this] { toggleAutoFishing(); };
  hud_->floatingButtons().connect(kAutoFishingButtonId, std::move(button));

  // Each callback asks nextRodTracker again and tests the result, since the tracker can disappear
  // between one call and the next.
  PinnedTracker nextRod;
  nextRod.present = [this] { return nextRodTracker().has_value(); };
  // The language is part of the signature, so switching it changes the signature even when the rod
  // and the counts stay the same.
  nextRod.signature = [this] {
    const std::optional<NextRodTrackerView> view = nextRodTracker();
    return view ? nextRodTrackerSignature(*view, getLanguage()) : std::string();
  };
  nextRod.markup = [this] {
    const std::optional<NextRodTrackerView> view = nextRodTracker();
    return view ? nextRodTrackerMarkup(*view) : Markup();
  };
  // Place 0 here goes with kTrackerIds[0] in onNextRodTrackerClick; change them together.
  hud_->pinnedTrackers().connect(0, std::move(nextRod));

  // The fishing window's chances and advice come from the same roll as the catches.
  setFishPoolSource([this](const FishingSetup& setup) -> std::optional<std::vector<FishPoolWeight>> {
    // Copies the window's setup into roll options, so the chances can be shown for tackle that is
    // not equipped, and without spending bait.
    FishRollOptions o;
    o.rodId = setup.rodId;
    o.baitId = setup.baitId;
    o.lureId = setup.lureId;
    o.hookId = setup.hookId;
    o.consumeBait = false;
    o.floorOverride = setup.floor;
    // A floor above 0 asks for the expedition pool wherever the player stands: floor 3 allows and
    // forces it, floor 0 does neither.
    o.allowExpedition = setup.floor > 0;
    o.forceExpedition = setup.floor > 0;
    const FishingRollPool pool = fishing_->manager.getFishingRollPool(o);
    // Entries with no fish, or with one the catalogue does not know, are left out, so these
    // weights can add up to less than the pool's.
    std::vector<FishPoolWeight> weights;
    weights.reserve(pool.entries.size());
    for (const FishRollEntry& entry : pool.entries)
      if (const FishSpecies* species = entry.fish ? findFishSpecies(entry.fish->id) : nullptr)
        weights.push_back({species, entry.weight});
    return weights;
  });
  // Both durations follow the fastest owned rod, whatever the setup holds.
  setFishCaptureSeconds([this](const FishingSetup&) {
    return fishing_->manager.getFishingCooldownDuration() + fishing_->manager.getReelingDuration();
  });
}

// Decides whether the next rod tracker is shown and builds its view. The tutorial's class on the
// body skips both gates below; otherwise the player must have fished enough and then be fishing
// now or have met the seagull.
std::optional<NextRodTrackerView> Game::nextRodTracker() {
  if (!fishing_) return std::nullopt;
  Dom* dom = browser_.dom;
  const bool tutorial = dom && dom->hasClass(Dom::kBody, "tutorial-show-next-rod-tracker");
  // With the bridge tutorial unseen, one catch still hides the tracker and a second lets it
  // through.
  if (!tutorial && !state_.hasSeenFishingBridgeTutorial && !(state_.totalFishCaught > 1)) return std::nullopt;
  const FishingTimeline& t = fishing_->timeline;
  const bool atWater = mapHasRole(currentMap, "bridge") || isPlayerInsideExpeditionFishingZone();
  // Auto-fishing left on counts only at the water, so walking away ends the busy state although
  // the switch stays on.
  const bool busy = (t.isCasting || t.isFishing || t.isAutoFishing) && atWater;
  // Once the seagull has been met, the tracker no longer depends on fishing at this moment.
  if (!tutorial && !busy && !state_.hasMetSeagull.value_or(false)) return std::nullopt;
  const FishingState& f = state_.fishing;
  return nextRodTrackerView(f.ownedRods, f.unpinnedNextRodId.id.value_or(""), state_.evolutionCount,
                            [this](std::string_view id) { return fishInventory().getFishSpeciesCount(id); });
}

// Gets every click the shared listener hears. The view is built afresh, so the actions apply to
// the rod that is next now, not to the one in older markup.
void Game::onNextRodTrackerClick(DomEvent& e) {
  const std::optional<NextRodTrackerView> view = nextRodTracker();
  if (!view) return;
  if (e.action() == "next-rod-unpin") {
    // Stores which rod was unpinned, not a plain flag; nextRodTracker hands this id to
    // nextRodTrackerView.
    state_.fishing.unpinnedNextRodId = view->rodId;
    requestSave();
    updateCurrencyHUD();
    return;
  }
  if (e.action() == "next-rod-fish") {
    // The fish named by the clicked element must be among the current requirements; anything else
    // is ignored, so outdated markup opens nothing.
    const std::optional<std::string> fish = e.dataValue("fish");
    for (const NextRodRequirement& r : view->requirements)
      if (fish && *fish == r.fishId) return openFishdexEntry(r.fishId, "normal");
    return;
  }
  // A click that carries neither action but lands on the tracker itself opens the rods tab at the
  // wanted rod.
  if (e.targetId == PinnedTrackersColumn::kTrackerIds[0]) openFishingWindowOn("rods", view->rodId);
}

// Brings the timeline in line with a newly loaded state: a cast in progress belongs to the old one
// and is cancelled with no cooldown, then the saved switch is copied and the owned rods are
// checked again.
void Game::afterFishingLoad() {
  if (!fishing_) return;
  fishing_->timeline.cancelFishing(false);
  fishing_->timeline.isAutoFishing = state_.isAutoFishing.value_or(false);
  fishing_->manager.validateOwnedRods();
}

// The saved lists are emptied before the manager resets, and the parrot bonuses are refreshed
// last, when no fish or active buff remains in the state.
void Game::resetFishingForEvolution() {
  // The fish and their buffs go; the rods, the catch count and the weight records stay.
  state_.fishInventory = Json::array();
  state_.activeFishIds = Json::array();
  state_.activeFishBuffs = Json::object();
  state_.activeFishId.reset();
  if (fishing_) fishing_->manager.resetForEvolution();
  if (parrotManager_) parrotManager_->refreshParrotBonuses();
}

// Unlike most methods here, this and the two accessors below do not test for null: createFishing
// must have run before they are called.
FishingManager& Game::fishingManager() { return fishing_->manager; }
void Game::validateFishingEquipment() {
  if (fishing_) fishing_->manager.validateEquipment();
}
FishingTimeline& Game::fishingTimeline() { return fishing_->timeline; }
const std::vector<BridgeFishJumpEvent>& Game::bridgeFishJumpEvents() const { return fishing_->jumpEvents; }

// The rule shared by the Space shortcut and the timeline's own check. Place, evolution, a running
// cast and the cooldown are tested here first, so the manager is asked only when the rod is idle
// and the cooldown is over.
bool Game::canFish() {
  if (!fishing_) return false;
  const FishingTimeline& t = fishing_->timeline;
  const bool place = mapHasRole(currentMap, "bridge") || isPlayerInsideExpeditionFishingZone();
  if (!place || state_.evolutionCount < 1 || t.isCasting || t.isFishing || t.fishingCooldown > 0) return false;
  return fishing_->manager.canFish(t.isFishing, t.fishingCooldown);
}

// False when fishing has not been created or the timeline refuses the cast.
bool Game::startFishing() { return fishing_ && fishing_->timeline.startFishing(); }

// The timeline and the button timer advance by the step's dt, while jump events age by loop time,
// the clock that stamped them.
void Game::updateFishing(double dt) {
  if (!fishing_) return;
  fishing_->timeline.updateFishing(dt);
  const double now = loop_->time();
  // An event started at 10 s is still there at 11 s and gone at 11.5 s.
  std::erase_if(fishing_->jumpEvents,
                [now](const BridgeFishJumpEvent& e) { return now - e.startTime > kBridgeFishJumpSeconds; });
  fishing_->buttonTimer += dt;
  if (fishing_->buttonTimer >= kAutoFishingButtonRefreshSeconds) {
    // Restarts from zero and drops the excess, so with steps of 0.1 s the refresh comes every
    // third step, 0.3 s apart.
    fishing_->buttonTimer = 0;
    updateAutoFishingBtn();
  }
}

void Game::updateAutoFishing() {
  if (fishing_) fishing_->timeline.updateAutoFishing();
}

void Game::cancelFishing(bool applyCooldown) {
  if (fishing_) fishing_->timeline.cancelFishing(applyCooldown);
}

// The Eden night map finds its spots from the lake's water cells, the other expedition floors from
// their map objects. Missing objects, or no spot at the player's position, mean false.
bool Game::isPlayerInsideExpeditionFishingZone() {
  if (!isOnExpeditionRunMap() || !isExpeditionFloorMap(currentMap)) return false;
  if (currentMap == map_id::kEdenNight)
    return findLakeShoreSpotAt(state_.player.x, state_.player.y, kEdenNightCell, getEdenNightWaterCellRect).has_value();
  if (!mapObjects_) return false;
  const MapObjectList* objects = mapObjects_->mapObjects(currentMap);
  return objects && findFishingSpotAt(*objects, state_.player.x, state_.player.y).has_value();
}

// Does nothing while the gate is locked. The timeline and the saved state change together, before
// the button is refreshed, because the label is read from the timeline.
void Game::toggleAutoFishing() {
  if (!fishing_ || !fishing_->manager.getAutoFishingGate().unlocked) return;
  const bool on = !fishing_->timeline.isAutoFishing;
  fishing_->timeline.isAutoFishing = on;
  state_.isAutoFishing = on;
  if (soundManager_) soundManager_->playClick();
  updateAutoFishingBtn();
  refreshFloatingButtonLayout();
  save();
}

// Makes the button and its listener when they are missing, then brings the label up to date. It is
// called repeatedly, so every part must be harmless to repeat.
void Game::updateAutoFishingBtn() {
  Dom* dom = browser_.dom;
  if (!fishing_ || !dom || !dom->exists("game-area")) return;
  if (!dom->exists(kAutoFishingButtonId)) {
    dom->createElement("game-area", "button", kAutoFishingButtonId);
    dom->setAttribute(kAutoFishingButtonId, "type", "button");
    dom->setAttribute(kAutoFishingButtonId, "class", "qwib-btn pixel-floating-btn auto-fishing-btn");
    // Starts hidden; the show rule connected in createFishing says when it belongs on screen.
    dom->setStyle(kAutoFishingButtonId, "display", "none");
    dom->setStyle(kAutoFishingButtonId, "min-width", "130px");
    // A new element has no text yet. Clearing the signature keeps the comparison below from
    // skipping its first label.
    fishing_->buttonSignature.clear();
  }
  // Registered once, even if the button is made again later: the handler compares ids at click
  // time and does not hold the element. It also serves the next rod tracker.
  if (!fishing_->buttonListener) {
    fishing_->dom = dom;
    fishing_->buttonListener = dom->addEventListener("click", [this](DomEvent& e) {
      if (e.targetId == kAutoFishingButtonId) toggleAutoFishing();
      if (e.type == "click") onNextRodTrackerClick(e);
    });
  }
  const AutoFishingGate gate = fishing_->manager.getAutoFishingGate();
  // Unlocked, the label ends in the on or off word; locked, it ends in the remaining count over
  // the required manual catches.
  std::string label = translateText(isPlayerInsideExpeditionFishingZone() ? "fishing.autoFish" : "ui.auto");
  if (gate.unlocked) {
    label += ": " + translateText(fishing_->timeline.isAutoFishing ? "ui.on" : "ui.off");
  } else {
    label += " " + std::to_string(gate.remaining) + "/" + std::to_string(kAutoFishingManualCatches);
  }
  // The suffix makes a change of lock state count as a change even if the label text were the
  // same.
  const std::string signature = label + (gate.unlocked ? "|u" : "|l");
  if (signature == fishing_->buttonSignature) return;
  fishing_->buttonSignature = signature;
  dom->setText(kAutoFishingButtonId, label);
  if (gate.unlocked) {
    dom->removeAttribute(kAutoFishingButtonId, "disabled");
  } else {
    dom->setAttribute(kAutoFishingButtonId, "disabled", "");
  }
  dom->setAttribute(kAutoFishingButtonId, "data-remaining", std::to_string(gate.remaining));
  // Reached only when the label or the lock state changed, so the layout is not redone on every
  // refresh.
  refreshFloatingButtonLayout();
}

bool Game::isFishCatchNotificationHidden() const {
  return fishingSettingFlag(state_.settings, "hideFishCaughtNotification");
}

// Settings that are not an object are replaced by an empty one first, since a key can only be set
// on an object. Hiding also closes a popup that is open now, both cards of it.
void Game::setFishCatchNotificationHidden(bool hidden) {
  if (!state_.settings.is_object()) state_.settings = Json::object();
  state_.settings["hideFishCaughtNotification"] = hidden;
  if (hidden && fishing_) {
    fishing_->timeline.showFishCatchUI = false;
    fishing_->timeline.showDoubleCatchUI = false;
  }
  save();
}

// An absent setting counts as 1, and whatever is stored passes through normalizeUiOpacity, so a
// value saved by other means is normalized on reading as well.
double Game::getFishingUiOpacity() const {
  if (!state_.settings.is_object()) return 1;
  auto it = state_.settings.find("fishingUiOpacity");
  return normalizeUiOpacity(it != state_.settings.end() ? *it : Json(1));
}

void Game::setFishingUiOpacity(double opacity) {
  if (!state_.settings.is_object()) state_.settings = Json::object();
  state_.settings["fishingUiOpacity"] = normalizeUiOpacity(opacity);
  save();
}

// The two lists run in parallel, one weight for each fish id. Calls away from the bridge or
// without fish are dropped.
void Game::enqueueBridgeFishJumpEvent(std::string_view owner, std::vector<std::string> fishIds,
                                      std::vector<double> weights, int seagullIndex) {
  if (!fishing_ || !mapHasRole(currentMap, "bridge") || fishIds.empty()) return;
  BridgeFishJumpEvent e;
  e.id = fishing_->nextJumpEventId++;
  e.owner = std::string(owner);
  e.fishIds = std::move(fishIds);
  e.fishWeights = std::move(weights);
  // Must be loop time, since updateFishing subtracts it from the same clock to find the event's
  // age.
  e.startTime = loop_->time();
  e.seagullIndex = seagullIndex;
  fishing_->jumpEvents.push_back(std::move(e));
}

}  // namespace qwib
