#pragma once
// A rod without its icon: a dark 3-px stroke under a 1-px one, butt to tip (the caller sets the cap).
#include "game/browser/canvas2d.h"

namespace qwib {

struct RodLook;

void drawPlainRod(CanvasContext ctx, const RodLook& look, double baseX, double baseY, double tipX, double tipY);

}  // namespace qwib
