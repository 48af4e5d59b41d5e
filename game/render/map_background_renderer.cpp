/*
 * Draws the ground under a map's objects, doing the costly work once and copying it in later
 * frames. render looks up the current map's MapCanvas and calls generate when it is not ready;
 * draw then fills either one canvas or a list of rects that tile replays as tiles come into view.
 * drawWorldCanvas copies the visible part, directly or into viewPicture_ once a still view
 * repeats. generate and resize set the sizes that render falls back on. When a tileset finishes
 * loading, its callback empties the cache so that floors made without it are made again.
 */
#include "game/render/map_background_renderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/render/aquarium_floor.h"
#include "game/render/mine_ore_art.h"
#include "game/render/render_context.h"
#include "game/render/sprite_assets.h"
#include "game/world/map_hashes.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// The mine rooms' floor tiles.
constexpr const char* kMineTilesetUrl = "assets/tileset/tileset12.png";

// Grass tufts: eight little stamps of 3 × 3 cells (some only 2 wide), one bit a cell, row by row.
constexpr uint16_t kTuftStamps[8] = {
    0b010'111'101, 0b010'010'101, 0b101'010'010, 0b001'011'110,
    0b100'110'011, 0b010'101'000, 0b011'010'010, 0b110'010'011,
};
// A narrow stamp is read in its first two columns only, which also gives it more room to shift
// within its grid cell.
constexpr bool kTuftNarrow[8] = {false, false, false, false, false, false, true, true};

struct ViewRect {
  double left, top, width, height;
};

// The visible part of the world in world units: a target 1280 wide at zoom 2 shows 640. A zoom of
// 0 or less counts as 1, which avoids the division by zero.
ViewRect viewOf(const RenderContext& c) {
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  return {c.cameraX, c.cameraY, c.width / zoom, c.height / zoom};
}

}  // namespace

MapBackgroundRenderer::MapBackgroundRenderer(Canvas2D& canvas, Images& images, Random& random)
    : canvas_(canvas), images_(images), random_(random), bridge_(canvas, images) {
  castleTiles_ = images_.load(kCastleTilesetUrl, [this](const ImageEvent& e) {
    if (e.ok) invalidateCache();
  });
}

MapBackgroundRenderer::~MapBackgroundRenderer() {
  images_.release(castleTiles_);
  if (mineTiles_) images_.release(mineTiles_);
  for (auto& [id, m] : canvases_) release(m);
  if (viewPicture_) canvas_.release(viewPicture_);
}

// Gives back the canvases but leaves ground, size and the generated flag to the caller. With
// columns at 0, drawTiles returns before it divides by them or reads the empty tile list.
void MapBackgroundRenderer::release(MapCanvas& m) {
  if (m.canvas) canvas_.release(m.canvas);
  m.canvas = {};
  for (CanvasId t : m.tiles) {
    if (t) canvas_.release(t);
  }
  m.tiles.clear();
  m.columns = 0;
}

// Each colour is stored once and the rects carry its index. The search is linear, which suits a
// ground of few colours.
void MapBackgroundRenderer::Ground::setFillStyle(std::string_view color) {
  auto it = std::find(colors.begin(), colors.end(), color);
  if (it == colors.end()) it = colors.emplace(colors.end(), color);
  current_ = static_cast<uint16_t>(it - colors.begin());
}

void MapBackgroundRenderer::Ground::fillRect(double x, double y, double w, double h) {
  rects.push_back({float(x), float(y), float(w), float(h), current_});
}

bool MapBackgroundRenderer::isViewportMap(int mapId) { return getMapViewportColor(mapId).has_value(); }

void MapBackgroundRenderer::touch(int mapId) {
  order_.remove(mapId);
  order_.push_back(mapId);
}

// Drops the least recently used maps, sparing the one being made and the one on screen. With the
// order 1, 2, 3, map 1 active and 3 to keep, map 2 goes.
void MapBackgroundRenderer::trim(int keep) {
  while (order_.size() > MAX_CACHED_MAP_CANVASES) {
    auto victim = std::find_if(order_.begin(), order_.end(), [&](int id) { return id != keep && id != activeMapId_; });
    if (victim == order_.end()) break;
    auto it = canvases_.find(*victim);
    if (it != canvases_.end()) {
      release(it->second);
      canvases_.erase(it);
    }
    order_.erase(victim);
  }
}

