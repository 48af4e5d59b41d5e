// The parrot's menu and HUD in the game: their host over the parrot's items, skills and the
// expedition, the key "3", the Escape closer, the companions option and their refresh steps.
#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/timers.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_parrot_host.h"
#include "game/core/update_step_table.h"
#include "game/data/artifact_catalogue.h"
#include "game/data/parrot_item_icons.h"
#include "game/economy/currency_rates.h"
#include "game/expedition/combat_numbers.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/run_parrot.h"
#include "game/parrot/chest_selling.h"
#include "game/parrot/equipment_stats.h"
#include "game/parrot/parrot_forge.h"
#include "game/parrot/parrot_manager.h"
#include "game/parrot/parrot_texts.h"
#include "game/ui/hud/companions_menu.h"
#include "game/ui/hud/parrot_hud.h"
#include "game/ui/parrot_menu/parrot_menu.h"
#include "game/ui/parrot_menu/parrot_menu_host.h"
#include "game/ui/windows/window_layer.h"

namespace qwib {

namespace {

constexpr double kParrotMenuLayoutDelayMs = 50;

// One host serves both the menu and the HUD, so they show the same numbers. The expedition, the
// fight and the parrot's manager can each be missing, and the members then answer with a starting
// value or do nothing.
class GameParrotMenuHost final : public ParrotMenuHost {
 public:
  explicit GameParrotMenuHost(Game& game) : game_(game) {}
  ~GameParrotMenuHost() override {
    // A waiting layout timer holds a pointer to this host and would fire into freed memory, so it
    // is cancelled here. An id of 0 means none is waiting.
    if (layoutTimer_ && game_.browser().timers) game_.browser().timers->clearTimer(layoutTimer_);
  }

  ParrotState* parrot() override { return &game_.state().parrot; }
  bool expeditionUnlocked() override {
    const ExpeditionManager* e = game_.expeditionManagerIfReady();
    return e && e->isUnlocked();
  }
  // Without an expedition the parrot counts as level 1 with no experience, and the highest floor
  // below is 1 as well.
  double progressLevel() override { return expedition() ? expedition()->getProgress().level : 1; }
  double progressXp() override { return expedition() ? expedition()->getProgress().xp : 0; }
  double progressXpNeeded() override { return expedition() ? expedition()->getProgress().xpToNextLevel : 0; }
  double highestFloorReached() override { return expedition() ? expedition()->record().highestFloorReached : 1; }
  double totalEnemiesDefeated() override { return expedition() ? expedition()->record().totalEnemiesDefeated : 0; }
  double auraTotal() override {
    ParrotManager* m = game_.parrotManager();
    // Adds up the auras of each tier in AURA_TIERS; with no manager the sum stays 0.
    double total = 0;
    if (m)
      for (const char* tier : AURA_TIERS) total += m->getAuraCount(tier);
    return total;
  }
  double mythicSacrificeLevel() override {
    const ExpeditionManager* e = expedition();
    // The record is optional and may hold something other than an object, so both are tested
    // before the level is looked up. A level that isn't a number reads as 0.
    if (!e || !e->record().mythicSacrifice || !e->record().mythicSacrifice->is_object()) return 0;
    const auto level = e->record().mythicSacrifice->find("level");
    return level != e->record().mythicSacrifice->end() && level->is_number() ? level->get<double>() : 0;
  }
  bool onRunMap() override {
    const ExpeditionManager* e = expedition();
    // Both halves are needed: a run can be under way while the map shown isn't one of its floors,
    // and a run map's floor is above 0.
    return e && e->isInRun() && ExpeditionManager::getFloorForRunMap(game_.currentMap) > 0;
  }
  std::optional<ParrotHudRunView> runParrot() override {
    const ExpeditionCombat* combat = game_.expeditionCombat();
    const RunParrot* p = combat ? combat->runParrot() : nullptr;
    if (!p) return std::nullopt;
    return ParrotHudRunView{p->health, p->maxHealth, p->potionCooldown, p->maxPotionCooldown};
  }
  std::vector<ParrotHudNumber> healthBarNumbers() override {
    std::vector<ParrotHudNumber> out;
    const ExpeditionCombat* combat = game_.expeditionCombat();
    // Outside a run the bar shows no numbers, even if the fight still holds some.
    if (!combat || !expedition() || !expedition()->isInRun()) return out;
    for (const CombatNumber& n : combat->damageNumbers()) {
      // Keeps the numbers meant for the health bar. The duration test is written as a negation so
      // that NaN is dropped along with 0 and negatives, which keeps the division below valid.
      if (n.displayTarget != kParrotHealthBarTarget || !(n.duration > 0)) continue;
      // A timer of 0.3 with a duration of 1.2 gives 0.75. A timer past its duration would go below
      // 0 and is clamped to 0.
      out.push_back({n.value, n.color, std::clamp(1 - n.timer / n.duration, 0.0, 1.0), n.duration});
    }
    return out;
  }
  double skillPointsPerSecond() override { return game_.currencyRates().rate("parrotsp").toNumber(); }
  bool spendPromptTriggered() override { return game_.state().hasTriggeredExpeditionSpendPointsPrompt; }
  bool spendPromptSeen() override { return game_.state().hasSeenExpeditionSpendPointsPrompt; }
  void markSpendPromptSeen() override {
    // Only the first call writes. Later ones return here, so calling this each time the prompt's
    // place is opened costs no save.
    if (game_.state().hasSeenExpeditionSpendPointsPrompt) return;
    game_.state().hasSeenExpeditionSpendPointsPrompt = true;
    game_.save();
    game_.updateCurrencyHUD();
  }

