// The parrot menu's pure rules: the spend field's parser and its fallback, the count badges,
// the potion threshold's snapping and what discovers the index's entries.
#include "game/ui/parrot_menu/parrot_menu_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/parrot/parrot_state.h"

namespace qwib {
namespace {

TEST(ParrotMenuRules, SpendFieldParsesNumbersExponentsAndSuffixes) {
  struct Case {
    const char* text;
    std::optional<double> amount;
  };
  // The suffix applies before the amount is cut to whole points: ".5k" is 500, while a bare "0.5"
  // leaves less than one point and is refused. Case does not matter, and an exponent combines with
  // a suffix: "1.5E2m" is 150 times a million, 1.5e8. "1e999" overflows a double and counts as
  // unreadable.
  const Case cases[] = {
      {"abc", std::nullopt},  {"-5", std::nullopt},    {"1e999", std::nullopt}, {"3 zz", std::nullopt},
      {"", std::nullopt},     {"0.5", std::nullopt},   {"k", std::nullopt},     {"1e", std::nullopt},
      {"2.5k", 2500},         {" 2.5 K ", 2500},       {"7.9", 7},              {"1e3", 1000},
      {"1.5E2m", 1.5e8},      {"4qa", 4e15},           {"4q", 4e15},            {"2 Sx", 2e21},
      {"3dtg", 3e99},         {"1udc", 1e36},          {".5k", 500},            {"12e-1", 1},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = parseParrotSpendAmount(c.text);
    // Stops the test on a mismatch, so that the next line dereferences two amounts known to exist.
    ASSERT_EQ(got.has_value(), c.amount.has_value()) << c.text;
    // Compared with a small tolerance, since scaling by large powers of ten may round the last
    // bits.
    if (got) EXPECT_DOUBLE_EQ(*got, *c.amount) << c.text;
  }
}

TEST(ParrotMenuRules, SpendFieldFallsBackAndStaysWithinTheBalance) {
  struct Case {
    const char* text;
    double fallback;
    double balance;
    double amount;
  };
  // Unreadable text gives way to the fallback first, then the balance caps the result: "abc" with
  // a fallback of 500 and a balance of 20 yields 20. The amount does not drop below 1, even with a
  // balance of 0. "max" has no special meaning and is treated as unreadable.
  const Case cases[] = {
      {"abc", 7, 100, 7},       {"-5", 3, 100, 3},   {"1e999", 4, 100, 4}, {"3 zz", 9, 100, 9},
      {"2.5k", 1, 5000, 2500},  {"2.5k", 1, 1000, 1000},                   {"2.5k", 1, 0, 1},
      {"abc", 500, 20, 20},     {"max", 1, 50, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolveParrotSpendField(c.text, c.fallback, c.balance), c.amount) << c.text << " of " << c.balance;
}

// Steps 0 to 1000 are spread over 1 to the balance, so step 500 of 1001 gives 1 + 0.5 * 1000 =
// 501. The second function goes the other way. A balance of 0 leaves no range to divide by and
// answers step 0.
TEST(ParrotMenuRules, SliderCoversOneToTheBalance) {
  EXPECT_EQ(parrotSpendSliderAmount(0, 500), 1);
  EXPECT_EQ(parrotSpendSliderAmount(1000, 500), 500);
  EXPECT_EQ(parrotSpendSliderAmount(500, 1001), 501);
  EXPECT_EQ(parrotSpendSliderStep(500, 500), 1000);
  EXPECT_EQ(parrotSpendSliderStep(7, 0), 0);
}

TEST(ParrotMenuRules, CountBadges) {
  struct Case {
    double count;
    const char* badge;
  };
  // Below ten units the badge keeps one decimal, from ten on none: 9949 is "9.9K" and 9999 is
  // "10K". A value that would round to 1000 units moves up, so 999499 stays "999K" while 999500
  // becomes "1.0M". Past the last suffix the same step leads to exponent form: 9.996e35 reads
  // "1e36". Single items and empty stacks get no badge.
  const Case cases[] = {
      {0, ""},           {1, ""},          {2, "2"},           {999, "999"},     {1000, "1.0K"},
      {1500, "1.5K"},    {9949, "9.9K"},   {9999, "10K"},      {12345, "12K"},   {999499, "999K"},
      {999500, "1.0M"},  {2.5e9, "2.5B"},  {4.2e15, "4.2Qa"},  {1e33, "1.0Dc"},  {5.5e35, "550Dc"},
      {9.996e35, "1e36"}, {1e36, "1e36"},  {3.4e40, "3e40"},
  };
  for (const Case& c : cases) EXPECT_EQ(parrotItemCountBadge(c.count), c.badge) << c.count;
}

TEST(ParrotMenuRules, ThresholdSnapsToStepsOfFive) {
  struct Case {
    const char* text;
    double threshold;
  };
  // Rounds to the nearest multiple of five with halves going up, so 12.5 becomes 15, then clamps
  // to 5 through 95. Text that gives no finite number yields 30, not an end of the range.
  const Case cases[] = {{"abc", 30}, {"", 30},   {"42", 40}, {"43", 45},  {"12.5", 15},
                        {"0", 5},    {"-20", 5}, {"100", 95}, {" 55 ", 55}, {"1e999", 30}};
  for (const Case& c : cases) EXPECT_EQ(snapParrotAutoPotionThreshold(c.text), c.threshold) << c.text;
}

// The reference points into the caller's vector and lasts only as long as that vector does, so
// keep the entries in a named variable.
const ParrotIndexEntry& parrotIndexEntry(const std::vector<ParrotIndexEntry>& entries, std::string_view id) {
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const ParrotIndexEntry& e) { return e.id == id; });
  EXPECT_NE(it, entries.end()) << id;
  return *it;
}

TEST(ParrotMenuRules, EnemiesAreDiscoveredByTheFloorsReached) {
  struct Case {
    double highest;
    double defeated;
    const char* kind;
    bool discovered;
  };
  // One defeat reveals the cobra without any floor reached, but not the harpy of floor 2. The
  // beach's brute stays hidden at floor 3, and five defeats at floor 8 do not bring the archivist
  // of floor 9 forward.
  const Case cases[] = {
      {0, 0, "cobra", false},         {0, 1, "cobra", true},          {0, 1, "harpy", false},
      {3, 0, "anubis", true},         {3, 0, "fishfolk-brute", false}, {7, 0, "mini-fly", true},
      {8, 5, "the-archivist", false}, {9, 0, "the-archivist", true},
  };
  for (const Case& c : cases) {
    // The braces hold chests owned, highest floor and defeats, in that order. Enemy discovery
    // needs no parrot, hence the null.
    const auto entries = parrotIndexEntries(ParrotIndexTab::Enemies, nullptr, {0, c.highest, c.defeated});
    EXPECT_EQ(parrotIndexEntry(entries, c.kind).discovered, c.discovered) << c.kind << " at " << c.highest;
  }
}

TEST(ParrotMenuRules, EnemyEntriesCarryTheirTextsLabelsAndPortraits) {
  const auto entries = parrotIndexEntries(ParrotIndexTab::Enemies, nullptr, {});
  // Nothing has been reached here, yet every row has its entry: discovery changes an entry's flag,
  // not whether it is listed.
  EXPECT_EQ(entries.size(), parrotEnemyIndexRows().size());
  EXPECT_EQ(entries.front().id, "masked-forest-spirit");
  EXPECT_EQ(parrotEnemyTextKey("masked-forest-spirit", "Desc"), "misc.enemyMaskedForestSpiritDesc");
  struct Labels {
    const char* kind;
    const char* floor;
    const char* loot;
  };
  // One row for each kind of label: a summoned enemy without loot, a plain floor enemy, a beach
  // boss with its extra chest, and a plain beach enemy.
  const Labels labels[] = {{"mini-fly", "Floor 7 (Summoned)", "No Loot"},
                           {"harpy", "Floor 2", "20% Loot"},
                           {"fishfolk-brute", "Beach (Boss)", "20% Loot (100% Equipment Chest)"},
                           {"fishfolk-whipe", "Beach", "20% Loot"}};
  for (const Labels& l : labels) {
    EXPECT_EQ(parrotIndexEntry(entries, l.kind).floorLabel, l.floor) << l.kind;
    EXPECT_EQ(parrotIndexEntry(entries, l.kind).chestDropLabel, l.loot) << l.kind;
  }
  for (const ParrotIndexEntry& e : entries) {
    // Ends the test when there is no portrait, because the checks below dereference it.
    ASSERT_TRUE(e.portrait) << e.id;
    EXPECT_FALSE(e.portrait->sheetUrl.empty()) << e.id << " has no sheet";
    EXPECT_GT(e.portrait->cropW, 0);
    // The crop is given in fractions of the sheet, so its right edge must not pass 1.
    EXPECT_LE(e.portrait->cropX + e.portrait->cropW, 1) << e.id;
  }
  // The archivist is drawn from the cultist horror's sheet.
  EXPECT_EQ(parrotIndexEntry(entries, "the-archivist").portrait->sheetUrl, "assets/sprites/enemies/cultist-horror.png");
}

TEST(ParrotMenuRules, ItemsAreDiscoveredByNameOrOwnership) {
  ParrotState parrot = createDefaultParrotState();
  // The list mixes display names with markers: "Crow Feather" has to find the entry
  // "crow_feather", while "equipment_chest" belongs to the drops tab.
  parrot.discoveredArtifacts = {"Crow Feather", "equipment_chest"};
  ParrotItem egg;
  egg.instanceId = "a1";
  egg.name = "Forest Egg";
  parrot.artifactInventory.push_back(egg);
  const auto artifacts = parrotIndexEntries(ParrotIndexTab::Artifacts, &parrot, {});
  EXPECT_TRUE(parrotIndexEntry(artifacts, "crow_feather").discovered);
  // The egg is not in the discovered list; owning "Forest Egg" is enough, although the entry's id
  // is just "egg".
  EXPECT_TRUE(parrotIndexEntry(artifacts, "egg").discovered);
  // The item has no count set, which reads as one.
  EXPECT_EQ(parrotIndexEntry(artifacts, "egg").owned, 1);
  for (const ParrotIndexEntry& e : artifacts) EXPECT_NE(e.category, "material") << e.id;

  // The chest entry: by its marker, or by owning a chest.
  ParrotState fresh = createDefaultParrotState();
  EXPECT_FALSE(parrotIndexEntries(ParrotIndexTab::Drops, &fresh, {}).front().discovered);
  EXPECT_TRUE(parrotIndexEntries(ParrotIndexTab::Drops, &fresh, {2, 1, 0}).front().discovered);
  EXPECT_TRUE(parrotIndexEntries(ParrotIndexTab::Drops, &parrot, {}).front().discovered);

  const auto materials = parrotIndexEntries(ParrotIndexTab::Materials, &fresh, {});
  for (const ParrotIndexEntry& e : materials) EXPECT_EQ(e.category, "material") << e.id;

  // The icon is put together from slot and rarity, so this change must turn the beak's into
  // "beak_epic" and leave the armor at "armor_common".
  fresh.equipmentUpgrades.beak.rarity = "epic";
  const auto gear = parrotIndexEntries(ParrotIndexTab::Equipment, &fresh, {});
  ASSERT_EQ(gear.size(), 2u);
  EXPECT_EQ(gear[0].rarity, "epic");
  EXPECT_EQ(gear[0].icon, "beak_epic");
  EXPECT_EQ(gear[1].icon, "armor_common");
}

}  // namespace
}  // namespace qwib
