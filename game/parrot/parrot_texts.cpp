/*
 * Turns item ids and refusal results into the text the player reads. parrotText swaps in the
 * caller's fallback when the translation comes back as the key itself.
 */
#include "game/parrot/parrot_texts.h"

#include <string>

#include "game/data/artifact_catalogue.h"
#include "game/i18n/localization.h"

namespace qwib {

std::string parrotText(std::string_view key, std::string_view fallback) {
  std::string text = translateText(key);
  // With no fallback, an untranslated key is returned as it is, so a missing item description
  // shows its key.
  if (text == key && !fallback.empty()) return std::string(fallback);
  return text;
}

std::string parrotItemDisplayName(const ArtifactDefinition& item) {
  return parrotText(artifactNameKey(item.id), item.name);
}

std::string parrotItemDisplayName(const ParrotItem& item) {
  // Null when the item has no definition; the name stored in the item is used then.
  const ArtifactDefinition* record = parrotItemDefinition(item);
  return record ? parrotItemDisplayName(*record) : item.name;
}

std::string parrotItemDescription(const ArtifactDefinition& item) {
  return parrotText(artifactDescriptionKey(item.id));
}

std::string starterEquipmentDisplayName(std::string_view equipmentId, std::string_view storedName) {
  return parrotText(equipmentNameKey(equipmentId), storedName);
}

std::string parrotEquipRefusalText(ParrotEquipResult result) {
  switch (result) {
    case ParrotEquipResult::NoEffect:
      return parrotText(PARROT_ITEM_HAS_NO_EFFECT_KEY);
    case ParrotEquipResult::MaxCopies: {
      const std::string count = std::to_string(PARROT_MAX_EQUIPPED_COPIES);
      return formatText(PARROT_MAX_COPIES_EQUIPPED_KEY, {{"count", count}}).text;
    }
    case ParrotEquipResult::SlotsFull:
      return parrotText(PARROT_SLOTS_FULL_KEY);
    default:
      return {};
  }
}

}  // namespace qwib
