/*
 * Moves a fixed cast of penguins around a map as a small timer-driven state machine and answers
 * clicks on them. `reset` builds the list from the home table, and `update` then runs one step in
 * a fixed order: each penguin's timer or walk, the spreading of crowded pairs, the push out of
 * collision, a possible chatter, and last the sprite row with its clock. A pause leads through
 * `choose` to a walk, and a walk ends in a pause again. A click only sets a turn timer, which
 * holds the current mode still until it runs out. Every random choice draws from the one injected
 * source, so the order of draws decides the outcome.
 */
#include "game/fishing/fish_market_penguins.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

namespace qwib {
namespace {

struct PenguinHome {
  const char* id;
  double x, y;
  int facing;
};
// `reset` appends in this order, so a row's position is the index that `hitTest` returns and
// `click`, `spriteRow` and `partner` use.
constexpr PenguinHome kPenguinHomes[] = {
    {"keeper", 540, 265, 1},        {"stock-runner", 1110, 360, -1}, {"cooler-checker", 330, 705, 1},
    {"crate-checker", 670, 700, 1}, {"ice-sweeper", 1040, 690, -1},  {"ledger-runner", 1015, 390, -1},
    {"gate-helper", 1180, 925, -1},
};
// This id and the keeper's must match rows of the table above, since clicks, names and the clerk's
// standing still are all decided by comparing ids.
constexpr const char* kClerkId = "ledger-runner";
constexpr const char* kKeeperId = "keeper";
constexpr double kPenguinSpacing = 92;
constexpr double kPenguinPushRate = 0.025;
// The chance is rolled once per `update` while the cooldown is at zero, not once per second.
constexpr double kChatterChance = 0.0015;
constexpr double kChatterReach = 360;
constexpr double kTurnSeconds = 3.2;
constexpr double kArriveDistance = 4;
constexpr int kTargetTries = 14;

bool isClerk(const FishMarketPenguin& p) { return p.id == kClerkId; }
// A penguin that is talking or still turned to the player cannot be drawn into a new chatter.
bool isFree(const FishMarketPenguin& p) { return p.mode != FishMarketPenguinMode::Chatter && p.turnTimer <= 0; }

}  // namespace

FishMarketPenguinRowTiming fishMarketPenguinRowTiming(FishMarketPenguinRow row) {
  switch (row) {
    case FishMarketPenguinRow::Idle: return {12, 160};
    case FishMarketPenguinRow::Idle2: return {7, 150};
    case FishMarketPenguinRow::Attack: return {4, 110};
    case FishMarketPenguinRow::Move: return {6, 120};
    case FishMarketPenguinRow::Run: return {3, 80};
    case FishMarketPenguinRow::Death: return {4, 150};
    case FishMarketPenguinRow::Damage: return {4, 120};
  }
  // Reached only by a value outside the enum, which then gets the Idle timing.
  return {12, 160};
}

FishMarketPenguins::FishMarketPenguins(std::function<double()> random, std::function<bool(double, double)> blocked)
    : random_(std::move(random)), blocked_(std::move(blocked)) {
  reset();
}

// Replaces all penguins, so indices held from before refer to the new list. The position is
// clamped to the map but the home is not; wander targets are drawn around the raw home and clamped
// afterwards.
void FishMarketPenguins::reset(double mapWidth, double mapHeight) {
  width_ = mapWidth > 0 && std::isfinite(mapWidth) ? mapWidth : kDefaultMapWidth;
  height_ = mapHeight > 0 && std::isfinite(mapHeight) ? mapHeight : kDefaultMapHeight;
  penguins_.clear();
  for (const PenguinHome& home : kPenguinHomes) {
    FishMarketPenguin p;
    p.id = home.id;
    p.homeX = p.x = p.targetX = home.x;
    p.homeY = p.y = p.targetY = home.y;
    clamp(p.x, p.y);
    p.facing = home.facing;
    // Everyone starts in Pause with a different wait, so they do not all set off in the same step.
    p.modeTimer = between(0.4, 2.4);
    pushOut(p);
    penguins_.push_back(std::move(p));
  }
  socialCooldown_ = between(8, 14);
}

// Keeps feet inside the walkable margins. `std::clamp` needs its low bound not above its high one,
// hence the inner max: a map 200 wide would give 80 as the right edge, so 120 is used and x is
// pinned there.
void FishMarketPenguins::clamp(double& x, double& y) const {
  x = std::clamp(x, 120.0, std::max(120.0, width_ - 120));
  y = std::clamp(y, 220.0, std::max(220.0, height_ - 160));
}

// Looks for the nearest free ring around a blocked penguin: radii 48 to 320 in steps of 16, twelve
// directions 30 degrees apart. The first free point wins, and if none of the 216 is free the
// penguin stays where it is. An empty `blocked_` means a map without collision.
void FishMarketPenguins::pushOut(FishMarketPenguin& p) {
  if (!blocked_ || !blocked_(p.x, p.y)) return;
  for (double radius = 48; radius <= 320; radius += 16)
    for (int dir = 0; dir < 12; ++dir) {
      const double a = dir * (2 * std::numbers::pi / 12);
      double x = p.x + std::cos(a) * radius, y = p.y + std::sin(a) * radius;
      clamp(x, y);
      if (!blocked_(x, y)) {
        p.x = x;
        p.y = y;
        return;
      }
    }
}

// Draws points around the home rather than the current position, which keeps the wandering local.
// Only the end point is tested, so the way there may still be obstructed; `walk` deals with that
// by sliding and timing out. On failure the old target is left untouched.
bool FishMarketPenguins::pickTarget(int i, double spanX, double spanY) {
  FishMarketPenguin& p = penguins_[i];
  for (int attempt = 0; attempt < kTargetTries; ++attempt) {
    double x = p.homeX + between(-spanX, spanX), y = p.homeY + between(-spanY, spanY);
    clamp(x, y);
    if (!blocked_ || !blocked_(x, y)) {
      p.targetX = x;
      p.targetY = y;
      return true;
    }
  }
  return false;
}

void FishMarketPenguins::choose(int i) {
  FishMarketPenguin& p = penguins_[i];
  p.moving = false;
  if (isClerk(p)) {  // the clerk keeps to its ledger
    p.mode = FishMarketPenguinMode::Pause;
    p.modeTimer = between(1, 3);
    return;
  }
  // One roll splits the modes: below 0.10 hurry, the next 0.08 a short slow stroll, the remaining
  // 0.82 a wander. Speed is set before the walk's time limit is computed, because that limit
  // divides by it.
  const double roll = random_();
  bool found;
  if (roll < 0.10) {
    p.mode = FishMarketPenguinMode::Hurry;
    p.speed = between(76, 96);
    found = pickTarget(i, 300, 150);
  } else if (roll < 0.18) {
    // Idle is a walking mode here too: `update` sends it to `walk` like Wander and Hurry.
    p.mode = FishMarketPenguinMode::Idle;
    p.speed = between(36, 48);
    found = pickTarget(i, 70, 40);
  } else {
    p.mode = FishMarketPenguinMode::Wander;
    p.speed = between(38, 62);
    found = random_() < 0.55 ? pickTarget(i, 70, 40) : pickTarget(i, 150, 90);
  }
  if (!found) {
    p.mode = FishMarketPenguinMode::Pause;
    p.modeTimer = between(0.6, 2.4);
    return;
  }
  // A walk that cannot arrive gives up after the time it should take, twice over.
  p.modeTimer = 2 * std::hypot(p.targetX - p.x, p.targetY - p.y) / p.speed + 1;
}

void FishMarketPenguins::walk(int i, double dt) {
  FishMarketPenguin& p = penguins_[i];
  const double dx = p.targetX - p.x, dy = p.targetY - p.y;
  const double dist = std::hypot(dx, dy);
  p.modeTimer -= dt;
  // Past this check the distance is above 4, so the divisions by `dist` below cannot meet zero.
  if (dist <= kArriveDistance || p.modeTimer <= 0) {
    p.mode = FishMarketPenguinMode::Pause;
    p.modeTimer = between(0.6, 2.4);
    p.moving = false;
    return;
  }
  // Capping the step at the remaining distance stops a fast penguin from overshooting its target
  // and turning back.
  const double step = std::min(dist, p.speed * dt);
  const double mx = dx / dist * step, my = dy / dist * step;
  const auto free = [&](double x, double y) { return !blocked_ || !blocked_(x, y); };
  // Slide along an obstacle: the whole step, else either axis alone.
  double nx = p.x + mx, ny = p.y + my;
  if (!free(nx, ny)) {
    if (free(p.x + mx, p.y)) ny = p.y;
    else if (free(p.x, p.y + my)) nx = p.x;
    else nx = p.x, ny = p.y;
  }
  clamp(nx, ny);
  // Set from the movement that really happened, so a penguin blocked on both axes shows the
  // standing row until its time limit ends the walk.
  p.moving = nx != p.x || ny != p.y;
  // A nearly vertical step keeps the old facing instead of flickering between left and right.
  if (std::abs(nx - p.x) > 0.01) p.facing = nx > p.x ? 1 : -1;
  p.x = nx;
  p.y = ny;
}

// Positions change in place, so later pairs already see the shifts made for earlier ones. Crowding
// is eased a little on each call rather than resolved at once.
void FishMarketPenguins::separate() {
  for (size_t a = 0; a < penguins_.size(); ++a)
    for (size_t b = a + 1; b < penguins_.size(); ++b) {
      FishMarketPenguin& p = penguins_[a];
      FishMarketPenguin& q = penguins_[b];
      double dx = q.x - p.x, dy = q.y - p.y;
      double dist = std::hypot(dx, dy);
      if (dist >= kPenguinSpacing) continue;
      // Two penguins on the same spot have no direction between them, so they are parted along x
      // as if 1 apart, which gives a push of 0.025 * 91 = 2.275.
      if (dist < 1e-6) dx = 1, dy = 0, dist = 1;
      // At a distance of 52 the overlap is 40 and the push 1, so two ordinary penguins move 0.5
      // each.
      const double push = kPenguinPushRate * (kPenguinSpacing - dist);
      const double ux = dx / dist, uy = dy / dist;
      // The clerk does not give way; its neighbour takes a double share, so the pair still parts
      // by the full push.
      const double pShare = isClerk(p) ? 0 : isClerk(q) ? 2 : 1;
      const double qShare = isClerk(q) ? 0 : isClerk(p) ? 2 : 1;
      for (auto [who, share, sign] : {std::tuple<FishMarketPenguin*, double, double>{&p, pShare, -1.0},
                                      std::tuple<FishMarketPenguin*, double, double>{&q, qShare, 1.0}}) {
        double x = who->x + sign * ux * push * share / 2, y = who->y + sign * uy * push * share / 2;
        clamp(x, y);
        if (!blocked_ || !blocked_(x, y)) who->x = x, who->y = y;
      }
    }
}

void FishMarketPenguins::maybeChatter() {
  // The cooldown is tested first, so no random number is drawn while it runs.
  if (socialCooldown_ > 0 || random_() >= kChatterChance) return;
  std::vector<int> free;
  for (int i = 0; i < static_cast<int>(penguins_.size()); ++i)
    if (isFree(penguins_[i])) free.push_back(i);
  if (free.size() < 2) return;
  // The min keeps the index inside the list even if the source returned exactly 1.
  const int a = free[std::min(free.size() - 1, static_cast<size_t>(random_() * free.size()))];
  int b = -1;
  double best = kChatterReach;
  for (int j : free) {
    if (j == a) continue;
    const double d = std::hypot(penguins_[j].x - penguins_[a].x, penguins_[j].y - penguins_[a].y);
    // Starting from the reach, this leaves the nearest free penguin within 360, or -1 when nobody
    // is close enough. On a tie the later index wins.
    if (d <= best) best = d, b = j;
  }
  if (b < 0) return;
  const double length = between(1.1, 2.1);
  // Both sides get the same length, so they finish in the same step unless a click holds one of
  // them back.
  for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
    FishMarketPenguin& p = penguins_[self];
    p.mode = FishMarketPenguinMode::Chatter;
    p.modeTimer = length;
    p.moving = false;
    p.partner = other;
    p.facing = penguins_[other].x >= p.x ? 1 : -1;
  }
  socialCooldown_ = between(8, 14);
}

