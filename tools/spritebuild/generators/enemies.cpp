// The "enemy" generator: draws the expedition creature sheet its argument names.
#include "tools/spritebuild/generators/enemies.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "tools/spritebuild/generators/generators.h"

namespace qwib::spritebuild {

// Finds the sheet whose id equals the single argument by scanning the day, sea and deep tables in
// that order, then calls its draw function. The first match wins if an id occurs twice. A wrong
// argument count or an unknown id throws instead of adding nothing.
void generateEnemySheet(GenContext& ctx) {
  if (ctx.args().size() != 1) throw std::runtime_error("expected one argument, the sheet's id");
  const std::string& id = ctx.args()[0];
  using Table = std::pair<const EnemySheetFn*, int>;
  for (const auto& [table, count] : {Table{kDayEnemySheets, kDayEnemySheetCount},
                                     Table{kSeaEnemySheets, kSeaEnemySheetCount},
                                     Table{kDeepEnemySheets, kDeepEnemySheetCount}}) {
    for (int i = 0; i < count; ++i) {
      if (id == table[i].id) {
        table[i].draw(ctx);
        return;
      }
    }
  }
  throw std::runtime_error("no creature sheet \"" + id + "\"");
}

}  // namespace qwib::spritebuild
