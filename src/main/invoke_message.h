#pragma once
// The page's invoke message {cmd, args} as JSON text, parsed with limits.
#include <string>
#include <string_view>

#include "game/core/json.h"
#include "src/main/host_result.h"

namespace qwib::host {

inline constexpr std::size_t kInvokeMessageLimit = 16 * 1024 * 1024;
inline constexpr int kInvokeNestingLimit = 64;

struct InvokeMessage {
  std::string command;
  Json args;
};

// A lone UTF-16 surrogate escape (a page text cut inside a pair) becomes U+FFFD
// instead of failing the whole message.
HostResult<InvokeMessage> parseInvokeMessage(std::string_view jsonText);

}  // namespace qwib::host
