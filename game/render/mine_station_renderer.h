#pragma once
// The mine treasure room's stations: the mine tree's cards and pipes drawn by the
// field's station renderer in its "mine" view, and the free-choice caption over the
// root until a first station is bought.
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/field/mine_station_view.h"
#include "game/field/station_renderer.h"

namespace qwib {

class MineStationRenderer {
 public:
  // The caption's baseline above the root card's top.
  static constexpr double kCaptionRise = 26;

  explicit MineStationRenderer(Canvas2D& canvas, Images* images = nullptr) : stations_(canvas, images) {}

  // `frame` holds the view's camera, cull box, scale and pointer; the rest comes from `view`.
  void render(CanvasContext ctx, const MineStationsView& view, StationFrame frame);

  StationRenderer& stations() { return stations_; }

 private:
  void drawCaption(CanvasContext ctx, const MineStationsView& view);

  StationRenderer stations_;
};

}  // namespace qwib
