/*
 * Steps the special attacks and life phases of bosses and some other monsters, and creates and
 * moves the minions and projectiles they release. Phases, timers and hit flags live in the enemy
 * record between calls, and the step functions answer whether their pattern took the step. Damage
 * leaves through the host, which also supplies the living parrot, walls, walkable ground, enemy
 * lists and random numbers. Spawners hand finished records to host.addEnemy, and stepMiniFlyRecord
 * drives the projectiles and mini flies among them until they end with zero health.
 */
#include "game/expedition/boss_patterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/segment_distance.h"
#include "game/expedition/enemy_catalog.h"
#include "game/expedition/enemy_combat_ranges.h"

namespace qwib {
// Named rather than anonymous: the folder is compiled in unity batches.
namespace boss_patterns_impl {


double gap(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
Vec2 at(const DungeonEnemy& e) { return {e.x, e.y}; }
Vec2 parrotAt(const RunParrot& p) { return {p.x, p.y}; }
Vec2 clampInto(Vec2 p, const Rect& b) {
  using namespace boss_tuning;
  // std::clamp requires the upper bound not to lie below the lower one, so an inverted rectangle
  // collapses to its left or top edge.
  return {std::clamp(p.x, b.left, std::max(b.left, b.right)), std::clamp(p.y, b.top, std::max(b.top, b.bottom))};
}
void face(DungeonEnemy& e, Vec2 p) {
  using namespace boss_tuning;
  // An equal x keeps the old facing, so an enemy standing exactly above or below its target does
  // not flip.
  if (p.x != e.x) e.facingRight = p.x > e.x;
}
bool attacking(const DungeonEnemy& e) { return e.state == EnemyState::Attack || e.state == EnemyState::Hitting; }

// A blow of attack x factor x the damage-taken multiplier through the parrot's batch.
void blow(const DungeonEnemy& e, BossPatternHost& host, double factor, double stun, double hitCooldown) {
  using namespace boss_tuning;
  const double damage = e.attack * factor * host.damageTakenMultiplier();
  // Zero, negative and non-finite damage is dropped here, so callers need no check of their own.
  // An attack of 20 with factor 1.15 and a damage-taken multiplier of 0.5 queues 11.5.
  if (damage > 0 && std::isfinite(damage)) host.queueParrotDamage(damage, stun, hitCooldown);
}

// A walkable point near `p`, else `p` clamped into the bounds.
Vec2 collisionSafe(BossPatternHost& host, Vec2 p) {
  using namespace boss_tuning;
  if (host.isWalkable(p)) return p;
  // Tries eight directions, 45 degrees apart, on rings of 6 to 36 px, so the first hit lies on the
  // smallest ring that has one.
  for (double ring = 6; ring <= 36; ring += 6) {
    for (int k = 0; k < 8; ++k) {
      const double a = k * std::numbers::pi / 4;
      const Vec2 q{p.x + std::cos(a) * ring, p.y + std::sin(a) * ring};
      if (host.isWalkable(q)) return q;
    }
  }
  // The fallback is only inside the bounds and may still be unwalkable. Callers that need solid
  // ground test isWalkable again on the result.
  return clampInto(p, host.bounds());
}

bool crowded(BossPatternHost& host, Vec2 p, double distance) {
  using namespace boss_tuning;
  const auto near = [&](const DungeonEnemy& e) { return e.isAlive() && gap(at(e), p) < distance; };
  for (const DungeonEnemy& e : host.enemies())
    if (near(e)) return true;
  // Pending records count too, so a spawn point is also kept clear of enemies that are not in the
  // main list yet.
  for (const DungeonEnemy& e : host.pendingEnemies())
    if (near(e)) return true;
  return false;
}

// Walkable and no living enemy nearer than `distance`.
bool enemySafe(BossPatternHost& host, Vec2 p, double distance) { return host.isWalkable(p) && !crowded(host, p, distance); }

// Counts over both the main and the pending list, so limits on summons and mini flies also see
// records still waiting there.
template <typename Pred>
int countAlive(BossPatternHost& host, Pred pred) {
  using namespace boss_tuning;
  int n = 0;
  for (const DungeonEnemy& e : host.enemies()) n += e.isAlive() && pred(e);
  for (const DungeonEnemy& e : host.pendingEnemies()) n += e.isAlive() && pred(e);
  return n;
}

// A fresh "mini-fly" record: a projectile (family Projectile) or a minion, never a target, never paid.
DungeonEnemy miniFlyRecord(const DungeonEnemy& from, Vec2 p, double attack, double speed, bool projectile) {
  using namespace boss_tuning;
  DungeonEnemy m;
  m.type = std::string(kMiniFlyType);
  m.family = projectile ? EnemyFamily::Projectile : EnemyFamily::MiniFly;
  m.x = m.renderX = m.originalX = m.groupCenterX = p.x;
  m.y = m.renderY = m.originalY = m.groupCenterY = p.y;
  // One health is enough for a projectile; spawnMiniFlies raises it for its minions.
  m.health = m.maxHealth = 1;
  m.attack = attack;
  m.speed = speed;
  m.facingRight = from.facingRight;
  m.state = EnemyState::Move;
  return m;
}

// --- the archivist ---

void endSpell(DungeonEnemy& a) {
  using namespace boss_tuning;
  // Clears only the running cast. The cooldown, the cast sequence and the enrage survive, so a
  // caller that wants a pause before the next spell must set s.cooldown itself.
  ArchivistSpells& s = a.pattern.archivistSpells;
  s.spell = {};
  s.elapsed = 0;
  s.markCount = 0;
  a.state = EnemyState::Idle;
  a.animFrame = 0;
  a.animTimer = 0;
}

// Marks are clamped into the bounds, so one aimed beyond an edge lands on that edge. Marks beyond
// the array's capacity are dropped.
void placeMark(ArchivistSpells& s, Vec2 p, double hitAt, const Rect& bounds) {
  using namespace boss_tuning;
  if (s.markCount >= s.marks.size()) return;
  const Vec2 c = clampInto(p, bounds);
  s.marks[s.markCount++] = {c.x, c.y, hitAt, false};
}

// Answers whether a spell runs (or just began) this step.
bool stepArchivistSpells(DungeonEnemy& a, BossPatternHost& host, double dt) {
  using namespace boss_tuning;
  BossPatternState& ps = a.pattern;
  // The first active step starts from a fresh record with an opening delay. stepArchivist clears
  // the flag in every other phase, so that delay applies anew each time the phase is entered.
  if (!ps.hasArchivistSpells) {
    ps.hasArchivistSpells = true;
    ps.archivistSpells = {};
    ps.archivistSpells.cooldown = kFirstCastDelay;
  }
  ArchivistSpells& s = ps.archivistSpells;
  // The spell clock moves between 0 and 0.1 s a step, so a long frame cannot run through a whole
  // wind-up at once.
  const double step = std::min(0.1, std::max(0.0, dt));
  // The enrage happens once and is not undone by later healing. It can only shorten the waiting
  // cooldown, never lengthen it.
  if (!s.enraged && a.health <= kEnrageHealthRatio * a.maxHealth) {
    s.enraged = true;
    s.enrageAge = 0;
    s.cooldown = std::min(s.cooldown, kEnragedCooldownCap);
  } else if (s.enraged) {
    s.enrageAge += step;
  }
  RunParrot* parrot = host.livingParrot();
  if (!s.spell.empty()) {
    if (!parrot) {
      endSpell(a);
      return false;
    }
    s.elapsed += step;
    a.state = EnemyState::Attack;
    // A stun cannot interrupt a cast: it is wiped on every casting step.
    a.stunTimer = 0;
    a.animFrame = archivistSpellFrame(s);
    double last = 0;
    // Each mark resolves once, when the clock reaches its hitAt, and is judged against the
    // parrot's position at that moment, so moving out of the radius in time avoids it. The loop
    // also finds the latest hitAt, which decides when the spell may end.
    for (uint8_t i = 0; i < s.markCount; ++i) {
      ArchivistMark& m = s.marks[i];
      last = std::max(last, m.hitAt);
      if (m.resolved || s.elapsed < m.hitAt) continue;
      m.resolved = true;
      const bool chains = s.spell == "chains";
      if (gap({m.x, m.y}, parrotAt(*parrot)) <= (chains ? kChainRadius : kSealRadius)) {
        blow(a, host, chains ? kChainDamage : kSealDamage, 0.12, 0.4);
      }
    }
    // The cast lasts until a recovery time after its last mark. Only then does the cooldown start,
    // since the countdown below is not reached while a spell runs.
    if (s.elapsed >= last + kSpellRecovery) {
      endSpell(a);
      s.cooldown = s.enraged ? kEnragedSpellCooldown : kSpellCooldown;
      a.attackCooldown = 0.8;
    }
    return true;
  }
  s.cooldown = std::max(0.0, s.cooldown - step);
  // A new spell waits until no melee attack or stun is running, so it does not cut off a blow
  // already begun.
  if (s.cooldown > 0 || attacking(a) || a.stunTimer > 0 || !parrot) return false;
  if (gap(getEnemyCombatAnchor(a), parrotAt(*parrot)) > kCastRange || !host.reachableByParrotCommand(a)) return false;
  // Casts alternate, beginning with chains at sequence 0 and seals at 1. The counter advances only
  // when a cast really starts, so a refused attempt does not lose its turn.
  const bool chains = s.sequence % 2 == 0;
  ++s.sequence;
  s.spell = chains ? "chains" : "seals";
  s.elapsed = 0;
  s.markCount = 0;
  const Vec2 p = parrotAt(*parrot);
  if (chains) {
    placeMark(s, p, kChainWindup + kChainTravel, host.bounds());
  } else {
    // The first seal lies on the parrot and the others around it, and each hits one interval after
    // the one before. The fourth, straight above, is added only when enraged. All positions are
    // fixed at cast time and do not follow the parrot.
    const Vec2 offsets[] = {{0, 0}, {-100, 20}, {100, -20}, {0, -110}};
    const int count = s.enraged ? 4 : 3;
    for (int k = 0; k < count; ++k) {
      placeMark(s, {p.x + offsets[k].x, p.y + offsets[k].y}, kSealWindup + kSealInterval * k, host.bounds());
    }
  }
  face(a, p);
  a.archivistAttackMode = "attack2";
  a.state = EnemyState::Attack;
  a.animFrame = 0;
  a.animTimer = 0;
  a.attackDamageApplied = true;  // the spell is no melee blow
  return true;
}

bool cultistOf(const DungeonEnemy& e, EnemyId archivist) {
  using namespace boss_tuning;
  return e.family == EnemyFamily::Cultist && e.pattern.cultistArchivistId == archivist;
}

}  // namespace boss_patterns_impl

// Clips the path from a to b against each rectangle grown by `margin` and returns the earliest
// point of entry. A path from x = 0 to 10 against a wall from 4 to 6 with margin 1 is inside from
// t = 0.3 to 0.7, so the impact is at x = 3. A start already inside gives a itself.
std::optional<Vec2> getProjectileWallImpact(std::span<const Rect> rects, Vec2 a, Vec2 b, double margin) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  const double dx = b.x - a.x, dy = b.y - a.y;
  // Fractions along the path lie in 0..1, so 2 stands for no wall met.
  double best = 2;
  for (const Rect& r0 : rects) {
    const double left = r0.left - margin, right = r0.right + margin, top = r0.top - margin, bottom = r0.bottom + margin;
    double t0 = 0, t1 = 1;
    bool miss = false;
    const auto clip = [&](double p, double q) {
      // With no movement on this axis there is no crossing time: the path misses if it lies
      // outside this edge, and otherwise the edge sets no limit.
      if (p == 0) {
        if (q < 0) miss = true;
        return;
      }
      const double t = q / p;
      if (p < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
    };
    clip(-dx, a.x - left);
    clip(dx, right - a.x);
    clip(-dy, a.y - top);
    clip(dy, bottom - a.y);
    // The path is inside the rectangle only while it is inside on both axes, so an entry later
    // than the exit is a miss.
    if (!miss && t0 <= t1) best = std::min(best, t0);
  }
  if (best > 1) return std::nullopt;
  return Vec2{a.x + dx * best, a.y + dy * best};
}


// Frames 0 to 5 play during the wind-up and 6 to 11 from the first mark's hit on, each half
// holding its last frame. At 0.3 s of wind-up the frame is floor(0.3 / 0.12) = 2, and 0.25 s after
// the first hit it is 6 + 2 = 8.
int archivistSpellFrame(const ArchivistSpells& s) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  if (s.markCount == 0) return 0;
  double first = s.marks[0].hitAt;
  for (uint8_t i = 1; i < s.markCount; ++i) first = std::min(first, s.marks[i].hitAt);
  if (s.elapsed < first) return std::min(5, static_cast<int>(std::floor(s.elapsed / 0.12)));
  return std::min(11, 6 + static_cast<int>(std::floor((s.elapsed - first) / 0.1)));
}

// Does the same as each casting step, for a stun that arrives between steps. Without a running
// spell the stun stays and also holds back the next cast.
void keepCastingArchivistUnstunned(DungeonEnemy& enemy) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  if (enemy.pattern.hasArchivistSpells && !enemy.pattern.archivistSpells.spell.empty()) enemy.stunTimer = 0;
}

