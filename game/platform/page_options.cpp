/*
 * Reads the seed from the page's address and accepts plain decimal digits only, without sign or
 * spaces.
 */
#include "game/platform/page_options.h"

#include <string>

#include "game/browser/windows.h"

namespace qwib {

std::optional<uint64_t> parseRandomSeed(std::string_view text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so value never wraps: after 1844674407370955161 a final 5 is
    // accepted and a 6 refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;  // past 2^64 - 1
    value = value * 10 + digit;
  }
  return value;
}

std::optional<uint64_t> pageRandomSeed(Windows& windows) {
  std::optional<std::string> text = windows.queryParameter("seed");
  return text ? parseRandomSeed(*text) : std::nullopt;
}

}  // namespace qwib
