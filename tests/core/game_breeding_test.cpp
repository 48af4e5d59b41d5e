// Fish breeding in a game loaded from a save: a hostile record repaired on load, a bridge catch
// speeding the egg, the active hybrid reaching the fish multiplier, and the LAKE panel's clicks.
#include <gtest/gtest.h>

#include "game/fishing/fish_buffs.h"
#include "game/fishing/fishing_timeline.h"
#include "game/nest/fish_breeding_manager.h"
#include "game/nest/fish_breeding_state.h"
#include "game/nest/nest_state.h"
#include "game/ui/nest_breeding/fish_breeding_panel.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// Wall clock in milliseconds for the rigs in this file. The egg's startedAt and hatchAt are
// computed from the same value, so a loaded egg has its whole incubation ahead of it.
constexpr double kBreedingRigNow = 1.7e12;

SavedGameRig::Start breedingStart() {
  SavedGameRig::Start s;
  s.wallClockMs = kBreedingRigNow;
  return s;
}

// Puts the given record whole in place of the default nest's fishBreeding, without merging. A
// field the caller leaves out is therefore absent from the save, and loading has to cope with
// that.
Json breedingSave(const Json& breeding) {
  Json save = Json::parse(R"({"evolutionCount": 1})");
  Json nest = toJson(createDefaultNestState());
  nest["fishBreeding"] = breeding;
  save["nest"] = nest;
  return save;
}

// Only the id varies. The parents, the dominant parent and the rarity are fixed, and the
// multiplier expected in the test below holds for this combination alone.
Json breedingHybrid(const char* id) {
  return Json{{"id", id}, {"parentAId", "golden_creature"}, {"parentBId", "bridge_sickle_moray"},
              {"dominantParentId", "golden_creature"}, {"rarity", "rare"}, {"shiny", false},
              {"lineagePoints", 0}, {"hatchedAt", 1}};
}

// Two games are loaded from saves that differ only in the breeding record. The one with an empty
// record gives the base multiplier, so the comparison isolates what the active hybrid adds.
TEST(GameBreeding, AHostileRecordIsRepairedAndItsHybridActs) {
  Json breeding = Json::object();
  breeding["unlocked"] = true;
  breeding["hybrids"] = Json::array({breedingHybrid("<script>alert(1)</script>")});
  breeding["activeHybridId"] = "<script>alert(1)</script>";
  // Both keys name the same pair in opposite order. After loading, a single "a|b" entry of 30 is
  // expected, so the two values are not added up to 50.
  breeding["shinyProgressByLineage"] = Json{{"b|a", 20}, {"a|b", 30}};
  SavedGameRig plain(breedingSave(Json::object()), breedingStart());
  const double without = plain.game->fishBuffs().getFishMultiplier("popcorn_mult");

  SavedGameRig r(breedingSave(breeding), breedingStart());
  Game& game = *r.game;
  const FishBreedingShopSnapshot s = game.getNestFishBreedingShopSnapshot();
  ASSERT_EQ(s.hybrids.size(), 1u);
  EXPECT_EQ(s.hybrids[0].id, "nest_hybrid_1");
  EXPECT_EQ(s.activeHybridId, std::optional<std::string>("nest_hybrid_1"));
  // The hybrid's bonuses are summed before multiplying: 1 + 2.5 + 0.4125 = 3.9125 times the base
  // value. Multiplying them one after another would give a different result.
  EXPECT_DOUBLE_EQ(game.fishBuffs().getFishMultiplier("popcorn_mult"), without * (1 + 2.5 + 0.75 * 0.55));
  // A copy, not a reference: the last check compares the live record with it, and a reference
  // would compare the record with itself.
  const Json stored = game.state().nest.fishBreeding;
  EXPECT_EQ(stored["shinyProgressByLineage"], (Json{{"a|b", 30}}));
  EXPECT_EQ(stored.dump().find("<script>"), std::string::npos);
  // Unknown ids answer false and change nothing.
  EXPECT_FALSE(game.activateNestHybrid("<script>alert(1)</script>"));
  // The record holds one hybrid, renamed nest_hybrid_1 on load, so this well-formed id is just as
  // unknown as the malformed one.
  EXPECT_FALSE(game.fuseNestFishBreeding("nest_hybrid_2"));
  EXPECT_EQ(game.state().nest.fishBreeding, stored);
}

