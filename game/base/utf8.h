#pragma once
// UTF-8: the one encoder and the decoders for text that comes from outside
// (saves, pages, file names, markup).
#include <cstdint>
#include <string>
#include <string_view>

namespace qwib {

void appendUtf8(std::string& out, uint32_t codePoint);

// Decodes the scalar at `i` and answers its byte length; `codePoint` is U+FFFD
// (length 1) for a byte that starts no valid sequence.
std::size_t decodeUtf8Scalar(std::string_view text, std::size_t i, uint32_t& codePoint);

// The browser's UTF-8 decoder: well-formed text is copied to `out`; with `out`
// null the first error answers false (its fatal mode), otherwise each maximal
// ill-formed subpart becomes U+FFFD.
bool decodeUtf8(std::string_view in, std::string* out);

}  // namespace qwib
