// tileset/aquarium-tileset-2.png: the aquarium's static accents (shells, a starfish, pebbles, an
// anchor) and the fish market beside it: a cold harbour hall of planks and ice, the penguins'
// stalls, desk, shelves, crates and coolers, and the gate back down to the aquarium.
#include <algorithm>
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

// Both declarations stand outside the unnamed namespace because fishCrate and
// generateFishMarketTiles need functions with external linkage. Inside it they would name local
// functions without a body, and the link would fail.
Image drawCrate(const Palette& p, int w, int h, uint32_t seed);
Image drawBarrel(const Palette& p, int w, int h, uint32_t seed);

namespace {

// Dark to light. The furniture, posts and rails share this ramp, so a change here recolours them
// together, while the hall's wall and floor build ramps of their own.
Ramp marketWood(const Palette& p) { return ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"}); }
// icePatch reads entries 0 and 3 directly for its rim and streak, so the ramp needs at least four
// steps.
Ramp marketIce(const Palette& p) { return ramp(p, {"ice0", "ice1", "ice2", "ice3"}); }

// A small fish lying on ice, facing left or right.
void fishOnIce(Image& img, int x, int y, bool right, Rgba body, Rgba belly) {
  fillEllipse(img, x, y, 4, 1.8, body);
  fillEllipse(img, x, y + 0.8, 3, 0.8, belly);
  // The tail starts five pixels behind the centre, one past the body's radius of 4, and widens
  // away from it. Facing right at x = 11, its point is at 6 and its broad end at 4.
  const int tail = right ? x - 5 : x + 5;
  fillPolygon(img, {{double(tail), double(y)}, {double(tail + (right ? -2 : 2)), y - 2.0}, {double(tail + (right ? -2 : 2)), y + 2.0}}, body);
  img.set(right ? x + 2 : x - 2, y - 1, {26, 28, 44, 255});
}

Image shell(const Palette& p) {
  Image img(16, 16);
  const Ramp r = ramp(p, {"pink0", "pink1", "pink2", "cream"});
  // Seven ribs fan out from (8, 13). The cast truncates toward zero, so both sides spread alike:
  // at s = 7 the outer ribs reach x = 3 and x = 13.
  for (int k = -3; k <= 3; ++k) {
    // In C++ k % 2 keeps the sign of k, so odd ribs left of the middle lose 0.1 of their shade
    // value and those right of it gain 0.1.
    for (int s = 0; s < 8; ++s) img.set(8 + static_cast<int>(k * s * 0.28), 13 - s, rampAt(r, 0.9 - s / 10.0 + (k % 2) * 0.1, 8, s));
  }
  fillRect(img, 6, 13, 5, 2, r[1]);
  outline(img, p["ink"]);
  return img;
}

Image starfish(const Palette& p) {
  Image img(16, 16);
  const Ramp r = ramp(p, {"orange0", "orange1", "orange2", "orange3"});
  for (int a = 0; a < 5; ++a) {
    // Radians, with y growing downward: the first arm points straight up and the others follow a
    // fifth of a turn apart.
    const double ang = -1.5708 + a * 1.2566;
    for (int s = 0; s < 7; ++s) fillEllipse(img, 8 + std::cos(ang) * s, 8.5 + std::sin(ang) * s * 0.8, 1.8 - s * 0.2, 1.6 - s * 0.18, r[s < 2 ? 3 : 2]);
  }
  img.set(8, 8, r[0]);
  outline(img, p["ink"]);
  return img;
}

Image pebbles(const Palette& p) {
  Image img(32, 16);
  const Ramp r = ramp(p, {"deep1", "deep2", "deep3", "stone3"});
  shadeBall(img, 7, 11, 5, 3, r);
  shadeBall(img, 16, 12, 4, 2.5, ramp(p, {"sand0", "sand1", "sand2", "sand4"}));
  shadeBall(img, 24, 11, 5.5, 3.5, r);
  outline(img, p["abyss1"]);
  return img;
}

Image anchor(const Palette& p) {
  Image img(32, 48);
  const Ramp iron = ramp(p, {"abyss2", "deep1", "stone1", "stone2"});
  groundShadow(img, 16, 45, 12, 2, p["shadow"]);
  fillEllipse(img, 16, 6, 4, 4, iron[2]);
  // The ring is a disc whose middle is overwritten with a default colour, so this must follow the
  // larger ellipse. The shank starts at row 9, inside the ring's lower edge, which joins the two.
  fillEllipse(img, 16, 6, 2, 2, {});
  cylinder(img, 14, 9, 4, 32, iron);
  fillRect(img, 8, 14, 16, 3, iron[2]);
  for (int x = 4; x <= 28; ++x) {
    // t runs from -1 to 1 across the arms and the parabola lifts their ends: y is 40 at x = 16 and
    // 30 at x = 4 and 28, where the fluke triangles meet them.
    const double t = (x - 16) / 12.0;
    const int y = static_cast<int>(40 - 10 * t * t);
    fillRect(img, x, y, 1, 3, iron[1 + (x < 16)]);
  }
  fillPolygon(img, {{2, 28}, {7, 31}, {4, 34}}, iron[2]);
  fillPolygon(img, {{30, 28}, {25, 31}, {28, 34}}, iron[2]);
  // The hash gets constant arguments, so the specks land in the same places on every build.
  for (int i = 0; i < 9; ++i) img.set(static_cast<int>(hash01(i, 1, 110) * 32), static_cast<int>(hash01(i, 2, 110) * 44), p["mint0"]);
  outline(img, p["ink"]);
  return img;
}

// The hall's back wall: dark boards over a stone footing, frost along the boards' tops. 64 wide.
Image marketHallWall(const Palette& p) {
  // Boards, bricks and base fill rows 0-75, 76-91 and 92-95, so changing one height means
  // adjusting the next. The width is a multiple of the bricks' 16, which the sideways repeat
  // depends on.
  Image img(64, 96);
  const Ramp wood = ramp(p, {"wood0", "wood1", "wood2", "wood3"});
  planks(img, 0, 0, 64, 76, wood, 8, true, 111);
  for (int x = 0; x < 64; ++x) {
    img.set(x, 0, p["ice2"]);
    if (hash01(x, 0, 112) < 0.6) img.set(x, 1, p["ice1"]);
    if (x % 32 < 2) continue;
  }
  // A beam across and the footing.
  fillRect(img, 0, 30, 64, 4, p["wood3"]);
  fillRect(img, 0, 33, 64, 1, p["wood0"]);
  bricks(img, 0, 76, 64, 16, ramp(p, {"stone0", "stone1", "stone2", "stone3"}), 16, 8, 113);
  fillRect(img, 0, 92, 64, 4, p["stone0"]);
  return img;
}

// The hall's floor: wide boards with frost in the seams; repeats both ways.
Image marketHallFloor(const Palette& p) {
  Image img(64, 64);
  const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4"});
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Each board is 16 rows high and shifted 24 columns against the one above, so the end joints
      // are staggered. ix is 0 at x = 0, 40, 16 and 56 for boards 0 to 3; on board 1, (40 + 24) %
      // 64 = 0.
      const int board = y / 16, iy = y % 16, ix = (x + board * 24) % 64;
      Rgba c = rampAt(wood, 0.45 + (periodicNoise(x * 0.3, y, 8, 64, 114) - 0.5) * 0.5 + (board % 2) * 0.08, x, y, 0.2);
      // The tests from here on may overwrite the colour chosen before them, so their order counts:
      // the end joint cuts through the light top edge, and frost on row 14 may cover the joint.
      if (iy == 15) c = p["wood0"];
      else if (iy == 0) c = wood[3];
      if (ix == 0) c = p["wood0"];
      if (iy == 14 && periodicHash(x, y, 64, 115) < 0.35) c = p["ice1"];
      // Nails sit four pixels either side of the end joint, because ix is measured from it: on
      // board 1 they are at x = 36 and 44.
      if ((ix == 4 || ix == 60) && (iy == 4 || iy == 11)) c = p["stone2"];
      img.set(x, y, c);
    }
  }
  return img;
}

