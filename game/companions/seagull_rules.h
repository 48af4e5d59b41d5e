#pragma once
// The seagull fleet's tables and number rules that read no game: routes, doctrines, the
// hourly forecasts, migration milestones and bonuses, intervals, XP and the daily
// legendary's seed. `SeagullFleet` applies them to the record.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qwib {

struct SeagullRoute {
  std::string_view id;
  double intervalFactor;
  int floor;  // 0: the bridge
  int forecastOffset;
  std::string_view buttonKey;  // the short label's key under seagull.routeButtonLabels
};

inline constexpr SeagullRoute SEAGULL_ROUTES[] = {
    {"bridge", 1.0, 0, 0, "bridge"},
    {"expedition_f1", 1.18, 1, 1, "expedition_f1"},
    {"expedition_f2", 1.22, 2, 2, "expedition_f2"},
    {"expedition_f4", 1.28, 4, 3, "expedition_f4"},
    {"expedition_f6", 1.34, 6, 4, "expedition_f6"},
};

struct SeagullDoctrine {
  std::string_view id;
  double interval, xp, share, weight, rareReroll, rarePenalty;
};

inline constexpr SeagullDoctrine SEAGULL_DOCTRINES[] = {
    {"balanced", 1, 1, 1, 1, 0, 0},
    {"hunter", 1.3, 0.94, 0.8, 1.18, 0.72, 0},
    {"training", 1.02, 1.45, 2, 0.92, 0, 0.56},
};

struct SeagullForecast {
  std::string_view id;
  std::string_view rarity;     // "common", "rare", "legendary"
  double weight;
  std::string_view favoured;   // "": rotates with the hour (kings tide)
  double interval, xp, share, weightFactor, extraReroll, penaltyReduction;
};

inline constexpr SeagullForecast SEAGULL_FORECASTS[] = {
    {"bustling_shoal", "common", 34, "balanced", 0.88, 1, 1, 1, 0, 0},
    {"predator_wake", "common", 26, "hunter", 1, 1, 1, 1.12, 0.25, 0},
    {"study_current", "common", 26, "training", 1, 1.12, 1.2, 1, 0, 0.2},
    {"silver_thermals", "rare", 6, "balanced", 0.84, 1.02, 1, 1.04, 0.12, 0.1},
    {"blood_tide", "rare", 4.5, "hunter", 0.96, 1.02, 1, 1.18, 0.38, 0},
    {"archive_bloom", "rare", 4.5, "training", 0.98, 1.2, 1.45, 1, 0, 0.38},
    {"kings_tide", "legendary", 1, "", 0.82, 1.15, 1.25, 1.2, 0.42, 1},
};

struct SeagullMilestone {
  double count;
  std::string_view id;
};

inline constexpr SeagullMilestone SEAGULL_MILESTONES[] = {
    {1, "frenzy"}, {3, "secondGull"},  {5, "sparrowShare"},   {10, "reborn"}, {15, "echo"},
    {30, "specialist"}, {50, "dailyLegendary"}, {75, "moonlit"}, {100, "alpha"},
};

inline constexpr double kSeagullHourMs = 3600000;
inline constexpr int kSeagullMaxCatchesPerUpdate = 32;
inline constexpr double kSeagullMinInterval = 0.25;
inline constexpr double kSeagullSpecialistIntervalFactor = 2.5;
inline constexpr double kSeagullEchoChance = 0.08;

// Unknown ids answer null.
const SeagullRoute* findSeagullRoute(std::string_view id);
const SeagullDoctrine* findSeagullDoctrine(std::string_view id);
const SeagullForecast* findSeagullForecast(std::string_view id);

// The forecast hash: x ^= x>>>16; x *= 2146121005; x ^= x>>>15; x *= 2221713035; x ^= x>>>16.
uint32_t seagullHash(uint32_t x);
// h((s ^ v ^ 2654435769)), or 1831565813 when that is 0.
uint32_t seagullMix(uint32_t s, uint32_t v);
// The daily legendary's generator seed: mix(mix(mix(seed, 1146702919), cycle), migrations).
uint32_t seagullDailyLegendarySeed(double randomSeed, double cycle, double migrationCount);

struct SeagullForecastPick {
  const SeagullForecast* forecast = nullptr;
  std::string_view favoured;  // the doctrine it favours this hour
  double msToNext = 0;        // the rest of the timeline's hour
};
// The forecast of a route at a point of the play-time timeline; no randomness.
SeagullForecastPick pickSeagullForecast(double timelineMs, const SeagullRoute& route);

// What one gull's doctrine and the forecast make of its catches.
struct SeagullGullFactors {
  double interval = 1, xp = 1, share = 1, weight = 1, rareReroll = 0, rarePenalty = 0;
};
// The specialist ignores forecasts and is always balanced.
SeagullGullFactors seagullGullFactors(const SeagullDoctrine& doctrine, const SeagullForecastPick& forecast,
                                      bool specialist);

// Per-migration bonuses: a = 2 at 100 migrations, p the amplifier's level.
double seagullSpeedPerMigration(double migrationCount, double amplifierLevel);
double seagullRarePerMigration(double migrationCount, double amplifierLevel);
double seagullXpPerMigration(double migrationCount, double amplifierLevel);
// 10 × 0.99^level / (1 + migrations × speed per migration), in seconds.
double seagullBaseInterval(double level, double migrationCount, double speedPerMigration);
// base × route × doctrine factors (× 2.5 specialist), halved in a frenzy, at least 0.25 s.
double seagullCatchInterval(double base, double routeFactor, double factorsInterval, bool specialist, bool frenzy);

// XP of a catch by rarity order: common 10, uncommon 25, rare 50, epic 100, legendary (and up) 250.
double seagullRarityXp(int rarity);
// floor(100 × 1.12^(level − 1)).
double seagullXpToNext(double level);
double seagullMaxLevel(bool hasReborn);
// The level a migration needs: 25 below 10, 50 from 10, 100 from 50; none at 100.
std::optional<double> seagullMigrationRequirement(double migrationCount);
// The milestones reached (0..9).
int seagullMilestonesReached(double migrationCount);

// Frenzy and daily-legendary durations.
double seagullFrenzySeconds(bool reactor);
double seagullFrenzyCooldownSeconds(bool coldStart);
double seagullDailyLegendaryCooldownHours(bool beacon);
double seagullDailyLegendaryShinyChance(bool beacon);
// 0.08 from 15 migrations + 0.1 with echo vectors + min(0.05, 0.01 × patrol level), at most 0.95.
double seagullDuplicateChance(double migrationCount, bool echoVectors, double patrolLevel);
// 1 below 75 migrations or before a gull's first shiny; else 1 + 0.4 per hour since it.
double seagullMoonlitFactor(double migrationCount, double lastShinyAtMs, double nowMs);

}  // namespace qwib
