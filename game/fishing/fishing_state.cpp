/*
 * Converts the fishing record to and from JSON through a single field table, so that reading and
 * writing agree on the keys.
 */
#include "game/fishing/fishing_state.h"

namespace qwib {
namespace {

// Both directions walk this table: a new member of FishingState needs a row here to be stored
// under its own key, and changing a key string changes what is looked up in records already saved.
constexpr FieldSpec<FishingState> kFishingFields[] = {
    field<&FishingState::level>("level"),
    field<&FishingState::xp>("xp"),
    field<&FishingState::equippedRodId>("equippedRodId"),
    field<&FishingState::ownedRods>("ownedRods"),
    field<&FishingState::equippedLureId>("equippedLureId"),
    field<&FishingState::unlockedLures>("unlockedLures"),
    field<&FishingState::unlockedHooks>("unlockedHooks"),
    listField<&FishingState::baitInventory>("baitInventory"),
    amountField<&FishingState::monetaWealthPeak>("monetaWealthPeak"),
    field<&FishingState::unpinnedNextRodId>("unpinnedNextRodId"),
    field<&FishingState::equippedBaitId>("equippedBaitId"),
    field<&FishingState::equippedHookId>("equippedHookId"),
    field<&FishingState::seagullMonetaRemainder>("seagullMonetaRemainder"),
};

}  // namespace

bool readValue(const Json& in, FishingState& out) { return readRecord<FishingState>(in, out, kFishingFields); }
Json toJson(const FishingState& value) { return writeRecord<FishingState>(value, kFishingFields); }

}  // namespace qwib
