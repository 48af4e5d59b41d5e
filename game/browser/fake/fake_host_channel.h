#pragma once
// A scriptable invoke channel for native tests: every call is recorded and waits
// until the test answers it, so replies never arrive inside invoke().
#include <string>
#include <vector>

#include "game/browser/host_channel.h"

namespace qwib {

class FakeHostChannel final : public HostChannel {
 public:
  struct Call {
    std::string command;
    Json args;
    ReplyHandler onReply;
    ErrorHandler onError;
    bool settled = false;
  };

  explicit FakeHostChannel(bool available = true) : available_(available) {}

  bool available() override { return available_; }
  void invoke(std::string_view command, const Json& args, ReplyHandler onReply, ErrorHandler onError) override;

  void setAvailable(bool on) { available_ = on; }
  const std::vector<Call>& calls() const { return calls_; }
  // Answers the call with this index once; an absent channel's calls are answered
  // by settleUnavailable() with its error text.
  void reply(size_t index, Json reply);
  void reject(size_t index, std::string error);
  size_t pending() const;
  // Answers every waiting call of an absent channel, as the browser glue would.
  void settleUnavailable();

 private:
  std::vector<Call> calls_;
  bool available_;
};

}  // namespace qwib