// Runs the phases dormant, sacrificing, transforming and active in that order. The first three
// answer true and hold the boss in place; in the active phase the answer is whether a spell runs,
// which leaves the other steps to the caller.
bool stepArchivist(DungeonEnemy& a, BossPatternHost& host, double dt, double r) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  BossPatternState& ps = a.pattern;
  // Outside the active phase no spell state may linger, and the position is kept within the
  // bounds.
  if (a.archivistPhase != "active") {
    ps.hasArchivistSpells = false;
    ps.archivistSpells = {};
    const Vec2 clamped = clampInto(at(a), host.bounds());
    a.x = clamped.x;
    a.y = clamped.y;
  }
  if (a.archivistPhase == "dormant") {
    a.state = EnemyState::Idle;
    a.attackCooldown = 0;
    RunParrot* parrot = host.livingParrot();
    const bool near = parrot && gap(at(a), parrotAt(*parrot)) <= kWakeRadius;
    // The boss wakes when the parrot comes near or when a parrot command could reach it. Waking
    // sends every living cultist tied to it into its sacrifice with the same timer.
    if (near || host.reachableByParrotCommand(a)) {
      a.archivistPhase = "sacrificing";
      for (DungeonEnemy& c : host.enemies()) {
        if (!cultistOf(c, a.id) || !c.isAlive()) continue;
        c.state = EnemyState::Sacrifice;
        c.pattern.cultistSacrificeTimer = kSacrificeSeconds;
      }
    }
    return true;
  }
  if (a.archivistPhase == "sacrificing") {
    a.state = EnemyState::Idle;
    // The wait ends when no living cultist is left, however they died. With none to begin with,
    // the transformation starts on the first step of this phase.
    if (countAlive(host, [&](const DungeonEnemy& c) { return cultistOf(c, a.id); }) == 0) {
      a.archivistPhase = "transforming";
      ps.archivistTransformationTimer = kTransformationSeconds;
      a.state = EnemyState::Transform;
      a.animFrame = 0;
      a.animTimer = 0;
    }
    return true;
  }
  if (a.archivistPhase == "transforming") {
    a.state = EnemyState::Transform;
    ps.archivistTransformationTimer -= r;
    if (ps.archivistTransformationTimer <= 0) {
      ps.archivistTransformationTimer = 0;
      a.archivistPhase = "active";
      a.state = EnemyState::Idle;
      a.attackCooldown = kActiveAttackCooldown;
    }
    return true;
  }
  return stepArchivistSpells(a, host, dt);
}

// The variant is drawn only on the step where an attack begins, judged by the state before and
// after. Calling it during a running attack changes nothing and uses no random number.
void pickArchivistBlow(DungeonEnemy& a, bool wasAttacking, Random& random) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  if (wasAttacking || !attacking(a)) return;
  a.archivistAttackMode = random.next() < kAttack2Chance ? "attack2" : "attack1";
}

