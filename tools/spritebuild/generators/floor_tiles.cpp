// The expedition floors' tile sets, one sheet a biome: the scorched dunes (tileset7.png), the
// tidebreak strand (tileset8.png), the ocean depths (tileset11.png), the frozen depths
// (snow-tileset.png), the mirewood swamp (tilesetswamp.png) and the graveyard (Graveyard.png).
// Each has a wall block for the floor's hand-laid walls, obstacles that stand in the way,
// decorations to scatter and a dais for the portals.
#include <cmath>

#include "tools/spritebuild/generators/biome_kit.h"
#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

// Paints scenery pictures pixel by pixel and hands them, by name, to a sheet packer. A generate
// function reads its colours from the context's palette, groups them into ramps that its pictures
// share, and then fills one small Image after another before adding it to the sheet. Paint order
// matters, since later shapes cover earlier ones: usually shadow, body, details, and the outline
// near the end. The variation comes from fixed seed numbers, so changing a seed changes the look
// of its picture. The text passed along with a picture tells whoever lays the tiles whether it
// blocks the way, repeats or gives light; nothing here acts on it.
constexpr double kPi = 3.14159265358979323846;

// A soft-edged blob of ground colour for patches laid on a plain floor (w × h, dithered rim).
Image groundPatch(const Ramp& r, int w, int h, uint32_t seed) {
  // w and h are used as divisors, so both must be above zero.
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
      // d is 0 in the middle and 1 on the ellipse that touches the picture's sides. The noise
      // pushes it up or down from place to place, which turns the smooth ellipse into a ragged
      // blob.
      const double d = std::sqrt(dx * dx + dy * dy) + (valueNoise(x, y, 6, seed) - 0.5) * 0.35;
      // Between 0.8 and 1 the dither drops more and more pixels: at d = 0.9 the threshold is 0.5,
      // at d = 1 it is 1. Skipped pixels stay transparent, so the floor below shows through the
      // rim.
      if (d > 1 || (d > 0.8 && bayer4(x, y) < (d - 0.8) * 5)) continue;
      // The tone uses seed + 1 so that light and dark spots do not follow the shape of the rim.
      img.set(x, y, rampAt(r, 0.3 + valueNoise(x, y, 5, seed + 1) * 0.5, x, y, 0.4));
    }
  }
  return img;
}

// A pool of a liquid, drawn whole: a rim of `bank`, the liquid in `liquid`, w × h.
Image pool(const Palette& p, const Ramp& bank, const Ramp& liquid, int w, int h, uint32_t seed) {
  // w and h must be above 2, because half of each less one is a divisor below.
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double a = std::atan2(y + 0.5 - h / 2.0, x + 0.5 - w / 2.0);
      // The angle is multiplied by whole numbers, 5 and 9, so the waves meet where atan2 jumps
      // from pi to -pi; a fraction would leave a step in the left shore. The radius varies between
      // 0.9 and 1.1 of the plain ellipse.
      const double wob = 1 + 0.06 * std::sin(a * 5 + seed) + 0.04 * std::sin(a * 9);
      const double dx = (x + 0.5 - w / 2.0) / (w / 2.0 - 1), dy = (y + 0.5 - h / 2.0) / (h / 2.0 - 1);
      const double d = std::sqrt(dx * dx + dy * dy) / wob;
      if (d > 1) continue;
      Rgba c;
      // The outer 14 percent is the bank. 0.93 is the middle of that band, so its tone runs from
      // 0.71 beside the liquid to 0.29 at the outside, then gains 0.15 in the upper half and loses
      // 0.15 in the lower, which makes the pool look sunken.
      if (d > 0.86) {
        c = rampAt(bank, 0.5 + (0.93 - d) * 3 + (dy < 0 ? 0.15 : -0.15), x, y);
      } else {
        // depth is 0 at the bank and 1 in the centre, so the liquid's tone falls from 0.75 to 0.15
        // toward the middle.
        const double depth = 1 - d / 0.86;
        c = rampAt(liquid, 0.75 - depth * 0.6, x, y, 0.3);
        // Slanted glints in the ramp's last colour, where the sine is near its peak. The depth
        // test keeps them away from the bank.
        if (std::sin(x * 0.5 + y * 0.2 + seed) > 0.93 && depth > 0.2) c = liquid.back();
      }
      img.set(x, y, c);
    }
  }
  outline(img, bank[0]);
  return img;
}

// A row of little pictures scattered over a transparent tile (shells, pebbles, bones).
template <typename Draw>
Image scatter(int w, int h, int count, uint32_t seed, Draw draw) {
  // draw is called with the picture, a spot and the running number i, which it can use to vary
  // colour or size. Later pictures may land on earlier ones.
  Image img(w, h);
  for (int i = 0; i < count; ++i) {
    // The second argument, 1 for x and 2 for y, gives the two coordinates separate hashes; with
    // the same one the spots would fall along a line. On a 32 × 32 tile both stay at or below 27,
    // so a drawing reaching at most 4 pixels from its spot fits.
    const int x = 4 + static_cast<int>(hash01(i, 1, seed) * (w - 8));
    const int y = 6 + static_cast<int>(hash01(i, 2, seed) * (h - 10));
    draw(img, x, y, i);
  }
  return img;
}

// Builds a tapering shaft from slices one pixel high, then adds a pointed cap, a column of marks
// and the outline. ink colours the outline and mark the carving. h must be above 8, since the
// shaft's height divides t.
Image tallStone(const Palette& p, const Ramp& r, Rgba ink, int w, int h, int topW, uint32_t seed, Rgba mark) {
  Image img(w, h);
  groundShadow(img, w / 2.0, h - 3, w * 0.4, 2.5, p["shadow"]);
  const int bottom = h - 4, top = 4;
  for (int y = top; y <= bottom; ++y) {
    const double t = static_cast<double>(y - top) / (bottom - top);
    // Half the slice's width, going from topW / 2 at the top to 0.36 of w at the foot. With w = 32
    // and topW = 8 it grows from 4 to 11, so the shaft widens from 8 to 22 pixels.
    const int half = static_cast<int>(topW / 2.0 + (w * 0.36 - topW / 2.0) * t);
    cylinder(img, w / 2 - half, y, half * 2, 1, r);
  }
  // The cap is as wide as the first slice, so it sits flush on the shaft, and it ends at row 1,
  // inside the picture.
  fillPolygon(img, {{w / 2.0 - topW / 2.0, top + 0.0}, {w / 2.0, top - 3.0}, {w / 2.0 + topW / 2.0, top + 0.0}}, r.back());
  // Small V shapes, 7 rows apart, clear of the cap and the foot. A 64-pixel stone gets six,
  // starting at rows 12, 19, 26, 33, 40 and 47.
  for (int y = top + 8; y < bottom - 6; y += 7) {
    img.set(w / 2 - 1, y, mark);
    img.set(w / 2, y + 1, mark);
    img.set(w / 2 + 1, y, mark);
  }
  (void)seed;
  outline(img, ink);
  return img;
}

