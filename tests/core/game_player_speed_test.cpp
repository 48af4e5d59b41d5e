// The bird's speed in the running game: WING TRAINING and a fish "speed_mult" reach its motion.
#include <gtest/gtest.h>

#include "game/base/json.h"
#include "game/core/game.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// How far the bird gets in one second with D held, from the meadow's middle.
double distanceInASecond(const char* upgrades) {
  SavedGameRig r(Json::parse(std::string(R"({"upgrades": )") + upgrades + "}"));
  Game& game = *r.game;
  game.state().player.x = 300;
  game.state().player.y = 400;
  const double start = game.state().player.x;
  r.key("KeyD", "d");
  game.advanceTime(1000);
  return game.state().player.x - start;
}

TEST(GamePlayerSpeed, WingTrainingMakesTheBirdFaster) {
  const double plain = distanceInASecond("{}");
  const double trained = distanceInASecond(R"({"p_move_speed": 20})");
  ASSERT_GT(plain, 0);
  // Level 20: a factor of 2 on acceleration and top speed.
  EXPECT_GT(trained, 1.5 * plain);
}

}  // namespace
}  // namespace qwib
