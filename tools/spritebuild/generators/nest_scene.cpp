// sprites/nest/nest-scene.png: what the nest's scene draws over its map: the forest's trees in
// their growth stages and felled, the planter boxes, the field and riverside buildings, the
// construction effects, the smoke puffs and the twig and wood icons that fly to the build bar.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

// Callers index a ramp from zero, so entry 0 here is wood1 and entry 4 is wood5. The order of the
// names is the order of shading, and swapping two would change each wooden thing in the scene.
Ramp woodOf(const Palette& p) { return ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"}); }
Ramp stoneOf(const Palette& p) { return ramp(p, {"stone1", "stone2", "stone3", "stone4"}); }
// Four entries exactly: the silo's dome clamps its shade index to 0..3, so a shorter ramp here
// would be read past its end.
Ramp roofOf(const Palette& p) { return ramp(p, {"red0", "red1", "red2", "red3"}); }

// A forest tree of one stage: the canopy grows from a sapling's tuft to a full crown.
Image forestTree(const Palette& p, int stage) {
  TreeStyle t;
  t.width = 64;
  t.height = 96;
  t.leaves = rampOf(p, "leaf", 1, 5);
  t.leafOutline = p["leaf0"];
  t.bark = rampOf(p, "wood", 1, 4);
  t.barkOutline = p["wood0"];
  // Each stage gets its own fixed seed, 401 to 403, so the three trees differ in leaf pattern as
  // well as in size.
  t.seed = 401 + stage;
  // All stages share the 64 by 96 cell and differ in the band of rows the canopy takes: 62 to 84
  // for a sapling, 34 to 74 while growing, 2 to 66 when mature. A stage other than 0 or 1 falls
  // through to the full crown.
  if (stage == 0) {
    t.canopyTop = 62, t.canopyBottom = 84, t.canopyWidth = 0.4, t.trunkWidth = 3, t.clumps = 4;
  } else if (stage == 1) {
    t.canopyTop = 34, t.canopyBottom = 74, t.canopyWidth = 0.65, t.trunkWidth = 5, t.clumps = 6;
  } else {
    t.canopyTop = 2, t.canopyBottom = 66, t.canopyWidth = 0.95, t.trunkWidth = 8, t.clumps = 9;
  }
  return drawTree(p, t);
}

// What stays of a felled tree: a stump with its cut face and a few chips.
Image stump(const Palette& p) {
  Image img(64, 32);
  groundShadow(img, 32, 27, 18, 4, p["shadow"]);
  cylinder(img, 24, 12, 16, 15, woodOf(p));
  // The cut face is centred on row 12, the cylinder's top edge, so that the ellipse hides the flat
  // top. The paler inner ellipse and the single dark pixel read as growth rings.
  fillEllipse(img, 32, 12, 8, 3, p["wood4"]);
  fillEllipse(img, 32, 12, 5, 2, p["wood5"]);
  img.set(32, 12, p["wood3"]);
  for (int i = 0; i < 5; ++i) {
    // Chips land in columns 14 to 49 and rows 24 to 29, which leaves room for the second pixel at
    // x + 1. A hash of 0.5 for both gives x 32 and y 27.
    const int x = 14 + static_cast<int>(hash01(i, 1, 407) * 36), y = 24 + static_cast<int>(hash01(i, 2, 407) * 6);
    img.set(x, y, p["wood4"]);
    img.set(x + 1, y, p["wood2"]);
  }
  outline(img, p["wood0"]);
  return img;
}

// The peck's slash: a bright arc widening over its frames.
Image slash(const Palette& p, int frames) {
  Image img(32 * frames, 32);
  for (int f = 0; f < frames; ++f) {
    // The radius goes 8, 11, 14, 17 over four frames. A fifth frame would have radius 20 and put
    // the ends of the arc outside the 32 rows.
    const double r = 8 + 3 * f;
    // Steps of three degrees are fine enough to leave no holes: at radius 17 one step moves about
    // 0.9 pixel.
    for (int a = -60; a <= 60; a += 3) {
      const double rad = a * 3.14159265 / 180;
      // The arc's centre is shifted 4 pixels left of the cell's middle to make room for the bulge
      // to the right. In the last frame the tip is at 96 + 16 + 17 - 4 = 125, still inside its
      // cell, which ends at 127.
      const int x = 32 * f + 16 + static_cast<int>(std::cos(rad) * r) - 4;
      const int y = 16 + static_cast<int>(std::sin(rad) * r);
      img.set(x, y, f < 3 ? p["white"] : p["cream"]);
      // The middle of the arc gets a second pixel on its inner side, so the slash is thick in the
      // centre and thin at both ends.
      if (std::abs(a) < 40) img.set(x - 1, y, p["yellow2"]);
    }
  }
  return img;
}

// A planter box of soil with one, two or four sprouts' mounds.
Image planter(const Palette& p, int kind) {
  Image img(64, 48);
  groundShadow(img, 32, 44, 30, 4, p["shadow"]);
  const Ramp wood = woodOf(p);
  // Widths 60, 56 and 48 for kinds 2, 1 and the rest. The next line centres them, giving a left
  // edge of 2, 4 or 8.
  const int w = kind == 2 ? 60 : kind == 1 ? 56 : 48;
  const int x = (64 - w) / 2;
  planks(img, x, 20, w, 22, wood, 6, false, 409 + kind);
  fillRect(img, x + 3, 18, w - 6, 8, p["dirt1"]);
  // About three columns in ten get one lighter crumb, in rows 19 to 23. They start at 19 because
  // the rim drawn afterwards covers rows 16 to 18.
  for (int i = 0; i < w - 6; ++i)
    if (hash01(i, 3, 411) < 0.3) img.set(x + 3 + i, 19 + static_cast<int>(hash01(i, 4, 411) * 5), p["dirt2"]);
  fillRect(img, x, 16, w, 3, p["wood4"]);
  // Corner posts; the bigger boxes are bound with iron.
  cylinder(img, x - 1, 14, 4, 30, wood);
  // Both posts stick out one pixel past the box: the left one starts at x - 1 and this one ends at
  // x + w. For the widest box that is columns 1 to 62, which leaves a free column on each side for
  // the outline.
  cylinder(img, x + w - 3, 14, 4, 30, wood);
  if (kind >= 1) fillRect(img, x, 30, w, 2, p["stone2"]);
  // The largest box gets a second band and a divider down the middle. The divider is drawn after
  // both bands, so it crosses in front of them.
  if (kind == 2) {
    fillRect(img, x, 37, w, 2, p["stone2"]);
    fillRect(img, 31, 20, 2, 24, p["wood1"]);
  }
  outline(img, p["wood0"]);
  return img;
}

Image silo(const Palette& p) {
  Image img(96, 128);
  groundShadow(img, 48, 122, 44, 5, p["shadow"]);
  cylinder(img, 20, 36, 56, 86, stoneOf(p));
  // Thin joints every 8 rows, from 44 to 116, turn the smooth cylinder into courses of stone.
  for (int y = 44; y < 120; y += 8) fillRect(img, 20, y, 56, 1, p["stone1"]);
  // The dome and its vent.
  for (int y = 0; y < 30; ++y) {
    // Half the dome's width at this row, from an ellipse 28 wide and 30 high on each side of its
    // centre. At y = 15 the root is 0.866 and half is about 24.2, so columns 23 to 71 are filled.
    // The last two rows overlap the wall's top and leave no gap.
    const double half = 28 * std::sqrt(std::max(0.0, 1 - (30 - y) * (30 - y) / 900.0));
    // The colour steps down one ramp entry every 16 columns, so columns 20 to 35 take red3 and
    // columns from 68 on take red0. This puts the light on the left.
    for (int x = static_cast<int>(48 - half); x < static_cast<int>(48 + half); ++x)
      img.set(x, 8 + y, roofOf(p)[std::clamp(3 - (x - 20) / 16, 0, 3)]);
  }
  // Drawn after the dome, so the vent covers the narrow tip of the curve.
  fillRect(img, 44, 2, 8, 8, p["stone3"]);
  planks(img, 38, 92, 20, 30, woodOf(p), 5, true, 413);
  fillRect(img, 44, 56, 8, 8, p["ink_soft"]);
  outline(img, p["ink"]);
  return img;
}

// A tilled field of rows with crops standing in them.
Image field(const Palette& p, bool sunflowers) {
  Image img(128, 96);
  fillRect(img, 2, 18, 124, 76, p["dirt1"]);
  // Rows run from the back, y = 28, to the front, y = 84. The order matters because a plant is
  // about as tall as the 14-row spacing and must cover the furrow behind it.
  for (int row = 0; row < 5; ++row) {
    const int y = 28 + row * 14;
    fillRect(img, 4, y, 120, 3, p["dirt2"]);
    for (int x = 8; x < 122; x += 10) {
      // Zero, one or two rows down, so the plants in a row do not line up like a ruler.
      const int jitter = static_cast<int>(hash01(x, row, 415) * 3);
      if (sunflowers) {
        // The stalk's foot is at y + jitter. Since jitter is at most 2, it always stands inside
        // the furrow, which is three rows high.
        fillRect(img, x + 1, y - 12 + jitter, 2, 13, p["leaf3"]);
        fillEllipse(img, x + 2, y - 14 + jitter, 4, 4, p["yellow2"]);
        fillEllipse(img, x + 2, y - 14 + jitter, 2, 2, p["wood1"]);
      } else {
        // The stalk zigzags over three columns as it climbs, through k % 3 - 1 = -1, 0, 1. The top
        // three pixels, k = 7 to 9, turn yellow as the tassel.
        for (int k = 0; k < 10; ++k) img.set(x + (k % 3) - 1, y - k + jitter, p[k > 6 ? "yellow1" : "leaf3"]);
        img.set(x + 2, y - 7 + jitter, p["yellow2"]);
      }
    }
  }
  // A low fence round the field.
  for (int x = 0; x < 128; x += 8) fillRect(img, x, 14, 3, 10, p["wood3"]);
  // Posts and rail come after the crops, so the fence stands in front of the back row's tops.
  fillRect(img, 0, 16, 128, 2, p["wood4"]);
  outline(img, p["wood0"]);
  return img;
}

// A cabin of planks under a pitched roof: the lumberyard's sawmill and the nursery share it.
Image cabin(const Palette& p, int w, int h, const char* roof, bool bigDoor, uint32_t seed) {
  Image img(w, h);
  groundShadow(img, w / 2.0, h - 4, w / 2.0 - 2, 4, p["shadow"]);
  // The wall starts a third of the way down: row 37 for the sawmill's 112 and row 26 for the
  // nursery's 80. The roof and windows are placed from it, so both sizes keep their proportions.
  const int wallTop = h / 3;
  planks(img, 4, wallTop, w - 8, h - wallTop - 4, woodOf(p), 6, true, seed);
  // Only the first letter is looked at: "red" picks the red roof, and any other word, such as
  // "green", gets the leaf colours.
  const Ramp r = roof[0] == 'r' ? roofOf(p) : ramp(p, {"leaf1", "leaf2", "leaf3", "leaf4"});
  // The roof's foot reaches four rows below the wall's top, which hides the upper ends of the
  // planks.
  fillPolygon(img, {{0, wallTop + 4.0}, {w / 2.0, 2}, {w + 0.0, wallTop + 4.0}}, r[1]);
  // The left slope is repainted one shade lighter, a little inside the first triangle, so a darker
  // edge stays visible along it.
  fillPolygon(img, {{4, wallTop + 2.0}, {w / 2.0, 5}, {w / 2.0, wallTop + 2.0}}, r[2]);
  // A big door takes a third of the width, 42 pixels on the 128-pixel sawmill; otherwise it is 14.
  // The panel is inset by 2 on the sides and top but not at the foot, so the frame has no sill.
  const int dw = bigDoor ? w / 3 : 14;
  fillRect(img, (w - dw) / 2, h - 4 - 26, dw, 26, p["wood0"]);
  fillRect(img, (w - dw) / 2 + 2, h - 4 - 24, dw - 4, 24, p["wood1"]);
  fillRect(img, 10, wallTop + 10, 10, 8, p["yellow1"]);
  // Mirrors the left window: both keep 10 pixels to their side of the image.
  fillRect(img, w - 20, wallTop + 10, 10, 8, p["yellow1"]);
  outline(img, p["ink"]);
  return img;
}

Image sawmill(const Palette& p) {
  Image img = cabin(p, 128, 112, "red", true, 417);
  // The saw blade on its side and a stack of logs.
  fillEllipse(img, 112, 88, 10, 10, p["stone3"]);
  fillEllipse(img, 112, 88, 3, 3, p["stone1"]);
  // Three logs, each 5 high, starting at rows 92, 97 and 102, so they touch without overlapping.
  for (int i = 0; i < 3; ++i) cylinderLying(img, 2, 92 + i * 5, 26, 5, woodOf(p));
  // The cabin comes back with its outline already drawn. This second call is for the blade and
  // logs, which were added after it.
  outline(img, p["ink"]);
  return img;
}

Image compost(const Palette& p) {
  Image img(64, 64);
  groundShadow(img, 32, 60, 28, 4, p["shadow"]);
  planks(img, 6, 24, 52, 36, woodOf(p), 5, true, 419);
  // The heap is centred on the bin's top edge, row 24, so half of it rises above the planks and
  // half lies in front of them.
  fillEllipse(img, 32, 24, 24, 7, p["dirt1"]);
  for (int i = 0; i < 14; ++i)
    img.set(12 + static_cast<int>(hash01(i, 5, 421) * 40), 20 + static_cast<int>(hash01(i, 6, 421) * 8),
            p[i % 2 ? "leaf2" : "dirt3"]);
  outline(img, p["wood0"]);
  return img;
}

// Beehives on a stand among flowers.
Image pollinator(const Palette& p) {
  Image img(64, 80);
  groundShadow(img, 32, 76, 28, 4, p["shadow"]);
  fillRect(img, 8, 62, 48, 4, p["wood2"]);
  for (int i = 0; i < 2; ++i) {
    const int x = 10 + i * 24;
    // Four boxes of 10 rows fill rows 22 to 61 and end right on the stand at row 62. Changing a
    // box's height means moving the stand or the lid too.
    for (int k = 0; k < 4; ++k) shadedBox(img, x, 22 + k * 10, 20, 10, ramp(p, {"yellow0", "yellow1", "yellow2", "yellow3"}));
    fillRect(img, x - 2, 18, 24, 4, p["wood3"]);
    fillRect(img, x + 8, 56, 4, 2, p["ink_soft"]);
  }
  const Image flowers = drawFlowers(p, 64, 16, ramp(p, {"pink0", "pink1", "pink2"}), p["yellow2"], 8, 423);
  // The flower strip takes the last 16 rows and is drawn over the stand's lower part, so the
  // blooms stand in front.
  img.draw(flowers, 0, 64);
  outline(img, p["ink"]);
  return img;
}

// A ring of young trees round a stone marker.
Image grove(const Palette& p) {
  Image img(96, 64);
  groundShadow(img, 48, 58, 44, 5, p["shadow"]);
  for (int i = 0; i < 4; ++i) {
    BushStyle b;
    b.width = 32, b.height = 32, b.leaves = rampOf(p, "leaf", 1, 5), b.outlineColour = p["leaf0"], b.seed = 425 + i;
    // Bushes are 32 wide but only 20 apart, so neighbours overlap by 12. Odd ones sit 8 rows
    // lower, and the last ends at column 93 of 96.
    img.draw(drawBush(p, b), 2 + i * 20, i % 2 ? 26 : 18);
  }
  // The marker comes after the bushes, otherwise the third and fourth would cover it.
  shadedBox(img, 42, 34, 12, 20, stoneOf(p));
  fillRect(img, 46, 38, 4, 2, p["mint1"]);
  outline(img, p["ink"]);
  return img;
}

Image nursery(const Palette& p) {
  Image img = cabin(p, 96, 80, "green", false, 427);
  // A tub of water by the door where the fry are kept.
  fillEllipse(img, 80, 72, 12, 5, p["wood2"]);
  fillEllipse(img, 80, 71, 9, 3, p["water3"]);
  outline(img, p["ink"]);
  return img;
}

// Four frames of a star twinkling open and fading.
Image sparkles(const Palette& p) {
  Image img(128, 32);
  for (int f = 0; f < 4; ++f) {
    // Arm lengths 4, 8, 9, 6: the star opens quickly over two frames, peaks in the third and
    // shrinks in the fourth.
    const int r = f < 2 ? 4 + 4 * f : 12 - 3 * (f - 1);
    const int cx = 32 * f + 16, cy = 16;
    for (int k = -r; k <= r; ++k) {
      // The inner half of each arm is white. The division is whole, so with r = 9 the white part
      // reaches 3 pixels from the centre.
      img.set(cx + k, cy, p[std::abs(k) < r / 2 ? "white" : "yellow2"]);
      img.set(cx, cy + k, p[std::abs(k) < r / 2 ? "white" : "yellow2"]);
    }
    // Only the second frame has diagonal rays. They are drawn last and also recolour the centre
    // pixel.
    if (f == 1) {
      for (int k = -3; k <= 3; ++k) img.set(cx + k, cy + k, p["yellow1"]), img.set(cx + k, cy - k, p["yellow1"]);
    }
    // Two loose glints drift by one pixel a frame, the upper one diagonally towards the star and
    // the lower one to the right.
    img.set(cx + 9 - f, cy - 10 + f, p["cream"]);
    img.set(cx - 10 + f, cy + 8, p["cream"]);
  }
  return img;
}

// Chips of stone and plank tumbling.
Image rubble(const Palette& p) {
  Image img(64, 16);
  for (int f = 0; f < 4; ++f) {
    const int x = 16 * f + 4, y = 4;
    // Each frame turns the chip by 0.8 radian, about 46 degrees. The corners lie about a third of
    // a turn apart, 4 pixels from the cell's middle, which leaves space for the outline between
    // neighbouring frames.
    const double a = f * 0.8;
    fillPolygon(img, {{x + 4 + 4 * std::cos(a), y + 4 + 4 * std::sin(a)},
                      {x + 4 + 4 * std::cos(a + 2.1), y + 4 + 4 * std::sin(a + 2.1)},
                      {x + 4 + 4 * std::cos(a + 4.2), y + 4 + 4 * std::sin(a + 4.2)}},
                f % 2 ? p["stone3"] : p["wood3"]);
  }
  outline(img, p["ink_soft"]);
  return img;
}

// Boards nailed crosswise over the great nest's entry while it is shut.
Image doorBoards(const Palette& p) {
  Image img(64, 32);
  const Ramp wood = woodOf(p);
  for (int i = 0; i < 3; ++i) planks(img, 2, 4 + i * 9, 60, 6, wood, 6, false, 429 + i);
  for (int k = 0; k < 56; ++k) {
    // The brace drops one row for every two columns, from row 2 at the left to row 29 at the
    // right. Multiplying before dividing matters, since 28 / 56 alone is zero in whole numbers.
    img.set(4 + k, 2 + k * 28 / 56, p["wood1"]);
    img.set(4 + k, 3 + k * 28 / 56, p["wood2"]);
  }
  // Nails sit in the middle of each board: the boards start at rows 4, 13 and 22, and the nails
  // are three rows lower. Drawn after the brace, the central one at (30, 16) shows on top of it.
  for (int x : {6, 30, 56})
    for (int y : {7, 16, 25}) img.set(x, y, p["stone4"]);
  outline(img, p["wood0"]);
  return img;
}

// A burst of golden rays rising: the tier-up.
Image tierUp(const Palette& p) {
  Image img(256, 64);
  for (int f = 0; f < 4; ++f) {
    const int cx = 64 * f + 32, cy = 40;
    // Rays reach 10, 17, 24 and 31 pixels. A cell has 32 on each side of its centre, so the last
    // frame nearly fills the width, and a longer reach would spill into the next frame.
    const double reach = 10 + 7 * f;
    for (int ray = 0; ray < 8; ++ray) {
      const double a = ray * 3.14159265 / 4 + f * 0.2;
      // Rays start at 40 percent of the reach, leaving a ring of empty space round the core that
      // widens as the burst grows.
      for (double d = reach * 0.4; d < reach; d += 1)
        img.set(cx + static_cast<int>(std::cos(a) * d), cy + static_cast<int>(std::sin(a) * d * 0.8),
                p[d < reach * 0.7 ? "yellow2" : "glow_gold"]);
    }
    // The core shrinks from radius 4 to 2.2 while the rays lengthen, so the light seems to leave
    // the centre.
    fillEllipse(img, cx, cy, 4 - f * 0.6, 4 - f * 0.6, p["white"]);
    // The chevron rising above it.
    const int top = 20 - 4 * f;
    for (int k = 0; k < 7; ++k) {
      img.set(cx - k, top + k, p["yellow3"]);
      img.set(cx + k, top + k, p["yellow3"]);
    }
  }
  return img;
}

// Six puffs of smoke from a tight cloud to thin wisps.
Image smokes(const Palette& p) {
  Image img(192, 32);
  const Ramp grey = ramp(p, {"stone2", "stone3", "stone4", "stone5"});
  for (int f = 0; f < 6; ++f) {
    const int cx = 32 * f + 16;
    // Spread grows from 4 to 12 while the ball radius falls from 6 to 2.5. In the last frame that
    // reaches 14.5 pixels from the centre, still within the cell's 16.
    const double spread = 4 + 1.6 * f, r = 6 - 0.7 * f;
    for (int b = 0; b < 5; ++b) {
      // Five balls a fifth of a turn apart, about 1.256 radians, with the whole ring turned a
      // little further in each frame.
      const double a = b * 1.256 + f * 0.5;
      const double x = cx + std::cos(a) * spread, y = 18 + std::sin(a) * spread * 0.7 - f;
      shadeBall(img, x, y, r, r, grey, 0.2);
    }
    // The last two frames are thinned with holes. Frame 4 drops each pixel whose x + y is even and
    // frame 5 one diagonal in three. Starting earlier is not possible with this formula: at f = 2
    // the divisor f - 2 would be zero.
    if (f >= 4) {
      mapPixels(img, [&](int x, int y, Rgba c) {
        // The mapping visits the whole strip, so pixels outside this frame's 32 columns are handed
        // back as they are.
        if (x < 32 * f || x >= 32 * f + 32 || c.transparent()) return c;
        return (x + y) % (f - 2) == 0 ? Rgba{} : c;
      });
    }
  }
  return img;
}

Image twigIcon(const Palette& p) {
  Image img(16, 16);
  drawLine(img, 2, 13, 13, 2, p["wood2"]);
  // The same stroke shifted one column right in a lighter shade, which makes the twig two pixels
  // thick with a lit side.
  drawLine(img, 3, 13, 14, 2, p["wood3"]);
  drawLine(img, 7, 8, 6, 3, p["wood3"]);
  drawLine(img, 10, 5, 14, 7, p["wood2"]);
  img.set(6, 3, p["leaf3"]);
  img.set(5, 2, p["leaf4"]);
  outline(img, p["wood0"]);
  return img;
}

Image woodIcon(const Palette& p) {
  Image img(16, 16);
  cylinderLying(img, 1, 4, 13, 8, woodOf(p));
  // The cut end is centred on the log's last column and has half its height as radius, so it
  // closes the cylinder neatly.
  fillEllipse(img, 13, 8, 2, 4, p["wood4"]);
  img.set(13, 8, p["wood2"]);
  outline(img, p["wood0"]);
  return img;
}

// The twig room inside the great nest: a woven floor that repeats every 48 px.
Image roomFloor(const Palette& p) {
  Image img(48, 48);
  const Ramp straw = ramp(p, {"wood2", "wood3", "wood4", "dirt3"});
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      // Two layers of strands crossing, over and under by the 12-pixel weave.
      const bool over = ((x / 12) + (y / 12)) % 2 == 0;
      // In an "over" cell the shade changes with y, so the strand reads as horizontal; in the
      // others it changes with x and reads as vertical.
      const int along = over ? y % 12 : x % 12;
      // Brightness is 0.35 at a strand's edge and 0.75 in its middle, with up to 0.1 of grain
      // either way. The grain has a period of 48, like the tile, and the four 12-pixel cells per
      // side are an even number, so the weave also meets at the seams.
      const double lit = 0.35 + 0.4 * std::sin(along / 12.0 * 3.14159265) + 0.2 * (periodicHash(x, y, 48, 431) - 0.5);
      img.set(x, y, rampAt(straw, lit, x, y, 0.15));
      // A dark line across the strand where its cell begins, as if it came up from under its
      // neighbour.
      if ((over ? x % 12 : y % 12) == 0) img.set(x, y, p["wood1"]);
    }
  }
  return img;
}

