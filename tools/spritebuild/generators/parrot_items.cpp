// The parrot's item sheet: one 32-pixel icon per key of the game's own layout
// (game/data/parrot_item_icons), so a new catalogue picture without a drawing stops the build here
// instead of showing an empty cell. Each picture is lit from the upper left, outlined in ink and
// carries its rarity's colour (the rarity_* ramps): a gem, a ribbon, a trim, the glow of a liquid.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "game/data/artifact_catalogue.h"
#include "game/data/parrot_item_icons.h"
#include "tools/spritebuild/generators/creature_kit.h"
#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

using ItemPoints = std::vector<std::pair<double, double>>;

int itemPx(double v) { return static_cast<int>(std::lround(v)); }

// What a drawing needs: the palette, its rarity's name and ramp (rarity_<name>0..3, darkest first).
struct ItemInk {
  const Palette& p;
  Ramp rarity;
  std::string rarityName;
  Rgba c(std::string_view name) const { return p[name]; }
  Ramp r(std::initializer_list<const char*> names) const { return ramp(p, names); }
};

Ramp rarityRamp(const Palette& p, std::string_view rarity) {
  Ramp out;
  for (int i = 0; i < 4; ++i) out.push_back(p.ramp("rarity_" + std::string(rarity), i));
  return out;
}

// The rarity ramp with white on top, for gems and glints.
Ramp gemRamp(const ItemInk& k) {
  Ramp g = k.rarity;
  g.push_back(k.c("white"));
  return g;
}

// A round cut gem with a glint, centred on (x, y).
void itemGem(Image& c, double x, double y, double r, const Ramp& ramp, Rgba glint) {
  shadeBall(c, x, y, r, r, ramp, 0.05);
  c.set(itemPx(x - r * 0.4 - 0.5), itemPx(y - r * 0.4 - 0.5), glint);
}

// A four-pointed twinkle, drawn after the outline so it floats free of it.
void twinkle(Image& c, int x, int y, Rgba core, Rgba arm) {
  c.set(x, y, core);
  c.set(x - 1, y, arm);
  c.set(x + 1, y, arm);
  c.set(x, y - 1, arm);
  c.set(x, y + 1, arm);
}

// Clears the pixels inside an ellipse (holes through rings and bows).
void punch(Image& c, double cx, double cy, double rx, double ry) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1) c.set(x, y, Rgba{});
    }
}

// Keeps only the pixels for which keep(x, y) holds.
void clipTo(Image& c, const std::function<bool(int, int)>& keep) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (!keep(x, y)) c.set(x, y, Rgba{});
}

// The finished picture: outlined in ink.
void inked(Image& c, const ItemInk& k) { outline(c, k.c("ink")); }

// A feather from its quill (x0, y0) to its tip (x1, y1): the vane widest past the middle, lit on
// the upper-left side, a light shaft, a couple of splits in the vane.
void feather(Image& c, double x0, double y0, double x1, double y1, double width, const Ramp& vane, Rgba shaft,
             uint32_t seed) {
  const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const double px = x + 0.5 - x0, py = y + 0.5 - y0;
      const double s = (px * ux + py * uy) / len, a = px * nx + py * ny;
      if (s < 0.18 || s > 1) continue;
      const double t = (s - 0.18) / 0.82;
      const double half = width * std::pow(std::sin(3.14159 * std::pow(t, 0.75)), 0.7);
      if (std::abs(a) > half) continue;
      // Two splits on opposite sides, slanting toward the quill.
      const double split1 = std::abs((s - 0.55) * len + a * 0.8), split2 = std::abs((s - 0.75) * len - a * 0.8);
      if ((a > 0.8 && split1 < 0.5) || (a < -0.8 && split2 < 0.5)) continue;
      // The side toward the light (the normal's upper-left) is lighter.
      const double toLight = (nx * -0.6 + ny * -0.8) * (a > 0 ? 1 : -1);
      double lit = 0.55 + 0.3 * toLight - 0.25 * std::abs(a) / std::max(1.0, half) + 0.15 * t;
      lit += (hash01(x, y, seed) - 0.5) * 0.15;
      c.set(x, y, rampAt(vane, lit, x, y, 0.3));
    }
  drawLine(c, itemPx(x0), itemPx(y0), itemPx(x0 + dx * 0.92), itemPx(y0 + dy * 0.92), shaft);
}

// A closed book standing a little turned: the page block shows on the right and at the bottom.
void closedBook(Image& c, const ItemInk& k, int x, int y, int w, int h, int thick, const Ramp& cover) {
  const Ramp pages = k.r({"pop_plain_shade", "pop_plain", "pop_white"});
  fillRect(c, x + 2, y + 2, w + thick - 2, h, pages[1]);
  for (int j = y + 3; j < y + h + 2; j += 2) drawLine(c, x + w, j, x + w + thick - 1, j, pages[0]);
  drawLine(c, x + 2, y + h + 1, x + w + thick - 1, y + h + 1, pages[0]);
  shadedBox(c, x, y, w, h, cover);
  // The spine's hinge.
  drawLine(c, x + 2, y + 1, x + 2, y + h - 2, cover[0]);
}

// A heater shield: flat top, sides that curve into a point.
ItemPoints heater(double cx, double top, double halfW, double h) {
  ItemPoints pts;
  pts.push_back({cx - halfW, top});
  pts.push_back({cx + halfW, top});
  for (int i = 1; i <= 8; ++i) {
    const double t = i / 8.0;
    pts.push_back({cx + halfW * std::cos(t * 1.5708) * (1 - 0.1 * t), top + h * 0.35 + h * 0.65 * std::sin(t * 1.5708)});
  }
  for (int i = 8; i >= 1; --i) {
    const double t = i / 8.0;
    pts.push_back({cx - halfW * std::cos(t * 1.5708) * (1 - 0.1 * t), top + h * 0.35 + h * 0.65 * std::sin(t * 1.5708)});
  }
  return pts;
}

// A round flask with a neck and a cork; `fill` (0..1) of its belly holds liquid of `liquid`.
void flask(Image& c, const ItemInk& k, double fill, const Ramp* liquid) {
  const Ramp glass = k.r({"stone2", "water3", "water5", "water6", "white"});
  const double cx = 16, cy = 19.5, r = 8.5;
  shadeBall(c, cx, cy, r, r, glass, 0.1);
  // The inside seen through the glass: dark where nothing fills it.
  shadeBall(c, cx + 0.5, cy + 0.5, r - 2, r - 2, k.r({"stone0", "stone1", "stone2", "water1"}), -0.1);
  if (liquid && fill > 0) {
    Image l(32, 32);
    shadeBall(l, cx, cy, r - 1, r - 1, *liquid, -0.05);
    const double surface = cy + r - 1 - fill * 2 * (r - 1);
    clipTo(l, [&](int, int y) { return y + 0.5 >= surface; });
    c.draw(l, 0, 0);
    for (int x = 0; x < 32; ++x)
      if (!l.at(x, itemPx(surface)).transparent()) c.set(x, itemPx(surface), liquid->back());
  }
  // The neck, its lip and the cork.
  cylinder(c, 13, 6, 6, 6, glass);
  fillRect(c, 12, 9, 8, 2, glass[2]);
  drawLine(c, 12, 10, 19, 10, glass[1]);
  cylinder(c, 14, 3, 4, 4, k.r({"wood1", "wood3", "wood4", "wood5"}));
  // The glass's glint.
  drawLine(c, 11, 16, 11, 19, k.c("white"));
  c.set(12, 15, k.c("white"));
}

