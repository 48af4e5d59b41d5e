// The nest in the game: its manager (made by the load) and its host over the game, the
// nest step with its off-screen accumulator, the flights and smoke records, the shop's
// reads, the evolution's nest step, and the hooks of the economy, the field, the time
// away and the monster that read the nest.
#include <algorithm>
#include <cmath>
#include <memory>

#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/timers.h"
#include "game/companions/red_panda.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_economy_host.h"
#include "game/core/game_field_host.h"
#include "game/core/game_monster_host.h"
#include "game/core/update_step_table.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/expedition/expedition_manager.h"
#include "game/i18n/localization.h"
#include "game/nest/carpentry_state.h"
#include "game/nest/fish_breeding_state.h"
#include "game/nest/nest_effects.h"
#include "game/nest/nest_manager.h"
#include "game/nest/sawmill_rules.h"
#include "game/platform/achievement_manager.h"
#include "game/world/map_object_store.h"
#include "game/world/map_registry.h"
#include "game/world/player_motion.h"

namespace qwib {
namespace {

// Connects the nest's rules to the running game through a host object, and keeps two records of
// the nest in step: the manager's own and the one in the game state. A load builds or refills the
// manager; after that, a change the manager reports is copied back into the state and a save is
// requested. The nest step gathers frame time and passes it to the manager, the flights and the
// smoke. The bundle holding all this is made on first use, possibly before a manager exists, so
// the hooks at the end fall back to neutral values when there is none.
constexpr double kGameNestNurseryFactor = 0.75;

bool gameNestShown(int map) { return map == map_id::kNest; }

// One mark is enough. A mark counts only when it is stored as a boolean true: "left_nest": true
// passes, while "left_nest": 1 is skipped and the next key is tried.
bool gameNestVisitMarks(const GameState& s) {
  if (s.hasSeenTwigTab) return true;
  if (!s.clickedMapArrows || !s.clickedMapArrows->is_object()) return false;
  for (const char* key : {"left_nest", "visited_map4", "visited_map14", "visited_map15"}) {
    auto it = s.clickedMapArrows->find(key);
    if (it != s.clickedMapArrows->end() && it->is_boolean() && it->get<bool>()) return true;
  }
  return false;
}

}  // namespace

// Only this file names it. While a load adopts the nest, the state being loaded is read.
class GameNestHost final : public NestHost {
 public:
  explicit GameNestHost(Game& game) : game_(game) {}
  double getQuestMerchantBonus(std::string_view key) const override { return game_.getQuestMerchantBonus(key); }

  // Set only while adoptNest builds or refills the manager. It redirects state() and switches off
  // the hooks that would touch the expedition, report wood or request a save.
  GameState* loading = nullptr;

  // Returns a writable reference although the method is const, so the hooks that spend or clear
  // currencies during a load change the state being loaded and not the one in play.
  GameState& state() const { return loading ? *loading : game_.state(); }

