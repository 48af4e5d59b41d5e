/*
 * Runs the seagulls that fish on their own, turning elapsed time into catches, XP, levels and
 * migrations. updateSeagull() passes each step to updateGull(), which spends it interval by
 * interval and calls resolveSeagullCatch() for each one completed; that rolls the fish, books it
 * and awards XP. Level, XP, migrations and frenzy belong to the whole fleet, while route,
 * doctrine, rod, bait and progress belong to the single gull. Two clocks run side by side: wall
 * time in milliseconds for frenzy and cooldowns, and a forecast timeline that advances only while
 * the fleet is active.
 */
#include "game/companions/seagull_fleet.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/companions/seagull_state.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_market_rules.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

constexpr double kSeagullRefreshSeconds = 0.25;
constexpr double kSeagullBaseShinyChance = 1e-5;
constexpr double kSeagullLunarCompassWeight = 1.35;

// A roll kept with its provisional mass, for the rerolls' comparisons.
struct SeagullRolled {
  const FishRollSpecies* fish = nullptr;
  double weight = 0;
};

// An empty b loses even to an empty a. Rarity decides before weight, so a light rare fish beats a
// heavy common one. A full tie is not better, which leaves the kept fish in place.
bool seagullBetter(const SeagullRolled& a, const SeagullRolled& b) {
  if (!b.fish) return true;
  if (!a.fish) return false;
  if (a.fish->rarity != b.fish->rarity) return a.fish->rarity > b.fish->rarity;
  return a.weight > b.weight;
}

std::string seagullFishName(std::string_view id) {
  const FishSpecies* species = findFishSpecies(id);
  return species ? fishName(*species) : std::string(id);
}

// A rarity outside the table is pulled to its nearest end.
std::string_view seagullRarityId(int rarity) {
  return fishRarityId(static_cast<FishRarity>(std::clamp(rarity, 0, static_cast<int>(FISH_RARITY_COUNT) - 1)));
}

std::string seagullFill(std::string_view key, std::string_view name, std::string_view value) {
  std::string text = translateText(key);
  const std::string mark = "{" + std::string(name) + "}";
  // The search goes on behind the inserted value, so a value that itself contains the mark can't
  // make this loop forever.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
  return text;
}

}  // namespace

// Null for an index outside the fleet. The pointer goes into the gulls vector, so refreshSlots(),
// which may grow or shrink it, can invalidate it; fetch it again after a call that may migrate.
GullState* SeagullFleet::gull(int index) {
  std::vector<GullState>& gulls = state().gulls;
  return index >= 0 && index < static_cast<int>(gulls.size()) ? &gulls[static_cast<size_t>(index)] : nullptr;
}

int SeagullFleet::gullCount() { return static_cast<int>(state().gulls.size()); }

bool SeagullFleet::isActive() {
  return host_.hasMetSeagull() && state().discovered && host_.evolutionCount() >= 3;
}

// --- numbers ---

double SeagullFleet::getSeagullMigrationSpeedPerMigration() {
  return seagullSpeedPerMigration(state().migrationCount, host_.upgradeLevel("d_migration_amplifier"));
}
double SeagullFleet::getSeagullMigrationRarePerMigration() {
  return seagullRarePerMigration(state().migrationCount, host_.upgradeLevel("d_migration_amplifier"));
}
double SeagullFleet::getSeagullMigrationXPPerMigration() {
  return seagullXpPerMigration(state().migrationCount, host_.upgradeLevel("d_migration_amplifier"));
}
double SeagullFleet::getSeagullBaseInterval(double level, double migrations) {
  return seagullBaseInterval(level, migrations, getSeagullMigrationSpeedPerMigration());
}
double SeagullFleet::getSeagullFrenzyDuration() { return seagullFrenzySeconds(host_.hasUpgrade("d_frenzy_reactor")); }
double SeagullFleet::getSeagullFrenzyCooldownDuration() {
  return seagullFrenzyCooldownSeconds(host_.hasUpgrade("d_cold_start"));
}
double SeagullFleet::getSeagullXPShareRate() { return host_.hasUpgrade("d_ancestral_radio") ? 0.1 : 0.05; }
double SeagullFleet::getSeagullDailyLegendaryCooldownHours() {
  return seagullDailyLegendaryCooldownHours(host_.hasUpgrade("d_legend_beacon"));
}
double SeagullFleet::getSeagullDailyLegendaryShinyChance() {
  return seagullDailyLegendaryShinyChance(host_.hasUpgrade("d_legend_beacon"));
}
double SeagullFleet::maxLevel() { return seagullMaxLevel(state().hasReborn); }
std::optional<double> SeagullFleet::migrationRequirement() {
  return seagullMigrationRequirement(state().migrationCount);
}

