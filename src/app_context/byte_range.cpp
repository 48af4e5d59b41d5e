/*
 * Turns a Range header value and a body size into a status, an offset, a length and a
 * Content-Range text, without touching the body itself. Each form that cannot be parsed falls back
 * to whole(), while a well-formed range with no byte inside the body becomes a 416.
 */
#include "src/app_context/byte_range.h"

#include <limits>

namespace qwib::host {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Decimal digits only; nullopt when empty, not a number or too large.
std::optional<std::size_t> parseCount(std::string_view s) {
  // Nineteen digits reach at most 9999999999999999999, which still fits a 64-bit size_t, so the
  // loop below cannot overflow there.
  if (s.empty() || s.size() > 19) return std::nullopt;
  std::size_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

RangeAnswer whole(std::size_t size) {
  RangeAnswer a;
  a.length = size;
  return a;
}

}  // namespace

bool servesRanges(std::string_view mimeType) { return mimeType.rfind("audio/", 0) == 0; }

RangeAnswer answerRange(std::optional<std::string_view> rangeHeader, std::size_t size) {
  if (!rangeHeader) return whole(size);
  std::string_view spec = trimmed(*rangeHeader);
  constexpr std::string_view kUnit = "bytes=";
  if (spec.substr(0, kUnit.size()) != kUnit) return whole(size);
  spec = trimmed(spec.substr(kUnit.size()));
  // Several ranges would need a multipart body; the whole file is a valid answer.
  if (spec.find(',') != std::string_view::npos) return whole(size);
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return whole(size);
  const std::string_view first = trimmed(spec.substr(0, dash));
  const std::string_view last = trimmed(spec.substr(dash + 1));

  std::size_t start = 0, end = 0;
  if (first.empty()) {
    // The last n bytes.
    const auto n = parseCount(last);
    if (!n) return whole(size);
    // "bytes=-0" selects nothing, and an empty body has no last byte; leaving here also keeps size
    // - 1 below from wrapping.
    if (*n == 0 || size == 0) {
      RangeAnswer a;
      a.status = 416;
      a.reason = "Range Not Satisfiable";
      a.contentRange = "bytes */" + std::to_string(size);
      return a;
    }
    // With size 1000, "bytes=-200" starts at 800, and "bytes=-5000" starts at 0.
    start = *n >= size ? 0 : size - *n;
    end = size - 1;
  } else {
    const auto from = parseCount(first);
    if (!from) return whole(size);
    // An open end counts as the largest number, so the clamp below turns it into the last byte.
    std::optional<std::size_t> to =
        last.empty() ? std::optional<std::size_t>(std::numeric_limits<std::size_t>::max()) : parseCount(last);
    if (!to || *to < *from) return whole(size);
    // This also catches size 0, since every start is then past the end, so size - 1 is only
    // computed for a body with bytes.
    if (*from >= size) {
      RangeAnswer a;
      a.status = 416;
      a.reason = "Range Not Satisfiable";
      a.contentRange = "bytes */" + std::to_string(size);
      return a;
    }
    start = *from;
    end = *to >= size ? size - 1 : *to;
  }
  RangeAnswer a;
  a.status = 206;
  a.reason = "Partial Content";
  a.offset = start;
  // Both ends are inclusive: "bytes=0-99" of 1000 bytes has length 100 and reads "bytes
  // 0-99/1000".
  a.length = end - start + 1;
  a.contentRange = "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(size);
  return a;
}

}  // namespace qwib::host
