#include "game/core/game_mine.h"

#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/timers.h"
#include "game/core/game.h"
#include "game/core/game_economy_host.h"
#include "game/i18n/localization.h"
#include "game/mine/mine_formulas.h"
#include "game/mine/mine_rewards.h"
#include "game/mine/mine_state.h"
#include "game/state/saved_state.h"
#include "game/world/map_registry.h"

namespace qwib {

double StateMineLevels::nodeLevel(std::string_view id) const { return state_->sunflowerUpgrades.level(id); }
double StateMineLevels::shopLevel(std::string_view id) const { return state_->upgrades.level(id); }
bool StateMineLevels::hasShopLevel(std::string_view id) const { return state_->upgrades.has(id); }
void StateMineLevels::setShopLevel(std::string_view id, double level) { state_->upgrades.set(id, level); }
void StateMineLevels::eraseShopLevel(std::string_view id) { state_->upgrades.erase(id); }
void StateMineLevels::setNodeLevel(std::string_view id, double level) { state_->sunflowerUpgrades.set(id, level); }

void ensureMineStateIn(GameState& state) {
  StateMineLevels levels(state);
  ensureMineState({state.mine, state.resources, levels, &state.parrot, state.floorOneMineEntranceOpened});
}

// ---- Game: the mine's values and the game side of hits, breaks and victories ----

namespace {

MineDamageInputs mineDamageInputs(const GameState& state) {
  MineDamageInputs in;
  const MineState& mine = state.mine;
  const double area = mineHighestArea(mine);
  if (mine.campaign) {
    auto it = mine.campaign->areaMilestones.find(static_cast<int>(std::min(area, 1e9)));
    if (it != mine.campaign->areaMilestones.end()) in.areaMilestones = it->second;
  }
  // The crow's damage track, reqwib damage and timing factor come with the crow (factor 1 until then).
  return in;
}

// A hat progress counter as held (0 when missing or not a finite number).
double heldHatCount(const Json& progress, const char* key) {
  if (!progress.is_object()) return 0;
  const auto it = progress.find(key);
  return it != progress.end() && it->is_number() && std::isfinite(it->get<double>()) ? it->get<double>() : 0;
}

std::string oneDecimal(double v) {
  const double r = std::round(v * 10) / 10;
  return formatNumber(r);
}

}  // namespace

MineOreSystem& Game::mineOreSystem() {
  if (!mineOres_) mineOres_ = std::make_unique<MineOreSystem>(random_);
  return *mineOres_;
}

double Game::getMineOreValue() {
  StateMineLevels levels(state_);
  return mineOreValue(levels, {state_.mine.crowReqwibLegacyCount.value_or(0), state_.evolutionCount});
}

double Game::getMineOreDamageBonus() {
  StateMineLevels levels(state_);
  return mineOreDamageBonus(levels, mineDamageInputs(state_));
}

double Game::getMineGoldenOreChance() const {
  return mineGoldenOreChance(mineHighestArea(state_.mine), state_.mine.crowReqwibLegacyCount.value_or(0));
}

double Game::getMineMilestoneLevel() const { return mineHighestArea(state_.mine); }

void Game::updateMineOreSystem(double dt) {
  // Every load normalises the record; a state that never met the mine gets it here once.
  if (!state_.mine.campaign) ensureMineStateIn(state_);
  StateMineLevels levels(state_);
  mineMechanics_ = buildMineMechanics(levels, state_.mine.crowReqwibCount.value_or(0), &*state_.mine.campaign);
  MineOreOptions o;
  o.mechanics = &mineMechanics_;
  o.oreReserve = 2;
  o.oreValue = getMineOreValue();
  o.autoCollectEnabled = true;
  o.goldenOreChance = getMineGoldenOreChance();
  o.collapseLevel = mineHighestArea(state_.mine);
  o.crowMarkEnabled = mineNodeOwned(levels, "d_mine_core_mark");
  o.oreDamageBonus = getMineOreDamageBonus();
  MineOreCallbacks c;
  c.onOreHit = [this](const MineOre& ore, double brute, double damage) { handleMineOreHit(ore, brute, true, damage); };
  c.onOreBroken = [this](const MineOre& ore) { handleMineOreBroken(ore); };
  mineOreSystem().update(dt, mineCrow_, o, c);
}

void Game::handleMineOreHit(const MineOre& ore, double bruteOre, bool show, double damage) {
  const MineOreSystem::Box box = MineOreSystem::oreBox(ore);
  const char* color = ore.echoHit ? "#b5e9ef" : ore.chargedHit ? "#facc15" : "#fff4d6";
  if (damage > 0) showFloatText("-" + oneDecimal(damage), ore.x, box.top - 30, color);
  if (ore.echoHit && soundManager_) soundManager_->playMineEcho();
  if (ore.boss || !(bruteOre > 0) || !std::isfinite(bruteOre)) return;
  payMineBruteOre(bruteOre);
  if (show) showFloatText("+" + formatNumber(bruteOre), ore.x, box.top - 12, ore.golden ? "#fff3a3" : "#fff4d6");
}

void Game::payMineBruteOre(double amount) {
  if (!(amount > 0)) return;
  state_.mine.runBruteOreEarned = addAmounts(state_.mine.runBruteOreEarned, amount);
  state_.resources.bruteOre = addAmounts(state_.resources.bruteOre, amount);
  economyHost_->reportGain("bruteore", Decimal(amount));
}

void Game::handleMineOreBroken(const MineOre& ore) {
  if (ore.boss) return;
  StateMineLevels levels(state_);
  const double treasure = mineNodeOwned(levels, "abyssal_treasure")
                              ? mineAbyssalTreasureFactor(levels.nodeLevel("d_mine_abyssal_treasure"))
                              : 1;
  const MineBreakRewards r = settleMineOreBreak(state_.mine, ore, treasure);
  const MineOreSystem::Box box = MineOreSystem::oreBox(ore);
  if (r.legendary) recordMineHatProgress(0, heldHatCount(state_.hatUnlockProgress, "legendaryOresBroken") + 1);
  payMineBruteOre(r.breakReward);
  if (r.cofferReward > 0) {
    payMineBruteOre(r.cofferReward);
    if (soundManager_) soundManager_->playPurchase();
  }
  if (r.milestonesReached > 0) {
    payMineBruteOre(r.milestoneReward);
    showFloatText(formatText("misc.mineAreaDamageMilestone", {{"percent", std::to_string(4 * r.milestonesReached)}}).text,
                  ore.x, box.top - 48, "#c3f3a5");
  }
  if (soundManager_) soundManager_->playMineOreBreak();
  if (currentMap == map_id::kMineRoom) queueNestTreeSmokeEffect(ore.x, box.bottom - 24, 3, false, 1, "ore-break");
  if (r.goldOre > 0)
    showFloatText("+" + formatNumber(r.goldOre) + " " + translateText("misc.mineGoldOreGain"), ore.x, box.top - 64,
                  "#ffd166");
  updateCurrencyHUD();
  requestSave();
}

bool Game::handleMineGiantDefeated(double area) {
  const MineVictory v = applyMineGiantVictory(state_.mine, area, browser_.timers->wallClockMs(), state_.evolutionCount);
  if (!v.accepted) return false;
  if (soundManager_) soundManager_->playMineOreBreak(true);
  recordMineHatProgress(v.newArea, 0);
  payMineBruteOre(v.bruteOre);
  const double x = 528, y = 380;
  showFloatText(formatText("misc.mineGiantTreasure", {{"amount", formatNumber(v.bruteOre)}}).text, x, y, "#ffd166");
  if (v.firstGold > 0)
    showFloatText("+" + formatNumber(v.firstGold) + " " + translateText("misc.mineGoldOreGain"), x, y + 18, "#ffd166");
  showFloatText(formatText("misc.mineAreaUnlocked", {{"area", formatNumber(v.newArea + 1)}}).text, x, y - 18,
                "#c3f3a5");
  if (v.resetTreasureTutorial) state_.hasSeenMineTreasureUnlockTutorial = false;
  updateCurrencyHUD();
  save(true);
  return true;
}

MineShopStats Game::getMineShopStats() {
  ensureMineStateIn(state_);
  StateMineLevels levels(state_);
  MineShopStats s;
  s.area = mineHighestArea(state_.mine);
  s.powerLevel = std::max(1.0, levels.shopLevel("m_mining_power"));
  s.valueLevel = std::max(1.0, levels.shopLevel("m_ore_value"));
  s.oreValue = getMineOreValue();
  s.crowDamage = 1 + getMineOreDamageBonus();
  s.chargeInterval = mineNodeOwned(levels, "precise_peck") ? 4 : 0;
  s.seismicBonus = mineNodeOwned(levels, "seismic_strike") ? 3 : 0;
  return s;
}

}  // namespace qwib

namespace qwib {

// ---- the economy's view of the mine ----

double GameEconomyHost::mineHighestArea() const { return qwib::mineHighestArea(state_->mine); }

bool GameEconomyHost::mineNodeOwned(std::string_view node) const {
  StateMineLevels levels(*state_);
  return qwib::mineNodeOwned(levels, node);
}

std::optional<Decimal> GameEconomyHost::mineRowCost(std::string_view id, double level) const {
  if (!id.starts_with("m_")) return std::nullopt;
  return Decimal(mineUpgradeCost(id, level));
}

double GameEconomyHost::itemCount(std::string_view currency) const {
  if (currency == "gold_ore") return mineGoldOre(state_->mine);
  return 0;
}

bool GameEconomyHost::consumeItem(std::string_view currency, double count) {
  if (currency == "gold_ore") return spendMineGoldOre(state_->mine, count);
  return false;
}

}  // namespace qwib
