#pragma once
// One invoke call from a page, as the shell hands it to the dispatcher.
#include <memory>
#include <string>

#include "game/base/json.h"

namespace qwib::host {

class HostWindow;

// Answers a call exactly once; may be used from any thread.
class InvokeReply {
 public:
  virtual ~InvokeReply() = default;
  virtual void resolve(Json value) = 0;
  virtual void reject(std::string text) = 0;
};

struct InvokeCall {
  std::string command;
  Json args;                           // the named arguments; anything but an object has no members
  std::shared_ptr<HostWindow> window;  // the calling page's window; null when it is no window's own view
  std::shared_ptr<InvokeReply> reply;
};

}  // namespace qwib::host
