// The forge's rules over prepared records: the ladder's costs and gates, equipment steps that spend
// aura and gold together or not at all, conversion bounds and refusals, the automatic passes,
// infusion, and fusion's reasons and faults, each refusal leaving the record as it was.
#include "game/parrot/parrot_forge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/parrot/parrot_inventory.h"
#include "tests/parrot/parrot_fixture.h"

namespace qwib {
namespace {

using parrot_test::inventoryJson;
using parrot_test::itemJson;
using parrot_test::loadParrot;

class FakeForgeHost final : public ParrotForgeHost {
 public:
  explicit FakeForgeHost(ParrotState* state) : state_(state), random_(11) {}

  ParrotState* parrot() override { return state_; }
  double goldOre() override { return ore; }
  bool spendGoldOre(double amount) override {
    if (refuseGoldSpend || !(amount >= 0) || amount != std::floor(amount) || ore < amount) return false;
    ore -= amount;
    return true;
  }
  double mineHighestArea() const override { return area; }
  double refinementLevel(EquipmentSlot slot) const override { return refinements[static_cast<int>(slot)]; }
  void setRefinementLevel(EquipmentSlot slot, double level) override { refinements[static_cast<int>(slot)] = level; }
  bool commonMilestoneUnlocked() const override { return milestone; }
  double skillPointsSacrificed() const override { return milestone ? 450 : 0; }
  double commonMilestoneThreshold() const override { return 450; }
  double parrotReqwibCount() const override { return reqwibs; }
  double sunflowerLevel(std::string_view id) const override {
    const auto it = nodes.find(std::string(id));
    return it == nodes.end() ? 0 : it->second;
  }
  AuraTierNames auraTierNames() override { return {}; }
  Random& random() override { return random_; }
  double nowMs() const override { return parrot_test::kNowMs; }
  void showForgeMessage(std::string_view text, std::string_view color) override {
    messages.push_back(std::string(text));
    colors.push_back(std::string(color));
  }
  void afterForgeSuccess() override { ++successes; }

  double ore = 0;
  double area = 0;
  double refinements[3] = {0, 0, 0};
  bool milestone = true;
  bool refuseGoldSpend = false;
  double reqwibs = 0;
  std::map<std::string, double> nodes;
  std::vector<std::string> messages, colors;
  int successes = 0;

