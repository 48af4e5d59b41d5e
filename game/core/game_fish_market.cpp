// The fish market in the game: the manager over `aquarium.market`, its 1 s sync, the clerk's
// contracts window, the penguins of the market map, the leave button and the market buffs
// the fishing and the parrot read.
#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/data/fish_ids.h"
#include "game/expedition/expedition_combat.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_market_contracts_window.h"
#include "game/fishing/fish_market_manager.h"
#include "game/fishing/fish_market_penguins.h"
#include "game/i18n/localization.h"
#include "game/i18n/text_format.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/ui/hud/floating_button_layout.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/pinned_trackers_column.h"
#include "game/ui/windows/game_confirmation.h"
#include "game/ui/windows/managed_windows.h"
#include "game/ui/windows/window_layer.h"
#include "game/world/map_object_collision_resolver.h"
#include "game/world/map_object_store.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// Connects the fish market's manager, penguins and contracts window to the game. Loading repairs
// the saved market record and builds the manager on callbacks that read the live state;
// registering the steps then adds the penguins, the window, the leave button and two update steps,
// all resting on that manager. One step syncs the contracts about once a second, the other moves
// the penguins while the player is on the market map. All of it lives in one holder made on first
// use, and the queries give neutral answers while their part of it is absent.
constexpr double kFishMarketSyncSeconds = 1;
constexpr double kFishMarketFloatRise = 70;
// The element, its HUD rule and its label updates all find the button by this id.
constexpr std::string_view kFishMarketExitId = "fish-market-exit-btn";

// The inventory entry of exactly this id, or null.
Json* fishMarketInventoryEntry(Json& inventory, std::string_view id) {
  if (!inventory.is_array()) return nullptr;
  for (Json& e : inventory)
    if (e.is_object() && e.contains("fishId") && e["fishId"].is_string() && e["fishId"].get<std::string>() == id)
      return &e;
  return nullptr;
}

// Turns a saved list into strings. A missing list or one that is not an array gives an empty
// result, and elements that are not strings are dropped.
std::vector<std::string> fishMarketIdList(const std::optional<Json>& list) {
  std::vector<std::string> out;
  if (list && list->is_array())
    for (const Json& id : *list)
      if (id.is_string()) out.push_back(id.get<std::string>());
  return out;
}

}  // namespace

// Members are destroyed in reverse order, so the steps and the window go before the manager they
// use. Keep the manager declared first.
struct Game::GameFishMarket {
  std::unique_ptr<FishMarketManager> manager;
  std::unique_ptr<FishMarketPenguins> penguins;
  std::unique_ptr<FishMarketContractsWindow> window;
  std::unique_ptr<UpdateStep> syncStep;
  std::unique_ptr<UpdateStep> penguinStep;
  Dom::ListenerId exitListener = 0;
  // A separate flag, so that no listener id has to stand for "not listening".
  bool exitListening = false;
  int penguinsMap = -1;  // the map the penguins were laid out for
  std::string exitLabel;  // what the leave button says (the language may change)
};

// The delete belongs here, where the struct is complete; deleting it through an incomplete type
// would not run its members' destructors properly.
void Game::GameFishMarketDeleter::operator()(GameFishMarket* market) const { delete market; }

Game::GameFishMarket& Game::fishMarket() {
  // Made at the first call, whichever comes first, loading or registering the steps. The read-only
  // queries test fishMarket_ themselves and do not create it. A plain new is needed because
  // make_unique cannot supply the custom deleter.
  if (!fishMarket_) fishMarket_.reset(new GameFishMarket());
  return *fishMarket_;
}

