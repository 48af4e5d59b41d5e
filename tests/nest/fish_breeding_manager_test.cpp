/*
 * Drives the fish breeding manager through an in-memory host and checks an egg's way from two
 * parents to a hybrid. Starting a cross takes the fish and the moneta, makes the random draws and
 * stores an egg in the record's incubation. Catches bring its hatch time nearer, and once the
 * clock reaches that time the egg is claimed as a new hybrid or fused into one of the same
 * lineage. The host's public fields are the shared state: tests set stock, clock and draws there,
 * call the manager, then read the same record back.
 */
#include "game/nest/fish_breeding_manager.h"

#include <gtest/gtest.h>

#include <deque>

namespace qwib {
namespace {

// Species of the catalogue the cases lean on.
constexpr const char* kSilver = "fish_silver";          // common coastal, reel speed 1.05
constexpr const char* kBlueGrey = "fish_blue_grey";     // common coastal, xp 1.05
constexpr const char* kPerch = "perch_dark_green";      // common reef, seeds 1.15
constexpr const char* kGolden = "golden_creature";      // legendary creature, popcorn 3.5
constexpr const char* kMoray = "bridge_sickle_moray";   // legendary creature, popcorn 1.75
constexpr const char* kAngler = "angler_green";         // epic abyssal, feathers 1.85
constexpr const char* kGulper = "gulper_eel";           // epic abyssal, xp 1.4

// Host with plain fields in place of the game. The manager works on this object, so a field
// changed between two calls counts from the next call on. The defaults just meet the evolution and
// resonance gates of the upgrade, but with 0 twigs it cannot be bought until a test hands some
// out.
class BreedingRig final : public FishBreedingHost {
 public:
  FishBreedingState record;
  std::vector<FishBreedingInventoryEntry> inventory;
  double moneta = 1e9, twigs = 0, evolution = 5, resonance = 600, now = 1000000;
  bool nursery = false;
  std::deque<double> draws;
  int twigClicks = 0, changes = 0;
  std::vector<std::string> effects;

  FishBreedingState& fishBreedingState() override { return record; }
  std::vector<FishBreedingInventoryEntry> fishInventoryEntries() override { return inventory; }
  // The count is checked before anything is subtracted, so a refused call leaves the stock as it
  // was. An emptied entry is erased, which makes the iterator invalid; the function therefore
  // returns straight after and does not go on looping.
  bool takeFish(std::string_view id, double count) override {
    for (auto it = inventory.begin(); it != inventory.end(); ++it) {
      if (it->fishId != id) continue;
      if (it->count < count) return false;
      it->count -= count;
      if (it->count <= 0) inventory.erase(it);
      return true;
    }
    return false;
  }
  double monetaBalance() override { return moneta; }
  bool spendMoneta(double amount) override {
    if (moneta < amount) return false;
    moneta -= amount;
    return true;
  }
  double nestTwigs() override { return twigs; }
  bool spendNestTwigs(double amount) override {
    if (twigs < amount) return false;
    twigs -= amount;
    return true;
  }
  double evolutionCount() override { return evolution; }
  double aquariumResonance() override { return resonance; }
  bool hasHatcheryNursery() override { return nursery; }
  double nowMs() override { return now; }
  // Hands out the scripted draws from the front, so their order must match the order in which the
  // manager asks. With none left it gives 0.5, which keeps calls without a script repeatable.
  double random() override {
    if (draws.empty()) return 0.5;
    const double d = draws.front();
    draws.pop_front();
    return d;
  }
  void playTwigClick() override { ++twigClicks; }
  void queueConstructionEffect(std::string_view id) override { effects.emplace_back(id); }
  void notifyChanged() override { ++changes; }