// kind 0 is the rounded slab and 1 the cross; other values give the cracked stone, the one shape
// that uses the seed. The three shapes share the shadow, the earth and the outline.
Image tombstone(const Palette& p, int kind, uint32_t seed) {
  Image img(32, 32);
  const Ramp st = ramp(p, {"stone1", "stone2", "stone3", "stone4"});
  groundShadow(img, 16, 28, 11, 2, p["shadow"]);
  // The mound of earth goes down before the stone, so the stone's foot covers its middle and seems
  // to stand in it.
  fillEllipse(img, 16, 28, 10, 2.5, p["dirt0"]);
  if (kind == 0) {  // rounded slab
    cylinder(img, 9, 11, 14, 16, st);
    // The ellipse's radius of 7 is half the slab's width of 14, so it rounds off the top without a
    // step. The lighter one, a pixel up and to the left, leaves a darker edge on the right.
    fillEllipse(img, 16, 11, 7, 5, st[2]);
    fillEllipse(img, 15, 10, 5, 3.5, st[3]);
    drawLine(img, 12, 15, 20, 15, st[0]);
    drawLine(img, 12, 18, 19, 18, st[0]);
  } else if (kind == 1) {  // cross
    cylinder(img, 14, 6, 5, 22, st);
    // The arm is 17 wide and the shaft 5; both are centred on column 16, so the cross is
    // symmetrical. Keep both widths odd if you change them.
    cylinder(img, 8, 11, 17, 4, st);
  } else {  // leaning, cracked
    fillPolygon(img, {{9, 27}, {11, 10}, {15, 7}, {20, 8}, {23, 12}, {22, 27}}, st[2]);
    fillPolygon(img, {{11, 12}, {15, 8}, {19, 9}, {14, 14}}, st[3]);
    drawLine(img, 15, 10, 18, 20, st[0]);
    // Five flecks of green, one a row from 20 to 24, at a column between 10 and 21 picked by the
    // seed.
    for (int i = 0; i < 5; ++i) img.set(10 + static_cast<int>(hash01(i, 1, seed) * 12), 20 + i, p["leaf1"]);
  }
  outline(img, p["ink"]);
  return img;
}

}  // namespace

// Makes the garden set: a hedge, roses, thorns, night flowers, a fountain and a dais. The hedge's
// ramp weaves two colour families together, and the roses and thorns borrow from it so that they
// match.
void generateLilithTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp hedge = ramp(p, {"echo0", "purple0", "echo1", "purple1", "echo2", "echo3"});
  SheetPacker pack(ctx);
  // The hedge: leafy masses that tile, and its front, darker toward its foot.
  auto leafy = [&](int w, int h, uint32_t seed, bool front) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Both layers of noise have a period of 32, the tile's width, so the left and right edges
        // join. The weights 0.6 and 0.4 add up to 1, coarse clumps counting more than fine leaves.
        const double n = periodicNoise(x, y, 4, 32, seed) * 0.6 + periodicNoise(x, y, 8, 32, seed + 1) * 0.4;
        double lit = 0.2 + n * 0.75;
        // The front gains 0.15 of light at its top row, breaks even at 30 percent of its height
        // and loses about 0.34 at the foot. Because of this slope it matches its neighbours
        // sideways but not above and below.
        if (front) lit -= (y - h * 0.3) / h * 0.5;
        img.set(x, y, rampAt(hedge, lit, x, y, 0.3));
      }
    }
    if (front) {
      // Two dark rows at the foot draw a firm line where the hedge meets the ground.
      for (int x = 0; x < w; ++x) {
        img.set(x, h - 1, p["ink"]);
        img.set(x, h - 2, p["echo0"]);
      }
    }
    return img;
  };
  pack.add("lilith_hedge_top", leafy(32, 32, 1501, false), "the top of a thorn hedge; repeats; solid");
  pack.add("lilith_hedge", leafy(32, 64, 1502, true), "thorn hedge front: lay in rows below its top, solid");
  {
    BushStyle roses;
    roses.leaves = ramp(p, {"echo0", "purple0", "echo1", "mint0"});
    roses.outlineColour = p["echo0"];
    roses.seed = 1503;
    roses.dots = {p["red3"], p["pink1"], p["red2"]};
    roses.dotCount = 7;
    pack.add("lilith_roses", drawBush(p, roses), "a rose bush");
  }
  {
    Image thorns(32, 32);
    groundShadow(thorns, 16, 28, 11, 2, p["shadow"]);
    for (int k = 0; k < 7; ++k) {
      // Seven stems fan out over the upper half circle, 0.3 radians short of level at both ends. y
      // grows downward, so negative angles point up: k = 3 gives -pi / 2, a stem straight up, 20
      // pixels tall.
      const double a = -kPi + 0.3 + k * (kPi - 0.6) / 6;
      const int x1 = static_cast<int>(16 + std::cos(a) * 13), y1 = static_cast<int>(27 + std::sin(a) * 20);
      drawLine(thorns, 16, 27, x1, y1, p["echo1"]);
      // A thorn one column to the right of the stem's midpoint.
      thorns.set((16 + x1) / 2 + 1, (27 + y1) / 2, p["horn1"]);
    }
    outline(thorns, p["echo0"]);
    pack.add("lilith_thorns", thorns, "a thorn bramble; solid");
  }
  pack.add("lilith_flowers", drawFlowers(p, 32, 32, ramp(p, {"purple2", "purple3", "purple4"}), p["yellow2"], 9, 1504),
           "night flowers");
  {
    Image fountain(64, 64);
    const Ramp st = ramp(p, {"stone1", "stone2", "stone3", "stone4", "stone5"});
    groundShadow(fountain, 32, 59, 30, 3.5, p["shadow"]);
    // The basin is stacked from the outside in: a dark ellipse two rows lower shows as the outer
    // wall, then come the lip, the water and a glint. Swapping them would bury the smaller ones.
    fillEllipse(fountain, 32, 48, 29, 11, st[0]);
    fillEllipse(fountain, 32, 46, 27, 9, st[2]);
    fillEllipse(fountain, 32, 46, 23, 7, p["water1"]);
    fillEllipse(fountain, 28, 44, 10, 3, p["water3"]);
    // The pillar's last row is 45, just above the water's centre line, so it seems to rise from
    // the middle of the basin. The bowl and the jet are then drawn over its top.
    cylinder(fountain, 28, 18, 8, 28, st);
    fillEllipse(fountain, 32, 18, 10, 4, st[3]);
    fillEllipse(fountain, 32, 16, 4, 7, p["water4"]);
    fountain.set(32, 10, p["water6"]);
    outline(fountain, p["ink"]);
    pack.add("lilith_fountain", fountain, "solid");
  }
  pack.add("lilith_dais", biomeDais(ramp(p, {"echo0", "echo1", "echo2", "echo3"}), p["ink"], p["cyan2"]),
           "portal dais");
}

