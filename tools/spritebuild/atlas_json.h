#pragma once
// The sprite-editor metadata of a sheet (JSON, "hash" layout): one member per frame named
// "<sheet name> (<layer>) <n>.ase", n counting frames from 0 across the sheet, and one frame tag
// and one layer per animation.
#include <string>
#include <vector>

#include "tools/spritebuild/generator.h"

namespace qwib::spritebuild {

// entries: the sheet's animations in order; each one's note is its layer and tag name (its name
// when the note is empty). Regions are left out.
std::string atlasJson(const std::string& sheetName, const std::string& imageFile, int width, int height,
                      const std::vector<SheetEntry>& entries);

}  // namespace qwib::spritebuild
