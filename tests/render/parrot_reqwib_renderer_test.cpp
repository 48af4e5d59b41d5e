// The parrot's Reqwib room on the canvas: the table among the room's objects (its row by the
// Reqwibs performed, the release row while the orbs fly), the cards, panel and button on the
// floor, and the ritual's orbs over the actors.
#include "game/render/parrot_reqwib_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "game/parrot/parrot_reqwib.h"
#include "game/render/parrot_reqwib_view.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

constexpr const char* kReqwibTableUrl = "assets/sprites/parrot-reqwib-table.png";
constexpr const char* kReqwibOrbUrl = "assets/sprites/parrot-reqwib-orbs.png";

struct ReqwibRenderRig : test::RenderRig {
  ImageId table, orbs;
  ReqwibRenderRig() {
    serve(kReqwibTableUrl, 384, 320);
    serve(kReqwibOrbUrl, 96, 24);
    table = images.load(kReqwibTableUrl, {});
    orbs = images.load(kReqwibOrbUrl, {});
    finishLoads();
    ParrotReqwibRoomView& v = context.parrotReqwibRoom.emplace();
    v.reqwibCount = 1;
    v.dueTarget = 2;
    v.cardLines = {"Reach floor 3", "Reach floor 7", "Defeat the Floor 9 boss"};
    v.rowTitles = {"REQWIB I", "REQWIB II", "REQWIB III"};
    v.rowGrants = {"a", "b", "c"};
    v.buttonLabel = "REQWIB";
    v.tableSheet = table;
    v.orbSheet = orbs;
    context.time = 0.1;
    show(PARROT_REQWIB_ROOM_MAP_ID);
  }
  std::string drawn(ImageId image, const std::string& rest) {
    return "drawImage(image " + std::to_string(image.value) + ", " + rest;
  }
};

TEST(ParrotReqwibRenderer, TheRoomShowsItsTableCardsPanelAndLitButton) {
  ReqwibRenderRig rig;
  const std::vector<std::string> calls = rig.frame();
  // One Reqwib performed: row 1 at its first frame, 160 x 160 bottom-centred on (528, 221).
  EXPECT_GE(test::findCall(calls, rig.drawn(rig.table, "0, 64, 64, 64, 448, 61, 160, 160)")), 0);
  EXPECT_GE(test::findCall(calls, "fillRect(418, 639, 220, 34)"), 0);
  EXPECT_GE(test::findCall(calls, "fillStyle = \"#d4ac0d\""), 0);  // the second is due: lit
  EXPECT_GE(test::findCall(calls, "fillText(\"[X] REQWIB I  a\""), 0);
  EXPECT_GE(test::findCall(calls, "fillText(\"[>] REQWIB II  b\""), 0);
  EXPECT_GE(test::findCall(calls, "fillText(\"[ ] REQWIB III  c\""), 0);
  EXPECT_GE(test::findCall(calls, "fillRect(438, 405, 180, 84)"), 0);  // the third card
  EXPECT_GE(test::findCall(calls, "fillStyle = \"#4a4038\""), 0);      // greyed: no archivist yet
  EXPECT_EQ(test::countCalls(calls, rig.drawn(rig.orbs, "")), 0);

  rig.context.parrotReqwibRoom->dueTarget = 0;
  rig.context.parrotReqwibRoom->archivistDefeated = true;
  const std::vector<std::string> idle = rig.frame();
  EXPECT_EQ(test::findCall(idle, "fillStyle = \"#d4ac0d\""), -1);
}

TEST(ParrotReqwibRenderer, TheReleaseDrawsTheBlazingTableAndTheWavesOrbs) {
  ReqwibRenderRig rig;
  ParrotReqwibCinematic c = startParrotReqwibCinematic(2, {424, 320}, 1e6, false);
  for (int i = 0; i < 300; ++i) advanceParrotReqwibCinematic(c, 0.01);  // 0.05 s into wave 0
  ASSERT_EQ(c.phase, ParrotReqwibPhase::Release);
  int flying = 0;
  for (const ParrotReqwibOrb& orb : c.orbs) flying += parrotReqwibOrbSprite(c, orb) ? 1 : 0;
  ASSERT_GT(flying, 0);
  rig.context.parrotReqwibRoom->cinematic = c;
  const std::vector<std::string> calls = rig.frame();
  // Releasing: row 4, frame floor(100 ms / 90 ms).
  EXPECT_GE(test::findCall(calls, rig.drawn(rig.table, "64, 256, 64, 64, 448, 61, 160, 160)")), 0);
  EXPECT_EQ(test::countCalls(calls, rig.drawn(rig.orbs, "")), flying);
}

TEST(ParrotReqwibRenderer, TheFixtureSceneDrawsTheRoomMidRelease) {
  ReqwibRenderRig rig;
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene("parrot-reqwib-room", rig.context, lists, world);
  ASSERT_EQ(map, PARROT_REQWIB_ROOM_MAP_ID);
  ASSERT_TRUE(rig.context.parrotReqwibRoom);
  EXPECT_EQ(rig.context.parrotReqwibRoom->tableSheet.value, rig.table.value);  // the caller's sheets kept
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  const std::vector<std::string> calls = rig.frame();
  EXPECT_GE(test::findCall(calls, rig.drawn(rig.table, "")), 0);
  EXPECT_GT(test::countCalls(calls, rig.drawn(rig.orbs, "")), 0);
  EXPECT_GE(test::findCall(calls, "fillText(\"REQWIB\""), 0);
}

}  // namespace
}  // namespace qwib
