/*
 * Drives SacrificeAltar through a fake host that keeps balances, stored records and inventory
 * refusals as plain fields. Tests set those fields, build the altar on the host, then offer, hold
 * or record kills and read the outcome back from both. The cast, the hold and the return of owed
 * aura advance in update(), so time must be run forward by hand. Amounts rest on milestone
 * thresholds of 450, 10450 and 110450 and on a first mythic level costing 2e15 points and 1200
 * aura.
 */
#include "game/parrot/sacrifice_altar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qwib {
namespace {

// The two aura spend calls are all or nothing: asked for 50 with 49 owned, they return false and
// leave 49.
class AltarTestHost final : public SacrificeAltarHost {
 public:
  // An empty record run through the migration, so the key that count() reads already exists.
  Json sacrifice = migrateSacrificeRecord(Json::object());
  Json mythic = Json::object();
  double reqwibs = 0, points = 0, spirit = 0, mythicAura = 0;
  bool auraFits = true;
  int bonusChanges = 0, saves = 0;
  std::vector<std::string> said;

  Json& sacrificeRecord() override { return sacrifice; }
  Json& mythicRecord() override { return mythic; }
  double parrotReqwibs() const override { return reqwibs; }
  double availableSkillPoints() const override { return points; }
  // Reports no failure, so overspending would show only as a balance of 0; tests compare exact
  // remainders such as 1e9 - 450.
  void spendSkillPoints(double p) override { points = std::max(0.0, points - p); }
  double spiritAuraOwned() const override { return spirit; }
  bool spendSpiritAura(double a) override {
    if (spirit < a) return false;
    spirit -= a;
    return true;
  }
  double mythicAuraOwned() const override { return mythicAura; }
  bool spendMythicAura(double a) override {
    if (mythicAura < a) return false;
    mythicAura -= a;
    return true;
  }
  bool addMythicAura(double a) override {
    if (!auraFits) return false;
    mythicAura += a;
    return true;
  }
  // Keeps the key alone: tests check which message was chosen, not the values filled into it.
  void say(std::string_view key, const std::vector<std::pair<std::string, std::string>>&, std::string_view) override {
    said.emplace_back(key);
  }
  std::string formatNumber(double v) const override { return std::to_string(static_cast<long long>(v)); }
  void onBonusesChanged() override { ++bonusChanges; }
  void requestSave() override { ++saves; }
  bool reducedMotion() const override { return false; }
  double playerX() const override { return 500; }
  double playerY() const override { return 450; }
  double random() override { return 0.5; }
  std::vector<std::string> relics;
  bool relicFits = true;
  bool grantMythicRelic(std::string_view id) override {
    if (!relicFits) return false;
    relics.emplace_back(id);
    return true;
  }