  void toggleEquip(std::string_view id) override {
    if (ParrotManager* m = game_.parrotManager()) m->toggleParrotItemEquip(id);
  }
  void toggleLock(std::string_view id) override {
    if (ParrotManager* m = game_.parrotManager()) m->toggleParrotItemLock(id);
  }
  bool investSkill(ParrotSkill skill, double amount) override {
    ParrotManager* m = game_.parrotManager();
    // False when there is no manager or the manager refuses; the menu can't assume the points were
    // spent.
    return m && m->investParrotSkillPoints(skill, amount);
  }
  void resetSkills() override {
    if (ParrotManager* m = game_.parrotManager()) m->resetParrotSkillPoints();
  }
  void quickSort() override {
    if (ParrotManager* m = game_.parrotManager()) m->quickSortParrotArtifactInventory();
  }
  bool reorder(std::string_view id, double target) override {
    ParrotManager* m = game_.parrotManager();
    return m && m->reorderParrotArtifactInventory(id, target);
  }
  void usePotion() override {
    if (ParrotManager* m = game_.parrotManager()) m->useParrotPotion();
  }
  bool autoPotionUnlocked() override { return game_.parrotManager() && game_.parrotManager()->isParrotAutoPotionUnlocked(); }
  bool autoPotionEnabled() override { return game_.parrotManager() && game_.parrotManager()->isParrotAutoPotionEnabled(); }
  void setAutoPotionEnabled(bool on) override {
    if (ParrotManager* m = game_.parrotManager()) m->setParrotAutoPotionEnabled(on);
  }
  double autoPotionThreshold() override {
    // 30 is what the menu shows when there is no manager to ask.
    return game_.parrotManager() ? game_.parrotManager()->getParrotAutoPotionHealthThreshold() : 30;
  }
  void setAutoPotionThreshold(double t) override {
    if (ParrotManager* m = game_.parrotManager()) m->setParrotAutoPotionHealthThreshold(t);
  }

  std::string formatNum(double v) override { return game_.formatNum(v); }
  bool usesMobileLayout() override { return game_.usesMobileLayout(); }
  void clickSound() override {
    if (SoundManager* s = game_.soundManager()) s->playClick();
  }
  double windowOpacity(std::string_view id) override { return game_.windowLayer().getWindowUiOpacity(id); }
  void setWindowOpacity(std::string_view id, double opacity) override { game_.windowLayer().setWindowUiOpacity(id, opacity); }
  void bringToFront(std::string_view id) override { game_.bringManagedWindowToFront(id); }
  void relayout() override {
    Timers* timers = game_.browser().timers;
    // The layout is put off by a timer, so without timers it is skipped altogether.
    if (!timers) return;
    // A new request replaces the waiting one: opening and closing within 50 ms gives one layout,
    // 50 ms after the last of them.
    if (layoutTimer_) timers->clearTimer(layoutTimer_);
    layoutTimer_ = timers->setTimeout(kParrotMenuLayoutDelayMs, [this] {
      // The id is cleared as soon as the timer fires, so neither the next request nor the
      // destructor tries to cancel a timer that is done.
      layoutTimer_ = 0;
      // The resize comes first, so the floating buttons are placed for the new size.
      game_.resize();
      game_.refreshFloatingButtonLayout();
    });
  }
  bool aggroRadiusVisible() override {
    const Json& settings = game_.state().settings;
    const auto it = settings.is_object() ? settings.find("hideParrotAggroRadius") : settings.end();
    // The saved flag says hidden while this answers visible, hence the negation. Missing settings,
    // a missing key or a value that isn't a boolean all leave the radius visible.
    return !(settings.is_object() && it != settings.end() && it->is_boolean() && it->get<bool>());
  }
  void setAggroRadiusVisible(bool visible) override {
    // A key can only be stored in an object, so settings of another kind are replaced by an empty
    // one.
    if (!game_.state().settings.is_object()) game_.state().settings = Json::object();
    game_.state().settings["hideParrotAggroRadius"] = !visible;
    game_.requestSave();
    // Draws at once, so the change is seen without waiting for the next frame.
    game_.render();
  }