  double evolutionCount() const override { return state().evolutionCount; }
  int currentMap() const override { return game_.currentMap; }
  double screenWidth() const override { return game_.screenWidth; }
  bool hasVisitedNest() const override { return gameNestVisitMarks(state()); }
  // Moves the old twig balance instead of copying it: the state's amount is zeroed before the
  // value is returned, so a second call cannot hand out the same twigs again.
  Json takeLegacyResourceTwigs() override {
    Json twigs = state().resources.twigs;
    state().resources.twigs = 0;
    return twigs;
  }
  bool hasSunflowerUpgrade(std::string_view id) const override { return state().sunflowerUpgrades.level(id) > 0; }
  double getUpgradeLevel(std::string_view id) const override { return game_.upgradeManager().getUpgradeLevel(id); }
  // While a load adopts the nest the expedition may not exist yet: nothing unlocks it then.
  bool isExpeditionUnlocked() const override { return loading || game_.expeditionManager().isUnlocked(); }
  void unlockExpedition() override {
    if (!loading) game_.expeditionManager().unlock();
  }
  bool hasGoldenFeathers(double amount) const override {
    return compareAmounts(state().resources.goldenFeathers, amount) >= 0;
  }
  // Subtracts without asking whether the balance covers the amount; hasGoldenFeathers is the
  // separate question for that.
  void spendGoldenFeathers(double amount) override {
    state().resources.goldenFeathers = subtractAmounts(state().resources.goldenFeathers, amount, true);
  }
  void reportCurrencyGain(std::string_view key, double amount) override { game_.reportCurrencyGain(key, amount); }
  bool purchaseUpgradeForAutomation(std::string_view id) override {
    return game_.upgradeManager().purchaseUpgrade(id, true, true);
  }
  bool purchaseSunflowerUpgradeForAutomation(std::string_view id) override {
    return game_.upgradeManager().purchaseSunflowerUpgrade(id, true);
  }
  void queueNestTreeSmokeEffect(double x, double y, double scale, bool opaque, double opacity,
                                std::string_view kind) override {
    game_.queueNestTreeSmokeEffect(x, y, scale, opaque, opacity, kind);
  }
  void queueNestTwigFlights(double count, double x, double y) override { game_.queueNestTwigFlights(count, x, y); }
  void queueNestWoodFlights(double count, double x, double y) override { game_.queueNestWoodFlights(count, x, y); }
  // Without a page to draw on (no dom) the text is dropped, here and in the screen variant below.
  void showFloatText(std::string_view text, double x, double y, std::string_view color) override {
    if (game_.browser().dom) game_.showFloatText(text, x, y, color);
  }
  void showScreenFloatText(std::string_view text, double x, double y, std::string_view color) override {
    if (game_.browser().dom) game_.showScreenFloatText(text, x, y, color);
  }
  std::string translate(std::string_view key) const override { return translateText(key); }
  void triggerPlayerPeckAnimation() override {
    PlayerMotionState& m = game_.motion;
    // The frame goes back to the start only when no peck is running. During a peck the timer is
    // topped up and never shortened, so quick repeated chops extend the movement instead of making
    // it jump.
    if (m.peckTimer <= 0) m.animFrame = 0;
    m.peckTimer = std::max(m.peckTimer, PlayerMotion::PECK_SECONDS);
  }
  void playTwigClick(double delayMs) override {
    // A zero or negative delay plays at once and needs no timer.
    if (delayMs <= 0) {
      if (SoundManager* sound = game_.soundManager()) sound->playTwigClick();
      return;
    }
    Game& game = game_;
    // The callback holds the game and not this host, and asks for the sound manager only when it
    // fires, so a manager that is absent by then just means silence.
    game_.browser().timers->setTimeout(delayMs, [&game] {
      if (SoundManager* sound = game.soundManager()) sound->playTwigClick();
    });
  }
  void playNestTreeChop() override {
    if (SoundManager* sound = game_.soundManager()) sound->playNestTreeChop();
  }
  void checkAchievements(std::string_view kind) override { game_.achievementManager().checkForUnlocks(kind); }
  void updateTabBadges() override { game_.updateTabBadges(); }
  void updateCurrencyHUD() override { game_.updateCurrencyHUD(); }
  void updateUpgradeTree() override { game_.updateUpgradeTree(); }
  void updateUI() override { game_.updateCurrencyHUD(); }
  void refreshFishingUI() override { game_.refreshFishingUI(); }
  void onNestChange() override {
    if (loading) return;  // the load copies the record itself
    // The copy has to come before the save request, or the save could be taken from the previous
    // record. During a first load this would find no manager at all, since the constructor has not
    // returned yet.
    game_.copyNestIntoState();
    game_.requestSave();
  }

