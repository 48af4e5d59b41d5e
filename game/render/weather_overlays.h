#pragma once
// Screen-space weather: the desert sandstorm, the snow of floor 6 and the rain
// of floor 7. Each frame of a sheet is cut and scaled into a tile that repeats
// as a pattern; the tile is rebuilt only when the frame changes.
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"

namespace qwib {

struct RenderContext;

class WeatherOverlays {
 public:
  static constexpr int DESERT_SANDSTORM_FRAME_COUNT = 4;
  static constexpr double DESERT_SANDSTORM_FRAME_DURATION = 0.12;
  static constexpr int DESERT_SANDSTORM_TILE_SCALE = 4;
  static constexpr int FLOOR6_SNOW_FRAME_COUNT = 16;
  static constexpr double FLOOR6_SNOW_FRAME_DURATION = 0.16;
  static constexpr int FLOOR6_SNOW_TILE_SCALE = 4;
  static constexpr int FLOOR7_RAIN_FRAME_COUNT = 8;
  static constexpr int FLOOR7_RAIN_ROW_COUNT = 3;
  static constexpr int FLOOR7_RAIN_ROW_INDEX = 0;
  static constexpr double FLOOR7_RAIN_FRAME_DURATION = 0.16;
  static constexpr int FLOOR7_RAIN_TILE_SCALE = 4;

  WeatherOverlays(Canvas2D& canvas, Images& images);
  ~WeatherOverlays();
  WeatherOverlays(const WeatherOverlays&) = delete;
  WeatherOverlays& operator=(const WeatherOverlays&) = delete;

  // Screen space (logical pixels). Returns whether anything was drawn.
  bool renderSandstorm(CanvasContext ctx, const RenderContext& context);
  bool renderSnow(CanvasContext ctx, const RenderContext& context);
  bool renderRain(CanvasContext ctx, const RenderContext& context);

  // The sandstorm frame shown at time t.
  static int sandstormFrame(double t);
  int tileRebuilds() const { return rebuilds_; }

 private:
  struct Overlay {
    ImageId sheet;
    int frames = 1;
    int rows = 1;
    int row = 0;
    int scale = 4;
    CanvasId tile;
    PatternId pattern;
    int frame = -1;
    int tileW = 0;
    int tileH = 0;
  };
  // The pattern of the frame, rebuilt when the frame changed; none until the sheet has loaded.
  PatternId patternFor(Overlay& o, int frame);
  // The pattern over the screen with its origin moved by (ox, oy) modulo the tile.
  void fillLayer(CanvasContext ctx, const Overlay& o, double ox, double oy, double alpha, double w, double h);
  void release(Overlay& o);

  Canvas2D& canvas_;
  Images& images_;
  Overlay sand_;
  Overlay snow_;
  Overlay rain_;
  int rebuilds_ = 0;
};

}  // namespace qwib