// Maxed is tested first because the level test needs a requirement to compare with. The migration
// from count 9 to 10 also needs evolution 4 unless the fleet is already reborn.
SeagullMigrationBlock SeagullFleet::migrationBlock() {
  const SeagullState& s = state();
  const std::optional<double> need = migrationRequirement();
  if (!need) return SeagullMigrationBlock::Maxed;
  if (s.level < *need) return SeagullMigrationBlock::Level;
  if (s.migrationCount == 9 && !s.hasReborn && host_.evolutionCount() < 4) return SeagullMigrationBlock::Evolution4;
  return SeagullMigrationBlock::None;
}

// The third gull, from 30 migrations on. It ignores doctrines and rolls its fish with a minimum
// rarity.
bool SeagullFleet::isSpecialist(int index) { return index == 2 && state().migrationCount >= 30; }

bool SeagullFleet::isFrenzyActive() { return state().frenzyActiveUntil > host_.nowMs(); }
// The cooldown's end is set when the frenzy starts, so the active time has to be excluded here.
bool SeagullFleet::isFrenzyCoolingDown() { return !isFrenzyActive() && state().frenzyCooldownUntil > host_.nowMs(); }

bool SeagullFleet::isRouteAvailable(const SeagullRoute& route) {
  if (route.floor == 0) return true;
  return host_.hasUpgrade("d_desert_scout_gull") && host_.highestExpeditionFloor() >= route.floor;
}

// An unavailable route stays stored: the gull flies the first route meanwhile and takes up its own
// again once that is open.
const SeagullRoute& SeagullFleet::effectiveRoute(int index) {
  const GullState* g = gull(index);
  const SeagullRoute* route = g ? findSeagullRoute(g->routeId) : nullptr;
  return route && isRouteAvailable(*route) ? *route : SEAGULL_ROUTES[0];
}

SeagullForecastPick SeagullFleet::forecastFor(const SeagullRoute& route, double timelineMs) {
  return pickSeagullForecast(timelineMs, route);
}

// The specialist and a gull with an unknown doctrine both use the first doctrine row; the forecast
// follows the route really flown, not the stored one.
SeagullGullFactors SeagullFleet::gullFactors(int index, double timelineMs) {
  const GullState* g = gull(index);
  const bool specialist = isSpecialist(index);
  const SeagullDoctrine* doctrine = g && !specialist ? findSeagullDoctrine(g->doctrine) : nullptr;
  return seagullGullFactors(doctrine ? *doctrine : SEAGULL_DOCTRINES[0], forecastFor(effectiveRoute(index), timelineMs),
                            specialist);
}

// Frenzy is judged at atMs rather than at the present, so within one long step an interval that
// starts after the frenzy's end is no longer a frenzy interval.
double SeagullFleet::getGullInterval(int index, double atMs, double timelineMs) {
  const SeagullState& s = state();
  const double base = getSeagullBaseInterval(s.level, s.migrationCount);
  const SeagullGullFactors f = gullFactors(index, timelineMs);
  return seagullCatchInterval(base, effectiveRoute(index).intervalFactor, f.interval, isSpecialist(index),
                              s.frenzyActiveUntil > atMs);
}

std::string SeagullFleet::gullRodId(int index) {
  GullState* g = gull(index);
  if (!g) return host_.playerRodId();
  if (g->equippedRodId == "current") return host_.playerRodId();
  if (host_.ownsRod(g->equippedRodId)) return g->equippedRodId;
  // A rod the player no longer owns: the player's, and the gull follows the player from now on.
  g->equippedRodId = "current";
  const std::string player = host_.playerRodId();
  // The player's rod is itself checked for ownership. If it isn't owned the first owned rod
  // serves, and with no rods at all the player's id is returned anyway.
  if (host_.ownsRod(player)) return player;
  const std::vector<std::string> owned = host_.ownedRods();
  return owned.empty() ? player : owned.front();
}

