// The quest merchant's rules: daily picks and refresh, completions, orders and their grants,
// swaps, bonuses and the stored record's normaliser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/expedition/expedition_state.h"
#include "game/quests/quest_flock_progress.h"
#include "game/quests/quest_merchant_manager.h"

namespace qwib {
namespace {

// Times in these tests are milliseconds held in doubles, so whole days and offsets can be added
// directly.
constexpr double kDay = kQuestDayMs;
// Noon of day 20000, which is why cycles of 20000 and refresh times of 20001 * kDay are expected
// below.
constexpr double kNoon = 20000 * kDay + kDay / 2;  // a fixed UTC noon

// Stands in for the service that makes and pays rewards. The flags choose which step fails, and
// the vectors record what was asked for and what was paid. Rules version 3 gives a reference
// reward without auras; the other versions give one with an aura.
class FakeOrders : public QuestOrderServices {
 public:
  std::optional<Json> createReward(std::string_view id, int rulesVersion) override {
    // Recorded before the failure check, so the list also holds attempts that gave no reward.
    created.emplace_back(id);
    // failReference fails version 3 alone, which leaves the fallback to plain rewards working.
    if (failAll || (rulesVersion == 3 && failReference)) return std::nullopt;
    Json r = {{"skillPoints", 40}, {"floor", rewardFloor}};
    if (rulesVersion == 3) {
      r["auras"] = Json::array();
      r["referenceMinutes"] = 10;
      r["referenceKillsPerMinute"] = 50;
      r["referenceSource"] = "stage";
    } else {
      r["auras"] = Json::array({{{"id", "rare_spirit_trash"}, {"amount", 2}}});
    }
    return r;
  }
  bool grantReward(const Json& reward) override {
    // Counts refused attempts as well, so a test can see whether a retry took place at all.
    ++grantCalls;
    if (refuse) return false;
    granted.push_back(reward);
    return true;
  }
  bool canIssue() const override { return issue; }
  int getRulesVersion() const override { return rules; }

  bool issue = true, refuse = false, failAll = false, failReference = false;
  int rules = 2, rewardFloor = 1, grantCalls = 0;
  std::vector<std::string> created;
  std::vector<Json> granted;
};

// One expedition state with a manager on top. Tests change ex directly, as the game would, and
// then call sync() to make the manager notice. The manager gets the address of orders and a
// callback that captures this, so a rig must stay where it was built.
struct QuestRig {
  ExpeditionState ex = createDefaultExpeditionState();
  Random random{7};
  FakeOrders orders;
  std::vector<std::string> logs;
  // Declared last and therefore destroyed first, while the state, random source and orders it was
  // given still exist.
  std::unique_ptr<QuestMerchantManager> m;

