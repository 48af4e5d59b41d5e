// Rods, tackle and the rules of acquiring them that need no manager.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/fishing/fish_catalogue.h"
#include "game/fishing/rod_catalogue.h"
#include "game/fishing/tackle_catalogue.h"
#include "game/fishing/tackle_rules.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

// The catalogue's order is the order of purchase, so the rows are compared with their
// predecessors. Tiers may repeat, but the speed bonus must fall strictly, since it multiplies
// waiting times and a smaller one is faster, and the moneta per catch must rise strictly.
TEST(RodCatalogue, PurchaseOrderTiersPricesAndLookups) {
  ASSERT_STREQ(ROD_CATALOGUE[0].id, "rod_simple");
  EXPECT_TRUE(ROD_CATALOGUE[0].isFree());
  EXPECT_STREQ(ROD_CATALOGUE[ROD_COUNT - 1].id, "rod_divine");
  std::set<std::string_view> ids;
  for (size_t i = 0; i < ROD_COUNT; ++i) {
    const RodDefinition& rod = ROD_CATALOGUE[i];
    EXPECT_TRUE(ids.insert(rod.id).second) << rod.id;
    if (i > 0) {
      EXPECT_GE(rod.tier, ROD_CATALOGUE[i - 1].tier) << rod.id;
      EXPECT_LT(rod.speedBonus, ROD_CATALOGUE[i - 1].speedBonus) << rod.id;
      EXPECT_GT(rod.monetaPerCatch, ROD_CATALOGUE[i - 1].monetaPerCatch) << rod.id;
      EXPECT_FALSE(rod.isFree()) << rod.id;
    }
    for (const FishPrice& p : rod.price()) {
      // Prices name fish by id in another table; a misspelt id would make the rod impossible to
      // buy.
      EXPECT_NE(findFishSpecies(p.fishId), nullptr) << rod.id << " " << p.fishId;
      EXPECT_GT(p.count, 0) << rod.id;
    }
    // Comparing addresses shows that the lookup returns the catalogue row itself and not a copy or
    // the fallback row.
    EXPECT_EQ(&findRod(rod.id), &rod);
    EXPECT_EQ(rodIndex(rod.id), i);
  }
  // Index 22 has to be the last row, because the loop after it expects 0 for every row before the
  // last. Adding a rod behind it means changing both.
  EXPECT_EQ(ROD_CATALOGUE[22].evolutionRequired, 5);
  for (size_t i = 0; i + 1 < ROD_COUNT; ++i) EXPECT_EQ(ROD_CATALOGUE[i].evolutionRequired, 0) << ROD_CATALOGUE[i].id;
  // Rows that carry the most: the first price, a four-fish price and the last rod.
  const RodDefinition& normal = findRod("rod_normal");
  ASSERT_EQ(normal.costCount, 2);
  EXPECT_STREQ(normal.cost[0].fishId, "fish_silver");
  EXPECT_EQ(normal.cost[0].count, 10);
  const RodDefinition& prism = findRod("rod_prism");
  EXPECT_EQ(prism.tier, 8);
  ASSERT_EQ(prism.costCount, 4);
  EXPECT_STREQ(prism.cost[3].fishId, "sub_whale");
  EXPECT_EQ(prism.cost[3].count, 5);
  const RodDefinition& divine = findRod("rod_divine");
  EXPECT_EQ(divine.speedBonus, 0.1);
  EXPECT_EQ(divine.monetaPerCatch, 30);

  // findRod never fails and answers an unknown id with the simple rod. Code that must notice an
  // unknown id needs findRodExact, which gives nullptr, or rodIndex, which gives ROD_COUNT.
  EXPECT_STREQ(findRod("rod_missing").id, "rod_simple");
  EXPECT_STREQ(findRod("").id, "rod_simple");
  EXPECT_EQ(findRodExact("rod_missing"), nullptr);
  EXPECT_EQ(rodIndex("rod_missing"), ROD_COUNT);
}

