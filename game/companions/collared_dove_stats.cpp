/*
 * Derives the dove's display figures from its record, reports the Reqwib part as JSON and applies
 * instinct edits. The functions keep no state of their own. Both edits find their field through
 * doveInstinct and store it through clampInstinct, so an edited instinct ends up whole and within
 * range.
 */
#include "game/companions/collared_dove_stats.h"

#include <algorithm>
#include <cmath>

#include "game/companions/sparrow_state.h"

namespace qwib {

namespace {

// NaN and infinity give 0, so a sum that overflows to infinity resets the instinct instead of
// capping it at 100.
double clampInstinct(double value) { return std::isfinite(value) ? std::clamp(std::floor(value), 0.0, 100.0) : 0; }

}  // namespace

CollaredDoveStats collaredDoveStats(const CollaredDoveState& dove) {
  const double training = dove.seedTrainingLevel;
  const bool maxed = dove.reqwibCount >= 100;
  // Stops growing at training 50, where it reaches 2, while xpGainMultiplier below has no cap.
  const double seedSpeed = 1 + 0.02 * std::min(50.0, training);
  CollaredDoveStats stats;
  stats.xpNeeded = sparrowXpForLevel(dove.level);
  // Grows from 25000 at level 0 through 5e9 at level 25 to 1e15 at level 50.
  stats.seedTrainingCost = std::floor(25000 * std::pow(4e10, training / 50));
  stats.sweepSize = 8 + 20 * dove.instincts.sweep;
  stats.xpGainMultiplier = 1 + 0.08 * training;
  stats.speedMultiplier = seedSpeed * (1 + 0.3 * dove.instincts.scavenger) * (maxed ? 1.25 : 1);
  stats.goldenPopcornMultiplier = (1 + std::min(10.0, 0.01 * dove.level)) * (1 + dove.instincts.gilded);
  return stats;
}

Json collaredDoveReqwibJson(const CollaredDoveState& dove) {
  Json instincts = Json::object();
  instincts["scavenger"] = dove.instincts.scavenger;
  instincts["sweep"] = dove.instincts.sweep;
  instincts["gilded"] = dove.instincts.gilded;
  Json out = Json::object();
  out["level"] = dove.level;
  out["reqwibCount"] = dove.reqwibCount;
  out["unspentReqwibPoints"] = dove.unspentReqwibPoints;
  out["instincts"] = std::move(instincts);
  out["autoReqwibEnabled"] = dove.autoReqwibEnabled.value_or(false);
  out["autoReqwibInstinct"] = dove.autoReqwibInstinct ? Json(*dove.autoReqwibInstinct) : Json(nullptr);
  return out;
}

std::string setCollaredDoveInstincts(CollaredDoveState& dove, const Json& instincts) {
  if (!instincts.is_object()) return "instincts must be a record";
  // Checks the whole record before the second loop writes, so a bad last entry cannot leave
  // earlier ones applied.
  for (auto it = instincts.begin(); it != instincts.end(); ++it) {
    if (!doveInstinct(dove.instincts, it.key())) return "unknown instinct: " + it.key();
    if (!it->is_number() || !std::isfinite(it->get<double>()))
      return "instinct " + it.key() + " is not a finite number";
  }
  for (auto it = instincts.begin(); it != instincts.end(); ++it)
    *doveInstinct(dove.instincts, it.key()) = clampInstinct(it->get<double>());
  return "";
}

std::string addCollaredDoveInstinctLevels(CollaredDoveState& dove, std::string_view instinct, double levels) {
  double* field = doveInstinct(dove.instincts, instinct);
  if (!field) return "unknown instinct: " + std::string(instinct);
  if (!std::isfinite(levels)) return "levels must be a finite number";
  *field = clampInstinct(*field + levels);
  return "";
}

}  // namespace qwib