// The sandstone ramp is shared by the walls, obelisk, column and dais, so changing it recolours
// them together.
void generateDunesTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp sandstone = ramp(p, {"sand0", "sand1", "sand2", "sand3", "sand5", "sand6"});
  SheetPacker pack(ctx);
  pack.add("dunes_wall", biomeWall(sandstone, p["wood0"], 301, 20, 16, 8),
           "sandstone wall block: lay in rows (64 x 128 at scale 2), solid");
  pack.add("dunes_wall_top", biomeWallTop(sandstone, 301), "the top of a sandstone wall; repeats; solid");
  pack.add("dunes_wall_carved", [&] {
    Image w = biomeWall(sandstone, p["wood0"], 302, 20, 16, 8);
    // An eye of the old kings carved into the front.
    fillEllipse(w, 16, 40, 7, 3.5, p["sand0"]);
    // The same centre as the dark ellipse before it but smaller, which leaves a dark ring as the
    // rim of the eye; the pupil goes on last.
    fillEllipse(w, 16, 40, 5, 2.2, p["sand5"]);
    fillEllipse(w, 16, 40, 1.8, 1.8, p["water1"]);
    drawLine(w, 13, 44, 11, 50, p["sand0"]);
    return w;
  }());
  pack.add("dunes_obelisk", tallStone(p, sandstone, p["wood0"], 32, 64, 8, 303, p["sand0"]), "solid at its foot");
  {
    Image sarc(64, 32);
    groundShadow(sarc, 32, 28, 30, 3, p["shadow"]);
    const Ramp gold = ramp(p, {"yellow0", "sand3", "yellow1", "yellow2", "yellow3"});
    shadedBox(sarc, 4, 10, 56, 16, sandstone);
    // The lid covers rows 6 to 13 and so hides the top four rows of the box, which starts at row
    // 10. It is two pixels narrower at either end, so the box shows as a ledge.
    shadedBox(sarc, 6, 6, 52, 8, gold);
    fillEllipse(sarc, 14, 10, 5, 3, p["blue1"]);
    fillEllipse(sarc, 14, 9.5, 3, 1.8, gold[4]);
    for (int x = 22; x < 56; x += 6) sarc.set(x, 10, p["blue1"]);
    outline(sarc, p["wood0"]);
    pack.add("dunes_sarcophagus", sarc, "solid");
  }
  {
    Image col(32, 32);
    groundShadow(col, 16, 28, 12, 2, p["shadow"]);
    cylinder(col, 9, 12, 14, 15, sandstone);
    // The ellipse has the column's half-width of 7 and lies across its top row, showing the broken
    // end from slightly above. The two triangles after it are rubble at the foot.
    fillEllipse(col, 16, 12, 7, 2.5, sandstone[4]);
    fillPolygon(col, {{22, 27}, {29, 24}, {30, 28}}, sandstone[2]);
    fillPolygon(col, {{3, 28}, {6, 25}, {9, 28}}, sandstone[1]);
    outline(col, p["wood0"]);
    pack.add("dunes_broken_column", col, "solid");
  }
  {
    Image rip(64, 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Crests a few pixels apart, bending along the wind, fading out toward the edges.
        const double v = std::sin(y * 0.9 + std::sin(x * 0.12) * 2.2);
        // fade is 0 at the left and top edges and 1 in the middle. At the centre 1.6 and 1.2
        // exceed what the hash gives, so the crest is solid there; toward the edges fewer pixels
        // pass and the patch melts into the sand.
        const double fade = std::sin(x / 64.0 * kPi) * std::sin(y / 32.0 * kPi);
        if (v > 0.88 && hash01(x, y, 304) < fade * 1.6) rip.set(x, y, p["sand2"]);
        if (v < -0.92 && hash01(x, y, 305) < fade * 1.2) rip.set(x, y, p["sand6"]);
      }
    }
    pack.add("dunes_ripples", rip, "wind ripples on the sand");
  }
  pack.add("dunes_dais", biomeDais(sandstone, p["wood0"], p["cyan1"]), "portal dais");
}

