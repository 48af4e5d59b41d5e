#pragma once
// Builds the generated application context on a thread of its own with an 8 MiB
// stack, and waits for it.
#include <functional>
#include <optional>
#include <string>

#include "src/app_context/app_context.h"

namespace qwib::host {

inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

struct ContextBuild {
  enum class Status { Built, ThreadFailed, Panicked };
  Status status = Status::Panicked;
  std::optional<GeneratedContext> context;
  std::string error;  // the system error, or what the builder threw
};

ContextBuild buildContextOnThread(const std::function<GeneratedContext()>& builder,
                                  std::size_t stackSize = kContextStackSize);

}  // namespace qwib::host