  void give(const std::string& id, double count) { inventory.push_back({id, count}); }
  // Adds up all entries of the id, because the inventory may list the same fish more than once.
  double countOf(const std::string& id) const {
    double n = 0;
    for (const auto& e : inventory)
      if (e.fishId == id) n += e.count;
    return n;
  }
};

struct BreedingFixture : ::testing::Test {
  // The rig has to be declared before the manager, which is built from it: members are constructed
  // in the order of declaration. GoogleTest makes a new fixture for each test, so no egg, hybrid
  // or moneta carries over.
  BreedingRig rig;
  FishBreedingManager manager{rig};
  void SetUp() override { rig.record.unlocked = true; }
  // An egg of A × B with the rarity, shiny and dominant draws given (each in [0, 1)).
  void breed(const std::string& a, const std::string& b, double rarityDraw, double shinyDraw = 0.99,
             double dominantDraw = 0.1) {
    // Replaces whatever draws were left. The parents must already be in the inventory and no egg
    // may be waiting. By default the cross is not shiny (0.99 counts as 99) and A is dominant. A
    // failed ASSERT here ends only this helper, not the test that called it.
    rig.draws = {rarityDraw, shinyDraw, dominantDraw};
    ASSERT_TRUE(manager.startFishBreeding(a, b));
  }
  // Moves the clock instead of the egg, to the first moment at which it counts as ready. An egg
  // must be present, since the optional is read without a check.
  void hatch() { rig.now = rig.record.incubation->hatchAt; }
};

struct BreedingReasonCase {
  const char* name;
  std::string a, b;
  std::vector<FishBreedingInventoryEntry> inventory;
  bool busy;
  double moneta;
  const char* reason;
};

TEST_F(BreedingFixture, PreviewReasonsInOrder) {
  const std::string unknown = "not_a_fish";
  // Checks run in the order parent, ownership, busy, moneta, and the first failure is the one
  // reported. The "before" cases fail several at once to pin this down: an unknown fish with an
  // egg waiting and 0 moneta still answers "invalid-parent". The price itself is enough, so 50000
  // passes where 49999 does not.
  const std::vector<BreedingReasonCase> cases = {
      {"unknown fish", unknown, kSilver, {{unknown, 3}, {kSilver, 3}}, false, 1e9, "invalid-parent"},
      {"unknown shiny", std::string(kSilver) + "__shinyx", kSilver, {{kSilver, 3}}, false, 1e9, "invalid-parent"},
      {"unknown before busy", unknown, kSilver, {}, true, 0, "invalid-parent"},
      {"no copies", kSilver, kPerch, {{kSilver, 1}}, false, 1e9, "not-owned"},
      {"shiny not owned", std::string(kSilver) + "__shiny", kPerch, {{kSilver, 4}, {kPerch, 1}}, false, 1e9,
       "not-owned"},
      {"self with one copy", kSilver, kSilver, {{kSilver, 1}}, false, 1e9, "not-owned"},
      {"not owned before busy", kSilver, kPerch, {}, true, 0, "not-owned"},
      {"busy before moneta", kSilver, kPerch, {{kSilver, 1}, {kPerch, 1}}, true, 0, "busy"},
      {"short of moneta", kSilver, kPerch, {{kSilver, 1}, {kPerch, 1}}, false, 49999, "insufficient-moneta"},
      {"exact moneta", kSilver, kPerch, {{kSilver, 1}, {kPerch, 1}}, false, 50000, ""},
      {"self with two copies split over entries", kSilver, kSilver, {{kSilver, 1}, {kSilver, 1}}, false, 1e9, ""},
  };
  for (const BreedingReasonCase& c : cases) {
    SCOPED_TRACE(c.name);
    rig.inventory = c.inventory;
    rig.moneta = c.moneta;
    // Set or cleared for each case, so that an egg from the case before cannot decide the reason.
    if (c.busy) {
      rig.record.incubation = FishBreedingIncubation{};
    } else {
      rig.record.incubation.reset();
    }
    const FishBreedingPreview p = manager.getFishBreedingPreview(c.a, c.b);
    EXPECT_EQ(p.reason, c.reason);
    EXPECT_EQ(p.valid, std::string(c.reason).empty());
    // A refused start must also stay silent: it returns false without a change notice, and so
    // causes no needless refresh.
    const int changesBefore = rig.changes;
    if (!p.valid) {
      EXPECT_FALSE(manager.startFishBreeding(c.a, c.b));
      EXPECT_EQ(rig.changes, changesBefore);
    }
  }
}

TEST_F(BreedingFixture, OddsFollowRanksAndSharedType) {
  rig.give(kSilver, 1);
  rig.give(kPerch, 1);
  rig.give(kBlueGrey, 1);
  rig.give(kGolden, 1);
  rig.give(kMoray, 1);
  // Two commons of different types: index 0.
  const FishBreedingPreview commons = manager.getFishBreedingPreview(kSilver, kPerch);
  // The index is the sum of both parents' ranks, plus 1 if they share a type. Common counts 0 and
  // legendary 4. A row holds percentages from common upwards that add up to 100, here 68 + 25 + 6
  // + 0.9 + 0.1.
  EXPECT_EQ(commons.odds, (FishBreedingOdds{68, 25, 6, 0.9, 0.1, 0}));
  EXPECT_EQ(commons.monetaCost, 50000);
  // Two commons of one type: index 1, the same row.
  EXPECT_EQ(manager.getFishBreedingPreview(kSilver, kBlueGrey).odds, commons.odds);
  // Two legendaries of one type: 4 + 4 + 1 capped at 8.
  const FishBreedingPreview legends = manager.getFishBreedingPreview(kGolden, kMoray);
  EXPECT_EQ(legends.odds, (FishBreedingOdds{0, 10, 30, 45, 15, 0}));
  EXPECT_EQ(legends.monetaCost, 1000000);
  EXPECT_EQ(fishBreedingOddsForIndex(3), (FishBreedingOdds{38, 38, 18, 5, 1, 0}));
  EXPECT_EQ(fishBreedingOddsForIndex(5), (FishBreedingOdds{15, 30, 35, 16, 4, 0}));
  EXPECT_EQ(fishBreedingOddsForIndex(6), (FishBreedingOdds{5, 15, 35, 35, 10, 0}));
}

TEST(FishBreedingRoll, DrawsWalkTheOddsInOrder) {
  // The draw runs from 0 to 100 and is held against the running totals of the row: 68, 93, 99,
  // 99.9 and 100. A draw equal to 68, 93 or 99 still belongs to the lower rarity, so 93 is
  // uncommon and 93.5 is rare.
  const FishBreedingOdds odds = fishBreedingOddsForIndex(0);
  const std::pair<double, const char*> cases[] = {
      {0, "common"},          {68, "common"},       {68.0001, "uncommon"}, {93, "uncommon"},
      {93.5, "rare"},         {99, "rare"},         {99.5, "epic"},        {99.95, "legendary"},
      {99.9999999, "legendary"},
  };
  for (const auto& [x, rarity] : cases) EXPECT_EQ(rollFishBreedingRarity(odds, x), rarity) << x;
  // Index 8 never gives common, even for the smallest draw.
  EXPECT_EQ(rollFishBreedingRarity(fishBreedingOddsForIndex(8), 0.0001), "uncommon");
}

TEST_F(BreedingFixture, StartTakesParentsAndMonetaAndTimesTheEgg) {
  rig.give(kSilver, 2);
  rig.give(kPerch, 1);
  rig.moneta = 60000;
  breed(kSilver, kPerch, 0.70 /* uncommon */, 0.99, 0.9 /* B dominant */);
  EXPECT_EQ(rig.countOf(kSilver), 1);
  EXPECT_EQ(rig.countOf(kPerch), 0);
  EXPECT_EQ(rig.inventory.size(), 1u);  // the emptied entry is gone
  // 60000 less the 50000 that a cross of two commons costs.
  EXPECT_EQ(rig.moneta, 10000);
  const FishBreedingIncubation& egg = *rig.record.incubation;
  EXPECT_EQ(egg.resultRarity, "uncommon");
  EXPECT_FALSE(egg.resultShiny);
  EXPECT_EQ(egg.dominantParentId, kPerch);
  // The rarity drawn sets the time: 20 minutes for this uncommon egg, against 5 for a common one.
  // The hatch time is fixed at the start as a point on the clock, so waiting means comparing with
  // now and not counting down.
  EXPECT_EQ(egg.baseDurationMs, 20 * 60e3);
  EXPECT_EQ(egg.hatchAt, rig.now + 20 * 60e3);
  EXPECT_EQ(egg.monetaCost, 50000);
  EXPECT_EQ(rig.record.lastParentIds, Json::array({kSilver, kPerch}));
  EXPECT_EQ(rig.twigClicks, 1);
  // Busy now.
  EXPECT_FALSE(manager.startFishBreeding(kSilver, kSilver));
}

TEST_F(BreedingFixture, SelfCrossTakesBothCopiesAndNurseryShortensIt) {
  rig.give(kSilver, 2);
  rig.nursery = true;
  breed(kSilver, kSilver, 0.1);
  EXPECT_TRUE(rig.inventory.empty());
  // The nursery takes a quarter off the common egg's 5 minutes, so 300000 ms become 225000. The
  // shortened time is what gets stored as the base duration.
  EXPECT_EQ(rig.record.incubation->baseDurationMs, 5 * 60e3 * 0.75);
}

TEST_F(BreedingFixture, LockedRefusesAndUnlockHasItsGates) {
  rig.record.unlocked = false;
  rig.give(kSilver, 1);
  rig.give(kPerch, 1);
  EXPECT_FALSE(manager.startFishBreeding(kSilver, kPerch));
  EXPECT_EQ(rig.countOf(kSilver), 1);

  struct Gate {
    double evolution, resonance, twigs;
    bool ok;
  };
  // The first three gates each miss one condition by a single unit. The passing one has to come
  // last, because after the purchase the upgrade stays visible and cannot be bought again.
  for (const Gate& g : {Gate{4, 600, 1e6, false}, Gate{5, 599, 1e6, false}, Gate{5, 600, 999999, false},
                        Gate{5, 600, 1e6, true}}) {
    rig.evolution = g.evolution;
    rig.resonance = g.resonance;
    rig.twigs = g.twigs;
    // Twigs play no part in being visible: with 999999 of them the upgrade is shown but cannot be
    // bought.
    EXPECT_EQ(manager.isVisible(), g.evolution >= 5 && g.resonance >= 600);
    EXPECT_EQ(manager.purchaseFishBreedingUpgrade(), g.ok);
  }
  EXPECT_TRUE(rig.record.unlocked);
  EXPECT_EQ(rig.twigs, 0);
  EXPECT_EQ(rig.effects, std::vector<std::string>{"fishBreeding"});
  // Enough twigs for a second purchase, so the refusal comes from being unlocked already and not
  // from the price.
  rig.twigs = 2e6;
  EXPECT_FALSE(manager.purchaseFishBreedingUpgrade());  // once only
  rig.evolution = 0;
  EXPECT_TRUE(manager.isVisible());
}

TEST_F(BreedingFixture, ShinyPityGuaranteesTheEleventhCrossOfShinyParents) {
  const std::string a = std::string(kSilver) + "__shiny", b = std::string(kPerch) + "__shiny";
  // The key drops the shiny suffix, so plain and shiny parents of the same two species share one
  // lineage and its progress.
  const std::string key = fishBreedingLineageKey(a, b);
  EXPECT_EQ(key, std::string(kSilver) + "|" + kPerch);
  // Each cross that is not shiny adds its own chance of 10 to the lineage. The preview reads 0 at
  // first, 30 in the fourth round, and 100 is stored after the tenth.
  for (int cross = 0; cross < 10; ++cross) {
    rig.inventory = {{a, 1}, {b, 1}};
    const FishBreedingPreview p = manager.getFishBreedingPreview(b, a);  // either order: one lineage
    EXPECT_EQ(p.shinyChance, 10);
    EXPECT_EQ(p.shinyProgress, cross * 10);
    breed(a, b, 0.1, 0.11 /* 11 ≥ 10: not shiny */);
    EXPECT_FALSE(rig.record.incubation->resultShiny);
    // The egg is dropped by hand to free the slot for the next round. The progress stays, because
    // it is kept by lineage and not in the egg.
    rig.record.incubation.reset();
  }
  EXPECT_EQ(rig.record.shinyProgressByLineage[key], 100);
  rig.inventory = {{a, 1}, {b, 1}};
  const FishBreedingPreview p = manager.getFishBreedingPreview(a, b);
  EXPECT_TRUE(p.shinyGuaranteed);
  EXPECT_EQ(p.shinyChance, 100);
  // breed() is not used here, because it always scripts three draws and its shiny draw would be
  // taken for the dominant one.
  rig.draws = {0.1, 0.1};  // rarity, dominant: the guaranteed shiny draws nothing
  ASSERT_TRUE(manager.startFishBreeding(a, b));
  EXPECT_TRUE(rig.record.incubation->resultShiny);
  EXPECT_EQ(rig.record.incubation->dominantParentId, a);
  // A shiny result removes the lineage's entry, so the count starts again from nothing.
  EXPECT_FALSE(rig.record.shinyProgressByLineage.contains(key));
}

TEST_F(BreedingFixture, ShinyChanceByShinyParentsAndPlainParentsKeepNoProgress) {
  const std::string shinySilver = std::string(kSilver) + "__shiny";
  rig.inventory = {{shinySilver, 2}, {kPerch, 3}, {kSilver, 2}};
  // The chance is 10 with two shiny parents, 5 with one and 0.5 with none. It is a percentage, so
  // a draw of 0.004 counts as 0.4.
  EXPECT_EQ(manager.getFishBreedingPreview(shinySilver, kPerch).shinyChance, 5);
  EXPECT_EQ(manager.getFishBreedingPreview(kSilver, kPerch).shinyChance, 0.5);
  breed(kSilver, kPerch, 0.1, 0.004 /* 0.4 < 0.5 */);
  EXPECT_TRUE(rig.record.incubation->resultShiny);
  rig.record.incubation.reset();
  breed(kSilver, kPerch, 0.1, 0.5);
  EXPECT_TRUE(rig.record.shinyProgressByLineage.empty());
  rig.record.incubation.reset();
  breed(shinySilver, kPerch, 0.1, 0.5);
  // Only the cross with a shiny parent has left progress, and it added that cross's chance of 5.
  // The entry is found under the plain ids.
  EXPECT_EQ(rig.record.shinyProgressByLineage[fishBreedingLineageKey(kSilver, kPerch)], 5);
}

TEST_F(BreedingFixture, CatchesSpeedTheEgg) {
  rig.give(kSilver, 1);
  rig.give(kPerch, 1);
  breed(kSilver, kPerch, 0.1);  // common: 5 min
  struct BreedingCatchCase {
    const char* name;
    std::string fish;
    bool shiny;
    double flat;
  };
  // A parent's species takes off 5 seconds, a type shared with a parent 2, and any other catch 1,
  // even with an id that no species has. The clock stands still in the loop, so the 300000 ms of
  // the common egg shrink by 9 seconds to 291000.
  const BreedingCatchCase cases[] = {
      {"parent species", kPerch, false, 5},
      {"shared type (coastal)", kBlueGrey, false, 2},
      {"other", kAngler, false, 1},
      {"unknown fish", "no_such_fish", false, 1},
  };
  for (const BreedingCatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double before = rig.record.incubation->hatchAt - rig.now;
    const FishBreedingCatchResult r = manager.recordFishingCatch(c.fish, c.shiny);
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(r.flatSeconds, c.flat);
    EXPECT_EQ(r.remainingMs, before - 1000 * c.flat);
    EXPECT_EQ(rig.record.incubation->hatchAt, rig.now + r.remainingMs);
  }
  // A shiny catch also cuts what is left to 60%, rounded.
  const double before = rig.record.incubation->hatchAt - rig.now;
  const FishBreedingCatchResult shiny = manager.recordFishingCatch(kAngler, true);
  EXPECT_TRUE(shiny.shinyReductionApplied);
  // The flat second goes first, then the cut: (291000 - 1000) * 0.6 = 174000. The other order
  // would give 173600.
  EXPECT_EQ(shiny.remainingMs, std::round((before - 1000) * 0.6));

  // A parent's catch 3 s before hatching makes the egg ready at once; later catches do nothing.
  rig.now = rig.record.incubation->hatchAt - 3000;
  EXPECT_FALSE(manager.isIncubationReady());
  // Only 3 of the parent's 5 seconds are left to take, so the remaining time stops at 0 and does
  // not go negative.
  EXPECT_EQ(manager.recordFishingCatch(kSilver, false).remainingMs, 0);
  EXPECT_TRUE(manager.isIncubationReady());
  EXPECT_FALSE(manager.recordFishingCatch(kSilver, false).applied);
  rig.record.incubation.reset();
  EXPECT_FALSE(manager.recordFishingCatch(kSilver, false).applied);
}

TEST_F(BreedingFixture, ClaimFillsSlotsByCapacity) {
  rig.inventory = {{kSilver, 10}, {kPerch, 10}};
  EXPECT_FALSE(manager.claimFishBreeding());  // no egg
  breed(kSilver, kPerch, 0.1);
  // Until the hatch time an egg can be neither claimed nor thrown away, so a started cross
  // occupies the slot for its whole time.
  EXPECT_FALSE(manager.claimFishBreeding());  // not hatched
  EXPECT_FALSE(manager.discardFishBreeding());
  hatch();
  const std::optional<NestHybrid> first = manager.claimFishBreeding();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, "nest_hybrid_1");
  EXPECT_EQ(first->hatchedAt, rig.now);
  EXPECT_EQ(rig.record.activeHybridId, IdRef("nest_hybrid_1"));
  EXPECT_FALSE(rig.record.incubation);