  // --- the sawmill: the nest keeps its record as JSON; each hook reads it typed ---
  double getSawmillTwigFactor(const Json& carpentry) const override {
    return sawmillTwigFactor(carpentryFromJson(carpentry));
  }
  // The manager calls this only with the lumberyard owned and the tree not harvested yet.
  double harvestTreeWood(Json& carpentry, double baseHp) override {
    CarpentryState record = carpentryFromJson(carpentry);
    bool harvested = false;
    // The qwib:: prefix is needed because this member hides the free function of the same name.
    // The record is written back even when no wood came out, as the call may have changed it.
    const double wood = qwib::harvestTreeWood(record, true, harvested, baseHp, baseHp);
    carpentry = toJson(record);
    if (wood > 0 && !loading) game_.reportCurrencyGain("wood", wood);
    return wood;
  }
  // The trip through the typed record is the normalisation: whatever CarpentryState does not hold
  // is gone from the JSON afterwards.
  void normalizeCarpentry(Json& carpentry) override { carpentry = toJson(carpentryFromJson(carpentry)); }
  void refundLegacyCarpentry(NestState& nest) override {
    // A current record has nothing to give back (the common case, on every read of the nest).
    if (nest.carpentry.is_object()) {
      // A version that is missing or is not a number does not count as current, so such a record
      // goes on to the refund calculation.
      auto version = nest.carpentry.find("version");
      if (version != nest.carpentry.end() && version->is_number() && version->get<double>() >= CARPENTRY_VERSION)
        return;
    }
    CarpentryState record = carpentryFromJson(nest.carpentry);
    const CarpentryRefund refund = qwib::refundLegacyCarpentry(record);
    // With nothing applied the nest is left exactly as it came; the conversion above worked on a
    // copy.
    if (!refund.applied) return;
    nest.carpentry = toJson(record);
    // The refund may be the first thing stored here, so anything other than an object is replaced
    // by an empty one before amounts are added.
    if (!nest.resources.is_object()) nest.resources = Json::object();
    if (refund.wood > 0) addNestResource(nest.resources, "wood", refund.wood);
    if (refund.twigs > 0) addNestResource(nest.resources, "twigs", refund.twigs);
  }

  // --- fish breeding: likewise over its record ---
  void normalizeFishBreeding(Json& fishBreeding) override {
    fishBreeding = toJson(fishBreedingStateFromJson(fishBreeding));
  }
  // An egg forming when the nursery is bought hatches sooner: its remaining time and its base
  // duration shrink by the nursery's factor, and the start moves so both agree with the end.
  void onNurseryPurchased(Json& fishBreeding) override {
    FishBreedingState record = fishBreedingStateFromJson(fishBreeding);
    // No egg forming means nothing to shorten, and the JSON stays untouched.
    if (!record.incubation) return;
    FishBreedingIncubation& egg = *record.incubation;
    const double now = game_.browser().timers ? game_.browser().timers->wallClockMs() : 0;
    const double remaining = std::max(0.0, egg.hatchAt - now);
    // An egg already due keeps its times; only time still to come is shortened.
    if (remaining <= 0) return;
    // Example: an egg with a base of 60000 ms and 40000 ms left gets a base of 45000 and 30000
    // left, so its start lies 15000 ms back. It was a third done before (20000 of 60000) and still
    // is (15000 of 45000). The floor of 1000 ms keeps the base from shrinking towards zero, and at
    // that floor the share done can change.
    egg.baseDurationMs = std::max(1000.0, egg.baseDurationMs * kGameNestNurseryFactor);
    egg.hatchAt = now + remaining * kGameNestNurseryFactor;
    egg.startedAt = egg.hatchAt - egg.baseDurationMs;
    fishBreeding = toJson(record);
    // The breeding lake holds a typed copy: it takes the shortened egg.
    if (!loading) game_.onFishBreedingStateReplaced();
  }

