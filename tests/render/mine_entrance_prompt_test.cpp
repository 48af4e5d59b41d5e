// The floor-one mine entrance's hover texts: the plate of what a closed entrance asks for
// (not once it can be broken), and "[ ENTER MINE ]" once it is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/render/sprite_assets.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

struct EntranceRig : test::RenderRig {
  std::vector<DungeonEnemy> enemies;
  std::vector<ExpeditionLootDrop> loot;
  EntranceRig() {
    serve(kPigeonSheetUrl, 128, 128);
    context.spriteSheet = images.load(kPigeonSheetUrl, nullptr);
    finishLoads();
    context.spriteLoaded = true;
    ExpeditionRunView& run = context.expeditionRunView.emplace();
    run.enemies = &enemies;
    run.lootDrops = &loot;
    run.floorBounds = {0, 0, 1056, 792};
    context.playerX = 512;
    context.playerY = 760;
    show(map_id::kSecretRoom1);
  }
  // Whether a text shows after the pointer rested over the entrance for a second of frames.
  bool shows(const std::string& text) {
    context.mouseX = 512;
    context.mouseY = 650;
    std::vector<std::string> calls;
    for (int i = 0; i < 60; ++i) calls = frame();
    for (const std::string& call : calls)
      if (call.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST(MineEntrancePrompt, TheClosedEntranceAsksForItsNeedsUntilItCanBeBrokenThenOpenLeadsIn) {
  struct Case {
    const char* name;
    bool opened, breakable;
    bool needs, enter;
  };
  const Case cases[] = {
      {"closed, not yet breakable", false, false, true, false},
      {"closed and breakable", false, true, false, false},
      {"open", true, false, false, true},
  };
  // The rig draws without a text pack: the keys stand for the texts.
  const std::string needs = "misc.mineEntranceLockedReqReqwib";
  const std::string equipment = "misc.mineEntranceLockedReqEquipment";
  const std::string enter = "misc.portalEnterMine";
  for (const Case& c : cases) {
    EntranceRig rig;
    rig.state.floorOneMineEntranceOpened = c.opened;
    rig.context.floorOneMineEntranceBreakAvailable = c.breakable;
    EXPECT_EQ(rig.shows(needs), c.needs) << c.name;
    EXPECT_EQ(rig.shows(equipment), c.needs) << c.name;
    EXPECT_EQ(rig.shows(enter), c.enter) << c.name;
  }
}

}  // namespace
}  // namespace qwib
