/*
 * Feeds small saved-state JSON texts through the normalisers of the collared dove, sparrow,
 * seagull and red panda, and pins what stored values turn into. Data goes one way: the text is
 * parsed into a state or record, an ensure function repairs it in place, and the expectations read
 * the repaired fields. Keys left out of the text matter as much as those present, since a missing
 * version or count selects a migration or a default. The sparrow's XP curve and the red panda's
 * name rule are checked directly, without a state.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/state/saved_state.h"

namespace qwib {
namespace {

// Stands in for the clock, so a stored stamp above this number counts as lying in the future.
constexpr double kNow = 1700000000000;

GameState loaded(const char* text) { return stateFromJson(Json::parse(text)); }

// The seagull's normaliser over a loaded state, as the load sequence calls it.
void ensureSeagullIn(GameState& state, Random& random) {
  // The facts beside the seagull record come from the whole state, and hasMetSeagull can also be
  // changed by the call, as DiscoveryFollowsTheMeeting checks.
  ensureSeagullState(state.seagull,
                     {isStateKeyMissing(state, "seagull"), state.fishing, state.hasMetSeagull,
                      state.lastShinyFishCaughtAt, state.discoveredShinyFish},
                     kNow, random);
}

// Below version 3 the count becomes the larger of the stored count and spent plus unspent points,
// plus one, and is capped at 100. In the third case 2 spent and 9 unspent make 11, which beats the
// stored 1, so the count is 12 and 12 - 2 leaves 10 unspent. At version 3 no point is added, but
// the count still stays within 1 to 100.
TEST(CollaredDoveState, MigratesTheReqwibProgression) {
  struct Case {
    const char* dove;
    double count;
    double scavenger;
    double unspent;
  };
  const Case cases[] = {
      // Version 0 stored ten times larger values; one extra point below version 3.
      {R"({"reqwibCount": 30, "instincts": {"scavenger": 10}})", 4, 1, 3},
      {R"({"reqwibProgressionVersion": 2, "reqwibCount": 5, "unspentReqwibPoints": 1,
           "instincts": {"scavenger": 2, "sweep": 1}})",
       6, 2, 3},
      {R"({"reqwibProgressionVersion": 2, "reqwibCount": 1, "unspentReqwibPoints": 9, "instincts": {"scavenger": 2}})",
       12, 2, 10},
      {R"({"reqwibProgressionVersion": 1, "reqwibCount": 100})", 100, 0, 100},
      {R"({"reqwibProgressionVersion": 3, "reqwibCount": 0, "unspentReqwibPoints": 0})", 1, 0, 1},
      {R"({"reqwibProgressionVersion": 3, "reqwibCount": 250, "instincts": {"scavenger": 400}})", 100, 100, 0},
  };
  for (const Case& c : cases) {
    CollaredDoveState dove;
    readValue(Json::parse(c.dove), dove);
    ensureCollaredDoveState(dove);
    EXPECT_EQ(dove.reqwibCount, c.count) << c.dove;
    EXPECT_EQ(dove.instincts.scavenger, c.scavenger) << c.dove;
    EXPECT_EQ(dove.unspentReqwibPoints, c.unspent) << c.dove;
    EXPECT_EQ(dove.reqwibProgressionVersion, 3) << c.dove;
    // A second run must change nothing: a migration that ran again on its own result would hand
    // out another extra point.
    const std::string once = js::stringify(toJson(dove));
    ensureCollaredDoveState(dove);
    EXPECT_EQ(js::stringify(toJson(dove)), once) << c.dove;
  }
}

TEST(SparrowState, ClampsCountsAndDerivesTheBestLevel) {
  struct Case {
    const char* state;
    double count;
    double rate;
    double best;
  };
  const Case cases[] = {
      {R"({"sparrowCount": 40})", 16, 25, 50},
      {R"({"sparrowCount": 0, "sparrowSeedFeedRatePercent": 0})", 1, 1, 1},
      {R"({"sparrowCount": 3.9, "sparrowSeedFeedRatePercent": 150, "sparrow": {"level": 7, "maxLevelReached": 12.5}})",
       3, 100, 12},
      {R"({"sparrowPrestigeCount": 1, "sparrow": {"level": 60}})", 1, 25, 60},
      {R"({"sparrowPrestigeCount": 1, "sparrow": {"level": 3}})", 1, 25, 50},
      {R"({"sparrow": {"level": 3}})", 1, 25, 3},
  };
  for (const Case& c : cases) {
    GameState state = loaded(c.state);
    // The loose sparrow fields live on the state itself, outside the sparrow record, and are
    // repaired through this call too; hence the checks on state.sparrowCount and the rate below.
    ensureSparrowState(state.sparrow,
                       {state.sparrowCount, state.sparrowPrestigeCount, state.sparrowResonanceXP,
                        state.sparrowTotalEnergyDrained, state.isDrainingSparrow, state.sparrowAutoMitosisEnabled,
                        state.sparrowAutoReqwibEnabled, state.sparrowSeedFeedRatePercent},
                       state.evolutionCount);
    EXPECT_EQ(state.sparrowCount, c.count) << c.state;
    EXPECT_EQ(state.sparrowSeedFeedRatePercent, c.rate) << c.state;
    EXPECT_EQ(state.sparrow.maxLevelReached, c.best) << c.state;
    EXPECT_EQ(state.sparrow.efficiencyBonus, 1);
    EXPECT_EQ(state.isDrainingSparrow, false);
  }
}

// Returns only the seagull record, and the state around it is gone afterwards. Tests that look at
// other fields of the state call ensureSeagullIn themselves.
SeagullState ensuredSeagull(const char* text) {
  GameState state = loaded(text);
  // A fixed seed keeps the runs repeatable.
  Random random(3);
  ensureSeagullIn(state, random);
  return state.seagull;
}

TEST(SeagullState, KeepsAValidSeedAndDerivesAMissingOne) {
  EXPECT_EQ(ensuredSeagull(R"({"seagull": {"randomSeed": 77.9}})").randomSeed, 77);
  // Seeds are unsigned 32-bit numbers, so -1 wraps to 2^32 - 1.
  EXPECT_EQ(ensuredSeagull(R"({"seagull": {"randomSeed": -1}})").randomSeed, 4294967295.0);
  // A seed of 0 counts as missing and is derived from the last resolve time and the migration
  // count. The product 4 * 2654435761 = 10617743044 exceeds 32 bits, so it is formed as a double
  // and then reduced modulo 2^32 to 2027808452 before the XOR. In the case after this one the
  // missing migration count acts as 1, so equal numbers cancel to 0.
  const double derived = static_cast<double>(js::toUint32(1234567) ^ js::toUint32(4 * 2654435761.0));
  EXPECT_EQ(
      ensuredSeagull(R"({"seagull": {"randomSeed": 0, "lastResolvedAt": 1234567, "migrationCount": 4}})").randomSeed,
      derived);
  // A derivation that comes out 0 takes the fixed seed.
  EXPECT_EQ(ensuredSeagull(R"({"seagull": {"lastResolvedAt": 2654435761}})").randomSeed, SEAGULL_DEFAULT_RANDOM_SEED);
}

// The fleet's size follows from the migration count, not from the stored list: four stored gulls
// shrink to three at 30 migrations, and one grows to two at 3.
TEST(SeagullState, SizesTheFleetByMigrations) {
  const SeagullState specialist = ensuredSeagull(R"({"seagull": {"migrationCount": 30, "rodSelectionVersion": 2,
      "baitSelectionVersion": 2, "gulls": [{"doctrine": "hunter"}, {"doctrine": "training"},
      {"doctrine": "hunter", "pendingDoctrine": "training"}, {"routeId": "moon"}]}})");
  ASSERT_EQ(specialist.gulls.size(), 3u);
  EXPECT_EQ(specialist.gulls[0].doctrine, "hunter");
  // The third gull repeats the first one's hunter and waits for the training the second one holds,
  // so it falls back to balanced with nothing pending. The earlier gulls keep theirs.
  EXPECT_EQ(specialist.gulls[2].doctrine, "balanced");
  EXPECT_TRUE(specialist.gulls[2].pendingDoctrine.isNull());

  const SeagullState two = ensuredSeagull(R"({"seagull": {"migrationCount": 3,
      "gulls": [{"routeId": "moon", "doctrine": "lazy", "pendingDoctrine": "nap", "progressSeconds": -2}]}})");
  ASSERT_EQ(two.gulls.size(), 2u);
  // An unknown route and doctrine fall back to bridge and balanced, an unknown pending doctrine
  // becomes null, and negative progress is raised to 0.
  EXPECT_EQ(two.gulls[0].routeId, "bridge");
  EXPECT_EQ(two.gulls[0].doctrine, "balanced");
  EXPECT_TRUE(two.gulls[0].pendingDoctrine.isNull());
  EXPECT_EQ(two.gulls[0].progressSeconds, 0);
}

// Without selection versions the gull's own gear is overwritten by the player's and the version is
// raised to 2. From version 2 on the gull's choice stands, and a missing bait stays unset.
TEST(SeagullState, OldSelectionsTakeThePlayersRodAndBait) {
  GameState state = loaded(R"({"fishing": {"equippedRodId": "rod_carbon", "equippedBaitId": "bait_spirit"},
      "seagull": {"gulls": [{"equippedRodId": "rod_simple", "equippedBaitId": ""}]}})");
  Random random(3);
  ensureSeagullIn(state, random);
  EXPECT_EQ(state.seagull.gulls[0].equippedRodId, "rod_carbon");
  EXPECT_EQ(state.seagull.gulls[0].equippedBaitId, "bait_spirit");
  EXPECT_EQ(state.seagull.rodSelectionVersion, 2);

  GameState current = loaded(R"({"fishing": {"equippedRodId": "rod_carbon"}, "seagull": {"rodSelectionVersion": 2,
      "baitSelectionVersion": 2, "gulls": [{"equippedRodId": "rod_simple"}]}})");
  ensureSeagullIn(current, random);
  EXPECT_EQ(current.seagull.gulls[0].equippedRodId, "rod_simple");
  EXPECT_FALSE(current.seagull.gulls[0].equippedBaitId);
}

// Some flags depend on the migration count: at 49 auto reqwib is switched off although stored as
// on, while hasReborn is set whatever was stored. The count itself is capped, 140 becoming 100.
TEST(SeagullState, MigrationGatesAndShinyStamps) {
  const SeagullState early = ensuredSeagull(R"({"seagull": {"migrationCount": 49, "autoReqwibEnabled": true}})");
  EXPECT_FALSE(early.autoReqwibEnabled);
  EXPECT_TRUE(early.hasReborn);
  EXPECT_FALSE(ensuredSeagull(R"({"seagull": {"migrationCount": 9}})").hasReborn);
  const SeagullState late = ensuredSeagull(R"({"seagull": {"migrationCount": 140, "autoReqwibEnabled": true}})");
  EXPECT_EQ(late.migrationCount, 100);
  EXPECT_TRUE(late.autoReqwibEnabled);
  EXPECT_TRUE(late.hasReborn);

  // From 75 migrations the gulls' shiny stamps are checked: one is cleared to 0 when the state
  // records no shiny catch at all, and one later than kNow is pulled back to it. At 74 the stored
  // 99 is left alone.
  const char* neverShiny = R"({"seagull": {"migrationCount": 75, "gulls": [{"lastShinyFishCaughtAt": 99}]}})";
  EXPECT_EQ(ensuredSeagull(neverShiny).gulls[0].lastShinyFishCaughtAt, 0);
  const char* future = R"({"lastShinyFishCaughtAt": 5, "seagull": {"migrationCount": 75,
      "gulls": [{"lastShinyFishCaughtAt": 1800000000000}]}})";
  EXPECT_EQ(ensuredSeagull(future).gulls[0].lastShinyFishCaughtAt, kNow);
  const char* below = R"({"seagull": {"migrationCount": 74, "gulls": [{"lastShinyFishCaughtAt": 99}]}})";
  EXPECT_EQ(ensuredSeagull(below).gulls[0].lastShinyFishCaughtAt, 99);
}

// The two flags repair each other: having met the seagull marks it discovered, and a discovered
// seagull marks the meeting.
TEST(SeagullState, DiscoveryFollowsTheMeeting) {
  GameState met = loaded(R"({"hasMetSeagull": true, "seagull": {}})");
  Random random(3);
  ensureSeagullIn(met, random);
  EXPECT_TRUE(met.seagull.discovered);
  GameState unmet = loaded(R"({"seagull": {"discovered": true}})");
  ensureSeagullIn(unmet, random);
  EXPECT_EQ(unmet.hasMetSeagull, true);
}

TEST(RedPandaState, NormalisesNameModeActionAndTier) {
  struct NameCase {
    const char* stored;
    const char* expected;
  };
  // Runs of whitespace collapse to one space, the ends are trimmed and the name is cut to 12
  // characters. The fourth row would end in a space after the cut, so it is trimmed again to 11.
  // The last row has two-byte letters, which shows that characters are counted, not bytes.
  const NameCase names[] = {
      {"                    ", "Red Panda"},
      {"  Mochi  \t the   Brave ", "Mochi the Br"},
      {"Biscuit", "Biscuit"},
      {"abcdefghijk lmn", "abcdefghijk"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
  };
  for (const NameCase& c : names) EXPECT_EQ(normalizeRedPandaName(c.stored), c.expected) << c.stored;

  GameState asleep = loaded(R"({"nest": {"tier": 1}, "redPanda": {"action": "play", "mode": "assist", "y": "high"}})");
  ensureRedPandaState(asleep.redPanda, isStateKeyMissing(asleep, "redPanda"), nestTierOf(asleep.nest), 3);
  // A stored play does not resume after loading, while the mode survives. The text in y is no
  // number, so the room's default is used.
  EXPECT_EQ(asleep.redPanda.action, "sleep");
  EXPECT_EQ(asleep.redPanda.mode, "assist");
  EXPECT_EQ(asleep.redPanda.y, RED_PANDA_ROOM_Y);
  EXPECT_EQ(asleep.redPanda.tier, 4);

  GameState absent = loaded(R"({"nest": {"tier": 2.7}})");
  ensureRedPandaState(absent.redPanda, isStateKeyMissing(absent, "redPanda"), nestTierOf(absent.nest), 0);
  EXPECT_EQ(absent.redPanda.tier, 3);
  EXPECT_EQ(absent.redPanda.action, "sleep");
}

// The level is floored and raised to at least 1, so 0 costs 40 and 2.9 costs 80. Up to 100 the
// cost is 40 per level, then 4000 + 40 * (level - 100)^2: level 110 gives 4000 + 40 * 100 = 8000.
TEST(SparrowState, XpCurveIsLinearToLevelHundredThenQuadratic) {
  const std::pair<double, double> cases[] = {{0, 40}, {1, 40}, {2.9, 80}, {100, 4000}, {101, 4040}, {110, 8000}};
  for (const auto& [level, xp] : cases) EXPECT_EQ(sparrowXpForLevel(level), xp) << level;
}

}  // namespace
}  // namespace qwib
