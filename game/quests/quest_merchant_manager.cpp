/*
 * Runs the quest merchant on m_, a working copy of the saved state: it picks the day's quests,
 * measures progress, marks completions, pays rewards and sums bonuses. sync drives this: it pays
 * what is owed, completes quests, starts a new day or fills empty order slots, rebuilds the active
 * list and writes m_ back. Under daily rules version 1 completions build up stat bonuses; under
 * version 2 each daily becomes an order with its own reward, target and baseline. Kill counts are
 * read live from the expedition, so setState must run when another expedition state takes over.
 */
#include "game/quests/quest_merchant_manager.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/numbers.h"
#include "game/base/random.h"
#include "game/expedition/expedition_state.h"

namespace qwib {

namespace {

// How long an order that was not acknowledged is kept in the history when a new day replaces it.
constexpr double kQmmSevenDaysMs = 7 * kQuestDayMs;
// Shortest time between two rounds of paying owed rewards, so a refused grant is not repeated on
// every sync.
constexpr double kQmmGrantIntervalMs = 1000;
constexpr size_t kQmmGrantsPerTick = 3;

bool qmmContains(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// The mulberry32 generator: the state moves by a fixed step and the result is a scrambled copy of
// it. All arithmetic wraps at 32 bits, and the same seed gives the same sequence, which keeps a
// day's pick repeatable.
uint32_t qmmMulberry32(uint32_t& state) {
  state += 0x6D2B79F5u;
  uint32_t t = state;
  t = (t ^ (t >> 15)) * (t | 1u);
  t ^= t + (t ^ (t >> 7)) * (t | 61u);
  return t ^ (t >> 14);
}

// Linear up to 0.25, then it grows with the square root. Both halves give 0.25 at the joint and
// have the same slope there, so there is no jump; a bonus of 1 counts as 2 * 0.5 * 1 - 0.25 =
// 0.75.
double qmmLootCurve(double x) { return x <= 0.25 ? x : 2 * std::sqrt(0.25) * std::sqrt(x) - 0.25; }

std::string qmmNumberId(double v) { return js::numberToString(v); }

}  // namespace

// Gives each day its own seed from the player's fixed one. A seed that is not finite or is below 1
// counts as 1, and the result is never 0.
uint32_t mixQuestSeed(double seed, double cycle) {
  const uint32_t base = static_cast<uint32_t>(std::max(1.0, std::isfinite(seed) ? std::floor(seed) : 1.0));
  // The + 1 makes cycle 0 change the seed too; without it the step would be 0. The product is cut
  // to 32 bits: seed 1 at cycle 0 gives 1 ^ 2654435761 = 2654435760.
  const uint32_t step = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(cycle) + 1) * 2654435761ull);
  const uint32_t mixed = base ^ step;
  return mixed == 0 ? 1u : mixed;
}

// Shuffles, takes one quest of each family while there is room, fills up from the rest and sorts
// the result. The pick depends on the order of the candidates as well as on the seed, so adding or
// moving catalogue rows changes what a given day offers. Too few candidates simply give a shorter
// list.
std::vector<const QuestDefinition*> pickQuestsFromCandidates(std::vector<const QuestDefinition*> candidates,
                                                              uint32_t seed, size_t count) {
  uint32_t state = seed;
  for (size_t i = candidates.size(); i > 1; --i) {
    // Scales the draw to 0..i-1: with i = 13 a draw of 2147483648 is one half, 6.5, so index 6.
    // The min below keeps the index in range whatever the rounding.
    const size_t j = static_cast<size_t>((qmmMulberry32(state) / 4294967296.0) * static_cast<double>(i));
    std::swap(candidates[i - 1], candidates[std::min(j, i - 1)]);
  }
  std::vector<const QuestDefinition*> picked;
  // The order matters when count is below three: floor kills come first and boss clears are the
  // first to be left out.
  for (QuestFamily family : {QuestFamily::FloorKill, QuestFamily::EnemyHunt, QuestFamily::BossClear}) {
    if (picked.size() >= count) break;
    for (const QuestDefinition* q : candidates)
      if (q->family == family) {
        picked.push_back(q);
        break;
      }
  }
  for (const QuestDefinition* q : candidates) {
    if (picked.size() >= count) break;
    if (std::find(picked.begin(), picked.end(), q) == picked.end()) picked.push_back(q);
  }
  // The position in this list becomes the order's slot and part of its id, so it follows sortOrder
  // and not the shuffle.
  std::stable_sort(picked.begin(), picked.end(),
                   [](const QuestDefinition* a, const QuestDefinition* b) { return a->sortOrder < b->sortOrder; });
  return picked;
}

