/*
 * Steps the run parrot through upkeep, targeting, flight and blows. Each step handles venom, the
 * totem and regeneration first, then stagger and leash checks, then one state of following or
 * fighting, and ends with the clamp to the bounds and contact damage. Attack flies to the strike
 * point, Attacking plays the frames and lands the blow, and AttackWait pauses before the next
 * loop. The target is held by id and looked up again through the host, so a vanished enemy shows
 * up as null. Blows set timers in the run's state, which the speed and range factors read
 * afterwards.
 */
#include "game/expedition/parrot_combat.h"

#include <algorithm>
#include <cmath>

#include "game/base/numbers.h"
#include "game/expedition/enemy_combat_ranges.h"

namespace qwib {
namespace {

// Sums of combat-time steps land a hair short of the thresholds they add up to.
constexpr double kCombatTimeEpsilon = 1e-9;
constexpr double kHealthNoteSeconds = 0.25;

double combatDistance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
Vec2 combatParrotPosition(const RunParrot& parrot) { return {parrot.x, parrot.y}; }

// A stagger is left out, so the leash check in updateParrot does not cut it short.
bool isAttackStateOf(ParrotCombatState state) {
  return state == ParrotCombatState::Attack || state == ParrotCombatState::Attacking ||
         state == ParrotCombatState::AttackWait;
}

// An equal x keeps the current facing, so a parrot right above or below its mark does not flip.
void combatFace(RunParrot& parrot, double x) {
  if (x > parrot.x) {
    parrot.facingRight = true;
  } else if (x < parrot.x) {
    parrot.facingRight = false;
  }
}

void combatClearTargets(RunParrot& parrot) {
  parrot.targetEnemyId = 0;
  parrot.manualTargetEnemyId = 0;
}

void combatResetAnimation(RunParrot& parrot) {
  parrot.animFrame = 0;
  parrot.animTimer = 0;
}

// Stops at 0, so a finished timer reads as exactly 0 and tests such as "> 0" hold.
double combatCountDown(double value, double dt) { return std::max(0.0, value - dt); }

}  // namespace

double ParrotCombat::rangeMultiplier(const ParrotCombatRun& run) const {
  const double jackpot = run.pointHoardJackpotBuffTimer > 0 ? run.pointHoardJackpotRangeBonus : 0;
  return getEffectiveParrotRangeMultiplier(stats_.rangeMult, jackpot, stats_.radiusMultiplier);
}

// Bonuses add up rather than multiply: a 0.5 skill bonus with one running copy each of haste and
// momentum gives 1 + 0.5 + 0.3 + 0.2 = 2. The lower limit of 0.2 matters because stepState divides
// by this factor; it caps a frame at 0.5 s of combat time.
double ParrotCombat::attackSpeedFactor(const ParrotCombatRun& run) const {
  double x = 1 + finiteOr(stats_.attackSpeedMult, 0);
  if (run.splitterHasteTimer > 0) x += 0.3 * stats_.copies.splitterHaste;
  if (run.hunterMomentumTimer > 0) x += 0.2 * stats_.copies.hunterMomentum;
  if (run.pointHoardJackpotBuffTimer > 0) x += finiteOr(run.pointHoardJackpotAttackSpeedBonus, 0);
  return std::max(0.2, x);
}

double ParrotCombat::moveSpeedFactor(const ParrotCombatRun& run) const {
  double s = 1 + finiteOr(stats_.moveSpeedMult, 0);
  if (run.hunterMomentumTimer > 0) s += 0.2 * stats_.copies.hunterMomentum;
  return std::max(0.25, s);
}

ParrotReach ParrotCombat::reachFor(const ParrotCombatRun& run, Vec2 player) const {
  return {player, rangeMultiplier(run), host_.runBounds()};
}

void ParrotCombat::updateParrot(RunParrot& parrot, ParrotCombatRun& run, double dt, Vec2 player) {
  // Refuses zero, negative, NaN and infinite steps before they can reach a timer or a position.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // Combat time: a dt of 0.05 becomes 0.1. Venom, regeneration and the potion timers below take
  // dt, while stagger, hit cooldown, artifact timers and flight take r.
  const double r = kCombatFeelSpeedMult * dt;

  host_.updatePoison(parrot, dt);
  parrot.witchHexEffectTimer = combatCountDown(parrot.witchHexEffectTimer, dt);
  parrot.anubisWarriorRangeEffectTimer = combatCountDown(parrot.anubisWarriorRangeEffectTimer, dt);
  // Read before the countdown, so the step in which the penalty runs out is still reduced.
  const bool penaltyActive = run.combatRegenPenaltyRemaining > 0;
  run.combatRegenPenaltyRemaining = combatCountDown(run.combatRegenPenaltyRemaining, dt);

  // Comes after the venom tick, so a parrot killed by venom reaches the totem in the same step.
  if (host_.handleTotemDeath(parrot, dt)) return;
  // A dead parrot's last frames are the totem's to play.
  if (!parrot.isAlive()) return;

  tactics_.tick(r);
  regenerate(parrot, run, penaltyActive, dt);

  if (parrot.state == ParrotCombatState::TakeDamage) {
    // Runs on combat time, so a stun of 0.3 is over after 0.15 real seconds.
    parrot.stunTimer -= r;
    parrot.animTimer += r;
    if (parrot.animTimer + kCombatTimeEpsilon >= 0.12) {
      parrot.animTimer = 0;
      parrot.animFrame = std::min(1, parrot.animFrame + 1);
    }
    if (parrot.stunTimer <= kCombatTimeEpsilon) {
      parrot.stunTimer = 0;
      combatResetAnimation(parrot);
      const DungeonEnemy* target = parrot.targetEnemyId != 0 ? host_.findEnemy(parrot.targetEnemyId) : nullptr;
      // A target in its blink phase is kept even if it does not count as valid at that moment;
      // otherwise the parrot would forget it and fly back.
      if (target && (isValidParrotTarget(*target) || target->assassinPhase == "blink")) {
        parrot.state = ParrotCombatState::Attack;
      } else {
        combatClearTargets(parrot);
        parrot.state = ParrotCombatState::Return;
      }
    }
  }

  {
    const ParrotReach reach = reachFor(run, player);
    const Vec2 at = combatParrotPosition(parrot);
    // A position of exactly (0, 0) counts as lost, like a non-finite one. This part applies during
    // the mine entrance sequence as well; only the distance test is lifted there.
    const bool lost = (at.x == 0 && at.y == 0) || !std::isfinite(at.x) || !std::isfinite(at.y);
    const bool tooFar = !host_.isMineEntranceActive() &&
                        combatDistance(at, player) > getParrotSafetySnapDistance(reach.rangeMultiplier);
    if (lost || tooFar) {
      parrot.x = player.x - 40;
      parrot.y = player.y - 40;
    }
    // Tested after the snap, so a parrot just moved beside the player is judged by its new place.
    if (isAttackStateOf(parrot.state) && !reach.insideLeash(combatParrotPosition(parrot))) {
      combatClearTargets(parrot);
      parrot.state = ParrotCombatState::Return;
    }
  }

  parrot.hitCooldown = combatCountDown(parrot.hitCooldown, r);
  countDownRunTimers(run, r);

  // Built again because the countdown above may have ended the jackpot, which shortens the leash
  // for the rest of the step.
  const ParrotReach reach = reachFor(run, player);
  if (host_.isInSecretRoom()) {
    if (host_.isMineEntranceActive()) {
      host_.updateMineEntrance(parrot, dt, player);
    } else {
      followOnly(parrot, run, r, player, reach.bounds);
    }
  } else {
    DungeonEnemy* target = parrot.targetEnemyId != 0 ? host_.findEnemy(parrot.targetEnemyId) : nullptr;
    // The stagger is excepted so that it plays out first; its own end then goes back to Attack.
    if (target && target->assassinPhase == "blink" && parrot.state != ParrotCombatState::TakeDamage &&
        tactics_.canParrotMaintainTarget(parrot, *target, reach)) {
      parrot.state = ParrotCombatState::Attack;
    }
    const bool calm = parrot.state == ParrotCombatState::Idle || parrot.state == ParrotCombatState::Follow ||
                      parrot.state == ParrotCombatState::Return;
    // The scan needs a target id of 0, which is why the paths that end a fight must clear the id
    // and not just change the state.
    if (calm && parrot.targetEnemyId == 0 && host_.isAutoAttackEnabled()) {
      const EnemyId found = tactics_.scanForTarget(parrot, host_.enemies(), reach, true);
      if (found != 0) {
        setTarget(parrot, found);
        parrot.state = ParrotCombatState::Attack;
      }
    }
    stepState(parrot, run, r, player, reach);
  }

  parrot.potionCooldown = combatCountDown(parrot.potionCooldown, dt);
  parrot.potionEffectTimer = combatCountDown(parrot.potionEffectTimer, dt);
  // Done after all movement, so it also covers the snap beside the player and whatever the mine
  // entrance sequence did to the position.
  parrot.x = clampNumber(parrot.x, reach.bounds.left, reach.bounds.right);
  parrot.y = clampNumber(parrot.y, reach.bounds.top, reach.bounds.bottom);

  // Uses the parrot's final position. A death here is met by the totem check of the next step.
  if (!host_.isInSecretRoom()) host_.applyContactDamage(parrot, dt);
}

void ParrotCombat::regenerate(RunParrot& parrot, ParrotCombatRun& run, bool penaltyActive, double dt) {
  const double regen = finiteOr(stats_.lifeRegen, 0);
  if (!(parrot.health < parrot.maxHealth) || !(regen > 0)) return;
  double penalty = 1;
  if (penaltyActive) {
    const double relief = clampNumber(finiteOr(stats_.combatRegenPenaltyReduction, 0), 0, 1);
    // Without relief the penalty leaves a quarter of the regeneration; a relief of 0.4 leaves 1 -
    // 0.75 * 0.6 = 0.55.
    penalty = 1 - 0.75 * (1 - relief);
  }
  const double fraction = parrot.maxHealth > 0 ? clampNumber(parrot.health / parrot.maxHealth, 0, 1) : 1;
  const double gain = regen * penalty * finiteOr(host_.resonantRecoveryFactor(fraction), 1) * dt;
  if (!(gain > 0) || !std::isfinite(gain)) return;
  parrot.health = std::min(parrot.maxHealth, parrot.health + gain);
  run.parrotHealthUpdateTimer += dt;
  const bool full = parrot.health >= parrot.maxHealth;
  // Full health is reported at once, because the next step returns early at full health and the
  // last gain would go unreported.
  if (full || run.parrotHealthUpdateTimer + kCombatTimeEpsilon >= kHealthNoteSeconds) {
    run.parrotHealthUpdateTimer = 0;
    host_.onParrotHealthChanged();
  }
}

void ParrotCombat::countDownRunTimers(ParrotCombatRun& run, double r) {
  run.splitterHasteTimer = combatCountDown(run.splitterHasteTimer, r);
  run.hunterMomentumTimer = combatCountDown(run.hunterMomentumTimer, r);
  run.pointHoardJackpotBuffTimer = combatCountDown(run.pointHoardJackpotBuffTimer, r);
  // The bonuses go with the timer, so a later jackpot cannot start from old values.
  if (run.pointHoardJackpotBuffTimer <= 0) {
    run.pointHoardJackpotAttackSpeedBonus = 0;
    run.pointHoardJackpotRangeBonus = 0;
  }
  run.focusedAssaultTimer = combatCountDown(run.focusedAssaultTimer, r);
  if (run.focusedAssaultTimer <= 0) {
    run.focusedAssaultTargetId = 0;
    run.focusedAssaultHits = 0;
  }
}

// The distances differ on purpose of stability: Idle starts following beyond 70 but Follow stops
// within 10, so the parrot does not flicker between the two near one limit. Answering false leaves
// the parrot untouched, which lets stepState go on with the fight and followOnly end it.
bool ParrotCombat::stepFollowStates(RunParrot& parrot, const ParrotCombatRun& run, double r, Vec2 player,
                                    const Rect& bounds) {
  const double speed = parrot.speed * moveSpeedFactor(run);
  switch (parrot.state) {
    case ParrotCombatState::Idle: {
      const Vec2 spot = getParrotFollowTarget(parrot, player, bounds);
      if (combatDistance(combatParrotPosition(parrot), spot) > 70) {
        parrot.state = ParrotCombatState::Follow;
      } else {
        combatFace(parrot, player.x);
      }
      return true;
    }
    case ParrotCombatState::Follow: {
      const Vec2 spot = getParrotFollowTarget(parrot, player, bounds);
      if (combatDistance(combatParrotPosition(parrot), spot) <= 10) {
        parrot.state = ParrotCombatState::Idle;
      } else {
        ParrotTactics::follow(parrot, spot, speed, r, bounds);
        combatFace(parrot, player.x);
      }
      return true;
    }
    case ParrotCombatState::Return: {
      const Vec2 spot = getParrotFollowTarget(parrot, player, bounds);
      if (combatDistance(combatParrotPosition(parrot), spot) <= 15) {
        parrot.state = ParrotCombatState::Idle;
      } else {
        // Flies a tenth faster than Follow and faces its goal instead of the player.
        ParrotTactics::follow(parrot, spot, 1.1 * speed, r, bounds);
        combatFace(parrot, spot.x);
      }
      return true;
    }
    default:
      return false;
  }
}

void ParrotCombat::followOnly(RunParrot& parrot, const ParrotCombatRun& run, double r, Vec2 player,
                              const Rect& bounds) {
  if (parrot.state == ParrotCombatState::Death) return;
  if (!stepFollowStates(parrot, run, r, player, bounds)) {
    // A fight or stagger carried into the room ends; a stale target would keep the scan off later.
    combatClearTargets(parrot);
    combatResetAnimation(parrot);
    parrot.stunTimer = 0;
    parrot.state = ParrotCombatState::Return;
  }
}

void ParrotCombat::stepState(RunParrot& parrot, ParrotCombatRun& run, double r, Vec2 player, const ParrotReach& reach) {
  if (stepFollowStates(parrot, run, r, player, reach.bounds)) return;
  const double approachSpeed = 1.1 * parrot.speed * moveSpeedFactor(run);
  switch (parrot.state) {
    case ParrotCombatState::Attack: {
      DungeonEnemy* target = keepOrRechooseTarget(parrot, reach);
      if (!target) return;
      const Vec2 spot = tactics_.getParrotStrikeAnchor(parrot, *target, reach);
      combatFace(parrot, getEnemyCombatAnchor(*target).x);
      // The swing starts within 8 but the parrot moves again only beyond 10, so small target
      // movements do not interrupt it.
      if (combatDistance(combatParrotPosition(parrot), spot) <= 8) {
        parrot.state = ParrotCombatState::Attacking;
        combatResetAnimation(parrot);
      } else {
        tactics_.move(parrot, spot, approachSpeed, r, reach);
      }
      return;
    }
    case ParrotCombatState::Attacking: {
      DungeonEnemy* target = parrot.targetEnemyId != 0 ? host_.findEnemy(parrot.targetEnemyId) : nullptr;
      if (!target || !isValidParrotTarget(*target) || !tactics_.canParrotMaintainTarget(parrot, *target, reach)) {
        retargetOrReturn(parrot, reach);
        return;
      }
      const Vec2 spot = tactics_.getParrotStrikeAnchor(parrot, *target, reach);
      combatFace(parrot, getEnemyCombatAnchor(*target).x);
      // When move answers false the swing goes on from where the parrot is; the check on frame 2
      // decides whether it is close enough to land.
      if (combatDistance(combatParrotPosition(parrot), spot) > 10 &&
          tactics_.move(parrot, spot, approachSpeed, r, reach)) {
        return;
      }
      const double x = attackSpeedFactor(run);
      const double frameSeconds = 0.1 / x;
      parrot.animTimer += r;
      // A long step can pass several frames, and each is visited so that the blow on frame 2 is
      // not skipped. At factor 1 the four frames take 0.4 and the wait 0.6, so a loop lasts 1 s of
      // combat time, or half a real second, plus rounding to whole steps.
      while (parrot.animTimer + kCombatTimeEpsilon >= frameSeconds) {
        parrot.animTimer -= frameSeconds;
        ++parrot.animFrame;
        if (parrot.animFrame == 2) {
          // A target that got away before the blow sends the parrot back to Attack without a hit
          // being counted.
          if (combatDistance(combatParrotPosition(parrot), spot) > 18) {
            parrot.state = ParrotCombatState::Attack;
            combatResetAnimation(parrot);
            return;
          }
          strike(parrot, run, *target);
        } else if (parrot.animFrame >= 4) {
          combatResetAnimation(parrot);
          // A target killed on frame 2 is noticed here, after the swing has finished, and the
          // pause is skipped.
          if (!isValidParrotTarget(*target)) {
            retargetOrReturn(parrot, reach);
            return;
          }
          parrot.state = ParrotCombatState::AttackWait;
          // Uses the factor read before the blow, so haste won by this hit first shortens the next
          // loop.
          parrot.attackWaitTimer = 0.6 / x;
          return;
        }
      }
      return;
    }
    case ParrotCombatState::AttackWait: {
      DungeonEnemy* target = keepOrRechooseTarget(parrot, reach);
      if (!target) return;
      const Vec2 spot = tactics_.getParrotStrikeAnchor(parrot, *target, reach);
      combatFace(parrot, getEnemyCombatAnchor(*target).x);
      // Counted before the move, so the wait also passes while the parrot follows its target, and
      // the next swing can begin as soon as it is in place.
      parrot.attackWaitTimer -= r;
      if (combatDistance(combatParrotPosition(parrot), spot) > 10 &&
          tactics_.move(parrot, spot, approachSpeed, r, reach)) {
        return;
      }
      if (parrot.attackWaitTimer <= kCombatTimeEpsilon) {
        parrot.attackWaitTimer = 0;
        parrot.state = ParrotCombatState::Attacking;
        combatResetAnimation(parrot);
      }
      return;
    }
    default:
      return;
  }
}

DungeonEnemy* ParrotCombat::keepOrRechooseTarget(RunParrot& parrot, const ParrotReach& reach) {
  // A manual target is exempt from the re-choice while both ids agree. It is still given up below
  // once it is invalid or cannot be kept.
  const bool manual = parrot.manualTargetEnemyId != 0 && parrot.manualTargetEnemyId == parrot.targetEnemyId;
  if (!manual) {
    const EnemyId chosen = tactics_.selectSmarterParrotTarget(parrot, host_.enemies(), reach);
    if (chosen != parrot.targetEnemyId) setTarget(parrot, chosen);
  }
  DungeonEnemy* target = parrot.targetEnemyId != 0 ? host_.findEnemy(parrot.targetEnemyId) : nullptr;
  if (target && isValidParrotTarget(*target) && tactics_.canParrotMaintainTarget(parrot, *target, reach)) {
    return target;
  }
  retargetOrReturn(parrot, reach);
  return nullptr;
}

void ParrotCombat::retargetOrReturn(RunParrot& parrot, const ParrotReach& reach) {
  // Clears the id before scanning, so a parrot that finds nothing returns with id 0 and the scan
  // in updateParrot can pick a new target.
  setTarget(parrot, 0);
  const EnemyId found = tactics_.scanForTarget(parrot, host_.enemies(), reach, host_.isAutoAttackEnabled());
  if (found != 0) {
    parrot.targetEnemyId = found;
    parrot.state = ParrotCombatState::Attack;
  } else {
    parrot.state = ParrotCombatState::Return;
  }
}

// Also ends a manual order, so handleParrotCommand writes the two ids itself instead of calling
// this.
void ParrotCombat::setTarget(RunParrot& parrot, EnemyId id) {
  parrot.targetEnemyId = id;
  parrot.manualTargetEnemyId = 0;
  combatResetAnimation(parrot);
}

void ParrotCombat::strike(RunParrot& parrot, ParrotCombatRun& run, DungeonEnemy& target) {
  if (!isValidParrotTarget(target)) return;
  const ParrotArtifactCopies& copies = stats_.copies;

  ++run.parrotHitCounter;
  // Hits 5, 10, 15 and so on across the whole run, whichever enemies they land on.
  const bool hasteHit = copies.splitterHaste > 0 && run.parrotHitCounter % 5 == 0;
  // This timer and the two below run on combat time, so 3 lasts 1.5 real seconds.
  if (hasteHit) run.splitterHasteTimer = 3;

  // Must be read before the id is inserted below, or no strike would count as an opening one. Ids
  // are stored even without copies, so an enemy struck earlier does not count as new once a copy
  // is gained.
  const bool openingStrike = copies.openingStrike > 0 && !run.openingStrikeTargetIds.contains(target.id);
  const bool focused = run.focusedAssaultTargetId == target.id && run.focusedAssaultTimer > 0;
  ParrotStrikeConditions conditions;
  conditions.parrotHealth = parrot.health;
  conditions.parrotMaxHealth = parrot.maxHealth;
  conditions.targetHealth = target.health;
  conditions.targetMaxHealth = target.maxHealth;
  conditions.openingStrike = openingStrike;
  // Counts earlier hits: the first blow passes 0, the second 1, and from the eighth on it stays at
  // 7. A change of target or a lapsed timer starts again at 0.
  conditions.focusHits = focused ? run.focusedAssaultHits : 0;
  const double damage = atLeastZero(parrot.damage * host_.conditionalDamageMultiplier(conditions));

  // Only the small melee kinds are knocked back by a blow; bosses never.
  const bool staggers = !target.isBoss && (target.family == EnemyFamily::Flower || target.type == "cultist-brute");
  target.stunTimer = staggers ? 0.3 : 0;
  target.health = std::max(0.0, target.health - damage);
  const bool lethal = target.isDead();

  run.openingStrikeTargetIds.insert(target.id);
  if (copies.focusedAssault > 0) {
    const int previous = focused ? run.focusedAssaultHits : 0;
    run.focusedAssaultTargetId = target.id;
    run.focusedAssaultHits = std::min(7, previous + 1);
    run.focusedAssaultTimer = 2.5;
  }

  const Vec2 effect = getEnemyHitEffectAnchor(target);
  // A merged effect skips the flash and the hit callback; the damage has already been dealt.
  if (host_.acceptHitEffect(effect.x, effect.y, lethal, parrot.facingRight ? 1 : -1, target.id)) {
    target.hitFlash = 0.06;
    host_.onParrotHit(effect.x, effect.y);
  }
  // The enemy must still exist when this returns: the chain, the number below and the check on
  // frame 4 go on using it.
  if (lethal) host_.onEnemyKilledByParrot(target);
  const int chainKills = host_.applyStormChainPulse(parrot, run, target, damage);
  // Several kills by one blow and its chain set the same 3 s; they do not add up.
  if ((lethal || chainKills > 0) && copies.hunterMomentum > 0) run.hunterMomentumTimer = 3;

  // The object keeps its values between strikes, so what differs from blow to blow has to be
  // written each time.
  CombatNumber& number = strikeNumber_;
  number.x = number.anchorX = target.x;
  number.y = number.anchorY = target.y - 20;
  number.sortY = target.y;
  number.value.clear();
  number.amount = damage;
  number.format = CombatNumberFormat::Damage;
  // Haste outranks an opening strike when both apply, here and in the priority.
  number.color = hasteHit ? "#22d3ee" : openingStrike ? "#facc15" : "#ff4444";
  number.timer = number.duration = 0.8;
  number.velY = -28;
  number.kind = CombatNumberKind::Damage;
  number.mergeKey.assign("damage:").append(target.textId);
  number.mergeTimer = 0.18;
  number.priority = hasteHit ? 4 : openingStrike ? 3 : 2;
  number.emphasis = hasteHit || openingStrike;
  host_.pushCombatNumber(number);
}

EnemyId ParrotCombat::getParrotCommandTarget(double x, double y) const {
  if (host_.isTotemFightingInBackground() || !host_.isOnRunMap()) return 0;
  const Vec2 click{x, y};
  // Takes the first match in list order, not the nearest, so overlapping enemies resolve by their
  // place in the list.
  for (const DungeonEnemy& enemy : host_.enemies()) {
    if (!isValidParrotTarget(enemy)) continue;
    const double radius = enemy.isBoss ? 60 : 48;
    // Either the drawn position or the combat anchor may match, so a click on the picture counts
    // even where the two differ.
    if (combatDistance({enemy.renderX, enemy.renderY}, click) <= radius ||
        combatDistance(getEnemyCombatAnchor(enemy), click) <= radius) {
      return enemy.id;
    }
  }
  return 0;
}

// Answering true means the click is used up, not that an order was given. The gate is armed after
// the checks, so clicking an unreachable enemy does not start the fight.
bool ParrotCombat::handleParrotCommand(RunParrot& parrot, ParrotCombatRun& run, double x, double y, Vec2 player) {
  if (!host_.isOnRunMap()) return host_.handleTrainingDummyCommand(x, y);
  const EnemyId id = getParrotCommandTarget(x, y);
  if (id == 0) return false;
  const DungeonEnemy* enemy = host_.findEnemy(id);
  // A dead parrot keeps its death; an enemy it cannot stand beside is only clicked on.
  if (!enemy || !parrot.isAlive() || !isParrotTargetReachable(*enemy, reachFor(run, player))) return true;
  host_.armCombatGate();
  // Clicking the current target again keeps its animation frame and timer.
  if (parrot.targetEnemyId != id) combatResetAnimation(parrot);
  parrot.targetEnemyId = id;
  parrot.manualTargetEnemyId = id;
  parrot.state = ParrotCombatState::Attack;
  tactics_.noteTarget(id);
  return true;
}

bool ParrotCombat::handleParrotCommand(double x, double y) {
  return !host_.isOnRunMap() && host_.handleTrainingDummyCommand(x, y);
}

// The state is left alone: in the next fight step an attack state finds id 0, then takes a new
// target or returns.
void ParrotCombat::resetTargets(RunParrot& parrot) {
  combatClearTargets(parrot);
  parrot.vx = 0;
  parrot.vy = 0;
  tactics_.reset();
}

}  // namespace qwib
