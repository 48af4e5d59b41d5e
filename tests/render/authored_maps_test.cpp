// The authored maps against the art they are drawn with: every solid box has something drawn
// over it, the ground stays inside its world, and ground made of pieces does not show a repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/base/rect.h"
#include "game/world/map_object_views.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"
#include "tools/spritebuild/asset_build.h"
#include "tools/spritebuild/palette.h"
#include "tools/spritebuild/png_writer.h"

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
    // Run floors without a registry size are 2000 x 4000 (the game widens them only to a larger window).
    world = getMapWorldSize(mapId, 1280, 720)
                .value_or(isExpeditionFloorMap(mapId) ? MapSize{2000, 4000} : DEFAULT_WORLD_SIZE);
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
      // The page fetches what the decoder resolved; a source path left as it is would not be found.
      EXPECT_TRUE(o.spriteSrc && o.spriteSrc->starts_with("assets/")) << o.id << " " << o.spriteSrc.value_or("");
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
                                 {map_id::kExpeditionHub, std::nullopt}, {map_id::kDesertMeadow, std::nullopt},
                                 {6, std::nullopt},  {7, std::nullopt},  {10, std::nullopt}, {11, std::nullopt},
                                 {12, std::nullopt}, {13, std::nullopt}, {23, std::nullopt}, {27, std::nullopt},
                                 {17, std::nullopt}, {18, std::nullopt}, {19, std::nullopt}, {20, std::nullopt},
                                 {21, std::nullopt}, {map_id::kAquarium, std::nullopt},
                                 {map_id::kFishMarket, std::nullopt},    {map_id::kTwigNestRoom, std::nullopt},
                                 {map_id::kMineTreasureRoom, std::nullopt}};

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

// The solid boxes of a shown map, and whether a point's footprint (20 x 10 over the point, as an
// enemy's or the player's feet) stands free of them.
struct FootingOnMap {
  std::vector<Rect> solid;
  explicit FootingOnMap(MapObjectViews& views, int mapId) {
    for (const MapObject& box : *views.getCollisionObjectsForMapView(mapId)) {
      const double scale = box.scale.value_or(1);
      const double w = (box.sw && *box.sw ? *box.sw : 32) * scale, h = (box.sh && *box.sh ? *box.sh : 32) * scale;
      solid.push_back({box.x - w / 2, box.y - h, box.x + w / 2, box.y});
    }
  }
  bool free(double x, double y) const {
    for (const Rect& r : solid) {
      if (x + 10 > r.left && x - 10 < r.right && y > r.top && y - 10 < r.bottom) return false;
    }
    return true;
  }
};

struct ExpeditionPortalRule {
  int mapId;
  std::vector<std::string> types;  // each exactly once
  bool fishing;
};

