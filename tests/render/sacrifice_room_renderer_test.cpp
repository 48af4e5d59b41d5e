// The sacrifice room's panel on the fake canvas: when the page arrows show, which cards a page
// holds and how they are locked, the action button's label and where the panel stands.
#include "game/render/sacrifice_room_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "game/render/sacrifice_room_view.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

using test::countCalls;
using test::findCall;

// The start of a key's text, as a card shows it even when the fitting cuts the rest.
std::string shown(std::string_view key) { return std::string(key.substr(key.rfind('.') + 1, 12)); }

struct RoomRig : test::RenderRig {
  SacrificeRoomView view;
  std::vector<SacrificePointFlight> flights;
  explicit RoomRig(int width = 1280) : RenderRig(test::preloadedMapData(), width, 720) {
    show(map_id::kSacrificeRoom);
    view.flights = &flights;
    view.formatNumber = [](double v) { return std::to_string(static_cast<long long>(v)); };
    context.sacrificeRoom = &view;
    // A text is its key's last part: short enough to stand uncut on a card.
    context.translate = [](std::string_view key) {
      if (key == "misc.sacrificeMilestoneTitle") return std::string("M{label}");
      if (key == "misc.sacrificeEffectAuraQuantity") return std::string("AQ+{value}");
      return std::string(key.substr(key.rfind('.') + 1));
    };
  }
  std::vector<std::string> frameAt(double count, bool expansion, double reqwibs, int page = 0) {
    view.standing = {count, expansion, reqwibs};
    view.page = view.previousPage = page;
    return frame();
  }
};

TEST(SacrificeRoomRenderer, PagingShowsFromMilestoneIIIOrAReqwib) {
  struct Case {
    const char* label;
    double count;
    bool expansion;
    double reqwibs;
    bool arrows;
  };
  const Case cases[] = {
      {"level 2", commonSacrificeMilestoneThreshold(2), false, 0, false},
      {"level 3", commonSacrificeMilestoneThreshold(3), false, 0, true},
      {"a Reqwib at level 0", 0, false, 1, true},
  };
  for (const Case& c : cases) {
    RoomRig rig;
    rig.frameAt(c.count, c.expansion, c.reqwibs);
    EXPECT_EQ(rig.context.sacrificeMilestonePageLeftArrow.has_value(), c.arrows) << c.label;
    EXPECT_EQ(rig.context.sacrificeMilestonePageRightArrow.has_value(), c.arrows) << c.label;
    ASSERT_TRUE(rig.context.sacrificeActionButton.has_value()) << c.label;
  }
}

TEST(SacrificeRoomRenderer, CardsShowTheirLocksAndTheMythicPage) {
  RoomRig rig;
  // Page 2 at level 3 without the expansion: IV-VI are expansion-locked.
  auto calls = rig.frameAt(commonSacrificeMilestoneThreshold(3), false, 0, 1);
  EXPECT_GE(findCall(calls, shown("misc.sacrificeMilestoneExpansionLocked")), 0);
  // Milestone I lists its two aura lines at 10 % and the equipment unlock.
  calls = rig.frameAt(0, false, 0, 0);
  EXPECT_EQ(countCalls(calls, "AQ+10"), 1);
  EXPECT_EQ(SacrificeRoomRenderer::effectLines(1, rig.context),
            (std::vector<std::string>{"AQ+10", "sacrificeEffectAuraChance", "sacrificeEffectEquipmentUnlock"}));
  // X raises aura chance by 1.35 / 1.3 and the rarity upgrade from 3 % to 5 %.
  EXPECT_EQ(SacrificeRoomRenderer::effectLines(10, rig.context),
            (std::vector<std::string>{"AQ+7.7", "sacrificeEffectAuraChance", "sacrificeEffectAuraRarityUpgradeChance"}));
  // The seventh page is the mythic one with three Reqwibs; with one there are only six pages.
  calls = rig.frameAt(1e300, false, 3, 6);
  EXPECT_GE(findCall(calls, shown("expedition.sacrifice.mythic.title")), 0);
  calls = rig.frameAt(1e300, false, 1, 6);
  EXPECT_EQ(findCall(calls, shown("expedition.sacrifice.mythic.reward1a")), -1);
  EXPECT_GE(findCall(calls, "MXVIII"), 0);  // clamped to the last common page
}

TEST(SacrificeRoomRenderer, TheButtonNamesWhatAPressDoes) {
  struct Case {
    const char* label;
    double count, points, spirit, reqwibs;
    bool expansion;
    const char* text;
  };
  const Case cases[] = {
      {"points to offer", 0, 10, 0, 0, false, "expedition.sacrifice.hold.hold"},
      {"no points", 0, 0, 0, 0, false, "misc.sacrificeActionNoPoints"},
      {"the expansion", commonSacrificeMilestoneThreshold(3), 0, 60, 0, false, "misc.sacrificeActionAura"},
      {"XVIII without three Reqwibs", 1e300, 10, 0, 1, true, "expedition.sacrifice.mythic.requires"},
  };
  for (const Case& c : cases) {
    RoomRig rig;
    rig.view.skillPointsOwned = c.points;
    rig.view.spiritAuraOwned = c.spirit;
    const auto calls = rig.frameAt(c.count, c.expansion, c.reqwibs);
    EXPECT_GE(findCall(calls, shown(c.text)), 0) << c.label;
  }
}

TEST(SacrificeRoomRenderer, ANarrowViewCentresThePanelOnTheView) {
  RoomRig wide;
  wide.frameAt(0, false, 0);
  EXPECT_EQ(wide.context.sacrificeActionButton->x, 278 - 145);
  RoomRig narrow(700);
  narrow.context.cameraX = 40;
  narrow.frameAt(0, false, 0);
  EXPECT_EQ(narrow.context.sacrificeActionButton->x, 40 + 350 - 145);
}

TEST(SacrificeRoomRenderer, TheFixtureSceneDrawsTheRoomMidHold) {
  test::RenderRig rig(test::preloadedMapData(test::compiledAssetMapData()));
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene("sacrifice-room", rig.context, lists, world);
  ASSERT_EQ(map, map_id::kSacrificeRoom);
  for (const char* url : {"mage", "cauldron", "coins"}) rig.serve(std::string("/") + url + ".png", 512, 256);
  lists.sacrifice.mageSprite = rig.images.load("/mage.png", nullptr);
  lists.sacrifice.cauldronSprite = rig.images.load("/cauldron.png", nullptr);
  lists.sacrifice.coinSprite = rig.images.load("/coins.png", nullptr);
  rig.finishLoads();
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  const auto calls = rig.frame();
  const auto drawsOf = [&](ImageId image) {
    return test::countCalls(calls, "drawImage(image " + std::to_string(image.value) + ",");
  };
  EXPECT_EQ(drawsOf(lists.sacrifice.mageSprite), 1);
  EXPECT_EQ(drawsOf(lists.sacrifice.cauldronSprite), 1);
  EXPECT_GE(drawsOf(lists.sacrifice.coinSprite), 5 + 1);  // the flights and the button's coin
  // A hold streams: the button is busy, the hint says how to stop, milestone II's card lists its tooltip.
  EXPECT_GE(findCall(calls, "misc.sacrificeActionBusy"), 0);
  EXPECT_GE(findCall(calls, "expedition.sacrifice.hold.release"), 0);
  EXPECT_GE(findCall(calls, "misc.sacrificeMilestoneCost"), 0);
}

}  // namespace
}  // namespace qwib
