// The bosses' patterns on the fake canvas: the archivist's rune ring, seals and chains, Anubis's
// coffins, and the frames and sizes of the projectiles.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <array>

#include "game/render/archivist_overlay.h"
#include "game/render/guardian_glow.h"
#include "game/render/expedition_enemy_visuals.h"
#include "game/render/game_assets.h"
#include "game/render/sprite_assets.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// Loads the enemy sheets and the spells sheet, fills the named scene and draws it, all in the
// constructor, so a test only has to read `calls`. The rig's context holds pointers into `lists`,
// so a copy of this struct would still point at the first one's frames.
struct BossScene {
  test::RenderRig rig;
  std::map<std::string, SheetFrameLists> lists;
  ImageId spells;
  ImageId anubisSheet;
  std::vector<std::string> calls;

  explicit BossScene(const std::string& scene) {
    for (const SheetAsset& a : sheetAssets()) {
      const std::string url = a.url;
      // Sheets from other folders are neither served nor loaded, and their fields stay out of
      // `enemySprites`.
      if (url.find("/enemies/") == std::string::npos) continue;
      // Each sheet is served before it is loaded, at the same 768 × 768 that the slicing below is
      // given, so the frame rectangles match the image.
      rig.serve(url, 768, 768);
      const ImageId image = rig.images.load(url, nullptr);
      rig.context.enemySprites[a.field] = image;
      if (std::string_view(a.field) == "anubisSprite") anubisSheet = image;
      // `a.frames` can be null, so it is tested before the lookup; a sheet without a spec simply
      // gets no frame list here.
      if (const SheetFramesSpec* spec = a.frames ? findSheetFrameSpec(a.frames) : nullptr) {
        // Atlas sheets cannot be cut by a regular rule and are passed over; the one these tests
        // need is filled by hand below.
        if (spec->slicing != FrameSlicing::Atlas) lists[a.frames] = buildSlicedFrameLists(*spec, 768, 768);
      }
    }
    rig.serve(kArchivistSpellsUrl, 256, 96);
    spells = rig.images.load(kArchivistSpellsUrl, nullptr);
    rig.context.archivistSpellsSprite = spells;
    // Anubis's sheet is an atlas: its coffin frames, as its metadata lists them.
    SheetFrameLists& anubis = lists["anubisFrames"];
    FrameList coffin;
    // Twelve cells side by side fill the sheet's width exactly: the last starts at 64 × 11 = 704
    // and ends at 768.
    for (int i = 0; i < 12; ++i) coffin.push_back({64 * i, 512, 64, 64, 90});
    anubis.set("coffinEmerge", coffin);
    anubis.set("idle", {{0, 0, 64, 64, 100}});
    anubis.set("rightArmRaised", {{0, 64, 64, 64, 100}});
    anubis.set("ankhMovement", {{0, 128, 32, 32, 100}});
    // Every load has been requested by now, so one call completes them all before anything is
    // drawn.
    rig.finishLoads();
    // The pointers are taken once every list is in place. A `std::map` never moves its nodes, so
    // they stay valid as long as `lists` does.
    for (auto& [field, l] : lists) rig.context.enemyFrames[field] = &l;
    test::SceneLists sceneLists;
    MapSize world;
    const int map = test::fillRenderScene(scene, rig.context, sceneLists, world);
    rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
    rig.frame();
    // The first frame's calls are dropped, and the counts in the tests come from this second one.
    calls = rig.frame();
    // The local lists would end with the constructor while the context lives on, so they move into
    // a member.
    keep = std::move(sceneLists);
  }
  // The comma after the id ends the number: without it, a search for image 1 would also count
  // image 12.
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
  // At least 28 draws: the eight runes again, plus five links for each of the four chains. A lower
  // bound leaves room for further pieces of the spells sheet.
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
  // The last two rows set rage and casting together and still expect nothing: leashing or a dead
  // parrot overrides both. The two ritual rows need neither rage nor a spell.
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
    // Outside the active phase the enemy carries no spells, so the ritual rows must show the
    // overlay by phase alone.
    a.pattern.hasArchivistSpells = c.phase == "active";
    a.pattern.archivistSpells.enraged = c.enraged;
    a.pattern.archivistSpells.spell = c.casting ? "seals" : "";
    a.isLeashing = c.leashing;
    // One parrot serves all the cases, so its health is set anew on each pass; zero is dead.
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
    // The action passed is "move" even for the appear and hit rows, so the tag has to come from
    // the projectile's kind and phase.
    EXPECT_EQ(enemyFrameTag(e, "move"), c.tag) << c.kind << " " << c.phase;
    EXPECT_DOUBLE_EQ(enemyDrawScale(e, 1), c.scale);
  }
  DungeonEnemy minion;
  minion.type = "mini-fly";
  // The type is the same as the projectiles' above; only the family differs, and it alone leads to
  // the fly's own frames.
  minion.family = EnemyFamily::MiniFly;
  EXPECT_EQ(enemyFrameTag(minion, "move"), "miniFly");  // the giant fly's sheet
  DungeonEnemy anubis;
  anubis.type = "anubis";
  anubis.pattern.anubisAction = "coffin";
  // Side -1 picks the left arm and 1 the right, while the action picks the pose: a raised arm for
  // the coffin, a swing for the ankh.
  anubis.pattern.anubisAttackSide = -1;
  EXPECT_EQ(enemyFrameTag(anubis, "attack"), "leftArmRaised");
  anubis.pattern.anubisAction = "ankh";
  anubis.pattern.anubisAttackSide = 1;
  EXPECT_EQ(enemyFrameTag(anubis, "attack"), "rightSwing");
}


