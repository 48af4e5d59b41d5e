/*
 * Checks that emote ids, labels and sprite sheet cells agree on one range: sets 01 to 03, each
 * numbered 0 to 126. The listed ids are fed back through the validity check and the frame lookup,
 * so these cannot drift apart unnoticed.
 */
#include "game/render/emote_bubbles.h"

#include <gtest/gtest.h>

#include <set>

namespace qwib {
namespace {

TEST(EmoteBubbles, OnlyTheThreeSetsOf127AreValid) {
  // The set needs two digits and the number no leading zero: 01_0 passes, 1_0 and 01_00 fail, so
  // an emote has one spelling.
  const std::pair<const char*, bool> cases[] = {
      {"bubble_white_01_0", true},   {"bubble_white_03_126", true},
      {"bubble_white_02_17", true},  {"bubble_white_03_127", false},
      {"bubble_white_04_1", false},  {"bubble_white_00_1", false},
      {"bubble_white_01_00", false}, {"bubble_white_01_07", false},
      {"bubble_white_1_0", false},   {"bubble_white_01_", false},
      {"bubble_white_01_-1", false}, {"bubble_black_01_0", false},
      {"bubble_white_01_0 ", false}, {"", false},
  };
  for (const auto& [id, valid] : cases) EXPECT_EQ(isValidEmoteId(id), valid) << id;
}

TEST(EmoteBubbles, LabelsAndTheDefault) {
  EXPECT_EQ(emoteLabel("bubble_white_02_17"), "Emote 02-17");
  EXPECT_EQ(emoteLabel(kDefaultEmoteId), "Emote 01-0");
  EXPECT_EQ(emoteLabel("bubble_white_09_1"), "");
}

TEST(EmoteBubbles, EveryIdHasItsOwnCellInTheSheet) {
  const std::vector<std::string> ids = allEmoteIds();
  ASSERT_EQ(ids.size(), 381u);
  EXPECT_EQ(ids.front(), kDefaultEmoteId);
  EXPECT_EQ(ids.back(), "bubble_white_03_126");
  std::set<std::pair<int, int>> cells;
  for (const std::string& id : ids) {
    ASSERT_TRUE(isValidEmoteId(id)) << id;
    const auto f = emoteBubbleFrame(id);
    ASSERT_TRUE(f.has_value());
    EXPECT_LT(f->x, kEmoteBubbleColumns * kEmoteBubbleCell);
    cells.insert({f->x, f->y});
  }
  // 3 sets of 127 make 381; two ids on one cell would collapse in the set and leave fewer.
  EXPECT_EQ(cells.size(), 381u);
  EXPECT_FALSE(emoteBubbleFrame("bubble_white_03_127").has_value());
}

}  // namespace
}  // namespace qwib
