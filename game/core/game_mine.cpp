/*
 * Connects the mine's rules to the saved state and turns what happens in the mine into payments,
 * texts and sounds. On each step updateMineOreSystem advances the journey, prepares the ore
 * options and runs the ore system, whose callbacks lead to the hit and break handlers. A broken
 * giant is only noted during that run and settled afterwards. The handlers pay brute ore through
 * payMineBruteOre, which keeps the run total, the holdings and the gain report together. The steps
 * rely on a filled campaign record, which ensureMineStateIn provides, and the last functions
 * answer the economy's questions about the mine.
 */
#include "game/core/game_mine.h"

#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/timers.h"
#include "game/core/game.h"
#include "game/core/game_crow.h"
#include "game/core/game_economy_host.h"
#include "game/i18n/localization.h"
#include "game/mine/mine_formulas.h"
#include "game/mine/mine_journey.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_rewards.h"
#include "game/mine/mine_state.h"
#include "game/state/saved_state.h"
#include "game/world/map_registry.h"
#include "game/browser/dom.h"

namespace qwib {

// Two stores lie behind this adapter: node levels are in sunflowerUpgrades and shop levels in
// upgrades. It only points at the state, so it is cheap to build for one call but must not outlive
// that state.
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
    // The area is a double and is capped at 1e9 before the cast, since converting a value beyond
    // the range of int is undefined. An area without an entry leaves areaMilestones at its
    // default.
    auto it = mine.campaign->areaMilestones.find(static_cast<int>(std::min(area, 1e9)));
    if (it != mine.campaign->areaMilestones.end()) in.areaMilestones = it->second;
  }
  addCrowMineDamageInputs(state, in);
  return in;
}

// A hat progress counter as held (0 when missing or not a finite number).
double heldHatCount(const Json& progress, const char* key) {
  if (!progress.is_object()) return 0;
  const auto it = progress.find(key);
  return it != progress.end() && it->is_number() && std::isfinite(it->get<double>()) ? it->get<double>() : 0;
}

// Rounds to one decimal place before formatting: 2.34 becomes 23.4, then 23, then 2.3.
std::string oneDecimal(double v) {
  const double r = std::round(v * 10) / 10;
  return formatNumber(r);
}

}  // namespace

// The ore system is created on first use. Code that only wants to reset an existing one tests
// mineOres_ directly instead of calling this.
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
  // The crow works in two cases: in the mine room during a run, or on another map once the
  // entrance is open. Only the first shows hits and breaks.
  const bool inMine = currentMap == map_id::kMineRoom && isExpeditionRunActive();
  const bool mineOpen = state_.floorOneMineEntranceOpened;
  // A wait for the giant is never longer than its 60 s, whatever the save or the clock says.
  if (state_.mine.bossRespawnAt && browser_.timers) {
    const double cut = normalizeMineBossRespawnAt(*state_.mine.bossRespawnAt, browser_.timers->wallClockMs());
    // The saved time is written back only when the limit actually changed it.
    if (cut != *state_.mine.bossRespawnAt) state_.mine.bossRespawnAt = cut;
  }

  // 1-2. The journey: cancelled outside the mine, else laid out and stepped on the game-time clock.
  MineJourney& journey = mineJourney();
  // Taken before the journey is updated, so the step in which a transition ends still counts as
  // moving and does no mining.
  const bool wasTransitioning = journey.isTransitioning();
  if (!inMine) {
    if (journey.isActive() || mineJourneyTransition_) {
      journey.cancel();
      setMineJourneyTransition(false);
      if (browser_.dom) browser_.dom->setClass("game-container", "mine-collapse-active", false);
    }
  } else {
    journey.setViewport(screenWidth, screenHeight, zoom, desktopUiScale);
    // While the clock is held the journey stands still, but its passengers are still placed on
    // every step.
    if (!isMineJourneyClockHeld()) handleMineJourneyEvent(journey.update(dt));
    followMineJourneyPassengers();
  }

  // Without the mine nothing below has work: the step stays cheap on every other map.
  if (!inMine && !mineOpen) {
    if (mineOres_) mineOres_->resetActiveTarget();
    return;
  }
  StateMineLevels levels(state_);
  // The campaign may be dereferenced because the check at the top of this function has filled it.
  // The result is kept in a member, as the options below carry a pointer to it into the ore
  // system.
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
  o.autoHitInterval = getMineCrowHitInterval();

  // 3. The mine room keeps an ordinary ore standing (not in the giant's room).
  if (inMine && !journey.isBossRoom() && !journey.isTransitioning()) mineOreSystem().prepareNormalOre(o);

  // 4. No mining while the journey moves or a map changes.
  if (wasTransitioning || journey.isTransitioning() || (isTransitioning && !mineJourneyTransition_)) return;
  // The giant takes no damage outside its window, nor while its clock is held (else a pause would
  // be free fighting time).
  if (journey.isBossRoom() && (!journey.canDamageBoss() || isMineJourneyClockHeld())) return;

  // 5-6. The crow's work; hits and breaks show only in the mine.
  bool giantBroken = false;
  MineOreCallbacks c;
  c.onOreHit = [this, inMine](const MineOre& ore, double brute, double damage) {
    handleMineOreHit(ore, brute, inMine, damage);
  };
  c.onOreBroken = [this, &giantBroken, inMine](const MineOre& ore) {
    // The giant is only flagged here. Settling it leaves the boss room, which must not happen
    // while the ore system is still inside its own update.
    if (ore.boss) {
      giantBroken = true;
      return;
    }
    handleMineOreBroken(ore, inMine);
  };
  // This call and the one with false enclose the update as a pair, so no return may be placed
  // between them.
  syncQwibsmithMineWorker(true);
  mineOreSystem().update(dt, mineCrow_, o, c);
  syncQwibsmithMineWorker(false);
  if (giantBroken && journey.isBossRoom()) {
    // The attempted area is read before returnFromMineBoss moves the journey on.
    handleMineGiantDefeated(journey.getAttemptedArea());
    returnFromMineBoss("victory");
  }
}