// The set shares one rock ramp and one wood ramp. The open sea and the shore use the same four
// water colours, so they can lie side by side.
void generateStrandTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp rock = ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"});
  const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
  SheetPacker pack(ctx);
  {
    Image sea = biomeGround(ramp(p, {"water1", "water2", "water3", "water4"}), 64, 64, 401, 0, 0.02);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        // The wave's periods, 32 across and 16 down, both divide 64, so the crests carry on over
        // the tile's edges. The y / 8 test blanks every other band of eight rows and breaks the
        // crests into short strokes.
        if (std::sin(x * 2 * kPi / 32 + y * 2 * kPi / 16) > 0.92 && (y / 8) % 2 == 0) sea.set(x, y, p["water5"]);
      }
    }
    pack.add("strand_sea", sea, "open sea; repeats in both directions; solid");
  }
  {
    // The shore: sand on the left, foam, the sea on the right; repeats downward.
    Image shore(32, 64);
    for (int y = 0; y < 64; ++y) {
      // The waterline wanders between columns 6 and 18. Its two waves repeat after 64 and 16 rows,
      // so the bottom row leads into the top row of the next piece.
      const double edge = 12 + 4 * std::sin(y * 2 * kPi / 64) + 2 * std::sin(y * 2 * kPi / 16);
      for (int x = 0; x < 32; ++x) {
        Rgba c;
        // Bands from left to right, measured from the waterline. At y = 0 the edge is 12: columns
        // 0 to 6 stay transparent, 7 to 9 are wet sand, 10 and 11 foam, 12 and 13 shallow water,
        // and the sea begins at 14. The order of the tests matters, as each one assumes the
        // earlier ones failed.
        if (x < edge - 5)
          continue;
        else if (x < edge - 2)
          c = bayer4(x, y) < 0.5 ? p["dirt2"] : p["dirt1"];
        else if (x < edge)
          c = p["water6"];
        else if (x < edge + 2)
          c = p["water5"];
        else
          c = rampAt(ramp(p, {"water1", "water2", "water3", "water4"}), 0.3 + periodicNoise(x, y, 16, 64, 401) * 0.4 +
                         periodicNoise(x, y, 8, 64, 402) * 0.12, x, y, 0.45);
        shore.set(x, y, c);
      }
    }
    pack.add("strand_shore", shore, "the sea's edge, sand to the left; repeats downward");
  }
  pack.add("strand_wet_sand", groundPatch(ramp(p, {"dirt1", "dirt2", "dirt3"}), 64, 32, 403), "a wet patch on the sand");
  pack.add("strand_rock_wall", [&] {
    Image w = biomeWall(rock, p["ink"], 404, 18, 11, 9);
    // Fourteen barnacles of two pixels, in rows 40 to 59, so they keep to the lower part of the
    // block.
    for (int i = 0; i < 14; ++i) {
      const int x = static_cast<int>(hash01(i, 1, 405) * 32), y = 40 + static_cast<int>(hash01(i, 2, 405) * 20);
      w.set(x, y, p["horn2"]);
      w.set(x + 1, y, p["mint0"]);
    }
    return w;
  }(), "sea rock wall block with barnacles: lay in rows, solid");
  pack.add("strand_rock_top", biomeWallTop(rock, 404), "the top of a sea rock wall; repeats; solid");
  {
    RockStyle rs;
    // The boulder takes the wall's ramp and outline colour, so it looks cut from the same rock.
    rs.width = 64, rs.height = 64, rs.rx = 26, rs.ry = 19, rs.stone = rock, rs.outlineColour = p["ink"];
    rs.seed = 406, rs.moss = true, rs.pebbles = 3;
    pack.add("strand_boulder", drawRock(p, rs), "solid");
  }
  {
    Image hut(96, 96);
    groundShadow(hut, 48, 91, 44, 4, p["shadow"]);
    planks(hut, 14, 48, 68, 42, wood, 6, true, 407);
    // The roof goes on after the plank wall and covers its first six rows, leaving no gap at the
    // eaves.
    for (int y = 8; y < 54; ++y) {
      const double t = (y - 8) / 46.0;
      // The roof widens from 16 pixels at the ridge to 90 at the eaves, columns 3 to 92, and so
      // stays inside the 96-pixel picture.
      const int half = static_cast<int>(8 + t * 38);
      for (int x = 48 - half; x < 48 + half; ++x) {
        // Thatch in layers five rows deep, in two alternating colours. The dark straws are 7 apart
        // and shift by 3 from layer to layer, so they don't line up into stripes. The tests run in
        // order, so the dark line on every fifth row wins over the straws.
        const int row = (y - 8) / 5;
        Rgba c = (row % 2) ? p["field1"] : p["field2"];
        if ((x + row * 3) % 7 == 0) c = p["field0"];
        if (y % 5 == 0) c = p["wood1"];
        hut.set(x, y, c);
      }
    }
    fillRect(hut, 40, 64, 16, 26, p["wood0"]);
    // The opening is two pixels inside the frame at the sides and top but ends on the same row,
    // 89, so the doorway has no sill.
    fillRect(hut, 42, 66, 12, 24, p["ink_soft"]);
    fillRect(hut, 22, 62, 10, 8, p["ink_soft"]);
    fillRect(hut, 64, 62, 10, 8, p["ink_soft"]);
    outline(hut, p["wood0"]);
    pack.add("strand_hut", hut, "a fishfolk hut on stilts; solid");
  }
  {
    Image drift(64, 32);
    groundShadow(drift, 32, 25, 28, 2.5, p["shadow"]);
    cylinderLying(drift, 6, 15, 50, 8, ramp(p, {"stone2", "horn0", "horn1", "horn2"}));
    drawLine(drift, 40, 15, 50, 7, p["horn1"]);
    // A second line one pixel to the right thickens the broken branch and shades it.
    drawLine(drift, 41, 15, 51, 8, p["horn0"]);
    fillEllipse(drift, 6, 19, 3, 4, p["horn0"]);
    outline(drift, p["wood0"]);
    pack.add("strand_driftwood", drift, "solid");
  }
  pack.add("strand_shells", scatter(32, 32, 6, 408, [&](Image& img, int x, int y, int i) {
             // The six shells go through the three colours twice. A light pixel above and a dark
             // one below to the right give them roundness.
             const Rgba c = i % 3 == 0 ? p["pink2"] : i % 3 == 1 ? p["cream"] : p["orange3"];
             fillEllipse(img, x, y, 2, 1.5, c);
             img.set(x, y - 1, p["white"]);
             img.set(x + 1, y + 1, p["dirt1"]);
           }));
  {
    Image star(32, 32);
    for (int k = 0; k < 5; ++k) {
      // Starts straight up and turns 72 degrees from arm to arm.
      const double a = -kPi / 2 + k * 2 * kPi / 5;
      drawLine(star, 16, 17, static_cast<int>(16 + std::cos(a) * 8), static_cast<int>(17 + std::sin(a) * 8),
               p["orange2"]);
    }
    // The disc is drawn after the arms and hides the point where they cross.
    fillEllipse(star, 16, 17, 3, 3, p["orange3"]);
    outline(star, p["red1"]);
    pack.add("strand_starfish", star);
  }
  {
    BushStyle weed;
    weed.leaves = ramp(p, {"leaf0", "mint0", "leaf2", "mint1"});
    weed.outlineColour = p["leaf0"];
    weed.seed = 409;
    weed.clumps = 5;
    pack.add("strand_seaweed", drawBush(p, weed), "washed-up seaweed");
  }
  {
    Image post(32, 64);
    groundShadow(post, 16, 61, 8, 2, p["shadow"]);
    cylinder(post, 13, 6, 6, 56, wood);
    for (int y = 14; y < 40; y += 3) {
      // The net is a grid of dots three apart, with alternate rows moved one pixel to the right to
      // suggest diagonal mesh. It starts at column 19, right beside the post, which ends at 18.
      for (int x = 19; x < 30; x += 3) post.set(x + (y / 3) % 2, y, p["horn1"]);
    }
    drawLine(post, 19, 12, 30, 16, p["horn1"]);
    fillEllipse(post, 27, 42, 3, 3, p["orange2"]);
    outline(post, p["wood0"]);
    pack.add("strand_net_post", post, "a post with a drying net; solid at its foot");
  }
  pack.add("strand_dais", biomeDais(ramp(p, {"stone1", "stone2", "stone3", "stone4"}), p["ink"], p["water5"]),
           "portal dais");
}