// The expedition and the services are held by pointer and must outlive the manager. services may
// be null, which leaves the dailies on version 1; contractBonus and log may be empty.
QuestMerchantManager::QuestMerchantManager(ExpeditionState& expedition, Random& random, QuestOrderServices* services,
                                           std::function<double(std::string_view)> contractBonus,
                                           std::function<void(std::string_view)> log)
    : expedition_(&expedition),
      random_(random),
      services_(services),
      contractBonus_(std::move(contractBonus)),
      log_(std::move(log)) {
  setState(expedition);
}

// Loads another save. Besides m_, everything remembered for the old save has to go: the day's
// reference reward, the failures already logged and the time of the last grant.
void QuestMerchantManager::setState(ExpeditionState& expedition) {
  expedition_ = &expedition;
  m_ = readQuestMerchantState(expedition.questMerchant);
  m_.pinDefaultsInitialized = true;
  referenceReward_.reset();
  loggedFailures_.clear();
  // Far enough in the past that the first call to grantPending is not held back by the interval.
  lastPendingGrantAt_ = -1e18;
  commit();
}

// Changes to m_ reach the expedition state only through here. grantPending, completeQuests,
// refreshDaily, issueMissingOrders, rebuildActive and cleanPins do not call it themselves and rely
// on their caller to do so.
void QuestMerchantManager::commit() { writeQuestMerchantState(m_, expedition_->questMerchant); }

// A value that is not finite counts as floor 1, so quests that require floor 0 or 1 are visible
// from the start.
int QuestMerchantManager::highestFloor() const {
  const double h = expedition_->highestFloorReached;
  return std::isfinite(h) ? static_cast<int>(std::clamp(std::floor(h), 1.0, 9.0)) : 1;
}

bool QuestMerchantManager::isVisible(const QuestDefinition& quest) const {
  return highestFloor() >= quest.requiredHighestFloor;
}

bool QuestMerchantManager::bossCleared(int floor) const {
  const double v = expedition_->questStats.bossClearsByFloor.get(std::to_string(floor), 0);
  return std::isfinite(v) && v > 0;
}

// Reads the counters that recordFlockOrderKill raises, straight from the expedition's JSON and not
// from m_, so new kills show at once. A missing or malformed level on the way counts as 0.
double QuestMerchantManager::flockCounter(int floor, const char* counter) const {
  const Json& qm = expedition_->questMerchant;
  auto all = qm.find("flockProgress");
  if (all == qm.end() || !all->is_object()) return 0;
  auto f = all->find(std::to_string(floor));
  if (f == all->end() || !f->is_object()) return 0;
  auto c = f->find(counter);
  if (c == f->end() || !c->is_number()) return 0;
  const double v = c->get<double>();
  return std::isfinite(v) && v > 0 ? std::floor(v) : 0;
}

// Chooses the floors whose kills count for an order. Flock orders use cleared floors up to the
// reward floor: with floors 1 to 5 cleared and reward floor 6, a kill order gets 4 and 5, a boss
// order just 5. Other quests take each cleared floor from their own upwards, or their own alone if
// none is cleared.
std::vector<int> QuestMerchantManager::orderFloors(const QuestDefinition& quest, int rewardFloor) const {
  std::vector<int> floors;
  if (quest.flockOrder) {
    std::vector<int> cleared;
    for (int f = 1; f <= std::clamp(rewardFloor, 1, 9); ++f)
      if (bossCleared(f)) cleared.push_back(f);
    if (quest.family == QuestFamily::BossClear) {
      for (auto it = cleared.rbegin(); it != cleared.rend(); ++it)
        if (*it <= 8) return {*it};
      // An empty list tells referenceQuests that no boss order is possible yet, so this case must
      // not fall back to floor 1 as the kill orders do.
      return {};
    }
    if (cleared.empty()) return {1};
    if (cleared.size() >= 2) floors.push_back(cleared[cleared.size() - 2]);
    floors.push_back(cleared.back());
    return floors;
  }
  const int from = quest.floor > 0 ? quest.floor : 1;
  const int to = quest.family == QuestFamily::BossClear ? 8 : 9;
  for (int f = from; f <= to; ++f)
    if (bossCleared(f)) floors.push_back(f);
  if (floors.empty()) floors.push_back(from);
  return floors;
}

// A running total, not progress: callers subtract the baseline taken when the order was issued. It
// reads the floors stored in the order, because choosing them anew after a boss clear would bring
// in old kills from other floors. Ordinary enemy hunts count kills wherever they were made.
double QuestMerchantManager::orderMetric(const FlockOrder& order) const {
  const QuestDefinition* q = findQuest(order.questId);
  if (!q) return 0;
  const ExpeditionQuestStats& stats = expedition_->questStats;
  auto stat = [](double v) { return std::isfinite(v) && v > 0 ? std::floor(v) : 0.0; };
  double sum = 0;
  if (q->family == QuestFamily::EnemyHunt && !q->flockOrder) return stat(stats.killsByEnemyType.get(q->enemyType, 0));
  for (int f : order.eligibleFloors) {
    const std::string key = std::to_string(f);
    if (q->family == QuestFamily::BossClear) sum += stat(stats.bossClearsByFloor.get(key, 0));
    else if (!q->flockOrder) sum += stat(stats.killsByFloor.get(key, 0));
    else if (q->id == kFlockEliteQuest) sum += flockCounter(f, "elite");
    else if (q->id == kFlockDeepQuest) sum += flockCounter(f, "deep");
    else sum += flockCounter(f, "normal");
  }
  return sum;
}

