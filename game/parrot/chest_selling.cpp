/*
 * Prices and carries out the sale of one item from a parrot's artifact inventory. parrotItemSale
 * only reads the state and decides the result; sellParrotItem starts from that verdict and changes
 * the state only when it is Sold. A caller can therefore ask for the price first and meet the same
 * rules when it sells.
 */
#include "game/parrot/chest_selling.h"

#include <algorithm>

#include "game/data/artifact_catalogue.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_state.h"

namespace qwib {

ParrotSale parrotItemSale(const ParrotState& parrot, std::string_view instanceId) {
  ParrotSale sale;
  const ParrotItem* record = findParrotItem(parrot, instanceId);
  const ArtifactDefinition* item = record ? parrotItemDefinition(*record) : nullptr;
  if (!item) return sale;
  sale.rarity = item->rarity;
  // The first matching test names the refusal, so an item both locked and equipped reports Locked.
  // An absent lock flag counts as unlocked.
  if (record->locked.value_or(false)) {
    sale.result = ParrotSellResult::Locked;
  } else if (isParrotItemEquipped(parrot, instanceId)) {
    sale.result = ParrotSellResult::Equipped;
  } else if (isUnsellableSpiritAuraArtifact(*item)) {
    sale.result = ParrotSellResult::AuraTier;
  } else if (const auto value = artifactAuraValue(*item); !value) {
    sale.result = ParrotSellResult::NoValue;
  } else {
    sale.result = ParrotSellResult::Sold;
    sale.value = *value;
  }
  return sale;
}

ParrotSale sellParrotItem(ParrotState& parrot, std::string_view instanceId, double nowMs, Random& random) {
  ParrotSale sale = parrotItemSale(parrot, instanceId);
  if (sale.result != ParrotSellResult::Sold) return sale;
  // The aura goes in before the item comes out because this step can fail. Returning here leaves
  // the item in place, with value and rarity still filled in.
  if (!addParrotAura(&parrot, sale.value.auraId, sale.value.amount, nowMs, random)) {
    sale.result = ParrotSellResult::InventoryFull;
    return sale;
  }
  const std::string id(instanceId);
  std::erase_if(parrot.artifactInventory, [&](const ParrotItem& entry) { return entry.instanceId == id; });
  auto clear = [&](IdRef& slot) {
    if (slot.id && *slot.id == id) slot = nullptr;
  };
  for (IdRef& slot : parrot.equippedArtifacts) clear(slot);
  clear(parrot.potionSlot);
  if (parrot.relicSlot) clear(*parrot.relicSlot);
  normalizeParrotArtifactLayout(parrot);
  normalizeParrotMaterialLayout(parrot);
  return sale;
}

}  // namespace qwib