  explicit QuestRig(bool withOrders = false, int highest = 9) {
    // Set before the manager is built. The default of 9 lets all main quests show; a test passes 1
    // to see a new player's choice.
    ex.highestFloorReached = highest;
    make(withOrders);
  }
  void make(bool withOrders) {
    m = std::make_unique<QuestMerchantManager>(ex, random, withOrders ? &orders : nullptr,
                                               [](std::string_view) { return 0.0; },
                                               [this](std::string_view line) { logs.emplace_back(line); });
  }
  // Adds to the lifetime total. The statistics are keyed by the floor number as text, and the
  // manager works out daily progress by subtracting a baseline.
  void kills(int floor, double n) {
    const std::string k = std::to_string(floor);
    ex.questStats.killsByFloor.set(k, ex.questStats.killsByFloor.get(k) + n);
  }
  void bosses(int floor, double n) {
    const std::string k = std::to_string(floor);
    ex.questStats.bossClearsByFloor.set(k, ex.questStats.bossClearsByFloor.get(k) + n);
  }
  void hunt(std::string_view type, double n) {
    ex.questStats.killsByEnemyType.set(type, ex.questStats.killsByEnemyType.get(type) + n);
  }
  const QuestMerchantState& s() const { return m->getState(); }
};

// Turns the picks into ids, so that lists from two managers can be compared by content and order.
std::vector<std::string> ids(const std::vector<const QuestDefinition*>& quests) {
  std::vector<std::string> out;
  for (const QuestDefinition* q : quests) out.emplace_back(q->id);
  return out;
}

TEST(QuestCatalogue, TableShapeAndTrackedTypes) {
  int daily = 0, main = 0, flock = 0;
  // The flock flag is tested first, so a flock quest is counted there whatever its type says, and
  // the three counts do not overlap.
  for (const QuestDefinition& q : questCatalogue())
    (q.flockOrder ? flock : q.type == QuestType::Daily ? daily : main) += 1;
  EXPECT_EQ(daily, 13);
  EXPECT_EQ(main, 19);
  EXPECT_EQ(flock, 4);
  EXPECT_EQ(findQuest("main_floor9_silence_the_archivist")->sortOrder, 1170);
  EXPECT_EQ(findQuest("daily_hunt_inkbender")->sortOrder, 34);
  const std::pair<std::string_view, std::string_view> types[] = {
      {"ice-harpy", "harpy"}, {"elder-masked-forest-spirit", "masked-forest-spirit"}, {"witch", "witch"}, {"slime", ""}};
  // A variant is reduced to the tracked type its name ends in: ice-harpy counts as harpy. A type
  // that is not tracked gives an empty text rather than itself.
  for (const auto& [in, out] : types) EXPECT_EQ(normalizeTrackedEnemyType(in), out) << in;
  const std::tuple<std::string_view, int, double> targets[] = {
      {kFlockPatrolQuest, 4, 400}, {kFlockEliteQuest, 9, 20}, {kFlockBossQuest, 3, 1}, {kFlockBossQuest, 7, 3},
      {kFlockDeepQuest, 2, 72},    {kFlockDeepQuest, 0, 48},  {kFlockPatrolQuest, 12, 1000}};
  // Floors 0 and 12 lie outside the valid 1 to 9 and must still give a usable target.
  for (const auto& [id, floor, target] : targets) EXPECT_EQ(flockOrderTarget(id, floor), target) << id << floor;
}

TEST(QuestDailyPicks, SameSeedSamePicksOneOfEachFamilySorted) {
  QuestRig a, b;
  // 4000000000 is more than a signed 32-bit number can hold, so it checks that the seed stays
  // unsigned all the way.
  for (uint32_t seed : {1u, 99u, 123456789u, 4000000000u}) {
    const auto picks = a.m->pickDailyQuests(seed, 3);
    ASSERT_EQ(picks.size(), 3u);
    // A second manager gives the same picks, so they depend on the seed and the expedition state
    // and not on earlier calls.
    EXPECT_EQ(ids(picks), ids(b.m->pickDailyQuests(seed, 3)));
    std::set<QuestFamily> families;
    for (const QuestDefinition* q : picks) families.insert(q->family);
    // A set drops duplicates, so three entries mean that no two picks share a family.
    EXPECT_EQ(families.size(), 3u) << seed;
    EXPECT_TRUE(std::is_sorted(picks.begin(), picks.end(),
                               [](auto* x, auto* y) { return x->sortOrder < y->sortOrder; }));
  }
  // A different seed reorders the shuffle.
  std::set<std::vector<std::string>> seen;
  // The picks come back sorted, so two different lists mean that other quests were chosen, not
  // that the same ones changed places.
  for (uint32_t seed = 1; seed < 40; ++seed) seen.insert(ids(a.m->pickDailyQuests(seed, 3)));
  EXPECT_GT(seen.size(), 3u);
}

TEST(QuestDailyPicks, CandidatesFollowVisibilityAndBossClears) {
  // Floor 1 reached only: the floor-1 quests and those without a requirement.
  QuestRig low(false, 1);
  // Asks for 13, the number of daily quests in the catalogue, so the count does not hide a
  // candidate that should have been left out.
  for (uint32_t seed = 1; seed < 30; ++seed)
    for (const QuestDefinition* q : low.m->pickDailyQuests(seed, 13)) EXPECT_LE(q->requiredHighestFloor, 1) << q->id;
  // With order services, bosses only where the boss fell, the witch hunt only past floor 2's boss.
  QuestRig orders(true);
  // This rig has reached floor 9, so the floor requirement holds nothing back here; the single
  // boss clear on floor 1 is what narrows the choice.
  orders.bosses(1, 1);
  for (uint32_t seed = 1; seed < 30; ++seed)
    for (const QuestDefinition* q : orders.m->pickDailyQuests(seed, 13)) {
      if (q->family == QuestFamily::BossClear) EXPECT_EQ(q->floor, 1) << q->id;
      EXPECT_NE(q->id, "daily_hunt_witch");
    }
}

TEST(QuestSeedMix, MatchesTheThirtyTwoBitRule) {
  // A first argument of 0 is taken as 1. It is then XORed with 2654435761 times the second
  // argument plus one.
  EXPECT_EQ(mixQuestSeed(0, 0), 1u ^ 2654435761u);
  // 2 * 2654435761 is 5308871522, of which the low 32 bits are 1013904226; XOR with 5 gives
  // 1013904231. The product is made in 64 bits and then cut, so the wrap is explicit.
  EXPECT_EQ(mixQuestSeed(5, 1), 5u ^ static_cast<uint32_t>(2ull * 2654435761ull));
  EXPECT_EQ(mixQuestSeed(2654435761.0, 0), 1u);  // x ^ x = 0 becomes 1
}

TEST(QuestRefresh, UtcDayBaselinesAndLockedMerchant) {
  QuestRig r;
  EXPECT_FALSE(r.m->sync(kNoon));  // locked: nothing
  EXPECT_TRUE(r.s().dailyQuestIds.empty());
  // Killed before the unlock, so the first baseline has something to leave out.
  r.kills(1, 100);
  ASSERT_TRUE(r.m->unlock(kNoon));
  // Unlocking draws the seed. Zero means that none has been drawn yet, so a drawn seed is at least
  // 1.
  EXPECT_GE(r.s().dailySeed, 1);
  EXPECT_EQ(r.s().dailyQuestIds.size(), 3u);
  // The cycle is the number of whole UTC days: 20000.5 days gives 20000, and the next refresh is
  // at the start of day 20001.
  EXPECT_EQ(r.s().dailyCycle, 20000);
  EXPECT_EQ(r.s().nextRefreshAt, 20001 * kDay);
  EXPECT_EQ(r.s().dailyBaselineStats.killsByFloor[1], 100);
  EXPECT_EQ(r.s().dailyRulesVersion, 1);  // a new merchant without a community record
  // Copied, because the state behind s() changes with the later syncs.
  const auto first = r.s().dailyQuestIds;
  // One ms before midnight: the same day; at midnight: a new day with a new baseline.
  r.m->sync(20001 * kDay - 1);
  EXPECT_EQ(r.s().dailyQuestIds, first);
  r.kills(1, 7);
  r.m->sync(20001 * kDay);
  EXPECT_EQ(r.s().dailyCycle, 20001);
  // The new baseline is the lifetime total at the refresh, 100 + 7, and not the 7 kills of the
  // day.
  EXPECT_EQ(r.s().dailyBaselineStats.killsByFloor[1], 107);
  // One second past midnight leaves a day less one second.
  EXPECT_EQ(r.m->getTimeUntilRefresh(20001 * kDay + 1000), kDay - 1000);
  // The active list: today's dailies, then every visible main quest.
  EXPECT_EQ(r.s().activeQuestIds.size(), 3u + 19u);
}

TEST(QuestCompletion, MainOnceDailyAgainstTheDayBaseline) {
  QuestRig r;
  r.kills(1, 149);
  r.m->unlock(kNoon);
  const QuestDefinition& first = *findQuest("main_floor1_first_incursion");
  // A main quest counts lifetime kills, including those from before the unlock. 149 is one short
  // of its target.
  EXPECT_EQ(r.m->getProgressForQuest(first), 149);
  EXPECT_TRUE(r.s().mainCompletedQuestIds.empty());
  r.kills(1, 1);
  // The statistics do not tell the manager about a kill; the quest is completed by the next sync.
  r.m->sync(kNoon + 1000);
  EXPECT_EQ(r.s().mainCompletedQuestIds, std::vector<std::string>{"main_floor1_first_incursion"});
  EXPECT_DOUBLE_EQ(r.m->getBonus("expedition_damage_mult"), 0.1);
  r.m->sync(kNoon + 2000);
  // Progress stays at 150, so without the completed list every sync would add the quest again.
  EXPECT_EQ(r.s().mainCompletedQuestIds.size(), 1u);

  // A legacy daily: the floor-1 cleanup counts only kills since the refresh.
  QuestRig d(false, 1);
  d.kills(1, 500);
  d.m->unlock(kNoon);
  // Force a known daily list through a stored record.
  Json stored = d.ex.questMerchant;
  // The day's picks depend on the seed, so known ones are written into a copy of the record.
  // Putting it back into ex and calling setState() makes the manager read it again.
  stored["dailyQuestIds"] = Json::array({"daily_floor1_clearance", "daily_floor1_boss"});
  d.ex.questMerchant = stored;
  d.m->setState(d.ex);
  const QuestDefinition& cleanup = *findQuest("daily_floor1_clearance");
  // The 500 earlier kills are in the baseline taken at the unlock: 500 - 500 = 0.
  EXPECT_EQ(d.m->getProgressForQuest(cleanup), 0);
  d.kills(1, 35);
  d.m->sync(kNoon + 1000);
  EXPECT_EQ(d.s().dailyCompletionCounts.at("daily_floor1_clearance"), 1);
  // Completed once gives a weight of 1 and with it 0.01. The 35 kills that met the target are
  // exactly what came after the baseline.
  EXPECT_DOUBLE_EQ(d.m->getBonus("popcorn_gain_mult"), 0.01);
  // Not again the same day; the next day counts again from its own baseline.
  d.kills(1, 35);
  d.m->sync(kNoon + 2000);
  // The count is now 70 since the baseline, twice the target, but a daily is paid once per cycle.
  EXPECT_EQ(d.s().dailyCompletionCounts.at("daily_floor1_clearance"), 1);
}

TEST(QuestBonus, DailyWeightAndLegacyMigration) {
  const std::tuple<std::string_view, double, double> cases[] = {
      {"popcorn_gain_mult", 7, 7},
      {"expedition_chest_reward_mult", 5, 5},
      {"expedition_chest_reward_mult", 20, 2 * std::sqrt(5.0) * std::sqrt(20.0) - 5},
      {"seed_gain_mult", std::nan(""), 0}};
  // For the chest bonus, completions count in full up to 5 and by a square root above that: 20
  // completions weigh 2 * sqrt(5) * sqrt(20) - 5 = 20 - 5 = 15. A count that is not a number
  // weighs nothing.
  for (const auto& [stat, n, d] : cases) EXPECT_NEAR(dailyCompletionWeight(stat, n), d, 1e-12) << stat << n;

  // A record from before the reward rules: overrides for finished mains, frozen dailies, no orders.
  Json old = {{"mainCompletedQuestIds", {"main_floor4_boss_gauntlet", "main_floor3_war_of_attrition"}},
              {"dailyCompletionCounts", {{"daily_floor4_boss", 20}, {"daily_hunt_cobra", 3}}},
              {"dailyRulesVersion", 2},
              {"flockOrders", Json::object()},
              {"flockOrderHistory", Json::array({Json::object()})}};
  // The missing rewardRulesVersion marks the record as an old one. Reading it sets that version to
  // 2 and takes the daily rules back to 1, whatever was stored.
  const QuestMerchantState s = readQuestMerchantState(old);
  EXPECT_EQ(s.rewardRulesVersion, 2);
  EXPECT_EQ(s.dailyRulesVersion, 1);
  EXPECT_EQ(s.mainRewardOverrides.at("main_floor4_boss_gauntlet"), 2);
  EXPECT_EQ(s.mainRewardOverrides.at("main_floor3_war_of_attrition"), 0.2);
  // The 20 boss completions weigh 15, at 0.05 each: 0.75. The sum is stored as a fixed bonus.
  EXPECT_NEAR(s.legacyDailyBonuses.at("expedition_chest_reward_mult"), 0.05 * (2 * std::sqrt(100.0) - 5), 1e-12);
  // Three hunts at 0.02 each, without softening.
  EXPECT_NEAR(s.legacyDailyBonuses.at("popcorn_gain_mult"), 0.06, 1e-12);
  QuestRig r;
  r.ex.questMerchant = old;
  r.m->setState(r.ex);
  // max(value, override): the gauntlet's 2 beats its 1.25; attrition keeps its 0.25.
  EXPECT_DOUBLE_EQ(r.m->getBonus("expedition_skill_point_mult"), 2);
  EXPECT_DOUBLE_EQ(r.m->getBonus("expedition_damage_mult"), 0.25);
  const auto entries = r.m->getBonusEntries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().stat, "popcorn_gain_mult");  // the tab's order: seeds would come first
}

// --- orders ---

Json orderSave(double cycle) {
  // A save already on orders: the rules stay 2 without a community record.
  return {{"rewardRulesVersion", 2}, {"dailyRulesVersion", 2}, {"unlockedAt", 1}, {"dailySeed", 4242},
          {"dailyCycle", cycle - 1}, {"nextRefreshAt", cycle * kDay}};
}

TEST(QuestOrders, AnOrdersSaveKeepsOrdersANewMerchantDoesNot) {
  QuestRig fresh(true);
  fresh.orders.issue = false;  // no community record
  fresh.m->unlock(kNoon);
  EXPECT_EQ(fresh.s().dailyRulesVersion, 1);
  EXPECT_TRUE(fresh.s().flockOrders.empty());

  QuestRig r(true);
  r.orders.issue = false;
  // The stored cycle is 19999 and its refresh time is the start of day 20000, so the sync at noon
  // finds a refresh due and issues new orders.
  r.ex.questMerchant = orderSave(20000);
  r.m->setState(r.ex);
  r.m->sync(kNoon);
  EXPECT_EQ(r.s().dailyRulesVersion, 2);
  ASSERT_EQ(r.s().flockOrders.size(), 3u);
  for (size_t slot = 0; slot < 3; ++slot) {
    // Orders are stored by quest id, and the place of that id in the daily list is the order's
    // slot.
    const FlockOrder& o = r.s().flockOrders.at(r.s().dailyQuestIds[slot]);
    // The id is made of seed, cycle and slot, so it can be foretold and stays the same when an
    // order is issued again.
    EXPECT_EQ(o.id, "4242:20000:" + std::to_string(slot));
    EXPECT_EQ(o.slot, static_cast<int>(slot));
    EXPECT_EQ(o.revision, 2);
    // The time of the sync, not the start of the day.
    EXPECT_EQ(o.issuedAt, kNoon);
  }
}

TEST(QuestOrders, CompletionPaysOnceAndRefusedGrantsRetryThreeASecond) {
  QuestRig r(true);
  r.ex.questMerchant = orderSave(20000);
  r.m->setState(r.ex);
  r.orders.refuse = true;
  // Issues the orders. It has to come before the kills, since an order takes its baseline when
  // issued and would otherwise count nothing.
  r.m->sync(kNoon);
  // Finish every order.
  for (int f = 1; f <= 9; ++f) r.kills(f, 2000), r.bosses(f, 10);
  for (std::string_view t : kQuestTrackedEnemyTypes) r.hunt(t, 1000);
  r.m->sync(kNoon + 10);
  EXPECT_EQ(r.s().dailyCompletedQuestIds.size(), 3u);
  // Completed and paid are separate states: a refused grant leaves the order finished but still
  // waiting.
  EXPECT_EQ(r.m->pendingRewardCount(), 3u);
  for (const auto& [id, o] : r.s().flockOrders) EXPECT_GT(o.completedAt, 0) << id;
  // Retried at most once a second, while refused nothing is lost.
  const int calls = r.orders.grantCalls;
  // 490 ms after the last attempt, so the grant is not even tried; the count of calls shows that.
  r.m->sync(kNoon + 500);
  EXPECT_EQ(r.orders.grantCalls, calls);
  r.orders.refuse = false;
  // 1190 ms after the last attempt, so a retry is due and all three are paid at once.
  r.m->sync(kNoon + 1200);
  EXPECT_EQ(r.orders.granted.size(), 3u);
  EXPECT_EQ(r.m->pendingRewardCount(), 0u);
  r.m->sync(kNoon + 5000);
  EXPECT_EQ(r.orders.granted.size(), 3u);  // paid once

  // Six pending in the history: three a second.
  QuestRig h(true);
  Json save = orderSave(20000);
  // Six finished but unpaid orders. The second three get an ":r" ending, because history entries
  // with the same id are merged into one and just three would be left.
  Json history = Json::array();
  for (int i = 0; i < 6; ++i)
    history.push_back({{"id", "7:19990:" + std::to_string(i % 3) + (i >= 3 ? ":r" : "")},
                       {"questId", "daily_floor1_clearance"}, {"cycle", 19990}, {"slot", i % 3}, {"revision", 2},
                       {"rulesVersion", 2}, {"issuedAt", 1}, {"eligibleFloors", {1}}, {"target", 35},
                       {"baseline", 0}, {"completedAt", 5}, {"reward", {{"skillPoints", "12"}, {"floor", 1}}}});
  save["flockOrderHistory"] = history;
  h.ex.questMerchant = save;
  h.m->setState(h.ex);
  h.m->sync(kNoon);
  EXPECT_EQ(h.orders.granted.size(), 3u);
  // 999 ms is still too early, while exactly 1000 ms is enough. Each attempt pays at most three,
  // so the six need two rounds.
  h.m->sync(kNoon + 999);
  EXPECT_EQ(h.orders.granted.size(), 3u);
  h.m->sync(kNoon + 1000);
  EXPECT_EQ(h.orders.granted.size(), 6u);
}

TEST(QuestOrders, SwapKeepsRewardOncePerDay) {
  QuestRig r(true);
  r.ex.questMerchant = orderSave(20000);
  r.m->setState(r.ex);
  r.m->sync(kNoon);
  std::string swapped;
  // Boss quests are passed over; of the others, the last one in the list is taken.
  for (const std::string& id : r.s().dailyQuestIds)
    if (findQuest(id)->family != QuestFamily::BossClear) swapped = id;
  ASSERT_FALSE(swapped.empty());
  // Pinned first, so the check after the swap can show that the pin goes with the quest.
  ASSERT_TRUE(r.m->togglePinnedQuest(swapped));
  // A copy, because the swap removes this entry from the map and a reference would be left
  // dangling.
  const FlockOrder before = r.s().flockOrders.at(swapped);
  EXPECT_FALSE(r.m->rerollOrder("daily_no_such_quest", kNoon));
  EXPECT_FALSE(r.m->rerollOrder("<script>alert(1)</script>", kNoon));
  // Succeeds after two refused calls, which shows that an unknown id does not use up the day's
  // swap.
  ASSERT_TRUE(r.m->rerollOrder(swapped, kNoon + 1));
  EXPECT_EQ(r.s().flockOrders.count(swapped), 0u);
  EXPECT_FALSE(r.m->isQuestPinned(swapped));
  // The new quest is not known in advance, so it is found by its flag.
  const auto& [newId, fresh] = *std::find_if(r.s().flockOrders.begin(), r.s().flockOrders.end(),
                                            [](const auto& e) { return e.second.rerolled; });
  // The new order keeps the reward and slot of the old one, and its id is the old id with ":r"
  // added. That keeps the two apart in the history, where the old one is marked as replaced.
  EXPECT_EQ(fresh.id, before.id + ":r");
  EXPECT_EQ(fresh.reward, before.reward);
  EXPECT_EQ(fresh.slot, before.slot);
  EXPECT_NE(findQuest(newId)->family, QuestFamily::BossClear);
  EXPECT_TRUE(r.s().flockOrderHistory.back().replaced);
  // A second swap the same day is refused, the next day's are allowed again.
  EXPECT_FALSE(r.m->rerollOrder(newId, kNoon + 2));
  r.m->sync(kNoon + kDay);
  bool any = false;
  // The day's quests are new after the refresh, so the test looks for one that can be swapped
  // rather than naming it.
  for (const std::string& id : r.s().dailyQuestIds) any = any || r.m->viewOf(*findQuest(id)).canReroll;
  EXPECT_TRUE(any);
}

TEST(QuestOrders, ReferenceRulesPickFlockQuestsForTheRewardFloor) {
  struct Case {
    std::vector<int> bossFloors;
    int rewardFloor;
    std::vector<std::string> quests;
  };
  const Case cases[] = {
      {{}, 1, {"daily_flock_patrol", "daily_flock_elite", "daily_flock_deep"}},
      {{9}, 9, {"daily_flock_patrol", "daily_flock_elite", "daily_flock_deep"}},
      {{1, 2, 3}, 3, {"daily_flock_patrol", "daily_flock_elite", "daily_flock_boss"}},
  };
  for (const Case& c : cases) {
    QuestRig r(true);
    // A cleared boss does not bring the boss order by itself: with floor 9 cleared and a reward
    // floor of 9 the third order is still the deep one.
    for (int f : c.bossFloors) r.bosses(f, 1);
    r.orders.rules = 3;
    r.orders.rewardFloor = c.rewardFloor;
    r.ex.questMerchant = orderSave(20000);
    r.m->setState(r.ex);
    r.m->sync(kNoon);
    std::vector<std::string> got = r.s().dailyQuestIds;
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = c.quests;
    std::sort(want.begin(), want.end());
    // Both lists were sorted first, since the test is about which quests are chosen and not about
    // their slots.
    EXPECT_EQ(got, want) << c.rewardFloor;
    EXPECT_EQ(r.s().flockRulesVersion, 3);
    const FlockOrder& patrol = r.s().flockOrders.at("daily_flock_patrol");
    // The target follows the floor of the reward, not the highest floor reached.
    EXPECT_EQ(patrol.target, flockOrderTarget(kFlockPatrolQuest, c.rewardFloor));
    EXPECT_EQ(patrol.rulesVersion, 3);
    // The reference reward is asked for first, under the id of the cycle with "reference" in place
    // of a slot.
    EXPECT_EQ(r.orders.created.front(), "4242:20000:reference");
  }
  // Floors 2 and 3 cleared: the boss order takes floor 3, the others the last two.
  QuestRig r(true);
  r.bosses(2, 1), r.bosses(3, 1);
  r.orders.rules = 3;
  r.orders.rewardFloor = 3;
  r.ex.questMerchant = orderSave(20000);
  r.m->setState(r.ex);
  r.m->sync(kNoon);
  EXPECT_EQ(r.s().flockOrders.at("daily_flock_boss").eligibleFloors, std::vector<int>{3});
  EXPECT_EQ(r.s().flockOrders.at("daily_flock_elite").eligibleFloors, (std::vector<int>{2, 3}));
  // Elite kills on floor 3 move the elite order; a boss kill on floor 2 does not move the boss order.
  for (int i = 0; i < 5; ++i) recordFlockOrderKill(r.ex.questMerchant, {.floor = 3, .isElite = true});
  r.bosses(2, 1);
  EXPECT_EQ(r.m->getProgressForQuest(*findQuest(kFlockEliteQuest)), 5);
  // The floor 2 clear is outside the boss order's list, which holds floor 3 alone.
  EXPECT_EQ(r.m->getProgressForQuest(*findQuest(kFlockBossQuest)), 0);
}

TEST(QuestOrders, RewardFailuresNeverFailTheSync) {
  // Plain orders: no order for the slot, logged once per slot and cycle, retried later.
  QuestRig r(true);
  r.orders.failAll = true;
  r.ex.questMerchant = orderSave(20000);
  r.m->setState(r.ex);
  r.m->sync(kNoon);
  // The quests are picked even when no reward can be made, so a failed reward costs the order but
  // not the daily list.
  EXPECT_EQ(r.s().dailyQuestIds.size(), 3u);
  EXPECT_TRUE(r.s().flockOrders.empty());
  EXPECT_EQ(r.logs.size(), 3u);
  r.m->sync(kNoon + 1000);
  // The orders are tried again on this sync and fail again, but no second line is logged for the
  // same slot and cycle.
  EXPECT_EQ(r.logs.size(), 3u);
  // Changes the totals between the first attempt and the successful one, so a baseline taken too
  // early could differ from the value compared below.
  r.kills(1, 40);
  r.orders.failAll = false;
  r.m->sync(kNoon + 2000);
  EXPECT_EQ(r.s().flockOrders.size(), 3u);
  for (const auto& [id, o] : r.s().flockOrders) {
    EXPECT_EQ(o.issuedAt, kNoon + 2000);
    EXPECT_EQ(o.baseline, r.m->orderMetric(o));  // taken when issued
  }
  // A failed reference reward: the plain daily pick.
  QuestRig ref(true);
  ref.orders.rules = 3;
  ref.orders.failReference = true;
  ref.ex.questMerchant = orderSave(20000);
  ref.m->setState(ref.ex);
  ref.m->sync(kNoon);
  for (const std::string& id : ref.s().dailyQuestIds) EXPECT_FALSE(findQuest(id)->flockOrder) << id;
  // The fallback issues plain orders under version 2 within the same sync, so the day is not left
  // without any.
  EXPECT_EQ(ref.s().flockOrders.size(), 3u);
  EXPECT_EQ(ref.s().flockRulesVersion, 2);
}

TEST(QuestFlockProgress, CountsNormalEliteAndDeep) {
  Json qm = Json::object();
  EXPECT_FALSE(recordFlockOrderKill(qm, {.floor = 2, .isBoss = true}));
  EXPECT_FALSE(recordFlockOrderKill(qm, {.floor = 2, .isMiniFly = true}));
  EXPECT_FALSE(recordFlockOrderKill(qm, {.floor = 2, .isSummon = true}));
  EXPECT_FALSE(recordFlockOrderKill(qm, {.floor = 10}));
  EXPECT_TRUE(recordFlockOrderKill(qm, {.floor = 2, .depthRatio = 0.64}));
  // The deep limit includes its own value: 0.65 counts as deep and 0.64 does not.
  EXPECT_TRUE(recordFlockOrderKill(qm, {.floor = 2, .depthRatio = 0.65}));
  EXPECT_TRUE(recordFlockOrderKill(qm, {.floor = 2, .isElite = true, .depthRatio = 0.9}));
  // The elite kill at 0.9 is counted as elite alone. The two plain kills give normal 2, and the
  // one at 0.65 also gives deep 1. The four refused kills leave no trace.
  EXPECT_EQ(qm["flockProgress"]["2"], (Json{{"normal", 2}, {"deep", 1}, {"elite", 1}}));
}

// --- the stored record ---

Json validOrder() {
  // A complete order that passes the normaliser. Tests change single parts of it, so a refusal can
  // be put down to that change.
  return {{"id", "4242:20000:0"}, {"questId", "daily_floor1_clearance"}, {"cycle", 20000}, {"slot", 0},
          {"revision", 2}, {"rulesVersion", 2}, {"issuedAt", 5}, {"eligibleFloors", {1, 2}}, {"target", 35},
          {"baseline", 0}, {"reward", {{"skillPoints", 10}, {"floor", 1}, {"auras", Json::array()}}}};
}

TEST(QuestOrderNormaliser, DropsInvalidOrdersKeepsValidOnes) {
  // Shows that the unchanged order is accepted; without this, the refusals below would prove
  // nothing.
  ASSERT_TRUE(normalizeFlockOrder(validOrder()));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Bad {
    const char* what;
    std::function<void(Json&)> edit;
  };
  const Bad cases[] = {
      {"id of 101", [](Json& o) { o["id"] = std::string(101, 'a'); }},
      {"id markup", [](Json& o) { o["id"] = "<script>x</script>"; }},
      {"unknown quest", [](Json& o) { o["questId"] = "daily_nope"; }},
      {"main quest", [](Json& o) { o["questId"] = "main_defeat_anubis"; }},
      {"revision 1", [](Json& o) { o["revision"] = 1; }},
      {"cycle NaN", [nan](Json& o) { o["cycle"] = nan; }},
      {"cycle text", [](Json& o) { o["cycle"] = "x"; }},
      {"slot 5", [](Json& o) { o["slot"] = 5; }},
      {"target 1e308", [](Json& o) { o["target"] = 1e308; }},
      {"target 0", [](Json& o) { o["target"] = 0; }},
      {"floors bad", [](Json& o) { o["eligibleFloors"] = Json::array({0, 12, "x"}); }},
      {"floors empty", [](Json& o) { o["eligibleFloors"] = Json::array(); }},
      {"unknown aura", [](Json& o) { o["reward"]["auras"] = Json::array({{{"id", "gold_ore"}, {"amount", 1}}}); }},
      {"aura amount", [](Json& o) { o["reward"]["auras"] = Json::array({{{"id", "spirit_trash"}, {"amount", 1.5}}}); }},
      {"six auras", [](Json& o) {
         // Six entries that are fine one by one, so what is refused is their number.
         o["reward"]["auras"] = Json::array();
         for (int i = 0; i < 6; ++i) o["reward"]["auras"].push_back({{"id", "spirit_trash"}, {"amount", 1}});
       }},
      {"points abc", [](Json& o) { o["reward"]["skillPoints"] = "abc"; }},
      {"points 0", [](Json& o) { o["reward"]["skillPoints"] = 0; }},
      {"reward floor 10", [](Json& o) { o["reward"]["floor"] = 10; }},
      {"reference with auras", [](Json& o) {
         // The two reference cases have one fault each: this one carries an aura with a target of
         // 120, the next one has no aura but a target of 121.
         o["questId"] = "daily_flock_patrol";
         o["rulesVersion"] = 3;
         o["target"] = 120;
         o["reward"] = {{"skillPoints", 9}, {"floor", 1}, {"referenceMinutes", 10},
                        {"auras", Json::array({{{"id", "spirit_trash"}, {"amount", 1}}})}};
       }},
      {"reference wrong target", [](Json& o) {
         o["questId"] = "daily_flock_patrol";
         o["rulesVersion"] = 3;
         o["target"] = 121;
         o["reward"] = {{"skillPoints", 9}, {"floor", 1}, {"referenceMinutes", 10}};
       }},
  };
  for (const Bad& c : cases) {
    // Built anew for each case, so that one edit does not carry over into the next.
    Json o = validOrder();
    c.edit(o);
    EXPECT_FALSE(normalizeFlockOrder(o)) << c.what;
  }
  // Floors made unique, flags coerced, numeric text points kept.
  Json o = validOrder();
  o["eligibleFloors"] = Json::array({2, 2, 1});
  o["rewarded"] = 1;
  o["reward"]["skillPoints"] = "25";
  const auto n = normalizeFlockOrder(o);
  ASSERT_TRUE(n);
  // Duplicates go and the order of first appearance stays, so the floors are not sorted.
  EXPECT_EQ(n->eligibleFloors, (std::vector<int>{2, 1}));
  EXPECT_TRUE(n->rewarded);
  // The points are stored as the text "25" and read as a number through this function, so code
  // that needs the amount should not read the field directly.
  EXPECT_EQ(flockRewardSkillPoints(n->reward), 25);
}

TEST(QuestRecord, HostileSavesLoadValidAndMergeHistory) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Json history = Json::array();
  // Three versions of one order with progress 0, 10 and 20, the middle one acknowledged. Merging
  // must keep the highest progress and the flag, though they come from different versions.
  for (int i = 0; i < 3; ++i) {
    Json o = validOrder();
    o["progress"] = i * 10;
    if (i == 1) o["acknowledged"] = true;
    history.push_back(o);
  }
  // Entries without the needed fields; they must be dropped and not fill up the history.
  for (int i = 0; i < 100000; ++i) history.push_back(Json{{"id", i}});
  Json stored = {{"rewardRulesVersion", 2},
                 {"dailySeed", nan},
                 {"pinnedQuestIds", {"<script>alert(1)</script>", std::string(101, 'q'), "main_defeat_anubis", 5}},
                 {"activeQuestIds", "nope"},
                 {"dailyQuestIds", {"daily_floor1_clearance", "daily_floor1_clearance", "main_defeat_anubis"}},
                 {"dailyCompletionCounts", {{"daily_floor1_clearance", "1e400"}, {"daily_hunt_cobra", -1}}},
                 {"flockOrderHistory", history},
                 {"flockOrders", {{"daily_floor1_boss", validOrder()}}},  // keyed by another quest
                 {"flockFarmSamples", {{"1", Json::array()}}}};
  const QuestMerchantState s = readQuestMerchantState(stored);
  EXPECT_EQ(s.dailySeed, 0);
  // Dropped are the markup, the id of 101 characters and the number.
  EXPECT_EQ(s.pinnedQuestIds, std::vector<std::string>{"main_defeat_anubis"});
  EXPECT_TRUE(s.activeQuestIds.empty());
  // The duplicate goes, and so does the main quest, which has no place in a daily list.
  EXPECT_EQ(s.dailyQuestIds, std::vector<std::string>{"daily_floor1_clearance"});
  // 1e400 is beyond the range of a double and -1 is no count. Both entries are left out rather
  // than set to some limit.
  EXPECT_TRUE(s.dailyCompletionCounts.empty());
  // The order itself is valid but names another quest than its key, and the two must agree.
  EXPECT_TRUE(s.flockOrders.empty());
  ASSERT_EQ(s.flockOrderHistory.size(), 1u);
  EXPECT_EQ(s.flockOrderHistory[0].progress, 20);
  EXPECT_TRUE(s.flockOrderHistory[0].acknowledged);
  // Written back, the others' keys stay.
  writeQuestMerchantState(s, stored);
  // The writer changes its own keys in the given record and leaves the rest in place, so it needs
  // the stored record and not an empty one.
  EXPECT_TRUE(stored.contains("flockFarmSamples"));
  EXPECT_EQ(readQuestMerchantState(stored).flockOrderHistory.size(), 1u);