// Null means that the quest has no order. The pointer leads into m_.flockOrders, so it must not be
// kept across a refresh or a reroll, which erase orders.
const FlockOrder* QuestMerchantManager::orderFor(std::string_view questId) const {
  if (!usesOrders()) return nullptr;
  auto it = m_.flockOrders.find(questId);
  return it == m_.flockOrders.end() ? nullptr : &it->second;
}

std::vector<const QuestDefinition*> QuestMerchantManager::pickDailyQuests(uint32_t seed, size_t count) const {
  std::vector<const QuestDefinition*> candidates;
  for (const QuestDefinition& q : questCatalogue()) {
    if (q.type != QuestType::Daily || q.flockOrder || !isVisible(q)) continue;
    // With services, a daily boss is offered only once that boss has been beaten, and the witch
    // hunt only after the floor 2 boss.
    if (services_) {
      if (q.family == QuestFamily::BossClear && !bossCleared(q.floor)) continue;
      if (q.id == "daily_hunt_witch" && !bossCleared(2)) continue;
    }
    candidates.push_back(&q);
  }
  return pickQuestsFromCandidates(std::move(candidates), seed, count);
}

// Gives three quests: patrol, elite and either boss or deep. The ids are all in the catalogue, so
// the lookups need no null check.
std::vector<const QuestDefinition*> QuestMerchantManager::referenceQuests(int rewardFloor) const {
  std::vector<const QuestDefinition*> out{findQuest(kFlockPatrolQuest), findQuest(kFlockEliteQuest)};
  const QuestDefinition* boss = findQuest(kFlockBossQuest);
  out.push_back(orderFloors(*boss, rewardFloor).empty() ? findQuest(kFlockDeepQuest) : boss);
  return out;
}

bool QuestMerchantManager::unlock(double nowMs) {
  bool changed = false;
  // Written this way round so that NaN counts as not unlocked too. The time is raised to at least
  // 1 because 0 stands for locked.
  if (!(m_.unlockedAt > 0)) {
    m_.unlockedAt = std::max(1.0, nowMs);
    changed = true;
  }
  // sync stands first so that it runs even when changed is already true; it also does the commit.
  return sync(nowMs) || changed;
}

// The seed is made once and then kept, as order ids and daily picks are derived from it. Below 1
// means not yet made, so a result of 0 is stored as 1. unlockedAt goes into the mix, so it has to
// be set before.
bool QuestMerchantManager::ensureSeed(double nowMs) {
  if (m_.dailySeed >= 1) return false;
  const uint32_t r = static_cast<uint32_t>(random_.below(0x80000000ull));
  const uint32_t seed = static_cast<uint32_t>(static_cast<uint64_t>(std::max(0.0, nowMs))) ^
                        static_cast<uint32_t>(static_cast<uint64_t>(m_.unlockedAt)) ^ r;
  m_.dailySeed = seed == 0 ? 1 : seed;
  return true;
}

// The order of steps matters. The seed must exist before a new day is drawn from it, and quests
// are completed before the refresh, which would otherwise replace their baselines and drop
// finished work.
bool QuestMerchantManager::sync(double nowMs) {
  if (!isUnlocked()) return false;
  const std::string before = js::stringify(expedition_->questMerchant);
  grantPending(nowMs);
  ensureSeed(nowMs);
  completeQuests(nowMs);
  // On an ordinary sync the slots whose reward could not be made earlier get another try.
  if (m_.dailyQuestIds.empty() || !(m_.nextRefreshAt > 0) || nowMs >= m_.nextRefreshAt) refreshDaily(nowMs);
  else if (usesOrders()) issueMissingOrders(nowMs);
  rebuildActive();
  // The second pass uses the rebuilt list: a main quest that has just become visible may already
  // have reached its target, since main quests count lifetime totals.
  completeQuests(nowMs);
  cleanPins();
  commit();
  // Comparing the whole text catches any difference in the saved state, whichever step caused it.
  return js::stringify(expedition_->questMerchant) != before;
}

void QuestMerchantManager::markViewed(double nowMs) {
  m_.lastViewedAt = nowMs;
  commit();
}

