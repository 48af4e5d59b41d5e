/*
 * Tests how a stored expedition record is loaded, migrated and repaired, and the experience curve
 * it relies on. Most cases pass JSON to ensureExpeditionState with a fixed current time and
 * compare the resulting ExpeditionState with expected values. Several then write the state back
 * out, through toJson or an ExpeditionManager, and load it again, because a migration must not
 * apply twice. Damaged records also go through expectRecordPlayable, which plays a whole run on
 * them and checks that the result survives a save and reload.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/base/js_text.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/expedition_state.h"

namespace qwib {
namespace {

// Current time in milliseconds, fixed so that deadlines compare the same on each run. A stored
// deadline of 1700000100000 is therefore 100 seconds ahead, and 1699999999000 is one second past.
constexpr double kRecordNow = 1700000000000;

// Takes JSON text, which cannot express NaN or infinity. Tests that need those values build the
// Json object in memory and call ensureExpeditionState directly.
ExpeditionState ensuredExpeditionRecord(const std::string& text) {
  return ensureExpeditionState(Json::parse(text), kRecordNow);
}

// A total is the sum of the requirements of the levels below it: level 4 starts at 100 + 130 + 217
// = 447. Levels 0 and -4 are treated as level 1, and a total of -1 in the table means that the
// total is not checked.
TEST(ExpeditionLevelRule, RequirementsAndTotalsFollowTheCurve) {
  const struct {
    double level, requirement, total;
  } cases[] = {
      {1, 100, 0},    {2, 130, 100},         {3, 217, 230}, {4, 366, 447},
      {10, 4641, -1}, {100, 1000000000, -1}, {0, 100, 0},   {-4, 100, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getXpRequirementForLevel(c.level), c.requirement) << c.level;
    if (c.total >= 0) {
      EXPECT_EQ(getTotalXpForLevel(c.level), c.total) << c.level;
    }
  }
  // Beyond the cap the rule stops growing.
  EXPECT_EQ(getXpRequirementForLevel(1e9), getXpRequirementForLevel(EXPEDITION_MAX_LEVEL));
}

// The search is the inverse of getTotalXpForLevel. A total of 229 pays the 100 for level 1 and
// leaves 129 of the 130 that level 2 needs, while 230 lands exactly on level 3 with no xp.
// Negative and NaN totals count as 0, and 99.9 loses its fraction.
TEST(ExpeditionLevelRule, LevelSearchSplitsATotalIntoLevelAndXp) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double total, level, xp;
  } cases[] = {
      {0, 1, 0}, {99, 1, 99}, {100, 2, 0}, {229, 2, 129}, {230, 3, 0}, {-50, 1, 0}, {nan, 1, 0}, {99.9, 1, 99},
  };
  for (const auto& c : cases) {
    const ExpeditionProgress p = buildProgressFromTotalXp(c.total);
    EXPECT_EQ(p.level, c.level) << c.total;
    EXPECT_EQ(p.xp, c.xp) << c.total;
    EXPECT_EQ(p.xpToNextLevel, getXpRequirementForLevel(c.level)) << c.total;
  }
  // A total past the cap sits at the last level, its xp below the requirement.
  const ExpeditionProgress top = buildProgressFromTotalXp(getMaxTrackedXp() * 4);
  // At the last level there is nothing to advance to, so the surplus is cut to one below the
  // requirement. This keeps xp < xpToNextLevel true at the cap as well.
  EXPECT_EQ(top.level, EXPEDITION_MAX_LEVEL);
  EXPECT_EQ(top.xp, top.xpToNextLevel - 1);
}

// For saves older than version 3, the stored level and xp are converted to a total under the old
// curve, that total is compared with totalXpEarned, and the larger one is split again under the
// current curve.
TEST(ExpeditionRecord, LevelMigrationsRebuildProgressFromTheLargerTotal) {
  const double v2Level3 = std::floor(197097966796.0 * 4 / 9801);
  // Levels 1 and 2 cost 100 and floor(2828.4) under the oldest rule, so level 3 with 50 xp gives
  // 100 + 2828 + 50 = 2978.
  const double v1Level3 = 100 + std::floor(1000 * std::pow(2, 1.5)) + 50;
  // Expected levels of migrated rows come from buildProgressFromTotalXp rather than from the
  // stored level. What a migration preserves is the experience earned, so the level number may
  // change.
  const struct {
    const char* progress;
    double saveVersion;  // < 0: absent
    double total, level, xp;
  } cases[] = {
      // Version 2's curve, its xp capped at the level's span.
      {R"({"level": 3, "xp": 0})", 2, v2Level3, buildProgressFromTotalXp(v2Level3).level,
       buildProgressFromTotalXp(v2Level3).xp},
      // Older saves: the sum of the old requirements plus the xp.
      {R"({"level": 3, "xp": 50})", 1, v1Level3, buildProgressFromTotalXp(v1Level3).level,
       buildProgressFromTotalXp(v1Level3).xp},
      {R"({"level": 3, "xp": 50})", -1, v1Level3, buildProgressFromTotalXp(v1Level3).level,
       buildProgressFromTotalXp(v1Level3).xp},
      // The tracked total wins when larger.
      {R"({"level": 1, "xp": 0, "totalXpEarned": 5000})", 2, 5000, buildProgressFromTotalXp(5000).level,
       buildProgressFromTotalXp(5000).xp},
      // From version 3 on the total alone decides the level.
      {R"({"level": 7, "xp": 3, "totalXpEarned": 230})", 3, 230, 3, 0},
      // Without a total the stored level stays, its xp capped.
      {R"({"level": 5, "xp": 1000000000, "totalXpEarned": 0})", 3,
       getTotalXpForLevel(5) + getXpRequirementForLevel(5) - 1, 5, getXpRequirementForLevel(5) - 1},
  };
  for (const auto& c : cases) {
    Json stored = Json::object();
    stored["progress"] = Json::parse(c.progress);
    // A negative version leaves the key out altogether. Such a save must migrate exactly like
    // version 1.
    if (c.saveVersion >= 0) stored["saveVersion"] = c.saveVersion;
    const ExpeditionState s = ensureExpeditionState(stored, kRecordNow);
    // The version is raised to 3 on load. Without that, the next load would run the old conversion
    // again on progress that already follows the new curve.
    EXPECT_EQ(s.saveVersion, 3) << c.progress;
    EXPECT_EQ(s.progress.totalXpEarned, c.total) << c.progress << " v" << c.saveVersion;
    EXPECT_EQ(s.progress.level, c.level) << c.progress << " v" << c.saveVersion;
    EXPECT_EQ(s.progress.xp, c.xp) << c.progress << " v" << c.saveVersion;
    EXPECT_EQ(s.progress.xpToNextLevel, getXpRequirementForLevel(c.level)) << c.progress;
  }
}

// Several spellings of one chest count within a record are alternatives, not parts of a sum. With
// commonChests 4 and chest 7 the result is 7, not 11. Adding them would multiply the chests of a
// save that carries both names.
TEST(ExpeditionRecord, LegacyChestNamesAreReadOnceLargestFirst) {
  const struct {
    const char* expedition;
    const char* rarity;
    double material, equipment;
  } cases[] = {
      {R"({"totalResourcesCollected": {"commonChests": 4, "chest": 7}})", "common", 7, 0},
      {R"({"totalResourcesCollected": {"chests": 2, "common": 5}})", "common", 5, 0},
      {R"({"totalResourcesCollected": {"rareChest": 3, "rareChests": 1}})", "rare", 3, 0},
      {R"({"totalResourcesCollected": {"legendary": 2}})", "legendary", 2, 0},
      {R"({"equipmentChests": {"RareArtifactChests": 4, "rare": 1}})", "rare", 0, 4},
      {R"({"equipmentChests": {"epicEquipmentChest": 2, "artifactChestCounts": {"epic": 6}}})", "epic", 0, 6},
      {R"({"equipmentChestCounts": {"legendary": 2}, "equipmentChests": {"legendary": 1}})", "legendary", 0, 2},
      {R"({"equipmentChests": {"UncommonEquipmentChests": 9}})", "uncommon", 0, 9},
  };
  for (const auto& c : cases) {
    // Loading through the manager shows that its getters see the merged counts. Material and
    // equipment chests are separate stores, so a row that fills one expects 0 in the other.
    ExpeditionManager manager({}, Json::parse(c.expedition));
    EXPECT_EQ(manager.getChestCount(c.rarity), c.material) << c.expedition;
    EXPECT_EQ(manager.getEquipmentChestCounts().of(c.rarity), c.equipment) << c.expedition;
    // Read once: the older names are gone, so a chest opened later does not come back.
    const std::string written = js::stringify(manager.getState());
    // The quotes belong to the search text, so each name matches only as a whole JSON string.
    // Without them, chest would also be found inside the current name chests.
    for (const char* older :
         {"\"commonChests\"", "\"chest\"", "\"rareChest\"", "\"RareArtifactChests\"", "\"epicEquipmentChest\"",
          "\"artifactChestCounts\"", "\"equipmentChestCounts\"", "\"UncommonEquipmentChests\""})
      EXPECT_EQ(written.find(older), std::string::npos) << older << " in " << written;
    // Loading the written state once more must give the same counts, which shows that the merged
    // value was stored under a name the loader still reads.
    const ExpeditionState again = ensureExpeditionState(manager.getState(), kRecordNow);
    EXPECT_EQ(again.totalResourcesCollected.chestCount(c.rarity), c.material) << c.expedition;
    EXPECT_EQ(again.equipmentChests.count(c.rarity), c.equipment) << c.expedition;
  }
}

// Unlike duplicate names, the loot of an unfinished run is added to the totals: twigs 10 + 5 = 15,
// common chests 1 + 3 = 4, rare chests 2 + 1 = 3. The run's own keys may use the older spellings
// too, so EpicArtifactChest counts as one epic equipment chest.
TEST(ExpeditionRecord, AStoredRunIsFoldedIntoTheTotalsAndDropped) {
  const ExpeditionState s = ensuredExpeditionRecord(R"({
    "saveVersion": 3,
    "totalResourcesCollected": {"twigs": 10, "chests": 1, "rareChests": 2},
    "equipmentChests": {"common": 1},
    "infoPanel": {"visible": true},
    "activeRun": {"currentFloor": 4, "enemies": [{"id": 1}],
                  "collectedResources": {"twigs": 5, "commonChests": 3, "rareChest": 1},
                  "equipmentChestsCollected": {"common": 2, "EpicArtifactChest": 1}}
  })");
  // The run must be cleared in the same load that adds its loot, or the next load would add it
  // again. Its floor and enemies are not resumed.
  EXPECT_TRUE(s.activeRun.is_null());
  // The panel was stored as visible, but a load closes it.
  EXPECT_FALSE(s.infoPanel.visible);
  EXPECT_EQ(s.totalResourcesCollected.twigs, 15);
  EXPECT_EQ(s.totalResourcesCollected.chests, 4);
  EXPECT_EQ(s.totalResourcesCollected.rareChests, 3);
  EXPECT_EQ(s.equipmentChests.common, 3);
  EXPECT_EQ(s.equipmentChests.epic, 1);
  // Folded once: a second load adds nothing.
  const ExpeditionState again = ensureExpeditionState(toJson(s), kRecordNow);
  EXPECT_EQ(again.totalResourcesCollected.chests, 4);
  EXPECT_EQ(again.equipmentChests.common, 3);
}

// Unknown keys survive at the top level and inside nested records, so loading and saving here does
// not strip data this code has no field for. The forgottenWorld key is the exception and is
// removed.
TEST(ExpeditionRecord, KeysItDoesNotModelAreWrittenBackAndForgottenWorldGoes) {
  const ExpeditionState s = ensuredExpeditionRecord(R"({
    "saveVersion": 3, "futureFeature": {"a": [1, 2]}, "forgottenWorld": {"x": 1},
    "progress": {"level": 2, "totalXpEarned": 100, "badge": "gold"},
    "questMerchant": {"dailySeed": 77}, "mythicSacrifice": {"level": 2},
    "questStats": {"killsByFloor": {"1": 3, "12": 4}, "customStat": 5}
  })");
  const Json out = toJson(s);
  EXPECT_EQ(out["futureFeature"], Json::parse(R"({"a": [1, 2]})"));
  EXPECT_FALSE(out.contains("forgottenWorld"));
  EXPECT_EQ(out["progress"]["badge"], "gold");
  EXPECT_EQ(out["questMerchant"]["dailySeed"], 77);
  EXPECT_EQ(out["mythicSacrifice"]["level"], 2);
  EXPECT_EQ(out["questStats"]["customStat"], 5);
  // A count for floor 12 is written back even though the highest floor is limited to 9. Keeping
  // the statistic and using it to work out progress are separate decisions.
  EXPECT_EQ(out["questStats"]["killsByFloor"]["12"], 4);
  EXPECT_EQ(out["questStats"]["killsByFloor"]["1"], 3);
}

// A null record must still list the floor and enemy type keys, so code that reads the statistics
// finds an entry before the first kill.
TEST(ExpeditionRecord, QuestStatisticsCarryFloorNineAndRecoverTheDeepestFloor) {
  const ExpeditionState fresh = ensureExpeditionState(Json(), kRecordNow);
  for (const char* key : {"1", "8", "9"}) {
    EXPECT_TRUE(fresh.questStats.killsByFloor.has(key)) << key;
    EXPECT_TRUE(fresh.questStats.bossClearsByFloor.has(key)) << key;
  }
  for (std::string_view type : kQuestTrackedEnemyTypes) EXPECT_TRUE(fresh.questStats.killsByEnemyType.has(type));

  // The deepest floor is the larger of the stored value and the floors with recorded kills or boss
  // clears. Kills on floor 6 lift a stored 2 to 6. The 50 kills on floor 12 are ignored, not
  // clamped to 9, so the stored 1 stands.
  const struct {
    const char* stats;
    double stored, highest;
  } cases[] = {
      {R"({"killsByFloor": {"6": 2}})", 2, 6},
      {R"({"bossClearsByFloor": {"9": 1}})", 3, 9},
      {R"({"killsByFloor": {"3": 0}})", 4, 4},
      {R"({"killsByFloor": {"12": 50}})", 1, 1},
  };
  for (const auto& c : cases) {
    Json stored = Json::object();
    stored["saveVersion"] = 3;
    stored["highestFloorReached"] = c.stored;
    stored["questStats"] = Json::parse(c.stats);
    const ExpeditionState s = ensureExpeditionState(stored, kRecordNow);
    EXPECT_EQ(s.highestFloorReached, c.highest) << c.stats;
  }
}

// The third part of a boss key is the floor, so boss:28:9:primary belongs to floor 9. Both
// deadlines lie 100 seconds ahead and would survive the ordinary expiry check, which leaves the
// archivist rule as the only reason for one to vanish.
TEST(ExpeditionRecord, ArchivistMigrationResetsTheStoryAndItsBossKeys) {
  const std::string keys =
      R"("enemyRespawnCooldowns": {"boss:28:9:primary": 1700000100000, "boss:6:1:primary": 1700000100000})";
  // The extra text is a fragment of an object without its outer braces, since it is joined with
  // the other keys below. A row without archivistEncounterVersion stands for a save from before
  // the encounter.
  const struct {
    std::string extra;
    bool defeated, floorNineKeyKept;
  } cases[] = {
      // Before the encounter's version: the flags reset and the floor-9 boss key goes.
      {R"("archivistDefeated": true, "hasRescuedCastleMonster": true)", false, false},
      // At version 1, defeated: the archivist never returns.
      {R"("archivistEncounterVersion": 1, "archivistDefeated": true)", true, false},
      {R"("archivistEncounterVersion": 1, "archivistDefeated": false)", false, true},
  };
  for (const auto& c : cases) {
    const ExpeditionState s = ensuredExpeditionRecord("{\"saveVersion\": 3, " + keys + ", " + c.extra + "}");
    EXPECT_EQ(s.archivistEncounterVersion, 1) << c.extra;
    EXPECT_EQ(isArchivistDefeated(s), c.defeated) << c.extra;
    EXPECT_FALSE(s.hasRescuedCastleMonster.value_or(false)) << c.extra;
    EXPECT_EQ(s.enemyRespawnCooldowns.has("boss:28:9:primary"), c.floorNineKeyKept) << c.extra;
    // The boss of another floor must keep its deadline in all three cases, so the cleanup has to
    // pick out floor 9 and not empty the whole map.
    EXPECT_TRUE(s.enemyRespawnCooldowns.has("boss:6:1:primary")) << c.extra;
    ExpeditionManager manager({}, toJson(s));
    // None of these saves stores a highest floor, so the default would be 1. A defeated archivist
    // is proof enough that floor 9 was reached.
    EXPECT_EQ(manager.getHighestFloorReached(), c.defeated ? 9 : 1) << c.extra;
  }
}

// A damaged record: every bad field holds its default and a run starts and ends on it.
void expectRecordPlayable(const Json& stored, const std::string& label) {
  // Declared before the manager because the host's clock callback holds a reference to it, and so
  // it must outlive the manager.
  double clock = kRecordNow;
  ExpeditionHost host;
  host.nowMs = [&clock] { return clock; };
  host.getEvolutionCount = [] { return 5; };
  ExpeditionManager manager(std::move(host), stored);
  // A failed ASSERT returns from this helper only. The calling test goes on with its next record,
  // and the label tells which one failed.
  ASSERT_TRUE(manager.startRun({})) << label;
  manager.addRunEquipmentChest("rare");
  manager.addXp(250);
  // Moves the clock five seconds so that the run ends later than it started.
  clock += 5000;
  manager.endRun(true);
  const std::string text = js::stringify(manager.getState());
  // JSON.stringify writes null for a number that is not finite.
  const ExpeditionState& s = manager.record();
  for (double value : {s.totalRuns, s.successfulRuns, s.totalEnemiesDefeated, s.bestSurvivalTime,
                       s.progress.totalXpEarned, s.progress.xp, s.progress.level, s.highestFloorReached,
                       s.equipmentChests.rare, s.totalResourcesCollected.chests})
    EXPECT_TRUE(std::isfinite(value)) << label;
  // Exactly one rare chest is expected after the run adds one. Records passed in must therefore
  // load with no rare equipment chests, whether absent or defaulted from a bad value.
  EXPECT_EQ(s.equipmentChests.rare, 1) << label;
  const ExpeditionState reloaded = ensureExpeditionState(Json::parse(text), clock);
  // From version 3 on the level is rebuilt from the total, so comparing both after the reload
  // shows that the level and total left by the run agree with each other.
  EXPECT_EQ(reloaded.progress.totalXpEarned, s.progress.totalXpEarned) << label;
  EXPECT_EQ(reloaded.progress.level, s.progress.level) << label;
  EXPECT_EQ(reloaded.totalRuns, s.totalRuns) << label;
}

// Two kinds of damage are covered: valid JSON that is not an object, which yields a fresh record,
// and an object whose numbers are unusable, where each bad field falls back alone and the good
// ones, such as level 4, are kept.
TEST(ExpeditionRecord, HostileSavesPlayWithTheBadFieldDefaulted) {
  // Not a record at all.
  for (const char* text : {"[]", "\"expedition\"", "42", "null", "true"}) {
    const ExpeditionState s = ensuredExpeditionRecord(text);
    EXPECT_EQ(s.saveVersion, 3) << text;
    EXPECT_EQ(s.highestFloorReached, 1) << text;
    EXPECT_EQ(s.progress.level, 1) << text;
    EXPECT_TRUE(s.sacrifice.is_object()) << text;
    expectRecordPlayable(Json::parse(text), text);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 1e308 is finite and positive, so an isfinite or sign check alone would accept it. The counters
  // still have to fall back to 0.
  for (double bad : {nan, -5.0, 1e308, inf, -inf}) {
    const std::string label = js::numberToString(bad);
    Json stored = Json::parse(R"({"saveVersion": 3, "progress": {"level": 4}, "questStats": {"killsByFloor": {}}})");
    stored["totalRuns"] = bad;
    stored["successfulRuns"] = bad;
    stored["totalEnemiesDefeated"] = bad;
    stored["bestSurvivalTime"] = bad;
    stored["highestFloorReached"] = bad;
    stored["totalResourcesCollected"] = Json{{"chests", bad}, {"twigs", bad}};
    stored["equipmentChests"] = Json{{"rare", bad}};
    stored["progress"]["totalXpEarned"] = bad;
    stored["progress"]["xp"] = bad;
    stored["progress"]["xpToNextLevel"] = bad;
    stored["questStats"]["killsByFloor"]["3"] = bad;
    stored["lootQuantityCarry"] = Json{{"aura", bad}};
    stored["parrotTotemCooldownUntil"] = bad;
    const ExpeditionState s = ensureExpeditionState(stored, kRecordNow);
    EXPECT_EQ(s.totalRuns, 0) << label;
    EXPECT_EQ(s.successfulRuns, 0) << label;
    EXPECT_EQ(s.totalEnemiesDefeated, 0) << label;
    EXPECT_EQ(s.totalResourcesCollected.chests, 0) << label;
    EXPECT_EQ(s.totalResourcesCollected.twigs, 0) << label;
    EXPECT_EQ(s.equipmentChests.rare, 0) << label;
    EXPECT_EQ(s.questStats.killsByFloor.get("3"), 0) << label;
    EXPECT_EQ(s.lootQuantityCarry.aura, 0) << label;
    // Only finiteness is required here, not a particular default.
    EXPECT_TRUE(std::isfinite(s.bestSurvivalTime)) << label;
    EXPECT_TRUE(std::isfinite(*s.parrotTotemCooldownUntil)) << label;
    // A bad total: the stored level stands and the total is what it stands for; a huge xp is
    // capped below the level's requirement.
    const double xp = bad == 1e308 ? getXpRequirementForLevel(4) - 1 : 0;
    // The stored level 4 begins at 447. For 1e308 the xp is capped at 366 - 1 = 365, giving a
    // total of 812. The other bad values give no xp, so the total stays 447.
    EXPECT_EQ(s.progress.totalXpEarned, getTotalXpForLevel(4) + xp) << label;
    EXPECT_EQ(s.progress.level, 4) << label;
    EXPECT_EQ(s.progress.xp, xp) << label;
    EXPECT_EQ(s.progress.xpToNextLevel, getXpRequirementForLevel(4)) << label;
    EXPECT_GE(s.highestFloorReached, 1) << label;
    EXPECT_LE(s.highestFloorReached, 9) << label;
    expectRecordPlayable(stored, label);
  }
}

// A level of 1e308 falls back to 1, while 12.7 is cut to 12. Highest floors are limited to 1
// through 9, so 12 becomes 9 and 4.9 becomes 4. The string "7" is not converted to a number and
// gives the default 1.
TEST(ExpeditionRecord, ThresholdsOutOfRangeAreBroughtBack) {
  const struct {
    const char* stored;
    double level, highestFloor;
  } cases[] = {
      {R"({"saveVersion": 3, "progress": {"level": 1e308, "xpToNextLevel": 0}})", 1, 1},
      {R"({"saveVersion": 3, "progress": {"level": -3, "xpToNextLevel": -5}})", 1, 1},
      {R"({"saveVersion": 3, "progress": {"level": 12.7, "xpToNextLevel": 1e308}})", 12, 1},
      {R"({"saveVersion": 3, "highestFloorReached": 0})", 1, 1},
      {R"({"saveVersion": 3, "highestFloorReached": 12})", 1, 9},
      {R"({"saveVersion": 3, "highestFloorReached": 4.9})", 1, 4},
      {R"({"saveVersion": 3, "highestFloorReached": "7"})", 1, 1},
      // An older save with an absurd level migrates at once, from level 1.
      {R"({"saveVersion": 1, "progress": {"level": 1e12}})", -1, 1},
  };
  for (const auto& c : cases) {
    const ExpeditionState s = ensuredExpeditionRecord(c.stored);
    // The row with level -1 leaves the migrated level open. The checks below still apply to it.
    if (c.level > 0) {
      EXPECT_EQ(s.progress.level, c.level) << c.stored;
    }
    // The stored xpToNextLevel is never trusted: 0, -5 and 1e308 are all replaced by the
    // requirement of the level that was settled on.
    EXPECT_EQ(s.progress.xpToNextLevel, getXpRequirementForLevel(s.progress.level)) << c.stored;
    EXPECT_LT(s.progress.xp, s.progress.xpToNextLevel) << c.stored;
    EXPECT_EQ(s.highestFloorReached, c.highestFloor) << c.stored;
    expectRecordPlayable(Json::parse(c.stored), c.stored);
  }
}

// An entry survives only with a recognised, non-empty key and a numeric, finite deadline after the
// current time. Numbers written as strings, null and true are dropped, as is the key that starts
// with forgotten.
TEST(ExpeditionRecord, RespawnDeadlinesKeepOnlyNamedFutureTimes) {
  Json stored = Json::parse(R"({"saveVersion": 3, "archivistEncounterVersion": 1, "enemyRespawnCooldowns": {
    "boss:6:1:primary": 1700000100000, "elite:7:2:group:0": 1699999999000, "": 1700000100000,
    "boss:7:2:primary": "1700000100000", "boss:10:3:primary": null, "elite:6:1:fallback:0": 1e300,
    "boss:11:4:primary": true, "forgotten:3:1:primary": 1700000100000}})");
  // Set in memory because JSON text has no infinity. It is dropped, whereas the finite 1e300 above
  // is kept and shortened.
  stored["enemyRespawnCooldowns"]["elite:12:5:group:1"] = std::numeric_limits<double>::infinity();
  const ExpeditionState s = ensureExpeditionState(stored, kRecordNow);
  std::vector<std::string> kept;
  for (const auto& [key, value] : s.enemyRespawnCooldowns.entries()) kept.push_back(key);
  // Vector comparison also checks order and length, so an extra surviving key fails the test as
  // surely as a missing one.
  EXPECT_EQ(kept, (std::vector<std::string>{"boss:6:1:primary", "elite:6:1:fallback:0"}));
  EXPECT_EQ(s.enemyRespawnCooldowns.get("boss:6:1:primary"), 1700000100000);
  // A deadline beyond any delay (a clock set back) waits one boss delay at most.
  EXPECT_EQ(s.enemyRespawnCooldowns.get("elite:6:1:fallback:0"), kRecordNow + 480000);

  // Deadlines of another shape than a record: none.
  for (const char* shape : {R"([1700000100000])", R"("boss:6:1:primary")", "5"}) {
    const ExpeditionState odd =
        ensuredExpeditionRecord(std::string(R"({"saveVersion": 3, "enemyRespawnCooldowns": )") + shape + "}");
    EXPECT_TRUE(odd.enemyRespawnCooldowns.empty()) << shape;
    // Writes the repaired state out and plays a run on it, to show that dropping the malformed map
    // leaves a usable record.
    expectRecordPlayable(toJson(odd), shape);
  }
}

}  // namespace
}  // namespace qwib