void FishMarketPenguins::update(double dt) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(dt > 0)) return;
  dt = std::min(dt, kMaxStep);
  socialCooldown_ = std::max(0.0, socialCooldown_ - dt);
  for (int i = 0; i < static_cast<int>(penguins_.size()); ++i) {
    FishMarketPenguin& p = penguins_[i];
    // While turned to the player a penguin skips its mode altogether: neither its pause nor its
    // walk limit runs down, and it later goes on to the same target.
    if (p.turnTimer > 0) {
      p.turnTimer = std::max(0.0, p.turnTimer - dt);
      if (p.turnTimer == 0) p.startled = false;
      p.moving = false;
      continue;
    }
    switch (p.mode) {
      case FishMarketPenguinMode::Pause:
      case FishMarketPenguinMode::Chatter:
        p.modeTimer -= dt;
        if (p.modeTimer <= 0) {
          p.partner = -1;
          choose(i);
        }
        break;
      default: walk(i, dt);
    }
  }
  separate();
  for (auto& p : penguins_) pushOut(p);
  maybeChatter();
  // Rows are compared after everything else in the step, so a chatter begun just now already
  // restarts the animation clock.
  for (int i = 0; i < static_cast<int>(penguins_.size()); ++i) {
    FishMarketPenguin& p = penguins_[i];
    const int row = static_cast<int>(spriteRow(i));
    if (row != p.shownRow) {
      p.shownRow = row;
      p.animationTime = 0;
    } else {
      p.animationTime += dt;
    }
  }
}