// Pays orders that are complete but not yet rewarded, current ones before those in the history. An
// order is marked only when the grant succeeds, so a refused one comes up again in a later round.
bool QuestMerchantManager::grantPending(double nowMs) {
  if (!services_ || nowMs - lastPendingGrantAt_ < kQmmGrantIntervalMs) return false;
  std::vector<FlockOrder*> due;
  auto consider = [&](FlockOrder& o) {
    if (due.size() < kQmmGrantsPerTick && o.completedAt > 0 && !o.rewarded && !o.replaced) due.push_back(&o);
  };
  for (auto& [id, o] : m_.flockOrders) consider(o);
  for (FlockOrder& o : m_.flockOrderHistory) consider(o);
  if (due.empty()) return false;
  // Set before paying, so a round in which all grants are refused has to wait as well. With
  // nothing due the timer is left alone.
  lastPendingGrantAt_ = nowMs;
  bool paid = false;
  for (FlockOrder* o : due)
    if (services_->grantReward(o->reward)) o->rewarded = paid = true;
  return paid;
}

// Uses the same test as grantPending, without the limit per round; the two must stay in step.
size_t QuestMerchantManager::pendingRewardCount() const {
  size_t n = 0;
  for (const auto& [id, o] : m_.flockOrders) n += o.completedAt > 0 && !o.rewarded && !o.replaced;
  for (const FlockOrder& o : m_.flockOrderHistory) n += o.completedAt > 0 && !o.rewarded && !o.replaced;
  return n;
}

// Marks active quests that have reached their target, each just once: main quests for good,
// dailies until the next refresh.
bool QuestMerchantManager::completeQuests(double nowMs) {
  bool changed = false;
  for (const std::string& id : m_.activeQuestIds) {
    const QuestDefinition* q = findQuest(id);
    if (!q) continue;
    if (q->type == QuestType::Main) {
      if (qmmContains(m_.mainCompletedQuestIds, id) || getProgressForQuest(*q) < getQuestTarget(*q)) continue;
      m_.mainCompletedQuestIds.push_back(id);
      m_.completedQuestIds = m_.mainCompletedQuestIds;
      changed = true;
      continue;
    }
    if (qmmContains(m_.dailyCompletedQuestIds, id)) continue;
    if (usesOrders()) {
      auto it = m_.flockOrders.find(id);
      if (it == m_.flockOrders.end() || it->second.replaced) continue;
      FlockOrder& o = it->second;
      // Measured directly and not through getProgressForQuest, which reports at least the target
      // once completedAt is set.
      const double progress = std::max(0.0, orderMetric(o) - o.baseline);
      if (progress < o.target) continue;
      if (!(o.completedAt > 0)) o.completedAt = std::max(1.0, nowMs);
      // Frozen here, as later kills no longer matter to a finished order.
      o.progress = progress;
      if (!o.rewarded && services_) {
        o.rewarded = services_->grantReward(o.reward);
        lastPendingGrantAt_ = nowMs;  // a refused grant waits its second like the pending ones
      }
    } else if (getProgressForQuest(*q) < getQuestTarget(*q)) {
      continue;
    }
    // The daily counts as completed even if its grant was refused. Later passes then skip it, and
    // grantPending takes over the payment.
    m_.dailyCompletedQuestIds.push_back(id);
    m_.dailyCompletionCounts[id] += 1;
    changed = true;
  }
  return changed;
}

