#pragma once
// Calls to the desktop host. Host mode is the presence of the host's invoke
// channel, which is there from the page's start or never.
#include <functional>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

struct Browser;

bool isHostMode(Browser& browser);

// Runs a host command and hands its reply to done, later. Outside the host, and
// whenever the call fails (an error code, a rejected argument, an unknown command,
// the channel's own failure), done gets null and the error text is dropped.
// Callers that must see error codes invoke the channel directly.
void invokeShell(Browser& browser, std::string_view command, Json args, std::function<void(Json reply)> done);
inline void invokeShell(Browser& browser, std::string_view command, std::function<void(Json reply)> done) {
  invokeShell(browser, command, Json::object(), std::move(done));
}

}  // namespace qwib
