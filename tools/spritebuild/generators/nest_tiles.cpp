// town-tileset-v1-4.png: the nest and its village. The watering well, the fish-breeding pond and
// the river bridge pieces sit where the nest's map rules look for them.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/ground_kit.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

// These two are defined elsewhere in this namespace. They must be declared before the unnamed
// namespace opens: inside it they would be new, private functions, and the calls below would not
// link.
Image drawCrate(const Palette& p, int w, int h, uint32_t seed);
Image drawBarrel(const Palette& p, int w, int h, uint32_t seed);

namespace {

// Index 0 is wood1 and index 4 is wood5. Code below that picks a shade by number relies on there
// being five.
Ramp woodRamp(const Palette& p) { return ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"}); }

// A dirt path tile joined toward the neighbours in the mask (1 north, 2 east, 4 south, 8 west).
Image joinedPath(const Palette& p, int mask, int ox, int oy) {
  // The full texture is made first and pixels are copied from it only where the path lies. It
  // takes the tile's place on the sheet as its offset.
  Image fill = drawSurfaceFill(p, Surface::Path, 32, 32, ox, oy);
  Image img(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // The wobble of the path's edge is read along y if the path goes north or south (mask & 5)
      // and along x otherwise. It is worked out once per pixel and reused for the neighbour tests
      // below.
      const double wob = rimInset(Surface::Path, (mask & 5) ? py + ox : px + oy, 0);
      // An arm is a band about 9 pixels to each side of the middle line, from the centre to the
      // tile's border. Two joined tiles thus meet at nearly the same width.
      auto arm = [&](bool on, double along, double across) { return on && along >= 0 && std::abs(across) <= 9 + wob; };
      // The disc in the middle rounds off bends and dead ends, and is all there is for mask 0.
      // Being a little wider than the arms, it also hides where they start.
      const bool centre = std::hypot(px - 16, py - 16) <= 10 + wob;
      const bool in = centre || arm(mask & 1, 16 - py, px - 16) || arm(mask & 4, py - 16, px - 16) ||
                      arm(mask & 2, px - 16, py - 16) || arm(mask & 8, 16 - px, py - 16);
      if (!in) continue;
      // The same shape test for any point, used to look at neighbours. Points beyond the tile
      // count as inside, otherwise a dark edge would be drawn across the path at every join. A
      // change to the shape above must be made here as well.
      auto inside = [&](double qx, double qy) {
        const bool c = std::hypot(qx - 16, qy - 16) <= 10 + wob;
        auto a = [&](bool on, double along, double across) { return on && along >= 0 && std::abs(across) <= 9 + wob; };
        return qx < 0 || qy < 0 || qx > 32 || qy > 32 || c || a(mask & 1, 16 - qy, qx - 16) ||
               a(mask & 4, qy - 16, qx - 16) || a(mask & 2, qx - 16, qy - 16) || a(mask & 8, 16 - qx, qy - 16);
      };
      // A pixel with any of its four neighbours outside becomes the dark edge. The softer second
      // line looks two pixels up and left only, so it appears on the upper and left banks.
      const bool edge = !inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1);
      const bool lip = !inside(px, py - 2) || !inside(px - 2, py);
      img.set(x, y, edge ? p["dirt1"] : lip ? p["dirt2"] : fill.at(x, y));
    }
  }
  return img;
}

