/*
 * Cuts both texts to their limits and then escapes them scalar by scalar, so an entry can be
 * longer than the limits added together.
 */
#include "src/main/failure_log.h"

#include <cstdint>
#include <cstdio>

#include "src/main/utf8_text.h"

namespace qwib::host {
namespace {

constexpr std::size_t kPhaseLimit = 32;
constexpr std::size_t kMessageLimit = 4096;
constexpr std::string_view kContinuationIndent = "    ";

// Covers C0, DEL and C1, the last because some terminals obey those codes too.
bool isControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

void appendEscaped(std::string& out, std::string_view text, bool keepLineFeeds) {
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp;
    i += decodeUtf8Scalar(text, i, cp);
    if (cp == '\n' && keepLineFeeds) {
      out += '\n';
      // "a\nb" becomes "a", a line feed, four spaces and "b", so no continuation starts in the
      // first column.
      out += kContinuationIndent;
    } else if (isControl(cp)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
      out += buf;
    } else {
      appendUtf8(out, cp);
    }
  }
}

}  // namespace

std::string formatRuntimeFailure(std::string_view phase, std::string_view message) {
  std::string line = "[Qwib] ";
  appendEscaped(line, cutToScalars(phase, kPhaseLimit), false);
  line += " failed: ";
  appendEscaped(line, cutToScalars(message, kMessageLimit), true);
  line += '\n';
  return line;
}

}  // namespace qwib::host