// The seabed and reef ramps share their darkest colour, which ties the rocks to the floor.
void generateOceanTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp bed = ramp(p, {"water0", "water1", "cyan0", "mint0"});
  const Ramp reef = ramp(p, {"water0", "stone1", "mint0", "stone3", "mint1"});
  SheetPacker pack(ctx);
  pack.add("ocean_seabed", biomeGround(bed, 64, 64, 501), "the sea floor; repeats in both directions");
  pack.add("ocean_seabed_sand", [&] {
    // The same arguments and seed as the plain seabed, so the two tiles have the same ground
    // beneath the sand and can be mixed without a visible border. Change both calls together.
    Image g = biomeGround(bed, 64, 64, 501);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        if (periodicHash(x, y, 64, 502) < 0.06) g.set(x, y, p["sand1"]);
        // Uses its own seed, so the lighter grains fall independently of the darker ones; where
        // both hit, this later one wins.
        if (periodicHash(x, y, 64, 503) < 0.02) g.set(x, y, p["sand3"]);
      }
    }
    return g;
  }(), "a sandier sea floor to mix in");
  pack.add("ocean_reef_wall", biomeWall(reef, p["ink"], 504, 20, 10, 10), "reef rock wall block: lay in rows, solid");
  pack.add("ocean_reef_top", biomeWallTop(reef, 504), "the top of a reef wall; repeats; solid");
  {
    Image coral(32, 32);
    groundShadow(coral, 16, 28, 11, 2, p["shadow"]);
    const Ramp pink = ramp(p, {"pink0", "pink1", "pink2"});
    for (int b = 0; b < 6; ++b) {
      // Six branches leave the same root, fanned 0.35 radians apart on both sides of straight up.
      // The position stays a double, because moves of less than a pixel would be lost if it were
      // rounded at each step.
      double x = 16, y = 27, a = -kPi / 2 + (b - 2.5) * 0.35;
      // The branches are 18, 15 and 12 steps long, then the same again, which makes the crown
      // uneven.
      for (int k = 0; k < 18 - b % 3 * 3; ++k) {
        coral.set(static_cast<int>(x), static_cast<int>(y), pink[k > 10 ? 2 : 1]);
        coral.set(static_cast<int>(x) + 1, static_cast<int>(y), pink[0]);
        x += std::cos(a), y += std::sin(a);
        // The heading turns by up to a quarter radian a step, so the branch bends without doubling
        // back at once.
        a += (hash01(b, k, 505) - 0.5) * 0.5;
      }
    }
    outline(coral, p["red0"]);
    pack.add("ocean_coral_branch", coral);
  }
  {
    Image fan(32, 32);
    groundShadow(fan, 16, 28, 10, 2, p["shadow"]);
    for (int y = 6; y < 27; ++y) {
      for (int x = 4; x < 28; ++x) {
        // Measured from the foot at (16, 27), with radii of 12 and 21. The rows stop at 26, so
        // just the upper half of the ellipse is filled.
        const double dx = (x - 16) / 12.0, dy = (y - 27) / 21.0;
        if (dx * dx + dy * dy > 1) continue;
        const double a = std::atan2(dy, dx);
        // The angle lies between -pi and 0, so a * 12 can be as low as about -37.7. Adding 50
        // keeps it positive; fmod of a negative number is negative or zero, which would pass the
        // 0.7 test and turn the whole fan into one colour.
        fan.set(x, y, std::fmod(a * 12 + 50, 2) < 0.7 ? p["purple3"] : p["purple1"]);
      }
    }
    drawLine(fan, 16, 27, 16, 20, p["purple0"]);
    outline(fan, p["purple0"]);
    pack.add("ocean_coral_fan", fan);
  }
  {
    Image brain(32, 32);
    groundShadow(brain, 16, 28, 12, 2, p["shadow"]);
    shadeBall(brain, 16, 20, 11, 8, ramp(p, {"orange0", "orange1", "orange2", "orange3"}));
    mapPixels(brain, [&](int x, int y, Rgba c) {
      // The wavy grooves are painted just on fully opaque pixels; others are handed back as they
      // were, so the grooves end with the coral.
      return std::sin(x * 0.9 + std::sin(y * 0.8) * 2) > 0.6 && c.a == 255 ? p["orange0"] : c;
    });
    outline(brain, p["red0"]);
    pack.add("ocean_coral_brain", brain, "solid");
  }
  {
    Image kelp(32, 64);
    for (int s = 0; s < 3; ++s) {
      const int base = 9 + s * 7;
      for (int y = 10 + s * 6; y < 62; ++y) {
        // The stalks stand at columns 9, 16 and 23 and sway up to three pixels. The s * 2 shifts
        // their waves so they don't bend together. Rounding first keeps the sway even; a bare cast
        // would cut toward zero and flatten the middle.
        const int x = base + static_cast<int>(std::round(std::sin(y * 0.18 + s * 2) * 2.5));
        kelp.set(x, y, p["leaf2"]);
        kelp.set(x + 1, y, p["leaf1"]);
        // Leaves grow every seventh row, and comparing with s staggers them between the stalks.
        if (y % 7 == s) {
          kelp.set(x - 1, y, p["leaf4"]);
          kelp.set(x - 2, y + 1, p["leaf3"]);
          kelp.set(x + 2, y + 1, p["leaf3"]);
        }
      }
    }
    outline(kelp, p["leaf0"]);
    pack.add("ocean_kelp", kelp, "tall kelp; sways over the sea floor");
  }
  {
    Image an(32, 32);
    groundShadow(an, 16, 28, 10, 2, p["shadow"]);
    cylinder(an, 10, 20, 12, 8, ramp(p, {"purple0", "purple1", "purple2"}));
    for (int k = 0; k < 9; ++k) {
      // Nine arms over the upper half circle with eight gaps between them; k = 4 points straight
      // up. If the number of arms changes, the divisor must stay one less.
      const double a = -kPi + 0.2 + k * (kPi - 0.4) / 8;
      const int x1 = static_cast<int>(16 + std::cos(a) * 11), y1 = static_cast<int>(20 + std::sin(a) * 12);
      drawLine(an, 16, 20, x1, y1, p["purple3"]);
      an.set(x1, y1, p["cyan2"]);
      an.set(x1, y1 - 1, p["cyan3"]);
    }
    outline(an, p["purple0"]);
    pack.add("ocean_anemone", an, "glowing tips; light: radius 50, colour #8bddf7, intensity 0.35");
  }
  {
    Image clam(32, 32);
    groundShadow(clam, 16, 27, 11, 2, p["shadow"]);
    fillEllipse(clam, 16, 22, 11, 5, p["stone3"]);
    fillEllipse(clam, 16, 15, 11, 6, p["stone4"]);
    for (int x = 7; x < 26; x += 3) drawLine(clam, 16, 20, x, 10, p["stone2"]);
    // The dark mouth covers the point where the ribs run together, and the pearl then lies on top
    // of it.
    fillEllipse(clam, 16, 20, 7, 2, p["ink_soft"]);
    fillEllipse(clam, 16, 19.5, 2, 2, p["pop_white"]);
    outline(clam, p["stone0"]);
    pack.add("ocean_clam", clam, "a giant clam with a pearl");
  }
  {
    RockStyle rs;
    rs.width = 64, rs.height = 64, rs.rx = 27, rs.ry = 20, rs.stone = reef, rs.outlineColour = p["ink"];
    rs.seed = 506, rs.moss = true, rs.pebbles = 2;
    pack.add("ocean_rock", drawRock(p, rs), "solid");
  }
  {
    Image wreck(96, 64);
    groundShadow(wreck, 48, 59, 46, 4, p["shadow"]);
    const Ramp rot = ramp(p, {"wood0", "wood1", "wood2", "mint0"});
    fillPolygon(wreck, {{6, 30}, {88, 22}, {80, 56}, {20, 58}}, rot[1]);
    planks(wreck, 10, 28, 76, 28, rot, 5, false, 507);
    // The planks fill a plain rectangle, and this pass clears what lies outside the hull. The deck
    // rises by 0.09 a column, and the ends slope inward: at row 40 the hull starts at column 6, at
    // row 20 at column 16.
    for (int x = 0; x < 96; ++x) {
      for (int y = 0; y < 64; ++y) {
        const double top = 30 - x * 0.09, bottom = 56 + std::abs(x - 50) * 0.0;
        const double left = 6 + std::abs(y - 40) * 0.5;
        if (y < top || y > bottom || x < left || x > 90 - std::abs(y - 30) * 0.4) wreck.set(x, y, {});
      }
    }
    // The mast has to come after the clearing pass: it begins at row 2, far above the deck line,
    // and would be wiped out.
    cylinder(wreck, 54, 2, 4, 26, rot);
    drawLine(wreck, 40, 10, 70, 6, p["wood2"]);
    fillEllipse(wreck, 34, 42, 5, 5, p["ink_soft"]);
    fillEllipse(wreck, 62, 40, 5, 5, p["ink_soft"]);
    outline(wreck, p["wood0"]);
    pack.add("ocean_wreck", wreck, "a sunken boat; solid");
  }
  pack.add("ocean_bubbles", scatter(32, 32, 7, 508, [&](Image& img, int x, int y, int i) {
             // Radii of 1, 1.7 and 2.4 in turn. The larger light disc under the smaller dark one
             // leaves a thin ring.
             const double r = 1 + (i % 3) * 0.7;
             fillEllipse(img, x, y, r + 0.5, r + 0.5, p["water5"]);
             fillEllipse(img, x, y, r - 0.3, r - 0.3, p["water3"]);
             img.set(x - 1, y - 1, p["water6"]);
           }));
  pack.add("ocean_dais", biomeDais(reef, p["ink"], p["cyan2"]), "portal dais");
}

