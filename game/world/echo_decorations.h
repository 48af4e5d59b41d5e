#pragma once
// The echo field's scenery and the same trees for the archivist view of the
// sunflower field.
#include <string_view>

#include "game/world/map_object.h"

namespace qwib {

// set: "field" (the echo field) or "upgrades" (the sunflower field's archivist view);
// any other set gives nothing.
MapObjectList buildEchoDecorations(std::string_view set);

}  // namespace qwib
