/*
 * Checks how a game state is created, read from JSON and written back, before any load rules are
 * applied. Default states are built from a fixed clock and a seeded generator, and their keys are
 * compared one by one with a list in writing order. Round trips then go through stateFromJson and
 * stateToJson and are mostly compared as text, so that a moved key fails as well as a changed
 * value. The remaining tests cover the revision numbers of the level maps and the bookkeeping
 * behind unknown keys.
 */
#include "game/state/saved_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/js_text.h"
#include "game/base/random.h"

namespace qwib {
namespace {

// Larger than 32 bits can hold, which matters for the seagull seed: only the low 32 bits of the
// clock enter it.
constexpr double kNowMs = 1700000000000;

// The expected writing order of a fresh state, compared by position. A key added to the state
// needs its entry at the same place here, and DEFAULT_STATE_KEY_COUNT has to grow with it.
const char* const kDefaultKeys[] = {
    "saveVersion",
    "resources",
    "player",
    "arcadeMatchesPlayed",
    "hatUnlockProgress",
    "hasMetMonsterInExpedition",
    "hasSeenExpeditionFloor1Tutorial",
    "hasSeenExpeditionSkillPointTutorial",
    "hasSeenExpeditionChestTutorial",
    "expeditionChestTutorialVersion",
    "hasSeenExpeditionFloor9Intro",
    "hasTriggeredExpeditionSpendPointsPrompt",
    "hasSeenExpeditionSpendPointsPrompt",
    "floorOneMineEntranceOpened",
    "mine",
    "hasSeenQwibsmithIntro",
    "hasUnlockedDesertMap",
    "hasSeenDesertMapIntro",
    "hasSeenSparrowFishingUnlockTutorial",
    "hasSeenSparrowSeedFeederTutorial",
    "hasSeenSparrowMilestonesTutorial",
    "hasSeenSparrowResonanceTutorial",
    "hasSeenParrotForgeTutorial",
    "parrotForgeTutorialVersion",
    "hasSeenCrowMetalworkTutorial",
    "hasSeenFishingUnlockTutorial",
    "hasSeenFishingBridgeTutorial",
    "hasSeenAquariumUnlockTutorial",
    "hasSeenAquariumTutorial",
    "hasSeenFishMarketTutorial",
    "hasSeenMineTutorial",
    "aquariumTutorial",
    "desertMapTutorialStage",
    "sparrow",
    "collaredDove",
    "sparrowCount",
    "sparrowTotalEnergyDrained",
    "sparrowPrestigeCount",
    "sparrowSeedFeedRatePercent",
    "isFeedingSparrow",
    "settings",
    "seagull",
    "parrot",
    "redPanda",
    "upgrades",
    "sunflowerUpgrades",
    "sunflowerTreeView",
    "sunflowerFieldReturnMap",
    "nestReturnMap",
    "desertSandstormTimeRemaining",
    "desertSandstormCooldownRemaining",
    "totalPopcornCollected",
    "lastShinyFishCaughtAt",
    "lastPlayerShinyFishCaughtAt",
    "playTime",
    "hasEnteredDungeon",
    "hasTalkedToMonster",
    "monsterFeedProgress",
    "monsterPopcornFed",
    "monsterFeathersFed",
    "monsterSeedsFed",
    "monsterTwigsFed",
    "monsterMonetaFed",
    "evolutionCount",
    "rebirthCount",
    "goldenCascadeBestReqwib",
    "dungeonFogAlpha",
    "fishInventoryScroll",
    "totalFishCaught",
    "communityGoalFishCounterVersion",
    "communityGoalFishCaught",
    "communityGoalCounterVersion",
    "communityGoalPending",
    "communityGoalPendingEndsAt",
    "fishInventory",
    "activeFishIds",
    "activeFishBuffs",
    "fishBuffThirdSlotUnlocked",
    "aquarium",
    "fishing",
    "nest",
    "hasSeenSeedTab",
    "hasSeenTwigTab",
    "hasSeenNestTwigTutorial",
    "hasSeenNestInteriorUnlockTutorial",
    "hasSeenMineTab",
    "lastActiveAt",
};

// The same seed gives the same state. The generator is a local that the environment only points
// to, so it serves this one creation.
GameState defaultState(uint64_t seed = 7) {
  Random random(seed);
  StateEnvironment env;
  env.nowMs = kNowMs;
  env.random = &random;
  return createDefaultState(env);
}

TEST(DefaultState, HasTheEightySevenKeysInOrder) {
  const Json state = stateToJson(defaultState());
  std::vector<std::string> keys;
  for (auto it = state.begin(); it != state.end(); ++it) keys.push_back(it.key());
  // Stops the test on a wrong count, because the loop below uses the number of keys found to index
  // kDefaultKeys.
  ASSERT_EQ(keys.size(), DEFAULT_STATE_KEY_COUNT);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], kDefaultKeys[i]) << "key " << i + 1;
  EXPECT_EQ(state["saveVersion"], 14);
  EXPECT_EQ(state["lastActiveAt"], kNowMs);
  EXPECT_EQ(state["seagull"]["lastResolvedAt"], kNowMs);
  EXPECT_EQ(state["redPanda"]["tier"], 1);
  EXPECT_EQ(state["parrot"]["discoveredArtifacts"], Json::array());
  EXPECT_FALSE(state["parrot"].contains("relicSlot"));
}

