// The ores' art: palettes by area and deep band, golden minerals, shards and veins by
// rarity, crack stages on opaque pixels only, and the renderer's frame caches.
#include "game/render/mine_ore_art.h"

#include <gtest/gtest.h>

#include <set>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/render/mine_ore_renderer.h"

namespace qwib {
namespace {

namespace art = mine_ore_art;

// A pixel is added once for each equal entry, so a palette that repeats a colour counts it twice.
// The tests therefore compare the result with zero or with another count, not with an exact area.
int countColours(const art::Pixels& p, const std::array<art::Rgba8, 4>& colours) {
  int n = 0;
  for (const art::Rgba8& c : p.data)
    for (const art::Rgba8& k : colours) n += c == k;
  return n;
}

TEST(MineOreArt, AreasPickTheirPalettesAndDeepBandsTheirForms) {
  // Areas 7..9 keep the royal look.
  for (double area : {6.0, 7.0, 9.0}) EXPECT_EQ(art::areaLook(area).palette.stone, art::tierPalette(6).stone);
  // Below the deep areas the area number is the tier itself, up to 6.
  EXPECT_EQ(art::areaLook(3).palette.mineral, art::tierPalette(3).mineral);
  struct Band {
    double area;
    int form, palette;
    bool blended;
  } bands[] = {{10, 0, 0, false}, {25, 1, 1, false}, {69, 5, 5, false}, {70, 1, 0, true}, {135, 2, 0, true}};
  // From 10 to 69 the form follows the tens (25 gives form 1, 69 gives form 5) and brings its own
  // palette. From 70 that rule ends: 70 gives form 1 and 135 gives form 2.
  for (const Band& b : bands) {
    const art::AreaLook look = art::areaLook(b.area);
    SCOPED_TRACE(b.area);
    EXPECT_TRUE(look.deep);
    EXPECT_EQ(look.form, b.form);
    // The two sides must agree, so a blended row passes only if its mineral differs from the
    // palette named in the row.
    EXPECT_EQ(look.palette.mineral == art::formPalette(b.palette).mineral, !b.blended);
  }
  // The floor colour is the midpoint of stone shades 2 and 3.
  const art::OrePalette& p = art::tierPalette(2);
  // The array counts from zero, so shades 2 and 3 are entries 1 and 2; the integer division drops
  // a half.
  EXPECT_EQ(p.floor.r, (p.stone[1].r + p.stone[2].r) / 2);
}

TEST(MineOreArt, BodiesRecolourByBrightnessAndRarerOresCarryMoreMineral) {
  art::Pixels cell = art::tierCell(0, 0);
  EXPECT_EQ(cell.width, 18);
  EXPECT_EQ(art::tierCell(6, 2).height, 35 + 6);
  art::recolourStone(cell, art::tierPalette(0));
  // Only an exact match with one of the four stone shades counts, so a pixel the recolouring left
  // alone adds nothing. Three of the four are enough, since a cell need not contain them all.
  std::set<int> shades;
  for (const art::Rgba8& c : cell.data)
    if (c.a)
      for (int i = 0; i < 4; ++i)
        if (c == art::tierPalette(0).stone[i]) shades.insert(i);
  EXPECT_GE(shades.size(), 3u);
  // A plain brute ore has no mineral at all; a rare one has shards and veins; a golden one golden minerals.
  EXPECT_EQ(countColours(art::oreFrame({0, 0, false, false}), art::tierPalette(0).mineral), 0);
  // The frame is asked for by area, rarity, golden and giant. Only the rarity differs between
  // these two, so the extra mineral pixels can come from nothing else.
  const int rare = countColours(art::oreFrame({1, 2, false, false}), art::tierPalette(1).mineral);
  const int uncommon = countColours(art::oreFrame({1, 1, false, false}), art::tierPalette(1).mineral);
  EXPECT_GT(rare, uncommon);
  EXPECT_GT(uncommon, 0);
  const art::Pixels golden = art::oreFrame({0, 0, true, false});
  EXPECT_GT(countColours(golden, art::kGoldenMineral), 0);
  // Every deep form draws a body, and a giant gets its extra crystals.
  for (double area : {10.0, 20.0, 30.0, 40.0, 50.0, 60.0}) {
    // Counting only full alpha leaves out the half-transparent shadow, which could otherwise pass
    // for a body.
    const art::Pixels deep = art::oreFrame({area, 0, false, false});
    int opaque = 0;
    for (const art::Rgba8& c : deep.data) opaque += c.a == 255;
    EXPECT_GT(opaque, 200) << area;
  }
  // Both frames share area, rarity and palette, so the difference is the giant's alone.
  EXPECT_GT(countColours(art::oreFrame({10, 0, false, true}), art::areaLook(10).palette.mineral),
            countColours(art::oreFrame({10, 0, false, false}), art::areaLook(10).palette.mineral));
}

TEST(MineOreArt, CracksGrowByStageAndStayOnTheBody) {
  const struct {
    double hp, max;
    int stage;
  } stages[] = {{10, 10, 0}, {9.9, 10, 1}, {6.7, 10, 1}, {6, 10, 2}, {0.1, 10, 3}, {0, 10, 3}, {5, 0, 0}};
  // 6.7 of 10 is just above two thirds and still stage 1, while 6 is below it and gives 2. Any
  // loss at all, as in 9.9, leaves stage 0, and a maximum of 0 gives stage 0 whatever the health.
  for (const auto& s : stages) EXPECT_EQ(art::crackStage(s.hp, s.max), s.stage) << s.hp;
  for (double area : {0.0, 4.0}) {  // a short ore and a tall one
    const art::Pixels base = art::oreFrame({area, 1, false, false});
    int previous = 0;
    for (int stage = 1; stage <= 3; ++stage) {
      // Each stage starts from the uncracked frame, so its count is its own and does not include
      // pixels changed by the stage before.
      art::Pixels cracked = base;
      art::applyCracks(cracked, stage);
      int changed = 0;
      for (size_t i = 0; i < base.data.size(); ++i) {
        if (cracked.data[i] == base.data[i]) continue;
        ++changed;
        EXPECT_EQ(base.data[i].a, 255) << "a crack on a transparent or shadow pixel";
      }
      // The comparison is strict and starts from 0, so stage 1 must already change something and
      // each later stage must change more.
      EXPECT_GT(changed, previous) << area << " stage " << stage;
      previous = changed;
    }
  }
}

TEST(MineOreRenderer, KeepsAtMostItsFramesAndReusesThem) {
  FakeCanvasBackend backend;
  Canvas2D canvas{backend};
  MineOreRenderer renderer{canvas};
  CanvasContext ctx = canvas.context(canvas.createCanvas(64, 64));
  MineOreDrawing ore;
  for (int i = 0; i < 3; ++i) renderer.drawOre(ctx, ore);
  // Three equal drawings share one frame, which shows that the key is the look and not the call.
  EXPECT_EQ(renderer.cachedFrames(), 1u);
  // Two hundred areas, alternately whole and cracked, press on all three caches at once. The
  // limits are upper bounds, so areas that share a look do no harm.
  for (int area = 0; area < 200; ++area) {
    ore.area = area;
    ore.hp = area % 2 ? 0.5 : 1;  // every other one cracked
    renderer.drawOre(ctx, ore);
  }
  EXPECT_LE(renderer.cachedFrames(), MineOreRenderer::kMaxFrames);
  EXPECT_LE(renderer.cachedCrackedFrames(), MineOreRenderer::kMaxCrackedFrames);
  EXPECT_LE(renderer.cachedPalettes(), MineOreRenderer::kMaxPalettes);
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(MineOreHealthBar, TrailAccentShakeAndFade) {
  MineOreDrawing ore;
  ore.maxHp = 100;
  ore.hp = 40;
  ore.previousHp = 80;
  // The trail waits at the old 80 of 100 until 0.06 s and reaches the new 0.4 by 0.28 s. At 0.17
  // s, half way between, the cube of the remaining half (0.125) is left of the 0.4 gap, giving
  // 0.45. The accent fades in a straight line over 0.13 s.
  struct Moment {
    double hitAge;
    double trail;
    double accent;
  } moments[] = {{0, 0.8, 1}, {0.06, 0.8, 1 - 0.06 / 0.13}, {0.17, 0.4 + 0.4 * 0.125, 0}, {0.28, 0.4, 0}, {5, 0.4, 0}};
  for (const Moment& m : moments) {
    ore.hitAge = m.hitAge;
    const MineHealthBarLook look = mineHealthBarLook(ore);
    EXPECT_NEAR(look.trail, m.trail, 1e-9) << m.hitAge;
    EXPECT_NEAR(look.accentAlpha, m.accent, 1e-9) << m.hitAge;
    // The fill takes the new health at once, at whatever age; only the trail lags.
    EXPECT_DOUBLE_EQ(look.fill, 0.4);
  }
  ore.shakeAge = 0.05;
  EXPECT_NE(mineHealthBarLook(ore).shake, 0);
  ore.shakeAge = 0.2;
  EXPECT_EQ(mineHealthBarLook(ore).shake, 0);
  ore.breakAge = 0.09;
  EXPECT_NEAR(mineHealthBarLook(ore).alpha, 0.5, 1e-9);
  // Reduced motion: no trail, accent or shake, and the bar goes at once.
  ore.reducedMotion = true;
  // These ages moved the bar above (0.05 shook it, 0 left the trail at 0.8), so the stillness
  // comes from the flag and not from effects that had run out.
  ore.shakeAge = 0.05;
  ore.hitAge = 0;
  ore.breakAge = -1;
  const MineHealthBarLook still = mineHealthBarLook(ore);
  EXPECT_EQ(still.trail, 0.4);
  EXPECT_EQ(still.accentAlpha, 0);
  EXPECT_EQ(still.shake, 0);
  ore.breakAge = 0;
  EXPECT_EQ(mineHealthBarLook(ore).alpha, 0);
}

}  // namespace
}  // namespace qwib