// Starts a new day: settles the old rules and orders, draws the quests, resets the daily record
// and issues orders.
void QuestMerchantManager::refreshDaily(double nowMs) {
  // Turns the bonuses earned by daily completions into fixed sums before the rules may change.
  // Under version 2 getBonus adds these sums and no longer looks at the completion counts, so they
  // must be taken while the version is still 1.
  if (m_.dailyRulesVersion == 1) {
    std::map<std::string, double, std::less<>> frozen;
    for (const auto& [id, count] : m_.dailyCompletionCounts) {
      const QuestDefinition* q = findQuest(id);
      if (q && q->rewardValue > 0) frozen[std::string(q->rewardStat)] += q->rewardValue * dailyCompletionWeight(q->rewardStat, count);
    }
    m_.legacyDailyBonuses = std::move(frozen);
  }
  // Once on version 2 the dailies stay there as long as services exist, even while canIssue says
  // no.
  const int rules = services_ && (m_.dailyRulesVersion == 2 || services_->canIssue()) ? 2 : 1;
  // A finished but unpaid order is kept whatever its age, so that it can still be paid. Others are
  // kept only if not acknowledged and under seven days old; a replaced order was already copied to
  // the history by rerollOrder.
  for (auto& [id, o] : m_.flockOrders) {
    const double issued = o.serverIssuedAt > 0 ? o.serverIssuedAt : o.issuedAt;
    const bool unpaid = o.completedAt > 0 && !o.rewarded;
    const bool recent = !o.acknowledged && nowMs - issued < kQmmSevenDaysMs;
    if (!o.replaced && (unpaid || recent)) m_.flockOrderHistory.push_back(std::move(o));
  }
  m_.flockOrders.clear();
  m_.dailyRulesVersion = rules;
  // Days are counted from time zero and not from the last refresh: at 2.5 days the cycle is 2 and
  // the next refresh falls at 3.
  const double cycle = std::floor(nowMs / kQuestDayMs);
  const uint32_t seed = mixQuestSeed(m_.dailySeed, cycle);
  referenceReward_.reset();
  std::vector<const QuestDefinition*> quests;
  // Under flock rules 3 one reference reward is made for the whole day; its floor decides which
  // quests are offered. If it cannot be made or is not valid, quests stays empty and the ordinary
  // pick below steps in.
  if (rules == 2 && (m_.flockRulesVersion == 3 || services_->getRulesVersion() == 3)) {
    const std::string refId = qmmNumberId(m_.dailySeed) + ":" + qmmNumberId(cycle) + ":reference";
    std::optional<Json> reward = services_->createReward(refId, 3);
    if (reward && isValidFlockReward(*reward, 3)) {
      quests = referenceQuests(static_cast<int>(reward->value("floor", 1.0)));
      referenceReward_ = std::move(reward);
      m_.flockRulesVersion = 3;
    } else if (log_) {
      log_("quests: reference reward " + refId + " could not be made; plain daily quests today");
    }
  }
  if (quests.empty()) quests = pickDailyQuests(seed, 3);
  m_.dailyQuestIds.clear();
  for (const QuestDefinition* q : quests) m_.dailyQuestIds.emplace_back(q->id);
  // Without this, a quest drawn again on the next day would count as already done.
  m_.dailyCompletedQuestIds.clear();
  m_.dailyCycle = cycle;
  // The starting point for dailies that have no order; orders carry their own baseline.
  m_.dailyBaselineStats = snapshotQuestStats(expedition_->questStats);
  m_.lastRefreshAt = nowMs;
  m_.nextRefreshAt = (cycle + 1) * kQuestDayMs;
  // Comes last because it reads the quest ids and the cycle set above.
  if (rules == 2) issueMissingOrders(nowMs);
}

// Fills the slots that have no order and leaves the others alone, so repeated calls within a day
// do no harm to running orders.
void QuestMerchantManager::issueMissingOrders(double nowMs) {
  if (!services_ || m_.dailyCycle < 0) return;
  for (size_t r = 0; r < m_.dailyQuestIds.size() && r < 3; ++r) {
    const QuestDefinition* q = findQuest(m_.dailyQuestIds[r]);
    if (!q || m_.flockOrders.count(q->id)) continue;
    // A slot whose order was paid or swapped away this cycle stays as it is.
    bool seen = false;
    for (const FlockOrder& h : m_.flockOrderHistory) seen = seen || (h.cycle == m_.dailyCycle && h.slot == static_cast<int>(r));
    if (seen) continue;
    // Seed, cycle and slot, for example 123:20000:1. A retry builds the same id again.
    const std::string id = qmmNumberId(m_.dailySeed) + ":" + qmmNumberId(m_.dailyCycle) + ":" + std::to_string(r);
    std::optional<Json> reward;
    if (q->flockOrder) {
      // The cached reward is lost when a save is loaded in the middle of a day; it is then asked
      // for again under the same id. All flock orders of the day carry a copy of this one reward.
      if (!referenceReward_) {
        const std::string refId = qmmNumberId(m_.dailySeed) + ":" + qmmNumberId(m_.dailyCycle) + ":reference";
        std::optional<Json> ref = services_->createReward(refId, 3);
        if (ref && isValidFlockReward(*ref, 3)) referenceReward_ = std::move(ref);
      }
      reward = referenceReward_;
    } else {
      reward = services_->createReward(id, 2);
    }
    if (!reward || !isValidFlockReward(*reward, q->flockOrder ? 3 : 2)) {
      const std::string key = qmmNumberId(m_.dailyCycle) + ":" + std::to_string(r);
      // Logged once per slot and cycle, although each sync tries again.
      if (loggedFailures_.insert(key).second && log_) log_("quests: no order for slot " + key + ": its reward could not be made");
      continue;
    }
    FlockOrder o;
    o.id = id;
    o.questId = std::string(q->id);
    o.cycle = m_.dailyCycle;
    o.slot = static_cast<int>(r);
    o.rulesVersion = q->flockOrder ? 3 : 2;
    o.issuedAt = nowMs;
    // Must be read before the reward is moved into the order below.
    const int rewardFloor = static_cast<int>(std::clamp(reward->value("floor", 1.0), 1.0, 9.0));
    o.eligibleFloors = orderFloors(*q, rewardFloor);
    if (o.eligibleFloors.empty()) o.eligibleFloors.push_back(1);
    o.target = q->flockOrder ? flockOrderTarget(q->id, rewardFloor) : q->target;
    o.reward = std::move(*reward);
    // Needs questId and eligibleFloors in place, as orderMetric reads both. From here on only new
    // kills count.
    o.baseline = orderMetric(o);
    m_.flockOrders.emplace(o.questId, std::move(o));
  }
}

