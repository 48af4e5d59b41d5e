#pragma once
// A failure the page cannot continue from: one entry on the desktop host's log,
// and one full-window overlay that asks the player to reload.
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace qwib {

struct Browser;

// A failure as the page caught it: a thrown JavaScript value, or a C++ exception.
struct FailureValue {
  bool isErrorObject = false;  // an Error object (a C++ exception counts as one)
  std::string stack;
  std::string name;
  std::string message;
  std::string text;  // the value converted to text

  // name "Error", the message what(), no stack.
  static FailureValue fromException(const std::exception& error);
  // A thrown value that is no error object, such as a plain text.
  static FailureValue fromText(std::string text);
};

inline constexpr size_t kFailurePhaseLimit = 32;      // UTF-16 code units
inline constexpr size_t kFailureMessageLimit = 4096;  // UTF-16 code units

// The stack of an error object, else its name, ": " and its message; any other value's text.
std::string runtimeFailureMessage(const FailureValue& error);

// The first `units` UTF-16 code units of a UTF-8 text. A character that the cut
// would split in half (a surrogate pair) is left out whole, so what the host
// receives is always valid text.
std::string truncateUtf16(std::string_view text, size_t units);

struct RuntimeFailureTexts {
  std::string_view title;
  std::string_view message;
  std::string_view button;
};
// The overlay's own texts: Portuguese when the document's language (or, when that
// is empty, the browser's) begins with "pt", else English.
const RuntimeFailureTexts& runtimeFailureTexts(std::string_view documentLanguage, std::string_view browserLanguage);

// Sends the failure to the host's "log_runtime_failure" without waiting for the
// answer. Outside the host it does nothing at all. Never throws.
void logRuntimeFailure(Browser& browser, std::string_view phase, const FailureValue& error) noexcept;

// Reports the failure, then shows the reload overlay unless it is already shown.
void showRuntimeFailure(Browser& browser, std::string_view phase, const FailureValue& error);

}  // namespace qwib
