// asset5.png: the desert meadow: cacti, palms, sun-bleached rocks and bones, sandstone ruins,
// grass patches and an oasis on the sand.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/ground_kit.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

Ramp cactusGreen(const Palette& p) { return ramp(p, {"leaf0", "leaf1", "leaf2", "leaf3", "leaf4", "leaf5"}); }

// A column of cactus with ribs, from (x, top) to the bottom, w wide.
void cactusColumn(Image& img, const Palette& p, int x, int top, int bottom, int w) {
  const Ramp g = cactusGreen(p);
  for (int y = top; y <= bottom; ++y) {
    // Rounds the top like a circle of radius w / 2, then keeps the full half-width. For w = 10 the
    // rows from top give 0, 3, 4, 5, 5 and then 5 all the way down. The first row is therefore
    // empty: its pixel loop doesn't run, which also keeps the division by 2 * cap away from zero.
    const int cap = y - top < w / 2 ? static_cast<int>(std::lround(std::sqrt(
                                          (w / 2.0) * (w / 2.0) - (w / 2.0 - (y - top)) * (w / 2.0 - (y - top)))))
                                    : w / 2;
    // Half-open, so a row is 2 * cap pixels wide and x is the first pixel right of the middle: x =
    // 16 with w = 10 fills columns 11 to 20.
    for (int i = -cap; i < cap; ++i) {
      const double u = (i + cap + 0.5) / (2.0 * cap);
      int k = u < 0.25 ? 4 : u < 0.55 ? 3 : u < 0.8 ? 2 : 1;
      // For a full row of w = 10 the shades from the left are 4 4 3 3 3 2 2 2 1 1, and the ribs at
      // offsets 2, 5 and 8 turn them into 4 4 2 3 3 1 2 2 1 1. The floor of 1 keeps a rib from
      // reaching g[0], the colour the outline uses.
      if ((i + cap) % 3 == 2) k = std::max(1, k - 1);  // ribs
      img.set(x + i, y, g[k]);
    }
  }
  // Spines.
  for (int y = top + 2; y < bottom; y += 4) {
    // Both spines stand one pixel outside the body, the right one two rows lower so that the sides
    // alternate.
    img.set(x - w / 2 - 1, y, p["horn2"]);
    img.set(x + w / 2, y + 2, p["horn1"]);
  }
}

// The seed moves only the heights of the two arms. The shadow goes down first so that the trunk
// stands over it, and the outline comes last so that trunk, arms and flowers share one edge.
Image cactusTall(const Palette& p, uint32_t seed, bool flower) {
  Image img(32, 64);
  groundShadow(img, 16, 61, 10, 2, p["shadow"]);
  cactusColumn(img, p, 16, 8, 60, 10);
  // Arms.
  const int ay = 28 + static_cast<int>(hash01(1, 1, seed) * 6), by = 22 + static_cast<int>(hash01(2, 1, seed) * 8);
  // A short stub joins the arm to the trunk. It fills columns 6 to 11 and the trunk begins at 11,
  // while the right stub starts at 21, just past the trunk's last column. Moving the trunk or
  // changing its width means moving both stubs.
  fillRect(img, 6, ay, 6, 6, p["leaf2"]);
  cactusColumn(img, p, 7, ay - 12, ay + 4, 6);
  fillRect(img, 21, by, 5, 5, p["leaf2"]);
  cactusColumn(img, p, 25, by - 10, by + 3, 6);
  if (flower) {
    // The anchors are the tops of the trunk and of the left arm, so they must follow the values
    // passed to cactusColumn. The petals lie in the two rows above each anchor.
    for (const auto& [x, y] : {std::pair{16, 8}, std::pair{7, ay - 12}}) {
      img.set(x - 1, y - 1, p["pink1"]);
      img.set(x + 1, y - 1, p["pink1"]);
      img.set(x, y - 2, p["pink2"]);
      img.set(x, y - 1, p["yellow2"]);
      img.set(x - 1, y - 2, p["pink2"]);
      img.set(x + 1, y - 2, p["pink0"]);
    }
  }
  outline(img, p["leaf0"]);
  return img;
}

