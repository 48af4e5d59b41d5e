// The fishing window in the game: its host over the saved state, the key F, the HUD's
// fishing inventory button, and the once-per-frame refresh.
#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/core/game.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/expedition/expedition_manager.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/fish_buffs.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_selling.h"
#include "game/fishing/fishing_purchases.h"
#include "game/i18n/localization.h"
#include "game/state/currency_holdings.h"
#include "game/ui/fishing_window/fishing_window.h"
#include "game/ui/fishing_window/fishing_window_host.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/hud_utility_bar.h"
#include "game/ui/windows/window_layer.h"

namespace qwib {
namespace {

// An absent list and a value that is not an array both count as empty. Entries that are not
// strings are passed over, because is_string is tested before get_ref, which throws on another
// type.
bool fishingWindowListHas(const std::optional<Json>& list, std::string_view id) {
  if (!list || !list->is_array()) return false;
  return std::any_of(list->begin(), list->end(), [&](const Json& v) { return v.is_string() && v.get_ref<const std::string&>() == id; });
}

// The purse of the purchase rules over the game's currencies and fish.
class GameFishingPurse final : public FishingPurse {
 public:
  explicit GameFishingPurse(Game& game) : game_(game) {}
  // The amount is narrowed to a double here, while hasCurrency and spendCurrency work on the
  // Decimal holding itself. Use hasCurrency, not this figure, to decide whether a price can be
  // paid.
  double currencyAmount(std::string_view currencyId) const override {
    return currencyHolding(game_.state(), currencyId).toNumber();
  }
  double fishCount(std::string_view speciesId) const override {
    return game_.fishInventory().getFishSpeciesCount(speciesId);
  }
  int evolutionCount() const override { return static_cast<int>(game_.state().evolutionCount); }
  bool aquariumUnlocked() const override { return game_.isAquariumUnlocked(); }
  bool fishMarketUnlocked() const override { return game_.isFishMarketUnlocked(); }
  // A holding exactly equal to the price is enough, since cmp returns 0 for equal values.
  bool hasCurrency(std::string_view currencyId, double amount) const override {
    return currencyHolding(game_.state(), currencyId).cmp(Decimal(amount)) >= 0;
  }
  // The remainder is floored at zero, so a holding of 5 charged 8 is stored as 0 and no shortage
  // is reported. A caller that must refuse an unaffordable price has to ask hasCurrency first.
  void spendCurrency(std::string_view currencyId, double amount) override {
    const Decimal left = Decimal::max(Decimal(0), currencyHolding(game_.state(), currencyId).sub(Decimal(amount)));
    game_.state().resources.set(currencyId, toStoredAmount(left));
  }
  void takeFish(std::string_view speciesId, double count) override {
    game_.fishInventory().consumeFishSpecies(speciesId, count);
  }

 private:
  Game& game_;
};

// Answers the window's questions from the game and carries out its actions there. It keeps no copy
// of the state: each method goes through game_ again, so a changed state shows at the next call.
// Purchases and equipment changes use the one purse, so prices, fish counts and unlocks are judged
// by the same figures.
class GameFishingWindowHost final : public FishingWindowHost {
 public:
  explicit GameFishingWindowHost(Game& game) : game_(game), purse_(game) {}

