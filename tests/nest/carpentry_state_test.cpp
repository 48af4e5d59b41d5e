/*
 * Builds carpentry records from JSON text, loads them through carpentryFromJson and checks what
 * loading, refunding and writing back leave in them. Old records go on through
 * refundLegacyCarpentry, which changes the record in place and returns the wood and twigs owed.
 * The remaining tests look at loading and normalizeCarpentry, where out-of-range values must end
 * up usable. Records are compared as whole Json values where nothing may change, and field by
 * field where a certain number is expected.
 */
#include "game/nest/carpentry_state.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/nest/nest_state.h"
#include "game/nest/sawmill_rules.h"

namespace qwib {
namespace {

CarpentryState loadCarpentry(const char* text) { return carpentryFromJson(Json::parse(text)); }

TEST(CarpentryState, DefaultRecordRoundTripsAndKeepsUnknownKeys) {
  const Json defaults = createDefaultNestState().carpentry;
  EXPECT_EQ(toJson(carpentryFromJson(defaults)), defaults);
  EXPECT_EQ(toJson(CarpentryState{}), defaults);
  Json withExtra = defaults;
  // One unknown key sits at the top level and one two levels down, because keeping leftovers at
  // one level says nothing about the others.
  withExtra["futureKey"] = "kept";
  withExtra["production"]["upgrades"]["future"] = 3;
  const CarpentryState c = carpentryFromJson(withExtra);
  EXPECT_EQ(toJson(c), withExtra);
  EXPECT_EQ(carpentryFromJson(Json("not a record")).version, CARPENTRY_VERSION);
}

// wood and twigs are the expected payout, while xp to workshopUnlocked are read from the record
// after the refund. The cases fill the fields by position, so a new field or a changed order has
// to be followed in each case.
struct LegacyCase {
  const char* name;
  const char* text;
  double wood;
  double twigs;
  double xp;
  double planks;
  double toolLevel;
  bool workshopUnlocked;
};

class CarpentryRefundCases : public ::testing::TestWithParam<LegacyCase> {};

TEST_P(CarpentryRefundCases, RefundsAndClearsTheRetiredSystems) {
  const LegacyCase& t = GetParam();
  CarpentryState c = loadCarpentry(t.text);
  // Saved first, because the refund edits the record it is given and must raise revision by
  // exactly one.
  const double revision = c.revision;
  const CarpentryRefund refund = refundLegacyCarpentry(c);
  EXPECT_TRUE(refund.applied);
  EXPECT_EQ(refund.wood, t.wood);
  EXPECT_EQ(refund.twigs, t.twigs);
  EXPECT_EQ(c.production.xp, t.xp);
  // For v1 this is 2 + 3 + 8 = 13: the planks already in stock, then one beam and one panel
  // converted.
  EXPECT_EQ(c.production.stock.plank, t.planks);
  EXPECT_EQ(c.production.toolLevel, t.toolLevel);
  EXPECT_EQ(c.production.workshopUnlocked, t.workshopUnlocked);
  EXPECT_EQ(c.production.balanceVersion, SAWMILL_BALANCE_VERSION);
  EXPECT_EQ(c.version, CARPENTRY_VERSION);
  EXPECT_EQ(c.revision, revision + 1);
  EXPECT_EQ(c.workbenchLevel, 1);
  // One sum stands for three checks: as long as no level is negative, it is 0 only when each of
  // them is 0.
  EXPECT_EQ(c.sawbenchLevel + c.toolSupportLevel + c.compostBoxesLevel, 0);
  EXPECT_TRUE(c.activeProject.is_null());
  EXPECT_TRUE(c.ownedDecorations.empty());
  EXPECT_TRUE(c.placements.empty());
  const Json written = toJson(c);
  EXPECT_FALSE(written["production"]["stock"].contains("beam"));
  // Converted once: a second refund pays nothing.
  EXPECT_FALSE(refundLegacyCarpentry(c).applied);
  EXPECT_EQ(toJson(c), written);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, CarpentryRefundCases,
    ::testing::Values(
        // Decorations (bench 20 + planter 80; the unknown and the repeat dropped), the project's
        // paid 40, sawbench 3 (150 + 300 + 375), tool support 2 (300 + 1200), compost 1 (900).
        // Old XP: 60 finished level 1 of the old curve, so level 2 of the new one (150). Beams
        // and panels become 3 and 8 planks. The raised workbench counts as the sawmill bought.
        LegacyCase{"v1",
                   R"({"version":1,"workbenchLevel":2,"sawbenchLevel":3,"toolSupportLevel":2,"compostBoxesLevel":1,
                       "ownedDecorations":["carpenter-bench","corner-plant","bogus","carpenter-bench"],
                       "placements":{"southwest-bench":"carpenter-bench","north-storage":"corner-plant"},
                       "activeProject":{"recipe":"bookcase","cut":2,"assembly":7,"paidWood":40},
                       "production":{"xp":60,"stock":{"plank":2,"beam":1,"panel":1}}})",
                   20 + 80 + 40 + 825 + 1500 + 900, 5000000 + 15000000 + 10000000, 150, 13, 0, true},
        // Version 2 keeps the project's wood but pays no decorations and no twigs; tools of
        // balance 4 are steps of five.
        LegacyCase{"v2",
                   R"({"version":2,"sawbenchLevel":1,"ownedDecorations":["finish-cabinet"],
                       "activeProject":{"recipe":"shelf","paidWood":10},
                       "production":{"balanceVersion":4,"toolLevel":2,"xp":500}})",
                   10 + 150, 0, 500, 0, 10, true},
        // Version 3 had no projects in progress.
        LegacyCase{"v3",
                   R"({"version":3,"compostBoxesLevel":2,"toolSupportLevel":2,"activeProject":{"recipe":"x","paidWood":10},
                       "production":{"balanceVersion":6,"toolLevel":4}})",
                   900 + 2700 + 1500, 0, 0, 0, 4, false},
        // No version at all is the first system.
        LegacyCase{"unversioned", R"({"toolSupportLevel":1})", 300, 5000000, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CarpentryState, HostileNumbersBecomeValid) {
  CarpentryState c = loadCarpentry(R"({"version":4,"workbenchLevel":1e308,"woodRemainderHp":-4,"revision":-2,
      "sawbenchLevel":1e308,"production":{"balanceVersion":6,"toolLevel":1e308,"expansionLevel":-5,
      "upgrades":{"forestry":1e308,"timber":-1,"saw":"x"},"yieldRemainder":5,"xp":1e308,
      "stock":{"plank":-3},"progress":{"plank":1e308},"autoEnabled":"no","selected":"beam"}})");
  EXPECT_EQ(c.workbenchLevel, 3);
  EXPECT_EQ(c.woodRemainderHp, 0);
  EXPECT_EQ(c.revision, 0);
  EXPECT_EQ(c.sawbenchLevel, 25);
  const SawmillProduction& p = c.production;
  EXPECT_EQ(p.toolLevel, 15);
  EXPECT_EQ(p.expansionLevel, 0);
  EXPECT_EQ(p.upgrades.forestry, 999);
  EXPECT_EQ(p.upgrades.timber, 0);
  EXPECT_EQ(p.upgrades.saw, 0);
  // The remainder stays short of one whole unit, so 5 comes down to 0.999999 and not to 1. The
  // plank progress is held to the same top value.
  EXPECT_EQ(p.yieldRemainder, 0.999999);
  EXPECT_EQ(p.xp, sawmillMaxXp());
  EXPECT_EQ(p.stock.plank, 0);
  EXPECT_EQ(p.progress.plank, 0.999999);
  // The text "no" is not a boolean, so it does not switch the flag off. "beam" is no longer a
  // product to select, and the choice falls back to planks.
  EXPECT_TRUE(p.autoEnabled);
  EXPECT_EQ(p.selected, "plank");
  EXPECT_FALSE(refundLegacyCarpentry(c).applied);

  // Values no JSON text carries, as a live record may hold them.
  CarpentryState n = loadCarpentry(R"({"version":4,"production":{"balanceVersion":6}})");
  n.workbenchLevel = NAN;
  n.woodRemainderHp = INFINITY;
  n.production.xp = NAN;
  n.production.toolLevel = NAN;
  // Infinity drops to 0 instead of stopping at a cap, unlike the huge but finite 1e308 above,
  // which ends at the highest level. NaN has to be replaced as well, since it compares unequal to
  // everything, itself included.
  n.production.stock.plank = INFINITY;
  n.production.yieldRemainder = NAN;
  n.production.upgrades.saw = -INFINITY;
  normalizeCarpentry(n);
  EXPECT_EQ(n.workbenchLevel, 1);
  EXPECT_EQ(n.woodRemainderHp, 0);
  EXPECT_EQ(n.production.xp, 0);
  EXPECT_EQ(n.production.toolLevel, 0);
  EXPECT_EQ(n.production.stock.plank, 0);
  EXPECT_EQ(n.production.yieldRemainder, 0);
  EXPECT_EQ(n.production.upgrades.saw, 0);
}

TEST(CarpentryState, RemainderWrapsAndNormalisingTwiceChangesNothing) {
  CarpentryState c = loadCarpentry(R"({"version":4,"woodRemainderHp":50,"production":{"balanceVersion":1,"xp":100}})");
  EXPECT_EQ(c.woodRemainderHp, 2);
  // Balance 1: 100 old XP is level 2 with 40 of its 64, carried onto the new level 2.
  EXPECT_DOUBLE_EQ(c.production.xp, 150 + 40.0 / 64 * 170);
  EXPECT_TRUE(c.production.workshopUnlocked);
  // Loading has already turned the 100 old XP into 150 + 106.25 = 256.25. A second pass must not
  // take that for old XP and convert it again, nor wrap the remainder of 2 any further.
  const Json once = toJson(c);
  normalizeCarpentry(c);
  EXPECT_EQ(toJson(c), once);
}

}  // namespace
}  // namespace qwib
