// tileset2.png: the dreamlike woods of the echo field and the archivist's view of the sunflower
// field (and floor 2). The rectangles are the ones the echo decorations cut.
#include <cmath>
#include <numbers>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

// All measures are shares of w and h, so one drawing serves the 64 x 64 trees and the 48 x 56
// collector. Stem and cap are outlined on their own images, then the cap is laid over the stem.
// The seed sets the stem's bend and how far out the spots lie.
Image mushroomTree(const Palette& p, int w, int h, const Ramp& cap, Rgba capOutline, uint32_t seed) {
  Image img(w, h);
  const double cx = w / 2.0;
  groundShadow(img, cx, h - 3.5, w * 0.3, 3, p["shadow"]);
  Image stem(w, h);
  const Ramp stemR = ramp(p, {"stone3", "stone4", "stone5", "cream", "pop_white"});
  // The stem starts above the cap's lower edge, so no gap shows between them: at h = 64 it begins
  // on row 24 while the cap reaches down to row 27.
  for (int y = static_cast<int>(h * 0.38); y < h - 3; ++y) {
    const double t = (y - h * 0.38) / (h * 0.62);
    // The squared term flares the foot: for a 64-pixel tree the half-width grows from 5 under the
    // cap to 9 at the bottom.
    const int half = static_cast<int>(w * 0.08 + t * t * w * 0.08);
    // Here the seed is only a phase of the sine, so the bend stays within two pixels to either
    // side for any seed.
    const int sway = static_cast<int>(std::lround(std::sin(t * 2.4 + seed) * 2));
    cylinder(stem, static_cast<int>(cx) - half + sway, y, half * 2, 1, stemR);
  }
  outline(stem, p["stone1"]);
  img.draw(stem, 0, 0);
  Image top(w, h);
  const double capY = h * 0.34, rx = w * 0.46, ry = h * 0.26;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - capY) / ry;
      // Keeps the pixels of an ellipse but cuts it off flat a little below its middle, which
      // leaves a dome.
      if (dy > 0.35 || dx * dx + dy * dy > 1) continue;
      // Treats the cap as a half-ball to get the depth of the surface at this pixel. The max
      // guards the root against a tiny negative from rounding at the rim.
      const double nz = std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
      const double lit = 0.45 + 0.55 * (-0.5 * dx - 0.7 * dy + 0.5 * nz);
      // The lowest band of the cap is darkened by 0.45 to read as its underside; at h = 64 that is
      // rows 25 to 27.
      top.set(x, y, rampAt(cap, dy > 0.2 ? lit - 0.45 : lit, x, y, 0.15));
    }
  }
  // Pale spots.
  for (int i = 0; i < 7; ++i) {
    const double a = -2.6 + i * 0.75, r = 0.55 + 0.25 * hash01(i, 1, seed);
    const int x = static_cast<int>(cx + std::cos(a) * rx * r),
              y = static_cast<int>(capY + std::sin(a) * ry * r * 0.8 - 2);
    // Some angles point below the flat edge, so a spot whose middle misses the cap is dropped.
    // Fewer than seven may therefore show.
    if (top.at(x, y).transparent()) continue;
    fillEllipse(top, x + 0.5, y + 0.5, 2, 1.5, p["purple4"]);
    top.set(x - 1, y, p["white"]);
  }
  outline(top, capOutline);
  img.draw(top, 0, 0);
  return img;
}

}  // namespace

void generateEchoTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  // Answers a fresh style each time, so a caller can change fields, as the pine and the bare tree
  // do, without touching the other trees. The canopy ends at 0.72 of the height, row 46 for a
  // 64-pixel tree, unless it is overridden.
  auto tree = [&](int w, int h, const Ramp& leaves, Rgba outlineC, uint32_t seed) {
    TreeStyle t;
    t.width = w;
    t.height = h;
    t.leaves = leaves;
    t.leafOutline = outlineC;
    t.bark = ramp(p, {"echo0", "echo1", "castle4", "castle5"});
    t.barkOutline = p["ink"];
    t.seed = seed;
    t.canopyTop = 2;
    t.canopyBottom = h * 0.72;
    t.clumps = 7;
    return t;
  };
  const Ramp red = ramp(p, {"red0", "red1", "red2", "red3", "red4"});
  ctx.addTile("echo_red_tree", 416, 672, drawTree(p, tree(64, 64, red, p["red0"], 61)), 1, 0, "redTree");
  TreeStyle pine = tree(32, 64, ramp(p, {"echo0", "purple0", "purple1", "echo3", "purple3"}), p["ink"], 62);
  pine.conifer = true;
  pine.canopyBottom = 54;
  pine.trunkWidth = 4;
  ctx.addTile("echo_small_pine", 480, 672, drawTree(p, pine), 1, 0, "smallPine");
  ctx.addTile("echo_mushroom_tree", 352, 672,
              mushroomTree(p, 64, 64, ramp(p, {"purple0", "purple1", "purple2", "echo4", "purple4"}), p["echo0"], 63),
              1, 0, "mushroomTree");
  BushStyle grey;
  grey.width = 64;
  grey.height = 64;
  grey.leaves = ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"});
  grey.outlineColour = p["ink"];
  grey.clumps = 5;
  grey.seed = 64;
  grey.dots = {p["cyan2"], p["cyan3"]};
  grey.dotCount = 6;
  ctx.addTile("echo_grey_bush", 448, 736, drawBush(p, grey), 1, 0, "greyBush");
  TreeStyle bare = tree(32, 64, red, p["red0"], 65);
  bare.bare = true;
  bare.trunkWidth = 5;
  bare.canopyTop = 6;
  bare.canopyBottom = 50;
  ctx.addTile("echo_bare_tree", 288, 736, drawTree(p, bare), 1, 0, "bareTree");
  {
    Image stump(32, 32);
    groundShadow(stump, 16, 27, 12, 2.5, p["shadow"]);
    cylinder(stump, 8, 15, 16, 12, ramp(p, {"echo0", "echo1", "castle4", "castle5"}));
    fillEllipse(stump, 16, 15, 8, 3, p["echo4"]);
    fillEllipse(stump, 16, 15, 5, 1.8, p["purple4"]);
    stump.set(16, 15, p["echo3"]);
    // Outlined before the sprout is added, so that the sprout's bright pixels get no dark edge.
    outline(stump, p["ink"]);
    // A glowing sprout.
    stump.set(22, 10, p["cyan2"]);
    stump.set(22, 11, p["mint0"]);
    stump.set(22, 12, p["mint0"]);
    ctx.addTile("echo_stump", 416, 800, stump, 1, 0, "stump");
  }
  {
    Image m(32, 32);
    const int spots[][3] = {{10, 23, 5}, {21, 25, 4}, {16, 16, 3}};
    // Each entry is x, y and size. All the shadows are laid in a pass of their own, so none falls
    // across a neighbouring mushroom.
    for (const auto& s : spots) groundShadow(m, s[0], s[1] + 2, s[2] + 1, 1.5, p["shadow"]);
    for (const auto& s : spots) {
      fillRect(m, s[0] - 1, s[1] - s[2] / 2, 3, s[2] / 2 + 2, p["cyan3"]);
      for (int y = 0; y < s[2]; ++y) {
        // Whole-number division shapes the cap from the bottom row up: size 5 gives half-widths 5,
        // 5, 5, 4, 2. Row 0 is the underside and takes the darkest colour.
        const int half = s[2] - y * y / s[2];
        for (int dx = -half; dx <= half; ++dx) {
          m.set(s[0] + dx, s[1] - s[2] / 2 - y, y == 0 ? p["cyan0"] : dx < 0 ? p["cyan2"] : p["cyan1"]);
        }
      }
      // The glint lies one row below the cap's top: for the mushroom at (10, 23) of size 5 the cap
      // covers rows 17 to 21 and the glint is on 18.
      m.set(s[0] - 1, s[1] - s[2] / 2 - s[2] + 2, p["white"]);
    }
    outline(m, p["ink"]);
    ctx.addTile("echo_mushrooms", 256, 800, m, 1, 0, "mushrooms; they glow (cyan2 light)");
  }
  {
    Image peb(32, 32);
    for (int i = 0; i < 6; ++i) {
      const double x = 5 + hash01(i, 1, 66) * 22, y = 8 + hash01(i, 2, 66) * 18, r = 1.5 + hash01(i, 3, 66) * 2;
      groundShadow(peb, x + 1, y + 1.5, r + 0.5, r * 0.6, p["shadow"]);
      shadeBall(peb, x, y, r, r * 0.7, ramp(p, {"echo1", "echo3", "echo4", "purple4"}));
    }
    outline(peb, p["echo0"]);
    ctx.addTile("echo_pebbles", 256, 832, peb, 1, 0, "pebbles");
  }
  // Ground cells the echo field's floor tile scatters, drawn at double size on the echo ground:
  // a violet tuft, glowing bell flowers, two sunken stones, a ring of spore caps.
  ctx.addTile("echo_ground_tuft", 160, 640,
              drawGrassTuft(p, 32, 32, ramp(p, {"echo0", "echo1", "echo3", "echo4", "purple4"}), 9, 70), 1, 0,
              "echo ground: grass");
  ctx.addTile("echo_ground_bells", 192, 640,
              drawFlowers(p, 32, 32, {p["echo3"], p["cyan2"], p["cyan3"]}, p["white"], 4, 71), 1, 0,
              "echo ground: flowers; they glow (cyan2 light)");
  {
    RockStyle sunk;
    sunk.rx = 7;
    sunk.ry = 4;
    sunk.stone = ramp(p, {"echo0", "echo1", "echo3", "echo4"});
    sunk.outlineColour = p["echo0"];
    sunk.seed = 72;
    sunk.moss = true;
    sunk.pebbles = 2;
    ctx.addTile("echo_ground_stones", 224, 640, drawRock(p, sunk), 1, 0, "echo ground: stones");
  }
  {
    Image ring(32, 32);
    for (int i = 0; i < 6; ++i) {
      // Six points 60 degrees apart, turned by 0.3 so that they don't line up with the pixel grid.
      // The radii 9 and 5 flatten the ring as if seen at a slant; the first cap lands at (25, 19).
      const double a = i * std::numbers::pi / 3 + 0.3;
      const int x = static_cast<int>(std::lround(16 + std::cos(a) * 9)),
                y = static_cast<int>(std::lround(18 + std::sin(a) * 5));
      groundShadow(ring, x + 0.5, y + 2, 2.5, 1, p["shadow"]);
      ring.set(x, y + 1, p["echo4"]);
      ring.set(x, y, p["echo4"]);
      fillRect(ring, x - 1, y - 2, 3, 2, i % 2 ? p["cyan1"] : p["pink1"]);
      ring.set(x - 1, y - 2, i % 2 ? p["cyan3"] : p["pink2"]);
    }
    outline(ring, p["echo0"]);
    ctx.addTile("echo_ground_spores", 256, 640, ring, 1, 0, "echo ground: spore caps");
  }
  // Floor 2's other woods.
  TreeStyle teal = tree(32, 64, ramp(p, {"mon0", "mon1", "mon2", "mon3", "mon4"}), p["ink"], 67);
  // Set after the shared style is built, so these values replace its defaults; the crown ends at
  // row 50 instead of 46.
  teal.canopyBottom = 50;
  teal.canopyWidth = 0.9;
  teal.clumps = 6;
  ctx.addTile("echo_teal_tree", 320, 672, drawTree(p, teal));
  ctx.addTile("echo_violet_tree", 384, 736,
              drawTree(p, tree(64, 64, ramp(p, {"echo0", "echo1", "echo2", "echo3", "echo4"}), p["ink"], 68)));
  // cyan0 stands twice to fill five steps like the other caps, so the two darkest steps look the
  // same.
  ctx.addTile("echo_glow_mushroom_tree", 544, 672,
              mushroomTree(p, 64, 64, ramp(p, {"cyan0", "cyan0", "cyan1", "cyan2", "cyan3"}), p["mon0"], 69), 1, 0,
              "glows (cyan2 light)");
}

}  // namespace qwib::spritebuild

