/*
 * Rebuilds text scalar by scalar, so a cut never splits a character.
 */
#include "src/main/utf8_text.h"

namespace qwib::host {

std::string cutToScalars(std::string_view text, std::size_t count) {
  std::string out;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < text.size() && taken < count; ++taken) {
    uint32_t cp;
    i += decodeUtf8Scalar(text, i, cp);
    appendUtf8(out, cp);
  }
  return out;
}

// Text never holds more scalars than bytes, so nothing is cut.
std::string toValidUtf8(std::string_view text) { return cutToScalars(text, text.size()); }

}  // namespace qwib::host
