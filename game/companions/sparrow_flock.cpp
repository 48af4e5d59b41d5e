/*
 * Advances the sparrow flock by one update and serves the feed, drain, automation and action
 * controls. The saved sparrow is a single record shared by the whole flock, while the birds in
 * active_ exist only here and carry just position, target and animation. SparrowRecords is a
 * bundle of references, so a local copy writes straight into the saved state and sees changes made
 * by the helpers. updateSparrow feeds or drains first, then levels up, records milestones, runs
 * automation and finally moves the birds. Kernels they eat leave through host_.collectKernel, and
 * gainKernelXp adds XP that waits for the next update's level-up.
 */
#include "game/companions/sparrow_flock.h"

#include <algorithm>
#include <cmath>

#include "game/economy/popcorn/popcorn_system.h"

namespace qwib {
namespace {

constexpr double kSparrowTau = 6.283185307179586;

bool holdsId(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

bool SparrowFlock::isUnlocked() { return host_.records().bird.unlocked || host_.evolutionCount() >= 1; }

// Worked out anew from the stored ids on each call, so a milestone recorded in updateSparrow
// already counts for the runAutomation that follows. With no list stored, the factors stay 1 and
// both automations stay locked.
SparrowMilestoneEffects SparrowFlock::effects() {
  const SparrowRecords r = host_.records();
  return sparrowMilestoneEffects(r.bird.milestonesReached.value_or(std::vector<std::string>{}));
}

double SparrowFlock::speed() { return sparrowSpeed(host_.records().bird.level, host_.nodes().hiveMind); }

double SparrowFlock::xpPerSeed() {
  const SparrowRecords r = host_.records();
  return sparrowSeedXp(host_.nodes(), r.reqwibs, effects().seedXp, host_.flockMemory());
}

double SparrowFlock::seedFeedRate() {
  const SparrowRecords r = host_.records();
  return sparrowSeedFeedRate(host_.seedIncomePerSecond(), r.bird.level, xpPerSeed(), r.feedRatePercent);
}

double SparrowFlock::drainMultiplier() {
  return sparrowDrainMultiplier(host_.evolutionCount(), host_.records().resonance.value_or(0));
}

// feederSpent_ holds the outcome of the last feeding step: "waiting" means the feeder is on but
// that step bought nothing, for example because there were no seeds.
std::string SparrowFlock::feederState() {
  if (!host_.records().feeding) return "idle";
  return feederSpent_ ? "active" : "waiting";
}

// Adds XP only; the level stays as it is until updateSparrow calls applySparrowLevelUps. The seed
// XP milestones are not part of this factor.
void SparrowFlock::gainKernelXp(std::string_view kind) {
  SparrowRecords r = host_.records();
  const double gain = sparrowKernelXp(kind, sparrowXpFactor(host_.nodes(), r.reqwibs, host_.flockMemory()));
  r.bird.xp += gain;
  if (host_.reportGain) host_.reportGain("sparrowXP", gain);
}

// The two actions cannot both be possible: a Reqwib needs a count of at least kSparrowMaxFlock and
// a mitosis a count below it.
SparrowFlock::Action SparrowFlock::nextAction() {
  SparrowRecords r = host_.records();
  if (!host_.nodes().mitosis) return Action::None;
  const double need = effects().mitosisNeed;
  if (canSparrowReqwib(r, need, host_.nestAllowed())) return Action::Reqwib;
  if (canSparrowMitosis(r, need)) return Action::Mitosis;
  return Action::None;
}

// The try functions test the conditions again and report whether they changed the records, so a
// save is requested only after a real change.
SparrowFlock::Action SparrowFlock::performAction() {
  SparrowRecords r = host_.records();
  const Action action = nextAction();
  const double need = effects().mitosisNeed;
  const bool done = action == Action::Reqwib    ? trySparrowReqwib(r, need, host_.nestAllowed())
                    : action == Action::Mitosis ? trySparrowMitosis(r, need)
                                                : false;
  if (!done) return Action::None;
  host_.requestSave();
  return action;
}

bool SparrowFlock::toggleFeeding() {
  SparrowRecords r = host_.records();
  // Switching off comes before the node check, so a running feeder can be stopped whether or not
  // the node is owned.
  if (r.feeding) {
    stopSeedFeeding();
    return true;
  }
  if (!host_.nodes().seedFeeder) return false;
  r.feeding = true;
  // Feeding and draining exclude each other. With the drain left on, runFeeding would switch the
  // feeder off again in the next update.
  r.draining = false;
  host_.requestSave();
  return true;
}

void SparrowFlock::stopSeedFeeding() {
  SparrowRecords r = host_.records();
  r.feeding = false;
  feederSpent_ = false;
  host_.requestSave();
}

// Sets the wish only; runDrain checks the evolution count and the node on each update. An unset
// flag counts as off, so the first toggle turns it on.
void SparrowFlock::toggleDraining() {
  SparrowRecords r = host_.records();
  r.draining = !r.draining.value_or(false);
  if (*r.draining) {
    r.feeding = false;
    feederSpent_ = false;
  }
  host_.requestSave();
}

bool SparrowFlock::setFeedRatePercent(double percent) {
  // The finite test also turns away NaN, which would pass both range comparisons. Flooring after
  // the check cannot go below 1: 37.9 becomes 37, and 0.9 is refused.
  if (!std::isfinite(percent) || percent < 1 || percent > 100) return false;
  host_.records().feedRatePercent = std::floor(percent);
  host_.requestSave();
  return true;
}

bool SparrowFlock::setAutoMitosis(bool on) {
  if (on && !effects().autoMitosis) return false;
  host_.records().autoMitosis = on;
  host_.requestSave();
  return true;
}

bool SparrowFlock::setAutoReqwib(bool on) {
  SparrowRecords r = host_.records();
  // Refused once the respawn factor is maxed, since runAutomation would clear the flag again.
  // Switching off is accepted in either case.
  if (on && (!effects().autoReqwib || sparrowRespawnMaxed(r.reqwibs))) return false;
  r.autoReqwib = on;
  host_.requestSave();
  return true;
}

// Buys XP with seeds for one update. XP is added without levelling, which updateSparrow does right
// after the drain.
void SparrowFlock::runFeeding(SparrowRecords& r, const SparrowNodes& nodes, double dt) {
  if (!r.feeding) return;
  if (!nodes.seedFeeder || r.draining.value_or(false)) {
    r.feeding = false;
    feederSpent_ = false;
    return;
  }
  const double perSeed = xpPerSeed();
  const double cost = sparrowSeedCostFactor(nodes);
  const SparrowFeed fed = sparrowFeedStep(seedFeedRate(), dt, host_.seeds(), cost, r.bird.level, perSeed);
  // Set before the early return, so feederState changes to "waiting" as soon as a step buys
  // nothing.
  feederSpent_ = fed.seedsSpent > 0;
  if (!feederSpent_) return;
  host_.spendSeeds(fed.seedsSpent);
  r.bird.xp += fed.xpGained;
  if (host_.reportGain) host_.reportGain("sparrowXP", fed.xpGained);
}

void SparrowFlock::runDrain(SparrowRecords& r, const SparrowNodes& nodes, double dt) {
  if (host_.evolutionCount() < 2 || !nodes.drainPower || !r.draining.value_or(false)) return;
  // drainSparrow answers the value taken from the sparrow, and the milestone factor then raises
  // what is credited: 100 drained at 1.25 adds 125 to both resonance and totalDrained.
  const double drained = drainSparrow(r.bird, dt) * effects().drainedXp;
  if (drained > 0) {
    r.resonance = r.resonance.value_or(0) + drained;
    r.totalDrained += drained;
  }
  drainRefreshTimer_ += dt;
  // Limits window refreshes to one per half second of draining, as the numbers change on every
  // update.
  if (drainRefreshTimer_ >= 0.5) {
    drainRefreshTimer_ = 0;
    if (host_.refreshWindow) host_.refreshWindow();
  }
}

void SparrowFlock::runAutomation(SparrowRecords& r, const SparrowNodes& nodes) {
  if (!nodes.mitosis) return;
  // Reqwibs that reach the respawn maximum, by hand or by automation, end the automatic ones here;
  // setAutoReqwib then refuses to turn them back on.
  if (sparrowRespawnMaxed(r.reqwibs)) r.autoReqwib = false;
  const SparrowMilestoneEffects e = effects();
  bool done = false;
  if (r.autoReqwib.value_or(false) && e.autoReqwib) done = trySparrowReqwib(r, e.mitosisNeed, host_.nestAllowed());
  // At most one action per update. After a Reqwib the count is 1 and the XP is gone, so the
  // mitosis is not tried.
  if (!done && r.autoMitosis.value_or(false) && e.autoMitosis) done = trySparrowMitosis(r, e.mitosisNeed);
  if (!done) return;
  host_.requestSave();
  if (host_.refreshWindow) host_.refreshWindow();
}

void SparrowFlock::updateSparrow(double dt) {
  // Written as a negated comparison so that a NaN dt is rejected along with zero and negative
  // ones.
  if (!(dt > 0) || !isUnlocked()) return;
  SparrowRecords r = host_.records();
  const SparrowNodes nodes = host_.nodes();
  // Away from the meadow the anchor keeps the player's last place there, and idle birds go on
  // wandering around it.
  if (host_.onMeadow()) {
    anchorX_ = host_.playerX();
    anchorY_ = host_.playerY();
  }
  runFeeding(r, nodes, dt);
  runDrain(r, nodes, dt);
  // Must follow feeding and draining, so this update's XP is turned into levels before the
  // milestones read the best level.
  if (applySparrowLevelUps(r.bird) > 0) {
    host_.requestSave();
    if (host_.refreshWindow) host_.refreshWindow();
  }
  if (host_.evolutionCount() >= 2) {
    const std::vector<std::string> stored = r.bird.milestonesReached.value_or(std::vector<std::string>{});
    // The best level counts, not just the current one, because a mitosis sets the level back to 0.
    std::vector<std::string> reached = sparrowMilestonesReached(
        stored, host_.evolutionCount(), r.reqwibs, r.count, std::max(r.bird.level, r.bird.maxLevelReached.value_or(1)));
    if (reached != stored) {
      r.bird.milestonesReached = std::move(reached);
      host_.requestSave();
    }
  }
  runAutomation(r, nodes);
  // Comes after the automation, which may just have doubled the count or set it back to 1.
  sizeFlock(r.count);
  moveFlock(dt, sparrowSpeed(r.bird.level, nodes.hiveMind));
}

// Matches the birds to the saved count, held between 1 and 16. Surplus birds go from the end, and
// their reservations go with them because moveFlock rebuilds that list each step. New birds line
// up left of the anchor: the second starts at anchorX_ - 50, the third at anchorX_ - 70.
void SparrowFlock::sizeFlock(double count) {
  const size_t want = static_cast<size_t>(std::clamp(count, 1.0, kSparrowMaxFlock));
  if (active_.size() > want) active_.resize(want);
  while (active_.size() < want) {
    ActiveSparrow bird;
    bird.x = anchorX_ - 30 - 20 * static_cast<double>(active_.size());
    bird.y = anchorY_ - 60;
    bird.idleTargetX = bird.x;
    bird.idleTargetY = bird.y;
    active_.push_back(bird);
  }
}

// Moves in fixed steps of kStep, so flight does not depend on the frame rate. A dt of 0.05 gives 3
// steps and carries 0.002 over to the next call.
void SparrowFlock::moveFlock(double dt, double speed) {
  carry_ += dt;
  int steps = static_cast<int>(std::floor(carry_ / kStep));
  carry_ -= steps * kStep;
  // The carry was already reduced by the full number of steps, so time beyond 250 steps (4
  // seconds) is dropped rather than caught up later.
  steps = std::min(steps, kMaxStepsPerCall);
  for (int i = 0; i < steps; ++i) {
    // Reserved: the player's target and the targets the birds hold (a vanished one is dropped).
    std::vector<int> reserved;
    if (host_.playerTarget)
      if (std::optional<int> target = host_.playerTarget()) reserved.push_back(*target);
    for (ActiveSparrow& bird : active_) {
      if (!bird.targetId || *bird.targetId < 0) continue;
      if (host_.findKernel(*bird.targetId)) {
        reserved.push_back(*bird.targetId);
      } else {
        bird.targetId.reset();
        if (bird.state == ActiveSparrow::State::Peck) bird.state = ActiveSparrow::State::Idle;
      }
    }
    // The other birds and the player together hold at most as many kernels as there are birds, so
    // one kernel more than that leaves a free one to find.
    const bool more = host_.meadowKernels().size() > active_.size();
    for (ActiveSparrow& bird : active_) stepBird(bird, speed, reserved, more);
  }
}

std::optional<int> SparrowFlock::nearestFreeKernel(const ActiveSparrow& bird, const std::vector<int>& reserved) {
  std::optional<int> best;
  double bestDistance = INFINITY;
  for (const Popcorn& kernel : host_.meadowKernels()) {
    // Squared distances order the kernels just as real ones do, without a root for each. On a tie
    // the earlier kernel stays.
    const double d = (kernel.x - bird.x) * (kernel.x - bird.x) + (kernel.y - bird.y) * (kernel.y - bird.y);
    // The reservation is looked up only for a kernel that would win: a full meadow holds hundreds.
    if (d < bestDistance && !holdsId(reserved, kernel.id)) {
      bestDistance = d;
      best = kernel.id;
    }
  }
  return best;
}

void SparrowFlock::chooseIdleSpot(ActiveSparrow& bird) {
  const double angle = host_.random() * kSparrowTau;
  const double distance = 100 + host_.random() * 150;
  bird.idleTargetX = anchorX_ + std::cos(angle) * distance;
  bird.idleTargetY = anchorY_ + std::sin(angle) * distance;
  bird.idleTimer = 1 + host_.random() * 2;
}

void SparrowFlock::stepBird(ActiveSparrow& bird, double speed, std::vector<int>& reserved, bool more) {
  const double step = speed * kStep;
  // A bird that found nothing keeps -1 and does not scan the meadow again until kernels outnumber
  // birds.
  if (bird.targetId && *bird.targetId < 0 && more) bird.targetId.reset();
  if (!bird.targetId) {
    bird.targetId = nearestFreeKernel(bird, reserved).value_or(-1);
    // Reserved at once, so birds stepped later in this same pass choose another kernel.
    if (*bird.targetId >= 0) reserved.push_back(*bird.targetId);
  }
  bool flying = false;
  if (*bird.targetId >= 0) {
    const Popcorn* kernel = host_.findKernel(*bird.targetId);
    if (!kernel) {
      bird.targetId.reset();
      return;
    }
    const double dx = kernel->x - bird.x, dy = kernel->y - bird.y;
    const double distance = std::hypot(dx, dy);
    if (std::fabs(dx) > 0.5) bird.facingRight = dx > 0;
    // The reach grows with speed, so a fast bird does not have to hit a small circle: 5 px at 150
    // px/s (a 2.4 px step), about 16 px at 2048 px/s (a 32.8 px step).
    if (distance > std::max(5.0, std::min(0.5 * step, 50.0))) {
      flying = true;
      bird.state = ActiveSparrow::State::Fly;
      if (step >= distance) {
        // Lands on it and pecks it at once.
        bird.x = kernel->x;
        bird.y = kernel->y;
        bird.state = ActiveSparrow::State::Peck;
        // The id is copied out because the reset clears it, and `kernel` is not read after the
        // collect call, which may change the list it points into.
        const int id = *bird.targetId;
        bird.targetId.reset();
        host_.collectKernel(id);
      } else {
        bird.x += dx / distance * step;
        bird.y += dy / distance * step;
      }
    } else {
      if (bird.state != ActiveSparrow::State::Peck) {
        bird.state = ActiveSparrow::State::Peck;
        bird.timer = 0;
      }
      bird.timer += kStep;
      // Pecking time shrinks as speed grows: 0.2 s up to 200 px/s, which takes 13 steps, and 0.1 s
      // at 400 px/s, which takes 7.
      if (bird.timer >= std::max(0.01, 200 / std::max(speed, 200.0) * 0.2)) {
        const int id = *bird.targetId;
        bird.targetId.reset();
        bird.timer = 0;
        host_.collectKernel(id);
      }
    }
  } else {
    // Nothing to eat: wander about the anchor.
    bird.idleTimer -= kStep;
    if (bird.idleTimer <= 0) chooseIdleSpot(bird);
    const double dx = bird.idleTargetX - bird.x, dy = bird.idleTargetY - bird.y;
    const double distance = std::hypot(dx, dy);
    if (distance > std::max(5.0, 0.5 * step)) {
      flying = true;
      bird.state = ActiveSparrow::State::Fly;
      // Capped at the distance left, so the bird stops on its spot instead of overshooting it.
      const double move = std::min(step, distance);
      bird.x += dx / distance * move;
      bird.y += dy / distance * move;
      if (std::fabs(dx) > 0.5) bird.facingRight = dx > 0;
    } else if (bird.state == ActiveSparrow::State::Peck) {
      bird.timer += kStep;
      if (bird.timer >= 0.36) bird.state = ActiveSparrow::State::Idle;
    } else {
      bird.state = ActiveSparrow::State::Idle;
      // Rolled on every resting step, so a bird at rest starts an idle peck after 50 steps on
      // average, about 0.8 s. It eats nothing; the state ends after 0.36 s.
      if (host_.random() < 0.02) {
        bird.state = ActiveSparrow::State::Peck;
        bird.timer = 0;
      }
    }
  }
  const double goal = flying ? 20 : 0;
  // Closes 8 % of the gap per step, which eases take-off and landing: from 0 the height goes to
  // 1.6, then 3.07, towards 20.
  bird.flyHeight += (goal - bird.flyHeight) * std::min(1.0, 5 * kStep);
}

}  // namespace qwib
