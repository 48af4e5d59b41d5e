/*
 * Checks how sprite atlas JSON becomes ordered frames and how frames are then picked by name or by
 * tag. Most tests parse the same small text, whose frames are out of number order and carry their
 * own number as x, so an expected list of x values shows both choice and order. Name lookups come
 * in two forms: find returns an empty list when nothing matches, while select throws. Parsing
 * likewise has a throwing form and one that returns an empty optional.
 */
#include "game/render/sprite_atlas.h"

#include <gtest/gtest.h>

#include <string>

namespace qwib {
namespace {

// Frames differ in x and, where given, duration; y and the 16 × 16 size stay fixed.
std::string frameJson(const std::string& name, int x, int duration = 100) {
  return "\"" + name + "\": {\"frame\": {\"x\": " + std::to_string(x) +
         ", \"y\": 0, \"w\": 16, \"h\": 16}, \"rotated\": false, \"trimmed\": false, \"duration\": " +
         std::to_string(duration) + "}";
}

// Frames written in text order 0, 1, 10, 2, 9 (as a sorted-by-text editor export would), with x
// equal to the frame number so that the order is visible.
std::string atlasText() {
  // Frame 10 alone lasts 70, so its duration can be followed through the sort.
  return "{\"frames\": {" + frameJson("Sheet (Walk) 0.ase", 0) + ", " + frameJson("Sheet (Walk) 1.ase", 1) + ", " +
         frameJson("Sheet (Walk) 10.ase", 10, 70) + ", " + frameJson("Sheet (Walk) 2.ase", 2) + ", " +
         frameJson("Sheet (Walk) 9.ase", 9) + ", " + frameJson("Sheet (Idle) 11.ase", 11) + ", " +
         frameJson("Sheet (Idle Alt) 12.ase", 12) +
         "}, \"meta\": {\"frameTags\": ["
         "{\"name\": \"Walk\", \"from\": 1, \"to\": 3, \"direction\": \"forward\"},"
         "{\"name\": \"Peck\", \"from\": 0, \"to\": 0},"
         "{\"name\": \"peck\", \"from\": 5, \"to\": 6},"
         "{\"name\": \"Far\", \"from\": 5, \"to\": 40}]}}";
}

std::vector<int> xs(const FrameList& frames) {
  std::vector<int> out;
  for (const SpriteFrame& f : frames) out.push_back(f.x);
  return out;
}

TEST(SpriteAtlas, FramesAreOrderedByTheirNumberNotTheirText) {
  const SpriteAtlas atlas = parseSpriteAtlas(atlasText());
  EXPECT_EQ(xs(findAtlasFrames(atlas, {"(Walk)"})), (std::vector<int>{0, 1, 2, 9, 10}));
  EXPECT_EQ(findAtlasFrames(atlas, {"(Walk)"}).back().duration, 70);
  // The limit applies after ordering: cutting the text order first would have kept 0, 1 and 10.
  EXPECT_EQ(xs(findAtlasFrames(atlas, {"(Walk)"}, 3)), (std::vector<int>{0, 1, 2}));
}

TEST(SpriteAtlas, NamesMatchByContainingAnyOfThem) {
  const SpriteAtlas atlas = parseSpriteAtlas(atlasText());
  // "(Idle)" does not match "(Idle Alt)"; either of two names matches.
  EXPECT_EQ(xs(findAtlasFrames(atlas, {"(Idle)"})), (std::vector<int>{11}));
  EXPECT_EQ(xs(findAtlasFrames(atlas, {"(Idle)", "(Idle Alt)"})), (std::vector<int>{11, 12}));
  EXPECT_TRUE(findAtlasFrames(atlas, {"(Run)"}).empty());
}

TEST(SpriteAtlas, ErrorTexts) {
  // In turn: no JSON at all, a root that is not an object, frames as an array, frames absent, and
  // frames as a number.
  for (const char* bad : {"not json", "[]", "{\"frames\": []}", "{\"meta\": {}}", "{\"frames\": 3}"}) {
    try {
      parseSpriteAtlas(bad);
      ADD_FAILURE() << bad;
    } catch (const SpriteAtlasError& e) {
      EXPECT_STREQ(e.what(), "Invalid Floor 8 sprite atlas") << bad;
    }
    EXPECT_FALSE(tryParseSpriteAtlas(bad).has_value()) << bad;
  }
  const SpriteAtlas atlas = parseSpriteAtlas(atlasText());
  try {
    // Both alternatives must appear in the message, joined by "or".
    selectAtlasFrames(atlas, {"(Attack 2)", "(Attack2)"});
    ADD_FAILURE();
  } catch (const SpriteAtlasError& e) {
    EXPECT_STREQ(e.what(), "Missing Floor 8 sprite frames for (Attack 2) or (Attack2)");
  }
  EXPECT_EQ(selectAtlasFrames(atlas, {"(Walk)"}, 1).size(), 1u);
}

TEST(SpriteAtlas, DeepNestingIsRejectedNotRecursed) {
  // The nesting sits under a key unrelated to frames, yet the parser still has to get through it.
  // Recursion without a depth limit would use a stack level for each of the 10000 brackets.
  const std::string deep = "{\"frames\": {}, \"x\": " + std::string(10000, '[') + std::string(10000, ']') + "}";
  EXPECT_FALSE(tryParseSpriteAtlas(deep).has_value());
}

TEST(SpriteAtlas, TagsIgnoreCaseAndPickTheirOccurrence) {
  const SpriteAtlas atlas = parseSpriteAtlas(atlasText());
  // Tag ranges index the frames ordered by number: 0, 1, 2, 9, 10, 11, 12.
  EXPECT_EQ(xs(selectTagFrames(atlas, "walk")), (std::vector<int>{1, 2, 9}));
  EXPECT_EQ(xs(selectTagFrames(atlas, "WALK")), (std::vector<int>{1, 2, 9}));
  EXPECT_EQ(xs(selectTagFrames(atlas, "Peck", 0)), (std::vector<int>{0}));
  // "Peck" and "peck" count as two occurrences of one tag, numbered from 0 in the order written.
  EXPECT_EQ(xs(selectTagFrames(atlas, "Peck", 1)), (std::vector<int>{11, 12}));
  // Fewer occurrences than asked: the last one.
  EXPECT_EQ(xs(selectTagFrames(atlas, "Peck", 5)), (std::vector<int>{11, 12}));
  EXPECT_TRUE(selectTagFrames(atlas, "Sleep").empty());
  // A range past the last frame stops at it.
  EXPECT_EQ(xs(selectTagFrames(atlas, "Far")), (std::vector<int>{11, 12}));
}

// A string for x and a bare 7 each cost just their own member, not the parse. The frame that is
// kept has no duration and gets 100.
TEST(SpriteAtlas, MembersWithoutARectangleAreSkippedAndDurationDefaults) {
  const SpriteAtlas atlas = parseSpriteAtlas(
      "{\"frames\": {\"A (x) 0.ase\": {\"frame\": {\"x\": 1, \"y\": 2, \"w\": 3, \"h\": 4}},"
      "\"A (x) 1.ase\": {\"frame\": {\"x\": \"1\"}}, \"A (x) 2.ase\": 7}}");
  ASSERT_EQ(atlas.frames.size(), 1u);
  EXPECT_EQ(atlas.frames[0].frame, (SpriteFrame{1, 2, 3, 4, 100}));
}

}  // namespace
}  // namespace qwib
