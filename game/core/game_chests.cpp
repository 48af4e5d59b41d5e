// The chests' and selling's glue: the chest window over the expedition's chest counters, the
// batch commit's host (the parrot's record, the counters, the refreshes) and the reward floats.
#include <cmath>
#include <stdexcept>

#include "game/base/check.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/core/game.h"
#include "game/core/game_parrot_host.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/expedition_manager.h"
#include "game/i18n/localization.h"
#include "game/parrot/chest_apply.h"
#include "game/parrot/chest_selling.h"
#include "game/parrot/parrot_manager.h"
#include "game/parrot/parrot_skills.h"
#include "game/parrot/parrot_texts.h"
#include "game/ui/chest_window/chest_opening_ui.h"

namespace qwib {
namespace {

// Joins the expedition's chest counters, the parrot's record and the chest window. Rewards pass
// through applyChestRewardsBatch, which gives the batch commit a GameChestApplyHost to read and
// consume chests, refresh the displays and queue floats. The shared GameChests is built by
// chests() on first use and needs the parrot's host, so callers test parrotHost_ before asking for
// it. Queued floats with the same label and colour merge during a short delay and are then shown
// above the player.
constexpr double kChestFloatDelayMs = 80;
constexpr double kChestFloatRise = 40, kChestFloatStep = 18, kChestFloatSway = 12;
constexpr double kChestAuraFloatRise = 72, kChestAuraFloatStep = 16;
constexpr const char* kChestNoticeColor = "#ef4444";
constexpr const char* kSunflowerBlossomRoute = "d_desert_blossom_route";

// Keyed by rarity alone, so the material and equipment counts need a ledger each; in one object a
// shared rarity would overwrite the other group's count. Types with a count of zero are left out.
Json chestLedgerCounts(const ChestCounts& counts, ChestGroup group) {
  Json out = Json::object();
  for (const ChestTypeConfig& config : CHEST_TYPE_CONFIGS)
    if (config.group == group && counts.of(config.type) > 0) out[std::string(config.rarity)] = counts.of(config.type);
  return out;
}

struct QueuedChestFloat {
  std::string label;
  std::string color;
  double amount = 0;
};

}  // namespace

// The batch commit's view of the game.
class GameChestApplyHost final : public ChestApplyHost {
 public:
  GameChestApplyHost(Game& game, ParrotHost& parrots) : game_(game), parrots_(parrots) {}

  ParrotState* parrot() override { return &game_.state().parrot; }
  ChestCounts chestCounts() override { return game_.getChestOpeningCounts(true); }
  void consumeChests(const ChestCounts& counts) override {
    // Null while the expedition is not ready; the loop below then throws before the pointer is
    // used.
    ExpeditionManager* manager = game_.expeditionManagerIfReady() ? &game_.expeditionManager() : nullptr;
    // Checked whole before anything is taken: a short count takes nothing.
    const ChestCounts held = chestCounts();
    // One type asking for more than is held fails the whole call: with 3 held, asking for 4 throws
    // and both ledgers stay as they were. A missing manager throws even when the counts asked for
    // are zero.
    for (size_t i = 0; i < kChestTypeCount; ++i)
      if (counts.byType[i] > held.byType[i] || !manager) throw std::runtime_error("chest_count_short");
    manager->consumeChestCounts(chestLedgerCounts(counts, ChestGroup::Material));
    manager->consumeEquipmentChestCounts(chestLedgerCounts(counts, ChestGroup::Equipment));
  }
  double reqwibSkillPointMultiplier() override {
    const ExpeditionManager* manager = game_.expeditionManagerIfReady();
    // Without an expedition manager the multiplier is worked out as for level 1.
    return parrotReqwibSkillPointMultiplier(game_.state().parrot, manager ? manager->getProgress().level : 1);
  }
  // The community goal's "skillPointGain" reward answers 1 until the community goals give it.
  Random& random() override { return game_.random(); }
  double nowMs() override { return game_.browser().timers ? game_.browser().timers->wallClockMs() : 0; }
  void itemsAdded() override {
    // The bonuses are refreshed before the HUD is updated, so the HUD does not draw from the old
    // ones.
    if (ParrotManager* parrots = game_.parrotManager()) parrots->refreshParrotBonuses();
    parrotHost().updateParrotHUD();
  }
  void skillPointsGained(double amount) override {
    game_.reportCurrencyGain("parrotsp", amount);
    game_.updateCurrencyHUD();
  }
  void showCatchPopup(const ArtifactDefinition& item, double amount) override {
    parrotHost().showArtifactCatchPopup(item, amount);
  }
  void showInventoryFull() override { parrotHost().showParrotNotice(parrotText(PARROT_INVENTORY_FULL_KEY)); }
  void queueRewardFloat(std::string_view label, double amount, std::string_view color) override {
    game_.queueChestRewardFloat(label, amount, color);
  }
  void showAuraFloat(std::string_view text, int index, std::string_view color) override {
    const auto& player = game_.state().player;
    // The index stacks floats upwards: index 0 sits 72 above the player, index 2 sits 72 + 2 * 16
    // = 104 above.
    game_.showFloatText(text, player.x, player.y - kChestAuraFloatRise - kChestAuraFloatStep * index, color);
  }
  void refreshCurrencyAndMenu() override {
    game_.updateCurrencyHUD();
    parrotHost().refreshParrotMenu();
  }
  void requestSave() override { game_.requestSave(); }