  // The pointer leads into the live state, so a write through it changes the game at once and does
  // not ask for a save by itself.
  FishingState* fishing() override { return &game_.state().fishing; }
  FishingWindowFacts facts() override {
    FishingWindowFacts f;
    f.evolutionCount = static_cast<int>(game_.state().evolutionCount);
    // The manager may still be null here. Expeditions then count as locked and the floor stays 0,
    // which is why both uses below test e first.
    const ExpeditionManager* e = game_.expeditionManagerIfReady();
    f.expeditionsUnlocked = e && e->isUnlocked();
    f.aquariumUnlocked = game_.isAquariumUnlocked();
    f.fishMarketUnlocked = game_.isFishMarketUnlocked();
    // Floor 0 means that no run is active. During a run, a negative result for the current map is
    // also raised to 0.
    f.floor = e && e->isInRun() ? std::max(0, ExpeditionManager::getFloorForRunMap(game_.currentMap)) : 0;
    return f;
  }
  double entryCount(std::string_view inventoryId) override { return game_.fishInventory().getFishEntryCount(inventoryId); }
  // Shiny and ordinary catches are kept in separate lists under the same species id, so one can be
  // discovered without the other.
  bool discovered(std::string_view speciesId, bool shiny) override {
    return fishingWindowListHas(shiny ? game_.state().discoveredShinyFish : game_.state().discoveredFish, speciesId);
  }
  bool locked(std::string_view inventoryId) override { return game_.fishInventory().isFishLocked(inventoryId); }
  // The two variants ask the aquarium different questions: a shiny fish has to be stored, an
  // ordinary one housed. Both are asked by species id, without the shiny suffix.
  bool housed(std::string_view speciesId, bool shiny) override {
    const AquariumManager& aquarium = game_.aquariumManager();
    return shiny ? aquarium.isStored(speciesId) : aquarium.isHoused(speciesId);
  }
  // Appends SHINY_SUFFIX to the saved id to form the id that is returned. An unset or non-string
  // value gives an empty string, without the suffix, so a caller can test for "none" with empty().
  std::string lastPlayerShinyId() override {
    const auto& id = game_.state().lastPlayerShinyFishCaughtId;
    if (!id || !id->is_string()) return "";
    return id->get<std::string>() + std::string(SHINY_SUFFIX);
  }
  // Takes the heaviest valid record of the species. Each record's fish id is first resolved to its
  // species, so records under different inventory ids of one species compete with each other: 2.5
  // kg and 4 kg give 4. With no valid record the result is 0.
  double personalBestKg(std::string_view speciesId) override {
    const auto& records = game_.state().fishWeightRecords;
    double best = 0;
    if (!records || !records->is_array()) return 0;
    for (const Json& r : *records) {
      if (!r.is_object()) continue;
      const auto id = r.find("fishId");
      const auto kg = r.find("weightKg");
      // A record lacking either field, or holding the wrong type in one, is skipped, so one
      // damaged entry does not hide the others.
      if (id == r.end() || !id->is_string() || kg == r.end() || !kg->is_number()) continue;
      const FishSpecies* species = findFishSpeciesOfInventoryId(id->get_ref<const std::string&>());
      if (!species || speciesId != species->id) continue;
      const double v = kg->get<double>();
      // Non-finite weights are left out, as an infinite one would stay the best for good. Since
      // best starts at 0, a negative weight has no effect either.
      if (std::isfinite(v)) best = std::max(best, v);
    }
    return best;
  }
  bool sellingUnlocked() override { return game_.fishSelling().isFishSellingUnlocked(); }
  double sellValue(std::string_view inventoryId) override { return game_.fishSelling().getFishSellValue(inventoryId); }
  void sellFish(std::string_view inventoryId, double count) override { game_.fishSelling().sellFish(inventoryId, count); }
  void sellSafeFish() override { game_.fishSelling().sellSafeFish(); }
  double safeSellTotal() override { return game_.fishSelling().getSafeFishSellTotal(); }
  // The purse itself serves as the holdings, so the window shows the same amounts that the
  // purchase rules check. The reference is valid as long as this host lives.
  const FishHoldings& holdings() override { return purse_; }
  // Lists the upgrades that still cost this fish, in catalogue order. An empty result means that
  // no unfinished upgrade asks for it.
  std::vector<std::string> sunflowerUpgradesPricedIn(std::string_view speciesId) override {
    std::vector<std::string> names;
    const GameState& s = game_.state();
    for (const SunflowerUpgradeRow& row : sunflowerUpgradeRows()) {
      if (!row.costCurrency || speciesId != row.costCurrency) continue;
      // A finished upgrade no longer needs the fish: at level 3 of 3 the row is dropped, at level
      // 2 of 3 it is named.
      if (s.sunflowerUpgrades.level(row.id) >= row.maxLevel) continue;
      names.push_back(getUpgradeName(row.id));
    }
    return names;
  }
  void toggleLock(std::string_view inventoryId) override { game_.fishInventory().toggleFishLock(inventoryId); }
  FishBuffResult eatFish(std::string_view inventoryId, bool confirmed) override {
    return game_.fishBuffs().activateFishBuff(inventoryId, confirmed);
  }
  FishBuffResult replaceBuff(int slot, std::string_view inventoryId, bool confirmed) override {
    return game_.fishBuffs().executeBuffReplacement(slot, inventoryId, confirmed);
  }
  // Builds one line for each active id that is a string and resolves to a known species; other
  // entries give no line. Value, shiny state and remaining time come from FishBuffs, so the window
  // does no buff arithmetic of its own.
  std::vector<FishingWindowBuff> activeBuffs() override {
    std::vector<FishingWindowBuff> out;
    const Json& ids = game_.state().activeFishIds;
    if (!ids.is_array()) return out;
    FishBuffs& buffs = game_.fishBuffs();
    for (const Json& v : ids) {
      if (!v.is_string()) continue;
      const std::string& id = v.get_ref<const std::string&>();
      const FishSpecies* species = findFishSpeciesOfInventoryId(id);
      if (!species) continue;
      FishingWindowBuff line;
      line.inventoryId = id;
      line.name = fishName(*species);
      line.effectLabel = translateText(fishingEffectLabelKey(fishEffectTypeId(species->effect.type)));
      line.value = buffs.getDisplayedActiveFishBuffValue(id);
      line.runningShiny = buffs.isActiveFishShinyMultiplierActive(id);
      // The remaining time is filled only while the shiny multiplier runs; otherwise it keeps its
      // default, so readers should check runningShiny first.
      if (line.runningShiny) line.remaining = buffs.formatShinyBuffTimeRemaining(buffs.getActiveFishShinyBuffTimeRemaining(id));
      out.push_back(std::move(line));
    }
    return out;
  }
  std::string shinyBuffDurationText() override {
    return game_.fishBuffs().formatShinyBuffDuration(game_.fishBuffs().getActiveFishBuffDurationMs());
  }
  // The purchase rules act on the fishing state and the purse, and play then turns their outcome
  // into sound, text, saving and a HUD update.
  void rodClick(std::string_view rodId) override { play(handleRodClick(game_.state().fishing, purse_, rodId)); }
  // The outcome is both played here and returned, so the window must not repeat its sound or its
  // floating text.
  FishingPurchaseOutcome buyTackle(std::string_view itemId, double quantity) override {
    FishingPurchaseOutcome outcome = buyBait(game_.state().fishing, purse_, itemId, quantity);
    play(outcome);
    return outcome;
  }
  // Takes the item off if it is equipped, otherwise puts it on if the player may use it. A refused
  // click returns before the sound and the save, so it has no effect at all.
  void toggleTackleEquip(std::string_view itemId) override {
    const TackleDefinition* item = findTackle(itemId);
    FishingState& f = game_.state().fishing;
    if (!item) return;
    if (item->isBait()) {
      // Removal is tested before the stock, so bait whose count has fallen to 0 can still be taken
      // off. Only equipping needs at least one piece.
      if (f.equippedBaitId == item->id)
        f.equippedBaitId.reset();
      else if (baitCount(f, item->id) > 0)
        f.equippedBaitId = item->id;
      else
        return;
    } else {
      GameFishingPurse& purse = purse_;
      // Ownership of hooks and lures is derived from the fishing state together with the purse,
      // not from a count as with bait.
      const TackleUnlockContext context = tackleUnlockContext(f, purse);
      if (!isTackleOwned(*item, context)) return;
      if (item->isHook()) {
        if (f.equippedHookId == item->id)
          f.equippedHookId.reset();
        else
          f.equippedHookId = item->id;
      } else if (getUsableLureId(item->id, context)) {
        // For lures an empty string means that none is equipped, whereas the bait and the hook are
        // optionals that are reset.
        f.equippedLureId = f.equippedLureId == item->id ? "" : item->id;
      } else {
        return;
      }
    }
    clickSound();
    game_.requestSave();
  }
  // Applies a whole set at once. An absent rod or bait means "leave as it is", while an empty
  // bait, hook or lure id means "take it off". Each slot is checked on its own, so a hook that is
  // not owned leaves the old hook in place and the rest still applies. A save is requested even if
  // nothing changed.
  void applyFishingEquipment(const std::optional<std::string>& rodId, const std::optional<std::string>& baitId,
                             const std::string& hookId, const std::string& lureId) override {
    FishingState& f = game_.state().fishing;
    const TackleUnlockContext context = tackleUnlockContext(f, purse_);
    // An unowned rod is ignored. There is no way to clear the rod here, since an empty id is
    // simply not found among the owned ones.
    if (rodId && std::find(f.ownedRods.begin(), f.ownedRods.end(), *rodId) != f.ownedRods.end()) f.equippedRodId = *rodId;
    if (baitId) {
      if (baitId->empty())
        f.equippedBaitId.reset();
      else if (baitCount(f, *baitId) > 0)
        f.equippedBaitId = *baitId;
    }
    if (hookId.empty()) {
      f.equippedHookId.reset();
    } else if (const TackleDefinition* hook = findTackle(hookId); hook && hook->isHook() && isTackleOwned(*hook, context)) {
      f.equippedHookId = hookId;
    }
    // The empty id has to be let through explicitly, because it is the value that removes the
    // lure.
    if (lureId.empty() || getUsableLureId(lureId, context)) f.equippedLureId = lureId;
    game_.requestSave();
  }
  // Pinned is the default, and only the exception is stored, as a single id. Unpinning rod B
  // therefore replaces an earlier unpinned rod A.
  void setNextRodPinned(std::string_view rodId, bool pinned) override {
    FishingState& f = game_.state().fishing;
    if (pinned) {
      // Only this rod's own exception is cleared; pinning one rod leaves another rod's exception
      // alone.
      if (f.unpinnedNextRodId.is(rodId)) f.unpinnedNextRodId = IdRef();
    } else {
      f.unpinnedNextRodId = IdRef(std::string(rodId));
    }
    clickSound();
    game_.requestSave();
  }
  FishPoolSource poolSource() override { return game_.fishPoolSource(); }
  FishCaptureSeconds captureSeconds() override { return game_.fishCaptureSeconds(); }
  std::vector<FishdexGull> seagullFleet() override { return game_.seagullFishdexFleet(); }
  bool equipSeagull(int index, std::string_view rodId, std::string_view baitId) override {
    return game_.equipSeagullFromFishdex(index, rodId, baitId);
  }
  double savedScroll() override { return game_.state().fishInventoryScroll; }
  // An unchanged position returns early, so scroll events without movement request no save. A
  // non-finite value is refused and a negative one, such as -12, is stored as 0.
  void saveScroll(double top) override {
    if (!std::isfinite(top) || top == game_.state().fishInventoryScroll) return;
    game_.state().fishInventoryScroll = std::max(0.0, top);
    game_.requestSave();
  }
  bool catchPopupHidden() override { return game_.isFishCatchNotificationHidden(); }
  void setCatchPopupHidden(bool hidden) override { game_.setFishCatchNotificationHidden(hidden); }
  std::string formatNum(double value) override { return game_.formatNum(value); }
  bool usesMobileLayout() override { return game_.usesMobileLayout(); }
  void clickSound() override {
    if (SoundManager* s = game_.soundManager()) s->playClick();
  }
  double windowOpacity(std::string_view id) override { return game_.windowLayer().getWindowUiOpacity(id); }
  void setWindowOpacity(std::string_view id, double opacity) override { game_.windowLayer().setWindowUiOpacity(id, opacity); }
  void bringToFront(std::string_view id) override { game_.bringManagedWindowToFront(id); }
  void floatAtPointer(std::string_view text, std::string_view color) override {
    game_.showCursorFloatText(text, 0, -20, color);
  }
  // The new open state is not needed as an argument: the button's active rule, connected in
  // createFishingWindow, asks the window itself.
  void onOpenChanged(bool) override { game_.hud().utilityBar().updateHudUtilityBar(); }