// A boot seen from the side, toe to the right, its shaft's top-left at (x, y): the shaft bends into
// a rounded toe, a fold at the ankle, a dark sole and heel, a cuff of `cuff`.
void boot(Image& c, const ItemInk& k, int x, int y, int shaftH, const Ramp& leather, const Ramp& cuff) {
  const double b = y + shaftH;  // the ankle
  shadedPolygon(c, {{x + 0.0, y + 1.0}, {x + 7.0, y + 1.0}, {x + 7.5, b - 1}, {x + 10.0, b}, {x + 13.0, b + 1.5},
                    {x + 14.0, b + 3.5}, {x + 13.5, b + 5}, {x - 0.5, b + 5}},
                leather, 0.15);
  // Light down the shaft's front, the fold, the toe cap.
  drawLine(c, x + 1, y + 3, x + 1, itemPx(b), leather.back());
  drawLine(c, x + 6, itemPx(b) - 1, x + 8, itemPx(b) + 1, leather[0]);
  shadeBall(c, x + 11.5, b + 2.5, 2.2, 1.8, leather, 0.25);
  fillRect(c, x - 1, itemPx(b) + 5, 16, 1, k.c("wood0"));
  fillRect(c, x - 1, itemPx(b) + 3, 4, 2, k.c("wood1"));
  cylinderLying(c, x - 1, y - 1, 9, 3, cuff);
}

// A parrot's hooked beak seen from the side, pointing right, in a 26 x 22 box at (ox, oy): the
// big upper mandible arching over into a hook that points down, the short lower one tucked under
// it, the cere (a pale band) at its root and a nostril.
void hookedBeak(Image& c, double ox, double oy, const Ramp& upper, const Ramp& lower, Rgba cere, Rgba ink) {
  auto at = [&](const ItemPoints& pts) {
    ItemPoints out;
    for (const auto& [x, y] : pts) out.push_back({ox + x, oy + y});
    return out;
  };
  shadedPolygon(c, at({{2, 13}, {12, 13}, {14, 15}, {12, 18.5}, {6, 19.5}, {2, 17.5}}), lower, -0.15);
  shadedPolygon(c, at({{2, 4}, {7, 1.5}, {13, 1}, {18, 2.5}, {22.5, 6}, {25, 11}, {25.5, 16}, {24.5, 20.5}, {22.5, 24.5},
                       {21.5, 21}, {20.5, 17}, {18, 14}, {14, 12.5}, {2, 12.5}}),
                upper, 0.1);
  // The mouth's line between the two.
  drawLine(c, itemPx(ox + 3), itemPx(oy + 13), itemPx(ox + 13), itemPx(oy + 13), ink);
  // The light along the ridge, the cere, the nostril.
  for (int i = 0; i <= 12; ++i) {
    const double a = 3.14159 * (0.95 - i * 0.045);
    c.set(itemPx(ox + 13 + std::cos(a) * 9.5), itemPx(oy + 11.5 - std::sin(a) * 8.5), upper.back());
  }
  fillRect(c, itemPx(ox + 1), itemPx(oy + 5), 3, 10, cere);
  c.set(itemPx(ox + 6), itemPx(oy + 6), upper[0]);
  c.set(itemPx(ox + 7), itemPx(oy + 6), upper[0]);
}

// ---- the catalogue's pictures ------------------------------------------------------------------

void drawSpiritAura(Image& c, const ItemInk& k) {
  // A small spirit: an orb of light with a wisp of flame over it.
  const Image f = flameFrame(k.p, 14, 17, 1, 4, 7, true);
  c.draw(f, 9, 2);
  shadeBall(c, 16, 20, 7.5, 7, k.r({"cyan0", "cyan1", "cyan2", "cyan3", "white"}), 0.15);
  shadeBall(c, 14.5, 18.5, 3, 2.6, k.r({"cyan3", "white"}), 0.2);
  c.set(14, 21, k.c("cyan0"));
  c.set(18, 21, k.c("cyan0"));
  inked(c, k);
  twinkle(c, 5, 12, k.rarity[3], k.rarity[2]);
  twinkle(c, 27, 21, k.rarity[3], k.rarity[2]);
  c.set(25, 9, k.rarity[3]);
  c.set(6, 26, k.rarity[2]);
}

void drawSpiritFeather(Image& c, const ItemInk& k) {
  feather(c, 6, 27, 26, 4, 5.5, k.r({"cyan0", "cyan1", "cyan2", "cyan3", "white"}), k.rarity[2], 3);
  inked(c, k);
  twinkle(c, 24, 15, k.c("white"), k.rarity[3]);
  twinkle(c, 9, 8, k.rarity[3], k.rarity[2]);
}

void drawCrowFeather(Image& c, const ItemInk& k) {
  feather(c, 6, 27, 26, 4, 5, k.r({"ink_soft", "stone0", "stone1", "castle4", "stone2", "stone3"}), k.rarity[3], 11);
  inked(c, k);
}

void drawShadowShield(Image& c, const ItemInk& k) {
  const Ramp iron = k.r({"stone0", "stone1", "stone2", "stone3", "stone4"});
  const Ramp shade = k.r({"castle1", "castle2", "castle3", "castle4"});
  shadedPolygon(c, heater(16, 4, 11, 24), iron, 0.1);
  shadedPolygon(c, heater(16, 6, 9, 20), shade, 0);
  // The crescent of the shadow and a gem at its heart.
  Image moon(32, 32);
  shadeBall(moon, 16, 14, 5, 5, k.rarity, 0.1);
  punch(moon, 18.5, 12.5, 4.2, 4.2);
  c.draw(moon, 0, 0);
  itemGem(c, 18, 15, 1.6, gemRamp(k), k.c("white"));
  drawLine(c, 16, 23, 16, 25, shade[3]);
  inked(c, k);
}

void drawBook(Image& c, const ItemInk& k, const Ramp& cover, int thick, const std::function<void(Image&)>& emblem) {
  closedBook(c, k, 7, 4, 16, 22, thick, cover);
  emblem(c);
}

void drawMythicBook(Image& c, const ItemInk& k) {
  const Ramp cover = k.r({"echo0", "echo1", "echo2", "echo3"});
  drawBook(c, k, cover, 4, [&](Image& b) {
    // Gold corners and a gold-framed gem.
    for (const auto& [x, y] : {std::pair{7, 4}, std::pair{20, 4}, std::pair{7, 23}, std::pair{20, 23}}) {
      fillRect(b, x, y, 3, 3, k.rarity[2]);
      b.set(x + (x < 10 ? 0 : 2), y + (y < 10 ? 0 : 2), k.rarity[3]);
    }
    shadeBall(b, 15, 15, 4.5, 5, k.rarity, 0.1);
    itemGem(b, 15, 15, 2.6, k.r({"red0", "red1", "red2", "red3", "red4"}), k.c("white"));
  });
  inked(c, k);
  twinkle(c, 26, 5, k.c("white"), k.rarity[3]);
}

