/*
 * Hands made-up JSON records to fishBreedingStateFromJson and checks both the fields it returns
 * and what toJson writes back. The loader is expected to repair what it can, by clamping,
 * renumbering or falling back, and to drop the rest without giving up on the whole record. Keys it
 * does not know, such as futureKey, are carried through to the output, while geneticLuck is taken
 * out. The lineage key, the UTF-16 order and the hybrid id number have helpers of their own, which
 * are also called directly.
 */
#include "game/nest/fish_breeding_state.h"

#include <gtest/gtest.h>

#include "game/base/json_text_writer.h"

namespace qwib {
namespace {

// Gives a hybrid that passes the checks by default, so a test spoils just the field it is about.
// The dominant parent copies a, so an unknown a makes two fields bad at once. The id is a Json
// rather than text so that a number can be passed too.
Json breedingHybridJson(Json id, const char* a = "fish_silver", const char* b = "perch_dark_green",
                const char* rarity = "rare") {
  return Json{{"id", id}, {"parentAId", a}, {"parentBId", b}, {"dominantParentId", a}, {"rarity", rarity},
              {"shiny", false}, {"lineagePoints", 10}, {"hatchedAt", 5}};
}

TEST(FishBreedingState, DefaultRecordMatchesTheNewStateShape) {
  // A null record is accepted and gives the defaults; the empty optional parts are written as
  // null, not left out.
  const FishBreedingState b = fishBreedingStateFromJson(Json());
  EXPECT_EQ(toJson(b), Json::parse(R"({"schemaVersion":6,"unlocked":false,"hasSeenTutorial":false,
    "reserveSlotUnlocked":false,"incubation":null,"lastParentIds":null,"hybrids":[],"activeHybridId":null,
    "nextHybridId":1,"shinyProgressByLineage":{}})"));
}

TEST(FishBreedingState, LineageKeysTakeOneOrderAndMergeByMaximum) {
  Json in = Json::object();
  // Of the rows with no note, the empty key, the zero, the negative and the text "10" leave
  // nothing behind, and 250 is cut to 100 under "w|x". "b|a|c" sorts to the same key as "c|a|b",
  // so 45 wins over 40.
  in["shinyProgressByLineage"] = Json{{"perch_dark_green|fish_silver", 30},
                                      {"fish_silver|perch_dark_green", 20},  // same lineage: the larger stays
                                      {"solo_key", 15},                      // no "|": kept as it is
                                      {"c|a|b", 40},                         // three parts: sorted, kept
                                      {"b|a|c", 45},
                                      {"", 50},
                                      {"z|y", 0},
                                      {"y|x", -5},
                                      {"x|w", 250},
                                      {"w|v", "10"},
                                      // code units, not locale: "Z" (0x5A) before "a" (0x61); U+1F41F
                                      // (a surrogate pair) before U+FF21
                                      {"a|Z", 12},
                                      {"\xEF\xBC\xA1|\xF0\x9F\x90\x9F", 13}};
  const FishBreedingState b = fishBreedingStateFromJson(in);
  const Json expected = Json{{"fish_silver|perch_dark_green", 30},
                             {"solo_key", 15},
                             {"a|b|c", 45},
                             {"w|x", 100},
                             {"Z|a", 12},
                             {"\xF0\x9F\x90\x9F|\xEF\xBC\xA1", 13}};
  EXPECT_EQ(b.shinyProgressByLineage, expected);
  // The "__shiny" ending is dropped, so a shiny parent counts towards the same lineage as a plain
  // one.
  EXPECT_EQ(fishBreedingLineageKey("perch_dark_green__shiny", "fish_silver"), "fish_silver|perch_dark_green");
  // U+1F41F starts with the unit 0xD83D, which is below 0xFF21. Comparing UTF-8 bytes would give
  // the opposite answer, since 0xF0 is above 0xEF.
  EXPECT_TRUE(lessByUtf16("\xF0\x9F\x90\x9F", "\xEF\xBC\xA1"));
  EXPECT_FALSE(lessByUtf16("a", "Z"));
}

TEST(FishBreedingState, HostileHybridsAreDroppedOrRenumbered) {
  Json in = Json::object();
  // The first record gets 5 although it stands before nest_hybrid_4, so the highest kept number
  // must be known before ids are handed out. The repeat then takes 6 and the next free number is
  // 7. Dropped records do not count, or nest_hybrid_9 would have pushed it to 10.
  in["nextHybridId"] = 2;
  in["activeHybridId"] = "<script>alert(1)</script>";
  in["hybrids"] = Json::array({
      breedingHybridJson("<script>alert(1)</script>"),          // text but malformed: renumbered, active follows
      breedingHybridJson("nest_hybrid_4"),                      // raises the next number to 5
      breedingHybridJson("nest_hybrid_4"),                      // a repeat: renumbered
      breedingHybridJson(7),                                    // not text: dropped
      breedingHybridJson("nest_hybrid_9", "not_a_fish"),        // unknown parent: dropped
      breedingHybridJson("nest_hybrid_10", "fish_silver", "perch_dark_green", "mythic"),  // not a hybrid rarity
      breedingHybridJson("nest_hybrid_11", "fish_silver", "perch_dark_green", "shiny"),
      "junk",
  });
  // These indexes are for the input list. The first three records survive in order, so they match
  // the indexes in b.hybrids.
  in["hybrids"][1]["lineagePoints"] = -3;
  in["hybrids"][1]["hatchedAt"] = -100;
  in["hybrids"][2]["lineagePoints"] = 180;
  in["hybrids"][2]["rarity"] = "legendary";
  in["hybrids"][2]["secret"] = "kept";
  const FishBreedingState b = fishBreedingStateFromJson(in);
  ASSERT_EQ(b.hybrids.size(), 3u);
  EXPECT_EQ(b.hybrids[0].id, "nest_hybrid_5");
  EXPECT_EQ(b.hybrids[1].id, "nest_hybrid_4");
  EXPECT_EQ(b.hybrids[2].id, "nest_hybrid_6");
  EXPECT_EQ(b.activeHybridId, IdRef("nest_hybrid_5"));
  EXPECT_EQ(b.nextHybridId, 7);
  EXPECT_EQ(b.hybrids[1].lineagePoints, 0);
  EXPECT_EQ(b.hybrids[1].hatchedAt, 0);
  EXPECT_EQ(b.hybrids[2].lineagePoints, 0);  // legendary holds no points
  EXPECT_EQ(toJson(b)["hybrids"][2]["secret"], "kept");
  // Searches the whole output, since the bad text came in twice: as a hybrid's id and as the
  // active id.
  EXPECT_EQ(toJson(b).dump().find("<script>"), std::string::npos);
}

TEST(FishBreedingState, ActiveIdOnlyWhenPresentAndPointsClamped) {
  Json in = Json::object();
  in["activeHybridId"] = "nest_hybrid_3";
  // Not a number, so the counter is rebuilt from the hybrids: nest_hybrid_1 is present, which
  // makes 2 the next.
  in["nextHybridId"] = "many";
  in["hybrids"] = Json::array({breedingHybridJson("nest_hybrid_1")});
  // A rare hybrid's points stop at 99, so 140 is cut rather than the record refused.
  in["hybrids"][0]["lineagePoints"] = 140;
  in["hybrids"][0]["dominantParentId"] = "fish_blue_grey";  // known but not a parent: the first parent
  const FishBreedingState b = fishBreedingStateFromJson(in);
  EXPECT_TRUE(b.activeHybridId.isNull());
  EXPECT_EQ(b.nextHybridId, 2);
  EXPECT_EQ(b.hybrids[0].lineagePoints, 99);
  EXPECT_EQ(b.hybrids[0].dominantParentId, "fish_silver");
}

TEST(FishBreedingState, IncubationAndLastParentsUnderTheSameChecks) {
  // A valid egg with out-of-range numbers: the times and the cost are raised to 0 and the duration
  // from 3 to 1000, while the large hatchAt stays. The shiny form of a parent id is accepted.
  const Json egg = Json{{"parentAId", "fish_silver__shiny"}, {"parentBId", "perch_dark_green"},
                        {"dominantParentId", "perch_dark_green"}, {"resultRarity", "epic"},
                        {"resultShiny", true}, {"startedAt", -5}, {"hatchAt", 1e12},
                        {"baseDurationMs", 3}, {"monetaCost", -1}, {"note", 1}};
  Json in = Json::object();
  in["incubation"] = egg;
  in["lastParentIds"] = Json::array({"fish_silver__shiny", "perch_dark_green"});
  in["geneticLuck"] = 12;
  in["futureKey"] = Json::array({1});
  FishBreedingState b = fishBreedingStateFromJson(in);
  ASSERT_TRUE(b.incubation);
  EXPECT_EQ(b.incubation->startedAt, 0);
  EXPECT_EQ(b.incubation->hatchAt, 1e12);
  EXPECT_EQ(b.incubation->baseDurationMs, 1000);
  EXPECT_EQ(b.incubation->monetaCost, 0);
  EXPECT_EQ(b.lastParentIds, in["lastParentIds"]);
  const Json out = toJson(b);
  EXPECT_FALSE(out.contains("geneticLuck"));
  EXPECT_EQ(out["futureKey"], in["futureKey"]);
  EXPECT_EQ(out["incubation"]["note"], 1);
  EXPECT_EQ(out["schemaVersion"], 6);

  // Writing the text gives the tree's text.
  std::string text;
  JsonTextWriter w(text);
  writeJsonText(w, b);
  // Compares parsed trees, so spacing in the written text plays no part.
  EXPECT_EQ(Json::parse(text), out);

  // Each row spoils one field of the egg accepted above, so a missing incubation can be blamed on
  // that field alone.
  struct Bad {
    const char* name;
    const char* key;
    Json value;
  };
  for (const Bad& bad : {Bad{"unknown parent", "parentBId", "nope"}, Bad{"unknown rarity", "resultRarity", "golden"},
                         Bad{"no hybrid is mythic", "resultRarity", "mythic"},
                         Bad{"dominant not text", "dominantParentId", 4}}) {
    SCOPED_TRACE(bad.name);
    Json broken = in;
    broken["incubation"][bad.key] = bad.value;
    EXPECT_FALSE(fishBreedingStateFromJson(broken).incubation);
  }
  // The pair is kept whole or becomes null; one good id is not saved from a bad pair. It must be
  // an array of exactly two known fish ids.
  for (const Json& last : {Json::array({"fish_silver"}), Json::array({"fish_silver", "nope"}),
                           Json::array({"fish_silver", "fish_silver", "fish_silver"}), Json("fish_silver"),
                           Json::array({"fish_silver", 3})}) {
    Json broken = in;
    broken["lastParentIds"] = last;
    EXPECT_TRUE(fishBreedingStateFromJson(broken).lastParentIds.is_null()) << last.dump();
  }
}

TEST(FishBreedingState, HybridIdNumbers) {
  EXPECT_EQ(nestHybridIdNumber("nest_hybrid_12"), 12);
  // The prefix must start the text and digits must run to its end, so a sign, a letter or a
  // leading space fails. Sixteen digits are refused too, although that number would fit in 64
  // bits.
  for (const char* bad : {"nest_hybrid_", "nest_hybrid_1a", "nest_hybrid_-1", "hybrid_1", " nest_hybrid_1",
                          "nest_hybrid_1234567890123456"})
    EXPECT_FALSE(nestHybridIdNumber(bad)) << bad;
}

}  // namespace
}  // namespace qwib
