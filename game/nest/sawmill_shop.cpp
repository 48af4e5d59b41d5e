/*
 * Builds the workshop's upgrade items and carries out purchases. For a known id, buildSawmillItem
 * fills in level, price, effect and affordable count from a context read off the host and the
 * carpentry record, then sawmillFinishItem applies the shared gates. A purchase builds its item
 * afresh through the same path, so display and purchase follow the same rules, then spends, raises
 * the level and notifies the host. Mastery and expansion share one stored level.
 */
#include "game/nest/sawmill_shop.h"

#include <algorithm>
#include <cmath>

#include "game/base/numbers.h"
#include "game/nest/carpentry_state.h"
#include "game/nest/sawmill_host.h"

namespace qwib {
namespace {

constexpr double kSawmillMasteryLevel = 50;
constexpr double kGrandNestTwigs = 20000000000.0;

// Facts read once, so the items of one snapshot agree with each other. It holds references and
// must not outlive the host or the record. Twigs and wood are checked in the nest, planks in the
// sawmill's own stock.
struct SawmillShopContext {
  const SawmillHost& host;
  const CarpentryState& c;
  bool shopVisible;
  bool nestComplete;
  int level;
  bool covers(const SawmillCosts& costs) const {
    return host.nestCovers(costs.twigs, costs.wood) && c.production.stock.plank >= costs.plank;
  }
};

// Unless all four hold, sawmillFinishItem leaves an item neither visible nor buyable.
bool sawmillShopVisible(const SawmillNestFacts& f) {
  return f.nestUnlocked && f.tier >= 3 && f.evolutionCount >= 6 && f.lumberyardOwned;
}

// Largest affordable count of a scaling upgrade up to `cap`: doubling, then bisecting.
double sawmillScalingMaxCount(const SawmillShopContext& ctx, SawmillScaling id, double level, double cap) {
  const double x = ctx.c.production.expansionLevel;
  // The summed price rises with the count, so there is a single edge between affordable and not,
  // which makes bisecting valid.
  auto fits = [&](double n) { return ctx.covers(sawmillScalingCostSum(id, level, n, x)); };
  if (cap < 1 || !fits(1)) return 0;
  double good = 1, bad = 0;
  // If 11 levels are affordable, 2, 4 and 8 fit and 16 fails; then 12 fails, 10 fits and 11 fits.
  // Throughout, good is a count that fits and bad one that does not.
  while (good < cap) {
    const double next = std::min(cap, good * 2);
    if (!fits(next)) {
      bad = next;
      break;
    }
    good = next;
  }
  // No failing count was found, so the cap itself fits.
  if (bad == 0) return good;
  while (bad - good > 1) {
    const double mid = std::floor((good + bad) / 2);
    (fits(mid) ? good : bad) = mid;
  }
  return good;
}

// Must run after the item's level, requirements, price and count are set. On entry requirementsMet
// holds the item's own condition, on return also the shared ones. ownedDisplay keeps an item on
// show while its next step is still out of reach.
void sawmillFinishItem(const SawmillShopContext& ctx, SawmillShopItem& item, bool pathOpen, bool ownedDisplay) {
  const bool maxed = item.level >= item.max;
  item.requirementsMet = pathOpen && ctx.level >= item.requiredLevel &&
                         ctx.c.workbenchLevel >= item.requiredWorkbench && item.requirementsMet;
  // A maxed item stays visible although it can no longer be bought.
  item.visible = ctx.shopVisible && pathOpen && (item.requirementsMet || maxed || ownedDisplay);
  item.canBuy = item.visible && item.requirementsMet && !maxed && ctx.covers(item.costs);
  // Clearing the count first lets the next line fall back to the price of a single level for an
  // item that can't be bought.
  if (!item.canBuy) item.maxBuyCount = 0;
  if (item.maxBuyCount < 1) item.maxCosts = item.costs;
}

SawmillShopItem buildSawmillItem(const SawmillShopContext& ctx, std::string_view id) {
  const CarpentryState& c = ctx.c;
  const SawmillProduction& p = c.production;
  const bool workshop = p.workshopUnlocked;
  // Mastery has no flag of its own: buying it sets the expansion level to 1, and the expansion
  // item goes on from there.
  const bool masteryOwned = p.expansionLevel >= 1;
  SawmillShopItem item;
  item.id = std::string(id);
  item.nestComplete = ctx.nestComplete;
  item.requirementsMet = true;  // the item's own extra conditions; sawmillFinishItem adds the shared ones

  if (auto scaling = sawmillScalingFromId(id)) {
    const double level = *scaling == SawmillScaling::Forestry ? p.upgrades.forestry
                         : *scaling == SawmillScaling::Timber ? p.upgrades.timber
                                                              : p.upgrades.saw;
    item.level = level;
    item.max = SAWMILL_SCALING_MAX;
    const bool saw = *scaling == SawmillScaling::Saw;
    // Bench stage 2 is asked only for the first saw level.
    item.requiredWorkbench = saw && level == 0 ? 2 : 1;
    item.costs = sawmillScalingCost(*scaling, level, p.expansionLevel);
    const bool pathOpen = !saw || workshop;
    const bool reqs = pathOpen && ctx.level >= 1 && c.workbenchLevel >= item.requiredWorkbench;
    // The search is skipped while a requirement is unmet, since the count would be dropped anyway.
    item.maxBuyCount = reqs ? sawmillScalingMaxCount(ctx, *scaling, level, item.max - level) : 0;
    if (item.maxBuyCount >= 1) item.maxCosts = sawmillScalingCostSum(*scaling, level, item.maxBuyCount, p.expansionLevel);
    auto bonus = [&](double l) {
      switch (*scaling) {
        case SawmillScaling::Forestry:
          return sawmillForestryFactor(l);
        case SawmillScaling::Timber:
          return sawmillTimberFactor(l);
        case SawmillScaling::Saw:
          break;
      }
      // The saw's share of sawmillPlanksPerCut, without bench and expansion; the two must change
      // together.
      return 1 + 0.1 * clampNumber(l, 0, SAWMILL_SCALING_MAX);
    };
    item.effect = *scaling == SawmillScaling::Timber ? "wood" : saw ? "plank" : "twigs";
    item.currentBonus = bonus(level);
    item.nextBonus = bonus(std::min(item.max, level + 1));
    // Previews the affordable count, or one level when none is affordable. At the top level the
    // factor functions clamp the extra level away.
    item.maxBonus = bonus(level + std::max(1.0, item.maxBuyCount));
    sawmillFinishItem(ctx, item, pathOpen, false);
    return item;
  }

  if (id == "workshop") {
    item.level = workshop ? 1 : 0;
    item.max = 1;
    item.unlocks = {"tools", "bench"};
    item.costs = {0, SAWMILL_WORKSHOP_WOOD, 0};
    item.maxBuyCount = 1;
    // Opens once timber and forestry both reach 5, and stays open when owned.
    const bool pathOpen = workshop || (p.upgrades.timber >= 5 && p.upgrades.forestry >= 5);
    sawmillFinishItem(ctx, item, pathOpen, false);
    // sawmillFinishItem fills maxCosts only for a count below 1, so a buyable one-off sets it
    // here.
    if (item.canBuy) item.maxCosts = item.costs;
    return item;
  }

  if (id == "bench") {
    const int stage = static_cast<int>(c.workbenchLevel);
    item.level = stage;
    item.max = 3;
    if (stage == 1) item.unlocks = {"saw"};
    item.requiredLevel = sawmillBenchRequiredLevel(std::min(3, stage + 1));
    // At stage 3 there is nothing left to buy and no bench price is set.
    if (stage < 3) item.costs = sawmillBenchCost(stage + 1);
    item.maxBuyCount = 1;
    item.effect = "plank";
    item.currentBonus = stage;
    item.nextBonus = std::min(3, stage + 1);
    item.maxBonus = item.nextBonus;
    sawmillFinishItem(ctx, item, workshop, workshop);
    if (item.canBuy) item.maxCosts = item.costs;
    return item;
  }

  if (id == "tools") {
    const int level = static_cast<int>(p.toolLevel);
    item.level = level;
    item.max = SAWMILL_TOOL_STEPS;
    // Shown only when the next step is the last one, as mastery needs all the tools.
    if (level == SAWMILL_TOOL_STEPS - 1) item.unlocks = {"mastery"};
    const SawmillToolStep& step = sawmillToolStep(std::min(level, SAWMILL_TOOL_STEPS - 1));
    item.requiredLevel = step.level;
    item.requiredWorkbench = step.workbench;
    if (level < SAWMILL_TOOL_STEPS) item.costs = step.costs;
    // Successive steps while each one's own requirements hold and the sum is affordable.
    SawmillCosts sum;
    int count = 0;
    if (workshop) {
      // At sawmill level 22 with bench 2 and enough stock, a start from 0 takes the steps for
      // levels 10, 15 and 20 and stops at 25: count 3 for 2500000 twigs, 150 wood and 1500 planks.
      for (int s = level; s < SAWMILL_TOOL_STEPS; ++s) {
        const SawmillToolStep& next = sawmillToolStep(s);
        if (ctx.level < next.level || c.workbenchLevel < next.workbench) break;
        // Tested on a copy, so sum keeps the last total that was affordable.
        SawmillCosts trial = sum;
        trial += next.costs;
        if (!ctx.covers(trial)) break;
        sum = trial;
        ++count;
      }
    }
    item.maxBuyCount = count;
    if (count >= 1) item.maxCosts = sum;
    item.effect = "twigs";
    item.currentBonus = sawmillToolsTwigFactor(level);
    item.nextBonus = sawmillToolsTwigFactor(std::min(SAWMILL_TOOL_STEPS, level + 1));
    item.maxBonus = sawmillToolsTwigFactor(level + std::max(1, count));
    sawmillFinishItem(ctx, item, workshop, workshop);
    return item;
  }

  if (id == "mastery" || id == "expansion") {
    const bool mastery = id == "mastery";
    const double x = p.expansionLevel;
    item.level = mastery ? (masteryOwned ? 1 : 0) : x;
    item.max = mastery ? 1 : SAWMILL_EXPANSION_MAX;
    if (mastery) item.unlocks = {"expansion"};
    item.requiredLevel = kSawmillMasteryLevel;
    item.requiredWorkbench = 3;
    // Owning mastery stands in for the full tools level, but the nest must be complete for both
    // items.
    item.requirementsMet = ctx.nestComplete && (p.toolLevel >= SAWMILL_TOOL_STEPS || masteryOwned);
    // Mastery is the step from expansion level 0, so it takes that level's price.
    item.costs = sawmillExpansionCost(mastery ? 0 : x);
    const bool pathOpen = workshop && (mastery || masteryOwned);
    const bool reqs = pathOpen && item.requirementsMet && ctx.level >= item.requiredLevel && c.workbenchLevel >= 3;
    SawmillCosts sum;
    double count = 0;
    if (reqs && mastery) {
      // Affordability is not tested here; sawmillFinishItem clears the count if the price isn't
      // covered.
      count = masteryOwned ? 0 : 1;
      sum = item.costs;
    } else if (reqs) {
      // The price of an expansion level has no closed sum here, so levels are added one by one
      // until the total is no longer covered.
      for (double l = x; l < SAWMILL_EXPANSION_MAX; ++l) {
        SawmillCosts trial = sum;
        trial += sawmillExpansionCost(l);
        if (!ctx.covers(trial)) break;
        sum = trial;
        ++count;
      }
    }
    item.maxBuyCount = count;
    if (count >= 1) item.maxCosts = sum;
    item.effect = "all";
    item.currentBonus = sawmillExpansionFactor(x);
    item.nextBonus = sawmillExpansionFactor(mastery ? 1 : std::min(SAWMILL_EXPANSION_MAX, x + 1));
    item.maxBonus = mastery ? item.nextBonus : sawmillExpansionFactor(x + std::max(1.0, count));
    // Once owned, expansion stays on show even while its requirements are unmet.
    sawmillFinishItem(ctx, item, pathOpen, !mastery && x >= 1 && workshop);
    return item;
  }
  // No branch knew the id, so the true set at the start is taken back.
  item.requirementsMet = false;
  return item;
}

SawmillShopContext makeSawmillContext(const SawmillHost& host, const CarpentryState& c) {
  const SawmillNestFacts facts = host.nestFacts();
  return {host, c, sawmillShopVisible(facts), sawmillGrandNestComplete(facts.tier, facts.tierTwigsProgress),
          sawmillLevel(c.production.xp)};
}

Json sawmillCostsJson(const SawmillCosts& costs) {
  Json out = Json::object();
  out["twigs"] = costs.twigs;
  out["wood"] = costs.wood;
  out["plank"] = costs.plank;
  return out;
}

}  // namespace

bool sawmillGrandNestComplete(double tier, double tierTwigsProgress) {
  return tier >= 3 && tierTwigsProgress >= kGrandNestTwigs;
}

SawmillShopItem sawmillShopItem(const SawmillHost& host, std::string_view id) {
  const CarpentryState* c = host.carpentry();
  // Without a record only the id is filled in.
  if (!c) return SawmillShopItem{std::string(id)};
  return buildSawmillItem(makeSawmillContext(host, *c), id);
}

SawmillShopSnapshot getSawmillShopSnapshot(const SawmillHost& host) {
  SawmillShopSnapshot snap;
  // Read before the null check, so the stock shows even when there is no carpentry record and the
  // item list stays empty.
  snap.twigs = host.nestTwigs();
  snap.wood = host.nestWood();
  const CarpentryState* c = host.carpentry();
  if (!c) return snap;
  const SawmillShopContext ctx = makeSawmillContext(host, *c);
  snap.visible = ctx.shopVisible;
  snap.workshopUnlocked = c->production.workshopUnlocked;
  snap.workbenchLevel = c->workbenchLevel;
  snap.skillLevel = ctx.level;
  snap.plank = c->production.stock.plank;
  for (const char* id : SAWMILL_ITEM_IDS) snap.items.push_back(buildSawmillItem(ctx, id));
  return snap;
}

bool purchaseSawmillUpgrade(SawmillHost& host, std::string_view id, double expectedLevel, bool max) {
  CarpentryState* c = host.carpentry();
  if (!c) return false;
  const SawmillShopItem item = buildSawmillItem(makeSawmillContext(host, *c), id);
  // The level must be the one the caller saw. If two requests both expect level 3, the first
  // raises it to 4 and the second is refused, so a repeated click doesn't buy twice.
  if (!item.canBuy || !std::isfinite(expectedLevel) || item.level != expectedLevel) return false;
  const double count = max ? item.maxBuyCount : 1;
  if (count < 1) return false;
  const SawmillCosts& costs = max ? item.maxCosts : item.costs;
  // spendNest relies on its caller having checked the nest's cover, and planks are taken from a
  // separate stock.
  if (!host.nestCovers(costs.twigs, costs.wood) || c->production.stock.plank < costs.plank) return false;

  host.spendNest(costs.twigs, costs.wood);
  SawmillProduction& p = c->production;
  p.stock.plank = std::max(0.0, p.stock.plank - costs.plank);
  if (id == "workshop") {
    p.workshopUnlocked = true;
  } else if (id == "bench") {
    c->workbenchLevel = std::min(3.0, c->workbenchLevel + 1);
  } else if (id == "tools") {
    p.toolLevel = std::min<double>(SAWMILL_TOOL_STEPS, p.toolLevel + count);
  } else if (id == "mastery") {
    // Can be set outright: an owned mastery counts as maxed and was refused above, so a higher
    // expansion level is not overwritten.
    p.expansionLevel = 1;
  } else if (id == "expansion") {
    p.expansionLevel = std::min(SAWMILL_EXPANSION_MAX, p.expansionLevel + count);
  } else if (id == "forestry") {
    p.upgrades.forestry = std::min(SAWMILL_SCALING_MAX, p.upgrades.forestry + count);
  } else if (id == "timber") {
    p.upgrades.timber = std::min(SAWMILL_SCALING_MAX, p.upgrades.timber + count);
  } else if (id == "saw") {
    p.upgrades.saw = std::min(SAWMILL_SCALING_MAX, p.upgrades.saw + count);
  }
  c->revision += 1;
  host.playPurchaseSound();
  // Comes last, so the host sees the new level and the reduced stock together.
  host.notifyNestChanged();
  return true;
}

Json toJson(const SawmillShopSnapshot& snap) {
  Json out = Json::object();
  out["visible"] = snap.visible;
  out["workshopUnlocked"] = snap.workshopUnlocked;
  out["workbenchLevel"] = snap.workbenchLevel;
  out["skillLevel"] = snap.skillLevel;
  Json stock = Json::object();
  // Twigs and wood go out in the stored form the host gave, while planks are a plain number.
  stock["twigs"] = snap.twigs;
  stock["wood"] = snap.wood;
  stock["plank"] = snap.plank;
  out["stock"] = stock;
  Json items = Json::array();
  for (const SawmillShopItem& item : snap.items) {
    Json i = Json::object();
    i["id"] = item.id;
    i["visible"] = item.visible;
    i["level"] = item.level;
    i["max"] = item.max;
    i["unlocks"] = item.unlocks;
    i["requiredLevel"] = item.requiredLevel;
    i["requiredWorkbench"] = item.requiredWorkbench;
    i["requirementsMet"] = item.requirementsMet;
    i["nestComplete"] = item.nestComplete;
    i["effect"] = item.effect;
    i["currentBonus"] = item.currentBonus;
    i["nextBonus"] = item.nextBonus;
    i["maxBonus"] = item.maxBonus;
    i["costs"] = sawmillCostsJson(item.costs);
    i["canBuy"] = item.canBuy;
    i["maxBuyCount"] = item.maxBuyCount;
    i["maxCosts"] = sawmillCostsJson(item.maxCosts);
    items.push_back(std::move(i));
  }
  out["items"] = std::move(items);
  return out;
}

}  // namespace qwib