bool SeagullFleet::baitFitsRoute(std::string_view baitId, const SeagullRoute& route) {
  const SeagullBaitFacts facts = host_.baitFacts(baitId);
  return facts.known && facts.expedition == (route.floor > 0);
}

// An empty string means no bait. Bait that has run out or doesn't fit the route is taken off if it
// is the gull's own; "current" stays, so the gull takes up the player's bait again once that is
// usable.
std::string SeagullFleet::gullBaitId(int index) {
  GullState* g = gull(index);
  if (!g || !g->equippedBaitId || g->equippedBaitId->empty()) return "";
  const bool own = *g->equippedBaitId != "current";
  const std::string bait = own ? *g->equippedBaitId : host_.playerBaitId().value_or("");
  if (bait.empty()) return "";
  if (host_.baitCount(bait) > 0 && baitFitsRoute(bait, effectiveRoute(index))) return bait;
  if (own) g->equippedBaitId.reset();
  return "";
}

// Reads the last gull, the one setSeagullDispatchFloor() sends out, and goes by its stored route
// even if that is not available now.
int SeagullFleet::getSeagullDispatchFloor() {
  const int count = gullCount();
  if (count == 0) return 0;
  const SeagullRoute* route = findSeagullRoute(state().gulls.back().routeId);
  return route ? route->floor : 0;
}

// --- the step ---

void SeagullFleet::touchSeagullLastLogin() { state().lastResolvedAt = host_.nowMs(); }

// A step that isn't finite and positive does nothing, so the forecast timeline can't run backwards
// or turn into NaN.
void SeagullFleet::updateSeagull(double dt) {
  if (!std::isfinite(dt) || dt <= 0 || !isActive()) return;
  SeagullState& s = state();
  const double now = host_.nowMs();
  // Taken before the advance: updateGull() needs the timeline as it was at the step's start and
  // walks it forward itself.
  const double timelineStart = s.forecastTimelineMs;
  s.forecastTimelineMs += dt * 1000;
  host_.beginCatchBatch();
  for (int i = 0; i < gullCount(); ++i) updateGull(i, dt, now, timelineStart);
  host_.endCatchBatch();
  s.lastResolvedAt = now;

  // At most one automatic migration per step, and only after the gulls are done, because migrating
  // resets their progress and may resize the fleet.
  if (s.autoReqwibEnabled && s.migrationCount >= 50 && s.migrationCount < 100 &&
      migrationBlock() == SeagullMigrationBlock::None)
    migrateSeagull();

  animationTime_ += dt;
  if (host_.isBridgeMap()) flyHeight_ = 10 * std::sin(2 * animationTime_);
  refreshTimer_ += dt;
  if (refreshTimer_ >= kSeagullRefreshSeconds) {
    refreshTimer_ = 0;
    clearElapsedTimers(now);
    host_.refreshUi();
  }
}

// Walks one gull through the step, keeping both clocks at the moment of each catch. With an
// interval of 10 s, progress 4 and dt 25, the first catch takes 6 s of the step, the second 10 s,
// and the last 9 s stay as progress. The limit on catches also ends the loop should the interval
// ever be 0.
void SeagullFleet::updateGull(int index, double dt, double nowMs, double timelineMs) {
  double remaining = dt;
  double at = nowMs - dt * 1000;
  double timeline = timelineMs;
  int catches = 0;
  while (remaining > 0 && catches < kSeagullMaxCatchesPerUpdate) {
    // Gull and interval are read afresh for each catch, since the one before may have raised the
    // level or switched the doctrine.
    GullState* g = gull(index);
    if (!g) return;
    const double interval = getGullInterval(index, at, timeline);
    // Progress past one update's worth of catches is not real (a hand-made save): it pays once.
    g->progressSeconds = std::min(g->progressSeconds, interval * kSeagullMaxCatchesPerUpdate);
    // Progress that already covers the interval pays without using up step time. The 1e-7 absorbs
    // rounding left by many small additions.
    if (g->progressSeconds + 1e-7 >= interval) {
      g->progressSeconds = std::max(0.0, g->progressSeconds - interval);
    } else {
      const double rest = interval - g->progressSeconds;
      if (rest > remaining) {
        g->progressSeconds += remaining;
        return;
      }
      remaining -= rest;
      at += rest * 1000;
      timeline += rest * 1000;
      g->progressSeconds = 0;
    }
    resolveSeagullCatch(index, at, timeline);
    ++catches;
  }
  // Time is left here only when the limit on catches stopped the loop; it is carried over to the
  // next step.
  if (GullState* g = gull(index); g && remaining > 0) g->progressSeconds += remaining;
}