// Makes the map's picture ready for these sizes, reusing the present one if it is large enough
// without being wasteful. It also records the sizes for later calls from render.
void MapBackgroundRenderer::generate(int mapId, double viewW, double viewH, double worldW, double worldH) {
  viewW_ = viewW;
  viewH_ = viewH;
  worldW_ = worldW;
  worldH_ = worldH;
  cachedMapId_ = mapId;
  const int needW = static_cast<int>(std::ceil(std::max({viewW, worldW, 1.0})));
  const int needH = static_cast<int>(std::ceil(std::max({viewH, worldH, 1.0})));
  const bool known = canvases_.count(mapId) != 0;
  // This reference outlives the trim below: erasing other entries of a std::map does not move it,
  // and trim spares this map.
  MapCanvas& m = canvases_[mapId];
  if (!known) m.width = m.height = 1;
  touch(mapId);
  trim(mapId);
  // The bridge draws its water in the view (BridgeTextureRenderer).
  if (isViewportMap(mapId) || mapId == map_id::kBridge) {
    release(m);
    m.ground = {};
    m.width = m.height = 1;
    m.generated = true;
    return;
  }
  const double needPixels = double(needW) * needH;
  const bool bigEnough = m.width >= needW && m.height >= needH;
  // More than twice the needed pixels is given up for a smaller canvas. For a need of 1000 × 800,
  // a picture of 2000 × 900 has 1.8 million pixels against a limit of 1.6 million and is made
  // anew.
  const bool oversized =
      double(m.width) * m.height > OVERSIZED_CANVAS_PIXEL_RATIO * needPixels && (m.width > needW || m.height > needH);
  if (m.generated && bigEnough && !oversized) return;
  // A picture that is large enough but has to be redrawn keeps its size: 1200 wide stays 1200 when
  // 1000 are needed.
  const int w = oversized ? needW : std::max(needW, bigEnough ? m.width : needW);
  const int h = oversized ? needH : std::max(needH, bigEnough ? m.height : needH);
  m.width = w;
  m.height = h;
  draw(mapId, m, worldW, worldH);
  m.generated = true;
}

void MapBackgroundRenderer::draw(int mapId, MapCanvas& m, double worldW, double worldH) {
  // Part of the view key, so a view picture of the former drawing is not taken for the new one,
  // even where a tiled map has no canvas id to tell them apart.
  ++draws_;
  release(m);
  m.ground = {};
  const int w = m.width, h = m.height;
  if (mapId != map_id::kCastle) {
    // Rounded up so that the last tile may be partial: a width of 1300 gives 3 columns, the last
    // 276 wide.
    m.columns = (w + kTileSize - 1) / kTileSize;
    m.tiles.assign(size_t(m.columns) * ((h + kTileSize - 1) / kTileSize), CanvasId{});
  }
  Ground& c = m.ground;
  if (mapId == map_id::kMineRoom || mapId == map_id::kMineTreasureRoom) {
    drawMineFloor(mapId, m);
    return;
  }
  if (isSecretRoomMap(mapId)) {
    if (mapId == map_id::kSecretRoom1 || mapId == map_id::kMineRoom || mapId == map_id::kMineTreasureRoom) {
      c.setFillStyle("#2f2f2e");
      c.fillRect(0, 0, w, h);
    }
    // With no rects in the list the tiles stay clear, and the backdrop colour laid by
    // drawWorldCanvas shows through.
    return;
  }
  auto fill = [&](const char* color) {
    c.setFillStyle(color);
    c.fillRect(0, 0, w, h);
  };
  switch (mapId) {
    case map_id::kEchoField:
      fill("#813fa0");
      break;
    case map_id::kMeadow:
      drawGrass(c, w, h, "#5e9d58", "#4f7f47", 24, 0.2);
      break;
    case map_id::kSunflowerField:
      drawGrass(c, w, h, "#7fa650", "#568130", 16, 0.1);
      break;
    case map_id::kAquarium:
      drawAquariumFloor(c, w, h);
      break;
    case map_id::kCastle:
      drawCastle(m, worldH);
      break;
    case map_id::kNest:
      fill("#6da03f");
      break;
    case map_id::kDesertMeadow:
    case map_id::kFloor3:
      drawSand(c, w, h);
      break;
    case map_id::kTwigNestRoom:
    case map_id::kTwigNestPlayRoom:
      fill("#2b2b2a");
      break;
    case map_id::kQwiboutArena:
      fill("#62abd4");
      break;
    case map_id::kExpeditionHub:
    case map_id::kSacrificeRoom:
      fill("#070707");
      break;
    case map_id::kFloor1:
    case map_id::kFloor7:
      fill("#6da03f");
      break;
    case map_id::kFloor2:
      fill("#813fa0");
      break;
    case map_id::kEdenNight:
      fill("#3f61a0");
      break;
    case map_id::kFloor4:
      fill("#d6ba95");
      break;
    // A map without a case of its own gets the sunflower field's grass.
    default:
      drawGrass(c, w, h, "#7fa650", "#568130", 16, 0.1);
      break;
  }
  (void)worldW;
}