bool stepRitualCultist(DungeonEnemy& c, BossPatternHost& host, double dt, double r) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  // The archivist is looked up by id on each step, so a missing one is noticed. Without a living
  // archivist the cultist dies too, and `sacrificed` stays false.
  DungeonEnemy* a = host.enemyById(c.pattern.cultistArchivistId);
  if (!a || a->isDead()) {
    c.health = 0;  // not sacrificed: removed with the transient dead
    c.state = EnemyState::Death;
    return true;
  }
  if (c.state == EnemyState::Sacrifice) {
    c.pattern.cultistSacrificeTimer -= r;
    // The sacrificed flag makes the archivist's count rise once per cultist. xpGranted is set
    // along with the death so that it is already marked as settled.
    if (c.pattern.cultistSacrificeTimer <= 0 && !c.sacrificed) {
      c.sacrificed = true;
      c.health = 0;
      c.xpGranted = true;
      c.animFrame = 0;
      c.animTimer = 0;
      a->pattern.archivistSacrificesReceived += 1;
    }
    return true;
  }
  c.pattern.cultistRitualTimer += r;
  const Vec2 ring = archivistRingPoint({a->originalX, a->originalY}, c.pattern.cultistWorshipAngle);
  const double d = gap(at(c), ring);
  // The step is capped at the remaining distance, so the cultist stops on its ring point instead
  // of swinging past it. The test on d below also avoids a division by zero once it has arrived.
  const double stepLength = std::min(d, kCultistSpeed * dt);
  if (d > 0 && stepLength > 0) {
    c.x += (ring.x - c.x) / d * stepLength;
    c.y += (ring.y - c.y) / d * stepLength;
  }
  face(c, at(*a));
  c.state = EnemyState::Ritual;
  return true;
}

// The angle is in radians, and separate horizontal and vertical radii make the ring an ellipse.
// Cultists are placed and walk by this same formula, so their stored angle is enough to find their
// spot again.
Vec2 archivistRingPoint(Vec2 center, double angle) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  return {center.x + std::cos(angle) * kRingRadiusX, center.y + std::sin(angle) * kRingRadiusY};
}

std::optional<Vec2> getArchivistRitualCenter(const MapObjectList* objects) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  if (!objects) return std::nullopt;
  const MapObject* circle = nullptr;
  for (const MapObject& o : *objects) {
    if (o.type != map_object_type::kSprite || !hasSource(o, 480, 144, 96, 96)) continue;
    if (!(o.scale && *o.scale >= 2.75)) continue;
    // If several circles qualify, the one with the largest y wins, and the first in the list on a
    // tie.
    if (!circle || o.y > circle->y) circle = &o;
  }
  if (!circle) return std::nullopt;
  // Moves up from the sprite's y by half its drawn height. With a height of 96, scale 3 and y =
  // 500 the centre is 500 - 96 x 3 / 2 = 356.
  return Vec2{circle->x, circle->y - (circle->sh ? *circle->sh : 96) * *circle->scale / 2};
}

void ensureArchivistCultists(std::vector<DungeonEnemy>& list, Vec2 center, const Rect& bounds,
                             const std::function<bool(Vec2)>& walkable, const std::function<EnemyId()>& makeId,
                             std::string_view cultistName, bool archivistDefeated) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  // A defeated archivist gets neither a new position nor new cultists.
  if (archivistDefeated) return;
  DungeonEnemy* a = nullptr;
  for (DungeonEnemy& e : list)
    if (e.type == "the-archivist" && e.isAlive()) a = &e;
  if (!a) return;
  const bool active = a->archivistPhase == "active";
  // Before the fight the boss is put exactly on the centre. An active one keeps its offset from
  // home: with originalX 100, x 130 and a new centre of 150 it moves to 180. This must come before
  // originalX is overwritten below, or the offset would be lost.
  if (!active) {
    a->x = a->renderX = center.x;
    a->y = a->renderY = center.y;
  } else {
    a->x += center.x - a->originalX;
    a->y += center.y - a->originalY;
  }
  a->originalX = a->groupCenterX = center.x;
  a->originalY = a->groupCenterY = center.y;
  const EnemyId archivistId = a->id;
  const bool dormant = a->archivistPhase == "dormant";
  std::vector<double> taken;
  for (DungeonEnemy& c : list) {
    if (!cultistOf(c, archivistId)) continue;
    // Dead cultists still in the list keep their angle taken, so their place is not filled again.
    taken.push_back(c.pattern.cultistWorshipAngle);
    // Cultists alive in the active phase are left where they are; the others are set back on the
    // ring around the new centre.
    if (c.isDead() || !active) {
      const Vec2 ring = archivistRingPoint(center, c.pattern.cultistWorshipAngle);
      c.x = c.renderX = ring.x;
      c.y = c.renderY = ring.y;
    }
  }
  // Cultists are added only while the boss sleeps, so a fight that has begun gets no replacements.
  if (!dormant) return;
  const std::string group = "archivist-cultists-" + std::to_string(archivistId);
  std::vector<DungeonEnemy> added;
  for (int k = 0; k < kCultistCount && static_cast<int>(taken.size()) < kCultistCount; ++k) {
    const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * k / kCultistCount;
    // Angles are compared with a small tolerance because they are computed floating-point values.
    // Together with the count check in the loop this makes repeated calls fill gaps without
    // doubling anyone.
    const bool used = std::any_of(taken.begin(), taken.end(), [&](double t) { return std::abs(t - angle) < 1e-6; });
    if (used) continue;
    taken.push_back(angle);
    Vec2 p = archivistRingPoint(center, angle);
    if (!walkable(p)) p = clampInto(p, bounds);
    DungeonEnemy c;
    c.id = makeId();
    c.type = "cultist";
    c.family = EnemyFamily::Cultist;
    c.name = std::string(cultistName);
    c.x = c.renderX = c.originalX = c.targetX = p.x;
    c.y = c.renderY = c.originalY = c.targetY = p.y;
    c.health = c.maxHealth = 1;
    c.speed = kCultistSpeed;
    c.state = EnemyState::Ritual;
    c.groupId = group;
    c.groupCenterX = center.x;
    c.groupCenterY = center.y;
    c.leaderId = archivistId;
    c.facingRight = p.x < center.x;
    // This id ties the cultist to its boss: cultistOf uses it to count and to sacrifice, and
    // stepRitualCultist to find the archivist.
    c.pattern.cultistArchivistId = archivistId;
    c.pattern.cultistWorshipAngle = angle;
    added.push_back(std::move(c));
  }
  for (DungeonEnemy& c : added) list.push_back(std::move(c));
}

// --- the ice-fire guardian ---

namespace boss_patterns_impl {

// A blow that falls when the animation reaches `frame`, for the boss's attack times `factor`.
struct GuardianHit {
  int frame;
  double factor;
};
// One attack of the guardian. Hits must be listed by rising frame, since they are applied strictly
// in order, and hitCount says how many entries are real.
struct GuardianAttack {
  std::string_view name;
  int frames;
  double frameSeconds;
  double cooldown;
  GuardianHit hits[2];
  int hitCount;
};
// At normal speed the ascend strikes at 2 x 0.095 = 0.19 s and 9 x 0.095 = 0.855 s, and ends after
// 15 x 0.095 = 1.425 s.
constexpr GuardianAttack kGuardianAttacks[] = {
    {"slash", 6, 0.09, 1.3, {{1, 1}, {0, 0}}, 1},
    {"thrust", 8, 0.085, 1.55, {{4, 1.15}, {0, 0}}, 1},
    {"ascend", 15, 0.095, 2, {{2, 0.35}, {9, 1.1}}, 2},
};
// Indices into the attack table, giving slash, thrust, slash, ascend and then the same again.
constexpr int kGuardianOrder[] = {0, 1, 0, 2};

// Answers null for an empty or unknown name, which stepGuardianBoss reads as no attack running.
const GuardianAttack* guardianAttackNamed(std::string_view name) {
  using namespace boss_tuning;
  for (const GuardianAttack& g : kGuardianAttacks)
    if (g.name == name) return &g;
  return nullptr;
}

}  // namespace boss_patterns_impl