  ParrotTotalStatsView totalStats() override {
    const ParrotTotalStats t = game_.getParrotTotalStats();
    return {t.hp, t.damage, t.lifeRegen};
  }
  ParrotEquipmentView starterEquipment(std::string_view slot) override {
    // A slot name that can't be parsed falls back to the beak, so there is always a display state
    // to show.
    const EquipmentSlot which = parseEquipmentSlot(slot).value_or(EquipmentSlot::Beak);
    const StarterEquipmentDisplayState d = game_.getStarterEquipmentDisplayState(which);
    return {d.name, d.rarity, equipmentIconKey(slot, d.rarity), d.multiplier};
  }
  std::optional<std::string> sellRewardLabel(std::string_view instanceId) override {
    // The label takes its value from the sale rule, so an item the rule refuses gets no label.
    const ParrotSale sale = parrotItemSale(game_.state().parrot, instanceId);
    if (sale.result != ParrotSellResult::Sold) return std::nullopt;
    return spiritAuraRewardLabel(sale.value);
  }
  void sellItem(std::string_view instanceId) override { game_.sellArtifact(instanceId); }
  double openableChestCount() override { return game_.getTotalOpenableChestCount(); }
  void openChestWindow() override { game_.openChestWindow(); }
  bool chestWindowOpen() override { return game_.isChestWindowOpen(); }
  bool forgeUnlocked() override { return game_.isParrotForgeUnlocked(); }
  void openForge() override { game_.openParrotForge(); }
  bool forgeAcceptsItem(std::string_view id) override {
    const ParrotItem* item = findParrotItem(game_.state().parrot, id);
    // An unknown id gives no item and so no record, and the check below then ends in false before
    // the item is touched.
    const ArtifactDefinition* record = item ? parrotItemDefinition(*item) : nullptr;
    // Refuses items that are equipped, locked, stackable, consumable or materials. An item with no
    // lock entry counts as unlocked.
    return record && !isParrotItemEquipped(game_.state().parrot, id) && !item->locked.value_or(false) &&
           !record->stackable && !record->isConsumable() && !record->material;
  }
  void infuseInForge(std::string_view id) override {
    // The choice is stored before the window opens, so the infusion tab already has its item when
    // it is drawn.
    game_.parrotForge().selectedInfuseArtifactInstanceId = std::string(id);
    game_.openParrotForge("infusion");
  }
  void addToForge(std::string_view id) override {
    const std::vector<std::string> slots = game_.parrotForge().fusionSlotIds();
    // Adding is done by toggling, so an item already in a slot must be skipped. With a and b in
    // the slots, adding b leaves them alone and adding c toggles it.
    if (std::find(slots.begin(), slots.end(), id) == slots.end()) game_.parrotForge().toggleFusionArtifact(id);
    game_.openParrotForge("fusion");
  }
  // ---- Neutral until their pieces land: the quest merchant and the tutorial replay.
  // Each answers what a parrot without them has. ----
  std::string questBonusSignature() override { return ""; }
  std::optional<bool> parrotCamAvailable() override { return game_.parrotCamAvailable(); }
  void openParrotCam() override { game_.openParrotCam(); }
  void replayTutorial() override { game_.tryStartExpeditionTutorial(true); }
  // ---- end of the neutral members ----