// Payment does not depend on show, so hits outside the mine earn the same without text or sound.
// An echo hit takes precedence over a charged one when the colour is chosen.
void Game::handleMineOreHit(const MineOre& ore, double bruteOre, bool show, double damage) {
  const MineOreSystem::Box box = MineOreSystem::oreBox(ore);
  const char* color = ore.echoHit ? "#b5e9ef" : ore.chargedHit ? "#facc15" : "#fff4d6";
  if (show && damage > 0) showFloatText("-" + oneDecimal(damage), ore.x, box.top - 30, color);
  if (show && ore.echoHit && soundManager_) soundManager_->playMineEcho();
  // A giant pays nothing per hit, though its damage text has already been shown. Writing the test
  // as !(x > 0) also rejects NaN, which x <= 0 would let through.
  if (ore.boss || !(bruteOre > 0) || !std::isfinite(bruteOre)) return;
  payMineBruteOre(bruteOre);
  if (show) showFloatText("+" + formatNumber(bruteOre), ore.x, box.top - 12, ore.golden ? "#fff3a3" : "#fff4d6");
}

// Adds to the run total and to the holdings alike, then reports the gain. Zero, negative and NaN
// amounts are ignored, so callers can pass a reward without checking it.
void Game::payMineBruteOre(double amount) {
  if (!(amount > 0)) return;
  state_.mine.runBruteOreEarned = addAmounts(state_.mine.runBruteOreEarned, amount);
  state_.resources.bruteOre = addAmounts(state_.resources.bruteOre, amount);
  economyHost_->reportGain("bruteore", Decimal(amount));
  requestMineEconomyRefresh();
}

