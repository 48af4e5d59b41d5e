#pragma once
// UTF-8 scalar handling for texts that come from outside (pages, file names).
#include <cstdint>
#include <string>
#include <string_view>

namespace qwib::host {

// Decodes the scalar at `i`: answers its byte length; `cp` is U+FFFD (length 1) for
// a byte that starts no valid sequence.
std::size_t decodeUtf8Scalar(std::string_view text, std::size_t i, uint32_t& cp);
void appendUtf8(std::string& out, uint32_t cp);

// The first `count` scalar values; invalid bytes count as one each and become U+FFFD.
std::string cutToScalars(std::string_view text, std::size_t count);

// The whole text with invalid bytes replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

}  // namespace qwib::host