bool stepGuardianBoss(DungeonEnemy& g, BossPatternHost& host, double r) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  BossPatternState& ps = g.pattern;
  RunParrot* parrot = host.livingParrot();
  // Losing the parrot breaks off a running attack with a short cooldown, so the next one does not
  // start at once.
  if (!parrot) {
    if (!ps.guardianAttack.empty()) {
      ps.guardianAttack = {};
      g.state = EnemyState::Idle;
      g.attackCooldown = 0.6;
    }
    return false;
  }
  const Vec2 anchor = getEnemyCombatAnchor(g);
  const Vec2 p = parrotAt(*parrot);
  const GuardianAttack* attack = guardianAttackNamed(ps.guardianAttack);
  if (!attack) {
    const bool wall = host.wallBetween(anchor, p, 0);
    if (wall) return false;
    // An attack starts only with the cooldown over, the parrot in range and no wall between.
    // Otherwise the answer is false and the sequence does not advance.
    if (g.attackCooldown > 0 || !(gap(anchor, p) < kGuardianAttackRange)) return false;
    attack = &kGuardianAttacks[kGuardianOrder[ps.guardianSequence % 4]];
    ++ps.guardianSequence;
    ps.guardianAttack = attack->name;
    ps.guardianElapsed = 0;
    ps.guardianHitsApplied = 0;
    // Judged only as an attack begins, so the speed does not change halfway through one. Nothing
    // in this step clears the flag again.
    if (g.health <= 0.5 * g.maxHealth) ps.guardianEnraged = true;
    g.state = EnemyState::Attack;
    g.animFrame = 0;
    g.animTimer = 0;
    face(g, p);
    return true;
  }
  // Enrage scales the attack's clock, so frames, hit times and the end all shift together.
  ps.guardianElapsed += std::min(0.1, std::max(0.0, r)) * (ps.guardianEnraged ? kGuardianEnrageSpeed : 1);
  g.animFrame = std::min(attack->frames - 1, static_cast<int>(std::floor(ps.guardianElapsed / attack->frameSeconds)));
  g.state = EnemyState::Attack;
  // A long step can pass both hit times, so the loop applies each one due. A hit is used up even
  // if the parrot is out of reach or behind a wall; it does not wait for a better moment.
  while (ps.guardianHitsApplied < attack->hitCount &&
         ps.guardianElapsed >= attack->hits[ps.guardianHitsApplied].frame * attack->frameSeconds) {
    const GuardianHit& hit = attack->hits[ps.guardianHitsApplied++];
    if (gap(anchor, p) <= kGuardianHitReach && !host.wallBetween(anchor, p, 0)) blow(g, host, hit.factor, 0.08, 0.35);
  }
  if (ps.guardianElapsed >= attack->frames * attack->frameSeconds) {
    g.attackCooldown = attack->cooldown * (ps.guardianEnraged ? kGuardianEnrageCooldown : 1);
    ps.guardianAttack = {};
    g.state = EnemyState::Idle;
    g.animFrame = 0;
  }
  return true;
}

// --- the night patterns ---

namespace boss_patterns_impl {

double nightLeash(const DungeonEnemy& e) { return e.isBoss ? boss_tuning::kNightLeashBoss : boss_tuning::kNightLeash; }

// Measured from the enemy's original position and not from where it stands, so luring it away does
// not widen the area it fights in.
bool nightEngaged(const DungeonEnemy& e, const RunParrot* parrot) {
  using namespace boss_tuning;
  return parrot && gap({e.originalX, e.originalY}, parrotAt(*parrot)) <= nightLeash(e);
}

// Dead enemies do not count, so a pattern cut short by death does not block others nearby.
bool midPattern(const DungeonEnemy& e) {
  using namespace boss_tuning;
  return (e.type == "elven-assassin" || e.type == "zombie-cultist") && e.isAlive() && e.pattern.nightPhase != "hunt";
}

// Another assassin or zombie cultist runs its pattern within 480 px.
bool otherPatternNear(const DungeonEnemy& self, BossPatternHost& host) {
  using namespace boss_tuning;
  for (const DungeonEnemy& e : host.enemies()) {
    if (e.id != self.id && midPattern(e) && gap(at(e), at(self)) <= kNightPatternSpacing) return true;
  }
  return false;
}

// Leaves e.state alone, so a caller ending a pattern also has to set it to Idle.
void backToHunt(DungeonEnemy& e, double cooldown) {
  using namespace boss_tuning;
  e.pattern.nightPhase = "hunt";
  e.pattern.nightElapsed = 0;
  e.pattern.nightCooldown = cooldown;
  e.pattern.jumpHeight = 0;
  e.assassinPhase = {};
}

// Picks a spot beside the parrot, on the side the assassin is on, at 0.7 of its trigger range. A
// range of 100 gives 70 px.
std::optional<Vec2> assassinLanding(const DungeonEnemy& e, BossPatternHost& host, const RunParrot& parrot) {
  using namespace boss_tuning;
  const double reach = 0.7 * getEnemyRetaliationTriggerRange(e);
  const double side = e.x < parrot.x ? -1 : 1;
  const Vec2 p = collisionSafe(host, {parrot.x + side * reach, parrot.y});
  // collisionSafe may answer an unwalkable point or shift it by up to 36 px, so the ground and the
  // distance are tested again. The spot must also lie within the leash and have no wall on the
  // way.
  if (!host.isWalkable(p)) return std::nullopt;
  if (gap(p, parrotAt(parrot)) > reach + 36) return std::nullopt;
  if (gap(p, {e.originalX, e.originalY}) > nightLeash(e)) return std::nullopt;
  if (host.wallBetween(at(e), p, 12)) return std::nullopt;
  return p;
}

}  // namespace boss_patterns_impl

bool stepElvenAssassin(DungeonEnemy& e, BossPatternHost& host, double dt) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  BossPatternState& ps = e.pattern;
  RunParrot* parrot = host.livingParrot();
  const double step = std::min(std::max(0.0, dt), 0.1);
  if (!nightEngaged(e, parrot)) {
    if (ps.nightPhase != "hunt") e.state = EnemyState::Idle;
    // Runs on every step without a parrot in the leash area, so the full cooldown starts over once
    // the parrot returns.
    backToHunt(e, kAssassinCooldown);
    return false;
  }
  if (ps.nightPhase == "hunt") {
    const bool now = attacking(e);
    // An attack is counted when it ends, seen as attacking on the last step and not on this one.
    // Two finished attacks are needed before a blink.
    if (ps.wasAttacking && !now) ++ps.bladeAttacks;
    ps.wasAttacking = now;
    ps.nightCooldown = std::max(0.0, ps.nightCooldown - std::max(0.0, dt));
    if (now || ps.bladeAttacks < 2 || ps.nightCooldown > 0) return false;
    if (gap(at(e), parrotAt(*parrot)) > kAssassinBlinkRadius || otherPatternNear(e, host)) return false;
    face(e, parrotAt(*parrot));
    const std::optional<Vec2> landing = assassinLanding(e, host, *parrot);
    // With no landing spot the search pauses for a second and the attack count is kept, so the
    // blink is tried again without new attacks.
    if (!landing) {
      ps.nightCooldown = 1;
      return false;
    }
    ps.bladeAttacks = 0;
    ps.wasAttacking = false;
    // Set at the start and not counted down during the blink, so the whole cooldown still lies
    // ahead when the recovery hands it back to the hunt.
    ps.nightCooldown = kAssassinCooldown;
    ps.nightPhase = "disappear";
    ps.nightElapsed = 0;
    ps.nightTargetX = landing->x;
    ps.nightTargetY = landing->y;
    ps.nightHitApplied = false;
    e.assassinPhase = "vanish";
    e.state = EnemyState::Attack;
    e.animFrame = 0;
    e.animTimer = 0;
    return true;
  }
  ps.nightElapsed += step;
  e.state = EnemyState::Attack;
  if (ps.nightPhase == "disappear") {
    if (ps.nightElapsed < kAssassinDisappear) return true;
    // The parrot may have moved since the start, so the spot is chosen afresh at the moment of
    // reappearing. If none is left the blink is dropped, the assassin stays where it was and the
    // next wait is only 1 s.
    const std::optional<Vec2> landing = assassinLanding(e, host, *parrot);
    if (!landing) {
      backToHunt(e, 1);
      e.state = EnemyState::Idle;
      return true;
    }
    e.x = e.renderX = landing->x;
    e.y = e.renderY = landing->y;
    face(e, parrotAt(*parrot));
    ps.nightPhase = "fall";
    ps.nightElapsed = 0;
    e.assassinPhase = "fall";
  } else if (ps.nightPhase == "fall") {
    if (ps.nightElapsed < kAssassinFall) return true;
    ps.nightPhase = "landing";
    ps.nightElapsed = 0;
    e.assassinPhase = "blink";
  } else if (ps.nightPhase == "landing") {
    // The impact is tested before the end of the phase, so a step that passes both times still
    // deals the blow. The flag keeps it to one.
    if (!ps.nightHitApplied && ps.nightElapsed >= kAssassinImpact) {
      ps.nightHitApplied = true;
      blow(e, host, kAssassinDamage, 0.08, 0.35);
    }
    if (ps.nightElapsed < kAssassinLanding) return true;
    ps.nightPhase = "recovery";
    ps.nightElapsed = 0;
    e.assassinPhase = "recovery";
  } else if (ps.nightPhase == "recovery") {
    if (ps.nightElapsed < kAssassinRecovery) return true;
    backToHunt(e, ps.nightCooldown);
    e.state = EnemyState::Idle;
    e.attackCooldown = 0.65;
  }
  return true;
}

