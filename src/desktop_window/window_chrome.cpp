/*
 * Runs the page's title bar commands against the calling window and turns each outcome into a JSON
 * result. Action text is parsed first, and the parsed action then picks the window call. Both
 * commands test the window's label before touching it, and no state is kept here: what they need
 * to know is asked of the window on each call.
 */
#include "src/desktop_window/window_chrome.h"

#include "src/desktop_window/host_window.h"

namespace qwib::host {
namespace {

// A HostStatus that holds a value is an error, so the true branch is the failing one. Success
// carries JSON null.
HostResult<Json> fromStatus(const HostStatus& status) {
  if (status) return HostResult<Json>::failure(*status);
  return HostResult<Json>::success(nullptr);
}

}  // namespace

std::optional<DesktopWindowAction> parseDesktopWindowAction(std::string_view text) {
  if (text == "enable-chrome") return DesktopWindowAction::EnableChrome;
  if (text == "restore-chrome") return DesktopWindowAction::RestoreChrome;
  if (text == "minimize") return DesktopWindowAction::Minimize;
  if (text == "toggle-maximize") return DesktopWindowAction::ToggleMaximize;
  if (text == "start-dragging") return DesktopWindowAction::StartDragging;
  if (text == "close") return DesktopWindowAction::Close;
  return std::nullopt;
}

bool isMainWindow(const HostWindow& window) { return window.label() == "main"; }

HostResult<Json> desktop_window_state(HostWindow& caller) {
  if (!isMainWindow(caller)) return HostResult<Json>::failure(kWindowActionNotAllowed);
  auto fullscreen = caller.isFullscreen();
  // The first failed query ends the command, so the page gets both flags or an error, never half a
  // state.
  if (!fullscreen.ok()) return HostResult<Json>::failure(fullscreen.error());
  auto maximized = caller.isMaximized();
  if (!maximized.ok()) return HostResult<Json>::failure(maximized.error());
  Json reply = Json::object();
  reply["fullscreen"] = fullscreen.value();
  reply["maximized"] = maximized.value();
  reply["customChromeSupported"] = true;
  return HostResult<Json>::success(std::move(reply));
}

HostResult<Json> desktop_window_action(HostWindow& caller, DesktopWindowAction action) {
  if (!isMainWindow(caller)) return HostResult<Json>::failure(kWindowActionNotAllowed);
  switch (action) {
    case DesktopWindowAction::EnableChrome:
      // The shadow is requested only after the decorations were switched off without error.
      if (auto error = caller.setDecorations(false)) return HostResult<Json>::failure(*error);
      return fromStatus(caller.setShadow(true));
    case DesktopWindowAction::RestoreChrome:
      return fromStatus(caller.setDecorations(true));
    case DesktopWindowAction::Minimize:
      return fromStatus(caller.minimize());
    case DesktopWindowAction::ToggleMaximize: {
      // The direction comes from the window's present state, so a window maximized by other means
      // still toggles the right way.
      auto maximized = caller.isMaximized();
      if (!maximized.ok()) return HostResult<Json>::failure(maximized.error());
      return fromStatus(maximized.value() ? caller.unmaximize() : caller.maximize());
    }
    case DesktopWindowAction::StartDragging:
      return fromStatus(caller.startDragging());
    case DesktopWindowAction::Close:
      return fromStatus(caller.requestClose());
  }
  // Each enumerator returns above; only a value outside the enum gets here.
  return HostResult<Json>::success(nullptr);
}

}  // namespace qwib::host
