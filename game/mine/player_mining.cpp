/*
 * Turns clicks on an ore, or automatic mining, into a walk round the ore and a series of strikes.
 * queueClick sets the target and stores click times; update then checks or picks the target, plans
 * the path, uses up waypoints and, after arrival, replays the clicks or strikes on a timer.
 * movementDirection only reads what update planned, so the walking itself is the caller's, and the
 * new position comes back through the next step. Target, path, queue and timers belong together,
 * and dropTarget clears them as one.
 */
#include "game/mine/player_mining.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/mine/mine_ore_system.h"

namespace qwib {
namespace {

constexpr double kMiningEpsilon = 1e-9;

bool oreStands(const MineOre& ore) { return ore.breakTimer <= 0 && ore.hitsRemaining > 0; }

double pointDistance(MinePoint a, MinePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

double pathLength(MinePoint from, const std::vector<MinePoint>& path) {
  double length = 0;
  for (const MinePoint& p : path) {
    length += pointDistance(from, p);
    from = p;
  }
  return length;
}

}  // namespace

PlayerMining::Rect PlayerMining::footBox(const MineOre& ore) {
  // As the room's collision keeps the pigeon out: the lower 14 px, the middle 70 %.
  const MineOreSystem::Box b = MineOreSystem::oreBox(ore);
  const double half = (b.right - b.left) * 0.35;
  return {ore.x - half, b.bottom - 14, ore.x + half, b.bottom};
}

MinePoint PlayerMining::standPoint(const MineOre& ore, int side) {
  const MineOreSystem::Box b = MineOreSystem::oreBox(ore);
  // Being 30 above the bottom puts the point higher than the foot box's top edge at 14, so the
  // last leg can end here without entering the box.
  return {side < 0 ? b.left - kStandOffset : b.right + kStandOffset, b.bottom - kStandAbove};
}

bool PlayerMining::segmentClear(MinePoint a, MinePoint b, const Rect& box) {
  // Clips the segment to the box's open interior; a stretch of positive length inside blocks it.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  auto clip = [&](double p, double q) {
    if (std::abs(p) < kMiningEpsilon) return q > kMiningEpsilon;  // parallel: inside the slab or not
    // A negative p is an edge being entered and raises t0, a positive one an edge being left and
    // lowers t1: going from x 0 to 10 past a box at 4..6 gives 0.4 and 0.6.
    const double t = q / p;
    if (p < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!clip(-dx, a.x - box.left) || !clip(dx, box.right - a.x) || !clip(-dy, a.y - box.top) ||
      !clip(dy, box.bottom - a.y))
    return true;
  const double length = std::hypot(dx, dy);
  // Scaled to pixels, so touching a corner counts as clear, as does a segment without length; t1
  // below t0 means the box was missed.
  return (t1 - t0) * length <= 1e-6;
}

std::vector<MinePoint> PlayerMining::planApproach(MinePoint from, MinePoint stand, const Rect& foot) {
  if (segmentClear(from, stand, foot)) return {stand};
  const Rect m{foot.left - kPathMargin, foot.top - kPathMargin, foot.right + kPathMargin, foot.bottom + kPathMargin};
  const MinePoint corners[4] = {{m.left, m.top}, {m.right, m.top}, {m.right, m.bottom}, {m.left, m.bottom}};
  std::vector<std::vector<MinePoint>> candidates;
  const double sideX = stand.x < (foot.left + foot.right) / 2 ? m.left : m.right;
  candidates.push_back({{sideX, from.y}, stand});
  for (int i = 0; i < 4; ++i) {
    candidates.push_back({corners[i], stand});
    // The corners run in order round the box, so i + 1 and i + 3 modulo 4 are the two neighbours
    // of corner i, never the opposite one.
    candidates.push_back({corners[i], corners[(i + 1) % 4], stand});
    candidates.push_back({corners[i], corners[(i + 3) % 4], stand});
  }
  const std::vector<MinePoint>* best = nullptr;
  double bestLength = std::numeric_limits<double>::infinity();
  for (const std::vector<MinePoint>& path : candidates) {
    MinePoint at = from;
    bool clear = true;
    for (const MinePoint& p : path) {
      if (!segmentClear(at, p, foot)) {
        clear = false;
        break;
      }
      at = p;
    }
    const double length = pathLength(from, path);
    // The strict comparison lets the earlier candidate win a tie; best points into candidates,
    // which must not grow from here on.
    if (clear && length < bestLength) {
      bestLength = length;
      best = &path;
    }
  }
  // A start well inside the foot box blocks every candidate; the straight line then still leads
  // the pigeon out.
  return best ? *best : std::vector<MinePoint>{stand};
}

void PlayerMining::queueClick(const MineOre& ore, double nowMs) {
  // A further click on the same ore keeps the path and the queue; another ore starts from a
  // cleared state.
  if (ore.id != targetId) {
    dropTarget();
    targetId = ore.id;
  }
  autoTarget = 0;
  manualActivityAt = nowMs;
  if (replayTime) {
    // Keeps the queue sorted, as replay looks only at its front: at clock 0.4 with 0.9 waiting,
    // the new click goes in before it.
    clicks.insert(std::upper_bound(clicks.begin(), clicks.end(), *replayTime), *replayTime);
    return;
  }
  if (!firstClickAt) firstClickAt = nowMs;
  // Clicks at 5000 and 5250 ms are stored as 0 and 0.25; the max keeps a clock that ran backwards
  // from giving a negative time.
  clicks.push_back(std::max(0.0, (nowMs - *firstClickAt) / 1000));
}

void PlayerMining::cancel(double nowMs) {
  dropTarget();
  manualActivityAt = nowMs;
}

// Leaves manualActivityAt alone, so losing an ore does not shorten the quiet time before automatic
// mining.
void PlayerMining::dropTarget() {
  targetId = 0;
  approachX = 0;
  approachPath.clear();
  arrived = false;
  clicks.clear();
  firstClickAt.reset();
  replayTime.reset();
  autoTarget = 0;
  autoElapsed = 0;
}

bool PlayerMining::leadsMovement() const {
  // approachX stays 0 until update has chosen a side, so a freshly clicked ore does not lead the
  // pigeon yet.
  return targetId != 0 && approachX != 0 && (!clicks.empty() || autoTarget == targetId);
}

std::optional<MinePoint> PlayerMining::movementDirection(MinePoint player) const {
  if (!leadsMovement()) return std::nullopt;
  if (arrived || approachPath.empty()) return MinePoint{};
  const MinePoint to = approachPath.front();
  const double d = pointDistance(player, to);
  if (d < kMiningEpsilon) return MinePoint{};
  return MinePoint{(to.x - player.x) / d, (to.y - player.y) / d};
}

void PlayerMining::update(double dt, MineOreSystem& ores, const PlayerMiningStep& in, PlayerMiningHost& host) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  auto strikeable = [&](const MineOre* ore) { return ore && oreStands(*ore) && (!ore->boss || in.giantOpen); };
  if (!in.autoEnabled) autoTarget = 0;
  // Automatic mining takes over once the queue is empty and the player has been quiet.
  const bool quiet = !manualActivityAt || in.nowMs - *manualActivityAt >= kAutoQuietMs;
  if (in.autoEnabled && clicks.empty() && quiet && !strikeable(ores.getOreById(autoTarget))) {
    MineOre* pick = ores.getOreById(in.crowTargetId);
    if (!strikeable(pick)) {
      std::vector<int> giants;
      if (!in.giantOpen)
        for (const MineOre& ore : ores.ores)
          if (ore.boss) giants.push_back(ore.id);
      pick = ores.getPreferredAutoOre(in.player.x, in.player.y, giants);
    }
    // Tested again because the second pick may be null or a giant that is closed now.
    if (strikeable(pick)) {
      if (pick->id != targetId) {
        dropTarget();
        targetId = pick->id;
      }
      autoTarget = pick->id;
      autoElapsed = std::max(0.18, in.hitInterval);  // the first strike comes on arrival
    }
  }
  if (!targetId) return;
  MineOre* ore = ores.getOreById(targetId);
  if (!ore || !oreStands(*ore)) {
    dropTarget();
    return;
  }
  // The side away from the crow; a change of side walks a new path.
  const int side = in.crow.x <= ore->x ? 1 : -1;
  const MinePoint stand = standPoint(*ore, side);
  // At least one step's travel, otherwise a fast pigeon could keep stepping over a waypoint: at 10
  // px a step it counts as reached from 10 px away.
  const double reach = std::max(4.0, in.travel);
  // A pigeon moved off its stand point has an empty path by now, so the next test plans a new one.
  if (arrived && pointDistance(in.player, stand) > reach) arrived = false;
  if (side != approachX || (!arrived && approachPath.empty())) {
    approachX = side;
    arrived = false;
    approachPath = planApproach(in.player, stand, footBox(*ore));
  }
  if (!arrived) {
    while (!approachPath.empty() && pointDistance(in.player, approachPath.front()) <= reach) {
      // Only the last waypoint, the stand point, counts as arrival; one step may use up several.
      if (approachPath.size() == 1) arrived = true;
      approachPath.erase(approachPath.begin());
    }
    if (!arrived) return;
    host.placePlayer(stand, ore->x > stand.x);
  }
  if (!clicks.empty()) {
    replay(dt, host);
  } else if (autoTarget == targetId) {
    strikeAutomatically(dt, in, host);
  }
}

void PlayerMining::replay(double dt, PlayerMiningHost& host) {
  if (!replayTime) {
    replayTime = 0;  // the first click is struck on arrival
  } else {
    *replayTime += dt;
  }
  // A long step strikes each click that came due: moving the clock from 0 to 0.6 takes both 0.25
  // and 0.5.
  while (!clicks.empty() && clicks.front() <= *replayTime + kMiningEpsilon) {
    // Erased before the strike, since a host that calls cancel from within it empties the queue.
    clicks.erase(clicks.begin());
    if (!host.strike(targetId)) {
      dropTarget();
      return;
    }
  }
  if (clicks.empty()) {
    // With both cleared, the next click on this ore starts a new rhythm at 0 and is struck without
    // waiting.
    replayTime.reset();
    firstClickAt.reset();
  }
}

void PlayerMining::strikeAutomatically(double dt, const PlayerMiningStep& in, PlayerMiningHost& host) {
  const double interval = std::max(0.18, std::isfinite(in.hitInterval) ? in.hitInterval : 0.55);
  autoElapsed += dt;
  if (autoElapsed < interval) return;
  // One strike per step at most, with the remainder carried over: 1.2 s at an interval of 0.5
  // strikes once and leaves 0.2.
  autoElapsed = std::fmod(autoElapsed, interval);
  if (!host.strike(targetId)) dropTarget();
}

}  // namespace qwib
