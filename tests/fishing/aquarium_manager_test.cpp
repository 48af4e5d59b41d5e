// The aquarium's rules: resonance points and milestones (legacy counts too), biome tiers and
// their multipliers, the donation's refusal order and effects, the shiny tint, and records
// that are not what the normaliser leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "game/browser/css_filter.h"
#include "game/data/fish_ids.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/aquarium_state.h"

namespace qwib {
namespace {

// In-memory host: tests set its fields to script the answers the manager gets, then read the
// counters and lists to see what the manager did. The maps use std::less<> so that a string_view
// can be looked up without building a string.
struct FakeAquariumHost final : AquariumHost {
  // Makes consumeFish fail even with copies present, to reach the path where a permitted donation
  // still falls through.
  bool refuseTake = false;
  AquariumState state = createDefaultAquariumState();
  double evolution = 0;
  bool onMap = true;
  std::map<std::string, double, std::less<>> counts;
  std::map<std::string, double, std::less<>> reserved;
  std::map<std::string, double, std::less<>> records;
  std::vector<std::string> locked;
  double rerollsToGrant = 0;
  std::vector<std::pair<double, double>> rerollCalls;
  struct Float {
    std::string text;
    double rise;
    std::string color;
  };
  std::vector<Float> floats;
  int sounds = 0, refreshes = 0, saves = 0;

  AquariumState& aquarium() override { return state; }
  double evolutionCount() const override { return evolution; }
  bool onAquariumMap() const override { return onMap; }
  double fishCount(std::string_view id) const override {
    auto it = counts.find(id);
    return it == counts.end() ? 0 : it->second;
  }
  // Compares whole ids, so locking a species leaves its shiny id unlocked.
  bool isFishLocked(std::string_view id) const override {
    for (const std::string& l : locked)
      if (l == id) return true;
    return false;
  }
  double reservedFishCount(std::string_view id) const override {
    auto it = reserved.find(id);
    return it == reserved.end() ? 0 : it->second;
  }
  bool consumeFish(std::string_view id) override {
    if (refuseTake) return false;
    auto it = counts.find(id);
    if (it == counts.end() || it->second < 1) return false;
    // The entry goes away with its last copy, so tests check for a used-up species by the key's
    // absence, not by a zero.
    if (--it->second <= 0) counts.erase(it);
    return true;
  }
  double bestWeightKg(std::string_view id) const override {
    auto it = records.find(id);
    return it == records.end() ? 0 : it->second;
  }
  // Logs the points before and after but grants the scripted number whatever they are; deciding
  // whether a threshold was crossed is not modelled here.
  double grantRerollsForPointsMilestone(double before, double after) override {
    rerollCalls.emplace_back(before, after);
    return rerollsToGrant;
  }
  void floatAbovePlayer(std::string_view text, double rise, std::string_view color) override {
    floats.push_back({std::string(text), rise, std::string(color)});
  }
  void playPurchaseSound() override { ++sounds; }
  void refreshAfterDonation() override { ++refreshes; }
  void requestSave() override { ++saves; }
};

// The manager works on the host by reference, so host is declared first: it is built before the
// manager and destroyed after it.
struct AquariumFixture : ::testing::Test {
  FakeAquariumHost host;
  AquariumManager aquarium{host};