Image twigNest(const Palette& p) {
  Image img(96, 64);
  groundShadow(img, 48, 56, 44, 6, p["shadow"]);
  const Ramp twig = ramp(p, {"wood0", "wood1", "wood2", "wood3", "wood4", "wood5"});
  // The bowl: an ellipse ring woven from short strokes.
  for (int i = 0; i < 900; ++i) {
    const double a = hash01(i, 1, 3) * 6.2832;
    // Between 0.55 and 1 of the ellipse's radius, so the strokes form a ring and leave the middle
    // for the hollow.
    const double r = 0.55 + 0.45 * hash01(i, 2, 3);
    const double x = 48 + std::cos(a) * 42 * r, y = 38 + std::sin(a) * 18 * r;
    // The ring's tangent is a quarter turn from the angle, 1.57. Using 1.4 with half a radian of
    // play either way lets the twigs follow the rim without looking combed.
    const double dir = a + 1.4 + (hash01(i, 3, 3) - 0.5);
    const int len = 3 + static_cast<int>(hash01(i, 4, 3) * 5);
    // Light from the upper left. Since y grows downwards, the top of the ring has sin = -1 and
    // gets 0.9, the bottom 0.1, the left 0.7 and the right 0.3.
    const double lit = 0.5 - 0.4 * std::sin(a) - 0.2 * std::cos(a);
    const Rgba c = rampAt(twig, lit + (hash01(i, 5, 3) - 0.5) * 0.5, static_cast<int>(x), static_cast<int>(y), 0.2);
    drawLine(img, static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + std::cos(dir) * len),
             static_cast<int>(y + std::sin(dir) * len * 0.5), c);
  }
  // The hollow, lined with down.
  fillEllipse(img, 48, 34, 28, 9, p["wood1"]);
  // One row lower and smaller than the dark ellipse under it, so more of the dark shows at the
  // top, as the shaded far side of the hollow.
  fillEllipse(img, 48, 35, 25, 7, p["dirt2"]);
  for (int i = 0; i < 60; ++i) {
    const int x = 26 + static_cast<int>(hash01(i, 7, 5) * 44), y = 30 + static_cast<int>(hash01(i, 8, 5) * 10);
    // Down is placed only where the lining is still bare. This keeps points outside the ellipse
    // from marking the twigs, and the first speck on a pixel stays.
    if (img.at(x, y) == p["dirt2"]) img.set(x, y, hash01(i, 9, 5) < 0.5 ? p["dirt4"] : p["cream"]);
  }
  // Two eggs.
  shadeBall(img, 42, 35, 4, 3.2, ramp(p, {"mint0", "mint1", "water6", "white"}));
  shadeBall(img, 52, 36, 4, 3.2, ramp(p, {"mint0", "mint1", "water6", "white"}));
  // The eggs are already in place, so the line is drawn round the finished nest.
  outline(img, p["wood0"]);
  return img;
}