namespace boss_patterns_impl {

// Adds `offset` to the parrot's current position and accepts the point only if it is walkable,
// within lunge range of `start`, inside the leash and close enough to strike. Walls are tested
// both on the way to the point and from there to the parrot.
std::optional<Vec2> lungeLanding(const DungeonEnemy& e, BossPatternHost& host, const RunParrot& parrot, Vec2 offset,
                                 Vec2 start) {
  using namespace boss_tuning;
  const double range = getEnemyRetaliationTriggerRange(e);
  const Vec2 p = collisionSafe(host, {parrot.x + offset.x, parrot.y + offset.y});
  if (!host.isWalkable(p)) return std::nullopt;
  if (gap(p, start) > kLungeMaxRange || gap(p, {e.originalX, e.originalY}) > nightLeash(e)) return std::nullopt;
  if (gap(p, parrotAt(parrot)) > range) return std::nullopt;
  if (host.wallBetween(at(e), p, 12) || host.wallBetween(p, parrotAt(parrot), 2)) return std::nullopt;
  return p;
}

void toLungeRecovery(DungeonEnemy& e) {
  using namespace boss_tuning;
  e.pattern.nightPhase = "recovery";
  e.pattern.nightElapsed = 0;
  e.pattern.jumpHeight = 0;
}

}  // namespace boss_patterns_impl

bool stepZombieCultist(DungeonEnemy& e, BossPatternHost& host, double dt) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  // A respawning cultist is left entirely alone, timers included.
  if (e.state == EnemyState::Respawn) return false;
  BossPatternState& ps = e.pattern;
  RunParrot* parrot = host.livingParrot();
  const double step = std::min(std::max(0.0, dt), 0.1);
  if (ps.nightPhase == "hunt") {
    ps.nightCooldown = std::max(0.0, ps.nightCooldown - std::max(0.0, dt));
    if (!nightEngaged(e, parrot)) return false;
    if (ps.nightCooldown > 0 || e.attackCooldown > 0 || attacking(e) || e.stunTimer > 0) return false;
    const double d = gap(at(e), parrotAt(*parrot));
    if (d < kLungeMinRange || d > kLungeMaxRange || otherPatternNear(e, host)) return false;
    const double length = 0.7 * getEnemyRetaliationTriggerRange(e);
    // The offset points from the parrot back to the cultist at 0.7 of its trigger range. With a
    // range of 100 and the cultist straight to the right it is (70, 0). It is stored, so the
    // landing point moves along with the parrot during the flight.
    const Vec2 offset{(e.x - parrot->x) / d * length, (e.y - parrot->y) / d * length};
    const std::optional<Vec2> landing = lungeLanding(e, host, *parrot, offset, at(e));
    if (!landing) {
      ps.nightCooldown = 0.5;
      return false;
    }
    ps.nightCooldown = kLungeCooldown;
    ps.nightPhase = "windup";
    ps.nightElapsed = 0;
    ps.lungeStartX = e.x;
    ps.lungeStartY = e.y;
    ps.lungeOffsetX = offset.x;
    ps.lungeOffsetY = offset.y;
    ps.nightHitApplied = false;
    e.assassinPhase = "lunge";
    e.state = EnemyState::Attack;
    e.animFrame = 0;
    e.animTimer = 0;
    face(e, parrotAt(*parrot));
    return true;
  }
  ps.nightElapsed += step;
  e.state = EnemyState::Attack;
  if (ps.nightPhase == "windup") {
    if (ps.nightElapsed >= kLungeWindup) {
      ps.nightPhase = "flight";
      ps.nightElapsed = 0;
    }
    return true;
  }
  if (ps.nightPhase == "flight") {
    // The landing point is recomputed on every flight step because the parrot moves. If the parrot
    // is gone or the point no longer qualifies, the lunge stops where it is, without a blow.
    const std::optional<Vec2> landing =
        parrot ? lungeLanding(e, host, *parrot, {ps.lungeOffsetX, ps.lungeOffsetY}, {ps.lungeStartX, ps.lungeStartY})
               : std::nullopt;
    if (!landing) {
      toLungeRecovery(e);
      return true;
    }
    // The position is interpolated from the fixed start to the current landing point, so at t = 1
    // the cultist stands exactly there. The height follows a half sine: zero at both ends and
    // highest at t = 0.5.
    const double t = std::min(1.0, ps.nightElapsed / kLungeFlight);
    e.x = ps.lungeStartX + (landing->x - ps.lungeStartX) * t;
    e.y = ps.lungeStartY + (landing->y - ps.lungeStartY) * t;
    ps.jumpHeight = std::sin(std::numbers::pi * t) * kLungeHeight;
    if (t >= 1) {
      if (!ps.nightHitApplied) {
        ps.nightHitApplied = true;
        blow(e, host, 1, 0.08, 0.35);
      }
      toLungeRecovery(e);
    }
    return true;
  }
  if (ps.nightElapsed >= kLungeRecovery) {
    // Hands back the cooldown set at the start, which did not run during the lunge.
    backToHunt(e, ps.nightCooldown);
    e.state = EnemyState::Idle;
    e.attackCooldown = kLungeMeleeRecovery;
  }
  return true;
}

// --- Anubis ---

namespace boss_patterns_impl {

constexpr Vec2 kSummonOffsets[] = {{-112, 78}, {0, 94}, {112, 78}};

// Resets all action fields together, so the next action cannot inherit a frame, a coffin phase or
// a flag that says its effect already happened.
void endAnubisAction(DungeonEnemy& a, double attackCooldown) {
  using namespace boss_tuning;
  BossPatternState& ps = a.pattern;
  ps.anubisAction = {};
  ps.anubisCoffinPhase = {};
  ps.anubisFrame = 0;
  ps.anubisFrameTimer = 0;
  ps.anubisActionApplied = false;
  ps.anubisCoffinSpawned = false;
  a.state = EnemyState::Idle;
  a.animFrame = 0;
  a.attackCooldown = attackCooldown;
}

}  // namespace boss_patterns_impl

