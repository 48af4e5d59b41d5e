// The seagull fleet in the game: its host over the fishing manager, the fish inventory and the
// state, its step in the companions' place, its window and that window's refresh, the key "2",
// the companions option, the Escape closer and the first meeting on the bridge.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/audio/sound_manager.h"
#include "game/browser/browser.h"
#include "game/browser/timers.h"
#include "game/companions/seagull_fleet.h"
#include "game/companions/seagull_state.h"
#include "game/companions/seagull_window.h"
#include "game/base/numbers.h"
#include "game/companions/sparrow_flock.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/expedition/expedition_manager.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/fish_buffs.h"
#include "game/data/fish_ids.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fishdex_rules.h"
#include "game/fishing/fishing_manager.h"
#include "game/i18n/localization.h"
#include "game/platform/achievement_manager.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/story/dialogue_manager.h"
#include "game/ui/hud/companions_menu.h"
#include "game/ui/windows/managed_windows.h"
#include "game/ui/windows/window_layer.h"
#include "game/world/map_object_store.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

constexpr double kSeagullMenuRefreshSeconds = 0.25;  // COMPANION_MENU_REFRESH_INTERVAL
// Where the fleet stands on the bridge deck, and the gulls' spacing.
constexpr double kSeagullHomeX = 800;
constexpr double kSeagullHomeY = 590;
constexpr double kSeagullSpacing = 96;
// The first meeting's walk: 2 px every 30 ms, 60 steps in and out.
constexpr double kSeagullIntroStepSeconds = 0.03;
// At 2 px a step this is 120 px in 1.8 s: from 800 to 680 on the way in, and back to 800 on the
// way out.
constexpr int kSeagullIntroSteps = 60;

// Offset from the fleet's base x. One gull stands at 0, two at 0 and 96. From three on, the second
// gull holds the base: three stand at -96, 0 and 96, and a fourth would stand at 192.
double seagullSlotOffset(int index, int count) {
  if (count <= 1) return 0;
  if (count == 2) return index == 0 ? 0 : kSeagullSpacing;
  return (index - 1) * kSeagullSpacing;
}

}  // namespace

// The fleet's view of the game; the nest has no say in the fleet yet.
struct Game::GameSeagull final : SeagullHost {
  explicit GameSeagull(Game& g) : game(g), fleet(*this) {}

  // The first meeting: walking in, talking, walking back.
  enum class Intro { None, WalkIn, Talk, WalkOut };

  // The live state and not a copy, so what the fleet changes is what gets saved.
  SeagullState& seagull() override { return game.state_.seagull; }
  bool hasMetSeagull() override { return game.state_.hasMetSeagull.value_or(false); }
  double evolutionCount() override { return game.state_.evolutionCount; }
  bool hasUpgrade(std::string_view id) override { return game.hasSunflowerUpgrade(id); }
  double upgradeLevel(std::string_view id) override { return game.upgradeManager().getSunflowerLevel(id); }
  double highestExpeditionFloor() override {
    // Without an expedition manager the first floor counts as reached.
    return game.expedition_ ? game.expedition_->record().highestFloorReached : 1;
  }
  double nowMs() override { return game.browser_.timers ? game.browser_.timers->wallClockMs() : 0; }
  double random() override { return game.random_.next(); }

