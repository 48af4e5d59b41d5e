// The aquarium menu in the running game on the fake page: the station and key E open it, a
// donation takes a copy and houses the species, a refusal shows its reason, forged ids change
// nothing, an unchanged refresh keeps the nodes, and the portals between the aquarium and the
// fish market follow their conditions.
#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"
#include "game/core/game.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/fish_inventory.h"
#include "game/render/render_context.h"
#include "game/ui/aquarium_menu/aquarium_menu.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// The shipped maps, for the portals.
InitialMapData& aquariumShippedMaps() {
  // Built on the first call and kept for the whole run, because each rig is handed a pointer to
  // these maps and they must outlive it.
  static std::unique_ptr<InitialMapData> maps = test::preloadedMapData(test::compiledAssetMapData());
  return *maps;
}

// Starts a saved game on the shipped maps, places it in the aquarium and finds menu nodes by their
// data attributes. Node pointers should be fetched again after a click or refresh, since a
// rewritten part replaces its nodes.
struct AquariumMenuRig : SavedGameRig {
  explicit AquariumMenuRig(const Json& save)
      : SavedGameRig(save, {.profilePreferences = true, .settleMs = 1000, .mapData = &aquariumShippedMaps()}) {
    game->currentMap = map_id::kAquarium;
  }
  bool menuOpen() { return page.dom.exists(AquariumMenu::kWindowId); }
  // Gives null both when the menu is closed and when nothing inside it matches, so a lookup also
  // works as a check for absence.
  FakeDom::Node* inMenu(const std::function<bool(FakeDom::Node&)>& match) {
    FakeDom::Node* top = page.dom.find(AquariumMenu::kWindowId);
    return top ? FakeDom::findFirst(*top, match) : nullptr;
  }
  // With no dataName the first node with the action wins; otherwise the named attribute must equal
  // value too, and a node lacking it doesn't match.
  FakeDom::Node* button(const std::string& action, const std::string& dataName = "", const std::string& value = "") {
    return inMenu([&](FakeDom::Node& n) {
      return n.attribute("data-action") == action && (dataName.empty() || n.attribute(dataName) == value);
    });
  }
  void click(FakeDom::Node* node) {
    // A failed ASSERT leaves only this helper: the test is marked as failed but carries on after
    // the call.
    ASSERT_NE(node, nullptr);
    DomEvent e;
    e.type = "click";
    page.dom.dispatch(*node, e);
  }
  // Expects a closed menu, because the toggle would close an open one and the next check would
  // fail.
  void openOnBiome(const std::string& biome) {
    game->toggleAquariumMenu();
    ASSERT_TRUE(menuOpen());
    click(button("aquarium-biome", "data-biome", biome));
  }
  // Call only while the menu is open, since the window is dereferenced without a check.
  std::string menuHtml() { return FakeDom::serialize(*page.dom.find(AquariumMenu::kWindowId)); }
};

// Evolution 5 unlocks the aquarium. The worms are free to donate, while the single perch is locked
// and serves the refusal cases.
const Json kAquariumSave = Json::parse(R"({"evolutionCount": 5,
  "fishInventory": [{"fishId": "bobbit_worm", "count": 100}, {"fishId": "perch_gold", "count": 1}],
  "lockedFish": ["perch_gold"]})");

TEST(GameAquariumMenu, TheStationAndKeyEToggleIt) {
  AquariumMenuRig r(kAquariumSave);
  const Game::AquariumStationBounds station = r.game->getAquariumStationBounds();
  // Four units left of the station must miss, so the hit on the next line depends on the bounds
  // and not on the map alone.
  EXPECT_FALSE(r.game->handleAquariumPointerDown(station.x - 4, station.y + 10));
  EXPECT_TRUE(r.game->handleAquariumPointerDown(station.x + 10, station.y + 10));
  EXPECT_TRUE(r.menuOpen());
  EXPECT_EQ(r.game->aquariumCursorAt(station.x + 10, station.y + 10), std::optional<std::string>("pointer"));
  r.key("KeyE", "e");
  EXPECT_FALSE(r.menuOpen());
  r.key("KeyE", "e");
  EXPECT_TRUE(r.menuOpen());
  r.key("Escape", "Escape");
  EXPECT_FALSE(r.menuOpen());
  // Escape is used up by closing the menu and must not open the settings as well.
  EXPECT_FALSE(r.page.dom.exists("settings-modal"));

  // An empty save has no unlocked aquarium, so the key does nothing even though the rig stands on
  // the aquarium map.
  AquariumMenuRig locked(Json::object());
  locked.key("KeyE", "e");
  EXPECT_FALSE(locked.menuOpen());
}