// A patch of ice on the boards.
Image icePatch(const Palette& p) {
  Image img(96, 48);
  const Ramp ice = marketIce(p);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 96; ++x) {
      const double dx = (x + 0.5 - 48) / 46, dy = (y + 0.5 - 24) / 22;
      // Squared distance from the centre plus noise. With noise between 0 and 1 the sum moves by
      // up to 0.175 either way, which makes the edge ragged.
      const double d = dx * dx + dy * dy + (valueNoise(x, y, 6, 116) - 0.5) * 0.35;
      if (d > 1) continue;
      Rgba c = rampAt(ice, 0.75 - d * 0.4 - dy * 0.2, x, y);
      if (d > 0.86) c = ice[0];
      // A bright streak along x = 1.6y + 10, for instance through (42, 20). The limit on d keeps
      // it off the dark rim set just before.
      if (std::abs(x - y * 1.6 - 10) < 0.8 && d < 0.7) c = ice[3];
      img.set(x, y, c);
    }
  }
  return img;
}

// The bait merchant's stall: a counter of jars and tins under a striped awning.
Image baitStall(const Palette& p) {
  Image img(128, 112);
  const Ramp wood = marketWood(p);
  groundShadow(img, 64, 108, 60, 3, p["shadow"]);
  // The posts go down first, so that the awning covers their tops and the counter's boards their
  // lower part.
  cylinder(img, 8, 20, 6, 88, wood);
  cylinder(img, 114, 20, 6, 88, wood);
  // Awning: blue and white stripes with a scalloped edge.
  for (int y = 8; y < 36; ++y) {
    for (int x = 2; x < 126; ++x) {
      const bool white = ((x - 2) / 12) % 2 == 0;
      Rgba c = white ? (y < 14 ? p["white"] : p["stone5"]) : (y < 14 ? p["blue2"] : p["blue1"]);
      if (y >= 30) {
        const int ix = (x - 2) % 12;
        // Skipped pixels keep what lies behind. Measured from the middle of a 12-pixel stripe, row
        // 31 keeps all 12 columns, row 32 nine, row 33 five, and rows 34 and 35 none.
        if ((ix - 6) * (ix - 6) + (y - 30) * (y - 30) * 4 > 40) continue;
      }
      img.set(x, y, c);
    }
  }
  fillRect(img, 0, 6, 128, 3, p["blue0"]);
  // The counter with a front of boards.
  planks(img, 4, 70, 120, 36, wood, 8, true, 117);
  fillRect(img, 2, 64, 124, 7, p["wood5"]);
  fillRect(img, 2, 70, 124, 1, p["wood1"]);
  // Jars of bait and tins on the counter and a shelf behind.
  fillRect(img, 14, 46, 100, 3, p["wood3"]);
  const char* jarColours[] = {"red3", "yellow1", "mint1", "pink1", "orange3", "cyan1", "purple2"};
  for (int i = 0; i < 7; ++i) {
    const int x = 18 + i * 14;
    shadedBox(img, x, 36, 8, 10, ramp(p, {"stone2", jarColours[i], "white"}));
    fillRect(img, x, 35, 8, 2, p["wood2"]);
  }
  for (int i = 0; i < 5; ++i) {
    const int x = 12 + i * 22;
    cylinder(img, x, 54, 10, 10, ramp(p, {"stone1", "stone3", "stone4", "stone5"}));
    fillRect(img, x + 2, 57, 6, 3, p[i % 2 ? "red2" : "blue1"]);
  }
  // A hanging fish sign on the awning.
  fillEllipse(img, 64, 22, 10, 4, p["cyan1"]);
  fillPolygon(img, {{73, 22}, {79, 17}, {79, 27}}, p["cyan0"]);
  img.set(58, 21, p["ink"]);
  outline(img, p["ink"]);
  return img;
}

