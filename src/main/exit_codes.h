#pragma once
// The host's exit codes beyond 0.

namespace qwib::host {

inline constexpr int kExitFatal = 1;
// No display: `make run` then serves the web build instead.
inline constexpr int kExitNoDisplay = 69;
inline constexpr int kExitContextPanic = 101;

}  // namespace qwib::host