TEST(GameAquariumMenu, ADonateClickTakesACopyAndHousesIt) {
  AquariumMenuRig r(kAquariumSave);
  r.openOnBiome("abyssal");
  EXPECT_EQ(r.game->aquariumManager().getActiveBiomeId(), "abyssal") << "the biome follows into the scene";
  r.click(r.button("aquarium-select", "data-id", "bobbit_worm"));
  // Selecting a fish must not donate it; only the second click does, taking the count from 100 to
  // 99.
  ASSERT_EQ(r.game->state().aquarium.housedFish.size(), 0u);
  r.click(r.button("aquarium-donate"));
  EXPECT_TRUE(r.game->aquariumManager().isHoused("bobbit_worm"));
  EXPECT_EQ(r.game->fishInventory().getFishSpeciesCount("bobbit_worm"), 99);
  // Housed now: the normal button is refused with its reason.
  FakeDom::Node* donate = r.button("aquarium-donate");
  ASSERT_NE(donate, nullptr);
  EXPECT_TRUE(donate->attribute("disabled").has_value());
  EXPECT_EQ(donate->attribute("title"), std::optional<std::string>("This species already lives in the Aquarium."));
}

TEST(GameAquariumMenu, ARefusalShowsItsReasonAndChangesNothing) {
  AquariumMenuRig r(kAquariumSave);
  r.openOnBiome("reef");
  r.click(r.button("aquarium-select", "data-id", "perch_gold"));
  FakeDom::Node* donate = r.button("aquarium-donate");
  ASSERT_NE(donate, nullptr);
  EXPECT_EQ(donate->attribute("title"), std::optional<std::string>("Fish locked."));
  EXPECT_NE(r.menuHtml().find("aquarium-detail-reason"), std::string::npos);
  // Goes past the disabled button straight to the manager, which has to refuse the locked fish by
  // itself.
  r.game->aquariumManager().donateFish("perch_gold", false);
  r.game->toggleAquariumMenu();
  EXPECT_FALSE(r.game->aquariumManager().isHoused("perch_gold"));
  EXPECT_EQ(r.game->fishInventory().getFishSpeciesCount("perch_gold"), 1);
}

TEST(GameAquariumMenu, ForgedIdsChangeNothing) {
  AquariumMenuRig r(kAquariumSave);
  r.openOnBiome("reef");
  r.click(r.button("aquarium-select", "data-id", "perch_gold"));
  FakeDom::Node& window = *r.page.dom.find(AquariumMenu::kWindowId);
  // A species of another biome, an unknown one, an unknown biome and a markup-looking id.
  r.page.dom.appendHtml(window,
                        "<button data-action=\"aquarium-select\" data-id=\"bobbit_worm\" id=\"forged-a\"></button>"
                        "<button data-action=\"aquarium-select\" data-id=\"no_such_fish\" id=\"forged-b\"></button>"
                        "<button data-action=\"aquarium-biome\" data-biome=\"lava\" id=\"forged-c\"></button>"
                        "<button data-action=\"aquarium-tab\" data-tab=\"&lt;b&gt;\" id=\"forged-d\"></button>");
  for (const char* id : {"forged-a", "forged-b", "forged-c", "forged-d"}) r.page.dom.click(id);
  EXPECT_EQ(r.game->aquariumManager().getActiveBiomeId(), "reef");
  // Shows which fish is still selected: had the forged button chosen the worm, this click would
  // house it and leave 99. The locked perch stays selected, so nothing moves.
  r.click(r.button("aquarium-donate"));
  EXPECT_FALSE(r.game->aquariumManager().isHoused("bobbit_worm"));
  EXPECT_EQ(r.game->fishInventory().getFishSpeciesCount("bobbit_worm"), 100);
  // The search covers the window's whole markup, so the tab id must not come out as a tag anywhere
  // in it.
  EXPECT_EQ(r.menuHtml().find("<b>"), std::string::npos);
}

