/*
 * Checks the fishing interface through the canvas calls it records. A test fills a view and a
 * render context, draws one part through the fixture, and searches the returned call strings for a
 * text, rectangle or colour. An index of -1 means that nothing matched, so 0 or more means drawn,
 * and comparing two indexes checks the order of painting. The layout test needs no canvas, as it
 * feeds points of a computed layout back into the hit test, and the scene test runs a whole frame
 * through the full renderer.
 */
#include "game/render/fishing_hud_renderer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/render/render_text.h"
#include "game/world/map_registry.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// The transparent comparator std::less<> lets the translate callback look up a std::string_view
// without first building a std::string.
const std::map<std::string, std::string, std::less<>>& hudTexts() {
  static const std::map<std::string, std::string, std::less<>> texts = {
      {"fishing.hud.cast", "CAST"},
      {"fishing.hud.spacePrefix", "[SPACE] "},
      {"fishing.hud.casting", "CASTING..."},
      {"fishing.hud.reeling", "REELING..."},
      {"fishing.hud.fishCaught", "FISH CAUGHT!"},
      {"fishing.hud.shinyCatch", "SHINY CATCH!"},
      {"fishing.hud.doubleCatch", "DOUBLE CATCH!"},
      {"fishing.hud.newRecord", "NEW RECORD!"},
      {"fishing.hud.shinyPrefix", "SHINY"},
  };
  return texts;
}

// The order of the members matters: text is built from rig's canvas, and hud from rig's canvas and
// images and from text, and C++ initialises members in the order they are declared.
struct FishingHudRig {
  test::RenderRig rig;
  RenderText text{rig.canvas};
  FishingHudRenderer hud{rig.canvas, rig.images, text};
  FishingHudView view;

  FishingHudRig() {
    // A key without an entry comes back as its own text, so keys such as "rarities.common" need no
    // line in the table.
    rig.context.translate = [](std::string_view key) {
      auto it = hudTexts().find(key);
      return it != hudTexts().end() ? it->second : std::string(key);
    };
    // Tests start on the bridge with the bars on; those about the popup alone or another map
    // change this after construction.
    rig.context.currentMap = map_id::kBridge;
    view.barsShown = true;
  }
  template <class Draw>
  std::vector<std::string> draw(Draw d) {
    CanvasContext ctx = rig.canvas.context(rig.main);
    // Cleared after the context is obtained and before d runs, so the returned list holds this
    // drawing alone and a test can draw several times and search each result by itself.
    rig.backend.clearCommands();
    d(ctx);
    // The flush has to come before the read, because the calls are taken from the backend and not
    // from the canvas.
    rig.canvas.flush();
    return rig.backend.calls(rig.main);
  }
  std::vector<std::string> hudFrame() {
    return draw([&](CanvasContext& ctx) { hud.renderHud(ctx, rig.context, view); });
  }
};

TEST(FishingHudCastButton, TheLabelFollowsTheTimeline) {
  struct Case {
    const char* name;
    bool casting, fishing;
    double cooldown;
    bool mobile;
    const char* label;
  } cases[] = {
      {"ready on desktop", false, false, 0, false, "[SPACE] CAST"},
      {"ready on a phone", false, false, 0, true, "CAST"},
      {"casting", true, false, 0, false, "CASTING..."},
      {"reeling", false, true, 0, false, "REELING..."},
      {"cooling down", false, false, 1.46, false, "1.5s"},
  };
  for (const Case& c : cases) {
    // A new rig for each case, so no flag or cooldown carries over from the case before.
    FishingHudRig r;
    r.view.isCasting = c.casting;
    r.view.isFishing = c.fishing;
    // The cooldown is shown to one decimal and rounded: 1.46 reads "1.5s", where cutting it off
    // would give "1.4s".
    r.view.fishingCooldown = c.cooldown;
    r.rig.context.isMobileLayout = c.mobile;
    const std::vector<std::string> calls = r.hudFrame();
    // The search includes both quotes but no coordinates, so the label must match in full while
    // its position stays free. The phone's "CAST" therefore cannot be met by "[SPACE] CAST".
    EXPECT_GE(test::findCall(calls, std::string("fillText(\"") + c.label + "\""), 0) << c.name;
  }
}

