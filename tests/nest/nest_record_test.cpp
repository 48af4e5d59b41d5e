/*
 * Feeds good, old and broken saves through the two loading steps, parsing and then normalising,
 * and checks the record that comes out. Some tests load a whole nest; others run the cultivation,
 * riverside or grove step alone, where the boxes must be settled before the compost mark that
 * depends on them. A shared checker holds the limits for a range of hostile saves at several
 * evolutions. Writing back counts as much as reading: keys the nest does not know must survive,
 * and loading a written record again must give the same record.
 */
#include "game/nest/nest_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/base/amounts.h"
#include "game/base/json.h"
#include "game/nest/nest_rules.h"

namespace qwib {
namespace {

// The evolution count has to reach the context before normalising, because it sets the highest
// tier the nest may keep. The context's savedRecord flag stays at its default here; UnlockRule
// clears it by hand to act as a game without a saved nest.
NestState loadNest(const Json& saved, double evolution = 0) {
  NestState nest = nestStateFromJson(saved);
  NestLoadContext context;
  context.evolutionCount = evolution;
  normalizeNestState(nest, context);
  return nest;
}

// Every invariant a loaded nest keeps, whatever the save held.
void expectValidNest(const NestState& n, double evolution) {
  EXPECT_GE(n.tier, 0);
  EXPECT_LE(n.tier, maxNestTierForEvolution(evolution));
  EXPECT_EQ(n.tier, std::floor(n.tier));
  // The limit on progress belongs to the tier after clamping, so a tier lowered on load must have
  // its progress fitted to the lower goal too.
  const double goal = nestTierGoal(n.tier);
  EXPECT_GE(n.forest.tierTwigsProgress, 0);
  EXPECT_LE(n.forest.tierTwigsProgress, goal);
  EXPECT_TRUE(std::isfinite(n.forest.totalTwigsFromTrees));
  EXPECT_LE(n.forest.trees.size(), 30u);
  for (const NestForestTree& t : n.forest.trees) {
    EXPECT_GT(t.x, 0);
    EXPECT_GT(t.y, 0);
    EXPECT_GE(t.maxHp, 1);
    EXPECT_GE(t.hp, 0);
    EXPECT_LE(t.hp, t.maxHp);
    EXPECT_FALSE(t.id.empty());
    // Strictly greater, so the next tree planted cannot take the id of one that is already
    // standing.
    EXPECT_GT(n.forest.nextTreeId, nestTreeIdNumber(t.id));
  }
  EXPECT_GE(compareAmounts(n.resources["twigs"], 0), 0);
  EXPECT_GE(compareAmounts(n.resources["wood"], 0), 0);
  for (const char* id : {kNestTwigValueId, kNestPeckRateId, kNestPeckPowerId}) {
    // A level that is not a number stops the check here, since reading it as a double on the next
    // line would throw.
    ASSERT_TRUE(n.upgrades[id].is_number()) << id;
    EXPECT_GE(n.upgrades[id].get<double>(), 0);
  }
  EXPECT_LE(n.upgrades[kNestTwigValueId].get<double>(), 999);
  EXPECT_LE(n.upgrades[kNestPeckRateId].get<double>(), 20);
  EXPECT_LE(n.upgrades[kNestPeckPowerId].get<double>(), 15);
  // One flag per slot finds boxes that share a slot. The two range assertions come before the flag
  // is read, because a negative or too large slot would index outside the vector.
  std::vector<bool> seen(kNestBoxSlots, false);
  for (const NestTreeBox& box : n.cultivation.treeBoxes) {
    ASSERT_GE(box.slotIndex, 0);
    ASSERT_LT(box.slotIndex, kNestBoxSlots);
    EXPECT_FALSE(seen[static_cast<int>(box.slotIndex)]) << "slot " << box.slotIndex << " twice";
    seen[static_cast<int>(box.slotIndex)] = true;
  }
  // The count is stored beside the list rather than worked out from it, so the two can drift apart
  // unless normalising brings them together.
  EXPECT_EQ(n.cultivation.treeBoxCount, static_cast<double>(n.cultivation.treeBoxes.size()));
  EXPECT_LE(n.riverside.upgrades.grove, 4);
  EXPECT_LE(n.riverside.compostProgress, 20);
  EXPECT_LE(n.riverside.compostMask, 15);
}

TEST(NestRecord, DefaultRecordMatchesTheStoredDefaultKeyForKey) {
  const Json out = toJson(NestState{});
  std::string keys;
  // Joining the keys in iteration order makes the comparison cover their order as well as their
  // names, so moving a key fails just as dropping one does.
  for (auto it = out.begin(); it != out.end(); ++it) keys += it.key() + ",";
  EXPECT_EQ(keys,
            "unlocked,tier,resources,upgrades,autoPopcornEnabled,autoGoldenPopcornEnabled,autoSunflowerUpgradesEnabled,"
            "autoSeedsEnabled,autoPrestigeEnabled,nestEssence,totalEssenceEarned,migrationCount,perks,woodUpgrades,"
            "forest,cultivation,riverside,fishBreeding,carpentry,");
  EXPECT_EQ(out["forest"]["tierGoalVersion"], 1);
  EXPECT_TRUE(out["forest"]["activeTreeId"].is_null());
  EXPECT_EQ(out["cultivation"]["schemaVersion"], 8);
  EXPECT_TRUE(out["riverside"]["compostSlot"].is_null());
  EXPECT_EQ(out["carpentry"]["version"], 4);
  EXPECT_EQ(out["fishBreeding"]["schemaVersion"], 6);
}

TEST(NestRecord, UnknownKeysAndTheOtherPiecesRecordsRideThrough) {
  Json saved = toJson(NestState{});
  saved["futureKey"] = {{"a", 1}};
  saved["forest"]["trees"] = Json::array({{{"id", "nest_tree_4"}, {"x", 300}, {"y", 500}, {"hp", 7}, {"glow", true}}});
  saved["carpentry"]["production"]["stock"]["plank"] = 42;
  saved["fishBreeding"]["hybrids"] = Json::array({{{"id", "h1"}}});
  saved["workshop"] = 1;  // obsolete
  const Json out = toJson(loadNest(saved));
  EXPECT_EQ(out["futureKey"]["a"], 1);
  EXPECT_EQ(out["forest"]["trees"][0]["glow"], true);
  EXPECT_EQ(out["carpentry"]["production"]["stock"]["plank"], 42);
  EXPECT_EQ(out["fishBreeding"]["hybrids"][0]["id"], "h1");
  EXPECT_FALSE(out.contains("workshop"));
  // The save left nextTreeId at its default, and the tree numbered 4 pushes it to 4 + 1 = 5.
  EXPECT_EQ(out["forest"]["nextTreeId"], 5);
}

TEST(NestRecord, HostileSavesLoadValid) {
  // Finite but close to the largest double, so arithmetic on it before clamping can overflow to
  // infinity.
  const Json huge = 1e308;
  std::vector<Json> saves = {
      Json("a nest"),
      Json(42),
      Json::array({1, 2}),
      Json{{"tier", 9}, {"resources", {{"twigs", -5}, {"wood", "not a number"}}}},
      Json{{"tier", huge},
           {"upgrades", {{"n_twig_value", huge}, {"n_peck_rate", -3}, {"n_peck_power", "x"}}},
           {"forest", {{"tierTwigsProgress", huge}, {"totalTwigsFromTrees", -1}, {"nextTreeId", -7}}}},
      Json{{"forest", {{"trees", "many"}, {"upgrades", 5}}}, {"cultivation", "boxes"}, {"riverside", Json::array()}},
      Json{{"riverside",
            {{"upgrades", {{"grove", 99}, {"compost", huge}}},
             {"compostProgress", 1e9},
             {"compostSlot", 400},
             {"compostMask", 1e9},
             {"nextCompostSlot", -4}}}},
  };
  // 10^5 trees, some broken.
  Json trees = Json::array();
  // The faults repeat at different intervals and so meet in many combinations. Tree 0 has all
  // three: x is -1, hp is 1e308 and maxHp is -2. Tree 15 has a good x of 115 but still pairs the
  // huge hp with the negative maxHp.
  for (int i = 0; i < 100000; ++i)
    trees.push_back({{"id", "nest_tree_" + std::to_string(i)},
                     {"x", i % 7 == 0 ? -1 : 100 + i % 900},
                     {"y", 300 + i % 600},
                     {"hp", i % 3 == 0 ? huge : Json(5)},
                     {"maxHp", i % 5 == 0 ? Json(-2) : Json(12)},
                     {"age", i}});
  saves.push_back(Json{{"forest", {{"trees", trees}}}});
  // Repeated and wild box slots.
  Json boxes = Json::array();
  // Slots run from -5 to 34, and the last twenty boxes repeat slots -5 to 14, so negative and
  // duplicate slots arrive in the same save.
  for (int i = 0; i < 60; ++i) boxes.push_back({{"slotIndex", i % 40 - 5}, {"hp", huge}, {"specialized", i % 2 == 0}});
  saves.push_back(Json{{"cultivation", {{"treeBoxes", boxes}, {"schemaVersion", 1}}}});
  // The three evolutions allow different top tiers, so the same save is lowered by different
  // amounts.
  for (double evolution : {0.0, 4.0, 7.0})
    for (const Json& save : saves) {
      // The dump is cut to 120 characters because the save with 100000 trees would otherwise flood
      // a failure message.
      SCOPED_TRACE(save.dump().substr(0, 120) + " at evolution " + std::to_string(evolution));
      const NestState n = loadNest(save, evolution);
      expectValidNest(n, evolution);
      // A second load of the written record changes nothing.
      EXPECT_EQ(toJson(loadNest(toJson(n), evolution)), toJson(n));
    }
}

TEST(NestRecord, HundredThousandTreesKeepTheOldestThirty) {
  Json trees = Json::array();
  // Age grows with the id, so the oldest trees are the last ones in the list. Keeping simply the
  // first thirty entries would fail this test.
  for (int i = 0; i < 100000; ++i)
    trees.push_back({{"id", "nest_tree_" + std::to_string(i)}, {"x", 200}, {"y", 400}, {"age", i}});
  const NestState n = loadNest(Json{{"forest", {{"trees", trees}}}});
  ASSERT_EQ(n.forest.trees.size(), 30u);
  // The kept trees are ordered oldest first, which puts the tree of age 99999 at the front.
  EXPECT_EQ(n.forest.trees.front().id, "nest_tree_99999");
  EXPECT_EQ(n.forest.nextTreeId, 100000);
}

TEST(NestRecord, TierIsClampedToTheEvolutionCapAndTheBarFills) {
  struct Case {
    double tier, evolution, progress;
    double wantTier, wantProgress;
  };
  // Lowering the tier replaces the stored progress instead of capping it: a progress of 5 at tier
  // 3 becomes 1000000 once the nest drops to tier 1. Without lowering, progress is only cut at the
  // goal, so 5000000 at tier 1 also ends at 1000000, while 123 at tier 2 stays.
  const Case cases[] = {
      {3, 0, 5, 1, 1000000},        // lowered: the lowered tier's bar is full
      {2, 4, 123, 2, 123},          // within the cap
      {9, 7, 0, 3, 20000000000},    // tier 9 at evolution 7
      {1, 1, 5000000, 1, 1000000},  // past the goal: capped
  };
  for (const Case& c : cases) {
    const NestState n = loadNest(Json{{"tier", c.tier}, {"forest", {{"tierTwigsProgress", c.progress}}}}, c.evolution);
    EXPECT_EQ(n.tier, c.wantTier) << c.tier << " at " << c.evolution;
    EXPECT_EQ(n.forest.tierTwigsProgress, c.wantProgress) << c.tier << " at " << c.evolution;
  }
}

TEST(NestRecord, TierGoalVersionAndLegacyTwigFixtures) {
  // A version-0 grand nest past 10^10 counts as complete; version 1 keeps the value.
  const NestState old =
      loadNest(Json{{"tier", 3}, {"forest", {{"tierGoalVersion", 0}, {"tierTwigsProgress", 15000000000.0}}}}, 6);
  // Tier 3 now has a goal of 20000000000, so 15000000000 kept as it is would show a finished nest
  // as three quarters done. Storing version 1 afterwards keeps the conversion from running again
  // on the next load.
  EXPECT_EQ(old.forest.tierTwigsProgress, 20000000000.0);
  EXPECT_EQ(old.forest.tierGoalVersion, 1);
  const NestState current =
      loadNest(Json{{"tier", 3}, {"forest", {{"tierGoalVersion", 1}, {"tierTwigsProgress", 15000000000.0}}}}, 6);
  EXPECT_EQ(current.forest.tierTwigsProgress, 15000000000.0);
  // Without a stored progress it comes from the twigs since the evolution, less the lower goals.
  const NestState derived = loadNest(Json{{"tier", 2}, {"forest", {{"totalTwigsFromTrees", 1600000}}}}, 3);
  // The lower goals take 1100000 together, of which tier 1 accounts for 1000000, and 1600000 -
  // 1100000 leaves 500000.
  EXPECT_EQ(derived.forest.tierTwigsProgress, 500000);
  // The save holds neither this flag nor the next one; both are filled in on load.
  EXPECT_TRUE(derived.forest.firstTreeChopped);
  EXPECT_TRUE(derived.forest.autoCollectUnlocked);
}

TEST(NestRecord, UnlockRule) {
  NestLoadContext fresh;
  fresh.savedRecord = false;
  NestState none;
  normalizeNestState(none, fresh);
  EXPECT_FALSE(none.unlocked);
  // Without a saved record the twig shop levels are not filled in, which matters because their
  // presence is what unlocks a saved nest.
  EXPECT_TRUE(none.upgrades.empty());
  // Any saved nest carries the twig shop levels, so it loads unlocked.
  EXPECT_TRUE(loadNest(Json::object()).unlocked);
  NestState visited;
  // savedRecord is still false in this reused context, so the visit alone has to unlock the nest.
  fresh.visitedNest = true;
  normalizeNestState(visited, fresh);
  EXPECT_TRUE(visited.unlocked);
  NestState third;
  NestLoadContext evolved;
  evolved.savedRecord = false;
  // Here there is neither a saved record nor a visit, so the third evolution is enough by itself.
  evolved.evolutionCount = 3;
  normalizeNestState(third, evolved);
  EXPECT_TRUE(third.unlocked);
}

TEST(NestCultivationNormalise, SlotsSchemasAndFills) {
  // The first box for slot 3 wins over the bare duplicate. Slot 40 lies outside the range and 1.5
  // is not a whole slot, so both boxes are dropped.
  Json boxes = Json::array({{{"slotIndex", 3}, {"specialized", true}, {"extraTrees", Json::array({{}, {}})}},
                            {{"slotIndex", 3}},
                            {{"slotIndex", 40}},
                            {{"slotIndex", 1.5}}});
  NestCultivationState c =
      nestStateFromJson(Json{{"cultivation", {{"schemaVersion", 1}, {"treeBoxes", boxes}}}}).cultivation;
  normalizeNestCultivation(c);
  ASSERT_EQ(c.treeBoxes.size(), 4u);  // slot 3 once, 0..2 filled
  EXPECT_TRUE(c.treeBoxEvolution);    // an old schema with a specialized box
  // The upgrade is missing from the save and is switched on along with the evolution.
  EXPECT_TRUE(c.specialUpgrades.specializedFertilizer);
  EXPECT_FALSE(c.treeBoxes[3].quadruple());  // extra trees only from schema 5
  EXPECT_TRUE(c.treeBoxes[3].secondaryTree.has_value());
  EXPECT_EQ(c.schemaVersion, 8);

  // A box in an expansion slot implies the quadruple evolution; the slots below fill.
  NestCultivationState q =
      nestStateFromJson(
          Json{{"cultivation", {{"schemaVersion", 8}, {"treeBoxes", Json::array({{{"slotIndex", 17}}})}}}})
          .cultivation;
  normalizeNestCultivation(q);
  // Slot 17 is the highest one named, so slots 0 to 16 are filled below it, giving 18 boxes.
  ASSERT_EQ(q.treeBoxes.size(), 18u);
  EXPECT_TRUE(q.treeBoxQuadEvolution);
  EXPECT_FALSE(q.treeBoxes[4].quadruple());  // a filled main box is plain...
  EXPECT_TRUE(q.treeBoxes[4].specialized);   // ...but the evolution makes it specialized
  EXPECT_TRUE(q.treeBoxes[16].quadruple());
  EXPECT_TRUE(q.treeBoxes[17].quadruple());

  // Felled trees: respawn clamped, collapse only while felled, counted as harvested; numbers as flags.
  NestCultivationState t =
      nestStateFromJson(
          Json{{"cultivation",
                {{"specialUpgrades", {{"fertilizer", 1}, {"cornfield", 0}}},
                 {"treeBoxes",
                  Json::array({{{"slotIndex", 0}, {"hp", 0}, {"respawnRemaining", 99}, {"collapseTimer", 5}}})}}}})
          .cultivation;
  normalizeNestCultivation(t);
  EXPECT_TRUE(t.specialUpgrades.fertilizer);
  EXPECT_FALSE(t.specialUpgrades.cornfield);
  // The timers are cut to their limits, 99 to 3 and 5 to 0.8, so a bad save cannot keep a tree
  // down for longer than usual.
  EXPECT_EQ(t.treeBoxes[0].first.respawnRemaining, 3);
  EXPECT_EQ(t.treeBoxes[0].first.collapseTimer, 0.8);
  // The save has no harvested flag. Marking the felled tree on load keeps its wood from being paid
  // out a second time.
  EXPECT_TRUE(t.treeBoxes[0].first.carpentryHarvested);
}

TEST(NestRiversideNormalise, LevelsAndCompostMark) {
  NestState n = nestStateFromJson(Json{
      {"cultivation", {{"schemaVersion", 8}, {"treeBoxes", Json::array({{{"slotIndex", 16}}, {{"slotIndex", 2}}})}}},
      {"riverside",
       {{"upgrades", {{"grove", 7}, {"lumberyard", 3}}},
        {"compostSlot", 16},
        {"compostMask", 99},
        {"compostProgress", 25}}}});
  // The boxes come first because the compost mark is kept only on a quadruple box, and it is this
  // step that turns the bare box in slot 16 into one.
  normalizeNestCultivation(n.cultivation);
  normalizeNestRiverside(n.riverside, n.cultivation);
  EXPECT_EQ(n.riverside.upgrades.grove, 4);
  EXPECT_EQ(n.riverside.upgrades.lumberyard, 1);
  EXPECT_EQ(n.riverside.compostSlot, 16);
  // The mask is clamped as a number, not cut down to its low bits: 99 & 15 would give 3.
  EXPECT_EQ(n.riverside.compostMask, 15);
  EXPECT_EQ(n.riverside.compostProgress, 20);
  // A marked box that is not quadruple is unmarked.
  n.riverside.compostSlot = 2;
  normalizeNestRiverside(n.riverside, n.cultivation);
  EXPECT_TRUE(n.riverside.compostSlot.is_null());
  // The mask belongs to the marked box, so it is cleared together with the mark.
  EXPECT_EQ(n.riverside.compostMask, 0);
}

TEST(NestCultivationNormalise, GroveBoxesFollowTheGroveLevel) {
  NestCultivationState c;
  // The grove opens only when the 24 boxes below it are all quadruple, so the test builds them
  // that way.
  for (int slot = 0; slot < 24; ++slot) c.treeBoxes.push_back(makeNestTreeBox(slot, true, true, 12));
  // The result lists the slots that were added, one per grove level from slot 24 up. A repeat call
  // at the same level therefore returns an empty list.
  EXPECT_EQ(syncNestGroveBoxes(c, 2), (std::vector<int>{24, 25}));
  EXPECT_EQ(c.treeBoxCount, 26);
  EXPECT_TRUE(syncNestGroveBoxes(c, 2).empty());
  c.treeBoxes[0].extraTrees.clear();  // no longer all quadruple: the grove closes
  syncNestGroveBoxes(c, 2);
  EXPECT_EQ(c.treeBoxCount, 24);
}

}  // namespace
}  // namespace qwib
