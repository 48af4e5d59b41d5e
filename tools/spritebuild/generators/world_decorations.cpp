// world_deco.png: the larger decorations of the meadow and the sunflower field. The meadow reads
// its strip 192..384 × 0..64 from a replacement image written beside it
// (world_deco_meadow_strip.png, the same pixels); the big tree at 96, 224 is the one the
// sunflower field drops from its base view.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

// Paints meadow plants, farm props and large trees pixel by pixel into small images, and hands
// each to the context with its position on the sheet. Layers go down back to front: ground shadow,
// then the body, then an outline drawn over what is already there, so details set after the
// outline stay unlined. The plant helpers take a seed that shifts their stems, heads and leaves,
// so the same helper gives varied plants. The generator's first argument decides between the whole
// sheet and the meadow strip alone; both ways run the same strip code, with only the x origin
// changed.
Image drawSunflower(const Palette& p, int w, int h, int headY, int headR, uint32_t seed, bool bud);

namespace {

// Builds the plant in one image, then takes the blossoms out by colour so that they alone are
// outlined, and puts the greenery back over the result. The petal ramp needs at least three
// colours, since indices 0 to 2 are read.
Image tallFlowers(const Palette& p, const Ramp& petals, uint32_t seed, int spikes) {
  Image img(32, 64);
  groundShadow(img, 16, 60.5, 12, 2, p["shadow"]);
  for (int s = 0; s < spikes; ++s) {
    // Spreads the stems over 18 pixels with integer steps: 3 spikes step by 9 and start from 7, 16
    // and 25, while 4 spikes step by 6. The max keeps a single spike from dividing by zero.
    const int x = 7 + s * (18 / std::max(1, spikes - 1)) + static_cast<int>(hash01(s, 1, seed) * 3);
    const int top = 14 + static_cast<int>(hash01(s, 2, seed) * 16);
    for (int y = top; y < 60; ++y) img.set(x, y, y > 50 ? p["leaf1"] : p["leaf2"]);
    for (int y = 44; y < 58; y += 4) {
      img.set(x - 1, y, p["leaf3"]);
      img.set(x - 2, y - 1, p["leaf4"]);
      img.set(x + 1, y + 2, p["leaf3"]);
      img.set(x + 2, y + 1, p["leaf4"]);
    }
    // Blossoms along the upper stem, smaller toward the tip.
    for (int y = top; y < top + 20; y += 2) {
      // The first two rows, at offsets 0 and 2, get half 0 and come out 3 pixels wide; the rows
      // below get half 1 and are 5 wide.
      const int half = (y - top) < 4 ? 0 : 1;
      // One blossom row in three gets a petals[2] centre instead of petals[1]. Adding s shifts
      // that pattern between neighbouring spikes so they don't line up.
      const int k = (y / 2 + s) % 3;
      for (int dx = -half - 1; dx <= half + 1; ++dx) {
        const Rgba c = dx < 0 ? petals[2] : dx > 0 ? petals[0] : petals[1];
        img.set(x + dx, y, k == 0 && dx == 0 ? petals[2] : c);
      }
      // Fills the odd row between two blossom rows with a single petals[0] pixel, which covers the
      // green stem and keeps the flower head in one piece.
      img.set(x, y + 1, petals[0]);
    }
  }
  // Only the blossoms get an outline: outlined stems read as dark smudges.
  Image blossoms = img;
  // Separation goes by exact colour, so a petal ramp that shared one of these leaf colours would
  // have those pixels erased here and treated as greenery.
  mapPixels(blossoms, [&](int, int, Rgba c) {
    return (c == p["leaf1"] || c == p["leaf2"] || c == p["leaf3"] || c == p["leaf4"] || c == p["shadow"]) ? Rgba{} : c;
  });
  Image lined = blossoms;
  outline(lined, p["ink_soft"]);
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (img.at(x, y).transparent() || img.at(x, y) == p["shadow"]) continue;
      // Copies back only the pixels that the colour filter removed. Writing them over the lined
      // copy also replaces outline pixels that fell on a stem or leaf, so the ink doesn't cut
      // across the green.
      if (blossoms.at(x, y).transparent()) lined.set(x, y, img.at(x, y));
    }
  }
  // The filter erased the shadow and the merge loop skipped it, so it has to be drawn again with
  // the same values as at the start.
  groundShadow(lined, 16, 60.5, 12, 2, p["shadow"]);
  return lined;
}

