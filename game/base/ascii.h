#pragma once
// ASCII case folding for names, keys and tags that are ASCII by definition (CSS
// functions, key names, file names); JavaScript's toLowerCase is not meant.
#include <string>
#include <string_view>

namespace qwib {

inline std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

}  // namespace qwib
