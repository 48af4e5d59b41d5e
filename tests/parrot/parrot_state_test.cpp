/*
 * Checks how a stored parrot is repaired on load. Each test writes a small save as JSON, reads it
 * into a game state and runs ensureParrotState on it, then looks at what became of the bad values.
 * Clock and random seed are fixed, so ids generated along the way can be checked. The inventory
 * cases matter most, since slots and layouts refer to items by id and have to follow when items
 * merge or disappear.
 */
#include "game/parrot/parrot_state.h"

#include <gtest/gtest.h>

#include <string>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/state/saved_state.h"

namespace qwib {
namespace {

constexpr double kNow = 1700000000000;

// Builds the whole game state, not just the parrot, because the expedition and the level of one
// sunflower upgrade decide whether the archivist's book is owed.
GameState ensured(const std::string& text) {
  GameState state = stateFromJson(Json::parse(text));
  Random random(5);
  ensureParrotState(state.parrot, state.expedition, state.sunflowerUpgrades.level("d_unlock_archivist_tree"), kNow,
                    random);
  return state;
}

GameState ensuredParrot(const std::string& parrot) { return ensured(R"({"parrot": )" + parrot + "}"); }

// The extra text lands just before the closing brace, so it must start with a comma.
std::string item(const char* id, const char* name, const char* extra = "") {
  return std::string(R"({"instanceId": ")") + id + R"(", "name": ")" + name + "\"" + extra + "}";
}

// Gives EXPECT_EQ a vector to compare with, as a bare braced list cannot be an operand of ==. A
// nullptr in the list stands for an empty slot.
std::vector<IdRef> refs(std::initializer_list<IdRef> list) { return list; }

TEST(ParrotState, PotionThresholdSnapsToFivesWithinRange) {
  // Values go to the nearest multiple of 5 and then into 5 to 95: 47.5 becomes 50, 99 would be 100
  // and stops at 95, and 2 would be 0 and is raised to 5. Zero, 0.3 and text fall back to 30.
  const std::pair<const char*, double> cases[] = {{"33", 35}, {"0", 30},    {"\"x\"", 30}, {"99", 95},
                                                  {"2", 5},   {"47.5", 50}, {"0.3", 30}};
  for (const auto& [stored, expected] : cases) {
    const GameState state = ensuredParrot(std::string(R"({"autoPotionHealthThreshold": )") + stored + "}");
    EXPECT_EQ(state.parrot.autoPotionHealthThreshold, expected) << stored;
  }
}

// Forty items exceed the inventory size of 33, yet loading must not throw away what a player
// already owns, and each item keeps a place in the layout.
TEST(ParrotState, KeepsAnOverfullInventory) {
  std::string items;
  for (int i = 0; i < 40; ++i) items += (i ? "," : "") + item(("e" + std::to_string(i)).c_str(), "Forest Egg");
  const GameState state = ensuredParrot(R"({"artifactInventory": [)" + items + "]}");
  EXPECT_EQ(state.parrot.artifactInventory.size(), 40u);
  EXPECT_EQ(state.parrot.artifactInventoryLayout.size(), 40u);
}

TEST(ParrotState, EquippedSlotsDropThirdCopiesRelicsDuplicatesAndUnknownIds) {
  // The count of 7 loads as 3, which gives five slots for seven references. The third feather,
  // both relics, the repeated c1 and the unknown id all go.
  const GameState state = ensuredParrot(R"({"reqwibCount": 7, "artifactInventory": [)" + item("c1", "Crow Feather") +
                                        "," + item("c2", "Crow Feather") + "," + item("c3", "Crow Feather") + "," +
                                        item("v", "Veil Fang", R"(, "infusionLevel": 2)") + "," +
                                        item("w", "Watcher's Oath", R"(, "infusionLevel": 4)") +
                                        R"(], "equippedArtifacts": ["c1", "c2", "c3", "v", "w", "c1", "gone"]})");
  const ParrotState& p = state.parrot;
  EXPECT_EQ(parrotArtifactSlotCount(p), 5);
  EXPECT_EQ(p.equippedArtifacts, refs({"c1", "c2", nullptr, nullptr, nullptr}));
  // The equipped relic with the highest infusion takes the relic slot.
  EXPECT_EQ(p.relicSlot, IdRef("w"));
  // Index 3 is the item stored as "Veil Fang", which loads under another name.
  EXPECT_EQ(p.artifactInventory[3].name, "Heart of the Veil");
}

TEST(ParrotState, StacksMergeAndReferencesFollowTheSurvivor) {
  const GameState state = ensuredParrot(
      R"({"artifactInventory": [)" + item("p1", "Healing Potion", R"(, "count": 2)") + "," +
      item("e", "Forest Egg", R"(, "count": 4)") + "," + item("p2", "Healing Potion", R"(, "count": 3.6)") + "," +
      item("a1", "rare spirit trash") + "," + item("a2", "Rare Spirit Aura", R"(, "count": 0)") +
      R"(], "potionSlot": "p2", "artifactInventoryLayout": ["p2", null, "e", "a2"]})");
  const ParrotState& p = state.parrot;
  ASSERT_EQ(p.artifactInventory.size(), 3u);
  // The first record survives: 2 plus 3.6 floored to 3 makes 5. The potion slot and the layout
  // pointed at p2 and must now point at p1.
  EXPECT_EQ(p.artifactInventory[0].count, 5);
  EXPECT_EQ(p.artifactInventory[1].count, 4);  // not stacking, but a count of 1 or more is kept
  EXPECT_EQ(p.artifactInventory[2].name, "Rare Spirit Aura");
  // A missing count and a count of 0 are both taken as 1, so the two records add up to 2. Their
  // different names end up as one.
  EXPECT_EQ(p.artifactInventory[2].count, 2);
  EXPECT_EQ(p.potionSlot, IdRef("p1"));
  // Material records leave the old combined layout for their own.
  EXPECT_EQ(p.artifactInventoryLayout, refs({"p1", nullptr, "e"}));
  EXPECT_EQ(p.materialInventoryLayout, refs({"a1"}));
}

TEST(ParrotState, UnknownAndUnreadableItemsGoToASnapshot) {
  // One item has a name the game does not know, the other lacks an instanceId. Neither can be
  // used, so both are set aside just as they were stored.
  const GameState state =
      ensuredParrot(R"({"artifactInventory": [)" + item("x", "Old Boot") + "," + R"({"name": "Forest Egg"}, )" +
                    item("e", "Forest Egg") + R"(], "equippedArtifacts": ["x", "e", null], "potionSlot": "x"})");
  const ParrotState& p = state.parrot;
  ASSERT_EQ(p.artifactInventory.size(), 1u);
  // The unknown id is emptied in place, and "e" keeps its second slot.
  EXPECT_EQ(p.equippedArtifacts, refs({nullptr, "e", nullptr}));
  EXPECT_TRUE(p.potionSlot.isNull());
  ASSERT_TRUE(p.legacyRecoverySnapshots);
  const Json& snapshot = p.legacyRecoverySnapshots->back();
  EXPECT_EQ(snapshot["reason"], "unsupported-artifacts");
  EXPECT_EQ(snapshot["artifacts"], Json::parse(R"([{"instanceId": "x", "name": "Old Boot"}, {"name": "Forest Egg"}])"));
}

TEST(ParrotState, GrantsTheArchivistsBookWhenOwed) {
  struct Case {
    const char* extra;
    bool granted;
  };
  // The book needs both the encounter version and the defeat, and is not owed once the tree it
  // unlocks has a level.
  const Case cases[] = {
      {R"("expedition": {"archivistEncounterVersion": 1, "archivistDefeated": true})", true},
      {R"("expedition": {"archivistEncounterVersion": 0, "archivistDefeated": true})", false},
      {R"("expedition": {"archivistEncounterVersion": 1, "archivistDefeated": true},
          "sunflowerUpgrades": {"d_unlock_archivist_tree": 1})",
       false},
  };
  for (const Case& c : cases) {
    const GameState state = ensured(std::string("{") + c.extra + "}");
    const auto& items = state.parrot.artifactInventory;
    EXPECT_EQ(items.size(), c.granted ? 1u : 0u) << c.extra;
    if (!c.granted) continue;
    // The text comparison fixes the order of the fields too, along with the granted item's id and
    // its lock.
    EXPECT_EQ(js::stringify(toJson(items[0])),
              R"({"instanceId":"quest_archivist_book","name":"Archivist's Book","count":1,"locked":true})");
    EXPECT_EQ(state.parrot.materialInventoryLayout, refs({"quest_archivist_book"}));
    EXPECT_EQ(state.parrot.discoveredArtifacts, std::vector<std::string>{"Archivist's Book"});
  }
  // Owned already: not granted twice.
  const GameState owned = ensured(R"({"expedition": {"archivistEncounterVersion": 1, "archivistDefeated": true},
      "parrot": {"artifactInventory": [)" +
                                  item("b", "Archivist's Book") + "]}}");
  // The owned book has a different id from the granted one, so ownership is recognised by the item
  // and not by its id.
  EXPECT_EQ(owned.parrot.artifactInventory.size(), 1u);
}

TEST(ParrotState, EquipmentListHoldsExactlyTheTwoStarters) {
  // Armour and beak share an id and stand in the wrong order, with a spare beak and a string
  // behind them. The beak goes first and keeps "same", so the armour needs a new id.
  const GameState state = ensuredParrot(R"({"equipmentInventory": [
      {"equipmentId": "basic_armor", "instanceId": "same"}, {"equipmentId": "basic_beak", "instanceId": "same"},
      {"equipmentId": "basic_beak", "instanceId": "second"}, "junk"]})");
  const ParrotState& p = state.parrot;
  const Json& list = *p.equipmentInventory;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["instanceId"], "same");
  EXPECT_EQ(list[0]["equipmentId"], "basic_beak");
  const std::string armorId = list[1]["instanceId"];
  // The middle part is kNow written in base 36, so changing the clock constant breaks this check.
  // Six generated characters follow it.
  EXPECT_EQ(armorId.rfind("equip_basic_armor_" + std::string("loyw3v28") + "_", 0), 0u) << armorId;
  EXPECT_EQ(armorId.size(), std::string("equip_basic_armor_loyw3v28_").size() + 6);
  // The equipped reference has to name the new id, or it would point at no armour.
  EXPECT_EQ(p.equippedArmorInstanceId, armorId);
  // Only the unreadable entry is put in the snapshot. The spare beak is dropped without a record
  // there.
  EXPECT_EQ((*p.legacyRecoverySnapshots)[0]["equipment"], Json::array({"junk"}));
}

