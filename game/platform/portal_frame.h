#pragma once
// Where the page runs among the portals' frames: the itch wrapper frame, or a page
// reached from the portal wrapper origin.
#include <string_view>

namespace qwib {

class Windows;

// The https origin of itch.io's HTML wrapper pages: a build setting (see portal_frame.cpp).
extern const std::string_view kPortalWrapperOrigin;

// Framed, with "source" equal to "itch" in the query string, and a referrer whose
// origin is absent or the opaque "null".
bool isItchFrame(Windows& windows);
// The referrer's origin is exactly the portal wrapper origin (loopback origins are not).
bool hasPortalWrapperReferrer(Windows& windows, std::string_view wrapperOrigin = kPortalWrapperOrigin);

}  // namespace qwib
