#include "game/platform/achievement_manager.h"

#include <gtest/gtest.h>

namespace qwib {
namespace {

// The manager reaches its saved record only through its host; with Steam the record stays.
TEST(AchievementManager, KeepsTheRecordWithSteamAndDropsItWithout) {
  std::optional<Json> record = Json::object({{"unlockedAt", Json::object()}});
  AchievementHost host;
  host.achievements = [&]() -> std::optional<Json>& { return record; };
  AchievementManager(host, true).initialize();
  EXPECT_TRUE(record.has_value());
  AchievementManager(host, false).initialize();
  EXPECT_FALSE(record.has_value());
}

// A host the Game left without the record getter is a wiring fault, not a quiet no-op.
TEST(AchievementManagerDeathTest, AHostWithoutItsRecordStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  AchievementManager manager(AchievementHost{}, false);
  EXPECT_DEATH(manager.initialize(), "the achievement host has no record getter");
}

}  // namespace
}  // namespace qwib