Image ledgerDesk(const Palette& p) {
  Image img(64, 48);
  const Ramp wood = marketWood(p);
  groundShadow(img, 32, 45, 30, 2.5, p["shadow"]);
  planks(img, 4, 20, 56, 24, wood, 7, true, 118);
  fillRect(img, 2, 14, 60, 7, p["wood5"]);
  fillRect(img, 2, 20, 60, 1, p["wood1"]);
  // The ledger, an ink pot and a quill, a stack of contracts.
  fillRect(img, 10, 10, 20, 6, p["cream"]);
  fillRect(img, 20, 10, 1, 6, p["stone3"]);
  for (int y = 11; y < 16; y += 2) drawLine(img, 12, y, 18, y, p["stone3"]);
  fillRect(img, 36, 9, 6, 6, p["ink_soft"]);
  drawLine(img, 40, 9, 46, 1, p["white"]);
  // The stack grows upward in steps of 2, the height of one sheet. Odd sheets shift by a pixel and
  // change colour, which keeps the edges apart.
  for (int i = 0; i < 4; ++i) fillRect(img, 48 + (i % 2), 13 - i * 2, 10, 2, i % 2 ? p["cream"] : p["stone5"]);
  outline(img, p["ink"]);
  return img;
}

Image noticeBoard(const Palette& p) {
  Image img(48, 64);
  const Ramp wood = marketWood(p);
  groundShadow(img, 24, 61, 14, 2, p["shadow"]);
  cylinder(img, 8, 24, 4, 38, wood);
  cylinder(img, 36, 24, 4, 38, wood);
  planks(img, 2, 4, 44, 30, wood, 11, false, 119);
  fillRect(img, 0, 2, 48, 3, p["wood1"]);
  // Top left corners of 10 by 11 papers. To stay on the board, a corner may go no further than x =
  // 36 and y = 23.
  const int papers[][2] = {{6, 8}, {19, 7}, {32, 9}, {10, 20}, {26, 20}};
  for (int i = 0; i < 5; ++i) {
    fillRect(img, papers[i][0], papers[i][1], 10, 11, i % 2 ? p["cream"] : p["stone5"]);
    for (int y = 2; y < 9; y += 2) drawLine(img, papers[i][0] + 2, papers[i][1] + y, papers[i][0] + 7, papers[i][1] + y, p["stone3"]);
    img.set(papers[i][0] + 5, papers[i][1], p["red3"]);
  }
  outline(img, p["ink"]);
  return img;
}

