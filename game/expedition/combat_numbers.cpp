/*
 * Works on a list the caller owns: a push either folds the entry into a live number or appends it
 * in a lane, and the update moves, ages and trims what is there. Nothing is remembered between
 * calls, so merging and lane choice rest only on the fields of the numbers in the list. Expired
 * numbers stay in the list until the next update, which is why the push checks timers itself.
 */
#include "game/expedition/combat_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "game/base/amounts.h"
#include "game/base/js_text.h"

namespace qwib {
namespace {

constexpr int kCombatNumberLaneCount = 7;
// Lanes alternate left and right of the centre, each pair 7 higher than the last. Both offset
// tables are indexed by lane, so they must keep the same length as the lane count.
constexpr double kCombatLaneOffsetX[kCombatNumberLaneCount] = {0, -18, 18, -36, 36, -52, 52};
constexpr double kCombatLaneOffsetY[kCombatNumberLaneCount] = {0, -7, -7, -14, -14, -21, -21};
// A live number holds its lane near its anchor until it is this close to fading.
constexpr double kCombatLaneHoldTimer = 0.25;
constexpr double kCombatLaneReachX = 64;
constexpr double kCombatLaneReachY = 56;
// A merged number stays up for at least this share of the new entry's duration.
constexpr double kCombatMergeKeepShare = 0.72;

double combatKindOffsetX(CombatNumberKind kind) {
  switch (kind) {
    case CombatNumberKind::Incoming:
      return -30;
    case CombatNumberKind::Heal:
      return 30;
    case CombatNumberKind::Reward:
      return 36;
    case CombatNumberKind::Damage:
    case CombatNumberKind::Status:
      break;
  }
  return 0;
}

int resolvedCombatPriority(const CombatNumber& number) {
  return number.priority >= 0 ? number.priority : defaultCombatNumberPriority(number.kind);
}

// Anchors are compared rather than current positions, so a number that has drifted upward still
// blocks its lane. Status numbers block none.
bool holdsCombatLaneNear(const CombatNumber& other, double anchorX, double anchorY) {
  return other.timer > kCombatLaneHoldTimer && other.kind != CombatNumberKind::Status &&
         std::fabs(other.anchorX - anchorX) <= kCombatLaneReachX &&
         std::fabs(other.anchorY - anchorY) <= kCombatLaneReachY;
}

int pickCombatLane(const std::vector<CombatNumber>& list, double anchorX, double anchorY) {
  bool taken[kCombatNumberLaneCount] = {};
  int nearby = 0;
  for (const CombatNumber& other : list) {
    if (!holdsCombatLaneNear(other, anchorX, anchorY)) continue;
    ++nearby;
    if (other.lane >= 0 && other.lane < kCombatNumberLaneCount) taken[other.lane] = true;
  }
  for (int lane = 0; lane < kCombatNumberLaneCount; ++lane) {
    if (!taken[lane]) return lane;
  }
  // With every lane taken at least seven numbers are nearby, so the count wraps round: 7 gives
  // lane 0, 9 gives lane 2.
  return nearby % kCombatNumberLaneCount;
}

// Priority dominates and the remaining time breaks ties. A damage number of priority 1 with 0.4 of
// its 0.8 s left scores 10.5, while a fresh one of priority 2 scores 21 and outlasts it.
double combatDropScore(const CombatNumber& number) {
  const double fraction = number.duration > 0 ? number.timer / number.duration : 0;
  return 10.0 * resolvedCombatPriority(number) + fraction;
}

}  // namespace

int defaultCombatNumberPriority(CombatNumberKind kind) {
  switch (kind) {
    case CombatNumberKind::Status:
      return 4;
    case CombatNumberKind::Reward:
      return 3;
    case CombatNumberKind::Incoming:
    case CombatNumberKind::Heal:
      return 2;
    case CombatNumberKind::Damage:
      break;
  }
  return 1;
}

std::string formatParrotIncomingAmount(double amount) {
  if (std::fabs(amount) >= 0.1 || amount == 0 || !std::isfinite(amount)) return formatNumber(amount, 1);
  // Two significant digits, written as a browser's toPrecision(2) would.
  std::string text = js::toExponential(amount, 1);  // "-d.de-N"
  const std::size_t e = text.find('e');
  // For 0.0456 the text is "4.6e-2": the exponent -2 gives one zero after the point, then the
  // digits 4 and 6 follow, making "0.046".
  const int exponent = std::atoi(text.c_str() + e + 1);
  if (exponent < -6) return text;
  const bool negative = text[0] == '-';
  const std::size_t lead = negative ? 1 : 0;
  std::string out = negative ? "-0." : "0.";
  // Rounding can lift the exponent to -1, as 0.0999 becomes "1.0e-1"; the zero count is then 0 and
  // the result "0.10", so the count does not go negative.
  out.append(static_cast<std::size_t>(-exponent - 1), '0');
  out += text[lead];
  out += text[lead + 2];
  return out;
}

std::string formatCombatNumberValue(const CombatNumber& number) {
  switch (number.format) {
    case CombatNumberFormat::Damage:
      return formatNumber(number.amount, 1);
    case CombatNumberFormat::Incoming:
      return "-" + formatParrotIncomingAmount(number.amount);
    case CombatNumberFormat::SkillPoints:
    case CombatNumberFormat::Counted:
      return "+" + formatNumber(number.amount) + number.suffix;
    case CombatNumberFormat::Plain:
      break;
  }
  return number.value;
}

void pushCombatNumber(std::vector<CombatNumber>& list, CombatNumber entry) {
  // Resolved before the merge search, since the comparison there needs a real priority and not the
  // -1 marker.
  entry.priority = resolvedCombatPriority(entry);
  if (entry.hitCount < 1) entry.hitCount = 1;

  if (!entry.mergeKey.empty()) {
    for (CombatNumber& live : list) {
      // A number whose time has run out may still be listed; skipping it keeps a merge from
      // bringing it back.
      if (live.timer <= 0 || live.mergeTimer <= 0) continue;
      if (live.mergeKey != entry.mergeKey || live.displayTarget != entry.displayTarget) continue;
      live.amount += entry.amount;
      live.hitCount += entry.hitCount;
      // Plain text cannot be rebuilt from the summed amount, so the newest text replaces the old.
      // The live number's format decides, not the entry's.
      if (live.format == CombatNumberFormat::Plain) {
        live.value = std::move(entry.value);
      } else {
        live.value = formatCombatNumberValue(live);
      }
      // With 0.2 s left and a new duration of 0.9, the timer rises to 0.648; a longer remaining
      // time is left alone.
      live.timer = std::max(live.timer, kCombatMergeKeepShare * entry.duration);
      live.mergeTimer = std::max(live.mergeTimer, entry.mergeTimer);
      if (entry.priority >= resolvedCombatPriority(live)) {
        live.color = std::move(entry.color);
        live.priority = entry.priority;
      }
      live.emphasis = live.emphasis || entry.emphasis;
      return;
    }
  }

  // The anchor must be saved before x and y are overwritten with the lane offsets, because later
  // pushes measure nearness from it.
  entry.anchorX = entry.x;
  entry.anchorY = entry.y;
  entry.lane = entry.kind == CombatNumberKind::Status ? 0 : pickCombatLane(list, entry.anchorX, entry.anchorY);
  // An incoming number raised at x 100 that gets lane 1 lands at 100 - 18 - 30 = 52, and 7 above
  // its anchor.
  entry.x = entry.anchorX + kCombatLaneOffsetX[entry.lane] + combatKindOffsetX(entry.kind);
  entry.y = entry.anchorY + kCombatLaneOffsetY[entry.lane];
  if (entry.format != CombatNumberFormat::Plain) entry.value = formatCombatNumberValue(entry);
  list.push_back(std::move(entry));
}

void updateCombatNumbers(std::vector<CombatNumber>& list, double dt, std::size_t cap) {
  // The negated test also turns a NaN step into 0, and a negative one cannot give numbers time
  // back.
  if (!(dt > 0)) dt = 0;
  for (CombatNumber& number : list) {
    number.y += number.velY * dt;
    number.timer -= dt;
    number.mergeTimer = std::max(0.0, number.mergeTimer - dt);
  }
  std::erase_if(list, [](const CombatNumber& number) { return !(number.timer > 0); });
  while (list.size() > cap) {
    // On equal scores the first minimum is taken, so the number nearer the front of the list goes.
    auto lowest = std::min_element(list.begin(), list.end(), [](const CombatNumber& a, const CombatNumber& b) {
      return combatDropScore(a) < combatDropScore(b);
    });
    list.erase(lowest);
  }
}

void pushParrotIncomingDamage(std::vector<CombatNumber>& list, double amount) {
  if (!(amount > 0) || !std::isfinite(amount)) return;
  CombatNumber entry;
  entry.amount = amount;
  entry.format = CombatNumberFormat::Incoming;
  entry.kind = CombatNumberKind::Incoming;
  entry.color = "#fb7185";
  entry.timer = entry.duration = 0.9;
  entry.velY = 0;  // the health bar moves it, not the world
  entry.displayTarget = kParrotHealthBarTarget;
  entry.mergeKey = "incoming:parrot";
  // Each merge restarts this window, so hits less than 0.12 s apart keep feeding one number.
  entry.mergeTimer = 0.12;
  entry.priority = 3;
  pushCombatNumber(list, std::move(entry));
}

}  // namespace qwib
