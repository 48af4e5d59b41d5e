/*
 * Sells single items from a parrot's inventory and checks both the answer and the state left
 * behind. A sale must remove the item, clear its layout cell and add auras; a refusal must leave
 * the whole record as it was.
 */
#include "game/parrot/chest_selling.h"

#include <gtest/gtest.h>

#include <string>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/parrot/parrot_inventory.h"
#include "tests/parrot/parrot_fixture.h"

namespace qwib {
namespace {

using parrot_test::inventoryJson;
using parrot_test::itemJson;
using parrot_test::loadParrot;

TEST(ParrotSelling, OnlyFreeItemsWithAnAuraValueSell) {
  const std::string items = itemJson("feather", "Crow Feather") + "," + itemJson("locked", "Forest Egg", R"(, "locked": true)") +
                            "," + itemJson("worn", "Marrow Charm") + "," + itemJson("aura", "Spirit Aura", R"(, "count": 3)") +
                            "," + itemJson("potion", "Minor Healing Potion") + "," + itemJson("relic", "Heart of the Veil");
  struct Case {
    std::string id;
    ParrotSellResult result;
    std::string auraId;
    double aura;
  };
  // The inventory starts with three Spirit Auras, so the feather's sale adds one. It holds no
  // mythic aura, so all four come from the relic.
  const Case cases[] = {
      {"feather", ParrotSellResult::Sold, "spirit_trash", 4},
      {"relic", ParrotSellResult::Sold, "mythic_spirit_trash", 4},
      {"locked", ParrotSellResult::Locked, "spirit_trash", 3},
      {"worn", ParrotSellResult::Equipped, "spirit_trash", 3},
      {"aura", ParrotSellResult::AuraTier, "spirit_trash", 3},
      {"potion", ParrotSellResult::NoValue, "spirit_trash", 3},
      {"<b>nope</b>", ParrotSellResult::NotFound, "spirit_trash", 3},
  };
  for (const Case& c : cases) {
    // Loaded afresh for each case, so one sale cannot affect the next.
    ParrotState parrot = loadParrot(inventoryJson(items, R"(, "equippedArtifacts": ["worn", null, null])"));
    Random random(1);
    // Comparing the full JSON text catches a change to any saved field, not just to the item.
    const std::string before = js::stringify(toJson(parrot));
    const ParrotSale sale = sellParrotItem(parrot, c.id, parrot_test::kNowMs, random);
    EXPECT_EQ(sale.result, c.result) << c.id;
    EXPECT_EQ(parrotAuraCount(&parrot, c.auraId), c.aura) << c.id;
    if (c.result == ParrotSellResult::Sold) {
      EXPECT_EQ(findParrotItem(parrot, c.id), nullptr) << c.id;
      for (const IdRef& cell : parrot.artifactInventoryLayout) EXPECT_FALSE(cell.is(c.id)) << c.id;
    } else {
      EXPECT_EQ(js::stringify(toJson(parrot)), before) << c.id;
    }
  }
}

TEST(ParrotSelling, RefusedWhenTheAuraFindsNoRoom) {
  ParrotState parrot = loadParrot(inventoryJson(itemJson("feather", "Crow Feather")));
  // The keys are pushed after loading, past normalisation. Even with the feather gone, 33 records
  // remain and leave no place for the aura.
  for (int i = 0; i < 33; ++i) {
    ParrotItem record;
    record.instanceId = "key" + std::to_string(i);
    record.name = "Strange Key";
    parrot.artifactInventory.push_back(record);
  }
  Random random(1);
  EXPECT_EQ(sellParrotItem(parrot, "feather", parrot_test::kNowMs, random).result, ParrotSellResult::InventoryFull);
  // The refusal must not cost the player the item.
  EXPECT_NE(findParrotItem(parrot, "feather"), nullptr);
}

}  // namespace
}  // namespace qwib
