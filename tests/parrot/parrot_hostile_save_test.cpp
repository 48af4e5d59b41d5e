// Saves the player did not write by hand: broken numbers, repeated ids, and items a
// later build knows better than this one.
#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <string>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/expedition_state.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_state.h"
#include "tests/parrot/parrot_fixture.h"

namespace qwib {
namespace {

using parrot_test::inventoryJson;
using parrot_test::itemJson;
using parrot_test::kNowMs;
using parrot_test::loadParrot;

TEST(ParrotHostileSave, CountsAreWholeFiniteAndAtLeastOne) {
  struct Case {
    const char* count;
    double expected;
  };
  // JSON.stringify writes NaN and Infinity as null.
  const Case cases[] = {{"null", 1}, {"-7", 1}, {"0", 1}, {"2.9", 2}, {"\"5\"", 1}, {"1e308", 1e308}};
  for (const Case& c : cases) {
    const ParrotState parrot =
        loadParrot(inventoryJson(itemJson("p", "Healing Potion", std::string(R"(, "count": )") + c.count)));
    ASSERT_EQ(parrot.artifactInventory.size(), 1u) << c.count;
    EXPECT_EQ(parrot.artifactInventory[0].count, c.expected) << c.count;
    EXPECT_EQ(countParrotItemsNamed(&parrot, "Healing Potion"), c.expected) << c.count;
  }
}

TEST(ParrotHostileSave, MergedHugeStacksStayFinite) {
  const ParrotState parrot = loadParrot(inventoryJson(itemJson("a", "Spirit Aura", R"(, "count": 1e308)") + "," +
                                                      itemJson("b", "Spirit Aura", R"(, "count": 1.7e308)")));
  ASSERT_EQ(parrot.artifactInventory.size(), 1u);
  EXPECT_EQ(parrot.artifactInventory[0].count, DBL_MAX);
  EXPECT_EQ(js::stringify(toJson(parrot.artifactInventory[0])),
            R"({"instanceId":"a","name":"Spirit Aura","count":1.7976931348623157e+308})");
}

TEST(ParrotHostileSave, InfusionLevelsAreWholeAndNotNegative) {
  const ParrotState parrot =
      loadParrot(inventoryJson(itemJson("a", "Skull of Reckoning", R"(, "infusionLevel": -3)") + "," +
                               itemJson("b", "Storm Locket", R"(, "infusionLevel": 2.8)")));
  EXPECT_EQ(parrot.artifactInventory[0].infusion(), 0);
  EXPECT_EQ(parrot.artifactInventory[1].infusion(), 2);
}

TEST(ParrotHostileSave, RepeatedInstanceIdsGetNewOnesAndSlotsKeepTheFirst) {
  const ParrotState parrot =
      loadParrot(inventoryJson(itemJson("x", "Crow Feather") + "," + itemJson("x", "Forest Egg") + "," +
                                   itemJson("", "Skull of Reckoning") + "," + itemJson("x", "Storm Locket"),
                               R"(, "equippedArtifacts": ["x", null, null])"));
  const auto& items = parrot.artifactInventory;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].instanceId, "x");
  std::set<std::string> ids;
  for (const ParrotItem& item : items) {
    EXPECT_FALSE(item.instanceId.empty());
    ids.insert(item.instanceId);
  }
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(items[1].instanceId.rfind("art_1700000000000_", 0), 0u) << items[1].instanceId;
  EXPECT_EQ(parrot.equippedArtifacts[0], IdRef("x"));
  EXPECT_EQ(findParrotItem(parrot, "x")->name, "Crow Feather");
  EXPECT_EQ(parrot.artifactInventoryLayout.size(), 4u) << "each record has its own cell";
}

