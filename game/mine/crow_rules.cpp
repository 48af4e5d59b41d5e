/*
 * Computes the crow's progression from the mine record and the owned tree nodes. Inputs pass
 * through small helpers that replace NaN and infinity, so a damaged save still yields usable
 * numbers. Breaks feed XP into levels, and the best level reached sets the pecking speed through
 * the training level. A reqwib trades the current level for lasting factors, which is why the
 * training level is stored apart from the crow level.
 */
#include "game/mine/crow_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/amounts.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_mechanics.h"
#include "game/mine/mine_state.h"

namespace qwib {
namespace {

constexpr double kCrowLargest = std::numeric_limits<double>::max();
// Level-ups one call may take; a hostile XP total finishes over the next breaks.
constexpr int kCrowLevelUpsPerCall = 100000;

double crowFinite(double v, double fallback = 0) { return std::isfinite(v) ? v : fallback; }
double crowCap(double v) { return std::isnan(v) ? 0 : std::min(v, kCrowLargest); }
// Floors v and keeps it between lo and MAX_SAFE_AMOUNT. NaN and negative infinity give lo,
// positive infinity gives the upper bound; with lo = 1, 3.7 becomes 3 and -2 becomes 1.
double crowWhole(double v, double lo) {
  if (!std::isfinite(v)) return std::isnan(v) || v < 0 ? lo : MAX_SAFE_AMOUNT;
  return std::clamp(std::floor(v), lo, MAX_SAFE_AMOUNT);
}

constexpr std::array<CrowReqwibRow, 8> kCrowReqwibRows = {{
    {3, 1}, {5, 2}, {7, 3}, {7, 3}, {10, 4}, {12, 5}, {16, 6}, {20, 7}}};

}  // namespace

double crowXpNeeded(double level) {
  const double l = crowWhole(level, 1);
  // Level 1 needs 60. The second term starts above level 25, adding 120 at level 26; its max with
  // 0 keeps pow from taking a fractional power of a negative number, which would be NaN.
  return crowCap(std::max(1.0, std::floor(60 * std::pow(l, 1.55) + 120 * std::pow(std::max(0.0, l - 25), 1.25))));
}

double crowOreXp(double xpBase, bool golden, double highestArea, double reqwibs, double flockMemory) {
  const double base = std::max(1.0, std::floor(crowFinite(xpBase, 1)));
  const double area = std::max(0.0, crowFinite(highestArea));
  const double memory = std::isfinite(flockMemory) && flockMemory > 0 ? flockMemory : 1;
  // An xpBase of 4, golden, at area 2 with no reqwibs and memory 1 gives 4 × 2 × 1.3 = 10.4,
  // rounded up to 11.
  const double xp = std::ceil(base * (golden ? 2 : 1) * (1 + 0.15 * area) * crowReqwibXpFactor(reqwibs) * memory);
  return std::min(MAX_SAFE_AMOUNT, std::max(1.0, crowCap(xp)));
}

double addCrowXp(MineState& mine, double gain) {
  double level = crowWhole(mine.crowLevel, 1);
  double xp = crowWhole(mine.crowXp, 0);
  if (std::isfinite(gain) && gain > 0) xp = std::min(MAX_SAFE_AMOUNT, xp + gain);
  double gained = 0;
  // From level 1 with no XP, a gain of 250 pays 60 and then 175, ending at level 3 with 15 left
  // and 2 levels gained. When the loop limit stops it, the unspent XP stays in the record for the
  // next call.
  for (int i = 0; i < kCrowLevelUpsPerCall && level < MAX_SAFE_AMOUNT; ++i) {
    const double need = crowXpNeeded(level);
    if (xp < need) break;
    xp -= need;
    level += 1;
    gained += 1;
  }
  mine.crowLevel = level;
  mine.crowXp = xp;
  return gained;
}

double crowTrainingLevel(const MineState& mine) {
  return std::max({1.0, crowWhole(mine.crowLevel, 1), crowWhole(mine.crowTrainingLevel.value_or(1), 1)});
}

double crowBaseInterval(double trainingLevel, double legacyReqwibs) {
  const double t = std::isnan(trainingLevel) ? 1 : std::max(1.0, trainingLevel);
  const double g = std::clamp(crowFinite(legacyReqwibs, 0), 0.0, 8.0);
  // The lower bound on the interval falls from 0.24 s with no legacy reqwibs to 0.16 s with eight.
  // An infinite training level scales the interval to 0 and so lands on this bound.
  const double floor = std::max(0.16, 0.24 - 0.01 * g);
  const double scaled = 0.55 / ((1 + 0.015 * (t - 1)) * std::pow(1.06, g));
  return std::max(floor, std::isfinite(scaled) ? scaled : 0);
}

double crowTreeSpeed(const MineLevels& levels) {
  double speed = 1;
  if (mineNodeOwned(levels, "d_mine_peck_rhythm")) speed *= 1.35;
  if (mineNodeOwned(levels, "d_mine_unbroken_rhythm")) speed *= 1.25;
  if (mineNodeOwned(levels, "d_mine_work_pulse")) speed *= 1.05;
  return speed;
}

CrowPeckTiming crowPeckTiming(double base, double speed) {
  CrowPeckTiming t;
  const double b = std::isfinite(base) && base > 0 ? base : 0.55;
  t.speed = std::isfinite(speed) && speed > 0 ? speed : 1;
  t.interval = std::max(kCrowPeckFloorSeconds, b / t.speed);
  // With base 0.24 and speed 1.6875 the plain interval would be about 0.142 s. It is held at 0.18
  // s and the damage factor becomes 0.18 × 1.6875 / 0.24, about 1.27.
  t.damageFactor = std::max(1.0, kCrowPeckFloorSeconds * t.speed / b);
  return t;
}

CrowPeckTiming crowTiming(const MineState& mine, const MineLevels& levels) {
  // The interval depends on the legacy reqwib count, not on crowReqwibCount, so a new reqwib does
  // not shorten it directly.
  return crowPeckTiming(crowBaseInterval(crowTrainingLevel(mine), mine.crowReqwibLegacyCount.value_or(0)),
                        crowTreeSpeed(levels));
}

std::optional<CrowReqwibRow> crowReqwibRequirement(double count, bool deepNode) {
  const double n = crowWhole(count, 0);
  // crowWhole has made n a whole number from 0 up, so below 8 it is a valid index into the eight
  // rows.
  if (n < 8) return kCrowReqwibRows[static_cast<size_t>(n)];
  if (!deepNode) return std::nullopt;
  // Continues past the table: a count of 8 asks for level 20 and area 10, a count of 10 for level
  // 30 and area 16.
  return CrowReqwibRow{crowCap(20 + 5 * (n - 8)), crowCap(10 + 3 * (n - 8))};
}

double crowReqwibCount(const MineState& mine) { return crowWhole(mine.crowReqwibCount.value_or(0), 0); }

double crowReqwibDamageFactor(double n) {
  const double c = crowWhole(crowFinite(n, 0), 0);
  return crowCap(std::pow(1.25, std::min(8.0, c)) * std::pow(2, std::max(0.0, c - 8)));
}
double crowReqwibRarityFactor(double n) { return 1 + 0.1 * crowWhole(crowFinite(n, 0), 0); }
double crowReqwibGoldFactor(double n) { return 1 + 0.15 * crowWhole(crowFinite(n, 0), 0); }
double crowReqwibXpFactor(double n) { return crowCap(std::pow(1.25, crowWhole(crowFinite(n, 0), 0))); }

CrowReqwibStatus crowReqwibStatus(const MineState& mine, const MineLevels& levels) {
  CrowReqwibStatus s;
  s.unlocked = mineNodeOwned(levels, kCrowReqwibRootNode);
  s.next = crowReqwibRequirement(crowReqwibCount(mine), mineNodeOwned(levels, kCrowDeepReqwibNode));
  // With no next row both flags stay false, so ready() fails for a maxed crow.
  if (s.next) {
    s.levelMet = crowWhole(mine.crowLevel, 1) >= s.next->level;
    s.giantsMet = mineHighestArea(mine) >= s.next->giants;
  }
  return s;
}

bool performCrowReqwib(MineState& mine, const MineLevels& levels) {
  if (!crowReqwibStatus(mine, levels).ready()) return false;
  // This must run before the level is reset below, or the level just reached would be lost to the
  // training level.
  mine.crowTrainingLevel = crowTrainingLevel(mine);
  mine.crowReqwibCount = std::min(MAX_SAFE_AMOUNT, crowReqwibCount(mine) + 1);
  mine.crowLevel = 1;
  mine.crowXp = 0;
  return true;
}

// The order must match CrowTrackId, because crowDrainTarget and CrowTrackUnlocks use the enum
// value as an index.
const std::array<CrowTrack, 3> CROW_TRACKS = {{
    {CrowTrackId::Armor, "armor", "armor", "#94d2bd"},
    {CrowTrackId::Damage, "damage", "beak", "#f97316"},
    {CrowTrackId::Regen, "regen", "aura", "#a78bfa"},
}};

std::optional<CrowTrackId> parseCrowTrack(std::string_view name) {
  for (const CrowTrack& t : CROW_TRACKS)
    if (t.name == name) return t.id;
  return std::nullopt;
}

double crowTrackLevel(const MineState& mine, CrowTrackId id) {
  switch (id) {
    case CrowTrackId::Armor: return crowWhole(mine.crowArmorLevel, 0);
    case CrowTrackId::Damage: return crowWhole(mine.crowDamageLevel, 0);
    case CrowTrackId::Regen: return crowWhole(mine.crowRegenLevel, 0);
  }
  return 0;
}

double crowTrackBonusAt(double level) {
  const double l = crowWhole(crowFinite(level, 0), 0);
  // Level 100 gives 0.25 + 0.25 = 0.5; the root dominates below that level and the linear part
  // above it.
  return 0.025 * std::sqrt(l) + 0.0025 * l;
}

double crowTrackNextCost(double level) {
  const double l = crowWhole(crowFinite(level, 0), 0);
  // Level 0 costs 1250000 and level 1 costs 5000000. The extra factor of 1.1 first applies at
  // level 10 and compounds every ten levels.
  return crowCap(std::max(1.0, std::ceil(1250000 * (l + 1) * (l + 1) * std::pow(1.1, std::floor(l / 10)))));
}

std::string_view crowDrainTarget(const MineState& mine, const CrowTrackUnlocks& unlocks) {
  // A saved track wins even while its slot is locked. The returned view points at the table's
  // static name rather than at the text in the record, so it outlives changes to the record.
  if (auto id = parseCrowTrack(mine.crowDrainTarget)) return CROW_TRACKS[static_cast<int>(*id)].name;
  for (const CrowTrack& t : CROW_TRACKS)
    if (unlocks[t.id]) return t.name;
  return "armor";
}

}  // namespace qwib
