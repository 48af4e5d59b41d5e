// The parrot forge in the game: its host over the saved records (the parrot, `state.mine`'s gold
// ore, highest area and refinements, the sacrifice record), its window, and the common refresh
// after every success.
#include <algorithm>
#include <cmath>

#include "game/browser/browser.h"
#include "game/core/game.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/expedition_manager.h"
#include "game/mine/mine_state.h"
#include "game/parrot/parrot_forge.h"
#include "game/parrot/parrot_manager.h"
#include "game/parrot/parrot_texts.h"
#include "game/parrot/sacrifice_milestones.h"
#include "game/ui/hud/hud.h"
#include "game/ui/parrot_forge/parrot_forge_ui.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// A stored count as a whole number >= 0; anything else reads as 0.
double forgeStoredCount(const Json* value) {
  // The type is checked before the value is taken, so a missing record or a text in its place
  // gives 0 instead of an error.
  if (!value || !value->is_number()) return 0;
  const double v = value->get<double>();
  // Counts round down: 7.9 reads as 7 and 0.5 as 0. Negative, infinite and NaN values also read as
  // 0.
  return std::isfinite(v) && v > 0 ? std::floor(v) : 0;
}

}  // namespace

// The forge's rules reach the game through this host, which keeps no copies: every value is read
// again from the state or a manager. While a manager is missing, its members answer 0, false or an
// empty value, so the rules can run early.
class GameParrotForgeHost final : public ParrotForgeHost {
 public:
  explicit GameParrotForgeHost(Game& game) : game_(game) {}

  ParrotState* parrot() override { return &game_.state().parrot; }
  // Gold ore, read and spent through the parrot's manager over `state.mine.goldOre` (it folds
  // stray gold records in first). The only two members to swap when the mine owns its count.
  double goldOre() override {
    ParrotManager* parrots = game_.parrotManager();
    return parrots ? parrots->getGoldOreMaterialCount() : 0;
  }
  bool spendGoldOre(double amount) override {
    ParrotManager* parrots = game_.parrotManager();
    // Without a manager nothing is spent and the answer is false, so a caller must check the
    // result before it gives anything in return.
    return parrots && parrots->consumeGoldOreMaterial(amount);
  }
  double mineHighestArea() const override { return game_.state().mine.highestArea.value_or(0); }
  double refinementLevel(EquipmentSlot slot) const override {
    return readEquipmentRefinementLevel(game_.state().mine, slot);
  }
  void setRefinementLevel(EquipmentSlot slot, double level) override {
    MineState& mine = game_.state().mine;
    // The first refinement may come before the mine has an expedition cycle. One is then created
    // with the giants up to the current highest area marked as rewarded, for example 12 at area
    // 12. An existing cycle is left as it is.
    if (!mine.expeditionCycle) mine.expeditionCycle.emplace().rewardedGiants = mineHighestArea();
    setMineRefinementLevel(mine, equipmentSlotName(slot), level);
  }
  bool commonMilestoneUnlocked() const override { return commonSacrificeMilestoneLevel(standing()) >= 1; }
  double skillPointsSacrificed() const override {
    // The expedition's record may be absent, may hold no object or may lack the key; each case
    // ends at 0 before the stored count is read.
    const ExpeditionManager* expedition = game_.expeditionManagerIfReady();
    if (!expedition) return 0;
    const Json& sacrifice = expedition->record().sacrifice;
    if (!sacrifice.is_object()) return 0;
    const auto it = sacrifice.find("skillPointsSacrificed");
    return it == sacrifice.end() ? 0 : forgeStoredCount(&*it);
  }
  double commonMilestoneThreshold() const override { return commonSacrificeMilestoneThreshold(1); }
  double parrotReqwibCount() const override {
    const double count = game_.state().parrot.reqwibCount;
    // Keeps the count a whole number from 0 to 3: 2.7 gives 2, 5 gives 3 and -1 gives 0. NaN is
    // caught first, since clamping would let it through.
    return std::isfinite(count) ? std::clamp(std::floor(count), 0.0, 3.0) : 0;
  }
  double sunflowerLevel(std::string_view id) const override { return game_.state().sunflowerUpgrades.level(id); }
  AuraTierNames auraTierNames() override {
    AuraTierNames names;
    ParrotManager* parrots = game_.parrotManager();
    // Names share their index with AURA_TIERS, so position i is always the name of tier i. The two
    // lists must keep the same order and length.
    for (size_t i = 0; i < names.size(); ++i) names[i] = parrots ? parrots->getAuraArtifactName(AURA_TIERS[i]) : "";
    return names;
  }
  Random& random() override { return game_.random(); }
  double nowMs() const override { return game_.browser().timers ? game_.browser().timers->wallClockMs() : 0; }
  void showForgeMessage(std::string_view text, std::string_view color) override { game_.showParrotForgeMessage(text, color); }
  void afterForgeSuccess() override { game_.afterParrotForgeSuccess(); }

 private:
  // Passes the clamped reqwib count rather than the raw saved one, so the milestone rule sees 0 to
  // 3. With no expedition the standing is a default one.
  SacrificeStanding standing() const {
    const ExpeditionManager* expedition = game_.expeditionManagerIfReady();
    return expedition ? sacrificeStandingOf(expedition->record().sacrifice, parrotReqwibCount()) : SacrificeStanding{};
  }
  Game& game_;
};

// The member order is part of the design: the forge takes the host by reference and the window
// takes the forge, so they are built in this order and destroyed in reverse.
struct Game::GameForge {
  explicit GameForge(Game& game) : host(game), forge(host) {}
  GameParrotForgeHost host;
  ParrotForge forge;
  std::unique_ptr<ParrotForgeUI> window;
};

