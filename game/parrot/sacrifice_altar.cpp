/*
 * Takes skill points or aura from the host, adds them to the host's stored records and starts the
 * timers and flights that show the offering. Levels and targets are worked out from those records
 * at each question, so a payment must be written back before the next question is asked. An
 * offering is either a one-shot payment or a held stream, and update drives the stream along with
 * the timers, the delayed page turn and the aura owed back. A loaded record goes through
 * normalizeOnLoad first, which converts old counts and works out the refund.
 */
#include "game/parrot/sacrifice_altar.h"

#include <algorithm>
#include <cmath>

namespace qwib {
namespace {

constexpr std::string_view kAltarGold = "#f4d35e";
constexpr std::string_view kAltarGreen = "#4ade80";
constexpr std::string_view kAltarRed = "#ff6b6b";
constexpr std::string_view kAltarViolet = "#dfbcee";
constexpr std::string_view kAltarGrey = "#cbd5e1";
constexpr double kAltarHudInterval = 0.5;
constexpr double kAltarPi = 3.14159265358979323846;

// Negative, NaN and infinite input all give 0, so a broken amount offers nothing; 12.7 becomes 12.
double altarWhole(double v) { return std::isfinite(v) && v > 0 ? std::floor(v) : 0; }

}  // namespace

// Recomputed on each call, so a standing taken before a payment describes the state before it. The
// offering methods rely on that to notice a new level.
SacrificeStanding SacrificeAltar::standing() const {
  return sacrificeStandingOf(host_.sacrificeRecord(), host_.parrotReqwibs());
}

int SacrificeAltar::getCommonSacrificeMilestoneMaxPage() const { return commonSacrificeMilestoneMaxPage(standing()); }

SacrificeBonuses SacrificeAltar::bonuses() const { return sacrificeBonuses(standing(), host_.sacrificeRecord()); }

MythicSacrificeRecord SacrificeAltar::mythic() const { return readMythicSacrifice(host_.mythicRecord()); }

SacrificeReadiness SacrificeAltar::readiness() const {
  return sacrificeReadiness(standing(), host_.availableSkillPoints(), mythic(), host_.mythicAuraOwned());
}

// Returns the skill points the caller has to credit. They are reported once: the trimmed record is
// written back, so a second call finds nothing to refund. The aura part is already in pendingAura,
// which update hands out.
double SacrificeAltar::normalizeOnLoad() {
  Json& record = host_.sacrificeRecord();
  record = migrateSacrificeRecord(record);
  // The migration works out multiplierBonus as if there were no parrot Reqwib, which caps the
  // level at 3 or 6; this repeats it with the real number.
  refreshCommonSacrificeRewardState();
  MythicSacrificeRefund refund;
  const MythicSacrificeRecord m = readMythicSacrifice(host_.mythicRecord(), &refund);
  writeMythic(m);
  return refund.skillPoints;
}

// Reads the level back from the record, so it must run after a change of the count or the
// expansion flag. A factor of 1.2 is stored as 0.2.
void SacrificeAltar::refreshCommonSacrificeRewardState() {
  Json& record = host_.sacrificeRecord();
  if (!record.is_object()) record = migrateSacrificeRecord(record);
  record["multiplierBonus"] = sacrificeMilestoneProfile(commonSacrificeMilestoneLevel(standing())).auraQuantity - 1;
}

// Only records the points; taking them from the wallet is the caller's part. Fractions are
// dropped, so 2.9 counts as 2 and 0.5 changes nothing. Callers that pass notify as false report
// the change themselves.
void SacrificeAltar::addSkillPointSacrifice(double amount, bool notify) {
  const double points = altarWhole(amount);
  if (points <= 0) return;
  Json& record = host_.sacrificeRecord();
  if (!record.is_object()) record = migrateSacrificeRecord(record);
  const double count = standing().count + points;
  // An infinite sum would be read back as 0 and wipe the progress, so on overflow the old count
  // stays.
  record["skillPointsSacrificed"] = std::isfinite(count) ? count : standing().count;
  refreshCommonSacrificeRewardState();
  if (notify) host_.onBonusesChanged();
}

bool SacrificeAltar::unlockCommonMilestoneExpansion() {
  if (!canUnlockCommonMilestoneExpansion()) return false;
  if (host_.spiritAuraOwned() < COMMON_SACRIFICE_MILESTONE_EXPANSION_UNLOCK_COST) return false;
  if (!host_.spendSpiritAura(COMMON_SACRIFICE_MILESTONE_EXPANSION_UNLOCK_COST)) return false;
  // The first check needs level 3, so the record holds a count and must be an object by now. The
  // flag is set only after the aura was taken.
  host_.sacrificeRecord()["commonMilestoneExpansionUnlocked"] = true;
  refreshCommonSacrificeRewardState();
  host_.onBonusesChanged();
  return true;
}

void SacrificeAltar::spawnFlights(int count) {
  for (int i = 0; i < count; ++i) {
    SacrificePointFlight f;
    f.delay = 0.04 * i;
    f.duration = 0.55 + 0.25 * host_.random();
    f.startX = host_.playerX() + (host_.random() - 0.5) * 24;
    f.startY = host_.playerY() - 20 + (host_.random() - 0.5) * 12;
    f.endX = SACRIFICE_FLIGHT_END_X + (host_.random() - 0.5) * 16;
    f.endY = SACRIFICE_FLIGHT_END_Y;
    f.lateralBend = (host_.random() - 0.5) * 80;
    f.arcHeight = 40 + 40 * host_.random();
    f.phase = host_.random() * 2 * kAltarPi;
    f.size = 14 + 4 * host_.random();
    flights_.push_back(f);
  }
  if (flights_.size() > SACRIFICE_POINT_FLIGHT_LIMIT)
    flights_.erase(flights_.begin(), flights_.end() - static_cast<std::ptrdiff_t>(SACRIFICE_POINT_FLIGHT_LIMIT));
}

// A positive target is the threshold of a common milestone; a negative one is a mythic level, such
// as -2 for the second. 0 means that nothing is being shown.
void SacrificeAltar::startUnlock(double target) {
  unlockTimer_ = SACRIFICE_MILESTONE_UNLOCK_DURATION;
  unlockTarget_ = target;
}

// Must run after the offer is recorded, because it compares the new level with levelBefore.
// Otherwise progress is counted inside the current milestone: a count of 5450 is 5000 of 10000
// towards II.
void SacrificeAltar::announceOffer(double offer, int levelBefore) {
  const SacrificeStanding s = standing();
  const int level = commonSacrificeMilestoneLevel(s);
  if (level > levelBefore) {
    host_.say("expedition.sacrifice.milestoneUnlocked", {{"label", sacrificeMilestoneProfile(level).label}}, kAltarGreen);
  } else {
    const double target = commonSacrificeMilestoneTarget(s);
    const int milestone = commonSacrificeMilestoneLevelByTarget(target);
    host_.say("expedition.sacrifice.milestoneProgress",
              {{"milestone", sacrificeMilestoneProfile(milestone).label},
               {"progress", host_.formatNumber(commonSacrificeMilestoneProgressByTarget(s.count, target))},
               {"target", host_.formatNumber(commonSacrificeMilestoneCostByTarget(target))}},
              kAltarGold);
  }
  host_.say("expedition.sacrifice.pointsSpent", {{"amount", host_.formatNumber(offer)}}, kAltarGrey);
}

// Tries a mythic payment once the last common milestone is reached, then the expansion when no
// target is left, then an offer towards the current target. The mode matters only for that last
// one. A running cast refuses without a message.
bool SacrificeAltar::trySacrificeSpiritTrash(std::string_view mode) {
  const SacrificeStanding s = standing();
  if (castTimer_ > 0) return false;
  if (commonSacrificeMilestoneLevel(s) >= COMMON_SACRIFICE_MILESTONE_COUNT) {
    if (!isMythicSacrificeOpen(s)) {
      host_.say("expedition.sacrifice.mythic.requires", {}, kAltarViolet);
      return false;
    }
    // The one-shot form of the mythic hold: whatever is held of both parts, up to what is owed.
    MythicSacrificeRecord m = mythic();
    if (m.level >= MYTHIC_SACRIFICE_MAX_LEVEL || !mythicPayable(m)) {
      host_.say(m.level >= MYTHIC_SACRIFICE_MAX_LEVEL ? "expedition.sacrifice.mythic.awakened" : "expedition.sacrifice.mythic.needBoth", {},
                kAltarViolet);
      return false;
    }
    const MythicSacrificeCost cost = mythicSacrificeCost(m.level + 1);
    // Index m.level is the entry of the level being paid for, m.level + 1. It refers into the
    // local copy, so nothing lasts until writeMythic.
    auto& paid = m.contributions[static_cast<std::size_t>(m.level)];
    const double points = std::min(host_.availableSkillPoints(), cost.skillPoints - paid.skillPoints);
    double aura = std::min(altarWhole(host_.mythicAuraOwned()), cost.aura - paid.aura);
    if (points > 0) host_.spendSkillPoints(points);
    // Aura that could not be taken is not credited; the points of the same payment still are.
    if (aura > 0 && !host_.spendMythicAura(aura)) aura = 0;
    paid.skillPoints += std::max(0.0, points);
    paid.aura += std::max(0.0, aura);
    castTimer_ = SACRIFICE_CAST_DURATION;
    if (paid.skillPoints >= cost.skillPoints && paid.aura >= cost.aura) {
      ++m.level;
      startUnlock(-m.level);
      host_.say("expedition.sacrifice.mythic.unlocked", {}, kAltarGreen);
      host_.onBonusesChanged();
    }
    writeMythic(m);
    host_.requestSave();
    return true;
  }

  const double target = commonSacrificeMilestoneTarget(s);
  // A target of 0 means that the milestones open at the moment are all reached: three without the
  // expansion, six with it.
  if (target <= 0) {
    if (canUnlockCommonMilestoneExpansion()) {
      const double owned = altarWhole(host_.spiritAuraOwned());
      if (owned < COMMON_SACRIFICE_MILESTONE_EXPANSION_UNLOCK_COST) {
        host_.say("expedition.sacrifice.needSpiritAura", {{"amount", host_.formatNumber(COMMON_SACRIFICE_MILESTONE_EXPANSION_UNLOCK_COST)}},
                  kAltarRed);
        host_.say("expedition.sacrifice.ownedAmount", {{"amount", host_.formatNumber(owned)}}, kAltarGrey);
        return false;
      }
      if (!unlockCommonMilestoneExpansion()) {
        host_.say("expedition.sacrifice.notEnoughAura", {}, kAltarRed);
        return false;
      }
      host_.say("expedition.sacrifice.expansionUnlocked", {}, kAltarGreen);
      host_.say("expedition.sacrifice.expansionAvailable", {}, kAltarGold);
      host_.say("expedition.sacrifice.spiritAuraSpent",
                {{"amount", host_.formatNumber(COMMON_SACRIFICE_MILESTONE_EXPANSION_UNLOCK_COST)}}, kAltarGrey);
      castTimer_ = SACRIFICE_CAST_DURATION;
      // Shows the first milestone the expansion opened, IV at 360450. The page turn set below
      // waits in update until this display ends.
      startUnlock(commonSacrificeMilestoneThreshold(4));
      pendingPage_ = 1;
      host_.requestSave();
      return true;
    }
    if (s.expansionUnlocked && s.parrotReqwibs < 1) {
      host_.say("misc.lockedParrotReqwibI", {}, kAltarRed);
      host_.say("misc.needParrotReqwibI", {}, kAltarGrey);
    } else {
      host_.say("expedition.sacrifice.allUnlocked", {}, kAltarGreen);
    }
    return false;
  }

  const double available = altarWhole(host_.availableSkillPoints());
  if (available < 1) {
    host_.say("expedition.sacrifice.needPoints", {}, kAltarRed);
    host_.say("expedition.sacrifice.earnPoints", {}, kAltarGrey);
    return false;
  }
  // The offer is capped by what the current milestone still needs, so it reaches one milestone at
  // most and the surplus stays in the wallet: with 2000 held and 300 missing, "all" takes 300.
  const double remaining =
      commonSacrificeMilestoneCostByTarget(target) - commonSacrificeMilestoneProgressByTarget(s.count, target);
  const double offer = sacrificeOfferAmount(available, remaining, sacrificeOfferFraction(mode));
  if (offer < 1) return false;
  const int levelBefore = commonSacrificeMilestoneLevel(s);
  host_.spendSkillPoints(offer);
  addSkillPointSacrifice(offer, false);
  castTimer_ = SACRIFICE_CAST_DURATION;
  spawnFlights(sacrificeOfferFlightCount(offer, host_.reducedMotion()));
  if (getCommonSacrificeMilestoneLevel() > levelBefore) {
    startUnlock(target);
    const double next = getCommonSacrificeMilestoneTarget();
    // The next target may sit on another page. The turn is left to update, so the reached
    // milestone stays in view while its unlock plays.
    if (next > 0) pendingPage_ = (commonSacrificeMilestoneLevelByTarget(next) - 1) / SACRIFICE_MILESTONE_PAGE_SIZE;
  }
  announceOffer(offer, levelBefore);
  host_.onBonusesChanged();
  host_.requestSave();
  hudDirty_ = true;
  return true;
}

// True when at least one part can move forward, since points and aura are paid independently. The
// maximum is checked first because m.level serves as an index below.
bool SacrificeAltar::mythicPayable(const MythicSacrificeRecord& m) const {
  if (m.level >= MYTHIC_SACRIFICE_MAX_LEVEL) return false;
  const MythicSacrificeCost cost = mythicSacrificeCost(m.level + 1);
  const auto& paid = m.contributions[static_cast<std::size_t>(m.level)];
  return (host_.availableSkillPoints() >= 1 && paid.skillPoints < cost.skillPoints) ||
         (host_.mythicAuraOwned() >= 1 && paid.aura < cost.aura);
}

// Starts a stream only when it can pay something. Otherwise the one-shot path gives the answer,
// which may be a refusal message or the purchase of the expansion.
void SacrificeAltar::beginHold() {
  if (isHolding()) return;
  const SacrificeStanding s = standing();
  if (commonSacrificeMilestoneLevel(s) >= COMMON_SACRIFICE_MILESTONE_COUNT) {
    const MythicSacrificeRecord m = mythic();
    if (isMythicSacrificeOpen(s) && mythicPayable(m)) {
      mythicHolding_ = true;
      mythicStreamLevel_ = -1;
      return;
    }
    trySacrificeSpiritTrash("all");
    return;
  }
  if (commonSacrificeMilestoneTarget(s) > 0 && host_.availableSkillPoints() >= 1) {
    hold_.start();
    return;
  }
  trySacrificeSpiritTrash("all");
}

// May be called when nothing is held: the host is told and a save requested only if a stream was
// running. Streamed payments request no save themselves unless they unlock something, so the rest
// depends on this call.
void SacrificeAltar::endHold() {
  const bool was = isHolding();
  hold_.stop();
  mythicHolding_ = false;
  mythicStreamLevel_ = -1;
  if (was) {
    host_.onBonusesChanged();
    host_.requestSave();
    hudDirty_ = true;
  }
}

void SacrificeAltar::holdStep(double dt) {
  const SacrificeStanding s = standing();
  const double target = commonSacrificeMilestoneTarget(s);
  const double available = altarWhole(host_.availableSkillPoints());
  if (target <= 0 || available < 1) {
    // In the pause after an unlock the hold stays alive though nothing can be paid. Advancing with
    // 0 remaining only runs the pause down, and the step after it ends the hold.
    if (!hold_.paused()) endHold();
    else hold_.advance(dt, available, target, 0);
    return;
  }
  const double remaining =
      commonSacrificeMilestoneCostByTarget(target) - commonSacrificeMilestoneProgressByTarget(s.count, target);
  const double offer = hold_.advance(dt, available, target, remaining);
  if (offer < 1) return;
  const int levelBefore = commonSacrificeMilestoneLevel(s);
  host_.spendSkillPoints(offer);
  addSkillPointSacrifice(offer, false);
  if (!host_.reducedMotion()) spawnFlights(2);
  hudDirty_ = true;
  if (getCommonSacrificeMilestoneLevel() > levelBefore) {
    startUnlock(target);
    // Points wait out this pause before they flow into the next milestone, whose stream rate is
    // then set anew.
    hold_.pause(SACRIFICE_HOLD_PAUSE_AFTER_UNLOCK);
    // An offer never exceeds what the milestone still needs, so the level has risen by exactly
    // one.
    host_.say("expedition.sacrifice.milestoneUnlocked", {{"label", sacrificeMilestoneProfile(levelBefore + 1).label}}, kAltarGreen);
    host_.onBonusesChanged();
    const double next = getCommonSacrificeMilestoneTarget();
    if (next > 0) pendingPage_ = (commonSacrificeMilestoneLevelByTarget(next) - 1) / SACRIFICE_MILESTONE_PAGE_SIZE;
    host_.requestSave();
  }
  if (offer >= available) endHold();
}

void SacrificeAltar::mythicHoldStep(double dt) {
  MythicSacrificeRecord m = mythic();
  if (m.level >= MYTHIC_SACRIFICE_MAX_LEVEL || !mythicPayable(m)) {
    endHold();
    return;
  }
  const MythicSacrificeCost cost = mythicSacrificeCost(m.level + 1);
  auto& paid = m.contributions[static_cast<std::size_t>(m.level)];
  const double heldPoints = altarWhole(host_.availableSkillPoints());
  const double heldAura = altarWhole(host_.mythicAuraOwned());
  const double owedPoints = cost.skillPoints - paid.skillPoints, owedAura = cost.aura - paid.aura;
  // Both rates are set once per level, from the amounts at its start: 480 aura held with 1200 owed
  // gives 480 / 2.4 = 200 per second. One part may finish well before the other.
  if (mythicStreamLevel_ != m.level) {
    mythicStreamLevel_ = m.level;
    mythicPoints_.reset();
    mythicAura_.reset();
    mythicPoints_.retarget(heldPoints, owedPoints);
    mythicAura_.retarget(heldAura, owedAura);
  }
  const double points = mythicPoints_.advance(dt, heldPoints, owedPoints);
  double aura = mythicAura_.advance(dt, heldAura, owedAura);
  if (points < 1 && aura < 1) return;
  if (points >= 1) host_.spendSkillPoints(points);
  if (aura >= 1 && !host_.spendMythicAura(aura)) aura = 0;
  paid.skillPoints += points;
  paid.aura += aura;
  hudDirty_ = true;
  if (!host_.reducedMotion() && points >= 1) spawnFlights(2);
  if (paid.skillPoints >= cost.skillPoints && paid.aura >= cost.aura) {
    ++m.level;
    startUnlock(-m.level);
    host_.say("expedition.sacrifice.mythic.unlocked", {}, kAltarGreen);
    writeMythic(m);
    host_.onBonusesChanged();
    host_.requestSave();
    endHold();
    return;
  }
  writeMythic(m);
}

// toJson writes only the fields it knows, so other keys of the stored record are copied over
// before it is replaced. Where both have a key, the new value wins.
void SacrificeAltar::writeMythic(const MythicSacrificeRecord& record) {
  Json& stored = host_.mythicRecord();
  Json written = toJson(record);
  if (stored.is_object())
    for (auto it = stored.begin(); it != stored.end(); ++it)
      if (!written.contains(it.key())) written[it.key()] = it.value();
  stored = std::move(written);
}

void SacrificeAltar::update(double dt) {
  // The negated test also rejects NaN, which would leave flights whose elapsed time never reaches
  // their end.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  castTimer_ = std::max(0.0, castTimer_ - dt);
  if (unlockTimer_ > 0) {
    unlockTimer_ = std::max(0.0, unlockTimer_ - dt);
    if (unlockTimer_ == 0) unlockTarget_ = 0;
  }
  if (unlockTimer_ == 0 && pendingPage_ >= 0) {
    setPage(pendingPage_);
    pendingPage_ = -1;
  }
  pageTransitionTimer_ = std::max(0.0, pageTransitionTimer_ - dt);
  hudTimer_ = std::max(0.0, hudTimer_ - dt);
  for (SacrificePointFlight& f : flights_) f.elapsed += dt;
  std::erase_if(flights_, [](const SacrificePointFlight& f) { return f.elapsed >= f.delay + f.duration; });
  if (hold_.active()) holdStep(dt);
  if (mythicHolding_) mythicHoldStep(dt);
  // Aura a load took back returns once the inventory takes it.
  MythicSacrificeRecord m = mythic();
  // All or nothing: pendingAura is cleared only after the inventory took it, otherwise the next
  // step asks again.
  if (m.pendingAura >= 1 && host_.addMythicAura(m.pendingAura)) {
    m.pendingAura = 0;
    writeMythic(m);
    host_.requestSave();
  }
}

void SacrificeAltar::recordMythicEliteKill(bool isBoss) {
  if (host_.parrotReqwibs() < 3) return;
  MythicSacrificeRecord m = mythic();
  if (m.level < 2) return;
  m.eliteKills = std::min(MYTHIC_SACRIFICE_ELITE_GOAL, m.eliteKills + (isBoss ? 4 : 1));
  // The cap drops any surplus, so a boss killed at 11 gives 12 and not 15. relicDrops grows only
  // with a granted relic, so a refused one is offered again.
  if (m.eliteKills >= MYTHIC_SACRIFICE_ELITE_GOAL && host_.grantMythicRelic(nextMythicRelicId(m.relicDrops))) {
    m.eliteKills = 0;
    m.relicDrops += 1;
  }
  writeMythic(m);
  host_.requestSave();
}

int SacrificeAltar::pageCount() const {
  const SacrificeStanding s = standing();
  if (s.parrotReqwibs >= 3) return 7;
  return getCommonSacrificeMilestoneMaxPage() + 1;
}

void SacrificeAltar::setPage(int page) {
  const int clamped = std::clamp(page, 0, pageCount() - 1);
  if (clamped == page_) return;
  previousPage_ = page_;
  pageDirection_ = clamped > page_ ? 1 : -1;
  page_ = clamped;
  pageTransitionTimer_ = SACRIFICE_MILESTONE_PAGE_TRANSITION_DURATION;
}

void SacrificeAltar::showCurrentPage() {
  const SacrificeStanding s = standing();
  int page = pageCount() - 1;
  if (commonSacrificeMilestoneLevel(s) < COMMON_SACRIFICE_MILESTONE_COUNT || s.parrotReqwibs < 3) {
    const double target = commonSacrificeMilestoneTarget(s);
    // With no target left, the highest reached level picks the page; the minimum of 1 keeps level
    // - 1 from going negative.
    const int level = target > 0 ? commonSacrificeMilestoneLevelByTarget(target)
                                 : std::max(1, commonSacrificeMilestoneLevel(s));
    page = (level - 1) / SACRIFICE_MILESTONE_PAGE_SIZE;
  }
  page_ = previousPage_ = std::clamp(page, 0, pageCount() - 1);
  pageTransitionTimer_ = 0;
}

// A true answer clears the mark. A change within the interval stays marked, so it is reported late
// rather than lost.
bool SacrificeAltar::takeHudRefresh() {
  if (!hudDirty_ || hudTimer_ > 0) return false;
  hudDirty_ = false;
  hudTimer_ = kAltarHudInterval;
  return true;
}

void SacrificeAltar::resetAnimation() {
  endHold();
  castTimer_ = unlockTimer_ = unlockTarget_ = 0;
  pendingPageTurnTimer_ = 0;
  pendingPage_ = -1;
  page_ = previousPage_ = 0;
  pageTransitionTimer_ = 0;
  pageDirection_ = 1;
  flights_.clear();
}

}  // namespace qwib