  // Capacity 1: the next claim replaces the old hybrid.
  breed(kSilver, kPerch, 0.1);
  hatch();
  ASSERT_TRUE(manager.claimFishBreeding());
  // With a single slot the new hybrid also becomes the active one, so the active id does not point
  // at the one just removed.
  ASSERT_EQ(rig.record.hybrids.size(), 1u);
  EXPECT_EQ(rig.record.hybrids[0].id, "nest_hybrid_2");
  EXPECT_EQ(rig.record.activeHybridId, IdRef("nest_hybrid_2"));

  // Capacity 2 (resonance 1000): one more fits, a third is refused and the egg stays.
  rig.resonance = 1000;
  breed(kSilver, kPerch, 0.1);
  hatch();
  ASSERT_TRUE(manager.claimFishBreeding());
  // The claim that needed the second slot also records it as unlocked. The newcomer goes into
  // reserve, and the active hybrid stays the same.
  EXPECT_TRUE(rig.record.reserveSlotUnlocked);
  EXPECT_EQ(rig.record.activeHybridId, IdRef("nest_hybrid_2"));
  breed(kSilver, kPerch, 0.1);
  hatch();
  EXPECT_FALSE(manager.claimFishBreeding());
  EXPECT_TRUE(rig.record.incubation);
  EXPECT_EQ(rig.record.hybrids.size(), 2u);
  // Discarding the reserve frees the slot; the active one cannot be discarded.
  EXPECT_FALSE(manager.discardNestHybrid("nest_hybrid_2"));
  EXPECT_TRUE(manager.discardNestHybrid("nest_hybrid_3"));
  // This hybrid gets number 4: the refused claim used up no number, and the 3 of the discarded
  // hybrid is not given out again.
  EXPECT_TRUE(manager.claimFishBreeding());
  EXPECT_TRUE(manager.activateNestHybrid("nest_hybrid_4"));
  // Activating the hybrid that is already active changes nothing and answers false.
  EXPECT_FALSE(manager.activateNestHybrid("nest_hybrid_4"));
  EXPECT_EQ(rig.record.activeHybridId, IdRef("nest_hybrid_4"));
}

NestHybrid breedingHybridOf(const std::string& id, const std::string& a, const std::string& b, const std::string& rarity,
                    double points, bool shiny = false) {
  // A is made the dominant parent, and hatchedAt keeps its default. Tests that care about age or a
  // dominant B set those fields afterwards.
  NestHybrid h;
  h.id = id;
  h.parentAId = a;
  h.parentBId = b;
  h.dominantParentId = a;
  h.rarity = rarity;
  h.lineagePoints = points;
  h.shiny = shiny;
  return h;
}

TEST_F(BreedingFixture, FuseRaisesRarityThroughLineagePoints) {
  rig.inventory = {{kSilver, 10}, {kPerch, 10}};
  // The hybrid's parents in the other order (and one shiny) are the same lineage.
  rig.record.hybrids = {breedingHybridOf("nest_hybrid_7", kPerch, std::string(kSilver) + "__shiny", "epic", 80),
                        breedingHybridOf("nest_hybrid_8", kAngler, kGulper, "common", 0)};
  rig.record.activeHybridId = "nest_hybrid_8";
  rig.record.reserveSlotUnlocked = true;
  breed(kSilver, kPerch, 0.95 /* rare */);
  EXPECT_EQ(rig.record.incubation->resultRarity, "rare");
  EXPECT_FALSE(manager.fuseFishBreedingIntoHybrid("nest_hybrid_7"));  // not hatched
  hatch();
  // The target is found by lineage, not by being active: hybrid 8 is the active one here.
  EXPECT_EQ(manager.fuseTargetId(), "nest_hybrid_7");
  const int changes = rig.changes;
  EXPECT_FALSE(manager.fuseFishBreedingIntoHybrid("nest_hybrid_8"));  // other lineage
  EXPECT_FALSE(manager.fuseFishBreedingIntoHybrid("<script>"));
  EXPECT_EQ(rig.changes, changes);
  EXPECT_TRUE(manager.fuseFishBreedingIntoHybrid("nest_hybrid_7"));
  // 80 + 35 = 115 passes 100 and lifts epic by one rank. The 15 left over are not kept at
  // legendary.
  EXPECT_EQ(rig.record.hybrids[0].rarity, "legendary");  // 80 + 35 → legendary, points 0
  EXPECT_EQ(rig.record.hybrids[0].lineagePoints, 0);
  EXPECT_FALSE(rig.record.incubation);

  // A plain egg into a plain legendary changes nothing: refused, the egg stays.
  breed(kSilver, kPerch, 0.1);
  hatch();
  EXPECT_TRUE(manager.fuseTargetId().empty());
  EXPECT_FALSE(manager.fuseFishBreedingIntoHybrid("nest_hybrid_7"));
  EXPECT_TRUE(rig.record.incubation);
  // A shiny egg makes it shiny.
  rig.record.incubation->resultShiny = true;
  EXPECT_TRUE(manager.fuseFishBreedingIntoHybrid("nest_hybrid_7"));
  EXPECT_TRUE(rig.record.hybrids[0].shiny);

  // Points below 100 just add; a big result climbs two ranks.
  rig.record.hybrids = {breedingHybridOf("nest_hybrid_9", kSilver, kPerch, "common", 50)};
  rig.record.activeHybridId = "nest_hybrid_9";
  breed(kSilver, kPerch, 0.1);
  hatch();
  // Written into the egg by hand, because the odds for two commons of different types reach no
  // higher than legendary.
  rig.record.incubation->resultRarity = "mythic";  // 150 points
  EXPECT_TRUE(manager.fuseFishBreedingIntoHybrid("nest_hybrid_9"));
  // 50 + 150 = 200 pays for two steps of 100, from common to uncommon to rare, with nothing left
  // over.
  EXPECT_EQ(rig.record.hybrids[0].rarity, "rare");
  EXPECT_EQ(rig.record.hybrids[0].lineagePoints, 0);
}

TEST_F(BreedingFixture, HybridMultiplierMixesDominantAndSecondParent) {
  // Dominant golden (popcorn 3.5), second moray (popcorn 1.75) at rare: 1 + 2.5 + 0.75 × 0.55.
  rig.record.hybrids = {breedingHybridOf("nest_hybrid_1", kGolden, kMoray, "rare", 0)};
  EXPECT_EQ(manager.getActiveHybridMultiplier("popcorn_mult"), 1);  // none active
  rig.record.activeHybridId = "nest_hybrid_1";
  // A multiplier of 3.5 counts as a bonus of 2.5. The dominant parent gives its bonus in full, the
  // second one only a share set by the hybrid's rarity, 0.55 at rare: 1 + 2.5 + 0.4125 = 3.9125.
  EXPECT_DOUBLE_EQ(manager.getActiveHybridMultiplier("popcorn_mult"), 1 + 2.5 + 0.75 * 0.55);
  EXPECT_EQ(manager.getActiveHybridMultiplier("xp_mult"), 1);
  // Shiny: the bonus × 1.25; the second parent's type alone counts with its factor.
  rig.record.hybrids = {breedingHybridOf("nest_hybrid_1", std::string(kAngler) + "__shiny", kGulper, "legendary", 0, true)};
  EXPECT_DOUBLE_EQ(manager.getActiveHybridMultiplier("feather_mult"), 1 + 0.85 * 1.25);
  EXPECT_DOUBLE_EQ(manager.getActiveHybridMultiplier("xp_mult"), 1 + 0.4 * 1 * 1.25);
  // Dominant on the B side.
  rig.record.hybrids[0].dominantParentId = kGulper;
  // The parents swap roles, yet the results stay 1.5 and 2.0625, because at legendary the second
  // parent's share is a full 1.
  EXPECT_DOUBLE_EQ(manager.getActiveHybridMultiplier("xp_mult"), 1 + 0.4 * 1.25);
  EXPECT_DOUBLE_EQ(manager.getActiveHybridMultiplier("feather_mult"), 1 + 0.85 * 1 * 1.25);
}

TEST_F(BreedingFixture, SlotReconciliationKeepsActiveAndNewest) {
  NestHybrid oldest = breedingHybridOf("nest_hybrid_1", kSilver, kPerch, "common", 0);
  NestHybrid middle = breedingHybridOf("nest_hybrid_2", kSilver, kPerch, "common", 0);
  NestHybrid newest = breedingHybridOf("nest_hybrid_3", kSilver, kPerch, "common", 0);
  // Age rises in the same order as the list, so "newest" means the same hybrid by either measure.
  oldest.hatchedAt = 1, middle.hatchedAt = 2, newest.hatchedAt = 3;
  rig.record.hybrids = {oldest, middle, newest};
  rig.record.activeHybridId = "nest_hybrid_1";
  // The argument is the resonance to judge by, and it is used in place of the rig's 600. 0 gives
  // one slot and 1000 gives two. The active hybrid is kept first, even though it is the oldest of
  // the three.
  FishBreedingSlotResult r = manager.reconcileFishBreedingHybridSlots(0);
  EXPECT_EQ(r.capacity, 1);
  EXPECT_TRUE(r.changed);
  ASSERT_EQ(rig.record.hybrids.size(), 1u);
  EXPECT_EQ(rig.record.hybrids[0].id, "nest_hybrid_1");

  rig.record.hybrids = {oldest, middle, newest};
  rig.record.activeHybridId = "gone";
  r = manager.reconcileFishBreedingHybridSlots(1000);
  EXPECT_EQ(r.capacity, 2);
  // The active id matches no hybrid, so the newest takes its place. The free slot then goes to the
  // next newest, and the list keeps its order.
  EXPECT_EQ(rig.record.activeHybridId, IdRef("nest_hybrid_3"));
  ASSERT_EQ(rig.record.hybrids.size(), 2u);
  EXPECT_EQ(rig.record.hybrids[0].id, "nest_hybrid_2");
  EXPECT_EQ(rig.record.hybrids[1].id, "nest_hybrid_3");
  // The reserve slot stays once unlocked; nothing left to change.
  EXPECT_FALSE(manager.reconcileFishBreedingHybridSlots(0).changed);
  EXPECT_EQ(manager.reconcileFishBreedingHybridSlots(0).capacity, 2);

  rig.record.hybrids.clear();
  // The active id still names a hybrid that is gone. Clearing it counts as a change even though
  // there was no hybrid to remove.
  EXPECT_TRUE(manager.reconcileFishBreedingHybridSlots(0).changed);
  EXPECT_TRUE(rig.record.activeHybridId.isNull());
}

TEST_F(BreedingFixture, UnknownIdsAnswerFalseAndChangeNothing) {
  rig.record.reserveSlotUnlocked = true;
  rig.record.hybrids = {breedingHybridOf("nest_hybrid_1", kSilver, kPerch, "common", 0),
                        breedingHybridOf("nest_hybrid_2", kSilver, kPerch, "common", 0)};
  rig.record.activeHybridId = "nest_hybrid_1";
  rig.give(kSilver, 1);
  // Taken as Json so that the whole record can be compared at the end, whichever field a refused
  // call might have touched.
  const Json before = toJson(rig.record);
  // Ids have to match exactly: the last one differs from an existing hybrid only by a trailing
  // space.
  for (const char* id : {"", "nest_hybrid_9", "<script>alert(1)</script>", "nest_hybrid_1 "}) {
    EXPECT_FALSE(manager.activateNestHybrid(id));
    EXPECT_FALSE(manager.discardNestHybrid(id));
    EXPECT_FALSE(manager.fuseFishBreedingIntoHybrid(id));
    EXPECT_FALSE(manager.startFishBreeding(id, kSilver));
    EXPECT_FALSE(manager.startFishBreeding(kSilver, id));
  }
  EXPECT_EQ(toJson(rig.record), before);
  EXPECT_EQ(rig.countOf(kSilver), 1);
  EXPECT_EQ(rig.changes, 0);
}

TEST_F(BreedingFixture, CandidatesSortByRankThenNameThenPlainFirst) {
  rig.inventory = {{kGolden, 1},
                   {std::string(kSilver) + "__shiny", 1},
                   {kAngler, 1},
                   {"no_such_fish", 5},
                   {kSilver, 1},
                   {kPerch, 0},
                   {kBlueGrey, 1},
                   {kBlueGrey, 2}};
  const std::vector<FishBreedingCandidate>& list = manager.getFishBreedingCandidates();
  std::vector<std::string> ids;
  for (const auto& c : list) ids.push_back(c.fishId);
  // Rank (common, epic, legendary), not the rarity's text; names "Blue-Grey Fish" < "Silver Fish".
  EXPECT_EQ(ids, (std::vector<std::string>{kBlueGrey, kSilver, std::string(kSilver) + "__shiny", kAngler, kGolden}));
  // The two blue-grey entries of 1 and 2 are merged into one candidate. The fish with no species
  // and the perch with a count of 0 are left out of the list.
  EXPECT_EQ(list[0].count, 3);
  EXPECT_EQ(list[2].baseFishId, kSilver);
  EXPECT_TRUE(list[2].shiny);
  EXPECT_EQ(list[3].effectType, "feather_mult");
  // Cached on the inventory's signature, rebuilt when it changes.
  EXPECT_EQ(&manager.getFishBreedingCandidates(), &list);
  // Removes the entry with 2 of the 3 blue-grey fish. The count is then read through a new call,
  // because that call is what compares the signature and rebuilds the list.
  rig.inventory.pop_back();
  EXPECT_EQ(manager.getFishBreedingCandidates()[0].count, 1);
}

TEST_F(BreedingFixture, SnapshotCopiesTheRecord) {
  rig.resonance = 1200;
  rig.give(kSilver, 1);
  rig.give(kPerch, 1);
  breed(kSilver, kPerch, 0.1);
  const FishBreedingShopSnapshot s = manager.getFishBreedingShopSnapshot();
  EXPECT_TRUE(s.visible);
  EXPECT_TRUE(s.unlocked);
  // No hybrid has been claimed here, so the resonance of 1200 alone is enough for the reserve slot
  // to show as unlocked.
  EXPECT_TRUE(s.reserveSlotUnlocked);
  EXPECT_EQ(s.hybridCapacity, 2);
  ASSERT_TRUE(s.incubation);
  EXPECT_FALSE(s.incubationReady);
  EXPECT_EQ(s.lastParentIds, (std::vector<std::string>{kSilver, kPerch}));
  // The only silver and the only perch went into the egg, so there is nothing left to breed.
  EXPECT_TRUE(s.candidates.empty());
}

}  // namespace
}  // namespace qwib