Image fishCrate(const Palette& p, uint32_t seed) {
  Image img = drawCrate(p, 32, 32, seed);
  // Crushed ice and fish over the top.
  for (int x = 5; x < 27; ++x) {
    for (int y = 5; y < 10; ++y) {
      // Coverage uses seed and shade seed + 1. With one shared hash, drawn pixels would have
      // values below 0.7, and the shade value would stop short of 0.82.
      if (hash01(x, y, seed) < 0.7) img.set(x, y, rampAt(marketIce(p), 0.4 + hash01(x, y, seed + 1) * 0.6, x, y));
    }
  }
  fishOnIce(img, 11, 7, true, p["stone3"], p["stone5"]);
  fishOnIce(img, 21, 6, false, p["red3"], p["pink2"]);
  fishOnIce(img, 16, 9, true, p["cyan1"], p["cyan3"]);
  outline(img, p["ink"]);
  return img;
}

Image iceBlock(const Palette& p) {
  Image img(32, 32);
  groundShadow(img, 16, 29, 13, 2, p["shadow"]);
  shadedBox(img, 4, 8, 24, 20, marketIce(p));
  fillRect(img, 4, 8, 24, 4, p["ice3"]);
  drawLine(img, 8, 16, 14, 24, p["ice3"]);
  drawLine(img, 9, 16, 15, 24, p["ice1"]);
  outline(img, p["ice0"]);
  outline(img, p["ink"]);
  return img;
}

Image cooler(const Palette& p) {
  Image img(48, 40);
  groundShadow(img, 24, 37, 22, 2.5, p["shadow"]);
  shadedBox(img, 3, 14, 42, 22, ramp(p, {"blue0", "blue1", "blue2", "blue3"}));
  // The lid follows the body because they share rows 14 and 15, and it overhangs by a pixel on
  // each side. The frost at row 16 is the first row below it.
  shadedBox(img, 2, 8, 44, 8, ramp(p, {"stone3", "stone4", "stone5", "white"}));
  fillRect(img, 20, 12, 8, 3, p["stone2"]);
  fillRect(img, 6, 22, 36, 2, p["white"]);
  // Frost breathing out under the lid.
  for (int x = 4; x < 44; x += 3) img.set(x, 16, p["ice3"]);
  outline(img, p["ink"]);
  return img;
}

