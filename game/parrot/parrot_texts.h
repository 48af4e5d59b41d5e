#pragma once
// What the player reads about the parrot's items, in the current language: item names
// and descriptions (the relics' from the relic table), the starter equipment's names,
// and the inventory's messages.
#include <string>
#include <string_view>

#include "game/parrot/parrot_inventory.h"

namespace qwib {

struct ArtifactDefinition;

inline constexpr std::string_view PARROT_ITEM_HAS_NO_EFFECT_KEY = "misc.parrotItemHasNoEffect";
inline constexpr std::string_view PARROT_MAX_COPIES_EQUIPPED_KEY = "misc.parrotMaxCopiesEquipped";  // {count}
inline constexpr std::string_view PARROT_SLOTS_FULL_KEY = "misc.parrotSlotsFull";
inline constexpr std::string_view PARROT_INVENTORY_FULL_KEY = "misc.parrotInventoryFull";
inline constexpr std::string_view PARROT_POTION_SAVED_KEY = "misc.parrotPotionSaved";
inline constexpr std::string_view PARROT_SKILL_RESET_CONFIRM_KEY = "misc.parrotSkillResetConfirm";  // {cost}
inline constexpr std::string_view RELIC_SLOT_LABEL_KEY = "misc.relic_slot_label";
inline constexpr std::string_view RELIC_UNEQUIP_KEY = "misc.relic_unequip";

// The translated name; the English catalogue name where the language has none.
std::string parrotItemDisplayName(const ArtifactDefinition& item);
// A record's name: its catalogue entry's, else the stored text.
std::string parrotItemDisplayName(const ParrotItem& item);
std::string parrotItemDescription(const ArtifactDefinition& item);
// "Feather Punch" / "Feather Armor" translated; `storedName` where the language has none.
std::string starterEquipmentDisplayName(std::string_view equipmentId, std::string_view storedName);
// The message of a refused click in the gear grid; "" for any other outcome.
std::string parrotEquipRefusalText(ParrotEquipResult result);
// The translated text of a key; `fallback` when the language answers none.
std::string parrotText(std::string_view key, std::string_view fallback = {});

}  // namespace qwib