// Housekeeping only: the frenzy tests compare with the clock, so an elapsed value reads as ended
// even before it is zeroed.
void SeagullFleet::clearElapsedTimers(double nowMs) {
  SeagullState& s = state();
  if (s.frenzyActiveUntil > 0 && s.frenzyActiveUntil <= nowMs) s.frenzyActiveUntil = 0;
  if (s.frenzyCooldownUntil > 0 && s.frenzyCooldownUntil <= nowMs) s.frenzyCooldownUntil = 0;
}

void SeagullFleet::float_(int index, std::string_view text, double dy, std::string_view color,
                          std::string_view mergeKey) {
  host_.floatAboveGull(index, text, dy, color, mergeKey);
}

// Makes one catch: choose the fish, decide whether it is shiny, weigh it, book it, award XP, then
// try for a duplicate. atMs stamps the catch and its cooldown, while timelineMs picks the
// forecast. An unknown gull, or a first roll that brings no fish, returns the untouched result and
// books nothing.
SeagullCatch SeagullFleet::resolveSeagullCatch(int index, double atMs, double timelineMs) {
  SeagullCatch result;
  GullState* g = gull(index);
  if (!g) return result;
  SeagullState& s = state();
  const SeagullRoute& route = effectiveRoute(index);
  const bool specialist = isSpecialist(index);
  if (specialist) g->doctrine = "balanced";
  const double migrations = s.migrationCount;
  const SeagullGullFactors factors = gullFactors(index, timelineMs);
  const std::string bait = gullBaitId(index);
  const std::string rod = gullRodId(index);
  const double rodTier = host_.rodTier(rod);
  const RandomSource draw = [this] { return host_.random(); };
  const SeagullBaitFacts baitFacts = bait.empty() ? SeagullBaitFacts{} : host_.baitFacts(bait);

  SeagullRolled kept;
  bool shiny = false;
  bool daily = false;
  std::vector<const FishRollSpecies*> pool;
  // Only the specialist qualifies, from 50 migrations on. If the host offers no legendary for this
  // floor and bait type, the gull catches normally and the cooldown is not spent.
  if (specialist && migrations >= 50 && s.dailyLegendaryReadyAt <= atMs)
    pool = host_.legendaryPool(route.floor, baitFacts.targetType);
  if (!pool.empty()) {
    // The banked legendary: the same fish for the same seed, cycle and migrations.
    Mulberry32 rng(seagullDailyLegendarySeed(s.randomSeed, s.dailyLegendaryCycle, migrations));
    // A pool of 5 and a draw of 0.7 give index 3. Fish, shiny and weight draw from the same
    // generator in turn, so the order of these lines is part of the outcome.
    const size_t pick = std::min(pool.size() - 1, static_cast<size_t>(std::floor(rng.next() * pool.size())));
    kept.fish = pool[pick];
    shiny = rng.next() < getSeagullDailyLegendaryShinyChance();
    kept.weight = host_.generateFishWeight(*kept.fish, shiny, rodTier, [&rng] { return rng.next(); });
    // The cooldown runs from the time of the catch, and the raised cycle number goes into the next
    // seed.
    s.dailyLegendaryReadyAt = atMs + getSeagullDailyLegendaryCooldownHours() * kSeagullHourMs;
    s.dailyLegendaryCycle += 1;
    if (!bait.empty()) host_.consumeBaitCharge(bait);
    daily = true;
  } else {
    const std::optional<int> minRarity = specialist ? std::optional<int>(kRarityRare) : std::nullopt;
    const auto roll = [&](std::optional<int> floorRarity) {
      SeagullRolled r;
      // The last argument is true only for the first roll, while nothing is kept yet; rerolls pass
      // false.
      r.fish = host_.rollFish(route.floor, rod, bait, floorRarity, !kept.fish);
      if (r.fish) r.weight = host_.generateFishWeight(*r.fish, false, rodTier, draw);
      return r;
    };
    kept = roll(minRarity);
    if (!kept.fish) return result;
    // Judged on the first roll, before any reroll: the gull's own bait is taken off when it
    // targets one type and another type came up. "current" is left alone.
    if (baitFacts.targetType && kept.fish->type != *baitFacts.targetType && g->equippedBaitId &&
        *g->equippedBaitId != "current")
      g->equippedBaitId.reset();
    // A reroll replaces the kept fish only with a better one, so it can't worsen the catch. Unless
    // always is set, it is skipped once the fish is rare or above.
    const auto rerollUp = [&](bool always) {
      if (!always && kept.fish->rarity >= kRarityRare) return;
      const SeagullRolled other = roll(minRarity);
      if (other.fish && seagullBetter(other, kept)) kept = other;
    };
    if (host_.hasUpgrade("d_gull_sonar")) rerollUp(true);
    // At a rate of 0.01 per migration, 20 migrations would give a chance of 0.2; the cap of 0.95
    // keeps it short of certain.
    if (host_.random() < std::min(0.95, migrations * getSeagullMigrationRarePerMigration())) rerollUp(false);
    if (host_.hasUpgrade("d_rare_routes") && host_.random() < 0.15) rerollUp(false);
    if (host_.random() < std::min(0.95, factors.rareReroll)) rerollUp(false);
    if (route.floor > 0 && host_.hasUpgrade("d_desert_tackle_crate")) rerollUp(false);
    // The reverse of a reroll: it is drawn without a minimum rarity, and the worse of the two fish
    // is kept.
    if (kept.fish->rarity >= kRarityRare && factors.rarePenalty > 0 && host_.random() < factors.rarePenalty) {
      const SeagullRolled worse = roll(std::nullopt);
      if (worse.fish && seagullBetter(kept, worse)) kept = worse;
    }

    // The bait's boost counts only if its target type matches the fish finally kept, and it is
    // held between 1 and 3; otherwise the factor is 1.
    const double multiplier = host_.aquariumShinyChanceMultiplier() * host_.communityShinyChanceMultiplier() *
                              std::clamp(baitFacts.targetType && *baitFacts.targetType == kept.fish->type
                                             ? baitFacts.shinyBoost
                                             : 1.0,
                                         1.0, 3.0) *
                              host_.fleetShinyChanceMultiplier();
    const double moonlit = seagullMoonlitFactor(migrations, g->lastShinyFishCaughtAt.value_or(0), atMs);
    const double chance =
        computeShinyChance(kSeagullBaseShinyChance, multiplier, moonlit, host_.marketShinyChanceBonus());
    shiny = host_.random() < chance;
    // The rolls weighed the fish as not shiny, so a shiny one is weighed again. The species is
    // settled by now and can't change through this.
    if (shiny) kept.weight = host_.generateFishWeight(*kept.fish, true, rodTier, draw);
  }
  // Set only after the moonlit factor has been worked out, as that reads the time of the previous
  // shiny fish.
  if (shiny) g->lastShinyFishCaughtAt = atMs;

  double weight = kept.weight;
  // The bonuses come after the rerolls, which compared unscaled weights. With the compass and a
  // gull factor of 1, a weight of 2.345 becomes 3.16575 and is stored as 3.17.
  if (host_.hasUpgrade("d_lunar_compass")) weight *= kSeagullLunarCompassWeight;
  weight *= factors.weight;
  weight = std::round(weight * 100) / 100;

  const std::string fishId(kept.fish->id);
  std::vector<std::string> inventoryIds{host_.addFishToInventory(fishId, shiny, atMs)};
  host_.recordFishWeight(fishId, weight);
  host_.tryGrantAmberCurrent(inventoryIds);
  const Json summary{{"name", fishId},         {"rarity", std::string(seagullRarityId(kept.fish->rarity))},
                     {"isShiny", shiny},        {"weight", weight},
                     {"routeId", std::string(route.id)},     {"doctrine", specialist ? std::string("balanced") : g->doctrine},
                     {"caughtAt", atMs},        {"isDailyLegendary", daily}};
  g->lastCatchSummary = summary;
  s.lastCatchSummary = summary;
  if (daily) s.lastDailyLegendaryCatchSummary = summary;
  host_.countFishCaught();
  result.fishId = fishId;
  result.rarity = kept.fish->rarity;
  result.shiny = shiny;
  result.weight = weight;
  result.dailyLegendary = daily;
  result.count = 1;
  result.xp = awardSeagullXp(index, kept.fish->rarity, timelineMs);

  const double duplicate = seagullDuplicateChance(migrations, host_.hasUpgrade("d_echo_vectors"),
                                                  host_.upgradeLevel("d_patrol_network"));
  // The copy shares species and shiny flag, counts as a further fish and earns XP again, but its
  // weight is not recorded a second time.
  if (duplicate > 0 && host_.random() < duplicate) {
    inventoryIds.push_back(host_.addFishToInventory(fishId, shiny, atMs));
    host_.countFishCaught();
    result.count = 2;
    result.xp += awardSeagullXp(index, kept.fish->rarity, timelineMs);
  }
  host_.grantFishingMoneta(result.count);

  // This block is display only. The catch is already booked, so a gull out of sight earns just as
  // much.
  if (host_.isGullVisible(index)) {
    const std::string key = "seagull-" + std::to_string(index);
    float_(index, "+" + js::numberToString(result.xp) + " " + translateText("messages.seagullXP"), 62, "#5dade2",
           key + ":xp");
    std::string label = "+" + std::to_string(result.count) + " " + seagullFishName(fishId);
    if (shiny) label += " " + translateText("misc.shiny");
    float_(index, label, 76, RARITY_COLORS[std::clamp(kept.fish->rarity, 0, static_cast<int>(FISH_RARITY_COUNT) - 1)],
           key + ":fish:" + fishId + (shiny ? ":shiny" : ""));
    if (route.floor == 0 && host_.isBridgeMap())
      host_.enqueueBridgeFishJump(inventoryIds, std::vector<double>(inventoryIds.size(), weight), index);
    if (daily) float_(index, seagullFill("misc.dailyLegendaryCaught", "name", seagullFishName(fishId)), 60, "#ffd700");
  }

  // A queued doctrine takes over only now, so the fish and its XP were both worked out with the
  // old one. A catch that ended early leaves it queued.
  if (GullState* after = gull(index)) {
    if (specialist) {
      after->doctrine = "balanced";
      after->pendingDoctrine = nullptr;
    } else if (!after->pendingDoctrine.isNull()) {
      after->doctrine = *after->pendingDoctrine.id;
      after->pendingDoctrine = nullptr;
    }
  }
  // Saved at once, so that the legendary, its new cooldown and the raised cycle are kept together.
  if (daily) host_.save();
  return result;
}