// The expedition's maps and their portals: a floor has its way back at the top, its way down at
// the bottom and its secret room's door, all inside the run bounds and reachable on foot from the
// way back; a secret room has its way back, reachable. Maps 6, 7, 11 and 13 have water to fish.
TEST(AuthoredMaps, ExpeditionPortalsStandWhereTheWayLeads) {
  const std::vector<std::string> floor = {"return_hub", "next_floor", "secret_room_enter"};
  const ExpeditionPortalRule rules[] = {{6, floor, true},   {7, floor, true},   {10, floor, false}, {11, floor, true},
                              {12, floor, false}, {13, floor, true},  {23, floor, false}, {27, floor, false},
                              {17, {"secret_room_return"}, false},    {18, {"secret_room_return"}, false},
                              {19, {"secret_room_return"}, false},    {20, {"secret_room_return"}, false},
                              {21, {"secret_room_return"}, false}};
  for (const ExpeditionPortalRule& rule : rules) {
    SCOPED_TRACE(testing::Message() << "map " << rule.mapId);
    ShownMap shown(rule.mapId, std::nullopt);
    MapObjectViews views(shown, shown.rig.mapObjects, shown.rig.mapData.get());
    const MapObjectListPtr objects = views.getVisibleObjectsForMapView(rule.mapId);
    std::map<std::string, std::vector<const MapObject*>> portals;
    int fishing = 0;
    for (const MapObject& o : *objects) {
      if (o.type == map_object_type::kPortal) portals[o.portalType.value_or("")].push_back(&o);
      fishing += o.type == map_object_type::kFishingZone;
    }
    EXPECT_EQ(fishing > 0, rule.fishing) << fishing << " fishing zones";
    const bool isFloor = rule.types.size() > 1;
    const Rect area = isFloor ? EXPEDITION_RUN_BOUNDS : Rect{32, 32, 1024, 760};
    const FootingOnMap walk(views, rule.mapId);
    for (const std::string& type : rule.types) {
      ASSERT_EQ(portals[type].size(), 1u) << type;
      const MapObject& p = *portals[type][0];
      EXPECT_TRUE(p.x > area.left && p.x < area.right && p.y > area.top && p.y < area.bottom) << type;
      EXPECT_TRUE(walk.free(p.x, p.y)) << type << " stands in a wall at " << p.x << ", " << p.y;
    }
    EXPECT_EQ(portals.size(), rule.types.size()) << "no other portals";
    if (!isFloor) continue;
    const double span = area.bottom - area.top;
    EXPECT_LT((portals["return_hub"][0]->y - area.top) / span, 0.1) << "the way back is at the top";
    EXPECT_GT((portals["next_floor"][0]->y - area.top) / span, 0.85) << "the way down is at the bottom";
    // On foot from the way back, in steps of 8 pixels: the other two portals' triggers are reached.
    constexpr int kStep = 8;
    const int cols = static_cast<int>(shown.world.width / kStep), rows = static_cast<int>(shown.world.height / kStep);
    std::vector<char> seen(static_cast<size_t>(cols * rows), 0);
    std::vector<std::pair<int, int>> open;
    auto visit = [&](int c, int r) {
      if (c < 0 || r < 0 || c >= cols || r >= rows || seen[r * cols + c]) return;
      seen[r * cols + c] = 1;
      if (walk.free(c * kStep, r * kStep)) open.emplace_back(c, r);
    };
    visit(static_cast<int>(portals["return_hub"][0]->x / kStep), static_cast<int>(portals["return_hub"][0]->y / kStep));
    auto reached = [&](const MapObject& p) {
      const double radius = p.portalRadius.value_or(70);
      for (const auto& [c, r] : open) {
        if (std::hypot(c * kStep - p.x, r * kStep - p.y) < radius) return true;
      }
      return false;
    };
    for (size_t i = 0; i < open.size(); ++i) {
      const auto [c, r] = open[i];
      visit(c + 1, r), visit(c - 1, r), visit(c, r + 1), visit(c, r - 1);
    }
    EXPECT_TRUE(reached(*portals["next_floor"][0])) << "the way down cannot be reached";
    EXPECT_TRUE(reached(*portals["secret_room_enter"][0])) << "the secret room cannot be reached";
  }
}

