/*
 * Records each invoke() as a Call at the end of a list and lets a test settle it later by its
 * position there. reply() and reject() share the settled flag, so a call gets one answer,
 * whichever of the two it is. Settled calls stay in the list, which keeps earlier indices valid.
 */
#include "game/browser/fake/fake_host_channel.h"

#include <stdexcept>
#include <utility>

namespace qwib {

void FakeHostChannel::invoke(std::string_view command, const Json& args, ReplyHandler onReply, ErrorHandler onError) {
  calls_.push_back(Call{std::string(command), args, std::move(onReply), std::move(onError)});
}

void FakeHostChannel::reply(size_t index, Json value) {
  Call& call = calls_.at(index);
  if (call.settled) throw std::logic_error("fake host channel: call already answered");
  // Set before the handler runs, so a handler that answers the same index gets the logic_error,
  // not a second answer.
  call.settled = true;
  if (call.onReply) call.onReply(std::move(value));
}

void FakeHostChannel::reject(size_t index, std::string error) {
  Call& call = calls_.at(index);
  if (call.settled) throw std::logic_error("fake host channel: call already answered");
  call.settled = true;
  if (call.onError) call.onError(std::move(error));
}

size_t FakeHostChannel::pending() const {
  size_t n = 0;
  for (const auto& c : calls_) n += c.settled ? 0 : 1;
  return n;
}

void FakeHostChannel::settleUnavailable() {
  if (available_) return;
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (!calls_[i].settled) reject(i, "host_channel_unavailable");
  }
}

}  // namespace qwib