void drawSimpleBook(Image& c, const ItemInk& k) {
  drawBook(c, k, k.r({"wood1", "wood2", "wood3", "wood4"}), 2, [&](Image& b) {
    fillRect(b, 11, 9, 9, 4, k.c("wood5"));
    drawLine(b, 12, 10, 18, 10, k.c("wood2"));
    drawLine(b, 12, 11, 16, 11, k.c("wood2"));
    // The bookmark hanging out at the bottom.
    fillRect(b, 16, 25, 2, 5, k.rarity[2]);
    b.set(16, 29, Rgba{});
    b.set(17, 25, k.rarity[1]);
  });
  inked(c, k);
}

void drawFamousBook(Image& c, const ItemInk& k) {
  // An open codex: two pages over a cover, text lines, a ribbon.
  const Ramp cover = k.r({"red0", "red1", "red2", "red3"});
  const Ramp page = k.r({"pop_plain_shade", "pop_plain", "pop_white"});
  shadedPolygon(c, {{3, 11}, {16, 14}, {29, 11}, {29, 25}, {16, 28}, {3, 25}}, cover, 0);
  shadedPolygon(c, {{4, 9}, {15.5, 12}, {15.5, 26}, {4, 23}}, page, 0.1);
  shadedPolygon(c, {{16.5, 12}, {28, 9}, {28, 23}, {16.5, 26}}, page, -0.1);
  for (int i = 0; i < 5; ++i) {
    drawLine(c, 6, 12 + i * 2, 13, 14 + i * 2, k.c("stone3"));
    drawLine(c, 18, 14 + i * 2, 26, 12 + i * 2, k.c("stone3"));
  }
  drawLine(c, 16, 12, 16, 27, page[0]);
  fillRect(c, 20, 9, 2, 9, k.rarity[2]);
  drawLine(c, 20, 9, 20, 16, k.rarity[3]);
  c.set(20, 18, k.rarity[1]);
  inked(c, k);
}

void drawLegendaryBook(Image& c, const ItemInk& k) {
  drawBook(c, k, k.r({"ink", "water0", "water1", "water2"}), 3, [&](Image& b) {
    // Stairs that go down into the dark: the chronicle of the depths.
    for (int i = 0; i < 4; ++i) {
      fillRect(b, 10 + i * 2, 9 + i * 3, 9 - i * 2, 1, k.rarity[3]);
      fillRect(b, 10 + i * 2, 10 + i * 3, 1, 2, k.rarity[2]);
    }
    itemGem(b, 15, 22, 1.8, gemRamp(k), k.c("white"));
  });
  inked(c, k);
}

void drawGoldOre(Image& c, const ItemInk& k) {
  const Ramp rock = k.r({"stone0", "stone1", "stone2", "stone3", "stone4"});
  shadeBall(c, 14, 18, 10, 8, rock, 0, 4, 0.35);
  shadeBall(c, 20, 14, 7, 6, rock, 0.05, 5, 0.35);
  const Ramp gold = k.rarity;
  for (const auto& [x, y, r] : {std::tuple{11.0, 17.0, 2.6}, std::tuple{19.0, 13.0, 2.2}, std::tuple{17.5, 21.5, 1.8},
                                std::tuple{23.5, 17.5, 1.4}, std::tuple{8.0, 22.0, 1.3}})
    shadeBall(c, x, y, r, r * 0.85, gold, 0.15);
  inked(c, k);
  twinkle(c, 10, 15, k.c("white"), k.rarity[3]);
  twinkle(c, 21, 8, k.c("white"), k.rarity[3]);
}

void drawEgg(Image& c, const ItemInk& k) {
  const Ramp nest = k.r({"wood1", "wood2", "wood3", "wood4", "wood5"});
  // The egg narrower at the top.
  const Ramp shell = k.r({"dirt2", "dirt3", "cream", "pop_white"});
  Image e(32, 32);
  shadeBall(e, 16, 16, 7.5, 10, shell, 0.1);
  clipTo(e, [](int x, int y) {
    const double top = std::max(0.0, (16 - y) / 10.0);
    return std::abs(x + 0.5 - 16) <= 7.5 * (1 - 0.25 * top * top);
  });
  // Speckles.
  mapPixels(e, [&](int x, int y, Rgba px) {
    const double h = hash01(x, y, 21);
    if (h < 0.07) return k.c("leaf3");
    if (h < 0.12) return k.rarity[1];
    return px;
  });
  c.draw(e, 0, 0);
  // A twig nest around its foot.
  shadeBall(c, 16, 25, 12, 4, nest, 0, 8, 0.5);
  for (int i = 0; i < 6; ++i) drawLine(c, 5 + i * 4, 23 + (i % 2), 9 + i * 4, 26 - (i % 2), nest[0]);
  inked(c, k);
}

void drawSmallShield(Image& c, const ItemInk& k) {
  const Ramp wood = k.r({"wood1", "wood2", "wood3", "wood4", "wood5"});
  shadeBall(c, 16, 16, 12, 12, k.r({"stone1", "stone2", "stone3", "stone4", "stone5"}), 0.05);
  shadeBall(c, 16, 16, 10, 10, wood, 0);
  for (int x : {12, 19}) drawLine(c, x, 7, x, 25, wood[0]);
  for (const auto& [x, y] : {std::pair{16, 6}, std::pair{16, 26}, std::pair{6, 16}, std::pair{26, 16}}) c.set(x, y, k.c("stone5"));
  shadeBall(c, 16, 16, 4, 4, gemRamp(k), 0.1);
  c.set(14, 14, k.c("white"));
  inked(c, k);
}

void drawBoots(Image& c, const ItemInk& k) {
  const Ramp leather = k.r({"wood0", "wood1", "wood2", "wood3", "wood4"});
  const Ramp back = k.r({"wood0", "wood0", "wood1", "wood2", "wood3"});
  Image b1(32, 32), b2(32, 32);
  boot(b1, k, 4, 4, 13, back, k.rarity);
  boot(b2, k, 12, 8, 13, leather, k.rarity);
  outline(b1, k.c("ink"));
  c.draw(b1, 0, 0);
  c.draw(b2, 0, 0);
  // Buckles.
  fillRect(c, 13, 15, 3, 2, k.rarity[3]);
  c.set(14, 15, k.rarity[0]);
  inked(c, k);
}

void drawSingleBoot(Image& c, const ItemInk& k) {
  // A small wing at the heel, behind the boot.
  const Ramp wing = k.r({"stone3", "stone4", "stone5", "white"});
  feather(c, 12, 14, 3, 5, 3.4, wing, k.c("stone3"), 5);
  feather(c, 12, 16, 2, 12, 2.8, wing, k.c("stone3"), 6);
  outline(c, k.c("ink"));
  Image b(32, 32);
  boot(b, k, 10, 5, 16, k.r({"castle1", "castle2", "castle3", "castle4", "castle5"}), k.rarity);
  c.draw(b, 0, 0);
  fillRect(c, 12, 14, 4, 2, k.rarity[2]);
  c.set(12, 14, k.rarity[3]);
  inked(c, k);
  for (int i = 0; i < 3; ++i) drawLine(c, 27, 11 + i * 3, 30, 11 + i * 3, k.rarity[3]);
}

