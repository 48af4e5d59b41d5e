// The planter boxes (their time, the box button's stages, expansions), the fertilizers
// and the field buildings, and what they multiply.
#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/numbers.h"
#include "game/nest/nest_manager.h"

namespace qwib {
namespace {

// Tallies of the planter boxes by slot range, recounted from the list on each use. Slots from
// kNestFirstGroveSlot up belong to the grove and enter none of the four numbers.
struct CultivationCounts {
  int main = 0;
  int specialized = 0;
  int quadruple = 0;
  int expansion = 0;
};

CultivationCounts cultivationCountsOf(const NestCultivationState& c) {
  CultivationCounts n;
  for (const NestTreeBox& box : c.treeBoxes) {
    if (box.slotIndex < kNestMainBoxes) {
      ++n.main;
      // Specialized and quadruple boxes are counted among the main slots only, since the button's
      // stages compare these numbers with kNestMainBoxes; counting expansion boxes here would end
      // a stage too early.
      if (box.specialized) ++n.specialized;
      if (box.quadruple()) ++n.quadruple;
    } else if (box.slotIndex < kNestFirstGroveSlot) {
      ++n.expansion;
    }
  }
  return n;
}

// Moves one tree forward by a span of any length. A standing tree ages; a felled one first uses
// the time up on its respawn and, once back, receives what is left as age. Nothing here fells a
// tree, so one call covers at most one regrowth.
void cultivationAdvanceTree(NestBoxTree& t, double seconds, double hp) {
  t.chopPulse = std::max(0.0, t.chopPulse - seconds);
  if (t.hp > 0) {
    t.age += seconds;
    return;
  }
  if (t.collapseTimer) t.collapseTimer = std::max(0.0, *t.collapseTimer - seconds);
  // Takes the smaller of the two so the remainder cannot go below zero. With 30 seconds to
  // respawn, a step of 10 leaves 20 and returns below; a step of 50 uses 30 and the new tree
  // starts at age 20.
  const double respawn = std::min(t.respawnRemaining, seconds);
  t.respawnRemaining -= respawn;
  if (t.respawnRemaining > 0) return;
  t.respawnRemaining = 0;
  t.hp = hp;
  t.age = seconds - respawn;
  // These fields belong to the tree that was felled; left in place, they would carry its harvest
  // over to the new one.
  t.collapseTimer.reset();
  t.harvestBaseHp.reset();
  t.carpentryHarvested = false;
}

}  // namespace

// Read from the upgrade flag on each call, so the value changes the moment the specialized
// fertilizer is bought; purchaseSpecializedFertilizer relies on that to get the old and new
// health.
double NestManager::boxTreeHp() const { return nestBoxTreeHp(nest_.cultivation.specialUpgrades.specializedFertilizer); }
double NestManager::boxGrowthSeconds() const {
  return nestBoxGrowthSeconds(nest_.cultivation.specialUpgrades.fertilizer);
}

void NestManager::advanceCultivationTime(double seconds, bool notify) {
  // Negative time counts as none, and a long absence is cut to the offline limit before any tree
  // sees it.
  const double s = std::min(nestNonNegative(seconds), getMaxOfflineSeconds());
  if (s <= 0 || nest_.cultivation.treeBoxes.empty()) return;
  const double hp = boxTreeHp();
  // A box has up to four tree positions, and tree(i) gives null for one it does not have yet.
  for (NestTreeBox& box : nest_.cultivation.treeBoxes)
    for (int i = 0; i < 4; ++i)
      if (NestBoxTree* t = box.tree(i)) cultivationAdvanceTree(*t, s, hp);
  markTreesChanged();
  // With notify false the trees are still marked as changed; just the change notification is left
  // out.
  if (notify) notifyChange();
}

void NestManager::syncGrove() {
  // The sync returns the slots that need a construction, and each is queued here. It may alter the
  // box list, so callers should not hold references into that list across this call.
  for (int slot : syncNestGroveBoxes(nest_.cultivation, nest_.riverside.upgrades.grove)) queueBoxConstruction(slot);
}

// One button walks through six stages: buy the main boxes, evolve, specialize each, evolve again,
// quadruple each, done. Each call performs one step of the first unfinished stage.
// getCultivationShopSnapshot repeats the same chain of conditions and prices, so the two must
// change together or the shop would show another step than the one charged.
bool NestManager::purchaseTreeBox() {
  NestCultivationState& c = nest_.cultivation;
  const CultivationCounts n = cultivationCountsOf(c);
  const double hp = boxTreeHp();
  if (n.main < kNestMainBoxes) {
    const double price = nestTreeBoxPrice(n.main);
    // Looks for the lowest free slot instead of using the count: with slots 0, 1 and 3 taken, the
    // price is that of a fourth box but the box goes into slot 2.
    int slot = 0;
    while (slot < kNestMainBoxes && std::any_of(c.treeBoxes.begin(), c.treeBoxes.end(),
                                                [slot](const NestTreeBox& b) { return b.slotIndex == slot; }))
      ++slot;
    // Spending comes last in the condition, so a failed search costs nothing, and a refused
    // payment returns before the list is touched.
    if (slot >= kNestMainBoxes || !spendTwigs(price)) return false;
    c.treeBoxes.push_back(makeNestTreeBox(slot, false, false, hp));
    // Restores slot order after the append, so the find_if searches of the later stages meet the
    // main boxes from the lowest slot up.
    std::sort(c.treeBoxes.begin(), c.treeBoxes.end(),
              [](const NestTreeBox& a, const NestTreeBox& b) { return a.slotIndex < b.slotIndex; });
    queueBoxConstruction(slot);
  } else if (!c.treeBoxEvolution) {
    if (!host_.hasGoldenFeathers(kNestBoxEvolutionFeathers)) return false;
    host_.spendGoldenFeathers(kNestBoxEvolutionFeathers);
    c.treeBoxEvolution = true;
    // The evolution rebuilds each box in the list, expansion and grove boxes included, not just
    // the main ones.
    for (const NestTreeBox& box : c.treeBoxes) queueBoxConstruction(static_cast<int>(box.slotIndex));
  } else if (n.specialized < kNestMainBoxes) {
    auto box = std::find_if(c.treeBoxes.begin(), c.treeBoxes.end(),
                            [](const NestTreeBox& b) { return b.slotIndex < kNestMainBoxes && !b.specialized; });
    if (box == c.treeBoxes.end() || !spendTwigs(nestSpecializePrice(n.specialized))) return false;
    box->specialized = true;
    // The second tree starts standing at full current health, so it does not go through a respawn
    // first.
    NestBoxTree second;
    second.hp = hp;
    box->secondaryTree = second;
    queueBoxConstruction(static_cast<int>(box->slotIndex));
  } else if (!c.treeBoxQuadEvolution) {
    // This stage also needs nest tier 1; until then the button stays here and takes no feathers.
    if (nest_.tier < 1 || !host_.hasGoldenFeathers(kNestQuadEvolutionFeathers)) return false;
    host_.spendGoldenFeathers(kNestQuadEvolutionFeathers);
    c.treeBoxQuadEvolution = true;
    for (const NestTreeBox& box : c.treeBoxes) queueBoxConstruction(static_cast<int>(box.slotIndex));
  } else if (n.quadruple < kNestMainBoxes) {
    auto box = std::find_if(c.treeBoxes.begin(), c.treeBoxes.end(),
                            [](const NestTreeBox& b) { return b.slotIndex < kNestMainBoxes && !b.quadruple(); });
    if (box == c.treeBoxes.end() || !spendTwigs(nestQuadruplePrice(n.quadruple))) return false;
    NestBoxTree extra;
    extra.hp = hp;
    // Both extra trees are copies of one fresh tree. With the main and secondary tree they bring
    // the box to four.
    box->extraTrees = {extra, extra};
    queueBoxConstruction(static_cast<int>(box->slotIndex));
  } else {
    return false;
  }
  // Reached after a successful step of any stage, as the failures above have returned. The stored
  // count mirrors the list and is refreshed even when the step added no box.
  c.treeBoxCount = static_cast<double>(c.treeBoxes.size());
  host_.playTwigClick(0);
  notifyChange();
  return true;
}

bool NestManager::purchaseTreeBoxExpansion() {
  NestCultivationState& c = nest_.cultivation;
  const CultivationCounts n = cultivationCountsOf(c);
  if (n.expansion >= kNestExpansionBoxes) return false;
  // The first expansion needs all main boxes quadrupled; once one expansion exists, that condition
  // no longer applies. The snapshot's expansionVisible follows the same rule.
  if (n.quadruple < kNestMainBoxes && n.expansion == 0) return false;
  int slot = kNestMainBoxes;
  while (slot < kNestFirstGroveSlot && std::any_of(c.treeBoxes.begin(), c.treeBoxes.end(),
                                                   [slot](const NestTreeBox& b) { return b.slotIndex == slot; }))
    ++slot;
  if (slot >= kNestFirstGroveSlot || !spendTwigs(nestExpansionBoxPrice(n.expansion))) return false;
  // An expansion box is made with both flags true, where a new main box gets false for both, so it
  // skips the upgrade steps of the main boxes.
  c.treeBoxes.push_back(makeNestTreeBox(slot, true, true, boxTreeHp()));
  std::sort(c.treeBoxes.begin(), c.treeBoxes.end(),
            [](const NestTreeBox& a, const NestTreeBox& b) { return a.slotIndex < b.slotIndex; });
  queueBoxConstruction(slot);
  // Runs before the count is stored, so any boxes the grove sync adds are included in it.
  syncGrove();
  c.treeBoxCount = static_cast<double>(c.treeBoxes.size());
  host_.playTwigClick(0);
  notifyChange();
  return true;
}

bool NestManager::purchaseFertilizer() {
  NestSpecialUpgrades& s = nest_.cultivation.specialUpgrades;
  // The test uses the length of the whole list, so expansion and grove boxes count towards the
  // five. Payment comes last, after the ownership and box checks have passed.
  if (s.fertilizer || nest_.cultivation.treeBoxes.size() < 5 || !spendTwigs(kNestFertilizerPrice)) return false;
  s.fertilizer = true;
  host_.playTwigClick(0);
  notifyChange();
  return true;
}

bool NestManager::purchaseSpecializedFertilizer() {
  NestCultivationState& c = nest_.cultivation;
  if (c.specialUpgrades.specializedFertilizer || c.treeBoxes.size() < kNestMainBoxes ||
      !spendTwigs(kNestSpecializedFertilizerPrice))
    return false;
  // The old health must be read before the flag is set and the new one after it, since boxTreeHp
  // depends on that flag.
  const double from = boxTreeHp();
  c.specialUpgrades.specializedFertilizer = true;
  const double to = boxTreeHp();
  for (NestTreeBox& box : c.treeBoxes)
    for (int i = 0; i < 4; ++i)
      if (NestBoxTree* t = box.tree(i); t && t->hp > 0) t->hp = std::max(1.0, std::round(t->hp / from * to));
  host_.playTwigClick(0);
  notifyChange();
  return true;
}

bool NestManager::purchaseGrainSilo() {
  NestSpecialUpgrades& s = nest_.cultivation.specialUpgrades;
  if (s.grainSilo || !spendTwigs(kNestGrainSiloPrice)) return false;
  s.grainSilo = true;
  grainSiloConstruction_ = true;
  placementObjects_ = nullptr;
  host_.playTwigClick(0);
  notifyChange();
  return true;
}

bool NestManager::purchaseCornfield() {
  NestSpecialUpgrades& s = nest_.cultivation.specialUpgrades;
  if (s.cornfield || !spendTwigs(kNestCornfieldPrice)) return false;
  s.cornfield = true;
  fieldConstructions_.push_back("cornfield");
  placementObjects_ = nullptr;
  host_.playTwigClick(0);
  notifyChange();
  return true;
}

bool NestManager::purchaseSunflowerField() {
  NestSpecialUpgrades& s = nest_.cultivation.specialUpgrades;
  // Needs the cornfield as well as tier 1; the shop item built in the snapshot repeats both
  // conditions.
  if (s.sunflowerField || !s.cornfield || nest_.tier < 1 || !spendTwigs(kNestSunflowerFieldPrice)) return false;
  s.sunflowerField = true;
  fieldConstructions_.push_back("sunflowerField");
  placementObjects_ = nullptr;
  host_.playTwigClick(0);
  notifyChange();
  return true;
}

bool NestManager::purchaseWateringWell() {
  NestSpecialUpgrades& s = nest_.cultivation.specialUpgrades;
  if (s.wateringWell || host_.evolutionCount() < 5 || !spendTwigs(kNestWateringWellPrice)) return false;
  s.wateringWell = true;
  fieldConstructions_.push_back("wateringWell");
  host_.playTwigClick(0);
  notifyChange();
  return true;
}

double NestManager::getGrainSiloMultiplier() const {
  if (!nest_.cultivation.specialUpgrades.grainSilo) return 1;
  // Follows the twigs held right now, so spending lowers it. No twigs give log10(1) = 0 and a
  // factor of 1; 450,000 give log10(10) = 1 and 4.7.
  return 1 + 3.7 * std::log10(std::max(0.0, getNestTwigs()) / 50000 + 1);
}

double NestManager::getPopcornRespawnMultiplier() const {
  if (!nest_.cultivation.specialUpgrades.cornfield) return 1;
  return nest_.riverside.upgrades.pollinator >= 1 ? 2.5 : 2;
}

// The field and the well multiply: 2 × 2 = 4 with both, or 2.5 × 2 = 5 once the pollinator upgrade
// is at level 1.
double NestManager::getSeedProductionMultiplier() const {
  const NestSpecialUpgrades& s = nest_.cultivation.specialUpgrades;
  double m = 1;
  if (s.sunflowerField) m *= nest_.riverside.upgrades.pollinator >= 1 ? 2.5 : 2;
  if (s.wateringWell) m *= 2;
  return m;
}

double NestManager::getWateringWellResourceMultiplier() const {
  return nest_.cultivation.specialUpgrades.wateringWell ? 2 : 1;
}

// Collects what the cultivation shop shows without changing any state. Affordability here has to
// mirror the checks in the purchase methods, which test everything again when the player buys.
NestCultivationShopSnapshot NestManager::getCultivationShopSnapshot() const {
  const NestCultivationState& c = nest_.cultivation;
  const NestSpecialUpgrades& s = c.specialUpgrades;
  const CultivationCounts n = cultivationCountsOf(c);
  NestCultivationShopSnapshot out;
  out.treeBoxEvolution = c.treeBoxEvolution;
  out.treeBoxQuadEvolution = c.treeBoxQuadEvolution;
  out.treeBoxCount = static_cast<int>(c.treeBoxes.size());
  out.mainBoxCount = n.main;
  out.specializedCount = n.specialized;
  out.quadrupleCount = n.quadruple;
  out.expansionCount = n.expansion;
  out.treeBoxCostCurrency = "twigs";
  if (n.main < kNestMainBoxes) {
    out.treeBoxStage = "box";
    out.treeBoxCost = nestTreeBoxPrice(n.main);
  } else if (!c.treeBoxEvolution) {
    out.treeBoxStage = "evolution";
    out.treeBoxCost = kNestBoxEvolutionFeathers;
    out.treeBoxCostCurrency = "goldenFeathers";
  } else if (n.specialized < kNestMainBoxes) {
    out.treeBoxStage = "specialize";
    out.treeBoxCost = nestSpecializePrice(n.specialized);
  } else if (!c.treeBoxQuadEvolution) {
    out.treeBoxStage = "quadEvolution";
    out.treeBoxCost = kNestQuadEvolutionFeathers;
    out.treeBoxCostCurrency = "goldenFeathers";
  } else if (n.quadruple < kNestMainBoxes) {
    out.treeBoxStage = "quadruple";
    out.treeBoxCost = nestQuadruplePrice(n.quadruple);
  } else {
    out.treeBoxStage = "maxed";
  }
  if (out.treeBoxStage == "maxed")
    out.treeBoxAffordable = false;
  else if (out.treeBoxCostCurrency == "goldenFeathers")
    out.treeBoxAffordable =
        host_.hasGoldenFeathers(out.treeBoxCost) && (out.treeBoxStage != "quadEvolution" || nest_.tier >= 1);
  else
    out.treeBoxAffordable = hasTwigs(out.treeBoxCost);
  out.expansionVisible = n.quadruple >= kNestMainBoxes || n.expansion > 0;
  // The price function is not asked for a box beyond the last expansion; the cost is then 0 and
  // the affordable flag below stays false.
  out.expansionCost = n.expansion < kNestExpansionBoxes ? nestExpansionBoxPrice(n.expansion) : 0;
  out.expansionAffordable = out.expansionVisible && n.expansion < kNestExpansionBoxes && hasTwigs(out.expansionCost);
  // An owned item stays visible but is never affordable, so it cannot be offered twice. The
  // condition argument carries the item's requirement apart from its price.
  auto item = [this](const char* id, double price, bool owned, bool visible, bool condition) {
    NestShopItem i;
    i.id = id;
    i.price = price;
    i.owned = owned;
    i.visible = visible || owned;
    i.affordable = !owned && condition && hasTwigs(price);
    return i;
  };
  const size_t boxes = c.treeBoxes.size();
  out.fertilizer = item("fertilizer", kNestFertilizerPrice, s.fertilizer, true, boxes >= 5);
  out.specializedFertilizer = item("specializedFertilizer", kNestSpecializedFertilizerPrice, s.specializedFertilizer,
                                   true, boxes >= kNestMainBoxes);
  out.grainSilo = item("grainSilo", kNestGrainSiloPrice, s.grainSilo, true, true);
  out.cornfield = item("cornfield", kNestCornfieldPrice, s.cornfield, true, true);
  out.sunflowerField =
      item("sunflowerField", kNestSunflowerFieldPrice, s.sunflowerField, true, s.cornfield && nest_.tier >= 1);
  out.wateringWell = item("wateringWell", kNestWateringWellPrice, s.wateringWell, true, host_.evolutionCount() >= 5);
  out.growthSeconds = boxGrowthSeconds();
  const double mult = getForestTwigMultiplier();
  const int tv = getTwigValueUpgradeLevel(), pr = getPeckRateUpgradeLevel(), pp = getPeckPowerUpgradeLevel();
  out.twigValueLevel = tv;
  out.twigValuePerPeck = twigValuePerPeck(tv, pp, mult);
  out.twigValueMaxed = tv >= nestTwigUpgradeCap(NestTwigUpgrade::TwigValue);
  // The next level is capped before the lookup, so at level 999 the preview equals the present
  // value. The peck rate and peck power previews do the same at 20 and 15.
  out.nextTwigValuePerPeck = twigValuePerPeck(std::min(tv + 1, 999), pp, mult);
  out.twigValueCost = twigValueCost(tv);
  out.peckRateLevel = pr;
  out.peckRateVisible = s.fertilizer;
  out.peckRateMaxed = pr >= nestTwigUpgradeCap(NestTwigUpgrade::PeckRate);
  out.peckRate = getQwibForestChopHitRatePerSecond();
  out.nextPeckRate = getForestChopDamagePerSecond() + peckRateBonus(std::min(pr + 1, 20));
  out.peckRateCost = peckRateCost(pr);
  out.peckPowerLevel = pp;
  // The upgrades open in a chain: fertilizer reveals the peck rate, and peck rate level 10 reveals
  // the peck power. Both flags also gate affordability below.
  out.peckPowerVisible = pr >= 10;
  out.peckPowerMaxed = pp >= nestTwigUpgradeCap(NestTwigUpgrade::PeckPower);
  out.peckDamage = peckDamage(pp);
  out.nextPeckDamage = peckDamage(std::min(pp + 1, 15));
  out.peckPowerCost = peckPowerCost(pp);
  out.twigValueMaxLevel = nestTwigUpgradeCap(NestTwigUpgrade::TwigValue);
  out.peckRateMaxLevel = nestTwigUpgradeCap(NestTwigUpgrade::PeckRate);
  out.peckPowerMaxLevel = nestTwigUpgradeCap(NestTwigUpgrade::PeckPower);
  out.twigValueAffordable = !out.twigValueMaxed && hasTwigs(out.twigValueCost);
  out.peckRateAffordable = out.peckRateVisible && !out.peckRateMaxed && hasTwigs(out.peckRateCost);
  out.peckPowerAffordable = out.peckPowerVisible && !out.peckPowerMaxed && hasTwigs(out.peckPowerCost);
  out.nestTier = static_cast<int>(nest_.tier);
  out.grainSiloMultiplier = getGrainSiloMultiplier();
  out.cornfieldRespawnMultiplier = getPopcornRespawnMultiplier();
  // Gives the field's own factor; getSeedProductionMultiplier would mix in the watering well,
  // which is reported separately below.
  out.sunflowerFieldSeedProductionMultiplier =
      s.sunflowerField ? (nest_.riverside.upgrades.pollinator >= 1 ? 2.5 : 2) : 1;
  out.wateringWellResourceMultiplier = getWateringWellResourceMultiplier();
  return out;
}

}  // namespace qwib