// The seagull's seed is the low 32 bits of the clock XORed with the generator's first draw. For
// kNowMs the clock part is 3487918080. A draw added ahead of it in createDefaultState would shift
// the sequence and fail the last check.
TEST(DefaultState, DrawsTheSeagullSeedFromTheGivenGenerator) {
  const double a = defaultState(1).seagull.randomSeed;
  EXPECT_EQ(defaultState(1).seagull.randomSeed, a);
  EXPECT_NE(defaultState(2).seagull.randomSeed, a);
  Random random(1);
  EXPECT_EQ(a, static_cast<double>(js::toUint32(kNowMs) ^ random.nextUint32()));
}

TEST(DefaultState, MarksTheReleaseWeekOnlyUnderSteam) {
  struct Case {
    double now;
    bool steam;
    bool expected;
  };
  // The week includes its first millisecond and excludes its end: END - 1 is marked, END is not.
  // Within the week the mark still needs Steam, as the last case shows.
  const Case cases[] = {
      {STEAM_RELEASE_WEEK_START_MS, true, true},   {STEAM_RELEASE_WEEK_END_MS - 1, true, true},
      {STEAM_RELEASE_WEEK_END_MS, true, false},    {STEAM_RELEASE_WEEK_START_MS - 1, true, false},
      {STEAM_RELEASE_WEEK_START_MS, false, false},
  };
  for (const Case& c : cases) {
    StateEnvironment env;
    env.nowMs = c.now;
    env.steamAvailable = c.steam;
    EXPECT_EQ(createDefaultState(env).hatUnlockProgress["playedOnSteamReleaseDay"], c.expected) << c.now;
  }
}

// Every object of the tree with its keys in reverse order, plus an unknown key (not in
// the id -> level maps, whose values must be numbers).
Json reversedWithExtras(const Json& value, bool levelMap = false) {
  // Lists keep their order, since the position of an element is data; only the objects inside them
  // are reversed.
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& element : value) out.push_back(reversedWithExtras(element));
    return out;
  }
  if (!value.is_object()) return value;
  // Members are collected first and written back from the end, so {"a": 1, "b": 2} becomes
  // {"zzUnknown": [...], "b": 2, "a": 1}.
  std::vector<std::pair<std::string, Json>> members;
  // Whether a child is a level map is decided by its key alone, at whatever depth it sits.
  for (auto it = value.begin(); it != value.end(); ++it)
    members.emplace_back(it.key(), reversedWithExtras(*it, it.key() == "upgrades" || it.key() == "sunflowerUpgrades"));
  Json out = Json::object();
  // The unknown key goes in ahead of the known ones, so a writer that put its own keys first and
  // the extras last would fail the round trip.
  out[levelMap ? "p_unknown" : "zzUnknown"] = levelMap ? Json(2) : Json::array({1, "two", nullptr});
  for (auto it = members.rbegin(); it != members.rend(); ++it) out[it->first] = it->second;
  return out;
}