void drawFlute(Image& c, const ItemInk& k) {
  const Ramp wood = k.r({"wood2", "wood3", "wood4", "wood5", "wood6"});
  capsule(c, 6, 26, 26, 6, 2.4, 2.2, wood, 0.05);
  for (int i = 0; i < 5; ++i) {
    const double t = 0.3 + i * 0.11;
    c.set(itemPx(6 + 20 * t - 0.5), itemPx(26 - 20 * t - 0.5), k.c("wood0"));
  }
  // Rings in the rarity's colour at both ends, a tassel from the low one.
  capsule(c, 22.5, 9.5, 23.5, 8.5, 2.6, 2.6, k.rarity, 0.1);
  capsule(c, 8.5, 23.5, 9.5, 22.5, 2.6, 2.6, k.rarity, 0.1);
  inked(c, k);
  drawLine(c, 8, 26, 7, 29, k.rarity[2]);
  drawLine(c, 9, 26, 10, 29, k.rarity[1]);
  c.set(8, 30, k.rarity[3]);
}

void drawSpiritVest(Image& c, const ItemInk& k) {
  const Ramp cloth = k.r({"mint0", "cyan1", "mint1", "cyan2", "cyan3"});
  const ItemPoints body = {{9, 4},  {13, 4}, {16, 12}, {19, 4}, {23, 4}, {27, 9}, {24, 13}, {25, 27},
                           {16, 28}, {7, 27}, {8, 13}, {5, 9}};
  shadedPolygon(c, body, cloth, 0.15);
  // The trim down the front and along the hem, buttons of the rarity's colour.
  drawLine(c, 13, 4, 16, 12, k.rarity[2]);
  drawLine(c, 19, 4, 16, 12, k.rarity[1]);
  drawLine(c, 16, 12, 16, 27, k.rarity[1]);
  drawLine(c, 8, 26, 24, 26, k.rarity[2]);
  for (int y : {15, 19, 23}) {
    c.set(17, y, k.rarity[3]);
    c.set(18, y, k.rarity[2]);
  }
  // Arm holes.
  drawLine(c, 8, 12, 10, 9, cloth[0]);
  drawLine(c, 24, 12, 22, 9, cloth[0]);
  inked(c, k);
  twinkle(c, 27, 20, k.c("white"), k.c("cyan2"));
}

void drawHolySymbol(Image& c, const ItemInk& k) {
  const Ramp silver = k.r({"stone2", "stone3", "stone4", "stone5", "white"});
  const Ramp gold = k.r({"sand1", "sand3", "yellow2", "yellow3"});
  // A ring behind a flared cross.
  Image ring(32, 32);
  shadeBall(ring, 16, 16, 9, 9, gold, 0.1);
  punch(ring, 16, 16, 6.5, 6.5);
  c.draw(ring, 0, 0);
  capsule(c, 16, 4, 16, 28, 2.6, 2.6, silver, 0.1);
  capsule(c, 4, 15, 28, 15, 2.4, 2.4, silver, 0.05);
  for (const auto& [x, y] : {std::pair{16, 3}, std::pair{16, 28}, std::pair{3, 15}, std::pair{28, 15}})
    shadeBall(c, x, y, 2.8, 2.8, silver, 0.1);
  itemGem(c, 16, 15, 3, gemRamp(k), k.c("white"));
  inked(c, k);
}

void drawChain(Image& c, const ItemInk& k, double fromX, double toX, double topY, double bottomY) {
  const double cx = (fromX + toX) / 2, rx = (toX - fromX) / 2;
  for (int i = 0; i <= 14; ++i) {
    const double a = 3.14159 * i / 14;
    const int x = itemPx(cx - std::cos(a) * rx), y = itemPx(topY + std::sin(a) * (bottomY - topY));
    c.set(x, y, i % 2 ? k.c("stone4") : k.c("stone2"));
  }
}

void drawSpiritAmulet(Image& c, const ItemInk& k) {
  const Ramp silver = k.r({"stone2", "stone3", "stone4", "stone5", "white"});
  drawChain(c, k, 7, 25, 2, 12);
  shadedPolygon(c, {{16, 29}, {10, 21}, {22, 21}}, silver, 0);
  shadeBall(c, 16, 18, 7, 7, silver, 0.05);
  Image drop(32, 32);
  shadedPolygon(drop, {{16, 26}, {12, 20}, {20, 20}}, gemRamp(k), -0.1);
  shadeBall(drop, 16, 18, 4.5, 4.5, gemRamp(k), 0.05);
  c.draw(drop, 0, 0);
  c.set(14, 16, k.c("white"));
  c.set(15, 16, k.rarity[3]);
  shadeBall(c, 16, 11, 1.8, 1.5, silver, 0.2);
  inked(c, k);
}

void drawGoldenAmulet(Image& c, const ItemInk& k) {
  const Ramp gold = k.r({"sand0", "yellow0", "sand3", "yellow2", "yellow3"});
  drawChain(c, k, 6, 26, 2, 11);
  shadeBall(c, 16, 19, 9, 9, gold, 0.05);
  // An engraved ring and the oath's gem.
  for (int i = 0; i < 24; ++i) {
    const double a = 6.2832 * i / 24;
    c.set(itemPx(16 + std::cos(a) * 6.5 - 0.5), itemPx(19 + std::sin(a) * 6.5 - 0.5), gold[1]);
  }
  itemGem(c, 16, 19, 3.6, gemRamp(k), k.c("white"));
  shadeBall(c, 16, 9.5, 2, 1.6, gold, 0.2);
  inked(c, k);
  twinkle(c, 9, 13, k.c("white"), k.c("yellow3"));
}

void drawStrangeKey(Image& c, const ItemInk& k) {
  const Ramp iron = k.r({"stone0", "stone1", "stone2", "stone3", "stone4"});
  // The bit, the shaft, then the ornate bow with a gem.
  capsule(c, 12, 12, 26, 26, 1.7, 1.7, iron, 0.1);
  fillPolygon(c, {{21, 24}, {24, 21}, {27, 24}, {24, 27}}, iron[2]);
  fillRect(c, 17, 23, 3, 3, iron[1]);
  fillRect(c, 21, 27, 3, 2, iron[1]);
  Image bow(32, 32);
  shadeBall(bow, 10, 10, 6.5, 6.5, k.rarity, 0.05);
  for (const auto& [x, y] : {std::pair{10.0, 3.0}, std::pair{3.0, 10.0}, std::pair{5.0, 5.0}})
    shadeBall(bow, x, y, 2, 2, k.rarity, 0.1);
  punch(bow, 10, 10, 3.6, 3.6);
  c.draw(bow, 0, 0);
  itemGem(c, 10, 10, 1.8, k.r({"purple0", "purple1", "purple2", "purple3", "white"}), k.c("white"));
  inked(c, k);
  twinkle(c, 15, 5, k.c("white"), k.rarity[3]);
}

void drawCrackedVial(Image& c, const ItemInk& k) {
  flask(c, k, 0.14, &k.rarity);
  // The crack across the belly, and a chip out of the lip.
  const std::pair<int, int> crack[] = {{18, 12}, {20, 15}, {18, 17}, {21, 20}, {19, 22}, {22, 25}};
  for (size_t i = 0; i + 1 < std::size(crack); ++i)
    drawLine(c, crack[i].first, crack[i].second, crack[i + 1].first, crack[i + 1].second, k.c("white"));
  drawLine(c, 21, 16, 23, 17, k.c("water6"));
  c.set(19, 9, Rgba{});
  c.set(19, 10, Rgba{});
  // A ribbon of the rarity's colour at the neck.
  fillRect(c, 13, 11, 6, 2, k.rarity[2]);
  drawLine(c, 13, 11, 18, 11, k.rarity[3]);
  c.set(12, 13, k.rarity[1]);
  c.set(12, 14, k.rarity[1]);
  inked(c, k);
}

