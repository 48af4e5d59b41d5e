/*
 * Turns the shop snapshots into a flat, ordered list of display records holding texts, levels,
 * effects and buttons. buildNestShopItems drives it: each snapshot that is present goes to a
 * helper for its family, and each helper appends to the same vector, so the order of the calls is
 * the order on screen. Wording goes through nestShopText, which falls back to built-in English,
 * and numbers through the caller's format function. Cards outside the sawmill get their button
 * from nestShopPriceButton and then overwrite parts of it for locked or finished items, while the
 * sawmill rows assemble their own. Nothing is bought or changed here.
 */
#include "game/ui/nest_shop/nest_shop_items.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/i18n/localization.h"
#include "game/i18n/text_format.h"

namespace qwib {

namespace {

using NestShopFormat = std::function<std::string(double)>;

// A twig upgrade's row of the cultivation snapshot.
struct NestTwigCardRow {
  // buildNestShopItems fills this struct by position from brace lists, so the order of the fields
  // is part of its contract: level, maximum, cost, affordable, current value, next value.
  // Reordering them means changing all three lists there.
  int level = 0;
  int maxLevel = 0;
  double cost = 0;
  bool affordable = false;
  double value = 0;
  double nextValue = 0;
};

// Looks the template up first and fills it afterwards, so a translated template can place {name}
// or {level} wherever its grammar needs them.
std::string nestShopFill(std::string_view key, std::string_view english, TextValues values) {
  return fillPlaceholders(nestShopText(key, english), values, false);
}

std::string nestShopCount(int n) { return std::to_string(n); }

std::string nestShopLevelText(int level, int max) { return nestShopCount(level) + "/" + nestShopCount(max); }

// The cost part of an accessible label: the amounts with their currency names.
std::string nestShopCostLabel(const std::vector<NestShopCostChip>& costs) {
  // The text is built from the chips that are already formatted, so the spoken amounts match the
  // visible ones, abbreviations included. Two chips read like "5 Twigs, 3 Planks", and an empty
  // list gives an empty string.
  std::string out;
  for (const NestShopCostChip& c : costs) {
    if (!out.empty()) out += ", ";
    // Planks have their own text key, and the other currencies are looked up as "currencies." plus
    // their id. Without a translation, the raw id itself becomes the spoken name.
    const std::string key = c.currency == "plank" ? "misc.nestShopPlanks" : "currencies." + c.currency;
    out += c.text + " " + nestShopText(key, c.currency == "plank" ? "Planks" : c.currency);
  }
  return out;
}

// A single-currency button: affordable or expensive, or MAX once maxed.
NestShopButton nestShopPriceButton(std::string attr, std::string value, bool maxed, bool affordable, double cost,
                                   std::string_view currency, const std::string& actionLabel,
                                   const std::string& maxedLabel, const NestShopFormat& format) {
  // The state is settled in a fixed order: maxed wins over affordable, and a maxed button returns
  // early with no cost chips. Callers rely on that and replace only the text when they want
  // another word than MAX.
  NestShopButton b;
  b.attr = std::move(attr);
  b.value = std::move(value);
  if (maxed) {
    b.state = "maxed";
    b.text = nestShopText("misc.nestShopMax", "MAX");
    b.label = maxedLabel;
    return b;
  }
  b.state = affordable ? "affordable" : "expensive";
  // The chip's missing flag stays false here, because this button reports a shortfall only through
  // its "expensive" state. The chip has to be pushed before the label is built, as the label reads
  // b.costs.
  b.costs.push_back({std::string(currency), format(cost), false});
  b.label = actionLabel + ": " + nestShopCostLabel(b.costs);
  return b;
}

// The values arrive already formatted, so 0.2 and 0.4 would come out as "0.2 > 0.4". Units are
// added by the caller, once, after the pair.
std::string nestShopArrow(const std::string& now, const std::string& next) { return now + " > " + next; }

// Two names come in on purpose: name is the visible heading, such as "TWIG VALUE", and labelName
// is the form used inside the accessible sentences, such as "Twig Value".
NestShopItemView nestTwigCard(std::string_view key, const NestTwigCardRow& row, std::string_view nameKey,
                              std::string_view name, std::string_view descKey, std::string_view desc,
                              std::string_view labelKey, std::string_view labelName, std::string_view unitKey,
                              std::string_view unit, const NestShopFormat& format) {
  NestShopItemView v;
  v.key = std::string(key);
  v.shownLevel = row.level;
  // A level above the maximum also counts as maxed, so a lowered maximum still closes the card.
  // The same flag drives the owned state, the effect text, the buy button and the hiding of MAX.
  const bool maxed = row.level >= row.maxLevel;
  v.owned = maxed;
  v.title = nestShopText(nameKey, name);
  v.description = nestShopText(descKey, desc);
  v.level = nestShopLevelText(row.level, row.maxLevel);
  const std::string unitText = nestShopText(unitKey, unit);
  // A maxed card shows the current value alone, because nextValue has no meaning once there is no
  // further level.
  v.effect = maxed ? format(row.value) + " " + unitText
                   : nestShopArrow(format(row.value), format(row.nextValue)) + " " + unitText;
  v.accent = "#d8a24a";
  const std::string label = nestShopText(labelKey, labelName);
  const std::string action = nestShopFill("misc.nestShopUpgradeLabel", "Upgrade {name}", {{"name", label}});
  const std::string lvl = nestShopCount(row.level), mx = nestShopCount(row.maxLevel);
  const std::string maxedLabel = nestShopFill("misc.nestShopMaxedLabel", "{name} at maximum, {level} of {max}",
                                              {{"name", label}, {"level", lvl}, {"max", mx}});
  v.buy = nestShopPriceButton("data-nest-shop-action", std::string(key), maxed, row.affordable, row.cost, "twigs",
                              action, maxedLabel, format);
  // The MAX button is filled in even on a maxed card and then hidden through maxHidden, so its
  // fields are set in both cases. Its action is the key plus a suffix, for example
  // "peck-power-max".
  v.hasMax = true;
  v.max.attr = "data-nest-shop-action";
  v.max.value = std::string(key) + "-max";
  // Buying in bulk is open as soon as one level can be paid for, so it shares the flag of the
  // single purchase.
  v.max.state = row.affordable ? "affordable" : "expensive";
  v.max.text = nestShopText("misc.nestShopMax", "MAX");
  v.max.label = nestShopFill("misc.nestShopBuyMaxLabel", "Buy as many {name} levels as you can afford",
                             {{"name", label}});
  v.maxHidden = maxed;
  return v;
}

// A building is bought once, so ownership stands in for a level: "0/1" before and "1/1" after.
// shownLevel keeps its default of 0 on these tiles.
NestShopItemView nestBuildingTile(std::string_view key, const NestShopItem& row, std::string_view nameKey,
                                  std::string_view name, std::string_view descKey, std::string_view desc,
                                  std::string effect, const NestShopFormat& format) {
  NestShopItemView v;
  v.key = std::string(key);
  v.tile = true;
  v.owned = row.owned;
  v.title = nestShopText(nameKey, name);
  v.description = nestShopText(descKey, desc);
  v.level = nestShopLevelText(row.owned ? 1 : 0, 1);
  v.effect = std::move(effect);
  v.accent = "#78bda5";
  const std::string action = nestShopFill("misc.nestShopBuyLabel", "Buy {name}", {{"name", v.title}});
  // The fixed "1 of 1" is correct because nestShopPriceButton uses this label only when the
  // building is owned.
  const std::string maxedLabel = nestShopFill("misc.nestShopMaxedLabel", "{name} at maximum, {level} of {max}",
                                              {{"name", v.title}, {"level", "1"}, {"max", "1"}});
  v.buy = nestShopPriceButton("data-nest-shop-action", std::string(key), row.owned, row.affordable, row.price, "twigs",
                              action, maxedLabel, format);
  // Replaces only the visible word. The state remains "maxed" and the cost list remains empty, as
  // nestShopPriceButton left them.
  if (row.owned) v.buy.text = nestShopText("misc.nestShopOwned", "OWNED");
  return v;
}

// One card stands for the whole chain of box upgrades. The stage picks the title, description,
// count and effect, while the key and the button's action stay "tree-box" throughout, so the
// element keeps its identity as the stages advance.
void nestTreeBoxCard(const NestCultivationShopSnapshot& s, const NestShopFormat& format,
                     std::vector<NestShopItemView>& out) {
  NestShopItemView v;
  v.key = "tree-box";
  const std::string stage = nestTreeBoxStage(s);
  // The gold accent already starts at the evolution that leads to quad boxes, not only once quad
  // boxes can be bought.
  const bool quadStages = stage == "quad-evolution" || stage == "quad" || stage == "maxed";
  v.accent = quadStages ? "#f0c85a" : "#78bda5";
  v.owned = stage == "maxed";
  if (stage == "box") {
    v.title = nestShopText("misc.nestShopTreeBox", "GROWING BOX");
    v.description = nestShopText("misc.nestShopTreeBoxDesc", "Grows a tree outside the nest.");
    v.level = nestShopLevelText(s.mainBoxCount, s.treeBoxLimit);
    // The cast drops any fraction instead of rounding, so 12.9 seconds would read as "12s".
    const std::string seconds = nestShopCount(static_cast<int>(s.growthSeconds));
    v.effect = s.fertilizer.owned
                   ? nestShopFill("misc.nestShopGrowFertilized", "{seconds}s with Fertilizer", {{"seconds", seconds}})
                   : nestShopFill("misc.nestShopGrowTime", "{seconds}s to grow", {{"seconds", seconds}});
  } else if (stage == "evolution") {
    v.title = nestShopText("misc.nestShopTreeBoxEvolution", "EVOLVE GROWING BOX");
    v.description =
        nestShopText("misc.nestShopTreeBoxEvolutionDesc", "Unlocks the transformation of boxes into double boxes.");
    // The two evolution stages are single unlocks, so their count is a fixed "0/1". The card moves
    // on to another stage once the unlock is bought, which is why "1/1" is not needed here.
    v.level = nestShopLevelText(0, 1);
    v.effect = nestShopText("misc.nestShopUnlocksDoubleBoxes", "UNLOCKS DOUBLE BOXES");
  } else if (stage == "specialize") {
    v.title = nestShopText("misc.nestShopTreeBoxSpecialized", "SPECIALIZED GROWING BOX");
    v.description = nestShopText("misc.nestShopTreeBoxSpecializedDesc", "Adds +1 tree to the box.");
    v.level = nestShopLevelText(s.specializedCount, s.treeBoxLimit);
    v.effect = nestShopText("misc.nestShopTreesOneToTwo", "1 → 2 trees per box");
  } else if (stage == "quad-evolution") {
    v.title = nestShopText("misc.nestShopTreeBoxQuadEvolution", "EVOLVE TO QUAD BOX");
    v.description =
        nestShopText("misc.nestShopTreeBoxQuadEvolutionDesc", "Unlocks the transformation of double beds into quad beds.");
    v.level = nestShopLevelText(0, 1);
    v.effect = nestShopText("misc.nestShopTreesTwoToFour", "2 → 4 trees per box");
  } else {
    // The "quad" and "maxed" stages share this branch: both show quadrupleCount against the box
    // limit, and only owned tells them apart.
    v.title = nestShopText("misc.nestShopTreeBoxQuad", "QUAD GROWING BOX");
    v.description = nestShopText("misc.nestShopTreeBoxQuadDesc", "Adds +2 trees to the bed.");
    v.level = nestShopLevelText(s.quadrupleCount, s.treeBoxLimit);
    v.effect = nestShopText("misc.nestShopTreesTwoToFour", "2 → 4 trees per box");
  }
  // Has to come after the stage branches, because the label is built from the title they set.
  const std::string action = nestShopFill("misc.nestShopBuyLabel", "Buy {name}", {{"name", v.title}});
  // Counts quadruple boxes whatever the stage, which fits because the label is used only when the
  // stage is "maxed".
  const std::string maxedLabel = nestShopFill("misc.nestShopMaxedLabel", "{name} at maximum, {level} of {max}",
                                              {{"name", v.title},
                                               {"level", nestShopCount(s.quadrupleCount)},
                                               {"max", nestShopCount(s.treeBoxLimit)}});
  // The currency comes from the snapshot here, unlike the fixed "twigs" of the other cards, so the
  // stages can be priced in different currencies.
  v.buy = nestShopPriceButton("data-nest-shop-action", "tree-box", v.owned, s.treeBoxAffordable, s.treeBoxCost,
                              s.treeBoxCostCurrency, action, maxedLabel, format);
  // The quadruple evolution waits for the nest tier: the requirement replaces the cost.
  if (stage == "quad-evolution" && s.nestTier < s.treeBoxQuadEvolutionRequiredNestTier - 1) {
    v.requirement = nestShopFill("misc.nestShopRequiresNestTier", "REQUIRES NEST TIER {tier}",
                                 {{"tier", nestShopCount(s.treeBoxQuadEvolutionRequiredNestTier)}});
    v.buy.state = "expensive";
    // nestShopPriceButton has already added a price chip and a label with the cost, so both must
    // be replaced or the locked button would still quote a price.
    v.buy.costs.clear();
    v.buy.text = v.requirement;
    v.buy.label = action + ": " + v.requirement;
  }
  out.push_back(std::move(v));
}

void nestTreeBoxExpansionCard(const NestCultivationShopSnapshot& s, const NestShopFormat& format,
                              std::vector<NestShopItemView>& out) {
  // Adds nothing while hidden, so callers can't assume that each helper appends an item.
  if (!s.expansionVisible) return;
  NestShopItemView v;
  v.key = "tree-box-expansion";
  v.accent = "#f0c85a";
  // Reaching the limit finishes the card, and so does a limit of 0, since a count of 0 already
  // meets it.
  v.owned = s.expansionCount >= s.expansionLimit;
  v.title = nestShopText("misc.nestShopTreeBoxExpansion", "BED EXPANSION");
  v.description = nestShopText("misc.nestShopTreeBoxExpansionDesc", "Adds a bed prepared for 4 trees.");
  v.level = nestShopLevelText(s.expansionCount, s.expansionLimit);
  v.effect = nestShopText("misc.nestShopNewBed", "NEW BED WITH 4 TREES");
  const std::string action = nestShopFill("misc.nestShopBuyLabel", "Buy {name}", {{"name", v.title}});
  const std::string maxedLabel =
      nestShopFill("misc.nestShopMaxedLabel", "{name} at maximum, {level} of {max}",
                   {{"name", v.title},
                    {"level", nestShopCount(s.expansionCount)},
                    {"max", nestShopCount(s.expansionLimit)}});
  v.buy = nestShopPriceButton("data-nest-shop-action", "tree-box-expansion", v.owned, s.expansionAffordable,
                              s.expansionCost, "twigs", action, maxedLabel, format);
  out.push_back(std::move(v));
}

// The texts of one riverside building. The views point at string literals, which live as long as
// the program, so the table can be constexpr and needs no copies.
struct NestRiversideText {
  std::string_view id, nameKey, name, descKey, desc;
};
// Looked up by id, so the order of the rows doesn't affect the shop. The order on screen comes
// from the calls in buildNestShopItems.
constexpr NestRiversideText kNestRiversideTexts[] = {
    {"grove", "misc.nestShopGrove", "RIVERSIDE GROVE", "misc.nestShopGroveDesc",
     "Adds four trees on the other riverbank per level."},
    {"pollinator", "misc.nestShopPollinator", "POLLINATOR GARDEN", "misc.nestShopPollinatorDesc",
     "Increases Popcorn respawn speed and Seed production by 25%."},
    {"lumberyard", "misc.nestShopLumberyard", "WOOD WORKSHOP", "misc.nestShopLumberyardDesc",
     "Unlocks Wood collection and two upgrades paid with it. The Sawmill unlocks later. Converts half the final "
     "peck\u2019s excess damage into Twigs, up to 50% of a tree\u2019s value."},
    {"compost", "misc.nestShopCompost", "COMPOST BIN", "misc.nestShopCompostDesc",
     "Every 20 felled trees double the Twigs from one bed\u2019s next four harvests."},
    {"nursery", "misc.nestShopNursery", "HATCHERY NURSERY", "misc.nestShopNurseryDesc",
     "Reduces hybrid incubation time by 25%."},
};

// Maps the snapshot's requirement key to a full sentence. A key that isn't listed gives an empty
// string, so a new kind of requirement needs a line here.
std::string nestRiversideRequirement(std::string_view key) {
  if (key == "tier") return nestShopText("misc.nestShopRequiresTier", "REQUIRES NEST IV \u00b7 EVO 6");
  if (key == "fields") return nestShopText("misc.nestShopRequiresFields", "REQUIRES CORN AND SUNFLOWERS");
  if (key == "boxes") return nestShopText("misc.nestShopRequiresBoxes", "REQUIRES QUADRUPLE BEDS");
  if (key == "breeding") return nestShopText("misc.nestShopRequiresBreeding", "REQUIRES HATCHERY");
  return "";
}

void nestRiversideItem(const NestRiversideShopSnapshot& rs, std::string_view id, const NestShopFormat& format,
                       std::vector<NestShopItemView>& out) {
  // The item needs both a snapshot row and an entry in the text table. If either is absent nothing
  // is added, which keeps unknown ids out of the shop.
  const auto row = std::find_if(rs.items.begin(), rs.items.end(), [id](const NestRiversideShopItem& r) { return r.id == id; });
  if (row == rs.items.end()) return;
  // Shown while the section is, or once built.
  if (!rs.visible && row->level <= 0) return;
  const NestRiversideText* text = nullptr;
  for (const NestRiversideText& t : kNestRiversideTexts) {
    if (t.id == id) text = &t;
  }
  if (!text) return;
  NestShopItemView v;
  // The item key carries a "riverside-" prefix to match nestShopItemSlots, while the button below
  // sends the bare row id. The two are not interchangeable.
  v.key = "riverside-" + std::string(id);
  v.shownLevel = row->level;
  // The grove is the one riverside entry drawn as a card. This must agree with the tile flags in
  // nestShopItemSlots.
  v.tile = id != "grove";
  v.accent = "#6fb3d9";
  v.owned = row->level >= row->maxLevel;
  v.title = nestShopText(text->nameKey, text->name);
  v.description = nestShopText(text->descKey, text->desc);
  v.level = nestShopLevelText(row->level, row->maxLevel);
  if (id == "grove") {
    // Each level stands for four trees, so level 3 reads "12 trees". The other buildings leave the
    // effect empty.
    v.effect = nestShopFill("misc.nestShopGroveTrees", "{count} trees", {{"count", nestShopCount(row->level * 4)}});
  }
  const std::string action = nestShopFill("misc.nestShopBuyLabel", "Buy {name}", {{"name", v.title}});
  const std::string complete = nestShopText("misc.nestShopComplete", "COMPLETE");
  // Affordability alone isn't enough: an unmet requirement or the snapshot's own maxed flag also
  // keeps the button from showing as affordable.
  const bool canBuy = row->requirementMet && !row->maxed && row->affordable;
  v.buy = nestShopPriceButton("data-nest-riverside-buy", row->id, v.owned, canBuy, row->price, "twigs", action,
                              v.title + ": " + complete, format);
  // Completion is tested before the requirement, so a finished building shows COMPLETE even if its
  // requirement no longer holds.
  if (v.owned) {
    v.buy.text = complete;
  } else if (!row->requirementMet) {
    // A row that is locked without naming a reason falls back to the nest tier sentence.
    v.requirement = nestRiversideRequirement(row->missingRequirement.empty() ? "tier" : row->missingRequirement);
    v.buy.state = "expensive";
    v.buy.costs.clear();
    v.buy.text = v.requirement;
    v.buy.label = action + ": " + v.requirement;
  }
  out.push_back(std::move(v));
}

void nestBreedingTile(const FishBreedingShopSnapshot& b, const NestShopFormat& format,
                      std::vector<NestShopItemView>& out) {
  // An unlocked lake stays listed even when the snapshot no longer marks it visible, so a purchase
  // doesn't vanish from the shop.
  if (!b.visible && !b.unlocked) return;
  NestShopItemView v;
  v.key = "fish-breeding";
  v.tile = true;
  v.accent = "#55cbd3";
  v.owned = b.unlocked;
  v.title = nestShopText("misc.nestShopBreedingLake", "BREEDING LAKE");
  v.description = nestShopText("misc.nestShopBreedingLakeDesc",
                               "Permanent: breed hybrids, hatch faster by fishing and keep them through evolution.");
  v.level = nestShopLevelText(b.unlocked ? 1 : 0, 1);
  // Unlike the riverside and box requirements, this one is information only: it is set in both
  // states and doesn't replace the price or the state of the button.
  v.requirement = nestShopFill("misc.nestShopBreedingRequirement", "EVOLUTION {evolution} \u00b7 {amount} RESONANCE",
                               {{"evolution", nestShopCount(static_cast<int>(b.requiredEvolution))},
                                {"amount", format(b.requiredResonance)}});
  if (!b.unlocked) v.effect = v.requirement;
  const std::string action = nestShopFill("misc.nestShopBuyLabel", "Buy {name}", {{"name", v.title}});
  // The action sent is "fish-breeding-upgrade", which differs from the item key "fish-breeding".
  v.buy = nestShopPriceButton("data-nest-shop-action", "fish-breeding-upgrade", b.unlocked, b.canAffordUpgrade,
                              b.upgradeCost, "twigs", action, v.title + ": " + nestShopText("misc.nestShopOwned", "OWNED"),
                              format);
  if (b.unlocked) v.buy.text = nestShopText("misc.nestShopOwned", "OWNED");
  out.push_back(std::move(v));
}

// ---- the sawmill ----

struct NestSawmillText {
  std::string_view id, nameKey, name, descKey, desc;
  bool tile;
};
// The order of these rows is the order of the sawmill items in the shop, because nestSawmillItems
// walks this table and not the snapshot. It has to stay in step with nestShopItemSlots, tile flags
// included.
constexpr NestSawmillText kNestSawmillTexts[] = {
    {"timber", "misc.nestShopSawmillTimber", "Timber recovery", "misc.nestShopSawmillTimberDesc",
     "More wood from every felled tree.", false},
    {"forestry", "misc.nestShopSawmillForestry", "Forest management", "misc.nestShopSawmillForestryDesc",
     "More Twigs from every tree of the nest.", false},
    {"workshop", "misc.nestShopSawmillWorkshop", "Sawmill", "misc.nestShopSawmillWorkshopDesc",
     "Opens the workshop, where wood is sawn into planks.", true},
    {"saw", "misc.nestShopSawmillSaw", "Precision cutting", "misc.nestShopSawmillSawDesc",
     "More planks from every cut.", false},
    {"bench", "misc.nestShopSawmillBench", "Sawmill workbench", "misc.nestShopSawmillBenchDesc",
     "A bigger workbench: more planks and XP per cut.", true},
    {"tools", "misc.nestShopSawmillTools", "Forest carpentry", "misc.nestShopSawmillToolsDesc",
     "Better tools: more Twigs and more XP per plank.", false},
    {"mastery", "misc.nestShopSawmillMastery", "Advanced sawmill", "misc.nestShopSawmillMasteryDesc",
     "Raises Twigs, wood and planks together.", true},
    {"expansion", "misc.nestShopSawmillExpansion", "Sawmill efficiency", "misc.nestShopSawmillExpansionDesc",
     "Raises Twigs, wood and planks together, level after level.", false},
};

// Returns a pointer into the static table, so it stays valid, or null for an unknown id, which the
// caller has to check.
const NestSawmillText* nestSawmillText(std::string_view id) {
  for (const NestSawmillText& t : kNestSawmillTexts) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// Any effect other than the three named ones gets the combined unit, which suits the upgrades that
// raise everything together.
std::string nestSawmillUnit(std::string_view effect) {
  if (effect == "twigs") return nestShopText("misc.nestShopUnitTwigYield", "Twig yield");
  if (effect == "wood") return nestShopText("misc.nestShopUnitWoodPerTree", "Wood per tree");
  if (effect == "plank") return nestShopText("misc.nestShopUnitPlanksPerWood", "Planks per wood");
  return nestShopText("misc.nestShopUnitAll", "Twigs \u00b7 Wood \u00b7 Planks");
}

// Compact tiles abbreviate: thousands as K below one million.
std::string nestSawmillAmount(double amount, bool compact, const NestShopFormat& format) {
  if (compact && amount >= 1000 && amount < 1000000) {
    // Keeps one decimal and rounds down: 12345 becomes floor(123.45) = 123, then 12.3, shown as
    // "12.3K". Rounding down also keeps 999999 at 999.9K instead of reaching 1000K. Amounts from
    // one million up go to format unchanged.
    const double k = std::floor(amount / 100) / 10;
    return format(k) + "K";
  }
  return format(amount);
}

std::vector<NestShopCostChip> nestSawmillChips(const SawmillCosts& c, const SawmillCosts& stock,
                                               bool compact, const NestShopFormat& format) {
  std::vector<NestShopCostChip> chips;
  // A currency with no cost gets no chip, and the chip order is fixed: twigs, wood, planks.
  // Missing compares the raw amounts, not the rounded text, and a stock exactly equal to the cost
  // is enough.
  if (c.twigs > 0) chips.push_back({"twigs", nestSawmillAmount(c.twigs, compact, format), stock.twigs < c.twigs});
  if (c.wood > 0) chips.push_back({"wood", nestSawmillAmount(c.wood, compact, format), stock.wood < c.wood});
  if (c.plank > 0) chips.push_back({"plank", nestSawmillAmount(c.plank, compact, format), stock.plank < c.plank});
  return chips;
}

std::string nestSawmillBonus(double bonus, const NestShopFormat& format) { return "x" + format(bonus); }

void nestSawmillItems(const SawmillShopSnapshot& cs, const NestShopFormat& format,
                      std::vector<NestShopItemView>& out) {
  if (!cs.visible) return;
  // The holdings are converted to plain numbers once, before the loop, and serve only to mark
  // chips as missing. Whether a purchase is possible comes from the row's canBuy.
  SawmillCosts stock;
  stock.twigs = readAmount(cs.twigs).toNumber();
  stock.wood = readAmount(cs.wood).toNumber();
  stock.plank = cs.plank;
  for (const NestSawmillText& t : kNestSawmillTexts) {
    const auto row = std::find_if(cs.items.begin(), cs.items.end(), [&](const SawmillShopItem& r) { return r.id == t.id; });
    // Rows that are absent or hidden are skipped one at a time, so the remaining items keep their
    // relative order.
    if (row == cs.items.end() || !row->visible) continue;
    NestShopItemView v;
    v.key = "sawmill-" + std::string(t.id);
    v.tile = t.tile;
    v.sawmill = true;
    v.accent = "#c08a52";
    v.shownLevel = static_cast<int>(row->level);
    v.owned = row->level >= row->max;
    const int level = static_cast<int>(row->level), max = static_cast<int>(row->max);
    v.title = nestShopText(t.nameKey, t.name);
    v.description = nestShopText(t.descKey, t.desc);
    // Only tiles list what they unlock. Ids without an entry in the text table are skipped, and if
    // none remain the sentence is left out instead of being printed with an empty list.
    if (t.tile && !row->unlocks.empty()) {
      std::string names;
      for (const std::string& u : row->unlocks) {
        const NestSawmillText* ut = nestSawmillText(u);
        if (!ut) continue;
        if (!names.empty()) names += ", ";
        names += nestShopText(ut->nameKey, ut->name);
      }
      if (!names.empty()) {
        v.description += " " + nestShopFill("misc.nestShopUnlocksAsYouProgress", "Unlocks {upgrades} as you progress.",
                                            {{"upgrades", names}});
      }
    }
    v.level = nestShopLevelText(level, max);
    const std::string unit = nestSawmillUnit(row->effect);
    v.effect = v.owned ? nestSawmillBonus(row->currentBonus, format) + " " + unit
                       : nestShopArrow(nestSawmillBonus(row->currentBonus, format),
                                       nestSawmillBonus(row->nextBonus, format)) + " " + unit;
    const std::string action = nestShopFill("misc.nestShopUpgradeLabel", "Upgrade {name}", {{"name", v.title}});
    // A reference into v, so it must not be used after v is moved into the list at the end of the
    // loop body.
    NestShopButton& b = v.buy;
    b.attr = "data-nest-carpentry-buy";
    b.value = row->id;
    // Three exclusive cases: finished, locked, or for sale. Only the last one fills in cost chips,
    // so a finished or locked button carries no price.
    if (v.owned) {
      b.state = "maxed";
      b.text = nestShopText("misc.nestShopMax", "MAX");
      b.label = nestShopFill("misc.nestShopMaxedLabel", "{name} at maximum, {level} of {max}",
                             {{"name", v.title}, {"level", nestShopCount(level)}, {"max", nestShopCount(max)}});
    } else if (!row->requirementsMet) {
      // Shows one obstacle at a time, in the order workbench, skill level, nest. With
      // requiredWorkbench 3 at workbench 2 and the level also too low, the player reads only
      // "Requires Workbench 3" until the workbench is raised.
      if (row->requiredWorkbench > cs.workbenchLevel) {
        v.requirement = nestShopFill("misc.nestShopRequiresWorkbench", "Requires Workbench {level}",
                                     {{"level", nestShopCount(static_cast<int>(row->requiredWorkbench))}});
      } else if (row->requiredLevel > cs.skillLevel) {
        v.requirement = nestShopFill("misc.nestShopSawmillLevel", "Sawmill Lv. {level}",
                                     {{"level", nestShopCount(static_cast<int>(row->requiredLevel))}});
      } else if (!row->nestComplete && (row->id == "mastery" || row->id == "expansion")) {
        v.requirement = nestShopText("misc.nestShopCompleteNestIv", "Complete Nest IV");
      } else {
        // Reached when the row reports unmet requirements but none of the checks above explains
        // them. The level text is the fallback, so a locked button still has wording.
        v.requirement = nestShopFill("misc.nestShopSawmillLevel", "Sawmill Lv. {level}",
                                     {{"level", nestShopCount(static_cast<int>(row->requiredLevel))}});
      }
      b.state = "expensive";
      b.text = v.requirement;
      b.label = action + ": " + v.requirement;
    } else {
      b.state = row->canBuy ? "affordable" : "expensive";
      // Tiles pass compact as true and get the K form, while cards show the amounts in full.
      b.costs = nestSawmillChips(row->costs, stock, t.tile, format);
      b.label = action + ": " + nestShopCostLabel(b.costs);
    }
    // Tiles are excluded from bulk buying, so their max button and preview fields keep their
    // defaults.
    if (!t.tile) {
      v.hasMax = true;
      v.max.attr = "data-nest-carpentry-max";
      v.max.value = row->id;
      v.max.state = row->maxBuyCount > 0 ? "affordable" : "expensive";
      // The number of levels the bulk purchase would add, such as "+5", in contrast to the fixed
      // MAX word on the twig cards.
      v.max.text = "+" + nestShopCount(static_cast<int>(row->maxBuyCount));
      v.max.label = nestShopFill("misc.nestShopBuyMaxLabel", "Buy as many {name} levels as you can afford",
                                 {{"name", v.title}});
      // A count of 0 hides the button too, so "+0" isn't offered.
      v.maxHidden = v.owned || !row->requirementsMet || row->maxBuyCount <= 0;
      // Compares the present bonus with the one after the whole bulk purchase, using maxBonus
      // where the card's normal effect line uses nextBonus. The costs below are likewise the total
      // for all those levels.
      v.maxPreviewEffect =
          nestSawmillBonus(row->currentBonus, format) + " \u2192 " + nestSawmillBonus(row->maxBonus, format) + " " + unit;
      v.maxPreviewCosts = nestSawmillChips(row->maxCosts, stock, false, format);
    }
    out.push_back(std::move(v));
  }
}

}  // namespace

std::string nestShopText(std::string_view key, std::string_view english) {
  std::string text = translateText(key);
  // A result that is empty or equal to the key counts as untranslated. A translation therefore
  // can't be identical to its own key, as the English text would replace it.
  return text.empty() || text == key ? std::string(english) : text;
}

const std::vector<NestShopItemSlot>& nestShopItemSlots() {
  // Built once on the first call and shared afterwards, so the returned reference stays valid. The
  // list must match what buildNestShopItems can produce in key, order and flags: a new item has to
  // be added in both places.
  static const std::vector<NestShopItemSlot> slots{
      {"tree-box", false, false},
      {"tree-box-expansion", false, false},
      {"riverside-grove", false, false},
      {"twig-value", false, false},
      {"peck-power", false, false},
      {"peck-rate", false, false},
      {"fertilizer", true, false},
      {"watering-well", true, false},
      {"cornfield", true, false},
      {"sunflower-field", true, false},
      {"grain-silo", true, false},
      {"specialized-fertilizer", true, false},
      {"fish-breeding", true, false},
      {"riverside-pollinator", true, false},
      {"riverside-lumberyard", true, false},
      {"riverside-compost", true, false},
      {"riverside-nursery", true, false},
      {"sawmill-timber", false, true},
      {"sawmill-forestry", false, true},
      {"sawmill-workshop", true, true},
      {"sawmill-saw", false, true},
      {"sawmill-bench", true, true},
      {"sawmill-tools", false, true},
      {"sawmill-mastery", true, true},
      {"sawmill-expansion", false, true},
  };
  return slots;
}

std::string nestTreeBoxStage(const NestCultivationShopSnapshot& s) {
  // Translates the snapshot's spelling into the names the card uses, with an empty stage meaning
  // the first one, "box". Other values pass through unchanged, among them "evolution",
  // "specialize" and "maxed".
  if (s.treeBoxStage == "quadEvolution") return "quad-evolution";
  if (s.treeBoxStage == "quadruple") return "quad";
  if (s.treeBoxStage.empty()) return "box";
  return s.treeBoxStage;
}

std::vector<NestShopItemView> buildNestShopItems(const NestShopItemInputs& in) {
  std::vector<NestShopItemView> items;
  // The format function has to be set whenever a snapshot is given: calling an empty std::function
  // throws std::bad_function_call.
  const NestShopFormat& f = in.format;
  if (in.cultivation) {
    const NestCultivationShopSnapshot& c = *in.cultivation;
    nestTreeBoxCard(c, f, items);
    nestTreeBoxExpansionCard(c, f, items);
  }
  // The grove sits between the bed cards and the twig upgrades, which is why the cultivation
  // snapshot is handled in two separate blocks around this call.
  if (in.riverside) nestRiversideItem(*in.riverside, "grove", f, items);
  if (in.cultivation) {
    const NestCultivationShopSnapshot& c = *in.cultivation;
    const NestTwigCardRow twigValue{c.twigValueLevel, c.twigValueMaxLevel, c.twigValueCost, c.twigValueAffordable,
                                    c.twigValuePerPeck, c.nextTwigValuePerPeck};
    const NestTwigCardRow peckPower{c.peckPowerLevel, c.peckPowerMaxLevel, c.peckPowerCost, c.peckPowerAffordable,
                                    c.peckDamage, c.nextPeckDamage};
    const NestTwigCardRow peckRate{c.peckRateLevel, c.peckRateMaxLevel, c.peckRateCost, c.peckRateAffordable,
                                   c.peckRate, c.nextPeckRate};
    {
      // The twig value card is added whenever there is a cultivation snapshot, while the two peck
      // cards below wait for their visible flags.
      items.push_back(nestTwigCard("twig-value", twigValue, "misc.nestShopTwigValue", "TWIG VALUE",
                                   "misc.nestShopTwigValueDesc", "+0.2 Twig per hit each level.",
                                   "misc.nestShopTwigValueLabel", "Twig Value", "misc.nestShopUnitPerHit", "per hit", f));
    }
    if (c.peckPowerVisible) {
      items.push_back(nestTwigCard("peck-power", peckPower, "misc.nestShopPeckPower", "PECK POWER",
                                   "misc.nestShopPeckPowerDesc", "+1 damage per peck each level.",
                                   "misc.nestShopPeckPowerLabel", "Peck Power", "misc.nestShopUnitDamage", "damage", f));
    }
    if (c.peckRateVisible) {
      items.push_back(nestTwigCard("peck-rate", peckRate, "misc.nestShopPeckRate", "PECK RATE",
                                   "misc.nestShopPeckRateDesc", "+0.2 Qwib hits/s each level.",
                                   "misc.nestShopPeckRateLabel", "Peck Rate", "misc.nestShopUnitHitsPerSecond", "hits/s",
                                   f));
    }
    const auto tile = [&](std::string_view key, const NestShopItem& row, std::string_view nameKey,
                          std::string_view name, std::string_view descKey, std::string_view desc, std::string effect) {
      // An owned building stays listed even when its row is no longer visible, so it can still be
      // shown among the finished ones.
      if (row.visible || row.owned) items.push_back(nestBuildingTile(key, row, nameKey, name, descKey, desc, effect, f));
    };
    tile("fertilizer", c.fertilizer, "misc.nestShopFertilizer", "FERTILIZER", "misc.nestShopFertilizerDesc",
         "Trees in growing beds grow 50% faster.", "");
    tile("watering-well", c.wateringWell, "misc.nestShopWateringWell", "WATERING WELL",
         "misc.nestShopWateringWellDesc", "Doubles Popcorn, Twig and Seed gains.", "");
    tile("cornfield", c.cornfield, "misc.nestShopCornfield", "CORNFIELD", "misc.nestShopCornfieldDesc",
         "Doubles Popcorn respawn speed.", nestShopText("misc.nestShopPopcornRespawnX2", "POPCORN RESPAWN x2"));
    tile("sunflower-field", c.sunflowerField, "misc.nestShopSunflowerField", "SUNFLOWER FIELD",
         "misc.nestShopSunflowerFieldDesc", "Doubles Seed production speed.",
         nestShopText("misc.nestShopSeedProductionX2", "SEED PRODUCTION x2"));
    tile("grain-silo", c.grainSilo, "misc.nestShopGrainSilo", "GRAIN SILO", "misc.nestShopGrainSiloDesc",
         "Your current Twig balance multiplies Popcorn and Seed gains.",
         nestShopText("misc.nestShopTwigsToGrains", "TWIGS \u2192 GRAINS"));
    tile("specialized-fertilizer", c.specializedFertilizer, "misc.nestShopSpecializedFertilizer",
         "SPECIALIZED FERTILIZER", "misc.nestShopSpecializedFertilizerDesc",
         "Doubles the durability of trees in growing beds and keeps the soil well watered.",
         nestShopFill("misc.nestShopHp", "{hp} HP", {{"hp", "12"}}) + " \u2192 " +
             nestShopFill("misc.nestShopHp", "{hp} HP", {{"hp", "24"}}));
  }
  if (in.breeding) nestBreedingTile(*in.breeding, f, items);
  if (in.riverside) {
    // This list sets the order of the riverside tiles. The grove is left out because it was
    // already added above, and naming it here would produce a second item with the same key.
    for (std::string_view id : {"pollinator", "lumberyard", "compost", "nursery"}) {
      nestRiversideItem(*in.riverside, id, f, items);
    }
  }
  if (in.carpentry) nestSawmillItems(*in.carpentry, f, items);
  return items;
}

}  // namespace qwib
