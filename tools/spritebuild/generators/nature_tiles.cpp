// tileset.png: the outdoor tile set of the meadow, the sunflower field and the nest. The places of
// the pond and forest autotiles, the river rows, the grass tufts, the trees and the bush are
// the ones the map generators cut (nest river, night forest, south clearing).
#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/ground_kit.h"
#include "tools/spritebuild/generators/nature_kit.h"

namespace qwib::spritebuild {

namespace {

// Gives the common starting style, which callers adjust before drawing. Colour 0 of each family is
// kept out of the ramps and used for the outline, so the contour stays distinct from the fill.
TreeStyle leafyTree(const Palette& p, int w, int h, uint32_t seed) {
  TreeStyle t;
  t.width = w;
  t.height = h;
  t.leaves = rampOf(p, "leaf", 1, 5);
  t.leafOutline = p["leaf0"];
  t.bark = rampOf(p, "wood", 1, 4);
  t.barkOutline = p["wood0"];
  t.seed = seed;
  return t;
}

// Adds four fence pieces side by side in the top row of the sheet. They share the post and rail
// helpers and the same colours, so that they fit together on a map.
void addFence(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Rgba o = p["wood0"], d = p["wood2"], m = p["wood4"], l = p["wood5"], hl = p["wood6"];
  // Four pixels wide and lit from the left. The two cap pixels sit one row above top, so a post
  // really begins at top - 1.
  auto post = [&](Image& img, int x, int top, int bottom) {
    for (int y = top; y <= bottom; ++y) {
      img.set(x, y, l);
      img.set(x + 1, y, m);
      img.set(x + 2, y, m);
      img.set(x + 3, y, d);
    }
    img.set(x + 1, top - 1, hl);
    img.set(x + 2, top - 1, m);
  };
  auto rail = [&](Image& img, int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x) {
      img.set(x, y, hl);
      img.set(x, y + 1, m);
      img.set(x, y + 2, d);
    }
  };
  // Horizontal run: a post at the left, two rails to the right edge, so runs join.
  Image h(32, 32);
  // A radius of 16 around the centre spans the whole tile, so the shadow carries on from one piece
  // to the next.
  groundShadow(h, 16, 28.5, 16, 1.6, p["shadow"]);
  rail(h, 0, 31, 14);
  rail(h, 0, 31, 21);
  // The post follows the rails so that it stands in front of them.
  post(h, 2, 10, 28);
  outline(h, o);
  ctx.addTile("fence_h", 352, 0, h, 1, 0, "repeats to the right; ends with fence_post");
  Image v(32, 32);
  for (int y = 0; y < 32; ++y) {
    v.set(14, y, l);
    v.set(15, y, m);
    v.set(16, y, m);
    v.set(17, y, d);
  }
  // Bands at rows 4 and 20 stay 16 rows apart across the tile border too, since the next tile's
  // first band falls on row 36. Changing the step would break the repeat.
  for (int y = 0; y < 32; y += 16) {
    fillRect(v, 13, y + 4, 6, 2, hl);
    fillRect(v, 13, y + 6, 6, 1, d);
  }
  outline(v, o);
  ctx.addTile("fence_v", 384, 0, v, 1, 0, "vertical run; repeats downward");
  Image pst(32, 32);
  groundShadow(pst, 16, 28.5, 6, 1.6, p["shadow"]);
  // Uses the same columns, 14 to 17, as the upright run, and the same rows as the post of the
  // horizontal run, so it can end either one.
  post(pst, 14, 10, 28);
  outline(pst, o);
  ctx.addTile("fence_post", 416, 0, pst);
  Image gate(32, 32);
  groundShadow(gate, 16, 28.5, 16, 1.6, p["shadow"]);
  rail(gate, 4, 27, 13);
  rail(gate, 4, 27, 22);
  for (int i = 0; i < 10; ++i) gate.set(6 + i * 2, 16 + (i % 2), d);
  // The brace crosses over the rails, and the posts come last to cover the rails' ends, which
  // share columns 4 and 27 with them.
  drawLine(gate, 6, 22, 25, 14, m);
  drawLine(gate, 6, 23, 25, 15, d);
  post(gate, 1, 8, 28);
  post(gate, 27, 8, 28);
  outline(gate, o);
  ctx.addTile("fence_gate", 448, 0, gate);
}

}  // namespace

