#include "game/platform/portal_frame.h"

#include "game/browser/windows.h"

#ifndef QWIB_PORTAL_WRAPPER_ORIGIN
// The web build sets it from the CMake setting of the same name, which also goes
// into the frame-ready script (web/portal/itch-frame-ready.js).
#define QWIB_PORTAL_WRAPPER_ORIGIN "https://html-classic.itch.zone"
#endif

namespace qwib {

const std::string_view kPortalWrapperOrigin = QWIB_PORTAL_WRAPPER_ORIGIN;

bool isItchFrame(Windows& windows) {
  if (!windows.isFramed() || windows.queryParameter("source") != std::optional<std::string>("itch")) return false;
  auto origin = windows.referrerOrigin();
  return !origin || *origin == "null";
}

bool hasPortalWrapperReferrer(Windows& windows, std::string_view wrapperOrigin) {
  auto origin = windows.referrerOrigin();
  return origin && *origin == wrapperOrigin;
}

}  // namespace qwib
