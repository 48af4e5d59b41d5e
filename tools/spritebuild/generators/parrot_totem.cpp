// The parrot totem: a carved wooden post on a stone foot, crowned with a green parrot's head and
// spread wooden wings, a cyan gem in its chest. 32-pixel cells standing on row 30. The sheet's row
// 0 is the idle glow (6 frames: the gem and eyes pulse), row 1 the break (5 frames: cracks, the
// crown splits and falls, a stump with chips). The icon is the idle totem on a plain cell.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr double kTotemArtPi = 3.141592653589793;
constexpr int kTotemArtCell = 32;
constexpr int kTotemArtFeet = 30;

struct TotemInks {
  Rgba ink, wood0, wood1, wood2, wood3, wood4, wood5, stone1, stone2, stone3, leaf1, leaf2, leaf3, leaf4, red2, red3,
      yellow1, yellow2, cyan0, cyan1, cyan2, cyan3;
};

TotemInks totemInks(const GenContext& c) {
  return {c.colour("ink"),    c.colour("wood0"),   c.colour("wood1"),   c.colour("wood2"),  c.colour("wood3"),
          c.colour("wood4"),  c.colour("wood5"),   c.colour("stone1"),  c.colour("stone2"), c.colour("stone3"),
          c.colour("leaf1"),  c.colour("leaf2"),   c.colour("leaf3"),   c.colour("leaf4"),  c.colour("red2"),
          c.colour("red3"),   c.colour("yellow1"), c.colour("yellow2"), c.colour("cyan0"),  c.colour("cyan1"),
          c.colour("cyan2"),  c.colour("cyan3")};
}

// The stone foot and the carved post (with its grooves and a carved face), lit from the left.
void totemPost(Image& f, const TotemInks& k, int top) {
  fillRect(f, 10, kTotemArtFeet - 3, 12, 4, k.stone2);
  fillRect(f, 10, kTotemArtFeet - 3, 12, 1, k.stone3);
  fillRect(f, 11, kTotemArtFeet, 10, 1, k.stone1);
  for (int y = top; y < kTotemArtFeet - 3; ++y) {
    f.set(12, y, k.wood4);
    fillRect(f, 13, y, 5, 1, k.wood3);
    fillRect(f, 18, y, 2, 1, k.wood2);
  }
  // Grooves every few rows, and a carved face low on the post.
  for (int y = top + 3; y < kTotemArtFeet - 4; y += 5) fillRect(f, 12, y, 8, 1, k.wood1);
  fillRect(f, 14, kTotemArtFeet - 9, 1, 1, k.wood0);
  fillRect(f, 17, kTotemArtFeet - 9, 1, 1, k.wood0);
  fillRect(f, 14, kTotemArtFeet - 7, 4, 1, k.wood0);
}

// The wooden wings spread from the post's shoulders; `droop` lowers their tips.
void totemWings(Image& f, const TotemInks& k, int y, double droop) {
  for (int s = -1; s <= 1; s += 2) {
    const double root = s < 0 ? 12 : 19;
    fillPolygon(f, {{root, double(y)}, {root + s * 8, y - 3 + droop}, {root + s * 9, y + 1 + droop},
                    {root + s * 3, y + 4.0}},
                k.wood3);
    drawLine(f, static_cast<int>(root + s * 2), y + 2, static_cast<int>(root + s * 7), static_cast<int>(y + droop),
             k.wood5);
    f.set(static_cast<int>(root + s * 8), static_cast<int>(y - 2 + droop), k.leaf3);
  }
}

// The parrot's head crowning the post, at (x, y) its centre, tilted by `tilt` pixels.
void totemHead(Image& f, const TotemInks& k, double x, double y, double tilt, double glow) {
  fillEllipse(f, x, y, 5, 4.5, k.leaf2);
  fillEllipse(f, x - 1.5, y - 1.5, 3, 2.5, k.leaf3);
  f.set(static_cast<int>(x - 3), static_cast<int>(y - 3), k.leaf4);
  // The red crest, the yellow cheek, the hooked beak.
  fillPolygon(f, {{x - 2, y - 4}, {x + tilt, y - 8}, {x + 2, y - 4}}, k.red2);
  f.set(static_cast<int>(std::round(x + tilt * 0.5)), static_cast<int>(y - 6), k.red3);
  fillEllipse(f, x + 1.5, y + 1.5, 1.6, 1.2, k.yellow1);
  fillPolygon(f, {{x + 4, y - 1}, {x + 7, y}, {x + 5.5, y + 3}, {x + 4, y + 2}}, k.yellow2);
  f.set(static_cast<int>(x + 6), static_cast<int>(y + 2), k.wood1);
  // The eye glows with the gem.
  const Rgba eye = glow > 0.66 ? k.cyan3 : glow > 0.33 ? k.cyan2 : k.cyan1;
  f.set(static_cast<int>(x + 1), static_cast<int>(y - 1), eye);
  f.set(static_cast<int>(x + 2), static_cast<int>(y - 1), k.ink);
}