 private:
  ParrotState* state_;
  Random random_;
};

std::string upgradesJson(const std::string& rarity, int level) {
  return R"(, "equipmentUpgrades": {"beak": {"rarity": ")" + rarity + R"(", "level": )" + std::to_string(level) +
         R"(}, "armor": {"rarity": ")" + rarity + R"(", "level": )" + std::to_string(level) +
         R"(}, "aura": {"rarity": ")" + rarity + R"(", "level": )" + std::to_string(level) + "}}";
}

std::string aura(const std::string& id, const std::string& name, double count) {
  return itemJson(id, name, R"(, "count": )" + std::to_string(static_cast<long long>(count)));
}

// Everything a refusal must leave alone.
struct ForgeSnapshot {
  std::string parrot;
  double ore;
  double refinements[3];
  bool operator==(const ForgeSnapshot& o) const {
    return parrot == o.parrot && ore == o.ore && refinements[0] == o.refinements[0] &&
           refinements[1] == o.refinements[1] && refinements[2] == o.refinements[2];
  }
};
ForgeSnapshot snapshot(const ParrotState& parrot, const FakeForgeHost& host) {
  return {toJson(parrot).dump(), host.ore, {host.refinements[0], host.refinements[1], host.refinements[2]}};
}

struct NextActionCase {
  const char* rarity;
  int level;
  double refinement;
  double area;
  EquipmentForgeAction action;
  double cost;
  const char* auraId;
  double gold;
  double gate;  // 0: none
};

TEST(ParrotForgeRules, NextActionClimbsTheLadderWithCostsAndGates) {
  const double cap = EQUIPMENT_MAX_REFINEMENT_LEVEL;
  const NextActionCase cases[] = {
      {"common", 1, 0, 0, EquipmentForgeAction::Upgrade, 10, "spirit_trash", 0, 0},
      {"common", 4, 0, 0, EquipmentForgeAction::Upgrade, 1000, "spirit_trash", 0, 0},
      {"rare", 2, 0, 0, EquipmentForgeAction::Upgrade, 100, "rare_spirit_trash", 0, 0},
      {"common", 5, 0, 0, EquipmentForgeAction::Evolve, 1, "uncommon_spirit_trash", 0, 0},
      {"rare", 5, 0, 0, EquipmentForgeAction::Evolve, 1, "epic_spirit_trash", 0, 0},
      {"epic", 5, 0, 0, EquipmentForgeAction::Evolve, 0, "", 3, 1},
      {"epic", 5, 0, 1, EquipmentForgeAction::Evolve, 0, "", 3, 0},
      {"legendary", 1, 0, 1, EquipmentForgeAction::Upgrade, 0, "", 8, 0},
      {"legendary", 2, 0, 1, EquipmentForgeAction::Upgrade, 0, "", 24, 3},
      {"legendary", 4, 0, 3, EquipmentForgeAction::Upgrade, 0, "", 160, 5},
      {"legendary", 5, 0, 0, EquipmentForgeAction::Refine, 0, "", 180, 5},
      {"legendary", 5, 1, 5, EquipmentForgeAction::Refine, 0, "", 540, 6},
      {"legendary", 5, 2, 9, EquipmentForgeAction::Refine, 0, "", 1620, 0},
      {"legendary", 5, 3, 0, EquipmentForgeAction::Refine, 0, "", 25000, 7},
      {"legendary", 5, 13, 7, EquipmentForgeAction::Refine, 0, "", std::ceil(25000 * std::pow(1.08, 10)), 8},
      {"legendary", 5, 32, 99, EquipmentForgeAction::Refine, 10, "mythic_spirit_trash",
       std::ceil(25000 * std::pow(1.08, 29)), 0},
      {"legendary", 5, cap - 1, 1e300, EquipmentForgeAction::Refine, std::ceil(10 * std::pow(1.08, cap - 33)),
       "mythic_spirit_trash", std::ceil(25000 * std::pow(1.08, cap - 4)), 0},
      {"legendary", 5, cap, 1e300, EquipmentForgeAction::Max, 0, "", 0, 0},
  };
  for (const NextActionCase& c : cases) {
    SCOPED_TRACE(std::string(c.rarity) + " " + std::to_string(c.level) + " r" + std::to_string(c.refinement));
    const EquipmentNextAction next =
        equipmentNextAction(normalizeEquipmentStep(c.rarity, c.level), c.refinement, c.area);
    EXPECT_EQ(next.action, c.action);
    EXPECT_EQ(next.cost, c.cost);
    EXPECT_EQ(next.auraId, c.auraId);
    EXPECT_EQ(next.goldCost, c.gold);
    EXPECT_EQ(next.requiredMineArea.value_or(0), c.gate);
    if (c.action == EquipmentForgeAction::Refine) EXPECT_EQ(next.refinementLevel, c.refinement + 1);
  }
}

// One equipment call on a prepared record: what it answers, shows and leaves behind.
struct UpgradeCase {
  const char* name;
  std::string parrot;
  double ore, area, refinement;
  bool milestone, refuseGold;
  bool evolve;  // tryEvolveEquipment instead of tryUpgradeEquipment
  const char* slot;
  bool ok;
  const char* message;
  const char* rarityAfter;
  int levelAfter;
  double oreAfter;
  double refinementAfter;
  double spiritAfter;  // the tier the step pays in, or mythic for tempers
};

TEST(ParrotForge, EquipmentStepsSpendAuraAndGoldTogetherOrNotAtAll) {
  const std::string spirit10 = aura("s", "Spirit Aura", 10);
  const std::string uncommon1 = aura("u", "Uncommon Spirit Aura", 1);
  const std::string mythic10 = aura("m", "Mythic Spirit Aura", 10);
  const std::string mythic9 = aura("m", "Mythic Spirit Aura", 9);
  const double e30Gold = std::ceil(25000 * std::pow(1.08, 29));
  const UpgradeCase cases[] = {
      {"common I pays 10 aura", inventoryJson(spirit10, upgradesJson("common", 1)), 0, 0, 0, true, false, false, "beak",
       true, "PUNCH COMMON II", "common", 2, 0, 0, 0},
      {"common I short of aura", inventoryJson(aura("s", "Spirit Aura", 9), upgradesJson("common", 1)), 0, 0, 0, true,
       false, false, "beak", false, "NOT ENOUGH AURA", "common", 1, 0, 0, 9},
      {"no milestone", inventoryJson(spirit10, upgradesJson("common", 1)), 0, 0, 0, false, false, false, "beak", false,
       "MILESTONE I REQUIRED", "common", 1, 0, 0, 10},
      {"common V evolves", inventoryJson(uncommon1, upgradesJson("common", 5)), 0, 0, 0, true, false, false, "armor",
       true, "ARMOR EVOLVED TO UNCOMMON!", "uncommon", 1, 0, 0, 0},
      {"evolve below V", inventoryJson(uncommon1, upgradesJson("common", 3)), 0, 0, 0, true, false, true, "armor",
       false, "REACH MAX LEVEL FIRST", "common", 3, 0, 0, 1},
      {"epic V behind area 1", inventoryJson("", upgradesJson("epic", 5)), 3, 0, 0, true, false, false, "aura", false,
       "MINE: DEFEAT THE AREA 1 GIANT ORE", "epic", 5, 3, 0, 0},
      {"epic V to legendary", inventoryJson("", upgradesJson("epic", 5)), 5, 1, 0, true, false, false, "aura", true,
       "SPIRIT AURA EVOLVED TO LEGENDARY!", "legendary", 1, 2, 0, 0},
      {"legendary II short of gold", inventoryJson("", upgradesJson("legendary", 1)), 7, 1, 0, true, false, false,
       "beak", false, "NOT ENOUGH GOLD ORE", "legendary", 1, 7, 0, 0},
      {"legendary II for 8 gold", inventoryJson("", upgradesJson("legendary", 1)), 8, 1, 0, true, false, false, "beak",
       true, "PUNCH LEGENDARY II", "legendary", 2, 0, 0, 0},
      {"legendary evolve is maxed", inventoryJson("", upgradesJson("legendary", 5)), 0, 9, 0, true, false, true, "beak",
       false, "ALREADY MAXED", "legendary", 5, 0, 0, 0},
      {"temper 1", inventoryJson("", upgradesJson("legendary", 5)), 200, 5, 0, true, false, false, "beak", true,
       "PUNCH: Temper 1 (+25%)", "legendary", 5, 20, 1, 0},
      {"eternal temper 1", inventoryJson("", upgradesJson("legendary", 5)), 25000, 7, 3, true, false, false, "armor",
       true, "ARMOR: Eternal Temper 1 (+1%)", "legendary", 5, 0, 4, 0},
      {"eternal 30 pays mythic aura and gold", inventoryJson(mythic10, upgradesJson("legendary", 5)), e30Gold, 10, 32,
       true, false, false, "beak", true, nullptr, "legendary", 5, 0, 33, 0},
      {"eternal 30 short of mythic aura keeps the gold", inventoryJson(mythic9, upgradesJson("legendary", 5)), e30Gold,
       10, 32, true, false, false, "beak", false, "NOT ENOUGH AURA", "legendary", 5, e30Gold, 32, 9},
      {"eternal 30 short of gold keeps the aura", inventoryJson(mythic10, upgradesJson("legendary", 5)), e30Gold - 1,
       10, 32, true, false, false, "beak", false, "NOT ENOUGH GOLD ORE", "legendary", 5, e30Gold - 1, 32, 10},
      {"eternal 30 with a gold spend that fails keeps the aura", inventoryJson(mythic10, upgradesJson("legendary", 5)), e30Gold, 10, 32,
       true, true, false, "beak", false, "NOT ENOUGH GOLD ORE", "legendary", 5, e30Gold, 32, 10},
  };
  for (const UpgradeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParrotState parrot = loadParrot(c.parrot);
    FakeForgeHost host(&parrot);
    host.ore = c.ore;
    host.area = c.area;
    host.milestone = c.milestone;
    host.refuseGoldSpend = c.refuseGold;
    for (double& r : host.refinements) r = c.refinement;
    ParrotForge forge(host);
    const ForgeSnapshot before = snapshot(parrot, host);
    const bool ok = c.evolve ? forge.tryEvolveEquipment(c.slot) : forge.tryUpgradeEquipment(c.slot);
    EXPECT_EQ(ok, c.ok);
    ASSERT_EQ(host.messages.size(), 1u);
    if (c.message) EXPECT_EQ(host.messages[0], c.message);
    const EquipmentUpgrade& up = *parseEquipmentSlot(c.slot) == EquipmentSlot::Beak    ? parrot.equipmentUpgrades.beak
                                 : *parseEquipmentSlot(c.slot) == EquipmentSlot::Armor ? parrot.equipmentUpgrades.armor
                                                                                       : parrot.equipmentUpgrades.aura;
    EXPECT_EQ(up.rarity, c.rarityAfter);
    EXPECT_EQ(up.level, c.levelAfter);
    EXPECT_EQ(host.ore, c.oreAfter);
    EXPECT_EQ(host.refinementLevel(*parseEquipmentSlot(c.slot)), c.refinementAfter);
    const double paid = std::string(c.name).find("30") != std::string::npos ? parrotAuraCount(&parrot, "mythic_spirit_trash")
                        : std::string(c.parrot).find("Uncommon") != std::string::npos
                            ? parrotAuraCount(&parrot, "uncommon_spirit_trash")
                            : parrotAuraCount(&parrot, "spirit_trash");
    EXPECT_EQ(paid, c.spiritAfter);
    EXPECT_EQ(host.successes, c.ok ? 1 : 0);
    if (!c.ok) EXPECT_EQ(snapshot(parrot, host), before);
  }
}

TEST(ParrotForge, EquipmentCallsWithUnknownSlotsChangeNothing) {
  ParrotState parrot = loadParrot(inventoryJson(aura("s", "Spirit Aura", 1000), upgradesJson("common", 1)));
  FakeForgeHost host(&parrot);
  ParrotForge forge(host);
  const ForgeSnapshot before = snapshot(parrot, host);
  for (const char* slot : {"", "wing", "BEAK", "__proto__", "beak "}) {
    EXPECT_FALSE(forge.tryUpgradeEquipment(slot));
    EXPECT_FALSE(forge.tryEvolveEquipment(slot));
  }
  EXPECT_EQ(snapshot(parrot, host), before);
  EXPECT_TRUE(host.messages.empty());
}

TEST(ParrotForge, ForgeUnlocksWithMilestoneAndProgressOrTenAura) {
  ParrotState fresh = loadParrot(inventoryJson(aura("s", "Spirit Aura", 9)));
  FakeForgeHost host(&fresh);
  ParrotForge forge(host);
  EXPECT_FALSE(forge.isParrotForgeUnlocked());
  fresh.artifactInventory[0].count = 10;
  EXPECT_TRUE(forge.isParrotForgeUnlocked());
  host.milestone = false;
  EXPECT_FALSE(forge.isParrotForgeUnlocked());
  host.milestone = true;
  fresh.artifactInventory.clear();
  fresh.equipmentUpgrades.armor.level = 2;
  EXPECT_TRUE(forge.isParrotForgeUnlocked());
}

TEST(ParrotForge, ConversionTakesWholeBatchesWithinItsBounds) {
  ParrotState parrot = loadParrot(inventoryJson(aura("s", "Spirit Aura", 149)));
  FakeForgeHost host(&parrot);
  ParrotForge forge(host);
  const AuraBatchBounds bounds = forge.getSpiritAuraConversionBatchBounds();
  EXPECT_EQ(bounds.min, 1);
  EXPECT_EQ(bounds.max, 2);
  EXPECT_TRUE(forge.tryConvertSpiritAuraToRare(2));
  EXPECT_EQ(parrotAuraCount(&parrot, "spirit_trash"), 49);
  EXPECT_EQ(parrotAuraCount(&parrot, "uncommon_spirit_trash"), 2);
  EXPECT_EQ(host.messages.back(), "100 SPIRIT AURA -> 2 UNCOMMON SPIRIT AURA");
  EXPECT_EQ(host.colors.back(), FORGE_COLOR_CONVERTED);

  EXPECT_TRUE(forge.tryDismantleAura("uncommon_spirit_trash", 1));
  EXPECT_EQ(parrotAuraCount(&parrot, "spirit_trash"), 74);
  EXPECT_EQ(parrotAuraCount(&parrot, "uncommon_spirit_trash"), 1);
  EXPECT_EQ(host.messages.back(), "1 UNCOMMON SPIRIT AURA -> 25 SPIRIT AURA");
}

TEST(ParrotForge, ConversionRefusalsChangeNothing) {
  struct Case {
    const char* name;
    std::string items;
    double reqwibs;
    bool milestone;
    bool dismantle;
    const char* auraId;
    double batches;
    const char* message;  // nullptr: refused without a message
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string spirit = aura("s", "Spirit Aura", 149);
  const Case cases[] = {
      {"NaN batches", spirit, 0, true, false, "spirit_trash", nan, "SELECT x1+"},
      {"infinite batches", spirit, 0, true, false, "spirit_trash", inf, "SELECT x1+"},
      {"zero batches", spirit, 0, true, false, "spirit_trash", 0, "SELECT x1+"},
      {"negative batches", spirit, 0, true, false, "spirit_trash", -3, "SELECT x1+"},
      {"huge batches", spirit, 0, true, false, "spirit_trash", 1e300, "NEED 5e+301 SPIRIT AURA"},
      {"one batch too many", spirit, 0, true, false, "spirit_trash", 3, "NEED 150 SPIRIT AURA"},
      {"huge dismantle", aura("u", "Uncommon Spirit Aura", 4), 0, true, true, "uncommon_spirit_trash", 1e300,
       "NEED 1e+300 UNCOMMON SPIRIT AURA"},
      {"common dismantle", spirit, 0, true, true, "spirit_trash", 1, "SPIRIT AURA IS ALREADY MINIMUM"},
      {"too few", aura("s", "Spirit Aura", 49), 0, true, false, "spirit_trash", 1, "NEED 50 SPIRIT AURA"},
      {"no milestone", spirit, 0, false, false, "spirit_trash", 1, "MILESTONE I REQUIRED"},
      {"legendary before Reqwib III", aura("l", "Legendary Spirit Aura", 500), 2, false, false,
       "legendary_spirit_trash", 1, "REQUIRES REQWIB III"},
      {"mythic cannot convert", aura("m", "Mythic Spirit Aura", 500), 3, true, false, "mythic_spirit_trash", 1,
       "MYTHIC SPIRIT AURA IS ALREADY MAXED"},
      {"unknown tier", spirit, 0, true, false, "gold_ore", 1, nullptr},
      {"unknown dismantle", spirit, 0, true, true, "__proto__", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParrotState parrot = loadParrot(inventoryJson(c.items));
    FakeForgeHost host(&parrot);
    host.reqwibs = c.reqwibs;
    host.milestone = c.milestone;
    ParrotForge forge(host);
    const ForgeSnapshot before = snapshot(parrot, host);
    EXPECT_FALSE(c.dismantle ? forge.tryDismantleAura(c.auraId, c.batches) : forge.tryConvertAura(c.auraId, c.batches));
    EXPECT_EQ(snapshot(parrot, host), before);
    if (c.message) {
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0], c.message);
    } else {
      EXPECT_TRUE(host.messages.empty());
    }
  }
}

TEST(ParrotForge, LegendaryAuraConvertsToMythicAfterThreeReqwibsAndMythicDismantlesFreely) {
  ParrotState parrot = loadParrot(inventoryJson(aura("l", "Legendary Spirit Aura", 100) + "," +
                                                aura("m", "Mythic Spirit Aura", 1)));
  FakeForgeHost host(&parrot);
  ParrotForge forge(host);
  EXPECT_TRUE(forge.tryDismantleAura("mythic_spirit_trash", 1));
  EXPECT_EQ(parrotAuraCount(&parrot, "legendary_spirit_trash"), 125);
  host.reqwibs = 3;
  EXPECT_TRUE(forge.tryConvertAura("legendary_spirit_trash", 2));
  EXPECT_EQ(parrotAuraCount(&parrot, "mythic_spirit_trash"), 2);
  EXPECT_EQ(parrotAuraCount(&parrot, "legendary_spirit_trash"), 25);
}

// A material category full of records, none of them the target tier.
ParrotState fullMaterialBag(double lastUncommonCount) {
  ParrotState parrot = loadParrot(inventoryJson(""));
  auto push = [&](const std::string& id, const std::string& name, double count) {
    ParrotItem item;
    item.instanceId = id;
    item.name = name;
    item.count = count;
    parrot.artifactInventory.push_back(item);
  };
  for (int i = 0; i < 32; ++i) push("u" + std::to_string(i), "Uncommon Spirit Aura", 50);
  push("last", "Uncommon Spirit Aura", lastUncommonCount);
  normalizeParrotMaterialLayout(parrot);
  return parrot;
}

TEST(ParrotForge, FullMaterialBagMakesConversionUseUpTheLastRecord) {
  ParrotState parrot = fullMaterialBag(120);
  FakeForgeHost host(&parrot);
  ParrotForge forge(host);
  const AuraBatchBounds bounds = forge.getAuraConversionBatchBounds("uncommon_spirit_trash");
  EXPECT_EQ(bounds.min, 3);  // ceil(120 / 50)
  EXPECT_EQ(bounds.max, std::floor((32 * 50 + 120) / 50.0));
  const ForgeSnapshot before = snapshot(parrot, host);
  EXPECT_FALSE(forge.tryConvertAura("uncommon_spirit_trash", 2));
  EXPECT_EQ(host.messages.back(), "SELECT x3+");
  EXPECT_EQ(snapshot(parrot, host), before);
  EXPECT_TRUE(forge.tryConvertAura("uncommon_spirit_trash", 3));
  EXPECT_EQ(parrotAuraCount(&parrot, "rare_spirit_trash"), 3);
  EXPECT_EQ(findParrotItem(parrot, "last"), nullptr);

  // When the last record cannot be used up by the batches the aura pays for, nothing fits.
  ParrotState stuck = fullMaterialBag(60);
  for (int i = 0; i < 32; ++i) stuck.artifactInventory[static_cast<size_t>(i)].count = 1;
  FakeForgeHost stuckHost(&stuck);
  ParrotForge stuckForge(stuckHost);
  const AuraBatchBounds none = stuckForge.getAuraConversionBatchBounds("uncommon_spirit_trash");
  EXPECT_EQ(none.min, 0);
  EXPECT_EQ(none.max, 0);
  const ForgeSnapshot stuckBefore = snapshot(stuck, stuckHost);
  EXPECT_FALSE(stuckForge.tryConvertAura("uncommon_spirit_trash", 1));
  EXPECT_EQ(stuckHost.messages.back(), "INVENTORY FULL");
  EXPECT_EQ(snapshot(stuck, stuckHost), stuckBefore);
}

TEST(ParrotForge, AutoConversionUnlocksByTierAndCascadesInOnePass) {
  ParrotState parrot = loadParrot(inventoryJson(aura("s", "Spirit Aura", 2550), upgradesJson("legendary", 1)));
  FakeForgeHost host(&parrot);
  host.area = 1;
  ParrotForge forge(host);
  // The common tier waits for the three sunflower nodes at level 5.
  host.nodes = {{"d_spirit_scouting", 5}, {"d_spirit_shell", 5}, {"d_spirit_momentum", 4}};
  EXPECT_FALSE(forge.isAuraAutoConversionUnlocked("spirit_trash"));
  EXPECT_FALSE(forge.setAuraAutoConversionEnabled("spirit_trash", true));
  EXPECT_FALSE(parrot.autoAuraConversion.spirit_trash);
  host.nodes["d_spirit_momentum"] = 5;
  EXPECT_TRUE(forge.setAuraAutoConversionEnabled("uncommon_spirit_trash", true));
  EXPECT_TRUE(forge.setAuraAutoConversionEnabled("spirit_trash", true));  // runs a pass at once
  EXPECT_EQ(parrotAuraCount(&parrot, "spirit_trash"), 0);
  EXPECT_EQ(parrotAuraCount(&parrot, "uncommon_spirit_trash"), 1);
  EXPECT_EQ(parrotAuraCount(&parrot, "rare_spirit_trash"), 1);

  // A tier some slot still pays in stays locked; the epic tier also needs mine area 1.
  parrot.equipmentUpgrades.armor = {"rare", 5, {}};
  EXPECT_FALSE(forge.isAuraAutoConversionUnlocked("epic_spirit_trash"));
  parrot.equipmentUpgrades.armor = {"legendary", 1, {}};
  EXPECT_TRUE(forge.isAuraAutoConversionUnlocked("epic_spirit_trash"));
  host.area = 0;
  EXPECT_FALSE(forge.isAuraAutoConversionUnlocked("epic_spirit_trash"));
  EXPECT_FALSE(forge.isAuraAutoConversionUnlocked("legendary_spirit_trash"));
  host.reqwibs = 3;
  EXPECT_TRUE(forge.isAuraAutoConversionUnlocked("legendary_spirit_trash"));
  EXPECT_FALSE(forge.setAuraAutoConversionEnabled("mythic_spirit_trash", true));
  EXPECT_FALSE(forge.setAuraAutoConversionEnabled("", true));

  // A tier that was switched on and then locks again is skipped by the pass.
  parrot.artifactInventory.push_back(parrot.artifactInventory.front());
  parrot.artifactInventory.back().instanceId = "again";
  parrot.artifactInventory.back().name = "Spirit Aura";
  parrot.artifactInventory.back().count = 100;
  host.nodes["d_spirit_shell"] = 1;
  EXPECT_FALSE(forge.runAutoConversionPass());
  EXPECT_EQ(parrotAuraCount(&parrot, "spirit_trash"), 100);
}

TEST(ParrotForge, InfusionClimbsToTheRarityCapAndRefusesOddItems) {
  ParrotState parrot = loadParrot(inventoryJson(
      itemJson("shield", "Small Shield", R"(, "infusionLevel": 4)") + "," + aura("u", "Uncommon Spirit Aura", 150) +
      "," + itemJson("potion", "Minor Healing Potion") + "," + aura("s", "Spirit Aura", 5)));
  FakeForgeHost host(&parrot);
  ParrotForge forge(host);
  const std::optional<InfusionInfo> info = forge.getInfusionInfo("shield");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->currentLevel, 4);
  EXPECT_EQ(info->maxLevel, 5);
  EXPECT_EQ(info->cost, 100);
  EXPECT_EQ(info->auraId, "uncommon_spirit_trash");
  EXPECT_TRUE(info->canInfuse);
  EXPECT_DOUBLE_EQ(info->statMultiplier, 1.48);
  EXPECT_DOUBLE_EQ(info->nextStatMultiplier, 1.6);

