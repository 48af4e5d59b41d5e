/*
 * Passes the economy managers' reads and writes on to two places: the saved state behind state_
 * and the running game behind game_. Levels, currencies and the player's position go through
 * state_, which can be pointed at another state for a while, whereas calls on game_ still act on
 * the running game. Currency writes here end in setCurrency, which keeps amounts from going below
 * zero and converts them to their stored form. Bought sunflower nodes arrive in
 * onSunflowerPurchased, which writes the unlock flags before it refreshes the views.
 */
#include "game/core/game_economy_host.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/json_numbers.h"
#include "game/companions/sparrow_flock.h"
#include "game/companions/collared_dove.h"
#include "game/core/game.h"
#include "game/economy/echo/echo_field.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/upgrades/shop_tree_panel.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/field/sunflower_field.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_reqwib.h"

namespace qwib {

// Only the address of the game's state is taken, so later changes to that state are seen here
// without copying.
GameEconomyHost::GameEconomyHost(Game& game) : game_(game), state_(&game.state()) {}

UpgradeManager& GameEconomyHost::upgrades() { return game_.upgradeManager(); }

// A key that was never stored reads as zero, so callers need no check for its presence.
Decimal GameEconomyHost::currency(std::string_view key) const {
  const Json* stored = state_->resources.find(key);
  return stored ? readAmount(*stored) : Decimal(0);
}

// A negative amount is stored as zero and nothing is reported back, so a caller that must not
// overspend has to compare with currency() first.
void GameEconomyHost::setCurrency(std::string_view key, const Decimal& amount) {
  state_->resources.set(key, toStoredAmount(Decimal::max(Decimal(0), amount)));
}

double GameEconomyHost::evolutionCount() const { return state_->evolutionCount; }
// Either condition is enough: from the first evolution on the sparrow counts as unlocked even if
// its own flag is not set.
bool GameEconomyHost::sparrowUnlocked() const { return state_->sparrow.unlocked || state_->evolutionCount >= 1; }
double GameEconomyHost::nestTier() const { return nestTierOf(state_->nest); }
double GameEconomyHost::parrotReqwibCount() const { return normalizeParrotReqwibCount(state_->parrot.reqwibCount); }
void GameEconomyHost::requestSave() { game_.requestSave(); }
// "At once": a forced save, not one the save manager's cadence may hold back.
void GameEconomyHost::saveNow() { game_.save(true); }
void GameEconomyHost::refreshCurrencyHud() { game_.updateCurrencyHUD(); }
void GameEconomyHost::refreshShop() { game_.updateUpgradeTree(); }
void GameEconomyHost::reportGain(std::string_view key, const Decimal& amount) { game_.reportCurrencyGain(key, amount); }

// A level of 0 that was stored and a level that was never stored are told apart: the first gives
// 0, the second nullopt.
std::optional<double> GameEconomyHost::storedShopLevel(std::string_view id) const {
  return state_->upgrades.has(id) ? std::optional<double>(state_->upgrades.level(id)) : std::nullopt;
}
void GameEconomyHost::setShopLevel(std::string_view id, double level) { state_->upgrades.set(id, level); }
std::optional<double> GameEconomyHost::storedSunflowerLevel(std::string_view id) const {
  return state_->sunflowerUpgrades.has(id) ? std::optional<double>(state_->sunflowerUpgrades.level(id)) : std::nullopt;
}
void GameEconomyHost::setSunflowerLevel(std::string_view id, double level) { state_->sunflowerUpgrades.set(id, level); }
std::optional<uint64_t> GameEconomyHost::sunflowerLevelsRevision() const { return state_->sunflowerUpgrades.revision(); }
// A state with no version reads as 0, the same answer as a stored 0.
double GameEconomyHost::echoUpgradeLevelVersion() const { return state_->echoUpgradeLevelVersion.value_or(0); }
void GameEconomyHost::setEchoUpgradeLevelVersion(double version) { state_->echoUpgradeLevelVersion = version; }
double GameEconomyHost::echoValueMultiplier() const { return game_.getEchoValueMultiplier(); }
double GameEconomyHost::totalFishCaught() const { return state_->totalFishCaught; }

void GameEconomyHost::recordPopcornPeak() { game_.recordPopcornOwnedPeak(); }
void GameEconomyHost::recordGoldenTotal(const Decimal& amount) { game_.recordGoldenPopcornCollected(amount); }

// The silent argument is ignored, so the refreshes at the end run for quiet purchases too. The
// flags are set first, so whatever a refresh reads of them is already current.
void GameEconomyHost::onSunflowerPurchased(std::string_view id, bool /*silent*/) {
  GameState& s = *state_;
  if (id == "d_sunflower_machine") game_.recordSunflowerVendingUnlock();
  if (id == "d_unlock_evolve") s.hasUnlockedEvolve = true;
  if (id == "d_unlock_desert_tree") {
    s.hasUnlockedDesertMap = true;
    // Only a completed tutorial is left alone; any other stage goes back to the meadow dialogue.
    if (s.desertMapTutorialStage != "completed") s.desertMapTutorialStage = "pending_meadow_dialogue";
  }
  if (id == "d_unlock_evolve" || id == "d_unlock_desert_tree" || id == "d_unlock_archivist_tree" ||
      id == "d_archivist_popcorn_echo")
    game_.updateMapArrows();
  // The tab whose rows the node revealed or raised shows its badge until it is opened.
  if (id == "d_seed_multiplier_unlocker") game_.sunflowerField().seedTab().hasNewSeedUpgrade = true;
  if (id == "d_pop_max_lvl") game_.shopTree().hasNewPrestigeUpgrade = true;
  if (id == "d_mine_precise_peck") game_.markNewMineUpgrade();  // it shows the charged strike
  // A node may reveal shop rows or raise their maxima, and new stations.
  game_.updateUpgradeTree(true);
  game_.updateTabBadges(true);
  game_.refreshSunflowerField();
}

Random& GameEconomyHost::random() { return game_.random(); }

// A negative amount works as a deduction, but the floor in setCurrency applies: with 30 held,
// adding -50 gives -20, and 0 is stored.
void GameEconomyHost::addCurrency(std::string_view key, const Decimal& amount) {
  setCurrency(key, currency(key) + amount);
}

// This running total is separate from the currencies, so spending popcorn through setCurrency does
// not lower it.
void GameEconomyHost::addTotalPopcornCollected(const Decimal& amount) {
  state_->totalPopcornCollected = addAmounts(readAmount(state_->totalPopcornCollected), amount);
}

double GameEconomyHost::gameTime() const { return game_.time(); }
int GameEconomyHost::currentMap() const { return game_.currentMap; }
double GameEconomyHost::playerX() const { return state_->player.x; }
double GameEconomyHost::playerY() const { return state_->player.y; }
double GameEconomyHost::flyHeight() const { return game_.motion.flyHeight; }
bool GameEconomyHost::hasSeenDesertMapIntro() const { return state_->hasSeenDesertMapIntro; }
bool GameEconomyHost::isAutoCollecting() const { return state_->isAutoCollecting.value_or(false); }

// The animation goes back to its first frame only when no peck is running. During a peck the frame
// is kept and the timer is topped up, never shortened, so kernels eaten in quick succession do not
// make the animation stutter.
void GameEconomyHost::startPeck() {
  PlayerMotionState& m = game_.motion;
  if (m.peckTimer <= 0) m.animFrame = 0;
  m.peckTimer = std::max(m.peckTimer, PlayerMotion::PECK_SECONDS);
}

double GameEconomyHost::speedBuff() const { return game_.motion.speedBuff; }
// Both values are overwritten together, with no stacking: a weaker or shorter buff replaces a
// stronger one that is still running.
void GameEconomyHost::setSpeedBuff(double buff, double timer) {
  game_.motion.speedBuff = buff;
  game_.motion.speedBuffTimer = timer;
}
double GameEconomyHost::sparrowLevel() const { return state_->sparrow.level; }
double GameEconomyHost::sparrowDrainMultiplier() const {
  // The namespace has to be spelled out, because the member of the same name hides the free
  // function inside this class.
  return qwib::sparrowDrainMultiplier(state_->evolutionCount, state_->sparrowResonanceXP.value_or(0));
}
double GameEconomyHost::sparrowReqwibCount() const { return state_->sparrowPrestigeCount; }
void GameEconomyHost::sparrowGainXpForKernel(const char* kind) { game_.sparrowFlock().gainKernelXp(kind); }
void GameEconomyHost::toggleSparrowDrain() { game_.sparrowFlock().toggleDraining(); }
double GameEconomyHost::doveReqwibCount() const { return state_->collaredDove.reqwibCount; }
double GameEconomyHost::doveGoldenMultiplier() const {
  return collaredDoveStats(state_->collaredDove).goldenPopcornMultiplier;
}
void GameEconomyHost::doveCollected(bool golden, const Decimal& goldenAmount, double xp) {
  game_.collaredDove().onKernelEaten(golden, goldenAmount, xp);
}

// The game's answer reads the live state; isEchoFieldActive caches its pause per logic frame.
bool GameEconomyHost::echoFieldActive() const { return game_.isEchoFieldActive(); }
// Only the position is filled in and the other fields keep Popcorn's defaults, so a handler that
// needs more about the kernel must have it passed in here.
void GameEconomyHost::echoKernelEaten(double x, double y) {
  Popcorn eaten;
  eaten.x = x;
  eaten.y = y;
  game_.echoField().onPlainKernelEaten(eaten);
}
// The position is dropped: the payment does not depend on where the kernel lay.
void GameEconomyHost::echoKernelPaid(double, double) { game_.echoField().payEchoKernel(); }
double GameEconomyHost::echoGoldenMemoryMultiplier() const {
  // Ownership is asked of the game through the callback, not read from state_.
  return qwib::echoGoldenMemoryMultiplier([this](std::string_view id) { return game_.hasSunflowerUpgrade(id); });
}

double GameEconomyHost::playTime() const { return state_->playTime; }
double GameEconomyHost::rebirthCount() const { return state_->rebirthCount; }
void GameEconomyHost::setRebirthCount(double count) { state_->rebirthCount = count; }
double GameEconomyHost::goldenCascadeBestReqwib() const { return state_->goldenCascadeBestReqwib; }
void GameEconomyHost::setGoldenCascadeBestReqwib(double best) { state_->goldenCascadeBestReqwib = best; }
// The entry is removed, not set to 0, so storedShopLevel answers nullopt afterwards.
void GameEconomyHost::deleteShopLevel(std::string_view id) { state_->upgrades.erase(id); }
void GameEconomyHost::clearPopcornMaps() { game_.popcorn().system().clear(); }
void GameEconomyHost::resetCurrencyRates() { game_.currencyRates().reset(); }
void GameEconomyHost::validateEquipment() { game_.validateFishingEquipment(); }
void GameEconomyHost::refreshAfterReqwib() {
  game_.updateUpgradeTree(true);
  game_.updateTabBadges(true);
  game_.forceUpdateCurrencyHUD();
  game_.resize();
}

void GameEconomyHost::floatTextAbovePlayer(std::string_view text) {
  // World y grows downwards, so subtracting lifts the text: for a player at y 400 it appears at
  // 350.
  game_.showFloatText(text, state_->player.x, state_->player.y - 50, "#ffd700");
}

std::string GameEconomyHost::translate(std::string_view key, std::string_view fallback) const {
  std::string text = translateText(key);
  // Two results count as a missing translation, an empty text and the key handed back unchanged. A
  // translation that equals its own key would therefore also give the fallback.
  return text.empty() || text == key ? std::string(fallback) : text;
}

void GameEconomyHost::recordAnalytics(std::string_view event, const Json& data) {
  game_.recordAnalyticsEvent(event, data);
}

double GameEconomyHost::lastActiveAt() const { return state_->lastActiveAt; }
void GameEconomyHost::setLastActiveAt(double ms) { state_->lastActiveAt = ms; }
void GameEconomyHost::refreshOfflineRewardsNotification() { game_.openPendingOfflineRewardsSummary(); }

double GameEconomyHost::fieldNotesSkillPointsPerSecond() const { return game_.fieldNotesSkillPointsPerSecond(); }
void GameEconomyHost::grantExpeditionSkillPoints(double points) { game_.grantExpeditionSkillPointsDirect(points); }

}  // namespace qwib
