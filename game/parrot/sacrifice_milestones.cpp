/*
 * Holds the rules of the sacrifice: the cost tables, the level and target for a count, the
 * bonuses, and the reading and migration of stored records. Progress is one running total, and a
 * milestone is reached when the total meets the sum of the costs up to it. A target is such a sum,
 * and the ByTarget functions lead back from it to level, start and cost. SacrificeStream and
 * SacrificeHold keep state between steps: they turn time into whole offers, which the caller has
 * to pay and record.
 */
#include "game/parrot/sacrifice_milestones.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace qwib {
namespace {

// Costs are per milestone, not running totals: I, II and III cost 450, 10000 and 100000, so they
// are reached at 450, 10450 and 110450. Changing a cost moves the thresholds from there on, and
// with them the level of stored counts.
constexpr std::array<SacrificeMilestoneProfile, COMMON_SACRIFICE_MILESTONE_COUNT> kSacrificeProfiles = {{
    {"I", 450, 1.1, 1.1, 1, 1, 1, 1, 1, 0},
    {"II", 1e4, 1.1, 1.1, 2, 1, 1, 1, 1, 0},
    {"III", 1e5, 1.1, 1.1, 2, 2, 2, 1, 1, 0},
    {"IV", 2.5e5, 1.2, 1.2, 2, 2, 2, 1.1, 1, 0},
    {"V", 5e5, 1.2, 1.2, 2, 3, 3, 1.1, 1, 0},
    {"VI", 1e6, 1.2, 1.2, 3, 3, 3, 1.1, 1, 0},
    {"VII", 5e6, 1.3, 1.3, 3, 3, 3, 1.1, 1, 0.03},
    {"VIII", 1e7, 1.3, 1.3, 5, 5, 5, 1.1, 1, 0.03},
    {"IX", 2.5e7, 1.3, 1.3, 5, 5, 5, 1.2, 1, 0.03},
    {"X", 2e8, 1.4, 1.35, 5, 5, 5, 1.2, 1, 0.05},
    {"XI", 2e9, 1.4, 1.35, 8, 5, 5, 1.2, 1, 0.05},
    {"XII", 2e10, 1.4, 1.35, 8, 8, 8, 1.2, 1, 0.05},
    {"XIII", 2e11, 1.5, 1.4, 8, 8, 8, 1.2, 1, 0.07},
    {"XIV", 2e12, 1.5, 1.4, 8, 8, 8, 1.3, 1, 0.07},
    {"XV", 2e13, 1.5, 1.4, 8, 8, 8, 1.3, 1.2, 0.07},
    {"XVI", 1e14, 1.6, 1.5, 8, 8, 8, 1.3, 1.2, 0.1},
    {"XVII", 3e14, 1.6, 1.5, 12, 12, 12, 1.3, 1.2, 0.1},
    {"XVIII", 1e15, 1.6, 1.5, 16, 16, 16, 1.3, 1.2, 0.1},
}};
constexpr SacrificeMilestoneProfile kNeutralSacrificeProfile = {"", 0, 1, 1, 1, 1, 1, 1, 1, 0};
// Version 1 and 2 counts are measured against these costs during migration, so changing them would
// misread old records.
constexpr std::array<double, COMMON_SACRIFICE_MILESTONE_COUNT> kSacrificeV2Costs = {
    1e3, 1e4, 1e5, 2.5e5, 5e5, 1e6, 5e6, 1e7, 2.5e7, 1e10, 1e11, 1e12, 3e12, 1e13, 3e13, 1e14, 3e14, 1e15};
constexpr MythicSacrificeCost kMythicCosts[] = {{2e15, 1200}, {4e15, 3600}, {8e15, 9000}};
constexpr const char* kMythicRelics[] = {"veil_heart", "watcher_oath"};

double sacrificeFiniteCount(const Json* value) {
  if (!value || !value->is_number()) return 0;
  const double v = value->get<double>();
  if (!std::isfinite(v) || v <= 0) return 0;
  return std::floor(std::min(v, DBL_MAX));
}

double sacrificeFiniteAmount(const Json* value) {
  if (!value || !value->is_number()) return 0;
  const double v = value->get<double>();
  return std::isfinite(v) && v > 0 ? v : 0;
}

const Json* sacrificeMember(const Json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

double sacrificeLargestCount(const Json& record, std::initializer_list<const char*> keys) {
  double best = 0;
  for (const char* key : keys) best = std::max(best, sacrificeFiniteCount(sacrificeMember(record, key)));
  return best;
}

bool sacrificeFlag(const Json& record, const char* key) {
  const Json* v = sacrificeMember(record, key);
  return v && v->is_boolean() && v->get<bool>();
}

// Milestones reached on a scale of running thresholds.
int sacrificeLevelOn(double count, double (*threshold)(int)) {
  int level = 0;
  while (level < COMMON_SACRIFICE_MILESTONE_COUNT && count >= threshold(level + 1)) ++level;
  return level;
}

// A version 1 count is compared with each milestone's own cost, not with a running sum. 15000
// passes the cost of II by 5000, so it becomes 11000 + 5000 = 16000.
double sacrificeV1ToV2(double count) {
  int reached = 0;
  while (reached < COMMON_SACRIFICE_MILESTONE_COUNT && kSacrificeV2Costs[reached] <= count) ++reached;
  if (reached == 0) return count;
  return commonSacrificeMilestoneV2Threshold(reached) + (count - kSacrificeV2Costs[reached - 1]);
}

// Keeps the level and the share of the way to the next one. 16000 is 5000 past II, and III costs
// 100000 in both tables, so it becomes 10450 + 5000 = 15450; 500 of the first 1000 become 225 of
// 450.
double sacrificeV2ToV3(double count) {
  const int level = sacrificeLevelOn(count, commonSacrificeMilestoneV2Threshold);
  if (level >= COMMON_SACRIFICE_MILESTONE_COUNT) return commonSacrificeMilestoneThreshold(COMMON_SACRIFICE_MILESTONE_COUNT);
  const double rest = count - commonSacrificeMilestoneV2Threshold(level);
  // Index level is the milestone after the reached one. The clamp to its cost - 1 below keeps the
  // conversion from granting a level.
  const double scaled = std::floor(kSacrificeProfiles[level].cost * rest / kSacrificeV2Costs[level]);
  return commonSacrificeMilestoneThreshold(level) + std::clamp(scaled, 0.0, kSacrificeProfiles[level].cost - 1);
}

// The marks run downwards, so the first one met is the highest: 9.6 gives 9.
int sacrificeLevelFromOldBonus(double bonus) {
  constexpr std::pair<double, int> marks[] = {{10, 12}, {9.9, 11}, {9.75, 10}, {9.5, 9}, {9, 8}, {8.5, 7},
                                              {8, 6},   {5, 4},    {4, 3},     {2, 2},   {0.1, 1}};
  for (const auto& [mark, level] : marks)
    if (bonus >= mark) return level;
  return 0;
}

}  // namespace

const std::array<SacrificeMilestoneProfile, COMMON_SACRIFICE_MILESTONE_COUNT>& sacrificeMilestoneProfiles() {
  return kSacrificeProfiles;
}

const SacrificeMilestoneProfile& sacrificeMilestoneProfile(int level) {
  if (level < 1 || level > COMMON_SACRIFICE_MILESTONE_COUNT) return kNeutralSacrificeProfile;
  return kSacrificeProfiles[level - 1];
}

double commonSacrificeMilestoneThreshold(int level) {
  double sum = 0;
  for (int i = 0; i < std::min(level, COMMON_SACRIFICE_MILESTONE_COUNT); ++i) sum += kSacrificeProfiles[i].cost;
  return sum;
}

double commonSacrificeMilestoneV2Cost(int level) {
  return level >= 1 && level <= COMMON_SACRIFICE_MILESTONE_COUNT ? kSacrificeV2Costs[level - 1] : 0;
}

double commonSacrificeMilestoneV2Threshold(int level) {
  double sum = 0;
  for (int i = 0; i < std::min(level, COMMON_SACRIFICE_MILESTONE_COUNT); ++i) sum += kSacrificeV2Costs[i];
  return sum;
}

SacrificeStanding sacrificeStandingOf(const Json& record, double parrotReqwibs) {
  SacrificeStanding s;
  s.count = sacrificeFiniteCount(sacrificeMember(record, "skillPointsSacrificed"));
  s.expansionUnlocked = sacrificeFlag(record, "commonMilestoneExpansionUnlocked");
  s.parrotReqwibs = std::isfinite(parrotReqwibs) && parrotReqwibs > 0 ? std::floor(parrotReqwibs) : 0;
  return s;
}

// Caps the level whatever the count: 400000 is past IV, but without the expansion or a parrot
// Reqwib it stays at level 3.
int commonSacrificeMaxAvailableLevel(const SacrificeStanding& s) {
  if (s.parrotReqwibs >= 1) return 18;
  return s.expansionUnlocked ? 6 : 3;
}

int commonSacrificeVisibleMilestones(const SacrificeStanding& s) {
  if (s.parrotReqwibs >= 1) return 18;
  return s.expansionUnlocked ? 12 : 6;
}

int commonSacrificeMilestoneMaxPage(const SacrificeStanding& s) {
  const int visible = commonSacrificeVisibleMilestones(s);
  // Rounds up to whole pages, then subtracts one for the zero-based index.
  return (visible + SACRIFICE_MILESTONE_PAGE_SIZE - 1) / SACRIFICE_MILESTONE_PAGE_SIZE - 1;
}

int commonSacrificeMilestoneLevel(const SacrificeStanding& s) {
  const int cap = commonSacrificeMaxAvailableLevel(s);
  int level = 0;
  while (level < cap && s.count >= commonSacrificeMilestoneThreshold(level + 1)) ++level;
  return level;
}

// The first open threshold strictly above the count. A count of exactly 450 is level 1 and aims at
// 10450; 0 means that nothing open is left.
double commonSacrificeMilestoneTarget(const SacrificeStanding& s) {
  const int cap = commonSacrificeMaxAvailableLevel(s);
  for (int level = 1; level <= cap; ++level) {
    const double t = commonSacrificeMilestoneThreshold(level);
    if (t > s.count) return t;
  }
  return 0;
}

// Finds the first threshold that meets the target, so 10450 gives 2. Zero, negative, NaN and
// targets beyond the last threshold give 0, whose neutral profile costs 0.
int commonSacrificeMilestoneLevelByTarget(double target) {
  if (!(target > 0)) return 0;
  for (int level = 1; level <= COMMON_SACRIFICE_MILESTONE_COUNT; ++level)
    if (commonSacrificeMilestoneThreshold(level) >= target) return level;
  return 0;
}

double commonSacrificeMilestoneStartByTarget(double target) {
  const int level = commonSacrificeMilestoneLevelByTarget(target);
  return level > 0 ? commonSacrificeMilestoneThreshold(level - 1) : 0;
}

double commonSacrificeMilestoneCostByTarget(double target) {
  return sacrificeMilestoneProfile(commonSacrificeMilestoneLevelByTarget(target)).cost;
}

double commonSacrificeMilestoneProgressByTarget(double count, double target) {
  const double cost = commonSacrificeMilestoneCostByTarget(target);
  const double progress = count - commonSacrificeMilestoneStartByTarget(target);
  return std::isfinite(progress) ? std::clamp(progress, 0.0, cost) : 0;
}

bool canUnlockCommonMilestoneExpansion(const SacrificeStanding& s) {
  return s.parrotReqwibs < 1 && !s.expansionUnlocked && commonSacrificeMilestoneLevel(s) >= 3;
}

// Straight up to c, then logarithmic with the same slope at the join. With c = 14, 14 stays 14 and
// 28 becomes 14 + 14 * ln 2, about 23.7.
double sacrificeSoftCap(double t, double c) {
  if (!std::isfinite(t) || t <= 0) return 0;
  return t <= c ? t : c + c * std::log1p((t - c) / c);
}

// Straight up to 0.12, then bends towards 0.2 without passing it: 0.24 gives about 0.171.
double sacrificeChestChanceCap(double t) {
  if (!std::isfinite(t) || t <= 0) return 0;
  return t <= 0.12 ? t : 0.12 + 0.08 * (1 - std::exp(-(t - 0.12) / 0.12));
}

SacrificeBonuses sacrificeBonuses(const SacrificeStanding& s, const Json& record) {
  const SacrificeMilestoneProfile& p = sacrificeMilestoneProfile(commonSacrificeMilestoneLevel(s));
  SacrificeBonuses b;
  b.auraQuantity = p.auraQuantity;
  b.auraChance = p.auraChance;
  b.skillPoints = p.skillPoints;
  b.popcorn = p.popcorn;
  b.seeds = (1 + sacrificeSoftCap(sacrificeFiniteAmount(sacrificeMember(record, "seedMultiplierBonus")), 14)) * p.seeds;
  b.radius = p.radius;
  b.attackSpeed = p.speed;
  b.moveSpeed = p.speed;
  b.promotion = p.promotion;
  b.multiplierBonus = p.auraQuantity - 1;
  b.chestChanceBonus = sacrificeChestChanceCap(sacrificeFiniteAmount(sacrificeMember(record, "chestChanceBonus")));
  return b;
}

// The fraction applies to the smaller of wallet and need: half of 1000 held with 300 missing is
// 150. The result is lifted to at least 1, so a quarter of 3 still offers 1. The negated
// comparisons make NaN give 0 too.
double sacrificeOfferAmount(double available, double remaining, double fraction) {
  if (!(available >= 1) || !(remaining >= 1) || !(fraction > 0) || !std::isfinite(fraction)) return 0;
  const double base = std::min(available, remaining);
  return std::min(remaining, std::max(1.0, std::floor(base * std::min(fraction, 1.0))));
}

double sacrificeOfferFraction(std::string_view mode) {
  if (mode == "all") return 1;
  if (mode == "half") return 0.5;
  if (mode == "quarter") return 0.25;
  return 0;
}

// Grows with the digits of the offer, from 8 to 18: an offer of 1 gives 8, 1000 gives 6 + 9 = 15,
// and 10000 reaches 18.
int sacrificeOfferFlightCount(double offer, bool reducedMotion) {
  if (reducedMotion) return 4;
  const double n = 6 + std::floor(3 * std::log10(std::max(0.0, offer) + 1));
  return static_cast<int>(std::max(8.0, std::min(18.0, n)));
}

// Works on a copy, so the caller may assign the result over its source, and keys it does not know
// are kept. Counts of version 3 or later skip the conversion.
Json migrateSacrificeRecord(const Json& stored) {
  Json out = stored.is_object() ? stored : Json::object();
  const Json* versionValue = sacrificeMember(out, "commonMilestoneProgressVersion");
  double version = versionValue && versionValue->is_number() ? versionValue->get<double>() : 1;
  if (!std::isfinite(version) || version < 1) version = 1;

  double count = sacrificeLargestCount(out, {"skillPointsSacrificed", "spiritTrashSacrificed", "spiritTrashSacrifice",
                                             "trashSacrificed"});
  if (version < 3) {
    // Counts of the aura era: a few hundred offerings were worth milestone II's reach.
    if (version < 2) {
      // A count of 250 becomes 10000, then 11000 in version 2, then 10450, which is exactly
      // milestone II. In the same way 50 ends at 450, milestone I.
      if (count >= 100 && count <= 999)
        count = 10000;
      else if (count >= 10 && count <= 99)
        count = 1000;
      count = sacrificeV1ToV2(count);
    }
    count = sacrificeV2ToV3(count);
    // The old bonus can only raise the count: a bonus of 4 stands for level 3 and guarantees
    // 110450.
    const int fromBonus = sacrificeLevelFromOldBonus(sacrificeFiniteAmount(sacrificeMember(out, "multiplierBonus")));
    count = std::max(count, commonSacrificeMilestoneThreshold(fromBonus));
  }

  // A count that reached IV sets the flag by itself; without it, and without a parrot Reqwib, the
  // level would be held at 3.
  const bool expansion = sacrificeFlag(out, "commonMilestoneExpansionUnlocked") ||
                         sacrificeFlag(out, "commonSacrificeMilestoneExpansionUnlocked") ||
                         count >= commonSacrificeMilestoneThreshold(4);

  const double seed = sacrificeFiniteAmount(sacrificeMember(out, "seedMultiplierBonus"));
  const double chest = sacrificeFiniteAmount(sacrificeMember(out, "chestChanceBonus"));
  // Recovers the count from the bonuses, rounded to the nearest whole. A seed value above 1 is
  // read as a factor, so 0.25 and 1.25 both give 25; for the chest, 0.025 and 2.5 both do.
  const double fromSeed = seed == 0 ? 0 : std::floor((seed > 1 ? 100 * (seed - 1) : 100 * seed) + 0.5);
  const double fromChest = chest == 0 ? 0 : std::floor((chest > 1 ? 10 * chest : 1000 * chest) + 0.5);
  // The largest source wins. A count of 150 writes a seed bonus of 1.5 below, which reads back as
  // 50, so the stored count has to stay among the sources.
  const double rare = std::max(
      {sacrificeLargestCount(out, {"rareSpiritTrashSacrificed", "rareSpiritTrashSacrifice", "rareTrashSacrificed"}),
       std::isfinite(fromSeed) ? fromSeed : 0, std::isfinite(fromChest) ? fromChest : 0});

  for (const char* legacy : {"spiritTrashSacrificed", "spiritTrashSacrifice", "trashSacrificed",
                             "commonSacrificeMilestoneExpansionUnlocked", "rareSpiritTrashSacrifice",
                             "rareTrashSacrificed"})
    out.erase(legacy);
  SacrificeStanding s{count, expansion, 0};
  out["skillPointsSacrificed"] = count;
  out["commonMilestoneProgressVersion"] = COMMON_SACRIFICE_PROGRESS_VERSION;
  out["multiplierBonus"] = sacrificeMilestoneProfile(commonSacrificeMilestoneLevel(s)).auraQuantity - 1;
  out["commonMilestoneExpansionUnlocked"] = expansion;
  out["commonMilestoneEvo5Unlocked"] = false;
  out["rareSpiritTrashSacrificed"] = rare;
  out["seedMultiplierBonus"] = 0.01 * rare;
  out["chestChanceBonus"] = 0.001 * rare;
  return out;
}

MythicSacrificeCost mythicSacrificeCost(int level) {
  return level >= 1 && level <= MYTHIC_SACRIFICE_MAX_LEVEL ? kMythicCosts[level - 1] : MythicSacrificeCost{};
}

bool isMythicSacrificeOpen(const SacrificeStanding& s) {
  return s.parrotReqwibs >= 3 && commonSacrificeMilestoneLevel(s) >= COMMON_SACRIFICE_MILESTONE_COUNT;
}

// Rebuilds the record from what was paid, not from the stored level. What exceeds a cost or lies
// past the current level is refunded. Aura also goes into pendingAura, but points are reported
// only through refund, so a caller that passes none does not learn of them.
MythicSacrificeRecord readMythicSacrifice(const Json& stored, MythicSacrificeRefund* refund) {
  MythicSacrificeRecord r;
  MythicSacrificeRefund back;
  const Json* list = sacrificeMember(stored, "contributions");
  std::array<MythicSacrificeContribution, MYTHIC_SACRIFICE_MAX_LEVEL> raw{};
  for (int i = 0; i < MYTHIC_SACRIFICE_MAX_LEVEL; ++i) {
    if (!list || !list->is_array() || static_cast<std::size_t>(i) >= list->size()) continue;
    const Json& entry = (*list)[static_cast<std::size_t>(i)];
    raw[static_cast<std::size_t>(i)] = {sacrificeFiniteCount(sacrificeMember(entry, "skillPoints")),
                                        sacrificeFiniteCount(sacrificeMember(entry, "aura"))};
  }
  // The level counts the fully paid records in order; the first unpaid one is the current level's.
  while (r.level < MYTHIC_SACRIFICE_MAX_LEVEL) {
    const MythicSacrificeCost cost = mythicSacrificeCost(r.level + 1);
    const auto& c = raw[static_cast<std::size_t>(r.level)];
    // Both parts must be full, and a gap stops the count: a paid third level does not count until
    // the second is paid.
    if (c.skillPoints < cost.skillPoints || c.aura < cost.aura) break;
    ++r.level;
  }
  for (int i = 0; i < MYTHIC_SACRIFICE_MAX_LEVEL; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const MythicSacrificeCost cost = mythicSacrificeCost(i + 1);
    MythicSacrificeContribution keep{};
    // With level 1 reached, entry 0 keeps its full cost and entry 1 is kept up to its own: 5e15
    // points against 4e15 keep 4e15 and refund 1e15. Entry 2 is refunded whole.
    if (i <= r.level) keep = {std::min(raw[index].skillPoints, cost.skillPoints), std::min(raw[index].aura, cost.aura)};
    back.skillPoints += raw[index].skillPoints - keep.skillPoints;
    back.aura += raw[index].aura - keep.aura;
    r.contributions[index] = keep;
  }
  r.eliteKills = r.level >= 2 ? std::min(MYTHIC_SACRIFICE_ELITE_GOAL, sacrificeFiniteCount(sacrificeMember(stored, "eliteKills"))) : 0;
  r.relicDrops = sacrificeFiniteCount(sacrificeMember(stored, "relicDrops"));
  r.pendingAura = sacrificeFiniteCount(sacrificeMember(stored, "pendingAura")) + back.aura;
  // An infinite value would be read back as 0 next time; DBL_MAX is kept.
  if (!std::isfinite(r.pendingAura)) r.pendingAura = DBL_MAX;
  const Json* relic = sacrificeMember(stored, "claimedRelicId");
  if (r.level >= 3 && relic && relic->is_string()) {
    const std::string id = relic->get<std::string>();
    for (const char* known : kMythicRelics)
      if (id == known) r.claimedRelicId = id;
  }
  if (refund) *refund = back;
  return r;
}

// readMythicSacrifice does not read level back, as it follows from the contributions. An empty
// relic id is stored as null.
Json toJson(const MythicSacrificeRecord& r) {
  Json contributions = Json::array();
  for (const MythicSacrificeContribution& c : r.contributions)
    contributions.push_back(Json{{"skillPoints", c.skillPoints}, {"aura", c.aura}});
  return Json{{"level", r.level},
              {"contributions", std::move(contributions)},
              {"eliteKills", r.eliteKills},
              {"relicDrops", r.relicDrops},
              {"pendingAura", r.pendingAura},
              {"claimedRelicId", r.claimedRelicId.empty() ? Json(nullptr) : Json(r.claimedRelicId)}};
}

// Alternates with the number of drops: 0 gives veil_heart, 1 watcher_oath, 2 veil_heart again.
// fmod does this without converting a possibly huge double to an integer.
const char* nextMythicRelicId(double relicDrops) {
  const double n = std::isfinite(relicDrops) && relicDrops > 0 ? std::floor(relicDrops) : 0;
  return kMythicRelics[std::fmod(n, 2.0) == 0 ? 0 : 1];
}

// Counts the held points as if they were already paid: 5000 of 10000 with 6000 held shows 10000
// and is ready.
SacrificeReadiness sacrificeReadiness(const SacrificeStanding& s, double available, const MythicSacrificeRecord& mythic,
                                      double mythicAuraOwned) {
  SacrificeReadiness out;
  const double held = std::isfinite(available) && available > 0 ? std::floor(available) : 0;
  const double target = commonSacrificeMilestoneTarget(s);
  if (target > 0) {
    out.shown = true;
    out.cost = commonSacrificeMilestoneCostByTarget(target);
    out.progress = std::min(out.cost, commonSacrificeMilestoneProgressByTarget(s.count, target) + held);
    out.ready = out.progress >= out.cost;
    return out;
  }
  if (!isMythicSacrificeOpen(s) || mythic.level >= MYTHIC_SACRIFICE_MAX_LEVEL) return out;
  const MythicSacrificeCost cost = mythicSacrificeCost(mythic.level + 1);
  const MythicSacrificeContribution& paid = mythic.contributions[static_cast<std::size_t>(mythic.level)];
  const double aura = std::isfinite(mythicAuraOwned) && mythicAuraOwned > 0 ? std::floor(mythicAuraOwned) : 0;
  out.shown = true;
  out.cost = cost.skillPoints;
  out.progress = std::min(cost.skillPoints, paid.skillPoints + held);
  // The progress covers points alone while ready needs the aura as well, so a full bar may still
  // not be ready.
  out.ready = out.progress >= cost.skillPoints && paid.aura + aura >= cost.aura;
  return out;
}

// --- the stream ---

void SacrificeStream::reset() { rate_ = accumulated_ = tick_ = 0; }

// Sets a rate that moves the smaller of held and owed in about 2.4 s, but not below minimumRate_:
// 2400 gives 1000 per second, or 100 each 0.1 s. reset leaves the rate at 0, so this must follow
// it before advance can offer anything.
void SacrificeStream::retarget(double held, double owed) {
  const double base = std::min(std::max(0.0, held), std::max(0.0, owed));
  rate_ = std::max(minimumRate_, std::isfinite(base) ? base / 2.4 : minimumRate_);
  accumulated_ = 0;
}

// Gathers rate times dt and releases whole units every 0.1 s. The fraction stays in accumulated_,
// so 100.4 offers 100 and carries 0.4.
double SacrificeStream::advance(double dt, double held, double owed) {
  if (!(dt > 0)) return 0;
  // A long frame counts as 0.05 s, so a stall does not release a large amount at once.
  dt = std::min(dt, 0.05);
  accumulated_ += rate_ * dt;
  tick_ += dt;
  // The small margin absorbs rounding, so steps meant to add up to 0.1 s do not wait for another
  // frame.
  if (tick_ + 1e-9 < 0.1) return 0;
  tick_ = 0;
  const double whole = std::floor(accumulated_);
  const double offer = std::min({whole, std::floor(std::max(0.0, held)), std::floor(std::max(0.0, owed))});
  if (!(offer >= 1)) return 0;
  accumulated_ -= offer;
  return offer;
}

void SacrificeHold::start() {
  active_ = true;
  target_ = -1;
  pause_ = 0;
  stream_.reset();
}

void SacrificeHold::stop() {
  active_ = false;
  pause_ = 0;
  stream_.reset();
}

double SacrificeHold::advance(double dt, double available, double target, double remaining) {
  if (!active_ || !(dt > 0)) return 0;
  // Checked before the target and the amounts, so a pause still runs out when nothing can be paid.
  if (pause_ > 0) {
    pause_ -= std::min(dt, 0.05);
    return 0;
  }
  if (!(target > 0) || !(remaining >= 1) || !(available >= 1)) return 0;
  // The rate is set once per target and not again as the amounts shrink, otherwise the stream
  // would slow down towards the end. The -1 from start makes the first step set it.
  if (target != target_) {
    target_ = target;
    stream_.reset();
    stream_.retarget(available, remaining);
  }
  return stream_.advance(dt, available, remaining);
}

}  // namespace qwib
