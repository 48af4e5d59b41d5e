#pragma once
// The page's invoke message {token, cmd, args} as JSON text, parsed with limits,
// and the secret that tells the app page's own channel from any other caller.
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "src/main/host_result.h"

namespace qwib::host {

inline constexpr std::size_t kInvokeMessageLimit = 16 * 1024 * 1024;
inline constexpr int kInvokeNestingLimit = 64;

struct InvokeMessage {
  std::string token;  // empty when the message carries none
  std::string command;
  Json args;
};

// A fresh secret of the process: 32 hex digits from the system's random source.
// Throws std::runtime_error when there is none.
std::string makeInvokeToken();

// Compares in time independent of where the texts differ; an empty expected
// token matches nothing.
bool invokeTokenMatches(std::string_view given, std::string_view expected);

// A lone UTF-16 surrogate escape (a page text cut inside a pair) becomes U+FFFD
// instead of failing the whole message.
HostResult<InvokeMessage> parseInvokeMessage(std::string_view jsonText);

}  // namespace qwib::host