// Five fronds fan out from one root at (16, 60), each a rib walked pixel by pixel with paired
// leaflets that shorten toward the tip.
Image fern(const Palette& p, uint32_t seed) {
  Image img(32, 64);
  groundShadow(img, 16, 60.5, 12, 2, p["shadow"]);
  // Radians with y growing downward, so negative angles point up: -2.5 leans left, -1.6 is nearly
  // upright and -0.65 leans right.
  const double angles[] = {-2.5, -2.1, -1.6, -1.1, -0.65};
  for (int f = 0; f < 5; ++f) {
    const double a = angles[f];
    const double len = 22 + hash01(f, 1, seed) * 8;
    for (int k = 0; k < len; ++k) {
      const double t = k / len;
      // The 0.75 narrows the fan sideways. The t * t * 10 term bends the rib down, barely at the
      // root (0.1 pixel at t = 0.1) but by 8.1 pixels at t = 0.9.
      const double x = 16 + std::cos(a) * k * 0.75, y = 60 + std::sin(a) * k + t * t * 10;
      img.set(static_cast<int>(x), static_cast<int>(y), p["leaf2"]);
      if (k % 2 == 0 && t < 0.92) {
        // Leaflets are 5 pixels long at the root, 3 at t = 0.5 and 1 near the tip; the t < 0.92
        // test leaves the very end bare.
        const int leafLen = static_cast<int>(4 * (1 - t) + 1);
        for (int q = 1; q <= leafLen; ++q) {
          // The integer q / 2 lifts the leaflet one row for each two pixels outward: it starts a
          // row below the rib at q = 1, is level at 2 and 3, and is a row above at 4 and 5.
          img.set(static_cast<int>(x) - q, static_cast<int>(y) - q / 2 + 1, p["leaf4"]);
          img.set(static_cast<int>(x) + q, static_cast<int>(y) - q / 2 + 1, p["leaf3"]);
        }
      }
    }
  }
  outline(img, p["leaf0"]);
  return img;
}

}  // namespace

// The plant goes on its own layer so that its outline follows the stem, leaves and head but not
// the ground shadow beneath. headY is the head's centre row, where the stem also begins, and the
// seed is used directly as a phase for both the stem's sway and the petals' rotation.
Image drawSunflower(const Palette& p, int w, int h, int headY, int headR, uint32_t seed, bool bud) {
  Image img(w, h);
  const int cx = w / 2;
  groundShadow(img, cx, h - 3.5, 8, 2, p["shadow"]);
  Image plant(w, h);
  for (int y = headY; y < h - 3; ++y) {
    // The sway rounds to -1, 0 or 1 pixel, so the stem stays within a pixel of the centre and
    // meets the head and leaves, which are placed from cx.
    const int x = cx + static_cast<int>(std::lround(std::sin(y * 0.09 + seed) * 0.8));
    plant.set(x, y, p["leaf3"]);
    plant.set(x + 1, y, p["leaf2"]);
  }
  // Two broad leaves.
  for (int side = -1; side <= 1; side += 2) {
    // The left leaf joins higher than the right. With h = 64 and headY = 20 they sit near rows
    // 39.8 and 47.3.
    const double ly = headY + (h - headY) * (side < 0 ? 0.45 : 0.62);
    for (int k = 0; k < 8; ++k) {
      const double t = k / 8.0;
      const int x = cx + side * (1 + k);
      const int y = static_cast<int>(ly - std::sin(t * 3.14) * 3 + t * 2);
      // Half-thickness runs 0, 1, 2, 2, 2, 1, 1, 0 over the eight columns, so the leaf is 1 pixel
      // thick at both ends and 5 in the middle.
      const int thick = static_cast<int>(std::sin((t + 0.1) * 3.14) * 2.5);
      for (int d = -thick; d <= thick; ++d) plant.set(x, y + d, d < 0 ? p["leaf4"] : d > 0 ? p["leaf2"] : p["leaf3"]);
    }
  }
  if (bud) {
    fillEllipse(plant, cx + 0.5, headY, headR * 0.6, headR * 0.7, p["leaf3"]);
    fillEllipse(plant, cx, headY - 1, headR * 0.35, headR * 0.4, p["leaf5"]);
    // The row is a double cut to an integer: headY 26 and headR 6 give 21.8, so row 21, a yellow
    // fleck at the bud's top.
    plant.set(cx, headY - headR * 0.7, p["yellow2"]);
  } else {
    // Petals in a ring, then the seed disc.
    const int petals = 14;
    for (int i = 0; i < petals; ++i) {
      const double a = 6.2831853 * i / petals + seed;
      // Petals start at 0.45 of the radius, just inside the disc of about 0.5 drawn afterwards, so
      // no gap shows between them. At radius 8 the spoke is sampled from 3.6 to 7.6.
      for (double r = headR * 0.45; r <= headR; r += 0.5) {
        const int x = static_cast<int>(std::lround(cx + 0.5 + std::cos(a) * r - 0.5));
        const int y = static_cast<int>(std::lround(headY + std::sin(a) * r * 0.92));
        // Light comes from the upper left. A petal pointing straight up scores 0.7 and gets
        // yellow3, while one pointing right scores -0.55 and gets yellow1.
        const double lit = -std::cos(a) * 0.55 - std::sin(a) * 0.7;
        plant.set(x, y, lit > 0.35 ? p["yellow3"] : lit > -0.3 ? p["yellow2"] : p["yellow1"]);
      }
    }
    fillEllipse(plant, cx + 0.5, headY + 0.5, headR * 0.5, headR * 0.48, p["wood1"]);
    fillEllipse(plant, cx - 0.5, headY - 0.5, headR * 0.32, headR * 0.3, p["wood2"]);
    for (int i = 0; i < 5; ++i) {
      plant.set(cx - 2 + static_cast<int>(hash01(i, 1, seed) * 4), headY - 1 + static_cast<int>(hash01(i, 2, seed) * 3),
                p["wood3"]);
    }
  }
  outline(plant, p["ink_soft"]);
  img.draw(plant, 0, 0);
  return img;
}

