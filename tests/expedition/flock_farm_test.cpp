/*
 * Drives a real ExpeditionManager on a fake clock and checks how combat seconds and kills turn
 * into stored samples of a floor's pace, and how those samples are read back. A test starts a run,
 * queues kills, then steps time; the run content hands the queued kills to the manager inside the
 * next step. Finished samples land in the record's questMerchant under flockFarmSamples, keyed by
 * the floor number as a string. The last test skips the manager and reads hand-built records
 * directly.
 */
#include "game/expedition/flock_farm.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/expedition/expedition_manager.h"

namespace qwib {
namespace {

constexpr double kFarmNow = 1700000000000;
constexpr double kFarmDayMs = 24 * 3600 * 1000.0;
constexpr int kFarmFloorTwoMap = 7;

// Kills handed to it land during the next combat step, as the run content pays them.
struct FarmKillingContent : ExpeditionRunContent {
  ExpeditionManager* manager = nullptr;
  std::vector<ExpeditionFarmKill> killsNextStep;
  // The kills are reported while the manager's own update is running, so they belong to the step
  // being counted. Clearing the queue keeps a kill from being paid again on the next step.
  void updateCombat(ExpeditionRun&, double, int, Vec2) override {
    for (const ExpeditionFarmKill& kill : killsNextStep) manager->recordFlockFarmKill(kill);
    killsNextStep.clear();
  }
};

// A run on floor 2 with its combat started, on a fake wall clock advanced with each step.
struct FlockFarmRig {
  double clock = kFarmNow;
  double reqwibs = 0;
  int map = 5;
  FarmKillingContent content;
  // Declared after content, so it is destroyed first and its pointer to the content stays valid.
  // The host callbacks capture this, so the rig must stay at one address.
  std::unique_ptr<ExpeditionManager> manager;

  explicit FlockFarmRig(Json questMerchant = Json::object()) {
    Json stored = Json::object();
    stored["saveVersion"] = 3;
    stored["highestFloorReached"] = 3;
    stored["questMerchant"] = std::move(questMerchant);
    ExpeditionHost host;
    host.nowMs = [this] { return clock; };
    host.onMapChange = [this](int mapId) { map = mapId; };
    host.currentMap = [this] { return map; };
    host.getEvolutionCount = [] { return 5.0; };
    host.getParrotReqwibCount = [this] { return reqwibs; };
    manager = std::make_unique<ExpeditionManager>(std::move(host), stored);
    content.manager = manager.get();
    manager->setRunContent(&content);
  }

  // The combat action has to follow the start, since seconds before it do not count. A failed
  // ASSERT here returns from this helper only; the calling test goes on.
  void startFight(double floor = 2, bool night = false) {
    ExpeditionStartOptions options;
    options.floor = floor;
    options.nightMode = night;
    ASSERT_TRUE(manager->startRun(options));
    ASSERT_TRUE(manager->registerPlayerCombatAction());
  }

  // dt is in seconds and the clock in milliseconds. The clock moves before the update, so a sample
  // closed in this step carries the clock's new value.
  void step(double dt, int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      clock += dt * 1000;
      manager->updateCurrentMap(dt, map, 500, 500);
    }
  }

  void killNextStep(double baseSkillPoints, int floor = 2) {
    ExpeditionFarmKill kill;
    kill.floor = floor;
    kill.baseSkillPoints = baseSkillPoints;
    content.killsNextStep.push_back(kill);
  }