Image stockShelf(const Palette& p) {
  Image img(64, 80);
  const Ramp wood = marketWood(p);
  groundShadow(img, 32, 77, 30, 2.5, p["shadow"]);
  cylinder(img, 2, 4, 5, 73, wood);
  cylinder(img, 57, 4, 5, 73, wood);
  for (int s = 0; s < 3; ++s) {
    // Boards lie at rows 24, 48 and 72. Goods are drawn at y minus their own height, so they stand
    // on the board whatever their size.
    const int y = 24 + s * 24;
    fillRect(img, 2, y, 60, 4, p["wood4"]);
    fillRect(img, 2, y + 3, 60, 1, p["wood1"]);
    for (int i = 0; i < 4; ++i) {
      const int x = 9 + i * 12;
      if (hash01(s, i, 120) < 0.2) continue;
      // s + i runs the three kinds along diagonals, so neighbouring shelves differ: shelf 0 begins
      // crate, tin, ice box and shelf 1 tin, ice box, crate, before the hash empties some slots.
      if ((s + i) % 3 == 0) {
        shadedBox(img, x, y - 10, 10, 10, wood);
        fillRect(img, x + 2, y - 7, 6, 2, p["cream"]);
      } else if ((s + i) % 3 == 1) {
        cylinder(img, x + 1, y - 12, 8, 12, ramp(p, {"stone1", "stone3", "stone4", "stone5"}));
        fillRect(img, x + 2, y - 8, 6, 3, p[(s + i) % 2 ? "red2" : "mint0"]);
      } else {
        shadedBox(img, x, y - 9, 10, 9, marketIce(p));
        fishOnIce(img, x + 5, y - 10, i % 2, p["stone3"], p["stone5"]);
      }
    }
  }
  fillRect(img, 0, 2, 64, 3, p["wood3"]);
  outline(img, p["ink"]);
  return img;
}

Image lanternPost(const Palette& p) {
  Image img(16, 64);
  groundShadow(img, 8, 61, 5, 1.5, p["shadow"]);
  cylinder(img, 6, 14, 4, 48, marketWood(p));
  fillRect(img, 4, 58, 8, 4, p["wood1"]);
  fillRect(img, 3, 4, 10, 2, p["stone1"]);
  shadedBox(img, 4, 6, 8, 9, ramp(p, {"orange1", "yellow1", "yellow2", "yellow3"}));
  fillRect(img, 3, 14, 10, 2, p["stone1"]);
  outline(img, p["ink"]);
  return img;
}

Image fence(const Palette& p) {
  Image img(32, 48);
  const Ramp wood = marketWood(p);
  groundShadow(img, 16, 45, 16, 2, p["shadow"]);
  cylinder(img, 2, 6, 5, 40, wood);
  cylinderLying(img, 0, 14, 32, 4, wood);
  cylinderLying(img, 0, 30, 32, 4, wood);
  for (int x = 0; x < 32; ++x) {
    // This reads pixels back, so the rails must be drawn already. Frost goes one row above a rail,
    // in columns where the rail's top row is filled.
    if (!img.at(x, 14).transparent()) img.set(x, 13, p["ice3"]);
    if (!img.at(x, 30).transparent()) img.set(x, 29, p["ice2"]);
  }
  fillRect(img, 2, 5, 5, 2, p["ice3"]);
  outline(img, p["ink"]);
  return img;
}

Image fishRack(const Palette& p) {
  Image img(64, 48);
  const Ramp wood = marketWood(p);
  groundShadow(img, 32, 45, 30, 2, p["shadow"]);
  cylinder(img, 4, 6, 4, 40, wood);
  cylinder(img, 56, 6, 4, 40, wood);
  cylinderLying(img, 2, 6, 60, 3, wood);
  for (int i = 0; i < 6; ++i) {
    const int x = 12 + i * 8;
    drawLine(img, x, 9, x, 13, p["stone3"]);
    const char* body = i % 3 == 0 ? "stone3" : i % 3 == 1 ? "sand2" : "red2";
    fillEllipse(img, x, 20, 2.2, 6, p[body]);
    fillPolygon(img, {{x - 2.0, 27.0}, {x + 2.0, 27.0}, {double(x), 24.0}}, p[body]);
    img.set(x, 16, p["ink"]);
  }
  outline(img, p["ink"]);
  return img;
}