void drawHealingPotion(Image& c, const ItemInk& k) {
  const Ramp red = k.r({"red0", "red1", "red2", "red3", "red4"});
  flask(c, k, 0.62, &red);
  // A heart on the label and the rarity's ribbon.
  fillRect(c, 13, 11, 6, 2, k.rarity[2]);
  drawLine(c, 13, 11, 18, 11, k.rarity[3]);
  for (const auto& [x, y] : {std::pair{15, 20}, std::pair{17, 20}, std::pair{14, 21}, std::pair{15, 21},
                             std::pair{16, 21}, std::pair{17, 21}, std::pair{18, 21}, std::pair{15, 22},
                             std::pair{16, 22}, std::pair{17, 22}, std::pair{16, 23}})
    c.set(x, y, k.c("pop_white"));
  inked(c, k);
  twinkle(c, 25, 9, k.c("white"), k.rarity[3]);
}

void drawGardenCheese(Image& c, const ItemInk& k) {
  const Ramp rind = k.r({"sand1", "yellow0", "yellow1", "yellow2"});
  const Ramp top = k.r({"yellow1", "yellow2", "yellow3"});
  // A wedge: the cut face in front, the top going back to the point.
  shadedPolygon(c, {{4, 16}, {28, 11}, {28, 22}, {4, 27}}, rind, 0.05);
  shadedPolygon(c, {{4, 16}, {19, 6}, {28, 11}}, top, 0.2);
  for (const auto& [x, y, r] : {std::tuple{9.0, 21.0, 1.8}, std::tuple{16.0, 18.0, 1.5}, std::tuple{22.0, 19.5, 2.0},
                                std::tuple{14.0, 24.0, 1.0}, std::tuple{25.0, 14.5, 1.0}}) {
    fillEllipse(c, x, y, r, r * 0.9, k.c("sand1"));
    c.set(itemPx(x - 0.5), itemPx(y - r), k.c("sand0"));
  }
  // The blue veins of its age.
  const std::pair<int, int> vein[] = {{8, 15}, {11, 13}, {13, 14}, {16, 11}, {19, 10}, {21, 9}};
  for (size_t i = 0; i + 1 < std::size(vein); ++i)
    drawLine(c, vein[i].first, vein[i].second, vein[i + 1].first, vein[i + 1].second, k.rarity[1]);
  c.set(14, 11, k.rarity[2]);
  c.set(22, 11, k.rarity[2]);
  c.set(10, 16, k.rarity[2]);
  c.set(18, 13, k.rarity[0]);
  inked(c, k);
}

void drawSpiritBroth(Image& c, const ItemInk& k) {
  const Ramp bowl = k.r({"wood0", "wood1", "wood2", "wood3", "wood4"});
  Image b(32, 32);
  shadeBall(b, 16, 17, 12, 10, bowl, -0.05);
  clipTo(b, [](int, int y) { return y >= 17; });
  c.draw(b, 0, 0);
  fillRect(c, 11, 26, 10, 2, bowl[1]);
  shadeBall(c, 16, 17, 12, 3.5, bowl, 0.1);
  shadeBall(c, 16, 17.5, 10, 2.5, gemRamp(k), -0.1);
  c.set(12, 17, k.c("white"));
  c.set(19, 18, k.rarity[3]);
  inked(c, k);
  // Steam.
  for (int i = 0; i < 3; ++i) {
    const int x = 10 + i * 6;
    for (int y = 4; y < 13; ++y) c.set(x + itemPx(std::sin(y * 0.8 + i) * 1.2), y, y < 7 ? k.c("cyan2") : k.c("cyan3"));
  }
}

void drawMarrowCharm(Image& c, const ItemInk& k) {
  const Ramp bone = k.r({"horn0", "horn1", "horn2", "pop_white"});
  capsule(c, 9, 23, 23, 9, 2.2, 2.2, bone, 0.1);
  for (const auto& [x, y] : {std::pair{6.0, 23.0}, std::pair{9.0, 26.0}, std::pair{23.0, 6.0}, std::pair{26.0, 9.0}})
    shadeBall(c, x, y, 2.8, 2.8, bone, 0.1);
  // The cord it hangs from, tied about the middle.
  inked(c, k);
  drawLine(c, 16, 15, 12, 4, k.rarity[1]);
  drawLine(c, 17, 16, 22, 4, k.rarity[1]);
  drawLine(c, 12, 4, 22, 4, k.rarity[2]);
  fillRect(c, 15, 15, 3, 2, k.rarity[2]);
  c.set(15, 15, k.rarity[3]);
}

void drawTempestHarp(Image& c, const ItemInk& k) {
  const Ramp gold = k.r({"sand0", "sand1", "sand3", "yellow2", "yellow3"});
  // The strings first, so the frame lies over their ends.
  for (int x = 11; x <= 21; x += 2) drawLine(c, x, 8, x, 24, x % 4 == 1 ? k.rarity[3] : k.rarity[2]);
  capsule(c, 10, 26, 6, 15, 2, 2, gold, 0.1);
  capsule(c, 6, 15, 9, 5, 2, 1.6, gold, 0.1);
  capsule(c, 22, 26, 26, 15, 2, 2, gold, 0.05);
  capsule(c, 26, 15, 23, 5, 2, 1.6, gold, 0.05);
  capsule(c, 8, 7, 24, 7, 1.5, 1.5, gold, 0.1);
  capsule(c, 9, 26, 23, 26, 2, 2, gold, 0);
  itemGem(c, 16, 26, 1.6, gemRamp(k), k.c("white"));
  inked(c, k);
  // A spark of the storm.
  const std::pair<int, int> bolt[] = {{28, 1}, {26, 4}, {28, 4}, {26, 8}};
  for (size_t i = 0; i + 1 < std::size(bolt); ++i)
    drawLine(c, bolt[i].first, bolt[i].second, bolt[i + 1].first, bolt[i + 1].second, k.c("cyan2"));
}

void drawMagmaVessel(Image& c, const ItemInk& k) {
  const Ramp iron = k.r({"stone0", "stone1", "stone2", "stone3"});
  const Ramp lava = k.r({"red2", "flame0", "orange1", "flame1", "flame2"});
  // The handle, the bucket, its rarity bands, the glowing top and a drip.
  Image h(32, 32);
  for (int i = 0; i <= 20; ++i) {
    const double a = 3.14159 * i / 20;
    h.set(itemPx(16 - std::cos(a) * 9), itemPx(12 - std::sin(a) * 8), iron[2]);
  }
  c.draw(h, 0, 0);
  shadedPolygon(c, {{6, 12}, {26, 12}, {23, 28}, {9, 28}}, iron, 0.1);
  for (int y : {15, 24}) {
    const double inset = (y - 12) * 3.0 / 16;
    drawLine(c, itemPx(6 + inset), y, itemPx(26 - inset), y, k.rarity[2]);
    drawLine(c, itemPx(6 + inset), y + 1, itemPx(26 - inset), y + 1, k.rarity[0]);
    c.set(itemPx(7 + inset), y, k.rarity[3]);
  }
  shadeBall(c, 16, 12, 9.5, 2.8, lava, 0.1);
  capsule(c, 20, 13, 20, 19, 1.2, 0.9, lava, 0);
  inked(c, k);
  c.set(13, 7, k.c("flame2"));
  c.set(18, 5, k.c("flame1"));
  c.set(15, 3, k.c("flame0"));
}