bool stepAnubis(DungeonEnemy& a, BossPatternHost& host, double dt, double r) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  BossPatternState& ps = a.pattern;
  const bool boss = a.isBoss;
  // The attack range g is at least 180, and for a boss at least 300. A trigger range of 200 gives
  // g = 200 and a preferred distance of 148 for a normal Anubis, and 300 and 234 for a boss.
  double g = std::max(180.0, getEnemyRetaliationTriggerRange(a));
  if (boss) g = std::max(g + 32, 300.0);
  const double preferred = (boss ? 0.78 : 0.74) * g;
  const double aggro = boss ? 600 : 500;
  const double leash = boss ? 640 : 500;
  ps.anubisAnkhCooldown = std::max(0.0, ps.anubisAnkhCooldown - r);
  ps.anubisCoffinCooldown = std::max(0.0, ps.anubisCoffinCooldown - r);
  const Vec2 home{a.groupCenterX, a.groupCenterY};
  // Too far from the group centre, going home comes before everything else and a running action is
  // dropped with its attack cooldown unchanged. The 1.08 leaves a margin past the leash: 540 px
  // normally and 691.2 for a boss. The distance is therefore never zero in the division below.
  if (gap(at(a), home) > 1.08 * leash) {
    if (!ps.anubisAction.empty()) endAnubisAction(a, a.attackCooldown);
    const double speed = 1.08 * (a.speed > 0 ? a.speed : 54);
    const double d = gap(at(a), home);
    const double stepLength = std::min(d, speed * dt);
    a.x += (home.x - a.x) / d * stepLength;
    a.y += (home.y - a.y) / d * stepLength;
    a.state = EnemyState::Move;
    return true;
  }
  RunParrot* parrot = host.livingParrot();
  if (!ps.anubisAction.empty()) {
    ps.anubisFrameTimer += r;
    // One step may cross several frames, and each is handled in turn so that no effect is skipped.
    // When an action ends, the return leaves the loop at once, because the action fields have been
    // cleared.
    while (ps.anubisFrameTimer >= kAnubisFrameSeconds) {
      ps.anubisFrameTimer -= kAnubisFrameSeconds;
      ++ps.anubisFrame;
      if (ps.anubisAction == "coffin") {
        // The coffin takes 12 frames to emerge and 12 to stand open. The count starts again at 0
        // between them, and the mummies come at frame 4 of the open part.
        if (ps.anubisCoffinPhase == "emerge" && ps.anubisFrame >= 12) {
          ps.anubisCoffinPhase = "open";
          ps.anubisFrame = 0;
        } else if (ps.anubisCoffinPhase == "open") {
          if (ps.anubisFrame >= 4 && !ps.anubisCoffinSpawned) {
            ps.anubisCoffinSpawned = true;
            spawnAnubisMummySummons(a, host);
          }
          if (ps.anubisFrame >= 12) {
            endAnubisAction(a, 1.9);
            ps.anubisCoffinCooldown = kCoffinCooldown;
            return true;
          }
        }
      } else {
        // The ankh leaves at frame 6 and the action ends at frame 14. Without a living parrot at
        // that moment the shot is skipped, but the action plays on and its cooldown still follows.
        if (ps.anubisFrame >= 6 && !ps.anubisActionApplied) {
          ps.anubisActionApplied = true;
          if (parrot) spawnAnubisAnkhProjectile(a, host, ps.anubisAttackSide);
        }
        if (ps.anubisFrame >= 14) {
          endAnubisAction(a, 1.55);
          ps.anubisAnkhCooldown = kAnkhCooldown;
          return true;
        }
      }
    }
    a.animFrame = ps.anubisFrame;
    a.state = EnemyState::Attack;
    return true;
  }
  const double distance = parrot ? gap(getEnemyCombatAnchor(a), parrotAt(*parrot)) : 1e18;
  if (!parrot || distance > aggro) {
    a.state = EnemyState::Idle;
    return true;
  }
  const Vec2 p = parrotAt(*parrot);
  if (distance <= g && a.attackCooldown <= 0) {
    const bool coffinReady =
        ps.anubisCoffinCooldown <= 0 && getAnubisActiveSummonCount(host, a.id) < kMaxAnubisSummons;
    const bool ankhReady = ps.anubisAnkhCooldown <= 0;
    std::string_view choice;
    // A ready coffin is certain beyond 0.86 of the preferred distance, which is 127.28 px at 148,
    // and has a 36% chance closer in. The random number is drawn only in the second case. If the
    // ankh is not ready, the coffin is taken after all.
    if (coffinReady && (distance > 0.86 * preferred || host.random().next() < 0.36)) {
      choice = "coffin";
    } else if (ankhReady) {
      choice = "ankh";
    } else if (coffinReady) {
      choice = "coffin";
    }
    if (!choice.empty()) {
      ps.anubisAction = choice;
      ps.anubisCoffinPhase = choice == "coffin" ? "emerge" : "";
      ps.anubisFrame = 0;
      ps.anubisFrameTimer = 0;
      ps.anubisActionApplied = false;
      ps.anubisCoffinSpawned = false;
      // The side is fixed here, so the ankh starts from it even if the parrot changes sides during
      // the animation.
      ps.anubisAttackSide = p.x >= a.x ? 1 : -1;
      face(a, p);
      a.state = EnemyState::Attack;
      a.animFrame = 0;
      return true;
    }
  }
  bool moved = false;
  // Anubis closes in beyond the preferred distance and backs off below 0.72 of it; in between it
  // stands still. At 148 that band runs from 106.56 to 148 px, which prevents constant stepping to
  // and fro.
  if (distance > preferred) {
    moved = host.moveToward(a, p, preferred, 1.04 * a.speed, dt);
  } else if (distance < 0.72 * preferred) {
    // The tiny minimum avoids a division by zero when Anubis stands exactly on the parrot.
    const double d = std::max(1e-9, gap(at(a), p));
    const Vec2 away = clampInto({a.x + (a.x - p.x) / d * 48, a.y + (a.y - p.y) / d * 48}, host.bounds());
    moved = host.moveToward(a, away, 0, 0.82 * a.speed, dt);
  }
  if (!moved) face(a, p);
  a.state = moved ? EnemyState::Move : EnemyState::Idle;
  return true;
}

// Counts living minions by leader id. Both the choice of the coffin and each single spawn check
// this number against the limit.
int getAnubisActiveSummonCount(BossPatternHost& host, EnemyId anubis) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  return countAlive(host, [&](const DungeonEnemy& e) { return e.isMinion && e.pattern.anubisLeaderId == anubis; });
}

int spawnAnubisMummySummons(DungeonEnemy& a, BossPatternHost& host) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  int made = 0;
  for (const Vec2& offset : kSummonOffsets) {
    // Checked again before each mummy, so a coffin opened with one place free does not fill all
    // three spots.
    if (getAnubisActiveSummonCount(host, a.id) >= kMaxAnubisSummons) break;
    const double length = std::hypot(offset.x, offset.y);
    std::optional<Vec2> point;
    for (int k = 0; k < 10 && !point; ++k) {
      // Each failed try moves the spot 6 px further out along the same direction. For the offset
      // (0, 94) the second try is 100 px away, before a random shift of about 5 px on each axis.
      const double grow = (length + 6 * k) / length;
      const Vec2 q{a.x + offset.x * grow + (host.random().next() * 10 - 5),
                   a.y + offset.y * grow + (host.random().next() * 10 - 5)};
      if (enemySafe(host, q, 36)) point = q;
    }
    // A spot with no free ground after ten tries is left out; the other spots are still tried.
    if (!point) continue;
    DungeonEnemy m;
    if (!host.makeSpawnedEnemy("mummy", *point, m)) continue;
    // Summons give no rewards, so calling them again and again yields nothing extra.
    m.xpReward = 0;
    m.skillPointReward = 0;
    m.attackCooldown = 0.35 + 0.25 * host.random().next();
    m.groupCenterX = a.x;
    m.groupCenterY = a.y;
    m.leaderId = a.id;
    m.isMinion = true;
    // This id links the mummy to its summoner for the count and for despawnAnubisSummons.
    m.pattern.anubisLeaderId = a.id;
    host.addEnemy(std::move(m));
    ++made;
  }
  return made;
}

void despawnAnubisSummons(std::span<DungeonEnemy> list, EnemyId anubis) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  for (DungeonEnemy& e : list) {
    // Mummies that are already dead are skipped, so their state is not set a second time.
    if (!e.isMinion || e.pattern.anubisLeaderId != anubis || e.isDead()) continue;
    e.health = 0;
    e.xpGranted = true;
    e.state = EnemyState::Death;
  }
}

void spawnAnubisAnkhProjectile(DungeonEnemy& a, BossPatternHost& host, int side) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  RunParrot* parrot = host.livingParrot();
  if (!parrot) return;
  Vec2 p{a.x + 34.0 * (side < 0 ? -1 : 1), a.y - 18};
  // The start point must be free of enemies as well; if it is not, the nearest walkable point
  // found is used, and that search ignores enemies.
  if (!enemySafe(host, p, 16)) p = collisionSafe(host, p);
  DungeonEnemy ankh = miniFlyRecord(a, p, std::max(1.0, std::round(0.95 * a.attack)), kAnkhSpeed, true);
  BossPatternState& ps = ankh.pattern;
  ps.projectileKind = "ankh";
  ps.projectilePhase = "appear";
  const double dx = parrot->x - p.x, dy = parrot->y - p.y;
  const double d = std::hypot(dx, dy);
  // The direction is fixed at launch, so the ankh does not home in. If it starts exactly on the
  // parrot there is no direction, and it flies out to its own side.
  ps.projectileVelocityX = d > 0 ? dx / d * kAnkhSpeed : kAnkhSpeed * (side < 0 ? -1 : 1);
  ps.projectileVelocityY = d > 0 ? dy / d * kAnkhSpeed : 0;
  ps.projectileSpawnX = p.x;
  ps.projectileSpawnY = p.y;
  ps.projectileMaxRange = std::max(280.0, getEnemyRetaliationTriggerRange(a) + 90);
  ankh.facingRight = ps.projectileVelocityX >= 0;
  host.addEnemy(std::move(ankh));
}