// The way back down to the aquarium: an arch of ice over steps into glowing water.
Image returnGate(const Palette& p) {
  Image img(128, 96);
  const Ramp ice = marketIce(p);
  groundShadow(img, 64, 92, 60, 3, p["shadow"]);
  for (int y = 30; y < 92; ++y) {
    for (int x = 28; x < 100; ++x) {
      const double d = std::abs(x - 64) / 36.0;
      const double depth = (y - 30) / 62.0;
      Rgba c = rampAt(ramp(p, {"deep0", "deep1", "deep2", "cyan0", "cyan1"}), 0.2 + depth * 0.7 - d * 0.3, x, y);
      // Step edges fall on rows 60, 70, 80 and 90; row 50 fails the second test.
      if (((y - 30) % 10) == 0 && y > 50) c = p["stone2"];
      img.set(x, y, c);
    }
  }
  for (int side = 0; side < 2; ++side) {
    const int x0 = side ? 100 : 8;
    // Four blocks stack from row 92 up to 28. The shifted blocks on the left reach column 28,
    // where the water begins, so the water has to be painted first.
    for (int b = 0; b < 4; ++b) shadedBox(img, x0 + (b % 2), 76 - b * 16, 20, 16, ice);
  }
  for (int i = 0; i < 9; ++i) {
    // The half step centres nine blocks over the upper half circle: i = 4 points straight up with
    // its box at row 2, while i = 0 and 8 overlap the tops of the columns.
    const double a = 3.14159 + (i + 0.5) * 3.14159 / 9;
    const int x = static_cast<int>(64 + std::cos(a) * 48 - 8), y = static_cast<int>(30 + std::sin(a) * 24 - 4);
    shadedBox(img, x, y, 16, 12, ice);
  }
  // Bubbles rising out of the water.
  for (int i = 0; i < 6; ++i) fillEllipse(img, 48 + i * 7, 44 + (i % 3) * 9, 1.5, 1.5, p["cyan2"]);
  outline(img, p["ink"]);
  return img;
}

}  // namespace

// The two numbers after a name are the piece's top left corner on the sheet, while its size is
// fixed in its drawing function. Enlarging a piece means checking its neighbours: the wall, 96
// high from row 48, ends at 144, exactly where the lantern post starts.
void generateFishMarketTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  // The aquarium's static accents.
  ctx.addTile("aq_shell", 0, 0, shell(p));
  ctx.addTile("aq_starfish", 16, 0, starfish(p));
  ctx.addTile("aq_pebbles", 32, 0, pebbles(p));
  ctx.addTile("aq_anchor", 64, 0, anchor(p), 1, 0, "a sunken anchor");
  // The fish market.
  ctx.addTile("market_floor", 0, 64, marketHallFloor(p), 1, 0, "the hall's boards; repeats in both directions");
  ctx.addTile("market_wall", 64, 48, marketHallWall(p), 1, 0, "the hall's back wall; repeats to the right; solid");
  ctx.addTile("market_ice_patch", 128, 48, icePatch(p), 1, 0, "a patch of ice on the boards");
  ctx.addTile("market_bait_stall", 224, 0, baitStall(p), 1, 0, "the bait merchant's stall; solid");
  ctx.addTile("market_ledger_desk", 352, 0, ledgerDesk(p), 1, 0, "the contract clerk's desk; solid");
  ctx.addTile("market_notice_board", 416, 0, noticeBoard(p), 1, 0, "the contract board");
  ctx.addTile("market_fish_crate", 352, 48, fishCrate(p, 121), 1, 0, "solid");
  ctx.addTile("market_fish_crate_b", 384, 48, fishCrate(p, 122), 1, 0, "solid");
  ctx.addTile("market_ice_block", 464, 0, iceBlock(p), 1, 0, "solid");
  ctx.addTile("market_barrel", 464, 32, drawBarrel(p, 32, 32, 123), 1, 0, "solid");
  ctx.addTile("market_cooler", 416, 64, cooler(p), 1, 0, "an ice chest; solid");
  ctx.addTile("market_stock_shelf", 0, 128, stockShelf(p), 1, 0, "solid");
  ctx.addTile("market_lantern_post", 64, 144, lanternPost(p), 1, 0, "light: radius 120, colour #ffc267; solid");
  ctx.addTile("market_fence", 80, 144, fence(p), 1, 0, "repeats to the right; solid");
  ctx.addTile("market_fish_rack", 112, 144, fishRack(p), 1, 0, "fish drying; solid");
  ctx.addTile("market_return_gate", 176, 112, returnGate(p), 1, 0, "the way back down to the aquarium");
}

}  // namespace qwib::spritebuild
