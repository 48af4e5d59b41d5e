#pragma once
// The fish species' pictures: one per id of the catalogue (game/data/fish_ids), drawn from the
// id's own words: its nouns pick a body family and its parts, its colour words the palette, its
// place in the catalogue (sprite row, expedition floor and rank) the modifiers.
#include <string_view>

#include "tools/spritebuild/generators/fishing_kit.h"

namespace qwib::spritebuild {

// The species' base colour. The one place the colour of a species is chosen: everything else
// derives its ramps from it.
Rgba speciesColour(const FishInk& ink, std::string_view id);

// Draws the species into img (16, 32 or 48 pixels square, transparent), facing right.
void drawSpecies(Image& img, const FishInk& ink, std::string_view id);

// The catalogue group of a species: its sprite row ("row_0_common" …), "bridge-expansion",
// "expedition" (floors 1, 2, 4 and 6) or "expedition-floor-10"; empty for an unknown id.
std::string_view speciesGroup(std::string_view id);

}  // namespace qwib::spritebuild
