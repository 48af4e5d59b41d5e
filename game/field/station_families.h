#pragma once
// The colour families of the field's cards, derived from the catalogue by rule and
// kept in this one table: which family a node's maxed card wears, and which nodes
// carry the permanent tag.
#include <string_view>

namespace qwib {

enum class StationFamily {
  Plain,        // maxed green
  Fishing,      // blue: the d_fish_frenzy branch and every fish-priced node
  Sparrow,      // purple: the sparrow's nodes
  DarkSparrow,  // dark grey: the tree unlocks and the machine
  SpiritAura,   // orange: the desert expedition nodes and d_spirit_*
};

StationFamily stationFamily(std::string_view id);
bool isPermanentStation(std::string_view id);

}  // namespace qwib