TEST(RodCatalogue, CooldownAndReelFactorFollowTheSpeedBonus) {
  struct Case {
    double speedBonus, cooldown, reel;
  };
  // Cooldown is 3 s × bonus and at least 0.25 s: 0.05 would give 0.15 s and is raised. The reel
  // factor is 0.35 + 0.65 × bonus, with the bonus held between 0.05 and 1, so a bonus of 2 doubles
  // the cooldown but leaves the factor at 1.
  const Case cases[] = {
      {1, 3, 1},                       // rod_simple
      {0.5, 1.5, 0.35 + 0.65 * 0.5},   // rod_pirate
      {0.1, 0.3, 0.35 + 0.65 * 0.1},   // rod_divine
      {0.05, 0.25, 0.35 + 0.65 * 0.05},
      {0.01, 0.25, 0.35 + 0.65 * 0.05},  // both floors
      {2, 6, 1},                         // the factor is capped at 1
  };
  for (const Case& c : cases) {
    RodDefinition rod{"r", "", "", 0, c.speedBonus, 0, {}, 0, 0};
    EXPECT_DOUBLE_EQ(getRodCooldownSeconds(rod), c.cooldown) << c.speedBonus;
    EXPECT_DOUBLE_EQ(getRodReelFactor(rod), c.reel) << c.speedBonus;
  }
}

TEST(FishingProgression, LevelCostsAndCatchXp) {
  // Each cost is 100 × 1.2^(level − 1), floored from the exact power and not from the previous
  // cost: level 5 is 207.36 and gives 207, while 172 × 1.2 = 206.4 would give 206.
  const double costs[] = {100, 120, 144, 172, 207, 248};
  for (int level = 1; level <= 6; ++level) EXPECT_EQ(getFishingLevelXpRequirement(level), costs[level - 1]) << level;
  EXPECT_EQ(getFishingLevelXpRequirement(25), std::floor(100 * std::pow(1.2, 24)));
  // An unknown or empty rarity earns the common amount, 5, and not nothing.
  const std::map<std::string, int> xp = {{"common", 5},    {"uncommon", 15}, {"rare", 40},
                                         {"epic", 100},    {"legendary", 300}, {"mythic", 600},
                                         {"sparkly", 5}, {"", 5}};
  for (const auto& [rarity, want] : xp) EXPECT_EQ(getFishingXpPerCatch(rarity), want) << rarity;
  EXPECT_EQ(FISHING_PROGRESSION.xpPerLevel, 100);
  EXPECT_EQ(FISHING_PROGRESSION.levelScaling, 1.2);
  EXPECT_EQ(FISHING_PROGRESSION.cooldownReductionPerLevel, 0.02);
}

TEST(TackleCatalogue, KindsPricesAndChains) {
  std::map<TackleKind, int> kinds;
  int plain = 0, shiny = 0;
  std::set<std::string_view> ids;
  for (const TackleDefinition& item : TACKLE_CATALOGUE) {
    EXPECT_TRUE(ids.insert(item.id).second) << item.id;
    ++kinds[item.kind];
    if (item.effect == TackleEffectType::type_boost) ++plain;
    if (item.effect == TackleEffectType::shiny_type_boost) {
      ++shiny;
      EXPECT_TRUE(item.shiny) << item.id;
      EXPECT_GE(item.effectValue, 2.2) << item.id;
    }
    if (item.isBait()) {
      // A bait's target is stored as text, so a typo would compile; parsing it here catches a type
      // that does not exist.
      EXPECT_TRUE(parseFishType(item.targetType).has_value()) << item.id;
      EXPECT_EQ(fishingStrategyKey(item), "") << item.id;
    } else {
      EXPECT_NE(fishingStrategyKey(item), "") << item.id;
    }
    for (const TacklePrice& p : item.price())
      if (p.fish) {
        EXPECT_NE(findFishSpecies(p.id), nullptr) << item.id << " " << p.id;
      }
    if (item.requiredHookId[0] != '\0') {
      const TackleDefinition* previous = findTackle(item.requiredHookId);
      // A fatal check, because the next line dereferences the result. It also ensures that a hook
      // chain never points at an item the catalogue lacks.
      ASSERT_NE(previous, nullptr) << item.id;
      EXPECT_TRUE(previous->isHook()) << item.id;
    }
  }
  EXPECT_EQ(kinds[TackleKind::consumable], 25);
  EXPECT_EQ(kinds[TackleKind::hook], 7);
  EXPECT_EQ(kinds[TackleKind::lure], 5);
  // The two effects add up to the 25 consumables, so each bait boosts its type either plainly or
  // as a shiny bait.
  EXPECT_EQ(plain, 12);
  EXPECT_EQ(shiny, 13);
  EXPECT_EQ(findTackle("lure_basic")->costCount, 0);
  EXPECT_EQ(findTackle("bait_nothing"), nullptr);
  EXPECT_EQ(findTackle("shiny_bait_expedition")->effectValue, 3);
  EXPECT_STREQ(findTackle("shiny_bait_expedition")->targetType, "expedition");
}

