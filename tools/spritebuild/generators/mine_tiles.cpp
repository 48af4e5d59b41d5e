// tileset12.png: the mine under the floor-1 secret room. The floor, the wall pieces, the mine
// entrance's pieces, its barriers and the glowing plants lie where the map generators cut them
// (the mine entrance, the mine room and its ore floor, the night forest's glow spots).
#include <cmath>

#include "tools/spritebuild/generators/biome_kit.h"
#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

// Draws the mine's tiles as small images and hands each to the context with its place on the
// sheet. The helpers build floors, rock, barriers and plants from palette ramps and seeded noise,
// with a variant, seed, flag or kind choosing the look. generateMineTiles calls them with fixed
// arguments and draws the one-off pieces in scoped blocks of its own. This rock ramp colours the
// wall tiles, the entrance's rock, the loose rock and the ore rock alike, so a change here shifts
// them together.
Ramp caveRock(const Palette& p) { return ramp(p, {"ink", "stone0", "stone1", "stone2", "stone3"}); }

// The cave floor: packed grey earth that tiles every 32 pixels, with a variant's marks on it.
Image mineFloor(const Palette& p, int variant) {
  // The seed is the same for all variants, so they share one ground and differ only in the marks
  // drawn over it.
  Image img = biomeGround(ramp(p, {"stone0", "stone1", "ink_soft", "stone1", "stone2"}), 32, 32, 1201, 0.02, 0.02);
  switch (variant) {
    case 1:  // pebbles
      for (int i = 0; i < 6; ++i) {
        // The offset of 4 plus a hash scaled to 24 keeps pebbles off the tile's edges, so none is
        // cut at a seam. A hash of 0.5 gives 4 + 12 = 16.
        const int x = 4 + static_cast<int>(hash01(i, 1, 1202) * 24), y = 4 + static_cast<int>(hash01(i, 2, 1202) * 24);
        img.set(x, y, p["stone3"]);
        img.set(x + 1, y, p["stone2"]);
        img.set(x, y + 1, p["ink"]);
      }
      break;
    case 2:  // cracked
      // The crack steps right once per pass and down on about half of them. From (6, 8), 22 passes
      // end at x 27 and at most y 29, inside the tile.
      for (int k = 0, x = 6, y = 8; k < 22; ++k) {
        img.set(x, y, p["ink"]);
        x += 1;
        y += hash01(k, 3, 1203) < 0.5 ? 1 : 0;
      }
      break;
    case 3:  // dust
      fillEllipse(img, 16, 18, 9, 5, p["stone2"]);
      fillEllipse(img, 15, 17, 5, 2.5, p["stone3"]);
      break;
    case 4:  // a vein of ore
      for (int i = 0; i < 5; ++i) {
        // The blobs zigzag: x runs 8, 12, 16, 20, 24 while y alternates between 12 and 17.
        const int x = 8 + i * 4, y = 12 + (i % 2) * 5;
        fillEllipse(img, x, y, 2, 1.5, p["yellow1"]);
        img.set(x - 1, y - 1, p["yellow3"]);
      }
      break;
    case 5:  // moss
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          // The threshold breaks the moss into patches, and the Bayer matrix dithers its two
          // greens in a regular pattern.
          if (valueNoise(x, y, 5, 1204) > 0.62) img.set(x, y, bayer4(x, y) < 0.5 ? p["leaf1"] : p["leaf0"]);
        }
      }
      break;
    case 6:  // a puddle
      // Rim, water and glint are painted from the largest to the smallest; in another order the
      // bigger ellipse would cover the smaller.
      fillEllipse(img, 16, 17, 10, 6, p["stone0"]);
      fillEllipse(img, 16, 16.5, 9, 5, p["water0"]);
      fillEllipse(img, 13, 15, 3, 1, p["water2"]);
      break;
    // Variant 0 lands here and stays the plain floor.
    default:
      break;
  }
  return img;
}