// The load hook: the record repaired, then the manager over the live state.
void Game::createFishMarket(GameState& state) {
  // The repair runs at every call, before the early return below, since each loaded record needs
  // it even when the manager already exists.
  normalizeFishMarketState(state.aquarium.market, state.nextCollectionStageUnlocked.value_or(false),
                           browser_.timers->wallClockMs());
  GameFishMarket& fm = fishMarket();
  if (fm.manager) return;
  FishMarketHost host;
  // The record is looked up at each call, so the manager follows a replaced state without being
  // rebuilt. The written return type matters: left to deduction, the lambda would return a copy
  // and changes would not reach the save.
  host.market = [this]() -> Json& { return state_.aquarium.market; };
  Timers* timers = browser_.timers;
  host.nowMs = [timers] { return timers->wallClockMs(); };
  host.resonancePoints = [this] { return aquariumManager().getResonancePoints(); };
  host.fishMarketMilestoneReached = [this] { return aquariumManager().isMilestoneReached("fish_market"); };
  host.rerollMilestoneReached = [this] { return aquariumManager().isMilestoneReached("market_rerolls"); };
  host.legacyMilestoneCount = [this]() -> std::optional<double> {
    const auto& count = state_.aquarium.legacyResonanceMilestoneCount;
    // A saved count that is missing, not a number or not finite becomes "no count", which keeps it
    // distinct from a real 0.
    if (count && count->is_number() && std::isfinite(count->get<double>())) return count->get<double>();
    return std::nullopt;
  };
  // The board turns over with the quest merchant's day.
  host.questBoardWindow = [this]() -> std::optional<std::pair<double, double>> {
    const QuestMerchantManager* q = questMerchantManager();
    // Until the quest merchant is unlocked there is no day to follow, so no window is given;
    // otherwise the pair is the last refresh, then the next.
    if (!q || !q->isUnlocked()) return std::nullopt;
    return std::make_pair(q->getState().lastRefreshAt, q->getState().nextRefreshAt);
  };
  host.discoveredFish = [this](bool shiny) {
    return fishMarketIdList(shiny ? state_.discoveredShinyFish : state_.discoveredFish);
  };
  host.inventoryCount = [this](std::string_view id) { return fishInventory().getFishEntryCount(id); };
  host.inventoryLocked = [this](std::string_view id) { return fishInventory().isFishLocked(id); };
  host.consumeInventory = [this](std::string_view id, double count) { fishInventory().takeFishEntry(id, count); };
  host.requestSave = [this] { requestSave(); };
  host.refreshCurrencyHud = [this] { updateCurrencyHUD(); };
  host.refreshParrotBonuses = [this] {
    // The refresh goes through the expedition combat and does nothing before that exists.
    if (expeditionCombat_) expeditionCombat_->refreshParrotBonuses();
  };
  fm.manager = std::make_unique<FishMarketManager>(std::move(host));
}

void Game::onFishMarketStateReplaced() {
  // The order matters: the new record is repaired before the sync reads it, and the window is
  // refreshed last so that it draws the synced contracts.
  normalizeFishMarketState(state_.aquarium.market, state_.nextCollectionStageUnlocked.value_or(false),
                           browser_.timers->wallClockMs());
  syncFishMarketState(true);
  if (fishMarket_ && fishMarket_->window) fishMarket_->window->refresh();
}