  FishingManager& fishing() { return game.fishingManager(); }
  std::string playerRodId() override { return game.state_.fishing.equippedRodId; }
  std::optional<std::string> playerBaitId() override {
    const std::optional<std::string>& bait = game.state_.fishing.equippedBaitId;
    // An empty id is treated like no bait at all.
    return bait && !bait->empty() ? bait : std::nullopt;
  }
  bool ownsRod(std::string_view id) override {
    for (const std::string& rod : game.state_.fishing.ownedRods)
      if (rod == id) return true;
    return false;
  }
  std::vector<std::string> ownedRods() override {
    std::vector<std::string> rods;
    // Walks the catalogue and not the owned list, so the rods come in catalogue order, each row
    // once, and owned ids unknown to the catalogue drop out.
    for (const FishingRodRow& row : fishing().catalogue().rods)
      if (ownsRod(row.id)) rods.emplace_back(row.id);
    return rods;
  }
  int rodTier(std::string_view id) override { return fishing().catalogue().rod(id).tier; }
  // The first entry with the id decides, even if a later one repeats it. Counts are rounded down,
  // so 2.9 gives 2, and a non-numeric or non-finite count gives 0.
  double baitCount(std::string_view id) override {
    const Json& inventory = game.state_.fishing.baitInventory;
    if (!inventory.is_array()) return 0;
    for (const Json& e : inventory) {
      if (!e.is_object() || !e.contains("baitId") || e["baitId"] != id) continue;
      const Json& count = e["count"];
      return count.is_number() && std::isfinite(count.get<double>()) ? std::floor(count.get<double>()) : 0;
    }
    return 0;
  }
  SeagullBaitFacts baitFacts(std::string_view id) override {
    SeagullBaitFacts f;
    const FishingTackleRow* row = id.empty() ? nullptr : fishing().catalogue().findTackle(id);
    // An unknown id, or tackle that is not consumable, returns the defaults with known left unset.
    if (!row || row->kind != TackleKind::consumable) return f;
    f.known = true;
    f.expedition = row->targetType && *row->targetType == "expedition";
    if ((row->effectType == "type_boost" || row->effectType == "shiny_type_boost") && row->targetType)
      f.targetType = std::string(*row->targetType);
    // A shiny bait's boost is kept between 1 and 3: a value of 5 gives 3, and a non-finite one
    // gives 1.
    if (row->shiny) f.shinyBoost = std::clamp(finiteOr(row->value, 1), 1.0, 3.0);
    return f;
  }
  // Lists the ids in inventory order, leaving out entries whose count rounds down to zero.
  std::vector<std::string> heldBaits() override {
    std::vector<std::string> ids;
    const Json& inventory = game.state_.fishing.baitInventory;
    if (!inventory.is_array()) return ids;
    for (const Json& e : inventory)
      if (e.is_object() && e.contains("baitId") && e["baitId"].is_string() &&
          baitCount(e["baitId"].get_ref<const std::string&>()) > 0)
        ids.push_back(e["baitId"].get<std::string>());
    return ids;
  }

  // Floor 0 is the bridge, where expedition fish are neither allowed nor forced. A higher floor
  // sets both flags, so that the roll is an expedition roll for that floor.
  const FishRollSpecies* rollFish(int floor, std::string_view rodId, std::string_view baitId,
                                  std::optional<int> minRarity, bool consumeBait) override {
    FishRollOptions o;
    o.rodId = std::string(rodId);
    o.baitId = std::string(baitId);
    o.consumeBait = consumeBait;
    o.minRarity = minRarity;
    o.allowExpedition = floor > 0;
    o.forceExpedition = floor > 0;
    o.floorOverride = floor;
    return fishing().rollFish(o).fish;
  }
  // The floor has to match exactly, while a missing type accepts all types. The pointers lead into
  // the catalogue's species list and stay valid only while that list is unchanged.
  std::vector<const FishRollSpecies*> legendaryPool(int floor, const std::optional<std::string>& type) override {
    std::vector<const FishRollSpecies*> pool;
    for (const FishRollSpecies& f : fishing().catalogue().species) {
      if (f.rarity != kRarityLegendary || f.expeditionFloor != floor) continue;
      if (type && f.type != *type) continue;
      pool.push_back(&f);
    }
    return pool;
  }
  double generateFishWeight(const FishRollSpecies& fish, bool shiny, double tier, const RandomSource& draw) override {
    return fishing().generateFishWeight(fish, shiny, tier, draw);
  }
  void consumeBaitCharge(std::string_view id) override { fishing().consumeBaitCharge(id); }
  void beginCatchBatch() override {
    FishInventory& inventory = game.fishInventory();
    // If the inventory is already deferring, an outer batch owns the updates. Flushing that batch
    // from here would end it early, so endCatchBatch() flushes only what was opened here.
    ownsCatchBatch = !inventory.isDeferringFishInventoryUpdates();
    if (ownsCatchBatch) inventory.beginDeferredFishInventoryUpdates();
  }
  void endCatchBatch() override {
    if (ownsCatchBatch) game.fishInventory().flushDeferredFishInventoryUpdates();
    ownsCatchBatch = false;
  }
  bool ownsCatchBatch = false;
  std::string addFishToInventory(std::string_view id, bool shiny, double timeMs) override {
    game.fishInventory().addFishToInventory(id, shiny, timeMs, "seagull");
    // Returns the id under which the catch is known afterwards: shiny fish have an id of their
    // own.
    return shiny ? toShinyFishId(id) : std::string(id);
  }
  void recordFishWeight(std::string_view id, double kg) override { fishing().recordFishWeight(id, kg); }
  void tryGrantAmberCurrent(const std::vector<std::string>& ids) override { fishing().tryGrantAmberCurrent(ids); }
  void countFishCaught() override {
    // A negative or NaN total restarts from 0 before this catch is added. The achievement check
    // comes after, so it sees the new total.
    game.state_.totalFishCaught = std::max(0.0, game.state_.totalFishCaught) + 1;
    game.achievementManager().checkForUnlocks("fish-catch");
  }
  void grantFishingMoneta(int count) override { fishing().grantFishingMoneta(count, "seagull"); }
  double fleetShinyChanceMultiplier() override { return fishing().getFleetShinyChanceMultiplier(); }
  double aquariumShinyChanceMultiplier() override { return game.aquariumManager().getShinyChanceMultiplier(); }
  // The community goals are not connected yet.
  double communityShinyChanceMultiplier() override { return 1; }
  double marketShinyChanceBonus() override { return game.getFishMarketContractFishingBuffBonus("shiny_chance_mult"); }