// Draws each tile and registers it at a fixed pixel position on the sheet, working through ground,
// fences, water plants, small plants, rocks, bushes, grass, trees and dead wood. Map generators
// cut some of these places by coordinate, so moving a tile means changing them too. The surface
// blobs also receive their own sheet position as arguments, which must be changed together with
// the one given to addTile.
void generateNatureTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();

  // Ground: paths, the pond and the forest canopy as blobs with 16-pixel rims.
  ctx.addTile("path_blob", 0, 0, drawSurfaceBlob(p, Surface::Path, 96, 96, 0, 0), 1, 0,
              "dirt path nine-slice: path_tl .. path_br");
  // Indexed as row, then column. The pond uses the same suffixes further down.
  const char* nine[3][3] = {{"tl", "t", "tr"}, {"l", "c", "r"}, {"bl", "b", "br"}};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) ctx.addRegion(std::string("path_") + nine[j][i], 32 * i, 32 * j, 32, 32);
  }
  ctx.addTile("path_inner", 96, 0, drawSurfaceBlob(p, Surface::Path, 64, 64, 96, 0, true), 1, 0,
              "inner corners: path_inner_br (grass at its lower right) .. path_inner_tl");
  // Each quarter is named after the corner that holds the grass, which is the opposite of its
  // place in the block: the upper left quarter is path_inner_br.
  ctx.addRegion("path_inner_br", 96, 0, 32, 32);
  ctx.addRegion("path_inner_bl", 128, 0, 32, 32);
  ctx.addRegion("path_inner_tr", 96, 32, 32, 32);
  ctx.addRegion("path_inner_tl", 128, 32, 32, 32);
  {
    Image stones(32, 32);
    const Rgba shade = p["shadow"];
    const int spots[][3] = {{8, 8, 5}, {22, 10, 4}, {12, 22, 5}, {25, 24, 4}};
    // The shadows are finished before the first stone is drawn, so no shadow falls across a
    // neighbouring stone.
    for (const auto& s : spots) {
      groundShadow(stones, s[0] + 1, s[1] + 2, s[2] + 0.5, s[2] * 0.6, shade);
    }
    for (const auto& s : spots) {
      shadeBall(stones, s[0], s[1], s[2], s[2] * 0.65, {p["stone2"], p["stone3"], p["stone4"], p["stone5"]}, 0.05);
    }
    outline(stones, p["stone1"]);
    ctx.addTile("path_stones", 160, 0, stones, 1, 0, "stepping stones");
  }
  {
    Image patch(64, 64);
    Image fill = drawSurfaceFill(p, Surface::Path, 64, 64, 192, 0);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Distances are scaled so that 1 is the edge of an ellipse 29 pixels wide and 22 tall on
        // each side of the centre.
        const double dx = (x + 0.5 - 32) / 29, dy = (y + 0.5 - 32) / 22;
        // The same wobble is added to all three limits below, so the dark bands follow the uneven
        // edge instead of cutting across it.
        const double wob = 0.06 * (periodicNoise(x, y, 8, 64, 5) - 0.5);
        const double r = dx * dx + dy * dy;
        if (r > 1 + wob) continue;
        // r is a squared distance, so the limits are closer to the edge than they look: 0.88 is
        // about 0.94 of the radius, which leaves an outer band nearly 2 pixels wide at the sides.
        patch.set(x, y, r > 0.88 + wob ? p["dirt1"] : r > 0.78 + wob ? p["dirt2"] : fill.at(x, y));
      }
    }
    ctx.addTile("path_patch", 192, 0, patch, 1, 0, "round patch of trodden earth");
  }
  ctx.addTile("pond_blob", 160, 192, drawSurfaceBlob(p, Surface::Pond, 96, 96, 160, 192), 1, 0,
              "pond nine-slice pond_tl .. pond_br; also the 16-pixel water autotile");
  // Must match the position given to pond_blob above, since the nine regions are measured from it.
  const int pondX = 160, pondY = 192;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      std::string note;
      // Only the middle column serves the river rows, so only its three cells carry a note.
      if (i == 1 && j == 0) note = "river top row";
      if (i == 1 && j == 1) note = "open water; river middle rows";
      if (i == 1 && j == 2) note = "river bottom row";
      ctx.addRegion(std::string("pond_") + nine[j][i], pondX + 32 * i, pondY + 32 * j, 32, 32, note);
    }
  }
  ctx.addTile("pond_inner", 80, 208, drawSurfaceBlob(p, Surface::Pond, 64, 64, 80, 208, true), 1, 0,
              "inner corners: pond_inner_br (land at its lower right) .. pond_inner_tl");
  ctx.addRegion("pond_inner_br", 80, 208, 32, 32);
  ctx.addRegion("pond_inner_bl", 112, 208, 32, 32);
  ctx.addRegion("pond_inner_tr", 80, 240, 32, 32);
  ctx.addRegion("pond_inner_tl", 112, 240, 32, 32);
  ctx.addTile("forest_blob", 80, 112, drawSurfaceBlob(p, Surface::Forest, 64, 64, 80, 112), 1, 0,
              "dense tree canopy: forest_tl .. forest_br, forest in the middle");
  // The repeating canopy is the middle of the 64-pixel blob, 16 pixels in from each side. It
  // therefore overlaps a quarter of each corner region below.
  ctx.addRegion("forest", 96, 128, 32, 32, "canopy, repeats in both directions");
  ctx.addRegion("forest_tl", 80, 112, 32, 32);
  ctx.addRegion("forest_tr", 112, 112, 32, 32);
  ctx.addRegion("forest_bl", 80, 144, 32, 32);
  ctx.addRegion("forest_br", 112, 144, 32, 32);
  // Ends at row 192, exactly where the pond blob begins in the same columns.
  ctx.addTile("forest_clearing", 160, 96, drawSurfaceBlob(p, Surface::Forest, 96, 96, 160, 96, true, 16), 1, 0,
              "canopy around a clearing (forest inner corners)");
  // Spans columns 0 to 351 and rows 96 to 287, so it takes in the forest, the pond and the water
  // plants as well. The flower row starts directly below it.
  ctx.addRegion("river_scene", 0, 96, 352, 192, "the nest's stored river sprite: lay it under the river rows");

  // River bank path: a straight piece that repeats to the right.
  {
    Image piece(32, 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // The two edges read the rim at different offsets, x + 288 and x + 320, so they do not
        // mirror each other.
        const double top = 8 + rimInset(Surface::Path, 288 + x, 0), bottom = 24 - rimInset(Surface::Path, 320 + x, 0);
        // Distance to the nearer edge of the path. A negative value lies outside and stays
        // transparent; the first two pixels inside form the darker border.
        const double depth = std::min(y + 0.5 - top, bottom - (y + 0.5));
        if (depth < 0) continue;
        piece.set(x, y,
                  depth < 1   ? p["dirt1"]
                  : depth < 2 ? p["dirt2"]
                              : drawSurfaceFill(p, Surface::Path, 1, 1, 288 + x, 64 + y).at(0, 0));
      }
    }
    ctx.addTile("river_path", 288, 64, piece, 1, 0, "path along the river bank; repeats to the right");
  }
  addFence(ctx);

  // Water plants and stones inside the river scene's free corners.
  {
    Image pad(32, 32);
    const Ramp lily = {p["leaf1"], p["leaf2"], p["leaf3"], p["leaf5"]};
    // The dark ellipse goes down first, shifted one pixel right and two down, so a strip of it
    // shows beside the leaf as its shadow.
    fillEllipse(pad, 17, 19, 10, 6, p["water1"]);
    shadeBall(pad, 16, 17, 10, 6, lily, 0.1);
    for (int i = 0; i < 5; ++i) pad.set(16 + i, 17 - i / 2, p["water3"]);  // the notch
    // Runs before the small pad is painted, so only the large one gets this edge.
    innerEdge(pad, p["leaf0"], true);
    fillEllipse(pad, 8, 9, 5, 3, p["water1"]);
    shadeBall(pad, 7, 8, 5, 3, lily, 0.15);
    ctx.addTile("lily_pads", 0, 96, pad);
    // Works on a copy, so the flower does not appear on the plain pads already added.
    Image bloom = pad;
    const Ramp petal = {p["pink0"], p["pink1"], p["pink2"], p["white"]};
    shadeBall(bloom, 14, 14, 3.5, 2.5, petal, 0.2);
    bloom.set(14, 13, p["yellow2"]);
    ctx.addTile("lily_pad_flower", 0, 128, bloom);
    BushStyle reedsStyle;
    Image reeds(32, 32);
    for (int i = 0; i < 9; ++i) {
      const int x = 6 + i * 2 + (i % 3);
      // Stalks are 12 to 23 pixels long and grow upward from row 29.
      const int len = 12 + static_cast<int>(hash01(i, 1, 9) * 12);
      for (int k = 0; k < len; ++k) {
        // Odd stalks bend: their top three pixels move one column to the right.
        reeds.set(x + (k > len - 4 && i % 2 ? 1 : 0), 29 - k,
                  k < 3         ? p["leaf1"]
                  : k < len / 2 ? p["leaf2"]
                                : p["leaf4"]);
      }
      if (i % 3 == 1) {
        // Stalks 1, 4 and 7 carry a head three pixels wide. The i % 2 term follows the bend, and
        // the head's lowest row overlaps the stalk's tip, so the two stay joined.
        fillRect(reeds, x - 1 + (i % 2), 29 - len - 3, 3, 5, p["wood1"]);
        reeds.set(x + (i % 2), 29 - len - 3, p["wood3"]);
      }
    }
    outline(reeds, p["leaf0"]);
    ctx.addTile("reeds", 0, 160, reeds, 1, 0, "cattails for a pond or river edge");
    RockStyle rs;
    rs.stone = rampOf(p, "stone", 1, 5);
    rs.outlineColour = p["stone0"];
    rs.rx = 11;
    rs.ry = 7;
    rs.moss = true;
    // The water ellipses below take the place of the ground shadow.
    rs.shadow = false;
    rs.seed = 77;
    Image wet = drawRock(p, rs);
    Image inWater(32, 32);
    // The smaller ellipse covers the middle of the larger one, leaving a ring of water5 around the
    // rock's foot.
    fillEllipse(inWater, 16, 27, 14, 3.5, p["water5"]);
    fillEllipse(inWater, 16, 27, 12, 2.5, p["water2"]);
    inWater.draw(wet, 0, -1);
    ctx.addTile("rock_in_water", 0, 192, inWater);
  }

  // Flowers and small ground things, a row of 32-pixel tiles.
  struct FlowerKind {
    const char* name;
    const char* shade;
    const char* petal;
    const char* light;
    const char* centre;
  };
  const FlowerKind flowers[] = {
      {"flowers_red", "red1", "red3", "red4", "yellow2"},
      {"flowers_yellow", "yellow0", "yellow1", "yellow3", "orange1"},
      {"flowers_white", "stone4", "stone5", "white", "yellow1"},
      {"flowers_purple", "purple1", "purple2", "purple3", "yellow2"},
      {"flowers_blue", "blue0", "blue1", "blue2", "white"},
      {"flowers_pink", "pink0", "pink1", "pink2", "yellow2"},
  };
  int fx = 0;
  for (const FlowerKind& f : flowers) {
    const Ramp r = {p[f.shade], p[f.petal], p[f.light]};
    // The column offset also serves as the seed, giving 100, 132, 164 and so on. Reordering the
    // list therefore changes the pictures as well as the places.
    ctx.addTile(f.name, fx, 288, drawFlowers(p, 32, 32, r, p[f.centre], 8, 100 + fx));
    fx += 32;
  }
  {
    // Spacing between heads is checked only within one call, so flowers of different colours may
    // overlap; the later layer wins.
    Image mixed = drawFlowers(p, 32, 32, {p["red1"], p["red3"], p["red4"]}, p["yellow2"], 3, 7);
    mixed.draw(drawFlowers(p, 32, 32, {p["yellow0"], p["yellow1"], p["yellow3"]}, p["orange1"], 3, 8), 0, 0);
    mixed.draw(drawFlowers(p, 32, 32, {p["blue0"], p["blue1"], p["blue2"]}, p["white"], 2, 9), 0, 0);
    ctx.addTile("flowers_mixed", 192, 288, mixed);
  }
  {
    Image clover(32, 32);
    for (int i = 0; i < 7; ++i) {
      const int x = 5 + static_cast<int>(hash01(i, 1, 3) * 22), y = 6 + static_cast<int>(hash01(i, 2, 3) * 20);
      clover.set(x, y, p["leaf5"]);
      clover.set(x + 1, y, p["leaf4"]);
      clover.set(x, y + 1, p["leaf4"]);
      clover.set(x + 1, y + 1, p["leaf3"]);
      clover.set(x - 1, y + 1, p["leaf4"]);
      clover.set(x, y + 2, p["leaf2"]);
      // Sprigs 0, 3 and 6 also get a small flower on a stem beside the leaves.
      if (i % 3 == 0) {
        clover.set(x + 3, y - 2, p["white"]);
        clover.set(x + 3, y - 1, p["pink2"]);
        clover.set(x + 3, y, p["leaf2"]);
      }
    }
    ctx.addTile("clover", 224, 288, clover);
  }
  // Paints one group of three mushrooms in the given cap colours. The positions are fixed, so both
  // kinds have the same shape.
  auto mushrooms = [&](const std::string& name, int x, const char* cap, const char* capLight, const char* capDark) {
    Image m(32, 32);
    const int spots[][3] = {{11, 22, 5}, {20, 25, 4}, {16, 17, 3}};
    for (const auto& s : spots) groundShadow(m, s[0], s[1] + 2, s[2] + 1, 1.5, p["shadow"]);
    for (const auto& s : spots) {
      fillRect(m, s[0] - 1, s[1] - s[2] / 2, 3, s[2] / 2 + 2, p["cream"]);
      m.set(s[0] + 1, s[1], p["stone4"]);
      for (int y = 0; y < s[2]; ++y) {
        // Integer division shapes the dome from the bottom up. For size 5 the half widths are 5,
        // 5, 5, 4 and 2, so the rows are 11, 11, 11, 9 and 5 pixels wide.
        const int half = s[2] - y * y / s[2];
        for (int dx = -half; dx <= half; ++dx) {
          // The lowest row is the shaded underside, and the light colour is kept for the upper
          // left.
          const Rgba c = y == 0 ? p[capDark] : (dx < 0 && y > s[2] / 2) ? p[capLight] : p[cap];
          m.set(s[0] + dx, s[1] - s[2] / 2 - y, c);
        }
      }
      m.set(s[0] - 1, s[1] - s[2] / 2 - s[2] + 2, p["white"]);
    }
    outline(m, p["ink"]);
    ctx.addTile(name, x, 288, m);
  };
  mushrooms("mushrooms_red", 256, "red3", "red4", "red1");
  mushrooms("mushrooms_brown", 288, "wood4", "wood5", "wood2");
  {
    Image peb(32, 32);
    for (int i = 0; i < 6; ++i) {
      const double x = 5 + hash01(i, 1, 31) * 22, y = 8 + hash01(i, 2, 31) * 18, r = 1.5 + hash01(i, 3, 31) * 2;
      groundShadow(peb, x + 1, y + 1.5, r + 0.5, r * 0.6, p["shadow"]);
      shadeBall(peb, x, y, r, r * 0.7, {p["stone2"], p["stone3"], p["stone4"], p["stone5"]});
    }
    outline(peb, p["stone1"]);
    ctx.addTile("pebbles", 320, 288, peb);
  }

  // Rocks.
  RockStyle rock;
  rock.stone = rampOf(p, "stone", 1, 5);
  rock.outlineColour = p["stone0"];
  rock.rx = 9;
  rock.ry = 6;
  rock.seed = 3;
  ctx.addTile("rock_small", 0, 320, drawRock(p, rock));
  rock.rx = 12;
  rock.ry = 9;
  rock.moss = true;
  rock.seed = 4;
  ctx.addTile("rock_mossy", 32, 320, drawRock(p, rock));
  rock.width = 64;
  rock.height = 64;
  rock.rx = 26;
  rock.ry = 19;
  rock.moss = false;
  rock.pebbles = 3;
  rock.seed = 5;
  ctx.addTile("rock_big", 64, 320, drawRock(p, rock), 1, 0, "solid");
  // Size and the three pebbles carry over from rock_big.
  rock.rx = 28;
  rock.ry = 24;
  rock.moss = true;
  rock.seed = 6;
  ctx.addTile("boulder_mossy", 128, 320, drawRock(p, rock), 1, 0, "solid");
  rock.width = 32;
  rock.height = 32;
  rock.rx = 13;
  rock.ry = 5;
  // Moss and pebbles have to be switched off again after the boulder.
  rock.moss = false;
  rock.pebbles = 0;
  rock.seed = 8;
  ctx.addTile("rock_flat", 192, 320, drawRock(p, rock));

  // Bushes.
  BushStyle bush;
  bush.leaves = rampOf(p, "leaf", 1, 6);
  bush.outlineColour = p["leaf0"];
  bush.seed = 21;
  bush.clumps = 3;
  ctx.addTile("bush_small", 0, 384, drawBush(p, bush));
  bush.seed = 22;
  bush.dots = {p["red3"], p["red4"]};
  bush.dotCount = 7;
  ctx.addTile("bush_berries", 32, 384, drawBush(p, bush));
  bush.seed = 23;
  bush.dots = {p["pink1"], p["pink2"], p["white"]};
  bush.dotCount = 8;
  ctx.addTile("bush_flowering", 64, 384, drawBush(p, bush));
  bush.width = 64;
  bush.height = 32;
  bush.clumps = 5;
  // Clears the blossoms of the bush before, so that the hedge and the plain bush stay green.
  bush.dots = {};
  bush.dotCount = 0;
  bush.seed = 24;
  ctx.addTile("hedge", 96, 384, drawBush(p, bush), 1, 0, "solid");
  bush.width = 32;
  bush.height = 32;
  bush.clumps = 4;
  bush.seed = 25;
  ctx.addTile("bush", 448, 608, drawBush(p, bush), 1, 0, "the bush beside generated trees");

  // Grass tufts (the south clearing of the nest cuts these four).
  const Ramp blades = {p["grass1"], p["grass2"], p["grass3"], p["grass4"], p["grass5"]};
  const Ramp fieldBlades = {p["field0"], p["field1"], p["field3"], p["field4"], p["field5"]};
  for (int i = 0; i < 4; ++i) {
    // Even tufts use meadow colours and odd ones field colours. Counts are 12, 14, 16 and 18, all
    // above 10, so each tuft has three roots.
    Image t = drawGrassTuft(p, 32, 32, i % 2 ? fieldBlades : blades, 12 + i * 2, 60 + i);
    // Flowers are drawn over the blades of the last tuft. Their picture is only 20 rows high and
    // starts at row 6, which keeps them off the tile's bottom rows.
    if (i == 3) t.draw(drawFlowers(p, 32, 20, {p["yellow0"], p["yellow1"], p["yellow3"]}, p["orange1"], 2, 61), 0, 6);
    ctx.addTile(std::string("grass_tuft_") + static_cast<char>('a' + i), 192 + 32 * i, 448, t);
  }
  ctx.addTile("tall_grass", 0, 448, drawGrassTuft(p, 32, 32, blades, 20, 70));
  {
    Image tg(64, 32);
    // Three tufts with different seeds overlap at offsets 0, 20 and 36, so the wide tile does not
    // show a repeat. The last has 10 blades and thus only two roots.
    tg.draw(drawGrassTuft(p, 32, 32, blades, 12, 71), 0, 0);
    tg.draw(drawGrassTuft(p, 32, 32, blades, 12, 72), 20, 1);
    tg.draw(drawGrassTuft(p, 32, 32, blades, 10, 73), 36, 0);
    ctx.addTile("tall_grass_wide", 32, 448, tg);
  }

  // Trees. The five on row 480 and the one at 480, 544 are the ones the night forest cuts.
  TreeStyle sap = leafyTree(p, 32, 64, 31);
  sap.canopyTop = 18;
  sap.canopyBottom = 48;
  sap.trunkWidth = 4;
  sap.clumps = 5;
  ctx.addTile("tree_sapling", 352, 480, drawTree(p, sap), 1, 0, "young tree");
  TreeStyle oak = leafyTree(p, 64, 64, 32);
  oak.canopyTop = 1;
  oak.canopyBottom = 48;
  oak.trunkWidth = 8;
  oak.clumps = 8;
  ctx.addTile("tree_oak", 384, 480, drawTree(p, oak), 1, 0, "solid at its trunk");
  TreeStyle round = leafyTree(p, 64, 64, 33);
  round.canopyTop = 2;
  round.canopyBottom = 50;
  round.canopyWidth = 0.84;
  round.clumps = 7;
  // Swaps the leaf family for grass greens, which sets this tree apart from the oak beside it.
  round.leaves = {p["grass0"], p["grass1"], p["grass2"], p["grass3"], p["grass4"]};
  round.leafOutline = p["leaf0"];
  ctx.addTile("tree_round", 448, 480, drawTree(p, round), 1, 0, "solid at its trunk");
  TreeStyle poplar = leafyTree(p, 32, 64, 34);
  poplar.canopyTop = 1;
  poplar.canopyBottom = 52;
  poplar.canopyWidth = 0.86;
  poplar.trunkWidth = 5;
  poplar.clumps = 6;
  ctx.addTile("tree_poplar", 512, 480, drawTree(p, poplar), 1, 0, "tall and narrow");
  TreeStyle fruit = leafyTree(p, 64, 64, 35);
  fruit.canopyTop = 3;
  fruit.canopyBottom = 46;
  fruit.clumps = 7;
  // Nine dots over three colours use each one three times as the main colour, provided all nine
  // find room.
  fruit.fruit = {p["red3"], p["red4"], p["red2"]};
  fruit.fruitCount = 9;
  ctx.addTile("tree_apple", 480, 544, drawTree(p, fruit), 1, 0, "solid at its trunk");
  TreeStyle pine = leafyTree(p, 32, 64, 36);
  pine.conifer = true;
  pine.canopyTop = 1;
  pine.canopyBottom = 54;
  pine.canopyWidth = 0.95;
  // For a conifer this sets the number of tiers, half of it: 8 gives four.
  pine.clumps = 8;
  pine.trunkWidth = 4;
  pine.leaves = {p["leaf0"], p["leaf1"], p["leaf2"], p["leaf3"], p["leaf4"]};
  ctx.addTile("tree_pine", 0, 480, drawTree(p, pine));
  TreeStyle blossom = leafyTree(p, 64, 64, 37);
  // Repeating an entry gives that colour two steps of the ramp, so the two darker pinks cover more
  // of the crown than the light ones.
  blossom.leaves = {p["pink0"], p["pink0"], p["pink1"], p["pink1"], p["pink2"], p["purple4"]};
  blossom.leafOutline = p["red0"];
  blossom.canopyTop = 3;
  blossom.canopyBottom = 44;
  blossom.clumps = 7;
  ctx.addTile("tree_blossom", 32, 480, drawTree(p, blossom), 1, 0, "cherry in bloom");
  // Copied after pine is complete, so it keeps the height, tiers and colours. Only width, seed and
  // proportions differ.
  TreeStyle bigPine = pine;
  bigPine.width = 64;
  bigPine.seed = 38;
  bigPine.canopyWidth = 0.8;
  bigPine.trunkWidth = 6;
  ctx.addTile("tree_pine_big", 96, 480, drawTree(p, bigPine));
  TreeStyle dead = leafyTree(p, 32, 64, 39);
  dead.bare = true;
  dead.trunkWidth = 5;
  // Without leaves these two values still matter, since they place the trunk's upper end and the
  // branches.
  dead.canopyTop = 6;
  dead.canopyBottom = 50;
  ctx.addTile("tree_bare", 160, 480, drawTree(p, dead));

  // Stumps and logs.
  {
    const Ramp bark = rampOf(p, "wood", 1, 4);
    Image stump(32, 32);
    groundShadow(stump, 16, 27, 12, 2.5, p["shadow"]);
    for (int y = 14; y <= 26; ++y) {
      // The foot widens by one pixel on rows 22 and 23 and by two from row 24, like the roots of a
      // standing tree.
      const int half = 8 + (y >= 24 ? 2 : y >= 22 ? 1 : 0);
      for (int x = 16 - half; x < 16 + half; ++x) {
        const double u = (x - (16 - half) + 0.5) / (2.0 * half);
        stump.set(x, y, bark[u < 0.3 ? 3 : u < 0.7 ? 2 : 1]);
      }
    }
    // Ellipses of shrinking size in alternating colours form the rings of the cut face. They cover
    // the first bark rows, so they must come after the bark.
    fillEllipse(stump, 16, 14, 8, 3.2, p["wood5"]);
    fillEllipse(stump, 16, 14, 5.5, 2, p["wood6"]);
    fillEllipse(stump, 16, 14, 3, 1, p["wood5"]);
    stump.set(16, 14, p["wood4"]);
    outline(stump, p["wood0"]);
    ctx.addTile("stump", 192, 480, stump);
    Image log(64, 32);
    groundShadow(log, 32, 26, 28, 2.5, p["shadow"]);
    for (int x = 6; x < 56; ++x) {
      for (int y = 13; y <= 25; ++y) {
        const double v = (y - 13 + 0.5) / 13.0;
        // The log lies on its side, so the bands run from light at the top to dark at the bottom.
        Rgba c = bark[v < 0.25 ? 3 : v < 0.65 ? 2 : v < 0.9 ? 1 : 0];
        // Dividing x by 3 makes the dark marks three pixels long along the grain, the sideways
        // counterpart of the furrows on a trunk.
        if (hash01(x / 3, y, 5) < 0.12) c = bark[0];
        log.set(x, y, c);
      }
    }
    // The cut end is centred on column 56, where the bark stops, so half of it covers the bark's
    // edge.
    fillEllipse(log, 56, 19, 4, 6.5, p["wood5"]);
    fillEllipse(log, 56, 19, 2.5, 4.5, p["wood6"]);
    log.set(56, 19, p["wood4"]);
    log.set(56, 18, p["wood4"]);
    // Five single leaf-coloured pixels on the top row, at columns 20 to 44 in steps of 6.
    for (int i = 0; i < 5; ++i) log.set(20 + i * 6, 13, p["leaf3"]);
    outline(log, p["wood0"]);
    ctx.addTile("log", 224, 480, log, 1, 0, "solid");
  }
}

}  // namespace qwib::spritebuild
