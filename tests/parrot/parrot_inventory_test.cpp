/*
 * Exercises the rules by which a parrot's items are stored, stacked, spent, laid out, sorted and
 * equipped. Records live in artifactInventory, while the two layouts, the equipped slots, the
 * relic slot and the potion slot point at them by instance id, so many tests change a record and
 * then check what still refers to it. States come from loadParrot and have already passed through
 * the load's own repairs; where a test needs a state that a load would not leave, it pushes
 * records by hand. Generators have fixed seeds, so runs repeat.
 */
#include "game/parrot/parrot_inventory.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "tests/parrot/parrot_fixture.h"

namespace qwib {
namespace {

using parrot_test::inventoryJson;
using parrot_test::itemJson;
using parrot_test::itemsJson;
using parrot_test::kNowMs;
using parrot_test::loadParrot;

// The id has to be one the catalogue knows, because the lookup's pointer is dereferenced straight
// away. The result refers to the catalogue's own definition and is not a copy.
const ArtifactDefinition& catalogueItem(const char* id) { return *findArtifactById(id); }

// Keeps inventory order and repeated names, so a comparison shows which records are left and in
// what sequence.
std::vector<std::string> recordNames(const ParrotState& parrot) {
  std::vector<std::string> out;
  for (const ParrotItem& record : parrot.artifactInventory) out.push_back(record.name);
  return out;
}

// Turns a braced list into a typed vector inside a function call. Written straight into EXPECT_EQ,
// the commas between the braces would be read as separators of macro arguments.
std::vector<IdRef> slotRefs(std::initializer_list<IdRef> list) { return list; }

// Each category holds 33 records, and the category counts as full from 33 upwards: 32 eggs leave
// room, 33 do not. A save holding 40 keeps all of them, so used may exceed max and code that
// computes the free room has to expect a negative difference.
TEST(ParrotInventory, CapacityCountsRecordsPerCategory) {
  struct Case {
    const char* label;
    std::string items;
    ParrotItemCategory category;
    double used;
    bool full;
  };
  // 500 auras in one record use one place, because capacity counts records and ignores their
  // counts.
  const std::string stackedAura = itemJson("a", "Spirit Aura", R"(, "count": 500)");
  const Case cases[] = {
      {"32 artifacts", itemsJson("e", "Forest Egg", 32), ParrotItemCategory::Artifact, 32, false},
      {"33 artifacts", itemsJson("e", "Forest Egg", 33), ParrotItemCategory::Artifact, 33, true},
      {"40 kept from a save", itemsJson("e", "Forest Egg", 40), ParrotItemCategory::Artifact, 40, true},
      {"artifacts leave materials free", itemsJson("e", "Forest Egg", 40), ParrotItemCategory::Material, 0, false},
      {"a stack is one record", stackedAura, ParrotItemCategory::Material, 1, false},
      {"potions are artifacts", itemJson("p", "Healing Potion", R"(, "count": 3)"), ParrotItemCategory::Artifact, 1,
       false},
  };
  for (const Case& c : cases) {
    const ParrotState parrot = loadParrot(inventoryJson(c.items));
    const ParrotInventoryCapacity capacity = parrotInventoryCapacity(&parrot, c.category);
    EXPECT_EQ(capacity.used, c.used) << c.label;
    EXPECT_EQ(capacity.max, 33) << c.label;
    EXPECT_EQ(capacity.isFull, c.full) << c.label;
  }
  // With no parrot the answer is 0 of 0 and full, so a caller that looks at isFull alone is
  // already turned away.
  const ParrotInventoryCapacity none = parrotInventoryCapacity(nullptr);
  EXPECT_EQ(none.used, 0);
  EXPECT_EQ(none.max, 0);
  EXPECT_TRUE(none.isFull);
}

// An add either grows an existing record, which needs no room, or pushes a new one, which needs
// room unless ignoreCapacity is set. The amount is brought to a whole number of at least 1 first:
// a missing amount, -5 and NaN become 1, and 2.7 becomes 2.
TEST(ParrotInventory, AddingStacksGrowsEvenWhenFullAndNewRecordsNeedRoom) {
  struct Case {
    const char* label;
    std::string items;
    const char* id;
    std::optional<double> amount;
    bool ignoreCapacity;
    bool added;
    size_t records;
    double lastCount;  // count of the record of that name afterwards
  };
  const std::string fullArtifacts = itemsJson("e", "Forest Egg", 33);
  // 32 eggs and one potion make exactly 33 records. The category is therefore full, yet a second
  // potion takes the count from 1 to 2 while the number of records stays 33.
  const std::string fullWithPotion = itemsJson("e", "Forest Egg", 32) + "," + itemJson("p", "Healing Potion");
  std::string sixTiers;
  const char* tiers[] = {"Spirit Aura",      "Uncommon Spirit Aura",  "Rare Spirit Aura",
                         "Epic Spirit Aura", "Legendary Spirit Aura", "Archivist's Book"};
  // The separator goes before each item except the first. The six records bear different names, so
  // adding 5 to the rare tier must take that record from 1 to 6 and leave the number of records at
  // 6.
  for (int i = 0; i < 6; ++i) sixTiers += std::string(i ? "," : "") + itemJson("t" + std::to_string(i), tiers[i]);
  const Case cases[] = {
      {"a second potion stacks in a full category", fullWithPotion, "full_potion", std::nullopt, false, true, 33, 2},
      {"a new item is refused when full", fullArtifacts, "crow_feather", std::nullopt, false, false, 33, 0},
      {"ignoreCapacity pushes anyway", fullArtifacts, "crow_feather", std::nullopt, true, true, 34, 1},
      {"amounts floor", "", "full_potion", 2.7, false, true, 1, 2},
      {"an amount below 1 is 1", "", "full_potion", -5.0, false, true, 1, 1},
      {"a NaN amount is 1", "", "full_potion", std::nan(""), false, true, 1, 1},
      {"a single item is one record whatever the amount", "", "skull", 4.0, false, true, 1, 1},
      {"an aura tier goes through the aura rule", sixTiers, "rare_spirit_trash", 5.0, false, true, 6, 6},
  };
  for (const Case& c : cases) {
    // Each case loads its own state, because adding changes the inventory and would otherwise
    // affect the cases after it.
    ParrotState parrot = loadParrot(inventoryJson(c.items));
    Random random(3);
    EXPECT_EQ(addParrotItem(&parrot, catalogueItem(c.id), c.amount, c.ignoreCapacity, kNowMs, random), c.added)
        << c.label;
    EXPECT_EQ(parrot.artifactInventory.size(), c.records) << c.label;
    // A refused add must leave no trace, so the feather's count stays at 0 in the full category.
    EXPECT_EQ(countParrotItemsNamed(&parrot, catalogueItem(c.id).name), c.lastCount) << c.label;
  }
  Random random(3);
  EXPECT_FALSE(addParrotItem(nullptr, catalogueItem("egg"), 1.0, false, kNowMs, random));
}

TEST(ParrotInventory, TheStrangeKeySkipsTheMaterialCapacity) {
  // Materials stack, so a load never leaves 33 of them: the full category is built by hand.
  ParrotState parrot = loadParrot(inventoryJson(""));
  // The loop fills the category with records of one name, which also leaves an owned tier that can
  // still grow.
  for (int i = 0; i < 33; ++i) {
    ParrotItem record;
    record.instanceId = "m" + std::to_string(i);
    record.name = "Spirit Aura";
    record.count = 1;
    parrot.artifactInventory.push_back(record);
  }
  // Stops the test here if the setup did not fill the category, since the refusal below would then
  // prove nothing.
  ASSERT_TRUE(isParrotInventoryFull(&parrot, ParrotItemCategory::Material));
  Random random(1);
  // The epic tier has no record yet, so it would need a new place and is refused.
  EXPECT_FALSE(addParrotAura(&parrot, "epic_spirit_trash", 3, kNowMs, random));
  // Growth goes to the first record of the tier: 1 + 3 gives the 4 expected at index 0, with no
  // new record needed.
  EXPECT_TRUE(addParrotAura(&parrot, "spirit_trash", 3, kNowMs, random)) << "an owned tier still grows";
  EXPECT_EQ(parrot.artifactInventory[0].count, 4);
  // ignoreCapacity is false here, so it is the item itself that gets past the full category.
  EXPECT_TRUE(addParrotItem(&parrot, catalogueItem("strange_key"), 1.0, false, kNowMs, random));
  EXPECT_EQ(parrot.artifactInventory.back().name, "Strange Key");
}

TEST(ParrotInventory, NewRecordsGetFreshIdsAndTheirNamesAreDiscovered) {
  ParrotState parrot = loadParrot(inventoryJson(""));
  Random random(9);
  ASSERT_TRUE(addParrotItem(&parrot, catalogueItem("egg"), std::nullopt, false, kNowMs, random));
  ASSERT_TRUE(addParrotItem(&parrot, catalogueItem("egg"), std::nullopt, false, kNowMs, random));
  // This reference into the vector holds as long as nothing more is added, since a growing vector
  // may move its records.
  const std::string& id = parrot.artifactInventory[0].instanceId;
  // An id is a prefix, the time in milliseconds and seven further characters. Both eggs are added
  // at the same kNowMs, so the time cannot tell them apart; the last part has to differ.
  EXPECT_EQ(id.rfind("art_1700000000000_", 0), 0u) << id;
  EXPECT_EQ(id.size(), std::string("art_1700000000000_").size() + 7);
  EXPECT_NE(parrot.artifactInventory[0].instanceId, parrot.artifactInventory[1].instanceId);
  // Two eggs were added but the name is listed once, as discovery is recorded by name and not by
  // record.
  EXPECT_EQ(parrot.discoveredArtifacts, std::vector<std::string>{"Forest Egg"});
}

TEST(ParrotInventory, AConsumableFillsAnEmptyPotionSlotOnly) {
  ParrotState parrot = loadParrot(inventoryJson(""));
  Random random(2);
  ASSERT_TRUE(addParrotItem(&parrot, catalogueItem("minor_heal_pot"), 1.0, false, kNowMs, random));
  // Copied instead of referenced, because the next add may reallocate the inventory.
  const std::string first = parrot.artifactInventory[0].instanceId;
  EXPECT_EQ(parrot.potionSlot, IdRef(first));
  ASSERT_TRUE(addParrotItem(&parrot, catalogueItem("full_potion"), 1.0, false, kNowMs, random));
  // The second potion is stored but does not displace the first, so a player's bound potion
  // survives a pickup.
  EXPECT_EQ(parrot.potionSlot, IdRef(first));
}

// The aura rule treats amounts differently from addParrotItem. Zero and negative amounts succeed
// without adding anything, where the general add would raise them to 1, and NaN is refused instead
// of becoming 1. Fractions are floored in both, so 12.9 adds 12.
TEST(ParrotInventory, AuraAmounts) {
  struct Case {
    const char* label;
    const char* id;
    double amount;
    bool answer;
    double count;
  };
  const Case cases[] = {
      {"a new tier record", "epic_spirit_trash", 12.9, true, 12},
      {"nothing to add", "epic_spirit_trash", 0, true, 0},
      {"a negative amount adds nothing", "epic_spirit_trash", -4, true, 0},
      {"NaN is refused", "epic_spirit_trash", std::nan(""), false, 0},
      {"infinity is refused", "epic_spirit_trash", INFINITY, false, 0},
      {"not a tier", "gold_ore", 5, false, 0},
  };
  for (const Case& c : cases) {
    ParrotState parrot = loadParrot(inventoryJson(""));
    Random random(4);
    EXPECT_EQ(addParrotAura(&parrot, c.id, c.amount, kNowMs, random), c.answer) << c.label;
    // The count is checked after refusals too, so a false answer also has to mean that nothing was
    // stored.
    EXPECT_EQ(parrotAuraCount(&parrot, c.id), c.count) << c.label;
  }
}

// The total is settled before anything is taken, so a spend either succeeds in full or changes
// nothing. Taking starts at the end: for 5 out of 3 and 4, the last record gives its 4 and
// disappears, and the first gives 1 and keeps 2.
TEST(ParrotInventory, SpendingByNameTakesTheLastRecordsFirstOrNothing) {
  struct Case {
    const char* label;
    double amount;
    bool answer;
    std::vector<double> counts;  // of the Spirit Aura records left, in order
  };
  const Case cases[] = {
      {"5 of 3 + 4 leaves one record of 2", 5, true, {2}},
      {"4 removes the last record", 4, true, {3}},
      {"all of it", 7, true, {}},
      {"a short spend takes nothing", 8, false, {3, 4}},
      {"a fraction is refused", 2.5, false, {3, 4}},
      {"NaN is refused", std::nan(""), false, {3, 4}},
      {"nothing to take", 0, true, {3, 4}},
  };
  for (const Case& c : cases) {
    // Two aura records (a save written before stacks merged is repaired on load, so build them directly).
    ParrotState parrot = loadParrot(inventoryJson(itemJson("e", "Forest Egg")));
    for (const auto& [id, count] : {std::pair<const char*, double>{"a1", 3}, {"a2", 4}}) {
      ParrotItem record;
      record.instanceId = id;
      record.name = "Spirit Aura";
      record.count = count;
      parrot.artifactInventory.push_back(record);
    }
    // Pushing records by hand does not touch the layout. This step gives both their cells, without
    // which the layout check at the end of the loop would have no cells to see removed.
    normalizeParrotMaterialLayout(parrot);
    EXPECT_EQ(spendParrotAura(&parrot, "spirit_trash", c.amount), c.answer) << c.label;
    std::vector<double> counts;
    for (const ParrotItem& record : parrot.artifactInventory)
      if (record.name == "Spirit Aura") counts.push_back(record.countOrOne());
    // Comparing the whole list checks the order as well as the sum: taking 4 from the front would
    // leave one record of 3 too, but taking 5 that way would remove the first and leave 2 in the
    // second.
    EXPECT_EQ(counts, c.counts) << c.label;
    EXPECT_EQ(parrot.materialInventoryLayout.size(), c.counts.size())
        << c.label << ": a removed record leaves its cell";
  }
}

TEST(ParrotInventory, ARemovedRecordLeavesItsSlots) {
  ParrotState parrot =
      loadParrot(inventoryJson(itemJson("p", "Healing Potion", R"(, "count": 2)"), R"(, "potionSlot": "p")"));
  // Records are chosen by a test on the name instead of by id. Taking 2 of 2 empties the record,
  // and then the potion slot and the layout cell that pointed to it have to be cleared as well.
  EXPECT_TRUE(spendParrotItems(
      &parrot, [](std::string_view name) { return name == "Healing Potion"; }, 2));
  EXPECT_TRUE(parrot.artifactInventory.empty());
  EXPECT_TRUE(parrot.potionSlot.isNull());
  EXPECT_TRUE(parrot.artifactInventoryLayout.empty());
}

// Names are compared whole, without regard to case or outer spaces: "Rare Spirit Aura" contains
// "Spirit Aura" but is not the base tier. A translated name counts when the caller passes that
// translation along, and an id that is no aura tier, such as gold_ore, does not match even its own
// item's name.
TEST(ParrotInventory, AuraAndKeyAliases) {
  struct Case {
    const char* tier;  // "" for the Strange Key
    const char* name;
    const char* translated;
    bool matches;
  };
  const Case cases[] = {
      {"spirit_trash", "Spirit Aura", "", true},
      {"spirit_trash", "  SPIRIT TRASH ", "", true},
      {"spirit_trash", "spirit_trash", "", true},
      {"spirit_trash", "Rare Spirit Aura", "", false},
      {"spirit_trash", "Aura Espiritual", "Aura Espiritual", true},
      {"spirit_trash", "Aura Espiritual", "", false},
      {"rare_spirit_trash", "rare spirit aura", "", true},
      {"rare_spirit_trash", "spirit aura", "", false},
      {"uncommon_spirit_trash", "Uncommon Spirit Trash", "", true},
      {"mythic_spirit_trash", "mythic spirit aura", "", true},
      {"gold_ore", "Gold Ore", "", false},
      {"", "Strange Key", "", true},
      {"", " legendary KEY", "", true},
      {"", "Chave Estranha", "Chave Estranha", true},
      {"", "key", "", false},
  };
  for (const Case& c : cases) {
    // An empty tier selects the key check. That one accepts " legendary KEY" as an older spelling
    // of the key, but the bare word "key" is too little to match.
    const bool matches =
        *c.tier ? isAuraTierName(c.tier, c.name, c.translated) : isStrangeKeyName(c.name, c.translated);
    EXPECT_EQ(matches, c.matches) << c.tier << " / " << c.name;
  }
}

// Ore counts as one total over the mine's number and any ore records left in the inventory: 10 + 4
// + 2 = 16. Spending first folds the records into the number and then looks whether there is
// enough, so even a refused spend can change both.
TEST(ParrotInventory, GoldOreLivesInTheMineCount) {
  ParrotState parrot =
      loadParrot(inventoryJson(itemJson("g1", "Gold Ore", R"(, "count": 4)") + "," + itemJson("e", "Forest Egg")));
  // An old record under a variant name, as an older build kept it.
  ParrotItem variant;
  variant.instanceId = "g2";
  variant.name = " gold_ore ";
  variant.count = 2;
  parrot.artifactInventory.push_back(variant);
  // The hand-made record needs a cell of its own, so that the folding has two cells to deal with.
  parrot.materialInventoryLayout.push_back(IdRef("g2"));

  EXPECT_EQ(parrotGoldOreCount(&parrot, 10), 16);
  double ore = 10;
  EXPECT_FALSE(consumeParrotGoldOre(&parrot, ore, 17)) << "not enough";
  EXPECT_EQ(ore, 16) << "the records were folded in all the same";
  EXPECT_EQ(recordNames(parrot), std::vector<std::string>{"Forest Egg"});
  // Both cells remain after their records have gone, so folding ore does not shift the other
  // materials on the grid.
  EXPECT_EQ(parrot.materialInventoryLayout, slotRefs({"", ""}));
  // Fractions and negative amounts are refused outright; they are not rounded or treated as
  // nothing.
  EXPECT_FALSE(consumeParrotGoldOre(&parrot, ore, 1.5));
  EXPECT_FALSE(consumeParrotGoldOre(&parrot, ore, -1));
  EXPECT_TRUE(consumeParrotGoldOre(&parrot, ore, 16));
  EXPECT_EQ(ore, 0);
  // The second gain would overflow to infinity, so the sum is held at DBL_MAX and the call still
  // succeeds.
  EXPECT_TRUE(gainParrotGoldOre(&parrot, ore, DBL_MAX));
  EXPECT_TRUE(gainParrotGoldOre(&parrot, ore, DBL_MAX));
  EXPECT_EQ(ore, DBL_MAX) << "capped at the largest finite number";

  // Stored ore always ends up as a finite whole number of at least 0: NaN and negatives become 0,
  // 7.9 becomes 7 and infinity becomes DBL_MAX.
  const std::pair<double, double> stored[] = {{std::nan(""), 0}, {-3, 0}, {7.9, 7}, {INFINITY, DBL_MAX}};
  for (const auto& [value, expected] : stored) EXPECT_EQ(normalizeGoldOre(value), expected) << value;
}

// The load lays the artifacts out as a, b, c in cells 0 to 2 and puts the aura in the separate
// material layout. The steps after that build on one another, since each move changes the same
// layout.
TEST(ParrotInventory, GridShowsVisibleRecordsAndDragsSwapCells) {
  ParrotState parrot =
      loadParrot(inventoryJson(itemJson("a", "Crow Feather") + "," + itemJson("b", "Forest Egg") + "," +
                               itemJson("c", "Skull of Reckoning") + "," + itemJson("s", "Spirit Aura")));
  // A filter hides records without closing the gap: b keeps cell 1, which shows as nullptr, and c
  // stays in cell 2.
  const ParrotVisibleIds visible{"a", "c"};
  const auto cells = parrotInventoryGrid(parrot, ParrotItemCategory::Artifact, 5, &visible);
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[0]->instanceId, "a");
  EXPECT_EQ(cells[1], nullptr) << "not visible";
  EXPECT_EQ(cells[2]->instanceId, "c");
  EXPECT_EQ(cells[3], nullptr);

