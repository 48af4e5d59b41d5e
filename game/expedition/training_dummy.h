#pragma once
// The hub's training dummy: between runs the parrot follows the player around the hub and, once
// the dummy is clicked, flies to it and hits it in its attack loop, so the player can read its
// damage and attack speed. Nothing here touches a run; the parrot is never hurt.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/vec2.h"
#include "game/expedition/combat_number.h"
#include "game/expedition/run_parrot.h"

namespace qwib {

inline constexpr std::string_view kTrainingDummyId = "training_dummy";

// The hub's "enter_expedition" portal the dummy is placed beside.
struct TrainingDummyPortal {
  double x = 0, y = 0;
  double radius = 0;
};

// The parrot's current stats (its bonuses), read every step.
struct ParrotTrainingStats {
  double damage = 100;
  double speed = 90;  // px/s
  double attackSpeedMult = 0;
  double moveSpeedMult = 0;
};

enum class TrainingDummyAnimation : uint8_t { Still, HitSoft, HitLeft, HitRight };
std::string_view trainingDummyAnimationName(TrainingDummyAnimation animation);  // "", "hitSoft" ...
int trainingDummyAnimationFrames(TrainingDummyAnimation animation);             // 0, 4, 5, 8

// The run of hits since the dummy was last idle for the reset time.
struct TrainingDummyStats {
  double firstHit = 0, lastHit = 0, totalDamage = 0;
  int hits = 0;
  double duration = 0;    // s since the first hit, while the reset runs
  double resetTimer = 0;  // s until the statistics clear
};

struct TrainingDummyRenderState {
  double x = 0, y = 0;
  TrainingDummyAnimation animation = TrainingDummyAnimation::Still;
  int frame = 0;
  bool showStats = false;
  double firstHit = 0, lastHit = 0, totalDamage = 0;
  int hits = 0;
  double duration = 0;
};

struct TrainingParrotRenderState {
  double x = 0, y = 0;
  bool facingRight = true;
  ParrotCombatState state = ParrotCombatState::Idle;
  int animFrame = 0;
  bool training = false;
};

class TrainingDummy {
 public:
  static constexpr double kHubWidth = 1056, kHubHeight = 792;
  static constexpr double kClickRadius = 48;
  static constexpr double kStrikeOffset = 32;
  static constexpr double kStatsResetSeconds = 5.5;
  static constexpr double kAnimationFrameSeconds = 0.08;

  // Beside the portal when there is one, else at a fixed spot of the hub.
  static Vec2 positionFor(const std::optional<TrainingDummyPortal>& portal);

  // onParrotHit(x, y): a hit landed, at that point (28 px above the dummy).
  explicit TrainingDummy(std::function<void(double x, double y)> onParrotHit = {});

  void setPortal(const std::optional<TrainingDummyPortal>& portal);
  Vec2 position() const { return position_; }

  // Whether (x, y) is within 48 px of the dummy: a click there commands the parrot.
  bool isCommandTargetAt(double x, double y) const;
  // A click within 48 px of the dummy starts or stops the training; answers whether it was consumed.
  bool toggleTraining(double x, double y);
  bool isTraining() const { return training_; }
  // Leaving the hub or starting a run: the parrot stops and flies back to the player.
  void clearTarget();

  void update(double dt, Vec2 player, const ParrotTrainingStats& stats);

  const std::vector<CombatNumber>& numbers() const { return numbers_; }
  const TrainingDummyStats& stats() const { return stats_; }
  // While the total is positive and the reset runs.
  bool statsVisible() const { return stats_.totalDamage > 0 && stats_.resetTimer > 0; }

  TrainingDummyRenderState getTrainingDummyRenderState() const;
  TrainingParrotRenderState getTrainingParrotRenderState() const;

 private:
  struct Parrot {
    double x = 0, y = 0;
    bool placed = false;
    bool facingRight = true;
    ParrotCombatState state = ParrotCombatState::Idle;
    int animFrame = 0;
    double animTimer = 0;
    double waitTimer = 0;
    double hitCooldown = 0;
    int followSide = 0;  // 0 until first chosen, then -1 left / 1 right
    int strikeSide = -1;
  };

  void stepFollowing(double dt, Vec2 player, double speed);
  void stepTraining(double dt, Vec2 player, double speed, double attackSpeed, double damage);
  void landHit(double damage, double attackSpeed);
  void advanceDummy(double dt);

  std::function<void(double, double)> onParrotHit_;
  Vec2 position_;
  bool training_ = false;
  Parrot parrot_;
  TrainingDummyStats stats_;
  TrainingDummyAnimation animation_ = TrainingDummyAnimation::Still;
  int animFrame_ = 0;
  double animTimer_ = 0;
  bool nextHitRight_ = false;
  std::string mergeKey_;
  std::vector<CombatNumber> numbers_;
};

}  // namespace qwib
