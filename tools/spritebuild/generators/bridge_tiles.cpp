// tileset3.png: the bridge over the river: piles, rope rails, pier boards, boats and harbour props.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

// These two have no header: castle_tiles.cpp repeats the declarations to call them, so a changed
// parameter list must be changed there too.
Image drawCrate(const Palette& p, int w, int h, uint32_t seed);
Image drawBarrel(const Palette& p, int w, int h, uint32_t seed);

Image drawCrate(const Palette& p, int w, int h, uint32_t seed) {
  Image img(w, h);
  groundShadow(img, w / 2.0, h - 3, w * 0.45, 2.2, p["shadow"]);
  const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
  // A 32 × 32 crate gets a box of 24 × 22 pixels, from x 4 to 27 and y 6 to 27, which leaves a
  // margin for the outline and the shadow.
  const int x = 4, y = 6, bw = w - 8, bh = h - 10;
  planks(img, x, y + 4, bw, bh - 4, wood, 5, false, seed);
  // The lid takes the box's first four rows, the last of them darker; the planks start right below
  // it.
  fillRect(img, x, y, bw, 4, p["wood5"]);
  fillRect(img, x, y + 3, bw, 1, p["wood3"]);
  // Frame and cross brace.
  for (int i = 0; i < bh - 4; ++i) {
    // Light on the left post and dark on the right one make the light seem to come from the left.
    img.set(x, y + 4 + i, p["wood4"]);
    img.set(x + bw - 1, y + 4 + i, p["wood1"]);
  }
  // The brace climbs from lower left to upper right, (5, 26) to (26, 11) on a 32 × 32 crate, with
  // a dark line one pixel below it as its shaded side.
  drawLine(img, x + 1, y + bh - 2, x + bw - 2, y + 5, p["wood4"]);
  drawLine(img, x + 1, y + bh - 1, x + bw - 2, y + 6, p["wood1"]);
  fillRect(img, x, y + bh - 1, bw, 1, p["wood1"]);
  outline(img, p["wood0"]);
  return img;
}

Image drawBarrel(const Palette& p, int w, int h, uint32_t seed) {
  Image img(w, h);
  groundShadow(img, w / 2.0, h - 3, w * 0.36, 2.2, p["shadow"]);
  const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
  const int top = 5, bottom = h - 4;
  for (int y = top; y <= bottom; ++y) {
    const double t = (y - top) / static_cast<double>(bottom - top);
    // The sine widens the barrel towards its middle: at w = 32 half is 9 at both ends and 11
    // halfway down, so rows go from 18 to 22 pixels wide. Each row is a cylinder one pixel high,
    // so the shading stretches with it. The height must be above 9, or bottom would not lie below
    // top and t could divide by zero.
    const int half = static_cast<int>(w * 0.3 + std::sin(t * 3.14159) * w * 0.06);
    cylinder(img, w / 2 - half, y, half * 2, 1, wood);
  }
  // The hoops colour just the pixels already painted, so they follow the bulge without working out
  // the width again; they have to come after the staves.
  for (int band : {top + 3, bottom - 3}) {
    for (int x = 0; x < w; ++x) {
      if (!img.at(x, band).transparent()) img.set(x, band, p["stone2"]);
      if (!img.at(x, band + 1).transparent()) img.set(x, band + 1, p["stone1"]);
    }
  }
  fillEllipse(img, w / 2.0, top + 1, w * 0.3, 2.2, p["wood3"]);
  fillEllipse(img, w / 2.0, top + 1, w * 0.24, 1.4, p["wood2"]);
  outline(img, p["wood0"]);
  (void)seed;
  return img;
}