// A rock tile: the cave wall as a mass (variant seeds), with a lit crest when `crest` is set.
Image rockTile(const Palette& p, uint32_t seed, bool face) {
  Image img(32, 32);
  const Ramp r = caveRock(p);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Both noise layers have a period of 32, the tile's width, so the rock continues across a
      // seam. The weights add up to 1, which keeps the blend in the range of a single layer.
      const double n = periodicNoise(x, y, 8, 32, seed) * 0.6 + periodicNoise(x, y, 4, 32, seed + 5) * 0.4;
      double lit = 0.25 + n * 0.6;
      // Noise of 0.5 gives a light of 0.55 in the top row and about 0.26 in the bottom one.
      if (face) lit -= y / 32.0 * 0.3;  // the face darkens toward the floor
      img.set(x, y, rampAt(r, lit, x, y, 0.4));
    }
  }
  // Only the bottom row is inked, where the wall meets the floor. An outline around the tile would
  // draw a line between neighbouring faces.
  if (face) {
    for (int x = 0; x < 32; ++x) img.set(x, 31, p["ink"]);
  }
  return img;
}

Image planksBarrier(const Palette& p, bool vertical) {
  Image img(32, 32);
  const Ramp wood = ramp(p, {"wood0", "wood1", "wood2", "wood3", "wood4"});
  if (vertical) {
    // Posts at the sides (the entrance's posts are cut from the left one) and boards between.
    planks(img, 9, 4, 14, 26, wood, 4, true, 1205);
    // The left post starts 2 pixels in and 2 down and is 7 by 28. The mine_post region depends on
    // these numbers, so change both together.
    cylinder(img, 2, 2, 7, 28, wood);
    cylinder(img, 23, 2, 7, 28, wood);
  } else {
    planks(img, 2, 8, 28, 18, wood, 6, false, 1206);
    // The crossed braces go on after the boards so that they lie over them.
    drawLine(img, 3, 9, 28, 24, p["wood0"]);
    drawLine(img, 3, 24, 28, 9, p["wood0"]);
  }
  outline(img, p["wood0"]);
  return img;
}

Image glowPlant(const Palette& p, int kind) {
  Image img(32, 32);
  const Ramp glow = ramp(p, {"cyan0", "cyan1", "cyan2", "cyan3"});
  // Kinds 0, 1 and 2 get 3, 4 and 5 stems, 5 pixels apart. The last stem of kind 2 stands at x 30
  // and leans left, so its tip is at 28, still inside the tile.
  for (int s = 0; s < 3 + kind; ++s) {
    const int x0 = 10 + s * 5, top = 10 + static_cast<int>(hash01(s, kind, 1207) * 8);
    // Odd stems lean right and even ones left. The bulbs and sprigs below repeat this 2 pixel
    // offset to sit on the stem's tip, so a new lean must be copied there.
    drawLine(img, x0, 28, x0 + (s % 2 ? 2 : -2), top, p["leaf1"]);
    if (kind == 0) shadeBall(img, x0 + (s % 2 ? 2 : -2), top, 2.5, 2.5, glow);
    if (kind == 1) fillEllipse(img, x0 + (s % 2 ? 3 : -3), top + 3, 3, 1.5, glow[2]);
    if (kind == 2) {
      img.set(x0 + (s % 2 ? 2 : -2), top - 1, glow[3]);
      img.set(x0 + (s % 2 ? 2 : -2), top, glow[2]);
    }
  }
  outline(img, p["leaf0"]);
  return img;
}

}  // namespace

void generateMineTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp wood = ramp(p, {"wood0", "wood1", "wood2", "wood3", "wood4"});
  const Ramp iron = ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"});
  // The floor and the variants the ore floor mixes in.
  ctx.addTile("mine_floor", 0, 160, mineFloor(p, 0), 1, 0, "cave floor; repeats in both directions");
  ctx.addTile("mine_floor_pebbles", 32, 160, mineFloor(p, 1));
  ctx.addTile("mine_floor_cracked", 64, 160, mineFloor(p, 2));
  ctx.addTile("mine_floor_dust", 96, 160, mineFloor(p, 3));
  ctx.addTile("mine_floor_ore", 128, 160, mineFloor(p, 4));
  ctx.addTile("mine_floor_moss", 32, 192, mineFloor(p, 5));
  ctx.addTile("mine_floor_puddle", 96, 192, mineFloor(p, 6));
  // The walls: faces along the back, masses of rock, the edges of the room.
  for (int i = 0; i < 8; ++i) {
    // Each face gets its own seed, so the eight differ in grain but share their shading. Only the
    // first carries the description.
    ctx.addTile("mine_wall_face_" + std::to_string(i), 32 * i, 32, rockTile(p, 1210 + i, true), 1, 0,
                i == 0 ? "the rock face of a wall, above the floor; solid" : "");
  }
  for (int i = 0; i < 4; ++i) {
    ctx.addTile("mine_wall_rock_" + std::to_string(i), 32 * i, 64, rockTile(p, 1220 + i, false), 1, 0,
                i == 0 ? "solid rock; repeats in both directions" : "");
  }
  ctx.addTile("mine_wall_top_0", 32, 96, rockTile(p, 1230, false), 1, 0, "rock at the top of a room");
  ctx.addTile("mine_wall_top_1", 64, 96, rockTile(p, 1231, false));
  ctx.addTile("mine_wall_side_0", 192, 288, rockTile(p, 1232, false), 1, 0, "rock at a side of a room");
  ctx.addTile("mine_wall_side_1", 224, 288, rockTile(p, 1233, false));
  // The mine entrance.
  {
    Image face(32, 64);
    const Ramp r = caveRock(p);
    for (int y = 0; y < 64; ++y) {
      // The rock widens from 16 pixels at the top to the full 32 at row 40 and keeps that width
      // below. Row 20 has a half width of 12.
      const int half = static_cast<int>(8 + std::min(y, 40) * 0.2 + (y > 40 ? 0 : 0));
      for (int x = 16 - half; x < 16 + half; ++x) {
        const double n = valueNoise(x, y, 5, 1240);
        // The last term lights the rock from the left: about 0.24 brighter at the left edge and
        // 0.23 darker at the right, where it is widest.
        face.set(x, y, rampAt(r, 0.3 + n * 0.55 - (x - 16) * 0.015, x, y, 0.4));
      }
    }
    outline(face, p["ink"]);
    ctx.addTile("mine_rock_face", 0, 288, face, 1, 0, "the entrance's rock");
  }
  {
    Image rock(32, 32);
    groundShadow(rock, 16, 27, 10, 2, p["shadow"]);
    shadeBall(rock, 16, 20, 9, 7, caveRock(p));
    outline(rock, p["ink"]);
    ctx.addTile("mine_loose_rock", 32, 288, rock, 1, 0, "solid");
  }
  {
    Image tunnel(32, 32);
    fillEllipse(tunnel, 16, 20, 13, 14, p["stone0"]);
    // This ellipse is 2 pixels smaller each way than the grey one, which leaves a thin stone rim
    // around the dark.
    fillEllipse(tunnel, 16, 21, 11, 12, p["ink"]);
    fillRect(tunnel, 3, 20, 26, 12, p["ink"]);
    // The ink rectangle that squares off the lower half also covers the rim there, so these two
    // strips put it back.
    fillRect(tunnel, 3, 20, 2, 12, p["stone0"]);
    fillRect(tunnel, 27, 20, 2, 12, p["stone0"]);
    ctx.addTile("mine_tunnel", 128, 128, tunnel, 1, 0, "the dark of the mine's mouth");
  }
  {
    Image lintel(74, 12);
    cylinderLying(lintel, 0, 2, 74, 9, wood);
    for (int x = 6; x < 74; x += 14) lintel.set(x, 6, p["stone3"]);
    outline(lintel, p["wood0"]);
    ctx.addTile("mine_lintel", 171, 162, lintel, 1, 0, "the beam over the entrance");
  }
  {
    Image rail(32, 20);
    // The sleepers come first, at rows 2, 8 and 14, so the rails cross over them. The rails fill
    // all 20 rows and therefore join when the piece repeats.
    for (int y = 2; y < 20; y += 6) shadedBox(rail, 3, y, 26, 3, wood);
    for (int y = 0; y < 20; ++y) {
      rail.set(8, y, p["stone3"]);
      rail.set(9, y, p["stone1"]);
      rail.set(22, y, p["stone3"]);
      rail.set(23, y, p["stone1"]);
    }
    ctx.addTile("mine_rails", 128, 428, rail, 1, 0, "rails; repeat downward");
  }
  {
    Image pick(32, 32);
    groundShadow(pick, 16, 28, 10, 2, p["shadow"]);
    drawLine(pick, 8, 26, 22, 10, p["wood3"]);
    drawLine(pick, 9, 26, 23, 10, p["wood1"]);
    // The head is drawn after the handle and hides its upper end.
    fillPolygon(pick, {{14, 8}, {24, 6}, {30, 12}, {24, 9}, {17, 11}}, p["stone3"]);
    outline(pick, p["ink"]);
    ctx.addTile("mine_pickaxe", 0, 352, pick);
  }
  {
    Image cart(32, 40);
    groundShadow(cart, 16, 37, 14, 2, p["shadow"]);
    fillPolygon(cart, {{3, 14}, {29, 14}, {26, 32}, {6, 32}}, iron[2]);
    shadedBox(cart, 4, 14, 24, 4, iron);
    // The ribs stand at x 7, 13, 19 and 25, between the rim box and the floor of the tub, and stay
    // within its slanting sides.
    for (int x = 7; x < 26; x += 6) drawLine(cart, x, 18, x, 31, iron[1]);
    fillEllipse(cart, 9, 34, 3.5, 3.5, iron[0]);
    fillEllipse(cart, 23, 34, 3.5, 3.5, iron[0]);
    fillEllipse(cart, 9, 34, 1.5, 1.5, iron[3]);
    fillEllipse(cart, 23, 34, 1.5, 1.5, iron[3]);
    outline(cart, p["ink"]);
    ctx.addTile("mine_cart", 192, 440, cart, 1, 0, "solid");
  }
  ctx.addTile("mine_barrier_horizontal", 96, 512, planksBarrier(p, false), 1, 0, "boards nailed across the entrance");
  ctx.addTile("mine_barrier_vertical", 128, 512, planksBarrier(p, true), 1, 0, "boarded posts over the entrance");
  // No image is passed here: the region names pixels inside the vertical barrier, at its corner
  // (128, 512) plus (2, 2).
  ctx.addRegion("mine_post", 130, 514, 7, 28, "one post of the entrance");
  ctx.addTile("mine_glow_bulbs", 160, 352, glowPlant(p, 0), 1, 0, "glows (cyan2 light)");
  ctx.addTile("mine_glow_leaves", 128, 384, glowPlant(p, 1), 1, 0, "glows (cyan2 light)");
  ctx.addTile("mine_glow_sprigs", 160, 384, glowPlant(p, 2), 1, 0, "glows (cyan2 light)");
  {
    // The entrance as the room once stored it; the game builds the entrance in its place.
    Image old(32, 32);
    fillEllipse(old, 16, 18, 14, 13, p["stone1"]);
    fillEllipse(old, 16, 20, 9, 10, p["ink"]);
    outline(old, p["ink"]);
    ctx.addTile("mine_entrance_marker", 288, 128, old, 1, 0,
                "place at 512, 736 on the floor-1 secret room: the game builds the mine entrance there");
  }
  {
    Image beam(32, 64);
    cylinder(beam, 3, 6, 6, 56, wood);
    cylinder(beam, 23, 6, 6, 56, wood);
    // The beam overlaps the tops of the posts by two rows, so it has to be drawn after them to
    // seem to rest on them.
    cylinderLying(beam, 1, 2, 30, 6, wood);
    outline(beam, p["wood0"]);
    ctx.addTile("mine_support", 256, 352, beam, 1, 0, "timber props; solid at their feet");
  }
  {
    Image ore(32, 32);
    groundShadow(ore, 16, 27, 11, 2, p["shadow"]);
    shadeBall(ore, 16, 19, 10, 8, caveRock(p));
    for (int i = 0; i < 5; ++i) {
      // These ranges keep the specks within the ball of rock, about 10 to 22 across and 14 to 22
      // down. Even ones are yellow and odd ones blue, three against two.
      const int x = 10 + static_cast<int>(hash01(i, 1, 1250) * 12), y = 14 + static_cast<int>(hash01(i, 2, 1250) * 8);
      fillEllipse(ore, x, y, 1.5, 1.5, i % 2 ? p["blue2"] : p["yellow2"]);
    }
    outline(ore, p["ink"]);
    ctx.addTile("mine_ore_rock", 224, 224, ore, 1, 0, "solid");
  }
}

}  // namespace qwib::spritebuild