  // Dropping a on an occupied cell exchanges the two, so c moves to cell 0.
  ASSERT_TRUE(reorderParrotInventory(parrot, ParrotItemCategory::Artifact, "a", 2));
  EXPECT_EQ(parrot.artifactInventoryLayout.size(), 33u) << "grown to the grid's size";
  EXPECT_EQ(parrot.artifactInventoryLayout[0], IdRef("c"));
  EXPECT_EQ(parrot.artifactInventoryLayout[2], IdRef("a"));
  // Cell 32 is the last of the 33. It is empty, so the exchange leaves b's old cell 1 empty. No
  // filter is passed, which is why b can be moved although the set above does not contain it.
  ASSERT_TRUE(reorderParrotInventory(parrot, ParrotItemCategory::Artifact, "b", 32));
  EXPECT_EQ(parrot.artifactInventoryLayout[32], IdRef("b"));
  EXPECT_TRUE(parrot.artifactInventoryLayout[1].isNull());

  struct Refusal {
    const char* label;
    const char* id;
    ParrotItemCategory category;
    double target;
    const ParrotVisibleIds* visible;
  };
  // Targets arrive as doubles, so values that are no valid index have to be turned away before
  // they are used as one.
  const Refusal refusals[] = {
      {"not visible", "b", ParrotItemCategory::Artifact, 0, &visible},
      {"another category", "s", ParrotItemCategory::Artifact, 0, nullptr},
      {"unknown id", "zz", ParrotItemCategory::Artifact, 0, nullptr},
      {"beyond the grid", "a", ParrotItemCategory::Artifact, 1e9, nullptr},
      {"negative", "a", ParrotItemCategory::Artifact, -1, nullptr},
      {"NaN", "a", ParrotItemCategory::Artifact, std::nan(""), nullptr},
  };
  // Taken once before the loop, because each refusal must leave the layout exactly as it was.
  const std::vector<IdRef> before = parrot.artifactInventoryLayout;
  for (const Refusal& r : refusals) {
    EXPECT_FALSE(reorderParrotInventory(parrot, r.category, r.id, r.target, r.visible)) << r.label;
    EXPECT_EQ(parrot.artifactInventoryLayout, before) << r.label;
  }
  // The same aura that was refused as an artifact moves freely once its own category is named.
  EXPECT_TRUE(reorderParrotInventory(parrot, ParrotItemCategory::Material, "s", 3));
  EXPECT_EQ(parrot.materialInventoryLayout[3], IdRef("s"));
}

TEST(ParrotInventory, QuickSortOrdersTheArtifactGrid) {
  ParrotState parrot = loadParrot(inventoryJson(
      itemJson("egg", "Forest Egg") + "," + itemJson("skullLocked", "Skull of Reckoning", R"(, "locked": true)") + "," +
      itemJson("skullB", "Skull of Reckoning", R"(, "infusionLevel": 1)") + "," +
      itemJson("skullA", "Skull of Reckoning", R"(, "infusionLevel": 1)") + "," +
      itemJson("skullHigh", "Skull of Reckoning", R"(, "infusionLevel": 3)") + "," + itemJson("storm", "Storm Locket") +
      "," + itemJson("pot", "Healing Potion") + "," + itemJson("aura", "Spirit Aura") + "," +
      itemJson("veil", "Heart of the Veil")));
  // Names as a language might show them: the locket sorts before the skull.
  quickSortParrotArtifactInventory(parrot, [](const ArtifactDefinition& record) {
    // Gives the locket alone another display name. "a locket" comes before "Skull of Reckoning",
    // whereas "Storm Locket" would come after it, so the result shows that the supplied names are
    // used.
    return std::string_view(record.id) == "storm_locket" ? std::string("a locket") : std::string(record.name);
  });
  // Among equal names the higher infusion level comes first, so level 3 leads the skulls. The two
  // at level 1 end as skullA, skullB although they were loaded the other way round. The aura is
  // absent because it belongs to the material grid.
  EXPECT_EQ(parrot.artifactInventoryLayout,
            slotRefs({"veil", "storm", "skullHigh", "skullA", "skullB", "skullLocked", "pot", "egg"}));
  // Case is ignored. By character code "Banana" would come before "apple" and "Zed" before
  // "alpha", the opposite of both expected results.
  EXPECT_EQ(compareParrotItemNames("apple", "Banana"), -1);
  EXPECT_EQ(compareParrotItemNames("Zed", "alpha"), 1);
}

// The return value says whether the record was found, not whether it is now locked: unlocking
// returns true as well.
TEST(ParrotInventory, LockingFlips) {
  ParrotState parrot = loadParrot(inventoryJson(itemJson("e", "Forest Egg")));
  EXPECT_TRUE(toggleParrotItemLock(parrot, "e"));
  EXPECT_EQ(parrot.artifactInventory[0].locked, true);
  EXPECT_TRUE(toggleParrotItemLock(parrot, "e"));
  EXPECT_EQ(parrot.artifactInventory[0].locked, false);
  EXPECT_FALSE(toggleParrotItemLock(parrot, "nope"));
}

TEST(ParrotInventory, EquippingFollowsTheClickRules) {
  struct Step {
    const char* click;
    ParrotEquipResult result;
    std::vector<IdRef> slots;
    const char* relic;   // "" for none
    const char* potion;  // "" for none
  };
  const std::string items = itemJson("c1", "Crow Feather") + "," + itemJson("c2", "Crow Feather") + "," +
                            itemJson("c3", "Crow Feather") + "," + itemJson("egg", "Forest Egg") + "," +
                            itemJson("skull", "Skull of Reckoning") + "," + itemJson("book", "Archivist's Book") + "," +
                            itemJson("veil", "Heart of the Veil") + "," + itemJson("oath", "Watcher's Oath") + "," +
                            itemJson("pot", "Minor Healing Potion") + "," + itemJson("pot2", "Healing Potion");
  // All steps run on one state, so each row starts from the slots of the row above and the order
  // matters. c3 is refused while a slot is still free, which shows the limit of two copies by
  // itself. Taking c2 off leaves a hole in the middle, and c3 then fits because one copy remains
  // and fills that hole. Relics and potions have their own slots, where a new item replaces the
  // old one.
  const Step steps[] = {
      {"book", ParrotEquipResult::NoEffect, {nullptr, nullptr, nullptr}, "", "pot"},
      {"c1", ParrotEquipResult::Equipped, {"c1", nullptr, nullptr}, "", "pot"},
      {"c2", ParrotEquipResult::Equipped, {"c1", "c2", nullptr}, "", "pot"},
      {"c3", ParrotEquipResult::MaxCopies, {"c1", "c2", nullptr}, "", "pot"},
      {"egg", ParrotEquipResult::Equipped, {"c1", "c2", "egg"}, "", "pot"},
      {"skull", ParrotEquipResult::SlotsFull, {"c1", "c2", "egg"}, "", "pot"},
      {"veil", ParrotEquipResult::RelicEquipped, {"c1", "c2", "egg"}, "veil", "pot"},
      {"oath", ParrotEquipResult::RelicEquipped, {"c1", "c2", "egg"}, "oath", "pot"},
      {"oath", ParrotEquipResult::RelicUnequipped, {"c1", "c2", "egg"}, "", "pot"},
      {"pot2", ParrotEquipResult::PotionBound, {"c1", "c2", "egg"}, "", "pot2"},
      {"pot2", ParrotEquipResult::PotionUnbound, {"c1", "c2", "egg"}, "", ""},
      {"c2", ParrotEquipResult::Unequipped, {"c1", nullptr, "egg"}, "", ""},
      {"c3", ParrotEquipResult::Equipped, {"c1", "c3", "egg"}, "", ""},
      {"missing", ParrotEquipResult::NotFound, {"c1", "c3", "egg"}, "", ""},
  };
  ParrotState parrot = loadParrot(inventoryJson(items, R"(, "potionSlot": "pot")"));
  for (const Step& step : steps) {
    EXPECT_EQ(toggleParrotItemEquip(parrot, step.click), step.result) << step.click;
    EXPECT_EQ(parrot.equippedArtifacts, step.slots) << step.click;
    // The relic slot may be unset or hold an empty reference; value_or makes both compare alike.
    EXPECT_EQ(parrot.relicSlot.value_or(IdRef()), *step.relic ? IdRef(step.relic) : IdRef()) << step.click;
    EXPECT_EQ(parrot.potionSlot, *step.potion ? IdRef(step.potion) : IdRef()) << step.click;
  }
  // A Reqwib opens a fourth slot.
  parrot.reqwibCount = 1;
  // The skull was refused with SlotsFull above, and nothing but the reqwibCount has made room for
  // it since: the three slots are still taken, and it goes into the fourth.
  EXPECT_EQ(toggleParrotItemEquip(parrot, "skull"), ParrotEquipResult::Equipped);
  EXPECT_EQ(parrot.equippedArtifacts, slotRefs({"c1", "c3", "egg", "skull"}));
}

TEST(ParrotInventory, LoadoutNamesAndInfusionLevels) {
  ParrotState parrot = loadParrot(
      inventoryJson(itemJson("c", "Crow Feather", R"(, "infusionLevel": 2)") + "," + itemJson("e", "Forest Egg") + "," +
                        itemJson("v", "Heart of the Veil", R"(, "infusionLevel": 4)"),
                    R"(, "reqwibCount": 1, "equippedArtifacts": [null, "c", "e", null], "relicSlot": "v")"));
  // The list follows the slots, empty ones included, and the relic comes last. Positions therefore
  // carry meaning and gaps must not be closed.
  const std::vector<std::optional<std::string>> expected = {std::nullopt, "Crow Feather", "Forest Egg", std::nullopt,
                                                            "Heart of the Veil"};
  EXPECT_EQ(equippedParrotArtifactNames(parrot), expected);
  // The keys use the same positions: the feather sits at index 1, and the relic follows four slots
  // at index 4. The egg has no infusion and gets no entry.
  EXPECT_EQ(equippedParrotArtifactInfusionLevels(parrot), Json::parse(R"({"slot:1": 2, "slot:4": 4})"));
  parrot.relicSlot = IdRef();
  EXPECT_EQ(equippedParrotArtifactNames(parrot).back(), std::nullopt);
}

}  // namespace
}  // namespace qwib
