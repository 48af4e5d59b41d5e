/*
 * Reads the distribution name from the page's meta tag, trims it as JavaScript would and compares
 * it without regard to ASCII case. The result is cached once a document exists; later calls skip
 * the tag.
 */
#include "game/platform/distribution.h"

#include <string>
#include <string_view>

#include "game/browser/dom.h"

namespace qwib {

namespace {

// Length of the JavaScript white space or line terminator (String.prototype.trim)
// that starts at i, else 0.
size_t whiteSpaceAt(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  // Gives 0 past the end, so a character cut short at the end of the text matches none of the
  // sequences below.
  auto next = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  if (c == 0xC2 && next(1) == 0xA0) return 2;                     // U+00A0
  if (c == 0xE1 && next(1) == 0x9A && next(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && next(1) == 0x80) {
    unsigned char d = next(2);
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;  // U+2000..200A, 2028, 2029, 202F
  }
  if (c == 0xE2 && next(1) == 0x81 && next(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && next(1) == 0x80 && next(2) == 0x80) return 3;  // U+3000
  if (c == 0xEF && next(1) == 0xBB && next(2) == 0xBF) return 3;  // U+FEFF
  return 0;
}

std::string_view trimJs(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    size_t n = whiteSpaceAt(s, start);
    if (n == 0) break;
    start += n;
  }
  size_t end = s.size();
  while (end > start) {
    // Step back over one UTF-8 character and test it.
    size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    size_t n = whiteSpaceAt(s, begin);
    // The white space must reach exactly to `end`. For "a" followed by U+00A0, `end` is 3, `begin`
    // steps back to 1 and n is 2, so `end` becomes 1; then 'a' gives 0 and the loop stops.
    if (n == 0 || begin + n != end) break;
    end = begin;
  }
  return s.substr(start, end - start);
}

// Only `text` is folded ('K', 75, becomes 107, 'k'), so `lowerWord` must already be lower-case.
bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != lowerWord[i]) return false;
  }
  return true;
}

}  // namespace

bool Distribution::isKongregateDistribution() {
  if (kongregate_) return *kongregate_;
  // This answer is not cached, so a call made before there is a document does not fix the result.
  if (!dom_.hasDocument()) return false;
  std::string content = dom_.metaContent("qwib-distribution").value_or("");
  kongregate_ = equalsIgnoringAsciiCase(trimJs(content), "kongregate");
  return *kongregate_;
}

}  // namespace qwib