// Trunk and crown are drawn on separate images and outlined separately. Laying the finished crown
// over the trunk keeps a dark edge where the leaves cross the bark.
Image palm(const Palette& p) {
  Image img(64, 96);
  groundShadow(img, 36, 92, 20, 3, p["shadow"]);
  const Ramp bark = ramp(p, {"wood1", "wood2", "wood3", "wood4", "sand2"});
  // A trunk curving to the left, in rings.
  for (int y = 28; y < 92; ++y) {
    // t runs from 1 at row 28 to nearly 0 at the foot, and its square bends the trunk mostly near
    // the top: the middle is column 33 at the foot and 24 at row 28. The fronds start from column
    // 24 too, so a change of curve must move them as well.
    const double t = (92 - y) / 64.0;
    const int cx = static_cast<int>(34 - t * t * 10);
    const int half = 3 + (y > 86 ? 1 : 0);
    for (int i = -half; i < half; ++i) {
      const double u = (i + half + 0.5) / (2.0 * half);
      int k = u < 0.3 ? 3 : u < 0.7 ? 2 : 1;
      // Every fifth row takes the darkest bark across its whole width, which makes the rings.
      if (y % 5 == 0) k = 0;
      img.set(cx + i, y, bark[k]);
    }
  }
  outline(img, p["wood0"]);
  // Fronds radiating from the crown.
  Image leaves(64, 96);
  const double cx = 24, cy = 26;
  // Directions in radians with y pointing down, so negative angles rise. Later fronds paint over
  // earlier ones, so the order decides which lie in front.
  const double angles[] = {-2.9, -2.4, -1.9, -1.35, -0.8, -0.3, 0.2, 0.6, 2.6};
  for (double a : angles) {
    const double len = 20 + std::abs(std::sin(a * 3)) * 6;
    for (int k = 0; k < len; ++k) {
      const double t = k / len;
      // The rise is flattened to 0.8, and the squared term lets the frond droop more and more
      // towards its tip. At a = -1.35 and k = 24 the rise alone would reach row 7, but the droop
      // of about 11 brings the point down to row 18.
      const double x = cx + std::cos(a) * k, y = cy + std::sin(a) * k * 0.8 + t * t * 12;
      // Five steps to each side at the crown, tapering to one at the tip. The steps are 0.7 pixel
      // apart, less than a whole pixel, so that slanted fronds fill without holes.
      const int width = static_cast<int>((1 - t) * 4) + 1;
      for (int w = -width; w <= width; ++w) {
        const double nx = -std::sin(a), ny = std::cos(a);
        const int px = static_cast<int>(x + nx * w * 0.7), py = static_cast<int>(y + ny * w * 0.7);
        const bool lit = w < 0;
        leaves.set(px, py, (w == 0) ? p["field1"] : lit ? p["leaf4"] : p["leaf2"]);
      }
    }
  }
  // Coconuts.
  for (int i = 0; i < 3; ++i)
    shadeBall(leaves, 22 + i * 3.5, 29 + (i % 2), 2.2, 2.2, ramp(p, {"wood0", "wood1", "wood2", "wood3"}));
  outline(leaves, p["leaf0"]);
  img.draw(leaves, 0, 0);
  return img;
}

}  // namespace

