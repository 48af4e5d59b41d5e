#pragma once
// Shaded building blocks for man-made props: boxes, cylinders, planks, bricks and flames.
#include <initializer_list>
#include <string>

#include "tools/spritebuild/image.h"
#include "tools/spritebuild/paint.h"
#include "tools/spritebuild/palette.h"

namespace qwib::spritebuild {

Ramp ramp(const Palette& p, std::initializer_list<const char*> names);

// A block lit from the upper left: the top row lightest, the right and bottom edges darker.
void shadedBox(Image& img, int x, int y, int w, int h, const Ramp& r);
// A standing cylinder (posts, barrels, trunks): colours by column, lit from the left.
void cylinder(Image& img, int x, int y, int w, int h, const Ramp& r);
// A lying cylinder: colours by row, lit from above.
void cylinderLying(Image& img, int x, int y, int w, int h, const Ramp& r);
// Boards of width `board` side by side (vertical) or stacked (horizontal), with dark seams and
// a few nails and knots.
void planks(Image& img, int x, int y, int w, int h, const Ramp& r, int board, bool vertical, uint32_t seed);
// Bricks of bw × bh in running bond with mortar of the ramp's darkest colour.
void bricks(Image& img, int x, int y, int w, int h, const Ramp& r, int bw, int bh, uint32_t seed);
// One frame (0..frames-1) of a flame w × h whose base is centred at the bottom.
Image flameFrame(const Palette& p, int w, int h, int frame, int frames, uint32_t seed, bool blue = false);

}  // namespace qwib::spritebuild