void spawnImpFireball(DungeonEnemy& imp, BossPatternHost& host) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  RunParrot* parrot = host.livingParrot();
  if (!parrot) return;
  const double front = imp.facingRight ? 1 : -1;
  const Vec2 p = collisionSafe(host, {imp.x + 18 * front, imp.y - 10});
  Vec2 aim = parrotAt(*parrot);
  // One shot in four is aimed beside the parrot, shifted sideways by 42 to 76 px. For a parrot
  // straight to the right, a shift of 50 moves the aim 50 px down and one of -50 moves it up.
  if (host.random().next() < 0.25) {
    const double dx = aim.x - p.x, dy = aim.y - p.y;
    const double d = std::max(1e-9, std::hypot(dx, dy));
    const double shift = (42 + 34 * host.random().next()) * (host.random().next() < 0.5 ? -1 : 1);
    aim = {aim.x - dy / d * shift, aim.y + dx / d * shift};
  }
  DungeonEnemy f = miniFlyRecord(imp, p, std::max(1.0, std::round(0.85 * imp.attack)), kFireballSpeed, true);
  BossPatternState& ps = f.pattern;
  ps.projectileKind = "imp-fireball";
  ps.projectilePhase = "appear";
  const double dx = aim.x - p.x, dy = aim.y - p.y;
  const double d = std::hypot(dx, dy);
  ps.projectileVelocityX = d > 0 ? dx / d * kFireballSpeed : kFireballSpeed * front;
  ps.projectileVelocityY = d > 0 ? dy / d * kFireballSpeed : 0;
  ps.projectileSpawnX = p.x;
  ps.projectileSpawnY = p.y;
  ps.projectileMaxRange = kFireballRange;
  f.facingRight = ps.projectileVelocityX >= 0;
  host.addEnemy(std::move(f));
}

// An empty projectileKind marks a minion, so projectiles built from the same kind of record are
// not counted.
int countMiniFliesOf(BossPatternHost& host, EnemyId fly) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  return countAlive(host, [&](const DungeonEnemy& e) {
    return e.family == EnemyFamily::MiniFly && e.pattern.projectileKind.empty() && e.pattern.miniFlyParentId == fly;
  });
}

bool canGiantFlyStartMiniFlyAttack(BossPatternHost& host, const DungeonEnemy& fly) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  return countMiniFliesOf(host, fly.id) <= kMiniFlyAttackAlive;
}

int spawnMiniFlies(DungeonEnemy& fly, BossPatternHost& host) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  // Limited by both the release size and the room left under the maximum. The result can be
  // negative when there are too many already; the loop then does nothing and the answer is 0.
  const int count = std::min(kMiniFliesPerRelease, kMaxMiniFlies - countMiniFliesOf(host, fly.id));
  for (int k = 0; k < count; ++k) {
    const Vec2 p{fly.x + host.random().next() * 20 - 10, fly.y + host.random().next() * 20 - 10};
    // Half the attack is rounded down, so a fly with attack 5 releases minions with attack 2.
    DungeonEnemy m = miniFlyRecord(fly, p, std::floor(0.5 * fly.attack), kMiniFlySpeed, false);
    m.health = m.maxHealth = 10;
    m.name = host.enemyDisplayName(enemyNameKey(kMiniFlyType, false), false);
    m.pattern.miniFlyParentId = fly.id;
    host.addEnemy(std::move(m));
  }
  return std::max(0, count);
}

namespace boss_patterns_impl {

// Ends a record without reward: xpGranted is set before anyone could pay for the death.
void finishRecord(DungeonEnemy& e) {
  using namespace boss_tuning;
  e.health = 0;
  e.xpGranted = true;
  e.state = EnemyState::Death;
}

void stepProjectile(DungeonEnemy& e, BossPatternHost& host, double dt, double r) {
  using namespace boss_tuning;
  BossPatternState& ps = e.pattern;
  RunParrot* parrot = host.livingParrot();
  // Without a living parrot the projectile ends in any phase, even while its hit effect still
  // plays.
  if (!parrot) {
    finishRecord(e);
    return;
  }
  const bool ankh = ps.projectileKind == "ankh";
  ps.projectilePhaseTimer += r;
  // While appearing, the projectile neither moves nor hits. Its lifetime starts only with the move
  // phase.
  if (ps.projectilePhase == "appear") {
    if (ps.projectilePhaseTimer >= (ankh ? kAnkhAppear : kFireballAppear)) {
      ps.projectilePhase = "move";
      ps.projectilePhaseTimer = 0;
    }
    return;
  }
  if (ps.projectilePhase == "hit") {
    if (ps.projectilePhaseTimer >= (ankh ? kAnkhLinger : kFireballLinger)) finishRecord(e);
    return;
  }
  ps.projectileLifetime += r;
  const Vec2 from = at(e);
  Vec2 to{e.x + ps.projectileVelocityX * dt, e.y + ps.projectileVelocityY * dt};
  const Vec2 spawn{ps.projectileSpawnX, ps.projectileSpawnY};
  bool spent = false;
  // The last step is shortened to end at the maximum range. With 280 allowed, 275 flown and a step
  // of 10 straight ahead, only half the step is made. The hit test below still runs for that final
  // piece.
  if (gap(to, spawn) >= ps.projectileMaxRange) {
    const double d = std::max(1e-9, gap(from, to));
    const double left = std::max(0.0, ps.projectileMaxRange - gap(from, spawn));
    to = {from.x + (to.x - from.x) * std::min(1.0, left / d), from.y + (to.y - from.y) * std::min(1.0, left / d)};
    spent = true;
  }
  std::optional<Vec2> wall;
  // Walls stop a fireball but not an ankh. Cutting the path at the wall before the hit test keeps
  // a fireball from striking anything further along its path.
  if (!ankh) wall = host.wallImpact(from, to, kFireballWallMargin);
  const Vec2 end = wall ? *wall : to;
  const double radius = ankh ? kAnkhHitRadius : kFireballHitRadius;
  // A fireball tests the whole path of this step, so it cannot jump over the parrot in a long
  // frame. An ankh is tested only at its end point.
  const bool hits = ankh ? gap(end, parrotAt(*parrot)) <= radius : segmentDistance(parrot->x, parrot->y, from, end) <= radius;
  e.x = end.x;
  e.y = end.y;
  // The hit comes before the wall, so a fireball that reaches the parrot and a wall in one step
  // still deals its damage.
  if (hits && !ps.projectileHitApplied) {
    ps.projectileHitApplied = true;
    blow(e, host, 1, 0.2, ankh ? 0.95 : 0.9);
    ps.projectilePhase = "hit";
    ps.projectilePhaseTimer = 0;
    if (!ankh) {
      e.x = parrot->x;
      e.y = parrot->y;
    }
    return;
  }
  if (wall) {
    ps.projectilePhase = "hit";
    ps.projectilePhaseTimer = 0;
    return;
  }
  if (spent || ps.projectileLifetime >= (ankh ? kAnkhLifetime : kFireballLifetime)) finishRecord(e);
}

void stepMinion(DungeonEnemy& m, BossPatternHost& host, double dt, double r) {
  using namespace boss_tuning;
  RunParrot* parrot = host.livingParrot();
  if (!parrot) {
    finishRecord(m);
    return;
  }
  m.speed = std::min(kMiniFlyTopSpeed, m.speed + kMiniFlyAcceleration * r);
  const Vec2 p = parrotAt(*parrot);
  const double d = gap(at(m), p);
  const double stepLength = m.speed * dt;
  // A step long enough to reach the parrot counts as a landing, so the fly cannot overshoot and
  // circle. It strikes once and ends there.
  if (d <= kMiniFlyLanding || d <= stepLength) {
    m.x = p.x;
    m.y = p.y;
    if (!m.pattern.miniFlyHitApplied) {
      m.pattern.miniFlyHitApplied = true;
      blow(m, host, 1, 0.2, 0.95);
    }
    finishRecord(m);
    return;
  }
  m.x += (p.x - m.x) / d * stepLength;
  m.y += (p.y - m.y) / d * stepLength;
  face(m, p);
  m.state = EnemyState::Move;
}

}  // namespace boss_patterns_impl

bool stepMiniFlyRecord(DungeonEnemy& e, BossPatternHost& host, double dt, double r) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  // The kind string decides between the two, so a spawner must set projectileKind for a projectile
  // and leave it empty for a minion.
  if (!e.pattern.projectileKind.empty()) {
    stepProjectile(e, host, dt, r);
  } else {
    stepMinion(e, host, dt, r);
  }
  return true;
}