  // NaN statistics and a pin to an unknown or finished quest: a sync keeps the record sane.
  QuestRig r;
  r.ex.questStats.killsByFloor.set("1", nan);
  r.ex.questMerchant = {{"rewardRulesVersion", 2}, {"unlockedAt", 1},
                        {"pinnedQuestIds", {"daily_unknown", "main_floor1_first_incursion"}}};
  r.m->setState(r.ex);
  // Adding 0 keeps the stored value as it is while going the same way as a real kill.
  r.kills(1, 0);
  r.m->sync(kNoon);
  EXPECT_GE(r.s().dailySeed, 1);
  // A total that is not a number counts as no progress, so it can neither finish the quest nor
  // spread into the result.
  EXPECT_EQ(r.m->getProgressForQuest(*findQuest("main_floor1_first_incursion")), 0);
  EXPECT_EQ(r.s().pinnedQuestIds, std::vector<std::string>{"main_floor1_first_incursion"});
  // set() replaces the bad value; adding to it with kills() could not repair it.
  r.ex.questStats.killsByFloor.set("1", 150);
  r.m->sync(kNoon + 1000);
  EXPECT_TRUE(r.s().pinnedQuestIds.empty());  // finished: dropped
}

TEST(QuestPins, OnlyActiveUnfinishedQuestsForgedIdsChangeNothing) {
  // With floor 1 as the highest, a real main quest of floor 9 is not active and can be refused
  // like an unknown id.
  QuestRig r(false, 1);
  r.m->unlock(kNoon);
  const std::string before = js::stringify(r.ex.questMerchant);
  for (std::string_view forged : {"<img src=x onerror=alert(1)>", "main_floor9_ash_march", "", "daily_flock_patrol"})
    EXPECT_FALSE(r.m->togglePinnedQuest(forged)) << forged;
  // The whole record is compared as text, so a refused pin may not leave a change anywhere in it.
  EXPECT_EQ(js::stringify(r.ex.questMerchant), before);
  EXPECT_TRUE(r.m->togglePinnedQuest("main_floor1_first_incursion"));
  EXPECT_EQ(r.m->getPinnedQuestViews().size(), 1u);
  // The same call removes the pin again, and its true result means that something changed, not
  // that the quest is now pinned.
  EXPECT_TRUE(r.m->togglePinnedQuest("main_floor1_first_incursion"));
  EXPECT_TRUE(r.m->getPinnedQuestViews().empty());
}

}  // namespace
}  // namespace qwib
