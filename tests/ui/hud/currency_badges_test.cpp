// The badges' rules: the settings' modes over the automatic contexts and the
// unlock tests, and the rate texts.
#include "game/ui/hud/currency_badges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/base/amounts.h"
#include "game/base/decimal.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// Tests the badge rules as pure functions of facts, settings and rates, using tables in which each
// row carries its expected result. Visibility takes an unlock plus either a fitting context or the
// mode "on"; rate texts scale a per-second amount to the unit, round it, then choose sign and
// colour. The only state shared between calls is the scientific-notation switch, which the last
// test has to put back.
CurrencyBadgeFacts at(int map) {
  CurrencyBadgeFacts f;
  f.currentMap = map;
  return f;
}

// Every row starts from facts with just the map set, or from a copy of another row's facts with a
// little added, so a changed result points to the added fact.
TEST(CurrencyBadges, ModesOverContextsAndUnlocks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::string key;
    CurrencyBadgeFacts facts;
    Json modes;
    bool visible;
  };
  CurrencyBadgeFacts seedsOwned = at(map_id::kMeadow);
  seedsOwned.sunflowerMachineOwned = true;
  // Ownership carries over and only the map changes, so the hidden badge comes from the context
  // and not from a lost unlock.
  CurrencyBadgeFacts seedsOnFloor = seedsOwned;
  seedsOnFloor.currentMap = map_id::kFloor1;
  CurrencyBadgeFacts seedTabOnFloor = seedsOnFloor;
  seedTabOnFloor.openShopTab = "S";
  CurrencyBadgeFacts oreInMine = at(map_id::kMineRoom);
  oreInMine.bruteOre = 3;
  CurrencyBadgeFacts oreKnownOnMeadow = at(map_id::kMeadow);
  // Enough to make brute ore known, but the meadow is not a context for it, so the badge stays
  // hidden until a tab or the forge supplies one.
  oreKnownOnMeadow.mineEntranceOpened = true;
  CurrencyBadgeFacts oreMineTab = oreKnownOnMeadow;
  oreMineTab.openShopTab = "M";
  oreMineTab.mineMilestoneLevel = 1;
  // Copied from the facts without a shop tab, so the open forge is the only context. Brute ore
  // shows by it, while gold ore, with the same milestone, does not.
  CurrencyBadgeFacts forge = oreKnownOnMeadow;
  forge.parrotForgeOpen = true;
  forge.mineMilestoneLevel = 1;
  CurrencyBadgeFacts desertView = at(map_id::kSunflowerField);
  desertView.goldOre = 2;
  desertView.sunflowerTreeView = "desert";
  // NaN fails an ordinary "greater than zero" comparison and the peak is negative, so neither
  // unlocks the badge; infinity passes and does.
  CurrencyBadgeFacts nanMoneta = at(map_id::kMeadow);
  nanMoneta.moneta = nan;
  nanMoneta.monetaWealthPeak = -4;
  CurrencyBadgeFacts infMoneta = at(map_id::kMeadow);
  infMoneta.moneta = std::numeric_limits<double>::infinity();
  CurrencyBadgeFacts tutorialSeeds = at(map_id::kBridge);
  tutorialSeeds.fishingTutorialShowsSeeds = true;
  CurrencyBadgeFacts twigsEvo3 = at(map_id::kNest);
  twigsEvo3.evolutionCount = 3;
  CurrencyBadgeFacts goldenOnFloor = at(map_id::kFloor2);
  goldenOnFloor.goldenPopcorn = 1;

  const Case cases[] = {
      {"popcorn shows on the meadow", "popcorn", at(map_id::kMeadow), Json::object(), true},
      {"popcorn hides in the mine", "popcorn", at(map_id::kMineRoom), Json::object(), false},
      {"popcorn hides in the floor-one secret room", "popcorn", at(map_id::kSecretRoom1), Json::object(), false},
      {"\"on\" shows an unlocked badge everywhere", "popcorn", at(map_id::kMineRoom), {{"popcorn", "on"}}, true},
      {"\"off\" hides where it would show", "popcorn", at(map_id::kMeadow), {{"popcorn", "off"}}, false},
      {"an odd mode counts as auto", "popcorn", at(map_id::kMineRoom), {{"popcorn", "always"}}, false},
      {"a mode that is no text counts as auto", "feathers", at(map_id::kMeadow), {{"feathers", 7}}, true},
      {"modes that are no record count as auto", "feathers", at(map_id::kMeadow), Json::array(), true},
      {"feathers hide on a run floor", "feathers", at(map_id::kFloor1), Json::object(), false},
      {"\"on\" never shows a locked badge", "seeds", at(map_id::kMeadow), {{"seeds", "on"}}, false},
      {"seeds once the machine is owned", "seeds", seedsOwned, Json::object(), true},
      {"seeds hide on a floor", "seeds", seedsOnFloor, Json::object(), false},
      {"seeds show on a floor while the seed tab is open", "seeds", seedTabOnFloor, Json::object(), true},
      {"the fishing tutorial unlocks seeds", "seeds", tutorialSeeds, Json::object(), true},
      {"twigs from evolution 3", "twigs", twigsEvo3, Json::object(), true},
      {"twigs locked before", "twigs", at(map_id::kNest), Json::object(), false},
      {"golden popcorn on a floor once held", "goldenpopcorn", goldenOnFloor, Json::object(), true},
      {"brute ore in the mine with ore", "bruteore", oreInMine, Json::object(), true},
      {"brute ore known but off context", "bruteore", oreKnownOnMeadow, Json::object(), false},
      {"brute ore with the mine tab and progress", "bruteore", oreMineTab, Json::object(), true},
      {"brute ore while the forge is open", "bruteore", forge, Json::object(), true},
      {"gold ore needs a milestone or ore", "goldore", oreInMine, Json::object(), false},
      {"gold ore with the mine tab and a milestone", "goldore", oreMineTab, Json::object(), true},
      {"gold ore not by the forge rule", "goldore", forge, Json::object(), false},
      {"gold ore in the desert tree view", "goldore", desertView, Json::object(), true},
      {"NaN and negative moneta stay locked", "moneta", nanMoneta, Json::object(), false},
      {"infinite moneta counts as held", "moneta", infMoneta, Json::object(), true},
      {"an unknown key never shows", "amber", at(map_id::kMeadow), {{"amber", "on"}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isCurrencyBadgeVisible(c.key, c.facts, c.modes), c.visible) << c.what;
  }
}