 private:
  // Asked for again at each use rather than stored, since the expedition may become ready after
  // this host is made.
  const ExpeditionManager* expedition() { return game_.expeditionManagerIfReady(); }
  Game& game_;
  int layoutTimer_ = 0;  // the layout 50 ms after the menu opened or closed
};

}  // namespace

void Game::createParrotMenu() {
  // The host is made even without a page. The menu and HUD take it by reference, so it has to
  // exist before them.
  parrotMenuHost_ = std::make_unique<GameParrotMenuHost>(*this);
  // Everything below belongs to the page. The steps, shortcuts and closers use the menu and HUD
  // without a check, which holds because they are registered only past this point.
  if (!browser_.dom) return;
  parrotMenu_ = std::make_unique<ParrotMenu>(browser_, *parrotMenuHost_);
  parrotHud_ = std::make_unique<ParrotHud>(browser_, *parrotMenuHost_, [this] { openParrotMenuTab("skills"); });
  // Game keeps each step and the table gets a reference to it. The steps sit behind pointers, so
  // their addresses stay the same when the list grows.
  const auto own = [this](UpdateStepId id, std::function<bool(double)> run) {
    ownSteps_.push_back(std::make_unique<FunctionStep>(std::move(run)));
    steps_->add(id, *ownSteps_.back());
  };
  own(UpdateStepId::ParrotHud, [this](double dt) {
    parrotHud_->advance(dt);
    return true;
  });
  own(UpdateStepId::CompanionMenus, [this](double dt) {
    parrotMenu_->advance(dt);
    return true;
  });
  // The refreshes the step's actions asked for, once per step.
  own(UpdateStepId::ExpeditionUi, [this](double) {
    // Several requests made during a step end in one redraw here, which is why actions ask for a
    // refresh instead of drawing themselves.
    parrotMenu_->flushPendingRefresh();
    return true;
  });
  // The option and the key follow the same unlock rule, asked anew each time. The option opens the
  // menu, while the key toggles it.
  companionsMenu_->addOption({"parrot", "parrot.title", "3", [this] { return parrotMenuHost_->expeditionUnlocked(); },
                              [this] { parrotMenu_->open(); }});
  pageInput_.addShortcut({"3", [this] { return parrotMenuHost_->expeditionUnlocked(); },
                          [this] {
                            // The companions panel is closed first, so the key doesn't leave it
                            // open beside the menu.
                            companionsMenu_->closePanel();
                            toggleParrotMenu();
                          }});
  pageInput_.addEscapeCloser(EscapeOrder::ParrotMenu, [this] {
    // Answering false while the menu is closed leaves the Escape press to another closer; true
    // reports that it was used here.
    if (!parrotMenu_->isOpen()) return false;
    parrotMenu_->close();
    return true;
  });
}

// The menu stays null when there is no page, so this and the calls below it do nothing then, and
// callers need no check of their own.
void Game::toggleParrotMenu() {
  if (parrotMenu_) parrotMenu_->toggle();
}

void Game::openParrotMenuTab(std::string_view tab) {
  if (parrotMenu_) parrotMenu_->openTab(tab);
}

void Game::refreshParrotMenu() {
  if (parrotMenu_) parrotMenu_->refresh();
}

// Unlike refreshParrotMenu, which redraws now, this leaves the redraw to the menu's pending flush
// in the ExpeditionUi step.
void Game::requestParrotMenuRefresh(bool force) {
  if (parrotMenu_) parrotMenu_->requestRefresh(force);
}

void Game::updateParrotHUD() {
  if (parrotHud_) parrotHud_->update();
}

void Game::updateParrotSkillPointBadge(bool pulse) {
  if (parrotHud_) parrotHud_->updateSkillPointBadge(pulse);
}

void Game::showArtifactCatchPopup(const ArtifactDefinition& item) {
  if (parrotHud_) parrotHud_->showArtifactCatchPopup(item);
}

void Game::triggerExpeditionSpendPointsPrompt() {
  // The skill-point tutorial comes first; the prompt shows once, never after it was seen.
  if (!state_.hasSeenExpeditionSkillPointTutorial) return;
  if (state_.hasTriggeredExpeditionSpendPointsPrompt || state_.hasSeenExpeditionSpendPointsPrompt) return;
  // Triggered but not yet seen is the state in which the prompt is due. Saving at once keeps it
  // due after a reload, until markSpendPromptSeen sets the second flag.
  state_.hasTriggeredExpeditionSpendPointsPrompt = true;
  save();
  updateCurrencyHUD();
}

void GameParrotHost::updateParrotHUD() { game_.updateParrotHUD(); }
// The menu's redraw is left for the step, without force, while an open forge window is refreshed
// right away.
void GameParrotHost::refreshParrotMenu() {
  game_.requestParrotMenuRefresh(false);
  game_.refreshParrotForgeIfOpen();
}
// The amount is dropped: the popup is the same for one copy or several.
void GameParrotHost::showArtifactCatchPopup(const ArtifactDefinition& item, double) { game_.showArtifactCatchPopup(item); }

}  // namespace qwib