// One ice ramp serves the walls, the rim of the pool and the dais; the snow has its own.
void generateFrozenTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp snow = ramp(p, {"stone3", "stone4", "stone5", "water6"});
  const Ramp ice = ramp(p, {"blue0", "blue1", "blue2", "water5", "blue3", "water6"});
  SheetPacker pack(ctx);
  pack.add("frozen_snow", biomeGround(snow, 64, 64, 601, 0.02, 0.03), "snow; repeats in both directions");
  pack.add("frozen_snow_tracks", [&] {
    Image g = biomeGround(snow, 64, 64, 601, 0.02, 0.03);
    for (int k = 0; k < 6; ++k) {
      // The prints run diagonally from (10, 8) to (55, 54), every second one set six rows lower
      // like left and right feet. They keep off the border, so this tile's edges equal those of
      // the plain snow and the two can be mixed.
      const int x = 10 + k * 9, y = 8 + (k % 2) * 6 + k * 8;
      fillEllipse(g, x, y, 2, 1.5, p["stone3"]);
    }
    return g;
  }(), "snow with tracks, to mix in");
  pack.add("frozen_ice_wall", biomeWall(ice, p["blue0"], 602, 22, 16, 12), "ice wall block: lay in rows, solid");
  pack.add("frozen_ice_top", biomeWallTop(ice, 602), "the top of an ice wall; repeats; solid");
  {
    TreeStyle t;
    t.width = 32, t.height = 64, t.conifer = true, t.seed = 603;
    t.leaves = ramp(p, {"leaf0", "mint0", "stone4", "stone5", "water6"});
    t.leafOutline = p["leaf0"];
    t.bark = ramp(p, {"wood1", "wood2", "wood3"});
    t.barkOutline = p["wood0"];
    t.canopyBottom = 52;
    pack.add("frozen_pine", drawTree(p, t), "snowy pine; solid at its trunk");
    // The style is used again with three fields changed, so edits to the other settings above
    // alter both pines.
    t.width = 64, t.seed = 604, t.trunkWidth = 10;
    pack.add("frozen_pine_big", drawTree(p, t), "solid at its trunk");
  }
  {
    Image cr(32, 32);
    groundShadow(cr, 16, 28, 10, 2, p["shadow"]);
    // The tips of the shards, the tallest in the middle. They share a foot at row 27, so a smaller
    // second number means a taller crystal.
    const std::pair<int, int> shards[] = {{16, 4}, {10, 12}, {22, 10}, {6, 18}, {26, 18}};
    for (const auto& [tx, ty] : shards) {
      // The added 0.0 turns the integer tip into doubles, since braces don't allow an int variable
      // to be narrowed to a floating-point value.
      fillPolygon(cr, {{tx - 3.0, 27.0}, {tx + 0.0, ty + 0.0}, {tx + 3.0, 27.0}}, p["cyan1"]);
      drawLine(cr, tx, ty + 2, tx - 1, 26, p["cyan3"]);
    }
    outline(cr, p["blue0"]);
    pack.add("frozen_crystal", cr, "glows; light: radius 60, colour #8bddf7, intensity 0.4");
  }
  {
    RockStyle rs;
    rs.width = 64, rs.height = 64, rs.rx = 26, rs.ry = 19, rs.seed = 605, rs.pebbles = 2;
    rs.stone = ramp(p, {"stone0", "stone1", "stone2", "stone3"});
    rs.outlineColour = p["ink"];
    Image b = drawRock(p, rs);
    // Snow on its top.
    mapPixels(b, [&](int x, int y, Rgba c) {
      // A pixel counts as top when the one three or five rows above it is transparent, which gives
      // a cap a few pixels thick that follows the rock's shape. The row limit of 40 keeps snow off
      // the lower half, and the ink test keeps the outline.
      const bool top = b.at(x, y - 3).transparent() || b.at(x, y - 5).transparent();
      return top && y < 40 && !(c == p["ink"]) ? (bayer4(x, y) < 0.7 ? p["stone5"] : p["water6"]) : c;
    });
    pack.add("frozen_boulder", b, "snow-capped; solid");
  }
  {
    Image drift(64, 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        // The crest is at row 18 at the left edge and climbs to row 6 in the middle.
        const double crest = 18 - std::sin(x / 64.0 * kPi) * 12;
        if (y < crest || y > 29 - std::abs(x - 32) * 0.05) continue;
        // Layers measured down from the crest, so they follow its curve. At x = 32 rows 6 and 7
        // are white, 8 to 10 pale, and 11 to 29 in shade.
        drift.set(x, y, y < crest + 1.5 ? p["white"] : y < crest + 5 ? p["water6"] : p["stone5"]);
      }
    }
    pack.add("frozen_drift", drift, "a snowdrift");
  }
  {
    Image icy(32, 32);
    groundShadow(icy, 16, 28, 12, 2, p["shadow"]);
    shadeBall(icy, 16, 19, 11, 8, ramp(p, {"stone0", "stone1", "stone2", "stone3"}));
    fillEllipse(icy, 15, 13, 9, 3, p["stone5"]);
    // Columns 8 to 23 in steps of 3 switch between even and odd, so icicles ending at row 20
    // alternate with ones ending at row 23.
    for (int x = 8; x < 24; x += 3) drawLine(icy, x, 16, x + 1, 20 + (x % 2) * 3, p["cyan3"]);
    outline(icy, p["ink"]);
    pack.add("frozen_icicle_rock", icy, "solid");
  }
  pack.add("frozen_pool", pool(p, ice, ramp(p, {"water0", "water1", "water2"}), 96, 64, 606),
           "a hole in the ice, open water; solid");
  pack.add("frozen_dais", biomeDais(ice, p["blue0"], p["cyan3"]), "portal dais");
}