  EXPECT_TRUE(forge.tryInfuseArtifact("shield"));
  EXPECT_EQ(findParrotItem(parrot, "shield")->infusion(), 5);
  EXPECT_EQ(parrotAuraCount(&parrot, "uncommon_spirit_trash"), 50);
  EXPECT_EQ(host.messages.back(), "Small Shield INFUSED TO +5!");
  EXPECT_EQ(forge.pendingForgeInfuseFx.value_or(""), "shield");

  const ForgeSnapshot before = snapshot(parrot, host);
  EXPECT_FALSE(forge.tryInfuseArtifact("shield"));
  EXPECT_EQ(host.messages.back(), "MAX INFUSION");
  for (const char* id : {"potion", "u", "nobody", ""}) {
    EXPECT_FALSE(forge.tryInfuseArtifact(id));
    EXPECT_EQ(host.messages.back(), "CANNOT INFUSE THIS ITEM");
    EXPECT_FALSE(forge.getInfusionInfo(id));
  }
  EXPECT_EQ(snapshot(parrot, host), before);
}

TEST(ParrotForge, InfusionShortOfAuraNamesTheTierAndRepeatsTheLastCost) {
  ParrotState parrot =
      loadParrot(inventoryJson(itemJson("heart", "Heart of the Veil", R"(, "infusionLevel": 14)") + "," +
                               aura("m", "Mythic Spirit Aura", 599)));
  FakeForgeHost host(&parrot);
  ParrotForge forge(host);
  EXPECT_EQ(forge.getInfusionInfo("heart")->cost, 600);
  EXPECT_FALSE(forge.tryInfuseArtifact("heart"));
  EXPECT_EQ(host.messages.back(), "NOT ENOUGH AURA: MYTHIC SPIRIT AURA");
  EXPECT_EQ(infusionCost("common", 3), 50);
  EXPECT_EQ(infusionCost("common", 1e300), 50);
  EXPECT_EQ(infusionCost("rare", std::numeric_limits<double>::quiet_NaN()), 25);
}

// Three rares, an epic, a legendary pair, an equipped and a locked rare, and aura.
std::string fusionBag(double rareAura) {
  return inventoryJson(itemJson("r1", "Wooden Flute") + "," + itemJson("r2", "Spirit Vest") + "," +
                           itemJson("r3", "Spirit Feather") + "," + itemJson("r4", "Wooden Flute") + "," +
                           itemJson("rl", "Spirit Vest", R"(, "locked": true)") + "," + itemJson("e1", "Holy Symbol") +
                           "," + itemJson("l1", "Divine Symbol") + "," + itemJson("l2", "Divine Symbol") + "," +
                           itemJson("l3", "Divine Symbol") + "," +
                           aura("aura", "Rare Spirit Aura", rareAura) + "," + aura("legaura", "Legendary Spirit Aura", 5000),
                       R"(, "equippedArtifacts": ["r4", null, null])");
}

TEST(ParrotForge, FusionReasonsAreTestedInOrderAndChangeNothing) {
  struct Case {
    std::vector<std::string> ids;
    double rareAura;
    const char* reason;
    const char* message;
  };
  const Case cases[] = {
      {{"r1", "r2"}, 200, "needThreeArtifacts", "SELECT 3 DIFFERENT ARTIFACTS"},
      {{"r1", "r2", "r3", "e1"}, 200, "needThreeArtifacts", "SELECT 3 DIFFERENT ARTIFACTS"},
      {{"r1", "r1", "r2"}, 200, "needThreeArtifacts", "SELECT 3 DIFFERENT ARTIFACTS"},
      {{"r1", "r2", "ghost"}, 200, "artifactNotFound", "ARTIFACT NOT FOUND"},
      {{"r1", "r2", "r4"}, 200, "cannotFuseEquipped", "CANNOT FUSE EQUIPPED ITEMS"},
      {{"r1", "rl", "r4"}, 200, "cannotFuseEquipped", "CANNOT FUSE EQUIPPED ITEMS"},
      {{"r1", "r2", "rl"}, 200, "cannotFuseLocked", "CANNOT FUSE LOCKED ITEMS"},
      {{"r1", "r2", "aura"}, 200, "cannotFuseMaterial", "CANNOT FUSE MATERIALS"},
      {{"r1", "r2", "e1"}, 200, "mustBeSameRarity", "ALL 3 MUST BE SAME RARITY"},
      {{"l1", "l2", "l3"}, 200, "cannotFuseLegendary", "CANNOT FUSE LEGENDARY ITEMS"},
      {{"r1", "r2", "r3"}, 199, "notEnoughAura", "NOT ENOUGH AURA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ParrotState parrot = loadParrot(fusionBag(c.rareAura));
    FakeForgeHost host(&parrot);
    ParrotForge forge(host);
    const FusionCheck check = forge.canFuseArtifacts(c.ids);
    EXPECT_FALSE(check.valid);
    EXPECT_EQ(check.reason, c.reason);
    const ForgeSnapshot before = snapshot(parrot, host);
    EXPECT_FALSE(forge.tryFuseArtifacts(c.ids));
    EXPECT_EQ(snapshot(parrot, host), before);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], c.message);
  }
}