void Game::handleMineOreBroken(const MineOre& ore, bool show) {
  if (ore.boss) return;
  StateMineLevels levels(state_);
  // Without the node the factor is 1, which leaves the rewards unscaled.
  const double treasure = mineNodeOwned(levels, "abyssal_treasure")
                              ? mineAbyssalTreasureFactor(levels.nodeLevel("d_mine_abyssal_treasure"))
                              : 1;
  const MineBreakRewards r = settleMineOreBreak(state_.mine, ore, treasure);
  addMineCrowXp(ore);
  const MineOreSystem::Box box = MineOreSystem::oreBox(ore);
  if (r.legendary) recordMineHatProgress(0, heldHatCount(state_.hatUnlockProgress, "legendaryOresBroken") + 1);
  payMineBruteOre(r.breakReward);
  // Break, coffer and milestone rewards are paid one by one, so each is reported as a gain of its
  // own.
  if (r.cofferReward > 0) {
    payMineBruteOre(r.cofferReward);
    if (show && soundManager_) soundManager_->playPurchase();
  }
  if (r.milestonesReached > 0) {
    payMineBruteOre(r.milestoneReward);
    // Each milestone stands for 4 percent, so two reached with one break show as 8.
    if (show)
      showFloatText(formatText("misc.mineAreaDamageMilestone", {{"percent", std::to_string(4 * r.milestonesReached)}}).text,
                    ore.x, box.top - 48, "#c3f3a5");
  }
  if (show && soundManager_) soundManager_->playMineOreBreak();
  if (currentMap == map_id::kMineRoom) queueNestTreeSmokeEffect(ore.x, box.bottom - 24, 3, false, 1, "ore-break");
  // The gold ore is only displayed here; this function pays out brute ore alone.
  if (show && r.goldOre > 0)
    showFloatText("+" + formatNumber(r.goldOre) + " " + translateText("misc.mineGoldOreGain"), ore.x, box.top - 64,
                  "#ffd166");
  requestMineEconomyRefresh();
  requestSave();
}

bool Game::handleMineGiantDefeated(double area) {
  const MineVictory v = applyMineGiantVictory(state_.mine, area, browser_.timers->wallClockMs(), state_.evolutionCount);
  // A victory that the rules do not accept ends here, before any sound, reward or save.
  if (!v.accepted) return false;
  if (soundManager_) soundManager_->playMineOreBreak(true);
  recordMineHatProgress(v.newArea, 0);
  payMineBruteOre(v.bruteOre);
  const double x = 528, y = 380;
  showFloatText(formatText("misc.mineGiantTreasure", {{"amount", formatNumber(v.bruteOre)}}).text, x, y, "#ffd166");
  if (v.firstGold > 0)
    showFloatText("+" + formatNumber(v.firstGold) + " " + translateText("misc.mineGoldOreGain"), x, y + 18, "#ffd166");
  // The text names the area after the new one: a newArea of 5 is announced as 6.
  showFloatText(formatText("misc.mineAreaUnlocked", {{"area", formatNumber(v.newArea + 1)}}).text, x, y - 18,
                "#c3f3a5");
  if (v.resetTreasureTutorial) state_.hasSeenMineTreasureUnlockTutorial = false;
  requestMineEconomyRefresh(true);
  // A victory is saved directly, whereas an ordinary break only requests a save.
  save(true);
  return true;
}

MineShopStats Game::getMineShopStats() {
  // The shop may ask before the mine's step has ever run, so the record is ensured here as well.
  ensureMineStateIn(state_);
  StateMineLevels levels(state_);
  MineShopStats s;
  s.area = mineHighestArea(state_.mine);
  // An upgrade never bought has level 0 but is shown as level 1, the lowest level on display.
  s.powerLevel = std::max(1.0, levels.shopLevel("m_mining_power"));
  s.valueLevel = std::max(1.0, levels.shopLevel("m_ore_value"));
  s.oreValue = getMineOreValue();
  // The base damage is 1, so a bonus of 0.5 gives 1.5.
  s.crowDamage = 1 + getMineOreDamageBonus();
  // For the interval and the seismic bonus, 0 means that the node is not owned.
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
  // The qualifier is required, because inside the class the member of the same name hides the free
  // function.
  return qwib::mineNodeOwned(levels, node);
}

std::optional<Decimal> GameEconomyHost::mineRowCost(std::string_view id, double level) const {
  // An empty result tells the caller that the id is no mine upgrade, which is different from a
  // price of 0.
  if (!id.starts_with("m_")) return std::nullopt;
  return Decimal(mineUpgradeCost(id, level));
}

// Gold ore is the one item known here; other names count as 0, and consumeItem refuses them with
// false.
double GameEconomyHost::itemCount(std::string_view currency) const {
  if (currency == "gold_ore") return mineGoldOre(state_->mine);
  return 0;
}

bool GameEconomyHost::consumeItem(std::string_view currency, double count) {
  if (currency == "gold_ore") return spendMineGoldOre(state_->mine, count);
  return false;
}

}  // namespace qwib
