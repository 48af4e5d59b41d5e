// Clicks into a window as a user does (the host tests have no pointer of their own):
// qwib-x11-click TITLE moves the pointer to the centre of the first top-level window whose
// WM_NAME is TITLE and presses and releases button 1 there; exits 1 when there is none.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>

namespace {

bool findWindow(Display* display, Window window, const char* title, Window& found) {
  char* name = nullptr;
  bool match = false;
  if (XFetchName(display, window, &name) && name) {
    match = std::strcmp(name, title) == 0;
    XFree(name);
  }
  if (match) {
    found = window;
    return true;
  }
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  bool any = false;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !any; ++i) any = findWindow(display, children[i], title, found);
    if (children) XFree(children);
  }
  return any;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qwib-x11-click TITLE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "qwib-x11-click: no display\n");
    return 2;
  }
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    std::fprintf(stderr, "qwib-x11-click: no XTEST extension\n");
    XCloseDisplay(display);
    return 2;
  }
  const Window rootWindow = DefaultRootWindow(display);
  Window window = 0;
  XWindowAttributes attributes{};
  if (!findWindow(display, rootWindow, argv[1], window) || !XGetWindowAttributes(display, window, &attributes) ||
      attributes.map_state != IsViewable) {
    XCloseDisplay(display);
    return 1;
  }
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, window, rootWindow, attributes.width / 2, attributes.height / 2, &x, &y, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
