#pragma once
// Enemy blows on the run parrot, collected for a tenth of a second and applied at once: a crowd of
// attackers costs one health change, one floating number and one hurt callback per batch. The
// enemy runtime queues blows as they land and flushes a ready batch at the start of its step and
// again after advancing the batch by the step's dt.
#include <functional>
#include <vector>

#include "game/expedition/combat_number.h"
#include "game/expedition/run_parrot.h"

namespace qwib {

class ParrotDamageBatcher {
 public:
  // How long a batch collects blows after its first one.
  static constexpr double kBatchSeconds = 0.1;

  // Adds a blow to the open batch, or opens one. The batch keeps the largest stun and hit cooldown
  // of its blows. A blow that is not a positive amount, or on a dead parrot, is ignored.
  void queue(RunParrot& parrot, double damage, double stun, double hitCooldown, std::function<void()> onApply = {});
  // Counts the open batch down; answers whether it is ready to flush.
  bool advance(double dt);
  bool isReady() const;

  struct FlushOptions {
    bool keepParrotAlive = false;        // leave at least 1 health (the mine entrance sequence)
    std::function<void()> onCombat;      // where the caller starts its regeneration penalty
    std::function<void()> onParrotHurt;  // after the blows' own callbacks
  };
  // Applies the open batch, if any: subtracts its damage (health kept within 0..maxHealth), shows one
  // incoming number, raises the hit cooldown, and unless the parrot is attacking staggers it (the stun
  // and animation restart only when it was not already staggered). At 0 health the parrot dies.
  // Then onCombat, the blows' callbacks in order, and onParrotHurt run.
  void flush(RunParrot& parrot, std::vector<CombatNumber>& numbers, const FlushOptions& options);
  // Drops the open batch without applying it (a floor change, the run's end).
  void clear();

 private:
  bool pending_ = false;
  double damage_ = 0;
  double stunTimer_ = 0;
  double hitCooldown_ = 0;
  double timer_ = 0;
  std::vector<std::function<void()>> callbacks_;
  std::vector<std::function<void()>> running_;  // the flushed batch's callbacks; reused
};

}  // namespace qwib