  double fishXpBuffMultiplier() override { return game.fishBuffs().getFishMultiplier("xp_mult"); }
  double flockMemoryMultiplier() override { return game.getFlockMemoryXpMultiplier("seagull"); }
  bool isSparrowUnlocked() override { return game.sparrow_ && game.sparrow_->isUnlocked(); }
  // Adds to the sparrow's state directly and then reports the gain.
  void addSparrowXp(double amount) override {
    game.state_.sparrow.xp += amount;
    game.reportCurrencyGain("sparrowXP", amount);
  }

  // Where gull `index` stands: on the bridge side by side, an expedition gull beside its spot.
  bool gullOnBridge(int index) { return fleet.effectiveRoute(index).floor == 0; }
  // The slot is the number of bridge gulls before this one, so gulls away on an expedition leave
  // no gap. With gulls 0 and 2 on the bridge, gull 2 takes slot 1 of 2 and stands at 800 + 96 =
  // 896. Meant for gulls on the bridge; another index falls back to slot 0.
  double gullX(int index) {
    int count = 0, slot = 0;
    for (int i = 0; i < fleet.gullCount(); ++i) {
      if (!gullOnBridge(i)) continue;
      if (i == index) slot = count;
      ++count;
    }
    return introX + seagullSlotOffset(slot, count);
  }
  // A bridge gull is visible on the bridge map, an expedition gull while the player is on the
  // floor of its route.
  bool isGullVisible(int index) override {
    if (gullOnBridge(index)) return game.currentMap == map_id::kBridge;
    return fishing().getCurrentExpeditionFloorForFishing() == fleet.effectiveRoute(index).floor;
  }
  void floatAboveGull(int index, std::string_view text, double dy, std::string_view color, std::string_view) override {
    if (!game.browser_.dom) return;
    // The text for an expedition gull rises above the player, since gullX() covers only the
    // bridge.
    const double x = gullOnBridge(index) ? gullX(index) : game.state_.player.x;
    const double y = gullOnBridge(index) ? kSeagullHomeY : game.state_.player.y;
    game.showFloatText(text, x, y - dy, color);
  }
  void enqueueBridgeFishJump(std::vector<std::string> ids, std::vector<double> weights, int index) override {
    game.enqueueBridgeFishJumpEvent("seagull", std::move(ids), std::move(weights), index);
  }
  bool isBridgeMap() override { return game.currentMap == map_id::kBridge; }
  void refreshUi() override {
    if (window) window->refresh();
  }
  void requestSave() override { game.requestSave(); }
  void save() override { game.save(); }