TEST(GameAquariumMenu, ARefreshKeepsTheNodesOfUnchangedParts) {
  AquariumMenuRig r(kAquariumSave);
  r.openOnBiome("abyssal");
  // Marks on nodes of the tabs, the grid and the biome list: a rewritten part loses them.
  r.button("aquarium-tab", "data-tab", "biomes")->setAttribute("data-mark", "1");
  r.button("aquarium-select", "data-id", "bobbit_worm")->setAttribute("data-mark", "1");
  r.button("aquarium-biome", "data-biome", "coast")->setAttribute("data-mark", "1");
  const auto marked = [&](const std::string& action, const std::string& name, const std::string& value) {
    FakeDom::Node* n = r.button(action, name, value);
    return n && n->attribute("data-mark").has_value();
  };
  // Counted after the marks are set, so the comparison covers the refresh alone: with nothing
  // changed it must not write to the page at all.
  const int writes = r.page.dom.writeCount();
  r.game->refreshAquariumMenu();
  EXPECT_EQ(r.page.dom.writeCount(), writes);
  EXPECT_TRUE(marked("aquarium-select", "data-id", "bobbit_worm"));
  r.click(r.button("aquarium-select", "data-id", "bobbit_worm"));
  r.click(r.button("aquarium-donate"));
  // The donation changed the grid and the biome counts; the tabs stayed as they were.
  EXPECT_TRUE(marked("aquarium-tab", "data-tab", "biomes"));
  // The coast entry loses its mark although the donated fish is abyssal, because the biome list is
  // rewritten as a whole.
  EXPECT_FALSE(marked("aquarium-biome", "data-biome", "coast"));
}

TEST(GameAquariumMenu, ACatchReachesTheOpenMenuWithinAQuarterSecond) {
  AquariumMenuRig r(kAquariumSave);
  r.openOnBiome("abyssal");
  r.click(r.button("aquarium-select", "data-id", "bobbit_worm"));
  // With no shiny copy in the save the button starts disabled, which makes the later change
  // meaningful.
  ASSERT_EQ(r.inMenu([](FakeDom::Node& n) { return n.attribute("data-action") == "aquarium-donate-shiny"; })
                ->attribute("disabled")
                .has_value(),
            true);
  // The second argument makes this copy shiny. No refresh is requested here, so the open menu has
  // to notice the catch while time advances.
  r.game->fishInventory().addFishToInventory("bobbit_worm", true);
  r.game->advanceTime(300);
  FakeDom::Node* shiny = r.button("aquarium-donate-shiny");
  ASSERT_NE(shiny, nullptr);
  EXPECT_FALSE(shiny->attribute("disabled").has_value()) << "the shiny copy can go now";
}

TEST(GameAquariumMenu, DonateAllAsksFirst) {
  AquariumMenuRig r(kAquariumSave);
  r.openOnBiome("all");
  r.click(r.button("aquarium-donate-all"));
  EXPECT_FALSE(r.game->aquariumManager().isHoused("bobbit_worm")) << "only the confirmation";
  // Cancelling drops the pending request, so the sequence has to start again from the first button
  // before the confirmation counts.
  r.click(r.button("aquarium-donate-all-cancel"));
  EXPECT_FALSE(r.game->aquariumManager().isHoused("bobbit_worm"));
  r.click(r.button("aquarium-donate-all"));
  r.click(r.button("aquarium-donate-all-confirm"));
  EXPECT_TRUE(r.game->aquariumManager().isHoused("bobbit_worm"));
  EXPECT_FALSE(r.game->aquariumManager().isHoused("perch_gold")) << "locked copies stay";
}

// Evolution 5 opens the way down from the bridge as the record's flag does.
TEST(GameAquariumMenu, TheBridgesWayDownOpensAtEvolutionFive) {
  // The saves cover a count below the threshold, the threshold itself, and the unlocked flag with
  // no count given.
  for (const char* save : {R"({"evolutionCount": 4})", R"({"evolutionCount": 5})", R"({"aquarium": {"unlocked": true}})"}) {
    AquariumMenuRig r(Json::parse(save));
    r.game->currentMap = map_id::kBridge;
    // The arrows are updated by hand after the map is assigned, and the arrow's lock must then
    // agree with the game's own answer.
    r.game->updateMapArrows();
    const bool open = r.game->isAquariumUnlocked();
    EXPECT_EQ(r.page.dom.hasClass("map-arrow-down", "locked"), !open) << save;
  }
}

TEST(GameAquariumMenu, TheMarketButtonClosesTheMenuAndTravels) {
  AquariumMenuRig r(Json::parse(R"({"evolutionCount": 5, "aquarium": {"legacyResonanceMilestoneCount": 6}})"));
  r.game->toggleAquariumMenu();
  ASSERT_TRUE(r.menuOpen());
  r.click(r.button("aquarium-market"));
  EXPECT_FALSE(r.menuOpen()) << "the menu would stay open over the market";
  // The click only starts the journey; the current map is checked after the slide has finished.
  EXPECT_TRUE(r.game->isTransitioning);
  r.slide();
  EXPECT_EQ(r.game->currentMap, map_id::kFishMarket);
  EXPECT_FALSE(r.menuOpen());
}