// The room's wall of packed twigs; repeats to the right.
Image roomWall(const Palette& p) {
  Image img(48, 64);
  fillRect(img, 0, 0, 48, 64, p["wood1"]);
  for (int i = 0; i < 60; ++i) {
    const int x = static_cast<int>(periodicHash(i, 1, 48, 433) * 48), y = static_cast<int>(hash01(i, 2, 433) * 56);
    const int len = 8 + static_cast<int>(hash01(i, 3, 433) * 12);
    const Rgba c = p[i % 3 == 0 ? "wood3" : i % 3 == 1 ? "wood2" : "wood0"];
    // The column wraps at 48, so a twig leaving on the right goes on at the left and the wall
    // repeats. Odd twigs sink and even ones rise by one row in six pixels. The added 3 keeps a
    // rising twig of 19 pixels from going above row 0.
    for (int k = 0; k < len; ++k) img.set((x + k) % 48, y + (k * (i % 2 ? 1 : -1)) / 6 + 3, c);
  }
  // The dark foot and the light top strip come last, to cover the twigs that stray into them.
  fillRect(img, 0, 58, 48, 6, p["wood0"]);
  fillRect(img, 0, 0, 48, 2, p["wood3"]);
  return img;
}

// The way out at the room's foot: a gap in the twigs with daylight beyond.
Image roomExit(const Palette& p) {
  Image img(96, 48);
  // The three discs are centred on row 48, just below the image, so only their upper halves show
  // and form an arch.
  fillEllipse(img, 48, 48, 40, 40, p["wood0"]);
  fillEllipse(img, 48, 48, 34, 34, p["grass3"]);
  fillEllipse(img, 48, 48, 26, 26, p["grass4"]);
  // The twigs stand 6 apart at the bottom but 7 apart at the top, so they fan outwards over the
  // arch.
  for (int k = 0; k < 12; ++k) drawLine(img, 12 + k * 6, 10 + (k % 3), 8 + k * 7, 2, p[k % 2 ? "wood3" : "wood2"]);
  return img;
}

