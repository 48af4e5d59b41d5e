/*
 * Maps the fleet's saved record to and from JSON, creates a fresh one, and repairs a loaded one so
 * that its numbers, gull list and selections fit together. The two field tables drive both reading
 * and writing, and also tell the repair which keys the save lacked. `ensureSeagullState` settles
 * the migration count first, because fleet size and unlocks follow from it, then converts legacy
 * timers, then repairs the gulls. It clears the record's missing-key marks last, since the earlier
 * steps depend on them.
 */
#include "game/companions/seagull_state.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/base/js_text.h"
#include "game/base/numbers.h"
#include "game/base/random.h"
#include "game/fishing/fishing_state.h"

namespace qwib {
namespace {

// The strings are the keys in the save, so renaming one orphans the values players have already
// stored. `isMissing` looks keys up by the same strings.
constexpr FieldSpec<GullState> kGullFields[] = {
    field<&GullState::routeId>("routeId"),
    field<&GullState::doctrine>("doctrine"),
    field<&GullState::equippedRodId>("equippedRodId"),
    field<&GullState::equippedBaitId>("equippedBaitId"),
    field<&GullState::pendingDoctrine>("pendingDoctrine"),
    field<&GullState::progressSeconds>("progressSeconds"),
    field<&GullState::lastCatchSummary>("lastCatchSummary"),
    field<&GullState::lastShinyFishCaughtAt>("lastShinyFishCaughtAt"),
};

constexpr FieldSpec<SeagullState> kSeagullFields[] = {
    field<&SeagullState::discovered>("discovered"),
    field<&SeagullState::rodSelectionVersion>("rodSelectionVersion"),
    field<&SeagullState::baitSelectionVersion>("baitSelectionVersion"),
    field<&SeagullState::level>("level"),
    field<&SeagullState::xp>("xp"),
    field<&SeagullState::migrationCount>("migrationCount"),
    field<&SeagullState::hasReborn>("hasReborn"),
    field<&SeagullState::autoReqwibEnabled>("autoReqwibEnabled"),
    field<&SeagullState::frenzyActiveUntil>("frenzyActiveUntil"),
    field<&SeagullState::frenzyCooldownUntil>("frenzyCooldownUntil"),
    field<&SeagullState::dailyLegendaryReadyAt>("dailyLegendaryReadyAt"),
    field<&SeagullState::lastResolvedAt>("lastResolvedAt"),
    field<&SeagullState::forecastTimelineMs>("forecastTimelineMs"),
    field<&SeagullState::dailyLegendaryCycle>("dailyLegendaryCycle"),
    field<&SeagullState::randomSeed>("randomSeed"),
    field<&SeagullState::gulls>("gulls"),
    field<&SeagullState::lastCatchSummary>("lastCatchSummary"),
    field<&SeagullState::lastDailyLegendaryCatchSummary>("lastDailyLegendaryCatchSummary"),
};

// These ids must match SEAGULL_ROUTES and SEAGULL_DOCTRINES. A route added there but not here
// would be reset to the bridge whenever the record is repaired.
constexpr std::string_view kRoutes[] = {"bridge", "expedition_f1", "expedition_f2", "expedition_f4", "expedition_f6"};
constexpr std::string_view kDoctrines[] = {"hunter", "training", "balanced"};
constexpr double kDayMs = 24.0 * 60 * 60 * 1000;

template <size_t N>
bool oneOf(std::string_view value, const std::string_view (&set)[N]) {
  return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

// A legacy key the current record no longer names: a finite number, or nothing.
std::optional<double> legacyNumber(const SeagullState& gull, std::string_view key) {
  const Json* value = gull.keys.extra(key);
  if (!value || !value->is_number()) return std::nullopt;
  const double number = value->get<double>();
  return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

bool legacyTrue(const SeagullState& gull, std::string_view key) {
  const Json* value = gull.keys.extra(key);
  return value && value->is_boolean() && value->get<bool>();
}

// The stored value when the text had a finite one.
std::optional<double> storedNumber(const SeagullState& gull, std::string_view key, double value) {
  // A stored 0 counts as a value; only an absent key or a non-finite number sends the caller to
  // its legacy fallback.
  if (isMissing(gull, std::span<const FieldSpec<SeagullState>>(kSeagullFields), key) || !std::isfinite(value))
    return std::nullopt;
  return value;
}

GullState freshGull(const std::string& rodId, const std::optional<std::string>& baitId) {
  GullState gull;
  gull.equippedRodId = rodId;
  gull.equippedBaitId = baitId;
  // 0 stands for no shiny yet, for which `seagullMoonlitFactor` answers 1.
  gull.lastShinyFishCaughtAt = 0;
  return gull;
}

// Draws nothing from the generator, so the same resolve time and migration count give the same
// seed again. Raising the count to at least 1 keeps the multiplied term from vanishing for a fleet
// that never migrated, and a zero result is replaced by the default seed.
double derivedSeed(double lastResolvedAt, double migrationCount) {
  const uint32_t seed = js::toUint32(lastResolvedAt) ^ js::toUint32(std::max(1.0, migrationCount) * 2654435761.0);
  return seed == 0 ? SEAGULL_DEFAULT_RANDOM_SEED : static_cast<double>(seed);
}

}  // namespace

bool readValue(const Json& in, GullState& out) { return readRecord<GullState>(in, out, kGullFields); }
Json toJson(const GullState& value) { return writeRecord<GullState>(value, kGullFields); }
bool readValue(const Json& in, SeagullState& out) { return readRecord<SeagullState>(in, out, kSeagullFields); }
Json toJson(const SeagullState& value) { return writeRecord<SeagullState>(value, kSeagullFields); }

// One gull below 3 migrations, two from 3, three from 30. The thresholds repeat those of the
// secondGull and specialist milestones and must move with them.
int seagullFleetSize(double migrationCount) {
  return 1 + (migrationCount >= 3 ? 1 : 0) + (migrationCount >= 30 ? 1 : 0);
}

// Relies on a default SeagullState already holding one gull, since `front()` needs a non-empty
// list. The forecast timeline starts at the current time, and the seed mixes that time with one
// draw from `random`.
SeagullState createDefaultSeagullState(double nowMs, Random& random, const std::string& rodId,
                                       const std::optional<std::string>& baitId) {
  SeagullState gull;
  gull.lastResolvedAt = nowMs;
  gull.forecastTimelineMs = nowMs;
  const uint32_t seed = js::toUint32(nowMs) ^ random.nextUint32();
  gull.randomSeed = seed == 0 ? SEAGULL_DEFAULT_RANDOM_SEED : static_cast<double>(seed);
  gull.gulls.front().equippedRodId = rodId;
  gull.gulls.front().equippedBaitId = baitId;
  return gull;
}

// Changes `s` in place and may also fill `with.hasMetSeagull`. The order matters: the clamped
// migration count feeds the unlocks and the fleet size, and `lastResolvedAt` must be settled
// before the forecast timeline and the seed, which both fall back on it.
void ensureSeagullState(SeagullState& s, const SeagullNeighbours& with, double nowMs, Random& random) {
  const std::string playerRod = with.fishing.equippedRodId;
  const std::optional<std::string> playerBait = with.fishing.equippedBaitId;
  if (with.recordMissing) s = createDefaultSeagullState(nowMs, random, playerRod, playerBait);
  const std::span<const FieldSpec<SeagullState>> fields(kSeagullFields);

  if (!std::isfinite(s.level) || s.level < 1) s.level = 1;
  if (!std::isfinite(s.xp) || s.xp < 0) s.xp = 0;
  // Fractions are dropped before clamping, so 12.7 becomes 12; a non-finite count becomes 0.
  s.migrationCount = std::isfinite(s.migrationCount) ? clampNumber(std::floor(s.migrationCount), 0, 100) : 0;
  const double migrations = s.migrationCount;

  // Reborn is sticky and survives a lower count, whereas auto reqwib is switched off whenever the
  // count is below 50.
  s.hasReborn = s.hasReborn || migrations >= 10;
  s.autoReqwibEnabled = s.autoReqwibEnabled && migrations >= 50;
  s.discovered = s.discovered || with.hasMetSeagull.value_or(false) || legacyTrue(s, "unlocked");

  // Older saves counted relative timers; they become absolute times from now.
  if (!storedNumber(s, "frenzyActiveUntil", s.frenzyActiveUntil)) {
    const std::optional<double> timer = legacyNumber(s, "frenzyTimer");
    // The legacy timer is in seconds and counts only with its active flag set: 12 seconds left
    // becomes now + 12000 ms. Otherwise 0 means no frenzy.
    s.frenzyActiveUntil = legacyTrue(s, "frenzyActive") && timer && *timer > 0 ? nowMs + *timer * 1000 : 0;
  }
  if (!storedNumber(s, "frenzyCooldownUntil", s.frenzyCooldownUntil)) {
    const std::optional<double> cooldown = legacyNumber(s, "frenzyCooldown");
    s.frenzyCooldownUntil = cooldown && *cooldown > 0 ? nowMs + *cooldown * 1000 : 0;
  }
  if (!storedNumber(s, "dailyLegendaryReadyAt", s.dailyLegendaryReadyAt)) {
    const std::optional<double> last = legacyNumber(s, "lastDailyLegendary");
    // The legacy key held the time of the last catch, so the ready time is one full day later.
    s.dailyLegendaryReadyAt = last && *last > 0 ? *last + kDayMs : 0;
  }
  if (!storedNumber(s, "lastResolvedAt", s.lastResolvedAt)) {
    const std::optional<double> login = legacyNumber(s, "lastLoginTime");
    s.lastResolvedAt = login && *login > 0 ? *login : nowMs;
  }
  if (!storedNumber(s, "forecastTimelineMs", s.forecastTimelineMs)) s.forecastTimelineMs = s.lastResolvedAt;
  s.dailyLegendaryCycle = floorAtLeastZero(s.dailyLegendaryCycle);
  // A stored seed is floored and wrapped to 32 bits; zero or a missing key leads to a derived one.
  const uint32_t storedSeed = std::isfinite(s.randomSeed) ? js::toUint32(std::floor(s.randomSeed)) : 0;
  s.randomSeed = storedSeed != 0 && !isMissing(s, fields, "randomSeed") ? static_cast<double>(storedSeed)
                                                                        : derivedSeed(s.lastResolvedAt, migrations);

  // Gulls. Saves before the selection versions stored the simple rod and no bait.
  const double rodVersion = isMissing(s, fields, "rodSelectionVersion") ? 0 : finiteOr(s.rodSelectionVersion, 0);
  const double baitVersion = isMissing(s, fields, "baitSelectionVersion") ? 0 : finiteOr(s.baitSelectionVersion, 0);
  const int fleetSize = seagullFleetSize(migrations);
  // Clearing drops any default gull, so a save without the key takes the legacy path below, as
  // does one with an empty list.
  if (isMissing(s, fields, "gulls")) s.gulls.clear();
  const bool legacyFleet = s.gulls.empty();
  for (GullState& gull : s.gulls) {
    if (!oneOf(gull.routeId, kRoutes)) gull.routeId = "bridge";
    if (!oneOf(gull.doctrine, kDoctrines)) gull.doctrine = "balanced";
    // An unknown pending doctrine is dropped and the gull keeps its present one.
    if (!gull.pendingDoctrine.isNull() && !oneOf(*gull.pendingDoctrine.id, kDoctrines)) gull.pendingDoctrine = nullptr;
    gull.progressSeconds = atLeastZero(gull.progressSeconds);
    if (isMissing(gull, std::span<const FieldSpec<GullState>>(kGullFields), "equippedRodId"))
      gull.equippedRodId = "current";
    // Only unversioned saves are changed. Once the version is stamped, a simple rod or an empty
    // bait is the player's own choice and stays.
    if (rodVersion < 1 && gull.equippedRodId == "rod_simple") gull.equippedRodId = playerRod;
    if (baitVersion < 1 && (!gull.equippedBaitId || gull.equippedBaitId->empty())) gull.equippedBaitId = playerBait;
    if (gull.lastShinyFishCaughtAt && !std::isfinite(*gull.lastShinyFishCaughtAt)) gull.lastShinyFishCaughtAt = 0;
    // Must follow the `equippedRodId` check above, which still needs the marks.
    gull.keys.clearMissing();
  }
  if (legacyFleet) {
    while (static_cast<int>(s.gulls.size()) < fleetSize) s.gulls.push_back(freshGull(playerRod, playerBait));
    const std::optional<double> floor = legacyNumber(s, "expeditionDispatchFloor");
    // Only floors with a route pass, so the id built below is always known: 4 gives expedition_f4.
    // The last gull inherits the old dispatch and its timer as progress; `fleetSize` is at least
    // 1, so there is one.
    if (floor && (*floor == 1 || *floor == 2 || *floor == 4 || *floor == 6)) {
      GullState& last = s.gulls.back();
      last.routeId = "expedition_f" + js::numberToString(*floor);
      const std::optional<double> timer = legacyNumber(s, "expeditionDispatchTimer");
      last.progressSeconds = timer ? std::max(0.0, *timer) : 0;
    }
  }
  while (static_cast<int>(s.gulls.size()) < fleetSize) s.gulls.push_back(freshGull(playerRod, playerBait));
  // Surplus gulls are cut from the end along with their settings: three stored gulls at 12
  // migrations become two.
  if (static_cast<int>(s.gulls.size()) > fleetSize) s.gulls.resize(static_cast<size_t>(fleetSize));
  // The specialist is always balanced.
  if (migrations >= 30 && s.gulls.size() >= 3) {
    s.gulls[2].doctrine = "balanced";
    s.gulls[2].pendingDoctrine = nullptr;
  }
  s.rodSelectionVersion = SEAGULL_SELECTION_VERSION;
  s.baitSelectionVersion = SEAGULL_SELECTION_VERSION;

  if (migrations >= 75) {
    // Either a recorded shiny time or a non-empty list of discovered shiny fish counts as proof.
    const bool everCaughtShiny =
        with.lastShinyFishCaughtAt > 0 ||
        (with.discoveredShinyFish && with.discoveredShinyFish->is_array() && !with.discoveredShinyFish->empty());
    for (GullState& gull : s.gulls) {
      if (!gull.lastShinyFishCaughtAt) continue;
      // Without that proof the stamp is reset to 0. With it, the stamp is held to now at the
      // latest, because `seagullMoonlitFactor` stays at 1 for a time still ahead.
      gull.lastShinyFishCaughtAt = everCaughtShiny ? std::min(*gull.lastShinyFishCaughtAt, nowMs) : 0;
    }
  }

  // Only an absent flag is filled in; a stored false is kept.
  if (!with.hasMetSeagull) with.hasMetSeagull = s.discovered;
  s.keys.clearMissing();
}

}  // namespace qwib