  void stepIntro(double dt);

  Game& game;
  SeagullFleet fleet;
  std::unique_ptr<SeagullWindow> window;
  // The step objects are held here and registered by reference in createSeagull(), so they have to
  // live as long as the step table uses them.
  std::unique_ptr<UpdateStep> fleetStep;
  std::unique_ptr<UpdateStep> menuStep;
  Intro intro = Intro::None;
  double introTimer = 0;
  // Counts the steps of the current walk, in or out; it returns to 0 when the gull arrives.
  int introStep = 0;
  // The base of the whole row on the bridge, not just the first gull's place. It is back at
  // kSeagullHomeX whenever no intro runs, which gullX() relies on.
  double introX = kSeagullHomeX;
};

void Game::GameSeagullDeleter::operator()(GameSeagull* seagull) const { delete seagull; }

SeagullFleet& Game::seagullFleet() { return seagull_->fleet; }
SeagullWindow* Game::seagullWindow() { return seagull_->window.get(); }

// Builds the fleet, then its window, steps and input hooks. The step table, companions menu and
// page input must already exist. The window is made only with a DOM, which is why its users test
// the pointer.
void Game::createSeagull() {
  seagull_.reset(new GameSeagull(*this));
  GameSeagull& s = *seagull_;
  if (browser_.dom) {
    SeagullWindowHost host;
    host.formatNum = [this](double v) { return formatNum(v); };
    host.changed = [this] { requestSave(); };
    host.clickSound = [this] {
      if (soundManager_) soundManager_->playClick();
    };
    host.bringToFront = [this](std::string_view id) {
      if (windowLayer_) windowLayer_->managedWindows().bringManagedWindowToFront(id);
    };
    host.opacity = [this](std::string_view id) { return windowLayer_ ? windowLayer_->getWindowUiOpacity(id) : 1; };
    host.setOpacity = [this](std::string_view id, double opacity) {
      if (windowLayer_) windowLayer_->setWindowUiOpacity(id, opacity);
    };
    s.window = std::make_unique<SeagullWindow>(browser_, s.fleet, std::move(host));
  }
  s.fleetStep = std::make_unique<FunctionStep>([this](double dt) {
    profiler_.beginSection("Seagull");
    updateSeagull(dt);
    profiler_.endSection("Seagull");
    return true;
  });
  // The throttle applies to the fleet's step only; the intro and the window refresh run in a step
  // of their own.
  steps_->add(UpdateStepId::Companions, *s.fleetStep, StepThrottle::bridge("seagull"));
  // The intro runs on the bridge itself, whatever the fleet's throttle holds back.
  s.menuStep = std::make_unique<FunctionStep>([this, timer = 0.0](double dt) mutable {
    seagull_->stepIntro(dt);
    // The timer lives inside the lambda. It restarts at 0 and does not carry the rest over, so one
    // long frame causes a single refresh. At 0.016 s a frame the window is refreshed on every
    // 16th.
    timer += dt;
    if (timer < kSeagullMenuRefreshSeconds) return true;
    timer = 0;
    if (seagull_->window) seagull_->window->refresh();
    return true;
  });
  steps_->add(UpdateStepId::CompanionMenus, *s.menuStep);

  companionsMenu_->addOption({"seagull", "seagull.title", "2", [this] { return isSeagullMenuAvailable(); },
                              [this] {
                                // Choosing the option only opens the window; one that is already
                                // open stays as it is.
                                if (seagull_->window && !seagull_->window->isOpen()) seagull_->window->open();
                              }});
  // The key responds from the third evolution, but toggleSeagullMenu() also asks for the meeting.
  // Before that, pressing it only closes the companions panel.
  pageInput_.addShortcut({"2", [this] { return state_.evolutionCount >= 3; },
                          [this] {
                            companionsMenu_->closePanel();
                            toggleSeagullMenu();
                          }});
  pageInput_.addEscapeCloser(EscapeOrder::SeagullMenu, [this] {
    if (!seagull_->window || !seagull_->window->isOpen()) return false;
    seagull_->window->close();
    return true;
  });
}

