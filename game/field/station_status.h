#pragma once
// The status line of a maxed station that shows a live value instead of "OWNED"
// (the seed fertiliser, the cascade's rate, ...), each refreshed at most every
// 0.125 s. A value whose feature is not built yet is an unset fact: such a
// station keeps "OWNED" until its feature supplies the figure.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qwib {

struct StationStatusFacts {
  std::function<double()> goldenFeathers, sunflowerSeeds, totalFishCaught, monetariaMoneta, heaviestFishKg;
  std::function<double(std::string_view id)> level;
  std::function<double()> playtimeMultiplier;
  std::function<double()> goldenRainPerSecond;  // feathers per second
  std::function<double()> seedBankPerSecond;
  std::function<double()> featheredHarvestMultiplier, duneBloomMultiplier;
  std::function<std::string(double)> formatNum;
  // The echo field's live multipliers: the auric Reqwib's payout factor, the golden
  // ascension's echo value factor, Flock Memory's companion XP factor.
  std::function<double()> auricReqwibMultiplier, goldenAscensionMultiplier, flockMemoryXpMultiplier;
  // The amber current's seeds (the fishing rates' "amberSeeds"), per minute.
  std::function<double()> amberSeedsPerMinute;
  std::function<double()> fieldNotesSkillPointsPerSecond;
  std::function<double()> muadQwibSkillPointMultiplier;
  std::function<double()> mineralTrackerCount;
  // Seconds until the sandstorm; at or below 0 it is ready (`sandstormReadyText`).
  std::function<double()> sandstormSeconds;
  std::function<std::string()> sandstormReadyText;  // in the player's language at the time
};

class StationStatus {
 public:
  static constexpr double kRefreshSeconds = 0.125;

  explicit StationStatus(StationStatusFacts facts) : facts_(std::move(facts)) {}

  // DYNAMIC_STATION_STATUS_UPGRADES: the ids whose maxed status is a live value.
  static bool isDynamic(std::string_view id);
  // The live value now; nullopt when the id has none or its fact is missing.
  std::optional<std::string> dynamicValue(std::string_view id) const;
  // The maxed status line at time `now` (seconds): the cached live value while it
  // is younger than kRefreshSeconds, else a fresh one; `owned` when there is none.
  std::string maxedStatus(std::string_view id, double now, std::string_view owned);
  void clear() { sunflowerDynamicStatusCache_.clear(); }

 private:
  struct Entry {
    std::string text;
    double updatedAt = 0;
  };
  StationStatusFacts facts_;
  std::map<std::string, Entry, std::less<>> sunflowerDynamicStatusCache_;
};

}  // namespace qwib