void drawWitchcap(Image& c, const ItemInk& k) {
  const Ramp stem = k.r({"horn0", "horn1", "horn2", "pop_white"});
  capsule(c, 16, 18, 15, 27, 2.8, 3.6, stem, 0.1);
  // The pointed cap, its tip bent over like a witch's hat.
  shadedPolygon(c, {{4, 19}, {13, 9}, {17, 4}, {23, 2}, {21, 6}, {22, 12}, {28, 19}, {16, 21}}, k.rarity, 0.2);
  drawLine(c, 5, 19, 27, 19, k.rarity[0]);
  for (const auto& [x, y] : {std::pair{10, 15}, std::pair{17, 10}, std::pair{22, 16}, std::pair{15, 16}})
    fillRect(c, x, y, 2, 2, k.c("cream"));
  inked(c, k);
  twinkle(c, 27, 8, k.c("white"), k.c("purple3"));
  twinkle(c, 6, 9, k.c("purple3"), k.c("purple2"));
}

void drawBanditPurse(Image& c, const ItemInk& k) {
  const Ramp sack = k.r({"wood1", "dirt0", "dirt1", "dirt2", "dirt3"});
  const Ramp gold = k.r({"sand0", "yellow0", "yellow1", "yellow2", "yellow3"});
  shadeBall(c, 15, 20, 10, 8.5, sack, 0, 9, 0.3);
  shadedPolygon(c, {{9, 6}, {21, 6}, {18, 12}, {12, 12}}, sack, 0.1);
  drawLine(c, 12, 7, 14, 11, sack[1]);
  drawLine(c, 18, 7, 16, 11, sack[1]);
  // The drawstring in the rarity's colour, one end dangling.
  fillRect(c, 11, 11, 9, 2, k.rarity[2]);
  drawLine(c, 11, 11, 19, 11, k.rarity[3]);
  drawLine(c, 20, 13, 22, 17, k.rarity[1]);
  // Coins spilling at its foot.
  shadeBall(c, 24, 26, 3.5, 2.2, gold, 0.1);
  shadeBall(c, 27, 23, 2.8, 2, gold, 0.15);
  inked(c, k);
  twinkle(c, 25, 19, k.c("white"), k.c("yellow3"));
}

// A five-pointed star centred on (cx, cy).
ItemPoints star(double cx, double cy, double outer, double inner) {
  ItemPoints pts;
  for (int i = 0; i < 10; ++i) {
    const double a = -1.5708 + i * 3.14159 / 5;
    const double r = i % 2 ? inner : outer;
    pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
  }
  return pts;
}

void drawPointHoard(Image& c, const ItemInk& k) {
  const Ramp coin = k.rarity;
  // A heap of point coins with a star on top.
  for (const auto& [x, y] : {std::tuple{7.0, 26.0}, std::tuple{13.0, 27.0}, std::tuple{19.0, 27.0}, std::tuple{25.0, 26.0},
                             std::tuple{10.0, 22.5}, std::tuple{16.0, 23.0}, std::tuple{22.0, 22.5}, std::tuple{13.0, 19.0},
                             std::tuple{19.0, 19.0}}) {
    shadeBall(c, x, y, 3.8, 2.4, coin, 0.05);
    c.set(itemPx(x - 1.5), itemPx(y - 1.5), coin[3]);
  }
  shadedPolygon(c, star(16, 11, 8, 3.6), gemRamp(k), 0.25);
  inked(c, k);
  twinkle(c, 5, 13, k.c("white"), k.rarity[3]);
  twinkle(c, 27, 15, k.c("white"), k.rarity[3]);
}

void drawVenomTart(Image& c, const ItemInk& k) {
  const Ramp crust = k.r({"wood4", "wood5", "wood6", "dirt4"});
  const Ramp venom = k.r({"leaf1", "leaf2", "leaf3", "leaf4", "leaf6"});
  // The dish in the rarity's colour, the tart's baked side, its rim, the venom under a lattice.
  shadeBall(c, 16, 24, 14, 5, gemRamp(k), 0);
  shadedPolygon(c, {{4, 16}, {28, 16}, {26, 24}, {6, 24}}, k.r({"wood2", "wood3", "wood4", "wood5"}), 0);
  for (int x = 7; x <= 25; x += 3) drawLine(c, x, 18, x - 1, 23, k.c("wood2"));
  shadeBall(c, 16, 16, 12.5, 6, crust, 0.3);
  shadeBall(c, 16, 16.5, 9, 3.8, venom, 0.05);
  // Fluting round the rim, bubbles in the venom.
  for (int i = 0; i < 14; ++i) {
    const double a = 6.2832 * i / 14;
    c.set(itemPx(16 + std::cos(a) * 11 - 0.5), itemPx(16 + std::sin(a) * 5 - 0.5), crust[0]);
  }
  for (const auto& [x, y] : {std::pair{12, 15}, std::pair{19, 16}, std::pair{16, 18}}) {
    c.set(x, y, k.c("yellow3"));
    c.set(x + 1, y + 1, k.c("leaf1"));
  }
  // Venom running down the side.
  capsule(c, 21, 20, 21, 25, 1.2, 0.9, venom, 0);
  inked(c, k);
  // Bubbles of its fumes.
  for (const auto& [x, y] : {std::pair{10, 8}, std::pair{15, 4}, std::pair{20, 8}, std::pair{24, 5}}) {
    c.set(x, y, k.c("leaf4"));
    c.set(x + 1, y, k.c("leaf6"));
    c.set(x, y + 1, k.c("leaf3"));
  }
}

void drawPredatorInstinct(Image& c, const ItemInk& k) {
  // A hunter's eye: an amber almond with a slit pupil, claw marks of the rarity's light across it.
  const Ramp amber = k.r({"orange0", "sand1", "sand3", "yellow2", "yellow3"});
  ItemPoints lid;
  for (int i = 0; i <= 16; ++i) {
    const double t = i / 16.0, x = 3 + t * 26;
    lid.push_back({x, 13 - std::sin(t * 3.14159) * 8});
  }
  for (int i = 16; i >= 0; --i) {
    const double t = i / 16.0, x = 3 + t * 26;
    lid.push_back({x, 13 + std::sin(t * 3.14159) * 7});
  }
  fillPolygon(c, lid, k.c("cream"));
  Image iris(32, 32);
  shadeBall(iris, 15, 13, 6.5, 6.5, amber, 0.1);
  fillEllipse(iris, 15, 13, 1.3, 5, k.c("ink"));
  iris.set(12, 10, k.c("white"));
  iris.set(13, 10, k.c("white"));
  clipTo(iris, [&](int x, int y) { return !c.at(x, y).transparent(); });
  c.draw(iris, 0, 0);
  inked(c, k);
  // Three claw marks raking across it.
  for (int i = 0; i < 3; ++i) {
    const int o2 = i * 4;
    drawLine(c, 20 + o2, 18, 16 + o2, 30, k.c("ink"));
    drawLine(c, 21 + o2, 18, 17 + o2, 30, k.rarity[2]);
    drawLine(c, 22 + o2, 19, 18 + o2, 29, k.rarity[3]);
  }
}