  // Writes the saved maps directly, bypassing the donation rules, so no copies are used and
  // nothing is saved or floated.
  void house(std::string_view id, bool shiny = false) {
    host.state.housedFish[std::string(id)] = true;
    if (shiny) host.state.releasedShinyFishes[std::string(id)] = true;
    // The manager caches derived bonuses and cannot see a direct edit of the state, so each such
    // edit has to be followed by this call.
    aquarium.invalidateModifierCache();
  }
  // Houses the first `n` catalogue species of a water type.
  int houseOfType(FishType type, int n, bool shiny = false) {
    int done = 0;
    for (const FishSpecies& s : FISH_CATALOGUE) {
      if (done >= n) break;
      if (s.type != type) continue;
      // Counts species visited, not newly housed: a second call with the same n goes over the same
      // species again, which is how a housed group is later made shiny.
      house(s.id, shiny);
      ++done;
    }
    // Can be less than n when the type has too few species, so a caller that depends on the number
    // should check it.
    return done;
  }
  // Houses common species until the points reach `points` (commons are worth 1 each).
  void houseCommonPoints(int points) {
    int done = 0;
    for (const FishSpecies& s : FISH_CATALOGUE) {
      if (done >= points) break;
      if (s.rarity != FishRarity::common) continue;
      house(s.id);
      ++done;
    }
    ASSERT_EQ(done, points);
  }
};

const char* const kCommon = "fish_silver";          // common coastal
const char* const kLegendary = "bobbit_worm";       // legendary abyssal

TEST(AquariumTablesTest, BiomesCoverTheCatalogue) {
  const std::map<std::string, int> expected = {{"coast", 25},     {"reef", 55},      {"freshwater", 55},
                                               {"ocean", 25},     {"abyssal", 27},   {"creatures", 51},
                                               {"mystic", 52},    {"mechanical", 25}, {"expedition", 111}};
  int sum = 0;
  for (size_t b = 0; b < AQUARIUM_BIOME_COUNT; ++b) {
    // The lookup with at() throws for a biome id absent from the table, so a new biome fails here
    // until its total is added.
    EXPECT_EQ(aquariumBiomeSpeciesTotal(b), expected.at(AQUARIUM_BIOMES[b].id)) << AQUARIUM_BIOMES[b].id;
    sum += aquariumBiomeSpeciesTotal(b);
  }
  // The expected totals add up to 426; adding a species to the catalogue means raising the
  // matching entry above.
  EXPECT_EQ(sum, static_cast<int>(FISH_SPECIES_COUNT));
}

// Tiers come at a quarter, half, three quarters and all of the species, and the fifth needs all of
// them shiny. With 111 species, 27 is 24.3% and gives none, while 28 is 25.2% and gives one.
// Counts above the total stop at five, and a total of zero gives no tier instead of a division by
// zero.
TEST(AquariumTablesTest, TiersFromRatioAndPrestige) {
  struct Case {
    int housed, shiny, total, tiers;
  } cases[] = {
      {0, 0, 111, 0},   {27, 0, 111, 0},  {28, 0, 111, 1},   {56, 0, 111, 2}, {83, 0, 111, 2},
      {84, 0, 111, 3},  {110, 0, 111, 3}, {111, 0, 111, 4},  {111, 110, 111, 4}, {111, 111, 111, 5},
      {500, 500, 25, 5}, {3, 3, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(aquariumBiomeTiers(c.housed, c.shiny, c.total), c.tiers) << c.housed << "/" << c.total;
}

// A legacy count of n marks the first n milestones in list order as reached, whatever the points;
// the points then add their own. The list is not sorted by points, so reordering it or inserting
// an entry early would change what an old save has unlocked. Fractions are cut (6.9 acts as 6), 99
// covers the whole list, and negative, non-numeric or non-finite values count as zero.
TEST(AquariumTablesTest, LegacyCountAndReachedMilestones) {
  struct Case {
    std::optional<Json> legacy;
    double points;
    const char* reached;  // one digit per milestone, in list order
  } cases[] = {
      {std::nullopt, 0, "00000000"},
      {std::nullopt, 600, "11111001"},  // Lineage Lake (600) before the market (700)
      {std::nullopt, 700, "11111101"},
      {std::nullopt, 900, "11111111"},
      {Json(6), 0, "11111100"},
      {Json(7), 0, "11111110"},
      {Json(6.9), 0, "11111100"},
      {Json(99), 0, "11111111"},
      {Json(-3), 10, "10000000"},
      {Json("6"), 0, "00000000"},
      {Json(std::numeric_limits<double>::quiet_NaN()), 0, "00000000"},
      {Json(std::numeric_limits<double>::infinity()), 0, "00000000"},
  };
  for (const Case& c : cases) {
    // The value passes through the sanitising count first, so the milestone function gets a usable
    // number even for the string and NaN rows.
    const AquariumReachedMilestones r = reachedAquariumMilestones(c.points, aquariumLegacyMilestoneCount(c.legacy));
    std::string got;
    for (bool b : r) got += b ? '1' : '0';
    EXPECT_EQ(got, c.reached) << (c.legacy ? c.legacy->dump() : "absent") << " at " << c.points;
  }
}

// The next milestone is the unreached one with the lowest points, not the next in the list. With
// the first six covered by a legacy count, the one at 600 points comes before the one at 900
// although it stands later in the list.
TEST(AquariumTablesTest, NextMilestoneByPointsSkippingLegacy) {
  EXPECT_STREQ(AQUARIUM_MILESTONES[nextAquariumMilestoneIndex(0, 0)].id, "third_buff_slot");
  EXPECT_STREQ(AQUARIUM_MILESTONES[nextAquariumMilestoneIndex(450, 0)].id, "nest_fish_breeding");
  EXPECT_STREQ(AQUARIUM_MILESTONES[nextAquariumMilestoneIndex(0, 6)].id, "nest_fish_breeding");
  EXPECT_STREQ(AQUARIUM_MILESTONES[nextAquariumMilestoneIndex(650, 6)].id, "market_rerolls");
  // With nothing left the index is -1, so callers must test it before indexing the milestone list.
  EXPECT_EQ(nextAquariumMilestoneIndex(900, 0), -1);
}

TEST(AquariumTablesTest, ShinyTintHueByHash) {
  // FNV-1a reference values: "" is the offset basis, "a" a published vector.
  EXPECT_EQ(aquariumFnv1a(""), 2166136261u);
  EXPECT_EQ(aquariumFnv1a("a"), 0xe40c292cu);
  // Repeats the hue table in its order, because the hash modulo 7 picks by position. Moving an
  // entry would recolour the species that map to it.
  const int hues[] = {-135, -92, -48, 34, 72, 118, 166};
  for (const char* id : {kCommon, kLegendary, "exp_f10_lake_guardian", "krill_tiny"})
    EXPECT_EQ(aquariumShinyTintHue(id), hues[aquariumFnv1a(id) % 7]) << id;
  EXPECT_EQ(aquariumShinyTintFilter("a"),
            "hue-rotate(" + std::to_string(hues[0xe40c292cu % 7]) + "deg) saturate(1.28) brightness(1.03) contrast(1.02)");
  // Species spread over several hues.
  std::map<int, int> seen;
  for (const FishSpecies& s : FISH_CATALOGUE) ++seen[aquariumShinyTintHue(s.id)];
  // Each of the seven hues must be used by at least one species, which would fail if the hash
  // favoured a few remainders.
  EXPECT_EQ(seen.size(), 7u);
}

TEST(AquariumTablesTest, VisualsParseAndCoastIsPlain) {
  ASSERT_EQ(std::string(AQUARIUM_BIOME_VISUALS[0].biomeId), "coast");
  const AquariumBiomeVisual& coast = aquariumBiomeVisual("coast");
  EXPECT_STREQ(coast.backgroundFilter, "");
  EXPECT_EQ(coast.keptDecorationCount, 8u);
  // Compares addresses: an unknown biome gets the coast entry itself, so callers always have a
  // visual to draw.
  EXPECT_EQ(&aquariumBiomeVisual("no_such_biome"), &coast);
  for (size_t b = 0; b < AQUARIUM_BIOME_COUNT; ++b) {
    const AquariumBiomeVisual& v = AQUARIUM_BIOME_VISUALS[b];
    // Visuals and biomes must stay in the same order, since both tables are read here with one
    // index.
    EXPECT_STREQ(v.biomeId, AQUARIUM_BIOMES[b].id);
    // An empty filter stands for no filter and is not parsed; any other text must be one that the
    // CSS filter parser accepts.
    for (const char* filter : {v.backgroundFilter, v.floorFilter, v.decorationFilter})
      EXPECT_TRUE(*filter == '\0' || parseCssFilter(filter)) << v.biomeId << ": " << filter;
    // What a biome keeps has to be a subset of the coast's decorations, so a new decoration must
    // be added to the coast as well.
    for (size_t d = 0; d < v.keptDecorationCount; ++d) EXPECT_TRUE(aquariumBiomeKeepsDecoration(coast, v.keptDecorations[d]));
  }
  EXPECT_TRUE(parseCssFilter(aquariumShinyTintFilter(kCommon)));
}

// The reference weight is the recorded one if it is a positive number, else the middle of the
// water type's range times the rarity factor. For the silver fish that is (0.1 + 2) / 2 = 1.05,
// for the worm (0.3 + 15) / 2 x 8 = 61.2. Zero, negative and NaN records all fall back this way.
TEST(AquariumTablesTest, ReferenceWeightAndPercentText) {
  const FishSpecies& silver = *findFishSpecies(kCommon);  // coastal 0.1-2, common x1
  EXPECT_DOUBLE_EQ(aquariumReferenceWeightKg(silver, 0), 1.05);
  EXPECT_DOUBLE_EQ(aquariumReferenceWeightKg(silver, 7.5), 7.5);
  EXPECT_DOUBLE_EQ(aquariumReferenceWeightKg(silver, std::numeric_limits<double>::quiet_NaN()), 1.05);
  const FishSpecies& worm = *findFishSpecies(kLegendary);  // abyssal 0.3-15, legendary x8
  EXPECT_DOUBLE_EQ(aquariumReferenceWeightKg(worm, -1), 7.65 * 8);
  // Decimals shrink as the value grows: two below 10%, one from 10%, none from 100%. The rows at
  // exactly 0.1 and 1 pin the boundaries, and 234.5 rounds up to 235%.
  struct Case {
    double fraction;
    const char* text;
  } cases[] = {{0.001, "0.10%"}, {0.0525, "5.25%"}, {0.1, "10.0%"}, {0.456, "45.6%"}, {1, "100%"}, {2.345, "235%"}};
  for (const Case& c : cases) EXPECT_EQ(formatAquariumChancePercent(c.fraction), c.text);
}

// Five evolutions unlock the aquarium without the saved flag, and the flag keeps it unlocked when
// the evolution count is lower.
TEST_F(AquariumFixture, UnlockedByFlagOrEvolution) {
  EXPECT_FALSE(aquarium.isAquariumUnlocked());
  host.evolution = 5;
  EXPECT_TRUE(aquarium.isAquariumUnlocked());
  host.evolution = 4;
  host.state.unlocked = true;
  EXPECT_TRUE(aquarium.isAquariumUnlocked());
}

TEST_F(AquariumFixture, PointsCountShinyTwiceAndResearchHouses) {
  house(kCommon);                  // 1
  house(kLegendary, true);         // 5 x 2
  // A positive research count houses the species without an entry in housedFish, and it counts as
  // a normal fish, not a shiny one.
  host.state.researchedFishCounts["huchen"] = 3;  // legendary: 5
  aquarium.invalidateModifierCache();
  EXPECT_TRUE(aquarium.isHoused("huchen"));
  EXPECT_EQ(aquarium.getHousedSpeciesCount(), 3);
  EXPECT_EQ(aquarium.getReleasedShinySpeciesCount(), 1);
  // 1 + 5 x 2 + 5.
  EXPECT_DOUBLE_EQ(aquarium.getResonancePoints(), 16);
  // The sum runs over rarity: 0.001 for the common, 0.02 doubled for the shiny legendary and 0.02
  // for the researched one, 6.1% together.
  EXPECT_DOUBLE_EQ(aquarium.getHousedShinyChanceBonusPercent(), (0.001 + 0.04 + 0.02) * 100);
  EXPECT_TRUE(aquarium.hasThirdFishBuffSlotUnlocked());
  EXPECT_DOUBLE_EQ(aquarium.getFishBuffSlotBonus(), 1);
}

TEST_F(AquariumFixture, MilestoneRewardsFollowPoints) {
  EXPECT_DOUBLE_EQ(aquarium.getShinyBuffDurationMs(), 24 * 3600e3);
  EXPECT_DOUBLE_EQ(aquarium.getNormalFishBuffMultiplier(), 1);
  EXPECT_DOUBLE_EQ(aquarium.getFishBuffSlotBonus(), 0);
  // No fish is housed, so the points stay at 0 and the changes below come from the legacy count
  // alone. Five covers the buff duration, the buff multiplier and the extra slot, while the fish
  // market is sixth in the list.
  host.state.legacyResonanceMilestoneCount = Json(5);
  aquarium.invalidateModifierCache();
  EXPECT_DOUBLE_EQ(aquarium.getShinyBuffDurationMs(), 36 * 3600e3);
  EXPECT_DOUBLE_EQ(aquarium.getNormalFishBuffMultiplier(), 1.25);
  EXPECT_DOUBLE_EQ(aquarium.getFishBuffSlotBonus(), 1);
  EXPECT_FALSE(aquarium.isMilestoneReached("fish_market"));
  host.state.legacyResonanceMilestoneCount = Json(6);
  aquarium.invalidateModifierCache();
  EXPECT_TRUE(aquarium.isMilestoneReached("fish_market"));
  EXPECT_FALSE(aquarium.isMilestoneReached("market_rerolls"));
}

TEST_F(AquariumFixture, ShinyChanceMultiplierCombinesMilestonesAndHoused) {
  EXPECT_DOUBLE_EQ(aquarium.getShinyChanceMultiplier(), 1);
  house(kCommon);
  EXPECT_DOUBLE_EQ(aquarium.getShinyChanceMultiplier(), 1.001);
  // Both shiny milestones from the legacy count: P = 1.2 x (1 + 0.01 x 1).
  host.state.legacyResonanceMilestoneCount = Json(4);
  aquarium.invalidateModifierCache();
  // The milestone product and the housed bonus are added, not multiplied: 1 + 0.212 + 0.001 =
  // 1.213.
  EXPECT_NEAR(aquarium.getShinyChanceMultiplier(), 1 + (1.2 * 1.01 - 1) + 0.001, 1e-12);
  // A shiny upgrade doubles its rarity bonus and adds its reference weight.
  house(kCommon, true);
  // The rarity part becomes 0.002 and the weight part is 0.0001 per kg of the 1.05 kg reference,
  // giving 1.214105.
  EXPECT_NEAR(aquarium.getShinyChanceMultiplier(), 1 + (1.2 * 1.01 - 1) + 0.002 + 0.0001 * 1.05, 1e-12);
  // A record of 50 kg replaces the reference weight and is worth 0.005, but a record changed
  // behind the manager's back shows up only after the cache is dropped.
  host.records[kCommon] = 50;
  EXPECT_NEAR(aquarium.getShinyChanceMultiplier(), 1 + (1.2 * 1.01 - 1) + 0.002 + 0.0001 * 1.05, 1e-12)
      << "cached until invalidated";
  aquarium.invalidateModifierCache();
  EXPECT_NEAR(aquarium.getShinyChanceMultiplier(), 1 + (1.2 * 1.01 - 1) + 0.002 + 0.005, 1e-12);
}

TEST_F(AquariumFixture, TwoHundredHousedWithBothMilestones) {
  int n = 0;
  for (const FishSpecies& s : FISH_CATALOGUE)
    if (n < 200) house(s.id), ++n;
  host.state.legacyResonanceMilestoneCount = Json(4);
  aquarium.invalidateModifierCache();
  // With 200 species the milestones alone give 1.2 x (1 + 0.01 x 200) = 3.6. The housed bonuses
  // come on top, hence a lower bound and not an exact value.
  EXPECT_GE(aquarium.getShinyChanceMultiplier(), 3.6);
}

TEST_F(AquariumFixture, BiomeTiersGiveThemedMultipliers) {
  // Stops one short of the quarter of 111 species needed for the first tier. The species housed
  // next must not be among these 27, or the count would stay put.
  ASSERT_EQ(houseOfType(FishType::expedition, 27), 27);
  EXPECT_EQ(aquarium.getBiomeProgress("expedition").tiers, 0);
  EXPECT_DOUBLE_EQ(aquarium.getModifierMultiplier("parrot_damage_mult"), 1);
  house("exp_f10_lake_guardian");  // the 28th
  EXPECT_EQ(aquarium.getBiomeProgress("expedition").housed, 28);
  EXPECT_EQ(aquarium.getBiomeProgress("expedition").tiers, 1);
  // Each tier is worth 2%, and it feeds just the modifier its biome is themed on.
  EXPECT_DOUBLE_EQ(aquarium.getModifierMultiplier("parrot_damage_mult"), 1.02);

  // The whole coast, then every coast species shiny: four tiers, then the prestige tier.
  houseOfType(FishType::coastal, 25);
  EXPECT_EQ(aquarium.getBiomeProgress("coast").tiers, 4);
  EXPECT_DOUBLE_EQ(aquarium.getModifierMultiplier("seed_mult"), 1.08);
  // Revisits the same 25 species, so the housed count stays and only the shiny flags are new.
  houseOfType(FishType::coastal, 25, true);
  EXPECT_EQ(aquarium.getBiomeProgress("coast").tiers, 5);
  EXPECT_DOUBLE_EQ(aquarium.getBiomeBuffPercent("coast"), 0.1);
  EXPECT_DOUBLE_EQ(aquarium.getModifierMultiplier("seed_mult"), 1.1);
  // Modifiers whose biomes have no tier stay neutral at 1, even while others have grown.
  EXPECT_DOUBLE_EQ(aquarium.getModifierMultiplier("sell_mult"), 1);
  EXPECT_DOUBLE_EQ(aquarium.getModifierMultiplier("popcorn_mult"), 1);

  const std::vector<AquariumBonusTotal> totals = aquarium.getStoredBonusTotals();
  // Biomes without a bonus are left out, so the list holds just the two that have reached a tier.
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0].type, "seed_mult");  // the fixed order puts seeds before the parrot
  EXPECT_DOUBLE_EQ(totals[0].bonus, 0.1);
  EXPECT_EQ(totals[0].housed, 25);
  EXPECT_EQ(totals[1].type, "parrot_damage_mult");
}

// An unknown id is refused without a save. Choosing the biome that is already active succeeds but
// does not save again, so the count stays at 1 after two calls.
TEST_F(AquariumFixture, BiomeSwitch) {
  EXPECT_EQ(aquarium.getActiveBiomeId(), "coast");
  EXPECT_FALSE(aquarium.setActiveBiomeId("lava"));
  EXPECT_EQ(host.saves, 0);
  EXPECT_TRUE(aquarium.setActiveBiomeId("reef"));
  EXPECT_EQ(aquarium.getActiveBiomeId(), "reef");
  EXPECT_TRUE(aquarium.setActiveBiomeId("reef"));
  EXPECT_EQ(host.saves, 1);
  // Set straight in the state, as a damaged save would have it: reading falls back to the coast
  // instead of returning the unknown id.
  host.state.activeBiomeId = "lava";
  EXPECT_EQ(aquarium.getActiveBiomeId(), "coast");
}

// A refusal names the first rule that fails, in the order species, lock, map, already housed,
// copies. Several rows break two rules at once so that the reason given proves which is checked
// first. An empty reason means the donation is allowed.
TEST_F(AquariumFixture, RefusalOrder) {
  struct Case {
    const char* name;
    std::function<void(FakeAquariumHost&, AquariumFixture&)> setup;
    const char* species;
    bool shiny;
    const char* reason;
  } cases[] = {
      {"unknown before all", [](FakeAquariumHost& h, AquariumFixture&) { h.onMap = false; }, "no_fish", false,
       "aquarium.unknownFish"},
      {"locked before the map",
       [](FakeAquariumHost& h, AquariumFixture&) {
         h.onMap = false;
         h.locked.push_back(kCommon);
       },
       kCommon, false, "aquarium.fishLocked"},
      {"shiny lock is its own",
       [](FakeAquariumHost& h, AquariumFixture&) {
         h.locked.push_back(kCommon);
         h.counts[toShinyFishId(kCommon)] = 1;
       },
       kCommon, true, ""},
      {"map before housed",
       [](FakeAquariumHost& h, AquariumFixture& f) {
         h.onMap = false;
         f.house(kCommon);
       },
       kCommon, false, "aquarium.travelToDonate"},
      {"housed before copies", [](FakeAquariumHost&, AquariumFixture& f) { f.house(kCommon); }, kCommon, false,
       "aquarium.alreadyHoused"},
      {"shiny upgraded", [](FakeAquariumHost&, AquariumFixture& f) { f.house(kCommon, true); }, kCommon, true,
       "aquarium.shinyAlreadyUpgraded"},
      {"housed, shiny still open",
       [](FakeAquariumHost& h, AquariumFixture& f) {
         f.house(kCommon);
         h.counts[toShinyFishId(kCommon)] = 1;
       },
       kCommon, true, ""},
      {"all copies reserved",
       [](FakeAquariumHost& h, AquariumFixture&) {
         h.counts[kCommon] = 3;
         h.reserved[kCommon] = 3;
       },
       kCommon, false, "aquarium.noSafeCopies"},
      {"one spare copy",
       [](FakeAquariumHost& h, AquariumFixture&) {
         h.counts[kCommon] = 4;
         h.reserved[kCommon] = 3;
       },
       kCommon, false, ""},
      {"no normal copy", [](FakeAquariumHost&, AquariumFixture&) {}, kCommon, false, "aquarium.noNormalCopies"},
      {"no shiny copy; normal ones do not count",
       [](FakeAquariumHost& h, AquariumFixture&) { h.counts[kCommon] = 5; }, kCommon, true,
       "aquarium.noShinyCopies"},
      {"shiny copies are never reserved",
       [](FakeAquariumHost& h, AquariumFixture&) {
         h.counts[toShinyFishId(kCommon)] = 1;
         h.reserved[toShinyFishId(kCommon)] = 9;
       },
       kCommon, true, ""},
      {"NaN counts are none",
       [](FakeAquariumHost& h, AquariumFixture&) { h.counts[kCommon] = std::numeric_limits<double>::quiet_NaN(); },
       kCommon, false, "aquarium.noNormalCopies"},
  };
  for (const Case& c : cases) {
    FakeAquariumHost fresh;
    // Assigned into the existing host, not swapped for a new one, because the manager holds a
    // reference to it. The state changes under the manager, so the cache has to be dropped next.
    host = fresh;
    aquarium.invalidateModifierCache();
    c.setup(host, *this);
    const AquariumDonatePreview p = aquarium.getDonatePreview(c.species, c.shiny);
    EXPECT_EQ(p.reasonKey, c.reason) << c.name;
    // The flag and the reason must agree: a donation is possible exactly when no reason is given.
    EXPECT_EQ(p.canDonate, *c.reason == '\0') << c.name;
  }
}

TEST_F(AquariumFixture, RefusedDonationFloatsAndChangesNothing) {
  host.onMap = false;
  host.counts[kCommon] = 2;
  EXPECT_FALSE(aquarium.donateFish(kCommon, false));
  ASSERT_EQ(host.floats.size(), 1u);
  EXPECT_EQ(host.floats[0].text, "Travel to the Aquarium to donate fish.");
  EXPECT_EQ(host.floats[0].rise, 60);
  EXPECT_EQ(host.floats[0].color, "#fca5a5");
  EXPECT_EQ(host.counts[kCommon], 2);
  EXPECT_TRUE(host.state.housedFish.empty());
  // The counters only go up, so a sum of zero means that none of the three was touched.
  EXPECT_EQ(host.saves + host.sounds + host.refreshes, 0);
}

// One shiny donation of a species not yet housed does both jobs at once: it houses the species and
// marks the upgrade, so it earns the full 5 x 2 points in a single step.
TEST_F(AquariumFixture, ShinyDonationOfUnhousedSpeciesHousesAndUpgrades) {
  host.counts[toShinyFishId(kLegendary)] = 1;
  host.rerollsToGrant = 3;
  const AquariumDonatePreview p = aquarium.getDonatePreview(kLegendary, true);
  EXPECT_DOUBLE_EQ(p.pointsBefore, 0);
  EXPECT_DOUBLE_EQ(p.pointsGain, 10);
  // Taken before the donation because a successful one must raise it by exactly one, though two
  // maps change.
  const int revision = aquarium.getVisualRevision();
  ASSERT_TRUE(aquarium.donateFish(kLegendary, true));
  EXPECT_TRUE(aquarium.isHoused(kLegendary));
  EXPECT_TRUE(aquarium.isStored(kLegendary));
  EXPECT_EQ(host.counts.count(toShinyFishId(kLegendary)), 0u);
  EXPECT_DOUBLE_EQ(aquarium.getResonancePoints(), 10);
  ASSERT_EQ(host.rerollCalls.size(), 1u);
  // The market receives the points from before and after the donation, so the first value must be
  // read before the state changes.
  EXPECT_EQ(host.rerollCalls[0], std::make_pair(0.0, 10.0));
  EXPECT_EQ(aquarium.getVisualRevision(), revision + 1);
  EXPECT_EQ(host.sounds, 1);
  EXPECT_EQ(host.refreshes, 1);
  EXPECT_EQ(host.saves, 1);
  ASSERT_EQ(host.floats.size(), 4u);
  EXPECT_EQ(host.floats[0].text, "Bobbit Worm donated");
  EXPECT_EQ(host.floats[0].color, "#facc15");
  EXPECT_EQ(host.floats[1].text, "+4.00% Shiny Chance");  // 0 -> 2 x 0.02
  EXPECT_EQ(host.floats[1].rise, 98);
  // 61.2 kg x 0.0001 = 0.00612, shown as 0.61%. No record is set, so the weight is the worm's
  // reference weight.
  EXPECT_EQ(host.floats[2].text, "+0.61% Shiny Chance | 61.20kg");
  EXPECT_EQ(host.floats[2].rise, 120);
  EXPECT_EQ(host.floats[3].text, "+3 Fish Market rerolls");
  // Each further line rises 22 higher than the one before it: 98, 120, 142.
  EXPECT_EQ(host.floats[3].rise, 142);
}

TEST_F(AquariumFixture, NormalDonationFloatsAndFailedTake) {
  host.counts[kCommon] = 1;
  ASSERT_TRUE(aquarium.donateFish(kCommon, false));
  // Two lines instead of four: a normal fish has no weight bonus, and the host grants no rerolls
  // here.
  ASSERT_EQ(host.floats.size(), 2u);
  EXPECT_EQ(host.floats[0].color, "#a7f3d0");
  EXPECT_EQ(host.floats[1].text, "+0.10% Shiny Chance");
  EXPECT_FALSE(host.state.releasedShinyFishes.contains(kCommon));

  // The inventory refuses the take: nothing is housed.
  FakeAquariumHost refusing;
  refusing.refuseTake = true;
  // The copy is there, so the preview allows the donation and the failure comes from the take
  // itself. The take must therefore succeed before anything is housed.
  refusing.counts["fish_lavender"] = 1;
  AquariumManager other(refusing);
  EXPECT_FALSE(other.donateFish("fish_lavender", false));
  EXPECT_FALSE(other.isHoused("fish_lavender"));
  ASSERT_EQ(refusing.floats.size(), 1u);
  EXPECT_EQ(refusing.floats[0].text, "Donation failed.");
}

TEST_F(AquariumFixture, DonateAllTakesOneSafeCopyEach) {
  host.counts[kCommon] = 3;
  host.counts["fish_lavender"] = 2;
  host.reserved["fish_lavender"] = 2;                // kept for an unlock
  host.counts["fish_tan"] = 1;
  host.locked.push_back("fish_tan");                 // kept by its lock
  host.counts[toShinyFishId("fish_olive")] = 1;      // shiny copies are not taken
  host.counts[kLegendary] = 1;
  house("huchen");
  host.counts["huchen"] = 1;                          // already housed
  // The expected order is not the inventory map's alphabetical one, in which bobbit_worm would
  // come before fish_silver.
  EXPECT_EQ(aquarium.getDonateAllPreview().speciesIds, (std::vector<std::string>{kCommon, kLegendary}));
  EXPECT_EQ(aquarium.donateAllFish(), 2);
  // Three copies were there and one went: the batch takes a single copy per species.
  EXPECT_EQ(host.counts[kCommon], 2);
  EXPECT_EQ(host.counts.count(kLegendary), 0u);
  EXPECT_TRUE(aquarium.isHoused(kLegendary));
  EXPECT_FALSE(aquarium.isHoused("fish_lavender"));
  // The whole batch is saved once, not once per fish.
  EXPECT_EQ(host.saves, 1);
  ASSERT_FALSE(host.floats.empty());
  EXPECT_EQ(host.floats[0].text, "Donated 2 fish across 2 species");

  host.floats.clear();
  // Two copies of the common fish remain, but it is housed now and the others are still held back,
  // so a second run finds nothing and says so in one line.
  EXPECT_EQ(aquarium.donateAllFish(), 0);
  ASSERT_EQ(host.floats.size(), 1u);
  EXPECT_EQ(host.floats[0].text, "No fish could be donated.");
}

TEST_F(AquariumFixture, LegacyCountCoveringRerollsStillCallsTheMarketWithPoints) {
  // The market decides whether crossing 900 pays; the aquarium hands it the points.
  host.state.legacyResonanceMilestoneCount = Json(7);
  aquarium.invalidateModifierCache();
  EXPECT_TRUE(aquarium.isMilestoneReached("market_rerolls"));
  host.counts[kCommon] = 1;
  ASSERT_TRUE(aquarium.donateFish(kCommon, false));
  ASSERT_EQ(host.rerollCalls.size(), 1u);
  // The points go from 0 to 1 although the legacy count already covers the reroll milestone; the
  // legacy count is not turned into points for the market.
  EXPECT_EQ(host.rerollCalls[0], std::make_pair(0.0, 1.0));
  for (const auto& f : host.floats) EXPECT_EQ(f.text.find("rerolls"), std::string::npos);
}

// Spoils a saved state in one way per row, then runs queries and donations over it. The number in
// each row is how many species must still count as housed.
TEST_F(AquariumFixture, HostileRecordsStayValid) {
  struct Case {
    const char* name;
    std::function<void(AquariumState&)> spoil;
    int housed;
  } cases[] = {
      {"maps of the wrong type",
       [](AquariumState& s) {
         s.housedFish = Json::array({kCommon});
         s.releasedShinyFishes = 7;
         s.researchedFishCounts = "many";
         s.releasedShinyWeightsKg = nullptr;
       },
       0},
      {"values of the wrong type",
       [](AquariumState& s) {
         // Only a boolean true houses a species; the number 1, the text "true" and an object do
         // not. A research count given as text is ignored too.
         s.housedFish[kCommon] = 1;
         s.housedFish["fish_tan"] = "true";
         s.housedFish["fish_lavender"] = Json::object();
         s.releasedShinyFishes[kLegendary] = 1;
         s.researchedFishCounts["huchen"] = "3";
       },
       0},
      {"NaN, infinite and negative counts",
       [](AquariumState& s) {
         s.researchedFishCounts[kCommon] = std::numeric_limits<double>::quiet_NaN();
         s.researchedFishCounts["fish_tan"] = std::numeric_limits<double>::infinity();
         s.researchedFishCounts["fish_lavender"] = -2;
         // Any finite count above zero is enough, so a half houses the species while NaN, infinity
         // and -2 do not.
         s.researchedFishCounts["huchen"] = 0.5;  // positive: it houses
       },
       1},
      {"unknown species and shiny ids",
       [](AquariumState& s) {
         s.housedFish["no_such_fish"] = true;
         // A shiny id is not a species id, so it adds nothing even with a valid value.
         s.housedFish[toShinyFishId(kCommon)] = true;
         s.releasedShinyFishes["ghost"] = true;
         s.researchedFishCounts[""] = 5;
       },
       0},
      {"a hundred thousand entries",
       [](AquariumState& s) {
         // The made-up ids are in the map but not in the catalogue, so the count must still come
         // to the one real species.
         for (int i = 0; i < 100000; ++i) s.housedFish["fake_" + std::to_string(i)] = true;
         s.housedFish[kCommon] = true;
       },
       1},
      {"legacy count of the wrong type", [](AquariumState& s) { s.legacyResonanceMilestoneCount = Json::array(); },
       0},
  };
  for (const Case& c : cases) {
    FakeAquariumHost h;
    c.spoil(h.state);
    // Bytes that are not valid UTF-8 must read as an unknown biome and so give the coast.
    h.state.activeBiomeId = "\xff\xfe";
    // Copies of both kinds are supplied so that the donations below write into the spoiled maps
    // and do not stop at a missing copy.
    h.counts[kCommon] = 1;
    h.counts[toShinyFishId(kLegendary)] = 1;
    AquariumManager m(h);
    EXPECT_NO_THROW({
      EXPECT_EQ(m.getHousedSpeciesCount(), c.housed) << c.name;
      EXPECT_TRUE(std::isfinite(m.getResonancePoints())) << c.name;
      EXPECT_TRUE(std::isfinite(m.getShinyChanceMultiplier())) << c.name;
      EXPECT_TRUE(std::isfinite(m.getModifierMultiplier("seed_mult"))) << c.name;
      m.getStoredBonusTotals();
      m.getNextMilestoneIndex();
      EXPECT_EQ(m.getActiveBiomeId(), "coast") << c.name;
      m.donateFish(kCommon, false);
      m.donateFish(kLegendary, true);
      m.donateAllFish();
    }) << c.name;
    const AquariumState& s = m.getState();
    // After the donations all four maps must be objects, whatever type they had before.
    EXPECT_TRUE(s.housedFish.is_object() && s.releasedShinyFishes.is_object() && s.researchedFishCounts.is_object() &&
                s.releasedShinyWeightsKg.is_object())
        << c.name;
    // Holds in every row, including the one where the worm's shiny entry was the number 1: that
    // did not count as an upgrade, so the donation could still go through.
    EXPECT_TRUE(m.isHoused(kLegendary) && m.isStored(kLegendary)) << c.name;
  }
}

}  // namespace
}  // namespace qwib