// A frame of `rows`: '#' a cyan glowing pixel, 'b' a blue one too red... 'x' opaque, '.' empty.
ImageData glowFrame(const std::vector<std::string>& rows) {
  ImageData d;
  d.height = static_cast<int>(rows.size());
  // The width comes from the first row, so `rows` must not be empty and all rows must be equally
  // long, or the data would not match width × height.
  d.width = static_cast<int>(rows[0].size());
  for (const std::string& row : rows) {
    for (const char ch : row) {
      // '#' and 'r' differ in red alone, 90 against 130, which puts them on either side of the
      // glow's limit. Any character not listed becomes a transparent pixel.
      const std::array<uint8_t, 4> px = ch == '#' ? std::array<uint8_t, 4>{90, 220, 240, 255}
                                        : ch == 'r' ? std::array<uint8_t, 4>{130, 220, 240, 255}
                                        : ch == 'x' ? std::array<uint8_t, 4>{40, 40, 60, 255}
                                                    : std::array<uint8_t, 4>{0, 0, 0, 0};
      d.data.insert(d.data.end(), px.begin(), px.end());
    }
  }
  return d;
}

TEST(GuardianGlow, TheThreeLargestEightConnectedCyanPatchesOfThreeOrMore) {
  const ImageData frame = glowFrame({"##....#...",
                                     "#.x...#..#",
                                     "......#.#.",
                                     "rrr...#...",
                                     "..........",
                                     "#.#....###",
                                     ".#......#."});
  const auto regions = findGuardianGlowRegions(frame);
  // The frame holds five cyan patches of 4, 4, 3, 3 and 2 pixels, counting diagonal neighbours as
  // joined. The pair at the right edge is too small, and the limit of three drops one of the
  // 3-pixel patches.
  ASSERT_EQ(regions.size(), 3u);
  EXPECT_EQ(regions[0].pixels, 4);  // the column at x = 6
  // The centre is measured through the pixels, not at their left edge: a column one pixel wide at
  // x = 6 spans 6 to 7.
  EXPECT_DOUBLE_EQ(regions[0].cx, 6.5);
  EXPECT_EQ(regions[1].pixels, 4);  // the corner bottom right (first found is kept first among equals)
  EXPECT_EQ(regions[0].h, 4);
  for (const GlowRegion& r : regions) EXPECT_GE(r.pixels, 3);
  // Too red ("r") is no glow; a lone pair is too small.
  EXPECT_TRUE(findGuardianGlowRegions(glowFrame({"rrr", "...", "##."})).empty());
}

TEST(GuardianGlow, ItsLightIsClampedAndFaint) {
  const LightSpec small = guardianGlowLight({0, 0, 2, 2, 4}, 10, 20, 1, 0);
  // The radius may stray 4% from its lower bound, here 23.04 to 24.96; the tiny extra term absorbs
  // rounding.
  EXPECT_NEAR(small.radius, 24, 24 * 0.04 + 1e-9);
  const LightSpec big = guardianGlowLight({0, 0, 40, 40, 400}, 10, 20, 2.9, 0);
  // A much larger patch at a larger scale stops at 72, give or take 2.88.
  EXPECT_NEAR(big.radius, 72, 72 * 0.04 + 1e-9);
  EXPECT_EQ(big.color, "#8bddf7");
  EXPECT_DOUBLE_EQ(big.intensity, 0.07);
  EXPECT_DOUBLE_EQ(big.falloff, 1.4);
}

}  // namespace
}  // namespace qwib

