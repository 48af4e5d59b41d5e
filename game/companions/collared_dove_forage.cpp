// Dave's family on the desert meadow: patch choice, flight, foraging in bursts,
// and the family doves picking single kernels around him.
#include <algorithm>
#include <cmath>

#include "game/base/random.h"
#include "game/base/stable_order.h"
#include "game/companions/collared_dove.h"
#include "game/companions/collared_dove_state.h"

namespace qwib {

namespace {

// Resting places beside Dave, indexed by a family dove's position in soons. familySize never
// returns more than 3, so three rows are enough; a larger family needs more rows here first.
constexpr double kFamilyOffsets[][2] = {{-26, -6}, {26, -6}, {-57.2, 0}};

double goldenValue(const Popcorn& k) { return k.type == "golden" ? (k.isCaramelizedGolden ? 2 : 1) : 0; }

// Left squared so that callers can compare with a squared reach, such as 4 * 4, and skip the root.
double distanceSq(double ax, double ay, double bx, double by) {
  const double dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

// Closes a share of the gap that grows with dt. The cap at 1 stops a long step from overshooting:
// at rate 10, a dt of 0.1 or more lands exactly on the goal, while 0.016 covers 16% of the gap.
double easeToward(double value, double goal, double rate, double dt) {
  return value + (goal - value) * std::min(1.0, rate * dt);
}

// Moves (x, y) toward the goal by at most `step`; true when it arrives.
bool moveToward(double& x, double& y, double gx, double gy, double step) {
  const double d = std::sqrt(distanceSq(x, y, gx, gy));
  // Snapping to the goal within one step avoids overshooting, and returning here keeps a zero
  // distance out of the division below.
  if (d <= step || d <= 0) {
    x = gx;
    y = gy;
    return true;
  }
  x += (gx - x) / d * step;
  y += (gy - y) / d * step;
  return false;
}

}  // namespace

double CollaredDove::patchRadius() const { return isDaveMilestoneUnlocked("fieldSense") ? 124.2 : 92; }

// Worked out once per update and passed down, so Dave and his family move by the same numbers for
// the whole step.
CollaredDove::Speeds CollaredDove::speeds() const {
  Speeds s{};
  s.travel = getDaveSpeedMultiplier();
  s.sweepVelocity = getDaveSweepVelocityMultiplier();
  const double quick = isDaveMilestoneUnlocked("quickFeet") ? 1.18 : 1;
  s.fly = 255 * s.travel * quick;
  s.walk = 92 * s.travel * quick;
  // With both multipliers at 1 and no quickFeet this is 0.92 * 92 = 84.64; the floor of 76 matters
  // when the product falls below it.
  s.forageWalk = std::max(76.0, 0.92 * s.walk * s.sweepVelocity);
  s.pickDelay = getDaveForagePickDelay();
  return s;
}

// The grid stores list indices, so it is valid only for the list it was built from. Another list,
// another size or a dirty flag forces a rebuild before a query can return wrong indices.
const std::vector<Popcorn>& CollaredDove::kernels() {
  const std::vector<Popcorn>& list = host_.desertKernels();
  if (gridDirty_ || gridOf_ != &list || gridSize_ != list.size()) {
    grid_.build(list);
    gridOf_ = &list;
    gridSize_ = list.size();
    gridDirty_ = false;
  }
  return list;
}

// A kernel is off limits while its pickup delay runs or while another dove holds it in reserved_,
// which is emptied at the start of each update.
bool CollaredDove::usable(const Popcorn& k) const {
  return k.pickupDelay <= 0 && std::find(reserved_.begin(), reserved_.end(), k.id) == reserved_.end();
}

// Doves keep ids between steps because eating reorders the list. The pointer returned is good only
// until the next kernel is eaten. Reservations are ignored here, so a dove still finds the target
// it reserved itself.
const Popcorn* CollaredDove::findKernel(std::optional<int> id) {
  if (!id) return nullptr;
  for (const Popcorn& k : kernels())
    if (k.id == *id) return &k;
  return nullptr;
}

// Scores usable kernels as patch centres by the worth of what lies within patchRadius, less the
// cost of the flight. At 0.025 per pixel, 40 pixels cancel one plain neighbour; with sharpEyes it
// takes about 67 (1.2 / 0.018). Returns null when nothing is usable.
const Popcorn* CollaredDove::choosePatch(double fromX, double fromY) {
  const std::vector<Popcorn>& list = kernels();
  const bool sharp = isDaveMilestoneUnlocked("sharpEyes");
  const double distanceCost = sharp ? 0.018 : 0.025;
  const double weight = sharp ? 1.2 : 1;
  const double radius = patchRadius();
  // Every kernel scores its neighbours: their worth is worked out once, not once per neighbour
  // (a full desert holds hundreds of kernels, each with dozens in reach). Sums of whole units,
  // so the order of the visit does not change them.
  patchUnits_.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const double gv = goldenValue(list[i]);
    // A plain kernel is worth 1, a golden one 10 * 5 = 50 and a caramelized golden one 100. The -1
    // marks kernels that neither add worth nor serve as a centre.
    patchUnits_[i] = !usable(list[i]) ? -1 : gv > 0 ? 10 * kGoldenPriority * gv : 1;
  }
  const Popcorn* best = nullptr;
  double bestScore = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (patchUnits_[i] < 0) continue;
    const Popcorn& k = list[i];
    double units = 0;
    grid_.forEachWithin(k.x, k.y, radius, [&](size_t j) {
      if (patchUnits_[j] > 0) units += patchUnits_[j];
    });
    // The kernel itself counts as a neighbour (within reach of itself) and once more on its own.
    const double gv = goldenValue(k);
    // Without sharpEyes, a lone plain kernel scores 1.3 + 1 = 2.3 and a lone golden one 100 + 50 =
    // 150, so it takes a very dense plain patch to outbid gold.
    double score = weight * (gv > 0 ? 20 * kGoldenPriority * gv : 1.3) + weight * units;
    score -= std::sqrt(distanceSq(fromX, fromY, k.x, k.y)) * distanceCost;
    if (!best || score > bestScore) {
      best = &k;
      bestScore = score;
    }
  }
  return best;
}