TEST(ParrotForge, FusingThreeRaresPaysRareAuraForOneEpic) {
  ParrotState parrot = loadParrot(fusionBag(250));
  FakeForgeHost host(&parrot);
  ParrotForge forge(host);
  forge.fusionSlotInstanceIds = {"r1", "r2", "r3"};
  const FusionCheck check = forge.canFuseArtifacts({"r1", "r2", "r3"});
  EXPECT_TRUE(check.valid);
  EXPECT_EQ(check.targetRarity, "epic");
  EXPECT_EQ(check.auraCost, 200);
  const size_t records = parrot.artifactInventory.size();
  ASSERT_TRUE(forge.tryFuseArtifacts({"r1", "r2", "r3"}));
  for (const char* id : {"r1", "r2", "r3"}) EXPECT_EQ(findParrotItem(parrot, id), nullptr);
  EXPECT_EQ(parrot.artifactInventory.size(), records - 2);
  EXPECT_EQ(parrotAuraCount(&parrot, "rare_spirit_trash"), 50);
  const ParrotItem& made = parrot.artifactInventory.back();
  const ArtifactDefinition* record = findArtifactByName(made.name);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::string(record->rarity), "epic");
  EXPECT_FALSE(record->stackable || record->isConsumable() || record->material);
  EXPECT_NE(std::find(parrot.discoveredArtifacts.begin(), parrot.discoveredArtifacts.end(), made.name),
            parrot.discoveredArtifacts.end());
  EXPECT_EQ(host.messages.back(), "FORGED " + made.name + " (EPIC)!");
  EXPECT_EQ(forge.fusionSlotInstanceIds, (std::array<std::string, 3>{}));
  EXPECT_EQ(host.successes, 1);
}

