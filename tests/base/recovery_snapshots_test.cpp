/*
 * Nine snapshots appended to a list that starts unset leave those captured at 2 to 9: the cap
 * drops the oldest, and the newest stands last.
 */
#include "game/base/recovery_snapshots.h"

#include <gtest/gtest.h>

namespace qwib {
namespace {

TEST(ParrotRecoverySnapshots, KeepTheLastEightWithoutADuplicateTest) {
  std::optional<std::vector<Json>> list;
  for (int i = 1; i <= 9; ++i)
    appendParrotRecoverySnapshot(list, "unsupported-artifacts", Json::object({{"artifacts", Json::array()}}), i);
  ASSERT_EQ(list->size(), PARROT_RECOVERY_SNAPSHOT_CAP);
  EXPECT_EQ(list->front()["capturedAt"], 2);
  EXPECT_EQ(list->back(), Json::parse(R"({"capturedAt": 9, "reason": "unsupported-artifacts", "artifacts": []})"));
}

}  // namespace
}  // namespace qwib
