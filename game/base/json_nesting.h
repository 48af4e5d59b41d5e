#pragma once
// How deep a JSON text nests, found by a scan before parsing, so a hostile text is refused before the
// parser recurses into it.
#include <string_view>

namespace qwib {

// True when no object or array in `text` sits more than `limit` levels deep (brackets inside strings
// do not count).
bool jsonNestingWithin(std::string_view text, int limit);

}  // namespace qwib