TEST(FishingHudLayoutTest, SlotsAndTheCastButtonAnswerTheirClicks) {
  // Sizes and gaps all grow with the scale: at 0.8 a slot is 40 px wide, the middle gap 22.4 px
  // and the bottom margin 43.2 px.
  for (double scale : {0.8, 1.0, 1.2}) {
    const FishingHudLayout l = fishingHudLayout(1280, 720, scale);
    // Four 50 px slots, 8 px apart, 28 px between the second and the third, 54 px off the bottom.
    EXPECT_NEAR(l.slots[0].right - l.slots[0].left, 50 * scale, 1e-9);
    EXPECT_NEAR(l.slots[2].left - l.slots[1].right, 28 * scale, 1e-9);
    EXPECT_NEAR(l.slots[1].left - l.slots[0].right, 8 * scale, 1e-9);
    EXPECT_NEAR(720 - l.slots[3].bottom, 54 * scale, 1e-9);
    EXPECT_LT(l.castButton.bottom, l.slots[0].top);
    const std::string_view tabs[4] = {"rods", "bait", "hooks", "lures"};
    for (int i = 0; i < 4; ++i) {
      const Rect& s = l.slots[i];
      // The centre of each slot must lead back to its own index, which ties the drawn layout to
      // the click handling; fishingSlotTab then turns that index into the tab's name.
      const FishingHudHit hit = hitFishingHud(l, (s.left + s.right) / 2, (s.top + s.bottom) / 2);
      EXPECT_EQ(hit.kind, FishingHudHit::Kind::Slot) << scale;
      EXPECT_EQ(hit.slot, i);
      EXPECT_EQ(fishingSlotTab(hit.slot), tabs[i]);
    }
    // x 640 is the middle of the 1280 px screen, so the button has to span the centre line at
    // every scale tried.
    const FishingHudHit cast = hitFishingHud(l, 640, (l.castButton.top + l.castButton.bottom) / 2);
    EXPECT_EQ(cast.kind, FishingHudHit::Kind::Cast);
    // The middle gap and the open water are nobody's.
    EXPECT_EQ(hitFishingHud(l, (l.slots[1].right + l.slots[2].left) / 2, l.slots[1].top + 10).kind,
              FishingHudHit::Kind::None);
    EXPECT_EQ(hitFishingHud(l, 10, 10).kind, FishingHudHit::Kind::None);
  }
  // A narrow screen keeps 12 px either side of the button.
  const FishingHudLayout narrow = fishingHudLayout(150, 600, 1);
  // 150 - 2 × 12 = 126.
  EXPECT_DOUBLE_EQ(narrow.castButton.right - narrow.castButton.left, 126);
}

TEST(FishingHudPopup, ADoubleCatchShowsTwoBoxesAndTheRecordLineOnlyOnTheRecord) {
  FishingHudRig r;
  // Without the bars the popup is the only source of text, which the last check of this test
  // relies on.
  r.view.barsShown = false;
  FishCatchCard first;
  first.name = "SILVER FISH";
  first.rarityKey = "rarities.common";
  first.weightKg = 1.234;
  first.record = true;
  // The second card starts as a copy, so only its name and its record flag differ, and a second
  // "NEW RECORD!" could come only from ignoring that flag.
  FishCatchCard second = first;
  second.name = "TAN FISH";
  second.record = false;
  r.view.catches = {first, second};
  const std::vector<std::string> calls = r.hudFrame();
  // Two 240 px boxes 20 px apart, centred: -250 and +10 around the screen's middle.
  EXPECT_GE(test::findCall(calls, "strokeRect(-250, 0, 240, 176)"), 0);
  EXPECT_GE(test::findCall(calls, "strokeRect(10, 0, 240, 176)"), 0);
  // 640 is half of 1280 and 144 is 0.2 × 720. The boxes are placed relative to this origin, which
  // is why the left one has a negative x.
  EXPECT_GE(test::findCall(calls, "translate(640, 144)"), 0);  // 20 % of the height
  const int title1 = test::findCall(calls, "fillText(\"FISH CAUGHT!\"");
  const int title2 = test::findCall(calls, "fillText(\"DOUBLE CATCH!\"");
  ASSERT_GE(title1, 0);
  ASSERT_GT(title2, title1);
  EXPECT_EQ(test::countCalls(calls, "fillText(\"NEW RECORD!\""), 1);
  const int record = test::findCall(calls, "fillText(\"NEW RECORD!\"");
  // Cards are painted one after the other, so a record line before the second title belongs to the
  // first card.
  EXPECT_LT(record, title2);  // on the first card
  // 1.234 kg is shown rounded to two decimals.
  EXPECT_GE(test::findCall(calls, "fillText(\"1.23 kg\""), 0);
  // No bars without the bridge.
  EXPECT_EQ(test::findCall(calls, "CAST\""), -1);
}