// The fishing maps carry what their rules look for: the aquarium's donation station fills its box,
// its gate to the market shows (and opens) only with the market, and every decoration the biome
// views choose from is there; the market has its way back and room at each penguin's home and at
// the bird's arrival.
TEST(AuthoredMaps, TheFishingMapsCarryWhatTheirRulesNeed) {
  auto portalsOf = [](MapObjectViews& views, int mapId, const std::string& type) {
    std::vector<MapObject> out;
    for (const MapObject& o : *views.getVisibleObjectsForMapView(mapId)) {
      if (o.type == map_object_type::kPortal && o.portalType == type) out.push_back(o);
    }
    return out;
  };
  {
    SCOPED_TRACE("aquarium");
    ShownMap shown(map_id::kAquarium, std::nullopt);
    shown.state.aquariumUnlocked = true;
    MapObjectViews views(shown, shown.rig.mapObjects, shown.rig.mapData.get());
    EXPECT_TRUE(portalsOf(views, map_id::kAquarium, "enter_fish_market").empty()) << "the market is still locked";
    const auto lockedSprites = views.getVisibleObjectsForMapView(map_id::kAquarium)->size();
    shown.state.fishMarketUnlocked = true;
    const auto gates = portalsOf(views, map_id::kAquarium, "enter_fish_market");
    ASSERT_EQ(gates.size(), 1u);
    EXPECT_TRUE(gates[0].fishMarketUnlockedRequired);
    EXPECT_GT(gates[0].x, 0);
    EXPECT_LT(gates[0].x, 3000);
    EXPECT_GT(views.getVisibleObjectsForMapView(map_id::kAquarium)->size(), lockedSprites + 1)
        << "the gate's picture and light show with the portal";
    // The station's picture covers its click box as far as the 1080-pixel world shows it.
    const Rect station{1056, 960, 1568, 1080};
    double best = 0;
    std::map<std::string, int> decorations;
    for (const auto& [o, sheet] : shown.drawn(views)) {
      best = std::max(best, shareOf(station, [&](double x, double y) { return paints(*o, *sheet, x, y); }));
      const std::string src = o->spriteSrc.value_or("");
      if (const size_t at = src.find("embedded-map-sprite-"); at != std::string::npos) {
        ++decorations[src.substr(at + 20, 2)];
        EXPECT_GT(o->frameCount.value_or(1), 1) << src << " is animated";
      }
    }
    EXPECT_GT(best, 0.85) << "the donation station fills its box";
    for (const char* id : {"05", "07", "13", "20", "25", "26", "28", "30"}) EXPECT_GT(decorations[id], 0) << id;
    EXPECT_TRUE(portalsOf(views, map_id::kAquarium, "enter_aquarium").empty());
  }
  {
    SCOPED_TRACE("fish market");
    ShownMap shown(map_id::kFishMarket, std::nullopt);
    MapObjectViews views(shown, shown.rig.mapObjects, shown.rig.mapData.get());
    // The way back shows to a bird in the market even while the aquarium is locked: no one is shut in.
    EXPECT_EQ(portalsOf(views, map_id::kFishMarket, "enter_aquarium").size(), 1u);
    shown.state.aquariumUnlocked = true;
    const auto back = portalsOf(views, map_id::kFishMarket, "enter_aquarium");
    ASSERT_EQ(back.size(), 1u);
    const double w = shown.world.width, h = shown.world.height;
    ASSERT_GE(w, 1504);
    ASSERT_GE(h, 1128);
    const FootingOnMap walk(views, map_id::kFishMarket);
    const std::pair<const char*, std::pair<double, double>> homes[] = {
        {"keeper", {540, 265}},        {"stock-runner", {1110, 360}}, {"cooler-checker", {330, 705}},
        {"crate-checker", {670, 700}}, {"ice-sweeper", {1040, 690}},  {"ledger-runner", {1015, 390}},
        {"gate-helper", {1180, 925}}};
    for (const auto& [name, at] : homes) {
      const auto [x, y] = at;
      EXPECT_TRUE(x >= 120 && x <= w - 120 && y >= 220 && y <= h - 160) << name << " lives outside the penguins' range";
      // A penguin's body: 35 pixels either side of its feet, standing free.
      for (double dx : {-30.0, 0.0, 30.0}) EXPECT_TRUE(walk.free(x + dx, y)) << name << " stands in a solid box";
    }
    EXPECT_TRUE(walk.free(w / 2, std::max(16.0, h - 96))) << "the bird arrives in a solid box";
    EXPECT_LT(std::hypot(back[0].x - w / 2, back[0].y - (h - 96)), 200) << "the way back is by the arrival";
  }
}

