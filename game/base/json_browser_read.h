#pragma once
// JSON text read the way a browser's JSON.parse reads it, where the JSON library is stricter.
#include <string_view>

#include "game/base/json.h"

namespace qwib {

// A number too large for a double (1e400) is read as +-Infinity, as JSON.parse reads it, instead of
// refusing the whole text. Answers a discarded value for a text that is not JSON.
Json parseJsonReadingOverflow(std::string_view text);

}  // namespace qwib