// Turns from human through transforming to monster. An empty form or a finished monster answers
// false.
bool stepDoppelganger(DungeonEnemy& e, BossPatternHost& host, double r) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  if (e.doppelgangerForm == "monster" || e.doppelgangerForm.empty()) return false;
  BossPatternState& ps = e.pattern;
  if (e.doppelgangerForm == "human") {
    e.state = EnemyState::Idle;
    RunParrot* parrot = host.livingParrot();
    const bool near = parrot && gap(at(e), parrotAt(*parrot)) <= kDoppelgangerWakeRadius;
    // Damage wakes it as well as a near parrot, so it can be roused from outside the wake radius.
    if (!near && !(e.health < e.maxHealth)) return true;
    e.doppelgangerForm = "transforming";
    ps.transformElapsed = 0;
    e.animFrame = 0;
    e.animTimer = 0;
  }
  // Reached in the same step that wakes it, so that step's time already counts towards the
  // transformation.
  e.state = EnemyState::Transform;
  ps.transformElapsed += r;
  // Capped at the last frame, since the elapsed time can run past the end.
  e.animFrame = std::min(kDoppelgangerFrames - 1, static_cast<int>(ps.transformElapsed / kDoppelgangerFrameSeconds));
  if (ps.transformElapsed >= kDoppelgangerFrames * kDoppelgangerFrameSeconds) {
    e.doppelgangerForm = "monster";
    e.name = host.enemyDisplayName(enemyNameKey("doppelganger", false), e.isShiny);
    e.state = EnemyState::Idle;
    e.animFrame = 0;
    e.attackCooldown = 0.35;
  }
  return true;
}

}  // namespace qwib

namespace qwib {

namespace boss_patterns_impl {

constexpr double kFishfolkFrameSeconds = 0.1;
constexpr int kPugilistChargeFrames = 8, kPugilistReleaseFrames = 8, kPugilistReleaseHitFrame = 5;
constexpr double kPugilistReleaseDamage = 1.85, kPugilistReleaseCooldown = 2.15;
constexpr int kPugilistBlowsBeforeCharge = 3;
constexpr int kElementalSpecialFrames = 8;
constexpr double kElementalOrbitSpeed = 4.8, kElementalSpecialHit = 0.7, kElementalSpecialCooldown = 2.4;
constexpr double kElementalSpecialEvery = 6;

// Frames of `frameSeconds` advanced by r; answers the frames crossed this step (first, last].
std::pair<int, int> advanceFrames(DungeonEnemy& e, double r, double frameSeconds) {
  using namespace boss_tuning;
  const int before = e.animFrame;
  e.animTimer += r;
  // The time left over stays in animTimer, so the pace does not depend on the step length.
  // frameSeconds must be above zero or the loop would not end.
  while (e.animTimer >= frameSeconds) {
    e.animTimer -= frameSeconds;
    ++e.animFrame;
  }
  return {before, e.animFrame};
}

// The start frame is left out and the end frame included. A step from frame 3 to 6 crosses 4, 5
// and 6, and the next step does not report 6 again.
bool crossed(std::pair<int, int> span, int frame) { return span.first < frame && frame <= span.second; }

double meleeReach(const DungeonEnemy& e) { return getEnemyRetaliationTriggerRange(e) + (e.isBoss ? 10 : 4); }

bool parrotInReach(const DungeonEnemy& e, const RunParrot* parrot) {
  using namespace boss_tuning;
  return parrot && gap(getEnemyCombatAnchor(e), parrotAt(*parrot)) <= meleeReach(e);
}

void endCombo(DungeonEnemy& e, double cooldown) {
  using namespace boss_tuning;
  e.pattern.fishfolkAttackMode = {};
  e.state = EnemyState::Idle;
  e.animFrame = 0;
  e.animTimer = 0;
  e.attackDamageApplied = false;
  e.attackCooldown = cooldown;
}

}  // namespace boss_patterns_impl

bool stepFishfolkPugilist(DungeonEnemy& e, BossPatternHost& host, double dt, double r,
                          const std::function<void()>& melee) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  BossPatternState& ps = e.pattern;
  RunParrot* parrot = host.livingParrot();
  // The charged punch runs 8 charge frames and then 8 release frames of 0.1 s each, without
  // calling melee. Its single blow falls when the release reaches frame 5, if the parrot is in
  // reach then.
  if (ps.fishfolkAttackMode == "charge" || ps.fishfolkAttackMode == "release") {
    e.state = EnemyState::Attack;
    const auto span = advanceFrames(e, r, kFishfolkFrameSeconds);
    if (ps.fishfolkAttackMode == "charge") {
      if (e.animFrame >= kPugilistChargeFrames) {
        ps.fishfolkAttackMode = "release";
        e.animFrame = 0;
      }
      return true;
    }
    if (crossed(span, kPugilistReleaseHitFrame) && !e.attackDamageApplied) {
      e.attackDamageApplied = true;
      if (parrotInReach(e, parrot)) blow(e, host, kPugilistReleaseDamage, 0.25, 1);
    }
    if (e.animFrame >= kPugilistReleaseFrames) {
      ps.pugilistLandedBlows = 0;
      endCombo(e, kPugilistReleaseCooldown);
    }
    return true;
  }
  const bool was = attacking(e);
  const bool landedBefore = e.attackDamageApplied;
  melee();
  // Counts the moment melee sets the damage flag during an attack that was already running, which
  // is once per attack.
  if (was && !landedBefore && e.attackDamageApplied) ++ps.pugilistLandedBlows;
  if (!was && attacking(e)) {
    // After three counted blows, the next attack that melee starts is turned into a charge. The
    // damage flag is cleared because the release uses it to strike only once. Other attacks
    // alternate between left and right.
    if (ps.pugilistLandedBlows >= kPugilistBlowsBeforeCharge) {
      ps.fishfolkAttackMode = "charge";
      e.animFrame = 0;
      e.animTimer = 0;
      e.attackDamageApplied = false;
    } else {
      ps.fishfolkAttackMode = ps.pugilistNextLeft ? "left" : "right";
      ps.pugilistNextLeft = !ps.pugilistNextLeft;
    }
  } else if (was && !attacking(e)) {
    ps.fishfolkAttackMode = {};
  }
  (void)dt;
  return true;
}

bool stepElemental(DungeonEnemy& e, BossPatternHost& host, double dt, double r, const std::function<void()>& melee) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  BossPatternState& ps = e.pattern;
  RunParrot* parrot = host.livingParrot();
  // The cooldown stands still during the special, which sets it anew when it ends.
  if (ps.fishfolkAttackMode != "special") ps.elementalSpecialCooldown = std::max(0.0, ps.elementalSpecialCooldown - r);
  if (ps.fishfolkAttackMode == "special") {
    e.state = EnemyState::Attack;
    if (parrot) {
      // The target point circles the parrot at 4.8 radians a second, at the trigger range less 6
      // px but at least 18, so a range of 40 gives 34.
      ps.elementalOrbitAngle += kElementalOrbitSpeed * r;
      const double radius = std::max(18.0, getEnemyRetaliationTriggerRange(e) - 6);
      const Vec2 orbit{parrot->x + std::cos(ps.elementalOrbitAngle) * radius,
                       parrot->y + std::sin(ps.elementalOrbitAngle) * radius};
      host.moveToward(e, orbit, 0, 2.2 * e.speed, dt);
    }
    const auto span = advanceFrames(e, r, kFishfolkFrameSeconds);
    // Up to three blows of 0.7 times the attack, each needing the parrot in reach at its own
    // frame. One missed blow does not cancel the others.
    for (const int frame : {2, 4, 6}) {
      if (crossed(span, frame) && parrotInReach(e, parrot)) blow(e, host, kElementalSpecialHit, 0.25, 1);
    }
    if (e.animFrame >= kElementalSpecialFrames) {
      ps.elementalSpecialCooldown = kElementalSpecialEvery;
      endCombo(e, kElementalSpecialCooldown);
    }
    return true;
  }
  const bool was = attacking(e);
  melee();
  // The special replaces an ordinary attack at the moment melee starts one, so it also depends on
  // whatever melee requires for that.
  if (!was && attacking(e) && ps.elementalSpecialCooldown <= 0) {
    ps.fishfolkAttackMode = "special";
    // The orbit starts at the angle where the elemental already stands, so it does not first cut
    // across the parrot.
    ps.elementalOrbitAngle = parrot ? std::atan2(e.y - parrot->y, e.x - parrot->x) : 0;
    e.animFrame = 0;
    e.animTimer = 0;
    e.attackDamageApplied = true;  // the special's hits are its own
  }
  return true;
}

// Like the archivist's choice, this is drawn once at the start of an attack with even odds and
// kept until the next one begins.
void pickBlackPuddingBlow(DungeonEnemy& e, bool wasAttacking, Random& random) {
  using namespace boss_tuning;
  using namespace boss_patterns_impl;
  if (wasAttacking || !attacking(e)) return;
  e.pattern.blackPuddingAttackMode = random.next() < 0.5 ? "attack" : "attack2";
}

}  // namespace qwib
