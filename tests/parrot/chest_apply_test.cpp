/*
 * Checks how a batch of chest rewards is applied to a parrot: placing items, selling filtered ones
 * for aura, adding skill points, taking the opened chests and telling the interface. A fake host
 * holds the chest counts and the parrot, records the notices it receives and can throw at a chosen
 * step. The batch must take effect as a whole or leave parrot and chests untouched, and chests are
 * charged only for rewards that were applied. Each test builds its own parrot and ledger, sets the
 * chest counts, then compares state and notices after the call.
 */
#include "game/parrot/chest_apply.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/parrot/chest_resolution.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_skills.h"
#include "tests/parrot/parrot_fixture.h"

namespace qwib {
namespace {

using parrot_test::inventoryJson;
using parrot_test::itemsJson;
using parrot_test::loadParrot;

// Stands in for the game behind ChestApplyHost. It keeps only a reference to the parrot, so the
// parrot must outlive it, and its public fields let a test set the inputs beforehand and read the
// recorded calls afterwards.
class FakeChestLedger final : public ChestApplyHost {
 public:
  explicit FakeChestLedger(ParrotState& parrot) : parrot_(parrot) {}

  ParrotState* parrot() override { return &parrot_; }
  ChestCounts chestCounts() override { return counts; }
  void consumeChests(const ChestCounts& taken) override {
    // Throws before any count is changed, so a failed withdrawal leaves the ledger as it was.
    if (failConsume) throw std::runtime_error("ledger_failed");
    for (size_t i = 0; i < kChestTypeCount; ++i) counts.byType[i] -= taken.byType[i];
    consumed = taken;
  }
  double reqwibSkillPointMultiplier() override { return reqwib; }
  double communitySkillPointGain() override { return community; }
  Random& random() override { return random_; }
  double nowMs() override { return parrot_test::kNowMs; }
  void beforeChestApplyStep(ChestApplyStep step) override {
    // Lets a test interrupt the batch just before one chosen step.
    if (failAt && *failAt == step) throw std::runtime_error("step_failed");
  }
  void itemsAdded() override { ++itemRefreshes; }
  void skillPointsGained(double amount) override { gained += amount; }
  void showCatchPopup(const ArtifactDefinition& item, double amount) override {
    // Amounts go through the same number formatting as the game's texts, so a whole double reads
    // as "1" and not "1.000000".
    popups.push_back(std::string(item.id) + " x" + js::numberToString(amount));
  }
  void showInventoryFull() override { ++fullNotices; }
  void queueRewardFloat(std::string_view label, double amount, std::string_view color) override {
    floats.push_back(std::string(label) + " " + js::numberToString(amount) + " " + std::string(color));
  }
  void showAuraFloat(std::string_view text, int index, std::string_view color) override {
    auraFloats.push_back(std::to_string(index) + ":" + std::string(text) + " " + std::string(color));
  }
  void refreshCurrencyAndMenu() override { ++uiRefreshes; }
  void requestSave() override { ++saves; }

  ChestCounts counts;
  std::optional<ChestCounts> consumed;
  std::optional<ChestApplyStep> failAt;
  bool failConsume = false;
  double reqwib = 1;
  double community = 1;
  int itemRefreshes = 0, fullNotices = 0, uiRefreshes = 0, saves = 0;
  double gained = 0;
  std::vector<std::string> popups, floats, auraFloats;

