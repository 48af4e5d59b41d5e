#pragma once
// A stored save text -> the state the game plays, or the reason it cannot be read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"

namespace qwib {

struct SaveParseResult {
  std::optional<Json> state;  // parsed, migrated, merged over the defaults, persistable
  // "invalid-shape", "future-version" or "corrupt" when there is no state.
  std::string reason;
  std::optional<int> sourceVersion;
  // Paths of non-finite numbers left in the state ("state.resources.popcorn (non-finite)").
  std::vector<std::string> unsafePaths;
};

// Never throws.
SaveParseResult parseSave(std::string_view text, const Json& defaultState);
// Replaces every non-finite number by the default state's value at its path, else 0; answers the paths.
std::vector<std::string> repairNonFiniteNumbers(Json& state, const Json& defaultState);

}  // namespace qwib