 private:
  ParrotHost& parrotHost() { return parrots_; }
  Game& game_;
  ParrotHost& parrots_;
};

// State that exists only once chests are used: the commit host, the window, and the floats waiting
// for their timer. The host keeps references to the game and the parrot's host, so this must not
// outlive either. A floatTimer of 0 means that no flush is scheduled.
struct Game::GameChests {
  GameChests(Game& game, ParrotHost& parrots, Timers* timers) : applyHost(game, parrots), timers(timers) {}
  ~GameChests() {
    // The float timer's callback holds the game: it goes with it.
    if (floatTimer && timers) timers->clearTimer(floatTimer);
  }
  GameChestApplyHost applyHost;
  Timers* timers;
  std::unique_ptr<ChestOpeningUI> window;
  std::vector<QueuedChestFloat> floats;
  Timers::TimerId floatTimer = 0;
};

// Defined here because deleting needs the complete GameChests type, which this file provides.
void Game::GameChestsDeleter::operator()(GameChests* chests) const { delete chests; }

// Returns the one GameChests, building it and wiring the window's callbacks on the first call.
// Later calls return at the first line, so the wiring happens once. Without a DOM the object still
// serves the batch commit, but its window stays null, which is why openChestWindow tests the
// window separately.
Game::GameChests& Game::chests() {
  if (chests_) return *chests_;
  QWIB_ASSERT(parrotHost_, "the chests come after the parrot's host");
  chests_.reset(new GameChests(*this, *parrotHost_, browser_.timers));
  if (!browser_.dom) return *chests_;
  ChestOpeningHost host;
  host.apply = [this](const std::vector<ChestReward>& rewards, bool defer) {
    return applyChestRewardsBatch(rewards, defer);
  };
  // The sacrifice milestones' skill point factor.
  host.sacrificeMultiplier = [this] { return sacrificeSkillPointFactor(); };
  host.materialChanceBonus = [this] { return hasSunflowerUpgrade(kSunflowerBlossomRoute) ? 0.05 : 0.0; };
  // Tells how much of a reward the player already has. A reward that is not an artifact is
  // answered with the spendable skill points, and an unknown artifact name with 0. Auras and gold
  // ore are counted by the parrot manager, 0 while there is none; other artifacts are counted by
  // name in the parrot's record.
  host.ownedAmount = [this](const ChestReward& reward) -> double {
    if (reward.type != kChestArtifactType) return spendableParrotSkillPoints(state_.parrot);
    const ArtifactDefinition* item = findArtifactByName(reward.artifactName.value_or(""));
    if (!item) return 0;
    ParrotManager* parrots = parrotManager();
    if (auraTierIndex(item->id)) return parrots ? parrots->getAuraCount(item->id) : 0;
    if (item->id == GOLD_ORE_ID) return parrots ? parrots->getGoldOreMaterialCount() : 0;
    return countParrotItemsNamed(&state_.parrot, item->name);
  };
  host.isInventoryFull = [this] { return isParrotInventoryFull(&state_.parrot); };
  host.onInventoryFull = [this](std::string_view text) {
    const auto rect = browser_.dom->boundingClientRect(ChestOpeningUI::kWindowId);
    // Centres the notice on the window's top edge: a window at left 300 with width 400 puts it at
    // x 500. With no rectangle it falls back to 0, 0.
    const double x = rect ? rect->left + rect->width / 2 : 0, y = rect ? rect->top : 0;
    showDOMFloatText(text, x, y, kChestNoticeColor, 24);
  };
  // The saved settings are normalised on each read, so the window never receives the raw record.
  host.getAutoDiscardConfig = [this] {
    return normalizeChestAutoDiscardConfig(state_.parrot.autoDiscardArtifactRarities,
                                           state_.parrot.autoDiscardDuplicateArtifacts);
  };
  host.onAutoDiscardConfigChange = [this](const ChestAutoDiscardConfig& config) {
    state_.parrot.autoDiscardArtifactRarities = config.rarities;
    state_.parrot.autoDiscardDuplicateArtifacts = config.discardDuplicates;
    requestSave();
  };
  // The same two refreshes as the commit host's refreshCurrencyAndMenu, run once when the whole
  // opening run is complete.
  host.onOpenUntilFullComplete = [this] {
    updateCurrencyHUD();
    parrotHost_->refreshParrotMenu();
  };
  host.bringToFront = [this](std::string_view id) { bringManagedWindowToFront(id); };
  // The window shares the game's generator by pointer, so its draws advance the same sequence as
  // the game's other draws.
  host.random = &random_;
  chests_->window = std::make_unique<ChestOpeningUI>(browser_, std::move(host));
  return *chests_;
}

bool Game::openChestWindow(std::string_view rarity) {
  if (!expedition_ || !parrotHost_) return false;
  GameChests& c = chests();
  if (!c.window) return false;
  // Equipment counts only, with those of the current run included; the result is whatever the
  // window reports.
  return c.window->open(expedition_->getEquipmentChestCounts(true).byRarity, rarity);
}

// Looks at chests_ directly instead of calling chests(), so asking does not build the window.
bool Game::isChestWindowOpen() { return chests_ && chests_->window && chests_->window->isOpen(); }

void Game::closeChestWindow() {
  if (isChestWindowOpen()) chests_->window->close();
}

// Sells one item by its instance id and returns true only when the sale went through. A full
// inventory shows the parrot's notice; other failures return false silently. The follow-up steps
// run only after the record has changed.
bool Game::sellArtifact(std::string_view instanceId) {
  const double nowMs = browser_.timers ? browser_.timers->wallClockMs() : 0;
  const ParrotSale sale = sellParrotItem(state_.parrot, instanceId, nowMs, random_);
  if (sale.result == ParrotSellResult::InventoryFull) {
    parrotHost_->showParrotNotice(parrotText(PARROT_INVENTORY_FULL_KEY));
    return false;
  }
  if (sale.result != ParrotSellResult::Sold) return false;
  runParrotAutoAuraConversion();  // the forge's automatic pass follows every aura gain
  // Comes after the aura conversion, so the bonuses are worked out from the auras as they stand
  // afterwards.
  if (parrotManager_) parrotManager_->refreshParrotBonuses();
  parrotHost_->updateParrotHUD();
  parrotHost_->refreshParrotMenu();
  requestSave();
  showFloatText("+" + spiritAuraRewardLabel(sale.value), state_.player.x, state_.player.y - kChestFloatRise,
                itemRarityColor(sale.rarity));
  return true;
}

// Returns the rewards that were applied, or an empty list while the parrot's host does not exist.
std::vector<ChestReward> Game::applyChestRewardsBatch(const std::vector<ChestReward>& rewards, bool deferUiRefresh) {
  if (!parrotHost_) return {};
  ChestApplyOptions options;
  options.deferUiRefresh = deferUiRefresh;
  // The qualified name is needed: inside the class the plain name finds this method and hides the
  // free function.
  std::vector<ChestReward> applied = qwib::applyChestRewardsBatch(chests().applyHost, rewards, options);
  if (!applied.empty()) runParrotAutoAuraConversion();  // the forge's automatic pass follows every aura gain
  return applied;
}

// Merges the two tallies into one count per chest type, cleaning each number on the way. Without
// an expedition the counts stay at their defaults. includeRun is passed to both tallies, so they
// cover the same span.
ChestCounts Game::getChestOpeningCounts(bool includeRun) {
  ChestCounts counts;
  if (!expedition_) return counts;
  const ExpeditionChestTally material = expedition_->getChestCounts(includeRun);
  const ExpeditionChestTally equipment = expedition_->getEquipmentChestCounts(includeRun);
  for (const ChestTypeConfig& config : CHEST_TYPE_CONFIGS)
    counts.of(config.type) =
        sanitizeChestCount((config.group == ChestGroup::Material ? material : equipment).of(config.rarity));
  return counts;
}

double Game::getTotalOpenableChestCount() {
  const ChestCounts counts = getChestOpeningCounts(true);
  double total = 0;
  for (const ChestTypeConfig& config : CHEST_TYPE_CONFIGS)
    if (config.group == ChestGroup::Equipment) total += counts.of(config.type);
  return total;
}

// Adds a reward to the waiting floats. Gains of 5 and 3 with the same label and colour become one
// float of 8, while another colour starts its own. Amounts that normalise to zero or less are
// dropped.
void Game::queueChestRewardFloat(std::string_view label, double amount, std::string_view color) {
  const double normalized = normalizeChestRewardAmount(amount);
  if (normalized <= 0 || !parrotHost_) return;
  GameChests& c = chests();
  for (QueuedChestFloat& queued : c.floats)
    if (queued.label == label && queued.color == color) {
      queued.amount += normalized;
      return;
    }
  c.floats.push_back({std::string(label), std::string(color), normalized});
  // A running timer is not restarted, so a steady stream of rewards cannot push the flush back:
  // the delay counts from the batch's first float.
  if (c.floatTimer || !browser_.timers) return;
  c.floatTimer = browser_.timers->setTimeout(kChestFloatDelayMs, [this] {
    // This timer has already fired; its id is forgotten so that the flush does not try to clear
    // it.
    if (chests_) chests_->floatTimer = 0;
    flushChestRewardFloats();
  });
}

// Shows the waiting floats at once. It may be called before the timer fires, in which case the
// pending timer is cleared first.
void Game::flushChestRewardFloats() {
  if (!chests_) return;
  GameChests& c = *chests_;
  if (c.floatTimer && browser_.timers) browser_.timers->clearTimer(c.floatTimer);
  c.floatTimer = 0;
  // The list is taken out before anything is shown, so a float queued meanwhile starts a fresh
  // batch. The clear is needed because a moved-from vector has no guaranteed contents.
  const std::vector<QueuedChestFloat> queued = std::move(c.floats);
  c.floats.clear();
  for (size_t i = 0; i < queued.size(); ++i) {
    // Floats alternate left and right while climbing: the third, index 2, is 12 to the left and 40
    // + 2 * 18 = 76 above the player.
    const double x = state_.player.x + (i % 2 == 0 ? -kChestFloatSway : kChestFloatSway);
    const double y = state_.player.y - kChestFloatRise - kChestFloatStep * double(i);
    showFloatText("+" + formatNumber(queued[i].amount) + " " + queued[i].label, x, y, queued[i].color);
  }
}

}  // namespace qwib