TEST(GameAquariumMenu, ThePortalsFollowTheirConditions) {
  // The market's gate stands lower by the map's height beyond 1080 and opens with its milestone.
  struct Case {
    const char* save;
    int map;
    double x, y;
    bool taken;
  };
  const Case cases[] = {
      {R"({"evolutionCount": 5})", map_id::kAquarium, 2740, 820, false},
      {R"({"evolutionCount": 5, "aquarium": {"legacyResonanceMilestoneCount": 6}})", map_id::kAquarium, 2740, 820, true},
      {R"({"evolutionCount": 5, "aquarium": {"legacyResonanceMilestoneCount": 6}})", map_id::kAquarium, 2400, 820, false},
      {R"({})", map_id::kFishMarket, 752, 1060, true},  // the way back needs no unlocked aquarium
  };
  for (const Case& c : cases) {
    AquariumMenuRig r(Json::parse(c.save));
    r.game->currentMap = c.map;
    // Pins the height to 1080 so the market's gate has no offset and the table's coordinates apply
    // as written.
    r.game->worldHeight = 1080;
    EXPECT_EQ(r.game->handleAquariumPointerDown(c.x, c.y), c.taken) << c.save << " map " << c.map;
    // A taken click must also start the transition, and a refused one must leave the game where it
    // is.
    EXPECT_EQ(r.game->isTransitioning, c.taken);
  }
  AquariumMenuRig tall(Json::parse(R"({"evolutionCount": 5, "aquarium": {"legacyResonanceMilestoneCount": 6}})"));
  // A height of 1180 lowers the gate by 1180 - 1080 = 100. A click at 725 therefore falls above
  // it, and 920, which is 820 + 100, hits.
  tall.game->worldHeight = 1180;
  EXPECT_FALSE(tall.game->handleAquariumPointerDown(2740, 820 - 95));
  EXPECT_TRUE(tall.game->handleAquariumPointerDown(2740, 920));
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

// The tank shows the housed fish of the active biome only, shiny-upgraded ones marked, and
// follows a donation and a change of biome.
TEST(GameAquariumScene, HoldsTheActiveBiomesHousedFish) {
  // Two housed species from different biomes, with only the abyssal one active, so a scene of one
  // fish proves the filter.
  AquariumMenuRig r(Json::parse(R"({"evolutionCount": 5, "aquarium": {"activeBiomeId": "abyssal",
    "housedFish": {"bobbit_worm": true, "perch_gold": true}, "releasedShinyFishes": {"bobbit_worm": true}},
    "fishInventory": [{"fishId": "abyssal_fish_silver", "count": 100}]})"));
  // One context is reused for every fill below, so each fill has to replace the earlier scene
  // rather than add to it.
  RenderContext c;
  r.game->fillAquariumScene(c);
  ASSERT_TRUE(c.aquariumScene);
  ASSERT_EQ(c.aquariumScene->fish.size(), 1u);
  EXPECT_EQ(c.aquariumScene->fish[0].id, "bobbit_worm");
  EXPECT_TRUE(c.aquariumScene->fish[0].shiny);
  EXPECT_EQ(c.aquariumScene->fish[0].icon, "assets/fishing/row_14_abyssal/bobbit_worm.png") << "the page's address";

  // Asserted because the count of two below depends on this donation; the 100 silver copies in the
  // save supply it.
  ASSERT_TRUE(r.game->aquariumManager().donateFish("abyssal_fish_silver", false));
  r.game->fillAquariumScene(c);
  EXPECT_EQ(c.aquariumScene->fish.size(), 2u);
  r.game->aquariumManager().setActiveBiomeId("reef");
  r.game->fillAquariumScene(c);
  // Back to one fish: both abyssal ones drop out and the housed perch appears, without any new
  // donation.
  ASSERT_EQ(c.aquariumScene->fish.size(), 1u);
  EXPECT_EQ(c.aquariumScene->fish[0].id, "perch_gold");
  EXPECT_EQ(c.aquariumScene->biomeId, "reef");

  // Away from the aquarium a fill must also clear the scene left in the context, or the old tank
  // would remain set on the bridge.
  r.game->currentMap = map_id::kBridge;
  r.game->fillAquariumScene(c);
  EXPECT_FALSE(c.aquariumScene);
}

}  // namespace
}  // namespace qwib
