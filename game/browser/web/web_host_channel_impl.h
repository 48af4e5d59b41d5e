#pragma once
#include <map>

#include "game/browser/host_channel.h"

namespace qwib {

// The host's invoke channel through web/lib/host.js: in the desktop host,
// window.qwibShell.invoke(cmd, args), which answers with a promise.
class WebHostChannelImpl final : public HostChannel {
 public:
  WebHostChannelImpl();
  ~WebHostChannelImpl() override;

  bool available() override;
  void invoke(std::string_view command, const Json& args, ReplyHandler onReply, ErrorHandler onError) override;

  // Called by the JS glue with the reply's JSON text or the error text.
  void settle(int id, bool ok, std::string text);

 private:
  struct Pending {
    ReplyHandler onReply;
    ErrorHandler onError;
  };
  std::map<int, Pending> pending_;
  int nextId_ = 1;
};

}  // namespace qwib