// Lists the visible dailies in slot order, then the visible main quests in catalogue order,
// finished ones included.
bool QuestMerchantManager::rebuildActive() {
  std::vector<std::string> active;
  for (const std::string& id : m_.dailyQuestIds) {
    const QuestDefinition* q = findQuest(id);
    if (q && isVisible(*q)) active.push_back(id);
  }
  std::vector<const QuestDefinition*> mains;
  for (const QuestDefinition& q : questCatalogue())
    if (q.type == QuestType::Main && isVisible(q)) mains.push_back(&q);
  for (const QuestDefinition* q : mains) active.emplace_back(q->id);
  const bool changed = active != m_.activeQuestIds;
  m_.activeQuestIds = std::move(active);
  return changed;
}

// Drops pins of quests that are unknown, no longer active or finished. It relies on the active
// list, so it has to run after rebuildActive.
bool QuestMerchantManager::cleanPins() {
  std::vector<std::string> kept;
  for (const std::string& id : m_.pinnedQuestIds) {
    const QuestDefinition* q = findQuest(id);
    if (!q || !qmmContains(m_.activeQuestIds, id)) continue;
    const QuestView v = viewOf(*q);
    if (v.isCompleted || v.current >= v.target) continue;
    kept.push_back(id);
  }
  const bool changed = kept != m_.pinnedQuestIds;
  m_.pinnedQuestIds = std::move(kept);
  return changed;
}

// Main quests give the lifetime total, dailies what was added since their baseline: 40 kills at
// the refresh and 52 now make 12. The max with 0 covers a statistic that has fallen below its
// baseline.
double QuestMerchantManager::getProgressForQuest(const QuestDefinition& quest) const {
  const ExpeditionQuestStats& stats = expedition_->questStats;
  auto stat = [](double v) { return std::isfinite(v) && v > 0 ? std::floor(v) : 0.0; };
  if (quest.type == QuestType::Daily) {
    if (const FlockOrder* o = orderFor(quest.id)) {
      // A finished order shows at least its target, even if the counters have changed since.
      if (o->completedAt > 0) return std::max(o->progress, o->target);
      return std::max(0.0, orderMetric(*o) - o->baseline);
    }
    // Without an order there is no baseline for a flock quest, so it shows no progress.
    if (quest.flockOrder) return 0;
  }
  double current = 0, baseline = 0;
  const QuestStatsSnapshot& b = m_.dailyBaselineStats;
  // Keeps the index within the ten floor entries of the snapshot.
  const int f = std::clamp(quest.floor, 0, 9);
  switch (quest.family) {
    case QuestFamily::FloorKill:
      current = stat(stats.killsByFloor.get(std::to_string(f), 0));
      baseline = b.killsByFloor[f];
      break;
    case QuestFamily::BossClear:
      current = stat(stats.bossClearsByFloor.get(std::to_string(f), 0));
      baseline = b.bossClearsByFloor[f];
      break;
    case QuestFamily::EnemyHunt:
      current = stat(stats.killsByEnemyType.get(quest.enemyType, 0));
      baseline = b.typeCount(quest.enemyType);
      break;
  }
  if (quest.type == QuestType::Main) return current;
  return std::max(0.0, current - baseline);
}

// An order's own target comes before the catalogue's. The result is at least 1, which viewOf needs
// as it divides by it.
double QuestMerchantManager::getQuestTarget(const QuestDefinition& quest) const {
  double target = quest.target;
  if (const FlockOrder* o = orderFor(quest.id)) target = o->target;
  else if (quest.type == QuestType::Daily && !usesOrders()) target = legacyDailyTarget(quest);
  return std::max(1.0, target);
}

QuestView QuestMerchantManager::viewOf(const QuestDefinition& quest) const {
  QuestView v;
  v.definition = &quest;
  v.current = getProgressForQuest(quest);
  v.target = getQuestTarget(quest);
  v.progressRatio = std::clamp(v.current / v.target, 0.0, 1.0);
  v.isActive = qmmContains(m_.activeQuestIds, quest.id);
  v.isCompleted = quest.type == QuestType::Main ? qmmContains(m_.mainCompletedQuestIds, quest.id)
                                                : qmmContains(m_.dailyCompletedQuestIds, quest.id);
  v.order = orderFor(quest.id);
  if (v.order) {
    const FlockOrder& o = *v.order;
    // Covers the order's state and the one reroll per cycle. rerollOrder also checks the time and
    // needs a free quest, so it can still refuse.
    v.canReroll = !o.rewarded && !(o.completedAt > 0) && !o.replaced && m_.flockRerolledCycle != m_.dailyCycle &&
                  v.current < v.target;
  }
  return v;
}

