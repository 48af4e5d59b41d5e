#pragma once
// Unicode normalisation forms (String.prototype.normalize): the search boxes compare
// texts without their accents.
#include <string>
#include <string_view>

namespace qwib {

class TextForms {
 public:
  virtual ~TextForms() = default;
  // The text in a normalisation form ("NFC", "NFD", "NFKC", "NFKD"); an unknown form or
  // a browser without normalize answers the text unchanged.
  virtual std::string normalize(std::string_view text, std::string_view form) = 0;
};

}  // namespace qwib
