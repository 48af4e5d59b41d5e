// The authored treasure room against the cards the mine places in it: nothing drawn or
// solid stands on a card or its title, and the room holds every card.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/mine/mine_treasure_view.h"
#include "game/world/initial_map_data.h"
#include "game/world/map_data_corrections.h"
#include "tools/mapbuild/map_source.h"
#include "tools/mapbuild/tile_index.h"

namespace qwib {
namespace {

const MapObjectList& treasureRoom() {
  static const MapObjectTable table = [] {
    std::ifstream f(QWIB_SOURCE_DIR "/assets/tiles/INDEX.md");
    std::ostringstream text;
    text << f.rdbuf();
    const auto tiles = mapbuild::parseTileIndex(text.str());
    MapObjectTable t = parseInitialMapData(mapbuild::compileMapDirectory(QWIB_SOURCE_DIR "/assets/maps", tiles).dump());
    applyMapDataCorrections(t);
    return t;
  }();
  return table.at(26);
}

TEST(MineTreasureRoomMap, PropsAndWallsLeaveEveryCardAndItsTitleFree) {
  const MapObjectList& room = treasureRoom();
  ASSERT_FALSE(room.empty());
  int props = 0;
  for (const MapObject& o : room) {
    if (o.layerOrder.value_or(0) <= -9) continue;  // the floor and its dust lie under the cards
    if (!o.sw && !o.sh) continue;                   // lights and the lighting line
    const double scale = o.scale.value_or(1);
    const double w = o.sw.value_or(32) * scale, h = o.sh.value_or(32) * scale;
    const double left = o.x - w / 2, top = o.y - h, right = o.x + w / 2, bottom = o.y;
    if (right > 0 && left < 1056 && bottom > 0 && top < 1400) ++props;
    for (const MineStationRect& s : mineTreasureStations()) {
      const bool apart =
          right <= s.x || left >= s.x + s.width || bottom <= s.y - 68 || top >= s.y + s.height;
      EXPECT_TRUE(apart) << o.id << " at " << o.x << ", " << o.y << " covers " << s.id;
    }
  }
  EXPECT_GT(props, 5) << "the room has its scenery";
}

}  // namespace
}  // namespace qwib
