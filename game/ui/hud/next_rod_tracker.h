#pragma once
// The pinned next-rod card: the first rod the player lacks that costs fish, what it still
// needs, fish by fish, and whether it can be bought now.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/markup.h"

namespace qwib {

struct NextRodRequirement {
  std::string fishId;
  double owned = 0;
  int needed = 0;
  bool ready() const { return owned >= needed; }
};

struct NextRodTrackerView {
  std::string rodId;
  int tier = 0;
  bool locked = false;  // the evolution the rod asks for is not reached
  std::vector<NextRodRequirement> requirements;
  bool ready() const;
};

// The card's rod: the first not owned that costs fish, by tier then list order; none when
// every such rod is owned or the player unpinned that one.
std::optional<NextRodTrackerView> nextRodTrackerView(std::span<const std::string> ownedRods,
                                                     std::string_view unpinnedRodId, double evolutionCount,
                                                     const std::function<double(std::string_view fishId)>& count);

// Changes whenever the card would look different (the language included).
std::string nextRodTrackerSignature(const NextRodTrackerView& view, std::string_view language);

// The card's inside: its buttons' data-action is "next-rod-fish" (with the fish in `data-fish`:
// its fishdex entry) or "next-rod-unpin"; a click anywhere else opens the rods.
Markup nextRodTrackerMarkup(const NextRodTrackerView& view);

}  // namespace qwib