Image grainHeap(const Palette& p) {
  Image img(64, 48);
  groundShadow(img, 32, 44, 28, 4, p["shadow"]);
  for (int i = 0; i < 3; ++i) {
    // The middle sack is 8 rows higher than the outer two. The right one is drawn last and
    // overlaps it.
    const double x = 16 + i * 16, y = i == 1 ? 22 : 30;
    shadeBall(img, x, y, 12, 11, ramp(p, {"dirt1", "dirt2", "dirt3", "dirt4"}), 0.1);
    fillRect(img, static_cast<int>(x) - 3, static_cast<int>(y) - 12, 6, 3, p["wood1"]);
  }
  for (int i = 0; i < 10; ++i)
    img.set(8 + static_cast<int>(hash01(i, 7, 435) * 48), 40 + static_cast<int>(hash01(i, 8, 435) * 4), p["yellow1"]);
  outline(img, p["wood0"]);
  return img;
}

Image strawBed(const Palette& p) {
  Image img(64, 32);
  fillEllipse(img, 32, 18, 30, 12, p["wood2"]);
  fillEllipse(img, 32, 17, 24, 8, p["yellow0"]);
  for (int i = 0; i < 30; ++i) {
    // Start points stay in columns 6 to 57, so a straw three pixels longer still ends by column
    // 60.
    const int x = 6 + static_cast<int>(hash01(i, 9, 437) * 52), y = 8 + static_cast<int>(hash01(i, 10, 437) * 18);
    drawLine(img, x, y, x + 3, y - 1, p[i % 2 ? "yellow1" : "wood3"]);
  }
  outline(img, p["wood0"]);
  return img;
}