void Game::registerFishMarketSteps() {
  GameFishMarket& fm = fishMarket();
  // The window and both steps use the manager without checking it, so it must exist from here on.
  if (!fm.manager) createFishMarket(state_);
  fm.manager->sync(false);  // once at start
  // The penguins get two callbacks: a source of random numbers and a test for blocked points. A
  // point is blocked when it lies strictly inside the box of a collider: around x 100 with a half
  // width of 20, 119 is blocked and 120 is free, provided y is inside too. Objects without a
  // collider never block, and without map objects nothing does.
  fm.penguins = std::make_unique<FishMarketPenguins>([this] { return random_.next(); }, [this](double x, double y) {
    if (!mapObjects_) return false;
    const MapObjectListPtr list = mapObjects_->collisionObjects(map_id::kFishMarket);
    for (size_t i = 0; i < list->size(); ++i)
      if (auto c = colliderOf((*list)[i], i))
        if (std::abs(x - c->x) < c->halfWidth && std::abs(y - c->y) < c->halfHeight) return true;
    return false;
  });
  // Without a page there is no contracts window, but the sync and the penguins below still run;
  // that is why later code tests the window separately.
  if (browser_.dom) {
    FishMarketContractsWindowHost host;
    host.fishName = [](std::string_view id) {
      const FishSpecies* s = findFishSpecies(id);
      // An unknown species is shown by its raw id rather than as an empty name.
      return s ? qwib::fishName(*s) : std::string(id);
    };
    host.showResult = [this](const FishMarketResult& r) {
      showFloatText(translateText(r.message), state_.player.x, state_.player.y - kFishMarketFloatRise,
                    r.ok ? "#22c55e" : "#fca5a5");
    };
    host.confirmAbandon = [this](std::string_view, std::function<void()> confirm) {
      ConfirmationOptions o;
      o.title = translateText("fishMarket.abandon.title");
      o.lines.push_back({formatText("fishMarket.abandon.body",
                                    {{"time", formatFishMarketDuration(FISH_MARKET_ABANDON_COOLDOWN_MS)}})
                             .text});
      ConfirmationLine warning;
      warning.text = translateText("fishMarket.abandon.warning");
      warning.tone = "danger";
      o.lines.push_back(warning);
      o.cancelText = translateText("fishMarket.abandon.keep");
      o.confirmText = translateText("fishMarket.abandon.confirm");
      o.confirmTone = "danger";
      o.cancelTone = "default";
      o.onConfirm = confirm;
      // The callback was copied into the options, not moved, so it can still be called here after
      // the options have been handed over.
      if (!showGameConfirmation(std::move(o))) confirm();  // no confirmation window: as confirmed
    };
    host.bringToFront = [this](std::string_view id) { bringManagedWindowToFront(id); };
    // The contracts sit in a tab of the quest merchant's window, so closing them from inside has
    // to close the window around them.
    host.onEmbeddedClose = [this] { closeQuestMerchantWindow(); };
    fm.window = std::make_unique<FishMarketContractsWindow>(browser_, *fm.manager, std::move(host));
    pageInput_.addEscapeCloser(EscapeOrder::FishMarketWindow, [this] {
      return fishMarket_ && fishMarket_->window && fishMarket_->window->handleEscape();
    });
  }
  // Every second of game time; an open contracts window keeps itself live instead.
  fm.syncStep = std::make_unique<FunctionStep>([this, timer = 0.0](double dt) mutable {
    timer += dt;
    if (timer < kFishMarketSyncSeconds) return true;
    // The timer restarts at 0 and drops the surplus: 0.9 plus a step of 0.3 syncs at 1.2, and the
    // next sync waits a full second again. A very long step therefore causes one sync, not
    // several.
    timer = 0;
    GameFishMarket& m = fishMarket();
    // Both branches sync the manager; the first also refreshes the open window.
    if (m.window && m.window->isOpen()) syncOpenFishMarketContractsLiveState();
    else m.manager->sync(false);
    if (currentMap == map_id::kFishMarket && browser_.dom) {
      std::string label = translateText("fishMarket.leaveMarket");
      // The new label is remembered only once the page has accepted it, so a failed update is
      // tried again at the next sync.
      if (label != m.exitLabel && browser_.dom->setText(kFishMarketExitId, label)) m.exitLabel = std::move(label);
    }
    return true;
  });
  steps_->add(UpdateStepId::ContractsSync, *fm.syncStep);
  fm.penguinStep = std::make_unique<FunctionStep>([this](double dt) {
    GameFishMarket& m = fishMarket();
    if (currentMap != map_id::kFishMarket || !m.penguins) {
      m.penguinsMap = -1;  // laid out again at the next arrival
      return true;
    }
    // The layout needs the size of the market's own world, so it is made on the first step after
    // arrival and before any movement.
    if (m.penguinsMap != currentMap) {
      m.penguins->reset(worldWidth, worldHeight);
      m.penguinsMap = currentMap;
    }
    m.penguins->update(dt);
    return true;
  });
  steps_->add(UpdateStepId::Expedition, *fm.penguinStep);
  createFishMarketExitButton();
}

