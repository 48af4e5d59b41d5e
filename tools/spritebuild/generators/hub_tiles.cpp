// tileset10.png: the expedition hub, a torch-lit stone hall around the expedition portal.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/ground_kit.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

// Paints the hub's floor, wall, furniture and portal ring and registers each at a fixed place on
// the sheet. Larger repeating surfaces have their own functions, while one-off props are painted
// in separate blocks inside generateHubTiles, so local names can repeat without clashing. Later
// writes cover earlier ones, so props start with the ground shadow, then get their body and
// details, and the outline comes near the end. Variation comes from hashes with fixed seeds, not
// from state carried between pieces.
Image drawCrate(const Palette& p, int w, int h, uint32_t seed);
Image drawBarrel(const Palette& p, int w, int h, uint32_t seed);
// Kept outside the unnamed namespace because light_tiles.cpp calls the same painter. A change of
// signature has to be made in both declarations and in the definition.
Image drawBrazier(const Palette& p, int frame, int frames);

namespace {

// The floor, wall and pillars index this ramp by number, so changing the order of its entries
// recolours them all.
Ramp hallStone(const Palette& p) { return ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"}); }

Image hallFloor(const Palette& p, bool cracked) {
  // Dark slabs of 32 pixels: a lit top edge, a dark joint, faint speckles.
  Image img(64, 64);
  const Ramp st = hallStone(p);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int bx = x / 32, by = y / 32, ix = x % 32, iy = y % 32;
      Rgba c = st[(bx + by) % 2 ? 1 : 1];
      // The cracked floor uses another seed, so its speckles differ too. About 6 in 100 pixels go
      // darker and 3 in 100 lighter.
      const double h = hash01(x, y, 51 + (cracked ? 1 : 0));
      if (h < 0.06)
        c = st[0];
      else if (h > 0.97)
        c = st[2];
      // The joints are tested after the speckles and override them. Where two slabs meet, the ink
      // at 31 and the dark pixel at 0 form a joint two pixels wide.
      if (ix == 0 || iy == 0)
        c = st[0];
      else if (iy == 1 && ix > 1 && ix < 30)
        c = st[2];
      else if (ix == 31 || iy == 31)
        c = p["ink"];
      img.set(x, y, c);
    }
  }
  if (cracked) {
    // The crack drops one row a step from 6 to 45. If every step also went right it would reach x
    // = 12 + 39 + 8 = 59, with the highlight at 60, still inside the 64-pixel tile.
    int x = 12, y = 6;
    for (int k = 0; k < 40; ++k) {
      img.set(x, y, st[0]);
      if (k % 3 == 0) img.set(x + 1, y, st[2]);
      y += 1;
      x += hash01(k, 1, 52) < 0.5 ? 1 : 0;
      // The sideways jump after row 26 breaks the line, so it reads as two cracks.
      if (k == 20) x += 8;
    }
    fillEllipse(img, 46, 44, 4, 2.5, p["leaf0"]);
    // The smaller, offset ellipse goes second to leave a darker border on the patch.
    fillEllipse(img, 45, 43.5, 2.5, 1.2, p["leaf1"]);
  }
  return img;
}

