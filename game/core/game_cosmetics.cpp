// The Game's hats: the facts the unlock rules read, the load step that repairs the hat records,
// the progress feeders, and the hat the pigeon wears.
#include <cmath>

#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/cosmetics/hat_rules.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/expedition_state.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/fish_catalogue.h"
#include "game/nest/nest_state.h"

namespace qwib {

namespace {

// Collects the facts that the hat rules read, repairs loaded hat records and keeps the worn hat's
// id cached. hatFactsOfState works from a state record alone, and hatFacts adds what only the
// running game knows: the live expedition and the active shiny buffs. The progress feeders raise a
// counter or a flag in the hat progress and request a save only when something rose. wornHatId
// gathers the facts again only at intervals or when the saved choice changes.
double countOfIds(const std::optional<Json>& list) {
  return list && list->is_array() ? static_cast<double>(list->size()) : 0;
}

// Accepts several saved shapes: a list of ids, or an object whose entry is a boolean or holds a
// boolean "unlocked". An entry of {"unlocked": true} counts, {"unlocked": 1} does not, and a
// missing record or other shape means locked.
bool achievementUnlocked(const std::optional<Json>& achievements, std::string_view id) {
  if (!achievements) return false;
  const Json& a = *achievements;
  if (a.is_array()) {
    for (const Json& v : a)
      if (v.is_string() && v.get_ref<const std::string&>() == id) return true;
    return false;
  }
  if (!a.is_object()) return false;
  auto it = a.find(id);
  if (it == a.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_object()) {
    auto u = it->find("unlocked");
    return u != it->end() && u->is_boolean() && u->get<bool>();
  }
  return false;
}

// Shared by the saved record and the live expedition, so both give the rules the same facts.
void fillExpeditionFacts(HatFacts& f, const ExpeditionState& e) {
  f.highestFloor = e.highestFloorReached;
  f.expeditionKills = e.totalEnemiesDefeated;
  f.expeditionUnlocked = e.unlocked;
  // An infinite or NaN total becomes 0 before it reaches the Decimal.
  f.expeditionSeeds = Decimal(std::isfinite(e.totalResourcesCollected.seeds) ? e.totalResourcesCollected.seeds : 0);
  // Floors start at 1, so slot 0 keeps its default. The saved clears are keyed by the floor as
  // text: floor 3 is read from "3".
  for (size_t floor = 1; floor < f.bossClearsByFloor.size(); ++floor)
    f.bossClearsByFloor[floor] = e.questStats.bossClearsByFloor.get(std::to_string(floor));
}

// Depends only on its arguments, so it also serves a state that is not the running one.
// readExpedition is false when a live expedition will supply those facts, which spares parsing the
// saved one.
HatFacts hatFactsOfState(const GameState& s, double nowMs, bool steamAvailable, bool readExpedition) {
  HatFacts f;
  f.fishTotal = FISH_SPECIES_COUNT;
  f.shinyFishTotal = FISH_SPECIES_COUNT;
  f.fishDiscovered = countOfIds(s.discoveredFish);
  f.shinyFishDiscovered = countOfIds(s.discoveredShinyFish);
  f.evolutionCount = s.evolutionCount;
  f.nestTier = nestTierOf(s.nest);
  f.rebirthCount = s.rebirthCount;
  f.doveReqwibs = s.collaredDove.reqwibCount;
  f.seagullMigrations = s.seagull.migrationCount;
  f.popcorn = readAmount(s.resources.popcorn);
  f.goldenPopcorn = readAmount(s.resources.goldenPopcorn);
  f.seeds = readAmount(s.resources.sunflowerSeeds);
  f.playTimeSeconds = s.playTime;
  f.ownsSunflowerMachine = s.sunflowerUpgrades.owns("d_sunflower_machine");
  f.mineGiant100 = achievementUnlocked(s.achievements, "mine_giant_100");
  f.nowMs = nowMs;
  f.steamAvailable = steamAvailable;
  if (readExpedition && s.expedition && s.expedition->is_object()) {
    ExpeditionState e;
    // A record that cannot be read adds nothing; the expedition facts keep their defaults.
    if (readValue(*s.expedition, e)) fillExpeditionFacts(f, e);
  }
  return f;
}

}  // namespace

HatFacts Game::hatFacts() {
  HatFacts f = hatFactsOfState(state_, browser_.timers->wallClockMs(), options_.steamEnabled, !expedition_);
  if (expedition_) fillExpeditionFacts(f, expedition_->record());
  // Shiny buffs running now: each lasts the aquarium's buff duration from its activation.
  const double duration = aquariumManager().getShinyBuffDurationMs();
  if (state_.activeFishBuffs.is_object()) {
    for (const auto& [id, buff] : state_.activeFishBuffs.items()) {
      if (!buff.is_object()) continue;
      auto at = buff.find("activatedAt");
      // The end is exclusive: with a duration of 60000, a buff activated at 1000 still counts at
      // 60999 and no longer at 61000. A buff without a numeric activation time is skipped.
      if (at != buff.end() && at->is_number() && f.nowMs < at->get<double>() + duration) f.activeShinyBuffs += 1;
    }
  }
  return f;
}

// Works on the state passed in, not on state_, and so takes the expedition from that state's saved
// record. Returns true if either repair changed something.
bool Game::normalizeHatProgressAndCustomizationIn(GameState& state) const {
  const HatFacts facts = hatFactsOfState(state, browser_.timers->wallClockMs(), options_.steamEnabled, true);
  // Both results are stored before they are combined; calling the repairs inside the || would skip
  // the second one whenever the first reported a change.
  const bool progress = normalizeHatUnlockProgress(state.hatUnlockProgress, facts);
  const bool customization = normalizeCustomization(state.player.customization);
  return progress || customization;
}

void Game::hatProgressRose(bool rose) {
  if (rose) requestSave();
}

void Game::recordSimultaneousShinyBuffs(double count) {
  hatProgressRose(qwib::recordSimultaneousShinyBuffs(state_.hatUnlockProgress, count));
}
void Game::recordLegendaryPopcornFishEaten(double count) {
  hatProgressRose(recordCountUp(state_.hatUnlockProgress, "legendaryPopcornFishEaten", count));
}
void Game::recordGoldenPopcornCollected(const Decimal& amount) {
  hatProgressRose(qwib::recordGoldenPopcornCollected(state_.hatUnlockProgress, amount));
}
void Game::recordPopcornOwnedPeak() {
  hatProgressRose(qwib::recordPopcornOwnedPeak(state_.hatUnlockProgress, readAmount(state_.resources.popcorn)));
}
void Game::recordSunflowerVendingUnlock() {
  hatProgressRose(recordFlag(state_.hatUnlockProgress, "sunflowerVendingUnlocked"));
}
void Game::recordArcadeWin() { hatProgressRose(recordCountUp(state_.hatUnlockProgress, "arcadeWins")); }
void Game::markChatMessageSent() { hatProgressRose(recordFlag(state_.hatUnlockProgress, "sentChatMessage")); }
void Game::recordMineHatProgress(double highestArea, double legendaryOresBroken) {
  // Stored separately for the same reason: a new highest area must not keep the ore count from
  // being recorded.
  const bool area = recordMaxCount(state_.hatUnlockProgress, "mineHighestArea", highestArea);
  const bool ores = recordMaxCount(state_.hatUnlockProgress, "legendaryOresBroken", legendaryOresBroken);
  hatProgressRose(area || ores);
}

// Returns the id of the hat to draw, cheap enough to call often because the full check is cached.
// The cache ages by the timers' now(), while the unlock facts carry wall clock time, so the two
// must not be mixed.
std::string Game::wornHatId() {
  const double now = browser_.timers->now();
  const Json& customization = state_.player.customization;
  const auto saved = customization.is_object() ? customization.find("equippedHatId") : customization.end();
  const bool named = customization.is_object() && saved != customization.end() && saved->is_string();
  // The view points into the saved customization and is only good for this call; the copy in
  // wornHatSource_ is what later calls compare with.
  const std::string_view source = named ? std::string_view(saved->get_ref<const std::string&>()) : std::string_view();
  // Checks again when no check was made yet (a negative time), when 500 ms have passed, when the
  // clock went back, or when the saved choice differs. After a check at 1000, a call at 1400
  // returns the cached id and one at 1500 checks again.
  if (wornHatCheckedAt_ < 0 || now - wornHatCheckedAt_ >= 500 || now < wornHatCheckedAt_ || source != wornHatSource_) {
    wornHatSource_ = std::string(source);
    const HatFacts facts = hatFacts();
    // Playing on the desktop build during launch week is kept for good.
    if (isSteamLaunchWeek(facts.nowMs, facts.steamAvailable))
      hatProgressRose(recordFlag(state_.hatUnlockProgress, "playedOnSteamReleaseDay"));
    // Runs after the flag above is recorded, so a hat that depends on it can be worn from this
    // same check.
    wornHat_ = getEquippedHat(state_.player.customization, state_.hatUnlockProgress, facts);
    wornHatCheckedAt_ = now;
  }
  return wornHat_;
}

}  // namespace qwib
