#pragma once
// The castle's canvas panels below evolution 5: the feed button and the
// satisfaction bar over the monster, the stage panel and, at evolution 6, the
// "Next update" sign, in world pixels.
#include <map>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/ui/windows/next_update_sign.h"

namespace qwib {

struct RenderContext;

class CastlePanelRenderer {
 public:
  // With `images`, the portal and beam draw from their sheets once loaded.
  explicit CastlePanelRenderer(Canvas2D& canvas, const Images* images = nullptr) : canvas_(canvas), images_(images) {}
  ~CastlePanelRenderer();
  CastlePanelRenderer(const CastlePanelRenderer&) = delete;
  CastlePanelRenderer& operator=(const CastlePanelRenderer&) = delete;

  void render(CanvasContext ctx, const RenderContext& c);
  // The screen-space part: the feeding particles.
  void renderScreen(CanvasContext ctx, const RenderContext& c);

 private:
  void renderFeedButton(CanvasContext ctx, const RenderContext& c);
  void renderSatisfactionBar(CanvasContext ctx, const RenderContext& c);
  void renderStagePanel(CanvasContext ctx, const RenderContext& c);
  void renderKidnappedPanel(CanvasContext ctx, const RenderContext& c);
  void renderPortal(CanvasContext ctx, const RenderContext& c);
  void renderStageList(CanvasContext ctx, const RenderContext& c, double left, double top);
  void renderRequirements(CanvasContext ctx, const RenderContext& c, double left, double top);
  std::vector<std::string> wrap(std::string_view font, std::string_view text, double width);

 public:
  // The stage list laid out at the largest font that fits the panel.
  struct StageLayout {
    int fontSize = 9;
    double gap = 8;
    std::vector<std::vector<std::string>> bonusLines;  // per row
    double height = 0;
  };
  static constexpr double STAGE_PANEL_WIDTH = 448, STAGE_PANEL_HEIGHT = 280, STAGE_WRAP = 416;
  const StageLayout& stageLayout(const RenderContext& c);

 private:
  bool drawsSheet(ImageId sheet) const;

  Canvas2D& canvas_;
  const Images* images_;
  GradientId barGradient_;  // the bar's fill, made once for its place
  double barGradientX_ = 0;
  std::map<std::string, StageLayout> stageLayouts_;  // by the rows' texts; cleared past 32
  NextUpdateSign nextUpdateSign_;
};

}  // namespace qwib
