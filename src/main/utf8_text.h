#pragma once
// UTF-8 scalar handling for texts that come from outside (pages, file names).
#include <cstdint>
#include <string>
#include <string_view>

#include "game/base/utf8.h"

namespace qwib::host {

// The first `count` scalar values; invalid bytes count as one each and become U+FFFD.
std::string cutToScalars(std::string_view text, std::size_t count);

// The whole text with invalid bytes replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

}  // namespace qwib::host