// Each bonus is rounded down before the next applies: 7 XP with the 1.5 bonus gives 10, and
// training level 2 makes that 11. The amount is at least 1, also when the product isn't finite.
// Returns the XP awarded, or 0 if the fleet was already at its cap.
double SeagullFleet::awardSeagullXp(int index, int rarity, double timelineMs) {
  SeagullState& s = state();
  const SeagullGullFactors f = gullFactors(index, timelineMs);
  double x = std::floor(seagullRarityXp(rarity) * (1 + s.migrationCount * getSeagullMigrationXPPerMigration()));
  if (host_.hasUpgrade("d_seagull_xp")) x = std::floor(x * 1.5);
  if (host_.hasUpgrade("d_seagull_synergy")) x = std::floor(x * host_.fishXpBuffMultiplier());
  x = std::floor(x * (1 + 0.06 * host_.upgradeLevel("d_fleet_training")));
  x = std::floor(x * f.xp * host_.flockMemoryMultiplier());
  if (!std::isfinite(x) || x < 1) x = 1;
  // Comes before the cap test, so the sparrow still gets its share when the fleet can't level
  // further. 50 XP at a rate of 0.05 and a share factor of 1 give it 2.
  if (s.migrationCount >= 5 && host_.isSparrowUnlocked()) {
    const double share = std::floor(x * getSeagullXPShareRate() * f.share);
    if (share > 0) host_.addSparrowXp(share);
  }
  const double cap = maxLevel();
  if (s.level >= cap) return 0;
  s.xp += x;
  // What is left after a level carries over, and one award can raise several levels.
  while (s.level < cap && s.xp >= seagullXpToNext(s.level)) {
    s.xp -= seagullXpToNext(s.level);
    s.level += 1;
    float_(index, seagullFill("misc.seagullLevelUp", "level", js::numberToString(s.level)), 90, "#ffd700");
  }
  // XP left over on reaching the cap is dropped, so a fleet waiting to migrate stands at 0.
  if (s.level >= cap) {
    s.level = cap;
    s.xp = 0;
    float_(index, translateText("misc.migrationReady"), 104, "#a2d149");
  }
  return x;
}