// For review, not a check: with QWIB_MAP_PICTURES naming a folder, every authored map is written
// there as its sprites draw it (no lighting, half size), solid boxes outlined in red, portals ringed.
TEST(AuthoredMaps, PicturesForReview) {
  const char* dir = std::getenv("QWIB_MAP_PICTURES");
  if (!dir) GTEST_SKIP() << "set QWIB_MAP_PICTURES to a folder to get the pictures";
  std::filesystem::create_directories(dir);
  for (const MapCase& m : kAuthoredMaps) {
    ShownMap shown(m.mapId, m.treeView);
    MapObjectViews views(shown, shown.rig.mapObjects, shown.rig.mapData.get());
    auto entries = shown.drawn(views);
    auto rank = [](const MapObject& o) {
      const int layer = o.layer == "background" ? 0 : o.layer == "ysort" ? 1 : 2;
      return std::pair<int, double>(layer, layer == 1 ? o.sortY.value_or(o.y) : o.layerOrder.value_or(0));
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
      return rank(*a.first) < rank(*b.first);
    });
    const int W = static_cast<int>(shown.world.width), H = static_cast<int>(shown.world.height);
    Image world(W, H);
    const std::pair<int, spritebuild::Rgba> grounds[] = {{6, {0x6d, 0xa0, 0x3f, 255}}, {7, {0x81, 0x3f, 0xa0, 255}},
                                                         {10, {0xed, 0xbe, 0x52, 255}}, {11, {0xd6, 0xba, 0x95, 255}},
                                                         {23, {0x6d, 0xa0, 0x3f, 255}}};
    spritebuild::Rgba ground{0x20, 0x20, 0x20, 255};
    for (const auto& [id, c] : grounds) {
      if (id == m.mapId) ground = c;
    }
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) world.set(x, y, ground);
    for (const auto& [o, sheet] : entries) {
      const Rect r = drawnRect(*o);
      const double scale = o->scale.value_or(1);
      for (int y = static_cast<int>(std::max(0.0, r.top)); y < std::min<double>(H, r.bottom); ++y) {
        for (int x = static_cast<int>(std::max(0.0, r.left)); x < std::min<double>(W, r.right); ++x) {
          int u = static_cast<int>(std::floor((x - r.left) / scale)), v = static_cast<int>(std::floor((y - r.top) / scale));
          if (o->flipX) u = static_cast<int>(*o->sw) - 1 - u;
          if (o->flipY) v = static_cast<int>(*o->sh) - 1 - v;
          world.blend(x, y, sheet->at(static_cast<int>(o->sx.value_or(0)) + u, static_cast<int>(o->sy.value_or(0)) + v));
        }
      }
    }
    const spritebuild::Rgba red{255, 0, 0, 255}, ring{255, 0, 255, 255};
    for (const Rect& b : FootingOnMap(views, m.mapId).solid) {
      for (int x = static_cast<int>(b.left); x < b.right; ++x) world.set(x, static_cast<int>(b.top), red), world.set(x, static_cast<int>(b.bottom) - 1, red);
      for (int y = static_cast<int>(b.top); y < b.bottom; ++y) world.set(static_cast<int>(b.left), y, red), world.set(static_cast<int>(b.right) - 1, y, red);
    }
    for (const MapObject& o : *views.getVisibleObjectsForMapView(m.mapId)) {
      if (o.type != map_object_type::kPortal) continue;
      const double radius = o.portalRadius.value_or(70);
      for (int a = 0; a < 720; ++a)
        world.set(static_cast<int>(o.x + radius * std::cos(a * 0.00873)), static_cast<int>(o.y + radius * std::sin(a * 0.00873)), ring);
    }
    Image half(W / 2, H / 2);
    for (int y = 0; y < H / 2; ++y)
      for (int x = 0; x < W / 2; ++x) half.set(x, y, world.at(2 * x, 2 * y));
    const std::vector<uint8_t> png = spritebuild::encodePng(half);
    std::ofstream(std::string(dir) + "/map-" + std::to_string(m.mapId) + (m.treeView ? "-" + *m.treeView : "") + ".png",
                  std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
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
