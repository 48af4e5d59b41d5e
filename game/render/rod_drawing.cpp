/*
 * Strokes one straight line twice from base to tip, the wide shadow colour first, so the thin rod
 * colour stays visible along its middle.
 */
#include "game/render/rod_drawing.h"

#include <utility>

#include "game/data/rod_looks.h"

namespace qwib {

void drawPlainRod(CanvasContext ctx, const RodLook& look, double baseX, double baseY, double tipX, double tipY) {
  for (const auto& [color, width] : {std::pair{look.rodShadow, 3.0}, std::pair{look.rod, 1.0}}) {
    ctx.setStrokeStyle(color);
    ctx.setLineWidth(width);
    ctx.beginPath();
    ctx.moveTo(baseX, baseY);
    ctx.lineTo(tipX, tipY);
    ctx.stroke();
  }
}

}  // namespace qwib