std::vector<QuestView> QuestMerchantManager::getActiveQuestViews() const {
  std::vector<QuestView> out;
  for (const std::string& id : m_.activeQuestIds)
    if (const QuestDefinition* q = findQuest(id)) out.push_back(viewOf(*q));
  return out;
}

std::vector<QuestView> QuestMerchantManager::getPinnedQuestViews() const {
  std::vector<QuestView> out;
  for (const std::string& id : m_.pinnedQuestIds)
    if (const QuestDefinition* q = findQuest(id)) out.push_back(viewOf(*q));
  return out;
}

// Takes main quests from the whole catalogue, so those not yet visible are included.
std::vector<QuestView> QuestMerchantManager::getQuestIndexViews(QuestFamily family) const {
  std::vector<QuestView> out;
  for (const QuestDefinition& q : questCatalogue())
    if (q.type == QuestType::Main && q.family == family) out.push_back(viewOf(q));
  return out;
}

bool QuestMerchantManager::isQuestPinned(std::string_view id) const { return qmmContains(m_.pinnedQuestIds, id); }

// Returns true if the pin was set or removed. Removing works for any pinned id; setting asks for
// an active, unfinished quest, the same rule cleanPins applies, so the next sync does not undo it.
bool QuestMerchantManager::togglePinnedQuest(std::string_view id) {
  auto it = std::find(m_.pinnedQuestIds.begin(), m_.pinnedQuestIds.end(), id);
  if (it != m_.pinnedQuestIds.end()) {
    m_.pinnedQuestIds.erase(it);
    commit();
    return true;
  }
  const QuestDefinition* q = findQuest(id);
  if (!q || !qmmContains(m_.activeQuestIds, q->id)) return false;
  const QuestView v = viewOf(*q);
  if (v.isCompleted || v.current >= v.target) return false;
  m_.pinnedQuestIds.emplace_back(q->id);
  commit();
  return true;
}

// Swaps an unfinished order for another quest, once per cycle. The reward, cycle, slot and issue
// time stay; the quest, floors, target and baseline are new. All refusals come before the first
// change to m_.
bool QuestMerchantManager::rerollOrder(std::string_view questId, double nowMs) {
  if (!usesOrders()) return false;
  auto it = m_.flockOrders.find(questId);
  if (it == m_.flockOrders.end()) return false;
  FlockOrder& old = it->second;
  if (old.rewarded || old.completedAt > 0 || old.replaced) return false;
  if (!(nowMs < m_.nextRefreshAt) || m_.flockRerolledCycle == m_.dailyCycle) return false;
  // An order that has reached its target but was not yet marked by sync is as good as finished and
  // may not be swapped.
  if (std::max(0.0, orderMetric(old) - old.baseline) >= old.target) return false;
  std::vector<const QuestDefinition*> candidates;
  if (old.rulesVersion == 3) {
    for (std::string_view id : {kFlockPatrolQuest, kFlockEliteQuest, kFlockBossQuest, kFlockDeepQuest})
      candidates.push_back(findQuest(id));
  } else {
    // There are 13 ordinary dailies, so this returns every one that is open to the player, in
    // sortOrder.
    candidates = pickDailyQuests(mixQuestSeed(m_.dailySeed + 31, m_.dailyCycle), 13);
  }
  const QuestDefinition* next = nullptr;
  // A boss is not given as a replacement, and today's quests are left out because flockOrders
  // holds one order per quest id. With patrol, elite and boss on offer, the new one is deep.
  for (const QuestDefinition* q : candidates)
    if (q->family != QuestFamily::BossClear && !qmmContains(m_.dailyQuestIds, q->id)) {
      next = q;
      break;
    }
  if (!next) return false;
  // Copied before the old order is marked; the marked copy goes to the history, where grantPending
  // passes over it.
  FlockOrder fresh = old;
  old.replaced = true;
  m_.flockOrderHistory.push_back(old);
  const int rewardFloor = static_cast<int>(std::clamp(fresh.reward.value("floor", 1.0), 1.0, 9.0));
  // Keeps the id within 100 characters: a longer one is cut to 98 before the two for the suffix.
  fresh.id = old.id.size() + 2 <= 100 ? old.id + ":r" : old.id.substr(0, 98) + ":r";
  fresh.questId = std::string(next->id);
  fresh.eligibleFloors = orderFloors(*next, rewardFloor);
  if (fresh.eligibleFloors.empty()) fresh.eligibleFloors.push_back(1);
  fresh.target = next->flockOrder ? flockOrderTarget(next->id, rewardFloor) : next->target;
  fresh.rulesVersion = next->flockOrder ? 3 : 2;
  // Taken after the new quest and floors are set, so progress on the new quest starts from 0.
  fresh.baseline = orderMetric(fresh);
  fresh.progress = 0;
  fresh.rerolled = true;
  fresh.replaced = false;
  // A copy, because questId may view a string inside m_ that the next lines change or erase.
  const std::string oldQuest = std::string(questId);
  for (std::string& id : m_.dailyQuestIds)
    if (id == oldQuest) id = fresh.questId;
  m_.pinnedQuestIds.erase(std::remove(m_.pinnedQuestIds.begin(), m_.pinnedQuestIds.end(), oldQuest),
                          m_.pinnedQuestIds.end());
  // This ends the life of old, so nothing may read it from here on.
  m_.flockOrders.erase(it);
  m_.flockOrders.emplace(fresh.questId, std::move(fresh));
  m_.flockRerolledCycle = m_.dailyCycle;
  rebuildActive();
  commit();
  return true;
}