// --- controls ---

void SeagullFleet::refreshSlots() {
  SeagullState& s = state();
  const int size = seagullFleetSize(s.migrationCount);
  // Gulls already there keep their settings; new ones start out following the player's rod and
  // bait.
  while (static_cast<int>(s.gulls.size()) < size) {
    GullState fresh;
    fresh.equippedRodId = "current";
    fresh.equippedBaitId = "current";
    fresh.lastShinyFishCaughtAt = 0;
    s.gulls.push_back(std::move(fresh));
  }
  if (static_cast<int>(s.gulls.size()) > size) s.gulls.resize(static_cast<size_t>(size));
  // Also drops a queued doctrine, which the third gull may still hold when the 30th migration
  // makes it the specialist.
  if (isSpecialist(2)) {
    s.gulls[2].doctrine = "balanced";
    s.gulls[2].pendingDoctrine = nullptr;
  }
}

// Trades levels for a migration. It returns false and changes nothing while blocked, and only the
// missing evolution is announced to the player.
bool SeagullFleet::migrateSeagull() {
  SeagullState& s = state();
  const SeagullMigrationBlock block = migrationBlock();
  if (block == SeagullMigrationBlock::Evolution4) {
    float_(0, translateText("misc.requiresEvolution4"), 40, "#e74c3c");
    return false;
  }
  if (block != SeagullMigrationBlock::None) return false;
  // Holds a value here, as a missing requirement would have been reported as Maxed.
  const double need = *migrationRequirement();
  if (s.migrationCount == 9) s.hasReborn = true;
  // The share of the level is carried over, not the XP itself: 50 of 200 is 0.25, and if the lower
  // level needs 80 the fleet starts there with 20. It must be taken before the level drops.
  const double fraction = std::clamp(s.xp / std::max(1.0, seagullXpToNext(s.level)), 0.0, 1.0);
  s.level = std::max(1.0, s.level - need);
  const double nextNeed = seagullXpToNext(s.level);
  // Even a fraction of 1 stays just below the full need, so no level is already due right after
  // migrating.
  s.xp = std::min(fraction * nextNeed, std::nextafter(nextNeed, 0.0));
  s.migrationCount += 1;
  for (GullState& g : s.gulls) {
    g.progressSeconds = 0;
    g.pendingDoctrine = nullptr;
  }
  // Must follow the raised count, which decides the fleet's size and whether there is a
  // specialist.
  refreshSlots();
  const std::string count = js::numberToString(s.migrationCount);
  float_(0, seagullFill("misc.migrationCountReached", "count", count), 40, "#ffd700");
  static constexpr std::pair<double, std::string_view> kMigrationNews[] = {
      {1, "misc.frenzyUnlocked"}, {3, "misc.secondSeagull"}, {5, "misc.ancestralWisdom"}, {10, "misc.instinctUnlocked"}};
  for (const auto& [at, key] : kMigrationNews)
    if (s.migrationCount == at) float_(0, translateText(key), 60, "#ffd700");
  host_.save();
  host_.refreshUi();
  return true;
}

