#pragma once
// The popcorn kinds (`POPCORN_TYPES`) and the kind roll of a new kernel.
#include <optional>
#include <span>
#include <string_view>

namespace qwib {

struct PopcornKind {
  const char* id;
  const char* nameKey;  // the echo kind's name is a fixed text
  const char* color;    // of the float text that shows the gain
  double baseValue;
  double weight;  // 0: never rolled by weight
};

std::span<const PopcornKind> popcornKinds();
const PopcornKind* findPopcornKind(std::string_view id);

// What the roll reads.
struct PopcornRollContext {
  // Set on the desert meadow: `golden` with that chance, else `plain`.
  std::optional<double> desertGoldenTypeChance;
  bool cheesePowder = false;      // d_cheese_powder
  bool rainbowAura = false;       // d_rainbow_aura
  bool butterBonanza = false;     // d_butter_bonanza
  bool critPop = false;           // d_crit_pop
  double rainbowChanceLevel = 0;  // the legacy `f_rainbow_chance` level
};

// `draw` and `critDraw` are uniform in [0, 1). With d_crit_pop one kernel in a
// hundred (critDraw below 0.01) is a red one, before the weights.
const char* rollPopcornType(const PopcornRollContext& context, double draw, double critDraw = 1);
// The weight of each kind in table order (echo's is 0), as the roll uses them.
double popcornKindWeight(const PopcornKind& kind, const PopcornRollContext& context);

}  // namespace qwib
