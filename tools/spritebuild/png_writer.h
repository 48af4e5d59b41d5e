#pragma once
// PNG files of the sheets: 8-bit RGBA, no colour-space chunks (gAMA, cHRM, sRGB, iCCP) and no
// time stamp, so browsers show the exact palette colours and the same sources give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/spritebuild/image.h"

namespace qwib::spritebuild {

std::vector<uint8_t> encodePng(const Image& image);
// Throws std::runtime_error when the file cannot be written.
void writePng(const std::string& path, const Image& image);

// The chunk types of a PNG byte string in order ("IHDR", "IDAT", ..., "IEND"); empty when the
// bytes are not a PNG.
std::vector<std::string> pngChunkTypes(const std::vector<uint8_t>& bytes);

}  // namespace qwib::spritebuild
