/*
 * Looks up a currency key by exact, case-sensitive text and turns the matching record into a
 * Decimal. Holdings kept as JSON go through a parse that falls back to 0, while plain counters
 * such as the fish total are converted directly. A key that matches no branch falls through to the
 * final 0.
 */
#include "game/state/currency_holdings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/base/amounts.h"
#include "game/companions/sparrow_state.h"
#include "game/state/saved_state.h"

namespace qwib {

namespace {

// One unreadable amount counts as nothing held, so the parse error doesn't reach the caller.
Decimal amount(const Json& value) {
  try {
    return toDecimal(value);
  } catch (const DecimalParseError&) {
    return Decimal(0);
  }
}

}  // namespace

Decimal currencyHolding(const GameState& state, std::string_view key) {
  const ResourcesState& r = state.resources;
  if (key == "popcorn") return amount(r.popcorn);
  if (key == "goldenpopcorn") return amount(r.goldenPopcorn);
  if (key == "echopopcorn") return amount(r.echoPopcorn);
  if (key == "feathers") return amount(r.goldenFeathers);
  if (key == "seeds") return amount(r.sunflowerSeeds);
  if (key == "moneta") return amount(r.monetariaMoneta);
  if (key == "bruteore") return amount(r.bruteOre);
  if (key == "goldore") {
    return Decimal(mineGoldOre(state.mine));
  }
  if (key == "fishcaught") return Decimal(state.totalFishCaught);
  if (key == "twigs" || key == "wood") {
    // The currency key doubles as the member name inside the nest's JSON object.
    const Json* resources = &state.nest.resources;
    if (!resources->is_object()) return Decimal(0);
    auto value = resources->find(std::string(key));
    return value == resources->end() ? Decimal(0) : amount(*value);
  }
  if (key == "sparrowXP") return Decimal(state.sparrow.xp);
  if (key == "sparrowTotalValue") {
    // xp plus every level below the current one
    const int level = std::max(1, static_cast<int>(std::floor(state.sparrow.level)));
    // At level 3.7 the floor gives 3, so the XP of levels 1 and 2 is added; a level below 1 counts
    // as 1 and adds nothing.
    double total = state.sparrow.xp;
    for (int l = 1; l < level; ++l) total += sparrowXpForLevel(l);
    return Decimal(total);
  }
  if (key == "daveXP") return Decimal(state.collaredDove.xp);
  if (key == "parrotsp") return amount(state.parrot.skillPoints);
  return Decimal(0);
}

}  // namespace qwib
