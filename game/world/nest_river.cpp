/*
 * Lays out the nest's river for the current window size and merges it into the stored objects.
 * applyNestRiver measures the shift that centres the stored river sprite, drops the pieces the
 * generator replaces, moves the rest, and appends the output of extendNestRiver. The generated
 * pieces already include the shift or are placed from the world width, so they must join the list
 * after the move.
 */
#include "game/world/nest_river.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/world/map_data_decoder.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

bool isRiverSprite(const MapObject& o) {
  return spriteIs(o, "tileset.png") && hasSource(o, 0, 96, 352, 192) && o.scale == 2;
}

double widthOf(double worldWidth) { return std::max(64.0, worldWidth); }

}  // namespace

// The target is the world's middle from a width of 1056 up, and 528 below that. At width 1600 it
// is 528 + 272 = 800, so a sprite stored at 528 gives a shift of 272. The first match decides;
// without one nothing moves.
double nestRiverShift(const MapObjectList& nestObjects, double worldWidth) {
  const double n = widthOf(worldWidth);
  for (const MapObject& o : nestObjects) {
    if (isRiverSprite(o)) return 528 + std::max(0.0, (n - 1056) / 2) - o.x;
  }
  return 0;
}

MapObjectList extendNestRiver(double worldWidth, double viewWidth, double viewHeight, double shift) {
  const double n = widthOf(worldWidth);
  const double o = std::max(n, viewWidth);
  const double s = o - n;
  // A 2000 px view over a 1600 px world overhangs by 400, so the river runs from -200 to 1800.
  const double viewLeft = -s / 2, viewRight = n + s / 2;
  const std::string tiles = mapTilesetUrl("tileset.png");
  const std::string town = mapTilesetUrl("town-tileset-v1-4.png");
  MapObjectList out;

  // Bank path beyond the stored stretch.
  const long long firstM = static_cast<long long>(std::ceil((viewLeft - 21 - shift) / 64));
  // ceil and floor keep the tile centres inside the view. With the example above and shift 272, m
  // runs from -7 to 23.
  const long long lastM = static_cast<long long>(std::floor((viewRight - 21 - shift) / 64));
  for (long long m = firstM; m <= lastM; ++m) {
    const double x = 21 + shift + 64.0 * static_cast<double>(m);
    // The stored path moved by the same shift, so m from -3 to 19 is skipped at any shift. That
    // leaves -7 to -4 and 20 to 23 here.
    if (x >= shift - 171 && x <= shift + 1237) continue;
    MapObject t = makeSprite("nest_river_path_extension_" + std::to_string(m), tiles, 288, 64, 32, 32, 2, x, 1040);
    t.layerOrder = 289;
    out.push_back(std::move(t));
  }

  for (int row = 0; row < 6; ++row) {
    const double y = 1024 + 64.0 * (row + 1);
    // The first and last rows use their own edge tiles, the four between them the middle one.
    const double sy = row == 0 ? 192 : row == 5 ? 256 : 224;
    int column = 0;
    // The loop tests the left edge, so the last column may stick out past the view instead of
    // leaving a gap.
    for (double left = viewLeft; left < viewRight; left += 64, ++column) {
      MapObject t = makeSprite("nest_river_" + std::to_string(row) + "_" + std::to_string(column), tiles, 192, sy, 32,
                               32, 2, left + 32, y);
      t.layerOrder = 100;
      out.push_back(std::move(t));
    }
  }

  // Centre of the bridge. At width 1600 it is 640, and the gap between the west and east blockers
  // spans 584 to 696.
  const double b = n / 2 - 160;
  struct Blocker {
    const char* name;
    double left, right;
  };
  const Blocker blockers[] = {
      {"west", viewLeft - 64, b - 56}, {"east", b + 56, viewRight + 64}, {"bridge_locked", b - 56, b + 56}};
  for (const Blocker& k : blockers) {
    MapObject box = makeCollisionBox(std::string("nest_river_blocker_") + k.name, (k.left + k.right) / 2, 1384,
                                     k.right - k.left, 336);
    box.layerOrder = 101;
    // This tier must match the nestTierRequired of the deck, rails and posts, since the box closes
    // the gap the bridge fills.
    if (std::string_view(k.name) == "bridge_locked") box.nestTierHiddenAt = 3;
    out.push_back(std::move(box));
  }

  // Rows are 32 px apart, the scaled height of a deck piece, so they join without seams from y
  // 1040 to 1424.
  for (int l = 0; l < 13; ++l) {
    const double y = 1008 + 32.0 * (l + 1);
    const std::string suffix = std::to_string(l);
    MapObject deck = makeSprite("nest_river_bridge_deck_" + suffix, town, 1248,
                                l == 0    ? 576
                                : l == 12 ? 656
                                          : 608,
                                64, 16, 2, b, y);
    deck.layerOrder = 340;
    deck.nestTierRequired = 3;
    out.push_back(std::move(deck));
    for (int side : {-1, 1}) {
      const std::string which = side < 0 ? "left_" : "right_";
      MapObject rail =
          makeSprite("nest_river_bridge_rail_" + which + suffix, town, 1070, 360, 4, 16, 2, b + 60 * side, y - 12);
      rail.layerOrder = 341;
      rail.flipX = side > 0;
      rail.nestTierRequired = 3;
      out.push_back(std::move(rail));
      if (l % 3 == 0 || l == 12) {
        MapObject post =
            makeSprite("nest_river_bridge_post_" + which + suffix, town, 1068, 352, 8, 32, 2, b + 60 * side, y);
        post.layerOrder = 342;
        post.flipX = side > 0;
        post.nestTierRequired = 3;
        out.push_back(std::move(post));
      }
    }
  }

  const double worldHeight = getMapWorldSize(map_id::kNest, 0, 0).value_or(MapSize{n, 2112}).height;
  // The clearing reaches the lower end of world or view, but never past 2112, so the last row
  // starts before y 2064.
  const double grassEnd = std::min(std::max(worldHeight, viewHeight), 2112.0) - 48;
  int row = 0;
  for (double y = 1472; y < grassEnd; y += 96, ++row) {
    int column = 0;
    for (double x = 64; x < n - 48; x += 128, ++column) {
      if ((row + column) % 3 == 0) continue;
      // Fixed scatter, the same on each layout. Row 1, column 1 gives k 48: first tuft variant,
      // moved 24 px right and 0 down.
      const int k = 31 * row + 17 * column;
      MapObject grass = makeSprite("nest_river_grass_" + std::to_string(row) + "_" + std::to_string(column), tiles,
                                   192 + (k % 4) * 32.0, 448, 32, 32, 2, x + (k % 5) * 8.0, y + (k % 3) * 12.0);
      grass.layerOrder = 90;
      out.push_back(std::move(grass));
    }
  }
  return out;
}

// Expects the stored list. On its own output the filter would catch only part of the generated
// river and the rest would be there twice.
void applyNestRiver(MapObjectList& nestObjects, double worldWidth, double viewWidth, double viewHeight) {
  const double shift = nestRiverShift(nestObjects, worldWidth);
  std::erase_if(nestObjects, [](const MapObject& o) {
    if (o.type == map_object_type::kCollisionBox && o.collision && o.y == 1264 && o.sw == 1728 && o.sh == 216) {
      return true;
    }
    return spriteIs(o, "tileset.png") && o.scale == 2 && o.y > 1024 &&
           (hasSource(o, 192, 192, 32, 32) || hasSource(o, 192, 224, 32, 32));
  });
  for (MapObject& o : nestObjects) o.x += shift;
  MapObjectList river = extendNestRiver(worldWidth, viewWidth, viewHeight, shift);
  nestObjects.insert(nestObjects.end(), std::make_move_iterator(river.begin()), std::make_move_iterator(river.end()));
}

}  // namespace qwib
