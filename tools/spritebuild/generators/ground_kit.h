#pragma once
// Ground surfaces that tile: paths, ponds and forest canopy drawn as 16-pixel-ring blobs, so that
// the same picture serves as a 32-pixel nine-slice and as 16-pixel autotile quarters. Textures
// repeat every 32 pixels of sheet coordinates and rim wobbles every 16, so pieces cut from
// different places of a sheet meet without seams. Grass is the exception: it is laid as whole
// patches, and its texture repeats only every 96 pixels so that a patch shows no tiling.
#include <cstdint>

#include "tools/spritebuild/image.h"
#include "tools/spritebuild/palette.h"

namespace qwib::spritebuild {

enum class Surface { Path, Pond, Forest, Sand, Flagstone, Grass };

// How far in from a tile border the surface begins (the rim's wobble), for a position along it.
double rimInset(Surface s, double along, double base);

// A w × h blob of surface at sheet position (ox, oy) (textures follow sheet coordinates): the
// surface covers the rectangle inset by the rim; with `hole`, it is the other way round inside:
// the surface fills the picture except an island (ring to ring) in the middle.
Image drawSurfaceBlob(const Palette& p, Surface s, int w, int h, int ox, int oy, bool hole = false,
                      int textureShift = 0);

// One full tile of the surface (no rim), w × h at sheet position ox, oy.
Image drawSurfaceFill(const Palette& p, Surface s, int w, int h, int ox, int oy, int textureShift = 0);

}  // namespace qwib::spritebuild