// Each block paints one image and registers it at a fixed place. The first row runs without gaps
// from x 0 to 448 and the rowboat starts at y 64, so a tile that grows wider needs all those to
// its right moved.
void generateBridgeTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
  {
    Image post(32, 64);
    fillEllipse(post, 16, 60, 10, 3, p["water5"]);
    fillEllipse(post, 16, 60, 8, 2, p["water2"]);
    cylinder(post, 11, 8, 10, 52, wood);
    fillEllipse(post, 16, 8, 5, 2, p["wood5"]);
    post.set(16, 8, p["wood3"]);
    for (int y = 14; y < 20; ++y) {
      // A dark pixel wherever x + y divides by 3 gives slanted stripes like twisted rope: on row
      // 14, x 13 is dark and x 14 and 15 are light.
      for (int x = 11; x < 21; ++x) post.set(x, y, (y + x) % 3 == 0 ? p["sand1"] : p["sand3"]);
    }
    for (int y = 50; y < 58; ++y) {
      for (int x = 11; x < 21; ++x) {
        if (hash01(x, y, 4) < 0.5) post.set(x, y, p["leaf2"]);
      }
    }
    outline(post, p["wood0"]);
    ctx.addTile("bridge_pile", 0, 0, post, 1, 0, "a pile standing in the water; solid");
  }
  {
    Image rail(32, 32);
    for (int x = 0; x < 32; ++x) {
      // The rope hangs along half a sine wave: row 12 at x 0, row 17 at x 16 and row 12 again at x
      // 31, so it meets the next tile's rope at the same height.
      const int y = 12 + static_cast<int>(std::lround(std::sin((x + 0.5) / 32 * 3.14159) * 5));
      // The strand colour changes every two pixels, a cycle of four that divides 32, so the twist
      // carries on across tiles.
      rail.set(x, y, (x / 2) % 2 ? p["sand3"] : p["sand2"]);
      rail.set(x, y + 1, p["sand1"]);
    }
    cylinder(rail, 0, 8, 4, 24, wood);
    fillRect(rail, 0, 7, 4, 1, p["wood5"]);
    outline(rail, p["wood0"]);
    ctx.addTile("bridge_rope_rail", 32, 0, rail, 1, 0, "post and sagging rope; repeats to the right");
  }
  {
    Image deck(32, 32);
    planks(deck, 0, 0, 32, 32, wood, 8, true, 5);
    // Nails stand at x 3, 11, 19 and 27, in step with the 8 given to planks; as 8 divides 32, the
    // spacing holds when the tile repeats.
    for (int x = 3; x < 32; x += 8) {
      deck.set(x, 3, p["wood0"]);
      deck.set(x, 28, p["wood0"]);
    }
    ctx.addTile("pier_boards", 64, 0, deck, 1, 0, "deck boards; repeat in both directions");
    Image edge(32, 32);
    // The boards stop at row 23, rows 24 to 28 are the dark front face, and the last three rows
    // stay unpainted.
    planks(edge, 0, 0, 32, 24, wood, 8, true, 6);
    fillRect(edge, 0, 24, 32, 3, p["wood1"]);
    fillRect(edge, 0, 27, 32, 2, p["wood0"]);
    for (int x = 3; x < 32; x += 8) edge.set(x, 3, p["wood0"]);
    ctx.addTile("pier_boards_edge", 96, 0, edge, 1, 0, "the front edge of a pier");
  }
  {
    Image lamp(32, 64);
    groundShadow(lamp, 16, 61, 7, 1.8, p["shadow"]);
    cylinder(lamp, 14, 20, 4, 41, ramp(p, {"stone0", "stone1", "stone2", "stone3"}));
    fillRect(lamp, 11, 58, 10, 3, p["stone1"]);
    drawLine(lamp, 17, 14, 23, 14, p["stone1"]);
    fillRect(lamp, 9, 6, 14, 3, p["stone1"]);
    fillRect(lamp, 10, 9, 12, 10, p["flame3"]);
    fillRect(lamp, 12, 10, 8, 7, p["flame4"]);
    fillRect(lamp, 14, 11, 4, 4, p["flame5"]);
    // The lantern's side bars and middle strip go on after the nested flame rectangles, which
    // would otherwise cover them.
    for (int y = 9; y < 19; ++y) {
      lamp.set(10, y, p["stone1"]);
      lamp.set(21, y, p["stone0"]);
      lamp.set(16, y, p["flame2"]);
    }
    fillRect(lamp, 10, 19, 12, 2, p["stone1"]);
    fillRect(lamp, 13, 3, 6, 3, p["stone2"]);
    outline(lamp, p["ink"]);
    ctx.addTile("bridge_lamp_post", 128, 0, lamp, 1, 0,
                "light: radius 110, colour #ffd58f, flicker 0.15, at 14 above the lamp's middle");
  }
  ctx.addTile("crate", 160, 0, drawCrate(p, 32, 32, 7), 1, 0, "solid");
  ctx.addTile("barrel", 192, 0, drawBarrel(p, 32, 32, 8), 1, 0, "solid");
  {
    Image coil(32, 32);
    groundShadow(coil, 16, 26, 11, 2.5, p["shadow"]);
    // Drawn from the largest radius inwards, so each ellipse leaves a rim of the one before
    // showing. Radii 8 and 4 take the light tone, 10, 6 and 2 the darker one.
    for (int r = 10; r >= 2; r -= 2) fillEllipse(coil, 16, 21, r, r * 0.5, r % 4 == 0 ? p["sand3"] : p["sand2"]);
    fillEllipse(coil, 16, 21, 2, 1, p["sand0"]);
    drawLine(coil, 26, 21, 30, 26, p["sand2"]);
    outline(coil, p["sand0"]);
    ctx.addTile("rope_coil", 224, 0, coil);
  }
  {
    Image sign(32, 64);
    groundShadow(sign, 16, 61, 7, 1.8, p["shadow"]);
    cylinder(sign, 14, 26, 4, 35, wood);
    planks(sign, 4, 12, 24, 16, wood, 8, false, 9);
    // A fish painted on the board.
    fillEllipse(sign, 15, 20, 6, 3, p["water4"]);
    // The tail's tip at x 20 lies inside the body, which reaches x 21, so the two join without a
    // gap.
    fillPolygon(sign, {{20, 20}, {25, 16}, {25, 24}}, p["water4"]);
    sign.set(12, 19, p["ink"]);
    sign.set(14, 21, p["water6"]);
    outline(sign, p["wood0"]);
    ctx.addTile("fishing_sign", 256, 0, sign);
  }
  {
    Image buoy(32, 32);
    fillEllipse(buoy, 16, 27, 11, 3, p["water5"]);
    fillEllipse(buoy, 16, 27, 9, 2, p["water2"]);
    shadeBall(buoy, 16, 19, 8, 8, ramp(p, {"red1", "red2", "red3", "red4"}));
    // Row 19 is the ball's centre line; testing it for paint keeps the white band within the ball.
    for (int x = 8; x < 25; ++x) {
      if (!buoy.at(x, 19).transparent()) {
        buoy.set(x, 18, p["pop_white"]);
        buoy.set(x, 19, p["cream"]);
      }
    }
    // The ball's lower tip reaches into the water, so its two darkest reds from row 26 down become
    // water and the buoy seems to float. This compares exact palette colours, so the names must
    // stay in step with the ramp given to shadeBall.
    for (int x = 0; x < 32; ++x) {
      for (int y = 26; y < 32; ++y) {
        if (buoy.at(x, y) == p["red2"] || buoy.at(x, y) == p["red1"]) buoy.set(x, y, p["water2"]);
      }
    }
    fillRect(buoy, 15, 8, 2, 4, p["stone2"]);
    outline(buoy, p["ink"]);
    ctx.addTile("buoy", 288, 0, buoy);
  }
  {
    Image bollard(32, 32);
    groundShadow(bollard, 16, 27, 8, 2, p["shadow"]);
    cylinder(bollard, 11, 12, 10, 15, ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"}));
    fillEllipse(bollard, 16, 12, 7, 3, p["stone3"]);
    fillEllipse(bollard, 16, 11.5, 4, 1.6, p["stone4"]);
    for (int x = 10; x < 22; ++x) {
      bollard.set(x, 18, p["sand2"]);
      bollard.set(x, 19, p["sand1"]);
    }
    outline(bollard, p["ink"]);
    ctx.addTile("bollard", 320, 0, bollard, 1, 0, "mooring post; solid");
  }
  {
    RockStyle rs;
    rs.width = 64;
    rs.height = 32;
    rs.stone = rampOf(p, "stone", 1, 5);
    rs.outlineColour = p["stone0"];
    rs.rx = 14;
    rs.ry = 8;
    rs.moss = true;
    rs.shadow = false;
    rs.seed = 81;
    Image rocks(64, 32);
    fillEllipse(rocks, 30, 27, 28, 4, p["water5"]);
    fillEllipse(rocks, 30, 27, 26, 3, p["water2"]);
    rocks.draw(drawRock(p, rs), -10, -1);
    // The second rock changes just the radii and the seed and keeps the other settings. It is
    // drawn later, 24 pixels further right and 2 lower, so it lies in front.
    rs.rx = 10;
    rs.ry = 6;
    rs.seed = 82;
    rocks.draw(drawRock(p, rs), 14, 1);
    ctx.addTile("rocks_in_water", 352, 0, rocks, 1, 0, "solid");
  }
  {
    Image boat(96, 64);
    fillEllipse(boat, 48, 52, 44, 7, p["water5"]);
    fillEllipse(boat, 48, 52, 41, 5, p["water1"]);
    fillPolygon(boat, {{6, 30}, {90, 30}, {80, 50}, {16, 50}}, p["wood2"]);
    planks(boat, 12, 34, 72, 14, wood, 4, false, 10);
    // Trims the rectangular planks to the slanted hull: on row 40 t is 0.5, so pixels left of x 11
    // and right of x 85 are cleared. Whatever was painted beside the hull on these rows before the
    // loop is lost too.
    for (int y = 30; y < 50; ++y) {
      for (int x = 0; x < 96; ++x) {
        const double t = (y - 30) / 20.0;
        if (x < 6 + t * 10 || x > 90 - t * 10) boat.set(x, y, {});
      }
    }
    fillRect(boat, 6, 28, 85, 3, p["wood5"]);
    fillRect(boat, 10, 31, 77, 2, p["wood1"]);
    fillRect(boat, 30, 30, 6, 3, p["wood4"]);
    fillRect(boat, 62, 30, 6, 3, p["wood4"]);
    drawLine(boat, 40, 24, 70, 44, p["wood4"]);
    drawLine(boat, 41, 24, 71, 44, p["wood2"]);
    outline(boat, p["wood0"]);
    ctx.addTile("rowboat", 0, 64, boat, 1, 0, "a moored boat on the water");
  }
  {
    Image reeds(32, 32);
    fillEllipse(reeds, 16, 28, 13, 3, p["water2"]);
    for (int i = 0; i < 10; ++i) {
      // The i % 3 term makes the spacing uneven: the first blades stand at x 5, 8, 11, 11 and 14.
      // Where two share a column, the later one paints over the earlier.
      const int x = 5 + i * 2 + (i % 3);
      const int len = 10 + static_cast<int>(hash01(i, 1, 12) * 14);
      // Blades grow up from row 28, dark in the lower half; on odd blades the last two pixels
      // shift one to the right, as a bent tip.
      for (int k = 0; k < len; ++k)
        reeds.set(x + (k > len - 3 && i % 2 ? 1 : 0), 28 - k, k < len / 2 ? p["field1"] : p["field4"]);
    }
    outline(reeds, p["leaf0"]);
    ctx.addTile("water_reeds", 416, 0, reeds);
  }
}

}  // namespace qwib::spritebuild