Image cabin(const Palette& p) {
  Image img(96, 96);
  groundShadow(img, 48, 92, 44, 4, p["shadow"]);
  const Ramp wood = woodRamp(p);
  // Log walls.
  for (int y = 44; y < 90; y += 6) cylinderLying(img, 12, y, 72, 6, wood);
  // The log ends have a loop of their own after all the logs, because each disc reaches into the
  // next log's first row and would be cut by it.
  for (int y = 44; y < 90; y += 6) {
    fillEllipse(img, 12, y + 3, 3, 3, p["wood5"]);
    fillEllipse(img, 84, y + 3, 3, 3, p["wood5"]);
    img.set(12, y + 3, p["wood3"]);
    img.set(84, y + 3, p["wood3"]);
  }
  // Door and window.
  shadedBox(img, 40, 62, 16, 28, ramp(p, {"wood0", "wood1", "wood2", "wood3"}));
  img.set(52, 76, p["yellow1"]);
  shadedBox(img, 62, 54, 14, 12, ramp(p, {"wood0", "wood1", "wood3", "wood4"}));
  fillRect(img, 64, 56, 10, 8, p["flame3"]);
  // The upper left quarter of the pane is brighter. The bars follow, so they cross over the glow.
  fillRect(img, 64, 56, 5, 4, p["flame4"]);
  fillRect(img, 68, 56, 1, 8, p["wood1"]);
  fillRect(img, 64, 59, 10, 1, p["wood1"]);
  // Roof of red shingles.
  const Ramp roof = ramp(p, {"red0", "red1", "red2", "red3", "red4"});
  for (int y = 8; y < 48; ++y) {
    const double t = (y - 8) / 40.0;
    // Half the roof's width, growing from 8 at the ridge to 47 at the last row, which fills
    // columns 1 to 94 of 96.
    const int half = static_cast<int>(8 + t * 40);
    for (int x = 48 - half; x < 48 + half; ++x) {
      // Shingles are 5 rows high and 6 columns wide. Each course is shifted by 3, half a shingle:
      // joints fall on columns 0, 6, 12 in the first row and 3, 9, 15 in the second.
      const int row = (y - 8) / 5, in = (y - 8) % 5;
      const int col = (x + row * 3) / 6;
      // The next lines override each other in order: the slope's base shade with a dark lower
      // edge, then a light upper edge, then the joint. Moving the joint up would let the light
      // edge break it.
      Rgba c = roof[in == 4 ? 1 : (x < 48 ? 3 : 2)];
      if (in == 0) c = roof[x < 48 ? 4 : 3];
      if ((x + row * 3) % 6 == 0) c = roof[1];
      // The hash takes the shingle's column and row, not the pixel, so about one shingle in eight
      // is darkened as a whole, except for its lower edge.
      if (hash01(col, row, 7) < 0.12 && in < 4) c = roof[x < 48 ? 2 : 1];
      img.set(x, y, c);
    }
  }
  fillRect(img, 0, 46, 96, 2, p["red0"]);
  // Chimney.
  bricks(img, 64, 6, 10, 18, ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"}), 5, 3, 4);
  // The cap is one pixel wider than the chimney on each side.
  fillRect(img, 63, 4, 12, 3, p["stone3"]);
  outline(img, p["ink_soft"]);
  return img;
}

Image well(const Palette& p, bool roofed) {
  // Without the roof the image is half as high. The wall is measured from the bottom, so top is 12
  // or 44 and both wells have the same stonework.
  Image img(64, roofed ? 64 : 32);
  const int h = img.height();
  const Ramp stone = ramp(p, {"stone1", "stone2", "stone3", "stone4", "stone5"});
  groundShadow(img, 32, h - 3, 26, 3, p["shadow"]);
  // Round stone wall.
  const int top = h - 20;
  for (int y = top; y < h - 3; ++y) {
    for (int x = 10; x < 54; ++x) {
      // Courses of 5 rows with stones 8 wide. Odd courses move by 4, so a joint sits over the
      // middle of the stone below.
      const int row = (y - top) / 5, in = (y - top) % 5;
      const int col = (x + (row % 2) * 4) / 8, inx = (x + (row % 2) * 4) % 8;
      Rgba c = stone[x < 22 ? 3 : x > 44 ? 1 : 2];
      // The last row and last column of a stone are mortar, and its first row catches the light.
      // Mortar is tested first, so it wins in the corner.
      if (in == 4 || inx == 7)
        c = stone[0];
      else if (in == 0)
        c = stone[4];
      // One stone in five is darker. The extra conditions leave the mortar and the lit edge alone,
      // so the grid stays readable.
      if (hash01(col, row, 5) < 0.2 && in > 0 && in < 4 && inx < 7) c = stone[1];
      img.set(x, y, c);
    }
  }
  // The ellipses are centred on the wall's flat top edge and hide it. The first one stays visible
  // as a stone ring round the water.
  fillEllipse(img, 32, top, 22, 5, stone[3]);
  fillEllipse(img, 32, top, 18, 3.5, p["water0"]);
  fillEllipse(img, 31, top + 0.5, 12, 2, p["water1"]);
  if (roofed) {
    const Ramp wood = woodRamp(p);
    // Posts are top - 10 = 34 high and start at row 12, so they end at row 45, just on the stone
    // ring.
    cylinder(img, 12, 12, 4, top - 10, wood);
    cylinder(img, 48, 12, 4, top - 10, wood);
    cylinderLying(img, 14, 20, 36, 3, wood);
    fillRect(img, 30, 23, 1, 14, p["sand2"]);
    // The bucket begins on the rope's last row, 36, and ends at 41, above the water level at 44.
    shadedBox(img, 27, 36, 7, 6, ramp(p, {"wood0", "wood1", "wood3", "wood4"}));
    const Ramp roof = ramp(p, {"wood0", "wood1", "wood2", "wood3", "wood4"});
    // A shingled roof: rows of boards, the left slope in light.
    for (int y = 2; y < 19; ++y) {
      // Multiply first, then divide: 28 / 16 on its own would be 1 and the roof too narrow. As
      // written, half goes from 4 at row 2 to 32 at row 18, the full width of the image.
      const int half = 4 + (y - 2) * 28 / 16;
      for (int x = 32 - half; x < 32 + half; ++x) {
        Rgba c = x < 32 ? roof[3] : roof[2];
        if ((y - 2) % 4 == 3)
          c = roof[1];
        else if (((x + ((y - 2) / 4) * 3) % 6) == 0)
          c = roof[1];
        img.set(x, y, c);
      }
    }
    fillRect(img, 3, 18, 58, 2, roof[0]);
  }
  outline(img, p["ink_soft"]);
  return img;
}

// The grain silo's ruin where the silo will stand: the stump of a round stone tower, its far wall
// standing higher than the near one, straw and a fallen beam inside, stones strewn in front.
// It fills its 96 × 64 cell, as the silo's solid footprint does.
Image siloRuin(const Palette& p) {
  Image img(96, 64);
  const Ramp stone = ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4", "stone5"});
  const Ramp wood = woodRamp(p);
  groundShadow(img, 48, 58, 47, 5, p["shadow"]);
  const double cx = 48, cy = 44, rx = 42, ry = 14;
  // How far the round tower reaches above and below its centre line in this column, with 0.5 added
  // to measure at the pixel's middle. In the middle column it is about 14, so the far wall's foot
  // is at row 30 and the near one's at 58. The max keeps rounding from giving a negative root.
  auto half = [&](double x) {
    return ry * std::sqrt(std::max(0.0, 1 - ((x + 0.5 - cx) / rx) * ((x + 0.5 - cx) / rx)));
  };
  // Standing height of the broken wall: high at the back left, low at the front right.
  auto jag = [&](int x, uint32_t seed) { return (hash01(x / 3, 0, seed) - 0.5) * 5; };
  // The colour of one wall pixel: courses of 4 rows, stones 7 wide, odd courses shifted by 3. Both
  // walls use it with image coordinates, so their courses line up; y must not be negative or the
  // remainders fail.
  auto course = [&](int x, int y, int shade) {
    const int row = y / 4, in = y % 4;
    const int inx = (x + (row % 2) * 3) % 7;
    int k = shade;
    if (in == 3 || inx == 6)
      k = 0;
    else if (in == 0)
      k = std::min(5, shade + 1);
    // A darker stone here and there, but not below index 1, so that it cannot be mistaken for
    // mortar.
    if (hash01((x + (row % 2) * 3) / 7, row, 61) < 0.2 && k > 0 && in > 0) k = std::max(1, k - 1);
    return stone[k];
  };
  // Works column by column from back to front: far wall, floor, near wall. Each part covers the
  // foot or edge of the one before it.
  for (int x = static_cast<int>(cx - rx); x < static_cast<int>(cx + rx); ++x) {
    const double h = half(x);
    const double backY = cy - h, frontY = cy + h;
    // Runs from 0 at the left end to 1 at the right. It makes both walls lower towards the right
    // and picks their shade.
    const double t = (x - (cx - rx)) / (2 * rx);
    // The far wall's inner face, in shade.
    const int backTop = static_cast<int>(backY - (30 - 18 * t + jag(x, 62)));
    // The far wall is about 30 high at the left, 21 in the middle and 12 at the right, with up to
    // 2.5 of jagged change. The right half is a shade lighter because its inner face turns towards
    // the light.
    for (int y = std::max(0, backTop); y < static_cast<int>(backY) + 1; ++y) img.set(x, y, course(x, y, 1 + (t > 0.5)));
    // The floor inside: earth and straw.
    for (int y = static_cast<int>(backY) + 1; y < static_cast<int>(frontY); ++y) {
      // Smooth noise forms patches of earth and straw, and the per-pixel part, at most 0.125
      // either way, frays their borders.
      const double n = valueNoise(x, y, 5, 63) + (hash01(x, y, 65) - 0.5) * 0.25;
      Rgba c = n < 0.35 ? p["dirt1"] : n < 0.5 ? p["dirt2"] : n < 0.8 ? p["yellow1"] : p["yellow2"];
      if (y < backY + 3) c = p["dirt0"];  // in the far wall's shade
      img.set(x, y, c);
    }
    // The near wall's outer face, lit from the left.
    const int frontTop = static_cast<int>(frontY - (13 - 8 * t + jag(x, 64)));
    // The outer face is shaded the other way round: brightest at the left, then two darker steps
    // past 30 and 70 percent of the width.
    const int shade = t < 0.3 ? 4 : t < 0.7 ? 3 : 2;
    // The near wall goes up to three rows below the floor's edge to show its foot. The check
    // against 64 keeps it in the image.
    for (int y = std::max(0, frontTop); y < static_cast<int>(frontY) + 3 && y < 64; ++y)
      img.set(x, y, course(x, y, shade));
    // A pale line along the broken top separates the near wall from the floor behind it.
    if (frontTop >= 0) img.set(x, frontTop, stone[5]);
  }
  // Roof beams fallen into the ruin.
  for (int i = 0; i < 4; ++i) drawLine(img, 18, 33 + i, 70, 19 + i, i == 0 ? wood[4] : i == 3 ? wood[1] : wood[2]);
  // Parallel lines one row apart make a beam three pixels thick, with only the top one lit.
  for (int i = 0; i < 3; ++i) drawLine(img, 52, 40 + i, 76, 34 + i, i == 0 ? wood[3] : wood[1]);
  // Stones that fell out of the wall.
  const double rubble[][3] = {{8, 56, 4}, {15, 60, 3}, {80, 57, 5}, {89, 54, 3}, {72, 61, 3}, {28, 61, 2.5}};
  // Each entry is a centre and a radius. The height is 0.7 of the radius, so the stones look flat
  // on the ground.
  for (const auto& r : rubble)
    shadeBall(img, r[0], r[1], r[2], r[2] * 0.7, ramp(p, {"stone1", "stone2", "stone3", "stone4"}));
  outline(img, p["ink_soft"]);
  return img;
}

}  // namespace

void generateNestTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  // Shared by the props below and by the bridge's board function, which captures it by reference.
  const Ramp wood = woodRamp(p);
  ctx.addTile("nest_twig_nest", 0, 0, twigNest(p), 1, 0, "the great nest; solid");
  ctx.addTile("nest_cabin", 96, 0, cabin(p), 1, 0, "solid; its window glows (light: radius 60, colour #ffd58f)");
  {
    Image pile(32, 32);
    groundShadow(pile, 16, 27, 13, 2.5, p["shadow"]);
    // Twigs start in columns 5 to 20 and are at most 10 long, so they end by column 30 of 32.
    for (int i = 0; i < 26; ++i) {
      const int x = 5 + static_cast<int>(hash01(i, 1, 21) * 16), y = 12 + static_cast<int>(hash01(i, 2, 21) * 13);
      const int len = 5 + static_cast<int>(hash01(i, 3, 21) * 6);
      const int dy = static_cast<int>((hash01(i, 4, 21) - 0.5) * 5);
      // i % 4 + 1 gives the indices 1 to 4, which skips the darkest shade and stays within the
      // five.
      drawLine(pile, x, y, x + len, y + dy, wood[1 + i % 4]);
    }
    outline(pile, p["wood0"]);
    ctx.addTile("twig_pile", 192, 0, pile);
  }
  {
    Image logs(64, 32);
    groundShadow(logs, 32, 27, 28, 2.5, p["shadow"]);
    // Four, three and two logs, listed from the bottom up. Logs in a layer are 12 apart, exactly
    // touching, and layers are 8 apart and shifted by 6. The upper ones therefore rest in the gaps
    // and must be drawn later to overlap.
    const int rows[][2] = {{10, 17}, {22, 17}, {34, 17}, {46, 17}, {16, 9}, {28, 9}, {40, 9}, {22, 1}, {34, 1}};
    for (const auto& r : rows) {
      const int x = r[0], y = r[1] + 4;
      fillEllipse(logs, x, y + 4, 6, 6, p["wood1"]);
      fillEllipse(logs, x, y + 4, 4.5, 4.5, p["wood5"]);
      fillEllipse(logs, x, y + 4, 2.5, 2.5, p["wood6"]);
      logs.set(x, y + 4, p["wood4"]);
    }
    outline(logs, p["wood0"]);
    ctx.addTile("log_pile", 224, 0, logs, 1, 0, "solid");
  }
  ctx.addTile("nest_crate", 288, 0, drawCrate(p, 32, 32, 22), 1, 0, "solid");
  ctx.addTile("nest_barrel", 320, 0, drawBarrel(p, 32, 32, 23), 1, 0, "solid; a rain barrel");
  {
    Image block(32, 32);
    groundShadow(block, 16, 27, 11, 2.5, p["shadow"]);
    cylinder(block, 7, 16, 18, 11, wood);
    fillEllipse(block, 16, 16, 9, 3, p["wood5"]);
    fillEllipse(block, 16, 16, 6, 2, p["wood6"]);
    drawLine(block, 15, 16, 22, 5, p["wood2"]);
    // A second stroke one column to the right makes the handle two pixels thick. The head is drawn
    // after it and covers its upper end.
    drawLine(block, 16, 16, 23, 5, p["wood4"]);
    fillPolygon(block, {{19, 4}, {26, 3}, {25, 9}}, p["stone3"]);
    block.set(25, 4, p["stone5"]);
    outline(block, p["wood0"]);
    ctx.addTile("chopping_block", 352, 0, block, 1, 0, "with an axe");
  }
  {
    Image bench(64, 32);
    groundShadow(bench, 32, 28, 28, 2.5, p["shadow"]);
    planks(bench, 4, 8, 56, 7, wood, 7, false, 24);
    for (int x : {8, 52}) cylinder(bench, x, 15, 4, 13, wood);
    fillRect(bench, 8, 21, 48, 2, p["wood2"]);
    // Tools on the bench: a saw and a hammer.
    fillRect(bench, 14, 5, 14, 3, p["stone4"]);
    // Every second pixel just under the blade becomes a tooth, drawn on the bench's first row.
    for (int x = 14; x < 28; x += 2) bench.set(x, 8, p["stone2"]);
    fillRect(bench, 28, 5, 3, 3, p["wood2"]);
    fillRect(bench, 40, 2, 2, 6, p["wood3"]);
    fillRect(bench, 37, 2, 8, 2, p["stone2"]);
    outline(bench, p["wood0"]);
    ctx.addTile("workbench", 384, 0, bench, 1, 0, "solid");
  }
  {
    Image bin(32, 32);
    groundShadow(bin, 16, 28, 13, 2.5, p["shadow"]);
    planks(bin, 4, 10, 24, 18, wood, 6, true, 25);
    fillRect(bin, 4, 9, 24, 3, p["wood5"]);
    for (int i = 0; i < 14; ++i) {
      // Scraps fall in rows 7 to 9. The rim starts at row 9 and is already drawn, so the lowest
      // scraps hang over it.
      bin.set(6 + static_cast<int>(hash01(i, 1, 26) * 20), 7 + static_cast<int>(hash01(i, 2, 26) * 3),
              i % 3 == 0   ? p["leaf3"]
              : i % 3 == 1 ? p["orange2"]
                           : p["dirt1"]);
    }
    outline(bin, p["wood0"]);
    ctx.addTile("compost_bin", 448, 0, bin);
  }
  {
    Image picket(32, 32);
    groundShadow(picket, 16, 28.5, 16, 1.6, p["shadow"]);
    // The rails run from the first column to the last, so they join up with the next copy.
    for (int x = 0; x < 32; ++x) {
      picket.set(x, 14, p["wood5"]);
      picket.set(x, 15, p["wood3"]);
      picket.set(x, 22, p["wood5"]);
      picket.set(x, 23, p["wood3"]);
    }
    for (int b = 0; b < 4; ++b) {
      // Pickets are 5 wide and start every 8 pixels. Four of them make exactly 32, so the gap of 3
      // is the same across the seam between two tiles.
      const int x = 2 + b * 8;
      cylinder(picket, x, 9, 5, 19, ramp(p, {"stone3", "stone4", "stone5", "pop_white"}));
      // One pixel on row 7 and three on row 8 give each picket its point.
      picket.set(x + 2, 7, p["pop_white"]);
      picket.set(x + 1, 8, p["stone5"]);
      picket.set(x + 2, 8, p["pop_white"]);
      picket.set(x + 3, 8, p["stone4"]);
    }
    outline(picket, p["ink_soft"]);
    ctx.addTile("picket_fence", 480, 0, picket, 1, 0, "white fence; repeats to the right");
  }
  // Dirt paths joined by the four neighbours: dirt_path_<mask>, 1 north, 2 east, 4 south, 8 west.
  for (int mask = 0; mask < 16; ++mask) {
    // Two rows of eight: mask 9, for example, goes to x = 32, y = 128. The same position is passed
    // on as the texture offset.
    const int x = (mask % 8) * 32, y = 96 + (mask / 8) * 32;
    ctx.addTile("dirt_path_" + std::to_string(mask), x, y, joinedPath(p, mask, x, y), 1, 0,
                mask == 0 ? "joined toward the neighbours in the number: 1 north, 2 east, 4 south, 8 west" : "");
  }
  // Shrubs and flowers of the village gardens.
  BushStyle shrub;
  shrub.leaves = rampOf(p, "field", 0, 5);
  shrub.outlineColour = p["leaf0"];
  shrub.seed = 31;
  ctx.addTile("nest_shrub", 256, 96, drawBush(p, shrub));
  // The same style is used again with a new seed and dots. The plain shrub has to be drawn before
  // the dots are set, or it would bloom too.
  shrub.seed = 32;
  shrub.dots = {p["yellow2"], p["yellow3"]};
  shrub.dotCount = 7;
  ctx.addTile("nest_shrub_flowers", 288, 96, drawBush(p, shrub));
  ctx.addTile("nest_grass", 320, 96, drawGrassTuft(p, 32, 32, rampOf(p, "field", 0, 5), 16, 33));

  ctx.addTile("grain_silo_ruin", 0, 192, siloRuin(p), 1, 0,
              "where the grain silo stands, at (320, 1000); the game adds its solid box");

  // The watering well, shown by the nest's rules when it is unlocked.
  ctx.addTile("watering_well_base", 704, 288, well(p, false), 1, 0, "the low well");
  // This one is 64 high and starts 32 rows above the low well, so both end on the same row of the
  // sheet.
  ctx.addTile("watering_well", 768, 256, well(p, true), 1, 0, "the roofed well");

  // The fish-breeding pond: a stone-rimmed basin in three pieces down a column.
  {
    const Ramp stone = ramp(p, {"stone1", "stone2", "stone3", "stone4", "stone5"});
    // Builds one piece of the basin. The side rims are always there, while the top and bottom ones
    // are optional, so a piece has no stone across the water where the pond continues.
    auto basin = [&](int h, bool topEdge, bool bottomEdge) {
      Image img(32, h);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 32; ++x) {
          const bool rimX = x < 4 || x >= 28;
          const bool rimY = (topEdge && y < 4) || (bottomEdge && y >= h - 5);
          if (rimX || rimY) {
            // Stones are a checkerboard of 4-pixel blocks. Heights of 32 and 64 hold an even
            // number of blocks, so the pattern carries on from piece to piece.
            img.set(x, y, stone[((x / 4) + (y / 4)) % 2 ? 2 : 3]);
            if (x == 0 || x == 31 || (topEdge && y == 0) || (bottomEdge && y == h - 1)) img.set(x, y, stone[0]);
          } else {
            // Two pixels of dark water along the left and top rims look like their shadow.
            const bool deep = (topEdge && y < 6) || x < 6;
            // Ripples appear on one row in eight, and only where the noise is above 0.6, so they
            // break into short dashes.
            img.set(
                x, y,
                deep ? p["water1"] : ((y % 8 == 3 && periodicNoise(x, y, 4, 32, 3) > 0.6) ? p["water5"] : p["water3"]));
          }
        }
      }
      return img;
    };
    Image top = basin(32, true, false);
    shadeBall(top, 18, 18, 4, 2, ramp(p, {"orange0", "orange1", "orange3"}));
    top.set(22, 18, p["orange1"]);
    ctx.addTile("breeding_pond_top", 1184, 576, top);
    Image mid = basin(32, false, false);
    fillEllipse(mid, 12, 14, 5, 2.5, p["leaf2"]);
    // The lighter leaf is slightly smaller and half a row higher, which leaves the darker one
    // visible as a rim.
    fillEllipse(mid, 12, 13.5, 4, 1.8, p["leaf4"]);
    ctx.addTile("breeding_pond_middle", 1184, 608, mid);
    // Names an area over two tiles already placed. It works only while the middle piece lies
    // directly below the top one, 576 + 32 = 608.
    ctx.addRegion("breeding_pond_column", 1184, 576, 32, 64, "breeding_pond_top and _middle together");
    Image bottom = basin(64, false, true);
    shadeBall(bottom, 16, 30, 4, 2, ramp(p, {"blue0", "blue1", "blue2"}));
    ctx.addTile("breeding_pond_bottom", 1184, 704, bottom);
  }

  // The river bridge: deck boards (first, between, last), a rail and a post.
  {
    auto board = [&](bool first, bool last) {
      Image img(64, 16);
      planks(img, 0, 0, 64, 16, wood, 64, true, 41);
      for (int y = 0; y < 16; ++y) {
        img.set(0, y, p["wood1"]);
        img.set(63, y, p["wood1"]);
      }
      for (int x = 0; x < 64; ++x) {
        // The edges mark the place in the deck: the first board has a lighter upper edge, the last
        // a darker lower one, and the boards between have neither.
        img.set(x, 0, first ? p["wood5"] : p["wood4"]);
        img.set(x, 15, last ? p["wood0"] : p["wood2"]);
        if (x % 16 == 5) img.set(x, 7, p["wood0"]);
        // The hash uses x / 4, so marks come in groups of four columns. The seed is 0 for a middle
        // board, 1 for the last and 2 for the first, giving each its own grain.
        if (hash01(x / 4, 3, first * 2 + last) < 0.15) img.set(x, 4 + (x % 5), p["wood2"]);
      }
      // Grooves three pixels in from either end, drawn last so that they also cut through the
      // light and dark edges.
      for (int y = 0; y < 16; ++y) {
        img.set(3, y, p["wood2"]);
        img.set(60, y, p["wood2"]);
      }
      return img;
    };
    ctx.addTile("bridge_board_first", 1248, 576, board(true, false));
    ctx.addTile("bridge_board", 1248, 608, board(false, false));
    ctx.addTile("bridge_board_last", 1248, 656, board(false, true));
    Image post(8, 32);
    cylinder(post, 0, 0, 8, 32, wood);
    // This inset strip is the rail that the region below points at, so its place and size inside
    // the post matter.
    fillRect(post, 2, 8, 4, 16, p["wood5"]);
    fillRect(post, 2, 8, 1, 16, p["wood6"]);
    fillRect(post, 0, 0, 8, 2, p["wood6"]);
    fillRect(post, 0, 30, 8, 2, p["wood1"]);
    ctx.addTile("bridge_post", 1068, 352, post, 1, 0, "its middle is the rail");
    // The strip's place on the sheet: 1068 + 2 and 352 + 8, 4 wide and 16 high. Moving the post or
    // changing the strip means changing these numbers too.
    ctx.addRegion("bridge_rail", 1070, 360, 4, 16, "a rail piece");
  }
}

}  // namespace qwib::spritebuild
