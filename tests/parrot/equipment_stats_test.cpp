/*
 * Checks the path from equipment steps and skill points to a parrot's final stats. A rarity and
 * level are normalised and looked up as a slot multiplier, which a refinement level read from the
 * mine state raises for legendary gear. Those multipliers then join base values, skill additions
 * and several bonus layers in one composition, from which the totals are computed. Much of the
 * checking concerns damaged saves: NaN, infinite, negative or wrongly typed values must end in a
 * defined fallback. The texts and previews shown to the player are tested on the same numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/mine/mine_state.h"
#include "game/parrot/equipment_stats.h"
#include "game/parrot/parrot_state.h"

namespace qwib {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Goes through the JSON reader, so a test can supply wrongly shaped data as a save might hold it.
// The argument must still be valid JSON, because it is pasted into the surrounding text.
MineState mineWithRefinements(const std::string& refinementsJson) {
  MineState mine;
  readValue(Json::parse(R"({"expeditionCycle": {"version": 1, "refinements": )" + refinementsJson + "}}"), mine);
  return mine;
}

TEST(EquipmentStats, SlotMultipliersFollowTheLadderAndUnknownStepsFallBack) {
  struct Case {
    EquipmentSlot slot;
    const char* rarity;
    double level;
    double expected;
  };
  const Case cases[] = {
      {EquipmentSlot::Beak, "common", 1, 0.1},
      {EquipmentSlot::Beak, "common", 5, 1},
      {EquipmentSlot::Beak, "rare", 4, 17},
      {EquipmentSlot::Beak, "legendary", 5, 430},
      {EquipmentSlot::Armor, "uncommon", 2, 7.5},
      {EquipmentSlot::Armor, "epic", 5, 320},
      {EquipmentSlot::Aura, "common", 1, 0.05},  // half the beak row
      {EquipmentSlot::Aura, "legendary", 1, 75},
      {EquipmentSlot::Aura, "legendary", 5, 215},
      // a save's "mythic", level 9 is common V
      {EquipmentSlot::Beak, "mythic", 9, 1},
      {EquipmentSlot::Armor, "", 0, 1},
      {EquipmentSlot::Beak, "rare", kNaN, 5},
      {EquipmentSlot::Beak, "rare", 2.9, 8},
      {EquipmentSlot::Beak, "epic", -3, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(equipmentSlotName(c.slot)) + " " + c.rarity + " " + std::to_string(c.level));
    EXPECT_DOUBLE_EQ(equipmentSlotMultiplier(c.slot, normalizeEquipmentStep(c.rarity, c.level), 0), c.expected);
  }
  for (int rarity = 0; rarity < EQUIPMENT_RARITY_COUNT; ++rarity) {
    for (int level = 0; level < EQUIPMENT_MAX_LEVEL; ++level) {
      // The first index is the slot, 2 for aura and 0 for beak. A change to any beak cell needs
      // the matching aura cell changed too.
      EXPECT_DOUBLE_EQ(EQUIPMENT_SLOT_STATS[2][rarity][level], EQUIPMENT_SLOT_STATS[0][rarity][level] / 2);
    }
  }
}

TEST(EquipmentStats, RefinementMultipliesLegendarySlotsOnly) {
  // Levels 1 to 3 multiply by 1.25 each, reaching 1.953125. Later levels add percentages of that
  // value instead of compounding: 1.01 times it at level 4, 1.04 at 6 and 1.08 at 9.
  const double expectedByLevel[][2] = {{0, 1},          {1, 1.25},       {2, 1.5625}, {3, 1.953125},
                                       {4, 1.97265625}, {6, 2.03125},    {9, 2.109375}};
  for (const auto& [level, expected] : expectedByLevel) {
    EXPECT_DOUBLE_EQ(equipmentRefinementMultiplier(level), expected) << level;
  }
  // Not a whole number >= 0: no refinement.
  for (double bad : {kNaN, -1.0, 2.5, kInf}) EXPECT_DOUBLE_EQ(equipmentRefinementMultiplier(bad), 1) << bad;

  EXPECT_DOUBLE_EQ(equipmentRefinementStepPercent(1), 25);
  EXPECT_DOUBLE_EQ(equipmentRefinementStepPercent(3), 25);
  EXPECT_DOUBLE_EQ(equipmentRefinementStepPercent(4), 1);
  // The percentage is the gain over the level just before, not over level 3: going from 1.02 to
  // 1.04 is a rise of about 1.96.
  EXPECT_DOUBLE_EQ(equipmentRefinementStepPercent(6), 1.96);

  // Legendary armor V refined three times: 1320 x 1.953125, shown rounded.
  const EquipmentStep armor = normalizeEquipmentStep("legendary", 5);
  EXPECT_DOUBLE_EQ(equipmentSlotMultiplier(EquipmentSlot::Armor, armor, 3), 2578.125);
  EXPECT_EQ(formatEquipmentMultiplier(equipmentSlotMultiplier(EquipmentSlot::Armor, armor, 3)), "x2578");
  // An epic slot ignores a stored refinement.
  EXPECT_DOUBLE_EQ(equipmentSlotMultiplier(EquipmentSlot::Armor, normalizeEquipmentStep("epic", 5), 3), 320);
}

TEST(EquipmentStats, StoredRefinementLevelsAreReadDefensively) {
  struct Case {
    const char* refinements;
    double beak;
  };
  // Fractions are cut, but a number stored as text is not parsed. The two oversized values differ:
  // the first yields the cap, while 1e300 is rejected and reads as 0.
  const Case cases[] = {
      {R"({"beak": 3})", 3},
      {R"({"beak": 2.7})", 2},
      {R"({"beak": -4})", 0},
      {R"({"beak": "5"})", 0},
      {R"({"beak": null})", 0},
      {R"({"armor": 2})", 0},
      {R"([1, 2])", 0},
      {R"({"beak": 9007199254740987})", EQUIPMENT_MAX_REFINEMENT_LEVEL},
      {R"({"beak": 1e300})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refinements);
    EXPECT_DOUBLE_EQ(readEquipmentRefinementLevel(mineWithRefinements(c.refinements), EquipmentSlot::Beak), c.beak);
  }
  // A mine with no cycle at all, and below it one whose cycle is a string, must both read as
  // unrefined.
  MineState noCycle;
  EXPECT_EQ(readEquipmentRefinementLevel(noCycle, EquipmentSlot::Aura), 0);
  MineState oddCycle;
  readValue(Json::parse(R"({"expeditionCycle": "broken"})"), oddCycle);
  EXPECT_EQ(readEquipmentRefinementLevel(oddCycle, EquipmentSlot::Aura), 0);
  // Through the slot multipliers: a legendary beak at the cap stays finite, a corrupt level adds nothing.
  EquipmentUpgrades upgrades;
  upgrades.beak.rarity = "legendary";
  upgrades.beak.level = 5;
  const EquipmentMultipliers atCap =
      equipmentMultipliers(upgrades, mineWithRefinements(R"({"beak": 9007199254740987})"));
  EXPECT_TRUE(std::isfinite(atCap.beakMult));
  EXPECT_GT(atCap.beakMult, 430);
  const EquipmentMultipliers m = equipmentMultipliers(upgrades, mineWithRefinements(R"({"beak": 1e300})"));
  EXPECT_DOUBLE_EQ(m.beakMult, 430);
  EXPECT_DOUBLE_EQ(m.armorMult, 1);
  EXPECT_DOUBLE_EQ(m.auraMult, 0.05);
}

TEST(EquipmentStats, LabelsAndMultiplierTexts) {
  // Unlike step normalisation, labels do not clamp or cut: anything but a whole number from 1 to 5
  // becomes "I", so 6 is not "V" and 2.5 is not "II".
  const std::pair<double, const char*> labels[] = {{1, "I"}, {2, "II"}, {3, "III"}, {4, "IV"}, {5, "V"},
                                                   {0, "I"}, {6, "I"}, {2.5, "I"}, {kNaN, "I"}};
  for (const auto& [level, label] : labels) EXPECT_EQ(equipmentUpgradeLevelLabel(level), label) << level;

  // Small values keep at most two decimals without trailing zeros; large ones are rounded to whole
  // numbers, as 127.5 to x128. 99.996 rounds up to x100, not x100.00.
  const std::pair<double, const char*> texts[] = {{0.1, "x0.1"},     {1.25, "x1.25"}, {0.325, "x0.33"},
                                                  {0.05, "x0.05"},   {5, "x5"},       {99.996, "x100"},
                                                  {127.5, "x128"},   {840, "x840"},   {1.97265625, "x1.97"}};
  for (const auto& [value, text] : texts) EXPECT_EQ(formatEquipmentMultiplier(value), text) << value;
}

TEST(EquipmentStats, HoverPreviewShowsTheNextForgeStep) {
  struct Case {
    EquipmentSlot slot;
    const char* rarity;
    double level;
    double refinement;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {EquipmentSlot::Beak, "common", 1, 0, "x0.1 >> x0.33"},       // upgrade
      {EquipmentSlot::Armor, "uncommon", 5, 0, "x15 >> x15"},       // evolve: rare I
      {EquipmentSlot::Beak, "epic", 5, 0, "x120 >> x150"},          // evolve into legendary
      {EquipmentSlot::Aura, "legendary", 4, 0, "x170 >> x215"},     // legendary upgrade
      {EquipmentSlot::Beak, "legendary", 5, 0, "x430 >> x538"},     // first refinement
      {EquipmentSlot::Armor, "legendary", 5, 3, "x2578 >> x2604"},  // first eternal level
      {EquipmentSlot::Beak, "legendary", 5, EQUIPMENT_MAX_REFINEMENT_LEVEL, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rarity) + " " + std::to_string(c.level));
    EXPECT_EQ(equipmentUpgradeHoverPreviewText(c.slot, normalizeEquipmentStep(c.rarity, c.level), c.refinement),
              c.expected);
  }
}

TEST(EquipmentStats, StarterDisplayAndMaxedLadder) {
  EquipmentUpgrades upgrades;
  upgrades.beak.rarity = "rare";
  upgrades.beak.level = 3;
  upgrades.aura.rarity = "legendary";
  upgrades.aura.level = 5;
  const MineState mine = mineWithRefinements(R"({"aura": 1, "beak": 2})");

  const StarterEquipmentDisplayState beak = starterEquipmentDisplayState(EquipmentSlot::Beak, upgrades, mine);
  EXPECT_EQ(beak.id, "basic_beak");
  EXPECT_FALSE(beak.name.empty());
  EXPECT_EQ(beak.rarity, "rare");
  EXPECT_EQ(beak.level, 3);
  EXPECT_EQ(beak.levelLabel, "III");
  EXPECT_DOUBLE_EQ(beak.multiplier, 12);  // not legendary: the refinement does not count
  const StarterEquipmentDisplayState aura = starterEquipmentDisplayState(EquipmentSlot::Aura, upgrades, mine);
  EXPECT_EQ(aura.id, "parrot_aura");
  EXPECT_DOUBLE_EQ(aura.multiplier, 215 * 1.25);
  EXPECT_EQ(starterEquipmentDisplayState(EquipmentSlot::Armor, upgrades, mine).id, "basic_armor");

  EXPECT_FALSE(areStarterEquipmentUpgradesMaxed(upgrades));
  // Epic counts as maxed only at level V, while legendary counts from level I. All three slots
  // must pass, so dropping the beak to epic IV is enough to fail.
  upgrades.beak = {"epic", 5, {}};
  upgrades.armor = {"legendary", 1, {}};
  EXPECT_TRUE(areStarterEquipmentUpgradesMaxed(upgrades));
  upgrades.beak.level = 4;
  EXPECT_FALSE(areStarterEquipmentUpgradesMaxed(upgrades));
}

TEST(EquipmentStats, CompositionMultipliesEveryLayerAndReadsBadInputsSafely) {
  ParrotStatComposition c;
  c.base = {100, 100, 0};
  c.skillAdditions = {50, 20, 4};
  c.artifactAdditions = {10, 999, 1};  // damage additions are not read
  // The order here is beak, armor, aura, and they scale damage, health and regeneration in turn.
  // The other rows start with health, so the columns do not line up.
  c.equipmentMultipliers = {2, 3, 0.5};
  c.artifactMultipliers = {0.5, 0.25, 1, 0.1, 0.2};
  c.progressionMultipliers = {0.1, 0, 0, 0, 0};
  c.externalMultipliers = {0, 1, 0, 0.5, 0};
  c.finalMultipliers = {1.2, 1.2, 1};
  const ParrotComposedStats s = composeParrotStats(c);
  // Additions are summed first, then every layer multiplies separately as 1 + bonus: 160 x 3 x 1.5
  // x 1.1 x 1.2 = 950.4. Adding the two bonuses together would give a lower result.
  EXPECT_DOUBLE_EQ(s.maxHealth, 160 * 3 * 1.5 * 1.1 * 1.2);
  EXPECT_DOUBLE_EQ(s.damage, 120 * 2 * 1.25 * 2 * 1.2);
  EXPECT_DOUBLE_EQ(s.lifeRegen, 5 * 0.5 * 2);
  EXPECT_DOUBLE_EQ(s.attackSpeedMultiplier, 1.1 * 1.5);
  EXPECT_DOUBLE_EQ(s.moveSpeedMultiplier, 1.2);

  // Non-finite additions count 0, non-finite factors 1, negatives 0, bonuses below -1 as 0.
  ParrotStatComposition bad;
  bad.base = {100, 100, 0};
  // The -50 must be ignored: damage below comes to 50, where subtracting it first would give 25.
  bad.skillAdditions = {kNaN, -50, kInf};
  bad.equipmentMultipliers = {kNaN, kInf, -2};
  bad.artifactMultipliers = {kNaN, -0.5, 0, -3, kInf};
  bad.finalMultipliers = {kNaN, 1, 1};
  const ParrotComposedStats b = composeParrotStats(bad);
  EXPECT_DOUBLE_EQ(b.maxHealth, 100 * 1);           // armor inf -> 1
  EXPECT_DOUBLE_EQ(b.damage, 100 * 1 * 0.5);        // beak NaN -> 1, bonus -0.5
  EXPECT_DOUBLE_EQ(b.lifeRegen, 0);                 // aura -2 -> 0
  EXPECT_DOUBLE_EQ(b.attackSpeedMultiplier, 0);     // 1 + (-3) -> 0
  EXPECT_DOUBLE_EQ(b.moveSpeedMultiplier, 1);       // inf bonus -> 0
  // Overflow stays finite.
  ParrotStatComposition huge;
  huge.base.damage = 1e300;
  huge.equipmentMultipliers.beakMult = 1e300;
  // Both inputs are finite but their product is not. It is held at the largest double, unlike an
  // infinite input, which is replaced by a neutral value.
  EXPECT_EQ(composeParrotStats(huge).damage, std::numeric_limits<double>::max());
}

TEST(EquipmentStats, SkillAdditionsAndTotals) {
  ParrotSkills skills;
  skills.hp = 40;
  skills.damage = 10;
  skills.lifeRegen = 2;
  ParrotProgressionSources sources;
  sources.spiritScoutingLevel = 2;
  sources.spiritShellLevel = 1;
  sources.spiritMomentumLevel = 5;
  sources.oasisRecoveryLevel = 3;
  sources.fishDamage = 1.5;
  sources.reqwibSkillPointMultiplier = 4;
  sources.fishHp = kNaN;  // reads as 1
  const ParrotSkillAdditions a = parrotSkillAdditions(skills, sources);
  EXPECT_DOUBLE_EQ(a.hp, 40);
  EXPECT_NEAR(a.hpMult, 0.1, 1e-12);
  // Sources multiply as factors and 1 is taken off at the end, so 1.2 x 1.5 is stored as a bonus
  // of 0.8. Likewise a skill point multiplier of 4 becomes 3, and 0 means no bonus.
  EXPECT_DOUBLE_EQ(a.damageMult, 1.2 * 1.5 - 1);
  EXPECT_NEAR(a.lifeRegenMult, 0.3, 1e-12);
  EXPECT_NEAR(a.attackSpeedMult, 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(a.skillPointMult, 3);
  EXPECT_EQ(a.rangeMult, 0);

  // The aura at common I with no regeneration points: nothing regenerates.
  const EquipmentMultipliers common{0.1, 1, 0.05};
  ParrotSkills none;
  // With no skills or sources only the base of 100 health, 100 damage and 0 regeneration remains;
  // the beak's 0.1 turns that damage into 10.
  const ParrotTotalStats starter =
      parrotTotalStats(parrotStatComposition(parrotSkillAdditions(none, {}), {}, common, {}, false));
  EXPECT_DOUBLE_EQ(starter.hp, 100);
  EXPECT_DOUBLE_EQ(starter.damage, 10);
  EXPECT_DOUBLE_EQ(starter.lifeRegen, 0);

  ParrotExternalStatBonuses external;
  external.finalHpMult = 0.5;
  external.mythicFinalMultiplier = 1.2;
  const ParrotTotalStats t =
      parrotTotalStats(parrotStatComposition(parrotSkillAdditions(skills, {}), {}, common, external, false));
  // The health bonus 0.5 enters as 1.5, but the mythic value is already a factor and is used as
  // 1.2, giving 252. It applies to health and damage, not to regeneration.
  EXPECT_DOUBLE_EQ(t.hp, 140 * 1.5 * 1.2);
  EXPECT_DOUBLE_EQ(t.damage, 110 * 0.1 * 1.2);
  EXPECT_DOUBLE_EQ(t.lifeRegen, 2 * 0.05);

  // Here equipment plays no part: the same skills give 110 damage and 2 regeneration, without the
  // common beak's 0.1 or the aura's 0.05.
  const ParrotTotalStats bare = parrotTotalStatsWithoutExpedition(skills);
  EXPECT_DOUBLE_EQ(bare.hp, 140);
  EXPECT_DOUBLE_EQ(bare.damage, 110);
  EXPECT_DOUBLE_EQ(bare.lifeRegen, 2);
}

}  // namespace
}  // namespace qwib