 private:
  ParrotState& parrot_;
  // A fixed seed keeps any random draws the same on each run.
  Random random_{21};
};

// The id and the chest type must both exist, since the lookups are dereferenced directly. The
// source chest count is set only for a reward that stands for several chests.
ChestReward itemReward(std::string_view id, std::string_view type = "equipment_common", double count = 1) {
  const ArtifactDefinition* item = findArtifactById(id);
  ChestReward reward = chestArtifactReward(*item, *findChestTypeConfig(type), count);
  if (count != 1) reward.sourceChestCount = count;
  return reward;
}

ChestReward pointsReward(double amount, std::string_view type = "material_common", double chests = 1) {
  return chestSkillPointReward(*findChestTypeConfig(type), amount, "common", chests);
}

std::vector<ChestReward> sameRewards(const ChestReward& reward, int n) { return std::vector<ChestReward>(n, reward); }

// Serializes the whole parrot, so comparing two such texts shows a change in any saved field, not
// just in the inventory.
std::string parrotText(const ParrotState& parrot) { return js::stringify(toJson(parrot)); }

// 33 single items fill the gear cells completely. The case with 31 items below has room for
// exactly two more.
const std::string kFullGear = inventoryJson(itemsJson("f", "Skull of Reckoning", 33));

// The same seven rewards are applied twice. Without a filter they need cells that do not exist, so
// nothing changes and one notice appears, not seven. With common items filtered they are sold
// before they need a cell, so the full inventory no longer matters.
TEST(ChestApply, FullInventoryRefusesUnlessTheFilterSellsOnArrival) {
  ParrotState parrot = loadParrot(kFullGear);
  FakeChestLedger ledger(parrot);
  ledger.counts.of("equipment_common") = 7;
  const std::string before = parrotText(parrot);
  EXPECT_TRUE(applyChestRewardsBatch(ledger, sameRewards(itemReward("crow_feather"), 7)).empty());
  EXPECT_EQ(parrotText(parrot), before);
  EXPECT_EQ(ledger.counts.of("equipment_common"), 7);
  EXPECT_EQ(ledger.fullNotices, 1);

  parrot.autoDiscardArtifactRarities = {"common"};
  const auto applied = applyChestRewardsBatch(ledger, sameRewards(itemReward("crow_feather"), 7));
  ASSERT_EQ(applied.size(), 7u);
  for (const ChestReward& reward : applied) {
    EXPECT_TRUE(reward.discarded);
    EXPECT_EQ(reward.label, "Crow Feather [DISCARDED]");
    EXPECT_EQ(reward.description, "Auto-discarded by chest filter. Sold for 1 COMMON SPIRIT AURA.");
  }
  EXPECT_EQ(parrotAuraCount(&parrot, "spirit_trash"), 7);
  EXPECT_EQ(countParrotItemsNamed(&parrot, "Crow Feather"), 0);
  EXPECT_EQ(ledger.counts.of("equipment_common"), 0);
  // Seven sales of one aura each are merged into a single float of +7.
  EXPECT_EQ(ledger.auraFloats, std::vector<std::string>{"0:+7 Spirit Aura #b0b0b0"});
}

// A reward that cannot be placed ends the batch there: the earlier ones stay applied, the later
// ones are dropped, and their chests remain for another opening.
TEST(ChestApply, StopsAtARewardThatCannotBePlacedAndKeepsTheRestsChests) {
  struct Case {
    const char* label;
    std::string inventory;
    std::vector<ChestReward> rewards;
    size_t applied;
    int fullNotices;
  };
  ChestReward unknown = itemReward("egg");
  // No catalogue record has this name, so the reward cannot be resolved to an item. The text
  // itself has no other meaning for the batch.
  unknown.artifactName = "<img src=x onerror=alert(1)>";
  const Case cases[] = {
      {"an unknown name", inventoryJson(""), {itemReward("egg"), unknown, itemReward("bone")}, 1, 0},
      {"two cells left", inventoryJson(itemsJson("f", "Skull of Reckoning", 31)),
       {itemReward("egg"), itemReward("bone"), itemReward("crow_feather"), itemReward("egg")}, 2, 1},
  };
  for (const Case& c : cases) {
    ParrotState parrot = loadParrot(c.inventory);
    FakeChestLedger ledger(parrot);
    ledger.counts.of("equipment_common") = 10;
    const auto applied = applyChestRewardsBatch(ledger, c.rewards);
    EXPECT_EQ(applied.size(), c.applied) << c.label;
    // Each applied reward costs one chest, so 9 remain in the first case and 8 in the second.
    EXPECT_EQ(ledger.counts.of("equipment_common"), 10 - double(c.applied)) << c.label;
    EXPECT_EQ(ledger.fullNotices, c.fullNotices) << c.label;
  }
}

// A reward without a chest is skipped and the batch goes on, unlike one that cannot be placed,
// which ends it. That is why the rare reward at the end is still applied.
TEST(ChestApply, RewardsTakeOnlyTheChestsLeftAndScaleWithThem) {
  ParrotState parrot = loadParrot(inventoryJson(""));
  FakeChestLedger ledger(parrot);
  ledger.counts.of("material_common") = 4;
  ledger.counts.of("material_rare") = 1;
  ledger.reqwib = 2;
  ledger.community = 1.5;
  // 100 points for 10 chests with 4 held: 40, then x2 x1.5. The second common and the bone find no chest.
  const auto applied = applyChestRewardsBatch(ledger, {pointsReward(100, "material_common", 10), pointsReward(12),
                                                       itemReward("bone"), pointsReward(5, "material_rare")});
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0].amount, 120);
  EXPECT_EQ(applied[0].sourceChestCount, 4);
  // The multipliers apply to each points reward: 5 x 2 x 1.5 = 15, and with the 120 from before
  // the parrot gains 135.
  EXPECT_EQ(applied[1].amount, 15);
  EXPECT_EQ(ledger.counts.total(), 0);
  EXPECT_EQ(spendableParrotSkillPoints(parrot), 135);
  EXPECT_EQ(ledger.gained, 135);
}