void Game::updateSeagull(double dt) { seagull_->fleet.updateSeagull(dt); }

bool Game::migrateSeagull() { return seagull_->fleet.migrateSeagull(); }
bool Game::activateSeagullFrenzy() { return seagull_->fleet.activateSeagullFrenzy(); }
int Game::getSeagullDispatchFloor() { return seagull_->fleet.getSeagullDispatchFloor(); }
void Game::setSeagullDispatchFloor(int floor) { seagull_->fleet.setSeagullDispatchFloor(floor); }

bool Game::isSeagullMenuAvailable() const { return state_.hasMetSeagull.value_or(false); }

void Game::toggleSeagullMenu() {
  SeagullWindow* window = seagull_->window.get();
  if (!window) return;
  // The condition applies to opening only, so a window that is open can be closed whatever the
  // state says.
  if (!window->isOpen() && !isSeagullMenuAvailable()) return;
  window->toggle();
}

void Game::startSeagullIntro() {
  GameSeagull& s = *seagull_;
  // Ignored while an intro is running or once the gull has been met, so a second call cannot
  // restart the walk.
  if (s.intro != GameSeagull::Intro::None || isSeagullMenuAvailable()) return;
  s.intro = GameSeagull::Intro::WalkIn;
  s.introTimer = 0;
  s.introStep = 0;
  s.introX = kSeagullHomeX;
}

// Runs the meeting as a state machine: None, WalkIn, Talk, WalkOut and back to None. Both walks
// are driven by time and share the same counters, while Talk ends through the dialogue's callback.
// The meeting is recorded only at the end of WalkOut, so one broken off during a walk starts over
// later.
void Game::GameSeagull::stepIntro(double dt) {
  if (intro == Intro::None) {
    // The first arrival on the bridge from the third evolution, once no dialogue is up.
    if (game.currentMap == map_id::kBridge && !game.isTransitioning && game.state_.evolutionCount >= 3 &&
        !hasMetSeagull() && !game.isStartScreenOpen() && !(game.dialogue_ && game.dialogue_->active()))
      game.startSeagullIntro();
    return;
  }
  // Talk is exempt because the callback ends it. If the player is on another map by then, the
  // state has become WalkOut and the next step resets it here.
  if (game.currentMap != map_id::kBridge && intro != Intro::Talk) {
    intro = Intro::None;  // left the bridge: the gull meets the player next time
    introX = kSeagullHomeX;
    return;
  }
  if (intro == Intro::Talk) return;
  introTimer += dt;
  // Moves in fixed steps, so the pace does not depend on the frame rate. A frame of 0.1 s gives
  // three steps, which is 6 px, and leaves 0.01 s for the next frame.
  while (introTimer >= kSeagullIntroStepSeconds && introStep < kSeagullIntroSteps) {
    introTimer -= kSeagullIntroStepSeconds;
    ++introStep;
    introX += intro == Intro::WalkIn ? -2 : 2;
  }
  if (introStep < kSeagullIntroSteps) return;
  // Cleared on arrival, so that the walk out starts counting from zero.
  introStep = 0;
  introTimer = 0;
  if (intro == Intro::WalkOut) {
    intro = Intro::None;
    introX = kSeagullHomeX;
    // The meeting, the discovery and the login time are all set before save(), so they reach
    // storage together.
    game.state_.hasMetSeagull = true;
    game.state_.seagull.discovered = true;
    fleet.touchSeagullLastLogin();
    game.save(true);
    return;
  }
  // Set before the dialogue is shown: if the callback ran at once, a later assignment would
  // overwrite its WalkOut and the gull would stay in Talk.
  intro = Intro::Talk;
  std::vector<std::string> lines;
  const Json& table = translateKey("seagull.intro");
  // A text that is not a list, or has no strings in it, leaves lines empty. The gull then walks
  // straight back and does not wait for a dialogue that never opens.
  if (table.is_array())
    for (const Json& line : table)
      if (line.is_string()) lines.push_back(line.get<std::string>());
  const auto walkOut = [this] { intro = Intro::WalkOut; };
  if (game.dialogue_ && !lines.empty())
    game.dialogue_->showCinematicDialogue(std::move(lines), walkOut);
  else
    walkOut();
}

