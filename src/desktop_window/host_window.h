#pragma once
// One web-view window as the commands see it. The desktop shell implements it over
// GTK; tests use an in-memory fake. Every call happens on the main thread.
#include <string>

#include "src/main/host_result.h"

namespace qwib::host {

class HostWindow {
 public:
  virtual ~HostWindow() = default;

  // Fixed for the life of the window; safe to read from any thread.
  virtual const std::string& label() const = 0;

  virtual HostResult<bool> isFullscreen() = 0;
  virtual HostResult<bool> isMaximized() = 0;
  virtual HostStatus setDecorations(bool on) = 0;
  virtual HostStatus setShadow(bool on) = 0;
  virtual HostStatus minimize() = 0;
  virtual HostStatus maximize() = 0;
  virtual HostStatus unmaximize() = 0;
  virtual HostStatus startDragging() = 0;

  // Both are queued to the event loop and happen on a later turn. A close request
  // comes back as a close-requested window event; a destruction does not.
  virtual HostStatus requestClose() = 0;
  virtual HostStatus destroy() = 0;

  virtual HostStatus evaluateScript(const std::string& script) = 0;
};

}  // namespace qwib::host
