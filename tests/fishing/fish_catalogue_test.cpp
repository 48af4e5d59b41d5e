// The species table against the figures the game is balanced on: every count and range
// below is written out here, not derived from the table, so a mistyped row fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/fish_ids.h"
#include "game/fishing/fish_catalogue.h"

namespace qwib {
namespace {

// The tolerance grows with the second argument, so the expected value belongs there: 40000 allows
// 4e-5. Below 1 it stays at a flat 1e-9.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

// Returns pointers into the catalogue, in catalogue order, so no record is copied. The plain
// function pointer accepts free functions and lambdas without captures.
std::vector<const FishSpecies*> select(bool (*keep)(const FishSpecies&)) {
  std::vector<const FishSpecies*> out;
  for (const FishSpecies& s : FISH_CATALOGUE)
    if (keep(s)) out.push_back(&s);
  return out;
}

// Covers every species outside the expeditions, not just those whose id starts with bridge_:
// twelve rows of 25 plus the 15 of the expansion make 315.
bool isBridge(const FishSpecies& s) { return !s.isExpedition(); }

TEST(FishCatalogue, RecordsAndIdsComeFromOneTableAndLookUp) {
  std::set<std::string_view> seen;
  for (size_t i = 0; i < FISH_SPECIES_COUNT; ++i) {
    const FishSpecies& s = FISH_CATALOGUE[i];
    // The id list and the records must agree index by index, since code may use one index for
    // both. A mismatch stops the test, as the later checks would then report the wrong fish.
    ASSERT_STREQ(s.id, FISH_IDS[i]) << i;
    EXPECT_TRUE(seen.insert(s.id).second) << s.id;
    // Compares addresses: the lookup has to return the table's own record, not an equal copy.
    EXPECT_EQ(findFishSpecies(s.id), &s) << s.id;
    // The inventory lookup strips the shiny suffix, while the plain lookup below must reject such
    // an id.
    EXPECT_EQ(findFishSpeciesOfInventoryId(toShinyFishId(s.id)), &s) << s.id;
    EXPECT_GT(std::string_view(s.name).size(), 0u) << s.id;
    const std::string_view color = s.color;
    // Seven characters, a hash and six lowercase hex digits; an uppercase digit fails too.
    EXPECT_TRUE(color.size() == 7 && color[0] == '#' &&
                color.find_first_not_of("0123456789abcdef", 1) == std::string_view::npos)
        << s.id << " " << color;
    for (char c : std::string_view(s.id)) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << s.id;
    // No row sets a weight range of its own, so a row that gains one has to be reflected here.
    EXPECT_FALSE(s.hasOwnWeightRange()) << s.id;
  }
  EXPECT_EQ(findFishSpecies("no_such_fish"), nullptr);
  EXPECT_EQ(findFishSpecies("fish_silver__shiny"), nullptr) << "a shiny id is not a species";
  EXPECT_EQ(findFishSpecies(""), nullptr);
}

TEST(FishCatalogue, CountsByRarityTypeAndEffect) {
  // The maps hold views of the id texts without copying them, which works as long as those texts
  // outlive the maps. A category nobody uses gets no key, so comparing whole maps also catches a
  // missing or an extra category.
  std::map<std::string_view, int> rarity, type, effect;
  for (const FishSpecies& s : FISH_CATALOGUE) {
    ++rarity[fishRarityId(s.rarity)];
    ++type[fishTypeId(s.type)];
    ++effect[fishEffectTypeId(s.effect.type)];
  }
  // Each of the three tables adds up to 426, the size of the catalogue, so moving a fish between
  // categories changes two figures and adding one changes a figure in all three.
  const std::map<std::string_view, int> wantRarity = {{"common", 97}, {"uncommon", 143}, {"rare", 129},
                                                      {"epic", 33},   {"legendary", 20}, {"mythic", 4}};
  // The 30 crabs are the 25 of their own row and 5 that stand in the creature row. The 111
  // expedition fish are four floors of 24 and one of 15.
  const std::map<std::string_view, int> wantType = {
      {"coastal", 25},  {"reef", 26},       {"freshwater", 28}, {"river", 27}, {"ocean", 25},
      {"creature", 21}, {"exotic_reef", 29}, {"spirit", 27},     {"cosmic", 25}, {"mechanical", 25},
      {"crab", 30},     {"abyssal", 27},    {"expedition", 111}};
  // The six parrot effects add up to 108. The other three expedition fish, all on floor 4, carry
  // popcorn, seeds and golden popcorn.
  const std::map<std::string_view, int> wantEffect = {
      {"popcorn_mult", 69},           {"xp_mult", 60},
      {"reel_speed_mult", 51},        {"seed_mult", 49},
      {"feather_mult", 39},           {"pickup_mult", 38},
      {"speed_mult", 11},             {"golden_popcorn_mult", 1},
      {"parrot_damage_mult", 18},     {"parrot_life_regen_mult", 17},
      {"parrot_hp_mult", 18},         {"parrot_skill_point_mult", 18},
      {"parrot_attack_speed_mult", 18}, {"parrot_move_speed_mult", 19}};
  EXPECT_EQ(rarity, wantRarity);
  EXPECT_EQ(type, wantType);
  EXPECT_EQ(effect, wantEffect);
}

TEST(FishCatalogue, BridgeSpeciesKeepTheirRaritysRanges) {
  // Each pair gives the extremes actually reached, not mere limits, so a table whose smallest or
  // largest value moves inward fails as well. The counts add up to 315.
  struct Want {
    FishRarity rarity;
    int count;
    double weightMin, weightMax, saleMin, saleMax;
    int tierMin, tierMax;
    double effectMin, effectMax;
  };
  const Want wants[] = {
      {FishRarity::common, 61, 10, 55, 1, 150, 0, 4, 1.05, 1.2},
      {FishRarity::uncommon, 115, 8, 22, 60, 400, 1, 4, 1.1, 1.35},
      {FishRarity::rare, 106, 2, 8, 350, 1500, 3, 7, 1.2, 1.75},
      {FishRarity::epic, 19, 0.5, 2, 1200, 5000, 4, 6, 1.4, 2.1},
      {FishRarity::legendary, 12, 0.001, 0.1, 9500, 50000, 4, 7, 1.75, 3.5},
      {FishRarity::mythic, 2, 0.0001, 0.0002, 2500, 40000, 4, 7, 1.8, 2.1},
  };
  const auto bridge = select(isBridge);
  EXPECT_EQ(bridge.size(), 315u);
  for (const Want& w : wants) {
    SCOPED_TRACE(std::string(fishRarityId(w.rarity)));
    int count = 0;
    // The starting values lie outside every real range, so the first matching fish replaces them.
    // If no fish has the rarity they remain, and both the count and the range checks fail.
    double wMin = 1e18, wMax = -1, sMin = 1e18, sMax = -1, eMin = 1e18, eMax = -1;
    int tMin = 99, tMax = -1;
    for (const FishSpecies* s : bridge) {
      if (s->rarity != w.rarity) continue;
      ++count;
      wMin = std::min(wMin, s->weight), wMax = std::max(wMax, s->weight);
      sMin = std::min(sMin, s->sellValue), sMax = std::max(sMax, s->sellValue);
      tMin = std::min(tMin, s->minTier), tMax = std::max(tMax, s->minTier);
      // The dead fish has a value of 0.5, which would hide the real common minimum of 1.05. It
      // still takes part in the count, weight, sale and tier checks, and its sale value of 1 is
      // the common minimum.
      if (std::string_view(s->id) != "dead_fish") eMin = std::min(eMin, s->effect.value), eMax = std::max(eMax, s->effect.value);
      EXPECT_EQ(s->expeditionCatchChance, 0) << s->id;
      EXPECT_NE(s->type, FishType::expedition) << s->id;
      // Parrot and expedition effects are reserved for expedition fish; a bridge fish carrying one
      // fails here.
      EXPECT_FALSE(isExpeditionBuffEffectType(fishEffectTypeId(s->effect.type))) << s->id;
    }
    EXPECT_EQ(count, w.count);
    EXPECT_TRUE(near(wMin, w.weightMin) && near(wMax, w.weightMax)) << wMin << " " << wMax;
    EXPECT_TRUE(near(sMin, w.saleMin) && near(sMax, w.saleMax)) << sMin << " " << sMax;
    EXPECT_EQ(tMin, w.tierMin);
    EXPECT_EQ(tMax, w.tierMax);
    EXPECT_TRUE(near(eMin, w.effectMin) && near(eMax, w.effectMax)) << eMin << " " << eMax;
  }
  // The one debuff.
  for (const FishSpecies& s : FISH_CATALOGUE)
    EXPECT_EQ(s.effect.value < 1, std::string_view(s.id) == "dead_fish") << s.id;
}

TEST(FishCatalogue, TellingRowsAreExact) {
  struct Row {
    const char* id;
    FishRarity rarity;
    FishType type;
    double weight, sale;
    FishEffectType effect;
    double value;
    int tier, floor;
    double chance;
  };
  using R = FishRarity;
  using T = FishType;
  using E = FishEffectType;
  // Floor 0 together with chance 0 marks a bridge fish. The expedition rows share weight 1 and
  // tier 8 and differ by floor, with chances written as one in so many.
  const Row rows[] = {
      {"fish_silver", R::common, T::coastal, 50, 10, E::reel_speed_mult, 1.05, 0, 0, 0},
      {"dead_fish", R::common, T::creature, 10, 1, E::popcorn_mult, 0.5, 0, 0, 0},
      {"catfish_brown", R::uncommon, T::coastal, 15, 80, E::pickup_mult, 1.15, 2, 0, 0},
      {"perch_gold", R::rare, T::reef, 4, 600, E::popcorn_mult, 1.35, 5, 0, 0},
      {"perch_neon_green", R::epic, T::reef, 1, 1500, E::reel_speed_mult, 1.4, 6, 0, 0},
      {"ghost_eel_skeleton", R::epic, T::spirit, 1.2, 2200, E::speed_mult, 1.65, 4, 0, 0},
      {"huchen", R::legendary, T::freshwater, 0.05, 15000, E::feather_mult, 1.75, 7, 0, 0},
      {"golden_creature", R::legendary, T::creature, 0.005, 50000, E::popcorn_mult, 3.5, 7, 0, 0},
      {"bobbit_worm", R::legendary, T::abyssal, 0.1, 12000, E::seed_mult, 1.8, 4, 0, 0},
      {"sea_angel", R::legendary, T::abyssal, 0.001, 28000, E::xp_mult, 2.5, 7, 0, 0},
      {"dragonfish_black", R::legendary, T::abyssal, 0.02, 40000, E::xp_mult, 2.1, 7, 0, 0},
      {"bridge_crowned_dragonfish", R::mythic, T::abyssal, 0.0001, 40000, E::xp_mult, 2.1, 7, 0, 0},
      {"bridge_royal_axolotl", R::mythic, T::spirit, 0.0002, 2500, E::popcorn_mult, 1.8, 4, 0, 0},
      {"exp_f1_sylvan_minnow", R::common, T::expedition, 1, 300, E::parrot_damage_mult, 1.01, 8, 1, 1.0 / 45},
      {"exp_f4_crownwake_serpent", R::rare, T::expedition, 1, 24600, E::golden_popcorn_mult, 1.75, 8, 4, 1.0 / 11200},
      {"exp_f6_absolute_zero_phantom", R::legendary, T::expedition, 1, 4600000, E::parrot_move_speed_mult, 3.15, 8, 6,
       1.0 / 3.6e8},
  };
  for (const Row& r : rows) {
    const FishSpecies* s = findFishSpecies(r.id);
    // Stops the test on an unknown id, because the lines below read through the pointer.
    ASSERT_NE(s, nullptr) << r.id;
    EXPECT_EQ(s->rarity, r.rarity) << r.id;
    EXPECT_EQ(s->type, r.type) << r.id;
    EXPECT_TRUE(near(s->weight, r.weight)) << r.id;
    EXPECT_TRUE(near(s->sellValue, r.sale)) << r.id;
    EXPECT_EQ(s->effect.type, r.effect) << r.id;
    EXPECT_TRUE(near(s->effect.value, r.value)) << r.id;
    EXPECT_EQ(s->minTier, r.tier) << r.id;
    EXPECT_EQ(s->expeditionFloor, r.floor) << r.id;
    EXPECT_TRUE(near(s->expeditionCatchChance, r.chance)) << r.id;
  }
  // Both signs of the text are pinned here: 0.5 reads as -50% and 1.05 as +5%.
  EXPECT_STREQ(findFishSpecies("dead_fish")->description, "-50% Popcorn");
  EXPECT_STREQ(findFishSpecies("fish_silver")->description, "+5% Reel Speed");
}

// Catalogue order: twelve rows of 25, the bridge expansion, then the expedition floors.
TEST(FishCatalogue, GroupsStandInOrderWithTheirTypesAndSprites) {
  struct Group {
    const char* folder;  // the sprite folder under fishing/
    size_t count;
    FishType type;
    int floor;
  };
  // The order of this list is what counts, not the number in the folder name: row_6_river comes
  // third. The four expedition groups of 24 share one folder, so only the floor tells them apart.
  const Group groups[] = {
      {"row_0_common", 25, FishType::coastal, 0},      {"row_1_reef", 25, FishType::reef, 0},
      {"row_6_river", 25, FishType::river, 0},         {"row_2_freshwater", 25, FishType::freshwater, 0},
      {"row_8_reef_exotic", 25, FishType::exotic_reef, 0}, {"row_10_spirit", 25, FishType::spirit, 0},
      {"row_5_ocean", 25, FishType::ocean, 0},         {"row_4_creatures", 25, FishType::creature, 0},
      {"row_13_crabs", 25, FishType::crab, 0},         {"row_12_relics", 25, FishType::mechanical, 0},
      {"row_11_cosmic", 25, FishType::cosmic, 0},      {"row_14_abyssal", 25, FishType::abyssal, 0},
      {"bridge-expansion", 15, FishType::coastal, 0},  {"expedition", 24, FishType::expedition, 1},
      {"expedition", 24, FishType::expedition, 2},     {"expedition", 24, FishType::expedition, 4},
      {"expedition", 24, FishType::expedition, 6},     {"expedition-floor-10", 15, FishType::expedition, 10},
  };
  // Runs on across the groups instead of restarting, so a fish inserted or dropped early shifts
  // all that follow and shows up as wrong folders.
  size_t at = 0;
  int creatureRowCrabs = 0;
  for (const Group& g : groups) {
    for (size_t i = 0; i < g.count; ++i, ++at) {
      // Guards the read below when the groups claim more fish than the table holds.
      ASSERT_LT(at, FISH_SPECIES_COUNT);
      const FishSpecies& s = FISH_CATALOGUE[at];
      // The path is built from folder and id, so fish_silver must be at
      // fishing/row_0_common/fish_silver.png. Renaming an id means renaming its sprite.
      EXPECT_EQ(std::string(s.icon), std::string("fishing/") + g.folder + "/" + s.id + ".png");
      EXPECT_EQ(s.expeditionFloor, g.floor) << s.id;
      const bool expansion = std::string_view(g.folder) == "bridge-expansion";
      // Works both ways: expansion fish must have the bridge_ prefix, and no other fish may use
      // it.
      EXPECT_EQ(std::string_view(s.id).starts_with("bridge_"), expansion) << s.id;
      // Crabs in the creature row are counted instead of failing the type check. Expansion fish
      // skip that check altogether, as they have mixed types, so the coastal in their group row is
      // never compared.
      if (std::string_view(g.folder) == "row_4_creatures" && s.type == FishType::crab) {
        ++creatureRowCrabs;
      } else if (!expansion) {
        EXPECT_EQ(s.type, g.type) << s.id;
      }
    }
  }
  // Together with the guard inside the loop this proves that the groups cover the table with no
  // fish left over.
  EXPECT_EQ(at, FISH_SPECIES_COUNT);
  EXPECT_EQ(creatureRowCrabs, 5);
}

TEST(FishCatalogue, BridgeExpansionReusesItsBaseDescription) {
  // Each expansion fish is paired with the older fish whose text it shares. Changing the effect of
  // one side therefore means changing the other, or giving the new fish a text and a rule of its
  // own.
  const std::pair<const char*, const char*> pairs[] = {
      {"bridge_lance_tetra", "tetra_neon"},
      {"bridge_crown_carp", "clownfish_orange"},
      {"bridge_hatchetfish", "damselfish_bicolor"},
      {"bridge_moon_discus", "discus_orange"},
      {"bridge_crystal_puffer", "puffer_teal_reef"},
      {"bridge_banner_triggerfish", "triggerfish_red"},
      {"bridge_veil_betta", "betta_red"},
      {"bridge_comet_angelfish", "angelfish_blue_yellow"},
      {"bridge_bishop_fish", "angelfish_yellow_purple"},
      {"bridge_lily_dragonfish", "mandarin_fish"},
      {"bridge_sickle_moray", "eel_moray"},
      {"bridge_crowned_dragonfish", "dragonfish_black"},
      {"bridge_lantern_angler", "angler_green"},
      {"bridge_ghost_hammerhead", "ghost_shark_blue"},
      {"bridge_royal_axolotl", "ghost_axolotl_pink"},
  };
  for (auto [id, baseId] : pairs) {
    const FishSpecies* s = findFishSpecies(id);
    const FishSpecies* base = findFishSpecies(baseId);
    ASSERT_TRUE(s && base) << id;
    EXPECT_STREQ(s->description, base->description) << id;
    // The shared text must be true of both fish.
    EXPECT_EQ(s->effect.type, base->effect.type) << id;
    // Only effect and text have to match. The crowned dragonfish is mythic at weight 0.0001 while
    // its base is legendary at 0.02, yet both give 2.1.
    EXPECT_TRUE(near(s->effect.value, base->effect.value)) << id;
  }
}

std::string percentText(double value) {
  // Rounding is needed because values such as 1.15 are not exact in binary: (1.15 - 1) * 100 comes
  // out just under 15, and cutting it off would print 14%.
  const long pct = std::lround((value - 1) * 100);
  // Only the plus has to be added, since to_string writes the minus itself: 0.5 gives -50%.
  return (pct >= 0 ? "+" : "") + std::to_string(pct) + "%";
}

TEST(FishCatalogue, DescriptionsStateTheirEffect) {
  // Needs a word for each effect a fish can have. A new effect type without an entry makes at()
  // throw, which gtest reports as a failure of this test.
  const std::map<FishEffectType, std::string> words = {
      {FishEffectType::popcorn_mult, "Popcorn"},
      {FishEffectType::xp_mult, "Fishing XP"},
      {FishEffectType::reel_speed_mult, "Reel Speed"},
      {FishEffectType::seed_mult, "Seeds"},
      {FishEffectType::feather_mult, "Feathers"},
      {FishEffectType::pickup_mult, "Pickup Radius"},
      {FishEffectType::speed_mult, "Walk Speed"},
      {FishEffectType::golden_popcorn_mult, "Golden Popcorn"},
      {FishEffectType::parrot_damage_mult, "Parrot Damage"},
      {FishEffectType::parrot_life_regen_mult, "Parrot Regen"},
      {FishEffectType::parrot_hp_mult, "Parrot HP"},
      {FishEffectType::parrot_skill_point_mult, "Skill Points"},
      {FishEffectType::parrot_attack_speed_mult, "Parrot Attack Speed"},
      {FishEffectType::parrot_move_speed_mult, "Parrot Move Speed"},
  };
  for (const FishSpecies& s : FISH_CATALOGUE)
    EXPECT_EQ(s.description, percentText(s.effect.value) + " " + words.at(s.effect.type)) << s.id;
}

// Takes the floor as an argument, which select cannot do with its plain function pointer.
// Catalogue order is kept, and the callers rely on it when they compare neighbours or index a fish
// by position.
std::vector<const FishSpecies*> floorSpecies(int floor) {
  std::vector<const FishSpecies*> out;
  for (const FishSpecies& s : FISH_CATALOGUE)
    if (s.expeditionFloor == floor) out.push_back(&s);
  return out;
}

TEST(FishCatalogue, ExpeditionFloorsFallInChanceAndRiseInValue) {
  // Rarities stand in blocks within a floor: indices 0 to 7 are common, 8 to 13 uncommon, 14 to 18
  // rare, 19 to 21 epic, 22 and 23 legendary.
  const FishRarity ladder[] = {FishRarity::common, FishRarity::uncommon, FishRarity::rare, FishRarity::epic,
                               FishRarity::legendary};
  const int perRarity[] = {8, 6, 5, 3, 2};
  // The effect follows from the position: index 0 has damage, 5 has move speed, and 6 starts again
  // with damage. A fish inserted in the middle shifts the effect expected of all behind it.
  const FishEffectType cycle[] = {FishEffectType::parrot_damage_mult,       FishEffectType::parrot_life_regen_mult,
                                  FishEffectType::parrot_hp_mult,           FishEffectType::parrot_skill_point_mult,
                                  FishEffectType::parrot_attack_speed_mult, FishEffectType::parrot_move_speed_mult};
  struct Ends {
    int floor;
    double firstSale, lastSale, firstValue, lastValue;
  };
  // A first sale of 0 means that no end values are given, so floors 2 and 4 are checked for order,
  // counts and effects only.
  const Ends ends[] = {{1, 300, 1000000, 1.01, 1.6}, {2, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {6, 2800, 4600000, 1.3, 3.15}};
  // Declared outside the loop because the extremes are gathered over all four floors and compared
  // at the end.
  std::map<FishRarity, std::pair<double, double>> chance;  // rarity -> smallest, largest
  for (const Ends& e : ends) {
    SCOPED_TRACE(e.floor);
    const auto fish = floorSpecies(e.floor);
    ASSERT_EQ(fish.size(), 24u);
    size_t at = 0;
    for (size_t r = 0; r < 5; ++r)
      for (int k = 0; k < perRarity[r]; ++k, ++at) EXPECT_EQ(fish[at]->rarity, ladder[r]) << fish[at]->id;
    std::vector<FishEffectType> others;
    for (size_t i = 0; i < fish.size(); ++i) {
      const FishSpecies& s = *fish[i];
      EXPECT_EQ(s.weight, 1) << s.id;
      EXPECT_EQ(s.minTier, 8) << s.id;
      EXPECT_EQ(s.type, FishType::expedition) << s.id;
      if (s.effect.type != cycle[i % 6]) others.push_back(s.effect.type);
      // The starting pair of 1 and 0 is stored only when a rarity is first seen; on later floors
      // the call returns the existing pair. Any chance between the two replaces both at once.
      auto& c = chance.try_emplace(s.rarity, 1.0, 0.0).first->second;
      c.first = std::min(c.first, s.expeditionCatchChance);
      c.second = std::max(c.second, s.expeditionCatchChance);
      // The first fish has no neighbour before it. The skip must stay below the lines that record
      // its chance, because that is the largest chance of the floor.
      if (i == 0) continue;
      // The steps are strict, so two neighbours with equal figures fail, also where one rarity
      // gives way to the next.
      EXPECT_LT(s.expeditionCatchChance, fish[i - 1]->expeditionCatchChance) << s.id;
      EXPECT_GT(s.sellValue, fish[i - 1]->sellValue) << s.id;
      EXPECT_GT(s.effect.value, fish[i - 1]->effect.value) << s.id;
    }
    if (e.floor == 4) {
      // Sorting by enum value makes the check independent of where on the floor the three
      // exceptions stand, but the expected list has to follow the enum's order.
      std::sort(others.begin(), others.end());
      EXPECT_EQ(others, (std::vector<FishEffectType>{FishEffectType::popcorn_mult, FishEffectType::seed_mult,
                                                     FishEffectType::golden_popcorn_mult}));
    } else {
      EXPECT_TRUE(others.empty());
    }
    if (e.firstSale > 0) {
      EXPECT_EQ(fish.front()->sellValue, e.firstSale);
      EXPECT_EQ(fish.back()->sellValue, e.lastSale);
      EXPECT_TRUE(near(fish.front()->effect.value, e.firstValue));
      EXPECT_TRUE(near(fish.back()->effect.value, e.lastValue));
    }
  }
  const auto f1 = floorSpecies(1);
  EXPECT_TRUE(near(f1[0]->expeditionCatchChance, 1.0 / 45));
  EXPECT_TRUE(near(f1[1]->expeditionCatchChance, 1.0 / 60));
  EXPECT_TRUE(near(f1[2]->expeditionCatchChance, 1.0 / 80));
  // Index 19 is the first epic of the floor, while 22 and 23 are its two legendaries.
  EXPECT_TRUE(near(f1[19]->expeditionCatchChance, 1.0 / 18000));
  EXPECT_TRUE(near(f1[22]->expeditionCatchChance, 1.0 / 2e7));
  EXPECT_TRUE(near(f1[23]->expeditionCatchChance, 1.0 / 4e8));
  // Chances by rarity over floors 1 to 6: largest first.
  const std::map<FishRarity, std::pair<double, double>> want = {
      {FishRarity::common, {45, 280}},       {FishRarity::uncommon, {320, 1500}}, {FishRarity::rare, {2150, 11500}},
      {FishRarity::epic, {17500, 900000}}, {FishRarity::legendary, {1.85e7, 4.5e8}}};
  for (const auto& [rarity, range] : want) {
    // The ranges are odds, so the smaller number is the larger chance: for common fish 1/45 is the
    // maximum and 1/280 the minimum.
    EXPECT_TRUE(near(chance[rarity].second, 1 / range.first)) << fishRarityId(rarity);
    EXPECT_TRUE(near(chance[rarity].first, 1 / range.second)) << fishRarityId(rarity);
  }
}

TEST(FishCatalogue, FloorTenSpeciesAreExact) {
  struct Row {
    const char* id;
    const char* name;
    FishRarity rarity;
    const char* color;
    double sale;
    FishEffectType effect;
    double value;
    double chance;
    const char* description;
  };
  using R = FishRarity;
  using E = FishEffectType;
  // This floor has its own split of 4 common, 4 uncommon, 3 rare, 2 epic and 2 mythic, with no
  // legendary. The first 13 effects follow the six-step cycle, but the last two leave it: index 13
  // would be regen and is move speed, index 14 would be HP and is damage.
  const Row rows[] = {
      {"exp_f10_vigil_minnow", "Vigil Minnow", R::common, "#79afc9", 9000, E::parrot_damage_mult, 2, 1.0 / 65,
       "+100% Parrot Damage"},
      {"exp_f10_moss_guppy", "Moss Guppy", R::common, "#7fbac4", 10200, E::parrot_life_regen_mult, 2.05, 1.0 / 85,
       "+105% Parrot Regen"},
      {"exp_f10_firefly_tetra", "Firefly Tetra", R::common, "#efaa56", 11600, E::parrot_hp_mult, 2.1, 1.0 / 110,
       "+110% Parrot HP"},
      {"exp_f10_bark_carp", "Bark Carp", R::common, "#8698b0", 13200, E::parrot_skill_point_mult, 2.15, 1.0 / 150,
       "+115% Skill Points"},
      {"exp_f10_leaf_angelfish", "Leaf Angelfish", R::uncommon, "#8bddf7", 15800, E::parrot_attack_speed_mult, 2.2,
       1.0 / 220, "+120% Parrot Attack Speed"},
      {"exp_f10_spore_puffer", "Spore Puffer", R::uncommon, "#c9e8ed", 19200, E::parrot_move_speed_mult, 2.25,
       1.0 / 360, "+125% Parrot Move Speed"},
      {"exp_f10_root_catfish", "Root Catfish", R::uncommon, "#bed0d8", 24500, E::parrot_damage_mult, 2.35, 1.0 / 600,
       "+135% Parrot Damage"},
      {"exp_f10_gloom_eel", "Gloom Eel", R::uncommon, "#42628b", 31500, E::parrot_life_regen_mult, 2.45, 0.001,
       "+145% Parrot Regen"},
      {"exp_f10_veil_ray", "Veil Ray", R::rare, "#8bddf7", 42000, E::parrot_hp_mult, 2.55, 1.0 / 1800,
       "+155% Parrot HP"},
      {"exp_f10_lantern_jelly", "Lantern Jelly", R::rare, "#ffe5a0", 59000, E::parrot_skill_point_mult, 2.65,
       1.0 / 3500, "+165% Skill Points"},
      {"exp_f10_mushroom_fish", "Mushroom Fish", R::rare, "#8bddf7", 87000, E::parrot_attack_speed_mult, 2.8,
       1.0 / 8e3, "+180% Parrot Attack Speed"},
      {"exp_f10_watcher_fish", "Watcher Fish", R::epic, "#efaa56", 160000, E::parrot_move_speed_mult, 3, 1.0 / 18e3,
       "+200% Parrot Move Speed"},
      {"exp_f10_branch_dragonfish", "Branch Dragonfish", R::epic, "#8698b0", 340000, E::parrot_damage_mult, 3.2, 1e-5,
       "+220% Parrot Damage"},
      {"exp_f10_moon_serpent", "Moon Serpent", R::mythic, "#dcf9f5", 1600000, E::parrot_move_speed_mult, 3.5,
       1.0 / 18e7, "+250% Parrot Move Speed"},
      {"exp_f10_lake_guardian", "Lake Guardian", R::mythic, "#8bddf7", 6200000, E::parrot_damage_mult, 3.8,
       1.0 / 36e8, "+280% Parrot Damage"},
  };
  const auto fish = floorSpecies(10);
  // Must hold before the loop, which uses one index for both lists and would otherwise read past
  // the shorter one.
  ASSERT_EQ(fish.size(), std::size(rows));
  for (size_t i = 0; i < fish.size(); ++i) {
    const Row& r = rows[i];
    const FishSpecies& s = *fish[i];
    EXPECT_STREQ(s.id, r.id);
    EXPECT_STREQ(s.name, r.name) << r.id;
    EXPECT_EQ(s.rarity, r.rarity) << r.id;
    EXPECT_STREQ(s.color, r.color) << r.id;
    // Plain equality is enough for sale values, because whole numbers of this size are exact in a
    // double. Effects and chances go through near instead.
    EXPECT_EQ(s.sellValue, r.sale) << r.id;
    EXPECT_EQ(s.effect.type, r.effect) << r.id;
    EXPECT_TRUE(near(s.effect.value, r.value)) << r.id;
    EXPECT_TRUE(near(s.expeditionCatchChance, r.chance)) << r.id;
    EXPECT_STREQ(s.description, r.description) << r.id;
    EXPECT_EQ(s.weight, 1) << r.id;
    EXPECT_EQ(s.minTier, 8) << r.id;
    EXPECT_EQ(s.type, FishType::expedition) << r.id;
  }
  // Expedition effects climb from 1.01 to 3.8.
  double lo = 99, hi = 0;
  for (const FishSpecies& s : FISH_CATALOGUE)
    if (s.isExpedition()) lo = std::min(lo, s.effect.value), hi = std::max(hi, s.effect.value);
  // The low end is the first minnow of floor 1 and the high end the Lake Guardian, so a stronger
  // or weaker expedition fish added later has to move these figures.
  EXPECT_TRUE(near(lo, 1.01) && near(hi, 3.8)) << lo << " " << hi;
}

TEST(FishCatalogue, RarityAndTypeVocabulary) {
  struct Rarity {
    const char* id;
    int rank;
    const char* color;
    int rodTier;
    double kg;
  };
  // The rows follow the enum, since the index is cast to the rarity below. The rank is one above
  // the index, which leaves 0 free for unknown names. Rod tiers climb by two up to 8, where mythic
  // stays level with legendary.
  const Rarity rarities[] = {{"common", 1, "#9ca3af", 0, 1},  {"uncommon", 2, "#22c55e", 2, 1.5},
                             {"rare", 3, "#3b82f6", 4, 2.5},  {"epic", 4, "#a855f7", 6, 4},
                             {"legendary", 5, "#f59e0b", 8, 8}, {"mythic", 6, "#ff597d", 8, 12}};
  for (size_t i = 0; i < std::size(rarities); ++i) {
    const Rarity& r = rarities[i];
    // Has to stop the test on a mismatch, because the next line dereferences the parsed result.
    ASSERT_EQ(parseFishRarity(r.id), static_cast<FishRarity>(i));
    EXPECT_EQ(fishRarityOrder(*parseFishRarity(r.id)), static_cast<int>(i));
    EXPECT_EQ(fishRarityRank(r.id), r.rank);
    EXPECT_STREQ(RARITY_COLORS[i], r.color);
    EXPECT_EQ(expeditionRodTierForRarity(r.id), r.rodTier);
    EXPECT_EQ(fishRarityKgFactor(r.id), r.kg);
  }
  // Unknown rarities do not fail but get fallbacks: rank 0 below common, the highest rod tier of
  // 8, and a neutral weight factor of 1.
  EXPECT_EQ(fishRarityRank("shiny"), 0);
  EXPECT_EQ(expeditionRodTierForRarity("shiny"), 8);
  EXPECT_EQ(fishRarityKgFactor("shiny"), 1);

  struct Type {
    const char* id;
    const char* color;
    double kgMin, kgMax;
  };
  // Also in enum order, as the index is cast to the type. Inserting a type in the middle of the
  // enum means inserting its row at the same place.
  const Type types[] = {{"coastal", "#67e8f9", 0.1, 2},     {"reef", "#fb7185", 0.2, 3},
                        {"freshwater", "#4ade80", 0.15, 2.5}, {"river", "#60a5fa", 0.2, 4},
                        {"ocean", "#2dd4bf", 0.5, 50},      {"creature", "#f59e0b", 0.05, 5},
                        {"exotic_reef", "#e879f9", 0.3, 4}, {"spirit", "#c084fc", 0.01, 1},
                        {"cosmic", "#818cf8", 0.1, 3},      {"mechanical", "#cbd5e1", 1, 20},
                        {"crab", "#f97316", 0.1, 5},        {"abyssal", "#a78bfa", 0.3, 15},
                        {"expedition", "#facc15", 0.1, 2}};
  for (size_t i = 0; i < std::size(types); ++i) {
    const Type& t = types[i];
    ASSERT_EQ(parseFishType(t.id), static_cast<FishType>(i));
    EXPECT_EQ(fishTypeColor(t.id), t.color);
    EXPECT_EQ(fishTypeDefaultKgRange(t.id).min, t.kgMin) << t.id;
    EXPECT_EQ(fishTypeDefaultKgRange(t.id).max, t.kgMax) << t.id;
  }
  // An unknown type gets a neutral colour that none of the thirteen rows uses.
  EXPECT_EQ(fishTypeColor("junk"), "#8b9bb4");

  // expedition_mult belongs to this family although no fish in the catalogue carries it.
  for (const char* id : {"parrot_damage_mult", "parrot_life_regen_mult", "parrot_hp_mult", "parrot_skill_point_mult",
                         "parrot_attack_speed_mult", "parrot_move_speed_mult", "expedition_mult"})
    EXPECT_TRUE(isExpeditionBuffEffectType(id)) << id;
  // The family goes by the effect, not by where the fish lives: golden popcorn stays outside it
  // even though its one fish is caught on expedition floor 4. An empty id is simply not a member.
  for (const char* id : {"popcorn_mult", "golden_popcorn_mult", "speed_mult", ""})
    EXPECT_FALSE(isExpeditionBuffEffectType(id)) << id;
}

}  // namespace
}  // namespace qwib
