/*
 * This test checks that the fake media object calls its watchers when a query's answer or the page
 * visibility changes, and stays silent when a setter repeats the current value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/browser/fake/fake_media.h"

namespace qwib {
namespace {

TEST(FakeMedia, ChangedAnswersAndVisibilityReachTheirWatchers) {
  FakeMedia media;
  std::vector<bool> motion;
  int visibility = 0;
  Media::WatchId id = media.watch(Media::kReducedMotion, [&](bool on) { motion.push_back(on); });
  media.onVisibilityChange([&] { ++visibility; });
  EXPECT_FALSE(media.prefersReducedMotion());
  media.setMatches(Media::kReducedMotion, true);
  media.setMatches(Media::kReducedMotion, true);  // no change, no event
  media.setMatches("(max-width: 600px)", true);   // another query
  EXPECT_TRUE(media.prefersReducedMotion());
  media.unwatch(id);
  media.setMatches(Media::kReducedMotion, false);
  // Just the first change was recorded: turning the query off came after unwatch.
  EXPECT_EQ(motion, (std::vector<bool>{true}));
  media.setHidden(true);
  media.setHidden(true);
  EXPECT_TRUE(media.documentHidden());
  // The second setHidden(true) changed nothing, so the count stays at one.
  EXPECT_EQ(visibility, 1);
}

}  // namespace
}  // namespace qwib