void totemGem(Image& f, const TotemInks& k, int y, double glow) {
  fillRect(f, 15, y, 2, 3, glow > 0.5 ? k.cyan2 : k.cyan1);
  f.set(15, y, glow > 0.5 ? k.cyan3 : k.cyan2);
  f.set(16, y + 2, k.cyan0);
}

Image composeIdleTotem(const TotemInks& k, double glow) {
  Image f(kTotemArtCell, kTotemArtCell);
  totemPost(f, k, 13);
  totemWings(f, k, 14, 0);
  totemGem(f, k, 17, glow);
  totemHead(f, k, 15.5, 9, 0, glow);
  outline(f, k.ink);
  // A faint halo around the gem at the brightest frames (inside the outline).
  if (glow > 0.75) {
    f.blend(14, 18, Rgba{139, 221, 247, 110});
    f.blend(17, 18, Rgba{139, 221, 247, 110});
  }
  return f;
}

// Break frame i of 5: 0 cracks, 1 the gem goes dark and splinters fly, 2 the crown tips over,
// 3 it falls beside the post, 4 a broken stump with chips on the ground.
Image composeBreakingTotem(const TotemInks& k, int i) {
  Image f(kTotemArtCell, kTotemArtCell);
  if (i <= 1) {
    totemPost(f, k, 13);
    totemWings(f, k, 14, i == 0 ? 1 : 3);
    totemGem(f, k, 17, 0);
    totemHead(f, k, 15.5 + i, 9 + i, i, 0);
    drawLine(f, 14, 12, 17, 22, k.wood0);
    if (i == 1) {
      drawLine(f, 18, 14, 16, 20, k.wood0);
      f.set(6, 9, k.wood4);
      f.set(26, 11, k.wood4);
    }
  } else {
    totemPost(f, k, i == 4 ? 19 : 15);
    // The jagged break at the post's top.
    const int top = i == 4 ? 19 : 15;
    f.set(13, top - 1, k.wood3);
    f.set(16, top - 2, k.wood3);
    f.set(18, top - 1, k.wood2);
    if (i == 2) {
      totemWings(f, k, 16, 5);
      totemHead(f, k, 20, 10, 3, 0);
    } else {
      // The fallen crown on its side, and wing pieces on the ground.
      totemHead(f, k, i == 3 ? 24 : 25, kTotemArtFeet - 4, 2, 0);
      fillRect(f, 4, kTotemArtFeet - 1, 5, 1, k.wood3);
      fillRect(f, 6, kTotemArtFeet - 2, 3, 1, k.wood4);
    }
    if (i == 4) {
      f.set(9, kTotemArtFeet - 1, k.wood2);
      f.set(22, kTotemArtFeet, k.wood2);
      f.set(15, top + 2, k.cyan0);
    }
  }
  outline(f, k.ink);
  return f;
}

}  // namespace

void generateParrotTotem(GenContext& ctx) {
  const TotemInks k = totemInks(ctx);
  Image sheet(kTotemArtCell * 6, kTotemArtCell * 2);
  for (int i = 0; i < 6; ++i) {
    const double glow = 0.5 + 0.5 * std::sin(2 * kTotemArtPi * i / 6);
    sheet.draw(composeIdleTotem(k, glow), i * kTotemArtCell, 0);
  }
  for (int i = 0; i < 5; ++i) sheet.draw(composeBreakingTotem(k, i), i * kTotemArtCell, kTotemArtCell);
  ctx.addTile("parrot_totem", 0, 0, sheet, 1, 0, "6 x 2 cells of 32: idle 0 (6, 150 ms), break 1 (5, 110 ms)");
}

void generateParrotTotemIcon(GenContext& ctx) {
  ctx.addTile("parrot_totem_icon", 0, 0, composeIdleTotem(totemInks(ctx), 1), 1, 0, "the deploy button's icon");
}

}  // namespace qwib::spritebuild
