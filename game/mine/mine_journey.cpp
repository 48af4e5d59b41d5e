/*
 * Runs the cart trip between the mine and the boss room, the timed challenge there and the
 * collapse when time runs out. A trip boards the party, swaps the ores at the middle of the ride,
 * unboards and reports the arrival, which starts the challenge clock on the way in. The ores of
 * the mine are saved at the start and put back on the way home, on a collapse or on a cancel,
 * except after a victory. update advances this on its own clock and returns at most one event per
 * call; getRenderState derives the picture without changing anything.
 */
#include "game/mine/mine_journey.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "game/mine/mine_tables.h"

namespace qwib {

namespace {

constexpr double kJourneyCentreY = 468;
constexpr double kCartSpriteWidth = 36, kCartSpriteHeight = 20;  // sprite pixels of one cart cell
constexpr double kTitleBand = 56;                                 // screen px the area title takes at the top
constexpr double kBottomInterface = 64;                           // screen px of the bottom interface
constexpr double kLabelHeight = 18;
constexpr double kGiantBarBand = 56, kOreBarBand = 40;  // world px above an ore: its bar, and a giant's label
constexpr MineJourneyPoint kMinePlayerSpot{410, 526}, kMineCrowSpot{640, 548};

bool finitePoint(MineJourneyPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

MineJourneyPoint lerp(MineJourneyPoint a, MineJourneyPoint b, double u) {
  return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
}

double journeySmoothstep(double from, double to, double t) {
  // Needs from and to to differ, since their distance is the divisor.
  const double u = std::clamp((t - from) / (to - from), 0.0, 1.0);
  return u * u * (3 - 2 * u);
}

// The natural scale of an ore (the scale it spawns with); the layout never exceeds it.
double naturalOreScale(const MineOre& ore) {
  const bool crystal = std::string_view(MINE_ORE_TIERS[std::clamp(ore.tierIndex, 0, kMineTierCount - 1)].id) == "crystal";
  if (ore.boss) return crystal ? 8 : 12;
  return crystal ? 4 : 6;
}

}  // namespace

// ---- transfers ----

MineJourneyTransfer makeMineJourneyTransfer(MineJourneyPoint ground, MineJourneyPoint dock, MineJourneyPoint seat,
                                            bool boarding, double seatScale, double delay) {
  MineJourneyTransfer t;
  t.ground = ground;
  t.dock = dock;
  t.seat = seat;
  t.boarding = boarding;
  t.seatScale = seatScale;
  t.delay = delay;
  // Walks at 230 px/s, so 460 px take 2 s; the minimum keeps a very short walk visible and the
  // later division by it defined.
  t.walkSeconds = std::max(0.18, std::hypot(ground.x - dock.x, ground.y - dock.y) / 230);
  t.stepSeconds = MineJourney::kHopSeconds;
  // The extra 0.1 s holds the final pose, so a trip does not move on in the very frame the hop
  // ends.
  t.duration = t.delay + t.walkSeconds + t.stepSeconds + 0.1;
  return t;
}

MineJourneyTransfer::Pose MineJourneyTransfer::poseAt(double t) const {
  Pose p;
  const double walkEnd = delay + walkSeconds, hopEnd = walkEnd + stepSeconds;
  // Boarding walks then hops; unboarding hops out then walks: the same path played backwards
  // from its own delay.
  const double u = boarding ? t : delay + walkSeconds + stepSeconds - (t - delay);
  if (u <= delay) {
    p.at = ground;
  } else if (u < walkEnd) {
    p.at = lerp(ground, dock, (u - delay) / walkSeconds);
    p.walking = true;
  } else if (u < hopEnd) {
    const double h = (u - walkEnd) / stepSeconds;
    p.at = lerp(dock, seat, h);
    // Lifts the hop by up to 18 px at its middle and by nothing at its ends, while the scale
    // blends from 1 to that of the seat.
    p.at.y -= 18 * std::sin(h * 3.14159265358979);
    p.scale = 1 + (seatScale - 1) * h;
  } else {
    p.at = seat;
    p.scale = seatScale;
    p.seated = true;
  }
  return p;
}

// ---- layout ----

MineJourneyLayout layoutJourneyScene(MineOreSystem& mine, bool bossRoom, const MineJourneyViewport& v) {
  // Besides returning the layout this writes visualScale into the ores, so it has to run again
  // after the ores or the viewport change.
  MineJourneyLayout l;
  const double zoom = std::isfinite(v.zoom) && v.zoom > 0 ? v.zoom : 1.5;
  const double width = std::isfinite(v.width) && v.width > 0 ? v.width : 1056;
  const double height = std::isfinite(v.height) && v.height > 0 ? v.height : 864;
  const double uiScale = std::isfinite(v.uiScale) && v.uiScale > 0 ? v.uiScale : 1;
  const double h = height / zoom, w = width / zoom;
  l.top = kJourneyCentreY - h / 2;
  l.bottom = kJourneyCentreY + h / 2;
  l.left = MineJourney::kCartX - w / 2;
  l.right = MineJourney::kCartX + w / 2;
  l.compact = bossRoom ? h < 650 : h < 450;
  l.cartScale = l.compact ? 2 : 3;
  // Screen 864 px high at zoom 1.5 shows 576 world px, with the bottom at 756. The mine is then
  // not compact and the cart stands at about 658.7; the boss room is compact, its sum gives about
  // 693 and the limit of 660 applies.
  l.cartY = std::min(660.0, l.bottom - 44 - (l.compact ? 28 : 80) / zoom);
  const bool narrow = width < 760 * uiScale;
  const bool crowdsBottom = l.cartY + 26 + kLabelHeight > l.bottom - kBottomInterface * uiScale / zoom;
  // Above the cart when the screen is narrow or the label would reach into the bottom interface,
  // else just below the cart.
  l.cartLabelY = narrow || crowdsBottom ? l.cartY - kCartSpriteHeight * l.cartScale - 24 : l.cartY + 26;

  const double titleBottom = l.top + kTitleBand / zoom;
  for (MineOre& ore : mine.ores) {
    // The health bar (and over a giant its label) stands above the ore: it must clear the title too.
    const double barBand = ore.boss ? kGiantBarBand : kOreBarBand;
    const MineOreTier& tier = MINE_ORE_TIERS[std::clamp(ore.tierIndex, 0, kMineTierCount - 1)];
    const double bodyW = tier.bodyWidth + 3.0 * ore.rank, bodyH = tier.bodyHeight + 3.0 * ore.rank;
    double scale = naturalOreScale(ore);
    const double tall = ore.y - titleBottom - barBand, wide = w - 150;
    // A limit without positive room is skipped, since it would give a zero or negative scale; the
    // minimum of 0.5 below then still holds.
    if (tall > 0) scale = std::min(scale, tall / bodyH);
    if (wide > 0) scale = std::min(scale, wide / bodyW);
    ore.visualScale = std::max(0.5, scale);
  }
  return l;
}

// Returns 0 for no wait. A time further ahead than one challenge length is pulled in, so a wall
// clock that was set back cannot lock the cart for longer than that.
double normalizeMineBossRespawnAt(double bossRespawnAt, double nowMs) {
  if (!std::isfinite(bossRespawnAt) || bossRespawnAt <= 0) return 0;
  if (!std::isfinite(nowMs)) return bossRespawnAt;
  return std::min(bossRespawnAt, nowMs + MineJourney::kChallengeSeconds * 1000);
}

// ---- the journey ----

void MineJourney::setViewport(double width, double height, double zoom, double uiScale) {
  viewport_ = {width, height, zoom, uiScale};
  layout_ = layoutJourneyScene(*mine_, bossRoom_, viewport_);
}

double MineJourney::bossSecondsLeft() const {
  // A deadline of 0 means that no challenge is running. Deadlines are in ms of clock_, which
  // itself counts seconds.
  if (!bossRoom_ || deadline_ <= 0) return 0;
  return std::max(0.0, (deadline_ - clock_ * 1000) / 1000);
}

bool MineJourney::canDamageBoss() const {
  return bossRoom_ && !isTransitioning() && !outcome_ && deadline_ > 0 && clock_ * 1000 < deadline_;
}

bool MineJourney::isPointInsideCart(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  // Two boxes take the pointer: the cart, 52 px to either side, and its label, 125 px to either
  // side. Both follow the layout, so the label may lie above or below.
  const double dx = std::abs(x - kCartX);
  const double top = layout_.cartY - kCartSpriteHeight * layout_.cartScale;
  if (dx <= 52 && y >= top && y <= layout_.cartY + 20) return true;
  return dx <= 125 && y >= layout_.cartLabelY - 4 && y <= layout_.cartLabelY + 18;
}

MineJourneyPoint MineJourney::seatOf(bool crow) const {
  const double s = layout_.cartScale;
  return {kCartX + (crow ? 8 : -8) * s, layout_.cartY - 14 * s};
}

MineJourneyPoint MineJourney::dockOf(bool crow) const {
  const double s = layout_.cartScale;
  // 20 px beyond the side of the cart, the player on the left and the crow on the right: 74 px
  // from the centre at scale 3.
  return {kCartX + (crow ? 1 : -1) * (kCartSpriteWidth / 2 * s + 20), layout_.cartY - 4};
}

std::pair<MineJourneyPoint, MineJourneyPoint> MineJourney::sidesOfFirstOre() const {
  for (const MineOre& ore : mine_->ores) {
    if (!(ore.hitsRemaining > 0)) continue;
    const MineOreSystem::Box b = MineOreSystem::oreBox(ore);
    const auto keep = [](double x) { return std::clamp(x, 32.0, 1024.0); };
    // The player stands left of the first ore with hits left and the crow right of it, both kept
    // within x 32 to 1024.
    return {{keep(b.left - 14), b.bottom - 30}, {keep(b.right + 14), b.bottom - 12}};
  }
  return {kMinePlayerSpot, kMineCrowSpot};
}

bool MineJourney::start(const MineJourneyStart& mine, MineJourneyPoint player, MineJourneyPoint crow) {
  if (isActive()) return false;
  const double respawnAt = normalizeMineBossRespawnAt(mine.bossRespawnAt, mine.wallNowMs);
  // The wait is in wall time, unlike the challenge clock; without a finite wall time it is not
  // enforced.
  if (std::isfinite(mine.wallNowMs) && mine.wallNowMs < respawnAt) return false;
  if (!finitePoint(player)) player = kMinePlayerSpot;
  if (!finitePoint(crow)) crow = kMineCrowSpot;
  // Saved before the trip begins, because switchScene replaces these ores with the boss.
  normalOres_ = mine_->snapshot();
  attemptedArea_ = std::isfinite(mine.highestArea) && mine.highestArea > 0 ? std::floor(mine.highestArea) : 0;
  outcome_.reset();
  deadline_ = 0;
  mine_->resetActiveTarget();
  beginTrip(true, player, crow, mine.reducedMotion);
  return true;
}

bool MineJourney::returnToMine(const std::string& outcome, MineJourneyPoint player, MineJourneyPoint crow) {
  if (!bossRoom_ || isTransitioning() || outcome_) return false;
  if (outcome != "victory" && outcome != "abandoned") return false;
  if (!finitePoint(player)) player = playerExit_;
  if (!finitePoint(crow)) crow = crowExit_;
  // Set before the trip: it stops damage to the boss at once, and switchScene and the cart's
  // direction read it later.
  outcome_ = outcome;
  mine_->resetActiveTarget();
  beginTrip(false, player, crow, reducedMotion_);
  return true;
}

void MineJourney::beginTrip(bool toBoss, MineJourneyPoint player, MineJourneyPoint crow, bool reducedMotion) {
  MineJourneyTrip t;
  t.toBoss = toBoss;
  t.reducedMotion = reducedMotion_ = reducedMotion;
  const double seatScale = layout_.cartScale / 3;
  t.transfers.player = makeMineJourneyTransfer(player, dockOf(false), seatOf(false), true, seatScale, 0);
  t.transfers.crow = makeMineJourneyTransfer(crow, dockOf(true), seatOf(true), true, seatScale, 0.1);
  // Boarding lasts until the slower of the two is seated; reduced motion uses a fixed time, as
  // nobody walks. The way out is planned in switchScene, when the layout of the other room is
  // known.
  t.boardSeconds = reducedMotion ? kReducedMotionBoardSeconds
                                 : std::max(t.transfers.player.duration, t.transfers.crow.duration);
  trip_ = t;
}

void MineJourney::switchScene() {
  MineJourneyTrip& t = *trip_;
  t.switched = true;
  if (t.toBoss) {
    mine_->startBoss(attemptedArea_);
    bossRoom_ = true;
  } else {
    mine_->clear();
    // After a victory the saved ores are not put back and the mine is left empty here.
    if (outcome_ != "victory") mine_->restore(normalOres_);
    bossRoom_ = false;
  }
  // Must follow the change of ores and room and come before the exits, seats and docks, which are
  // computed from it.
  layout_ = layoutJourneyScene(*mine_, bossRoom_, viewport_);
  if (t.toBoss) {
    std::tie(playerExit_, crowExit_) = sidesOfFirstOre();
  } else {
    playerExit_ = kMinePlayerSpot;
    crowExit_ = kMineCrowSpot;
  }
  const double seatScale = layout_.cartScale / 3;
  // The crow leaves first and the player 0.08 s later, the reverse of boarding, where the crow
  // waits 0.1 s.
  t.transfers.player = makeMineJourneyTransfer(playerExit_, dockOf(false), seatOf(false), false, seatScale, 0.08);
  t.transfers.crow = makeMineJourneyTransfer(crowExit_, dockOf(true), seatOf(true), false, seatScale, 0);
  t.unboardSeconds = t.reducedMotion ? kReducedMotionBoardSeconds
                                     : std::max(t.transfers.player.duration, t.transfers.crow.duration);
}

MineJourneyEvent MineJourney::update(double dt) {
  MineJourneyEvent e;
  // A bad or negative dt becomes 0, and a long one is cut, so a stalled frame cannot skip through
  // a trip or use up the challenge.
  const double step = std::isfinite(dt) && dt > 0 ? std::min(dt, kMaxStep) : 0;
  clock_ += step;
  layout_ = layoutJourneyScene(*mine_, bossRoom_, viewport_);

  if (trip_) {
    MineJourneyTrip& t = *trip_;
    t.elapsed += step;
    if (!t.switched && t.elapsed >= t.boardSeconds + kSwitchSeconds) switchScene();
    // Tests switched first, because unboardSeconds is not set until the scene has changed.
    if (t.switched && t.elapsed >= t.boardSeconds + kRideSeconds + t.unboardSeconds) {
      e.type = MineJourneyEventType::Arrived;
      // Copied out before trip_ is reset, since t refers into it.
      e.toBoss = t.toBoss;
      e.player = playerExit_;
      e.crow = crowExit_;
      trip_.reset();
      if (e.toBoss) {
        // The challenge time starts on arrival, so the ride does not use it up.
        deadline_ = clock_ * 1000 + kChallengeSeconds * 1000;
      } else {
        normalOres_.clear();
        outcome_.reset();
        deadline_ = 0;
      }
    }
    return e;
  }

  if (collapse_) {
    MineJourneyCollapse& c = *collapse_;
    c.elapsed += step;
    if (!c.returned && c.elapsed >= kCollapseReturnSeconds) {
      c.returned = true;
      mine_->clear();
      // The saved ores are kept until the collapse has finished, since a cancel before then
      // restores from them.
      mine_->restore(normalOres_);
      bossRoom_ = false;
      deadline_ = 0;
      layout_ = layoutJourneyScene(*mine_, bossRoom_, viewport_);
      std::tie(e.player, e.crow) = sidesOfFirstOre();
      e.type = MineJourneyEventType::CollapseReturned;
    } else if (c.returned && c.elapsed >= kCollapseEndSeconds) {
      collapse_.reset();
      normalOres_.clear();
      e.type = MineJourneyEventType::CollapseFinished;
    } else if (c.impact < 4 && c.elapsed + 1e-9 >= 0.3 * (c.impact + 1)) {
      e.impact = ++c.impact;
      e.type = MineJourneyEventType::CollapseImpact;
    }
    return e;
  }

  // Needs an unset outcome, so a boss beaten just before the deadline does not bring the room down
  // during the way back.
  if (bossRoom_ && !outcome_ && deadline_ > 0 && clock_ * 1000 >= deadline_) {
    collapse_ = MineJourneyCollapse{};
    mine_->resetActiveTarget();
    e.type = MineJourneyEventType::CollapseStarted;
  }
  return e;
}

void MineJourney::cancel() {
  // Asked before the fields below are reset, as the ores and the outcome are still needed for the
  // restore.
  if (isActive()) {
    mine_->clear();
    if (outcome_ != "victory") mine_->restore(normalOres_);
  }
  trip_.reset();
  collapse_.reset();
  bossRoom_ = false;
  deadline_ = 0;
  normalOres_.clear();
  outcome_.reset();
  playerExit_ = {390, 520};
  crowExit_ = {640, 540};
  layout_ = layoutJourneyScene(*mine_, false, viewport_);
}

MineJourneyPoint MineJourney::getCollapseShake(double zoom) const {
  if (!collapse_ || reducedMotion_) return {0, 0};
  const double t = collapse_->elapsed;
  const double z = std::isfinite(zoom) && zoom > 0 ? zoom : 1;
  // Grows from 9 to 19 during the first second, fades in over 0.18 s and fades out between 1.4 and
  // 1.6 s.
  const double amplitude =
      (9 + 10 * std::min(1.0, t)) * std::min(1.0, t / 0.18) * std::max(0.0, std::min(1.0, (1.6 - t) / 0.2));
  if (!(amplitude > 0)) return {0, 0};
  // Rounded in screen px and then divided by the zoom, so the picture moves by whole screen
  // pixels.
  return {std::round((std::sin(83 * t) + 0.45 * std::sin(137 * t)) * amplitude) / z,
          std::round((std::cos(97 * t) + 0.35 * std::sin(113 * t)) * amplitude * 0.75) / z};
}

double MineJourney::rideTime() const {
  if (!trip_) return -1;
  // Negative while the party boards, 0 when the cart sets off.
  return trip_->elapsed - trip_->boardSeconds;
}

MineJourneyRenderState MineJourney::getRenderState(const MineJourneyStart& mine) const {
  MineJourneyRenderState r;
  r.layout = layout_;
  r.area = bossRoom_ || trip_ ? attemptedArea_
                              : (std::isfinite(mine.highestArea) && mine.highestArea > 0 ? std::floor(mine.highestArea) : 0);
  if (trip_) {
    const MineJourneyTrip& t = *trip_;
    const double ride = rideTime();
    if (!t.reducedMotion && ride > 0 && ride < kRideSeconds) {
      const double dir = outcome_ == "abandoned" ? -1 : 1;
      // The cart speeds up to 1400 px off centre, jumps to the other side at the switch and slows
      // down into place. Halfway to the switch it is 350 px out. An abandoned challenge mirrors
      // the direction.
      r.cartX = kCartX + dir * (ride < kSwitchSeconds ? 1400 * std::pow(ride / kSwitchSeconds, 2)
                                                       : -1400 * std::pow(1 - (ride - kSwitchSeconds) / kSwitchSeconds, 2));
    }
    if (ride >= 0 && ride <= kRideSeconds) {
      const double half = t.reducedMotion ? 0.375 : 0.16;
      // Fully black at the switch, which hides the jump of the cart and the change of ores; 0.08 s
      // away from it the alpha is 0.5.
      r.fadeAlpha = std::max(0.0, 1 - std::abs(ride - kSwitchSeconds) / half);
    }
    r.passengersVisible = true;
    const double offset = r.cartX - kCartX;
    const auto pose = [&](const MineJourneyTransfer& tr) {
      MineJourneyTransfer::Pose p;
      if (t.reducedMotion) {
        // No walking or hopping: the party sits in the cart until it has arrived.
        const bool out = t.switched && ride >= kRideSeconds;
        p.at = out ? tr.ground : tr.seat;
        p.seated = !out;
        p.scale = out ? 1 : tr.seatScale;
        return p;
      }
      if (!t.switched) {
        p = tr.poseAt(t.elapsed);
      } else {
        // Held at 0 until the ride ends, which keeps both seated while the cart rolls in.
        p = tr.poseAt(std::max(0.0, ride - kRideSeconds));
      }
      if (p.seated) p.at.x += offset;
      return p;
    };
    r.player = pose(t.transfers.player);
    r.crow = pose(t.transfers.crow);
  }
  if (!isTransitioning()) {
    if (bossRoom_) {
      r.labelKey = "misc.mineCartReturn";
      r.labelColor = "#ffe0a2";
    } else {
      const double respawnAt = normalizeMineBossRespawnAt(mine.bossRespawnAt, mine.wallNowMs);
      if (std::isfinite(mine.wallNowMs) && mine.wallNowMs < respawnAt) {
        // Rounded up, so the label shows 1 until the wait is really over.
        r.labelSeconds = static_cast<int>(std::ceil((respawnAt - mine.wallNowMs) / 1000));
        r.labelColor = "#f59e0b";
        r.labelSize = 22;
      } else {
        r.labelKey = "misc.mineCartChallenge";
      }
    }
  }
  if (bossRoom_ && !trip_ && !collapse_ && !outcome_ && deadline_ > 0) {
    r.bossSecondsLeft = bossSecondsLeft();
    r.bossClockRed = *r.bossSecondsLeft <= 10;
  }
  if (collapse_) {
    const double t = collapse_->elapsed;
    r.collapsing = true;
    r.collapseElapsed = t;
    if (t < kCollapseReturnSeconds) r.veilAlpha = 0.48 * std::min(1.0, t / 1.1);
    r.debris = !reducedMotion_ && t < kCollapseReturnSeconds;
    // Black comes in from 0.75 to 1.6 s, holds until 1.85 s and then lifts until the collapse
    // ends.
    r.blackAlpha = t <= 1.85 ? journeySmoothstep(0.75, 1.6, t) : 1 - journeySmoothstep(1.85, kCollapseEndSeconds, t);
  }
  return r;
}

}  // namespace qwib