// The murky set: pools, mud, trees and plants, and two pictures meant to give light, the
// toadstools and the lantern.
void generateSwampTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp murk = ramp(p, {"leaf0", "grass0", "mint0", "field0"});
  SheetPacker pack(ctx);
  pack.add("swamp_bog", pool(p, ramp(p, {"dirt0", "wood1", "dirt1", "grass1"}), murk, 96, 64, 701),
           "a bog pool; solid");
  pack.add("swamp_mud", groundPatch(ramp(p, {"dirt0", "wood1", "dirt1"}), 64, 32, 702), "a mud patch");
  {
    TreeStyle t;
    t.width = 64, t.height = 64, t.seed = 703, t.trunkWidth = 10;
    t.leaves = ramp(p, {"leaf0", "grass0", "leaf1", "mint0", "grass2"});
    t.leafOutline = p["leaf0"];
    t.bark = ramp(p, {"wood0", "wood1", "wood2"});
    t.barkOutline = p["ink"];
    Image tree = drawTree(p, t);
    // Moss hanging from the crown.
    for (int k = 0; k < 9; ++k) {
      const int x = 10 + k * 5 + static_cast<int>(hash01(k, 1, 704) * 3);
      // Starts somewhere inside the crown; the loop below then moves y down to the first
      // transparent pixel, so the strand hangs from the crown's underside and not across the
      // leaves. The test against 64 ends the search at the bottom of the picture.
      int y = 28 + static_cast<int>(hash01(k, 2, 704) * 10);
      while (y < 64 && !tree.at(x, y).transparent()) ++y;
      const int len = 4 + static_cast<int>(hash01(k, 3, 704) * 8);
      // Strands of 4 to 11 pixels, with every third pixel in the second colour. They are drawn
      // after the tree is finished and get no outline.
      for (int i = 0; i < len; ++i) tree.set(x, y + i, i % 3 ? p["mint0"] : p["field0"]);
    }
    pack.add("swamp_willow", tree, "mossy swamp tree; solid at its trunk");
  }
  {
    TreeStyle t;
    t.width = 32, t.height = 64, t.seed = 705, t.bare = true, t.trunkWidth = 6;
    // With the same colours for leaves and bark, whatever is drawn from either ramp looks like
    // dead wood.
    t.leaves = ramp(p, {"wood0", "wood1", "wood2"});
    t.leafOutline = p["ink"];
    t.bark = ramp(p, {"wood0", "wood1", "wood2"});
    t.barkOutline = p["ink"];
    pack.add("swamp_dead_tree", drawTree(p, t), "solid at its trunk");
  }
  {
    Image r = drawGrassTuft(p, 32, 32, ramp(p, {"field0", "field1", "field2", "field4"}), 12, 706);
    for (int k = 0; k < 3; ++k) {
      const int x = 9 + k * 7;
      // Three seed heads, 7 columns apart and each two rows lower than the last, drawn over the
      // finished tuft.
      fillRect(r, x, 8 + k * 2, 2, 5, p["wood1"]);
      r.set(x, 7 + k * 2, p["wood2"]);
    }
    pack.add("swamp_cattails", r);
  }
  {
    Image m(32, 32);
    groundShadow(m, 16, 28, 11, 2, p["shadow"]);
    const std::pair<double, double> caps[] = {{11, 20}, {19, 16}, {24, 23}};
    for (const auto& [x, y] : caps) {
      // The stalk's height is 28 less the cap's row, so the three stalks end on row 27 whatever
      // their height. The cap follows and hides the stalk's upper end.
      fillRect(m, static_cast<int>(x) - 1, static_cast<int>(y), 2, 28 - static_cast<int>(y), p["horn1"]);
      shadeBall(m, x, y, 4.5, 3, ramp(p, {"cyan0", "cyan1", "cyan2", "cyan3"}));
    }
    outline(m, p["leaf0"]);
    pack.add("swamp_glowcaps", m, "glowing toadstools; light: radius 45, colour #8bddf7, intensity 0.3");
  }
  {
    Image log(64, 32);
    groundShadow(log, 32, 26, 29, 2.5, p["shadow"]);
    cylinderLying(log, 4, 14, 56, 12, ramp(p, {"wood0", "wood1", "wood2", "wood3"}));
    fillEllipse(log, 57, 20, 4, 6, p["wood4"]);
    fillEllipse(log, 57, 20, 2, 3, p["wood2"]);
    for (int x = 6; x < 52; ++x) {
      // Moss on roughly six columns in ten. The comparison adds 1 at every third column, dropping
      // the moss to row 15 there so its edge is not straight.
      if (hash01(x, 0, 707) < 0.6) log.set(x, 14 + (x % 3 == 0), p["mint0"]);
    }
    outline(log, p["ink"]);
    pack.add("swamp_log", log, "a mossy log; solid");
  }
  {
    Image lantern(32, 64);
    groundShadow(lantern, 16, 61, 8, 2, p["shadow"]);
    cylinder(lantern, 13, 8, 5, 53, ramp(p, {"wood0", "wood1", "wood2"}));
    drawLine(lantern, 16, 9, 25, 11, p["wood1"]);
    drawLine(lantern, 25, 11, 25, 16, p["stone1"]);
    // The lamp is 7 wide from column 22, which centres it on column 25, where the chain hangs.
    shadedBox(lantern, 22, 16, 7, 9, ramp(p, {"flame1", "flame2", "flame3", "flame4"}));
    outline(lantern, p["ink"]);
    pack.add("swamp_lantern", lantern, "light: radius 110, colour #ffc267, flicker 0.25, 40 above its foot");
  }
  pack.add("swamp_dais", biomeDais(ramp(p, {"stone0", "stone1", "mint0", "stone2"}), p["ink"], p["mint1"]),
           "portal dais");
}

