// The bosses' patterns on the fake canvas: the archivist's rune ring, seals and chains, Anubis's
// coffins, and the frames and sizes of the projectiles.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/render/archivist_overlay.h"
#include "game/render/expedition_enemy_visuals.h"
#include "game/render/game_assets.h"
#include "game/render/sprite_assets.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

struct BossScene {
  test::RenderRig rig;
  std::map<std::string, SheetFrameLists> lists;
  ImageId spells;
  ImageId anubisSheet;
  std::vector<std::string> calls;

  explicit BossScene(const std::string& scene) {
    for (const SheetAsset& a : sheetAssets()) {
      const std::string url = a.url;
      if (url.find("/enemies/") == std::string::npos) continue;
      rig.serve(url, 768, 768);
      const ImageId image = rig.images.load(url, nullptr);
      rig.context.enemySprites[a.field] = image;
      if (std::string_view(a.field) == "anubisSprite") anubisSheet = image;
      if (const SheetFramesSpec* spec = a.frames ? findSheetFrameSpec(a.frames) : nullptr) {
        if (spec->slicing != FrameSlicing::Atlas) lists[a.frames] = buildSlicedFrameLists(*spec, 768, 768);
      }
    }
    rig.serve(kArchivistSpellsUrl, 256, 96);
    spells = rig.images.load(kArchivistSpellsUrl, nullptr);
    rig.context.archivistSpellsSprite = spells;
    // Anubis's sheet is an atlas: its coffin frames, as its metadata lists them.
    SheetFrameLists& anubis = lists["anubisFrames"];
    FrameList coffin;
    for (int i = 0; i < 12; ++i) coffin.push_back({64 * i, 512, 64, 64, 90});
    anubis.set("coffinEmerge", coffin);
    anubis.set("idle", {{0, 0, 64, 64, 100}});
    anubis.set("rightArmRaised", {{0, 64, 64, 64, 100}});
    anubis.set("ankhMovement", {{0, 128, 32, 32, 100}});
    rig.finishLoads();
    for (auto& [field, l] : lists) rig.context.enemyFrames[field] = &l;
    test::SceneLists sceneLists;
    MapSize world;
    const int map = test::fillRenderScene(scene, rig.context, sceneLists, world);
    rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
    rig.frame();
    calls = rig.frame();
    keep = std::move(sceneLists);
  }
  int drawsOf(ImageId image) const { return test::countCalls(calls, "drawImage(image " + std::to_string(image.value) + ","); }
  test::SceneLists keep;
};

TEST(BossDrawing, TheEnragedArchivistsRingRunesAndSealsAreDrawnMidCast) {
  BossScene seals("boss-floor-9");
  // Eight runes of the ring and the seals whose time has come near (the struck one, the falling
  // ones, the sigils waiting).
  EXPECT_GE(seals.drawsOf(seals.spells), 8 + 3);
  EXPECT_GE(test::countCalls(seals.calls, "#ea755f"), 1);  // the rage colours the ring
  BossScene chains("boss-floor-9-chains");
  EXPECT_GE(chains.drawsOf(chains.spells), 8 + 4 * 5);  // links from the four corners
}

TEST(BossDrawing, AnubisRaisesThreeCoffinsAroundHim) {
  BossScene scene("boss-anubis");
  // The three coffins and Anubis himself from his sheet, and the ankh in flight.
  EXPECT_GE(scene.drawsOf(scene.anubisSheet), 3 + 1 + 1);
}

TEST(BossDrawing, TheOverlayShowsOnlyWhileTheArchivistRitualsRagesOrCasts) {
  RunParrot parrot;
  struct Case {
    const char* name;
    std::string_view phase;
    bool enraged, casting, leashing, parrotAlive;
    bool shows;
  };
  const Case cases[] = {{"dormant", "dormant", false, false, false, true, false},
                        {"sacrificing", "sacrificing", false, false, false, true, true},
                        {"transforming", "transforming", false, false, false, true, true},
                        {"active and calm", "active", false, false, false, true, false},
                        {"casting", "active", false, true, false, true, true},
                        {"enraged", "active", true, false, false, true, true},
                        {"leashing", "active", true, true, true, true, false},
                        {"the parrot dead", "active", true, true, false, false, false}};
  for (const Case& c : cases) {
    DungeonEnemy a;
    a.type = "the-archivist";
    a.archivistPhase = c.phase;
    a.pattern.hasArchivistSpells = c.phase == "active";
    a.pattern.archivistSpells.enraged = c.enraged;
    a.pattern.archivistSpells.spell = c.casting ? "seals" : "";
    a.isLeashing = c.leashing;
    parrot.health = c.parrotAlive ? 10 : 0;
    EXPECT_EQ(showsArchivistOverlay(a, &parrot), c.shows) << c.name;
  }
}

TEST(BossDrawing, ProjectilesTakeTheirThrowersFramesAndSizes) {
  struct Case {
    std::string_view kind, phase, tag;
    double scale;
  };
  const Case cases[] = {{"ankh", "appear", "ankhAppear", 1.8},      {"ankh", "move", "ankhMovement", 1.8},
                        {"ankh", "hit", "ankhHit", 1.8},            {"imp-fireball", "appear", "projectileAppear", 2},
                        {"imp-fireball", "move", "projectile", 2},  {"imp-fireball", "hit", "projectileHit", 2}};
  for (const Case& c : cases) {
    DungeonEnemy e;
    e.type = "mini-fly";
    e.family = EnemyFamily::Projectile;
    e.pattern.projectileKind = c.kind;
    e.pattern.projectilePhase = c.phase;
    EXPECT_EQ(enemyFrameTag(e, "move"), c.tag) << c.kind << " " << c.phase;
    EXPECT_DOUBLE_EQ(enemyDrawScale(e, 1), c.scale);
  }
  DungeonEnemy anubis;
  anubis.type = "anubis";
  anubis.pattern.anubisAction = "coffin";
  anubis.pattern.anubisAttackSide = -1;
  EXPECT_EQ(enemyFrameTag(anubis, "attack"), "leftArmRaised");
  anubis.pattern.anubisAction = "ankh";
  anubis.pattern.anubisAttackSide = 1;
  EXPECT_EQ(enemyFrameTag(anubis, "attack"), "rightSwing");
}

}  // namespace
}  // namespace qwib
