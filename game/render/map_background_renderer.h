#pragma once
// What lies under a map's objects: a flat colour, a tiled pattern, or a world
// picture made once per map and size and copied into the view every frame. The
// ground (flat fills, grass tufts, sand grains) is worked out whole as a list of
// rects and painted into square tiles as each is first seen, so that a first
// visit pays for what is on screen only; the castle's walls are one canvas. At
// most two maps' pictures are kept. The bridge's backdrop is drawn in the view
// (BridgeTextureRenderer).
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  static constexpr int kTileSize = 512;
  // Ground tiles painted a frame: a first visit's view needs up to a dozen, and painting them
  // all at once is one long frame. A tile still waiting shows the ground's base colour.
  static constexpr int kTilesPerFrame = 3;

  MapBackgroundRenderer(Canvas2D& canvas, Images& images, Random& random);
  ~MapBackgroundRenderer();
  MapBackgroundRenderer(const MapBackgroundRenderer&) = delete;
  MapBackgroundRenderer& operator=(const MapBackgroundRenderer&) = delete;

  // Prepares the map's world picture: max(view, world) in each direction.
  void generate(int mapId, double viewW, double viewH, double worldW, double worldH);
  // The frame's world transform (scale, then the view's origin in world units) and the target's size
  // in pixels. `still`: the transform is one the view may stay at (not a zoom in progress).
  struct ViewTransform {
    double scale = 1;
    double originX = 0, originY = 0;
    int width = 0, height = 0;
    bool still = false;
    friend bool operator==(const ViewTransform&, const ViewTransform&) = default;
  };
  // The background of context.currentMap, in world space. Given the frame's transform, a view that
  // stays where it was the frame before is copied from a picture of itself: scaling the world canvas
  // down is a large part of a frame.
  void render(CanvasContext ctx, const RenderContext& context, const ViewTransform* view = nullptr);
  // The bridge's sky, water, parallax layers and river (in place of render on the bridge).
  void renderBridgeBackdrop(CanvasContext ctx, const RenderContext& context);
  void renderAquariumWaterOverlay(CanvasContext ctx, const RenderContext& context);
  // The clicked aquarium fish (none: the aquarium draws no fish yet).
  std::optional<std::string> handleAquariumFishClick(double worldX, double worldY, const RenderContext& context);
  void resize(double worldW, double worldH, double canvasW, double canvasH);
  // The map generated last and the size of its world picture.
  int generatedMap() const { return cachedMapId_; }
  CanvasSize getSize() const;
  // The canvas of the map generated last when it is one canvas (the castle); none otherwise.
  CanvasId getCanvas() const;
  // A tile of a map's ground, column and row from the top left; none until it was first seen.
  CanvasId tileCanvas(int mapId, int col, int row) const;
  void invalidateCache();
  void drawBridgeDeck(CanvasContext ctx, double width) { BridgeTextureRenderer::drawBridgeDeck(ctx, width); }
  BridgeTextureRenderer& bridge() { return bridge_; }

  size_t cachedMapCanvases() const { return order_.size(); }
  bool hasMapCanvas(int mapId) const { return canvases_.count(mapId) != 0; }
  // Maps filled from the view every frame instead of a world canvas.
  static bool isViewportMap(int mapId);

 private:
  // A map's ground as the fills that paint it, in order: drawGrass and drawSand write here as
  // they would on a canvas, and a tile replays the rects that touch it.
  class Ground {
   public:
    struct Rect {
      float x, y, w, h;
      uint16_t color;  // into colors
    };
    void setFillStyle(std::string_view color);
    void fillRect(double x, double y, double w, double h);
    std::vector<std::string> colors{"#000000"};  // a new canvas's fill style first
    std::vector<Rect> rects;

   private:
    uint16_t current_ = 0;
  };
  struct MapCanvas {
    CanvasId canvas;  // the castle: the whole picture
    int width = 0;
    int height = 0;
    bool generated = false;
    Ground ground;                // every other map: its ground ...
    std::vector<CanvasId> tiles;  // ... in tiles, row by row, drawn when first seen
    int columns = 0;
  };
  void draw(int mapId, MapCanvas& target, double worldW, double worldH);
  // The mine rooms' floor: tileset12's floor tiles at double scale with a share of variants; the
  // mine room's recoloured toward its area's floor colour, with stone specks.
  void drawMineFloor(int mapId, MapCanvas& m);
  ImageId mineTiles_;
  double mineFloorArea_ = 0;  // the area the mine room's floor was drawn for
  void drawWorldCanvas(CanvasContext ctx, const RenderContext& context, MapCanvas& m);
  void drawTiles(CanvasContext ctx, MapCanvas& m, double x0, double y0, double x1, double y1);
  CanvasId tile(MapCanvas& m, int col, int row);
  void release(MapCanvas& m);
  // What a view picture shows: the map, its canvas and when that was drawn, the view and transform.
  struct ViewKey {
    int mapId = -1;
    int canvas = 0;
    uint64_t drawn = 0;
    double cameraX = 0, cameraY = 0, zoom = 0, width = 0, height = 0;
    ViewTransform transform;
    friend bool operator==(const ViewKey&, const ViewKey&) = default;
  };
  void releaseViewPicture();
  void drawGrass(Ground& c, int w, int h, const char* ground, const char* tuft, int grid, double chance);
  void drawSand(Ground& c, int w, int h);
  void drawCastle(MapCanvas& m, double worldH);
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
  uint64_t draws_ = 0;  // world pictures made so far
  ViewKey lastView_;
  CanvasId viewPicture_;
  bool viewPictured_ = false;  // viewPicture_ shows lastView_
  int tilesLeft_ = kTilesPerFrame;  // this frame's budget of new ground tiles
  bool tilesPending_ = false;       // a tile in view waited for a later frame
};

}  // namespace qwib