// Each tile is drawn on its own small image and then added under a name at its x and y on the
// sheet. The positions are written by hand, so a tile that grows must still clear its neighbours:
// the first cactus is 32 wide and the next one starts at 32.
void generateDesertTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  ctx.addTile("cactus_tall", 0, 0, cactusTall(p, 1, false), 1, 0, "solid at its foot");
  ctx.addTile("cactus_flowering", 32, 0, cactusTall(p, 2, true), 1, 0, "solid at its foot");
  {
    Image round(32, 32);
    groundShadow(round, 16, 28, 11, 2, p["shadow"]);
    shadeBall(round, 16, 19, 9, 9, cactusGreen(p));
    for (int x = 0; x < 32; ++x) {
      // Cuts the ball flat at row 27 so that it sits on the ground, and removes what the shadow
      // left in those rows.
      for (int y = 27; y < 32; ++y) round.set(x, y, {});
      if (x % 3 == 0) {
        for (int y = 11; y < 27; ++y) {
          // The test keeps the ribs inside what is already drawn; without it they would stick out
          // as straight bars beside the ball.
          if (!round.at(x, y).transparent()) round.set(x, y, p["leaf1"]);
        }
      }
    }
    // The rows cycle through 13, 17 and 21 while x moves by 2, which scatters the spines in short
    // diagonals.
    for (int i = 0; i < 8; ++i) round.set(8 + i * 2, 13 + (i % 3) * 4, p["horn2"]);
    round.set(16, 9, p["orange2"]);
    round.set(15, 9, p["red3"]);
    round.set(17, 9, p["red3"]);
    outline(round, p["leaf0"]);
    ctx.addTile("cactus_round", 64, 0, round, 1, 0, "barrel cactus");
    Image paddle(32, 32);
    groundShadow(paddle, 16, 28, 11, 2, p["shadow"]);
    const Ramp g = cactusGreen(p);
    shadeBall(paddle, 14, 20, 6, 8, g);
    shadeBall(paddle, 22, 14, 5, 6, g);
    shadeBall(paddle, 8, 12, 4, 5, g);
    for (int i = 0; i < 9; ++i)
      paddle.set(6 + static_cast<int>(hash01(i, 1, 4) * 20), 9 + static_cast<int>(hash01(i, 2, 4) * 17), p["horn2"]);
    for (int x = 0; x < 32; ++x) {
      for (int y = 28; y < 32; ++y) paddle.set(x, y, {});
    }
    // Each flower sits one row above the top of its pad: the pad centred on row 14 with radius 6
    // tops out at 8, so its flower is on 7.
    paddle.set(22, 7, p["yellow2"]);
    paddle.set(8, 6, p["red3"]);
    outline(paddle, p["leaf0"]);
    ctx.addTile("cactus_paddle", 96, 0, paddle);
  }
  ctx.addTile("palm_tree", 128, 0, palm(p), 1, 0, "solid at its foot");
  // One style serves both rocks. The boulder changes size, radii, pebbles and seed but keeps the
  // stone ramp and outline colour set here, so anything added for the small rock carries over to
  // the boulder unless it is reset.
  RockStyle rock;
  rock.stone = ramp(p, {"sand0", "sand1", "sand2", "sand3", "sand5"});
  rock.outlineColour = p["wood0"];
  rock.rx = 11;
  rock.ry = 8;
  rock.seed = 91;
  ctx.addTile("desert_rock", 192, 0, drawRock(p, rock));
  rock.width = 64;
  rock.height = 64;
  rock.rx = 26;
  rock.ry = 20;
  rock.pebbles = 3;
  rock.seed = 92;
  ctx.addTile("desert_boulder", 224, 0, drawRock(p, rock), 1, 0, "solid");
  {
    Image bones(32, 32);
    const Ramp bone = ramp(p, {"horn0", "horn1", "horn2", "pop_white"});
    groundShadow(bones, 16, 24, 12, 2, p["shadow"]);
    for (int i = 0; i < 5; ++i) {
      const int y = 12 + i * 3;
      drawLine(bones, 8, y, 24, y - 2, bone[2]);
      drawLine(bones, 8, y + 1, 24, y - 1, bone[1]);
    }
    // The spine is drawn after the ribs so that it crosses over them.
    drawLine(bones, 6, 16, 27, 14, bone[3]);
    drawLine(bones, 6, 17, 27, 15, bone[1]);
    outline(bones, p["sand0"]);
    ctx.addTile("ribcage_bones", 288, 0, bones);
    Image skull(32, 32);
    groundShadow(skull, 16, 26, 11, 2, p["shadow"]);
    shadeBall(skull, 14, 18, 8, 6, bone);
    fillPolygon(skull, {{18, 15}, {28, 18}, {27, 22}, {18, 22}}, bone[2]);
    drawLine(skull, 6, 12, 2, 6, bone[2]);
    drawLine(skull, 20, 12, 26, 6, bone[2]);
    drawLine(skull, 6, 13, 2, 7, bone[1]);
    drawLine(skull, 20, 13, 26, 7, bone[1]);
    fillRect(skull, 11, 16, 3, 2, p["ink"]);
    fillRect(skull, 17, 16, 3, 2, p["ink"]);
    skull.set(26, 20, p["ink"]);
    outline(skull, p["sand0"]);
    ctx.addTile("cow_skull", 320, 0, skull);
  }
  {
    Image bush(32, 32);
    groundShadow(bush, 16, 27, 11, 2, p["shadow"]);
    for (int i = 0; i < 14; ++i) {
      // Fourteen twigs fan out from (16, 26) between -3.0 and -0.14 radians, which is the upper
      // half-circle, so none points into the ground.
      const double a = -3.0 + i * 0.22;
      const int len = 8 + static_cast<int>(hash01(i, 1, 7) * 6);
      drawLine(bush, 16, 26, static_cast<int>(16 + std::cos(a) * len), static_cast<int>(26 + std::sin(a) * len),
               i % 2 ? p["wood2"] : p["wood3"]);
    }
    for (int i = 0; i < 10; ++i) {
      bush.set(6 + static_cast<int>(hash01(i, 2, 7) * 20), 12 + static_cast<int>(hash01(i, 3, 7) * 10), p["field2"]);
    }
    outline(bush, p["wood0"]);
    ctx.addTile("dry_bush", 352, 0, bush);
    Image weed(32, 32);
    groundShadow(weed, 16, 27, 10, 2, p["shadow"]);
    for (int i = 0; i < 60; ++i) {
      const double a = hash01(i, 1, 8) * 6.28, r = hash01(i, 2, 8) * 9;
      const int x = static_cast<int>(16 + std::cos(a) * r), y = static_cast<int>(18 + std::sin(a) * r);
      drawLine(weed, x, y, x + 2, y + 1, i % 3 ? p["wood3"] : p["dirt2"]);
    }
    outline(weed, p["wood1"]);
    ctx.addTile("tumbleweed", 384, 0, weed);
  }
  {
    Image pillar(32, 64);
    groundShadow(pillar, 16, 61, 13, 2.5, p["shadow"]);
    const Ramp st = ramp(p, {"sand0", "sand1", "sand2", "sand3", "sand5", "sand6"});
    cylinder(pillar, 7, 12, 18, 46, st);
    // Joints fall on rows 20, 29, 38, 47 and 56. The base box drawn next covers rows 54 to 59 and
    // hides the last one.
    for (int y = 20; y < 58; y += 9) {
      for (int x = 7; x < 25; ++x) pillar.set(x, y, p["sand1"]);
    }
    shadedBox(pillar, 4, 54, 24, 6, st);
    fillPolygon(pillar, {{7, 12}, {12, 7}, {18, 11}, {25, 5}, {25, 12}}, st[4]);
    // Carved eye.
    pillar.set(15, 32, p["sand0"]);
    pillar.set(16, 31, p["sand0"]);
    pillar.set(17, 32, p["sand0"]);
    pillar.set(16, 32, p["water2"]);
    outline(pillar, p["wood0"]);
    ctx.addTile("sandstone_pillar", 416, 0, pillar, 1, 0, "solid");
  }
  {
    Image urn(32, 32);
    groundShadow(urn, 16, 28, 9, 2, p["shadow"]);
    const Ramp clay = ramp(p, {"orange0", "orange1", "orange2", "orange3"});
    for (int y = 8; y < 28; ++y) {
      // The body is a stack of one-row cylinders whose half-width follows half a sine wave, with
      // one extra pixel in the first three rows for the lip. It is 5 at row 8, 9 at row 18 and 4
      // at row 27.
      const double t = (y - 8) / 20.0;
      const int half = static_cast<int>(4 + std::sin(t * 3.14159) * 6 + (y < 11 ? 1 : 0));
      cylinder(urn, 16 - half, y, half * 2, 1, clay);
    }
    fillRect(urn, 10, 16, 12, 2, p["ink_soft"]);
    for (int x = 10; x < 22; x += 3) urn.set(x, 17, p["sand5"]);
    outline(urn, p["red0"]);
    ctx.addTile("clay_urn", 448, 0, urn, 1, 0, "solid");
    // Broken: the neck gone at a jagged line, its shards beside it.
    Image broken(32, 32);
    groundShadow(broken, 16, 28, 10, 2, p["shadow"]);
    for (int y = 14; y < 28; ++y) {
      // Still measured from row 8 although drawing starts at 14, so that the remaining body has
      // the same curve as the whole urn. A change to the urn's profile has to be made in both
      // loops.
      const double t = (y - 8) / 20.0;
      const int half = static_cast<int>(4 + std::sin(t * 3.14159) * 6);
      cylinder(broken, 16 - half, y, half * 2, 1, clay);
    }
    for (int x = 6; x < 27; ++x) {
      // Columns divisible by 5 are cut one row deeper and those divisible by 7 two rows deeper:
      // column 15 breaks at row 15, column 14 at row 16, column 13 at row 14.
      const int cut = 14 + ((x * 7) % 5 == 0 ? 1 : 0) + ((x * 3) % 7 == 0 ? 2 : 0);
      for (int y = 14; y < cut; ++y) broken.set(x, y, {});
      // Paints the broken edge, but only where clay is left, so no stray pixels appear beside the
      // body.
      if (!broken.at(x, cut).transparent()) broken.set(x, cut, p["orange0"]);
    }
    fillRect(broken, 10, 19, 12, 2, p["ink_soft"]);
    fillPolygon(broken, {{23, 27}, {28, 25}, {29, 28}}, clay[2]);
    fillPolygon(broken, {{3, 28}, {6, 26}, {8, 28}}, clay[1]);
    outline(broken, p["red0"]);
    ctx.addTile("clay_urn_broken", 480, 0, broken);
  }
  {
    Image ruin(96, 64);
    groundShadow(ruin, 48, 60, 46, 3, p["shadow"]);
    const Ramp st = ramp(p, {"sand0", "sand1", "sand2", "sand3", "sand5"});
    bricks(ruin, 2, 12, 92, 46, st, 16, 8, 93);
    // A broken top line.
    for (int x = 0; x < 96; ++x) {
      // The sine gives a slow wave, columns past 60 drop 12 rows lower, and the hash of x / 8 is
      // the same for eight columns at a time, so the break goes in steps instead of single-pixel
      // noise.
      const int cut =
          12 + static_cast<int>(std::abs(std::sin(x * 0.11)) * 10 + (x > 60 ? 12 : 0) + hash01(x / 8, 0, 94) * 4);
      for (int y = 0; y < cut && y < 58; ++y) ruin.set(x, y, {});
    }
    // The doorway comes after the cut and runs to the wall's last row, 57. The ellipse centred on
    // its top edge rounds it into an arch that begins about row 30.
    fillRect(ruin, 30, 36, 14, 22, p["sand0"]);
    fillEllipse(ruin, 37, 36, 7, 6, p["sand0"]);
    outline(ruin, p["wood0"]);
    ctx.addTile("sandstone_ruin", 0, 64, ruin, 1, 0, "solid");
  }
  ctx.addTile("grass_on_sand_patch", 96, 96, drawSurfaceBlob(p, Surface::Grass, 96, 64, 96, 96), 1, 0,
              "a meadow patch on the sand, laid whole (its grass does not repeat)");
  const char* nine[3][3] = {{"tl", "t", "tr"}, {"l", "c", "r"}, {"bl", "b", "br"}};
  ctx.addTile("oasis_blob", 192, 96, drawSurfaceBlob(p, Surface::Pond, 96, 96, 192, 96), 1, 0,
              "an oasis pool; nine-slice oasis_tl .. oasis_br; water is solid");
  // j is the row and i the column, matching nine[j][i]: j = 2, i = 0 names oasis_bl at (192, 160).
  // The regions cut the one 96 x 96 picture above, so they must move with it.
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) ctx.addRegion(std::string("oasis_") + nine[j][i], 192 + 32 * i, 96 + 32 * j, 32, 32);
  }
  {
    Image dune(96, 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 96; ++x) {
        // The crest is on row 14 at both ends and rises to row 4 in the middle.
        const double crest = 14 - std::sin(x / 96.0 * 3.14159) * 10;
        if (y < crest) continue;
        const double v = (y - crest) / (32 - crest);
        const bool edge = y < crest + 1;
        const bool ripple = static_cast<int>(y + std::sin(x * 0.2) * 1.5) % 5 == 0;
        dune.set(x, y, edge ? p["sand6"] : ripple ? p["sand3"] : v < 0.5 ? p["sand5"] : p["sand4"]);
      }
    }
    for (int x = 0; x < 96; ++x) {
      for (int y = 26; y < 32; ++y) {
        // Dissolves the foot into the sand beneath: row 26 loses nothing, and the chance to drop a
        // pixel grows to 5 in 6 at row 31. An outline would undo this, so the dune has none.
        if (hash01(x, y, 95) < (y - 26) / 6.0) dune.set(x, y, {});
      }
    }
    ctx.addTile("sand_dune", 288, 96, dune, 1, 0, "a low dune with ripples");
  }
  {
    // A sandstone ledge with sand drifted at its foot: the rim of a sandy view. 200 pixels wide,
    // so that ten of them cross a 4000-pixel map at scale 2 without a short repeat.
    const int w = 200;
    Image ridge(w, 60);
    const Ramp rock = ramp(p, {"sand0", "sand1", "sand2", "sand3", "sand4"});
    for (int x = 0; x < w; ++x) {
      // Every noise here takes w as its period so that the right edge meets the left one. The cell
      // sizes 20, 25, 5 and 4 all divide 200; keep that when changing either.
      const double top = 2 + 7 * periodicNoise(x, 0, 20, w, 96) + 3 * periodicNoise(x, 3, 5, w, 95);
      const double foot = 48 + 6 * periodicNoise(x, 0, 25, w, 97);
      for (int y = static_cast<int>(top); y < 60; ++y) {
        // Sand thins out below the foot line: half the pixels are gone 3.5 rows down, and all of
        // them from 7 rows down.
        if (y >= foot && hash01(x, y, 98) < (y - foot) / 7.0) continue;
        Rgba c;
        if (y > foot - 3) {
          c = rampAt({p["sand3"], p["sand4"], p["sand5"]}, 0.55 + (periodicNoise(x, y, 4, w, 94) - 0.5) * 0.6, x, y,
                     0.3);
        } else {
          // Strata: wavy bands lit on their upper edges, cracked here and there.
          const double band = (y + 3 * periodicNoise(x, 1, 25, w, 93)) / 8;
          // The whole part of band numbers the layer, eight rows thick, and this fraction tells
          // how far down the layer the pixel lies.
          const double in = band - std::floor(band);
          const double n = periodicNoise(x, y, 5, w, 92);
          // Adds two yes-or-no steps to 1, so the body stays within rock[1] to rock[3]; band 2
          // with n = 0.6 gives rock[3]. The ends of the ramp are left for seams, cracks and lit
          // edges.
          c = rock[1 + (n > 0.5) + (static_cast<int>(band) % 2 == 0)];
          if (in > 0.86)
            c = rock[0];
          else if (in < 0.14)
            c = rock[4];
          // The hash depends on column and layer but not on y, so a crack runs down the whole
          // layer as far as the dark seam.
          if (periodicHash(x, static_cast<int>(band), w, 91) < 0.04 && in < 0.86) c = rock[0];
          // Comes last so that the lit rim of the ledge covers any seam or crack that reaches the
          // top.
          if (y < top + 1.5) c = rock[4];
        }
        ridge.set(x, y, c);
      }
    }
    outline(ridge, p["sand0"]);
    ctx.addTile("desert_ridge", 0, 192, ridge, 1, 0, "the rim of the field's desert view; repeats to the right");
  }
  ctx.addTile("desert_grass", 288, 128, drawGrassTuft(p, 32, 32, rampOf(p, "field", 0, 5), 14, 96), 1, 0, "dry grass");
}

}  // namespace qwib::spritebuild