// Lays the ground colour, then walks a grid and puts at most one tuft in a cell. A map of 480 ×
// 240 with a grid of 24 has 200 cells, so a chance of 0.2 gives about 40 tufts.
void MapBackgroundRenderer::drawGrass(Ground& c, int w, int h, const char* ground, const char* tuft, int grid,
                                      double chance) {
  c.setFillStyle(ground);
  // The full fill has to be the first rect: drawTiles shows the first rect's colour for a tile not
  // painted yet.
  c.fillRect(0, 0, w, h);
  c.setFillStyle(tuft);
  for (int gy = 0; gy < h; gy += grid) {
    for (int gx = 0; gx < w; gx += grid) {
      if (random_.next() >= chance) continue;
      const int px = 2 + static_cast<int>(random_.below(3));
      const int stamp = static_cast<int>(random_.below(8));
      const int cols = kTuftNarrow[stamp] ? 2 : 3;
      // The tuft's size is taken off the range so that it ends inside its cell: with a grid of 16
      // and 3 columns of 4 pixels, the shift is 0 to 3.
      const double x = std::floor(gx + random_.next() * std::max(1, grid - cols * px));
      const double y = std::floor(gy + random_.next() * std::max(1, grid - 3 * px));
      for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < cols; ++col) {
          // The top left cell is bit 8 and the bottom right is bit 0; row 1, column 2 reads bit 8
          // - 5 = 3.
          const int bit = 8 - (row * 3 + col);
          if (kTuftStamps[stamp] >> bit & 1) c.fillRect(x + col * px, y + row * px, px, px);
        }
      }
    }
  }
}

void MapBackgroundRenderer::drawSand(Ground& c, int w, int h) {
  c.setFillStyle("#edbe52");
  c.fillRect(0, 0, w, h);
  static constexpr const char* kGrains[] = {"#dcae45", "#f4c862", "#c9983e"};
  // The number follows the area: 1920 × 1080 gives 1152 grains, 384 of each colour.
  const long grains = static_cast<long>(double(w) * h / 1800);
  // One colour at a time: a third of the grains each, so the fill style changes three times.
  for (int k = 0; k < 3; ++k) {
    c.setFillStyle(kGrains[k]);
    for (long i = k; i < grains; i += 3) {
      // Halving, flooring and doubling puts the grains on even coordinates, so two of them
      // coincide or lie side by side but never half overlap.
      const double x = 2 * std::floor(random_.next() * w / 2), y = 2 * std::floor(random_.next() * h / 2);
      c.fillRect(x, y, 2, 2);
    }
  }
}

