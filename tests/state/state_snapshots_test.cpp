/*
 * Checks the bounded list of recovery snapshots a GameState holds: an append that repeats the last
 * entry is refused, and the oldest entry makes room once the cap is reached.
 */
#include "game/state/state_snapshots.h"

#include <gtest/gtest.h>

#include <string>

#include "game/state/saved_state.h"

namespace qwib {
namespace {

Json payload(int n) { return Json::object({{"n", n}}); }

TEST(LegacyRecoverySnapshots, SkipOnlyARepeatOfTheLastEntry) {
  GameState state;
  EXPECT_TRUE(appendLegacyRecoverySnapshot(state, "legacy-aquarium-content", payload(1), 10));
  // Only the time differs, 20 instead of 10, and it takes no part in the comparison.
  EXPECT_FALSE(appendLegacyRecoverySnapshot(state, "legacy-aquarium-content", payload(1), 20));
  EXPECT_TRUE(appendLegacyRecoverySnapshot(state, "unsupported-fish-content", payload(1), 30));
  // Not the last entry any more: appended again.
  EXPECT_TRUE(appendLegacyRecoverySnapshot(state, "legacy-aquarium-content", payload(1), 40));
  ASSERT_EQ(state.legacyRecoverySnapshots->size(), 3u);
  EXPECT_EQ(state.legacyRecoverySnapshots->front(),
            Json::parse(R"({"capturedAt": 10, "payload": {"n": 1}, "reason": "legacy-aquarium-content"})"));
}

TEST(LegacyRecoverySnapshots, KeepTheLastTwelve) {
  GameState state;
  // The payloads differ, so no append is skipped as a repeat: thirteen go in, payload 1 falls out
  // and 2 to 13 stay.
  for (int i = 1; i <= 13; ++i) appendLegacyRecoverySnapshot(state, "legacy-aquarium-content", payload(i), i);
  const auto& list = *state.legacyRecoverySnapshots;
  ASSERT_EQ(list.size(), LEGACY_RECOVERY_SNAPSHOT_CAP);
  EXPECT_EQ(list.front()["payload"]["n"], 2);
  EXPECT_EQ(list.back()["payload"]["n"], 13);
}

}  // namespace
}  // namespace qwib