// Searches around the patch point but ranks by distance from the dove, so it works outward from
// where it stands without leaving the patch.
const Popcorn* CollaredDove::choosePatchKernel(double patchX, double patchY, double fromX, double fromY,
                                               double reach) {
  const std::vector<Popcorn>& list = kernels();
  grid_.query(patchX, patchY, reach, scratch2_);
  const Popcorn* best = nullptr;
  double bestScore = 0;
  for (size_t i : scratch2_) {
    const Popcorn& k = list[i];
    if (!usable(k)) continue;
    // One golden unit is worth 500000, the square of about 707 pixels, so gold wins over a plain
    // kernel unless it is farther by more than that in squared distance.
    const double score = 100000 * kGoldenPriority * goldenValue(k) - distanceSq(fromX, fromY, k.x, k.y);
    if (!best || score > bestScore) {
      best = &k;
      bestScore = score;
    }
  }
  return best;
}

// Returns ids rather than pointers, because the caller eats them one by one and the list shifts
// each time. The central kernel goes in without the usable test, as updateFamily may already have
// reserved it as Dave's target.
std::vector<int> CollaredDove::burstAround(const Popcorn& kernel) {
  const std::vector<Popcorn>& list = kernels();
  std::vector<int> burst{kernel.id};
  // The central kernel takes one of the picks: a pick count of 3 leaves two extras, golden ones
  // first and then the nearest.
  const auto extra = static_cast<size_t>(getDaveBurstPickCount()) - 1;
  if (extra == 0) return burst;
  grid_.query(kernel.x, kernel.y, kBurstReach, scratch_);
  std::vector<const Popcorn*> near;
  for (size_t i : scratch_)
    if (list[i].id != kernel.id && usable(list[i])) near.push_back(&list[i]);
  stableSortBy(near, [&](const Popcorn* a, const Popcorn* b) {
    const double ga = goldenValue(*a), gb = goldenValue(*b);
    if (ga != gb) return ga > gb;
    return distanceSq(a->x, a->y, kernel.x, kernel.y) < distanceSq(b->x, b->y, kernel.x, kernel.y);
  });
  for (size_t i = 0; i < near.size() && i < extra; ++i) burst.push_back(near[i]->id);
  return burst;
}

