#pragma once
// The nest's scene over its map: the planter boxes and fields on the ground, the trees and
// buildings in depth order with the bird, smoke and construction effects and the trees' health
// bars over them (world pixels), and the build bar with the resource flights (screen pixels).
// Night and hit-flash looks are baked copies of the sheet, never the context's filter.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/base/rect.h"
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/render/ambient_cornfield.h"
#include "game/render/ambient_sway.h"
#include "game/render/filtered_image_cache.h"
#include "game/render/nest_scene_view.h"

namespace qwib {

class RenderText;
struct RenderContext;

class NestSceneRenderer {
 public:
  NestSceneRenderer(Canvas2D& canvas, const Images& images, RenderText& text)
      : canvas_(canvas), images_(images), text_(text), filtered_(canvas, 8) {}
  ~NestSceneRenderer();
  NestSceneRenderer(const NestSceneRenderer&) = delete;
  NestSceneRenderer& operator=(const NestSceneRenderer&) = delete;

  // The boxes and the crop fields, under everything that stands. The boxes come from one cached
  // layer, redrawn only when their look changes.
  void drawGround(CanvasContext ctx, const NestSceneView& view);
  // Drops the box layer (a resize, a language change, a background reset).
  void invalidateBoxLayer();
  CanvasId boxLayer() const { return boxLayer_; }
  // The trees and the other buildings whose foot lies in [minY, maxY), by depth; with `cull`, only
  // those whose picture reaches into it.
  void drawStanding(CanvasContext ctx, const NestSceneView& view, double minY, double maxY,
                    const Rect* cull = nullptr);
  // Smoke, construction effects, and the health bars of hit trees (all while `allHealthBars`).
  void drawEffects(CanvasContext ctx, const NestSceneView& view, bool allHealthBars);
  // The build bar, its texts and the flights to it; `pulse` is the bar's rise timer.
  void drawBuildBar(CanvasContext ctx, const RenderContext& c, const NestSceneView& view, double pulse);

  // The bar's text: the complete word, or current/required twigs.
  static std::string barText(const RenderContext& c, const NestBuildBarView& bar);
  // The line 44 px under the bar, or empty.
  static std::string hintText(const RenderContext& c, const NestBuildBarView& bar);

 private:
  struct Standing {
    double y = 0;
    int kind = 0;  // 0 tree, 1 building
    size_t index = 0;
  };
  bool sheetReady(const NestSceneView& view) const;
  void drawWindmillSails(CanvasContext ctx, const NestSceneView& view, double hubX, double hubY);
  // Two bees orbiting over each field bought.
  void drawFieldBees(CanvasContext ctx, const NestSceneView& view);
  // The sheet, or its baked copy through `filter` (empty: the sheet).
  CanvasImageSource sheet(const NestSceneView& view, std::string_view filter);
  void drawTree(CanvasContext ctx, const NestSceneView& view, const NestTreeView& tree);
  void drawBuilding(CanvasContext ctx, const NestSceneView& view, size_t index);
  void drawBoxes(CanvasContext ctx, const NestSceneView& view, CanvasImageSource src, double dx, double dy);

  Canvas2D& canvas_;
  const Images& images_;
  RenderText& text_;
  FilteredImageCache filtered_;
  WindmillSpin windmill_;
  CornfieldSway cornSway_{canvas_};
  double windmillTime_ = NAN;
  std::vector<Standing> standing_;
  GradientId barGradient_;
  double barGradientX_ = -1, barGradientW_ = -1;
  CanvasId boxLayer_;
  uint64_t boxLayerKey_ = 0;
  Rect boxLayerBounds_;
};

}  // namespace qwib
