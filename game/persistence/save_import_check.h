#pragma once
// Whether a chosen file's text looks like a save before anything is replaced.
#include <cstddef>
#include <string_view>

#include "game/persistence/save_text.h"

namespace qwib {

// A file is a save text (or its plain JSON): the save-text limit.
inline constexpr std::size_t kMaxImportBytes = kMaxSaveTextBytes;

// False for an empty text, one over kMaxImportBytes, or a decodable record that is not shaped like a save.
// A text that decodes to nothing JSON-like answers `lenient` (the parse that follows then decides).
bool isImportableSaveText(std::string_view text, bool lenient = true);

}  // namespace qwib
