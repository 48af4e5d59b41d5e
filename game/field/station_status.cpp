/*
 * Turns game figures, read through callbacks that may be unset, into the short text a maxed
 * station shows. The maxed-status call returns the owned text at once for an id outside the fixed
 * list; for a listed one it reuses a cached line while that is fresh, else works out a new value
 * and stores it. Working out a value reads the facts at that moment and leaves the cache alone, so
 * only the maxed-status path limits how often the callbacks run.
 */
#include "game/field/station_status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qwib {
namespace {

// Gates maxedStatus: an id given a branch in dynamicValue but left out here keeps its owned text.
constexpr std::string_view kDynamicIds[] = {
    "d_rebirth_playtime",
    "d_seed_multiplier",
    "d_seed_synergy",
    "d_golden_butter",
    "d_fish_seeds",
    "d_seed_market",
    "d_amber_alchemy",
    "d_treasure_map",
    "d_treasure_appraisal",
    "d_treasure_seeker",
    "d_golden_rain",
    "d_seed_bank",
    "d_trophy_bonus",
    "d_spirit_scouting",
    "d_spirit_shell",
    "d_spirit_momentum",
    "d_desert_field_notes",
    "d_desert_field_notes_plus",
    "d_desert_feathered_harvest",
    "d_desert_popcorn_spawn_rate",
    "d_desert_muad_qwib",
    "d_desert_mineral_tracker",
    "d_desert_dune_conductors",
    "d_archivist_auric_reqwib",
    "d_archivist_golden_ascension",
    "d_archivist_echo_flock_memory",
};

// A fact's value, or nullopt when the fact is unset or not a number.
std::optional<double> read(const std::function<double()>& fact) {
  // Calling an empty std::function would throw, so this test comes first.
  if (!fact) return std::nullopt;
  const double v = fact();
  return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

// A missing or negative figure counts as 0, which keeps the log10 arguments below at 1 or more and
// their multipliers at 1.00x or more.
double nonNegative(const std::optional<double>& v) { return v ? std::max(0.0, *v) : 0; }

// The suffix replaces the default "x", so a caller adding a unit must include the x itself, as in
// "x XP".
std::optional<std::string> multiplier(std::optional<double> v, std::string_view suffix = "x") {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", *v);
  return std::string(buf) + std::string(suffix);
}

// std::round takes halves away from zero before printing, so 2.5 gives "+3%"; the plus sign is
// fixed, so callers pass values of 0 or more.
std::string percent(double v, std::string_view suffix) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "+%.0f%%", std::round(v));
  return std::string(buf) + std::string(suffix);
}

}  // namespace

bool StationStatus::isDynamic(std::string_view id) {
  return std::find(std::begin(kDynamicIds), std::end(kDynamicIds), id) != std::end(kDynamicIds);
}