bool SeagullFleet::activateSeagullFrenzy() {
  SeagullState& s = state();
  const double now = host_.nowMs();
  if (s.migrationCount < 1 || isFrenzyActive() || isFrenzyCoolingDown()) return false;
  s.frenzyActiveUntil = now + getSeagullFrenzyDuration() * 1000;
  // Counted from the frenzy's end: 60 s of frenzy and 300 s of cooldown would block the next one
  // for 360 s.
  s.frenzyCooldownUntil = s.frenzyActiveUntil + getSeagullFrenzyCooldownDuration() * 1000;
  float_(0, translateText("misc.frenzy"), 30, "#e74c3c");
  host_.save();
  host_.refreshUi();
  return true;
}

// An unknown or unavailable route falls back to the first one. Returns true only if the stored
// route changed.
bool SeagullFleet::setSeagullGullRoute(int index, std::string_view routeId) {
  GullState* g = gull(index);
  if (!g) return false;
  const SeagullRoute* route = findSeagullRoute(routeId);
  if (!route || !isRouteAvailable(*route)) route = &SEAGULL_ROUTES[0];
  // Choosing the same route again ends here, so the progress towards the next catch isn't lost.
  if (g->routeId == route->id) return false;
  g->routeId = std::string(route->id);
  g->progressSeconds = 0;
  if (g->equippedBaitId && !g->equippedBaitId->empty() && *g->equippedBaitId != "current" &&
      !baitFitsRoute(*g->equippedBaitId, *route))
    g->equippedBaitId.reset();
  host_.requestSave();
  return true;
}