void generateWorldDecorations(GenContext& ctx) {
  const Palette& p = ctx.palette();
  // The empty() test comes first so that args()[0] is read only when it exists. An argument other
  // than meadow_strip still produces the full sheet.
  const bool sunflowers = ctx.args().empty() || ctx.args()[0] != "meadow_strip";
  // Sunflowers.
  if (sunflowers) ctx.addTile("sunflower", 0, 0, drawSunflower(p, 32, 64, 20, 8, 1, false));
  if (sunflowers) ctx.addTile("sunflower_tall", 32, 0, drawSunflower(p, 32, 64, 11, 9, 2, false));
  if (sunflowers) {
    Image cluster(64, 64);
    cluster.draw(drawSunflower(p, 32, 64, 14, 8, 3, false), 4, -2);
    cluster.draw(drawSunflower(p, 32, 64, 8, 9, 4, false), 26, -4);
    // Drawn last because its head and foot are the lowest of the three, which puts it in front of
    // the two taller flowers.
    cluster.draw(drawSunflower(p, 32, 64, 24, 7, 5, false), 16, 0);
    ctx.addTile("sunflower_cluster", 64, 0, cluster);
  }
  if (sunflowers) {
    ctx.addTile("sunflower_bud", 128, 0, drawSunflower(p, 32, 64, 26, 6, 6, true));
    ctx.addTile("sunflower_young", 160, 0, drawSunflower(p, 32, 64, 36, 6, 7, false));
  }

  // The meadow strip: tall flowers and greenery, 32 × 64 each.
  const Image strip[] = {
      tallFlowers(p, ramp(p, {"purple1", "purple2", "purple3"}), 11, 3),
      tallFlowers(p, ramp(p, {"blue0", "blue1", "blue2"}), 12, 3),
      tallFlowers(p, ramp(p, {"pink0", "pink1", "pink2"}), 13, 2),
      drawGrassTuft(p, 32, 64, ramp(p, {"grass1", "grass2", "grass3", "grass4", "grass5"}), 22, 14),
      fern(p, 15),
      tallFlowers(p, ramp(p, {"stone4", "stone5", "white"}), 16, 4),
  };
  // Names pair with the strip images by index, and the loop below counts to a literal 6, so the
  // two arrays and that bound must change together.
  const char* stripNames[] = {"foxgloves", "lupins", "hollyhocks", "grass_clump_tall", "fern", "white_stocks"};
  const bool stripOnly = !ctx.args().empty() && ctx.args()[0] == "meadow_strip";
  for (int i = 0; i < 6; ++i) {
    // In the full sheet the six tiles fill x 192 to 383; alone they start at 0 and fill 192
    // pixels.
    ctx.addTile(stripNames[i], (stripOnly ? 0 : 192) + 32 * i, 0, strip[i], 1, 0, "meadow strip");
  }
  if (stripOnly) return;

  // Farm props.
  {
    Image bale(64, 64);
    groundShadow(bale, 32, 57, 28, 4, p["shadow"]);
    const Ramp hay = ramp(p, {"yellow0", "sand2", "yellow1", "sand5", "yellow2"});
    cylinderLying(bale, 6, 30, 50, 26, hay);
    for (int i = 0; i < 50; ++i) {
      for (int j = 0; j < 26; ++j) {
        // Halving j gives two rows the same hash, so flecks are two pixels tall. The index comes
        // to hay[2] in the top 8 rows and hay[0] below.
        if (hash01(i, j / 2, 41) < 0.16) bale.set(6 + i, 30 + j, hay[std::max(0, (j < 8 ? 3 : 1) - 1)]);
      }
    }
    fillEllipse(bale, 56, 43, 6, 13, p["sand3"]);
    // Rings at radii 2, 5, 8 and 11, squeezed by 0.45 to match the 6 by 13 end cap, so the largest
    // still lies inside it.
    for (int r = 2; r < 12; r += 3) {
      for (int a = 0; a < 40; ++a) {
        const double t = a / 40.0 * 6.283;
        bale.set(static_cast<int>(56 + std::cos(t) * r * 0.45), static_cast<int>(43 + std::sin(t) * r), p["sand2"]);
      }
    }
    for (int y = 30; y < 56; ++y) {
      bale.set(20, y, p["wood2"]);
      bale.set(40, y, p["wood2"]);
    }
    outline(bale, p["sand0"]);
    ctx.addTile("hay_bale", 0, 64, bale, 1, 0, "solid");
  }
  {
    Image sc(64, 64);
    groundShadow(sc, 32, 61, 10, 2, p["shadow"]);
    const Ramp pole = ramp(p, {"wood1", "wood2", "wood3", "wood4"});
    cylinder(sc, 30, 22, 4, 39, pole);
    cylinder(sc, 12, 26, 40, 3, pole);
    // Shirt and straw.
    const Ramp shirt = ramp(p, {"red1", "red2", "red3", "red4"});
    // The whole shirt goes down in the middle tone, then a lighter strip on the left and a darker
    // one on the right shade it. With the sleeves it hides the crossbar drawn earlier.
    fillPolygon(sc, {{22, 25}, {42, 25}, {45, 46}, {19, 46}}, shirt[2]);
    fillPolygon(sc, {{22, 25}, {28, 25}, {24, 46}, {19, 46}}, shirt[3]);
    fillPolygon(sc, {{38, 25}, {42, 25}, {45, 46}, {40, 46}}, shirt[1]);
    fillRect(sc, 12, 25, 10, 5, shirt[2]);
    fillRect(sc, 42, 25, 10, 5, shirt[1]);
    for (int i = 0; i < 4; ++i) {
      sc.set(10 - i % 2, 26 + i, p["yellow1"]);
      sc.set(53 + i % 2, 26 + i, p["yellow0"]);
      sc.set(22 + i * 6, 46 + i % 2, p["yellow1"]);
    }
    fillRect(sc, 23, 34, 18, 2, p["wood2"]);
    for (int i = 0; i < 3; ++i) fillRect(sc, 26 + i * 5, 39, 2, 2, p["blue1"]);
    shadeBall(sc, 32, 17, 7, 7, ramp(p, {"sand2", "sand3", "dirt3", "dirt4"}));
    sc.set(29, 16, p["ink"]);
    sc.set(34, 16, p["ink"]);
    drawLine(sc, 29, 20, 35, 20, p["wood1"]);
    // The hat follows the face because its brim, rows 9 to 11, overlaps the top of the head, which
    // reaches up to row 10.
    fillRect(sc, 21, 9, 22, 3, p["yellow0"]);
    fillRect(sc, 25, 3, 14, 7, p["yellow1"]);
    fillRect(sc, 25, 3, 4, 6, p["yellow2"]);
    fillRect(sc, 25, 8, 14, 1, p["red2"]);
    outline(sc, p["ink_soft"]);
    ctx.addTile("scarecrow", 64, 64, sc);
  }
  {
    Image sign(32, 64);
    groundShadow(sign, 16, 61, 7, 1.8, p["shadow"]);
    const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
    cylinder(sign, 14, 24, 4, 37, wood);
    planks(sign, 3, 22, 26, 14, wood, 7, false, 3);
    // The triangle starts at x = 29, the right edge of the planks (3 + 26), and spans their full
    // height, turning the board's end into an arrow point.
    fillPolygon(sign, {{29, 22}, {31, 29}, {29, 36}}, wood[2]);
    drawLine(sign, 7, 27, 22, 27, p["wood0"]);
    drawLine(sign, 7, 31, 18, 31, p["wood0"]);
    outline(sign, p["wood0"]);
    ctx.addTile("signpost", 128, 64, sign, 1, 0, "arrow to the right (flip for left)");
  }
  {
    Image bench(64, 32);
    groundShadow(bench, 32, 28, 26, 2.5, p["shadow"]);
    const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
    planks(bench, 6, 6, 52, 8, wood, 4, false, 5);
    planks(bench, 6, 16, 52, 5, wood, 5, false, 6);
    for (int x : {10, 50}) cylinder(bench, x, 6, 4, 22, ramp(p, {"stone0", "stone1", "stone2", "stone3"}));
    outline(bench, p["wood0"]);
    ctx.addTile("bench", 160, 64, bench, 1, 0, "solid");
  }
  {
    Image sack(32, 32);
    groundShadow(sack, 16, 28, 11, 2, p["shadow"]);
    shadeBall(sack, 16, 19, 10, 10, ramp(p, {"dirt0", "dirt1", "dirt2", "dirt3", "dirt4"}), 0.0);
    for (int x = 0; x < 32; ++x) {
      // Wipes rows 29 to 31, shadow included, to give the round sack a flat base. This must come
      // before the outline, or the outline's lower edge would be wiped too.
      for (int y = 29; y < 32; ++y) sack.set(x, y, {});
    }
    fillRect(sack, 12, 7, 8, 4, p["dirt2"]);
    fillRect(sack, 11, 10, 10, 2, p["wood1"]);
    for (int i = 0; i < 4; ++i) sack.set(14 + i, 6 - (i % 2), p["yellow0"]);
    drawLine(sack, 12, 17, 20, 17, p["dirt1"]);
    sack.set(15, 20, p["yellow1"]);
    sack.set(17, 21, p["yellow0"]);
    outline(sack, p["wood0"]);
    ctx.addTile("seed_sack", 224, 64, sack);
  }
  {
    Image barrow(64, 32);
    groundShadow(barrow, 30, 28, 24, 2.5, p["shadow"]);
    const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
    fillPolygon(barrow, {{10, 8}, {46, 8}, {42, 20}, {14, 20}}, wood[2]);
    planks(barrow, 12, 9, 32, 10, wood, 5, false, 7);
    fillRect(barrow, 10, 6, 37, 3, wood[4]);
    drawLine(barrow, 46, 14, 60, 20, p["wood2"]);
    drawLine(barrow, 46, 15, 60, 21, p["wood1"]);
    shadeBall(barrow, 16, 23, 5, 5, ramp(p, {"stone0", "stone1", "stone2", "stone3"}));
    barrow.set(16, 23, p["stone4"]);
    drawLine(barrow, 40, 20, 40, 27, p["wood1"]);
    for (int i = 0; i < 5; ++i) shadeBall(barrow, 17 + i * 6, 6, 2.5, 2, ramp(p, {"yellow0", "yellow1", "yellow2"}));
    outline(barrow, p["wood0"]);
    ctx.addTile("wheelbarrow", 256, 64, barrow);
  }
  {
    Image hive(32, 64);
    groundShadow(hive, 16, 61, 10, 2, p["shadow"]);
    cylinder(hive, 14, 48, 4, 13, ramp(p, {"wood1", "wood2", "wood3"}));
    const Ramp straw = ramp(p, {"sand1", "sand2", "yellow1", "sand5"});
    for (int band = 0; band < 5; ++band) {
      // The half-widths for the five bands are 6, 8, 10, 9 and 6, so the hive bulges in the middle
      // and narrows more slowly below than above.
      const int half = 10 - std::abs(band - 2) * 2 + (band == 3 ? 1 : 0);
      const int y = 24 + band * 5;
      for (int x = -half; x < half; ++x) {
        for (int j = 0; j < 5; ++j) {
          const double u = (x + half + 0.5) / (2.0 * half);
          // The last row of each band takes the ramp's first colour as a groove between straw
          // coils; the other rows step from straw[3] on the left to straw[1] on the right.
          hive.set(16 + x, y + j, straw[j == 4 ? 0 : u < 0.35 ? 3 : u < 0.7 ? 2 : 1]);
        }
      }
    }
    fillEllipse(hive, 16, 42, 2.5, 2, p["ink"]);
    outline(hive, p["sand0"]);
    // The bees come after the outline so that they stay two pixels each, without a rim.
    hive.set(24, 20, p["yellow2"]);
    hive.set(25, 20, p["ink"]);
    hive.set(6, 30, p["yellow2"]);
    hive.set(7, 30, p["ink"]);
    ctx.addTile("beehive", 320, 64, hive);
  }
  {
    Image bath(32, 64);
    groundShadow(bath, 16, 61, 9, 2, p["shadow"]);
    const Ramp stone = ramp(p, {"stone1", "stone2", "stone3", "stone4", "stone5"});
    cylinder(bath, 13, 40, 6, 21, stone);
    fillRect(bath, 10, 58, 12, 3, stone[1]);
    fillEllipse(bath, 16, 38, 12, 5, stone[3]);
    // The water is centred one row above the basin and is smaller, so the stone lip shows about
    // 0.5 pixel at the back and 2.5 at the front.
    fillEllipse(bath, 16, 37, 10, 3.5, p["water2"]);
    fillEllipse(bath, 15, 36.5, 7, 2, p["water4"]);
    bath.set(12, 36, p["water6"]);
    outline(bath, p["stone0"]);
    ctx.addTile("bird_bath", 352, 64, bath);
  }
  {
    Image bed(64, 32);
    const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
    planks(bed, 2, 10, 60, 18, wood, 6, true, 9);
    fillRect(bed, 5, 12, 54, 13, p["dirt1"]);
    for (int i = 0; i < 40; ++i)
      bed.set(5 + static_cast<int>(hash01(i, 1, 3) * 54), 12 + static_cast<int>(hash01(i, 2, 3) * 13), p["dirt0"]);
    bed.draw(drawFlowers(p, 64, 24, ramp(p, {"red1", "red3", "red4"}), p["yellow2"], 6, 17), 0, 0);
    // Drawn second and two rows lower, so these flowers overlap the red ones as a nearer row.
    bed.draw(drawFlowers(p, 64, 24, ramp(p, {"purple1", "purple2", "purple3"}), p["yellow2"], 5, 18), 0, 2);
    outline(bed, p["wood0"]);
    ctx.addTile("flower_bed", 384, 64, bed, 1, 0, "solid");
  }

  // Big trees, 96 × 96.
  TreeStyle big;
  // One style object serves all three trees, and fields that aren't reassigned carry over to the
  // next. The fruit and the shorter canopy are set only before the last tree; moving that block up
  // would give blossom to the others.
  big.width = 96;
  big.height = 96;
  big.leaves = rampOf(p, "leaf", 1, 5);
  big.leafOutline = p["leaf0"];
  big.bark = rampOf(p, "wood", 1, 4);
  big.barkOutline = p["wood0"];
  big.canopyTop = 2;
  big.canopyBottom = 70;
  big.trunkWidth = 12;
  big.clumps = 10;
  big.seed = 51;
  ctx.addTile("oak_large", 96, 224, drawTree(p, big), 1, 0, "solid at its trunk");
  big.seed = 52;
  big.leaves = ramp(p, {"red0", "orange0", "orange1", "orange2", "orange3"});
  big.leafOutline = p["red0"];
  ctx.addTile("maple_autumn_large", 192, 224, drawTree(p, big), 1, 0, "solid at its trunk");
  big.seed = 53;
  big.leaves = rampOf(p, "field", 0, 5);
  big.leafOutline = p["leaf0"];
  big.canopyBottom = 66;
  big.fruit = {p["yellow2"], p["white"]};
  big.fruitCount = 14;
  ctx.addTile("linden_large", 0, 224, drawTree(p, big), 1, 0, "in blossom; solid at its trunk");
}

}  // namespace qwib::spritebuild
