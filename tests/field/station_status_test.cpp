/*
 * Checks the live text, such as "2.30x" or "READY", that a maxed upgrade shows in place of a plain
 * "OWNED". StationStatus takes a bundle of fact callbacks; dynamicValue() turns them into text for
 * an id, and maxedStatus() adds a clock and a fallback text. The tests go from formatting, to
 * facts that are unset or not finite, to how long maxedStatus() may repeat a value before reading
 * the facts again.
 */
#include "game/field/station_status.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace qwib {
namespace {

// Every fact set, each to its own value, so a formula reading the wrong one shows.
StationStatusFacts everyFact() {
  StationStatusFacts f;
  f.goldenFeathers = [] { return 20000.0; };   // seed fertiliser 1 + 0.8 log10(2)
  f.sunflowerSeeds = [] { return 450000.0; };  // seed synergy 1 + 1.3 log10(10)
  f.totalFishCaught = [] { return 90.0; };     // fish seeds 1 + 1.4 log10(10)
  f.monetariaMoneta = [] { return 99000.0; };  // seed market 1 + 4 log10(100)
  f.heaviestFishKg = [] { return 9.0; };       // trophy 1 + 3 log10(10)
  // The shell's level differs from the rest, so "+30% HP" appears only if the formula asks for its
  // own id; the others are worked out at level 2.
  f.level = [](std::string_view id) { return id == "d_spirit_shell" ? 3.0 : 2.0; };
  f.playtimeMultiplier = [] { return 1.234; };
  f.goldenRainPerSecond = [] { return 0.5; };
  f.seedBankPerSecond = [] { return 12345.0; };
  f.featheredHarvestMultiplier = [] { return 2.5; };
  f.duneBloomMultiplier = [] { return 1.75; };
  f.amberSeedsPerMinute = [] { return 3.0; };
  f.fieldNotesSkillPointsPerSecond = [] { return 1.5; };
  f.muadQwibSkillPointMultiplier = [] { return 4.0; };
  f.mineralTrackerCount = [] { return 7.0; };
  f.sandstormSeconds = [] { return 125.2; };
  f.sandstormReadyText = [] { return std::string("READY"); };
  f.auricReqwibMultiplier = [] { return 7.0; };
  f.goldenAscensionMultiplier = [] { return 2.25; };
  f.flockMemoryXpMultiplier = [] { return 1.2; };
  // The wrapper makes it visible in the expected text which values went through the short number
  // format.
  f.formatNum = [](double v) { return "fmt(" + std::to_string(static_cast<long long>(v)) + ")"; };
  return f;
}

TEST(StationStatus, EachDynamicUpgradeShowsItsLiveValue) {
  const StationStatus status(everyFact());
  // Two rows worth tracing: golden butter is 1 + 0.5 log10(1 + 20000) = 3.15, and 125.2 sandstorm
  // seconds round up to 126, shown as 2:06.
  const std::map<std::string, std::string> expected = {
      {"d_rebirth_playtime", "1.23x"},
      {"d_seed_multiplier", "1.24x"},
      {"d_seed_synergy", "2.30x"},
      {"d_golden_butter", "3.15x"},
      {"d_fish_seeds", "2.40x"},
      {"d_seed_market", "9.00x"},
      {"d_trophy_bonus", "4.00x"},
      {"d_treasure_map", "1.50x"},
      {"d_treasure_appraisal", "2.00x"},
      {"d_treasure_seeker", "2.00x"},
      {"d_amber_alchemy", "+3.00/m"},
      {"d_golden_rain", "+0.50 F/s"},
      {"d_seed_bank", "+fmt(12345)/s"},  // large rates in the short number format
      {"d_spirit_scouting", "+20% DMG"},
      {"d_spirit_shell", "+30% HP"},
      {"d_spirit_momentum", "+4% ATK/MOVE"},
      {"d_desert_field_notes", "1.50 SP/s"},
      {"d_desert_field_notes_plus", "+67% GOLD"},
      {"d_desert_feathered_harvest", "2.50x GOLD"},
      {"d_desert_popcorn_spawn_rate", "1.75x GOLD"},
      {"d_desert_muad_qwib", "4.00x SP"},
      {"d_desert_mineral_tracker", "fmt(7)"},
      {"d_desert_dune_conductors", "2:06"},
      {"d_archivist_auric_reqwib", "7.00x"},
      {"d_archivist_golden_ascension", "2.25x"},
      {"d_archivist_echo_flock_memory", "1.20x XP"},
  };
  for (const auto& [id, text] : expected) {
    EXPECT_TRUE(StationStatus::isDynamic(id)) << id;
    EXPECT_EQ(status.dynamicValue(id).value_or("<none>"), text) << id;
  }
  EXPECT_FALSE(StationStatus::isDynamic("d_popcorn_cap"));
  EXPECT_FALSE(status.dynamicValue("d_popcorn_cap"));
}

TEST(StationStatus, AMissingOrBrokenFactKeepsOwnedAndNothingThrows) {
  StationStatusFacts f = everyFact();
  f.amberSeedsPerMinute = nullptr;  // the feature is not built
  // NaN here gives up the live text and keeps the fallback, while the infinite feathers and the
  // NaN level below count as zero and still give a text: "1.00x" and "+0% HP".
  f.playtimeMultiplier = [] { return NAN; };
  f.goldenFeathers = [] { return -INFINITY; };  // read as none: the fertiliser's base
  f.level = [](std::string_view) { return NAN; };
  // With no seconds left, the ready text replaces the countdown.
  f.sandstormSeconds = [] { return 0.0; };
  StationStatus status(std::move(f));
  EXPECT_EQ(status.maxedStatus("d_amber_alchemy", 0, "OWNED"), "OWNED");
  EXPECT_EQ(status.maxedStatus("d_rebirth_playtime", 0, "OWNED"), "OWNED");
  EXPECT_EQ(status.maxedStatus("d_seed_multiplier", 0, "OWNED"), "1.00x");
  EXPECT_EQ(status.maxedStatus("d_spirit_shell", 0, "OWNED"), "+0% HP");
  EXPECT_EQ(status.maxedStatus("d_desert_dune_conductors", 0, "OWNED"), "READY");
  EXPECT_EQ(status.maxedStatus("d_popcorn_cap", 0, "OWNED"), "OWNED");
  // No facts at all.
  StationStatus bare({});
  EXPECT_EQ(bare.maxedStatus("d_golden_rain", 0, "OWNED"), "OWNED");
}

TEST(StationStatus, TheLiveValueIsRefreshedEveryEighthOfASecond) {
  double feathers = 0;
  StationStatusFacts f;
  // Captured by reference, so each later write to feathers is what the next refresh reads.
  f.goldenFeathers = [&] { return feathers; };
  StationStatus status(std::move(f));
  EXPECT_EQ(status.maxedStatus("d_golden_butter", 10, "OWNED"), "1.00x");
  feathers = 99;
  EXPECT_EQ(status.maxedStatus("d_golden_butter", 10.1, "OWNED"), "1.00x");  // still cached
  // Exactly 0.125 s after the first read, so the limit itself already refreshes: 1 + 0.5 log10(1 +
  // 99) = 2.
  EXPECT_EQ(status.maxedStatus("d_golden_butter", 10.125, "OWNED"), "2.00x");
  // A clock that restarted (a new session) does not freeze the value.
  feathers = 9999;
  // Time 0 lies before the cached 10.125, so the elapsed time is negative; waiting for it to reach
  // an eighth would hold "2.00x" for over ten seconds.
  EXPECT_EQ(status.maxedStatus("d_golden_butter", 0, "OWNED"), "3.00x");
  feathers = 0;
  status.clear();
  // Only 0.01 s after the last refresh, so without clear() this would still be "3.00x".
  EXPECT_EQ(status.maxedStatus("d_golden_butter", 0.01, "OWNED"), "1.00x");
}

}  // namespace
}  // namespace qwib