  // A floor without a list gives a shared empty array. Otherwise the reference points into the
  // manager's record, so fetch it again after more steps.
  const Json& samples(int floor = 2) const {
    static const Json none = Json::array();
    const Json& all = manager->record().questMerchant;
    if (!all.contains("flockFarmSamples") || !all["flockFarmSamples"].contains(std::to_string(floor))) return none;
    return all["flockFarmSamples"][std::to_string(floor)];
  }
};

Json farmSample(double at, double killsPerMinute, double pointsPerMinute) {
  Json s = Json::object();
  s["at"] = at;
  s["killsPerMinute"] = killsPerMinute;
  s["baseSkillPointsPerMinute"] = pointsPerMinute;
  return s;
}

TEST(FlockFarm, AMinuteWithKillsBecomesOneSampleOfItsPace) {
  FlockFarmRig rig;
  rig.startFight();
  rig.killNextStep(5);
  rig.step(1);
  rig.killNextStep(7);
  rig.killNextStep(9);
  // Brings the count to 59 s, one short of a sample. The next step closes the minute with 3 kills
  // and 5 + 7 + 9 = 21 points.
  rig.step(1, 58);
  EXPECT_TRUE(rig.samples().empty());
  rig.step(1);
  ASSERT_EQ(rig.samples().size(), 1u);
  const Json& s = rig.samples()[0];
  EXPECT_EQ(s["at"].get<double>(), rig.clock);
  EXPECT_DOUBLE_EQ(s["killsPerMinute"].get<double>(), 3);
  EXPECT_DOUBLE_EQ(s["baseSkillPointsPerMinute"].get<double>(), 21);
  // The count started over: the next minute is sampled on its own.
  rig.killNextStep(4);
  rig.step(1, 60);
  ASSERT_EQ(rig.samples().size(), 2u);
  EXPECT_DOUBLE_EQ(rig.samples()[1]["killsPerMinute"].get<double>(), 1);
  EXPECT_DOUBLE_EQ(rig.samples()[1]["baseSkillPointsPerMinute"].get<double>(), 4);
}

TEST(FlockFarm, RatesAreOverTheSecondsCountedAndLongFramesCountOneSecond) {
  FlockFarmRig rig;
  rig.startFight();
  rig.killNextStep(10);
  rig.killNextStep(10);
  // 86 frames of 0.7 s: 60.2 s counted.
  rig.step(0.7, 86);
  // 85 frames make 59.5 s, so the 86th crosses the minute. The overshoot stays in the divisor: 2
  // kills in 60.2 s are about 1.993 per minute.
  ASSERT_EQ(rig.samples().size(), 1u);
  EXPECT_NEAR(rig.samples()[0]["killsPerMinute"].get<double>(), 2 * 60 / 60.2, 1e-9);
  EXPECT_NEAR(rig.samples()[0]["baseSkillPointsPerMinute"].get<double>(), 20 * 60 / 60.2, 1e-9);

  // Frames of 5 s count 1 s each: 59 of them are not yet a minute.
  rig.killNextStep(10);
  rig.step(5, 59);
  // At full length these 59 frames would be 295 s, far beyond a minute.
  EXPECT_EQ(rig.samples().size(), 1u);
  rig.step(5);
  ASSERT_EQ(rig.samples().size(), 2u);
  // Exactly 1 also shows that the earlier 0.2 s overshoot was dropped; carried over, it would make
  // this 60 / 60.2.
  EXPECT_DOUBLE_EQ(rig.samples()[1]["killsPerMinute"].get<double>(), 1);
}

TEST(FlockFarm, AMinuteWithoutKillsLeavesNothingAndStartsOver) {
  FlockFarmRig rig;
  rig.startFight();
  rig.step(1, 60);
  EXPECT_FALSE(rig.manager->record().questMerchant.contains("flockFarmSamples"));
  // A kill in the next minute is that minute's pace, not half of it.
  rig.killNextStep(6);
  rig.step(1, 60);
  ASSERT_EQ(rig.samples().size(), 1u);
  EXPECT_DOUBLE_EQ(rig.samples()[0]["killsPerMinute"].get<double>(), 1);
}

TEST(FlockFarm, OnlyRegularPlainKillsOnTheFoughtDayFloorCount) {
  struct Case {
    const char* what;
    void (*change)(ExpeditionFarmKill&);
  };
  const Case cases[] = {
      {"boss", [](ExpeditionFarmKill& k) { k.isBoss = true; }},
      {"elite", [](ExpeditionFarmKill& k) { k.isElite = true; }},
      {"mini fly", [](ExpeditionFarmKill& k) { k.isMiniFly = true; }},
      {"summon", [](ExpeditionFarmKill& k) { k.isSummon = true; }},
      {"shiny", [](ExpeditionFarmKill& k) { k.isShiny = true; }},
      {"another floor", [](ExpeditionFarmKill& k) { k.floor = 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlockFarmRig rig;
    rig.startFight();
    ExpeditionFarmKill kill;
    kill.floor = 2;
    kill.baseSkillPoints = 50;
    c.change(kill);
    rig.content.killsNextStep.push_back(kill);
    rig.step(1, 60);
    EXPECT_TRUE(rig.samples(2).empty());
    // Floor 3 is checked too, so a kill from another floor is not filed under its own number
    // either.
    EXPECT_TRUE(rig.samples(3).empty());
  }

  // The night floor pays on another scale: it is not sampled as floor 1.
  FlockFarmRig night;
  night.reqwibs = 3;
  night.startFight(1, true);
  // The kill's floor matches the one the run was started on, so night mode is what keeps it out.
  night.killNextStep(50, 1);
  night.step(1, 60);
  EXPECT_TRUE(night.samples(1).empty());

  // Before the player's first combat action no second counts.
  FlockFarmRig waiting;
  ExpeditionStartOptions options;
  options.floor = 2;
  ASSERT_TRUE(waiting.manager->startRun(options));
  waiting.step(1, 60);
  EXPECT_EQ(waiting.manager->flockFarmSampler().seconds(), 0);
}

TEST(FlockFarm, AFloorKeepsItsLastTenSamplesOfThePastWeek) {
  Json list = Json::array();
  list.push_back(farmSample(kFarmNow - 8 * kFarmDayMs, 50, 500));  // too old
  list.push_back(farmSample(kFarmNow - 1000, 0, 500));             // no pace
  list.push_back("damaged");
  // Nine usable samples, oldest first, aged 4.5 days down to half a day, with paces 10 to 18.
  for (int i = 0; i < 9; ++i) list.push_back(farmSample(kFarmNow - (9 - i) * kFarmDayMs / 2, 10 + i, 100));
  Json merchant = Json::object();
  merchant["flockFarmSamples"]["2"] = list;
  merchant["flockFarmSamples"]["5"] = Json::array({farmSample(kFarmNow - 8 * kFarmDayMs, 50, 500)});
  FlockFarmRig rig(merchant);
  rig.startFight();

  rig.killNextStep(3);
  rig.step(1, 60);
  const Json& kept = rig.samples();
  // The nine usable samples and the new one make ten, so the three bad entries were dropped and
  // took no places.
  ASSERT_EQ(kept.size(), 10u);
  EXPECT_DOUBLE_EQ(kept[0]["killsPerMinute"].get<double>(), 10);
  EXPECT_DOUBLE_EQ(kept[9]["killsPerMinute"].get<double>(), 1);

  rig.killNextStep(3);
  rig.step(1, 60);
  ASSERT_EQ(rig.samples().size(), 10u);
  // The eleventh sample pushed out the oldest, whose pace was 10.
  EXPECT_DOUBLE_EQ(rig.samples()[0]["killsPerMinute"].get<double>(), 11);
  // Another floor's stale list counts for nothing.
  EXPECT_TRUE(readFlockFarmSamples(rig.manager->record().questMerchant, 5, rig.clock).empty());
}

TEST(FlockFarm, SamplesAgeOutOfTheReadAfterAWeek) {
  Json merchant = Json::object();
  merchant["flockFarmSamples"]["4"] =
      Json::array({farmSample(kFarmNow - 2 * kFarmDayMs, 20, 0), farmSample(kFarmNow, 30, 900)});
  std::vector<FlockFarmSample> read = readFlockFarmSamples(merchant, 4, kFarmNow);
  ASSERT_EQ(read.size(), 2u);
  // Zero points do not disqualify a sample, unlike a pace of zero kills.
  EXPECT_EQ(read[0].baseSkillPointsPerMinute, 0);
  EXPECT_EQ(read[1].baseSkillPointsPerMinute, 900);
  // The samples are now 7.5 and 5.5 days old, so just the second is within the week.
  read = readFlockFarmSamples(merchant, 4, kFarmNow + 5.5 * kFarmDayMs);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].killsPerMinute, 30);
  // A record of another shape reads as none.
  EXPECT_TRUE(readFlockFarmSamples(Json::array(), 4, kFarmNow).empty());
  Json broken = Json::object();
  broken["flockFarmSamples"] = 7;
  EXPECT_TRUE(readFlockFarmSamples(broken, 4, kFarmNow).empty());
}

}  // namespace
}  // namespace qwib
