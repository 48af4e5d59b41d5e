#pragma once
// The form in which a state is saved, and in which a loaded state is handed to the game: version stamped,
// resources in their stored amount form, an expedition run folded into the lifetime totals and dropped.
#include "game/base/json.h"

namespace qwib {

inline constexpr int kCurrentSaveVersion = 14;
inline constexpr int kMaxExpeditionFloor = 9;

// A shallow copy of `state` (an object) in persistable form. Pass a state that is not needed
// any more by move: it is then changed in place, not copied.
Json createPersistableState(Json state);
// `state` plus "__expeditionPersistent": copies of the expedition's totals, chests and sacrifice records,
// so a later load can restore them if the expedition part is lost. A state without expedition is unchanged.
Json withExpeditionBackup(Json state);
// The sacrifice record rewritten from its older keys (a non-record counts as all zeros).
Json normalizeSacrificeRecord(const Json& stored);

// A number finite and positive, rounded down, else 0.
double readCount(const Json* value);
// A number finite and positive, else 0.
double readPositiveAmount(const Json* value);
// The member `key` of `record` when `record` is an object and holds it, else null.
const Json* memberOf(const Json& record, const char* key);

}  // namespace qwib
