/*
 * Gathers blows into one open batch, whose clock starts with its first blow, and applies their sum
 * in one step. The caller queues blows as they land, advances the clock and flushes once the batch
 * is ready. The flush does not check the clock itself, so an early call applies the batch at once.
 * The pending flag alone decides whether the sums count, so dropping or applying a batch leaves
 * them stale until the next first blow zeroes them.
 */
#include "game/expedition/parrot_damage_batcher.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/expedition/combat_numbers.h"

namespace qwib {
namespace {

double batchTimeOrZero(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

}  // namespace

void ParrotDamageBatcher::queue(RunParrot& parrot, double damage, double stun, double hitCooldown,
                                std::function<void()> onApply) {
  if (!(damage > 0) || !std::isfinite(damage) || !parrot.isAlive()) return;
  if (!pending_) {
    pending_ = true;
    damage_ = 0;
    stunTimer_ = 0;
    hitCooldown_ = 0;
    timer_ = kBatchSeconds;
  }
  damage_ += damage;
  stunTimer_ = std::max(stunTimer_, batchTimeOrZero(stun));
  hitCooldown_ = std::max(hitCooldown_, batchTimeOrZero(hitCooldown));
  if (onApply) callbacks_.push_back(std::move(onApply));
}

bool ParrotDamageBatcher::advance(double dt) {
  if (!pending_) return false;
  if (dt > 0) timer_ -= dt;
  return timer_ <= 0;
}

bool ParrotDamageBatcher::isReady() const { return pending_ && timer_ <= 0; }

void ParrotDamageBatcher::flush(RunParrot& parrot, std::vector<CombatNumber>& numbers, const FlushOptions& options) {
  if (!pending_) return;
  pending_ = false;
  running_.clear();
  // The batch is already closed and callbacks_ is empty from here, so a callback that queues
  // another blow opens a fresh batch instead of growing the list being walked below.
  std::swap(running_, callbacks_);
  // A parrot that died since the blows landed takes no more of them.
  if (!parrot.isAlive()) {
    running_.clear();
    return;
  }

  const double floor = options.keepParrotAlive ? 1.0 : 0.0;
  parrot.health = std::min(parrot.maxHealth, std::max(floor, parrot.health - damage_));
  pushParrotIncomingDamage(numbers, damage_);

  if (parrot.health <= 0) {
    parrot.health = 0;
    parrot.state = ParrotCombatState::Death;
  } else {
    parrot.hitCooldown = std::max(parrot.hitCooldown, hitCooldown_);
    if (parrot.state != ParrotCombatState::Attacking) {
      const bool wasStaggered = parrot.isStaggered();
      parrot.state = ParrotCombatState::TakeDamage;
      if (!wasStaggered) {
        parrot.animFrame = 0;
        parrot.animTimer = 0;
        parrot.stunTimer = stunTimer_;
      }
    }
  }

  if (options.onCombat) options.onCombat();
  for (const auto& callback : running_) callback();
  running_.clear();
  if (options.onParrotHurt) options.onParrotHurt();
}

void ParrotDamageBatcher::clear() {
  pending_ = false;
  callbacks_.clear();
}

}  // namespace qwib
