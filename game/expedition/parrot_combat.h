#pragma once
// The run parrot's fight, once per step: it regenerates, follows the pigeon, takes or is given a
// target inside its leash, flies to a strike point beside it and hits it in a four-frame loop.
// Everything around the fight reaches it through ParrotCombatHost: the floor's enemies, the damage
// it takes (batch, venom, contact), kill rewards, floating numbers and hit effects, the totem and
// the mine entrance. Parrot timers, animation and movement run on combat time, twice the step.
#include <span>
#include <unordered_set>

#include "game/base/rect.h"
#include "game/base/vec2.h"
#include "game/expedition/combat_number.h"
#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/parrot_tactics.h"
#include "game/expedition/run_parrot.h"

namespace qwib {

// Parrot timers and movement run this many times faster than the step.
inline constexpr double kCombatFeelSpeedMult = 2;

// Copies of the artifacts whose timed effects the fight keeps; all 0 until artifacts are equipped.
struct ParrotArtifactCopies {
  int splitterHaste = 0;   // every 5th hit: +0.3 attack speed per copy for 3 s
  int hunterMomentum = 0;  // a kill: +0.2 attack and move speed per copy for 3 s
  int openingStrike = 0;   // the first hit on a target counts as an opening strike
  int focusedAssault = 0;  // consecutive hits on one target are counted
};

// What the parrot's bonuses give the fight; the integrator sets it from the parrot's skills,
// artifacts, external bonuses and the sacrifice profile.
struct ParrotCombatStats {
  double lifeRegen = 0;         // health per second
  double attackSpeedMult = 0;   // factor - 1
  double moveSpeedMult = 0;     // factor - 1
  double rangeMult = 0;         // the skills' leash bonus
  double radiusMultiplier = 1;  // the sacrifice profile's leash multiplier
  // How much of the regeneration penalty after a blow is lifted (external + artifact; clamped to 0..1).
  double combatRegenPenaltyReduction = 0;
  ParrotArtifactCopies copies;
};

// The fight's per-run counters and timers; reset when a run starts.
struct ParrotCombatRun {
  static constexpr double kRegenPenaltySeconds = 3;  // what a blow taken sets the penalty to

  int parrotHitCounter = 0;
  double splitterHasteTimer = 0;
  double hunterMomentumTimer = 0;
  double pointHoardJackpotBuffTimer = 0;
  double pointHoardJackpotAttackSpeedBonus = 0;
  double pointHoardJackpotRangeBonus = 0;
  EnemyId focusedAssaultTargetId = 0;
  int focusedAssaultHits = 0;
  double focusedAssaultTimer = 0;
  std::unordered_set<EnemyId> openingStrikeTargetIds;  // every enemy struck this run
  double combatRegenPenaltyRemaining = 0;              // s; regeneration is reduced while it runs
  double parrotHealthUpdateTimer = 0;                  // s since the HUD was last told of regenerated health
};

// What one strike's conditional damage multiplier is computed from.
struct ParrotStrikeConditions {
  double parrotHealth = 0, parrotMaxHealth = 0;
  double targetHealth = 0, targetMaxHealth = 0;
  bool openingStrike = false;  // the target was never struck before (with opening strike copies)
  int focusHits = 0;           // prior consecutive hits on this target while the focus runs
};

// The fight's contract with the expedition. Members with a body answer neutrally until the piece
// that owns them plugs in.
class ParrotCombatHost {
 public:
  virtual ~ParrotCombatHost() = default;

  // The floor's live enemies, in list order.
  virtual std::span<DungeonEnemy> enemies() = 0;
  // The live enemy with this id, or null.
  virtual DungeonEnemy* findEnemy(EnemyId id) = 0;
  // The walkable bounds of the current run map or secret room.
  virtual Rect runBounds() const = 0;
  // The player's auto-attack switch.
  virtual bool isAutoAttackEnabled() const = 0;
  // The player is in a secret room: the parrot only follows.
  virtual bool isInSecretRoom() const = 0;
  // The player is on a run floor or secret room (commands select enemies only there).
  virtual bool isOnRunMap() const = 0;
  // Arms the floor's combat gate: a command starts the fight.
  virtual void armCombatGate() = 0;
  // Hands a floating number to the run's list, which merges and lanes it.
  virtual void pushCombatNumber(const CombatNumber& number) = 0;
  // Offers a hit effect at (x, y) to the run's recent-effect list; false when it merged into a
  // younger effect of the same enemy. `direction` is 1 for a blow struck rightward, -1 leftward.
  virtual bool acceptHitEffect(double x, double y, bool lethal, int direction, EnemyId enemy) = 0;
  // The parrot killed this enemy: prime its persistent respawn cooldown (or finalise the archivist).
  virtual void onEnemyKilledByParrot(DungeonEnemy& enemy) = 0;