namespace qwib::spritebuild {

// sprites/echo_field.png: the mushroom collector (48 x 56) and the grove tree of the last echo
// node (56 x 52), side by side. The tree's crown fills the rows above 36 so that the game can
// sway it over the trunk.
void generateEchoFieldSprites(GenContext& ctx) {
  const Palette& p = ctx.palette();
  // Comes back already outlined, so the gills and spores added below keep their bright colours
  // with no dark edge. At this height the cap ends on row 23 and the gills sit on row 24, right
  // under it; a new height would need a new gill row.
  Image mushroom = mushroomTree(p, 48, 56, ramp(p, {"echo0", "purple1", "echo3", "purple3", "purple4"}), p["echo0"], 73);
  // The collector's glowing gills and the spores it draws in.
  for (int x = 12; x < 36; x += 3) mushroom.set(x, 24, p["cyan2"]);
  const int spores[][2] = {{6, 30}, {41, 27}, {9, 42}, {39, 40}};
  for (const auto& s : spores) {
    // A bright pixel with dimmer ones to the right and below makes a small glow falling away from
    // the light.
    mushroom.set(s[0], s[1], p["cyan3"]);
    mushroom.set(s[0] + 1, s[1], p["cyan1"]);
    mushroom.set(s[0], s[1] + 1, p["cyan1"]);
  }
  ctx.addTile("echo_mushroom_collector", 0, 0, mushroom, 1, 0, "the collector; it glows (cyan2 light)");

  TreeStyle grove;
  grove.width = 56;
  grove.height = 52;
  grove.leaves = ramp(p, {"echo0", "echo1", "echo3", "pink1", "pink2"});
  grove.leafOutline = p["ink"];
  grove.bark = ramp(p, {"echo0", "echo1", "castle4", "castle5"});
  grove.barkOutline = p["ink"];
  grove.canopyTop = 2;
  // The crown has to stay in the rows the game sways. A larger value would leave leaves standing
  // still with the trunk.
  grove.canopyBottom = 34;
  grove.trunkWidth = 7;
  grove.clumps = 8;
  grove.seed = 74;
  grove.fruit = {p["pink2"], p["white"], p["cyan3"]};
  grove.fruitCount = 14;
  // Placed at 48, the collector's width, so widening the mushroom means moving the tree.
  ctx.addTile("echo_grove_tree", 48, 0, drawTree(p, grove), 1, 0, "blossoms; crown rows 0-35 sway");
}

}  // namespace qwib::spritebuild
