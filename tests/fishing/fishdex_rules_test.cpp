// The fishdex's texts without a window: chance texts, the search's normal form, the shiny
// tint and the preview's shares.
#include "game/fishing/fishdex_rules.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_text_forms.h"

namespace qwib {
namespace {

// Picks the first species of the wanted kind, so tests do not depend on particular catalogue ids.
// The last return only gives the function a value when nothing matches.
const FishSpecies& fishdexSpecies(bool expedition) {
  for (const FishSpecies& s : FISH_CATALOGUE)
    if (s.isExpedition() == expedition) return s;
  return FISH_CATALOGUE[0];
}

TEST(FishdexChanceText, PercentagesOddsAndTheUncatchable) {
  const FishSpecies& bridge = fishdexSpecies(false);
  const FishSpecies& expedition = fishdexSpecies(true);
  const auto shortNumber = [](double v) { return v >= 1000 ? std::to_string(static_cast<int>(v / 1000)) + "K" : std::to_string(static_cast<int>(v)); };
  // Bridge fish show a percentage, with one decimal from 1 upwards and two significant digits
  // below, down to the "<0.000001%" floor. Expedition fish show odds: 100 / 1.25 = 80 gives 1/80,
  // 100 / 0.05 = 2000 gives 1/2K, and anything above 100% stays at 1/1. Zero or uncatchable gives
  // a dash.
  struct Case {
    const FishSpecies* species;
    double percent;
    bool catchable;
    const char* text;
  } cases[] = {
      {&bridge, 12.345, true, "12.3%"},     {&bridge, 1, true, "1.0%"},          {&bridge, 0.5, true, "0.50%"},
      {&bridge, 0.05, true, "0.050%"},      {&bridge, 0.005, true, "0.0050%"},   {&bridge, 0.00005, true, "0.000050%"},
      {&bridge, 0.0000001, true, "<0.000001%"}, {&bridge, 5, false, "-"},       {&bridge, 0, true, "-"},
      {&expedition, 1.25, true, "1/80"},    {&expedition, 150, true, "1/1"},     {&expedition, 0.05, true, "1/2K"},
      {&expedition, 1.25, false, "-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatFishdexChanceText(*c.species, c.percent, c.catchable, shortNumber), c.text)
        << c.species->id << " " << c.percent;
}

TEST(FishdexSearch, TheNormalForm) {
  FakeTextForms forms;
  // Some literals are split because a hex escape swallows every hex digit after it: in "\xAA" "ch"
  // the c would otherwise become part of the escape.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"P\xC3\xAA" "ch\xC3\xA9", "peche"},                  // accents go
      {"\xC3\x85" "ngstr\xC3\xB6m \xC5\xBD" "ab", "angstrom zab"},
      {"Rock_fish-ON", "rock fish on"},                      // "_" and "-" are blanks
      {"  +50%  x2.5/3 ", "+50% x2.5/3"},                    // kept signs, collapsed blanks
      {"what?! (big) #1", "what big 1"},                     // other signs are blanks
      {"\xD0\xA0\xD0\xAB\xD0\x91\xD0\x90", "\xD1\x80\xD1\x8B\xD0\xB1\xD0\xB0"},  // Cyrillic lower case
      {"\xEF\xBC\xA1\xEF\xBC\xA2", "ab"},                    // fullwidth forms
      {"\xEF\xAC\x81sh", "fish"},                            // a ligature
      {"\xE9\xB1\xBC \xE2\x80\x94 \xE9\xB2\xA8", "\xE9\xB1\xBC \xE9\xB2\xA8"},  // CJK letters stay, a dash goes
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeFishdexSearch(c.in, &forms), c.out) << c.in;
  // Every word must occur.
  EXPECT_TRUE(fishdexSearchMatches("rock on", "the rock fish on the bridge"));
  // "rock" is found but "sea" is not, and one missing word is enough to fail.
  EXPECT_FALSE(fishdexSearchMatches("rock sea", "the rock fish on the bridge"));
  // An empty search has no words that could be missing, so it matches everything.
  EXPECT_TRUE(fishdexSearchMatches("", "anything"));
}

TEST(FishdexProbabilities, SharesOfThePoolHighestFirst) {
  const FishSpecies& a = FISH_CATALOGUE[4];
  const FishSpecies& b = FISH_CATALOGUE[9];
  const FishdexProbabilities probs = getFishdexProbabilities(
      [&](const FishingSetup& setup) {
        // The setup must reach the pool source unchanged.
        EXPECT_EQ(setup.rodId, "rod_simple");
        // The null species and the negative weight must not count: the total is 1 + 3 = 4, giving
        // 75% and 25%. With the 5 included, the larger share would be only 33%.
        return std::optional<std::vector<FishPoolWeight>>({{&a, 1}, {&b, 3}, {nullptr, 5}, {&a, -2}});
      },
      FishingSetup{"rod_simple", "", "lure_basic", "", 0});
  ASSERT_TRUE(probs.known);
  // Each species gets a row, even those outside the pool; they are marked as not catchable.
  ASSERT_EQ(probs.rows.size(), FISH_SPECIES_COUNT);
  EXPECT_EQ(probs.rows[0].species, &b);
  EXPECT_DOUBLE_EQ(probs.rows[0].percent, 75);
  EXPECT_DOUBLE_EQ(probs.find(a.id)->percent, 25);
  EXPECT_FALSE(probs.find(FISH_CATALOGUE[0].id)->catchable);
  // No pool: nothing known, nothing catchable.
  const FishdexProbabilities none = getFishdexProbabilities({}, {});
  EXPECT_FALSE(none.known);
  EXPECT_EQ(none.rows.size(), FISH_SPECIES_COUNT);
}

TEST(FishdexBestSetup, TheFirstStrictlyBetterCatchRateWins) {
  const FishSpecies& target = fishdexSpecies(false);
  // Takes a second species that is certain to differ from the target; string_view makes this a
  // comparison of text, not of pointers.
  const FishSpecies& other = FISH_CATALOGUE[target.id == std::string_view(FISH_CATALOGUE[1].id) ? 2 : 1];
  const RodDefinition& slow = ROD_CATALOGUE[0];
  // A second rod of the lowest tier may not exist in the catalogue. fast then stays null, and the
  // expectations below fall back to the slow rod.
  const RodDefinition* fast = nullptr;
  for (const RodDefinition& rod : ROD_CATALOGUE)
    if (rod.tier == slow.tier && &rod != &slow) fast = &rod;
  const RodDefinition* higher = nullptr;
  for (const RodDefinition& rod : ROD_CATALOGUE)
    if (rod.tier > slow.tier) higher = higher ? higher : &rod;
  ASSERT_NE(higher, nullptr);
  // The hook doubles the target's share; the higher rod triples it but takes four times as long.
  const FishPoolSource pool = [&](const FishingSetup& s) {
    // Both weights always add up to 10, so the target's share is simply 10 x w percent.
    double w = 1;
    if (s.hookId == "hook_x") w *= 2;
    if (s.rodId == higher->id) w *= 3;
    return std::optional<std::vector<FishPoolWeight>>({{&target, w}, {&other, 10 - w}});
  };
  // Catch time is what decides. With hook_x the higher rod reaches 60% but needs 40 seconds, or
  // 1.5 points a second; the slow rod gets 20 / 10 = 2 and the fast one 20 / 5 = 4.
  const FishCaptureSeconds seconds = [&](const FishingSetup& s) {
    if (s.rodId == higher->id) return 40.0;
    return fast && s.rodId == fast->id ? 5.0 : 10.0;
  };
  FishdexSetupChoices choices;
  choices.rods = {&slow, higher};
  if (fast) choices.rods.push_back(fast);
  choices.baits = {""};
  // The pool ignores lures, so both choices tie and the order of this list decides the result.
  choices.lures = {"lure_basic", ""};
  choices.hooks = {"", "hook_x", "hook_y"};
  const FishdexBestSetup best = getFishdexBestSetup(target, choices, pool, seconds);
  ASSERT_TRUE(best.setup);
  EXPECT_EQ(best.setup->rodId, fast ? fast->id : slow.id);
  EXPECT_EQ(best.setup->hookId, "hook_x");
  EXPECT_EQ(best.setup->lureId, "lure_basic");  // a tie keeps the first
  EXPECT_DOUBLE_EQ(best.percent, 20);
  EXPECT_DOUBLE_EQ(best.perMinute, fishdexCatchesPerMinute(20, fast ? 5 : 10));
  EXPECT_EQ(best.requiredRod, nullptr);

  // Uncatchable with every owned rod: the requirement instead.
  const FishdexBestSetup none = getFishdexBestSetup(target, choices, [](const FishingSetup&) {
    return std::optional<std::vector<FishPoolWeight>>(std::vector<FishPoolWeight>{});
  }, seconds);
  EXPECT_FALSE(none.setup);
  ASSERT_NE(none.requiredRod, nullptr);
  // max() keeps the bound from going below tier 0 for species whose minTier is 0.
  EXPECT_GE(none.requiredRod->tier, std::max(0, target.minTier - 1));
  EXPECT_FALSE(none.orHigher);
  // An expedition species always reads as a requirement.
  const FishSpecies& expedition = fishdexSpecies(true);
  // The same choices are offered, but for an expedition species the answer is the rod tier that
  // its rarity demands, marked as a minimum by orHigher.
  const FishdexBestSetup trip = getFishdexBestSetup(expedition, choices, pool, seconds);
  EXPECT_FALSE(trip.setup);
  ASSERT_NE(trip.requiredRod, nullptr);
  EXPECT_GE(trip.requiredRod->tier, expeditionRodTierForRarity(fishRarityId(expedition.rarity)));
  EXPECT_TRUE(trip.orHigher);
}

TEST(FishdexBestStrategy, HookAndLureForThePlayersRodAndARouteBait) {
  const FishSpecies& target = fishdexSpecies(false);
  const FishSpecies& other = FISH_CATALOGUE[target.id == std::string_view(FISH_CATALOGUE[1].id) ? 2 : 1];
  // Records each setup the search tries, so the test can check the bait used and the number of
  // tries as well as the winner.
  std::vector<FishingSetup> asked;
  const FishPoolSource pool = [&](const FishingSetup& s) {
    asked.push_back(s);
    // The total stays at 12, so hook_b with lure_a gives 3 x 2 = 6 of 12, the 50% expected below.
    const double w = (s.hookId == "hook_b" ? 3 : 1) * (s.lureId == "lure_a" ? 2 : 1);
    return std::optional<std::vector<FishPoolWeight>>({{&target, w}, {&other, 12 - w}});
  };
  // An expedition ration is no bait for a bridge species.
  const FishingSetup player{"rod_simple", "shiny_bait_expedition", "", "", 0};
  const FishdexBestStrategy best = getFishdexBestStrategy(target, player, {"hook_a", "hook_b", ""}, {"lure_a", ""}, pool, {});
  ASSERT_TRUE(best.found);
  EXPECT_EQ(best.hookId, "hook_b");
  EXPECT_EQ(best.lureId, "lure_a");
  // No catch-time function was passed, so the time falls back to the cooldown of the player's rod.
  EXPECT_DOUBLE_EQ(best.perMinute, fishdexCatchesPerMinute(50, getRodCooldownSeconds(findRod("rod_simple"))));
  // 3 hooks x 2 lures: each combination is tried once, and the unsuitable bait adds no further
  // tries.
  ASSERT_EQ(asked.size(), 6u);
  for (const FishingSetup& s : asked) EXPECT_EQ(s.baitId, "");
  EXPECT_TRUE(isFishingBaitRouteCompatible("shiny_bait_expedition", 2));
  EXPECT_TRUE(isFishingBaitRouteCompatible("bait_coastal_chum", 0));
  // The same bait can fit one floor and not another, so compatibility has to be asked with the
  // floor the line is on.
  EXPECT_FALSE(isFishingBaitRouteCompatible("bait_coastal_chum", 2));
  EXPECT_FALSE(getFishdexBestStrategy(target, player, {""}, {""}, {}, {}).found);
}

TEST(FishdexBestStrategy, TheFleetAddsItsGullsOnRoutesThatReachTheSpecies) {
  // The explicit return type matters: without it the lambda would return a copy of the species,
  // and the references below would no longer point into the catalogue.
  const auto bridgeSpecies = [](FishRarity rarity) -> const FishSpecies& {
    for (const FishSpecies& f : FISH_CATALOGUE)
      if (f.rarity == rarity && !f.isExpedition()) return f;
    return FISH_CATALOGUE[0];
  };
  const FishSpecies& common = bridgeSpecies(FishRarity::common);
  const FishSpecies& rare = bridgeSpecies(FishRarity::rare);
  // Every setup bites common 3 : rare 1.
  const FishPoolSource pool = [&](const FishingSetup&) {
    return std::optional<std::vector<FishPoolWeight>>({{&common, 3}, {&rare, 1}});
  };
  const FishCaptureSeconds seconds = [](const FishingSetup&) { return 6.0; };
  const FishingSetup player{"rod_simple", "", "", "", 0};
  // After the id and setup come the seconds per catch and whether the gull takes only rare and
  // better fish.
  FishdexGull bridge{0, {"rod_simple", "", "", "", 0}, 5, false};
  FishdexGull away{1, {"rod_simple", "", "", "", 2}, 5, false};  // on floor 2: reaches no bridge fish
  FishdexGull specialist{2, {"rod_simple", "", "", "", 0}, 12, true};
  EXPECT_DOUBLE_EQ(fishdexGullPercent(pool, bridge, rare), 25);
  EXPECT_EQ(fishdexGullPercent(pool, away, rare), 0);
  // The specialist's filter removes common fish before the shares are worked out, so common drops
  // to 0 and rare, alone in the pool, rises from 25% to 100%.
  EXPECT_EQ(fishdexGullPercent(pool, specialist, common), 0);
  EXPECT_DOUBLE_EQ(fishdexGullPercent(pool, specialist, rare), 100);  // rare and better only
  const FishdexBestStrategy alone = getFishdexBestStrategy(rare, player, {""}, {""}, pool, seconds);
  const FishdexBestStrategy fleet =
      getFishdexBestStrategy(rare, player, {""}, {""}, pool, seconds, {bridge, away, specialist});
  EXPECT_DOUBLE_EQ(alone.perMinute, fishdexCatchesPerMinute(25, 6));
  // Rates are added, not percentages, because each line has its own pace: the player every 6
  // seconds, the bridge gull every 5, the specialist every 12. The gull on floor 2 adds nothing.
  EXPECT_DOUBLE_EQ(fleet.perMinute, fishdexCatchesPerMinute(25, 6) + fishdexCatchesPerMinute(25, 5) +
                                        fishdexCatchesPerMinute(100, 12));

  // Preparing the fleet: the rod and route bait that give the gull its best chance.
  const FishPoolSource tackle = [&](const FishingSetup& setup) {
    // The best pair weighs 3 x 2 = 6 against 12 for common, a share of 6 / 18 or 33%, compared
    // with 1 / 13 or about 8% for the plain setup.
    const double w = (setup.rodId == "rod_carbon" ? 3 : 1) * (setup.baitId == "bait_coastal_chum" ? 2 : 1);
    return std::optional<std::vector<FishPoolWeight>>({{&common, 12}, {&rare, w}});
  };
  const auto pick = recommendFishdexGullSetup(rare, bridge, {"rod_simple", "rod_carbon"},
                                              {"", "bait_coastal_chum", "shiny_bait_expedition"}, tackle);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->rodId, "rod_carbon");
  EXPECT_EQ(pick->baitId, "bait_coastal_chum");
  // When the gull's floor cannot yield the species, the result is empty even though a rod and a
  // bait were offered.
  EXPECT_FALSE(recommendFishdexGullSetup(rare, away, {"rod_carbon"}, {""}, tackle)) << "floor 2 has no bridge fish";
}

}  // namespace
}  // namespace qwib