// A chest count that is NaN, negative or infinite is treated as no chests, so nothing is applied.
// With a valid count the chest is opened even if the amount is bad: NaN and negative amounts give
// 0 points, and 12.5 is rounded to 13.
TEST(ChestApply, BadCountsAndAmountsFromOutside) {
  struct Case {
    double held;
    double amount;
    size_t applied;
    double points;
  };
  for (const Case c : {Case{NAN, 10, 0, 0}, Case{-5, 10, 0, 0}, Case{INFINITY, 10, 0, 0}, Case{2.9, NAN, 1, 0},
                       Case{1, -30, 1, 0}, Case{1, 12.5, 1, 13}}) {
    ParrotState parrot = loadParrot(inventoryJson(""));
    FakeChestLedger ledger(parrot);
    ledger.counts.of("material_rare") = c.held;
    const auto applied = applyChestRewardsBatch(ledger, {pointsReward(c.amount, "material_rare")});
    EXPECT_EQ(applied.size(), c.applied) << c.held << " / " << c.amount;
    EXPECT_EQ(spendableParrotSkillPoints(parrot), c.points) << c.held << " / " << c.amount;
  }
}

// A discard is decided per reward against the state the batch has reached so far, so items and
// aura gained by earlier rewards influence the later ones.
TEST(ChestApply, DiscardsNeedAuraRoomCountingThisBatch) {
  struct Case {
    const char* label;
    std::string inventory;
    std::vector<std::string> filter;
    bool duplicates;
    std::vector<ChestReward> rewards;
    std::vector<bool> discarded;
  };
  const Case cases[] = {
      {"rarity filtered", inventoryJson(""), {"common", "epic"}, false,
       {itemReward("egg"), itemReward("spirit_amulete", "equipment_epic"), itemReward("simple_book", "equipment_uncommon")},
       {true, true, false}},
      {"duplicates: owned, then gained earlier in the batch", inventoryJson(itemsJson("o", "Forest Egg", 1)), {}, true,
       {itemReward("egg"), itemReward("bone"), itemReward("bone")}, {true, false, true}},
      {"potions and aura are never discarded", inventoryJson(""), {"common"}, true,
       {itemReward("minor_heal_pot"), itemReward("spirit_trash", "material_common")}, {false, false}},
  };
  for (const Case& c : cases) {
    ParrotState parrot = loadParrot(c.inventory);
    parrot.autoDiscardArtifactRarities = c.filter;
    parrot.autoDiscardDuplicateArtifacts = c.duplicates;
    FakeChestLedger ledger(parrot);
    // Five chests of each type are more than any case uses, so only the discard rules decide the
    // outcome.
    for (double& count : ledger.counts.byType) count = 5;
    const auto applied = applyChestRewardsBatch(ledger, c.rewards);
    ASSERT_EQ(applied.size(), c.discarded.size()) << c.label;
    for (size_t i = 0; i < applied.size(); ++i) EXPECT_EQ(applied[i].discarded, c.discarded[i]) << c.label << " #" << i;
  }

  // One material cell left: the first discard's new aura record takes it.
  ParrotState parrot = loadParrot(inventoryJson(""));
  // Fills 32 of the material cells with separate records. The gear cells stay empty, so an item
  // that cannot be sold still has a place to go.
  for (int i = 0; i < 32; ++i) {
    ParrotItem record;
    record.instanceId = "m" + std::to_string(i);
    record.name = "Strange Key";
    parrot.artifactInventory.push_back(record);
  }
  parrot.autoDiscardArtifactRarities = {"common", "uncommon"};
  FakeChestLedger ledger(parrot);
  for (double& count : ledger.counts.byType) count = 5;
  const auto applied = applyChestRewardsBatch(
      ledger, {itemReward("egg"), itemReward("simple_book", "equipment_uncommon"), itemReward("bone")});
  ASSERT_EQ(applied.size(), 3u);
  EXPECT_TRUE(applied[0].discarded) << "a new Spirit Aura record fits";
  EXPECT_FALSE(applied[1].discarded) << "no cell is left for an Uncommon Spirit Aura record: kept";
  EXPECT_TRUE(applied[2].discarded) << "the Spirit Aura record grows";
  EXPECT_EQ(countParrotItemsNamed(&parrot, "Simple Book"), 1);
  // One aura comes from the egg and one from the bone. The kept book adds none.
  EXPECT_EQ(parrotAuraCount(&parrot, "spirit_trash"), 2);
}