TEST(FishingHudPopup, AShinyCatchWearsGoldAndItsPrefix) {
  FishingHudRig r;
  FishCatchCard shiny;
  shiny.name = "TAN FISH";
  shiny.rarityKey = "rarities.rare";
  shiny.shiny = true;
  r.view.catches = {shiny};
  const std::vector<std::string> calls = r.hudFrame();
  EXPECT_GE(test::findCall(calls, "fillText(\"SHINY CATCH!\""), 0);
  EXPECT_GE(test::findCall(calls, "fillText(\"SHINY TAN FISH\""), 0);
  EXPECT_GE(test::findCall(calls, "strokeStyle = \"#ffd700\""), 0);
  EXPECT_EQ(test::findCall(calls, "filter ="), -1);  // never through the context's filter
}

// A plain icon is drawn straight from its image, while a shiny one is drawn from a canvas holding
// the recoloured copy. The kind of source named in drawImage tells the two apart.
TEST(FishingHudShinyIcons, AShinyFishIsDrawnFromABakedCopyInThePopupAndInItsLeap) {
  FishingHudRig r;
  r.rig.serve("assets/fishing/row_0_common/fish_tan.png", 32, 32);
  const ImageId icon = r.rig.images.load("assets/fishing/row_0_common/fish_tan.png", nullptr);
  // The icon must be served, loaded and finished in this order before the first frame, so there is
  // a picture to draw or to recolour.
  r.rig.finishLoads();
  for (bool shiny : {false, true}) {
    FishCatchCard card;
    card.icon = icon;
    card.shiny = shiny;
    card.shinyHue = 140;
    r.view.barsShown = false;
    r.view.catches = {card};
    std::vector<std::string> calls = r.hudFrame();
    // Comparing presence with the flag checks both ways at once: the canvas copy appears for the
    // shiny fish and is missing for the plain one.
    EXPECT_EQ(test::findCall(calls, "drawImage(canvas") >= 0, shiny);
    EXPECT_EQ(test::findCall(calls, "drawImage(image") >= 0, !shiny);
    EXPECT_EQ(test::findCall(calls, "filter"), -1);
    FishJumpFish fish{"fish_tan", 1, icon, "#ffffff", shiny, 140};
    r.view.jumps = {FishJumpView{1, "player", 0, {fish}}};
    // Half a second after a start at 0 lies inside the leap's 1.4 seconds, so the fish is in the
    // air.
    r.rig.context.time = 0.5;
    calls = r.draw([&](CanvasContext& ctx) { r.hud.renderJumps(ctx, r.rig.context, r.view); });
    EXPECT_EQ(test::findCall(calls, "drawImage(canvas") >= 0, shiny);
    EXPECT_EQ(test::findCall(calls, "filter"), -1);
  }
}

TEST(FishingHudOpacity, TheSettingMultipliesTheWholeInterface) {
  FishingHudRig r;
  r.view.opacity = 0.4;
  const std::vector<std::string> calls = r.hudFrame();
  const int alpha = test::findCall(calls, "globalAlpha = 0.4");
  ASSERT_GE(alpha, 0);
  // The alpha has to be set before the first text, or that text would be painted at full strength.
  EXPECT_LT(alpha, test::findCall(calls, "fillText("));
  // Below the setting's floor it stays readable.
  r.view.opacity = 0.05;
  // 0.05 is raised to the floor of 0.2.
  EXPECT_GE(test::findCall(r.hudFrame(), "globalAlpha = 0.2"), 0);
}

