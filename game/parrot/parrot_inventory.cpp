/*
 * Keeps the parrot's item records together with what refers to them by instance id: the artifact,
 * potion and relic slots and the two grid layouts. A record's name leads to its catalogue
 * definition, and that decides category, rarity and effects. Adding grows a stack or appends a
 * record, while spending erases records and empties the slots that held them. Gold ore lives in a
 * separate number, and records named as ore are folded into it before a gain or a spend. Nothing
 * here requests a save or refreshes the interface, so that stays with the caller.
 */
#include "game/parrot/parrot_inventory.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/ascii.h"
#include "game/base/stable_order.h"
#include "game/data/artifact_catalogue.h"

namespace qwib {
namespace {

constexpr double kLargestCount = std::numeric_limits<double>::max();

// Counts saturate at the largest double, since an overflow to infinity would no longer pass the
// finite checks used on amounts.
double sumCounts(double a, double b) { return std::min(kLargestCount, a + b); }

// Zero passes, so spending 0 succeeds and changes nothing; NaN, infinities, fractions and
// negatives fail.
bool isWholeAmount(double amount) { return std::isfinite(amount) && amount >= 0 && std::floor(amount) == amount; }

std::string foldedName(std::string_view name) { return asciiLower(trimAsciiSpace(name)); }

std::vector<IdRef>& layoutOf(ParrotState& parrot, ParrotItemCategory category) {
  return category == ParrotItemCategory::Material ? parrot.materialInventoryLayout : parrot.artifactInventoryLayout;
}

void normalizeLayoutOf(ParrotState& parrot, ParrotItemCategory category, size_t minLength) {
  if (category == ParrotItemCategory::Material) {
    normalizeParrotMaterialLayout(parrot, minLength);
  } else {
    normalizeParrotArtifactLayout(parrot, minLength);
  }
}

// A record that leaves the inventory leaves its slots too.
void clearSlotsOf(ParrotState& parrot, std::string_view id) {
  // Grid layouts are not touched here; the callers repair or blank those cells themselves.
  for (IdRef& ref : parrot.equippedArtifacts)
    if (ref.is(id)) ref = nullptr;
  if (parrot.potionSlot.is(id)) parrot.potionSlot = nullptr;
  if (parrot.relicSlot && parrot.relicSlot->is(id)) *parrot.relicSlot = nullptr;
}

void discover(ParrotState& parrot, std::string_view name) {
  auto& list = parrot.discoveredArtifacts;
  if (std::find(list.begin(), list.end(), name) == list.end()) list.emplace_back(name);
}

ParrotItem newRecord(const ArtifactDefinition& item, double count, double nowMs, Random& random) {
  ParrotItem record;
  record.instanceId = newParrotItemId(nowMs, random);
  record.name = item.name;
  record.count = count;
  return record;
}

// Only the first match in inventory order is returned, so further records of the same name stay
// separate. The pointer is good until a record is added or erased.
ParrotItem* firstNamed(ParrotState& parrot, std::string_view name) {
  for (ParrotItem& item : parrot.artifactInventory)
    if (item.name == name) return &item;
  return nullptr;
}

// The word before "_spirit_trash": "" for the common tier.
std::string_view auraTierWord(std::string_view auraId) {
  constexpr std::string_view suffix = "spirit_trash";
  // The id must end in the suffix, which the caller ensures by checking the tier first.
  // "uncommon_spirit_trash" loses 12 characters, leaving "uncommon_", and then its underscore.
  std::string_view word = auraId.substr(0, auraId.size() - suffix.size());
  if (!word.empty() && word.back() == '_') word.remove_suffix(1);
  return word;
}

}  // namespace

const ArtifactDefinition* parrotItemDefinition(const ParrotItem& item) { return findArtifactByName(item.name); }

// A name the catalogue does not know falls under Artifact, so such a record still takes up
// artifact capacity.
ParrotItemCategory parrotItemCategory(const ParrotItem& item) {
  const ArtifactDefinition* record = parrotItemDefinition(item);
  return record && record->material ? ParrotItemCategory::Material : ParrotItemCategory::Artifact;
}

// Points into the inventory vector, so the result must not be kept across an insertion or erasure.
ParrotItem* findParrotItem(ParrotState& parrot, std::string_view instanceId) {
  for (ParrotItem& item : parrot.artifactInventory)
    if (item.instanceId == instanceId) return &item;
  return nullptr;
}

const ParrotItem* findParrotItem(const ParrotState& parrot, std::string_view instanceId) {
  // The cast is sound because the other overload only reads, and the result becomes const again on
  // return.
  return findParrotItem(const_cast<ParrotState&>(parrot), instanceId);
}

ParrotInventoryCapacity parrotInventoryCapacity(const ParrotState* parrot, ParrotItemCategory category) {
  if (!parrot) return {};
  ParrotInventoryCapacity capacity;
  capacity.max = PARROT_INVENTORY_SIZE;
  // Capacity counts records, not units: a stack of 500 uses one place.
  for (const ParrotItem& item : parrot->artifactInventory)
    if (parrotItemCategory(item) == category) ++capacity.used;
  capacity.isFull = capacity.used >= capacity.max;
  return capacity;
}

bool isParrotInventoryFull(const ParrotState* parrot, ParrotItemCategory category) {
  return parrotInventoryCapacity(parrot, category).isFull;
}

// Amounts are floored and raised to at least 1, so 2.7 adds 2 and both 0.4 and -3 add 1. False
// means that nothing was stored.
bool addParrotItem(ParrotState* parrot, const ArtifactDefinition& item, std::optional<double> amount,
                   bool ignoreCapacity, double nowMs, Random& random) {
  if (!parrot) return false;
  // A missing amount, or one that is not a finite number, counts as 1.
  const double count = amount && std::isfinite(*amount) ? std::max(1.0, std::floor(*amount)) : 1;
  // Aura leaves here before the capacity flag is looked at, so a new aura record needs room
  // whatever ignoreCapacity says.
  if (auraTierIndex(item.id)) return addParrotAura(parrot, item.id, count, nowMs, random);
  const bool stacking = isStackingArtifact(item);
  ParrotItem* record = stacking ? firstNamed(*parrot, item.name) : nullptr;
  if (record) {
    // Growing a stack needs no new place, so it works in a full inventory too.
    record->count = sumCounts(record->countOrOne(), count);
  } else {
    const ParrotItemCategory category = item.material ? ParrotItemCategory::Material : ParrotItemCategory::Artifact;
    const bool skipsCapacity = ignoreCapacity || item.id == STRANGE_KEY_ID;
    if (!skipsCapacity && isParrotInventoryFull(parrot, category)) return false;
    // One record of a single item, whatever the amount.
    parrot->artifactInventory.push_back(newRecord(item, stacking ? count : 1, nowMs, random));
    // Taken after the insertion, which may move the whole vector.
    record = &parrot->artifactInventory.back();
  }
  // Fills an empty potion slot only; a potion the player has already bound stays.
  if (item.isConsumable() && parrot->potionSlot.isEmpty()) parrot->potionSlot = record->instanceId;
  discover(*parrot, item.name);
  return true;
}

bool addParrotAura(ParrotState* parrot, std::string_view auraId, double amount, double nowMs, Random& random) {
  if (!parrot || !auraTierIndex(auraId) || !std::isfinite(amount)) return false;
  const double count = std::floor(amount);
  if (count <= 0) return true;
  const ArtifactDefinition* tier = findArtifactById(auraId);
  if (ParrotItem* record = firstNamed(*parrot, tier->name)) {
    record->count = sumCounts(record->countOrOne(), count);
  } else {
    if (isParrotInventoryFull(parrot, ParrotItemCategory::Material)) return false;
    parrot->artifactInventory.push_back(newRecord(*tier, count, nowMs, random));
  }
  discover(*parrot, tier->name);
  return true;
}

double countParrotItems(const ParrotState* parrot, const ParrotNameMatch& matches) {
  if (!parrot) return 0;
  double total = 0;
  for (const ParrotItem& item : parrot->artifactInventory)
    if (matches(item.name)) total = sumCounts(total, item.countOrOne());
  return total;
}

double countParrotItemsNamed(const ParrotState* parrot, std::string_view name) {
  return countParrotItems(parrot, [name](std::string_view stored) { return stored == name; });
}

bool spendParrotItems(ParrotState* parrot, const ParrotNameMatch& matches, double amount, bool keepLayouts) {
  if (!parrot || !isWholeAmount(amount)) return false;
  // The total is compared before any record changes, so a refused spend leaves the inventory as it
  // was.
  if (countParrotItems(parrot, matches) < amount) return false;
  auto& items = parrot->artifactInventory;
  double left = amount;
  bool removed = false;
  // Walks from the last record to the first, so an erasure shifts only records already visited.
  // With counts 5, 3, 4 and an amount of 6, the 4 is erased, the 3 becomes 1 and the 5 is
  // untouched.
  for (size_t i = items.size(); i-- > 0 && left > 0;) {
    if (!matches(items[i].name)) continue;
    const double count = items[i].countOrOne();
    if (count <= left) {
      left -= count;
      // Copied before the erase, which destroys the record that owns the string.
      const std::string id = items[i].instanceId;
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      clearSlotsOf(*parrot, id);
      removed = true;
    } else {
      items[i].count = count - left;
      left = 0;
    }
  }
  // A reduced stack keeps its id and its cell, so only an erased record calls for layout repair.
  // With keepLayouts the caller takes over that repair.
  if (removed && !keepLayouts) {
    normalizeParrotArtifactLayout(*parrot);
    normalizeParrotMaterialLayout(*parrot);
  }
  return true;
}

// Accepts the id, the catalogue name, the translated name and the English "trash" and "aura"
// forms, ignoring case and outer spaces. "Uncommon Spirit Aura" fits the uncommon tier but not the
// common one, as whole names are compared.
bool isAuraTierName(std::string_view auraId, std::string_view name, std::string_view translatedName) {
  const ArtifactDefinition* tier = auraTierIndex(auraId) ? findArtifactById(auraId) : nullptr;
  if (!tier) return false;
  const std::string folded = foldedName(name);
  if (folded == auraId || folded == asciiLower(tier->name)) return true;
  // A blank translation is skipped, or it would match records with a blank name.
  if (!trimAsciiSpace(translatedName).empty() && folded == foldedName(translatedName)) return true;
  const std::string_view word = auraTierWord(auraId);
  const std::string prefix = word.empty() ? std::string() : std::string(word) + " ";
  return folded == prefix + "spirit trash" || folded == prefix + "spirit aura";
}

double parrotAuraCount(const ParrotState* parrot, std::string_view auraId, std::string_view translatedName) {
  if (!auraTierIndex(auraId)) return 0;
  // Uses the same name test as spendParrotAura, so the records counted are the ones that can be
  // spent.
  return countParrotItems(parrot, [&](std::string_view name) { return isAuraTierName(auraId, name, translatedName); });
}

bool spendParrotAura(ParrotState* parrot, std::string_view auraId, double amount, std::string_view translatedName) {
  if (!auraTierIndex(auraId)) return false;
  return spendParrotItems(
      parrot, [&](std::string_view name) { return isAuraTierName(auraId, name, translatedName); }, amount);
}

bool isStrangeKeyName(std::string_view name, std::string_view translatedName) {
  const std::string folded = foldedName(name);
  if (folded == "strange key" || folded == "legendary key") return true;
  return !trimAsciiSpace(translatedName).empty() && folded == foldedName(translatedName);
}

bool isGoldOreName(std::string_view name) {
  const std::string folded = foldedName(name);
  return folded == "gold ore" || folded == "gold_ore";
}

// 12.9 becomes 12, NaN and negatives become 0, and positive infinity becomes the largest finite
// count.
double normalizeGoldOre(double stored) {
  if (std::isnan(stored) || stored <= 0) return 0;
  return std::isfinite(stored) ? std::floor(stored) : kLargestCount;
}

void foldGoldOreRecords(ParrotState* parrot, double& goldOre) {
  // Done before the null check, so the caller's number is normalised even without a parrot.
  goldOre = normalizeGoldOre(goldOre);
  if (!parrot) return;
  auto& items = parrot->artifactInventory;
  std::vector<std::string> folded;
  for (auto it = items.begin(); it != items.end();) {
    if (!isGoldOreName(it->name)) {
      ++it;
      continue;
    }
    goldOre = sumCounts(goldOre, it->countOrOne());
    folded.push_back(it->instanceId);
    it = items.erase(it);
  }
  for (const std::string& id : folded) {
    clearSlotsOf(*parrot, id);
    // Cells are blanked in place rather than removed, so the other items keep their grid
    // positions.
    for (auto* layout : {&parrot->artifactInventoryLayout, &parrot->materialInventoryLayout})
      for (IdRef& cell : *layout)
        if (cell.is(id)) cell = std::string();
  }
}

double parrotGoldOreCount(const ParrotState* parrot, double goldOre) {
  // Adds the ore records without folding them, which lets the parrot stay const.
  return sumCounts(normalizeGoldOre(goldOre), countParrotItems(parrot, isGoldOreName));
}

bool consumeParrotGoldOre(ParrotState* parrot, double& goldOre, double amount) {
  // Folding comes before the test, so ore records count towards the amount; they stay folded even
  // when the spend is refused.
  foldGoldOreRecords(parrot, goldOre);
  if (!isWholeAmount(amount) || goldOre < amount) return false;
  goldOre -= amount;
  return true;
}

bool gainParrotGoldOre(ParrotState* parrot, double& goldOre, double amount) {
  foldGoldOreRecords(parrot, goldOre);
  if (!isWholeAmount(amount)) return false;
  goldOre = sumCounts(goldOre, amount);
  return true;
}

std::vector<const ParrotItem*> parrotInventoryGrid(ParrotState& parrot, ParrotItemCategory category, size_t length,
                                                   const ParrotVisibleIds* visible) {
  normalizeLayoutOf(parrot, category, length);
  std::vector<const ParrotItem*> cells;
  for (const IdRef& cell : layoutOf(parrot, category)) {
    const ParrotItem* item = cell.id ? findParrotItem(parrot, *cell.id) : nullptr;
    // A filtered-out item leaves an empty cell instead of closing the gap, so cell indexes still
    // match the layout that reordering uses.
    if (item && visible && visible->find(item->instanceId) == visible->end()) item = nullptr;
    cells.push_back(item);
  }
  return cells;
}

bool reorderParrotInventory(ParrotState& parrot, ParrotItemCategory category, std::string_view instanceId,
                            double targetIndex, const ParrotVisibleIds* visible) {
  if (visible && visible->find(instanceId) == visible->end()) return false;
  const ParrotItem* item = findParrotItem(parrot, instanceId);
  if (!item || parrotItemCategory(*item) != category) return false;
  // A target beyond every cell the grid can show would only grow the layout.
  const size_t cells = std::max(
      {static_cast<size_t>(PARROT_INVENTORY_SIZE), parrot.artifactInventory.size(), layoutOf(parrot, category).size()});
  // The range is checked while the index is still a double, because casting a negative, NaN or
  // oversized value to size_t is undefined.
  if (!isWholeAmount(targetIndex) || targetIndex >= static_cast<double>(cells)) return false;
  const size_t target = static_cast<size_t>(targetIndex);
  // Asks for at least target + 1 cells, so that the swap below can index the target.
  normalizeLayoutOf(
      parrot, category,
      std::max({target + 1, static_cast<size_t>(PARROT_INVENTORY_SIZE), parrot.artifactInventory.size()}));
  auto& layout = layoutOf(parrot, category);
  auto source = std::find_if(layout.begin(), layout.end(), [&](const IdRef& cell) { return cell.is(instanceId); });
  if (source == layout.end()) return false;
  // Dropping onto an occupied cell trades places: moving from 2 to 5 sends the item at 5 to 2.
  std::swap(*source, layout[target]);
  return true;
}

// Case is ignored first, and the raw text then breaks the tie: "Axe" comes before "axe". Only
// identical names give 0.
int compareParrotItemNames(std::string_view a, std::string_view b) {
  const std::string fa = asciiLower(a), fb = asciiLower(b);
  if (fa != fb) return fa < fb ? -1 : 1;
  if (a != b) return a < b ? -1 : 1;
  return 0;
}

// Rewrites the artifact layout alone, closing its gaps; the records keep their order in the
// inventory, so the entries may point at them while sorting.
void quickSortParrotArtifactInventory(ParrotState& parrot, const ParrotItemName& displayName) {
  struct Entry {
    const ParrotItem* item;
    int rank;
    std::string name;
  };
  std::vector<Entry> entries;
  for (const ParrotItem& item : parrot.artifactInventory) {
    if (parrotItemCategory(item) != ParrotItemCategory::Artifact) continue;
    const ArtifactDefinition* record = parrotItemDefinition(item);
    entries.push_back({&item, record ? artifactRarityRank(record->rarity) : 0,
                       record && displayName ? displayName(*record) : item.name});
  }
  // Higher rarity comes first, then name, unlocked before locked, higher infusion and larger
  // count. The instance id settles what is left, so the result does not depend on inventory order.
  stableSortBy(entries, [](const Entry& a, const Entry& b) {
    if (a.rank != b.rank) return a.rank > b.rank;
    if (const int byName = compareParrotItemNames(a.name, b.name)) return byName < 0;
    const bool lockedA = a.item->locked.value_or(false), lockedB = b.item->locked.value_or(false);
    if (lockedA != lockedB) return !lockedA;
    if (a.item->infusion() != b.item->infusion()) return a.item->infusion() > b.item->infusion();
    if (a.item->countOrOne() != b.item->countOrOne()) return a.item->countOrOne() > b.item->countOrOne();
    return a.item->instanceId < b.item->instanceId;
  });
  std::vector<IdRef> layout;
  for (const Entry& entry : entries) layout.emplace_back(entry.item->instanceId);
  parrot.artifactInventoryLayout = std::move(layout);
}

bool toggleParrotItemLock(ParrotState& parrot, std::string_view instanceId) {
  ParrotItem* item = findParrotItem(parrot, instanceId);
  if (!item) return false;
  // A record without a lock value counts as unlocked, so its first toggle locks it.
  item->locked = !item->locked.value_or(false);
  return true;
}

bool isParrotEquipRefusal(ParrotEquipResult result) {
  return result == ParrotEquipResult::NotFound || result == ParrotEquipResult::NoEffect ||
         result == ParrotEquipResult::MaxCopies || result == ParrotEquipResult::SlotsFull;
}

bool isParrotItemEquipped(const ParrotState& parrot, std::string_view instanceId) {
  for (const IdRef& ref : parrot.equippedArtifacts)
    if (ref.is(instanceId)) return true;
  return parrot.potionSlot.is(instanceId) || (parrot.relicSlot && parrot.relicSlot->is(instanceId));
}

ParrotEquipResult toggleParrotItemEquip(ParrotState& parrot, std::string_view instanceId) {
  const ParrotItem* item = findParrotItem(parrot, instanceId);
  const ArtifactDefinition* record = item ? parrotItemDefinition(*item) : nullptr;
  if (!record) return ParrotEquipResult::NotFound;
  const std::string id = item->instanceId;
  // A Reqwib may have opened slots since the load.
  auto& slots = parrot.equippedArtifacts;
  const size_t slotCount = static_cast<size_t>(parrotArtifactSlotCount(parrot));
  if (slots.size() < slotCount) slots.resize(slotCount);
  // Searched after the resize, which could invalidate the iterator.
  const auto inSlot = std::find_if(slots.begin(), slots.end(), [&](const IdRef& ref) { return ref.is(id); });
  const bool relic = isRelicName(item->name);
  const bool consumable = record->isConsumable();

  // Applies to equipping only: an item without an effect that already sits in a slot can still be
  // taken out.
  if (!isParrotItemEquipped(parrot, id) && !artifactHasEquipEffect(*record)) return ParrotEquipResult::NoEffect;
  // Copies are counted by name across different instance ids. An item already in a slot skips the
  // limit, as this call will remove it.
  if (inSlot == slots.end() && !relic && !consumable) {
    int copies = 0;
    for (const IdRef& ref : slots) {
      const ParrotItem* other = ref.id ? findParrotItem(parrot, *ref.id) : nullptr;
      if (other && other->name == item->name) ++copies;
    }
    if (copies >= PARROT_MAX_EQUIPPED_COPIES) return ParrotEquipResult::MaxCopies;
  }
  if (relic) {
    const bool wasSlotted = parrot.relicSlot && parrot.relicSlot->is(id);
    // There is one relic slot, so a new relic replaces the old one instead of being refused.
    parrot.relicSlot = wasSlotted ? IdRef() : IdRef(id);
    repairParrotRelicSlot(parrot);
    return wasSlotted ? ParrotEquipResult::RelicUnequipped : ParrotEquipResult::RelicEquipped;
  }
  if (inSlot != slots.end()) {
    *inSlot = nullptr;
    return ParrotEquipResult::Unequipped;
  }
  // Tested before binding, so a second toggle of the bound potion releases it; toggling another
  // consumable replaces it.
  if (parrot.potionSlot.is(id)) {
    parrot.potionSlot = nullptr;
    return ParrotEquipResult::PotionUnbound;
  }
  if (consumable) {
    parrot.potionSlot = id;
    return ParrotEquipResult::PotionBound;
  }
  const auto freeSlot = std::find_if(slots.begin(), slots.end(), [](const IdRef& ref) { return ref.isEmpty(); });
  if (freeSlot == slots.end()) return ParrotEquipResult::SlotsFull;
  *freeSlot = id;
  return ParrotEquipResult::Equipped;
}

// The list has one entry per artifact slot plus a last one for the relic: with 3 slots, the relic
// is at index 3. Empty slots stay as nullopt to keep those positions fixed.
std::vector<std::optional<std::string>> equippedParrotArtifactNames(const ParrotState& parrot) {
  std::vector<std::optional<std::string>> names;
  const size_t slotCount = static_cast<size_t>(parrotArtifactSlotCount(parrot));
  for (size_t i = 0; i < slotCount; ++i) {
    const IdRef ref = i < parrot.equippedArtifacts.size() ? parrot.equippedArtifacts[i] : IdRef();
    const ParrotItem* item = ref.id ? findParrotItem(parrot, *ref.id) : nullptr;
    // A relic found in an artifact slot is reported as empty; relics are named only by the last
    // entry.
    names.push_back(item && !isRelicName(item->name) ? std::optional<std::string>(item->name) : std::nullopt);
  }
  const ParrotItem* relic =
      parrot.relicSlot && parrot.relicSlot->id ? findParrotItem(parrot, *parrot.relicSlot->id) : nullptr;
  names.push_back(relic && isRelicName(relic->name) ? std::optional<std::string>(relic->name) : std::nullopt);
  return names;
}

Json equippedParrotArtifactInfusionLevels(const ParrotState& parrot) {
  Json levels = Json::object();
  const size_t slotCount = static_cast<size_t>(parrotArtifactSlotCount(parrot));
  auto note = [&](const IdRef* ref, size_t index) {
    const ParrotItem* item = ref && ref->id ? findParrotItem(parrot, *ref->id) : nullptr;
    // Keys use the indexes of the name list above, so with 3 slots the relic's level is "slot:3".
    // Items without infusion get no key.
    if (item && item->infusion() > 0) levels["slot:" + std::to_string(index)] = item->infusion();
  };
  for (size_t i = 0; i < slotCount && i < parrot.equippedArtifacts.size(); ++i) note(&parrot.equippedArtifacts[i], i);
  note(parrot.relicSlot ? &*parrot.relicSlot : nullptr, slotCount);
  return levels;
}

}  // namespace qwib
