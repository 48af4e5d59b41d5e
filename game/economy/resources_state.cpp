/*
 * Loads, writes and looks up a record of currency amounts by key. Two parallel tables drive it:
 * field specs, which also supply the names, and member pointers for reaching a field by its name.
 * A key that matches no name goes to the record's extra keys. Lookup and assignment walk the
 * tables alike, so both reach the same member for a given key.
 */
#include "game/economy/resources_state.h"

#include <iterator>

#include "game/base/amounts.h"

namespace qwib {
namespace {

constexpr FieldSpec<ResourcesState> kResourcesFields[] = {
    amountField<&ResourcesState::popcorn>("popcorn"),
    amountField<&ResourcesState::goldenPopcorn>("goldenPopcorn"),
    amountField<&ResourcesState::echoPopcorn>("echoPopcorn"),
    amountField<&ResourcesState::goldenFeathers>("goldenFeathers"),
    amountField<&ResourcesState::sunflowerSeeds>("sunflowerSeeds"),
    amountField<&ResourcesState::monetariaMoneta>("monetariaMoneta"),
    amountField<&ResourcesState::twigs>("twigs"),
    amountField<&ResourcesState::bruteOre>("bruteOre"),
};

// Keep the order of kResourcesFields: find and set take the name from that table and the member
// from this one at the same index. The assert compares lengths only, so swapped entries would
// still compile.
Json ResourcesState::*const kMembers[] = {
    &ResourcesState::popcorn,        &ResourcesState::goldenPopcorn,  &ResourcesState::echoPopcorn,
    &ResourcesState::goldenFeathers, &ResourcesState::sunflowerSeeds, &ResourcesState::monetariaMoneta,
    &ResourcesState::twigs,          &ResourcesState::bruteOre,
};
static_assert(std::size(kMembers) == std::size(kResourcesFields));

}  // namespace

Json* ResourcesState::find(std::string_view key) {
  for (size_t i = 0; i < std::size(kResourcesFields); ++i)
    if (key == kResourcesFields[i].name) return &(this->*kMembers[i]);
  return keys.extra(key);
}

const Json* ResourcesState::find(std::string_view key) const { return const_cast<ResourcesState*>(this)->find(key); }

void ResourcesState::set(std::string_view key, Json value) {
  for (size_t i = 0; i < std::size(kResourcesFields); ++i) {
    if (key == kResourcesFields[i].name) {
      this->*kMembers[i] = std::move(value);
      return;
    }
  }
  keys.setExtra(key, std::move(value));
}

bool readValue(const Json& in, ResourcesState& out) { return readRecord<ResourcesState>(in, out, kResourcesFields); }

Json toJson(const ResourcesState& value) { return writeRecord<ResourcesState>(value, kResourcesFields); }

Json restoreAmount(const Json& value) {
  try {
    return toStoredAmount(value);
  } catch (const DecimalParseError&) {
    // Only a failed decimal parse becomes 0; other exceptions pass to the caller.
    return 0;
  }
}

}  // namespace qwib