// Deleting needs the full type, which is defined just above in this source, so the deleter's body
// has to stay below it.
void Game::GameForgeDeleter::operator()(GameForge* forge) const { delete forge; }

// Builds the forge on first use and returns the same one afterwards. The rules work without a
// page; the window is added only when there is a DOM.
Game::GameForge& Game::gameForge() {
  if (forge_) return *forge_;
  // forge_ is set before the window's callbacks are made. They read it when called, and those that
  // come back through gameForge() then find it and return at once.
  forge_.reset(new GameForge(*this));
  // With no page the window stays null. Later calls return at the first line, so the window isn't
  // tried again for this forge.
  if (!browser_.dom) return *forge_;
  ParrotForgeUIHost host;
  host.parrot = [this] { return &state_.parrot; };
  host.forgeUnlocked = [this] { return isParrotForgeUnlocked(); };
  host.milestoneUnlocked = [this] { return forge_->host.commonMilestoneUnlocked(); };
  host.skillPointsSacrificed = [this] { return forge_->host.skillPointsSacrificed(); };
  host.milestoneThreshold = [this] { return forge_->host.commonMilestoneThreshold(); };
  host.goldOre = [this] { return forge_->host.goldOre(); };
  host.mineHighestArea = [this] { return forge_->host.mineHighestArea(); };
  host.refinementLevel = [this](EquipmentSlot slot) { return forge_->host.refinementLevel(slot); };
  host.reqwibCount = [this] { return forge_->host.parrotReqwibCount(); };
  host.equipmentName = [this](EquipmentSlot slot) { return getStarterEquipmentDisplayState(slot).name; };
  host.sellItem = [this](std::string_view id) { sellArtifact(id); };
  host.toggleLock = [this](std::string_view id) {
    if (ParrotManager* parrots = parrotManager()) parrots->toggleParrotItemLock(id);
  };
  host.forceCurrencyHud = [this] {
    if (hud_) hud_->currency().forceUpdateCurrencyHUD();
  };
  host.bringToFront = [this](std::string_view id) { bringManagedWindowToFront(id); };
  // Travel is refused from the secret room and from both mine maps.
  host.canTravelToDungeon = [this] {
    return currentMap != map_id::kSecretRoom1 && currentMap != map_id::kMineRoom &&
           currentMap != map_id::kMineTreasureRoom;
  };
  host.travelToDungeon = [this] {
    ExpeditionStartTransitionOptions options;
    // The two trips start the same transition with the same first argument, 1, and differ only in
    // the flag that picks the room to enter.
    options.enterSecretRoom = true;
    startExpeditionWithTransition(1, options);
  };
  host.mineEntranceOpen = [this] { return state_.floorOneMineEntranceOpened; };
  host.travelToMine = [this] {
    ExpeditionStartTransitionOptions options;
    options.enterMineRoom = true;
    startExpeditionWithTransition(1, options);
  };
  host.showMessage = [this](std::string_view text, std::string_view color) { showParrotForgeMessage(text, color); };
  forge_->window = std::make_unique<ParrotForgeUI>(browser_, forge_->forge, std::move(host));
  return *forge_;
}

ParrotForge& Game::parrotForge() { return gameForge().forge; }
ParrotForgeUI* Game::parrotForgeUI() { return gameForge().window.get(); }

bool Game::isParrotForgeUnlocked() { return parrotForge().isParrotForgeUnlocked(); }

bool Game::openParrotForge(std::string_view tab) {
  ParrotForgeUI* window = parrotForgeUI();
  return window && window->open(tab);
}

// Looks at forge_ directly instead of through gameForge(), so asking whether the window is open,
// closing it or refreshing it never builds a forge.
bool Game::isParrotForgeOpen() { return forge_ && forge_->window && forge_->window->isOpen(); }

void Game::closeParrotForge() {
  if (isParrotForgeOpen()) forge_->window->close();
}

void Game::refreshParrotForgeIfOpen() {
  if (isParrotForgeOpen()) forge_->window->refreshIfOpen();
}

// Closes the window before clearing, so it isn't left showing picks that are gone. The pending
// effects are dropped too, or they could play for an item no longer selected. This call builds the
// forge if there was none.
void Game::resetParrotForgeSelections() {
  closeParrotForge();
  ParrotForge& forge = parrotForge();
  forge.selectedInfuseArtifactInstanceId.clear();
  forge.fusionSlotInstanceIds = {};
  forge.pendingEquipmentUpgradeFxSlot.reset();
  forge.pendingForgeInfuseFx.reset();
  forge.pendingForgeFusionFx.reset();
}

bool Game::runParrotAutoAuraConversion() { return parrotForge().runAutoConversionPass(); }

// Refusals and results float in the middle of the page.
void Game::showParrotForgeMessage(std::string_view text, std::string_view color) {
  // The screen's middle is the fallback when there is no page or no game area. Otherwise the
  // area's own middle is used: with left at 100 and width 800, x becomes 500.
  double x = screenWidth / 2, y = screenHeight / 2;
  if (browser_.dom)
    if (const auto rect = browser_.dom->boundingClientRect("game-area")) {
      x = rect->left + rect->width / 2;
      y = rect->top + rect->height / 2;
    }
  showDOMFloatText(text, x, y, color, 22);
}

void Game::afterParrotForgeSuccess() {
  // Bonuses are worked out first, so the HUD, menu and forge window drawn after them show the new
  // totals. The save is requested last, once the success is fully applied.
  if (ParrotManager* parrots = parrotManager()) parrots->refreshParrotBonuses();
  updateParrotHUD();
  if (hud_) hud_->currency().forceUpdateCurrencyHUD();
  requestParrotMenuRefresh(true);
  refreshParrotForgeIfOpen();
  requestSave();
}

}  // namespace qwib