void Game::createFishMarketExitButton() {
  if (!browser_.dom || !hud_) return;
  Dom& dom = *browser_.dom;
  // An element that is already there is kept as it is. A new one starts hidden, and the HUD rule
  // below decides when it shows.
  if (!dom.exists(kFishMarketExitId) && dom.createElement("game-area", "button", kFishMarketExitId)) {
    dom.setAttribute(kFishMarketExitId, "type", "button");
    dom.setAttribute(kFishMarketExitId, "class", "floating-btn fish-market-exit-btn");
    dom.setAttribute(kFishMarketExitId, "data-action", "fish-market-exit");
    dom.setStyle(kFishMarketExitId, "display", "none");
  }
  HudButtonRule rule;
  rule.show = [this] { return currentMap == map_id::kFishMarket; };
  rule.labelKey = [] { return std::string("fishMarket.leaveMarket"); };
  rule.click = [this] { returnToAquariumFromFishMarket(); };
  hud_->floatingButtons().connect(kFishMarketExitId, std::move(rule));
  GameFishMarket& fm = fishMarket();
  // Guards against a second listener, which would handle each click twice, if this method is
  // called again.
  if (!fm.exitListening) {
    fm.exitListener = dom.addEventListener("click", [this](DomEvent& e) {
      if (e.action() == "fish-market-exit") returnToAquariumFromFishMarket();
    });
    fm.exitListening = true;
  }
  fm.exitLabel = translateText("fishMarket.leaveMarket");
  dom.setText(kFishMarketExitId, fm.exitLabel);

  // The pinned contracts' card: each requirement's owned / needed, the progress over all.
  PinnedTracker tracker;
  // The signature and the markup use the manager unchecked, so they may be asked for only while
  // this answers true.
  tracker.present = [this] { return fishMarketManager() && !fishMarketManager()->getPinnedContractViews().empty(); };
  // Sums up what the card shows, so a change can be noticed by comparing strings. In English,
  // contract "c1" with 3 owned of a locked fish and 0 of another gives "en|c1,3L,0". Anything new
  // that the markup displays has to be added here as well, or the card could go stale.
  tracker.signature = [this] {
    std::string sig = getLanguage();
    for (const auto& v : fishMarketManager()->getPinnedContractViews()) {
      sig += "|" + v.contract.id;
      for (const auto& r : v.requirements) sig += "," + js::numberToString(r.owned) + (r.locked ? "L" : "");
    }
    return sig;
  };
  tracker.markup = [this] {
    MarkupBuilder b;
    b.element("div", translateText("fishMarket.penguins.contractClerk"));
    for (const auto& v : fishMarketManager()->getPinnedContractViews()) {
      // An unrecognised rarity takes the colour of the first table row instead of indexing outside
      // the table.
      const int rarity = fishMarketRarityIndex(v.contract.reward.rarity).value_or(0);
      b.open("div").attr("class", "pinned-fish-contract").attr("data-contract", v.contract.id);
      // Progress runs as a fraction and is rounded down, so 0.999 shows 99% and the card does not
      // claim completion early.
      b.open("div").attr("style", std::string("color: ") + FISH_MARKET_RARITY_TABLE[rarity].color)
          .text(js::numberToString(std::floor(v.progress * 100)) + "%").close();
      for (const auto& r : v.requirements) {
        const FishSpecies* s = findFishSpecies(r.requirement.fishId);
        const std::string name = s ? qwib::fishName(*s) : r.requirement.fishId;
        // Locked is tested first: a locked fish stays red even when enough are owned.
        const char* tone = r.locked ? "#fca5a5" : r.ready ? "#22c55e" : "#f59e0b";
        // The owned number is capped at the required one, so 7 owned of 5 needed reads 5/5.
        b.open("div").attr("style", std::string("color: ") + tone)
            .text((r.requirement.shiny ? formatText("fishMarket.contracts.shinyName", {{"name", name}}).text : name) +
                  " " + js::numberToString(std::min(r.owned, r.requirement.count)) + "/" +
                  js::numberToString(r.requirement.count))
            .close();
      }
      b.close();
    }
    return b.build();
  };
  hud_->pinnedTrackers().connect(1, std::move(tracker));
}

// Null until the load hook or the step registration has built the manager; callers have to check.
FishMarketManager* Game::fishMarketManager() { return fishMarket_ ? fishMarket_->manager.get() : nullptr; }

const FishMarketPenguins* Game::fishMarketPenguins() const {
  return fishMarket_ ? fishMarket_->penguins.get() : nullptr;
}

bool Game::isFishMarketUnlocked() const {
  return fishMarket_ && fishMarket_->manager && fishMarket_->manager->isUnlocked();
}

void Game::syncFishMarketState(bool silent) {
  if (FishMarketManager* m = fishMarketManager()) m->sync(silent);
}

void Game::closeFishMarketWindow() {
  if (fishMarket_ && fishMarket_->window) fishMarket_->window->close();
}

bool Game::enterFishMarketFromAquarium() {
  // A locked market: the aquarium floats its points message.
  if (!isFishMarketUnlocked() || currentMap == map_id::kFishMarket) return false;
  // The window is closed before the trip so that it does not stay open across the map change; the
  // way back does the same.
  closeFishMarketWindow();
  syncFishMarketState(false);
  return startMapTransition(1, map_id::kFishMarket);
}

bool Game::returnToAquariumFromFishMarket() {
  if (currentMap != map_id::kFishMarket) return false;
  closeFishMarketWindow();
  // If the aquarium is not unlocked, the player leaves to the bridge, so there is a way out of the
  // market in either case.
  const int target = isAquariumUnlocked() ? map_id::kAquarium : map_id::kBridge;
  return startMapTransition(-1, target);
}

bool Game::isPointInsideFishMarketPenguin(double worldX, double worldY) const {
  if (currentMap != map_id::kFishMarket || !fishMarket_ || !fishMarket_->penguins) return false;
  return fishMarket_->penguins->hitTest(worldX, worldY).has_value();
}

