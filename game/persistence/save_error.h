#pragma once
// A failure of the save code. what() is the snake_case code that callers
// compare and that reaches the player's error reports.
#include <stdexcept>
#include <string>

namespace qwib {

class SaveError : public std::runtime_error {
 public:
  explicit SaveError(const std::string& code) : std::runtime_error(code) {}
  std::string code() const { return what(); }
};

}  // namespace qwib