  // An accepted hit effect, at the enemy's hit effect anchor (sound, particles).
  virtual void onParrotHit(double /*x*/, double /*y*/) {}
  // Regeneration changed the parrot's health: the HUD (at most every 0.25 s, and when full).
  virtual void onParrotHealthChanged() {}
  // First in the step, on real time: the cobra venom ticks.
  virtual void updatePoison(RunParrot& /*parrot*/, double /*dt*/) {}
  // Last in the step, on real time: contact damage from giant flies.
  virtual void applyContactDamage(RunParrot& /*parrot*/, double /*dt*/) {}
  // The totem's death handling; true when it took over the step (it plays the death too).
  virtual bool handleTotemDeath(RunParrot& /*parrot*/, double /*dt*/) { return false; }
  // The totem fights while the run is in the background: commands select nothing.
  virtual bool isTotemFightingInBackground() const { return false; }
  // The floor-1 mine entrance sequence runs: no snap back, and in its room it moves the parrot.
  virtual bool isMineEntranceActive() const { return false; }
  virtual void updateMineEntrance(RunParrot& /*parrot*/, double /*dt*/, Vec2 /*player*/) {}
  // A click off a run map (the hub's training dummy); true when it was consumed.
  virtual bool handleTrainingDummyCommand(double /*x*/, double /*y*/) { return false; }
  // The storm chain after a strike on `struck` for `damage`; answers the enemies it killed.
  virtual int applyStormChainPulse(RunParrot& /*parrot*/, ParrotCombatRun& /*run*/, DungeonEnemy& /*struck*/,
                                   double /*damage*/) {
    return 0;
  }
  // The artifacts' damage multiplier of one strike.
  virtual double conditionalDamageMultiplier(const ParrotStrikeConditions& /*conditions*/) { return 1; }
  // The artifacts' factor on regeneration at this health fraction.
  virtual double resonantRecoveryFactor(double /*healthFraction*/) { return 1; }
};

class ParrotCombat {
 public:
  explicit ParrotCombat(ParrotCombatHost& host) : host_(host) {}

  void setStats(const ParrotCombatStats& stats) { stats_ = stats; }
  const ParrotCombatStats& stats() const { return stats_; }
  ParrotTactics& tactics() { return tactics_; }

  // The leash multiplier now (skills, running jackpot, sacrifice profile).
  double rangeMultiplier(const ParrotCombatRun& run) const;
  // Attack and move speed factors now, with the timed artifact effects.
  double attackSpeedFactor(const ParrotCombatRun& run) const;
  double moveSpeedFactor(const ParrotCombatRun& run) const;

  // One step of `dt` real seconds, with the player at `player`.
  void updateParrot(RunParrot& parrot, ParrotCombatRun& run, double dt, Vec2 player);
  // One blow on a valid target: damage, stagger, counters, hit effect, kill, number.
  void strike(RunParrot& parrot, ParrotCombatRun& run, DungeonEnemy& target);

  // A click at (x, y): true when it was consumed. A reachable enemy becomes the target and the
  // manual target and arms the combat gate; an unreachable one is consumed and changes nothing.
  // Off a run map the click goes to the host's training dummy.
  bool handleParrotCommand(RunParrot& parrot, ParrotCombatRun& run, double x, double y, Vec2 player);
  // Without a run (the hub): only the training dummy can take the click.
  bool handleParrotCommand(double x, double y);
  bool hasParrotCommandTarget(double x, double y) const { return getParrotCommandTarget(x, y) != 0; }
  // The first valid enemy drawn or anchored within 48 px of (x, y) (60 for bosses); 0 for none.
  EnemyId getParrotCommandTarget(double x, double y) const;

  // Floor change or re-roll: targets and the tactics' memory go; the parrot keeps its place.
  void resetTargets(RunParrot& parrot);

 private:
  ParrotReach reachFor(const ParrotCombatRun& run, Vec2 player) const;
  void regenerate(RunParrot& parrot, ParrotCombatRun& run, bool penaltyActive, double dt);
  void countDownRunTimers(ParrotCombatRun& run, double r);
  // Secret rooms: any fight ends and the parrot only follows.
  void followOnly(RunParrot& parrot, const ParrotCombatRun& run, double r, Vec2 player, const Rect& bounds);
  // Idle, follow and return; true when the parrot was in one of them.
  bool stepFollowStates(RunParrot& parrot, const ParrotCombatRun& run, double r, Vec2 player, const Rect& bounds);
  void stepState(RunParrot& parrot, ParrotCombatRun& run, double r, Vec2 player, const ParrotReach& reach);
  // A valid target the parrot can keep, after the re-choice of "attack" and "attack_wait"; null
  // when it had to retarget or return.
  DungeonEnemy* keepOrRechooseTarget(RunParrot& parrot, const ParrotReach& reach);
  // The target is lost: take what a scan finds ("attack"), else "return".
  void retargetOrReturn(RunParrot& parrot, const ParrotReach& reach);
  void setTarget(RunParrot& parrot, EnemyId id);

  ParrotCombatHost& host_;
  ParrotCombatStats stats_;
  ParrotTactics tactics_;
  CombatNumber strikeNumber_;  // reused, so a strike does not allocate its texts
};

}  // namespace qwib
