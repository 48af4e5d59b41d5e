/*
 * Repairs a mine record in place and carries older saves forward, together with the resources,
 * saved levels and gold ore they touch. ensureMineState runs its numbered steps in order, and
 * later steps rely on earlier ones: XP is clamped before it is multiplied, and old currencies are
 * topped up before they are exchanged. Version markers in the record keep the one-time conversions
 * from applying twice. The small helpers turn NaN, infinite and out-of-range numbers into usable
 * ones.
 */
#include "game/mine/mine_load.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "game/base/amounts.h"
#include "game/economy/resources_state.h"
#include "game/mine/mine_state.h"
#include "game/parrot/parrot_inventory.h"

namespace qwib {
namespace {

constexpr double kLargestLoad = std::numeric_limits<double>::max();
// Areas past this are out of reach of any run; the formulas stay finite below it.
constexpr double kHighestMineArea = 100000;

// NaN gives `lo`, and +infinity is cut to the largest double before the clamp, so `hi` still
// bounds it.
double whole(double v, double lo, double hi) {
  if (std::isnan(v)) return lo;
  return std::clamp(std::floor(std::min(v, kLargestLoad)), lo, hi);
}

// The fallback is returned without clamping, so callers must pass one already in range.
double wholeOr(const std::optional<double>& v, double fallback, double lo, double hi) {
  return v && !std::isnan(*v) ? whole(*v, lo, hi) : fallback;
}

// The set drops duplicates and sorts: [3, 1, 3, 2.5, 9] becomes [1, 3]. Anything but an array
// gives an empty list.
Json cleanRewardsClaimed(const Json& in) {
  std::set<int> values;
  if (in.is_array())
    for (const Json& v : in)
      if (v.is_number()) {
        const double d = v.get<double>();
        if (d >= 1 && d <= 6 && std::floor(d) == d) values.insert(static_cast<int>(d));
      }
  Json out = Json::array();
  for (int v : values) out.push_back(v);
  return out;
}

bool claims(const Json& list, int value) {
  for (const Json& v : list)
    if (v.is_number() && v.get<double>() == value) return true;
  return false;
}

// Finds the level whose 1.1^(L − 1) first reaches the factor the old growth gave. With growth 1.2,
// level 11 needs 10 × ln 1.2 / ln 1.1 ≈ 19.1 steps, rounded up to 20, so it becomes 21. Rounding
// up avoids a loss of strength below the 9999 cap.
double migratedLevel(double level, double oldGrowth) {
  const double l = whole(level, 1, 9999);
  return std::min(9999.0, 1 + std::ceil((l - 1) * std::log(oldGrowth) / std::log(1.1)));
}

double extraNumber(const MineState& mine, std::string_view key) {
  const Json* v = mine.keys.extra(key);
  return v && v->is_number() && std::isfinite(v->get<double>()) ? v->get<double>() : 0;
}

}  // namespace

double mineHighestArea(const MineState& mine) {
  const double legacy = std::max(whole(mine.collapseLevel, 0, kHighestMineArea), whole(mine.milestoneLevel, 0, kHighestMineArea));
  // With the journey marker at 1, `highestArea` alone decides, because ensureMineState then keeps
  // the old counters as copies capped at 6.
  if (mine.journeyVersion && *mine.journeyVersion == 1 && mine.highestArea) return wholeOr(mine.highestArea, 0, 0, kHighestMineArea);
  return std::max(legacy, wholeOr(mine.highestArea, 0, 0, kHighestMineArea));
}

// Spends 250 per old level on prices that grow by 10% and are rounded down. Level 3 gives 750: 250
// and 275 are paid, the remaining 225 is short of 302, so the result is 2.
double rebuyRoyalCoreCache(double level) {
  double budget = 250 * whole(level, 0, kLargestLoad / 250);
  int bought = 0;
  for (int k = 0; k < 999; ++k) {
    const double cost = std::floor(250 * std::pow(1.1, k));
    if (budget < cost) break;
    budget -= cost;
    ++bought;
  }
  return bought;
}

void ensureMineState(const MineLoadInputs& in) {
  MineState& mine = in.mine;
  const bool loaded = mine.keys.loadedFromText();
  // Which of the new-state keys the loaded record lacked (a missing migration marker
  // means a save from before the migrations).
  auto missing = [&](std::string_view key) {
    // The position in this list is the index passed to isMissing, so the order must match the
    // record's own key numbering.
    static constexpr std::string_view kOrder[] = {
        "autoCollectEnabled", "milestoneLevel", "runBruteOreEarned", "collapseLevel", "totalCollapses",
        "collapseRewardsClaimed", "deepCoreMigrationVersion"};
    for (size_t i = 0; i < std::size(kOrder); ++i)
      if (kOrder[i] == key) return loaded && mine.keys.isMissing(i);
    return false;
  };
  // 1.
  mine.autoCollectEnabled = false;
  // 2.
  const double level = std::min(6.0, std::max(whole(mine.milestoneLevel, 0, 6), whole(mine.collapseLevel, 0, 6)));
  mine.collapseLevel = level;
  mine.milestoneLevel = level;
  mine.totalCollapses = std::max(whole(mine.totalCollapses, 0, MAX_SAFE_AMOUNT), level);
  mine.collapseRewardsClaimed = cleanRewardsClaimed(mine.collapseRewardsClaimed);
  // 3.
  double version = missing("deepCoreMigrationVersion") ? 0 : whole(mine.deepCoreMigrationVersion, 0, 3);
  // A save from before the migrations that had reached a level is credited with one collapse,
  // reward 1 and at least 2 deep cores. This must come before step 7, which exchanges and erases
  // the cores.
  if (version < 1 && level >= 1) {
    mine.totalCollapses = std::max(mine.totalCollapses, 1.0);
    if (!claims(mine.collapseRewardsClaimed, 1)) mine.collapseRewardsClaimed = cleanRewardsClaimed([&] {
      Json list = mine.collapseRewardsClaimed;
      list.push_back(1);
      return list;
    }());
    const Json* cores = in.resources.find("deepCores");
    in.resources.set("deepCores", maxAmount(cores ? *cores : Json(0), 2));
  }
  // 4.
  const bool runMissing = missing("runBruteOreEarned");
  mine.runBruteOreEarned = restoreAmount(mine.runBruteOreEarned);
  if (compareAmounts(mine.runBruteOreEarned, 0) < 0) mine.runBruteOreEarned = 0;
  // Uses the brute ore held before step 7 adds the exchanged currencies; run later, it would count
  // that ore as earned in the run.
  if (version < 2 || runMissing) mine.runBruteOreEarned = maxAmount(mine.runBruteOreEarned, in.resources.bruteOre);
  // 5.
  if (version < 3) {
    const double cache = in.levels.nodeLevel("d_mine_royal_core_cache");
    // Rebuying is not repeatable (3 becomes 2, then 1), so it depends on the version marker that
    // step 6 sets to 3.
    if (cache > 0) in.levels.setNodeLevel("d_mine_royal_core_cache", rebuyRoyalCoreCache(cache));
  }
  // 6.
  mine.deepCoreMigrationVersion = 3;
  mine.crowLevel = whole(mine.crowLevel, 1, MAX_SAFE_AMOUNT);
  mine.crowXp = whole(mine.crowXp, 0, MAX_SAFE_AMOUNT);
  {
    const double reqwibs = wholeOr(mine.crowReqwibCount, 0, 0, MAX_SAFE_AMOUNT);
    mine.crowReqwibCount = reqwibs;
    // The legacy count never exceeds the total or 8: with 12 reqwibs and no stored legacy count it
    // becomes 8.
    mine.crowReqwibLegacyCount =
        mine.crowReqwibLegacyCount && !std::isnan(*mine.crowReqwibLegacyCount)
            ? std::min({reqwibs, whole(*mine.crowReqwibLegacyCount, 0, MAX_SAFE_AMOUNT), 8.0})
            : std::min(8.0, reqwibs);
    mine.crowTrainingLevel = std::max({1.0, mine.crowLevel, wholeOr(mine.crowTrainingLevel, 1, 1, MAX_SAFE_AMOUNT)});
  }
  const double platingLevel = extraNumber(mine, "crowArmorPlatingLevel");
  const double platingXp = extraNumber(mine, "crowArmorPlatingXp");
  // The old plating values are taken over only if armor has no progress of its own. The copy
  // precedes both the erasing of the old keys and the clamp of all tracks below, which cleans the
  // copied numbers too.
  if (mine.crowArmorLevel <= 0 && mine.crowArmorXp <= 0 && (platingLevel > 0 || platingXp > 0)) {
    mine.crowArmorLevel = platingLevel;
    mine.crowArmorXp = platingXp;
  }
  mine.keys.eraseExtra("crowArmorPlatingLevel");
  mine.keys.eraseExtra("crowArmorPlatingXp");
  if (mine.crowDrainTarget != "armor" && mine.crowDrainTarget != "damage" && mine.crowDrainTarget != "regen")
    mine.crowDrainTarget = "armor";
  for (double* track : {&mine.crowArmorLevel, &mine.crowArmorXp, &mine.crowDamageLevel, &mine.crowDamageXp,
                        &mine.crowRegenLevel, &mine.crowRegenXp})
    *track = whole(*track, 0, MAX_SAFE_AMOUNT);
  // 7.
  if (!(mine.currencyVersion && *mine.currencyVersion >= 1)) {
    const Json* bars = in.resources.find("oreBars");
    const Json* cores = in.resources.find("deepCores");
    // One bar is worth 500 brute ore and one core 50000, so 4 bars and 2 cores add 102000.
    Json gained = addAmounts(multiplyAmounts(bars ? readAmount(*bars) : Decimal(0), 500),
                             multiplyAmounts(cores ? readAmount(*cores) : Decimal(0), 50000));
    if (compareAmounts(gained, 0) > 0) in.resources.bruteOre = addAmounts(in.resources.bruteOre, gained);
    // XP is scaled by the same 500 as the bars.
    for (double* xp : {&mine.crowArmorXp, &mine.crowDamageXp, &mine.crowRegenXp})
      *xp = std::min(MAX_SAFE_AMOUNT, *xp * 500);
    mine.currencyVersion = 1;
    mine.armorDrainRatePercent = 0;
  }
  mine.currencyVersion = 1;
  in.resources.keys.eraseExtra("oreBars");
  in.resources.keys.eraseExtra("deepCores");
  // 8.
  const double area = mineHighestArea(mine);
  // Storing the area together with the marker makes later calls of mineHighestArea read this field
  // alone.
  mine.highestArea = area;
  mine.journeyVersion = 1;
  mine.bossRespawnAt = wholeOr(mine.bossRespawnAt, 0, 0, kLargestLoad);
  mine.collapseLevel = mine.milestoneLevel = std::min(6.0, area);
  mine.totalCollapses = std::max(mine.totalCollapses, mine.collapseLevel);
  // 9.
  in.levels.eraseShopLevel("m_pickaxe");
  // The growth rates depend on the old campaign version, so the levels must be converted before
  // the version is set to 2. Rows without a stored level are not created.
  if (mine.campaign && mine.campaign->version != 2) {
    const bool first = mine.campaign->version == 1;
    for (const auto& [id, growth] : {std::pair<const char*, double>{"m_mining_power", first ? 1.05 : 1.15},
                                     std::pair<const char*, double>{"m_ore_value", first ? 1.06 : 1.2}})
      if (in.levels.hasShopLevel(id)) in.levels.setShopLevel(id, migratedLevel(in.levels.shopLevel(id), growth));
  }
  // A record without a campaign gets a new one and keeps its shop levels unconverted.
  if (!mine.campaign) mine.campaign = MineCampaign{};
  mine.campaign->version = 2;
  // 10.
  {
    double gold = mine.goldOre.value_or(0);
    foldGoldOreRecords(in.parrot, gold);
    mine.goldOre = gold;
  }
  // 11.
  if (!mine.expeditionCycle && (in.floorOneMineEntranceOpened || area > 0)) {
    MineExpeditionCycle cycle;
    // Areas already reached count as rewarded from the start of the cycle.
    cycle.rewardedGiants = area;
    mine.expeditionCycle = cycle;
  }
  const double rate = mine.armorDrainRatePercent;
  // NaN differs from all four allowed rates, so it is reset to 0 as well.
  if (rate != 0 && rate != 25 && rate != 50 && rate != 100) mine.armorDrainRatePercent = 0;
}

}  // namespace qwib
