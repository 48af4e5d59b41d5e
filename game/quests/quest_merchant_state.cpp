/*
 * Turns the stored quest merchant record into a checked `QuestMerchantState` and writes such a
 * state back. Reading goes through small typed getters that replace bad scalars with defaults and
 * drop bad list or map entries, so one damaged value doesn't cost the rest of the record. Flock
 * orders are stricter: current and past ones pass through `normalizeFlockOrder`, which refuses an
 * order whose essential fields don't hold. The migration of old reward rules runs last in the
 * read, because it works on the completion lists and counts cleaned before it. Live quest counters
 * are brought into the same snapshot shape as the stored daily baseline. The functions keep no
 * state between calls.
 */
#include "game/quests/quest_merchant_state.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/base/js_text.h"
#include "game/expedition/expedition_state.h"
#include "game/quests/quest_catalogue.h"

namespace qwib {

namespace {

// Far below 2^53, so whole counts up to this cap stay exact in a double.
constexpr double kQmsMaxCount = 1e15;

// Accepts real JSON numbers; numeric text such as "5" gives the fallback. Callers pass a fallback
// outside the valid range (0 or -1) where a missing value has to fail their next check.
double qmsNumber(const Json& o, const char* key, double fallback) {
  if (!o.is_object()) return fallback;
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  return std::isfinite(v) ? v : fallback;
}

// Rounds down and caps: 3.9 gives 3, 0.7 gives 0, and negative or missing values give 0.
double qmsCount(const Json& o, const char* key) {
  const double v = qmsNumber(o, key, 0);
  return v > 0 ? std::min(std::floor(v), kQmsMaxCount) : 0;
}

// An out-of-range time becomes 0 instead of being clamped, since 0 stands for "not happened": the
// manager's `isUnlocked` tests `unlockedAt > 0`, and a clamped huge value would pass as a real
// time.
double qmsTime(const Json& o, const char* key) {
  const double v = qmsNumber(o, key, 0);
  return v > 0 && v < 1e15 ? v : 0;
}

// Nonzero numbers count as true, so a flag stored as 1 is still honoured; text, null and a missing
// key are false.
bool qmsFlag(const Json& o, const char* key) {
  if (!o.is_object()) return false;
  auto it = o.find(key);
  if (it == o.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0 && !std::isnan(it->get<double>());
  return false;
}

// Known quest ids, once each, in stored order.
std::vector<std::string> qmsQuestIds(const Json& o, const char* key, bool (*keep)(const QuestDefinition&)) {
  std::vector<std::string> out;
  if (!o.is_object()) return out;
  auto it = o.find(key);
  if (it == o.end() || !it->is_array()) return out;
  for (const Json& v : *it) {
    if (!v.is_string()) continue;
    const QuestDefinition* q = findQuest(v.get<std::string>());
    // An id missing from the catalogue is skipped, so it disappears from the record at the next
    // write. A null `keep` accepts quests of either type.
    if (!q || (keep && !keep(*q))) continue;
    if (std::find(out.begin(), out.end(), q->id) == out.end()) out.emplace_back(q->id);
  }
  return out;
}

bool qmsIsMain(const QuestDefinition& q) { return q.type == QuestType::Main; }
bool qmsIsDaily(const QuestDefinition& q) { return q.type == QuestType::Daily; }

// Values keep their fraction, because the same reader serves bonus amounts as well as counts.
// Entries of 0 or less are left out, so a missing key and a zero mean the same to the callers.
std::map<std::string, double, std::less<>> qmsStatMap(const Json& o, const char* key, bool (*keyOk)(std::string_view)) {
  std::map<std::string, double, std::less<>> out;
  if (!o.is_object()) return out;
  auto it = o.find(key);
  if (it == o.end() || !it->is_object()) return out;
  for (auto e = it->begin(); e != it->end(); ++e) {
    if (!keyOk(e.key()) || !e->is_number()) continue;
    const double v = e->get<double>();
    if (std::isfinite(v) && v > 0) out[e.key()] = std::min(v, kQmsMaxCount);
  }
  return out;
}

bool qmsIsBonusStat(std::string_view s) {
  for (std::string_view k : questBonusStats())
    if (k == s) return true;
  return false;
}
// The id forms of the two type checks above, for maps keyed by quest id; an unknown id fails both.
bool qmsIsMainId(std::string_view s) {
  const QuestDefinition* q = findQuest(s);
  return q && q->type == QuestType::Main;
}
bool qmsIsDailyId(std::string_view s) {
  const QuestDefinition* q = findQuest(s);
  return q && q->type == QuestType::Daily;
}

QuestStatsSnapshot qmsSnapshot(const Json& o) {
  QuestStatsSnapshot s;
  if (!o.is_object()) return s;
  for (int f = 1; f <= 9; ++f) {
    const std::string k = std::to_string(f);
    auto kills = o.find("killsByFloor");
    // `qmsCount` returns 0 when the value isn't an object or lacks the floor, so no shape check is
    // needed here. Index 0 of the arrays stays unused.
    if (kills != o.end()) s.killsByFloor[f] = qmsCount(*kills, k.c_str());
    auto bosses = o.find("bossClearsByFloor");
    if (bosses != o.end()) s.bossClearsByFloor[f] = qmsCount(*bosses, k.c_str());
  }
  auto types = o.find("killsByEnemyType");
  if (types != o.end() && types->is_object())
    for (auto e = types->begin(); e != types->end(); ++e) {
      const std::string_view t = normalizeTrackedEnemyType(e.key());
      // A key counts only when it already is its own normalized form. Another spelling of a type
      // is dropped, not added to the normalized entry.
      if (!t.empty() && t == e.key()) s.killsByEnemyType[std::string(t)] = qmsCount(*types, e.key().c_str());
    }
  return s;
}

Json qmsSnapshotJson(const QuestStatsSnapshot& s) {
  Json kills = Json::object(), bosses = Json::object(), types = Json::object();
  for (int f = 1; f <= 9; ++f) {
    kills[std::to_string(f)] = s.killsByFloor[f];
    bosses[std::to_string(f)] = s.bossClearsByFloor[f];
  }
  for (const auto& [k, v] : s.killsByEnemyType) types[k] = v;
  Json out = Json::object();
  out["killsByFloor"] = std::move(kills);
  out["bossClearsByFloor"] = std::move(bosses);
  out["killsByEnemyType"] = std::move(types);
  return out;
}

// Starting from an explicit array makes an empty list store as [] and not as null; the map writer
// below does the same with an object.
Json qmsIdArray(const std::vector<std::string>& ids) {
  Json a = Json::array();
  for (const std::string& id : ids) a.push_back(id);
  return a;
}

Json qmsMapJson(const std::map<std::string, double, std::less<>>& m) {
  Json o = Json::object();
  for (const auto& [k, v] : m) o[k] = v;
  return o;
}

// Merges a duplicate history entry into the kept one: flags combined, the larger progress kept.
void qmsMergeOrder(FlockOrder& kept, const FlockOrder& other) {
  // Flags are combined with "or", so a payment recorded in either copy stays recorded and the
  // order isn't taken as unpaid. Target, baseline, floors and reward remain those of the kept
  // entry.
  kept.rewarded = kept.rewarded || other.rewarded;
  kept.replaced = kept.replaced || other.replaced;
  kept.rerolled = kept.rerolled || other.rerolled;
  kept.acknowledged = kept.acknowledged || other.acknowledged;
  kept.communityRejected = kept.communityRejected || other.communityRejected;
  kept.progress = std::max(kept.progress, other.progress);
  // The kept entry's completion time wins when it has one; the other fills in only for 0.
  if (kept.completedAt <= 0) kept.completedAt = other.completedAt;
}

// The legacy reward overrides of main quests finished before the reward rules changed.
constexpr std::pair<std::string_view, double> kLegacyMainOverrides[] = {
    {"main_defeat_anubis", 1},
    {"main_floor3_war_of_attrition", 0.2},
    {"main_floor4_boss_gauntlet", 2},
    {"main_floor4_whipline_collapse", 0.25},
    {"main_floor4_inkbender_blackout", 0.25},
    {"main_floor4_tidebreak_pressure", 0.3},
    {"main_floor5_horror_encore", 1},
    {"main_floor6_frozen_apex", 1.5},
    {"main_floor6_winter_breaker", 0.5},
};

}  // namespace

// Looks up without inserting, so an absent type reads as 0 and the map stays unchanged.
double QuestStatsSnapshot::typeCount(std::string_view type) const {
  auto it = killsByEnemyType.find(type);
  return it == killsByEnemyType.end() ? 0 : it->second;
}

QuestStatsSnapshot snapshotQuestStats(const ExpeditionQuestStats& stats) {
  QuestStatsSnapshot s;
  // The same rounding and cap as `qmsCount`, so live counters and a stored baseline can be
  // compared on equal terms.
  auto count = [](double v) { return std::isfinite(v) && v > 0 ? std::min(std::floor(v), kQmsMaxCount) : 0.0; };
  for (int f = 1; f <= 9; ++f) {
    const std::string k = std::to_string(f);
    s.killsByFloor[f] = count(stats.killsByFloor.get(k, 0));
    s.bossClearsByFloor[f] = count(stats.bossClearsByFloor.get(k, 0));
  }
  for (std::string_view t : kQuestTrackedEnemyTypes) s.killsByEnemyType[std::string(t)] = count(stats.killsByEnemyType.get(t, 0));
  return s;
}

bool isValidFlockOrderId(std::string_view id) {
  if (id.empty() || id.size() > 100) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == ':' || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Returns 0 for anything unusable, which `isValidFlockReward` takes as a refusal. Fractions are
// kept.
double flockRewardSkillPoints(const Json& reward) {
  if (!reward.is_object()) return 0;
  auto it = reward.find("skillPoints");
  if (it == reward.end()) return 0;
  double v = 0;
  if (it->is_number()) v = it->get<double>();
  else if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    // Refuses empty and overlong text before parsing; text that parses to NaN or infinity is
    // caught by the final check.
    if (text.empty() || text.size() > 40) return 0;
    v = js::stringToNumber(text);
  }
  return std::isfinite(v) && v > 0 ? v : 0;
}

bool isValidFlockReward(const Json& reward, double rulesVersion) {
  if (!reward.is_object()) return false;
  // Written as a negated comparison so that NaN would fail too; the range checks below use the
  // same form.
  if (!(flockRewardSkillPoints(reward) > 0)) return false;
  const double floor = qmsNumber(reward, "floor", 0);
  if (floor < 1 || floor > 9 || floor != std::floor(floor)) return false;
  auto auras = reward.find("auras");
  // A reward without an `auras` key is valid and counts as having none.
  size_t auraCount = 0;
  if (auras != reward.end()) {
    if (!auras->is_array() || auras->size() > 5) return false;
    for (const Json& a : *auras) {
      if (!a.is_object()) return false;
      auto id = a.find("id");
      if (id == a.end() || !id->is_string() || !isSpiritAuraId(id->get_ref<const std::string&>())) return false;
      const double amount = qmsNumber(a, "amount", 0);
      if (!(amount >= 1) || amount != std::floor(amount) || amount > 1e9) return false;
    }
    auraCount = auras->size();
  }
  // Under rules 3 an empty `auras` array still passes. The reference minutes must be a JSON
  // number, because `qmsNumber` doesn't parse text.
  if (rulesVersion == 3) {
    if (auraCount != 0) return false;
    if (qmsNumber(reward, "referenceMinutes", 0) != 10) return false;
  }
  return true;
}

// Identity, cycle, slot, issue time, target, baseline, floors and reward must hold or the whole
// order is refused. Progress, completion time, server time and flags are repaired to 0 or false
// instead.
std::optional<FlockOrder> normalizeFlockOrder(const Json& stored) {
  if (!stored.is_object()) return std::nullopt;
  FlockOrder o;
  if (qmsNumber(stored, "revision", 0) != 2) return std::nullopt;
  auto id = stored.find("id");
  auto quest = stored.find("questId");
  if (id == stored.end() || !id->is_string() || !isValidFlockOrderId(id->get_ref<const std::string&>()))
    return std::nullopt;
  if (quest == stored.end() || !quest->is_string()) return std::nullopt;
  const QuestDefinition* q = findQuest(quest->get_ref<const std::string&>());
  if (!q || q->type != QuestType::Daily) return std::nullopt;
  o.id = id->get<std::string>();
  o.questId = std::string(q->id);
  o.cycle = qmsNumber(stored, "cycle", -1);
  // The -1 fallback makes a missing cycle fail here, while a stored cycle 0 remains valid.
  if (!(o.cycle >= 0) || o.cycle != std::floor(o.cycle) || o.cycle > 1e9) return std::nullopt;
  const double slot = qmsNumber(stored, "slot", -1);
  if (slot != 0 && slot != 1 && slot != 2) return std::nullopt;
  o.slot = static_cast<int>(slot);
  // The version follows the catalogue, not the record: a quest without `flockOrder` gets 2
  // whatever was stored, while a `flockOrder` quest must also have 3 stored or the order is
  // refused.
  o.rulesVersion = q->flockOrder ? 3 : 2;
  if (q->flockOrder && qmsNumber(stored, "rulesVersion", 0) != 3) return std::nullopt;
  o.issuedAt = qmsNumber(stored, "issuedAt", -1);
  if (!(o.issuedAt >= 0) || o.issuedAt > 1e15) return std::nullopt;
  o.serverIssuedAt = qmsTime(stored, "serverIssuedAt");
  o.completedAt = qmsTime(stored, "completedAt");
  o.target = qmsNumber(stored, "target", 0);
  if (!(o.target >= 1) || o.target > 1e6 || o.target != std::floor(o.target)) return std::nullopt;
  o.baseline = qmsNumber(stored, "baseline", -1);
  if (!(o.baseline >= 0) || o.baseline > kQmsMaxCount) return std::nullopt;
  o.progress = qmsCount(stored, "progress");
  auto floors = stored.find("eligibleFloors");
  if (floors == stored.end() || !floors->is_array()) return std::nullopt;
  for (const Json& f : *floors) {
    if (!f.is_number()) return std::nullopt;
    const double v = f.get<double>();
    if (!(v >= 1 && v <= 9) || v != std::floor(v)) return std::nullopt;
    const int fl = static_cast<int>(v);
    // Repeated floors are dropped and the first occurrence keeps its place: [3, 3, 5] becomes [3,
    // 5]. An invalid floor, by contrast, refuses the order.
    if (std::find(o.eligibleFloors.begin(), o.eligibleFloors.end(), fl) == o.eligibleFloors.end())
      o.eligibleFloors.push_back(fl);
  }
  if (o.eligibleFloors.empty()) return std::nullopt;
  auto reward = stored.find("reward");
  if (reward == stored.end() || !isValidFlockReward(*reward, o.rulesVersion)) return std::nullopt;
  o.reward = *reward;
  // Runs after the reward check, which has already proved the floor whole and within 1..9. A rules
  // 3 order must carry exactly the target the catalogue gives for its quest and reward floor.
  if (o.rulesVersion == 3 && o.target != flockOrderTarget(o.questId, static_cast<int>(qmsNumber(*reward, "floor", 1))))
    return std::nullopt;
  o.rewarded = qmsFlag(stored, "rewarded");
  o.replaced = qmsFlag(stored, "replaced");
  o.rerolled = qmsFlag(stored, "rerolled");
  o.acknowledged = qmsFlag(stored, "acknowledged");
  o.communityRejected = qmsFlag(stored, "communityRejected");
  // Copied as any JSON value without a check; when absent, the field keeps its null default.
  if (auto t = stored.find("ticket"); t != stored.end()) o.ticket = *t;
  if (auto t = stored.find("ticketUserId"); t != stored.end()) o.ticketUserId = *t;
  return o;
}

// Writes the fields `normalizeFlockOrder` reads. A field added to `FlockOrder` has to be handled
// in both functions or it is lost on the next save and load.
Json flockOrderToJson(const FlockOrder& o) {
  Json out = Json::object();
  out["id"] = o.id;
  out["questId"] = o.questId;
  out["cycle"] = o.cycle;
  out["slot"] = o.slot;
  out["revision"] = o.revision;
  out["rulesVersion"] = o.rulesVersion;
  out["issuedAt"] = o.issuedAt;
  out["serverIssuedAt"] = o.serverIssuedAt;
  Json floors = Json::array();
  for (int f : o.eligibleFloors) floors.push_back(f);
  out["eligibleFloors"] = std::move(floors);
  out["target"] = o.target;
  out["baseline"] = o.baseline;
  out["progress"] = o.progress;
  out["completedAt"] = o.completedAt;
  out["rewarded"] = o.rewarded;
  out["replaced"] = o.replaced;
  out["rerolled"] = o.rerolled;
  out["acknowledged"] = o.acknowledged;
  out["communityRejected"] = o.communityRejected;
  out["ticket"] = o.ticket;
  out["ticketUserId"] = o.ticketUserId;
  out["reward"] = o.reward;
  return out;
}

double dailyCompletionWeight(std::string_view stat, double count) {
  const double n = std::isfinite(count) && count > 0 ? count : 0;
  if (stat != "expedition_chest_reward_mult" || n <= 5) return n;
  // Joins the linear part without a jump: at n = 5 it gives 2 * 5 - 5 = 5. After that it grows
  // with the square root, so 20 completions weigh 2 * 10 - 5 = 15 and 45 weigh 2 * 15 - 5 = 25.
  return 2 * std::sqrt(5.0) * std::sqrt(n) - 5;
}

QuestMerchantState readQuestMerchantState(const Json& stored) {
  QuestMerchantState s;
  const Json empty = Json::object();
  // Binds to the stored object without copying it; `empty` must outlive `o`, so it is a named
  // local.
  const Json& o = stored.is_object() ? stored : empty;
  s.activeQuestIds = qmsQuestIds(o, "activeQuestIds", nullptr);
  s.completedQuestIds = qmsQuestIds(o, "completedQuestIds", qmsIsMain);
  s.pinnedQuestIds = qmsQuestIds(o, "pinnedQuestIds", nullptr);
  s.pinDefaultsInitialized = qmsFlag(o, "pinDefaultsInitialized");
  s.dailyQuestIds = qmsQuestIds(o, "dailyQuestIds", qmsIsDaily);
  // Cut after duplicates and unknown ids are gone, so these don't use up one of the three places.
  if (s.dailyQuestIds.size() > 3) s.dailyQuestIds.resize(3);
  s.dailyCompletedQuestIds = qmsQuestIds(o, "dailyCompletedQuestIds", qmsIsDaily);
  s.mainCompletedQuestIds = qmsQuestIds(o, "mainCompletedQuestIds", qmsIsMain);
  // The copy of the main completions may be all an older save has.
  for (const std::string& id : s.completedQuestIds)
    if (std::find(s.mainCompletedQuestIds.begin(), s.mainCompletedQuestIds.end(), id) == s.mainCompletedQuestIds.end())
      s.mainCompletedQuestIds.push_back(id);
  // From here both lists are equal, including completions found in just one of them.
  s.completedQuestIds = s.mainCompletedQuestIds;
  s.dailyCompletionCounts = qmsStatMap(o, "dailyCompletionCounts", qmsIsDailyId);
  for (auto& [k, v] : s.dailyCompletionCounts) v = std::floor(v);
  const double seed = qmsNumber(o, "dailySeed", 0);
  // The upper bound is the largest uint32_t, the type the quest picker takes as seed. Anything
  // outside the range becomes 0, the struct's default.
  s.dailySeed = seed >= 1 && seed <= 4294967295.0 ? std::floor(seed) : 0;
  const double cycle = qmsNumber(o, "dailyCycle", -1);
  s.dailyCycle = cycle >= 0 && cycle <= 1e9 ? std::floor(cycle) : -1;
  if (auto b = o.find("dailyBaselineStats"); b != o.end()) s.dailyBaselineStats = qmsSnapshot(*b);
  s.lastRefreshAt = qmsTime(o, "lastRefreshAt");
  s.nextRefreshAt = qmsTime(o, "nextRefreshAt");
  s.unlockedAt = qmsTime(o, "unlockedAt");
  s.lastViewedAt = qmsTime(o, "lastViewedAt");
  s.rewardRulesVersion = qmsNumber(o, "rewardRulesVersion", 0);
  // Any value other than 2 falls back to 1, under which the manager's `usesOrders` is false.
  s.dailyRulesVersion = qmsNumber(o, "dailyRulesVersion", 1) == 2 ? 2 : 1;
  s.mainRewardOverrides = qmsStatMap(o, "mainRewardOverrides", qmsIsMainId);
  s.legacyDailyBonuses = qmsStatMap(o, "legacyDailyBonuses", qmsIsBonusStat);
  const double rerolled = qmsNumber(o, "flockRerolledCycle", -1);
  s.flockRerolledCycle = rerolled >= 0 && rerolled <= 1e9 ? std::floor(rerolled) : -1;
  s.flockRulesVersion = qmsNumber(o, "flockRulesVersion", 2) == 3 ? 3 : 2;

  if (auto orders = o.find("flockOrders"); orders != o.end() && orders->is_object()) {
    for (auto e = orders->begin(); e != orders->end(); ++e) {
      std::optional<FlockOrder> order = normalizeFlockOrder(*e);
      // The map key must name the order's own quest. An entry that fails is skipped before the
      // limit of three is tested, so it takes no place.
      if (!order || order->questId != e.key()) continue;
      if (s.flockOrders.size() >= 3) break;
      s.flockOrders.emplace(order->questId, std::move(*order));
    }
  }
  if (auto history = o.find("flockOrderHistory"); history != o.end() && history->is_array()) {
    // Maps an order id to its index in the history. An index stays valid when the vector grows,
    // where a pointer or reference might not.
    std::map<std::string, size_t, std::less<>> byId;
    for (const Json& entry : *history) {
      std::optional<FlockOrder> order = normalizeFlockOrder(entry);
      if (!order) continue;
      // Must run before the order is moved from, as it reads the id. The size before the push is
      // the index the new entry will get.
      auto [it, fresh] = byId.emplace(order->id, s.flockOrderHistory.size());
      if (fresh) s.flockOrderHistory.push_back(std::move(*order));
      else qmsMergeOrder(s.flockOrderHistory[it->second], *order);
    }
  }

  // A record without a version reads as 0 and is migrated as well. Setting the version to 2 at the
  // end keeps the migration from running again once the state is written.
  if (s.rewardRulesVersion < 2) {
    for (const auto& [id, value] : kLegacyMainOverrides)
      if (std::find(s.mainCompletedQuestIds.begin(), s.mainCompletedQuestIds.end(), id) != s.mainCompletedQuestIds.end())
        s.mainRewardOverrides[std::string(id)] = std::max(value, s.mainRewardOverrides[std::string(id)]);
    // Sums past daily completions into one fixed amount per stat. For example, a reward value of
    // 0.02 with 20 completions gives 0.02 * 20 = 0.4, or 0.02 * 15 = 0.3 for the stat with the
    // diminishing weight. `flockOrder` quests are left out.
    std::map<std::string, double, std::less<>> frozen;
    for (const auto& [id, count] : s.dailyCompletionCounts) {
      const QuestDefinition* q = findQuest(id);
      if (q && !q->flockOrder && q->rewardValue > 0)
        frozen[std::string(q->rewardStat)] += q->rewardValue * dailyCompletionWeight(q->rewardStat, count);
    }
    // Replaces the bonuses, daily rules version and orders read above, so this block has to stay
    // after those reads.
    s.legacyDailyBonuses = std::move(frozen);
    s.dailyRulesVersion = 1;
    s.flockOrders.clear();
    s.flockOrderHistory.clear();
    s.rewardRulesVersion = 2;
  } else {
    // Also lowers a stored version above 2 to 2.
    s.rewardRulesVersion = 2;
  }
  return s;
}

// Other top-level keys of the record survive, but each key set here is replaced whole. Extra
// fields inside a stored order or baseline are therefore not carried over.
void writeQuestMerchantState(const QuestMerchantState& s, Json& stored) {
  if (!stored.is_object()) stored = Json::object();
  stored["activeQuestIds"] = qmsIdArray(s.activeQuestIds);
  stored["completedQuestIds"] = qmsIdArray(s.completedQuestIds);
  stored["pinnedQuestIds"] = qmsIdArray(s.pinnedQuestIds);
  stored["pinDefaultsInitialized"] = s.pinDefaultsInitialized;
  stored["dailyQuestIds"] = qmsIdArray(s.dailyQuestIds);
  stored["dailyCompletedQuestIds"] = qmsIdArray(s.dailyCompletedQuestIds);
  stored["dailyCompletionCounts"] = qmsMapJson(s.dailyCompletionCounts);
  stored["mainCompletedQuestIds"] = qmsIdArray(s.mainCompletedQuestIds);
  stored["dailySeed"] = s.dailySeed;
  stored["dailyCycle"] = s.dailyCycle;
  stored["dailyBaselineStats"] = qmsSnapshotJson(s.dailyBaselineStats);
  stored["lastRefreshAt"] = s.lastRefreshAt;
  stored["nextRefreshAt"] = s.nextRefreshAt;
  stored["unlockedAt"] = s.unlockedAt;
  stored["lastViewedAt"] = s.lastViewedAt;
  stored["rewardRulesVersion"] = s.rewardRulesVersion;
  stored["dailyRulesVersion"] = s.dailyRulesVersion;
  stored["mainRewardOverrides"] = qmsMapJson(s.mainRewardOverrides);
  stored["legacyDailyBonuses"] = qmsMapJson(s.legacyDailyBonuses);
  // Built from scratch, so an order removed from the state also leaves the record.
  Json orders = Json::object();
  for (const auto& [questId, order] : s.flockOrders) orders[questId] = flockOrderToJson(order);
  stored["flockOrders"] = std::move(orders);
  Json history = Json::array();
  for (const FlockOrder& order : s.flockOrderHistory) history.push_back(flockOrderToJson(order));
  stored["flockOrderHistory"] = std::move(history);
  stored["flockRerolledCycle"] = s.flockRerolledCycle;
  stored["flockRulesVersion"] = s.flockRulesVersion;
}

}  // namespace qwib
