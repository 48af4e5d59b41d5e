#pragma once
// The crow's share of the mine's damage: its damage track, reqwib damage and the timing factor.
namespace qwib {

struct GameState;
struct MineDamageInputs;

void addCrowMineDamageInputs(const GameState& state, MineDamageInputs& in);

}  // namespace qwib