// Calls the whole fleet home first, then sends out only the last gull. Floor 0, a floor without a
// route or the missing upgrade leaves them all at home.
void SeagullFleet::setSeagullDispatchFloor(int floor) {
  for (int i = 0; i < gullCount(); ++i) setSeagullGullRoute(i, "bridge");
  if (!host_.hasUpgrade("d_desert_scout_gull") || gullCount() == 0) return;
  for (const SeagullRoute& route : SEAGULL_ROUTES)
    if (route.floor == floor && floor > 0) setSeagullGullRoute(gullCount() - 1, route.id);
}

// The change waits for the gull's next catch. Choosing the doctrine already in use cancels a
// queued one.
bool SeagullFleet::queueSeagullDoctrine(int index, std::string_view doctrine) {
  GullState* g = gull(index);
  if (!g || !findSeagullDoctrine(doctrine) || isSpecialist(index)) return false;
  if (doctrine == g->doctrine)
    g->pendingDoctrine = nullptr;
  else
    g->pendingDoctrine = std::string(doctrine);
  host_.requestSave();
  return true;
}

bool SeagullFleet::setGullRod(int index, std::string_view rodId) {
  GullState* g = gull(index);
  if (!g || (rodId != "current" && !host_.ownsRod(rodId))) return false;
  g->equippedRodId = std::string(rodId);
  host_.requestSave();
  return true;
}

// An empty id takes the bait off. A named bait must be in stock and fit the route flown now;
// gullBaitId() tests both again at each catch, since either can change later.
bool SeagullFleet::setGullBait(int index, std::string_view baitId) {
  GullState* g = gull(index);
  if (!g) return false;
  if (baitId.empty()) {
    g->equippedBaitId.reset();
  } else if (baitId == "current") {
    g->equippedBaitId = "current";
  } else {
    if (host_.baitCount(baitId) <= 0 || !baitFitsRoute(baitId, effectiveRoute(index))) return false;
    g->equippedBaitId = std::string(baitId);
  }
  host_.requestSave();
  return true;
}

// Refused below 50 migrations, for switching off as well. updateSeagull() acts on the flag only
// while the count is below 100.
bool SeagullFleet::setAutoReqwib(bool on) {
  SeagullState& s = state();
  if (s.migrationCount < 50) return false;
  s.autoReqwibEnabled = on;
  host_.requestSave();
  return true;
}

}  // namespace qwib
