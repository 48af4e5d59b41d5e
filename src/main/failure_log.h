#pragma once
// The host side of runtime failure reporting: one "[Qwib] " entry on standard error.
#include <string>
#include <string_view>

namespace qwib::host {

// "[Qwib] " + phase + " failed: " + message + "\n", phase cut to 32 and message to
// 4096 characters. A page must not be able to forge other host lines or drive the
// terminal: control characters are written as \u00XX escapes, except the line feeds
// of the message, whose continuation lines are indented instead.
std::string formatRuntimeFailure(std::string_view phase, std::string_view message);

}  // namespace qwib::host