// The tunnel up to the play room.
Image roomTunnel(const Palette& p) {
  Image img(64, 48);
  fillEllipse(img, 32, 26, 30, 22, p["wood0"]);
  // Each inner ellipse is smaller and its centre 2 rows lower. The rims are therefore 8 rows thick
  // at the top but 4 at the bottom, which gives the hole its depth.
  fillEllipse(img, 32, 28, 22, 16, p["ink_soft"]);
  fillEllipse(img, 32, 30, 14, 10, p["ink"]);
  for (int k = 0; k < 10; ++k) {
    // From half a turn to a full one, which is the upper half because y grows downwards. Dividing
    // by 9 puts the first and last of the ten twigs exactly at the two sides.
    const double a = 3.14159265 * (1 + k / 9.0);
    drawLine(img, 32 + static_cast<int>(std::cos(a) * 24), 26 + static_cast<int>(std::sin(a) * 18),
             32 + static_cast<int>(std::cos(a) * 30), 26 + static_cast<int>(std::sin(a) * 22), p["wood3"]);
  }
  return img;
}

}  // namespace

// Lays the drawings out by hand in bands that start at rows 0, 96, 160, 288, 320, 352 and 416. The
// silo, 128 high, fills its band exactly, so a taller building would run into the sparkles below.
// The tiles reach column 799 and row 479, and the sheet must be at least that large.
void generateNestScene(GenContext& ctx) {
  const Palette& p = ctx.palette();
  ctx.addTile("nest_tree_fresh", 0, 0, forestTree(p, 0), 1, 0, "age below half the growth time");
  ctx.addTile("nest_tree_growing", 64, 0, forestTree(p, 1), 1, 0, "below the growth time");
  ctx.addTile("nest_tree_mature", 128, 0, forestTree(p, 2), 1, 0, "choppable; tips over while it collapses");
  // Placed at row 64 because the stump is only 32 high: its foot then lies on row 95, level with
  // the trees' feet.
  ctx.addTile("nest_tree_stump", 192, 64, stump(p), 1, 0, "a felled tree");
  // The frame count given to the tile must be the one the strip was drawn with. Here both are 4;
  // the other animated strips fix theirs inside the drawing function.
  ctx.addTile("nest_slash", 256, 0, slash(p, 4), 4, 0, "the peck's slash, by the chop pulse");
  ctx.addTile("nest_box_plain", 0, 96, planter(p, 0), 1, 0, "one tree");
  ctx.addTile("nest_box_double", 64, 96, planter(p, 1), 1, 0, "specialized: two trees");
  ctx.addTile("nest_box_quad", 128, 96, planter(p, 2), 1, 0, "four trees");
  ctx.addTile("nest_grain_silo", 0, 160, silo(p), 1, 0, "stands on its collider");
  ctx.addTile("nest_cornfield", 96, 160, field(p, false));
  ctx.addTile("nest_sunflower_field", 224, 160, field(p, true));
  ctx.addTile("nest_sawmill", 352, 160, sawmill(p), 1, 0, "the lumberyard; the workshop door is its door");
  ctx.addTile("nest_compost", 480, 160, compost(p));
  ctx.addTile("nest_pollinator", 544, 160, pollinator(p));
  ctx.addTile("nest_grove", 608, 160, grove(p));
  ctx.addTile("nest_nursery", 704, 160, nursery(p));
  ctx.addTile("nest_sparkle", 0, 288, sparkles(p), 4, 80, "on a new box");
  ctx.addTile("nest_rubble", 128, 288, rubble(p), 4, 0, "flying chips");
  ctx.addTile("nest_door_boards", 192, 288, doorBoards(p), 1, 0, "over the great nest's entry below tier 1");
  ctx.addTile("nest_smoke", 0, 320, smokes(p), 6, 70, "chosen by the puff's progress");
  ctx.addTile("nest_twig_icon", 192, 320, twigIcon(p), 1, 0, "a twig flying to the build bar");
  ctx.addTile("nest_wood_icon", 208, 320, woodIcon(p), 1, 0, "a log flying to the build bar");
  ctx.addTile("nest_tier_up", 0, 352, tierUp(p), 4, 90, "a tier rise");
  ctx.addTile("nest_room_floor", 0, 416, roomFloor(p), 1, 0, "the twig room's floor; repeats every 48 px");
  ctx.addTile("nest_room_wall", 48, 416, roomWall(p), 1, 0, "packed twigs; repeats to the right");
  ctx.addTile("nest_room_exit", 96, 416, roomExit(p), 1, 0, "the way out at the room's foot");
  ctx.addTile("nest_room_grain", 192, 416, grainHeap(p), 1, 0, "the grain stores");
  ctx.addTile("nest_room_bed", 256, 416, strawBed(p), 1, 0, "where the red panda sleeps");
  ctx.addTile("nest_room_tunnel", 320, 416, roomTunnel(p), 1, 0, "the way up to the play room");
}

}  // namespace qwib::spritebuild
