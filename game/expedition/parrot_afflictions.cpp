/*
 * Takes health from the run parrot for venom ticks and giant fly contact, and works out the
 * artifacts' damage factor. Both kinds of harm go through one helper that limits health and sets
 * the death state, and both then show an incoming number. Venom lives in three fields on the
 * parrot: a blow fills them and later ticks spend them. Contact is held back by the parrot's hit
 * cooldown, which this code sets but does not count down.
 */
#include "game/expedition/parrot_afflictions.h"

#include <algorithm>
#include <cmath>

#include "game/expedition/combat_numbers.h"

namespace qwib {
namespace {

// Takes `damage` off the parrot's health, within floor..maxHealth; at 0 the parrot dies.
void woundRunParrot(RunParrot& parrot, double damage, double floor) {
  // With health 3, damage 5 and a floor of 1, this leaves 1; with a floor of 0 it leaves 0 and the
  // parrot dies.
  parrot.health = std::min(parrot.maxHealth, std::max(floor, parrot.health - damage));
  if (parrot.health <= 0) {
    parrot.health = 0;
    parrot.state = ParrotCombatState::Death;
  }
}

}  // namespace

void applyCobraVenom(RunParrot& parrot, double blowDamage) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(blowDamage > 0) || !std::isfinite(blowDamage) || !parrot.isAlive()) return;
  parrot.poisonTicksRemaining = kCobraVenomTicks;
  parrot.poisonTickTimer = kCobraVenomTickSeconds;
  // A weaker blow renews the three ticks but keeps the strength: 4 after a running 9 still deals 9
  // per tick.
  parrot.poisonDamagePerTick = std::max(blowDamage, parrot.poisonDamagePerTick);
}

void tickParrotPoison(RunParrot& parrot, double dt, std::vector<CombatNumber>& numbers,
                      const std::function<void()>& onHurt, bool keepParrotAlive) {
  if (parrot.poisonTicksRemaining <= 0) return;
  if (!parrot.isAlive()) {
    parrot.poisonTicksRemaining = 0;
    parrot.poisonTickTimer = 0;
    parrot.poisonDamagePerTick = 0;
    return;
  }
  if (dt > 0) parrot.poisonTickTimer -= dt;
  while (parrot.poisonTicksRemaining > 0 && parrot.poisonTickTimer <= 0 && parrot.isAlive()) {
    --parrot.poisonTicksRemaining;
    // Adding the period keeps the overshoot. Fresh venom and a dt of 2.5 give a timer of -1.5, so
    // two ticks land and 0.5 s remain.
    parrot.poisonTickTimer += kCobraVenomTickSeconds;
    const double damage = parrot.poisonDamagePerTick;
    woundRunParrot(parrot, damage, keepParrotAlive ? 1.0 : 0.0);
    pushParrotIncomingDamage(numbers, damage);
    if (onHurt) onHurt();
  }
  if (parrot.poisonTicksRemaining <= 0 || !parrot.isAlive()) {
    // A later blow starts fresh venom instead of inheriting this one's strength.
    parrot.poisonTicksRemaining = 0;
    parrot.poisonTickTimer = 0;
    parrot.poisonDamagePerTick = 0;
  }
}

bool applyGiantFlyContactDamage(RunParrot& parrot, std::span<const DungeonEnemy> enemies, double damageTakenMultiplier,
                                std::vector<CombatNumber>& numbers) {
  if (!parrot.isAlive() || parrot.isStaggered() || parrot.hitCooldown > 0) return false;
  for (const DungeonEnemy& enemy : enemies) {
    if (enemy.family != EnemyFamily::GiantFly || !enemy.isAlive()) continue;
    const double dx = enemy.x - parrot.x, dy = enemy.y - parrot.y;
    if (dx * dx + dy * dy > kGiantFlyContactRange * kGiantFlyContactRange) continue;

    double damage = kGiantFlyContactShare * enemy.attack * damageTakenMultiplier;
    if (!std::isfinite(damage) || damage < 0) damage = 0;
    woundRunParrot(parrot, damage, 0);
    pushParrotIncomingDamage(numbers, damage);
    // The alive check keeps the stagger from overwriting a death just set.
    if (parrot.isAlive() && parrot.state != ParrotCombatState::Attacking) {
      parrot.state = ParrotCombatState::TakeDamage;
      parrot.stunTimer = kGiantFlyContactStun;
      parrot.animFrame = 0;
      parrot.animTimer = 0;
    }
    parrot.hitCooldown = kGiantFlyContactCooldown;
    // One fly per call, even when several overlap the parrot.
    return true;
  }
  return false;
}

double getParrotDamageTakenMultiplier(std::span<const std::string> artifactNames) {
  double multiplier = 1;
  for (const std::string& name : artifactNames) {
    // Copies multiply: two give 0.9025, not 0.9.
    if (name == "dmg_reduce_5") multiplier *= 0.95;
  }
  return multiplier;
}

}  // namespace qwib