void Game::fillFishMarketPenguinsView(RenderContext& c) {
  // Cleared before the early return, so that penguins from the last visit are not drawn on another
  // map.
  c.fishMarketPenguins.clear();
  if (currentMap != map_id::kFishMarket || !fishMarket_ || !fishMarket_->penguins) return;
  // Without assets the sprite is an empty id, but the positions and labels are still filled in.
  c.fishMarketPenguinSprite = assets_ ? assets_->sheet("fishMarketPenguinSprite") : ImageId{};
  const FishMarketPenguins& penguins = *fishMarket_->penguins;
  const std::vector<FishMarketPenguin>& list = penguins.penguins();
  c.fishMarketPenguins.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const FishMarketPenguin& p = list[i];
    RenderFishMarketPenguin& v = c.fishMarketPenguins[i];
    v.id = p.id;
    v.x = p.x;
    v.y = p.y;
    // A facing of 0 counts as right.
    v.facingRight = p.facing >= 0;
    v.animation = static_cast<int>(penguins.spriteRow(static_cast<int>(i)));
    // A row not yet seen by a step (a click's turn) starts at its first frame.
    v.animationTime = v.animation == p.shownRow ? p.animationTime : 0;
    // A penguin without a name key gets an empty label; the key itself is never translated
    // blindly.
    const std::string key = FishMarketPenguins::nameKey(p);
    v.storeLabel = key.empty() ? std::string() : translateText(key);
  }
}

bool Game::tryInteractFishMarketPenguin(double worldX, double worldY) {
  // This check covers the map, the holder and the hit itself, which is what makes it valid to
  // dereference the penguins and the second hit test below.
  if (!isPointInsideFishMarketPenguin(worldX, worldY)) return false;
  FishMarketPenguins& penguins = *fishMarket_->penguins;
  const FishMarketPenguinClick click = penguins.click(*penguins.hitTest(worldX, worldY), state_.player.x);
  switch (click.action) {
    case FishMarketPenguinAction::OpenBaitShop: openFishMarketVendor(); break;
    case FishMarketPenguinAction::OpenContracts: openFishMarketContractsInObjectives(); break;
    case FishMarketPenguinAction::Speak: {
      const FishMarketPenguin& p = penguins.penguins()[click.index];
      // The line floats over the penguin that speaks, not over the player.
      showFloatText(translateText(click.lineKey), p.x, p.y - 96, "#e0f2fe");
      break;
    }
    case FishMarketPenguinAction::None: break;
  }
  // True means that a penguin was hit, even when it had nothing to do, so the caller can tell such
  // a click from one on empty ground.
  return true;
}

void Game::openFishMarketVendor() {
  // The keeper sells the gleaming baits: the bait shop opens on the first of them.
  openFishingWindowOn("bait", "shiny_bait_coastal");
}

void Game::openFishMarketContractsInObjectives() {
  // The clerk's board is the Objectives window's contracts tab.
  openQuestMerchantWindow("contracts");
}

void Game::mountFishMarketContracts(std::string_view containerId) {
  // Without a window, as when the game runs without a page, mounting does nothing, and unmounting
  // likewise.
  if (fishMarket_ && fishMarket_->window) fishMarket_->window->mountInto(containerId);
}

void Game::unmountFishMarketContracts() {
  if (fishMarket_ && fishMarket_->window) fishMarket_->window->unmount();
}

double Game::getFishMarketParrotBuffBonus(std::string_view type) const {
  // A negative bonus counts as 0, so a buff can never become a penalty. Keeping 0.0 as the first
  // argument also turns an undefined result into 0, since std::max returns its first argument when
  // the comparison is false. The two queries below work the same way.
  return fishMarket_ && fishMarket_->manager ? std::max(0.0, fishMarket_->manager->getActiveParrotBuffBonus(type)) : 0;
}

double Game::getFishMarketContractFishingBuffBonus(std::string_view type) const {
  return fishMarket_ && fishMarket_->manager ? std::max(0.0, fishMarket_->manager->getActiveContractBuffBonus(type))
                                             : 0;
}

double Game::getFishMarketExpeditionRewardBonus(std::string_view type) const {
  return fishMarket_ && fishMarket_->manager ? std::max(0.0, fishMarket_->manager->getExpeditionBuffBonus(type)) : 0;
}

std::string Game::getFishMarketContractsRenderSignature() const {
  // Without a window the signature is empty, so it stays constant and signals no change.
  return fishMarket_ && fishMarket_->window ? fishMarket_->window->renderSignature() : std::string();
}

void Game::syncOpenFishMarketContractsLiveState() {
  if (!fishMarket_ || !fishMarket_->manager) return;
  // The sync comes first, so that the window redraws the contracts as they stand now rather than
  // those of a second ago.
  fishMarket_->manager->sync(false);
  if (fishMarket_->window) fishMarket_->window->refresh();
}

}  // namespace qwib
