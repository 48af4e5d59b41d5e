#pragma once
// The floor-1 mine entrance: in its secret room the game sends the run parrot to peck the sealed
// entrance open. The parrot flies beside it and runs its attack loop until three hits land; it
// cannot die meanwhile (blows leave it at 1 health), and dying anyway or leaving the room cancels.
#include <functional>
#include <string_view>

#include "game/base/vec2.h"
#include "game/expedition/run_parrot.h"

namespace qwib {

inline constexpr int kFloorOneMineEntranceRoomId = 17;  // the secret room it is in
inline constexpr std::string_view kFloorOneMineEntranceTargetId = "floor1_secret_room_mine_entrance";

class FloorOneMineEntranceBreak {
 public:
  static constexpr Vec2 kEntrance{512, 676};
  static constexpr double kStrikeOffset = 42;  // the parrot strikes from this far left or right
  static constexpr int kHitsToBreak = 3;

  // onParrotHit(x, y): a hit landed on the entrance, at that point.
  explicit FloorOneMineEntranceBreak(std::function<void(double x, double y)> onParrotHit = {});

  // Sends a living parrot at the entrance (its targets cleared); onHit runs on each hit, onComplete
  // once the third lands. Answers false, changing nothing, for a dead parrot or a sequence running.
  bool start(RunParrot& parrot, std::function<void()> onHit, std::function<void()> onComplete);
  bool isActive() const { return active_; }
  // While active, every blow and tick must leave the parrot at least 1 health (keepParrotAlive).
  bool keepsParrotAlive() const { return active_; }
  int hits() const { return hits_; }
  // Stops the sequence without completing it; the parrot is left as it is.
  void reset();

  // One step of the sequence, in the parrot's combat time dt, with the step's attack and move speed
  // factors (1: no bonus). The parrot's own step counts its hit cooldown down. A parrot that died or
  // left the room cancels the sequence (a living one then flies back to the player).
  void update(RunParrot& parrot, double dt, double attackSpeedMult, double moveSpeedMult, bool parrotInRoom);

 private:
  void landHit(RunParrot& parrot, double attackSpeed);

  std::function<void(double, double)> onParrotHit_;
  std::function<void()> onHit_;
  std::function<void()> onComplete_;
  bool active_ = false;
  int hits_ = 0;
  int side_ = -1;
};

}  // namespace qwib