// Draws the wall as a band from the top of the canvas: a 64-pixel top row, a repeated body and a
// 64-pixel bottom row, with the tileset at double scale. What lies below the band keeps the dark
// fill.
void MapBackgroundRenderer::drawCastle(MapCanvas& m, double worldH) {
  const int w = m.width, h = m.height;
  m.canvas = canvas_.createCanvas(w, h);
  CanvasContext c = canvas_.context(m.canvas);
  c.setImageSmoothingEnabled(false);
  c.clearRect(0, 0, w, h);
  c.setFillStyle("#070707");
  c.fillRect(0, 0, w, h);
  const double bandH = std::clamp(worldH, 128.0, double(h));
  const double bandW = std::max(128.0, double(w));
  c.setFillStyle("#44325a");
  c.fillRect(0, 0, bandW, bandH);
  // Until the tileset is there the plain band stands in; the constructor's load callback then has
  // the castle drawn again.
  if (images_.info(castleTiles_).state != ImageState::Loaded) return;
  const double bottomTop = bandH - 64;
  for (double x = 0; x < bandW; x += 128) {
    c.drawImage(castleTiles_, 32, 0, 64, 32, x, 0, 128, 64);
    for (double y = 64; y < bottomTop; y += 128) {
      // The last body row is cut to meet the bottom row. A band of 400 has its body from 64 to
      // 336, in rows of 128, 128 and 16; the source height is half of each because of the double
      // scale.
      const double rows = std::min(128.0, bottomTop - y);  // clipped to the body band
      c.drawImage(castleTiles_, 32, 32, 64, rows / 2, x, y, 128, rows);
    }
    if (bottomTop >= 64) c.drawImage(castleTiles_, 32, 96, 64, 32, x, bottomTop, 128, 64);
  }
}

// Paints the floor as one canvas. The variants and specks come from cellHash rather than random_,
// so drawing the same area again at the same size gives the same floor.
void MapBackgroundRenderer::drawMineFloor(int mapId, MapCanvas& m) {
  const int w = m.width, h = m.height;
  const bool treasure = mapId == map_id::kMineTreasureRoom;
  // Loaded at the first visit to a mine room. The plain fill below serves until the callback
  // clears the cache.
  if (!mineTiles_) {
    mineTiles_ = images_.load(kMineTilesetUrl, [this](const ImageEvent& e) {
      if (e.ok) invalidateCache();
    });
  }
  const mine_ore_art::OrePalette palette = mine_ore_art::areaLook(mineFloorArea_).palette;
  const auto css = [](mine_ore_art::Rgba8 c, double alpha = 1) {
    return "rgba(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           js::numberToString(alpha) + ")";
  };
  m.canvas = canvas_.createCanvas(w, h);
  CanvasContext c = canvas_.context(m.canvas);
  c.setImageSmoothingEnabled(false);
  c.setFillStyle(treasure ? std::string("#51576c") : css(palette.floor));
  c.fillRect(0, 0, w, h);
  if (images_.info(mineTiles_).state != ImageState::Loaded) return;
  // The plain floor and its variants in tileset12 (source corners of 32-pixel cells).
  constexpr int kVariants[][2] = {{32, 160}, {64, 160}, {128, 160}, {32, 192}, {96, 192}};
  // The area is mixed into the salt so that areas differ in their pattern: area 2 gives 25 + 2 ×
  // 7919 = 15863.
  const uint32_t salt = treasure ? 26u : 25u + static_cast<uint32_t>(mineFloorArea_) * 7919u;
  for (int row = 0; row * 64 < h; ++row) {
    for (int col = 0; col * 64 < w; ++col) {
      const uint32_t hash = cellHash(col, row, salt);
      int sx = 0, sy = 160;
      // About 12 cells in 100 take a variant. The hash is shifted before choosing which, so the
      // choice does not simply follow the remainder tested here.
      if (hash % 100 < 12) {
        const auto& v = kVariants[(hash >> 8) % std::size(kVariants)];
        sx = v[0];
        sy = v[1];
      }
      c.drawImage(mineTiles_, sx, sy, 32, 32, col * 64, row * 64, 64, 64);
    }
  }
  // The treasure room keeps the tiles' own colours; the tint and the specks are for the mine room.
  if (treasure) return;
  // Toward the area's floor colour, darker for the deep bands; then the stone specks.
  c.setFillStyle(css(palette.floor, 0.42));
  c.fillRect(0, 0, w, h);
  if (mineFloorArea_ >= 10) {
    c.setFillStyle(css(palette.stone[0], 0.16));
    c.fillRect(0, 0, w, h);
  }
  // The number of specks is fixed whatever the canvas size. Position, size (4, 6 or 8) and colour
  // are taken from different shifts of one hash.
  for (int k = 0; k < 34; ++k) {
    const uint32_t hash = cellHash(k, 34, salt);
    const double x = hash % static_cast<uint32_t>(std::max(1, w));
    const double y = (hash >> 11) % static_cast<uint32_t>(std::max(1, h));
    const double size = 4 + 2 * ((hash >> 24) % 3);
    c.setFillStyle(css(palette.stone[(hash >> 5) % 2 ? 1 : 3], 0.55));
    c.fillRect(std::floor(x), std::floor(y), size, size);
  }
}