void drawEchoShell(Image& c, const ItemInk& k) {
  // A ribbed fan shell on its hinge, echoes rising from it in the rarity's colour.
  const Ramp shell = k.r({"pink0", "pink1", "pink2", "pop_plain", "pop_white"});
  const double hx = 14, hy = 27;
  constexpr int kRibs = 7;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const double dx = x + 0.5 - hx, dy = y + 0.5 - hy, d = std::hypot(dx, dy);
      const double a = std::atan2(-dy, dx);  // 0 right, pi left, up positive
      if (a < 0.25 || a > 2.9) continue;
      const double u = (a - 0.25) / 2.65 * kRibs;  // rib coordinate
      const double f = u - std::floor(u);
      const double rim = 12 + 1.4 * std::sin(f * 3.14159);
      if (d > rim) continue;
      double lit = 0.45 + 0.35 * std::sin(f * 3.14159) + 0.25 * (a - 1.5) / 1.5 + 0.15 * d / rim;
      if (f < 0.12) lit -= 0.4;  // the groove between ribs
      c.set(x, y, rampAt(shell, lit, x, y, 0.25));
    }
  // The hinge's two ears.
  shadedPolygon(c, {{8, 25}, {20, 25}, {18, 30}, {10, 30}}, shell, 0);
  drawLine(c, 11, 27, 17, 27, shell[1]);
  inked(c, k);
  // Its echoes: two arcs about the hinge.
  for (int ring = 0; ring < 2; ++ring) {
    const double r = 15.5 + ring * 3;
    for (double t = 0.45; t <= 1.3; t += 0.04)
      c.set(itemPx(hx + std::cos(t) * r - 0.5), itemPx(hy - std::sin(t) * r - 0.5), ring ? k.rarity[2] : k.rarity[3]);
  }
}

void drawBloodBeak(Image& c, const ItemInk& k) {
  hookedBeak(c, 2, 3, k.r({"red0", "red1", "red2", "red3", "red4"}), k.r({"red0", "red0", "red1", "red2"}),
             k.rarity[2], k.c("ink"));
  inked(c, k);
  // Drops falling from the hook.
  for (const auto& [x, y] : {std::pair{25, 28}, std::pair{21, 30}}) {
    c.set(x, y, k.c("red3"));
    c.set(x, y + 1, k.c("red2"));
    c.set(x, y - 1, k.c("red4"));
  }
  twinkle(c, 4, 28, k.rarity[3], k.rarity[2]);
}

void drawRelentlessHunter(Image& c, const ItemInk& k) {
  // A bullseye with an arrow in its heart.
  const Ramp red = k.r({"red1", "red2", "red3", "red4"});
  const Ramp pale = k.r({"dirt3", "cream", "pop_white"});
  const double cx = 13, cy = 18;
  for (int ring = 0; ring < 4; ++ring) {
    const double r = 11 - ring * 3;
    shadeBall(c, cx, cy, r, r, ring % 2 ? pale : red, 0.05);
  }
  drawLine(c, itemPx(cx), itemPx(cy), 26, 5, k.c("wood3"));
  drawLine(c, itemPx(cx) + 1, itemPx(cy), 27, 5, k.c("wood5"));
  inked(c, k);
  // The fletching.
  fillPolygon(c, {{24, 3}, {29, 2}, {28, 6}, {26, 8}}, k.rarity[2]);
  drawLine(c, 25, 4, 28, 3, k.rarity[3]);
  drawLine(c, 26, 7, 28, 5, k.rarity[0]);
}

void drawStormLocket(Image& c, const ItemInk& k) {
  drawChain(c, k, 7, 25, 2, 10);
  shadeBall(c, 16, 9.5, 2, 1.6, k.rarity, 0.2);
  shadeBall(c, 16, 19, 9, 9, k.rarity, 0.05);
  shadeBall(c, 16, 19, 6.5, 6.5, k.r({"ink", "water0", "water1", "blue1"}), -0.1);
  // The bolt inside.
  shadedPolygon(c, {{17, 13}, {12, 20}, {16, 20}, {14, 26}, {20, 18}, {16, 18}, {18, 13}}, k.r({"cyan1", "cyan2", "cyan3", "white"}), 0.2);
  inked(c, k);
  twinkle(c, 26, 14, k.c("white"), k.c("cyan2"));
}

void drawSkull(Image& c, const ItemInk& k) {
  const Ramp bone = k.r({"horn0", "horn1", "horn2", "pop_white"});
  shadeBall(c, 16, 13, 10, 9, bone, 0.05);
  shadedPolygon(c, {{9, 17}, {23, 17}, {21, 27}, {11, 27}}, bone, -0.05);
  // Sockets with the reckoning's glow, the nose, the teeth and a crack.
  for (int s : {-1, 1}) {
    fillEllipse(c, 16 + s * 4.5, 15.5, 3, 2.6, k.c("ink"));
    c.set(16 + s * 4 + (s < 0 ? -1 : 0), 15, k.rarity[3]);
    c.set(16 + s * 4 + (s < 0 ? 0 : 1), 15, k.rarity[2]);
    c.set(16 + s * 4 + (s < 0 ? -1 : 0), 16, k.rarity[1]);
  }
  fillPolygon(c, {{15, 18.5}, {17, 18.5}, {16, 21}}, k.c("ink"));
  drawLine(c, 12, 24, 20, 24, k.c("horn0"));
  for (int x = 13; x <= 19; x += 2) drawLine(c, x, 23, x, 26, k.c("horn0"));
  drawLine(c, 12, 5, 14, 8, k.c("horn0"));
  drawLine(c, 14, 8, 13, 10, k.c("horn0"));
  inked(c, k);
  twinkle(c, 27, 5, k.c("white"), k.rarity[3]);
}

// ---- the gear and the chests -------------------------------------------------------------------

void drawGearBeak(Image& c, const ItemInk& k) {
  // The parrot's own beak in the rarity's colours (the common one the parrot's pale horn) and a
  // cere of the rarity's light.
  Ramp upper = gemRamp(k), lower = k.rarity;
  if (k.rarityName == "common") {
    upper = k.r({"horn0", "horn1", "horn2", "pop_white"});
    lower = k.r({"horn0", "horn0", "horn1", "horn2"});
  }
  hookedBeak(c, 3, 5, upper, lower, k.rarityName == "common" ? k.rarity[1] : k.rarity[0], k.c("ink"));
  inked(c, k);
  if (k.rarityName != "common") twinkle(c, 26, 4, k.c("white"), k.rarity[3]);
}

void drawGearArmor(Image& c, const ItemInk& k) {
  // A breastplate of overlapping feathers: rows of rounded tips, each upper row over the one below.
  const ItemPoints plate = {{7, 6}, {12, 4}, {16, 8}, {20, 4}, {25, 6}, {28, 12}, {25, 14}, {25, 26},
                            {16, 29}, {7, 26}, {7, 14}, {4, 12}};
  Image mask(32, 32);
  fillPolygon(mask, plate, Rgba{255, 255, 255, 255});
  Image scales(32, 32);
  fillPolygon(scales, plate, k.rarity[0]);
  int row = 0;
  for (double y = 26; y >= 6; y -= 4, ++row) {
    for (double x = 4 + (row % 2) * 2.5; x <= 28; x += 5) {
      fillEllipse(scales, x, y + 0.8, 3, 3.2, k.rarity[0]);
      shadeBall(scales, x, y, 2.6, 3, gemRamp(k), 0.15 - y * 0.012);
    }
  }
  clipTo(scales, [&](int x, int y) { return !mask.at(x, y).transparent(); });
  c.draw(scales, 0, 0);
  // A pale neck trim, shoulder pads and a gem clasp.
  drawLine(c, 12, 5, 16, 9, k.c("cream"));
  drawLine(c, 20, 5, 16, 9, k.c("pop_plain_shade"));
  for (int s = -1; s <= 1; s += 2) shadeBall(c, 16 + s * 10, 9, 3.3, 3, gemRamp(k), 0.1);
  itemGem(c, 16, 12, 2, k.r({"red1", "red2", "red3", "red4", "white"}), k.c("white"));
  inked(c, k);
}