TEST(FishingRodDrawing, OnlyWhileTheBirdFishesAndTheLineHidesUnderALeap) {
  FishingHudRig r;
  r.rig.context.playerX = 500;
  r.rig.context.playerY = 400;
  // Reads the view and context as they stand at each call, so the steps below change a field and
  // draw again.
  auto rod = [&] { return r.draw([&](CanvasContext& ctx) { r.hud.renderRod(ctx, r.rig.context, r.view); }); };
  r.view.rodShown = false;
  // A hidden rod records no call whatsoever, not even a change of state.
  EXPECT_TRUE(rod().empty());
  r.view.rodShown = true;
  r.view.rodId = "rod_simple";
  std::vector<std::string> calls = rod();
  EXPECT_GE(test::findCall(calls, "strokeStyle = \"#f2e8cf\""), 0);  // the line
  EXPECT_GE(test::findCall(calls, "strokeStyle = \"#926449\""), 0);  // the rod
  // At the bridge the line runs off the screen's bottom; at an expedition spot it ends in the bobber.
  EXPECT_EQ(test::findCall(calls, "fillStyle = \"#e74c3c\""), -1);
  r.rig.context.currentMap = map_id::kFloor1;
  EXPECT_GE(test::findCall(rod(), "fillStyle = \"#e74c3c\""), 0);
  // On a spot's water the bobber floats at its centre (t = 0: no bob).
  r.view.hasTarget = true;
  r.view.targetX = 700;
  r.view.targetY = 520;
  calls = rod();
  // The bobber is 6 px wide and centred on the target, 700 - 3 = 697, with its top on the water
  // point where the line ends.
  EXPECT_GE(test::findCall(calls, "fillRect(697, 520, 6, 3)"), 0);
  EXPECT_GE(test::findCall(calls, "lineTo(700, 520)"), 0);
  // The target and the map go back to their first state, so the missing line below is due to
  // catchFlying alone.
  r.view.hasTarget = false;
  r.rig.context.currentMap = map_id::kBridge;
  r.view.catchFlying = true;
  calls = rod();
  EXPECT_EQ(test::findCall(calls, "strokeStyle = \"#f2e8cf\""), -1);
  EXPECT_GE(test::findCall(calls, "strokeStyle = \"#926449\""), 0);
  // A glowing rod adds its 5 px stroke.
  r.view.rodId = "rod_green";
  EXPECT_GE(test::findCall(rod(), "strokeStyle = \"#6cae55\""), 0);
}

TEST(FishingJumpDrawing, ALeapShowsForOnePointFourSeconds) {
  FishingHudRig r;
  FishJumpView jump;
  jump.id = 1;
  jump.owner = "player";
  jump.startTime = 10;
  // The fish has no icon and is filled with its own colour, so counting that fillStyle tells
  // whether it was drawn.
  jump.fish = {{"fish_silver", 1.5, {}, "#abcdef"}};
  r.view.jumps = {jump};
  auto at = [&](double t) {
    r.rig.context.time = t;
    return test::countCalls(r.draw([&](CanvasContext& ctx) { r.hud.renderJumps(ctx, r.rig.context, r.view); }),
                            "fillStyle = \"#abcdef\"");
  };
  // With a start at 10, these times are 0.7 s into the leap, 1.39 s (just before its end), 1.5 s
  // (over) and 0.1 s before it begins.
  EXPECT_EQ(at(10.7), 1);
  EXPECT_EQ(at(11.39), 1);
  EXPECT_EQ(at(11.5), 0);
  EXPECT_EQ(at(9.9), 0);
  // The same moment that showed the fish above shows nothing on this map, so the map decides as
  // well as the time.
  r.rig.context.currentMap = map_id::kCastle;
  EXPECT_EQ(at(10.7), 0);
}

// The fixture's fishing scenes through the whole frame: the rod among the actors, the interface
// over the world after the lighting.
TEST(FishingHudScenes, TheFrameDrawsTheRodTheBarsAndThePopup) {
  // Every string in drawn must occur somewhere in the frame and none of those in absent may.
  struct Case {
    const char* scene;
    std::vector<std::string> drawn, absent;
  } cases[] = {
      {"bridge-reeling",
       {"fillText(\"REELING...\"", "strokeStyle = \"#d8f2fb\"", "strokeStyle = \"#6cae55\"", "fillText(\"42\"",
        "fillText(\"MONETA: x1.50\"", "fillText(\"-\""},
       {"FISH CAUGHT!"}},
      {"catch-popup",
       {"fillText(\"SHINY CATCH!\"", "fillText(\"DOUBLE CATCH!\"", "fillText(\"NEW RECORD!\"", "fillText(\"1.2s\"",
        "fillStyle = \"#c9983e\""},
       {"REELING", "strokeStyle = \"#d8f2fb\""}},
  };
  for (const Case& c : cases) {
    test::RenderRig rig;
    test::SceneLists lists;
    MapSize world;
    const int map = test::fillRenderScene(c.scene, rig.context, lists, world);
    rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
    const std::vector<std::string> calls = rig.frame();
    for (const std::string& d : c.drawn) EXPECT_GE(test::findCall(calls, d), 0) << c.scene << ": " << d;
    for (const std::string& a : c.absent) EXPECT_EQ(test::findCall(calls, a), -1) << c.scene << ": " << a;
    // The interface comes after the world's lighting.
    EXPECT_GT(test::findCall(calls, "fillText(\"ROD\""), test::findCall(calls, "strokeStyle = \"#6cae55\"") ) << c.scene;
  }
}

}  // namespace
}  // namespace qwib