// Loads an egg with three hours to go, lands one fish on the bridge, and checks both the floating
// text over the egg and the earlier hatch time.
TEST(GameBreeding, ABridgeCatchSpeedsTheEgg) {
  Json breeding = Json::object();
  breeding["unlocked"] = true;
  breeding["incubation"] = Json{{"parentAId", "fish_silver"}, {"parentBId", "perch_dark_green"},
                                {"dominantParentId", "fish_silver"}, {"resultRarity", "epic"},
                                {"resultShiny", false}, {"startedAt", kBreedingRigNow},
                                {"hatchAt", kBreedingRigNow + 3 * 3600e3}, {"baseDurationMs", 3 * 3600e3},
                                {"monetaCost", 50000}};
  SavedGameRig r(breedingSave(breeding), breedingStart());
  Game& game = *r.game;
  FakeDom& dom = r.page.dom;
  // The test supplies the panel's host element itself, and does so before the refresh that is
  // expected to create the floats layer.
  dom.appendHtml(dom.body(), "<div id=\"nest-breeding-panel\"></div>");
  game.refreshNestBreedingPanel();
  ASSERT_TRUE(dom.exists(NEST_BREEDING_FLOATS_ID));
  game.currentMap = map_id::kBridge;
  r.key("Space", " ");
  // Runs 4700 ms in total, the same sum used for "now" below. The two must change together.
  game.advanceTime(600 + 4100);
  // The gain floats over the egg, then goes.
  const std::string floats = FakeDom::serialize(*dom.find(NEST_BREEDING_FLOATS_ID));
  // The closing quote in the search text makes the class name end there, so a longer name that
  // merely begins the same way does not match.
  EXPECT_NE(floats.find("nest-breeding-float\""), std::string::npos);
  EXPECT_NE(floats.find("s</span>"), std::string::npos);
  // The page's timers are advanced by themselves here, so the float goes without the game clock
  // moving and the hatch time checked below is not affected.
  r.page.timers.advance(FishBreedingFloatLanes::LIFE_MS + 100);
  EXPECT_EQ(FakeDom::serialize(*dom.find(NEST_BREEDING_FLOATS_ID)).find("nest-breeding-float\""), std::string::npos);
  ASSERT_EQ(game.state().totalFishCaught, 1);
  const double hatchAt = game.state().nest.fishBreeding["incubation"]["hatchAt"].get<double>();
  // The game's clock after the 4700 ms run. The hatch time must have moved at least 1000 ms
  // earlier, with 1 ms of slack for rounding, yet still lie after this moment.
  const double now = kBreedingRigNow + 4700;
  // At least the 1 s of any catch off what was left (the wall clock moved with the game).
  EXPECT_LE(hatchAt, kBreedingRigNow + 3 * 3600e3 - 1000 + 1);
  EXPECT_GT(hatchAt, now);
}

// Walks the whole path by clicks: open a slot, pick a fish, cancel and reopen the second picker,
// pick again, then start. State is read only at the end, when the egg must exist and both payments
// must be taken.
TEST(GameBreeding, ThePanelPicksParentsAndBreeds) {
  Json save = breedingSave(Json{{"unlocked", true}});
  save["fishInventory"] = Json::array({Json{{"fishId", "fish_silver"}, {"count", 1}},
                                       Json{{"fishId", "perch_dark_green"}, {"count", 1}}});
  SavedGameRig r(save, breedingStart());
  Game& game = *r.game;
  game.state().resources.monetariaMoneta = 60000;
  FakeDom& dom = r.page.dom;
  dom.appendHtml(dom.body(), "<div id=\"nest-breeding-panel\"></div>");
  game.refreshNestBreedingPanel();
  // Searches the panel anew on every call, so each click goes to a button that is in the page at
  // that moment.
  auto pickButton = [&](const char* fish) {
    return FakeDom::findFirst(*dom.find(NEST_BREEDING_PANEL_ID), [&](FakeDom::Node& n) {
      return n.attribute("data-nest-breeding-fish") == std::string(fish);
    });
  };
  ASSERT_TRUE(dom.click("nest-breeding-slot-1"));
  FakeDom::Node* silver = pickButton("fish_silver");
  ASSERT_NE(silver, nullptr);
  dom.dispatch(*silver, DomEvent{.type = "click"});
  ASSERT_TRUE(dom.click("nest-breeding-slot-2"));
  ASSERT_TRUE(dom.exists(NEST_BREEDING_PICKER_ID));
  r.key("Escape", "Escape");  // closes the picker, focus back on its slot
  EXPECT_FALSE(dom.exists(NEST_BREEDING_PICKER_ID));
  EXPECT_EQ(dom.activeElementId(), "nest-breeding-slot-2");
  ASSERT_TRUE(dom.click("nest-breeding-slot-2"));
  dom.dispatch(*pickButton("perch_dark_green"), DomEvent{.type = "click"});
  FakeDom::Node* start = FakeDom::findFirst(*dom.find(NEST_BREEDING_PANEL_ID), [](FakeDom::Node& n) {
    return n.attribute("data-nest-shop-action") == std::string("fish-breeding-start");
  });
  ASSERT_NE(start, nullptr);
  dom.dispatch(*start, DomEvent{.type = "click"});
  const Json& egg = game.state().nest.fishBreeding["incubation"];
  ASSERT_TRUE(egg.is_object());
  EXPECT_EQ(egg["parentAId"], "fish_silver");
  EXPECT_EQ(egg["parentBId"], "perch_dark_green");
  // Of the 60000 put in after loading, breeding this pair takes 50000.
  EXPECT_EQ(game.state().resources.monetariaMoneta, 10000);
  // Each parent had a count of 1, and a used-up species must leave the list instead of staying
  // with a count of zero.
  EXPECT_TRUE(game.state().fishInventory.empty());
  EXPECT_NE(FakeDom::serialize(*dom.find(NEST_BREEDING_PANEL_ID)).find("nest-breeding-countdown"), std::string::npos);
}

}  // namespace
}  // namespace qwib
