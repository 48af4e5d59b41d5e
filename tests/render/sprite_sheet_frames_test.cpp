/*
 * Checks the ways a sheet is turned into frame lists: by dividing it into a grid, by counting
 * fixed-size cells, and by looking up layers or tags in an atlas. The named specs link these to
 * creatures, each giving a set of lists that is read by animation name. Grid rows and columns
 * count from 1, fixed cells from 0. Small hand-built atlases stand in for exported ones, with x
 * derived from the frame number so that a result can be traced to its source.
 */
#include "game/render/sprite_sheet_frames.h"

#include <gtest/gtest.h>

#include "game/render/sprite_grid.h"

namespace qwib {
namespace {

TEST(SpriteGrid, CellsAreTheFlooredShareOfTheSheet) {
  // 230 / 7 and 101 / 5 are rounded down, so the leftover pixels at the right and bottom belong to
  // no cell. Column 3 of row 2 then starts at 64, 20.
  const SpriteGrid grid{230, 101, 7, 5};  // cells of 32 × 20
  const FrameList idle = gridFrames(grid, 2, 3, 4, 120);
  ASSERT_EQ(idle.size(), 2u);
  EXPECT_EQ(idle[0], (SpriteFrame{64, 20, 32, 20, 120}));
  EXPECT_EQ(idle[1], (SpriteFrame{96, 20, 32, 20, 120}));
}

TEST(SpriteGrid, LastColumnIsCappedAndAtLeastTheFirst) {
  struct Case {
    bool cap;
    int first, last;
    size_t frames;
  };
  const Case cases[] = {
      {true, 1, 8, 7},  // harpy death on its 7-column sheet
      {true, 3, 2, 1},  // a last column before the first keeps the first
      {true, 7, 7, 1},
      {false, 1, 8, 8},  // the uncapped sheet goes on past its columns
  };
  for (const Case& c : cases) {
    SpriteGrid grid{224, 160, 7, 5, c.cap};
    const FrameList frames = gridFrames(grid, 5, c.first, c.last, 95);
    EXPECT_EQ(frames.size(), c.frames) << c.first << ".." << c.last << " cap " << c.cap;
    // Sheet width 224 over 7 columns gives 32. In the uncapped case the eighth frame would start
    // at 224, just past the sheet's edge.
    EXPECT_EQ(frames.front().x, (c.first - 1) * 32);
  }
}

TEST(SpriteGrid, FixedCellsCountFromZero) {
  // Cell size, row, first column, count, duration: the cells start at x = 3 * 32 = 96 and the
  // fourth is at 192. The shorter call below leaves out the first column and starts at 0.
  const FrameList hit = cellFrames(32, 5, 3, 4, 70);
  ASSERT_EQ(hit.size(), 4u);
  EXPECT_EQ(hit[0], (SpriteFrame{96, 160, 32, 32, 70}));
  EXPECT_EQ(hit[3].x, 192);
  EXPECT_EQ(cellFrames(96, 1, 2, 125)[1], (SpriteFrame{96, 96, 96, 96, 125}));
}

TEST(SheetFrames, GridSheetsFollowTheirTable) {
  const SheetFramesSpec* harpy = findSheetFrameSpec("iceHarpyFrames");
  ASSERT_NE(harpy, nullptr);
  const SheetFrameLists lists = buildSlicedFrameLists(*harpy, 7 * 48, 5 * 48);
  EXPECT_EQ(lists["death"].size(), 7u);
  // Death is the fifth row, hence y = 4 * 48 = 192.
  EXPECT_EQ(lists["death"][0], (SpriteFrame{0, 192, 48, 48, 95}));
  EXPECT_TRUE(lists["nothing"].empty());
  // The flower monster's sheet is the one whose lists are not capped.
  EXPECT_FALSE(findSheetFrameSpec("flowerMonsterFrames")->capLastColumn);
  EXPECT_EQ(findSheetFrameSpec("noSuchFrames"), nullptr);
}

TEST(SheetFrames, CultistDeathIsRitualFramesThreeToSeven) {
  const SheetFrameLists lists = buildSlicedFrameLists(*findSheetFrameSpec("cultistFrames"), 9 * 32, 5 * 32);
  const FrameList& death = lists["death"];
  ASSERT_EQ(death.size(), 5u);
  EXPECT_EQ(death[0], (SpriteFrame{3 * 32, 64, 32, 32, 110}));
  EXPECT_EQ(death[4].x, 7 * 32);
  // The ritual list keeps its own timing, 105 here, while the death frames last 110.
  EXPECT_EQ(lists["ritual"][3].duration, 105);
}

// The number runs on across layers instead of restarting, so with 8 Idle frames the next layer
// begins at 8 and x = 80.
SpriteAtlas layerAtlas(const std::string& sheet, const std::vector<std::pair<std::string, int>>& layers) {
  SpriteAtlas atlas;
  int n = 0;
  for (const auto& [layer, count] : layers) {
    for (int i = 0; i < count; ++i, ++n) {
      atlas.frames.push_back({sheet + " (" + layer + ") " + std::to_string(n) + ".ase", {n * 10, 0, 10, 10, 100}});
    }
  }
  return atlas;
}

TEST(SheetFrames, AtlasSheetsCutToTheirCounts) {
  const SpriteAtlas atlas = layerAtlas("Anubis", {{"Idle", 8}, {"Coffin Open", 15}, {"Ankh Hit", 6}});
  // The atlas holds more frames than the spec wants, so 8, 15 and 6 are cut to 6, 12 and 4. With
  // false as the last argument, an absent layer gives an empty list.
  const SheetFrameLists lists = buildAtlasFrameLists(*findSheetFrameSpec("anubisFrames"), &atlas, false);
  EXPECT_EQ(lists["idle"].size(), 6u);
  EXPECT_EQ(lists["coffinOpen"].size(), 12u);
  EXPECT_EQ(lists["ankhHit"].size(), 4u);
  EXPECT_TRUE(lists["death"].empty());
  // No atlas (a failed fetch): every list empty.
  EXPECT_TRUE(buildAtlasFrameLists(*findSheetFrameSpec("anubisFrames"), nullptr, false)["idle"].empty());
}

TEST(SheetFrames, PageAtlasMissingALayerStopsWithItsMessage) {
  const SpriteAtlas atlas =
      layerAtlas("Floor 8", {{"Idle", 4}, {"Movement", 4}, {"Attack", 4}, {"Damage", 4}, {"Death", 4}});
  try {
    // The same call with true throws instead. "(Attack)" is present but does not contain
    // "(Attack2)", so it cannot fill the gap.
    buildAtlasFrameLists(*findSheetFrameSpec("blackPuddingFrames"), &atlas, true);
    ADD_FAILURE();
  } catch (const SpriteAtlasError& e) {
    EXPECT_STREQ(e.what(), "Missing Floor 8 sprite frames for (Attack2)");
  }
}

// Frame names carry no layer, so lists have to come from the tags. Peck and Fly each occur twice,
// and x equals the frame's index.
SpriteAtlas doveAtlas(bool withEat) {
  SpriteAtlas atlas;
  for (int i = 0; i < 60; ++i) atlas.frames.push_back({"Dove " + std::to_string(i) + ".ase", {i, 0, 64, 64, 100}});
  atlas.frameTags = {{"Idle", 0, 3, ""},   {"Walk", 4, 9, ""},  {"Peck", 10, 12, ""}, {"Fly", 13, 14, ""},
                     {"Peck", 20, 21, ""}, {"Fly", 30, 35, ""}, {"Sleep", 40, 41, ""}};
  if (withEat) atlas.frameTags.push_back({"Eat", 50, 52, ""});
  return atlas;
}

TEST(SheetFrames, CollaredDoveForagesOnBothPecksWithoutAnEatTag) {
  const SpriteAtlas noEat = doveAtlas(false);
  const SheetFrameLists lists = collaredDoveFrames(&noEat);
  // Three frames from 10 to 12 and two from 20 to 21, so index 3 is the first of the second Peck.
  EXPECT_EQ(lists["forage"].size(), 5u);
  EXPECT_EQ(lists["forage"][3].x, 20);
  EXPECT_EQ(lists["walk"].size(), 6u);    // "walk" matches "Walk"
  EXPECT_EQ(lists["fly"].front().x, 30);  // the second "Fly"
  EXPECT_TRUE(lists["coo"].empty());
  const SpriteAtlas eat = doveAtlas(true);
  // Once an Eat tag exists, it supplies the start of the forage list in place of the pecks.
  EXPECT_EQ(collaredDoveFrames(&eat)["forage"].front().x, 50);
  EXPECT_TRUE(collaredDoveFrames(nullptr)["idle"].empty());
}

}  // namespace
}  // namespace qwib
