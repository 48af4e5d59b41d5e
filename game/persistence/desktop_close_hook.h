#pragma once
// The page's half of the desktop close handshake: on the host's first
// "qwib-desktop-close-requested" the saves are flushed once, and then the host is
// told it may close the window, whether the flush worked or not.
#include <functional>

namespace qwib {

struct Browser;

// A forced flush ("exit"); it calls `done` once when it has settled, whatever the outcome.
using LifecycleFlush = std::function<void(std::function<void()> done)>;

class DesktopCloseHook {
 public:
  // Listens only when the host's invoke channel is there: in a browser the event
  // is never sent, so nothing is bound.
  DesktopCloseHook(Browser& browser, LifecycleFlush flush);
  ~DesktopCloseHook();
  DesktopCloseHook(const DesktopCloseHook&) = delete;
  DesktopCloseHook& operator=(const DesktopCloseHook&) = delete;

  bool listening() const { return listener_ != 0; }

 private:
  void onCloseRequested();

  Browser& browser_;
  LifecycleFlush flush_;
  int listener_ = 0;
  bool requested_ = false;
};

}  // namespace qwib