// The hall's back wall: courses of dark ashlar in running bond over a plinth that meets the floor.
// 48 pixels wide, so that it repeats across the 1056-pixel hall (11 tiles at scale 2).
Image backWall(const Palette& p) {
  Image img(48, 75);
  const Ramp st = hallStone(p);
  for (int y = 0; y < 75; ++y) {
    for (int x = 0; x < 48; ++x) {
      Rgba c;
      // Rows 0 to 59 hold six courses of 10. Below them come a two-row lip, an eight-row plinth
      // and five dark rows at the floor.
      if (y < 60) {
        const int course = y / 10, iy = y % 10;
        // Odd courses shift by half a block. The remainder by 3 gives the two halves cut by the
        // tile's edge one number: in course 1, x = 0 and x = 47 both belong to block 0, so their
        // tones match when the wall repeats.
        const int ix = (x + (course % 2) * 8) % 16, block = ((x + (course % 2) * 8) / 16) % 3;
        const double h = hash01(x, y, 57);
        // Hashes the block and course, not the pixel, so a whole block shares one tone; about 35
        // in 100 are dark.
        c = st[hash01(block, course, 58) < 0.35 ? 0 : 1];
        if (h < 0.05) c = st[0];
        if (iy == 9 || ix == 15)
          c = p["ink"];
        else if (iy == 0 && ix < 14)
          c = st[2];
        else if (ix == 0)
          c = st[2];
        // Higher courses lie further from the light.
        if (y < 20 && c == st[1] && hash01(x, y, 59) < (20 - y) / 24.0) c = st[0];
      } else if (y < 62) {
        c = y == 60 ? st[3] : st[2];
      } else if (y < 70) {
        c = hash01(x, y, 60) < 0.08 ? st[1] : st[2];
        // Plinth joints fall at columns 23 and 47. A spacing of 24 divides the 48-pixel width, so
        // they stay even across repeats.
        if (x % 24 == 23) c = st[0];
      } else {
        c = y < 72 ? st[0] : p["ink"];
      }
      img.set(x, y, c);
    }
  }
  return img;
}

}  // namespace

// Only the flame depends on the frame. The bowl, stand and embers come out the same each time, so
// the brazier stays still while the fire moves.
Image drawBrazier(const Palette& p, int frame, int frames) {
  Image img(32, 32);
  groundShadow(img, 16, 29, 10, 2, p["shadow"]);
  const Ramp iron = ramp(p, {"stone0", "stone1", "stone2", "stone3"});
  fillPolygon(img, {{6, 16}, {26, 16}, {22, 23}, {10, 23}}, iron[2]);
  fillRect(img, 6, 15, 20, 2, iron[3]);
  fillRect(img, 14, 23, 4, 4, iron[1]);
  fillRect(img, 10, 27, 12, 2, iron[1]);
  for (int x = 9; x < 24; x += 4) img.set(x, 19, iron[0]);
  // The ember bed fills rows 13 and 14, where the foot of the flame lands.
  fillRect(img, 9, 13, 14, 2, p["orange1"]);
  img.set(12, 13, p["flame3"]);
  img.set(19, 14, p["flame3"]);
  outline(img, p["ink"]);
  // Drawn after the outline so that the flame gets no ink rim.
  img.draw(flameFrame(p, 14, 14, frame, frames, 9), 9, 1);
  return img;
}

void generateHubTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  ctx.addTile("hub_floor", 0, 0, hallFloor(p, false), 1, 0, "stone hall floor; repeats in both directions");
  ctx.addTile("hub_floor_cracked", 64, 0, hallFloor(p, true), 1, 0, "a variant to mix in");
  {
    Image pillar(32, 96);
    groundShadow(pillar, 16, 93, 14, 2.5, p["shadow"]);
    const Ramp st = hallStone(p);
    cylinder(pillar, 6, 12, 20, 76, st);
    // Dark rings at rows 20, 32, 44, 56, 68 and 80 divide the shaft into drums. The runes at 40 to
    // 42 and 52 to 53 fit between them.
    for (int y = 20; y < 88; y += 12) {
      for (int x = 6; x < 26; ++x) pillar.set(x, y, p["stone0"]);
    }
    // Runes that glow faintly.
    pillar.set(15, 40, p["cyan1"]);
    pillar.set(16, 41, p["cyan2"]);
    pillar.set(15, 42, p["cyan1"]);
    pillar.set(16, 52, p["cyan2"]);
    pillar.set(15, 53, p["cyan1"]);
    // The capital and the base go on after the shaft and overlap its ends, by one row at the top
    // and two at the bottom, so no gap shows.
    shadedBox(pillar, 3, 5, 26, 8, ramp(p, {"stone1", "stone2", "stone3", "stone4", "stone5"}));
    shadedBox(pillar, 3, 86, 26, 7, ramp(p, {"stone1", "stone2", "stone3", "stone4", "stone5"}));
    outline(pillar, p["ink"]);
    ctx.addTile("hub_pillar", 128, 0, pillar, 1, 0, "solid");
    Image broken(32, 64);
    groundShadow(broken, 16, 61, 14, 2.5, p["shadow"]);
    cylinder(broken, 6, 20, 20, 36, st);
    // The jagged polygon stands on the shaft's top at row 20 and gives it a broken edge.
    fillPolygon(broken, {{6, 20}, {12, 14}, {17, 19}, {22, 12}, {26, 20}}, st[3]);
    shadedBox(broken, 3, 54, 26, 7, ramp(p, {"stone1", "stone2", "stone3", "stone4", "stone5"}));
    shadeBall(broken, 27, 57, 3, 2.5, st);
    outline(broken, p["ink"]);
    ctx.addTile("hub_pillar_broken", 160, 0, broken, 1, 0, "solid");
  }
  {
    Image frames(128, 32);
    // The frame count passed here has to match the strip's width of 4 × 32 and the count given to
    // addTile.
    for (int f = 0; f < 4; ++f) frames.draw(drawBrazier(p, f, 4), f * 32, 0);
    ctx.addTile("hub_brazier", 192, 0, frames, 4, 110, "light: radius 140, colour #ffc267, flicker 0.3; solid");
  }
  {
    // The portal's stone ring; the rift inside is drawn by the portal itself.
    Image ring(128, 128);
    groundShadow(ring, 64, 122, 56, 5, p["shadow"]);
    const Ramp st = ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4", "stone5"});
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        // Scales the distance so that 1 means 58 pixels from the centre at (64, 66).
        const double dx = (x + 0.5 - 64) / 58, dy = (y + 0.5 - 66) / 58;
        const double d = std::sqrt(dx * dx + dy * dy);
        // Keeps a band from about 45 to 58 pixels out, leaving the middle empty, and cuts the ring
        // off below row 120.
        if (d > 1 || d < 0.78 || y > 120) continue;
        const double a = std::atan2(dy, dx);
        // Numbers 18 stones of 20 degrees each. The added half turn moves the angle from around
        // zero to a range that starts at 0.
        const int block = static_cast<int>(std::floor((a + 3.14159) / (6.28318 / 18)));
        // Light comes from the upper left. The outer rim is darkened and the inner rim lightened
        // to suggest thickness: dx = dy = -0.6 gives 1.04 and dx = dy = 0.6 gives -0.04.
        const double lit = 0.5 - 0.45 * dx - 0.45 * dy + (d > 0.93 ? -0.2 : d < 0.82 ? 0.15 : 0);
        // Hashing the stone number shifts a whole stone by up to 0.1, which sets neighbours apart.
        Rgba c = rampAt(st, lit + (hash01(block, 0, 53) - 0.5) * 0.2, x, y, 0.1);
        // The seam is measured as an angle, so it widens outwards, from about 1.4 pixels at the
        // inner edge to 1.7 at the outer.
        const double seam = std::fmod(a + 3.14159, 6.28318 / 18);
        if (seam < 0.03) c = st[0];
        ring.set(x, y, c);
      }
    }
    // Keystone and rune marks.
    shadedBox(ring, 56, 2, 16, 14, ramp(p, {"stone1", "stone2", "stone3", "stone4", "stone5"}));
    fillRect(ring, 62, 6, 4, 6, p["cyan1"]);
    fillRect(ring, 63, 7, 2, 4, p["cyan3"]);
    for (int i = 0; i < 8; ++i) {
      // With y pointing down, angles from 3.5 to 5.81 lie on the upper half of the ring. Radius 52
      // is about the middle of the stone band.
      const double a = 3.5 + i * 0.33;
      const int x = static_cast<int>(64 + std::cos(a) * 52), y = static_cast<int>(66 + std::sin(a) * 52);
      ring.set(x, y, p["cyan2"]);
      ring.set(x + 1, y, p["cyan1"]);
    }
    // The sill covers rows 116 to 123 and hides the flat cut at the bottom of the ring; the next
    // call lights its top two rows.
    fillRect(ring, 10, 116, 108, 8, p["stone2"]);
    fillRect(ring, 10, 116, 108, 2, p["stone4"]);
    outline(ring, p["ink"]);
    ctx.addTile("hub_portal_ring", 320, 0, ring, 1, 0,
                "stone ring around the expedition portal; light: radius 160, colour #8bddf7, intensity 0.5");
  }
  {
    Image b(32, 64);
    fillRect(b, 4, 2, 24, 3, p["wood3"]);
    for (int y = 5; y < 58; ++y) {
      for (int x = 7; x < 25; ++x) {
        // Cuts a notch that widens downwards: row 51 loses only column 16, row 57 loses columns 10
        // to 22.
        if (y > 50 && std::abs(x - 16) < (y - 50)) continue;
        b.set(x, y, x < 10 ? p["purple3"] : x > 21 ? p["purple1"] : p["purple2"]);
      }
    }
    // A parrot feather emblem.
    for (int k = 0; k < 14; ++k) {
      // Integer division moves the feather one column right every five rows, which gives it a
      // gentle slant.
      b.set(16 + k / 5, 16 + k, p["yellow2"]);
      b.set(15 + k / 5, 17 + k, p["red3"]);
      if (k % 2 == 0) b.set(17 + k / 5, 16 + k, p["blue2"]);
    }
    outline(b, p["ink"]);
    ctx.addTile("hub_banner", 448, 0, b);
  }
  ctx.addTile("hub_crate", 0, 64, drawCrate(p, 32, 32, 54), 1, 0, "solid");
  ctx.addTile("hub_barrel", 32, 64, drawBarrel(p, 32, 32, 55), 1, 0, "solid");
  {
    Image rack(64, 64);
    groundShadow(rack, 32, 61, 26, 2.5, p["shadow"]);
    const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
    cylinder(rack, 6, 10, 4, 51, wood);
    cylinder(rack, 54, 10, 4, 51, wood);
    // The rails follow the posts so that they pass in front of them.
    cylinderLying(rack, 6, 14, 52, 4, wood);
    cylinderLying(rack, 6, 46, 52, 4, wood);
    // Two spears and a sword.
    for (int i = 0; i < 2; ++i) {
      const int x = 18 + i * 10;
      fillRect(rack, x, 8, 2, 52, p["wood3"]);
      // The spearhead is drawn over the top of the shaft, which starts at row 8, so the two join.
      fillPolygon(rack, {{x - 2.0, 9.0}, {x + 1.0, 0.0}, {x + 4.0, 9.0}}, p["stone4"]);
    }
    fillRect(rack, 42, 6, 3, 40, p["stone4"]);
    fillRect(rack, 43, 6, 1, 40, p["stone5"]);
    // The guard covers the last two rows of the blade, and the grip starts directly below it at
    // row 47.
    fillRect(rack, 38, 44, 11, 3, p["yellow0"]);
    fillRect(rack, 42, 47, 3, 9, p["wood2"]);
    outline(rack, p["ink"]);
    ctx.addTile("hub_weapon_rack", 64, 64, rack, 1, 0, "solid");
  }
  {
    Image table(64, 64);
    groundShadow(table, 32, 60, 28, 3, p["shadow"]);
    const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
    // The legs start two rows above the lower edge of the top, and the planks then cover those
    // ends.
    for (int x : {8, 52}) cylinder(table, x, 34, 4, 25, wood);
    planks(table, 3, 24, 58, 12, wood, 6, false, 56);
    fillRect(table, 3, 36, 58, 2, p["wood0"]);
    // The map: parchment with a dotted route.
    fillRect(table, 12, 22, 38, 12, p["dirt4"]);
    fillRect(table, 12, 33, 38, 1, p["dirt2"]);
    // The dots sit four columns apart on rows 25, 28, 27, 25, 27, 28 and 25. The last is at x =
    // 40, so the red mark at 44 continues the route.
    for (int i = 0; i < 7; ++i) table.set(16 + i * 4, 27 + (i % 3 == 0 ? -2 : i % 2), p["red2"]);
    table.set(44, 25, p["red3"]);
    table.set(45, 26, p["red3"]);
    table.set(44, 26, p["red3"]);
    table.set(45, 25, p["red3"]);
    fillEllipse(table, 22, 29, 3, 1.5, p["water3"]);
    shadedBox(table, 52, 16, 5, 8, ramp(p, {"stone1", "stone2", "flame2", "flame4"}));
    outline(table, p["ink"]);
    ctx.addTile("hub_map_table", 128, 96, table, 1, 0, "solid");
  }
  {
    Image rug(96, 64);
    for (int y = 4; y < 60; ++y) {
      for (int x = 4; x < 92; ++x) {
        Rgba c = p["red1"];
        // Distance to the nearest edge, 0 on the border itself. Depths 0 and 1 are yellow, 2 to 4
        // dark red, 5 yellow, and from 6 inwards comes the field. Its medallion reaches 18 columns
        // and 12 rows from the centre.
        const int bx = std::min({x - 4, 91 - x, y - 4, 59 - y});
        if (bx < 2)
          c = p["yellow0"];
        else if (bx < 5)
          c = p["red0"];
        else if (bx < 6)
          c = p["yellow1"];
        else if (((x - 48) * (x - 48)) / 9 + ((y - 32) * (y - 32)) / 4 < 40)
          c = p["purple1"];
        else if (((x + y) % 12) == 0)
          c = p["red2"];
        rug.set(x, y, c);
      }
    }
    // The fringe lies outside the woven area, which covers rows 4 to 59.
    for (int x = 6; x < 92; x += 3) {
      rug.set(x, 2, p["yellow1"]);
      rug.set(x, 3, p["yellow0"]);
      rug.set(x, 60, p["yellow0"]);
      rug.set(x, 61, p["yellow1"]);
    }
    ctx.addTile("hub_rug", 0, 128, rug);
  }
  {
    Image stairs(64, 64);
    const Ramp st = ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"});
    for (int s = 0; s < 6; ++s) {
      // The steps widen towards the viewer: the top one is inset by 15 and is 26 wide, the bottom
      // one has no inset and is 56 wide.
      const int y = 4 + s * 10, inset = (5 - s) * 3;
      shadedBox(stairs, 4 + inset, y, 56 - inset * 2, 11, st);
      fillRect(stairs, 4 + inset, y + 10, 56 - inset * 2, 1, p["ink"]);
    }
    outline(stairs, p["ink"]);
    ctx.addTile("hub_stairs", 96, 192, stairs, 1, 0, "leading up");
  }
  ctx.addTile("hub_back_wall", 192, 128, backWall(p), 1, 0,
              "the hall's back wall; repeats to the right, 11 across the hall");
  {
    Image sack(32, 32);
    groundShadow(sack, 16, 28, 12, 2, p["shadow"]);
    shadeBall(sack, 16, 20, 10, 8, ramp(p, {"dirt0", "dirt1", "dirt2", "dirt3"}));
    // Blanks the rows from 28 down to give the sack a flat bottom. This has to happen before the
    // outline, which then follows the cut edge.
    for (int x = 0; x < 32; ++x) {
      for (int y = 28; y < 32; ++y) sack.set(x, y, {});
    }
    fillRect(sack, 13, 10, 6, 3, p["dirt1"]);
    for (int i = 0; i < 3; ++i) shadeBall(sack, 12 + i * 4, 9, 2, 2, ramp(p, {"yellow0", "yellow1", "yellow3"}));
    outline(sack, p["wood0"]);
    ctx.addTile("hub_supply_sack", 0, 96, sack, 1, 0, "expedition supplies");
  }
}

}  // namespace qwib::spritebuild
