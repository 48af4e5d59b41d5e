/*
 * Holds the balance tables of a contract board and the functions that generate, store, repair and
 * format its data. `generateFishMarketBoard` seeds one random stream, rolls a rarity for each
 * slot, then builds requirements, reward and id for each contract from that same stream. Adding,
 * dropping or reordering a single draw therefore changes everything after it for the same inputs.
 * In the helpers `s` is the contract's rarity index and `e` the fish's, and both select entries of
 * the tables. Stored data takes the other path: `normalizeFishMarketState` rebuilds each contract
 * with `readFishContract` and writes it back with `toJson`.
 */
#include "game/fishing/fish_market_rules.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "game/base/js_text.h"
#include "game/data/fish_ids.h"
#include "game/fishing/fish_catalogue.h"

namespace qwib {

// Board generation draws a position in this array, each equally likely, so reordering or inserting
// a row changes which buff a given seed yields. Stored buffs whose type is not listed here are
// dropped on normalizing.
const FishMarketBuffType FISH_MARKET_BUFF_TYPES[FISH_MARKET_BUFF_TYPE_COUNT] = {
    {"expedition_damage_mult", "fishMarket.buffs.expedition_damage_mult", 1.1, 1, true},
    {"expedition_hp_mult", "fishMarket.buffs.expedition_hp_mult", 1.1, 1, true},
    {"expedition_life_regen_mult", "fishMarket.buffs.expedition_life_regen_mult", 1.2, 1, true},
    {"expedition_move_speed_mult", "fishMarket.buffs.expedition_move_speed_mult", 0.8, 0.9, true},
    {"expedition_attack_speed_mult", "fishMarket.buffs.expedition_attack_speed_mult", 0.9, 0.9, true},
    {"expedition_skill_point_mult", "fishMarket.buffs.expedition_skill_point_mult", 1.15, 0.9, true},
    {"expedition_chest_reward_mult", "fishMarket.buffs.expedition_chest_reward_mult", 1.15, 0.9, true},
    {"reel_speed_mult", "fishMarket.buffs.reel_speed_mult", 1.05, 1, false},
    {"xp_mult", "fishMarket.buffs.xp_mult", 1.1, 1, false},
    {"fishing_luck_mult", "fishMarket.buffs.fishing_luck_mult", 1.15, 0.9, false},
    {"shiny_chance_mult", "fishMarket.buffs.shiny_chance_mult", 0.9, 0.85, false},
};

namespace {
constexpr double kMarketHourMs = 60.0 * 60 * 1000;
}  // namespace

// The row position is the rarity index used by the weight and requirement tables below, so all of
// them must keep this order. Row 0 also stands in for an unknown stored rarity.
const FishMarketRarity FISH_MARKET_RARITY_TABLE[FISH_MARKET_RARITY_COUNT] = {
    {"common", "#9ca3af", 52, 0.35, 4 * kMarketHourMs, 60},
    {"uncommon", "#22c55e", 28, 0.5, 6 * kMarketHourMs, 95},
    {"rare", "#38bdf8", 14, 0.75, 8 * kMarketHourMs, 150},
    {"epic", "#a855f7", 5, 1.1, 12 * kMarketHourMs, 240},
    {"legendary", "#facc15", 1, 1.65, 18 * kMarketHourMs, 380},
};

// One row per rank from 1 to 10, one column per rarity. A zero keeps that rarity out of the
// weighted roll at that rank.
const double CONTRACT_RARITY_WEIGHTS_BY_RANK[10][FISH_MARKET_RARITY_COUNT] = {
    {70, 30, 0, 0, 0},  {55, 37, 8, 0, 0},   {40, 40, 18, 2, 0},  {28, 38, 27, 7, 0},  {20, 32, 34, 12, 2},
    {14, 26, 38, 18, 4}, {10, 21, 38, 25, 6}, {8, 18, 36, 30, 8}, {6, 15, 34, 34, 11}, {5, 13, 31, 36, 15},
};

// Factors applied to the rank's weights for each board slot: the first slot leans towards common
// contracts, the last towards rare ones.
const double CONTRACT_SLOT_RARITY_PROFILES[FISH_MARKET_BOARD_SLOTS][FISH_MARKET_RARITY_COUNT] = {
    {1.25, 1.1, 0.75, 0.45, 0.25},
    {1, 1, 1, 1, 1},
    {0.45, 0.75, 1.35, 1.9, 2.4},
};

namespace {

// Requirement tables by contract rarity.
constexpr int kMarketSpeciesMin[FISH_MARKET_RARITY_COUNT] = {1, 1, 2, 2, 3};
constexpr int kMarketSpeciesMax[FISH_MARKET_RARITY_COUNT] = {1, 2, 3, 3, 3};
// Consulted only where the maximum exceeds the minimum, so the zeros at both ends cost no random
// draw.
constexpr double kMarketExtraSpeciesChance[FISH_MARKET_RARITY_COUNT] = {0, 0.45, 0.2, 0.65, 0};
constexpr int kMarketMaxShinyRequirements[FISH_MARKET_RARITY_COUNT] = {1, 1, 1, 2, 2};
constexpr double kMarketBaseShinyChance[FISH_MARKET_RARITY_COUNT] = {0.08, 0.12, 0.2, 0.3, 0.4};
constexpr int kMarketShinyCountCap[FISH_MARKET_RARITY_COUNT] = {3, 3, 4, 5, 6};
// Base counts by the fish's rarity (common .. mythic).
constexpr double kMarketNormalBaseCount[FISH_RARITY_COUNT] = {90, 55, 25, 10, 3, 1};
constexpr double kMarketShinyBaseCount[FISH_RARITY_COUNT] = {4, 3, 2, 1, 1, 1};
constexpr int kMarketFishReputation[FISH_RARITY_COUNT] = {60, 95, 150, 240, 380, 600};

// Rank 1 earns no bonus steps. A cap of 8 is reached at rank 9 and a cap of 6 at rank 7.
int rankBonusSteps(int rank, int cap) { return std::min(cap, std::max(0, rank - 1)); }

bool finiteNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }
double numberOr(const Json* v, double fallback) { return v && finiteNumber(*v) ? v->get<double>() : fallback; }
// Null for a non-object as well as for a missing key, so lookups can be chained on malformed data.
// The pointer leads into `o` and must not be used after that member is replaced or removed.
const Json* member(const Json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// A species that is not found counts as index 0, which keeps the table lookups in range.
int fishRarityIndexOf(std::string_view fishId) {
  const FishSpecies* s = findFishSpecies(fishId);
  return s ? fishRarityOrder(s->rarity) : 0;
}

std::string integerText(double x) { return js::numberToString(std::floor(x)); }

// Favours fish whose rarity is close to the contract's, then lifts rarer fish, more so when
// boosted or at higher rank. Both indices 2 at rank 1 unboosted give 1.65 * 1.36 = 2.244. Fish
// rarity 5 for contract rarity 0 gives 0.25 * 1.9 * 0.35, about 0.17, because fish two or more
// steps above the contract are cut hard.
double candidateWeight(int e, int s, int rank, bool boosted) {
  const double closeness = std::max(0.25, 1.65 - 0.35 * std::abs(e - s));
  const double lift = 1 + e * (boosted ? 0.55 : 0.18) + rankBonusSteps(rank, 8) * e * 0.045;
  double w = closeness * lift;
  if (e > s + 1) w *= 0.35;
  if (e + 2 < s) w *= 0.65;
  return std::max(0.05, w);
}

// A weighted pick among the pool's species not yet used; empty when none is left.
std::string pickSpecies(Mulberry32& random, const std::vector<std::string>& pool,
                        const std::unordered_set<std::string>& used, int s, int rank, bool boosted) {
  // The pairs point at strings inside `pool`, which stays unchanged for the whole call. With no
  // candidates the function returns before drawing a random number.
  std::vector<std::pair<const std::string*, double>> candidates;
  double total = 0;
  for (const std::string& id : pool) {
    if (used.count(id)) continue;
    const double w = candidateWeight(fishRarityIndexOf(id), s, rank, boosted);
    candidates.push_back({&id, w});
    total += w;
  }
  if (candidates.empty()) return {};
  double roll = random.next() * total;
  for (const auto& [id, w] : candidates) {
    if (roll < w) return *id;
    roll -= w;
  }
  // Reached when rounding in the subtractions leaves the roll just past the last weight.
  return *candidates.back().first;
}

bool hasCandidate(const std::vector<std::string>& pool, const std::unordered_set<std::string>& used) {
  for (const std::string& id : pool)
    if (!used.count(id)) return true;
  return false;
}

std::vector<FishContractRequirement> buildRequirements(Mulberry32& random, const FishMarketBoardInputs& in, int s) {
  // The union counts a species present in both pools once. Each species can be required only once
  // per contract, so this size limits the number of requirements.
  std::unordered_set<std::string> both(in.normalPool.begin(), in.normalPool.end());
  both.insert(in.shinyPool.begin(), in.shinyPool.end());
  int planned = kMarketSpeciesMin[s];
  if (kMarketSpeciesMax[s] > kMarketSpeciesMin[s] && random.next() < kMarketExtraSpeciesChance[s]) ++planned;
  // Gives rare contracts a second chance at a third species from rank 6: 1 - 0.8 * 0.75 = 40 %
  // instead of 20 %. The clamp below keeps the total at 3 when both rolls succeed.
  if (s == 2 && in.rank >= 6 && random.next() < 0.25) ++planned;
  planned = std::clamp(planned, kMarketSpeciesMin[s], kMarketSpeciesMax[s]);
  const int n = std::min(static_cast<int>(both.size()), planned);
  // More species means fewer fish of each. The factor follows the planned number and applies to
  // normal counts only.
  const double sizeFactor = n <= 1 ? 1 : n == 2 ? 0.82 : 0.68;

  std::vector<FishContractRequirement> out;
  std::unordered_set<std::string> used;
  int shinyMade = 0;
  for (int u = 0; u < n; ++u) {
    bool shiny = false;
    // The roll is made only if a shiny requirement is still allowed and a species is left for it,
    // so the number of draws depends on the pools.
    if (shinyMade < kMarketMaxShinyRequirements[s] && hasCandidate(in.shinyPool, used)) {
      // For a legendary contract at rank 9, the third requirement would reach 0.4 + 0.2 + 0.08 =
      // 0.68 and is held at 0.6.
      const double chance = std::min(0.6, kMarketBaseShinyChance[s] + 0.025 * rankBonusSteps(in.rank, 8) + 0.04 * u);
      shiny = random.next() < chance;
    }
    std::string id;
    if (shiny) id = pickSpecies(random, in.shinyPool, used, s, in.rank, true);
    if (id.empty()) {
      shiny = false;
      // From the second requirement on, the pick is boosted towards rarer fish.
      id = pickSpecies(random, in.normalPool, used, s, in.rank, u > 0);
    }
    // The normal pool can run out while unused species remain in the shiny pool, so a contract may
    // end up with fewer requirements than planned.
    if (id.empty()) break;
    used.insert(id);
    const int e = fishRarityIndexOf(id);
    // Spreads counts evenly from 0.75 up to, but not including, 1.5 times the base.
    const double c = 0.75 + 0.75 * random.next();
    double count;
    if (shiny) {
      // Common shiny fish in a legendary contract with `c` = 1 give 4 * 1.48 = 5.92, floored to 5
      // and under the cap of 6. Fish rarer than the contract get no reduction, because the
      // difference is cut off at 0.
      count = std::min<double>(kMarketShinyCountCap[s],
                               std::max(1.0, std::floor(kMarketShinyBaseCount[e] * c * (1 + 0.12 * std::max(0, s - e)))));
      ++shinyMade;
    } else {
      // Rare fish in a rare contract at rank 1 with two species and `c` = 1 give 25 * 1.32 * 0.82
      // = 27.06, so 27.
      count = std::max(1.0, std::floor(kMarketNormalBaseCount[e] * c * (1 + 0.08 * rankBonusSteps(in.rank, 8)) *
                                       (1 + 0.16 * s) * sizeFactor));
    }
    out.push_back({id, count, shiny});
  }
  return out;
}

FishContractReward contractReward(const std::vector<FishContractRequirement>& reqs, int s, int rank,
                                  const FishMarketBuffType& buff) {
  const FishMarketRarity& r = FISH_MARKET_RARITY_TABLE[s];
  int shiny = 0;
  double fishRep = 0;
  for (const auto& q : reqs) {
    if (q.shiny) ++shiny;
    // A shiny requirement is worth 2.4 times the species' reputation; the number of fish asked for
    // plays no part.
    fishRep += kMarketFishReputation[fishRarityIndexOf(q.fishId)] * (q.shiny ? 2.4 : 1);
  }
  // Assumes at least one requirement, which the caller checks. Two requirements with one shiny
  // multiply the value by 1.20 and the duration by 1.26, before the rank bonus.
  const double extra = static_cast<double>(reqs.size()) - 1;
  FishContractReward out;
  out.buffType = buff.id;
  out.rarity = r.id;
  out.value = js::mathRoundTo(r.baseValue * buff.valueFactor * (1 + 0.045 * rankBonusSteps(rank, 8)) *
                              (1 + 0.08 * extra + 0.12 * shiny),
                          4);
  out.durationMs = std::floor(r.baseDurationMs * buff.durationFactor * (1 + 0.035 * rankBonusSteps(rank, 8)) *
                              (1 + 0.14 * extra + 0.12 * shiny));
  // Averages the contract's own reputation with the sum over its fish, so each further species
  // raises the result. The rank bonus stops growing at rank 7, at a factor of 1.36.
  out.reputation = std::max(1.0, std::floor(0.5 * (r.baseReputation + fishRep) * (1 + 0.06 * rankBonusSteps(rank, 6))));
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSnakeChar(char c) { return (c >= 'a' && c <= 'z') || isDigit(c) || c == '_'; }

// Reads up to `limit` contracts of a stored list; ids are made unique (a rebuilt id that
// collides with an earlier one drops the later contract). `renamed` maps old ids to new.
std::vector<FishContract> readContractList(const Json* list, size_t limit, bool accepted, double nowMs,
                                           std::unordered_map<std::string, std::string>* renamed) {
  std::vector<FishContract> out;
  if (!list || !list->is_array()) return out;
  std::unordered_set<std::string> seen;
  int place = 0;
  for (const Json& stored : *list) {
    if (out.size() >= limit) break;
    // Counts skipped entries too, so a rebuilt id carries the entry's position in the stored list
    // and does not depend on whether earlier entries could be read.
    const int slot = place++;
    std::optional<FishContract> c = readFishContract(stored, slot, accepted, nowMs);
    if (!c || seen.count(c->id)) continue;
    seen.insert(c->id);
    if (renamed) {
      const Json* oldId = member(stored, "id");
      // Records the rename so that pins, which are stored by id, can follow the contract.
      if (oldId && oldId->is_string() && oldId->get<std::string>() != c->id) (*renamed)[oldId->get<std::string>()] = c->id;
    }
    out.push_back(std::move(*c));
  }
  return out;
}

// Missing, non-numeric, non-finite and negative values all become 0, and fractions are dropped.
double nonNegativeWhole(const Json* v) {
  const double x = numberOr(v, 0);
  return x > 0 ? std::floor(x) : 0;
}

// {value, expiresAt, source, rarity} with a positive value and expiry, or nullopt.
std::optional<Json> readBuffEntry(const Json& stored, const char* sourceKey) {
  if (!stored.is_object()) return std::nullopt;
  const double value = numberOr(member(stored, "value"), 0);
  const double expiresAt = numberOr(member(stored, "expiresAt"), 0);
  // The expiry only has to be positive; it is not compared with the clock here, so an entry that
  // has already run out still passes.
  if (!(value > 0) || !(expiresAt > 0)) return std::nullopt;
  Json out = Json::object();
  out["value"] = value;
  out["expiresAt"] = expiresAt;
  const Json* source = member(stored, sourceKey);
  out[sourceKey] = source && source->is_string() ? *source : Json("");
  const Json* rarity = member(stored, "rarity");
  out["rarity"] = rarity && rarity->is_string() && fishMarketRarityIndex(rarity->get<std::string>())
                      ? *rarity
                      : Json("common");
  return out;
}

}  // namespace

const FishMarketBuffType* findFishMarketBuffType(std::string_view id) {
  for (const auto& t : FISH_MARKET_BUFF_TYPES)
    if (id == t.id) return &t;
  return nullptr;
}

std::optional<int> fishMarketRarityIndex(std::string_view id) {
  for (size_t i = 0; i < FISH_MARKET_RARITY_COUNT; ++i)
    if (id == FISH_MARKET_RARITY_TABLE[i].id) return static_cast<int>(i);
  return std::nullopt;
}

// The clamp lets callers pass an index outside the six fish rarities and get the nearest end of
// the table.
int fishMarketFishReputation(int e) { return kMarketFishReputation[std::clamp(e, 0, 5)]; }

// The rank is the number of thresholds reached, and at least 1. Non-finite experience is treated
// as 0, so infinity gives rank 1 and not the top.
int contractReputationRank(double xp) {
  if (!std::isfinite(xp) || xp < 0) xp = 0;
  int rank = 0;
  for (double t : CONTRACT_REPUTATION_THRESHOLDS)
    if (t <= xp) ++rank;
  return std::max(1, rank);
}

int contractSlotLimit(int rank) { return rank < 3 ? 2 : rank < 5 ? 3 : 4; }

ContractReputationProgress contractReputationProgress(double xp) {
  ContractReputationProgress p;
  p.xp = std::isfinite(xp) && xp > 0 ? xp : 0;
  p.level = contractReputationRank(p.xp);
  p.current = CONTRACT_REPUTATION_THRESHOLDS[p.level - 1];
  // At level 10 there is no following threshold: `next` stays unset and the progress is reported
  // as full.
  if (p.level < 10) {
    p.next = CONTRACT_REPUTATION_THRESHOLDS[p.level];
    p.progress = std::clamp((p.xp - p.current) / (*p.next - p.current), 0.0, 1.0);
  } else {
    p.progress = 1;
  }
  return p;
}

// Relies on unsigned 32-bit wraparound in every step. The result is a multiple of 2^-32 from 0 up
// to but excluding 1, so scaling it by a total or a count stays below that bound apart from
// rounding.
double Mulberry32::next() {
  state_ += 0x6D2B79F5u;
  uint32_t t = state_;
  t = (t ^ (t >> 15)) * (t | 1u);
  t = (t + ((t ^ (t >> 7)) * (t | 61u))) ^ t;
  return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

uint32_t fishMarketBoardSeed(double cycle, double points, double reroll) {
  // Negative and non-finite inputs count as 0. The remainder by 2^64 keeps the cast defined, since
  // converting a larger double to `uint64_t` is undefined behaviour.
  auto whole = [](double x) -> uint64_t {
    if (!std::isfinite(x) || x <= 0) return 0;
    return static_cast<uint64_t>(std::fmod(std::floor(x), 18446744073709551616.0));
  };
  // Sums wrap at 64 bits and the low 32 are kept. All inputs 0 give 2654435761 + 789882 =
  // 2655225643; the first reroll adds 9973, which is enough to start a different stream.
  const uint64_t v = 2654435761ull * (whole(cycle) + 1) + 101ull * whole(points) + 9973ull * whole(reroll) + 789882ull;
  return static_cast<uint32_t>(v);
}

Json toJson(const FishContract& c) {
  Json out = Json::object();
  out["id"] = c.id;
  out["cycle"] = c.cycle;
  Json reqs = Json::array();
  for (const auto& q : c.requirements) {
    Json r = Json::object();
    r["fishId"] = q.fishId;
    r["count"] = q.count;
    r["shiny"] = q.shiny;
    reqs.push_back(std::move(r));
  }
  out["requirements"] = std::move(reqs);
  Json reward = Json::object();
  reward["reputation"] = c.reward.reputation;
  reward["buffType"] = c.reward.buffType;
  reward["value"] = c.reward.value;
  reward["durationMs"] = c.reward.durationMs;
  reward["rarity"] = c.reward.rarity;
  out["reward"] = std::move(reward);
  // Offers have no acceptance time, so the key is absent rather than zero for them.
  if (c.acceptedAt) out["acceptedAt"] = *c.acceptedAt;
  return out;
}

// Built from the contract's contents, so requirements, buff type and rarity must be final before
// the call. With a fish id `cod`, cycle 5, reroll 0 and slot 1, a contract for 12 normal fish
// reads fc_5_0_1_n_cod_12_xp_mult_rare. Reward value and duration are not part of it.
std::string fishContractId(const FishContract& c, int rerollIndex, int slot) {
  std::string id = "fc_" + integerText(c.cycle) + "_" + std::to_string(std::max(0, rerollIndex)) + "_" +
                   std::to_string(std::max(0, slot)) + "_";
  for (size_t i = 0; i < c.requirements.size(); ++i) {
    const auto& q = c.requirements[i];
    if (i) id += "__";
    id += q.shiny ? "s_" : "n_";
    id += q.fishId + "_" + integerText(q.count);
  }
  return id + "_" + c.reward.buffType + "_" + c.reward.rarity;
}

// Checks the shape only: the prefix, three groups of digits each closed by an underscore, then at
// least one more lower-case letter, digit or underscore. Whether the text agrees with the
// contract's contents is not tested.
bool isWellFormedFishContractId(std::string_view id) {
  if (id.size() > 512 || id.substr(0, 3) != "fc_") return false;
  size_t i = 3;
  for (int group = 0; group < 3; ++group) {
    const size_t start = i;
    while (i < id.size() && isDigit(id[i])) ++i;
    if (i == start || i >= id.size() || id[i] != '_') return false;
    ++i;
  }
  if (i >= id.size()) return false;
  for (; i < id.size(); ++i)
    if (!isSnakeChar(id[i])) return false;
  return true;
}

// Repairs what it can with defaults and gives up only when the entry is not an object or no usable
// requirement remains. The rarity is settled first, because the reward floors and the shiny limit
// depend on it.
std::optional<FishContract> readFishContract(const Json& stored, int slot, bool accepted, double nowMs) {
  if (!stored.is_object()) return std::nullopt;
  FishContract c;
  const double cycle = numberOr(member(stored, "cycle"), 0);
  c.cycle = cycle > 0 ? std::floor(cycle) : 0;

  const Json* reward = member(stored, "reward");
  const Json* rarity = reward ? member(*reward, "rarity") : nullptr;
  const int s = rarity && rarity->is_string() ? fishMarketRarityIndex(rarity->get<std::string>()).value_or(0) : 0;
  const FishMarketRarity& base = FISH_MARKET_RARITY_TABLE[s];
  c.reward.rarity = base.id;
  const Json* buff = reward ? member(*reward, "buffType") : nullptr;
  c.reward.buffType = buff && buff->is_string() && findFishMarketBuffType(buff->get<std::string>())
                          ? buff->get<std::string>()
                          : std::string("reel_speed_mult");
  const double rep = numberOr(reward ? member(*reward, "reputation") : nullptr, 0);
  c.reward.reputation = rep >= 1 ? std::floor(rep) : base.baseReputation;
  // The floor is the least the board gives for the type (one requirement at rank 1): a type with a
  // factor below 1 would otherwise gain on every load.
  const FishMarketBuffType& type = *findFishMarketBuffType(c.reward.buffType);
  const double leastValue = js::mathRoundTo(base.baseValue * type.valueFactor, 4);
  const double leastDuration = std::floor(base.baseDurationMs * type.durationFactor);
  c.reward.value = std::max(leastValue, numberOr(reward ? member(*reward, "value") : nullptr, 0));
  c.reward.durationMs = std::floor(std::max(leastDuration, numberOr(reward ? member(*reward, "durationMs") : nullptr, 0)));

  std::unordered_set<std::string> seen;
  if (const Json* reqs = member(stored, "requirements"); reqs && reqs->is_array()) {
    for (const Json& q : *reqs) {
      if (c.requirements.size() >= 3) break;
      const Json* fishId = member(q, "fishId");
      if (!fishId || !fishId->is_string()) continue;
      // A stored id may be the shiny form; it is split into the base species and a flag, so either
      // spelling yields the same requirement.
      const std::string species(getBaseFishId(fishId->get<std::string>()));
      if (!isKnownFishId(species)) continue;
      const Json* shinyFlag = member(q, "shiny");
      const bool shiny = (shinyFlag && shinyFlag->is_boolean() && shinyFlag->get<bool>()) ||
                         isShinyFishId(fishId->get<std::string>());
      // The first entry of a species wins. Its normal and shiny forms count as different, so both
      // may appear in one contract.
      if (!seen.insert(species + (shiny ? "/s" : "/n")).second) continue;
      double count = numberOr(member(q, "count"), 1);
      count = count >= 1 ? std::floor(count) : 1;
      // Matches the generator's shiny cap for the two lowest rarities.
      if (shiny && s <= 1) count = std::min(count, 3.0);
      c.requirements.push_back({species, count, shiny});
    }
  }
  if (c.requirements.empty()) return std::nullopt;

  if (accepted) {
    const double at = numberOr(member(stored, "acceptedAt"), 0);
    // A missing acceptance time, or one later than the current clock, becomes now.
    c.acceptedAt = at > 0 && at <= nowMs ? at : nowMs;
  }
  const Json* id = member(stored, "id");
  // A well-formed id is kept as it stands, so pins pointing at it stay valid. Otherwise a new one
  // is made here, after all the fields it is built from have been repaired.
  if (id && id->is_string() && isWellFormedFishContractId(id->get<std::string>()))
    c.id = id->get<std::string>();
  else
    c.id = fishContractId(c, 0, slot);
  return c;
}

std::vector<int> rollFishMarketSlotRarities(Mulberry32& random, int rank) {
  // The rank selects a table row below, so it must lie between 1 and 10.
  rank = std::clamp(rank, 1, 10);
  std::vector<int> slots;
  for (int slot = 0; slot < FISH_MARKET_BOARD_SLOTS; ++slot) {
    double weights[FISH_MARKET_RARITY_COUNT];
    double total = 0;
    for (size_t j = 0; j < FISH_MARKET_RARITY_COUNT; ++j) {
      // Weights need not sum to 100, since the roll is scaled by their total. At rank 1 the first
      // slot has 87.5 against 33, about 73 % common; the last has 31.5 against 22.5, about 58 %.
      weights[j] = CONTRACT_RARITY_WEIGHTS_BY_RANK[rank - 1][j] * CONTRACT_SLOT_RARITY_PROFILES[slot][j];
      total += weights[j];
    }
    int pick = 0;
    if (total > 0) {
      double roll = random.next() * total;
      pick = FISH_MARKET_RARITY_COUNT - 1;
      for (size_t j = 0; j < FISH_MARKET_RARITY_COUNT; ++j) {
        // The weight test stops a rarity with zero weight from being chosen.
        if (weights[j] > 0 && roll < weights[j]) {
          pick = static_cast<int>(j);
          break;
        }
        roll -= weights[j];
      }
      while (pick > 0 && weights[pick] <= 0) --pick;  // rounding at the very end of the range
    }
    slots.push_back(pick);
  }
  const auto best = [&] { return *std::max_element(slots.begin(), slots.end()); };
  // From rank 4 the board holds at least one rare or better contract, with the last slot raised if
  // the rolls gave none.
  if (rank >= 4 && best() < 2) slots.back() = 2;
  // From rank 7 a board without an epic gets one 35 % of the time. The draw happens only when it
  // is needed, which shifts the stream for the contracts that follow.
  if (rank >= 7 && best() < 3 && random.next() < 0.35) slots.back() = 3;
  return slots;
}

FishMarketBoard generateFishMarketBoard(const FishMarketBoardInputs& in) {
  FishMarketBoard board;
  // The rank is not part of the seed; it changes the board through the weights and counts instead.
  board.seed = fishMarketBoardSeed(in.cycle, in.resonancePoints, in.rerollIndex);
  Mulberry32 random(board.seed);
  const int rank = std::clamp(in.rank, 1, 10);
  FishMarketBoardInputs inputs = in;
  inputs.rank = rank;
  const std::vector<int> rarities = rollFishMarketSlotRarities(random, rank);
  // Without normal fish no offers are made, even if the shiny pool has entries.
  for (int slot = 0; slot < FISH_MARKET_BOARD_SLOTS && !in.normalPool.empty(); ++slot) {
    const int s = rarities[slot];
    FishContract c;
    c.cycle = in.cycle > 0 ? std::floor(in.cycle) : 0;
    c.requirements = buildRequirements(random, inputs, s);
    // A slot that yields no requirements is left out, so the board can be shorter than its slot
    // count. Later contracts keep their own slot number in the id.
    if (c.requirements.empty()) continue;
    // With the eleven types, a draw of 0.5 gives 5.5 and so index 5, the skill point buff. The min
    // keeps the index inside the table.
    const size_t type = std::min<size_t>(FISH_MARKET_BUFF_TYPE_COUNT - 1,
                                         static_cast<size_t>(random.next() * FISH_MARKET_BUFF_TYPE_COUNT));
    c.reward = contractReward(c.requirements, s, rank, FISH_MARKET_BUFF_TYPES[type]);
    c.id = fishContractId(c, in.rerollIndex, slot);
    board.offers.push_back(std::move(c));
  }
  return board;
}

// Rewrites the record in place so that the keys handled here have the expected type and range;
// other keys are left alone. New lists are built completely before they replace the old ones,
// because they are read through pointers into `market`.
void normalizeFishMarketState(Json& market, bool legacyNextCollectionStage, double nowMs) {
  if (!market.is_object()) market = Json::object();
  for (const char* key : {"unlockedAt", "dailyCycle", "rerollIndex", "lastRefreshAt", "nextRefreshAt",
                          "rerollsRemaining", "contractReputationXp"})
    market[key] = nonNegativeWhole(member(market, key));
  market["dailySeed"] = static_cast<double>(js::toUint32(numberOr(member(market, "dailySeed"), 0)));
  if (market["rerollsRemaining"].get<double>() > 1e6) market["rerollsRemaining"] = 1e6;

  std::unordered_map<std::string, std::string> renamed;
  Json offers = Json::array();
  // Offers need no rename map, since pins refer to accepted contracts only.
  for (const auto& c : readContractList(member(market, "contractOffers"), FISH_MARKET_BOARD_SLOTS, false, nowMs, nullptr))
    offers.push_back(toJson(c));
  Json accepted = Json::array();
  std::unordered_set<std::string> acceptedIds;
  for (const auto& c : readContractList(member(market, "acceptedContracts"), FISH_MARKET_MAX_SLOTS, true, nowMs, &renamed)) {
    acceptedIds.insert(c.id);
    accepted.push_back(toJson(c));
  }
  Json pins = Json::array();
  std::unordered_set<std::string> pinned;
  if (const Json* list = member(market, "pinnedContractIds"); list && list->is_array()) {
    for (const Json& id : *list) {
      if (!id.is_string()) continue;
      std::string key = id.get<std::string>();
      // The rename must come before the membership test, or the pin of a contract whose id was
      // rebuilt would be lost.
      if (auto it = renamed.find(key); it != renamed.end()) key = it->second;
      // Pins without an accepted contract and repeated pins are dropped; the stored order of the
      // others is kept.
      if (acceptedIds.count(key) && pinned.insert(key).second) pins.push_back(key);
      if (pins.size() >= acceptedIds.size()) break;
    }
  }
  market["contractOffers"] = std::move(offers);
  market["acceptedContracts"] = std::move(accepted);
  market["pinnedContractIds"] = std::move(pins);

  double cooldown = numberOr(member(market, "contractAcceptCooldownUntil"), 0);
  if (!(cooldown > 0)) cooldown = 0;
  // No cooldown may end later than a full abandon cooldown from now, so a clock that was set back
  // or a damaged value cannot block accepting for longer than that.
  if (std::isfinite(nowMs)) cooldown = std::min(cooldown, nowMs + FISH_MARKET_ABANDON_COOLDOWN_MS);
  market["contractAcceptCooldownUntil"] = cooldown;

  Json contractBuffs = Json::object();
  if (const Json* stored = member(market, "activeContractBuffs"); stored && stored->is_object()) {
    // Walking the known types rather than the stored keys is what discards unknown ones.
    for (const auto& type : FISH_MARKET_BUFF_TYPES) {
      const Json* list = member(*stored, type.id);
      if (!list) continue;
      Json items = Json::array();
      // Accepts either a list of buffs or a single buff object per type and always stores a list.
      // Unreadable entries do not use up one of the limited places.
      auto take = [&](const Json& entry) {
        if (items.size() >= FISH_MARKET_MAX_SLOTS) return;
        if (auto buff = readBuffEntry(entry, "sourceContractId")) items.push_back(std::move(*buff));
      };
      if (list->is_array())
        for (const Json& entry : *list) take(entry);
      else
        take(*list);
      if (!items.empty()) contractBuffs[type.id] = std::move(items);
    }
  }
  market["activeContractBuffs"] = std::move(contractBuffs);

  Json parrotBuffs = Json::object();
  if (const Json* stored = member(market, "activeParrotBuffs"); stored && stored->is_object()) {
    // Unlike the contract buffs, a type holds a single entry here.
    for (const auto& type : FISH_MARKET_BUFF_TYPES)
      if (const Json* entry = member(*stored, type.id))
        if (auto buff = readBuffEntry(*entry, "sourceOfferId")) parrotBuffs[type.id] = std::move(*buff);
  }
  market["activeParrotBuffs"] = std::move(parrotBuffs);
  if (const Json* p = member(market, "parrotOffers"); !p || !p->is_array()) market["parrotOffers"] = Json::array();

  const Json* odd = member(market, "oddKeyPurchased");
  market["oddKeyPurchased"] = odd && odd->is_boolean() && odd->get<bool>();
  const Json* next = member(market, "nextCollectionStageUnlocked");
  // Either source is enough to set the flag, and a stored true is never cleared.
  market["nextCollectionStageUnlocked"] = (next && next->is_boolean() && next->get<bool>()) || legacyNextCollectionStage;
}

std::string formatFishMarketMultiplier(double value) {
  // The value is a bonus on top of 1: 0.35 is shown as x1.35, 0.5 as x1.5 and 1 as x2. A
  // non-finite bonus is shown as x1.
  const double m = 1 + (std::isfinite(value) ? value : 0);
  std::string text = js::toFixed(m, m < 10 ? 2 : 1);
  // Zeros are stripped only after a decimal point, so the zeros of a whole number such as 10 would
  // survive.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return "x" + text;
}

std::string formatFishMarketDuration(double ms) {
  // Rounds up, so any time left shows at least 1m, and 0m appears only for zero, negative or
  // non-finite input.
  const double minutes = std::isfinite(ms) && ms > 0 ? std::ceil(ms / 60000) : 0;
  const double h = std::floor(minutes / 60);
  const int m = static_cast<int>(minutes - h * 60);
  if (h <= 0) return std::to_string(m) + "m";
  const std::string hours = js::numberToString(h) + "h";
  if (m == 0) return hours;
  // The minutes are padded to two digits behind the hours: 3900000 ms is 65 minutes and reads 1h
  // 05m, while exactly two hours reads 2h.
  return hours + " " + (m < 10 ? "0" : "") + std::to_string(m) + "m";
}

}  // namespace qwib