 private:
  // Sound, text and saving are independent of each other. A refusal can therefore click and show
  // its reason without writing anything.
  void play(const FishingPurchaseOutcome& outcome) {
    if (SoundManager* s = game_.soundManager()) {
      if (outcome.sound == FishingPurchaseSound::purchase) s->playPurchase();
      if (outcome.sound == FishingPurchaseSound::click) s->playClick();
    }
    if (!outcome.floatText.empty()) {
      const PlayerState& player = game_.state().player;
      // The text starts 50 units above the player's position, in white when the outcome names no
      // colour.
      game_.showFloatText(outcome.floatText, player.x, player.y - 50,
                          outcome.floatColor.empty() ? std::string_view("#fff") : outcome.floatColor);
    }
    // Only a real change requests a save and updates the currency HUD, which may now show an old
    // amount.
    if (outcome.changed) {
      game_.requestSave();
      game_.updateCurrencyHUD();
    }
  }
  Game& game_;
  GameFishingPurse purse_;
};

}  // namespace

// The host is built first because the window receives a reference to it, so it must outlive the
// window. Without a DOM only the host exists, and neither the shortcut nor the button is
// connected. The HUD has to exist before this runs.
void Game::createFishingWindow() {
  fishingWindowHost_ = std::make_unique<GameFishingWindowHost>(*this);
  if (!browser_.dom) return;
  fishingWindow_ = std::make_unique<FishingWindow>(browser_, *fishingWindowHost_);
  // The key and the HUD button share one condition, at least one evolution; change both together
  // or the key would open a window whose button is hidden.
  pageInput_.addShortcut({"f", [this] { return state_.evolutionCount >= 1; }, [this] { toggleFishInventory(); }});
  HudButtonRule rule;
  rule.show = [this] { return state_.evolutionCount >= 1; };
  // The window is used without a null check, which holds because this rule is connected only after
  // the window was created.
  rule.active = [this] { return fishingWindow_->isOpen(); };
  rule.click = [this] { toggleFishInventory(); };
  hud_->utilityBar().connect(HudUtilityBar::kFishingInventoryId, std::move(rule));
}

// Without a DOM there is no window, so this and the entry points below must do nothing in that
// case.
void Game::toggleFishInventory() {
  if (fishingWindow_) fishingWindow_->toggle();
}

void Game::openFishdexEntry(std::string_view speciesId, std::string_view variant) {
  if (fishingWindow_) fishingWindow_->openFishdexEntry(speciesId, variant);
}

// The item decides before the tab does: an empty id opens the equipment view on the tab, even for
// "rods". With an item, "rods" leads to the rod shop and other tabs to the bait shop.
void Game::openFishingWindowOn(std::string_view tab, std::string_view itemId) {
  if (!fishingWindow_) return;
  if (itemId.empty()) return fishingWindow_->openEquipment(tab);
  if (tab == "rods") return fishingWindow_->openRodShop(itemId);
  fishingWindow_->openBaitShop(itemId);  // hooks and lures open on their own tabs
}

void Game::refreshFishingUI() {
  if (!fishingWindow_) return;
  // The probabilities are invalidated before the refresh is requested, so that it does not draw
  // from outdated ones.
  fishingWindow_->invalidateProbabilities();
  fishingWindow_->requestRefresh();
}


}  // namespace qwib
