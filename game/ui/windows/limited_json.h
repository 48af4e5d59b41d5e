#pragma once
// Interface stores (window and dock positions) are outside input: they are read
// only within a size and a nesting limit, and anything else is unreadable.
#include <cstddef>
#include <optional>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

constexpr std::size_t kUiStoreMaxBytes = 64 * 1024;
constexpr int kUiStoreMaxDepth = 64;

// The parsed object; nullopt when the text is too large, too deep, not JSON or not an object.
std::optional<Json> parseUiStoreObject(std::string_view text);

// The member's value as a finite number; nullopt otherwise.
std::optional<double> finiteNumberMember(const Json& object, const char* name);

}  // namespace qwib