// Lists each gull with the tackle it really fishes with, after the "current" choices are resolved.
// Without an active fleet the list is empty.
std::vector<FishdexGull> Game::seagullFishdexFleet() {
  std::vector<FishdexGull> gulls;
  if (!seagull_ || !seagull_->fleet.isActive()) return gulls;
  SeagullFleet& fleet = seagull_->fleet;
  const double now = seagull_->nowMs();
  const FishingState& f = state_.fishing;
  for (int i = 0; i < fleet.gullCount(); ++i) {
    FishdexGull g;
    g.index = i;
    // Relies on the state holding at least gullCount() gulls; the index is not checked here.
    const GullState& gull = state_.seagull.gulls[static_cast<size_t>(i)];
    // The gull's own rod counts only while it is owned. Otherwise, and for "current", the player's
    // rod is taken.
    g.setup.rodId = gull.equippedRodId != "current" && seagull_->ownsRod(gull.equippedRodId) ? gull.equippedRodId
                                                                                               : f.equippedRodId;
    std::string bait = gull.equippedBaitId.value_or("");
    // Resolved before the stock and route checks, so the player's bait has to pass them as well.
    if (bait == "current") bait = f.equippedBaitId.value_or("");
    g.setup.floor = fleet.effectiveRoute(i).floor;
    // Bait that has run out or does not suit the route is shown as none.
    if (!bait.empty() && (seagull_->baitCount(bait) <= 0 || !fleet.baitFitsRoute(bait, fleet.effectiveRoute(i))))
      bait.clear();
    g.setup.baitId = bait;
    // Gulls have no hook or lure of their own here; the player's are used.
    g.setup.hookId = f.equippedHookId.value_or("");
    g.setup.lureId = f.equippedLureId;
    g.intervalSeconds = fleet.getGullInterval(i, now, state_.seagull.forecastTimelineMs);
    g.rareOnly = fleet.isSpecialist(i);
    gulls.push_back(std::move(g));
  }
  return gulls;
}

// No value for a missing fleet, an index out of range or a gull away on an expedition.
std::optional<double> Game::seagullBridgeX(int gullIndex) {
  if (!seagull_ || gullIndex < 0 || gullIndex >= seagull_->fleet.gullCount() || !seagull_->gullOnBridge(gullIndex))
    return std::nullopt;
  return seagull_->gullX(gullIndex);
}

bool Game::equipSeagullFromFishdex(int gullIndex, std::string_view rodId, std::string_view baitId) {
  if (!seagull_ || !seagull_->fleet.isActive()) return false;
  // Both calls are made before the results are combined, so a refused rod does not keep the bait
  // from being set. False can therefore mean that one of the two was changed.
  const bool rod = seagull_->fleet.setGullRod(gullIndex, rodId);
  const bool bait = seagull_->fleet.setGullBait(gullIndex, baitId);
  if (seagull_->window) seagull_->window->refresh();
  return rod && bait;
}

bool Game::isSeagullIntroRunning() const { return seagull_ && seagull_->intro != GameSeagull::Intro::None; }

