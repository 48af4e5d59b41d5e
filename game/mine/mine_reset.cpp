#include "game/mine/mine_reset.h"

#include "game/economy/resources_state.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_state.h"

namespace qwib {

void resetMineForEvolution(const MineLoadInputs& in) {
  ensureMineState(in);
  const MineState before = in.mine;
  MineState fresh;
  fresh.crowReqwibCount = before.crowReqwibCount;
  fresh.crowReqwibLegacyCount = before.crowReqwibLegacyCount;
  fresh.keys = before.keys;
  fresh.keys.clearMissing();
  in.mine = std::move(fresh);
  in.resources.bruteOre = 0;
  // The defaults of the fields a new record lacks (gold ore 0, area 0, the campaign).
  ensureMineState(in);
}

bool isMineLevelId(std::string_view id) { return id.starts_with("m_") || id.starts_with("d_mine_"); }

}  // namespace qwib
