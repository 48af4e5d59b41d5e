#pragma once
// The guard around the page's start: a C++ exception thrown on the way ends in the
// "startup" reload overlay. JavaScript exceptions and wasm traps are no C++
// exceptions; the page's boot script catches those (see game/app/qwib_main.cpp).
#include <functional>

namespace qwib {

struct Browser;

// Runs the start-up steps; true when they finished, false when they threw and the
// overlay is shown.
bool runGuardedStartup(Browser& browser, const std::function<void()>& steps);

}  // namespace qwib
