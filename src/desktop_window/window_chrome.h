#pragma once
// The main window's chrome commands: its state for the page's own title bar, and
// the window actions that title bar performs.
#include <optional>
#include <string_view>

#include "game/base/json.h"
#include "src/main/host_result.h"

namespace qwib::host {

class HostWindow;

inline constexpr const char* kWindowActionNotAllowed = "window_action_not_allowed";

enum class DesktopWindowAction { EnableChrome, RestoreChrome, Minimize, ToggleMaximize, StartDragging, Close };

// The wire names: "enable-chrome", "restore-chrome", "minimize", "toggle-maximize",
// "start-dragging", "close". Anything else is nullopt.
std::optional<DesktopWindowAction> parseDesktopWindowAction(std::string_view text);

// Only the window labelled exactly "main" may use the window commands.
bool isMainWindow(const HostWindow& window);

// {fullscreen, maximized, customChromeSupported: true}
HostResult<Json> desktop_window_state(HostWindow& caller);

// Null on success; "close" only queues the request (the close handshake holds it).
HostResult<Json> desktop_window_action(HostWindow& caller, DesktopWindowAction action);

}  // namespace qwib::host