// Work must be undone if a later step throws, including a failure of the ledger itself after the
// parrot has been prepared.
TEST(ChestApply, AFaultAtAnyStepAppliesNothingAndTakesNoChest) {
  const ChestApplyStep steps[] = {ChestApplyStep::Items, ChestApplyStep::Aura, ChestApplyStep::SkillPoints,
                                  ChestApplyStep::Markers, ChestApplyStep::Chests};
  // Runs one index past the list of steps. That last round makes consumeChests throw instead of a
  // step.
  for (int fault = 0; fault <= int(std::size(steps)); ++fault) {
    ParrotState parrot = loadParrot(inventoryJson(""));
    // The filter sells the egg, the flute stays an item and the third reward gives points, so the
    // item, aura and point steps all have work that could be left half done.
    parrot.autoDiscardArtifactRarities = {"common"};
    FakeChestLedger ledger(parrot);
    ledger.counts.of("equipment_common") = 3;
    ledger.counts.of("equipment_rare") = 3;
    ledger.counts.of("material_common") = 3;
    if (fault < int(std::size(steps)))
      ledger.failAt = steps[fault];
    else
      ledger.failConsume = true;
    const std::string before = parrotText(parrot);
    // A copy is needed here, because the ledger's own counts are what the batch might change.
    const ChestCounts held = ledger.counts;
    EXPECT_THROW(applyChestRewardsBatch(ledger, {itemReward("egg"), itemReward("flute", "equipment_rare"),
                                                 pointsReward(11)}),
                 std::runtime_error)
        << fault;
    EXPECT_EQ(parrotText(parrot), before) << fault;
    EXPECT_EQ(ledger.counts.byType, held.byType) << fault;
    // Saving, refreshing and announcing points may happen only once the batch can no longer fail.
    // None of these values can be negative here, so a sum of zero means that each is zero.
    EXPECT_EQ(ledger.saves + ledger.itemRefreshes + ledger.gained, 0) << fault;
  }
}

// The markers follow a fixed order and not the order of the rewards: the material ones come first
// although the flute was opened before the points. The second batch opens an equipment type
// already marked and adds nothing.
TEST(ChestApply, OpenedTypesLeaveTheirMarkersOnce) {
  ParrotState parrot = loadParrot(inventoryJson(""));
  FakeChestLedger ledger(parrot);
  ledger.counts.of("equipment_rare") = 2;
  ledger.counts.of("material_common") = 1;
  applyChestRewardsBatch(ledger, {itemReward("flute", "equipment_rare"), pointsReward(10)});
  applyChestRewardsBatch(ledger, {itemReward("harp", "equipment_rare")});
  std::vector<std::string> markers;
  // The discovery list can hold other names as well, so only those containing "chest" are
  // compared.
  for (const std::string& name : parrot.discoveredArtifacts)
    if (name.find("chest") != std::string::npos) markers.push_back(name);
  EXPECT_EQ(markers, (std::vector<std::string>{"material_chest", "expedition_chest", "chests", "material_chest_common",
                                               "expedition_chest_common", "equipment_chest", "equipment_chest_rare"}));
}

TEST(ChestApply, WhatThePlayerSeesAfterABatch) {
  ParrotState parrot = loadParrot(inventoryJson(""));
  FakeChestLedger ledger(parrot);
  // Ten chests of each type cover all three batches, so no reward is dropped for lack of a chest.
  for (double& count : ledger.counts.byType) count = 10;
  applyChestRewardsBatch(ledger, {itemReward("flute", "equipment_rare")});
  EXPECT_EQ(ledger.popups, std::vector<std::string>{"flute x1"}) << "a single reward shows the catch popup";
  EXPECT_EQ(ledger.floats, std::vector<std::string>{"Wooden Flute 1 #3498db"});

  ledger.popups.clear();
  ledger.floats.clear();
  // Two eggs become one float with amount 2. Of the two point rewards only the one from the
  // equipment chest floats, so the float reads 10 and not 20.
  applyChestRewardsBatch(ledger, {itemReward("egg"), itemReward("egg"), pointsReward(10, "equipment_common"),
                                  pointsReward(10, "material_common")});
  EXPECT_TRUE(ledger.popups.empty());
  EXPECT_EQ(ledger.floats, (std::vector<std::string>{"Forest Egg 2 #b0b0b0", "Skill Points 10 #FFD700"}))
      << "merged by colour and label; material chests float nothing";

  ledger.floats.clear();
  const int refreshes = ledger.uiRefreshes;
  // The option silences the floats and the interface refresh, but the rewards are still applied
  // and saved.
  applyChestRewardsBatch(ledger, {itemReward("bone")}, ChestApplyOptions{true});
  EXPECT_TRUE(ledger.floats.empty());
  EXPECT_EQ(ledger.uiRefreshes, refreshes);
  // One save per batch, including the silent one, however many rewards it holds.
  EXPECT_EQ(ledger.saves, 3);
}

}  // namespace
}  // namespace qwib
