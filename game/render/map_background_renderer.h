#pragma once
// What lies under a map's objects: a flat colour, a tiled pattern, or a world
// canvas drawn once per map and size (grass tufts, sand grains, the castle
// walls) and copied into the view every frame. At most two map canvases are
// kept. The bridge's backdrop is drawn in the view (BridgeTextureRenderer).
#include <list>
#include <map>
#include <optional>
#include <string>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/render/bridge_backdrop.h"

namespace qwib {

class Random;
struct RenderContext;

class MapBackgroundRenderer {
 public:
  static constexpr size_t MAX_CACHED_MAP_CANVASES = 2;
  static constexpr double OVERSIZED_CANVAS_PIXEL_RATIO = 2;

  MapBackgroundRenderer(Canvas2D& canvas, Images& images, Random& random);
  ~MapBackgroundRenderer();
  MapBackgroundRenderer(const MapBackgroundRenderer&) = delete;
  MapBackgroundRenderer& operator=(const MapBackgroundRenderer&) = delete;

  // Prepares the map's world canvas: max(view, world) in each direction.
  void generate(int mapId, double viewW, double viewH, double worldW, double worldH);
  // The background of context.currentMap, in world space.
  void render(CanvasContext ctx, const RenderContext& context);
  // The bridge's sky, water, parallax layers and river (in place of render on the bridge).
  void renderBridgeBackdrop(CanvasContext ctx, const RenderContext& context);
  void renderAquariumWaterOverlay(CanvasContext ctx, const RenderContext& context);
  // The clicked aquarium fish (none: the aquarium draws no fish yet).
  std::optional<std::string> handleAquariumFishClick(double worldX, double worldY, const RenderContext& context);
  void resize(double worldW, double worldH, double canvasW, double canvasH);
  // The canvas of the map generated last (none for a viewport map).
  CanvasId getCanvas() const;
  void invalidateCache();
  void drawBridgeDeck(CanvasContext ctx, double width) { BridgeTextureRenderer::drawBridgeDeck(ctx, width); }
  BridgeTextureRenderer& bridge() { return bridge_; }

  size_t cachedMapCanvases() const { return order_.size(); }
  bool hasMapCanvas(int mapId) const { return canvases_.count(mapId) != 0; }
  // Maps filled from the view every frame instead of a world canvas.
  static bool isViewportMap(int mapId);

 private:
  struct MapCanvas {
    CanvasId canvas;
    int width = 0;
    int height = 0;
    bool generated = false;
  };
  void draw(int mapId, MapCanvas& target, double worldW, double worldH);
  void drawGrass(CanvasContext c, int w, int h, const char* ground, const char* tuft, int grid, double chance);
  void drawSand(CanvasContext c, int w, int h);
  void drawCastle(CanvasContext c, int w, int h, double worldH);
  void touch(int mapId);
  void trim(int keep);

  Canvas2D& canvas_;
  Images& images_;
  Random& random_;
  BridgeTextureRenderer bridge_;
  ImageId castleTiles_;
  int castleTilesLoads_ = 0;
  std::map<int, MapCanvas> canvases_;
  std::list<int> order_;  // least recently used first
  int cachedMapId_ = -1;
  int activeMapId_ = -1;
  double viewW_ = 0, viewH_ = 0, worldW_ = 0, worldH_ = 0;
};

}  // namespace qwib