// Removes one kernel and keeps the grid in step with the list. Position and last id are read
// before the host call, since the live list has changed by the time it returns.
void CollaredDove::eat(int id) {
  const std::vector<Popcorn>& list = host_.desertKernels();
  const size_t before = list.size();
  size_t at = before;
  for (size_t i = 0; i < before; ++i)
    if (list[i].id == id) {
      at = i;
      break;
    }
  const double x = at < before ? list[at].x : 0, y = at < before ? list[at].y : 0;
  const int lastId = before > 0 ? list.back().id : 0;
  if (!host_.eatKernel(id)) return;
  // The bucket moved its last kernel into the eaten one's place: the grid follows instead of
  // being built again, unless the list changed some other way.
  const bool swapped = at < before && list.size() + 1 == before && (at == list.size() || list[at].id == lastId);
  if (gridDirty_ || gridOf_ != &list || gridSize_ != before || !swapped) {
    gridDirty_ = true;
    return;
  }
  const Popcorn* moved = at < list.size() ? &list[at] : nullptr;
  grid_.removeSwapped(at, x, y, before - 1, moved ? moved->x : 0, moved ? moved->y : 0);
  gridSize_ = list.size();
}

// The higher milestone is tested first; the other way round, davesSons would hide the third dove.
int CollaredDove::familySize() const {
  if (isDaveMilestoneUnlocked("davesFamily")) return 3;
  if (isDaveMilestoneUnlocked("davesSons")) return 2;
  return 0;
}

// Fixes the patch centre on the chosen kernel; later targets change while patchX and patchY stay.
// When no kernel is usable it returns false and leaves the dove and the sweep count untouched.
// Pass resetPickups as false to carry the unfinished picks to the new patch.
bool CollaredDove::startPatch(ActiveDove& dove, bool resetPickups) {
  const Popcorn* patch = choosePatch(dove.x, dove.y);
  if (!patch) return false;
  dove.targetId = patch->id;
  dove.targetX = dove.patchX = patch->x;
  dove.targetY = dove.patchY = patch->y;
  dove.state = "fly";
  dove.isForageWalking = false;
  if (resetPickups) dove.foragePickupsRemaining = 0;
  CollaredDoveState& record = host_.dove();
  record.lifetimeSweeps += 1;
  host_.requestSave();
  return true;
}

void CollaredDove::updateCollaredDove(double dt) {
  if (!unlocked()) {
    active_.reset();
    return;
  }
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // The anchor follows the player only on the desert meadow. On other maps it keeps its last
  // place, at first the field's centre, so the family goes on working there.
  if (host_.currentMap() == kDesertMeadowMap) {
    anchorX_ = std::clamp(host_.playerX(), 48.0, kFieldWidth - 48);
    anchorY_ = std::clamp(host_.playerY(), 48.0, kFieldHeight - 48);
  }
  gridDirty_ = true;  // kernels spawned or were picked up since the last step
  if (!active_) {
    active_.emplace();
    active_->x = active_->idleTargetX = anchorX_;
    active_->y = active_->idleTargetY = anchorY_;
  }
  ActiveDove& dove = *active_;
  const Speeds s = speeds();
  reserved_.clear();
  updating_ = true;
  // The family goes first so that its targets are reserved before Dave picks his own.
  updateFamily(dove, s, dt);
  dove.animationTime += dt;
  if (dove.state == "fly") {
    updateFly(dove, s, dt);
  } else if (dove.state == "forage") {
    updateForage(dove, s, dt);
  } else {
    if (dove.state != "walk" && dove.state != "coo") dove.state = "idle";
    updateIdle(dove, s, dt);
  }
  updating_ = false;
  // dove refers into active_, so a pending rebuild waits until the step no longer uses it.
  if (rebuildAfterStep_) {
    rebuildAfterStep_ = false;
    active_.reset();
  }
}

// Work comes before rest: a usable kernel sends him off at once, even in the middle of a coo.
// Otherwise he strolls between points 42 to 118 pixels from the anchor, choosing a new one every
// 1.4 to 3 seconds.
void CollaredDove::updateIdle(ActiveDove& dove, const Speeds& s, double dt) {
  dove.flyHeight = easeToward(dove.flyHeight, 0, 10, dt);
  if (!kernels().empty() && !dove.targetId && startPatch(dove, true)) return;
  Random& random = host_.random();
  dove.idleTimer -= dt;
  if (dove.idleTimer <= 0) {
    const double angle = random.next() * 2 * M_PI;
    const double distance = 42 + random.next() * (118 - 42);
    dove.idleTargetX = std::clamp(anchorX_ + std::cos(angle) * distance, 0.0, kFieldWidth);
    dove.idleTargetY = std::clamp(anchorY_ + std::sin(angle) * distance, 0.0, kFieldHeight);
    dove.idleTimer = 1.4 + random.next() * 1.6;
  }
  if (dove.state == "coo") {
    dove.timer -= dt;
    if (dove.timer <= 0) dove.state = "idle";
    return;
  }
  if (distanceSq(dove.x, dove.y, dove.idleTargetX, dove.idleTargetY) > 10 * 10) {
    dove.state = "walk";
    dove.facingRight = dove.idleTargetX >= dove.x;
    moveToward(dove.x, dove.y, dove.idleTargetX, dove.idleTargetY, s.walk * dt);
    return;
  }
  if (dove.state == "walk") {
    // Rolled once on arrival, as the state then leaves "walk". With workRhythm he never starts a
    // coo.
    if (!isDaveMilestoneUnlocked("workRhythm") && random.next() < 0.12) {
      dove.state = "coo";
      dove.timer = 0.8;
    } else {
      dove.state = "idle";
    }
  }
}