TEST(ParrotForge, AFaultAtAnyFusionStepRestoresAuraAndRecords) {
  for (FusionStep fault :
       {FusionStep::SpendAura, FusionStep::RemoveInputs, FusionStep::AddResult, FusionStep::Commit}) {
    SCOPED_TRACE(static_cast<int>(fault));
    ParrotState parrot = loadParrot(fusionBag(200));
    FakeForgeHost host(&parrot);
    ParrotForge forge(host);
    forge.fusionSlotInstanceIds = {"r1", "r2", "r3"};
    const ForgeSnapshot before = snapshot(parrot, host);
    std::vector<FusionStep> reached;
    EXPECT_FALSE(forge.tryFuseArtifacts({"r1", "r2", "r3"}, [&](FusionStep step) {
      reached.push_back(step);
      return step != fault;
    }));
    EXPECT_EQ(reached.back(), fault);
    EXPECT_EQ(snapshot(parrot, host), before);
    EXPECT_EQ(host.messages.back(), "CANNOT FUSE");
    EXPECT_EQ(forge.fusionSlotInstanceIds, (std::array<std::string, 3>{"r1", "r2", "r3"}));
    EXPECT_EQ(host.successes, 0);
  }
}

TEST(ParrotForge, FusionSlotRefusalsMatchTheFusionReasons) {
  ParrotState parrot = loadParrot(fusionBag(200));
  EXPECT_EQ(fusionSlotRefusal(&parrot, "r1"), "");
  EXPECT_EQ(fusionSlotRefusal(&parrot, "r4"), FUSION_EQUIPPED);
  EXPECT_EQ(fusionSlotRefusal(&parrot, "rl"), FUSION_LOCKED);
  EXPECT_EQ(fusionSlotRefusal(&parrot, "aura"), FUSION_MATERIAL);
  EXPECT_EQ(fusionSlotRefusal(&parrot, "l1"), FUSION_LEGENDARY);
  EXPECT_EQ(fusionSlotRefusal(&parrot, "nope"), FUSION_NOT_FOUND);
  EXPECT_EQ(fusionSlotRefusal(nullptr, "r1"), FUSION_NOT_FOUND);
}

