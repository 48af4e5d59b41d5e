/*
 * Pays for time in which the game loop did not run and shifts timed buffs by the same gap. The
 * load path measures the gap from the host's last active time, stamps the new time, caps the paid
 * seconds and may leave a summary to show. The hidden-tab path is handed both durations and pays
 * their difference without a summary. Twigs are paid in whole numbers, while fractions of skill
 * points wait in an accumulator for the next call. The buff shift needs the old last active time,
 * so a caller must read it before applyOfflineEarnings overwrites it.
 */
#include "game/economy/prestige/offline_earnings.h"

#include <algorithm>
#include <cmath>

#include "game/economy/prestige/offline_host.h"

namespace qwib {
namespace {

bool positiveFinite(const Json& value) {
  return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() > 0;
}

// With last = 1000 and away = 500, an expiresAt of 1200 becomes 1700, so 200 ms are still left on
// return; one of 900 had run out and stays.
bool shiftExpiring(Json& buffs, double last, double away) {
  bool moved = false;
  auto shift = [&](Json& record) {
    if (!record.is_object()) return;
    auto at = record.find("expiresAt");
    if (at == record.end() || !positiveFinite(*at) || at->get<double>() <= last) return;
    *at = at->get<double>() + away;
    moved = true;
  };
  // The parrot buffs are one record per type, the contract buffs a list per type.
  if (buffs.is_array() || buffs.is_object())
    for (Json& record : buffs) {
      if (record.is_array())
        for (Json& item : record) shift(item);
      else
        shift(record);
    }
  return moved;
}

}  // namespace

bool OfflineEarnings::isOfflineRewardsUnlocked() const { return host_.nestTier() >= 1; }

// A companion rate of 2 twigs per second gives 2 * 0.55 = 1.1 while away.
double OfflineEarnings::twigRate() const {
  if (!host_.redPandaAssisting() || !isOfflineRewardsUnlocked()) return 0;
  const double rate = host_.companionTwigRatePerSecond();
  return std::isfinite(rate) ? RED_PANDA_OFFLINE_SHARE * std::max(0.0, rate) : 0;
}

void OfflineEarnings::applyOfflineEarnings(double nowMs) {
  pendingOfflineRewardSummary.reset();
  const double last = host_.lastActiveAt();
  // Stamped before the check below, so a damaged time is replaced too and the same span is not
  // paid again by a later call.
  host_.setLastActiveAt(nowMs);
  // A clock set back (or a damaged time) pays nothing.
  if (!(std::isfinite(last) && last > 0 && last < nowMs)) {
    host_.refreshOfflineRewardsNotification();
    return;
  }
  // Only the paid time is capped: ten hours away give 28800 seconds here, but the summary still
  // reports 600 minutes away beside 480 paid.
  const double seconds = std::min(OFFLINE_CAP_SECONDS, (nowMs - last) / 1000);
  if (seconds > 0) host_.advanceNestCultivation(seconds);
  // The fraction is dropped, and tree work advances only when at least one whole twig was earned.
  const double twigs = std::floor(twigRate() * seconds);
  if (twigs > 0) {
    host_.addTwigs(twigs);
    host_.advanceBackgroundTreeWork(seconds);
    host_.reportGain("twigs", twigs);
    host_.refreshCurrencyHud();
    pendingOfflineRewardSummary = OfflineRewardSummary{
        seconds / 60,
        (nowMs - last) / 60000,
        {{"twigs", "misc.offlineRewardTwigsLabel", twigs, "misc.offlineRewardTwigsDesc", "#d8a24a", "twig"}}};
  } else if (seconds >= OFFLINE_SUMMARY_MIN_SECONDS) {
    pendingOfflineRewardSummary = OfflineRewardSummary{seconds / 60, (nowMs - last) / 60000, {}};
  }
  if (seconds > 0) host_.requestSave();
  host_.refreshOfflineRewardsNotification();
}

void OfflineEarnings::applyHiddenTabEarnings(double realSeconds, double simulatedSeconds) {
  if (!std::isfinite(realSeconds) || realSeconds < 0.25) return;
  const double simulated = std::isfinite(simulatedSeconds) ? std::max(0.0, simulatedSeconds) : 0;
  // With 60 seconds hidden and 12 simulated, 48 are left to pay; a simulated time that is not
  // finite counts as 0.
  const double rest = std::max(0.0, realSeconds - simulated);
  if (rest > 0.05) host_.advanceNestCultivation(rest);
  double rate = 0;
  // A locked nest earns nothing. On the nest map the nest's own rate replaces the companion's
  // share instead of adding to it.
  if (!host_.nestLocked()) rate = host_.onNestMap() ? std::max(0.0, host_.nestOwnTwigRate()) : twigRate();
  const double twigs = std::floor(rate * rest);
  bool paid = false;
  if (twigs > 0) {
    host_.addTwigs(twigs);
    host_.reportGain("twigs", twigs);
    host_.advanceBackgroundTreeWork(rest);
    paid = true;
  }
  const double spRate = host_.fieldNotesSkillPointsPerSecond();
  double spPerSecond = 0;
  if (std::isfinite(spRate) && spRate > 0) {
    spPerSecond = spRate;
    // With 0.7 stored and 0.96 earned, 1 point is granted and 0.66 stays for next time.
    expeditionPassiveSkillPointAccumulator += spRate * rest;
    const double whole = std::floor(expeditionPassiveSkillPointAccumulator);
    if (whole >= 1) {
      expeditionPassiveSkillPointAccumulator -= whole;
      host_.grantExpeditionSkillPoints(whole);
      paid = true;
    }
  }
  host_.settleBackgroundRate("twigs", rate);
  host_.settleBackgroundRate("parrotsp", spPerSecond);
  if (paid) host_.refreshCurrencyHud();
  if (paid || rest > 0.05) host_.requestSave();
}

void OfflineEarnings::resetOfflineProgressForEvolution(double nowMs) {
  pendingOfflineRewardSummary.reset();
  host_.setLastActiveAt(nowMs);
}

bool shiftTimedBuffsForAbsence(Json& activeFishBuffs, Json& market, double lastActiveAt, double nowMs,
                               double fishBuffDurationMs) {
  if (!(std::isfinite(lastActiveAt) && lastActiveAt > 0 && std::isfinite(nowMs) && nowMs > lastActiveAt)) return false;
  const double away = nowMs - lastActiveAt;
  bool moved = false;
  if (activeFishBuffs.is_object()) {
    for (Json& record : activeFishBuffs) {
      if (!record.is_object()) continue;
      auto at = record.find("activatedAt");
      if (at == record.end() || !positiveFinite(*at)) continue;
      // Fish buffs store their start, so the end is worked out: started at 1000 with a duration of
      // 600, one still runs at 1500 and moves.
      if (at->get<double>() + fishBuffDurationMs <= lastActiveAt) continue;
      *at = at->get<double>() + away;
      moved = true;
    }
  }
  if (market.is_object()) {
    for (const char* key : {"activeParrotBuffs", "activeContractBuffs"}) {
      auto it = market.find(key);
      if (it != market.end() && shiftExpiring(*it, lastActiveAt, away)) moved = true;
    }
  }
  return moved;
}

}  // namespace qwib
