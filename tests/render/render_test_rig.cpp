/*
 * Compiles the maps under the source tree's assets directory into one text.
 */
#include "tests/render/render_test_rig.h"

#include "tools/mapbuild/map_source.h"

namespace qwib {

std::string test::compiledAssetMapData() {
  return mapbuild::compileAssetMaps(std::string(QWIB_SOURCE_DIR) + "/assets").dump();
}

}  // namespace qwib