TEST(ParrotForge, FusionSlotsToggleRefuseAndIgnoreAFourth) {
  ParrotState parrot = loadParrot(fusionBag(200));
  FakeForgeHost host(&parrot);
  ParrotForge forge(host);
  EXPECT_FALSE(forge.toggleFusionArtifact("rl"));
  EXPECT_EQ(host.messages.back(), "CANNOT FUSE LOCKED ITEMS");
  EXPECT_FALSE(forge.toggleFusionArtifact("r4"));
  for (const char* id : {"r1", "r2", "e1"}) EXPECT_TRUE(forge.toggleFusionArtifact(id));
  EXPECT_FALSE(forge.toggleFusionArtifact("r3"));  // a fourth
  EXPECT_EQ(forge.fusionSlotIds(), (std::vector<std::string>{"r1", "r2", "e1"}));
  EXPECT_TRUE(forge.toggleFusionArtifact("r2"));
  EXPECT_TRUE(forge.toggleFusionArtifact("r3"));
  EXPECT_EQ(forge.fusionSlotInstanceIds, (std::array<std::string, 3>{"r1", "r3", "e1"}));
  // An item that became locked leaves its slot.
  findParrotItem(parrot, "e1")->locked = true;
  EXPECT_TRUE(forge.toggleFusionArtifact("r2"));
  EXPECT_EQ(forge.fusionSlotInstanceIds, (std::array<std::string, 3>{"r1", "r3", "r2"}));
}

}  // namespace
}  // namespace qwib