// The per-second amount is multiplied by 60 or 3600 before rounding: 0.05 per second is +3/m. Sign
// and colour follow the rounded value, so 0.04 is a grey 0 without a sign. Amounts that are not
// finite read as 0.
TEST(CurrencyBadges, RateTextsRoundHalfUpToOneDecimal) {
  struct Case {
    Decimal perSecond;
    RateUnit unit;
    const char* text;
    const char* colour;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {12, RateUnit::Second, "+12/s", "#22c55e"},
      {2.45, RateUnit::Second, "+2.5/s", "#22c55e"},
      {2.449, RateUnit::Second, "+2.4/s", "#22c55e"},
      {0.05, RateUnit::Minute, "+3/m", "#22c55e"},
      {0, RateUnit::Second, "0/s", "#8b8b8b"},
      {0.04, RateUnit::Second, "0/s", "#8b8b8b"},  // rounds to 0: no sign, grey
      {-0.04, RateUnit::Second, "0/s", "#8b8b8b"},
      {-1.25, RateUnit::Second, "-1.2/s", "#ef4444"},  // half toward +infinity, as Math.round
      {1.0 / 3600, RateUnit::Hour, "+1/h", "#22c55e"},
      {std::nan(""), RateUnit::Second, "0/s", "#8b8b8b"},
      {inf, RateUnit::Minute, "0/m", "#8b8b8b"},
      {-inf, RateUnit::Second, "0/s", "#8b8b8b"},
  };
  for (const Case& c : cases) {
    const RateText r = formatCurrencyRate(c.perSecond, c.unit);
    EXPECT_EQ(r.text, c.text) << c.perSecond.toString();
    EXPECT_EQ(r.colour, c.colour) << c.perSecond.toString();
  }
}

// The rate is an amount like the one beside it: digit groups, suffixes and the
// scientific setting, and no ceiling at the largest double.
TEST(CurrencyBadges, RateTextsFollowTheNumberFormat) {
  struct Case {
    bool scientific;
    Decimal perSecond;
    RateUnit unit;
    const char* text;
  };
  // Scaling comes before the format is chosen: 102624.68 per second is 6157480.8 per minute, past
  // a million, hence 6.157M or 6.157e+6. 1e305 per hour is 3.6e308, more than a double can hold,
  // so the product has to stay a Decimal. 1e400 is built from text because a double literal could
  // not carry it.
  const Case cases[] = {
      {false, 1234.56, RateUnit::Second, "+1,234.6/s"},
      {true, 1234.56, RateUnit::Second, "+1,234.6/s"},  // exponent form only from a million
      {false, 102624.68, RateUnit::Minute, "+6.157M/m"},
      {true, 102624.68, RateUnit::Minute, "+6.157e+6/m"},
      {false, -2.5e9, RateUnit::Second, "-2.500B/s"},
      {true, -2.5e9, RateUnit::Second, "-2.500e+9/s"},
      {false, 1e305, RateUnit::Hour, "+3.600e+308/h"},
      {false, Decimal("1e400"), RateUnit::Minute, "+6.000e+401/m"},
      {true, Decimal("1e400"), RateUnit::Minute, "+6.000e+401/m"},
      {true, 0.04, RateUnit::Second, "0/s"},
  };
  for (const Case& c : cases) {
    // The switch is global, so it is set for each row before formatting.
    setScientificNotation(c.scientific);
    EXPECT_EQ(formatCurrencyRate(c.perSecond, c.unit).text, c.text)
        << c.perSecond.toString() << (c.scientific ? " scientific" : "");
  }
  // Put back for the tests that run later in the same process. A failed EXPECT does not leave the
  // function, so this line is reached even when a row fails.
  setScientificNotation(false);
}

}  // namespace
}  // namespace qwib
