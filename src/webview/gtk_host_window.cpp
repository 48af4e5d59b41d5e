/*
 * Carries out the host's window commands on one GTK window and its web view. Each method first
 * tests alive_ and answers an error text instead of touching the pointers of a window that is
 * gone. Most act at once, while requestClose and destroy are queued on the main loop and look the
 * window up again by label.
 */
#include "src/webview/shell_internal.h"

namespace qwib::host {
namespace {

// Queued window operations find their window again by label, so one queued for a
// window that is gone by then does nothing.
void queueOnWindow(WebShell::Impl& shell, const std::string& label, void (*op)(GtkWindow*)) {
  // The label is copied because the object that owns it may be gone when this runs. The shell is
  // held by reference and must outlive the queued call.
  queueOnMain([&shell, label, op] {
    auto it = shell.windows.find(label);
    if (it != shell.windows.end() && it->second->alive()) op(it->second->gtkWindow());
  });
}

}  // namespace

GtkHostWindow::GtkHostWindow(WebShell::Impl& shell, std::string label, GtkWindow* window, WebKitWebView* view)
    : shell_(shell), label_(std::move(label)), window_(window), view_(view) {}

HostResult<bool> GtkHostWindow::isFullscreen() {
  if (!alive_) return HostResult<bool>::failure("the window is gone");
  // GTK 3 has no fullscreen query on GtkWindow, so the state bits of its GdkWindow are read. That
  // one exists only once the widget is realized.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return HostResult<bool>::failure("the window is not realized");
  return HostResult<bool>::success((gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0);
}

HostResult<bool> GtkHostWindow::isMaximized() {
  if (!alive_) return HostResult<bool>::failure("the window is gone");
  return HostResult<bool>::success(gtk_window_is_maximized(window_) != FALSE);
}

HostStatus GtkHostWindow::setDecorations(bool on) {
  if (!alive_) return "the window is gone";
  gtk_window_set_decorated(window_, on);
  return std::nullopt;
}

// GTK 3 has no shadow switch: an undecorated X11 window gets its shadow from the
// compositor, so there is nothing to turn on.
HostStatus GtkHostWindow::setShadow(bool) {
  if (!alive_) return "the window is gone";
  return std::nullopt;
}

HostStatus GtkHostWindow::minimize() {
  if (!alive_) return "the window is gone";
  // A request to the window manager: success means it was made, not that the window has changed
  // yet. The same goes for maximize and unmaximize.
  gtk_window_iconify(window_);
  return std::nullopt;
}

HostStatus GtkHostWindow::maximize() {
  if (!alive_) return "the window is gone";
  gtk_window_maximize(window_);
  return std::nullopt;
}

HostStatus GtkHostWindow::unmaximize() {
  if (!alive_) return "the window is gone";
  gtk_window_unmaximize(window_);
  return std::nullopt;
}

HostStatus GtkHostWindow::startDragging() {
  if (!alive_) return "the window is gone";
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return "no pointer device";
  int x = 0, y = 0;
  // These are root window coordinates, which the move drag below expects, along with the pressed
  // button, 1 for the primary one.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
  return std::nullopt;
}

HostStatus GtkHostWindow::requestClose() {
  if (!alive_) return "the window is gone";
  // gtk_window_close acts like the title bar's close button, so a delete-event handler can still
  // refuse.
  queueOnWindow(shell_, label_, [](GtkWindow* w) { gtk_window_close(w); });
  return std::nullopt;
}

HostStatus GtkHostWindow::destroy() {
  if (!alive_) return "the window is gone";
  // Destroying sends no delete-event, so nothing gets to refuse it.
  queueOnWindow(shell_, label_, [](GtkWindow* w) { gtk_widget_destroy(GTK_WIDGET(w)); });
  return std::nullopt;
}

HostStatus GtkHostWindow::evaluateScript(const std::string& script) {
  if (!alive_) return "the window is gone";
  // No callback is passed, so the script's result and its errors are not reported; success means
  // only that the script was handed over.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return std::nullopt;
}

}  // namespace qwib::host