// Draws straight while the view changes and from a saved picture once it rests. A still view is
// drawn straight in its first frame, put into the picture in the second, and only copied from the
// third on if no tile was left waiting.
void MapBackgroundRenderer::render(CanvasContext ctx, const RenderContext& context, const ViewTransform* view) {
  const int mapId = context.currentMap;
  // The mine room's floor follows its area.
  if (mapId == map_id::kMineRoom && context.state) {
    const double area = std::max(0.0, std::floor(context.state->mineArea));
    if (area != mineFloorArea_) {
      mineFloorArea_ = area;
      // Only the flag is cleared, so generate below draws the floor again for the new area.
      if (auto it = canvases_.find(mapId); it != canvases_.end()) it->second.generated = false;
    }
  }
  // Set before generate may run, because trim must not drop the map on screen.
  activeMapId_ = mapId;
  tilesLeft_ = kTilesPerFrame;
  tilesPending_ = false;
  const ViewRect v = viewOf(context);
  if (const auto color = getMapViewportColor(mapId)) {
    ctx.setFillStyle(*color);
    // The margin makes up for the rounding: a view from 10.7, 100.2 wide, is filled from 8 to 113
    // and so covered to its end at 110.9.
    ctx.fillRect(std::floor(v.left) - 2, std::floor(v.top) - 2, std::ceil(v.width) + 4, std::ceil(v.height) + 4);
    return;
  }
  auto it = canvases_.find(mapId);
  if (it == canvases_.end() || !it->second.generated || (it->second.width == 1 && it->second.height == 1)) {
    // Without sizes from generate or resize the picture is made as large as the current view.
    generate(mapId, viewW_ > 0 ? viewW_ : v.width, viewH_ > 0 ? viewH_ : v.height, worldW_, worldH_);
    it = canvases_.find(mapId);
    if (it == canvases_.end()) return;
  }
  MapCanvas& m = it->second;
  if (!view || !view->still || view->width <= 0 || view->height <= 0) {
    // Forgetting the key makes the next still frame count as new, so no picture is reused across a
    // moving stretch.
    lastView_ = {};
    drawWorldCanvas(ctx, context, m);
    return;
  }
  const ViewKey key{mapId, m.canvas.value, draws_, context.cameraX, context.cameraY, context.zoom,
                    context.width, context.height, *view};
  if (!(key == lastView_)) {
    // A view that moves is drawn straight: its picture would be used once.
    lastView_ = key;
    viewPictured_ = false;
    drawWorldCanvas(ctx, context, m);
    return;
  }
  if (!viewPictured_) {
    if (!viewPicture_) {
      viewPicture_ = canvas_.createCanvas(view->width, view->height);
    } else if (canvas_.size(viewPicture_).width != view->width || canvas_.size(viewPicture_).height != view->height) {
      canvas_.resize(viewPicture_, view->width, view->height);
    }
    CanvasContext picture = canvas_.context(viewPicture_);
    // The picture has to be smoothed as the target is, or the image would change visibly when the
    // copy takes over.
    picture.setImageSmoothingEnabled(ctx.state().imageSmoothingEnabled);
    // Puts the view's origin at the picture's corner: at scale 2 and origin 100, world x 150 lands
    // on 300 - 200 = 100.
    picture.setTransform(view->scale, 0, 0, view->scale, -view->originX * view->scale, -view->originY * view->scale);
    drawWorldCanvas(picture, context, m);
    // A picture with tiles still to come is made again next frame.
    viewPictured_ = !tilesPending_;
  }
  ctx.save();
  // The picture is already in target pixels, so the frame's world transform must not scale it
  // again.
  ctx.resetTransform();
  ctx.drawImage(viewPicture_, 0, 0);
  ctx.restore();
}

