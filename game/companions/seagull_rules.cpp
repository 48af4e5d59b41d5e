/*
 * Computes forecasts, gull factors, intervals, XP, migration bonuses and chances from constant
 * tables and plain numbers. Nothing here keeps state or draws at random, so equal arguments give
 * equal answers. For a catch interval, the hour and route select a forecast, `seagullGullFactors`
 * folds it into the gull's doctrine, and `seagullCatchInterval` combines the resulting interval
 * factor with the base and route.
 */
#include "game/companions/seagull_rules.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"

namespace qwib {
namespace {

template <typename Row, size_t N>
const Row* findSeagullRow(const Row (&rows)[N], std::string_view id) {
  for (const Row& row : rows)
    if (row.id == id) return &row;
  return nullptr;
}

// Shared by the three per-migration bonuses. At 100 migrations with amplifier level 2 it gives 2 ×
// 1.1 = 2.2, so speed per migration is 0.02 × 2.2 = 0.044.
double seagullBonusScale(double migrationCount, double amplifierLevel) {
  const double alpha = migrationCount >= 100 ? 2 : 1;
  return alpha * (1 + 0.05 * std::max(0.0, amplifierLevel));
}

// Must equal the sum of the `weight` column in SEAGULL_FORECASTS (34 + 26 + 26 + 6 + 4.5 + 4.5 +
// 1). Too small a value starves the last rows; too large a one lets draws run past them and fall
// back to the first row.
constexpr double kSeagullForecastWeightSum = 102;

}  // namespace

const SeagullRoute* findSeagullRoute(std::string_view id) { return findSeagullRow(SEAGULL_ROUTES, id); }
const SeagullDoctrine* findSeagullDoctrine(std::string_view id) { return findSeagullRow(SEAGULL_DOCTRINES, id); }
const SeagullForecast* findSeagullForecast(std::string_view id) { return findSeagullRow(SEAGULL_FORECASTS, id); }

uint32_t seagullHash(uint32_t x) {
  x ^= x >> 16;
  x *= 2146121005u;
  x ^= x >> 15;
  x *= 2221713035u;
  x ^= x >> 16;
  return x;
}

uint32_t seagullMix(uint32_t s, uint32_t v) {
  const uint32_t h = seagullHash(s ^ v ^ 2654435769u);
  return h == 0 ? 1831565813u : h;
}

uint32_t seagullDailyLegendarySeed(double randomSeed, double cycle, double migrationCount) {
  uint32_t s = seagullMix(js::toUint32(randomSeed), 1146702919u);
  s = seagullMix(s, js::toUint32(cycle));
  return seagullMix(s, js::toUint32(migrationCount));
}

SeagullForecastPick pickSeagullForecast(double timelineMs, const SeagullRoute& route) {
  const double t = std::isfinite(timelineMs) ? std::max(0.0, timelineMs) : 0;
  const double hour = std::floor(t / kSeagullHourMs);
  // The offset gives each route its own sequence: offset 1 at hour h hashes the number that offset
  // 0 hashes at hour h + 101.
  const uint32_t x = seagullHash(2654435769u ^ js::toUint32(hour + 101.0 * route.forecastOffset));
  // Scales the hash to [0, 102), then walks the rows. A hash at 0.6 of its range gives 61.2; less
  // 34 and 26 leaves 1.2, and the next 26 takes it below zero, so study_current is picked.
  double rest = x / 4294967296.0 * kSeagullForecastWeightSum;
  SeagullForecastPick pick;
  pick.forecast = &SEAGULL_FORECASTS[0];
  for (const SeagullForecast& f : SEAGULL_FORECASTS) {
    rest -= f.weight;
    if (rest <= 0) {
      pick.forecast = &f;
      break;
    }
  }
  pick.favoured = pick.forecast->favoured;
  if (pick.favoured.empty()) {
    // The divisor is the number of doctrines, which keeps the index in range. Hour 7 with offset 1
    // gives 8 mod 3 = 2, training.
    const double turn = std::fmod(hour + route.forecastOffset, 3.0);
    pick.favoured = SEAGULL_DOCTRINES[static_cast<int>(turn)].id;
  }
  pick.msToNext = (hour + 1) * kSeagullHourMs - t;
  return pick;
}

SeagullGullFactors seagullGullFactors(const SeagullDoctrine& doctrine, const SeagullForecastPick& forecast,
                                      bool specialist) {
  SeagullGullFactors f;
  // The specialist keeps neutral factors; its slowdown is applied in `seagullCatchInterval`.
  if (specialist) return f;
  f.interval = doctrine.interval;
  f.xp = doctrine.xp;
  f.share = doctrine.share;
  f.weight = doctrine.weight;
  f.rareReroll = doctrine.rareReroll;
  f.rarePenalty = doctrine.rarePenalty;
  // A forecast helps only the doctrine it favours. Hunter in blood_tide gets interval 1.3 × 0.96 =
  // 1.248 and reroll 0.72 + 0.38 = 1.1.
  if (forecast.forecast && forecast.favoured == doctrine.id) {
    const SeagullForecast& w = *forecast.forecast;
    f.interval *= w.interval;
    f.xp *= w.xp;
    f.share *= w.share;
    f.weight *= w.weightFactor;
    f.rareReroll += w.extraReroll;
    f.rarePenalty = std::max(0.0, f.rarePenalty - w.penaltyReduction);
  }
  return f;
}

double seagullSpeedPerMigration(double m, double p) { return 0.02 * seagullBonusScale(m, p); }
double seagullRarePerMigration(double m, double p) { return 0.02 * seagullBonusScale(m, p); }
double seagullXpPerMigration(double m, double p) { return 1 * seagullBonusScale(m, p); }

double seagullBaseInterval(double level, double migrationCount, double speedPerMigration) {
  return 10 * std::pow(0.99, level) / (1 + migrationCount * speedPerMigration);
}

double seagullCatchInterval(double base, double routeFactor, double factorsInterval, bool specialist, bool frenzy) {
  double interval = base * routeFactor * factorsInterval;
  if (specialist) interval *= kSeagullSpecialistIntervalFactor;
  if (frenzy) interval *= 0.5;
  // A NaN or infinite product also becomes the minimum, so callers get a finite, positive
  // interval.
  return std::isfinite(interval) ? std::max(kSeagullMinInterval, interval) : kSeagullMinInterval;
}

double seagullRarityXp(int rarity) {
  static constexpr double kXp[] = {10, 25, 50, 100, 250};
  return kXp[std::clamp(rarity, 0, 4)];
}

double seagullXpToNext(double level) { return std::floor(100 * std::pow(1.12, std::max(1.0, level) - 1)); }

double seagullMaxLevel(bool hasReborn) { return hasReborn ? 100 : 50; }

std::optional<double> seagullMigrationRequirement(double m) {
  if (m >= 100) return std::nullopt;
  // From 50 migrations the needed level, 100, lies above the cap of 50 that `seagullMaxLevel`
  // gives without reborn.
  return m >= 50 ? 100 : m >= 10 ? 50 : 25;
}

int seagullMilestonesReached(double m) {
  int n = 0;
  for (const SeagullMilestone& milestone : SEAGULL_MILESTONES) n += m >= milestone.count ? 1 : 0;
  return n;
}

double seagullFrenzySeconds(bool reactor) { return reactor ? 45 : 30; }
double seagullFrenzyCooldownSeconds(bool coldStart) { return coldStart ? 2340 : 3600; }
double seagullDailyLegendaryCooldownHours(bool beacon) { return beacon ? 16 : 24; }
double seagullDailyLegendaryShinyChance(bool beacon) { return beacon ? 0.03 : 0.01; }

double seagullDuplicateChance(double m, bool echoVectors, double patrolLevel) {
  double chance = m >= 15 ? kSeagullEchoChance : 0;
  if (echoVectors) chance += 0.1;
  // Patrol levels past 5 add nothing more.
  chance += std::min(0.05, 0.01 * std::max(0.0, patrolLevel));
  return std::min(0.95, chance);
}

double seagullMoonlitFactor(double m, double lastShinyAtMs, double nowMs) {
  // A stamp of 0 means no shiny yet. Two hours after one the factor is 1.8, and it keeps growing
  // without a cap.
  if (m < 75 || !std::isfinite(lastShinyAtMs) || lastShinyAtMs <= 0) return 1;
  return 1 + 0.4 * std::max(0.0, nowMs - lastShinyAtMs) / kSeagullHourMs;
}

}  // namespace qwib