void Game::fillSeagullView(RenderContext& c) {
  // Cleared before the early return, so gulls from the previous frame are not drawn again.
  c.seagullGulls.clear();
  c.assignedExpeditionSeagulls.clear();
  GameSeagull& s = *seagull_;
  const bool intro = s.intro != GameSeagull::Intro::None;
  c.seagullSprite = assets_ ? assets_->sheet("seagullSprite") : ImageId{};
  if (state_.evolutionCount < 3 || (!isSeagullMenuAvailable() && !intro)) return;
  c.seagullX = s.introX;
  c.seagullY = kSeagullHomeY;
  // The gull comes in from the right, so it faces left on that walk only.
  c.seagullFacingRight = s.intro != GameSeagull::Intro::WalkIn;
  c.seagullState = intro ? (s.intro == GameSeagull::Intro::Talk ? "idle" : "walk") : "idle";
  c.seagullFlyHeight = s.fleet.flyHeight();
  for (int i = 0; i < s.fleet.gullCount(); ++i) {
    const GullState& g = state_.seagull.gulls[static_cast<size_t>(i)];
    RenderSeagull gull;
    gull.index = i;
    gull.facingRight = !intro || c.seagullFacingRight;
    gull.rodId = g.equippedRodId != "current" && s.ownsRod(g.equippedRodId) ? g.equippedRodId
                                                                              : state_.fishing.equippedRodId;
    // During the intro a gull is drawn at the bridge whatever its route says, so the first one
    // appears even if it is assigned to a floor.
    if (s.gullOnBridge(i) || intro) {
      if (intro && i > 0) continue;  // only the first gull comes to meet the player
      gull.x = intro ? s.introX : s.gullX(i);
      gull.y = kSeagullHomeY;
      c.seagullGulls.push_back(gull);
    } else {
      gull.floor = s.fleet.effectiveRoute(i).floor;
      c.assignedExpeditionSeagulls.push_back(gull);
    }
  }
  // Positions come last, because the spacing depends on how many gulls share the floor.
  placeAssignedSeagulls(c);
}

// The gulls of the current run floor stand at its fishing spot's left edge + 28 px, 6 px above its
// bottom, spread by their count, each facing the spot's centre.
void Game::placeAssignedSeagulls(RenderContext& c) {
  // Returning early leaves the gulls in the list without a position and without onScreen being set
  // here.
  if (c.assignedExpeditionSeagulls.empty() || !mapObjects_ || !isOnExpeditionRunMap()) return;
  const int floor = seagull_->fishing().getCurrentExpeditionFloorForFishing();
  const MapObjectList* objects = mapObjects_->mapObjects(currentMap);
  if (!objects || floor <= 0) return;
  const MapObject* spot = nullptr;
  for (const MapObject& o : *objects)
    if (o.type == map_object_type::kFishingZone) {
      // The first fishing zone in the list is used; further ones are ignored.
      spot = &o;
      break;
    }
  if (!spot) return;
  // A missing or non-finite scale counts as 1, and a missing or non-positive size as 32 before
  // scaling.
  const double scale = spot->scale && std::isfinite(*spot->scale) ? *spot->scale : 1;
  const double w = (spot->sw && *spot->sw > 0 ? *spot->sw : 32) * scale;
  const double h = (spot->sh && *spot->sh > 0 ? *spot->sh : 32) * scale;
  int count = 0;
  // Gulls of other floors stay in the list but do not count, so they leave no gaps in the row.
  for (const RenderSeagull& g : c.assignedExpeditionSeagulls) count += g.floor == floor ? 1 : 0;
  int n = 0;
  for (RenderSeagull& g : c.assignedExpeditionSeagulls) {
    if (g.floor != floor) continue;
    // Two gulls stand at -38 and 38, three at -76, 0 and 76. From four on the halving is
    // whole-numbered, so four stand at -144, -72, 0 and 72.
    const double spread = count == 1   ? 0
                          : count == 2 ? (n == 0 ? -38 : 38)
                          : count == 3 ? (n - 1) * 76.0
                                       : 72.0 * (n - count / 2);
    // The spot's x is its centre and its y the bottom edge. With x 400 and a width of 64, a single
    // gull stands at 400 - 32 + 28 = 396 and faces right; of two, the one at 358 faces right and
    // the one at 434 left.
    g.x = spot->x - w / 2 + 28 + spread;
    g.y = spot->y - 6;
    g.targetX = spot->x;
    g.targetY = spot->y - h / 2;
    g.facingRight = g.targetX >= g.x;
    g.onScreen = true;
    ++n;
  }
}

}  // namespace qwib
