#pragma once
// The desktop host's invoke channel. In the host it is there before the page's
// scripts run and never comes later; in a browser it is absent for the page's life.
#include <functional>
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

class HostChannel {
 public:
  using ReplyHandler = std::function<void(Json reply)>;
  using ErrorHandler = std::function<void(std::string error)>;

  virtual ~HostChannel() = default;

  virtual bool available() = 0;
  // Sends one command with its named arguments (a JSON object). Exactly one handler
  // runs later, never inside this call: onReply with the command's JSON reply, or
  // onError with the command's error text (or the channel's own: an absent channel
  // makes no call and answers "host_channel_unavailable"). Either may be empty.
  virtual void invoke(std::string_view command, const Json& args, ReplyHandler onReply, ErrorHandler onError) = 0;
};

}  // namespace qwib