std::optional<int> FishMarketPenguins::hitTest(double worldX, double worldY) const {
  // Where two penguins overlap, the one earlier in the list takes the click.
  for (int i = 0; i < static_cast<int>(penguins_.size()); ++i) {
    const FishMarketPenguin& p = penguins_[i];
    if (std::abs(worldX - p.x) <= 35 && worldY >= p.y - 84 && worldY <= p.y + 14) return i;
  }
  return std::nullopt;
}

// An index out of range returns the default result, action None and index -1, and changes nothing.
// Otherwise the mode and target are kept, and only the turn timer interrupts them.
FishMarketPenguinClick FishMarketPenguins::click(int index, double playerX) {
  FishMarketPenguinClick out;
  if (index < 0 || index >= static_cast<int>(penguins_.size())) return out;
  FishMarketPenguin& p = penguins_[index];
  p.turnTimer = kTurnSeconds;
  p.startled = random_() < 0.04;
  p.moving = false;
  if (std::abs(playerX - p.x) > 0.5) p.facing = playerX > p.x ? 1 : -1;
  out.index = index;
  if (p.id == kKeeperId) {
    out.action = FishMarketPenguinAction::OpenBaitShop;
  } else if (isClerk(p)) {
    out.action = FishMarketPenguinAction::OpenContracts;
  } else {
    out.action = FishMarketPenguinAction::Speak;
    out.lineKey = random_() < 0.5 ? "misc.fishMarketPenguinLine1" : "misc.fishMarketPenguinLine2";
  }
  return out;
}

// The order of the checks is the priority: a click's turn hides a chatter, and a chatter hides
// movement. `at` throws for an index outside the list.
FishMarketPenguinRow FishMarketPenguins::spriteRow(int index) const {
  const FishMarketPenguin& p = penguins_.at(index);
  if (p.turnTimer > 0) return p.startled ? FishMarketPenguinRow::Damage : FishMarketPenguinRow::Idle;
  if (p.mode == FishMarketPenguinMode::Chatter) return FishMarketPenguinRow::Idle2;
  if (!p.moving) return FishMarketPenguinRow::Idle;
  return p.mode == FishMarketPenguinMode::Hurry ? FishMarketPenguinRow::Run : FishMarketPenguinRow::Move;
}

std::string FishMarketPenguins::nameKey(const FishMarketPenguin& p) {
  if (p.id == kKeeperId) return "fishMarket.penguins.baitMerchant";
  if (isClerk(p)) return "fishMarket.penguins.contractClerk";
  return {};
}

}  // namespace qwib
