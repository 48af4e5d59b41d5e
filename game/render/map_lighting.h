#pragma once
// The lighting pass: a darkness mask with holes cut by the lights and a glow
// layer of their colours, both at a third of the screen resolution, stretched
// over the screen (the mask normally, the glow with "screen" blending).
#include <compare>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"

namespace qwib {

struct MapObject;
struct RenderContext;

// A light as the pass draws it.
struct LightSpec {
  double x = 0;  // world
  double y = 0;
  double radius = 0;  // world pixels, after flicker
  double intensity = 0.9;
  double falloff = 1;
  std::string color = "#ffd58f";
  bool cone = false;
  double direction = 90;  // degrees
  double coneAngle = 55;
  double softness = 0.35;
};

// A map light at time t (seconds): its defaults, clamps and flicker applied.
LightSpec computeLight(const MapObject& light, double t);
// The darkness a frame uses: the settings' roomDarkness when finite, else the ambient value, 0..0.96.
double mapDarkness(int mapId, const MapObject* lightingSettings);

// The gradient stops of a hole (offset, alpha factor of the hole alpha).
struct HoleStops {
  double s1 = 0;
  double s2 = 0;
};
HoleStops holeStops(double falloff);
double holeAlpha(double darkness, double intensity);

class MapLighting {
 public:
  static constexpr int LIGHTING_PIXEL_SIZE = 3;
  static constexpr double LIGHTING_COLOR_BLOOM = 0.5;

  explicit MapLighting(Canvas2D& canvas) : canvas_(canvas) {}
  ~MapLighting();
  MapLighting(const MapLighting&) = delete;
  MapLighting& operator=(const MapLighting&) = delete;

  // Draws in screen space (logical pixels). `lights` are the visible lights of the frame.
  // Returns false when there was nothing to draw.
  bool render(CanvasContext ctx, const RenderContext& context, const std::vector<LightSpec>& lights, double darkness);
  // Drops the buffers (they are rebuilt at the next frame's size).
  void invalidate();

  CanvasSize bufferSize() const { return {bufferW_, bufferH_}; }
  CanvasId maskCanvas() const { return mask_; }
  CanvasId glowCanvas() const { return glow_; }

 private:
  // Adds the light's stamps to stamps_ (making its shapes' canvases on first use).
  void drawLight(const LightSpec& light, const RenderContext& context, double darkness);
  // What a light shape's canvas depends on: its kind, its radius in buffer pixels and its look.
  struct ShapeKey {
    int kind = 0;  // hole, halo, glow
    double radius = 0;
    double stop1 = 0;
    double stop2 = 0;
    int color = 0;
    bool cone = false;
    double direction = 0;
    double coneAngle = 0;
    double softness = 0;
    auto operator<=>(const ShapeKey&) const = default;
  };
  // Buffer pixels [x0, x1) × [y0, y1).
  struct BufferRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
  };
  // One shape drawn into a buffer; a frame's stamps and darkness decide both buffers' pixels.
  struct Stamp {
    bool glow = false;
    CanvasId image;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double alpha = 0;
    bool operator==(const Stamp&) const = default;
  };
  // Brings the buffers from last frame's stamps to this frame's.
  void redraw(const std::string& darknessFill);
  // The cached canvas of one light shape (`key.radius` buffer pixels, centred), drawn on first use.
  CanvasId sprite(const ShapeKey& key, const std::function<void(CanvasContext, double)>& draw);
  void releaseSprites();
  static constexpr size_t kMaxSprites = 48;
  Canvas2D& canvas_;
  std::map<ShapeKey, CanvasId> sprites_;
  std::vector<BufferRect> glowRects_;  // where this frame's glow has colour
  std::vector<BufferRect> holeRects_;  // where this frame's mask differs from the plain darkness
  std::vector<BufferRect> lastGlowRects_;
  std::vector<BufferRect> lastHoleRects_;
  std::vector<Stamp> stamps_;
  std::vector<Stamp> lastStamps_;
  std::string lastFill_;
  bool buffersDrawn_ = false;  // false: the buffers hold nothing of a previous frame
  bool spritesReleased_ = false;
  CanvasId mask_;
  CanvasId glow_;
  int bufferW_ = 0;
  int bufferH_ = 0;
};

}  // namespace qwib