// One stone ramp runs through the walls, obelisk, mausoleum, statue and dais; the tombstones build
// their own.
void generateGraveyardTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp stone = ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"});
  SheetPacker pack(ctx);
  pack.add("grave_grass", biomeGround(ramp(p, {"leaf0", "grass0", "field0", "grass1"}), 64, 64, 801),
           "dead grass; repeats in both directions");
  pack.add("grave_dirt", groundPatch(ramp(p, {"dirt0", "wood1", "dirt1"}), 64, 32, 802), "trodden earth");
  pack.add("grave_wall", biomeWall(stone, p["ink"], 803, 16, 14, 9), "cemetery wall block: lay in rows, solid");
  pack.add("grave_wall_top", biomeWallTop(stone, 803), "the top of a cemetery wall; repeats; solid");
  pack.add("grave_tomb_round", tombstone(p, 0, 804), "solid");
  pack.add("grave_tomb_cross", tombstone(p, 1, 805), "solid");
  pack.add("grave_tomb_cracked", tombstone(p, 2, 806), "solid");
  pack.add("grave_obelisk", tallStone(p, stone, p["ink"], 32, 64, 6, 807, p["stone0"]), "solid at its foot");
  {
    Image fence(32, 32);
    for (int x = 2; x < 32; x += 6) {
      // Five railings six pixels apart, with a slanted two-pixel spike on top. The rails after
      // them span the full 32 columns, so pieces laid side by side join up.
      fillRect(fence, x, 8, 2, 20, p["stone1"]);
      fence.set(x, 7, p["stone2"]);
      fence.set(x + 1, 6, p["stone3"]);
    }
    fillRect(fence, 0, 12, 32, 2, p["stone1"]);
    fillRect(fence, 0, 22, 32, 2, p["stone1"]);
    outline(fence, p["ink"]);
    pack.add("grave_fence", fence, "iron fence; repeats to the right; solid");
  }
  {
    Image open(32, 32);
    fillRect(open, 7, 10, 18, 16, p["dirt0"]);
    // The pit is two pixels inside the earth on all sides, which leaves a rim. There is no ground
    // shadow, as nothing stands up here except the heap beside it.
    fillRect(open, 9, 12, 14, 12, p["ink_soft"]);
    fillEllipse(open, 26, 26, 5, 3, p["dirt1"]);
    fillEllipse(open, 25, 25, 3, 1.5, p["dirt2"]);
    outline(open, p["ink"]);
    pack.add("grave_open_grave", open, "an open grave; solid");
  }
  pack.add("grave_skulls", scatter(32, 32, 4, 808, [&](Image& img, int x, int y, int i) {
             fillEllipse(img, x, y, 2.5, 2, p["horn2"]);
             img.set(x - 1, y, p["ink"]);
             img.set(x + 1, y, p["ink"]);
             (void)i;
           }));
  {
    TreeStyle t;
    t.width = 64, t.height = 64, t.seed = 809, t.bare = true, t.trunkWidth = 8;
    t.leaves = ramp(p, {"ink_soft", "stone0", "stone1"});
    t.leafOutline = p["ink"];
    t.bark = ramp(p, {"ink_soft", "stone0", "stone1"});
    t.barkOutline = p["ink"];
    pack.add("grave_dead_tree", drawTree(p, t), "solid at its trunk");
  }
  {
    Image mau(96, 96);
    groundShadow(mau, 48, 91, 46, 4, p["shadow"]);
    bricks(mau, 10, 36, 76, 54, stone, 12, 6, 810);
    fillPolygon(mau, {{4, 38}, {48, 10}, {92, 38}}, p["stone3"]);
    // A smaller, darker triangle inside the first leaves the lighter one showing as the roof's
    // edge. The roof is wider than the brick wall and covers its top rows.
    fillPolygon(mau, {{10, 36}, {48, 14}, {86, 36}}, p["stone2"]);
    cylinder(mau, 14, 38, 8, 52, stone);
    cylinder(mau, 74, 38, 8, 52, stone);
    fillRect(mau, 36, 56, 24, 34, p["ink"]);
    // The ellipse has half the doorway's width as its radius and is centred on its top row, which
    // turns the rectangle into an arch.
    fillEllipse(mau, 48, 56, 12, 8, p["ink"]);
    fillRect(mau, 38, 60, 20, 30, p["purple0"]);
    fillRect(mau, 46, 20, 4, 12, p["stone4"]);
    fillRect(mau, 43, 24, 10, 3, p["stone4"]);
    outline(mau, p["ink"]);
    pack.add("grave_mausoleum", mau, "solid");
  }
  {
    Image angel(32, 64);
    groundShadow(angel, 16, 61, 11, 2, p["shadow"]);
    shadedBox(angel, 7, 50, 18, 11, stone);
    cylinder(angel, 12, 24, 8, 26, stone);
    shadeBall(angel, 16, 20, 4, 4, stone);
    // The wings mirror each other about column 16 and touch the body's sides; the left one is a
    // shade lighter than the right.
    fillPolygon(angel, {{12, 26}, {2, 14}, {4, 36}}, p["stone3"]);
    fillPolygon(angel, {{20, 26}, {30, 14}, {28, 36}}, p["stone2"]);
    outline(angel, p["ink"]);
    pack.add("grave_angel", angel, "a weeping statue; solid at its foot");
  }
  pack.add("grave_dais", biomeDais(stone, p["ink"], p["purple3"]), "portal dais");
}

}  // namespace qwib::spritebuild