std::optional<std::string> StationStatus::dynamicValue(std::string_view id) const {
  const StationStatusFacts& f = facts_;
  // An unset, non-finite or negative level counts as 0, so the percentage lines then read "+0%".
  const auto level = [&] {
    const double v = f.level ? f.level(id) : 0;
    return std::isfinite(v) ? std::max(0.0, v) : 0.0;
  };
  // Unlike the percentage lines, a missing fact gives no value here. From 1000 up formatNum
  // shortens the number if it is set; below that it has two decimals, so 12.5 gives "+12.50/m".
  const auto rate = [&](const std::function<double()>& fact, std::string_view suffix) -> std::optional<std::string> {
    const std::optional<double> v = read(fact);
    if (!v) return std::nullopt;
    const double r = std::max(0.0, *v);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", r);
    return "+" + (f.formatNum && r >= 1000 ? f.formatNum(r) : std::string(buf)) + std::string(suffix);
  };
  if (id == "d_rebirth_playtime") return multiplier(read(f.playtimeMultiplier));
  if (id == "d_archivist_auric_reqwib") return multiplier(read(f.auricReqwibMultiplier));
  if (id == "d_archivist_golden_ascension") return multiplier(read(f.goldenAscensionMultiplier));
  if (id == "d_archivist_echo_flock_memory") return multiplier(read(f.flockMemoryXpMultiplier), "x XP");
  if (id == "d_seed_multiplier")
    return multiplier(1 + 0.8 * std::log10(nonNegative(read(f.goldenFeathers)) / 20000 + 1));
  // For example, 450000 seeds give log10(10) = 1, so "2.30x".
  if (id == "d_seed_synergy") return multiplier(1 + 1.3 * std::log10(nonNegative(read(f.sunflowerSeeds)) / 50000 + 1));
  if (id == "d_golden_butter") return multiplier(1 + 0.5 * std::log10(nonNegative(read(f.goldenFeathers)) + 1));
  if (id == "d_fish_seeds") return multiplier(1 + 1.4 * std::log10(1 + nonNegative(read(f.totalFishCaught)) / 10));
  if (id == "d_seed_market") return multiplier(1 + 4 * std::log10(nonNegative(read(f.monetariaMoneta)) / 1000 + 1));
  if (id == "d_trophy_bonus") return multiplier(1 + 3 * std::log10(1 + nonNegative(read(f.heaviestFishKg))));
  if (id == "d_treasure_map") return std::string("1.50x");
  if (id == "d_treasure_appraisal" || id == "d_treasure_seeker") return std::string("2.00x");
  if (id == "d_amber_alchemy") return rate(f.amberSeedsPerMinute, "/m");
  if (id == "d_golden_rain") return rate(f.goldenRainPerSecond, " F/s");
  if (id == "d_seed_bank") return rate(f.seedBankPerSecond, "/s");
  if (id == "d_spirit_scouting") return percent(10 * level(), " DMG");
  if (id == "d_spirit_shell") return percent(10 * level(), " HP");
  if (id == "d_spirit_momentum") return percent(2 * level(), " ATK/MOVE");
  // Each level adds a third: level 1 shows "+33% GOLD", level 3 "+100% GOLD".
  if (id == "d_desert_field_notes_plus") return percent(level() / 3 * 100, " GOLD");
  if (id == "d_desert_field_notes") {
    const std::optional<double> sp = read(f.fieldNotesSkillPointsPerSecond);
    if (!sp) return std::nullopt;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f SP/s", std::max(0.0, *sp));
    return std::string(buf);
  }
  if (id == "d_desert_feathered_harvest") return multiplier(read(f.featheredHarvestMultiplier), "x GOLD");
  if (id == "d_desert_popcorn_spawn_rate") return multiplier(read(f.duneBloomMultiplier), "x GOLD");
  if (id == "d_desert_muad_qwib") return multiplier(read(f.muadQwibSkillPointMultiplier), "x SP");
  if (id == "d_desert_mineral_tracker") {
    const std::optional<double> n = read(f.mineralTrackerCount);
    if (!n) return std::nullopt;
    return f.formatNum ? f.formatNum(std::max(0.0, std::floor(*n))) : std::to_string(static_cast<long long>(*n));
  }
  if (id == "d_desert_dune_conductors") {
    const std::optional<double> t = read(f.sandstormSeconds);
    if (!t) return std::nullopt;
    if (*t <= 0) return f.sandstormReadyText ? f.sandstormReadyText() : std::string();
    // Rounding up keeps the countdown from showing 0:00 while time is left: 0.2 s shows "0:01".
    // The cap keeps the cast within range.
    const long long whole = static_cast<long long>(std::ceil(std::min(*t, 1e9)));
    char buf[48];
    // Minutes are not split into hours: 125 s shows "2:05", 3600 s "60:00".
    std::snprintf(buf, sizeof buf, "%lld:%02lld", whole / 60, whole % 60);
    return std::string(buf);
  }
  return std::nullopt;
}

// With a line stored at 10.0, a call at 10.1 returns it and one at 10.125 works it out again.
std::string StationStatus::maxedStatus(std::string_view id, double now, std::string_view owned) {
  if (!isDynamic(id)) return std::string(owned);
  auto it = sunflowerDynamicStatusCache_.find(id);
  // A clock that went backwards (a new session's time) refreshes too.
  if (it != sunflowerDynamicStatusCache_.end() && now >= it->second.updatedAt &&
      now - it->second.updatedAt < kRefreshSeconds)
    return it->second.text;
  // The owned fallback is cached like a live value, so a changed `owned` text appears only after
  // the refresh time or clear().
  std::string text = dynamicValue(id).value_or(std::string(owned));
  if (it == sunflowerDynamicStatusCache_.end())
    it = sunflowerDynamicStatusCache_.emplace(std::string(id), Entry{}).first;
  // Text and time are replaced together, so the entry's age restarts with each new value.
  it->second = Entry{text, now};
  return text;
}

}  // namespace qwib
