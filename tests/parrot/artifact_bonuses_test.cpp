/*
 * Checks how equipped and run artifacts turn into parrot bonuses, from the accepted loadout
 * through effect powers and stat sums to the composed fight stats. Raw slot names and run records
 * first pass through limitEquippedArtifactCopies, and the accepted loadout it returns feeds the
 * later calculations, with infusion levels and a run context given separately. Expected values are
 * mostly written as the formula that yields them, so a failure shows which factor moved. Items
 * come from the real catalogue by id, so a change to their stats there changes these results too.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "game/data/artifact_catalogue.h"
#include "game/parrot/artifact_bonuses.h"
#include "game/parrot/parrot_gear.h"
#include "game/parrot/parrot_state.h"

namespace qwib {
namespace {

using Names = EquippedArtifactNames;

// The id must exist in the catalogue. The expectation only logs the missing id and lets the helper
// return null, while loadoutNameOf reads the name straight through the pointer.
const ArtifactDefinition* loadoutItem(std::string_view id) {
  const ArtifactDefinition* record = findArtifactById(id);
  EXPECT_NE(record, nullptr) << id;
  return record;
}

std::string loadoutNameOf(std::string_view id) { return loadoutItem(id)->name; }

// Passes an empty run list, so only the copy and relic limits among the equipped slots apply.
AcceptedArtifactLoadout loadoutOfEquipped(const Names& names) { return limitEquippedArtifactCopies({}, names); }

// Refused slots become empty instead of being removed, so the names after them keep their index.
// That matters because infusion levels are keyed by slot number, as in "slot:2".
TEST(ArtifactLoadout, TwoCopiesOfANameAndOneRelicCount) {
  const std::string locket = loadoutNameOf("storm_locket");
  // The null entry at the end checks that a run list with a hole is tolerated and simply adds
  // nothing.
  const std::vector<const ArtifactDefinition*> run = {loadoutItem("storm_locket"), loadoutItem("blood_beak"), loadoutItem("veil_heart"),
                                                      nullptr};
  const AcceptedArtifactLoadout accepted = limitEquippedArtifactCopies(
      run, {locket, locket, locket, std::string(""), std::nullopt, std::string("Veil Fang"), std::string("Watcher's Oath")});
  // The third locket, the empty name and the second relic are refused; the old relic name reads as current.
  const Names expected = {locket, locket, std::nullopt, std::nullopt, std::nullopt, std::string("Heart of the Veil"),
                          std::nullopt};
  // Seven slots go in and seven come out: 0 and 1 keep the lockets, 5 keeps the first relic under
  // its current name, and 6 is emptied because that relic already holds the single relic place.
  EXPECT_EQ(accepted.persistentEquipped, expected);
  // A run locket would be a third; a run relic is always dropped.
  ASSERT_EQ(accepted.runArtifacts.size(), 1u);
  EXPECT_EQ(accepted.runArtifacts[0]->id, std::string("blood_beak"));
  // The relic shares the storm_chain effect with the lockets, so copies are counted by effect and
  // not by item name.
  EXPECT_EQ(countArtifactEffect("storm_chain", accepted), 3);  // two lockets and the relic
}

TEST(ArtifactLoadout, EffectPowerTakesTheStrongestTwoWithInfusion) {
  const std::string boot = loadoutNameOf("single_boot");
  struct Case {
    const char* label;
    // Levels are keyed either by slot or by item name. A name key reaches both copies, while a
    // single slot key, even for a slot that holds nothing, turns the name keys off.
    Json levels;
    double primary, secondary;
  };
  // The gap between the boots shows that slot keys follow the slot index, not the order of the
  // copies: the second boot is read from "slot:2".
  const Names names = {boot, std::nullopt, boot};
  const Case cases[] = {
      {"slot keys", Json{{"slot:2", 5}, {"slot:0", 1}}, 1.2, 1.04},
      {"name keys", Json{{boot, 5}}, 1.2, 1.2},
      {"any slot key hides the name keys", Json{{"slot:9", 1}, {boot, 5}}, 1, 1},
      {"bad levels", Json{{"slot:0", -3}, {"slot:2", "5"}}, 1, 1},
      {"capped at 15", Json{{"slot:0", 1e9}}, 1.6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The loadout holds two boots in each case, so a copy without a usable level still counts with
    // power 1.
    const ArtifactEffectPower p = artifactEffectPower("hunter_momentum_3s", loadoutOfEquipped(names), c.levels);
    EXPECT_EQ(p.copies, 2);
    EXPECT_DOUBLE_EQ(p.primaryPower, c.primary);
    EXPECT_DOUBLE_EQ(p.secondaryPower, c.secondary);
  }
  // A run copy gives power 1; aliases match; nothing gives nothing.
  const std::vector<const ArtifactDefinition*> run = {loadoutItem("single_boot")};
  // With one copy the secondary power is 0, not 1, so code that adds both powers gets nothing for
  // the missing copy.
  const ArtifactEffectPower runOnly = artifactEffectPower("hunter_momentum_3s", limitEquippedArtifactCopies(run, {}), {});
  EXPECT_EQ(runOnly.copies, 1);
  EXPECT_DOUBLE_EQ(runOnly.primaryPower, 1);
  EXPECT_DOUBLE_EQ(runOnly.secondaryPower, 0);
  // Alias matching runs one way: swapping the arguments of this pair gives false below.
  EXPECT_TRUE(artifactEffectMatches("hunter_momentum_3s", "kill_cooldown_reset"));
  EXPECT_TRUE(artifactEffectMatches("splitter_haste_5th_3s", "crit_5th_hit"));
  EXPECT_FALSE(artifactEffectMatches("kill_cooldown_reset", "hunter_momentum_3s"));
  EXPECT_EQ(artifactEffectPower("storm_chain", loadoutOfEquipped(names), {}).copies, 0);

  // Copies are clamped to the range 0 to 2: five copies count as two, while a negative or NaN
  // count gives no power at all.
  const std::pair<double, std::array<double, 3>> fromCopies[] = {
      {0, {0, 0, 0}}, {1, {1, 1, 0}}, {5, {2, 1, 1}}, {-1, {0, 0, 0}}, {std::nan(""), {0, 0, 0}}};
  for (const auto& [copies, want] : fromCopies) {
    const ArtifactEffectPower p = artifactEffectPowerFromCopies(copies);
    EXPECT_EQ(p.copies, want[0]);
    EXPECT_EQ(p.primaryPower, want[1]);
    EXPECT_EQ(p.secondaryPower, want[2]);
  }
}

TEST(ArtifactLoadout, StatSumsUseInfusionTheRunFactorAndScaling) {
  const std::string skull = loadoutNameOf("skull");  // damage 0.32, attack speed 0.1
  const std::string book = loadoutNameOf("legendary_book");
  // Infusion 5: the stats rise by 60%.
  const ArtifactParrotBonuses infused =
      calculateArtifactParrotBonuses(loadoutOfEquipped({skull}), Json{{"slot:0", 5}}, std::nullopt, false);
  // Infusion 5 multiplies stats by 1.6 but effect powers by only 1.2, so the two scales must not
  // be mixed. Here 0.32 becomes 0.512.
  EXPECT_NEAR(infused.sums.damageMult, 0.32 * 1.6, 1e-12);
  EXPECT_NEAR(infused.sums.attackSpeedMult, 0.1 * 1.6, 1e-12);

  // The depth chronicle: nothing on floor 1, 0.08 x 4 on floor 5 (0.12 x 4 with two).
  struct Case {
    int copies;
    // The depth bonus grows with the floors below the first, so floor 5 counts four steps. Two
    // copies raise the rate from 0.08 to 0.12 per step instead of doubling it: 0.12 x 4 = 0.48.
    int floorKey;
    double scale;
  };
  const Case cases[] = {{1, 1, 0}, {1, 5, 0.32}, {2, 5, 0.48}};
  for (const Case& c : cases) {
    // Parentheses select the count-and-value constructor, so two copies fill two slots with the
    // same name.
    Names names(c.copies, book);
    const ArtifactParrotBonuses b =
        calculateArtifactParrotBonuses(loadoutOfEquipped(names), {}, ArtifactRunContext{c.floorKey, 0}, false);
    EXPECT_NEAR(b.sums.damageMult, c.scale, 1e-12) << c.copies << " on " << c.floorKey;
    EXPECT_NEAR(b.sums.hpMult, c.scale, 1e-12);
  }
  // Without a run the book scales nothing.
  EXPECT_EQ(calculateArtifactParrotBonuses(loadoutOfEquipped({book}), {}, std::nullopt, false).sums.damageMult, 0);

  // A run artifact's stats x f = 1 + 0.08 (k - 1)^0.6; no infusion.
  const std::vector<const ArtifactDefinition*> run = {loadoutItem("skull")};
  // On floor 9 the base of the power is 8, which gives f of about 1.279 and lifts the skull's 0.32
  // damage to about 0.409.
  const double f = 1 + 0.08 * std::pow(8, 0.6);
  EXPECT_DOUBLE_EQ(artifactRunFactor(9), f);
  const ArtifactParrotBonuses withRun = calculateArtifactParrotBonuses(limitEquippedArtifactCopies(run, {}),
                                                                       {}, ArtifactRunContext{9, 0}, false);
  EXPECT_NEAR(withRun.sums.damageMult, 0.32 * f, 1e-12);

  // The ledger: 0.08 per other accepted entry (its own 0.12 damage on top).
  const std::string ledger = loadoutNameOf("mythic_book");
  // The ledger counts the entries that survive the limits, not the ones asked for. Two other
  // entries remain, so the sum is 0.12 + 0.64 + 0.16 = 0.92.
  const ArtifactParrotBonuses ledgerSums =
      calculateArtifactParrotBonuses(limitEquippedArtifactCopies(run, {ledger, skull, skull, skull}), {},
                                     ArtifactRunContext{1, 0}, false);
  // Accepted: ledger, two skulls equipped; the third and the run skull are refused.
  EXPECT_NEAR(ledgerSums.sums.damageMult, 0.12 + 2 * 0.32 + 0.08 * 2, 1e-12);

  // The divine symbol lifts 20% of the regeneration penalty, infused more.
  const ArtifactParrotBonuses relief =
      calculateArtifactParrotBonuses(loadoutOfEquipped({loadoutNameOf("divine_symbol")}), Json{{"slot:0", 5}}, std::nullopt, false);
  // The relief follows the effect power, not the stat factor: 0.2 x 1.2 = 0.24 at level 5.
  EXPECT_NEAR(relief.combatRegenPenaltyReduction, 0.24, 1e-12);
}

// A relic multiplies the finished sums instead of joining them, and the doubling flag applies on
// top of infusion.
TEST(ArtifactLoadout, TheFirstRelicMultipliesTheSums) {
  const std::string skull = loadoutNameOf("skull");
  const RelicBonuses veil = relicBonuses("Heart of the Veil", 5, false);
  EXPECT_DOUBLE_EQ(veil.damage, 0.75 * 1.6);
  EXPECT_DOUBLE_EQ(veil.attackSpeed, 0.15 * 1.6);
  EXPECT_EQ(veil.maxHealth, 0);
  // The retired name resolves here too, so a caller need not map it first. At level 0 each bonus
  // is 1, and doubling makes it 2.
  const RelicBonuses oath = relicBonuses("Watcher Sigil", 0, true);  // the old name, doubled
  EXPECT_DOUBLE_EQ(oath.maxHealth, 2);
  EXPECT_DOUBLE_EQ(oath.lifeRegen, 2);

  // Skull 0.32 then the relic: (1.32)(1.75) - 1; the relic's own catalogue stats are not added.
  const ArtifactParrotBonuses b = calculateArtifactParrotBonuses(
      loadoutOfEquipped({skull, std::nullopt, std::nullopt, std::string("Heart of the Veil")}), {}, std::nullopt, false);
  // Works out to 1.31 for damage and 0.265 for attack speed. Adding the relic instead would give
  // 1.07 and 0.25.
  EXPECT_NEAR(b.sums.damageMult, 1.32 * 1.75 - 1, 1e-12);
  EXPECT_NEAR(b.sums.attackSpeedMult, 1.1 * 1.15 - 1, 1e-12);
  EXPECT_EQ(b.sums.hpMult, 0);
  const ArtifactParrotBonuses doubled = calculateArtifactParrotBonuses(
      loadoutOfEquipped({std::string("Watcher's Oath")}), Json{{"slot:0", 5}}, std::nullopt, true);
  // Infusion and doubling combine: 1 x 1.6 x 2 = 3.2. With no other stats in the loadout, the
  // relic's own bonus is the whole sum.
  EXPECT_NEAR(doubled.sums.hpMult, 3.2, 1e-12);
  EXPECT_NEAR(doubled.sums.lifeRegenMult, 3.2, 1e-12);
}

TEST(ArtifactLoadout, SkillPointsPointHoardDamageTakenAndAuraChance) {
  const std::string hoard = loadoutNameOf("pile_of_points");
  const std::string book = loadoutNameOf("simple_book");
  const std::string harp = loadoutNameOf("harp");
  EXPECT_DOUBLE_EQ(artifactSkillPointBonusForEffect("xp_gain_2"), 0.1);
  EXPECT_DOUBLE_EQ(artifactSkillPointBonusForEffect("sp_gain_30"), 0.3);
  EXPECT_DOUBLE_EQ(artifactSkillPointBonusForEffect("sp_triple_jackpot"), 0);

  const AcceptedArtifactLoadout loadout = loadoutOfEquipped({book, book, book, harp, hoard});
  EXPECT_DOUBLE_EQ(artifactSkillPointMultiplier(loadout), 1.35);  // the third book is refused
  EXPECT_EQ(pointHoardCopyCount(loadout), 1);
  // The hoard triples the payout with a chance of 0.1, so its expected factor is 1 + 0.1 x (3 - 1)
  // = 1.2.
  EXPECT_DOUBLE_EQ(expectedArtifactSkillPointMultiplier(loadout), 1.35 * 1.2);
  // A second hoard adds 0.05 to the chance, not another 0.1.
  EXPECT_DOUBLE_EQ(pointHoardJackpotChance(2), 0.15);
  EXPECT_DOUBLE_EQ(pointHoardJackpotChance(0), 0);

  // The draw must be strictly below the chance: 0.0999 triggers and 0.1 does not.
  const std::pair<double, bool> rolls[] = {{0.05, true}, {0.0999, true}, {0.1, false}, {0.9, false}};
  for (const auto& [draw, triggered] : rolls) {
    const ArtifactSkillPointRoll roll = rollArtifactSkillPointMultiplier(loadout, [d = draw] { return d; });
    EXPECT_EQ(roll.pointHoardTriggered, triggered) << draw;
    EXPECT_DOUBLE_EQ(roll.multiplier, triggered ? 1.35 * 3 : 1.35);
    EXPECT_EQ(roll.pointHoardCopies, 1);
  }
  int draws = 0;
  // The generator would return 0, a winning draw, and counts its calls, which shows that the
  // random stream is left untouched when no hoard is equipped.
  rollArtifactSkillPointMultiplier(loadoutOfEquipped({book}), [&] { return ++draws, 0.0; });
  EXPECT_EQ(draws, 0);  // without a hoard nothing is drawn

  EXPECT_DOUBLE_EQ(artifactDamageTakenMultiplier(loadoutOfEquipped({book})), 1);
  const AcceptedArtifactLoadout purses = loadoutOfEquipped({loadoutNameOf("money_bag"), loadoutNameOf("money_bag")});
  // Only the purse in slot 1 is infused, so the powers are 1.2 and 1 and the bonus is 0.05 x 2.2 =
  // 0.11.
  EXPECT_NEAR(artifactLootAuraChanceBonus(purses, Json{{"slot:1", 5}}), 0.05 * 2.2, 1e-12);
}

// The gear factor multiplies the base and skill part first, then the artifact sum applies: damage
// is 120 x 25 x 1.4 = 4200, and life regeneration is 4 x 2.5 = 10.
TEST(ArtifactLoadout, FightBonusesComposeGearArtifactsAndSkills) {
  ParrotLoadoutInputs in;
  in.equippedNames = {loadoutNameOf("skull"), loadoutNameOf("poison_pie"), loadoutNameOf("single_boot")};
  in.equipment = {25, 65, 2.5};  // rare V beak and armor, uncommon V aura
  ParrotSkills skills;
  skills.damage = 20;
  skills.lifeRegen = 4;
  const ParrotFightBonuses b = composeParrotFightBonuses(in, skills, {}, ArtifactRunContext{1, 0});
  EXPECT_NEAR(b.stats.damage, 120 * 25 * (1 + 0.32 + 0.08), 1e-9);
  EXPECT_NEAR(b.stats.maxHealth, 100 * 65, 1e-9);
  EXPECT_NEAR(b.stats.lifeRegen, 4 * 2.5, 1e-12);
  EXPECT_NEAR(b.stats.attackSpeedMultiplier, 1.1, 1e-12);
  EXPECT_EQ(b.splitterHasteCopies, 1);
  EXPECT_EQ(b.hunterMomentumCopies, 1);
  EXPECT_EQ(b.damageTakenMultiplier, 1);

  // The menu leaves the speeds out and reads the same stats without a run.
  const ParrotTotalStats totals = parrotMenuTotalStats(in, skills);
  // Compared with the fight result instead of fixed numbers, so the menu and the fight cannot
  // drift apart unnoticed.
  EXPECT_NEAR(totals.damage, b.stats.damage, 1e-9);
  EXPECT_NEAR(totals.hp, b.stats.maxHealth, 1e-9);
  EXPECT_EQ(totals.inventorySpace, 0);
}

}  // namespace
}  // namespace qwib
