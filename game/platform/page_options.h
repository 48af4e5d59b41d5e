#pragma once
// Options the page's address gives the game's start.
#include <cstdint>
#include <optional>
#include <string_view>

namespace qwib {

class Windows;

// `?seed=N` (decimal, 0 to 2^64 - 1): the game's random source starts from N, so a run's
// rolls (the catches, the drops) repeat. Anything else, or none: null (the wall clock seeds it).
std::optional<uint64_t> parseRandomSeed(std::string_view text);
std::optional<uint64_t> pageRandomSeed(Windows& windows);

}  // namespace qwib