size_t QuestMerchantManager::getCompletedQuestCount() const { return m_.mainCompletedQuestIds.size(); }

size_t QuestMerchantManager::getTotalQuestCount() const {
  size_t n = 0;
  for (const QuestDefinition& q : questCatalogue()) n += q.type == QuestType::Main;
  return n;
}

double QuestMerchantManager::getTimeUntilRefresh(double nowMs) const {
  return m_.nextRefreshAt > 0 ? std::max(0.0, m_.nextRefreshAt - nowMs) : 0;
}

// Each finished main quest adds the larger of its catalogue value and its saved override: 0.1 and
// 0.25 damage make 0.35. Dailies add live counts under version 1, or the sums frozen by
// refreshDaily afterwards.
double QuestMerchantManager::getBonus(std::string_view stat) const {
  double total = 0;
  for (const std::string& id : m_.mainCompletedQuestIds) {
    const QuestDefinition* q = findQuest(id);
    if (!q || q->rewardStat != stat) continue;
    auto o = m_.mainRewardOverrides.find(id);
    total += std::max(q->rewardValue, o == m_.mainRewardOverrides.end() ? 0.0 : o->second);
  }
  if (m_.dailyRulesVersion == 1) {
    for (const auto& [id, count] : m_.dailyCompletionCounts) {
      const QuestDefinition* q = findQuest(id);
      if (q && q->rewardStat == stat) total += q->rewardValue * dailyCompletionWeight(stat, count);
    }
  } else if (auto it = m_.legacyDailyBonuses.find(stat); it != m_.legacyDailyBonuses.end()) {
    total += it->second;
  }
  return std::isfinite(total) ? std::max(0.0, total) : 0;
}

std::vector<QuestBonusEntry> QuestMerchantManager::getBonusEntries() const {
  std::vector<QuestBonusEntry> out;
  for (std::string_view stat : questBonusStats()) {
    const double v = getBonus(stat);
    if (!(v > 0)) continue;
    // legacy is the part of v that comes from the frozen daily sums; it is already included in v.
    QuestBonusEntry e{stat, v, 0};
    if (m_.dailyRulesVersion == 2) {
      auto it = m_.legacyDailyBonuses.find(stat);
      if (it != m_.legacyDailyBonuses.end()) e.legacy = it->second;
    }
    out.push_back(e);
  }
  return out;
}

// Tells by what factor the quest's reward raises the multiplier 1 + bonus. With 0.25 already
// earned, a reward of 0.1 gives 1.35 / 1.25 = 1.08. For a finished quest the total already
// includes the reward, so it is taken out of the lower half instead.
double QuestMerchantManager::getQuestRewardGain(const QuestDefinition& quest) const {
  if (quest.flockOrder || !(quest.rewardValue > 0)) return 1;
  const double t = getBonus(quest.rewardStat);
  const double s = quest.rewardValue;
  const bool completed = viewOf(quest).isCompleted;
  const double beforeBonus = std::max(0.0, completed ? t - s : t);
  const double afterBonus = t + (completed ? 0 : s);
  if (quest.rewardStat == "expedition_chest_reward_mult") {
    // The contract bonus is added outside the curve, to both halves, so a larger one makes the
    // gain from the quest smaller.
    const double c = contractBonus_ ? std::max(0.0, finiteOr(contractBonus_(quest.rewardStat), 0)) : 0;
    return (1 + qmmLootCurve(afterBonus) + c) / (1 + qmmLootCurve(beforeBonus) + c);
  }
  return (1 + afterBonus) / (1 + beforeBonus);
}

}  // namespace qwib
