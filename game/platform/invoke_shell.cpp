#include "game/platform/invoke_shell.h"

#include <memory>
#include <utility>

#include "game/browser/browser.h"
#include "game/browser/host_channel.h"

namespace qwib {

bool isHostMode(Browser& browser) { return browser.hostChannel && browser.hostChannel->available(); }

void invokeShell(Browser& browser, std::string_view command, Json args, std::function<void(Json reply)> done) {
  // Without the host the channel makes no call and answers with its own error
  // later, which ends as null like every other failure.
  auto shared = std::make_shared<std::function<void(Json)>>(std::move(done));
  browser.hostChannel->invoke(
      command, args,
      [shared](Json reply) {
        if (*shared) (*shared)(std::move(reply));
      },
      [shared](std::string) {
        if (*shared) (*shared)(nullptr);
      });
}

}  // namespace qwib