  double count() const { return sacrifice["skillPointsSacrificed"].get<double>(); }
  bool saidKey(std::string_view key) const { return std::find(said.begin(), said.end(), key) != said.end(); }
};

// The default step stays below the 0.05 s to which the hold cuts large frame steps, so no
// simulated time is lost.
void runFor(SacrificeAltar& altar, double seconds, double step = 1.0 / 60) {
  for (double t = 0; t < seconds; t += step) altar.update(step);
}

TEST(SacrificeAltar, OfferingAllAtANewGameUnlocksMilestoneIExactly) {
  AltarTestHost host;
  host.points = 1e9;
  SacrificeAltar altar(host);
  EXPECT_TRUE(altar.trySacrificeSpiritTrash("all"));
  EXPECT_EQ(host.count(), 450);
  EXPECT_EQ(host.points, 1e9 - 450);
  EXPECT_EQ(altar.getCommonSacrificeMilestoneLevel(), 1);
  EXPECT_NEAR(host.sacrifice["multiplierBonus"].get<double>(), 0.1, 1e-12);
  EXPECT_TRUE(host.saidKey("expedition.sacrifice.milestoneUnlocked"));
  EXPECT_EQ(altar.unlockTarget(), 450);
  EXPECT_EQ(altar.castTimer(), SACRIFICE_CAST_DURATION);
  EXPECT_EQ(altar.flights().size(), 13u);  // 6 + floor(3 log10 451)
  // A second offer waits for the cast.
  EXPECT_FALSE(altar.trySacrificeSpiritTrash("all"));
  runFor(altar, 1.7);
  EXPECT_TRUE(altar.flights().empty());
  EXPECT_TRUE(altar.trySacrificeSpiritTrash("quarter"));
  // Milestone II costs 10000 and nothing of it is paid yet, so a quarter is 2500.
  EXPECT_EQ(host.count(), 450 + 2500);
}

TEST(SacrificeAltar, RefusalsChangeNothingAndSayWhy) {
  struct Case {
    const char* label;
    double count, points, spirit, reqwibs;
    bool expansion;
    const char* key;
  };
  // Each row stops at a different gate. 500000 is past III, where only the expansion leads on, and
  // 49 aura is one short of its price of 50. With the expansion, 1e9 has nothing left up to VI;
  // 1e300 has finished all common milestones.
  const Case cases[] = {
      {"no points", 0, 0, 0, 0, false, "expedition.sacrifice.needPoints"},
      {"expansion short of aura", 500000, 10, 49, 0, false, "expedition.sacrifice.needSpiritAura"},
      {"expansion bought, no Reqwib", 1e9, 10, 0, 0, true, "misc.lockedParrotReqwibI"},
      {"all done, no mythic", 1e300, 10, 0, 1, true, "expedition.sacrifice.mythic.requires"},
  };
  for (const Case& c : cases) {
    AltarTestHost host;
    host.sacrifice["skillPointsSacrificed"] = c.count;
    host.sacrifice["commonMilestoneExpansionUnlocked"] = c.expansion;
    host.points = c.points;
    host.spirit = c.spirit;
    host.reqwibs = c.reqwibs;
    SacrificeAltar altar(host);
    EXPECT_FALSE(altar.trySacrificeSpiritTrash("all")) << c.label;
    EXPECT_EQ(host.count(), c.count) << c.label;
    EXPECT_EQ(host.points, c.points) << c.label;
    EXPECT_EQ(host.spirit, c.spirit) << c.label;
    EXPECT_TRUE(host.saidKey(c.key)) << c.label;
  }
}

TEST(SacrificeAltar, TheExpansionOpensMilestoneIVAtOnce) {
  AltarTestHost host;
  host.sacrifice["skillPointsSacrificed"] = 500000;
  host.spirit = 60;
  SacrificeAltar altar(host);
  EXPECT_EQ(altar.getCommonSacrificeMilestoneLevel(), 3);
  altar.beginHold();  // nothing to stream into: the press buys the expansion
  EXPECT_FALSE(altar.isHolding());
  EXPECT_EQ(host.spirit, 10);
  EXPECT_TRUE(altar.isCommonMilestoneExpansionUnlocked());
  // 500000 had already passed the threshold of IV while the cap held the level at III, so lifting
  // the cap raises it without a new offer.
  EXPECT_EQ(altar.getCommonSacrificeMilestoneLevel(), 4);
  EXPECT_NEAR(host.sacrifice["multiplierBonus"].get<double>(), 0.2, 1e-12);
  EXPECT_FALSE(altar.unlockCommonMilestoneExpansion());  // once
  EXPECT_EQ(host.spirit, 10);
}

TEST(SacrificeAltar, AHoldStreamsUpToTheMilestoneThenPausesAndTurnsThePage) {
  AltarTestHost host;
  host.sacrifice["skillPointsSacrificed"] = commonSacrificeMilestoneThreshold(2) + 99000;  // III is 1000 short
  host.points = 1e9;
  SacrificeAltar altar(host);
  altar.showCurrentPage();
  EXPECT_EQ(altar.page(), 0);
  altar.beginHold();
  EXPECT_TRUE(altar.isHolding());
  runFor(altar, 2.6);
  EXPECT_EQ(host.count(), commonSacrificeMilestoneThreshold(3));  // never beyond: III is the last reachable
  EXPECT_EQ(host.points, 1e9 - 1000);
  EXPECT_TRUE(host.saidKey("expedition.sacrifice.milestoneUnlocked"));
  // Lets the pause after III run out; by then the altar must have found no further target and
  // dropped the hold.
  runFor(altar, 1.0);
  EXPECT_FALSE(altar.isHolding());  // no target left
  EXPECT_EQ(host.count(), commonSacrificeMilestoneThreshold(3));

  // With a Reqwib the stream goes on after the pause into IV, and the page turns to it.
  AltarTestHost open;
  // Starting 100 short lets the crossing, the pause and the start of IV fit into 4 s, with IV
  // still unfinished.
  open.sacrifice["skillPointsSacrificed"] = commonSacrificeMilestoneThreshold(3) - 100;
  open.reqwibs = 1;
  open.points = 1e12;
  SacrificeAltar flowing(open);
  flowing.showCurrentPage();
  flowing.beginHold();
  runFor(flowing, 4.0);
  EXPECT_GE(open.count(), commonSacrificeMilestoneThreshold(3));
  EXPECT_EQ(flowing.page(), 1);
  EXPECT_TRUE(flowing.isHolding());
  EXPECT_LT(open.count(), commonSacrificeMilestoneThreshold(4));
  flowing.endHold();
  const double stopped = open.count();
  runFor(flowing, 1);
  EXPECT_EQ(open.count(), stopped);
}

TEST(SacrificeAltar, TheHoldEndsWhenThePointsRunOut) {
  AltarTestHost host;
  host.points = 25;
  SacrificeAltar altar(host);
  altar.beginHold();
  runFor(altar, 5);
  EXPECT_EQ(host.count(), 25);
  EXPECT_EQ(host.points, 0);
  EXPECT_FALSE(altar.isHolding());
}

TEST(SacrificeAltar, TheMythicHoldPaysBothPartsAndCompletesALevel) {
  AltarTestHost host;
  host.sacrifice["skillPointsSacrificed"] = 1e300;
  host.reqwibs = 3;
  host.points = 3e15;
  host.mythicAura = 1500;
  SacrificeAltar altar(host);
  // Six common pages, indices 0 to 5, and the mythic page as index 6.
  EXPECT_EQ(altar.pageCount(), 7);
  altar.showCurrentPage();
  EXPECT_EQ(altar.page(), 6);
  altar.beginHold();
  EXPECT_TRUE(altar.isHolding());
  runFor(altar, 3);
  EXPECT_EQ(altar.mythicLevel(), 1);
  // 3e15 - 2e15 and 1500 - 1200: the level takes exactly its cost from both balances, and the rest
  // does not stream on into level 2.
  EXPECT_EQ(host.points, 1e15);
  EXPECT_EQ(host.mythicAura, 300);
  EXPECT_EQ(altar.unlockTarget(), -1);
  EXPECT_FALSE(altar.isHolding());
}

TEST(SacrificeAltar, NightElitesDropTheRelicsInTurn) {
  struct Case {
    const char* label;
    int level;
    double reqwibs;
    bool counts;
  };
  // Kills count from level 2 with three Reqwibs; each failing row lacks just one of the two.
  const Case cases[] = {{"level 1", 1, 3, false}, {"two Reqwibs", 2, 2, false}, {"level 2", 2, 3, true}};
  for (const Case& c : cases) {
    AltarTestHost host;
    host.reqwibs = c.reqwibs;
    MythicSacrificeRecord m;
    // This is the price of the third level and more than the first two ask, so each filled entry
    // counts as paid.
    for (int i = 0; i < c.level; ++i) m.contributions[static_cast<std::size_t>(i)] = {8e15, 9000};
    host.mythic = toJson(m);
    SacrificeAltar altar(host);
    altar.recordMythicEliteKill(false);
    EXPECT_EQ(altar.mythic().eliteKills, c.counts ? 1 : 0) << c.label;
  }
  AltarTestHost host;
  host.reqwibs = 3;
  MythicSacrificeRecord m;
  m.contributions[0] = {2e15, 1200};
  m.contributions[1] = {4e15, 3600};
  host.mythic = toJson(m);
  SacrificeAltar altar(host);
  // A kill passed as true is worth 4, one passed as false 1.
  for (int i = 0; i < 2; ++i) altar.recordMythicEliteKill(true);
  for (int i = 0; i < 4; ++i) altar.recordMythicEliteKill(false);  // 8 + 4: the first relic
  EXPECT_EQ(host.relics, (std::vector<std::string>{"veil_heart"}));
  EXPECT_EQ(altar.mythic().eliteKills, 0);
  // A refused relic must leave both the kills and the drop count alone, so that the next kill
  // retries the same relic and does not skip to the other.
  host.relicFits = false;
  for (int i = 0; i < 3; ++i) altar.recordMythicEliteKill(true);  // capped at 12, refused
  EXPECT_EQ(altar.mythic().eliteKills, 12);
  host.relicFits = true;
  altar.recordMythicEliteKill(false);  // the retry
  EXPECT_EQ(host.relics, (std::vector<std::string>{"veil_heart", "watcher_oath"}));
  EXPECT_EQ(altar.mythic().relicDrops, 2);
}

TEST(SacrificeAltar, ALoadGivesBackWhatTheMythicRecordDrops) {
  AltarTestHost host;
  host.sacrifice = Json{{"spiritTrashSacrificed", 250}};
  // Level 9 is not backed by payments: the first entry is far short of its cost, so the level
  // reads as 0 and the second entry, paid ahead of its turn, goes back.
  host.mythic = Json::parse(R"({"level": 9, "contributions": [{"skillPoints": 5, "aura": 2}, {"skillPoints": 7, "aura": 3}],
                                "keptKey": 1})");
  host.auraFits = false;
  SacrificeAltar altar(host);
  // The points come back as the return value, while the 3 aura wait in pendingAura because the
  // inventory may refuse them.
  EXPECT_EQ(altar.normalizeOnLoad(), 7);
  EXPECT_EQ(host.count(), commonSacrificeMilestoneThreshold(2));  // legacy 250 reads as II's reach
  EXPECT_EQ(host.mythic["level"], 0);
  EXPECT_EQ(host.mythic["pendingAura"], 3);
  EXPECT_EQ(host.mythic["keptKey"], 1);
  altar.update(0.1);
  EXPECT_EQ(host.mythicAura, 0);  // the inventory refuses: still owed
  host.auraFits = true;
  altar.update(0.1);
  EXPECT_EQ(host.mythicAura, 3);
  EXPECT_EQ(host.mythic["pendingAura"], 0);
}

}  // namespace
}  // namespace qwib