// A hook multiplies just the rarities its profile names and answers 1 elsewhere. The ancient hook
// raises rare, epic and legendary by different amounts, and the cursed one favours common. Mythic
// stays at 1 for both hooks tried, and an unknown hook or rarity also gives 1, so the result can
// be multiplied in without a check.
TEST(TackleCatalogue, HookRarityProfiles) {
  struct Case {
    const char* hook;
    const char* rarity;
    double multiplier;
  };
  const Case cases[] = {
      {"hook_wood", "common", 1},          {"hook_wood", "legendary", 1},
      {"hook_bronze", "uncommon", 2},      {"hook_bronze", "rare", 1},
      {"hook_iron", "rare", 2.5},          {"hook_gold", "epic", 3},
      {"hook_diamond", "legendary", 4},    {"hook_diamond", "epic", 1},
      {"hook_ancient", "rare", 1.5},       {"hook_ancient", "epic", 2.5},
      {"hook_ancient", "legendary", 4},    {"hook_ancient", "common", 1},
      {"hook_cursed", "common", 3},        {"hook_cursed", "uncommon", 1},
      {"hook_ancient", "mythic", 1},       {"hook_diamond", "mythic", 1},
      {"", "rare", 1},                     {"hook_none", "epic", 1},
      {"hook_gold", "sparkly", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(getHookRarityMultiplier(c.hook, c.rarity), c.multiplier) << c.hook << " " << c.rarity;
}

struct Owned {
  std::vector<std::string> hooks, lures{"lure_basic"}, rods{"rod_simple"};
  TackleUnlockContext context;
  // Rebuilds the one context member from the current lists and returns a reference to it, so a
  // second call overwrites what the first returned. Use the result at once and do not keep two
  // side by side.
  TackleUnlockContext& at(int evolution, double level = 1, bool aquarium = false) {
    context = TackleUnlockContext{evolution, hooks, lures, rods, level, aquarium, false};
    return context;
  }
};

TEST(TackleRules, UnlockRequirementsInTheirOrder) {
  struct Case {
    const char* name;
    const char* item;
    std::vector<std::string> hooks, rods;
    int evolution;
    double level;
    bool aquarium;
    const char* want;  // requirement id, "" for none
    int value;
  };
  const std::vector<std::string> simple{"rod_simple"};
  const std::vector<std::string> coco{"rod_simple", "rod_coco"};
  // Where several requirements are unmet, the first in order is reported: the pro lure at
  // evolution 0 names the aquarium, and evolution 3 once that is open. rod_coco is enough for
  // bronze, which asks for tier 3, but not for ancient, which asks for tier 8. An owned hook skips
  // the checks, even at evolution 0 without its predecessor.
  const Case cases[] = {
      {"bronze without the wooden hook", "hook_bronze", {}, coco, 9, 99, true, "previous-hook", 0},
      {"bronze below evolution 2", "hook_bronze", {"hook_wood"}, coco, 1, 1, false, "evolution", 2},
      {"bronze without a tier-3 rod", "hook_bronze", {"hook_wood"}, simple, 2, 1, false, "rod-tier", 3},
      {"bronze ready", "hook_bronze", {"hook_wood"}, coco, 2, 1, false, "", 0},
      {"an owned hook asks nothing", "hook_bronze", {"hook_bronze"}, simple, 0, 1, false, "", 0},
      {"cursed needs no earlier hook", "hook_cursed", {}, simple, 3, 25, false, "", 0},
      {"cursed below level 25", "hook_cursed", {}, simple, 3, 24, false, "fishing-level", 25},
      {"cursed below evolution 3", "hook_cursed", {}, simple, 2, 30, false, "evolution", 3},
      {"ancient needs a tier-8 rod", "hook_ancient", {"hook_diamond"}, coco, 4, 1, false, "rod-tier", 8},
      {"the wooden hook is open", "hook_wood", {}, simple, 0, 1, false, "", 0},
      {"pro lure: the aquarium comes first", "lure_pro", {}, simple, 0, 1, false, "aquarium", 0},
      {"pro lure with the aquarium", "lure_pro", {}, simple, 2, 1, true, "evolution", 3},
      {"a bait's evolution", "bait_abyssal", {}, simple, 2, 1, false, "evolution", 3},
      {"a bait at its evolution", "bait_abyssal", {}, simple, 3, 1, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lures{"lure_basic"};
    const TackleUnlockContext context{c.evolution, c.hooks, lures, c.rods, c.level, c.aquarium, false};
    const auto requirement = getTackleUnlockRequirement(*findTackle(c.item), context);
    if (c.want[0] == '\0') {
      // The streamed id is evaluated only when the check fails, which is when the optional holds a
      // value, so an empty one is never dereferenced.
      EXPECT_FALSE(requirement.has_value()) << requirement->id();
      continue;
    }
    ASSERT_TRUE(requirement.has_value());
    EXPECT_EQ(requirement->id(), c.want);
    EXPECT_EQ(requirement->value, c.value);
  }
}

TEST(TackleRules, RequirementTextsFillTheirValues) {
  struct Case {
    TackleRequirement requirement;
    const char* text;
  };
  // The requirement carries the earlier hook's id, and the text shows that item's name. The other
  // kinds fill in the number, except the aquarium, which has none.
  const Case cases[] = {
      {{TackleRequirementKind::previousHook, 0, "hook_wood"}, "Buy Wooden Hook first"},
      {{TackleRequirementKind::evolution, 3}, "REQUIRES EVO 3"},
      {{TackleRequirementKind::rodTier, 8}, "REQUIRES ROD TIER 8"},
      {{TackleRequirementKind::fishingLevel, 25}, "REQUIRES FISHING LEVEL 25"},
      {{TackleRequirementKind::aquarium}, "REQUIRES AQUARIUM"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.requirement.text(), c.text);
}

TEST(TackleRules, ListsByKindHideShinyBaitsUntilTheMarketOpens) {
  auto ids = [](const std::vector<const TackleDefinition*>& items) {
    std::vector<std::string> out;
    for (const TackleDefinition* item : items) out.push_back(item->id);
    return out;
  };
  const auto closed = listTackleByKind(TackleKind::consumable, false);
  // With the market closed the 12 plain baits are left; opening it adds the 13 shiny ones.
  EXPECT_EQ(closed.size(), 12u);
  for (const TackleDefinition* item : closed) EXPECT_FALSE(item->shiny) << item->id;
  // The list is ordered by required evolution, so the evolution 3 group takes places 4 to 15:
  // eight plain baits up to 11, then four shiny ones from 12. The sort has to be stable, or items
  // of equal evolution could swap places.
  const auto open = ids(listTackleByKind(TackleKind::consumable, true));
  ASSERT_EQ(open.size(), 25u);
  // Evolution 3 holds eight plain baits, then four shiny ones: ties keep list order.
  EXPECT_EQ(open[4], "bait_crab");
  EXPECT_EQ(open[11], "bait_abyssal");
  EXPECT_EQ(open[12], "shiny_bait_coastal");
  EXPECT_EQ(open[15], "shiny_bait_reef");
  EXPECT_EQ(open[20], "shiny_bait_expedition");
  EXPECT_EQ(open[24], "shiny_bait_abyssal");
  EXPECT_EQ(ids(listTackleByKind(TackleKind::hook, false)),
            (std::vector<std::string>{"hook_wood", "hook_bronze", "hook_iron", "hook_gold", "hook_diamond", "hook_cursed",
                                      "hook_ancient"}));
  EXPECT_EQ(ids(listTackleByKind(TackleKind::lure, false)),
            (std::vector<std::string>{"lure_basic", "lure_advanced", "lure_pro", "lure_master", "lure_legend"}));
}

TEST(TackleRules, UsableLure) {
  Owned owned;
  EXPECT_EQ(getUsableLureId("lure_basic", owned.at(0)), "lure_basic");
  EXPECT_EQ(getUsableLureId("lure_pro", owned.at(5)), std::nullopt) << "aquarium locked";
  // The owned lures are still just lure_basic, so usable here means that the unlock requirements
  // are met, not that the lure was bought.
  EXPECT_EQ(getUsableLureId("lure_pro", owned.at(5, 1, true)), "lure_pro");
  EXPECT_EQ(getUsableLureId("lure_legend", owned.at(3)), std::nullopt);
  EXPECT_EQ(getUsableLureId("hook_wood", owned.at(9)), std::nullopt) << "not a lure";
  EXPECT_EQ(getUsableLureId("lure_gone", owned.at(9)), std::nullopt);
}

TEST(TackleRules, NextRodToAimFor) {
  std::vector<std::string> owned{"rod_simple"};
  EXPECT_STREQ(getNextRodUnlockTarget(owned)->id, "rod_normal");
  // A gap in the collection is filled first: the player already has rod_coco, yet the target goes
  // back to the cheapest tier still missing.
  owned = {"rod_simple", "rod_pro", "rod_coco"};
  EXPECT_STREQ(getNextRodUnlockTarget(owned)->id, "rod_normal") << "lowest tier, then list order";
  // rod_simple is missing from this list on purpose. It has the lowest tier and would win if free
  // rods were not skipped.
  owned = {"rod_normal", "rod_reinforced", "rod_pro"};
  EXPECT_STREQ(getNextRodUnlockTarget(owned)->id, "rod_fiberglass") << "the free rod is never a target";
  owned.clear();
  for (const RodDefinition& rod : ROD_CATALOGUE) owned.push_back(rod.id);
  // Removes rod_divine, the catalogue's last row, so it is the one target left. With it back there
  // is none, and the result is nullptr, which callers must expect.
  owned.pop_back();
  EXPECT_STREQ(getNextRodUnlockTarget(owned)->id, "rod_divine");
  owned.push_back("rod_divine");
  EXPECT_EQ(getNextRodUnlockTarget(owned), nullptr);
}

// A purse with raw doubles, so tests can put in NaN, negative or infinite amounts. Ids not set
// count as 0, and std::less<> lets the maps be searched with a string_view without building a
// string.
class FakeHoldings : public FishHoldings {
 public:
  std::map<std::string, double, std::less<>> currencies, fish;
  double currencyAmount(std::string_view id) const override {
    auto it = currencies.find(id);
    return it == currencies.end() ? 0 : it->second;
  }
  double fishCount(std::string_view id) const override {
    auto it = fish.find(id);
    return it == fish.end() ? 0 : it->second;
  }
};

TEST(TackleRules, MaxAffordableBait) {
  FakeHoldings purse;
  purse.currencies["monetariaMoneta"] = 250.7;
  purse.fish["catfish_albino"] = 11;
  // At 1 moneta each, 250.7 pays for 250 whole baits. The shiny expedition bait costs 650, so the
  // same purse gives 0.
  EXPECT_EQ(getMaxAffordableBait(*findTackle("bait_coastal_chum"), purse), 250);
  EXPECT_EQ(getMaxAffordableBait(*findTackle("bait_abyssal"), purse), 1);
  EXPECT_EQ(getMaxAffordableBait(*findTackle("shiny_bait_expedition"), purse), 0);
  // The function does not look at the item's kind, so a hook gets a count too.
  EXPECT_EQ(getMaxAffordableBait(*findTackle("hook_bronze"), purse), 2);
  // With no price entry there is nothing to divide by, and the answer is 0 and not an unlimited
  // amount.
  EXPECT_EQ(getMaxAffordableBait(*findTackle("lure_basic"), purse), 0) << "no price entries";
  purse.currencies["monetariaMoneta"] = std::nan("");
  EXPECT_EQ(getMaxAffordableBait(*findTackle("bait_coastal_chum"), purse), 0);
  purse.currencies["monetariaMoneta"] = -40;
  EXPECT_EQ(getMaxAffordableBait(*findTackle("bait_coastal_chum"), purse), 0);
  // An infinite amount still gives a finite, very large count, so callers can go on calculating
  // with it. NaN and negative amounts above give 0.
  purse.currencies["monetariaMoneta"] = std::numeric_limits<double>::infinity();
  const double most = getMaxAffordableBait(*findTackle("bait_mech"), purse);
  EXPECT_TRUE(std::isfinite(most) && most > 1e300);
}

// The records' English fields are the fallbacks of the English table: the two agree.
TEST(FishingTexts, EnglishTableMatchesTheRecords) {
  for (const FishSpecies& s : FISH_CATALOGUE) {
    EXPECT_EQ(translateText(fishNameKey(s.id)), s.name) << s.id;
    EXPECT_EQ(translateText(fishDescriptionKey(s.id)), s.description) << s.id;
    EXPECT_EQ(fishName(s), s.name);
  }
  for (const RodDefinition& rod : ROD_CATALOGUE) {
    EXPECT_EQ(translateText(rodNameKey(rod.id)), rod.name) << rod.id;
    EXPECT_EQ(translateText(rodDescriptionKey(rod.id)), rod.description) << rod.id;
  }
  for (const TackleDefinition& item : TACKLE_CATALOGUE) {
    EXPECT_EQ(translateText(tackleNameKey(item.id)), item.name) << item.id;
    EXPECT_EQ(translateText(tackleDescriptionKey(item.id)), item.description) << item.id;
    if (!item.isBait()) {
      // A result equal to its key is taken as a missing text, here and in the loops below. Baits
      // are left out because their strategy key is empty.
      EXPECT_NE(translateText(fishingStrategyKey(item)), fishingStrategyKey(item)) << item.id;
    }
  }
  for (size_t i = 0; i < FISH_RARITY_COUNT; ++i) {
    // The cast needs the enum's values to run from 0 to the count without gaps. A newly added
    // rarity is then checked for its label without touching this loop.
    const std::string key = rarityLabelKey(fishRarityId(static_cast<FishRarity>(i)));
    EXPECT_NE(translateText(key), key);
  }
  EXPECT_EQ(translateText(rarityLabelKey("mythic")), "MYTHIC");
  EXPECT_EQ(translateText(rarityLabelKey("all")), "ALL");
  for (size_t i = 0; i < FISH_EFFECT_TYPE_COUNT; ++i) {
    const std::string key = fishingEffectLabelKey(fishEffectTypeId(static_cast<FishEffectType>(i)));
    EXPECT_NE(translateText(key), key);
  }
  EXPECT_EQ(translateText(fishingEffectLabelKey("xp_mult")), "MONETA");
  EXPECT_EQ(fishTypeLabel("exotic_reef"), "EXOTIC REEF");
  EXPECT_EQ(fishTypeLabel("deep_trench"), "deep trench") << "no text: the id with blanks";
}

TEST(FishingTexts, WhereToFindHint) {
  struct Case {
    const char* id;
    const char* hint;
  };
  // Expedition fish get one fixed sentence without a rod tier, whichever floor they belong to;
  // other species name their waters and their lowest tier.
  const Case cases[] = {
      {"fish_silver", "Coastal waters · rod tier 0+"},
      {"perch_gold", "Reef waters · rod tier 5+"},
      {"huchen", "special waters · rod tier 7+"},
      {"exp_f1_sylvan_minnow", "Fished in Expedition runs"},
      {"exp_f10_lake_guardian", "Fished in Expedition runs"},
  };
  for (const Case& c : cases) EXPECT_EQ(fishWhereToFindHint(*findFishSpecies(c.id)), c.hint) << c.id;
  for (const FishSpecies& s : FISH_CATALOGUE) {
    if (s.type != FishType::river && s.type != FishType::ocean) continue;
    const std::string zone = s.type == FishType::river ? "River waters" : "Open ocean";
    // The expected number comes from the record's own minTier, so rebalancing the catalogue does
    // not break this check, unlike the fixed rows above.
    EXPECT_EQ(fishWhereToFindHint(s), zone + " · rod tier " + std::to_string(s.minTier) + "+") << s.id;
    break;
  }
}

}  // namespace
}  // namespace qwib