TEST(ParrotHostileSave, UnknownItemsWaitAsideUntilABuildKnowsThem) {
  // "Moon Pebble" stands for an item of a later build; "Forest Egg" is known to this one.
  const std::string later = itemJson("m", "Moon Pebble", R"(, "count": 3, "locked": true, "gleam": {"tier": 2})");
  ParrotState parrot = loadParrot(
      inventoryJson(later + "," + itemJson("e", "Forest Egg"), R"(, "equippedArtifacts": ["m", "e", null])"));
  EXPECT_EQ(parrot.artifactInventory.size(), 1u);
  EXPECT_EQ(parrotInventoryCapacity(&parrot).used, 1) << "not counted";
  EXPECT_EQ(parrot.artifactInventoryLayout, std::vector<IdRef>{IdRef("e")}) << "not shown";
  EXPECT_EQ(parrot.equippedArtifacts[0], IdRef());
  ASSERT_TRUE(parrot.unsupportedArtifacts);
  EXPECT_EQ(*parrot.unsupportedArtifacts, std::vector<Json>{Json::parse(later)}) << "kept whole";
  EXPECT_EQ(parrot.legacyRecoverySnapshots->back()["reason"], "unsupported-artifacts");

  // A second load by the same build changes nothing and takes no new snapshot.
  const Json saved = toJson(parrot);
  ParrotState again = loadParrot(js::stringify(saved));
  EXPECT_EQ(toJson(again), saved);

  // A build that knows the name: the record returns as it was stored.
  Json renamed = saved;
  renamed["unsupportedArtifacts"][0]["name"] = "Forest Egg";
  const ParrotState back = loadParrot(js::stringify(renamed));
  EXPECT_FALSE(back.unsupportedArtifacts);
  ASSERT_EQ(back.artifactInventory.size(), 2u);
  const Json returned = toJson(back.artifactInventory[1]);
  EXPECT_EQ(returned["instanceId"], "m");
  EXPECT_EQ(returned["locked"], true);
  EXPECT_EQ(returned["gleam"], Json::parse(R"({"tier": 2})"));
  EXPECT_EQ(back.artifactInventoryLayout.size(), 2u);
}

TEST(ParrotHostileSave, ReturningStacksMergeAndRepeatedIdsAreRenewed) {
  ParrotState parrot =
      loadParrot(inventoryJson(itemJson("p", "Healing Potion", R"(, "count": 2)") + "," + itemJson("e", "Forest Egg")));
  parrot.unsupportedArtifacts = std::vector<Json>{
      Json::parse(itemJson("q", "Healing Potion", R"(, "count": 5)")),  // a stack that merges
      Json::parse(itemJson("e", "Crow Feather")),                       // an id now taken
      Json::parse(R"("junk")"),                                         // kept as it is
  };
  const ParrotState back = loadParrot(js::stringify(toJson(parrot)));
  ASSERT_EQ(back.artifactInventory.size(), 3u);
  EXPECT_EQ(back.artifactInventory[0].count, 7);
  EXPECT_EQ(back.artifactInventory[1].instanceId, "e");
  EXPECT_EQ(back.artifactInventory[2].name, "Crow Feather");
  EXPECT_NE(back.artifactInventory[2].instanceId, "e");
  ASSERT_TRUE(back.unsupportedArtifacts);
  EXPECT_EQ(*back.unsupportedArtifacts, std::vector<Json>{Json("junk")});
}

TEST(ParrotHostileSave, TheReworkResetTakesTheItemsKeptAsideToo) {
  ParrotState parrot = loadParrot(inventoryJson(itemJson("m", "Moon Pebble")));
  ASSERT_TRUE(parrot.unsupportedArtifacts);
  std::optional<Json> expedition = Json::parse(R"({"saveVersion": 0})");
  bool met = true, floorTutorial = true;
  std::optional<bool> sacrificeTutorial = true;
  applyExpeditionReworkInventoryReset({parrot, expedition, met, floorTutorial, sacrificeTutorial}, kNowMs);
  EXPECT_FALSE(parrot.unsupportedArtifacts);
  const Json& snapshot = parrot.legacyRecoverySnapshots->back();
  EXPECT_EQ(snapshot["reason"], "expedition-rework");
  EXPECT_EQ(snapshot["artifacts"], Json::parse(R"([{"instanceId": "m", "name": "Moon Pebble"}])"));
}

TEST(ParrotHostileSave, SkillPointsAndSkills) {
  struct Case {
    const char* parrot;
    const char* skillPoints;  // stored form after the load
    double hp;
  };
  const Case cases[] = {
      {R"({"skillPoints": null, "skills": {"hp": null}})", "0", 0},
      {R"({"skillPoints": -50, "skills": {"hp": -2}})", "0", 0},
      {R"({"skillPoints": "NaN", "skills": {"hp": 1e308}})", "0", 1e308},
      {R"({"skillPoints": 1e308, "skills": {"hp": 3.5}})", "\"1e+308\"", 3},
  };
  for (const Case& c : cases) {
    const ParrotState parrot = loadParrot(c.parrot);
    EXPECT_EQ(js::stringify(parrot.skillPoints), c.skillPoints) << c.parrot;
    EXPECT_EQ(parrot.skills.hp, c.hp) << c.parrot;
  }
}

}  // namespace
}  // namespace qwib
