/*
 * Checks what a Reqwib pays and resets, the two passive incomes, and how time away from the game
 * is paid. The prestige tests run a manager over a fake host whose balances and shop levels live
 * in the same fake that the upgrade manager reads, so a purchase level set by a test reaches both.
 * The offline tests use a second fake host, set the rates and the last active time, make one call
 * and read what was added. The last test moves the timestamps of timed buffs inside JSON values
 * and needs no host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/economy/prestige/offline_earnings.h"
#include "game/economy/prestige/offline_host.h"
#include "game/economy/prestige/prestige_host.h"
#include "game/economy/prestige/prestige_manager.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "tests/economy/fake_upgrade_host.h"

namespace qwib {
namespace {

// Answers from plain fields and counts the side effects, so a test can see that each happened
// once. Multipliers start at 1 and the quest bonus at 0, since that one is added to 1.
// fishMultiplier() and questBonus() ignore the name they are asked for and return one number for
// all names.
class FakePrestigeHost : public PrestigeHost {
 public:
  FakeUpgradeHost up;
  // Built from up, so up has to stay declared before it.
  UpgradeManager manager{up};
  double play = 0, rebirths = 0, best = 0, feather = 1, quest = 0, room = 1;
  int mapsCleared = 0, ratesReset = 0, saves = 0, validations = 0;
  std::vector<std::string> floats;

  UpgradeManager& upgrades() override { return manager; }
  Decimal currency(std::string_view key) const override { return up.currency(key); }
  void setCurrency(std::string_view key, const Decimal& amount) override { up.setCurrency(key, amount); }
  void reportGain(std::string_view, const Decimal&) override {}
  double playTime() const override { return play; }
  double evolutionCount() const override { return up.evolution; }
  double rebirthCount() const override { return rebirths; }
  void setRebirthCount(double count) override { rebirths = count; }
  double goldenCascadeBestReqwib() const override { return best; }
  void setGoldenCascadeBestReqwib(double value) override { best = value; }
  // Erases the entry instead of storing 0, because a level without an entry reads as 1.
  void deleteShopLevel(std::string_view id) override { up.shop.erase(std::string(id)); }
  void clearPopcornMaps() override { ++mapsCleared; }
  void resetCurrencyRates() override { ++ratesReset; }
  void saveNow() override { ++saves; }
  void floatTextAbovePlayer(std::string_view text) override { floats.emplace_back(text); }
  double fishMultiplier(std::string_view) const override { return feather; }
  double questBonus(std::string_view) const override { return quest; }
  double roomMultiplier() const override { return room; }
  void validateEquipment() override { ++validations; }
};

class PrestigeTest : public ::testing::Test {
 protected:
  FakePrestigeHost host;
  PrestigeManager prestige{host};
  double payout() { return prestige.getPotentialPrestigePoints().final.toNumber(); }
};

TEST_F(PrestigeTest, Payout) {
  struct Case {
    double popcorn;
    double final;
  };
  // One feather for each full 1000 popcorn: 999 gives none, and 25999 gives 25 because the rest is
  // cut off.
  for (const Case& c : {Case{999, 0}, Case{1000, 1}, Case{25999, 25}}) {
    host.up.currencies["popcorn"] = c.popcorn;
    EXPECT_EQ(payout(), c.final) << c.popcorn;
  }
  // Each factor distinct: playtime 1 + 0.01 × 120 min = 2.2; feathers +0.4; ×3; ×2; quest 1.5; room 1.1;
  // fish 1.3; evolution 3; auric x(10^16 − 1) = 6.
  host.up.currencies["popcorn"] = 1e6;
  host.play = 7200;
  host.up.shop["s_more_feathers"] = 3;
  host.up.own(
      {"d_rebirth_playtime", "d_golden_harvest", "d_desert_reqwib_golden_feathers", "d_archivist_auric_reqwib"});
  host.quest = 0.5;
  host.room = 1.1;
  host.feather = 1.3;
  host.up.evolution = 3;
  // Taking 1 off makes the balance plus one a round power of ten, which puts the bonus at 6. It
  // enters payoutMult as 1 + 6 = 7.
  host.up.currencies["goldenPopcorn"] = Decimal::pow10(16) - Decimal(1);
  const PrestigePayout p = prestige.getPotentialPrestigePoints();
  EXPECT_NEAR(p.playtimeMult, 2.2, 1e-12);
  EXPECT_NEAR(p.featherMult, 0.4, 1e-12);
  EXPECT_NEAR(p.payoutMult, 1.1 * 1.3 * 3 * 7, 1e-9);
  // The playtime factor and the feather bonus are added, 2.2 + 0.4 = 2.6, and everything else
  // multiplies. The exact product is the whole number 702,702, so the floor can differ by one when
  // the factors are multiplied in another grouping; keep the two brackets as they are.
  EXPECT_EQ(p.final.toNumber(), std::floor(1000 * (2.6 * 3 * 2 * 1.5) * (1.1 * 1.3 * 3 * 7)));
  host.play = 1e9;  // capped at × 10
  // Without the cap 1e9 s would give a factor of more than 166,000.
  EXPECT_EQ(prestige.getPlaytimeMultiplier(), 10);
  // Beyond 10^16 the bonus grows slowly: doubling the exponent to 32 adds ln 2 / 10, so 6 becomes
  // about 6.42.
  EXPECT_NEAR(auricReqwibBonus(Decimal::pow10(32) - Decimal(1)), 6 * (1 + std::log(2.0) / 10), 1e-9);
  EXPECT_EQ(auricReqwibBonus(Decimal(0)), 0);
}

TEST_F(PrestigeTest, AReqwibResetsTabPAndKeepsTheRest) {
  // 1999 popcorn is worth one feather. The 999 left over are not carried across, as the balance of
  // 0 afterwards shows.
  host.up.currencies["popcorn"] = 1999;
  host.up.currencies["goldenFeathers"] = 5;
  host.up.currencies["sunflowerSeeds"] = 77;
  for (const char* id : {"p_value", "p_capacity", "p_speed", "p_move_speed", "p_golden_popcorn_value", "p_auric_silo",
                         "p_echo_value", "p_echo_capacity", "pr_popcorn_mult", "s_more_popcorn", "m_ore_value"})
    host.up.shop[id] = 4;
  host.up.own({"d_sunflower_machine", "d_popcorn_cap"});
  host.best = 0.5;
  ASSERT_TRUE(prestige.performRebirth());
  EXPECT_EQ(host.up.currency("popcorn").toNumber(), 0);
  EXPECT_EQ(host.up.currency("goldenFeathers").toNumber(), 6);
  EXPECT_EQ(host.up.currency("sunflowerSeeds").toNumber(), 77);
  // Uses count() because reading with [] would create the entry and hide whether it had been
  // deleted.
  for (const char* id : {"p_value", "p_capacity", "p_speed", "p_move_speed", "p_golden_popcorn_value", "p_auric_silo"})
    EXPECT_EQ(host.up.shop.count(id), 0u) << id;
  for (const char* id : {"p_echo_value", "p_echo_capacity", "pr_popcorn_mult", "s_more_popcorn", "m_ore_value"})
    EXPECT_EQ(host.up.shop[id], 4) << id;
  EXPECT_EQ(host.up.sunflower.size(), 2u);
  // The level of a deleted row reads 1, not 0, so the shop starts again from its first level.
  EXPECT_EQ(host.manager.getUpgradeLevel("p_capacity"), 1);
  // The stored best was 0.5, and this payout of 1 beats it.
  EXPECT_EQ(host.best, 1);
  EXPECT_EQ(host.rebirths, 1);
  EXPECT_EQ(host.mapsCleared, 1);
  EXPECT_EQ(host.ratesReset, 1);
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(host.validations, 1);
  EXPECT_EQ(host.floats, std::vector<std::string>{"+ 1 GOLDEN FEATHERS"});
  // Below one feather nothing happens.
  host.up.currencies["popcorn"] = 999;
  host.up.shop["p_value"] = 3;
  // The refusal comes before any reset, so the shop level and the rebirth count stay as they were.
  EXPECT_FALSE(prestige.performRebirth());
  EXPECT_EQ(host.up.shop["p_value"], 3);
  EXPECT_EQ(host.rebirths, 1);
}

TEST_F(PrestigeTest, CascadeAndSeedBank) {
  host.best = 500;
  // Time that passes without the node must not be saved up, or buying it would pay out a lump at
  // once.
  prestige.updateGoldenCascade(2);
  EXPECT_EQ(host.up.currency("goldenFeathers").toNumber(), 0);  // without the node: nothing, nothing stored
  EXPECT_EQ(prestige.goldenRainAccumulator.toNumber(), 0);
  host.up.own({"d_golden_rain"});
  // A best of 500 brings 0.5 feathers a second. After 1.5 s the accumulator holds 0.75 and nothing
  // is paid; the next 0.5 s completes one whole feather and empties it.
  prestige.updateGoldenCascade(1.5);
  EXPECT_EQ(host.up.currency("goldenFeathers").toNumber(), 0);
  prestige.updateGoldenCascade(0.5);
  EXPECT_EQ(host.up.currency("goldenFeathers").toNumber(), 1);
  EXPECT_NEAR(prestige.goldenRainAccumulator.toNumber(), 0, 1e-12);

  // For 2e13 seeds 1 % is 2e11 a minute, four times the limit of 5e10. The square root turns the 4
  // into 2, so 1e11 a minute is paid.
  struct Rate {
    double seeds, perSecond;
  };
  // 1 % of the seeds a minute; beyond 5e10 a minute the square-root soft cap.
  for (const Rate& r : {Rate{6000, 1}, Rate{100, 1.0 / 60}, Rate{2e13, 5e10 * 2 / 60}})
    EXPECT_NEAR(PrestigeManager::seedBankRatePerSecond(r.seeds).toNumber(), r.perSecond, r.perSecond * 1e-12);
  host.up.currencies["sunflowerSeeds"] = 6000;
  host.up.own({"d_seed_bank"});
  // Seeds are paid by whole seconds. 0.6 s pays nothing but stays in the timer, and 0.6 + 1.6 =
  // 2.2 s then pays two seconds and keeps 0.2.
  prestige.updateSeedBank(0.6);
  EXPECT_EQ(host.up.currency("sunflowerSeeds").toNumber(), 6000);
  prestige.updateSeedBank(1.6);  // two whole seconds
  // The comparison is exact. At 6000 seeds the rate is 1 a second, while a rate taken afresh from
  // 6001 seeds would leave a small fraction on the balance if it were not rounded off.
  EXPECT_EQ(host.up.currency("sunflowerSeeds").toNumber(), 6002);
  EXPECT_NEAR(prestige.seedBankTimer, 0.2, 1e-9);
}

// Rates and flags are inputs set by the test; twigs, growth and points are running sums.
// setLastActiveAt() writes the field that lastActiveAt() reads, so a test sees the new time
// directly. settled keeps the reported rates in the order of the calls.
class FakeOfflineHost : public OfflineHost {
 public:
  double last = 0, tier = 0, companionRate = 0, nestRate = 0, fieldNotes = 0;
  bool assisting = false, locked = true, onNest = false;
  double twigs = 0, cultivated = 0, treeWork = 0, skillPoints = 0;
  int saves = 0, notices = 0;
  std::vector<std::pair<std::string, double>> settled;

  double lastActiveAt() const override { return last; }
  void setLastActiveAt(double ms) override { last = ms; }
  void requestSave() override { ++saves; }
  void refreshOfflineRewardsNotification() override { ++notices; }
  void advanceNestCultivation(double s) override { cultivated += s; }
  bool nestLocked() const override { return locked; }
  double nestTier() const override { return tier; }
  bool onNestMap() const override { return onNest; }
  double nestOwnTwigRate() const override { return nestRate; }
  bool redPandaAssisting() const override { return assisting; }
  double companionTwigRatePerSecond() const override { return companionRate; }
  void addTwigs(double t) override { twigs += t; }
  void advanceBackgroundTreeWork(double s) override { treeWork += s; }
  void settleBackgroundRate(std::string_view key, double rate) override { settled.emplace_back(key, rate); }
  double fieldNotesSkillPointsPerSecond() const override { return fieldNotes; }
  void grantExpeditionSkillPoints(double p) override { skillPoints += p; }
};

TEST(OfflineEarnings, TimeAwayIsPaidUpToTheCap) {
  constexpr double now = 1.7e12;
  struct Case {
    const char* what;
    double last;
    double twigs, cultivated;
    bool summary;
  };
  // The companions' twigs are paid at 0.55 of their rate: 0.55 × 2 × 10 s = 11. Pay and nest
  // growth both stop at 28800 s, eight hours, so two days away bring 31,680 twigs.
  const Case cases[] = {
      {"a short hide", now - 10000, std::floor(0.55 * 2 * 10), 10, true},
      {"two days away", now - 2 * 86400e3, std::floor(0.55 * 2 * 28800), 28800, true},
      {"a clock set back", now + 60000, 0, 0, false},
      {"the same instant", now, 0, 0, false},
      {"no time stored", 0, 0, 0, false},
      {"a damaged time", std::nan(""), 0, 0, false},
  };
  for (const Case& c : cases) {
    FakeOfflineHost host;
    host.last = c.last;
    host.tier = 1;
    host.assisting = true;
    host.companionRate = 2;
    OfflineEarnings offline(host);
    offline.applyOfflineEarnings(now);
    EXPECT_EQ(host.twigs, c.twigs) << c.what;
    EXPECT_EQ(host.cultivated, c.cultivated) << c.what;
    EXPECT_EQ(offline.pendingOfflineRewardSummary.has_value(), c.summary) << c.what;
    // The stored time moves to now in every case, including those that pay nothing. A time in the
    // future or a damaged one would otherwise still be there at the next start.
    EXPECT_EQ(host.last, now) << c.what;
    EXPECT_EQ(host.notices, 1) << c.what;
    if (c.summary) {
      EXPECT_EQ(offline.pendingOfflineRewardSummary->rewards.at(0).key, "twigs");
      // The summary tells the real absence, not the paid part: two days show as 2880 minutes
      // although eight hours are paid. The value is not rounded, so ten seconds are a sixth of a
      // minute.
      EXPECT_EQ(offline.pendingOfflineRewardSummary->awayMinutes, (now - c.last) / 60000);
    }
  }
  // Without the red panda's help (or below nest tier 1) nothing is paid, but the nest still grows;
  // an absence of a minute or more is still summed up, with no reward rows.
  for (const double away : {3600e3, 30e3}) {
    FakeOfflineHost idle;
    idle.last = now - away;
    idle.companionRate = 2;
    // The red panda does assist here; what stops the pay is the nest tier, which stays at 0.
    idle.assisting = true;
    OfflineEarnings offline(idle);
    offline.applyOfflineEarnings(now);
    EXPECT_EQ(idle.twigs, 0);
    EXPECT_EQ(idle.cultivated, away / 1000);
    // The minute's limit applies to an absence without rewards. The ten second case above did get
    // a summary, because it had twigs to list.
    ASSERT_EQ(offline.pendingOfflineRewardSummary.has_value(), away >= 60e3) << away;
    if (away >= 60e3) {
      EXPECT_TRUE(offline.pendingOfflineRewardSummary->rewards.empty());
      EXPECT_EQ(offline.pendingOfflineRewardSummary->awayMinutes, 60);
    }
  }
}

TEST(OfflineEarnings, HiddenTabPaysTheUnsimulatedRest) {
  struct Case {
    const char* what;
    double real, simulated;
    double twigs, cultivated;
    int saves;
  };
  // Seconds the hidden tab did simulate are subtracted first, so they are not paid twice: 100 − 40
  // leaves 60 s, worth about 99 twigs. A save is requested in the one case that pays something.
  const Case cases[] = {
      {"below the threshold", 0.2, 0, 0, 0, 0},
      {"fully simulated", 10, 10, 0, 0, 0},
      {"an unsimulated rest", 100, 40, std::floor(0.55 * 3 * 60), 60, 1},
  };
  for (const Case& c : cases) {
    FakeOfflineHost host;
    host.locked = false;
    host.tier = 2;
    host.assisting = true;
    host.companionRate = 3;
    OfflineEarnings offline(host);
    offline.applyHiddenTabEarnings(c.real, c.simulated);
    EXPECT_EQ(host.twigs, c.twigs) << c.what;
    EXPECT_EQ(host.cultivated, c.cultivated) << c.what;
    EXPECT_EQ(host.saves, c.saves) << c.what;
  }
  // On the nest map the nest's own rate counts; field notes grant whole points and keep the fraction.
  FakeOfflineHost nest;
  nest.locked = false;
  nest.onNest = true;
  nest.nestRate = 1.5;
  nest.fieldNotes = 0.3;
  OfflineEarnings offline(nest);
  offline.applyHiddenTabEarnings(15, 5);
  // The nest's own rate is paid in full, without the 0.55 of the companions: 1.5 × (15 − 5) s =
  // 15.
  EXPECT_EQ(nest.twigs, 15);
  EXPECT_EQ(nest.skillPoints, 3);
  EXPECT_NEAR(offline.expeditionPassiveSkillPointAccumulator, 0, 1e-9);
  // The rates are reported per second, not as the amounts paid, with twigs before the skill
  // points.
  EXPECT_EQ(nest.settled, (std::vector<std::pair<std::string, double>>{{"twigs", 1.5}, {"parrotsp", 0.3}}));
}

TEST(OfflineEarnings, TimedBuffsShiftByTheTimeAway) {
  constexpr double hour = 3600e3, day = 24 * hour;
  const double last = 1.7e12, now = last + 5 * hour;
  // The 0 and 1 are placeholders, replaced below by times relative to last. An entry without the
  // field and one that is not an object are there to show that both are passed over.
  Json fish = Json::parse(R"({"a": {"activatedAt": 0}, "b": {"activatedAt": 1}, "c": {"x": 1}, "d": 7})");
  // Fish buffs store their start, so the length passed as day decides whether one still runs. This
  // one has 22 hours left at last and moves by the 5 hours away; the next ended an hour before
  // last and must not come back to life.
  fish["a"]["activatedAt"] = last - 2 * hour;   // still running: moved
  fish["b"]["activatedAt"] = last - 25 * hour;  // ended before: kept
  Json market = Json::object();
  // Market buffs store their end, so that time alone decides: one with an hour left at last still
  // has an hour left at now.
  market["activeParrotBuffs"] = Json::array({Json{{"expiresAt", last + hour}}, Json{{"expiresAt", last - hour}}});
  // The market's own shapes: one parrot buff per type, a list of contract buffs per type.
  market["activeContractBuffs"] = Json{{"k", Json{{"expiresAt", "soon"}}},
                                       {"reel_speed_mult", Json::array({Json{{"expiresAt", last + 2 * hour}}})}};
  // The result is true when something was moved, which the call at the end contrasts with false.
  EXPECT_TRUE(shiftTimedBuffsForAbsence(fish, market, last, now, day));
  EXPECT_EQ(fish["a"]["activatedAt"].get<double>(), last - 2 * hour + 5 * hour);
  EXPECT_EQ(fish["b"]["activatedAt"].get<double>(), last - 25 * hour);
  EXPECT_EQ(market["activeParrotBuffs"][0]["expiresAt"].get<double>(), last + 6 * hour);
  EXPECT_EQ(market["activeParrotBuffs"][1]["expiresAt"].get<double>(), last - hour);
  // An end time that is not a number is left as it is, and the buffs beside it are still moved.
  EXPECT_EQ(market["activeContractBuffs"]["k"]["expiresAt"], "soon");
  EXPECT_EQ(market["activeContractBuffs"]["reel_speed_mult"][0]["expiresAt"].get<double>(), last + 7 * hour);
  // A backwards clock moves nothing.
  EXPECT_FALSE(shiftTimedBuffsForAbsence(fish, market, now, last, day));
}

}  // namespace
}  // namespace qwib
