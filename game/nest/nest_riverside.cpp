// The riverside buildings across the river and the composter's marked box.
#include <algorithm>
#include <cmath>

#include "game/nest/nest_manager.h"

namespace qwib {
namespace {

bool riversideFishBreedingUnlocked(const Json& breeding) {
  auto it = breeding.find("unlocked");
  return it != breeding.end() && it->is_boolean() && it->get<bool>();
}

// Needs all 24 slots below the grove to be quadruple. The count relies on one record per slot,
// which normalizeNestCultivation ensures on load; syncNestGroveBoxes opens the grove by the same
// test.
bool riversideAllMainQuadruple(const NestCultivationState& c) {
  int quad = 0;
  for (const NestTreeBox& box : c.treeBoxes)
    if (box.slotIndex < kNestFirstGroveSlot && box.quadruple()) ++quad;
  return quad >= kNestFirstGroveSlot;
}

}  // namespace

NestRiversideShopSnapshot NestManager::getRiversideShopSnapshot() const {
  NestRiversideShopSnapshot out;
  const NestRiversideUpgrades& u = nest_.riverside.upgrades;
  const NestCultivationState& c = nest_.cultivation;
  const bool tierOpen = nest_.tier >= 3 && host_.evolutionCount() >= 6;
  bool anyOwned = false;
  // One owned building keeps the shop visible even when the tier or evolution condition does not
  // hold.
  for (const NestRiversideRow& row : NEST_RIVERSIDE_BUILDINGS) anyOwned = anyOwned || nestRiversideLevel(u, row.id) > 0;
  out.visible = tierOpen || anyOwned;
  for (const NestRiversideRow& row : NEST_RIVERSIDE_BUILDINGS) {
    NestRiversideShopItem item;
    item.id = row.id;
    item.level = static_cast<int>(nestRiversideLevel(u, row.id));
    item.maxLevel = row.maxLevel;
    item.maxed = item.level >= row.maxLevel;
    item.price = item.maxed ? 0 : nestRiversidePrice(row.id, item.level);
    item.position = row.position;
    item.visible = out.visible;
    const std::string_view id = row.id;
    // The first failing condition names the reason, so a closed tier hides the building's own one.
    // The lumberyard has no branch because it needs nothing beyond the tier.
    if (!tierOpen) {
      item.missingRequirement = "tier";
    } else if (id == "pollinator" && !(c.specialUpgrades.cornfield && c.specialUpgrades.sunflowerField)) {
      item.missingRequirement = "fields";
    } else if (id == "compost" && std::none_of(c.treeBoxes.begin(), c.treeBoxes.end(),
                                               [](const NestTreeBox& b) { return b.quadruple(); })) {
      item.missingRequirement = "boxes";
    } else if (id == "grove" && !riversideAllMainQuadruple(c)) {
      item.missingRequirement = "boxes";
    } else if (id == "nursery" && !riversideFishBreedingUnlocked(nest_.fishBreeding)) {
      item.missingRequirement = "breeding";
    }
    item.requirementMet = item.missingRequirement.empty();
    // A maxed item carries price 0, so the maxed test is what stops a further purchase.
    item.affordable = item.requirementMet && !item.maxed && hasTwigs(item.price);
    out.items.push_back(std::move(item));
  }
  return out;
}

bool NestManager::purchaseRiversideUpgrade(std::string_view id, int expectedLevel) {
  const NestRiversideRow* row = nestRiversideRow(id);
  if (!row) return false;
  const NestRiversideShopSnapshot shop = getRiversideShopSnapshot();
  auto item =
      std::find_if(shop.items.begin(), shop.items.end(), [id](const NestRiversideShopItem& i) { return i.id == id; });
  if (item == shop.items.end() || !item->affordable) return false;
  // A caller that passes the level it last saw is refused once the level has moved on, so a
  // repeated request does not buy twice; a negative value skips the test.
  if (expectedLevel >= 0 && expectedLevel != item->level) return false;
  if (!spendTwigs(item->price)) return false;
  double* level = nestRiversideLevel(nest_.riverside.upgrades, id);
  *level += 1;
  if (id == "nursery") host_.onNurseryPurchased(nest_.fishBreeding);
  syncGrove();
  if (id != "grove") fieldConstructions_.push_back(std::string(id));
  host_.playTwigClick(0);
  notifyChange();
  return true;
}

void NestManager::compostCheck(const TreeRef& ref) {
  NestRiversideState& r = nest_.riverside;
  if (r.upgrades.compost < 1) return;
  NestCultivationState& c = nest_.cultivation;
  const int ownSlot = ref.box ? static_cast<int>(c.treeBoxes[ref.index].slotIndex) : -1;
  if (ref.box && r.compostSlot.is_number() && r.compostSlot.get<double>() == ownSlot) {
    const int bit = 1 << ref.treeIndex;
    const int mask = static_cast<int>(r.compostMask);
    // Each tree of the marked box pays once: with mask 15, tree 2 has bit 4, which leaves 11. When
    // the last bit goes, the slot becomes null and this same call may mark another box.
    if (mask & bit) {
      r.compostMask = mask & ~bit;
      const NestRenderTree v = viewOf(ref);
      payTwigHits(v.maxHp, false, 0, v.x, v.y);
      if (r.compostMask == 0) r.compostSlot = nullptr;
    }
  }
  // Progress waits at 20 while a box is still marked or no quadruple box exists, and goes back to
  // 0 when a new box is marked.
  r.compostProgress = std::min(20.0, r.compostProgress + 1);
  if (r.compostProgress < 20 || !r.compostSlot.is_null()) return;
  const NestTreeBox* chosen = nullptr;
  // Three passes choose the box: from nextCompostSlot onward, then from the start of the list,
  // both skipping the box of the current tree, and last even that one when no other is quadruple.
  for (const NestTreeBox& box : c.treeBoxes)
    if (box.quadruple() && box.slotIndex >= r.nextCompostSlot && box.slotIndex != ownSlot) {
      chosen = &box;
      break;
    }
  if (!chosen)
    for (const NestTreeBox& box : c.treeBoxes)
      if (box.quadruple() && box.slotIndex != ownSlot) {
        chosen = &box;
        break;
      }
  if (!chosen)
    for (const NestTreeBox& box : c.treeBoxes)
      if (box.quadruple()) {
        chosen = &box;
        break;
      }
  if (!chosen) return;
  r.compostSlot = chosen->slotIndex;
  // Bits 0 to 3 stand for the four trees. The next search starts one slot further on and wraps:
  // after slot 27 comes 0.
  r.compostMask = 15;
  r.nextCompostSlot = static_cast<int>(chosen->slotIndex + 1) % kNestBoxSlots;
  r.compostProgress = 0;
}

}  // namespace qwib
