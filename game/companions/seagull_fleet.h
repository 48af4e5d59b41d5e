#pragma once
// The seagull fleet: one to three gulls catching fish on timers while the game runs, on
// the bridge or on expedition floors; their routes, doctrines, rods and baits; the hourly
// forecasts, the fleet's XP and levels, migrations, the frenzy and the daily legendary.
#include <optional>
#include <string>
#include <string_view>

#include "game/companions/seagull_host.h"
#include "game/companions/seagull_rules.h"

namespace qwib {

struct GullState;
struct SeagullState;

// What one catch brought, for tests and the window's last-catch line.
struct SeagullCatch {
  std::string fishId;
  int rarity = 0;
  bool shiny = false;
  double weight = 0;
  int count = 0;  // 2 with a duplicate
  double xp = 0;
  bool dailyLegendary = false;
};

// Why a migration cannot happen now.
enum class SeagullMigrationBlock { None, Maxed, Level, Evolution4 };

class SeagullFleet {
 public:
  explicit SeagullFleet(SeagullHost& host) : host_(host) {}

  SeagullState& state() { return host_.seagull(); }
  SeagullHost& host() { return host_; }
  // Met, discovered and at evolution 3: the fleet fishes.
  bool isActive();

  // --- the step ---
  void updateSeagull(double dt);
  // Stamps `lastResolvedAt` with now: closed time catches nothing.
  void touchSeagullLastLogin();
  // One catch of gull `index` at `atMs` with the forecast of `timelineMs`.
  SeagullCatch resolveSeagullCatch(int index, double atMs, double timelineMs);
  // XP of a catch of `rarity` for gull `index`; answers what the fleet gained.
  double awardSeagullXp(int index, int rarity, double timelineMs);

  // --- numbers ---
  double getSeagullMigrationSpeedPerMigration();
  double getSeagullMigrationRarePerMigration();
  double getSeagullMigrationXPPerMigration();
  double getSeagullBaseInterval(double level, double migrations);
  double getSeagullFrenzyDuration();
  double getSeagullFrenzyCooldownDuration();
  double getSeagullXPShareRate();
  double getSeagullDailyLegendaryCooldownHours();
  double getSeagullDailyLegendaryShinyChance();
  double maxLevel();
  std::optional<double> migrationRequirement();
  SeagullMigrationBlock migrationBlock();
  bool isSpecialist(int index);
  bool isFrenzyActive();
  bool isFrenzyCoolingDown();
  // The route a gull fishes now: its own when available, else the bridge.
  const SeagullRoute& effectiveRoute(int index);
  bool isRouteAvailable(const SeagullRoute& route);
  SeagullForecastPick forecastFor(const SeagullRoute& route, double timelineMs);
  SeagullGullFactors gullFactors(int index, double timelineMs);
  double getGullInterval(int index, double atMs, double timelineMs);
  // The rod a gull casts with now ("current" resolved).
  std::string gullRodId(int index);
  // The bait a gull would use now, "" when none fits.
  std::string gullBaitId(int index);
  bool baitFitsRoute(std::string_view baitId, const SeagullRoute& route);
  // The expedition floor of the last gull's route; 0 at the bridge.
  int getSeagullDispatchFloor();
  int gullCount();

  // --- controls ---
  bool migrateSeagull();
  bool activateSeagullFrenzy();
  bool setSeagullGullRoute(int index, std::string_view routeId);
  bool queueSeagullDoctrine(int index, std::string_view doctrine);
  void setSeagullDispatchFloor(int floor);
  // "current" or an owned rod.
  bool setGullRod(int index, std::string_view rodId);
  // "current", "" for none, or a held bait that fits the gull's route.
  bool setGullBait(int index, std::string_view baitId);
  bool setAutoReqwib(bool on);

  // The flight height of the bridge gulls (10 sin 2t).
  double flyHeight() const { return flyHeight_; }

 private:
  GullState* gull(int index);
  void updateGull(int index, double dt, double nowMs, double timelineMs);
  void float_(int index, std::string_view text, double dy, std::string_view color, std::string_view mergeKey = "");
  void refreshSlots();
  void clearElapsedTimers(double nowMs);

  SeagullHost& host_;
  double refreshTimer_ = 0;
  double animationTime_ = 0;
  double flyHeight_ = 0;
};

}  // namespace qwib
