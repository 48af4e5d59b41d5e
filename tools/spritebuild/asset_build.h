#pragma once
// The whole art build: every source under assets/sprites and assets/tiles drawn into its sheets,
// written as PNG (and sprite-editor JSON where a sheet has an atlas name), plus the tile index.
#include <string>
#include <vector>

#include "tools/spritebuild/generator.h"
#include "tools/spritebuild/image.h"
#include "tools/spritebuild/palette.h"
#include "tools/spritebuild/sprite_source.h"

namespace qwib::spritebuild {

struct BuiltSheet {
  std::string path;        // relative to the output directory
  std::string sourceFile;  // relative to the assets directory
  std::string atlasName;
  bool tileSet = false;  // from assets/tiles: its names are in the tile index
  Image image;
  std::vector<SheetEntry> entries;
};

// Draws one sheet of a parsed source. Throws SourceError for tiles that overlap or leave the sheet
// and for unknown generators; a generator's own failure is reported at its "generate" line.
BuiltSheet buildSheet(const SpriteSource& source, const SheetSource& sheet, const Palette& palette);

// Reads assetsDir/sprites/palette.txt and every *.sprite below assetsDir/sprites and
// assetsDir/tiles (in name order). Sheet paths must be unique, and tile names unique across all
// tile sets.
std::vector<BuiltSheet> buildAllSheets(const std::string& assetsDir);

// Writes each sheet (and its JSON) below outDir; files whose bytes would not change are left alone.
void writeSheets(const std::vector<BuiltSheet>& sheets, const std::string& outDir);

// The markdown text of assets/tiles/INDEX.md.
std::string tileIndexMarkdown(const std::vector<BuiltSheet>& sheets);

// The command line: returns the process exit code.
int runSpritebuild(const std::vector<std::string>& args);

}  // namespace qwib::spritebuild
