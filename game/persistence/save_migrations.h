#pragma once
// The numbered steps that bring a save of an older format to the current one, and the aquarium
// normaliser that runs on every load.
#include "game/base/json.h"

namespace qwib {

// The version rule: saveVersion rounded down when finite and positive, else 0.
int saveVersionOf(const Json& save);
// Runs every step whose target is above the save's version, in order, stamping each target; a version
// still below the current one afterwards becomes the current one. `save` is an object.
void migrateSave(Json& save);
// The aquarium of a merged state from the saved one `saved` (any value) and the default one `defaults`.
Json normalizeAquarium(const Json& saved, const Json& defaults, const Json& evolutionCount);

// The steps one by one, for tests.
void restoreExpeditionBackup(Json& save);
void removeJunkAndTreasureCatches(Json& save);
void capNestTier(Json& save);

}  // namespace qwib
