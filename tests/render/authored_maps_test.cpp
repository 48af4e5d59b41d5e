// The authored maps against the art they are drawn with: every solid box has something drawn
// over it, the ground stays inside its world, and ground made of pieces does not show a repeat.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/base/rect.h"
#include "game/world/map_object_views.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"
#include "tools/spritebuild/asset_build.h"
#include "tools/spritebuild/palette.h"

namespace qwib {
namespace {

using spritebuild::BuiltSheet;
using spritebuild::Image;

const std::vector<BuiltSheet>& builtSheets() {
  static const std::vector<BuiltSheet> sheets = spritebuild::buildAllSheets(QWIB_SOURCE_DIR "/assets");
  return sheets;
}

// The built picture a map sprite is cut from ("assets/tileset/a.png" is "tileset/a.png").
const Image* sheetOf(const MapObject& o) {
  if (!o.spriteSrc) return nullptr;
  std::string path = o.spriteSrc->substr(0, o.spriteSrc->find('?'));
  if (const size_t at = path.find("assets/"); at != std::string::npos) path = path.substr(at + 7);
  for (const BuiltSheet& s : builtSheets()) {
    if (s.path == path) return &s.image;
  }
  return nullptr;
}

std::string readText(const char* path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Where a sprite is drawn (bottom-centre anchored, as the renderer places it).
Rect drawnRect(const MapObject& o) {
  const double scale = o.scale.value_or(1), w = o.sw.value_or(0) * scale, h = o.sh.value_or(0) * scale;
  const double left = std::floor(o.x - w / 2), top = std::floor(o.y - h);
  return {left, top, left + w, top + h};
}

// Whether the sprite paints an opaque pixel at the world point.
bool paints(const MapObject& o, const Image& sheet, double wx, double wy) {
  const Rect r = drawnRect(o);
  if (wx < r.left || wy < r.top || wx >= r.right || wy >= r.bottom) return false;
  const double scale = o.scale.value_or(1);
  int u = static_cast<int>(std::floor((wx - r.left) / scale)), v = static_cast<int>(std::floor((wy - r.top) / scale));
  if (o.flipX) u = static_cast<int>(*o.sw) - 1 - u;
  if (o.flipY) v = static_cast<int>(*o.sh) - 1 - v;
  return sheet.at(static_cast<int>(o.sx.value_or(0)) + u, static_cast<int>(o.sy.value_or(0)) + v).a >= 128;
}

// One shown map, answering the views as the game does.
struct ShownMap : MapViewHost {
  test::RenderRig rig{test::preloadedMapData(test::compiledAssetMapData())};
  MapViewState state;
  MapSize world;

  ShownMap(int mapId, std::optional<std::string> treeView) {
    state.currentMapId = mapId;
    state.sunflowerTreeView = treeView;
    world = getMapWorldSize(mapId, 1280, 720).value_or(DEFAULT_WORLD_SIZE);
    rig.show(mapId, world.width, world.height);
  }
  MapViewState mapViewState() const override { return state; }
  MapObjectListPtr carpentryCollisionObjects() const override { return nullptr; }
  MapObjectList lumberyardCollisionBoxes() const override { return {}; }

  // The sprites drawn in this state, with their pictures.
  std::vector<std::pair<const MapObject*, const Image*>> drawn(MapObjectViews& views) const {
    std::vector<std::pair<const MapObject*, const Image*>> out;
    visible_ = views.getVisibleObjectsForMapView(state.currentMapId);
    for (const MapObject& o : *visible_) {
      if (o.type != map_object_type::kSprite) continue;
      if (state.currentMapId == map_id::kSunflowerField &&
          o.sunflowerTreeView.value_or("desert") != *state.sunflowerTreeView)
        continue;
      const Image* sheet = sheetOf(o);
      EXPECT_NE(sheet, nullptr) << o.id << " " << o.spriteSrc.value_or("");
      if (sheet) out.emplace_back(&o, sheet);
    }
    return out;
  }
  mutable MapObjectListPtr visible_;
};

struct MapCase {
  int mapId;
  std::optional<std::string> treeView;
};

const MapCase kAuthoredMaps[] = {{map_id::kMeadow, std::nullopt},        {map_id::kSunflowerField, "desert"},
                                 {map_id::kSunflowerField, "archivist"}, {map_id::kBridge, std::nullopt},
                                 {map_id::kCastle, std::nullopt},        {map_id::kNest, std::nullopt},
                                 {map_id::kExpeditionHub, std::nullopt}, {map_id::kDesertMeadow, std::nullopt}};

// The tiled floors lie under everything else (order -10) and are not what stands on a solid box.
bool isFloor(const MapObject& o) { return o.layerOrder.value_or(0) <= -10; }

// The share of a rectangle's sample points where `covers` holds (a point every 4 pixels).
template <typename Covers>
double shareOf(const Rect& r, Covers covers) {
  int samples = 0, hit = 0;
  for (double y = r.top + 2; y < r.bottom; y += 4) {
    for (double x = r.left + 2; x < r.right; x += 4) {
      ++samples;
      hit += covers(x, y);
    }
  }
  return samples ? double(hit) / samples : 0;
}

// Something drawn stands over every solid box: one object covering a good part of it (a tree over
// its trunk box, a prop over its footprint), or objects laid inside it that fill most of it (the
// pond's tiles, the river's rows, a wall's blocks). The castle's background is its wall.
TEST(AuthoredMaps, EverySolidBoxHasItsDrawnObject) {
  for (const MapCase& m : kAuthoredMaps) {
    SCOPED_TRACE(testing::Message() << "map " << m.mapId << " " << m.treeView.value_or(""));
    ShownMap shown(m.mapId, m.treeView);
    MapObjectViews views(shown, shown.rig.mapObjects, shown.rig.mapData.get());
    std::vector<std::pair<const MapObject*, const Image*>> drawn;
    for (const auto& entry : shown.drawn(views)) {
      if (!isFloor(*entry.first)) drawn.push_back(entry);
    }
    for (const MapObject& box : *views.getCollisionObjectsForMapView(m.mapId)) {
      const double scale = box.scale.value_or(1);
      const double w = (box.sw && *box.sw ? *box.sw : 32) * scale, h = (box.sh && *box.sh ? *box.sh : 32) * scale;
      const Rect r{box.x - w / 2, box.y - h, box.x + w / 2, box.y};
      double single = 0;
      for (const auto& [o, sheet] : drawn) {
        single = std::max(single, shareOf(r, [&](double x, double y) { return paints(*o, *sheet, x, y); }));
      }
      // Laid inside: at least half of the object within the box, or the object spanning the box in
      // one direction while lying within it in the other (a row of ledges along a rim).
      std::vector<std::pair<const MapObject*, const Image*>> inside;
      for (const auto& entry : drawn) {
        const Rect d = drawnRect(*entry.first);
        const double overlap = std::max(0.0, std::min(d.right, r.right) - std::max(d.left, r.left)) *
                               std::max(0.0, std::min(d.bottom, r.bottom) - std::max(d.top, r.top));
        const bool withinX = d.left >= r.left && d.right <= r.right, withinY = d.top >= r.top && d.bottom <= r.bottom;
        const bool acrossX = d.left <= r.left && d.right >= r.right, acrossY = d.top <= r.top && d.bottom >= r.bottom;
        if (overlap * 2 >= (d.right - d.left) * (d.bottom - d.top) || (withinX && acrossY) || (withinY && acrossX))
          inside.push_back(entry);
      }
      const double filled = shareOf(r, [&](double x, double y) {
        if (m.mapId == map_id::kCastle && y < 448) return true;  // the background draws the wall down to the floor
        for (const auto& [o, sheet] : inside) {
          if (paints(*o, *sheet, x, y)) return true;
        }
        return false;
      });
      EXPECT_TRUE(single >= 0.15 || filled >= 0.5)
          << box.id << " (" << r.left << ", " << r.top << ", " << w << " x " << h << ") blocks where nothing is drawn: "
          << "the best object covers " << single << " of it, the objects inside it " << filled;
    }
  }
}

// A floor covers its world edge to edge and ends there: a window larger than the world shows the
// void around it, not floor.
TEST(AuthoredMaps, FloorsEndAtTheWorldsEdges) {
  for (const MapCase& m : kAuthoredMaps) {
    SCOPED_TRACE(testing::Message() << "map " << m.mapId);
    ShownMap shown(m.mapId, m.treeView);
    MapObjectViews views(shown, shown.rig.mapObjects, shown.rig.mapData.get());
    for (const auto& [o, sheet] : shown.drawn(views)) {
      if (!isFloor(*o)) continue;
      const Rect r = drawnRect(*o);
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= shown.world.width && r.bottom <= shown.world.height)
          << o->id << " is drawn at " << r.left << ", " << r.top << " .. " << r.right << ", " << r.bottom
          << " in a world of " << shown.world.width << " x " << shown.world.height;
    }
  }
}

// The map's ground as drawn: its background sprites composed in a world-sized picture.
Image composeGround(const ShownMap& shown, MapObjectViews& views) {
  Image out(static_cast<int>(shown.world.width), static_cast<int>(shown.world.height));
  for (const auto& [o, sheet] : shown.drawn(views)) {
    if (o->layer != "background") continue;
    const Rect r = drawnRect(*o);
    const double scale = o->scale.value_or(1);
    for (int y = static_cast<int>(std::max(0.0, r.top)); y < std::min<double>(out.height(), r.bottom); ++y) {
      for (int x = static_cast<int>(std::max(0.0, r.left)); x < std::min<double>(out.width(), r.right); ++x) {
        int u = static_cast<int>(std::floor((x - r.left) / scale)),
            v = static_cast<int>(std::floor((y - r.top) / scale));
        if (o->flipX) u = static_cast<int>(*o->sw) - 1 - u;
        if (o->flipY) v = static_cast<int>(*o->sh) - 1 - v;
        out.blend(x, y, sheet->at(static_cast<int>(o->sx.value_or(0)) + u, static_cast<int>(o->sy.value_or(0)) + v));
      }
    }
  }
  return out;
}

TEST(AuthoredMaps, TheDesertsGrassPatchShowsNoRepeat) {
  ShownMap shown(map_id::kDesertMeadow, std::nullopt);
  MapObjectViews views(shown, shown.rig.mapObjects, shown.rig.mapData.get());
  const Image ground = composeGround(shown, views);
  const spritebuild::Palette palette =
      spritebuild::Palette::parse(readText(QWIB_SOURCE_DIR "/assets/sprites/palette.txt"));
  // The patch: where its grass fill lies, less its rim.
  const spritebuild::Rgba fill = palette["grass3"];
  int left = ground.width(), top = ground.height(), right = -1, bottom = -1;
  for (int y = 0; y < ground.height(); ++y) {
    for (int x = 0; x < ground.width(); ++x) {
      if (ground.at(x, y) != fill) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(right - left, 128) << "no grass patch on the desert";
  left += 16, top += 16, right -= 16, bottom -= 16;
  // Its tufts and dark spots: how many reappear one or two pieces (32 sheet pixels) further on.
  for (const auto& [dx, dy] : {std::pair{64, 0}, std::pair{0, 64}, std::pair{128, 0}}) {
    int features = 0, repeated = 0;
    for (int y = top; y + dy <= bottom; ++y) {
      for (int x = left; x + dx <= right; ++x) {
        if (ground.at(x, y) == fill) continue;
        ++features;
        repeated += ground.at(x + dx, y + dy) == ground.at(x, y);
      }
    }
    ASSERT_GT(features, 50);
    EXPECT_LT(double(repeated) / features, 0.5) << "the grass repeats every " << dx << ", " << dy << " pixels";
  }
}

}  // namespace
}  // namespace qwib