void drawChest(Image& c, const ItemInk& k) {
  const int rank = artifactRarityRank(k.rarityName);  // 1 common .. 5 legendary
  const Ramp wood = rank >= 4 ? k.r({"wood0", "wood1", "wood2", "wood3", "wood4"})
                              : k.r({"wood1", "wood2", "wood3", "wood4", "wood5"});
  const Ramp metal = gemRamp(k);
  // The body's boards and the rounded lid.
  planks(c, 4, 16, 24, 11, wood, 4, false, 31);
  cylinderLying(c, 4, 8, 24, 8, wood);
  drawLine(c, 4, 15, 27, 15, wood[0]);
  // Bands, corners, the lock.
  for (int x : {7, 23}) {
    fillRect(c, x, 8, 2, 19, metal[2]);
    drawLine(c, x, 8, x, 26, metal[3]);
  }
  drawLine(c, 4, 16, 27, 16, metal[1]);
  if (rank >= 3)
    for (const auto& [x, y] : {std::pair{4, 24}, std::pair{25, 24}}) fillRect(c, x, y, 3, 3, metal[1]);
  if (rank >= 4)
    for (const auto& [x, y] : {std::pair{4, 8}, std::pair{25, 8}}) fillRect(c, x, y, 3, 3, metal[2]);
  shadedBox(c, 13, 13, 6, 7, metal);
  fillRect(c, 15, 15, 2, 2, k.c("ink"));
  c.set(15, 17, k.c("ink"));
  if (rank >= 3) itemGem(c, 16, 10.5, 1.6, rank >= 5 ? k.r({"red1", "red2", "red3", "red4", "white"}) : metal, k.c("white"));
  inked(c, k);
  if (rank >= 5) {
    twinkle(c, 3, 5, k.c("white"), k.rarity[3]);
    twinkle(c, 28, 4, k.c("white"), k.rarity[3]);
  }
}

// The soft halo behind a chest: the glow steps of the rarity, brightest in the middle, dithered
// between steps so it fades without banding.
void drawChestGlow(Image& c, const ItemInk& k) {
  Ramp glow;
  for (int i = 0; i < 4; ++i) glow.push_back(k.p["rarity_" + k.rarityName + "_glow" + std::to_string(i)]);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const double d = std::hypot((x + 0.5 - 16) / 15.5, (y + 0.5 - 17) / 14.5);
      if (d >= 1) continue;
      const double level = std::pow(1 - d, 0.7) * 4.2 - 0.4;
      const int step = static_cast<int>(std::floor(level + bayer4(x, y)));
      if (step < 0) continue;
      c.set(x, y, glow[std::min(step, 3)]);
    }
}

using ItemDraw = void (*)(Image&, const ItemInk&);

constexpr std::pair<std::string_view, ItemDraw> kItemDrawings[] = {
    {"spirit_trash", drawSpiritAura},
    {"spirit_feather", drawSpiritFeather},
    {"shadow_shield", drawShadowShield},
    {"mythic_book", drawMythicBook},
    {"gold_ore", drawGoldOre},
    {"crow_feather", drawCrowFeather},
    {"egg", drawEgg},
    {"simple_book", drawSimpleBook},
    {"small_shield", drawSmallShield},
    {"pair_of_boots", drawBoots},
    {"flute", drawFlute},
    {"spirit_vests", drawSpiritVest},
    {"holy_symbol", drawHolySymbol},
    {"spirit_amulete", drawSpiritAmulet},
    {"strange_key", drawStrangeKey},
    {"empty_potion", drawCrackedVial},
    {"garden_cheese", drawGardenCheese},
    {"single_boot", drawSingleBoot},
    {"spirit_soup", drawSpiritBroth},
    {"bone", drawMarrowCharm},
    {"famous_book", drawFamousBook},
    {"golden_amulet", drawGoldenAmulet},
    {"harp", drawTempestHarp},
    {"lava_bucket", drawMagmaVessel},
    {"legendary_book", drawLegendaryBook},
    {"magic_mushroom", drawWitchcap},
    {"money_bag", drawBanditPurse},
    {"pile_of_points", drawPointHoard},
    {"poison_pie", drawVenomTart},
    {"predator_instinct", drawPredatorInstinct},
    {"echo_shell", drawEchoShell},
    {"blood_beak", drawBloodBeak},
    {"relentless_hunter", drawRelentlessHunter},
    {"storm_locket", drawStormLocket},
    {"skull", drawSkull},
    {"full_potion", drawHealingPotion},
};

// The rarity a catalogue picture is drawn in: that of the item whose id names it, else of its
// first user.
std::string_view pictureRarity(std::string_view key) {
  const ArtifactDefinition* owner = findArtifactById(key);
  if (!owner) {
    for (const ArtifactDefinition& record : ARTIFACT_CATALOGUE)
      if (key == record.icon) {
        owner = &record;
        break;
      }
  }
  return owner ? std::string_view(owner->rarity) : std::string_view{};
}

// Which drawing a key of the layout gets, and in which rarity.
std::pair<ItemDraw, std::string> itemDrawingFor(std::string_view key) {
  for (const auto& [name, draw] : kItemDrawings)
    if (name == key) return {draw, std::string(pictureRarity(key))};
  const std::pair<std::string_view, ItemDraw> gear[] = {
      {"chest_glow_", drawChestGlow}, {"chest_", drawChest}, {"beak_", drawGearBeak}, {"armor_", drawGearArmor}};
  for (const auto& [prefix, draw] : gear)
    if (key.substr(0, prefix.size()) == prefix) return {draw, std::string(key.substr(prefix.size()))};
  return {nullptr, ""};
}

}  // namespace

void generateParrotItems(GenContext& ctx) {
  const std::vector<std::string>& keys = parrotItemIconKeys();
  const int rows = (static_cast<int>(keys.size()) + kParrotItemIconColumns - 1) / kParrotItemIconColumns;
  if (ctx.sheet().width() != kParrotItemIconColumns * kParrotItemIconCell ||
      ctx.sheet().height() != rows * kParrotItemIconCell) {
    throw std::runtime_error("the parrot item sheet must be " + std::to_string(kParrotItemIconColumns * kParrotItemIconCell) +
                             " x " + std::to_string(rows * kParrotItemIconCell) + " for its " +
                             std::to_string(keys.size()) + " icons");
  }
  for (const std::string& key : keys) {
    const auto [draw, rarity] = itemDrawingFor(key);
    if (!draw) throw std::runtime_error("no drawing for the parrot item icon \"" + key + "\"");
    const ItemInk ink{ctx.palette(), rarityRamp(ctx.palette(), rarity), rarity};
    Image cell(kParrotItemIconCell, kParrotItemIconCell);
    draw(cell, ink);
    const auto at = parrotItemIconCell(key);
    ctx.addTile(key, at->x, at->y, cell, 1, 0, rarity);
  }
}

}  // namespace qwib::spritebuild