 private:
  Game& game_;
};

// The host is declared before the manager, so it is built first and destroyed last: the manager,
// which is constructed with it, never outlives it.
struct Game::GameNest {
  explicit GameNest(Game& game) : host(game) {}
  GameNestHost host;
  std::unique_ptr<NestManager> manager;
  NestResourceFlights flights;
  NestTreeSmokeEffects smoke;
  // Frame time not yet handed to the manager, in seconds.
  double offscreenDt = 0;
  std::unique_ptr<FunctionStep> step;
  // The nest map's size when last shown: the panda's background work places trees in it.
  double worldWidth = 1600, worldHeight = 2112;
};

// Defined where GameNest is a complete type, because delete needs the full definition to run the
// destructor.
void Game::GameNestDeleter::operator()(GameNest* nest) const { delete nest; }

// Null until adoptNest has run, even if the bundle itself already exists because the flights, the
// smoke or the step asked for it first.
NestManager* Game::nestManager() { return nest_ ? nest_->manager.get() : nullptr; }
const NestManager* Game::nestManager() const { return nest_ ? nest_->manager.get() : nullptr; }

NestResourceFlights& Game::nestResourceFlights() {
  if (!nest_) nest_.reset(new GameNest(*this));
  return nest_->flights;
}

NestTreeSmokeEffects& Game::nestTreeSmokeEffects() {
  if (!nest_) nest_.reset(new GameNest(*this));
  return nest_->smoke;
}

// Takes over the nest of a state being loaded. A first load constructs the manager; later loads
// refill the same object, so a NestManager pointer obtained earlier still points to a live
// manager.
void Game::adoptNest(GameState& state) {
  if (!nest_) nest_.reset(new GameNest(*this));
  GameNest& n = *nest_;
  // Has to be set before the manager is built or refilled and cleared straight after, because the
  // manager may call the host in between and must then see the incoming state.
  n.host.loading = &state;
  // A nest that was not a record in the save (absent, or of another type) is no saved nest.
  const bool saved = state.nest.keys.loadedFromText();
  if (!n.manager)
    n.manager = std::make_unique<NestManager>(n.host, random(), saved ? &state.nest : nullptr);
  else
    n.manager->setState(state.nest, false, saved);
  n.host.loading = nullptr;
  // Flights, smoke and gathered time belong to the game that was running before the load and must
  // not carry over into the new one.
  n.flights.clear();
  n.smoke.clear();
  n.offscreenDt = 0;
  // The manager may have changed the record while adopting it, and onNestChange does not copy
  // during a load, so the result is written back here.
  state.nest = n.manager->getState();
}

void Game::copyNestIntoState() {
  if (NestManager* nest = nestManager()) state_.nest = nest->getState();
}

void Game::registerNestSteps() {
  if (!nest_) nest_.reset(new GameNest(*this));
  nest_->step = std::make_unique<FunctionStep>([this](double dt) {
    NestManager* nest = nestManager();
    if (!nest) return true;
    // The travel to the nest writes the flag into the state: the manager takes it.
    if (state_.nest.unlocked && !nest->isUnlocked()) nest->unlock();
    // Runs with the raw frame time on each call, ahead of the waiting below, so auto-buying is not
    // slowed to tenths of a second away from the nest.
    nest->updateSunflowerUpgradeAutomation(dt);
    GameNest& n = *nest_;
    const bool shown = gameNestShown(currentMap);
    // Off the nest its step runs in tenths of a second.
    n.offscreenDt += dt;
    // Example: with frames of 0.016 s, six add up to 0.096 and are held; the seventh makes 0.112
    // and the whole amount is passed on, so no time is lost. On arrival at the nest the held
    // remainder goes into the first shown frame.
    if (!shown && n.offscreenDt < 0.1) return true;
    const double step = n.offscreenDt;
    n.offscreenDt = 0;
    nest->update(step, nestForestContext(true));
    updateNestResourceFlights(step);
    updateNestTreeSmokeEffects(step);
    return true;
  });
  steps_->add(UpdateStepId::Nest, *nest_->step);
}

// Describes the forest's surroundings for one call of the manager. The step asks for companions;
// the search for the player's next target does not. Away from the nest the world size is 0 and
// there are no collision objects, unless the panda works in the background.
NestForestContext Game::nestForestContext(bool withCompanions) {
  const bool shown = gameNestShown(currentMap);
  if (!nest_) nest_.reset(new GameNest(*this));
  NestForestContext context;
  context.isNestExteriorActive = shown;
  context.playerX = state_.player.x;
  context.playerY = state_.player.y;
  context.worldWidth = shown ? worldWidth : 0;
  context.worldHeight = shown ? worldHeight : 0;
  if (shown) {
    context.collisionObjects = mapObjects_->collisionObjects(map_id::kNest);
    // Remembered because worldWidth and worldHeight describe the current map: once the player
    // leaves, this is the only nest size the background branch below can use. Until a first visit
    // the defaults of 1600 by 2112 serve.
    nest_->worldWidth = worldWidth;
    nest_->worldHeight = worldHeight;
  }
  context.popcornPickupRadius = popcorn_->rules().getPickupRadius();
  if (withCompanions) {
    // The red panda works the nest's trees beside the bird, or in the background while it is away.
    RedPandaManager& panda = redPanda();
    context.isBackgroundForestActive = panda.isRedPandaBackgroundAssistActive();
    if (context.isBackgroundForestActive && !shown) {
      // The forest's placement checks run then: against the nest map as it was, not an empty world.
      context.worldWidth = nest_->worldWidth;
      context.worldHeight = nest_->worldHeight;
      context.collisionObjects = mapObjects_->collisionObjects(map_id::kNest);
    }
    // The panda is listed as a collector only on the shown map and only while it has a tree as its
    // target.
    if (shown) {
      if (const std::optional<RedPandaForestTarget>& target = redPandaForestTarget())
        context.companionCollectors.push_back(
            {state_.redPanda.x, state_.redPanda.y, redPandaForestTreeId(target->targetId)});
    }
  }
  return context;
}

void Game::resetNestForEvolution() {
  state_.resources.twigs = 0;
  if (NestManager* nest = nestManager()) {
    // The tier is read from the state's record, so this call must come before the next line
    // replaces that record.
    nest->resetForEvolution(state_.nest.tier);
    state_.nest = nest->getState();
  }
  if (nest_) {
    nest_->flights.clear();
    nest_->smoke.clear();
  }
}

// ---- flights and smoke ----

void Game::queueNestTwigFlights(double count, double worldX, double worldY) {
  queueNestResourceFlights("twigs", count, worldX, worldY);
}

void Game::queueNestWoodFlights(double count, double worldX, double worldY) {
  queueNestResourceFlights("wood", count, worldX, worldY);
}

void Game::queueNestResourceFlights(std::string_view currency, double count, std::optional<double> worldX,
                                    std::optional<double> worldY) {
  // Away from the nest nothing is queued; the flights are only a picture and the resources are not
  // touched here.
  if (!gameNestShown(currentMap)) return;
  const double x = worldX.value_or(state_.player.x);
  // With no position given, the flight starts 24 world pixels above the player's position.
  const double y = worldY.value_or(state_.player.y - 24);
  const auto [tx, ty] = getNestBuildBarTargetScreen();
  // The start is turned from world into screen pixels: x 500 with the camera at 300 and a zoom of
  // 2 gives 400. The target already is in screen pixels and is passed as it stands.
  nestResourceFlights().queue(currency, count, (x - cameraX) * zoom, (y - cameraY) * zoom, tx, ty, screenWidth,
                              screenHeight, random());
}

void Game::updateNestResourceFlights(double dt) {
  if (!nest_) return;
  // Flights do not wait for the player's return: the first nest step after leaving drops them.
  if (!gameNestShown(currentMap)) {
    nest_->flights.clear();
    return;
  }
  nest_->flights.update(dt);
}

double Game::getNestBuildBarPulseOffset() const {
  if (!nest_) return 0;
  const Json& settings = state_.settings;
  double scale = 1;
  if (settings.is_object()) {
    auto it = settings.find("uiScale");
    // A missing or non-numeric scale leaves the default of 1.
    if (it != settings.end() && it->is_number()) scale = it->get<double>();
  }
  return nest_->flights.barPulseOffset(scale);
}

void Game::queueNestTreeSmokeEffect(double x, double y, double scale, bool opaque, double opacity,
                                    std::string_view kind) {
  // Each puff is tagged with the map it was queued on, which lets the scene skip those of other
  // maps.
  nestTreeSmokeEffects().queue(x, y, scale, opaque, opacity, kind, currentMap);
}

void Game::updateNestTreeSmokeEffects(double dt) {
  if (nest_) nest_->smoke.update(dt, currentMap);
}

// ---- the shop's reads ----

NestCultivationShopSnapshot Game::getNestCultivationShopSnapshot() const {
  // Reads the bundle without creating it; before a load the shop gets a default snapshot.
  const NestManager* nest = nest_ ? nest_->manager.get() : nullptr;
  return nest ? nest->getCultivationShopSnapshot() : NestCultivationShopSnapshot{};
}

NestRiversideShopSnapshot Game::getNestRiversideShopSnapshot() const {
  const NestManager* nest = nest_ ? nest_->manager.get() : nullptr;
  return nest ? nest->getRiversideShopSnapshot() : NestRiversideShopSnapshot{};
}

// ---- hooks of other features ----

double GameEconomyHost::nestGrainSiloMultiplier() const {
  // Without a manager the answer is 1, which leaves the multiplied amount unchanged. The other
  // multipliers in this section do the same.
  const NestManager* nest = game_.nestManager();
  return nest ? nest->getGrainSiloMultiplier() : 1;
}
double GameEconomyHost::nestWateringWellMultiplier() const {
  const NestManager* nest = game_.nestManager();
  return nest ? nest->getWateringWellResourceMultiplier() : 1;
}
double GameEconomyHost::nestPopcornRespawnMultiplier() const {
  const NestManager* nest = game_.nestManager();
  return nest ? nest->getPopcornRespawnMultiplier() : 1;
}
void GameEconomyHost::advanceNestCultivation(double seconds) {
  // Time away counts only up to the manager's limit: with a limit of 3600 seconds, an absence of
  // 5000 advances cultivation by 3600.
  if (NestManager* nest = game_.nestManager())
    nest->advanceCultivationTime(std::min(seconds, nest->getMaxOfflineSeconds()), true);
}
bool GameEconomyHost::nestLocked() const {
  const NestManager* nest = game_.nestManager();
  return !nest || !nest->isUnlocked();
}
bool GameEconomyHost::onNestMap() const { return game_.currentMap == map_id::kNest; }
double GameEconomyHost::nestOwnTwigRate() const {
  const NestManager* nest = game_.nestManager();
  // The estimate counts only if something is chopping: auto-collect is on or a tree is active.
  // Otherwise the rate is 0, whatever the estimate would say.
  if (!nest || !(nest->isForestAutoCollectEnabled() || !nest->activeTreeId().empty())) return 0;
  return nest->getEstimatedTwigGenPerSecond("qwib");
}
void GameEconomyHost::addTwigs(double twigs) {
  if (NestManager* nest = game_.nestManager()) nest->grantOfflineTwigs(twigs);
}
void GameEconomyHost::advanceBackgroundTreeWork(double seconds) {
  if (NestManager* nest = game_.nestManager()) nest->syncBackgroundCompanionTreeWork(seconds);
}

double GameFieldHost::nestSeedProductionMultiplier() const {
  const NestManager* nest = game_.nestManager();
  return nest ? nest->getSeedProductionMultiplier() : 1;
}
double GameFieldHost::nestGrainSiloMultiplier() const {
  const NestManager* nest = game_.nestManager();
  return nest ? nest->getGrainSiloMultiplier() : 1;
}

double GameMonsterHost::nestTwigs() const {
  const NestManager* nest = game_.nestManager();
  return nest ? nest->getNestTwigs() : 0;
}
void GameMonsterHost::setNestTwigs(double twigs) {
  // With no manager the amount is dropped, matching the 0 that nestTwigs reports in that case.
  if (NestManager* nest = game_.nestManager()) nest->setNestTwigs(twigs);
}

}  // namespace qwib