// Equal revisions mean equal levels, so a revision can stand for the content. The reverse does not
// hold: two maps with the same levels may carry different revisions.
TEST(LevelMap, ItsRevisionChangesWithEveryChangeAndNamesOneContent) {
  LevelMap a;
  const uint64_t fresh = a.revision();
  EXPECT_NE(LevelMap().revision(), fresh) << "two maps never share a revision";
  a.set("d_sunflower_machine", 1);
  const uint64_t bought = a.revision();
  EXPECT_NE(bought, fresh);
  const LevelMap copy = a;
  EXPECT_EQ(copy.revision(), bought) << "a copy holds the same levels";
  a.set("d_sunflower_machine", 1);  // written again, even to the same level
  EXPECT_NE(a.revision(), bought);
  const uint64_t before = a.revision();
  // erase reports whether the node was there, and the revision moves only when it was.
  EXPECT_FALSE(a.erase("d_no_such_node"));
  EXPECT_EQ(a.revision(), before) << "nothing erased, nothing changed";
  EXPECT_TRUE(a.erase("d_sunflower_machine"));
  EXPECT_NE(a.revision(), before);
  LevelMap read;
  // Filling a map from JSON counts as a change too, so the revision taken while it was empty must
  // not survive the read.
  const uint64_t empty = read.revision();
  ASSERT_TRUE(readValue(Json::parse(R"({"d_sunflower_machine": 1})"), read));
  EXPECT_NE(read.revision(), empty);
}

TEST(StateText, KeepsKeyOrderAndUnknownKeysAtEveryLevel) {
  Json text = stateToJson(defaultState());
  // The default state has no expedition, so one is added to take the optional record through the
  // same round trip.
  text["expedition"] = Json::parse(R"({"saveVersion": 3, "progress": {"level": 2}})");
  text["parrot"]["artifactInventory"] = Json::parse(R"([{"instanceId": "a", "name": "Forest Egg", "count": 1}])");
  // Records in lists and the upgrade maps are not keyed by this rule.
  const Json shuffled = reversedWithExtras(text);
  // Compared as text, because the order of the keys is the point here.
  EXPECT_EQ(js::stringify(stateToJson(stateFromJson(shuffled))), js::stringify(shuffled));
}

TEST(StateText, WrongTypesTakeTheDefault) {
  struct Case {
    const char* key;
    Json stored;
    Json expected;
  };
  // A wrong type costs only the value it sits in: "p_value" falls to 0 while its neighbour
  // "p_speed" keeps 2. That 0 is the plain reading result; raising levels to their minimum belongs
  // to the load sequence. A text is a wrong type for playTime but a valid one for an amount.
  const Case cases[] = {
      {"playTime", "long", 0},
      {"hasEnteredDungeon", "yes", false},
      {"desertMapTutorialStage", 4, "inactive"},
      {"totalPopcornCollected", true, 0},
      {"totalPopcornCollected", "1e30", "1e30"},  // texts are amounts
      {"sparrow", "chirp", Json::parse(R"({"unlocked": false, "level": 1, "xp": 0})")},
      {"upgrades", Json::parse(R"({"p_value": "3", "p_speed": 2})"), Json::parse(R"({"p_value": 0, "p_speed": 2})")},
  };
  for (const Case& c : cases) {
    Json loaded = Json::object();
    loaded[c.key] = c.stored;
    const Json written = stateToJson(stateFromJson(loaded));
    EXPECT_EQ(written[c.key], c.expected) << c.key;
  }
}

// Null, a number and a list all read as a state in which the keys count as missing, which is
// different from a state that holds default values.
TEST(StateText, ANonObjectLoadsAsAnEmptyState) {
  for (const Json& loaded : {Json(), Json(3), Json::array({1, 2})}) {
    const GameState state = stateFromJson(loaded);
    EXPECT_TRUE(isStateKeyMissing(state, "seagull"));
    EXPECT_TRUE(isStateKeyMissing(state, "saveVersion"));
  }
}

TEST(RecordKeys, ErasingAnUnknownKeyKeepsTheOthersInPlace) {
  Json loaded = Json::parse(R"({"resources": {"a": 1, "popcorn": 5, "b": 2, "c": 3}})");
  GameState state = stateFromJson(loaded);
  // Erasing "b" closes a gap between known and unknown keys. The entries after it must keep their
  // place and their values, which the lookup of "c" at the end confirms.
  state.resources.keys.eraseExtra("b");
  state.resources.set("d", 4);
  // Loaded keys come first in their loaded order, with the known "popcorn" still between its
  // unknown neighbours. Known keys the save lacked follow in default order, and the newly set "d"
  // ends up last.
  EXPECT_EQ(js::stringify(toJson(state.resources)),
            R"({"a":1,"popcorn":5,"c":3,"goldenPopcorn":0,"echoPopcorn":0,"goldenFeathers":0,)"
            R"("sunflowerSeeds":0,"monetariaMoneta":0,"twigs":0,"bruteOre":0,"d":4})");
  ASSERT_NE(state.resources.find("c"), nullptr);
  EXPECT_EQ(*state.resources.find("c"), 3);
}

}  // namespace
}  // namespace qwib