void MapBackgroundRenderer::drawWorldCanvas(CanvasContext ctx, const RenderContext& context, MapCanvas& m) {
  const int mapId = context.currentMap;
  const ViewRect v = viewOf(context);
  ctx.setFillStyle(getMapBackdropColor(mapId));
  ctx.fillRect(std::floor(v.left) - 1, std::floor(v.top) - 1, std::ceil(v.width) + 2, std::ceil(v.height) + 2);
  // The canvas can be larger than the world, as it also has to cover the view; what lies beyond
  // the world is not copied.
  const double worldW = std::min(worldW_ > 0 ? worldW_ : m.width, double(m.width));
  const double worldH = std::min(worldH_ > 0 ? worldH_ : m.height, double(m.height));
  // Only the visible part of the world canvas.
  const double x0 = std::max(0.0, std::floor(v.left)), y0 = std::max(0.0, std::floor(v.top));
  const double x1 = std::min(worldW, std::ceil(v.left + v.width)), y1 = std::min(worldH, std::ceil(v.top + v.height));
  if (x1 > x0 && y1 > y0) {
    if (m.canvas) {
      ctx.drawImage(m.canvas, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
    } else {
      drawTiles(ctx, m, x0, y0, x1, y1);
    }
  }
  if (m.canvas && mapId == map_id::kCastle && y1 > y0) {
    // Beyond the castle's sides the outermost 128 units are repeated until the view is covered.
    // For a view starting at -200 the left strip is drawn at -128 and -256.
    const double edge = std::min(128.0, worldW);
    for (double x = -edge; x + edge > v.left; x -= edge) {
      ctx.drawImage(m.canvas, 0, y0, edge, y1 - y0, x, y0, edge, y1 - y0);
    }
    for (double x = worldW; x < v.left + v.width; x += edge) {
      ctx.drawImage(m.canvas, worldW - edge, y0, edge, y1 - y0, x, y0, edge, y1 - y0);
    }
  }
}

void MapBackgroundRenderer::drawTiles(CanvasContext ctx, MapCanvas& m, double x0, double y0, double x1, double y1) {
  if (m.columns <= 0) return;
  const int rows = static_cast<int>(m.tiles.size()) / m.columns;
  // Truncation equals flooring here because x0 and y0 are at least 0. The end columns are
  // exclusive: from 500 to 1100 the columns 0, 1 and 2 are visited.
  const int col0 = static_cast<int>(x0) / kTileSize, row0 = static_cast<int>(y0) / kTileSize;
  const int col1 = std::min(m.columns, static_cast<int>(std::ceil(x1 / kTileSize)));
  const int row1 = std::min(rows, static_cast<int>(std::ceil(y1 / kTileSize)));
  for (int row = row0; row < row1; ++row) {
    const double top = std::max(y0, double(row * kTileSize));
    const double bottom = std::min(y1, double((row + 1) * kTileSize));
    for (int col = col0; col < col1; ++col) {
      // Each tile is cut to the visible range, and the same cut less the tile's corner gives the
      // source position.
      const double left = std::max(x0, double(col * kTileSize));
      const double right = std::min(x1, double((col + 1) * kTileSize));
      if (const CanvasId t = tile(m, col, row)) {
        ctx.drawImage(t, left - col * kTileSize, top - row * kTileSize, right - left, bottom - top, left, top,
                      right - left, bottom - top);
      } else if (!m.ground.rects.empty()) {
        // Not painted yet: the colour the ground is laid on first.
        ctx.setFillStyle(m.ground.colors[m.ground.rects.front().color]);
        ctx.fillRect(left, top, right - left, bottom - top);
      }
    }
  }
}

// Painted on first sight: a new canvas is clear, and only the rects that reach into it are replayed,
// moved by the tile's corner, in the order and colours the whole ground was worked out in.
CanvasId MapBackgroundRenderer::tile(MapCanvas& m, int col, int row) {
  CanvasId& t = m.tiles[size_t(row) * m.columns + col];
  if (t) return t;
  // The frame's budget is spent. The empty id makes drawTiles show the base colour, and the flag
  // keeps render from holding on to a view picture with this gap.
  if (tilesLeft_ <= 0) {
    tilesPending_ = true;
    return {};
  }
  --tilesLeft_;
  const int x = col * kTileSize, y = row * kTileSize;
  // Tiles at the right and bottom edges end with the map.
  const int w = std::min(kTileSize, m.width - x), h = std::min(kTileSize, m.height - y);
  t = canvas_.createCanvas(w, h);
  CanvasContext c = canvas_.context(t);
  // Index 0 is the black a new canvas starts with, so the fill style is set only when a rect's
  // colour differs from the one in force.
  uint16_t color = 0;
  for (const Ground::Rect& r : m.ground.rects) {
    // Rects that merely touch the tile's edge are left out too, as they would paint nothing in it.
    if (r.x >= x + w || r.y >= y + h || r.x + r.w <= x || r.y + r.h <= y) continue;
    if (r.color != color) c.setFillStyle(m.ground.colors[color = r.color]);
    c.fillRect(r.x - x, r.y - y, r.w, r.h);
  }
  return t;
}

void MapBackgroundRenderer::renderBridgeBackdrop(CanvasContext ctx, const RenderContext& context) {
  // render is not called for this map, so the active map is recorded here for trim.
  activeMapId_ = context.currentMap;
  bridge_.renderBackdrop(ctx, context, worldW_, worldH_);
}

void MapBackgroundRenderer::renderAquariumWaterOverlay(CanvasContext ctx, const RenderContext& context) {
  if (context.currentMap != map_id::kAquarium) return;
  const ViewRect v = viewOf(context);
  ctx.setFillStyle("rgba(78, 170, 220, 0.12)");
  ctx.fillRect(v.left, v.top, v.width, v.height);
}

std::optional<std::string> MapBackgroundRenderer::handleAquariumFishClick(double, double, const RenderContext&) {
  return std::nullopt;
}

// Only records the sizes and resets the bridge. Map pictures already made stay until generate
// finds them unfit, while the world limits in drawWorldCanvas apply from the next frame.
void MapBackgroundRenderer::resize(double worldW, double worldH, double canvasW, double canvasH) {
  worldW_ = worldW;
  worldH_ = worldH;
  viewW_ = canvasW;
  viewH_ = canvasH;
  bridge_.invalidate();
}

CanvasSize MapBackgroundRenderer::getSize() const {
  auto it = canvases_.find(cachedMapId_);
  return it == canvases_.end() ? CanvasSize{} : CanvasSize{it->second.width, it->second.height};
}

CanvasId MapBackgroundRenderer::getCanvas() const {
  auto it = canvases_.find(cachedMapId_);
  return it == canvases_.end() ? CanvasId{} : it->second.canvas;
}

CanvasId MapBackgroundRenderer::tileCanvas(int mapId, int col, int row) const {
  auto it = canvases_.find(mapId);
  // The column is checked by itself because too large a one would land in the next row of the flat
  // list; too large a row is caught by the index below.
  if (it == canvases_.end() || col < 0 || row < 0 || col >= it->second.columns) return {};
  const size_t i = size_t(row) * it->second.columns + col;
  return i < it->second.tiles.size() ? it->second.tiles[i] : CanvasId{};
}

void MapBackgroundRenderer::releaseViewPicture() {
  if (viewPicture_) canvas_.release(viewPicture_);
  viewPicture_ = {};
  viewPictured_ = false;
  // With the key cleared as well, the next still view is drawn straight before a new picture is
  // made.
  lastView_ = {};
}

// The next render makes its map again from nothing. Grass and sand take new numbers from random_,
// so their pattern changes.
void MapBackgroundRenderer::invalidateCache() {
  releaseViewPicture();
  for (auto& [id, m] : canvases_) release(m);
  canvases_.clear();
  order_.clear();
  bridge_.invalidate();
}

}  // namespace qwib
