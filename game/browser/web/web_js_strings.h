#pragma once
// Texts that the JS glue hands over in malloc'd memory; each reader frees it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qwib {

// One NUL-terminated text; null stands for no value.
inline std::optional<std::string> takeText(char* text) {
  if (!text) return std::nullopt;
  std::string out(text);
  std::free(text);
  return out;
}

// The block that qwibPackStrings (web/lib/dom.js) writes: a count, then each string as
// its byte length and its bytes, padded to 4 bytes.
inline std::vector<std::string> takePackedStrings(uint8_t* block) {
  uint32_t count;
  std::memcpy(&count, block, 4);
  std::vector<std::string> out;
  out.reserve(count);
  const uint8_t* at = block + 4;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length;
    std::memcpy(&length, at, 4);
    out.emplace_back(reinterpret_cast<const char*>(at + 4), length);
    at += 4 + ((length + 4) & ~3u);
  }
  std::free(block);
  return out;
}

}  // namespace qwib
