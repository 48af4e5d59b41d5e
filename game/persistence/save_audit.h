#pragma once
// The number audit that runs before every save write: numbers JSON cannot keep.
#include <string>
#include <vector>

#include "game/base/json.h"

namespace qwib {

// One entry per number JSON would not keep, walking from the root named "state"
// (members as ".key", array elements as "[i]", in the writer's key order):
//   "<path> (non-finite)"  NaN or an infinity: these block a save;
//   "<path> (<number>)"     an integer beyond 2^53 - 1 off the allow-list of
//                           fields that may hold big plain amounts: reported only.
// A Json tree holds values, not references, so it cannot contain itself; what a
// cycle does to a walk (no end) is a tree deeper than kMaxSaveDepth, and the audit
// throws SaveError "save_contains_circular_reference" for it. Anything the save
// reader accepts is therefore auditable, and nothing is written it would refuse.
std::vector<std::string> auditSaveNumbers(const Json& state);

// Whether big integers are expected at this path (after the __expeditionPersistent
// rewrite), e.g. "state.resources.popcorn" or "state.fishInventory[3].count".
bool isBigIntegerPathAllowed(const std::string& path);

}  // namespace qwib
