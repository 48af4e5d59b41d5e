#include "game/persistence/desktop_close_hook.h"

#include <utility>

#include "game/browser/browser.h"
#include "game/browser/host_channel.h"
#include "game/browser/windows.h"

namespace qwib {

DesktopCloseHook::DesktopCloseHook(Browser& browser, LifecycleFlush flush)
    : browser_(browser), flush_(std::move(flush)) {
  if (!browser_.hostChannel || !browser_.hostChannel->available() || !browser_.windows) return;
  listener_ = browser_.windows->addEventListener("qwib-desktop-close-requested",
                                                 [this](const WindowEvent&) { onCloseRequested(); });
}

DesktopCloseHook::~DesktopCloseHook() {
  if (listener_) browser_.windows->removeEventListener(listener_);
}

void DesktopCloseHook::onCloseRequested() {
  if (requested_) return;
  requested_ = true;
  HostChannel* channel = browser_.hostChannel;
  auto finish = [channel] {
    // A refused call changes nothing: the host's watchdog closes the window anyway.
    channel->invoke("desktop_finish_close", Json::object(), nullptr, nullptr);
  };
  if (!flush_) {
    finish();
    return;
  }
  try {
    flush_(finish);
  } catch (...) {
    // A flush that throws before it settles must not keep the window open.
    finish();
  }
}

}  // namespace qwib
