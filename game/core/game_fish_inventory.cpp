// The game's side of the fish inventory, sales and buffs: the host over the saved state,
// the classes' creation, and the economy's and field's fish hooks made real.
#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/core/game.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/fish_market_manager.h"
#include "game/core/game_economy_host.h"
#include "game/core/game_field_host.h"
#include "game/core/game_fish_host.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/fishing/fish_buffs.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_selling.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_manager.h"
#include "game/state/currency_holdings.h"
#include "game/ui/field_journal/field_journal.h"
#include "game/ui/hud/active_buffs_panel.h"
#include "game/ui/windows/window_layer.h"

namespace qwib {

// --- the host ---

FishInventoryRecords GameFishHost::records() {
  // The values are matched by position, so they must follow the order FishInventoryRecords
  // expects. Neighbours such as the two discovered lists share a type, and swapping them would
  // still compile.
  GameState& s = game_.state();
  return {s.fishInventory,
          s.discoveredFish,
          s.discoveredShinyFish,
          s.lockedFish,
          s.lastShinyFishCaughtAt,
          s.lastPlayerShinyFishCaughtAt,
          s.lastShinyFishCaughtId,
          s.lastPlayerShinyFishCaughtId,
          {s.activeFishIds, s.activeFishBuffs, s.activeFishId},
          s.fishBuffThirdSlotUnlocked};
}

double GameFishHost::nowMs() const { return game_.browser().timers->wallClockMs(); }
void GameFishHost::requestSave() { game_.requestSave(); }
FishingState* GameFishHost::fishingState() { return &game_.state().fishing; }
bool GameFishHost::ownsSunflower(std::string_view id) const { return game_.hasSunflowerUpgrade(id); }

std::string GameFishHost::translate(std::string_view key, std::string_view fallback) const {
  std::string text = translateText(key);
  // An empty text, or one equal to the key, counts as untranslated: if looking up "a.b" gives back
  // "a.b", the caller's fallback is shown instead of the raw key.
  return text.empty() || text == key ? std::string(fallback) : text;
}

void GameFishHost::floatTextAtPlayer(std::string_view text, std::string_view color) {
  const PlayerState& player = game_.state().player;
  game_.showFloatText(text, player.x, player.y - 50, color);
}

void GameFishHost::playSound(std::string_view name) {
  SoundManager* sound = game_.soundManager();
  // Without a sound manager the request is dropped silently.
  if (!sound) return;
  // Only "purchase" has its own sound; every other name, a misspelt one included, plays the click.
  if (name == "purchase")
    sound->playPurchase();
  else
    sound->playClick();
}

// The chance preview, the fishing window and the open aquarium menu follow.
void GameFishHost::onFishInventoryChanged(const std::vector<std::string>& ids) {
  // The aquarium menu is told about each changed id, while the HUD and the fishing window are
  // refreshed once after the whole batch.
  for (const std::string& id : ids) game_.requestAquariumMenuFishInventoryRefresh(id);
  game_.updateCurrencyHUD();
  game_.refreshFishingUI();
}

double GameFishHost::evolutionCount() const { return game_.state().evolutionCount; }

void GameFishHost::refreshParrotBonuses() {
  if (ParrotManager* parrot = game_.parrotManager()) parrot->refreshParrotBonuses();
}

void GameFishHost::saveNow() { game_.save(true); }
void GameFishHost::refreshFishBuffViews() {
  game_.updateCurrencyHUD();
  game_.refreshFishingUI();
}
void GameFishHost::recordSimultaneousShinyBuffs(int count) { game_.recordSimultaneousShinyBuffs(count); }
void GameFishHost::recordLegendaryPopcornFishEaten() { game_.recordLegendaryPopcornFishEaten(); }
// The aquarium manager comes as a reference, so these calls have no answer for a missing manager,
// unlike the market lookup below, which gets a pointer and checks it.
double GameFishHost::shinyBuffDurationMs() const { return game_.aquariumManager().getShinyBuffDurationMs(); }
double GameFishHost::normalFishBuffMultiplier() const { return game_.aquariumManager().getNormalFishBuffMultiplier(); }
double GameFishHost::fishBuffSlotBonus() const { return game_.aquariumManager().getFishBuffSlotBonus(); }
double GameFishHost::aquariumModifierMultiplier(std::string_view type) const {
  return game_.aquariumManager().getModifierMultiplier(type);
}
bool GameFishHost::acceptedContractNeedsSpecies(std::string_view species) const {
  const FishMarketManager* market = game_.fishMarketManager();
  // Until the market manager exists no contract can hold a fish back.
  if (!market) return false;
  // The required count plays no part: a single accepted requirement for this id is enough.
  for (const auto& [inventoryId, count] : market->acceptedRequiredFish())
    if (inventoryId == species) return true;  // a shiny requirement names the shiny id
  return false;
}
double GameFishHost::hybridMultiplier(std::string_view type) const { return game_.getNestHybridMultiplier(type); }

double GameFishHost::contractFishingBonus(std::string_view type) const {
  return game_.getFishMarketContractFishingBuffBonus(type);
}
bool GameFishHost::aquariumUnlocked() const { return game_.aquariumManager().isAquariumUnlocked(); }
bool GameFishHost::isHoused(std::string_view species) const { return game_.aquariumManager().isHoused(species); }

const Json* GameFishHost::fishWeightRecords() {
  const auto& records = game_.state().fishWeightRecords;
  // The pointer leads into the live saved state, so it is good only while that optional keeps its
  // present value; callers should ask again rather than keep it.
  return records ? &*records : nullptr;
}

Decimal GameFishHost::monetaBalance() const { return currencyHolding(game_.state(), "monetariaMoneta"); }

void GameFishHost::grantSeeds(const Decimal& amount) {
  ResourcesState& resources = game_.state().resources;
  const Json* stored = resources.find("sunflowerSeeds");
  // A missing entry counts as 0, so the first grant creates it.
  const Decimal held = stored ? readAmount(*stored) : Decimal(0);
  // The stored total cannot drop below zero: 5 held and an amount of -8 store 0.
  resources.set("sunflowerSeeds", toStoredAmount(Decimal::max(Decimal(0), held.add(amount))));
  game_.reportCurrencyGain("seeds", amount);
}

Random& GameFishHost::random() { return game_.random(); }
std::string GameFishHost::formatAmount(const Decimal& amount) const { return game_.formatNum(amount); }

// Adds up how many fish of this species the sunflower nodes still need. Only nodes that could be
// bought now count: those below their maximum, with the evolution requirement met and the parent
// owned.
double GameFishHost::sunflowerFishReserved(std::string_view species) const {
  const GameState& s = game_.state();
  double reserved = 0;
  for (const SunflowerUpgradeRow& row : sunflowerUpgradeRows()) {
    // A row without a cost currency has a null pointer here, which must be ruled out before the
    // comparison.
    if (!row.costCurrency || species != row.costCurrency) continue;
    const double level = s.sunflowerUpgrades.level(row.id);
    if (level >= row.maxLevel) continue;
    // A negative requirement means that the node has none.
    if (row.evolutionRequired >= 0 && s.evolutionCount < row.evolutionRequired) continue;
    // A null parent marks a node that depends on no other.
    if (row.parent && !s.sunflowerUpgrades.owns(row.parent)) continue;
    // A node with 5 levels at level 2 has 3 left; a cost of 2.5 is rounded up to 3 fish, so it
    // reserves 9. A fractional level is floored first, so 2.7 also leaves 3. A level that is not a
    // number passes the maximum test above, since its comparison is false, and is counted here as
    // no level bought.
    const double left = std::isfinite(level) ? row.maxLevel - std::max(0.0, std::floor(level)) : row.maxLevel;
    // The cost is rounded up per level, before multiplying, because each level is paid for in
    // whole fish. A node that got this far reserves at least one level.
    reserved += std::ceil(row.cost) * std::max(1.0, left);
  }
  return reserved;
}

uint64_t GameFishHost::sunflowerLevelsRevision() const { return game_.state().sunflowerUpgrades.revision(); }
void GameFishHost::refreshAfterFishSale() {
  game_.updateCurrencyHUD();
  game_.refreshFishingUI();
}

// --- the game ---

void Game::createFishInventory() {
  // Each constructor is given objects made before it, so the order is fixed: host, inventory,
  // buffs, selling.
  fishHost_ = std::make_unique<GameFishHost>(*this);
  fishInventory_ = std::make_unique<FishInventory>(*fishHost_);
  fishBuffs_ = std::make_unique<FishBuffs>(*fishHost_, *fishInventory_);
  fishSelling_ = std::make_unique<FishSelling>(*fishHost_, *fishInventory_, *fishBuffs_);
}

double Game::getFishMultiplier(std::string_view type) {
  // 1 is the neutral factor, used until the buffs exist and in place of an infinite or undefined
  // result, which would otherwise spoil every product it enters.
  if (!fishBuffs_) return 1;
  const double m = fishBuffs_->getFishMultiplier(type);
  return std::isfinite(m) ? m : 1;
}

double Game::getHighestFishWeight() const {
  const auto& records = state_.fishWeightRecords;
  // Missing or malformed records mean no weight at all, which is reported as 0.
  if (!records || !records->is_array()) return 0;
  double best = 0;
  for (const Json& record : *records) {
    // A broken record is skipped on its own, so one bad entry does not hide the good ones.
    if (!record.is_object()) continue;
    auto kg = record.find("weightKg");
    if (kg == record.end() || !kg->is_number()) continue;
    const double value = kg->get<double>();
    // The search starts at 0, so a negative weight never wins: -2, 3.5 and 1.2 give 3.5.
    if (std::isfinite(value) && value > best) best = value;
  }
  return best;
}

void Game::renderActiveFishBuffs(ActiveBuffsPanel& panel) {
  if (!fishBuffs_ || !windowLayer_) return;
  std::vector<ActiveFishBuff> lines;
  const Json& ids = state_.activeFishIds;
  // When the saved value is not a list, the panel is still rendered, with no lines, so old ones do
  // not have to be cleared elsewhere.
  if (ids.is_array()) {
    double slot = 0;
    for (const Json& value : ids) {
      if (!value.is_string()) continue;
      const std::string& id = value.get_ref<const std::string&>();
      const FishSpecies* species = findFishSpeciesOfInventoryId(id);
      // An id that matches no species is passed over before the slot counter moves, so the lines
      // that are shown stay numbered 1, 2, 3 without gaps.
      if (!species) continue;
      ActiveFishBuff line;
      line.name = fishName(*species);
      line.description = fishDescription(*species);
      line.rarityColour = RARITY_COLORS[static_cast<size_t>(species->rarity)];
      line.shiny = fishBuffs_->isActiveFishShinyMultiplierActive(id);
      // This holds a rank and not a time: the first line gets 1, the next 2.
      line.startedAt = ++slot;  // slot order: the newest last
      // The time left is asked for only while the shiny multiplier is active; other lines carry 0.
      line.remainingMs = line.shiny ? fishBuffs_->getActiveFishShinyBuffTimeRemaining(id) : 0;
      lines.push_back(std::move(line));
    }
  }
  panel.render(FieldJournal::panelId("buffs"), std::move(lines), {}, ActiveBuffsPanel::kShinyColour);
}

// --- the economy's and the field's fish hooks ---

double GameEconomyHost::fishMultiplier(std::string_view key) const { return game_.getFishMultiplier(key); }
double GameEconomyHost::heaviestFishKg() const { return game_.getHighestFishWeight(); }
double GameEconomyHost::fishCount(std::string_view fishId) const {
  return game_.fishInventory().getFishSpeciesCount(fishId);
}
bool GameEconomyHost::consumeFish(std::string_view fishId, double count) {
  // The HUD is redrawn only after a payment that went through; a refused one leaves the amounts as
  // they were.
  const bool paid = game_.fishInventory().consumeFishSpecies(fishId, count);
  if (paid) game_.updateCurrencyHUD();
  return paid;
}
double GameFieldHost::fishMultiplier(std::string_view key) const { return game_.getFishMultiplier(key); }

}  // namespace qwib
