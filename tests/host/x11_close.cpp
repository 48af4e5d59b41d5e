// Asks a window to close as a window manager's close button does (the host tests
// run under Xvfb, which has none): qwib-x11-close TITLE
// Sends WM_DELETE_WINDOW to every top-level window whose WM_NAME is TITLE; exits 1
// when there is none.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

int sendDelete(Display* display, Window window, const char* title) {
  int sent = 0;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    if (std::strcmp(name, title) == 0) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, window, False, NoEventMask, &event);
      sent = 1;
    }
    XFree(name);
  }
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) sent += sendDelete(display, children[i], title);
    if (children) XFree(children);
  }
  return sent;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qwib-x11-close TITLE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "qwib-x11-close: no display\n");
    return 2;
  }
  int sent = sendDelete(display, DefaultRootWindow(display), argv[1]);
  XSync(display, False);
  XCloseDisplay(display);
  return sent > 0 ? 0 : 1;
}
