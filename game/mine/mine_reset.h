#pragma once
// The mine at a pigeon evolution: everything mined goes back to the start, except the
// crow's reqwibs (and their legacy count). The entrance and tutorial flags live outside
// `state.mine` and stay.
#include <string_view>

namespace qwib {

struct MineLoadInputs;

// Folds the gold records into the mine's gold ore first (they are part of what is reset),
// then brute ore goes to 0 and `state.mine` to its defaults with the kept counts; keys
// this code does not know stay. The caller deletes the levels `isMineLevelId` names.
void resetMineForEvolution(const MineLoadInputs& in);

// A shop row ("m_") or mine-tree node ("d_mine_") id.
bool isMineLevelId(std::string_view id);

}  // namespace qwib