TEST(ParrotState, SkillsAndSettings) {
  // One save with many faults, each repaired by itself. Unknown and repeated rarities go while the
  // order stays, a negative multiplier is unset, and the inventory size returns to 33. The beak's
  // unknown rarity becomes common, while its level 9 is cut to 5.
  const GameState state = ensuredParrot(R"({"skills": {"hp": -3, "lifeRegen": 2, "armor": 9},
      "autoDiscardArtifactRarities": ["epic", "mythic", "epic", "common"], "rangeControlMultiplier": -1,
      "maxInventorySize": 50, "skillPoints": "12345678901234567890", "equipmentUpgrades": {"beak":
      {"rarity": "mythic", "level": 9}}})");
  const ParrotState& p = state.parrot;
  EXPECT_EQ(p.skills.hp, 0);
  EXPECT_EQ(p.skills.lifeRegen, 2);
  EXPECT_EQ(js::stringify(toJson(p.skills)), R"({"hp":0,"lifeRegen":2,"damage":0})");
  EXPECT_EQ(p.autoDiscardArtifactRarities, (std::vector<std::string>{"epic", "common"}));
  EXPECT_FALSE(p.rangeControlMultiplier);
  EXPECT_EQ(p.maxInventorySize, 33);
  EXPECT_EQ(p.skillPoints, "12345678901234567000");
  EXPECT_EQ(p.equipmentUpgrades.beak.rarity, "common");
  EXPECT_EQ(p.equipmentUpgrades.beak.level, 5);
}

TEST(ParrotState, KeysTheDefaultDoesNotKnowAreDropped) {
  // Unknown keys are placed at the top level and inside two nested objects. Known keys beside them
  // must keep their values.
  const GameState state = ensuredParrot(R"({"oldField": 1, "skills": {"hp": 1, "speedy": 2},
      "autoAuraConversion": {"spirit_trash": true, "mystery": true}})");
  const Json parrot = toJson(state.parrot);
  EXPECT_FALSE(parrot.contains("oldField"));
  EXPECT_EQ(js::stringify(toJson(state.parrot.skills)), R"({"hp":1,"lifeRegen":0,"damage":0})");
  EXPECT_FALSE(toJson(state.parrot.autoAuraConversion).contains("mystery"));
  EXPECT_TRUE(state.parrot.autoAuraConversion.spirit_trash);
}

}  // namespace
}  // namespace qwib
