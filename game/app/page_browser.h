#pragma once
// The page module's one browser record, built by the entry point (qwib_main.cpp)
// from the web implementations; other export files of the module read it here.
#include "game/browser/browser.h"

namespace qwib {
Browser& pageBrowser();
}  // namespace qwib