void CollaredDove::updateFly(ActiveDove& dove, const Speeds& s, double dt) {
  dove.flyHeight = easeToward(dove.flyHeight, 20, 8, dt);
  const Popcorn* target = findKernel(dove.targetId);
  // The target was eaten during the flight. He turns to another patch from where he is and keeps
  // his remaining picks.
  if (!target) {
    dove.targetId.reset();
    if (!startPatch(dove, false)) dove.state = "idle";
    return;
  }
  dove.facingRight = target->x >= dove.x;
  const double landing = isDaveMilestoneUnlocked("firstHop") ? 38 : 28;
  moveToward(dove.x, dove.y, target->x, target->y, s.fly * dt);
  if (distanceSq(dove.x, dove.y, target->x, target->y) > landing * landing) return;
  const double side = dove.facingRight ? -1 : 1;  // he lands on the side he comes from
  dove.x = target->x + 18 * side;
  dove.y = target->y - 10;
  // A refill happens only when the last sweep is used up, so changing patch midway does not grant
  // a full sweep again.
  if (dove.foragePickupsRemaining <= 0) dove.foragePickupsRemaining = getDaveSweepSize();
  dove.state = "forage";
  dove.timer = 0;
}

// Walks to a spot beside the target, then pecks in bursts each time the timer covers pickDelay,
// until the sweep's picks run out or the patch is empty.
void CollaredDove::updateForage(ActiveDove& dove, const Speeds& s, double dt) {
  dove.flyHeight = easeToward(dove.flyHeight, 0, 10, dt);
  const bool rhythm = isDaveMilestoneUnlocked("workRhythm");
  if (dove.foragePickupsRemaining <= 0) {
    dove.targetId.reset();
    if (!(rhythm && !kernels().empty() && startPatch(dove, true))) dove.state = "idle";
    return;
  }
  const double radius = patchRadius();
  const Popcorn* target = findKernel(dove.targetId);
  if (!target) target = choosePatchKernel(dove.patchX, dove.patchY, dove.x, dove.y, radius);
  if (!target) {
    dove.targetId.reset();
    // With workRhythm the unused picks go along to the next patch. Without it he turns idle, and
    // updateIdle starts a fresh sweep that drops them.
    if (!(rhythm && startPatch(dove, false))) dove.state = "idle";
    return;
  }
  dove.targetId = target->id;
  // He pecks from the kernel's side.
  auto spotOf = [&](const Popcorn& k) {
    const double side = dove.x <= k.x ? -1 : 1;
    return std::pair<double, double>{k.x + 18 * side, k.y - 10};
  };
  auto [sx, sy] = spotOf(*target);
  dove.facingRight = target->x >= dove.x;
  if (distanceSq(dove.x, dove.y, sx, sy) > 4 * 4) {
    dove.isForageWalking = true;
    moveToward(dove.x, dove.y, sx, sy, s.forageWalk * dt);
    if (distanceSq(dove.x, dove.y, sx, sy) > 4 * 4) return;
  }
  dove.isForageWalking = false;
  dove.timer += dt;
  // How far he may shift between bursts within one step: the walk of this step plus the 4 pixel
  // tolerance. At speed 84.64 and dt 0.016 that is about 5.4 pixels.
  const double hop = std::max(4.0, s.forageWalk * dt + 4);
  for (int bursts = 0; bursts < kMaxBurstsPerStep && dove.timer >= s.pickDelay && dove.foragePickupsRemaining > 0;
       ++bursts) {
    // Subtracting instead of zeroing keeps the leftover time: a timer of 0.25 with a delay of 0.1
    // gives two bursts and leaves 0.05.
    dove.timer -= s.pickDelay;
    const std::vector<int> burst = burstAround(*target);
    for (int id : burst) eat(id);
    // A burst can be larger than what remains; 3 picks left and a burst of 5 end at 0, not at -2.
    dove.foragePickupsRemaining = std::max(0.0, dove.foragePickupsRemaining - static_cast<double>(burst.size()));
    dove.targetId.reset();
    if (dove.foragePickupsRemaining <= 0) break;
    // The old target pointer is stale once the burst is eaten, so a new one must be found before
    // it is used again.
    target = choosePatchKernel(dove.patchX, dove.patchY, dove.x, dove.y, radius);
    if (!target) break;
    dove.targetId = target->id;
    std::tie(sx, sy) = spotOf(*target);
    if (distanceSq(dove.x, dove.y, sx, sy) > hop * hop) break;  // walks there next step
    dove.x = sx;
    dove.y = sy;
  }
  // Limits the time carried over to 128 bursts' worth, so a very long step cannot pile up an
  // endless backlog.
  if (dove.timer > s.pickDelay) dove.timer = std::min(dove.timer, s.pickDelay * kMaxBurstsPerStep);
}

