#pragma once
// The seagull fleet on the canvas: the gulls of the bridge route side by side, each with its
// own rod and line, and the gulls assigned to an expedition floor beside its fishing spot.
#include <string_view>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/render/render_context.h"

namespace qwib {

class SeagullRenderer {
 public:
  static constexpr double kGullSize = 105.6;  // 3.3 × the 32-pixel cell
  static constexpr int kGullCell = 32;

  explicit SeagullRenderer(Images& images) : images_(images) {}

  // The sheet's row and column for a state ("walk", "flap", "glide", else idle) at time `t`.
  struct GullFrame {
    int row = 0;
    int column = 0;
  };
  static GullFrame gullFrame(std::string_view state, double t);

  // The bridge's gulls (nothing off the bridge or before the sheet has loaded).
  void drawSeagull(CanvasContext ctx, const RenderContext& c);
  // One gull of an expedition floor, idle, facing its spot with its line in the water.
  void drawAssignedExpeditionSeagull(CanvasContext ctx, const RenderContext& c, const RenderSeagull& gull);
  // Every assigned gull of the current floor.
  void drawAssignedExpeditionSeagulls(CanvasContext ctx, const RenderContext& c);

 private:
  void drawGull(CanvasContext ctx, const RenderContext& c, const RenderSeagull& gull, std::string_view state,
                double bodyY, double bobberX, double bobberY, bool bobberShown);

  Images& images_;
};

}  // namespace qwib
