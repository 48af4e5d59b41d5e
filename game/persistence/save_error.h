#pragma once
// A failure of the save code. what() is the snake_case code that callers
// compare and that reaches the player's error reports.
#include <exception>
#include <stdexcept>
#include <string>

namespace qwib {

class SaveError : public std::runtime_error {
 public:
  explicit SaveError(const std::string& code) : std::runtime_error(code) {}
  std::string code() const { return what(); }
};

// The failure a pending save operation is rejected with.
inline std::exception_ptr saveError(const char* code) { return std::make_exception_ptr(SaveError(code)); }

}  // namespace qwib
