/*
 * Checks the nest's trees, wild ones and those in boxes, through NestManager. Wild trees are
 * chopped by update, which takes a NestForestContext with the player's place and turns elapsed
 * time into whole pecks. Box trees are felled by background hits and brought back by
 * advanceCultivationTime. The rest walks the cultivation and riverside shops, where one purchase
 * opens the next, so the order of the calls matters. Constants such as 400, 600 for a tree and 380
 * for the player put the player within reach.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/base/amounts.h"
#include "game/nest/nest_manager.h"
#include "game/world/map_object.h"
#include "tests/nest/nest_test_host.h"

namespace qwib {
namespace {

constexpr double kWorldW = 1600;
constexpr double kWorldH = 2112;

// Leaves collisionObjects unset; the spawn test, which needs obstacles, fills it in afterwards.
NestForestContext forestContext(double px, double py, bool shown) {
  NestForestContext c;
  c.isNestExteriorActive = shown;
  c.playerX = px;
  c.playerY = py;
  c.worldWidth = kWorldW;
  c.worldHeight = kWorldH;
  return c;
}

// Age 500 makes the tree fully grown, so it can be chopped from the first update. An hp of 0 makes
// one that has already been felled.
NestForestTree matureTree(std::string id, double x, double y, double hp = 12) {
  NestForestTree t;
  t.id = std::move(id);
  t.x = x;
  t.y = y;
  t.age = 500;
  t.hp = hp;
  return t;
}

// A forest that will not grow by itself during the test.
NestState settledForest() {
  NestState n;
  n.forest.populationSeedVersion = 1;
  // A test about the first fall must not start from here, since this flag already counts it as
  // done.
  n.forest.firstTreeChopped = true;
  return n;
}

TEST(NestForest, SpawnsOnlyOnSafeGround) {
  auto objects = std::make_shared<MapObjectList>();
  // The overlap check below takes a tree as 84 px to each side and 166 px up from its y. A tree at
  // y 800 reaches up to 634, inside the rock's height, so its x may not lie between 1036 and 1364.
  objects->push_back(makeCollisionBox("rock", 1200, 700, 160, 120));
  // Places are random, so the rules are tried over twelve fixed seeds; a failure names the tree
  // and can be repeated.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    NestTestHost host;
    Random random(seed);
    NestState saved;
    for (int slot : {0, 1, 5, 9}) saved.cultivation.treeBoxes.push_back(makeNestTreeBox(slot, false, false, 12));
    saved.cultivation.specialUpgrades.grainSilo = true;
    NestManager nest(host, random, &saved);
    NestForestContext context = forestContext(800, 600, true);
    context.collisionObjects = objects;
    nest.update(0.1, context);
    const std::vector<NestForestTree>& trees = nest.getState().forest.trees;
    ASSERT_GT(trees.size(), 10u) << "seed " << seed;
    EXPECT_LE(trees.size(), 30u);
    for (const NestForestTree& t : trees) {
      SCOPED_TRACE(t.id + " at " + std::to_string(t.x) + "," + std::to_string(t.y));
      EXPECT_LE(t.y, 992);
      EXPECT_GE(t.y, 230);
      // With a world 1600 wide this keeps x 410 to 1190 clear down to y 430.
      EXPECT_FALSE(std::abs(t.x - kWorldW / 2) <= 390 && t.y <= 430);  // the nest's own area
      for (int slot : {0, 1, 5, 9}) {
        // Boxes hold their slot's fixed place, so the distance is taken from the slot and not from
        // a stored position.
        const NestPoint box = nestBoxSlotPosition(slot);
        EXPECT_GE(std::hypot(t.x - box.x, t.y - box.y), 74);
      }
      // The rock's box stands on its foot: x 1120..1280, y 580..700.
      EXPECT_TRUE(t.x + 84 <= 1120 || t.x - 84 >= 1280 || t.y <= 580 || t.y - 166 >= 700);
      // Compares addresses to skip the tree itself, whose distance of 0 would otherwise fail.
      for (const NestForestTree& other : trees)
        if (&other != &t) EXPECT_GE(std::hypot(t.x - other.x, t.y - other.y), 34);
    }
  }
}

TEST(NestForest, ChoppingAppliesWholeHitsOnly) {
  NestTestHost host;
  Random random(1);
  NestState saved = settledForest();
  saved.forest.trees.push_back(matureTree("nest_tree_1", 400, 600));
  NestManager nest(host, random, &saved);
  const NestForestContext context = forestContext(380, 600, false);
  // 2.5 hits a second: nothing for 0.3 s, one whole hit at 0.4 s.
  for (int i = 0; i < 3; ++i) nest.update(0.1, context);
  EXPECT_EQ(nest.getState().forest.trees[0].hp, 12);
  // The fourth step brings the sum to 0.4 x 2.5 = 1 hit. Fractions have to be carried between
  // updates, or steps this short would never chop.
  nest.update(0.1, context);
  EXPECT_EQ(nest.getState().forest.trees[0].hp, 11);
  EXPECT_EQ(nest.getNestTwigs(), nest.getTwigRewardPerHit());
  EXPECT_EQ(nest.getState().forest.totalTwigsFromTrees, nest.getTwigRewardPerHit());
  EXPECT_EQ(host.goalProgress, 1);
  EXPECT_EQ(nest.activeTreeId(), "nest_tree_1");
  // Keeps the hp the tree had when chopping began, while hp itself has gone down to 11.
  EXPECT_EQ(nest.getState().forest.trees[0].harvestBaseHp, 12);
}

TEST(NestForest, LumberyardPaysHalfTheWastedPeck) {
  for (bool lumberyard : {false, true}) {
    NestTestHost host;
    Random random(1);
    NestState saved = settledForest();
    saved.upgrades[kNestPeckPowerId] = 4;  // 5 damage a peck
    saved.riverside.upgrades.lumberyard = lumberyard ? 1 : 0;
    // The tree has 2 hp and the peck deals 5, so 3 are wasted. The lumberyard pays half of that,
    // 1.5, on top of the 2 earned, which makes 3.5.
    saved.forest.trees.push_back(matureTree("nest_tree_1", 400, 600, 2));
    NestManager nest(host, random, &saved);
    // Half a second holds 1.25 pecks, so exactly one lands.
    nest.update(0.5, forestContext(380, 600, false));
    EXPECT_EQ(nest.getNestTwigs(), lumberyard ? 3.5 : 2) << lumberyard;
    EXPECT_EQ(host.goalProgress, 2);  // the bonus is outside the community goal
    EXPECT_EQ(nest.getState().forest.trees[0].hp, 0);
    // The timer still has its full length: the update that fells a tree does not also run it down.
    EXPECT_EQ(nest.getState().forest.trees[0].collapseTimer, 0.8);
  }
}

TEST(NestForest, AFallingTreeKnocksTheNextOneAlongTheSlash) {
  NestTestHost host;
  Random random(1);
  NestState saved = settledForest();
  saved.forest.trees.push_back(matureTree("nest_tree_1", 400, 600, 1));
  saved.forest.trees.push_back(matureTree("nest_tree_2", 470, 605));  // ahead, 5 px off the line
  saved.forest.trees.push_back(matureTree("nest_tree_3", 400, 700));  // beside: untouched
  NestManager nest(host, random, &saved);
  // The slash points from the player to the first tree, so level and to the right. The second tree
  // lies 70 px further along it, while the third is 100 px off to the side.
  const NestForestContext context = forestContext(345, 600, false);  // 55 px left of the first tree
  nest.update(0.5, context);
  ASSERT_EQ(nest.getState().forest.trees[0].hp, 0);
  // The blow does not come with the felling: 0.3 s later the next tree is unhurt, and by 0.45 s it
  // has been hit.
  nest.update(0.3, context);
  EXPECT_EQ(nest.getState().forest.trees[1].hp, 12);
  nest.update(0.15, context);
  EXPECT_EQ(nest.getState().forest.trees[1].hp, 10);  // the fall's 2 damage
  EXPECT_EQ(nest.getState().forest.trees[2].hp, 12);
}

TEST(NestForest, FelledTreesPuffAndGo) {
  NestTestHost host;
  Random random(1);
  NestState saved = settledForest();
  NestForestTree t = matureTree("nest_tree_1", 400, 600, 0);
  // A felled tree can be loaded in the middle of its fall. After 0.1 s half the timer is left and
  // the tree stays; the next 0.15 s goes past the end and removes it.
  t.collapseTimer = 0.2;
  saved.forest.trees.push_back(t);
  NestManager nest(host, random, &saved);
  nest.update(0.1, forestContext(1000, 900, false));
  EXPECT_EQ(nest.getState().forest.trees.size(), 1u);
  nest.update(0.15, forestContext(1000, 900, false));
  EXPECT_TRUE(nest.getState().forest.trees.empty());
}

TEST(NestForest, ComposterMarksABoxAfterTwentyFallsAndPaysItsTreesAgain) {
  NestTestHost host;
  Random random(1);
  NestState saved = settledForest();
  saved.riverside.upgrades.compost = 1;
  saved.cultivation.treeBoxEvolution = saved.cultivation.treeBoxQuadEvolution = true;
  saved.cultivation.treeBoxes.push_back(makeNestTreeBox(0, true, true, 12));
  // Twenty trees of 1 hp, so each hit fells one and twenty hits give the twenty falls that are
  // needed.
  for (int i = 0; i < 20; ++i)
    saved.forest.trees.push_back(matureTree("nest_tree_" + std::to_string(10 + i), 100 + 40 * i, 300, 1));
  saved.cultivation.schemaVersion = 8;
  NestManager nest(host, random, &saved);
  EXPECT_EQ(nest.applyBackgroundCompanionDamageHits(20), 20);  // the young box trees are not ready
  const NestRiversideState& r = nest.getState().riverside;
  EXPECT_EQ(r.compostSlot, 0);
  // 15 is binary 1111, one bit for each of the four trees in the quadruple box.
  EXPECT_EQ(r.compostMask, 15);
  EXPECT_EQ(r.compostProgress, 0);
  // The box trees must grow first, as the hits pass over young ones.
  nest.advanceCultivationTime(60);
  // Read after the wild trees have paid, so the difference covers just the box. The 48 hits are
  // four trees times the 12 given to makeNestTreeBox; once they have landed, the mark is gone.
  const double before = nest.getNestTwigs();
  EXPECT_EQ(nest.applyBackgroundCompanionDamageHits(48), 48);
  EXPECT_EQ(nest.getNestTwigs() - before, 48 * nest.getTwigRewardPerHit());
  EXPECT_TRUE(nest.getState().riverside.compostSlot.is_null());
}

TEST(NestForest, FirstFelledTreeUnlocksAutoCollect) {
  NestTestHost host;
  Random random(1);
  // Built by hand instead of with settledForest, so that no tree counts as chopped yet and the
  // first toggle is refused.
  NestState saved;
  saved.forest.populationSeedVersion = 1;
  saved.forest.trees.push_back(matureTree("nest_tree_1", 400, 600, 1));
  NestManager nest(host, random, &saved);
  EXPECT_FALSE(nest.isForestAutoCollectUnlocked());
  EXPECT_FALSE(nest.toggleForestAutoCollect());
  nest.update(0.5, forestContext(380, 600, false));
  EXPECT_TRUE(nest.isForestAutoCollectUnlocked());
  EXPECT_TRUE(nest.toggleForestAutoCollect());
}

TEST(NestCultivation, BoxButtonStages) {
  NestTestHost host;
  Random random(1);
  NestState saved = nestWithTwigs(8749);
  NestManager nest(host, random, &saved);
  // purchaseTreeBox serves the whole button. It adds boxes until there are sixteen, then buys the
  // evolution, then doubles boxes one at a time.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(nest.purchaseTreeBox()) << i;
  EXPECT_EQ(nest.getNestTwigs(), 0);  // the sixteen boxes cost 8749
  NestCultivationShopSnapshot shop = nest.getCultivationShopSnapshot();
  EXPECT_EQ(shop.treeBoxStage, "evolution");
  EXPECT_EQ(shop.treeBoxCost, 1000000000);
  EXPECT_EQ(shop.treeBoxCostCurrency, "goldenFeathers");
  EXPECT_FALSE(nest.purchaseTreeBox());
  // The evolution is paid from the host's golden feathers, not from twigs, which are at 0 here.
  host.feathers = 1e9;
  ASSERT_TRUE(nest.purchaseTreeBox());
  EXPECT_EQ(host.feathers, 0);
  // The effects pile up until they are consumed: 16 slots from the purchases, then all 16 again
  // from the evolution.
  EXPECT_EQ(nest.consumeConstructionSpawnEffectSlots().size(), 32u);  // 16 boxes, then every slot
  shop = nest.getCultivationShopSnapshot();
  EXPECT_EQ(shop.treeBoxStage, "specialize");
  EXPECT_EQ(shop.treeBoxCost, 3082);
  nest.addNestTwigs(3082);
  ASSERT_TRUE(nest.purchaseTreeBox());
  EXPECT_EQ(nest.getState().cultivation.treeBoxes[0].treeCount(), 2);
  // Fifteen boxes with one tree each and one box with two.
  EXPECT_EQ(nest.getRenderableForestTrees().size(), 17u);
}

TEST(NestCultivation, AFelledBoxTreeComesBackAfterRespawnAndGrowth) {
  NestTestHost host;
  Random random(1);
  NestState saved;
  saved.cultivation.specialUpgrades.fertilizer = true;
  NestTreeBox box = makeNestTreeBox(0, false, false, 12);
  // Grown enough to be hit at once; a box tree that is too young would take no damage.
  box.first.age = 40;
  saved.cultivation.treeBoxes.push_back(box);
  NestManager nest(host, random, &saved);
  ASSERT_EQ(nest.applyBackgroundCompanionDamageHits(12), 12);
  ASSERT_FALSE(nest.getRenderableForestTrees()[0].mature);
  // The two waits stop just before and just after 43 s, so respawn and growth together must end
  // between 42.9 s and 43.1 s.
  nest.advanceCultivationTime(42.9);
  EXPECT_FALSE(nest.getRenderableForestTrees()[0].mature);
  nest.advanceCultivationTime(0.2);
  EXPECT_TRUE(nest.getRenderableForestTrees()[0].mature);
  EXPECT_EQ(nest.getRenderableForestTrees()[0].hp, 12);
}

TEST(NestCultivation, FieldPurchasesAndMultipliers) {
  NestTestHost host;
  Random random(1);
  // The first two amounts pay for the silo and the cornfield together, and the 150000 left over is
  // what the silo's multiplier is worked out from.
  NestState saved = nestWithTwigs(50000 + 35000 + 150000);
  NestManager nest(host, random, &saved);
  EXPECT_FALSE(nest.purchaseSunflowerField());  // needs the cornfield and tier 1
  EXPECT_FALSE(nest.purchaseWateringWell());    // evolution 5
  ASSERT_TRUE(nest.purchaseGrainSilo());
  EXPECT_TRUE(nest.consumeGrainSiloConstructionEffect());
  ASSERT_TRUE(nest.purchaseCornfield());
  EXPECT_FALSE(nest.purchaseCornfield());
  EXPECT_EQ(nest.getPopcornRespawnMultiplier(), 2);
  // 150000 / 50000 + 1 is 4, whose logarithm is about 0.602, so the multiplier is about 3.23. The
  // refused second cornfield must not have cost anything, or this would come out lower.
  EXPECT_NEAR(nest.getGrainSiloMultiplier(), 1 + 3.7 * std::log10(150000.0 / 50000 + 1), 1e-12);
  // The silo is not in this list, as its effect has a consume call of its own.
  EXPECT_EQ(nest.consumeFieldConstructionEffects(), std::vector<std::string>{"cornfield"});
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(NestRiverside, RequirementsPurchaseAndStaleLevels) {
  NestTestHost host;
  host.evolution = 5;
  Random random(1);
  NestState saved = nestWithTwigs(2e9);
  saved.tier = 3;
  {
    NestManager early(host, random, &saved);  // evolution 5 caps the tier at 2
    const NestRiversideShopSnapshot shop = early.getRiversideShopSnapshot();
    EXPECT_FALSE(shop.visible);
    EXPECT_EQ(shop.items[1].missingRequirement, "tier");
    EXPECT_FALSE(early.purchaseRiversideUpgrade("lumberyard"));
  }
  // The same record is loaded again and its tier 3 now holds, so the lower tier seen by the first
  // manager was not written back to it.
  host.evolution = 6;
  NestManager nest(host, random, &saved);
  const NestRiversideShopSnapshot shop = nest.getRiversideShopSnapshot();
  ASSERT_TRUE(shop.visible);
  ASSERT_EQ(shop.items.size(), 5u);
  EXPECT_EQ(shop.items[0].missingRequirement, "fields");    // pollinator
  EXPECT_EQ(shop.items[2].missingRequirement, "boxes");     // compost
  EXPECT_EQ(shop.items[3].missingRequirement, "boxes");     // grove
  EXPECT_EQ(shop.items[4].missingRequirement, "breeding");  // nursery
  EXPECT_TRUE(shop.items[1].affordable);                    // lumberyard
  const double twigs = nest.getNestTwigs();
  // The second argument is the level the caller last saw. It says 1 while the real level is 0, so
  // nothing is bought; the call with 0 goes through.
  EXPECT_FALSE(nest.purchaseRiversideUpgrade("lumberyard", 1));  // stale level
  EXPECT_FALSE(nest.purchaseRiversideUpgrade("sawmill"));
  EXPECT_EQ(nest.getNestTwigs(), twigs);
  ASSERT_TRUE(nest.purchaseRiversideUpgrade("lumberyard", 0));
  EXPECT_EQ(nest.getNestTwigs(), twigs - 500000);
  EXPECT_FALSE(nest.purchaseRiversideUpgrade("lumberyard"));  // one level
  EXPECT_EQ(nest.consumeFieldConstructionEffects(), std::vector<std::string>{"lumberyard"});
}

TEST(NestCultivation, ExpansionBoxesAreQuadrupleAndOpenTheGrove) {
  NestTestHost host;
  host.evolution = 6;
  Random random(1);
  NestState saved = nestWithTwigs(1e12);
  saved.tier = 3;
  // Both evolutions are already owned, so the button goes straight to making boxes quadruple, one
  // for each purchase.
  saved.cultivation.treeBoxEvolution = saved.cultivation.treeBoxQuadEvolution = true;
  saved.cultivation.schemaVersion = 8;
  for (int slot = 0; slot < 16; ++slot) saved.cultivation.treeBoxes.push_back(makeNestTreeBox(slot, true, false, 12));
  NestManager nest(host, random, &saved);
  EXPECT_FALSE(nest.purchaseTreeBoxExpansion());  // the sixteen are not quadruple yet
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(nest.purchaseTreeBox()) << i;
  EXPECT_EQ(nest.getCultivationShopSnapshot().treeBoxStage, "maxed");
  EXPECT_FALSE(nest.purchaseTreeBox());
  // Eight expansions fill slots 16 to 23, and a ninth is refused.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(nest.purchaseTreeBoxExpansion()) << i;
  EXPECT_FALSE(nest.purchaseTreeBoxExpansion());
  EXPECT_EQ(nest.getState().cultivation.treeBoxes.back().slotIndex, 23);
  EXPECT_TRUE(nest.getState().cultivation.treeBoxes.back().quadruple());
  // The grove adds a box of its own in slot 24, which makes 16 + 8 + 1 = 25.
  ASSERT_TRUE(nest.purchaseRiversideUpgrade("grove"));
  EXPECT_EQ(nest.getState().cultivation.treeBoxCount, 25);
  EXPECT_EQ(nest.getState().cultivation.treeBoxes.back().slotIndex, 24);
}

}  // namespace
}  // namespace qwib
