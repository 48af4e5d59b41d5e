#pragma once
// The markup of the travel controls: the map arrows and the fast travel panel.
#include <string>
#include <vector>

#include "game/browser/markup.h"
#include "game/world/travel.h"

namespace qwib {

// The arrow's label: the lock text while locked, in capitals where asked.
std::string mapArrowLabel(const MapArrow& arrow);
// Right and left arrows show ">>" or "<<" beside the label.
Markup mapArrowMarkup(ArrowSide side, const MapArrow& arrow);
// One "ft-entry" button per destination (data-map-id), or the no-destination text.
Markup fastTravelPanelMarkup(const std::vector<FastTravelDestination>& destinations);

}  // namespace qwib