// Matches the flock to familySize, reserves the held targets, then lets each dove chase one kernel
// around Dave or return to its place beside him.
void CollaredDove::updateFamily(ActiveDove& dove, const Speeds& s, double dt) {
  const int size = familySize();
  dove.soons.resize(std::min(dove.soons.size(), static_cast<size_t>(size)));
  while (dove.soons.size() < static_cast<size_t>(size)) {
    const size_t i = dove.soons.size();
    FamilyDove& f = dove.soons.emplace_back();
    f.x = dove.x + kFamilyOffsets[i][0];
    f.y = dove.y + kFamilyOffsets[i][1];
  }
  // Measured from Dave's own position, not from his patch: 276 pixels, or 372.6 with fieldSense.
  const double reach = 3 * patchRadius();
  const double flySpeed = std::max(190.0, 1.5 * s.fly);
  const double walkSpeed = std::max(92.0, 1.5 * 92 * s.travel * s.sweepVelocity);
  const double eatDelay = std::max(0.02, 0.4 * s.pickDelay);
  // Their own kept targets first, so a new pick never takes a sibling's.
  for (FamilyDove& f : dove.soons)
    if (const Popcorn* k = findKernel(f.targetId)) reserve(k->id);
  if (dove.targetId) reserve(*dove.targetId);
  for (int i = 0; i < size; ++i) {
    FamilyDove& f = dove.soons[static_cast<size_t>(i)];
    f.animationTime += dt;
    const Popcorn* target = findKernel(f.targetId);
    if (!target) {
      const auto held = std::find(reserved_.begin(), reserved_.end(), f.targetId.value_or(0));
      if (held != reserved_.end()) reserved_.erase(held);
      f.targetId.reset();
      target = choosePatchKernel(dove.x, dove.y, f.x, f.y, reach);
      if (target) {
        f.targetId = target->id;
        reserve(target->id);
      }
    }
    if (!target) {
      f.flyHeight = easeToward(f.flyHeight, 0, 10, dt);
      const double ox = dove.x + kFamilyOffsets[i][0], oy = dove.y + kFamilyOffsets[i][1];
      f.state = distanceSq(f.x, f.y, ox, oy) > 4 * 4 ? "walk" : "idle";
      if (f.state == "walk") f.facingRight = ox >= f.x;
      moveToward(f.x, f.y, ox, oy, 0.7 * s.walk * dt);
      continue;
    }
    f.targetX = target->x;
    f.targetY = target->y;
    f.facingRight = target->x >= f.x;
    const double d2 = distanceSq(f.x, f.y, target->x, target->y);
    if (d2 > 4 * 4) {
      const bool flying = d2 > kBurstReach * kBurstReach;
      f.state = flying ? "fly" : "walk";
      f.flyHeight = easeToward(f.flyHeight, flying ? 14 : 0, 8, dt);
      moveToward(f.x, f.y, target->x, target->y, (flying ? flySpeed : walkSpeed) * dt);
      if (distanceSq(f.x, f.y, target->x, target->y) > 4 * 4) continue;
    }
    f.state = "forage";
    f.flyHeight = easeToward(f.flyHeight, 0, 10, dt);
    f.timer += dt;
    if (f.timer < eatDelay) continue;
    // Zeroed rather than reduced, so a family dove eats at most one kernel per step however long
    // the step is.
    f.timer = 0;
    // Copied first, because eat changes the list that target points into.
    const int id = target->id;
    f.targetId.reset();
    eat(id);
    reserve(id);  // gone now; keeps the others from picking the stale entry this step
  }
}

}  // namespace qwib
