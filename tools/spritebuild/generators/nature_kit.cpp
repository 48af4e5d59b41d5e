/*
 * Paints outdoor sprites pixel by pixel from a palette, a style and a seed, keeping no state
 * between calls. Trees, bushes and rocks share one path: the ground shadow goes on the output
 * first, the body is built and outlined on its own transparent layer, and that layer is drawn on
 * top. This order keeps the outline off the shadow. Flowers and grass paint straight onto one
 * image. Shape and colour variation comes from hash01 and valueNoise fed with the seed, while
 * shared helpers build the trunk and the leaf clumps.
 */
#include "tools/spritebuild/generators/nature_kit.h"

#include <algorithm>
#include <cmath>

namespace qwib::spritebuild {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A ball with a leafy, bumpy rim.
void leafyBall(Image& img, Image* mask, double cx, double cy, double r, const Ramp& ramp, double bias, uint32_t seed) {
  const double lx = -0.55, ly = -0.7, lz = 0.45;
  // The search box must hold the widest rim. With bump up to 1 the rim reaches 1.12 r, so 1.2 r
  // leaves a margin: r = 10 gives a rim of 8.6 to 11.2 inside a reach of 12.
  const double reach = r * 1.2;
  for (int y = static_cast<int>(std::floor(cy - reach)); y <= static_cast<int>(std::ceil(cy + reach)); ++y) {
    for (int x = static_cast<int>(std::floor(cx - reach)); x <= static_cast<int>(std::ceil(cx + reach)); ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double a = std::atan2(dy, dx);
      // Noise is sampled along a circle rather than by the angle itself, so the ends at -pi and pi
      // meet without a seam. The circle grows with r, which gives larger clumps more bumps instead
      // of wider ones.
      const double bump = valueNoise(100 + std::cos(a) * r * 0.9, 100 + std::sin(a) * r * 0.9, 2.2, seed);
      const double rr = r * (0.86 + 0.26 * bump);
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > rr) continue;
      const double nx = dx / rr, ny = dy / rr;
      // Treats the disc as a half sphere facing the viewer. The max guards the root against a
      // slightly negative value at the rim.
      const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
      // y grows downward, so the negative lx and ly put the light at the upper left. The middle of
      // the ball, where nz is 1, gets 0.34 + 0.72 * 0.45 = 0.664 before bias and noise.
      double lit = 0.34 + 0.72 * (nx * lx + ny * ly + nz * lz) + bias;
      // Leaf clusters: small lighter and darker patches.
      lit += (valueNoise(x, y, 2.0, seed * 7 + 3) - 0.5) * 0.26;
      Rgba colour = rampAt(ramp, lit, x, y, 0.12);
      // A dark rim on the shaded side separates this clump from the ones behind it.
      if (d > rr - 1.3 && nx * 0.6 + ny * 0.8 > -0.25) colour = ramp[std::min<size_t>(1, ramp.size() - 1)];
      img.set(x, y, colour);
      if (mask) mask->set(x, y, {255, 255, 255, 255});
    }
  }
}

// Returns a layer of the full tree size, so it can be drawn at 0, 0 without any offset. It is not
// outlined here because the bare tree still adds branches to it.
Image trunk(const TreeStyle& s, int top) {
  Image img(s.width, s.height);
  const double cx = s.width / 2.0;
  // Leaves two free rows under the trunk for the outline: at height 64 the last trunk row is 61.
  const int base = s.height - 3;
  const int n = static_cast<int>(s.bark.size());
  for (int y = top; y <= base; ++y) {
    const double t = static_cast<double>(y - top) / std::max(1, base - top);
    // Widens from 80% of the half width at the top to all of it at the base: a trunkWidth of 8
    // goes from 3.2 to 4 pixels each side, before the roots are added.
    double half = s.trunkWidth / 2.0 * (0.8 + 0.2 * t);
    if (y >= base - 1)
      half += 2;  // roots
    else if (y >= base - 3)
      half += 1;
    for (int x = static_cast<int>(std::floor(cx - half)); x < static_cast<int>(std::ceil(cx + half)); ++x) {
      const double u = (x + 0.5 - (cx - half)) / (2 * half);  // 0 left .. 1 right
      // Three upright bands, lightest on the left. With four bark colours the indices are 3, 2 and
      // 1; the clamp below covers shorter ramps.
      int i = u < 0.3 ? n - 1 : u < 0.65 ? n - 2 : n - 3;
      // Dividing y by 3 gives three rows the same hash, so a furrow is a short upright streak and
      // not a single dot.
      if (hash01(x, y / 3, s.seed + 11) < 0.18) i = std::max(0, i - 1);  // bark furrows
      img.set(x, y, s.bark[std::clamp(i, 0, n - 1)]);
    }
  }
  return img;
}

}  // namespace

// Both ends are included, so 1 to 5 gives five colours. If last is below first, the ramp is empty.
Ramp rampOf(const Palette& p, const std::string& family, int first, int last) {
  Ramp r;
  for (int i = first; i <= last; ++i) r.push_back(p.ramp(family, i));
  return r;
}

// A bare tree returns early with trunk and branches only. Otherwise the wood is drawn before the
// leaves, so the canopy hides the upper end of the trunk. The bark ramp needs at least three
// colours for the branches, which index n - 3 without a clamp.
Image drawTree(const Palette& p, const TreeStyle& s) {
  Image out(s.width, s.height);
  const double cx = s.width / 2.0;
  if (s.shadow) groundShadow(out, cx, s.height - 3.5, s.width * 0.36, 3.2, p["shadow"]);

  if (s.bare) {
    // The trunk ends inside the crown area, 45% of the way down: canopyTop 6 and canopyBottom 50
    // give row 25.
    Image wood = trunk(s, static_cast<int>(s.canopyTop + (s.canopyBottom - s.canopyTop) * 0.45));
    // Branches: forks rising from the trunk.
    const int n = static_cast<int>(s.bark.size());
    struct Br {
      double x0, y0, x1, y1;
    };
    std::vector<Br> branches;
    const double top = s.canopyTop, mid = (s.canopyTop + s.canopyBottom) / 2;
    // Main branches alternate left and right. Each later one leaves the trunk lower down and also
    // ends lower, so they stay roughly parallel.
    for (int i = 0; i < 5; ++i) {
      const double side = (i % 2 == 0) ? -1 : 1;
      const double y0 = mid + (s.canopyBottom - mid) * (0.2 + 0.15 * i);
      const double x1 = cx + side * s.width * (0.18 + 0.06 * (i % 3));
      const double y1 = top + 6 + 5 * i;
      branches.push_back({cx, y0, x1, y1});
      // Two twigs fork from the tip of each main branch, one outward and one back toward the
      // trunk.
      branches.push_back({x1, y1, x1 + side * 4, y1 - 5});
      branches.push_back({x1, y1, x1 - side * 3, y1 - 6});
    }
    // Carries the trunk line on to the top of the crown. It starts at mid, which lies below the
    // trunk's upper end, so the two join.
    branches.push_back({cx, mid, cx + 1, top});
    for (const Br& b : branches) {
      // Each branch is drawn twice, the second time one pixel to the right in a darker bark. That
      // makes it two pixels thick with its shade on the right, like the trunk.
      drawLine(wood, static_cast<int>(b.x0), static_cast<int>(b.y0), static_cast<int>(b.x1), static_cast<int>(b.y1),
               s.bark[n - 2]);
      drawLine(wood, static_cast<int>(b.x0) + 1, static_cast<int>(b.y0), static_cast<int>(b.x1) + 1,
               static_cast<int>(b.y1), s.bark[n - 3]);
    }
    // Outlined once, after the last branch, so that crossing branches share a single contour.
    outline(wood, s.barkOutline);
    out.draw(wood, 0, 0);
    return out;
  }

  const double top = s.canopyTop, bottom = s.canopyBottom;
  const double ccy = (top + bottom) / 2, ry = (bottom - top) / 2, rx = s.width * s.canopyWidth / 2;
  // Starts the trunk at most 10 pixels above the canopy's bottom, enough for the leaves to overlap
  // it. A canopy from 1 to 48 starts it at row 38.
  Image wood = trunk(s, static_cast<int>(bottom - std::min(10.0, ry)));
  outline(wood, s.barkOutline);

  Image leaves(s.width, s.height);
  if (s.conifer) {
    // Stacked tiers, each a shaded triangle with a ragged bottom edge.
    const int tiers = std::max(3, s.clumps / 2);
    for (int t = 0; t < tiers; ++t) {
      // Tiers are spaced one step apart but are 1.6 steps tall, so they overlap, and the last ends
      // exactly at bottom. For four tiers from 1 to 54 the step is 53 / 4.6, about 11.5 rows.
      const double ty0 = top + (bottom - top) * t / (tiers + 0.6);
      const double ty1 = top + (bottom - top) * (t + 1.6) / (tiers + 0.6);
      // Lower tiers are wider: with four tiers the half width grows from 0.59 rx to the full rx.
      const double half = rx * (0.45 + 0.55 * (t + 1) / tiers);
      for (int y = static_cast<int>(ty0); y <= static_cast<int>(ty1); ++y) {
        const double f = (y - ty0) / std::max(1.0, ty1 - ty0);
        double w = half * f;
        // The hash depends on row and tier only, so a row is narrowed on both sides at once.
        if (f > 0.8) w -= (hash01(y, t, s.seed) < 0.5 ? 1 : 0);
        for (int x = static_cast<int>(std::floor(cx - w)); x <= static_cast<int>(std::ceil(cx + w)); ++x) {
          const double u = (x + 0.5 - cx) / std::max(1.0, w);
          // u runs from -1 at the left to 1 at the right and f from 0 at the tip to 1 at the
          // skirt, so light fades to the right and downward.
          double lit = 0.62 - 0.45 * u - 0.25 * f + 0.08 * t / tiers;
          lit += (valueNoise(x, y, 2.0, s.seed + 5) - 0.5) * 0.35;
          // The dark skirt separates the tiers. The next tier is still narrow at that height, so
          // it covers only the middle of the skirt.
          if (f > 0.88) lit -= 0.25;
          leaves.set(x, y, rampAt(s.leaves, lit, x, y, 0.2));
        }
      }
    }
  } else {
    // Clumps fill the canopy's ellipse, the back ones first, the lower ones in front; a tall,
    // narrow canopy stacks them.
    struct Clump {
      double x, y, r;
    };
    std::vector<Clump> clumps;
    // A 32-pixel tree with canopyWidth 0.86 and a canopy from 1 to 52 has rx 13.8 against 0.62 *
    // 25.5 = 15.8, so it is stacked. With 0.9 and 18 to 48 it is 14.4 against 9.3, so it gets the
    // ring.
    const bool tall = rx < ry * 0.62;
    if (tall) {
      const double cr = rx * 0.78;
      for (int i = 0; i < s.clumps; ++i) {
        // A single clump sits in the middle, which also avoids dividing by zero.
        const double f = s.clumps == 1 ? 0.5 : static_cast<double>(i) / (s.clumps - 1);
        const double y = top + cr * 0.9 + f * (bottom - top - cr * 1.8);
        // Alternating sides make a zigzag that is widest a little above the middle and calmer at
        // both ends.
        const double side = (i % 2 ? 1 : -1) * rx * 0.22 * (1 - std::abs(f - 0.45));
        clumps.push_back({cx + side, y, cr * (0.85 + 0.3 * std::sin(f * kPi)) * (0.92 + 0.16 * hash01(i, 3, s.seed))});
      }
    } else {
      const double cr = std::min(rx, ry) * 0.58;
      for (int i = 0; i < s.clumps; ++i) {
        // Spreads the clumps around a ring that starts at the top, each turned by up to half a
        // radian so that the spacing looks uneven.
        const double a = 2 * kPi * i / s.clumps + hash01(i, 1, s.seed) * 0.5 - kPi / 2;
        const double k = 0.9 + 0.15 * hash01(i, 2, s.seed);
        // Subtracting cr from the radii keeps the outer edge of a clump near the canopy's ellipse
        // instead of a whole radius beyond it.
        const double x = cx + std::cos(a) * (rx - cr) * k;
        const double y = ccy + std::sin(a) * (ry - cr) * k;
        clumps.push_back({x, y, cr * (0.8 + 0.28 * hash01(i, 3, s.seed))});
      }
      // Two extra clumps close the hole in the middle of the ring.
      clumps.push_back({cx - rx * 0.08, ccy - ry * 0.12, cr * 1.05});
      clumps.push_back({cx + rx * 0.12, ccy + ry * 0.22, cr * 0.95});
    }
    // Painting order is by height in the picture. A stable sort keeps ties in insertion order, so
    // equal heights cannot change the result. The seed below uses the index after sorting.
    std::stable_sort(clumps.begin(), clumps.end(), [](const Clump& a, const Clump& b) { return a.y < b.y; });
    for (size_t i = 0; i < clumps.size(); ++i) {
      const Clump& c = clumps[i];
      const double lower = (c.y - ccy) / std::max(1.0, ry);  // -1 top .. 1 bottom
      // Lower clumps are darker: the bias runs from 0.28 at the very top to -0.16 at the bottom.
      leafyBall(leaves, nullptr, c.x, c.y, c.r, s.leaves, 0.06 - 0.22 * lower, s.seed + static_cast<uint32_t>(i) * 13);
    }
  }
  // Fruit or blossom dots on the lit side.
  for (int i = 0, placed = 0; i < 400 && placed < s.fruitCount && !s.fruit.empty(); ++i) {
    const int x = static_cast<int>(hash01(i, 7, s.seed) * s.width);
    const int y = static_cast<int>(top + hash01(i, 8, s.seed) * (bottom - top));
    // Tests the leaf layer alone, before the trunk is combined with it, so bare wood never
    // receives a dot. The diagonal neighbours keep the 2 by 2 dot off the canopy's edge.
    if (leaves.at(x, y).transparent() || leaves.at(x + 1, y + 1).transparent() ||
        leaves.at(x - 1, y - 1).transparent()) {
      continue;
    }
    const Rgba c = s.fruit[placed % s.fruit.size()];
    leaves.set(x, y, c);
    leaves.set(x + 1, y, c);
    leaves.set(x, y + 1, c);
    // The last pixel takes the next colour for shading. With three colours, dot 0 mixes colours 0
    // and 1, and dot 2 mixes 2 and 0.
    leaves.set(x + 1, y + 1, s.fruit.size() > 1 ? s.fruit[(placed + 1) % s.fruit.size()] : c);
    ++placed;
  }
  outline(leaves, s.leafOutline);
  out.draw(wood, 0, 0);
  out.draw(leaves, 0, 0);
  return out;
}

// Builds an arched row of clumps, cuts it flat at the base, then adds dots and the outline. The
// cut must come before both, so that no dot lands below the base and the outline follows the flat
// edge.
Image drawBush(const Palette& p, const BushStyle& s) {
  Image out(s.width, s.height);
  const double cx = s.width / 2.0;
  if (s.shadow) groundShadow(out, cx, s.height - 3, s.width * 0.42, 2.6, p["shadow"]);
  Image leaves(s.width, s.height);
  const double base = s.height - 4;
  // The smaller limit wins: a 32 by 32 bush gets r = 7.68 from its width, a 64 by 32 hedge gets
  // 10.88 from its height.
  const double r = std::min(s.width * 0.24, s.height * 0.34);
  struct Clump {
    double x, y, r;
  };
  std::vector<Clump> clumps;
  for (int i = 0; i < s.clumps; ++i) {
    const double f = s.clumps == 1 ? 0.5 : static_cast<double>(i) / (s.clumps - 1);
    // The outer clumps stay about 2 pixels from the sides before their size varies: at width 32
    // the first centre is 9.68, and 9.68 - 7.68 = 2.
    const double x = cx + (f - 0.5) * (s.width - 2 * r - 4);
    const double y = base - r * (0.95 + 0.5 * std::sin(f * kPi)) + hash01(i, 4, s.seed) * 2;
    clumps.push_back({x, y, r * (0.85 + 0.3 * hash01(i, 5, s.seed))});
  }
  // One larger clump above the row rounds off the top.
  clumps.push_back({cx, base - r * 1.5, r * 1.05});
  std::stable_sort(clumps.begin(), clumps.end(), [](const Clump& a, const Clump& b) { return a.y < b.y; });
  for (size_t i = 0; i < clumps.size(); ++i) {
    leafyBall(leaves, nullptr, clumps[i].x, clumps[i].y, clumps[i].r, s.leaves, 0.02,
              s.seed + static_cast<uint32_t>(i) * 17);
  }
  // Flatten the bottom onto the ground.
  for (int y = static_cast<int>(base) + 1; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) leaves.set(x, y, {});
  }
  for (int i = 0, placed = 0; i < 300 && placed < s.dotCount && !s.dots.empty(); ++i) {
    const int x = static_cast<int>(hash01(i, 9, s.seed) * s.width);
    const int y = static_cast<int>(hash01(i, 10, s.seed) * s.height);
    if (leaves.at(x, y).transparent() || leaves.at(x + 1, y).transparent() || leaves.at(x, y + 1).transparent() ||
        leaves.at(x - 1, y).transparent() || leaves.at(x, y - 1).transparent()) {
      continue;
    }
    leaves.set(x, y, s.dots[placed % s.dots.size()]);
    if (s.dots.size() > 1) leaves.set(x - 1, y - 1, s.dots.back());
    ++placed;
  }
  outline(leaves, s.outlineColour);
  out.draw(leaves, 0, 0);
  return out;
}

Image drawRock(const Palette& p, const RockStyle& s) {
  Image out(s.width, s.height);
  const double cx = s.width / 2.0;
  const double base = s.height - 3;
  // The centre sits only 0.85 ry above the base, so the ellipse would reach below it and is cut
  // flat there. With height 32 and ry 9, the centre is 21.35 and the uncut bottom 30.35, but
  // nothing is painted below row 29.
  const double cy = base - s.ry * 0.85;
  if (s.shadow) groundShadow(out, cx + 1, base, s.rx * 1.05, 2.5, p["shadow"]);
  Image body(s.width, s.height);
  const int n = static_cast<int>(s.stone.size());
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      if (y > base) continue;
      const double dx = (x + 0.5 - cx) / s.rx, dy = (y + 0.5 - cy) / s.ry;
      const double a = std::atan2(dy, dx);
      // The sampling circle has a fixed size, so the number of bumps does not grow with the rock,
      // unlike in leafyBall.
      const double bump = valueNoise(50 + std::cos(a) * 3, 50 + std::sin(a) * 3, 1.3, s.seed);
      const double lim = 0.88 + 0.2 * bump;
      const double d2 = dx * dx + dy * dy;
      if (d2 > lim * lim) continue;
      // Facets: a coarse cell pattern tilts the surface in steps, as chiselled stone.
      const int fx = static_cast<int>(std::floor((x + 0.5) / (s.rx * 0.7) + 10));
      const int fy = static_cast<int>(std::floor((y + 0.5) / (s.ry * 0.75) + 10));
      // Pixels in the same cell share one hash, which shifts the light by a constant of up to 0.15
      // either way. The jump between cells reads as an edge.
      const double facet = (hash01(fx, fy, s.seed + 3) - 0.5) * 0.3;
      const double nz = std::sqrt(std::max(0.0, 1 - d2 / (lim * lim)));
      double lit = 0.5 + 0.5 * (-0.55 * dx / lim - 0.7 * dy / lim + 0.45 * nz) + facet;
      body.set(x, y, rampAt(s.stone, lit, x, y, 0.15));
    }
  }
  // A crack or two.
  for (int c = 0; c < 2; ++c) {
    int x = static_cast<int>(cx + (hash01(c, 1, s.seed) - 0.3) * s.rx);
    int y = static_cast<int>(cy - s.ry * 0.3 + hash01(c, 2, s.seed) * s.ry * 0.4);
    for (int k = 0; k < static_cast<int>(s.ry * 0.8); ++k) {
      // Requiring stone two rows further down ends the crack before it reaches the rock's lower
      // edge.
      if (!body.at(x, y).transparent() && !body.at(x, y + 2).transparent()) body.set(x, y, s.stone[std::max(0, n - 4)]);
      y += 1;
      x += hash01(k, c, s.seed + 9) < 0.5 ? 0 : (c == 0 ? 1 : -1);
    }
  }
  if (s.moss) {
    const Ramp moss = {p["leaf2"], p["leaf3"], p["leaf5"]};
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        if (body.at(x, y).transparent()) continue;
        // True for the top three pixels of a column: the first two find nothing two rows above,
        // the third finds nothing three rows above. Moss replaces opaque pixels only, so painting
        // in place does not disturb this test.
        const bool topEdge = body.at(x, y - 2).transparent() || body.at(x, y - 3).transparent();
        if (topEdge && valueNoise(x, y, 3, s.seed + 21) > 0.45) {
          body.set(x, y, moss[static_cast<size_t>(hash01(x, y, s.seed) * 3)]);
        }
      }
    }
  }
  outline(body, s.outlineColour);
  out.draw(body, 0, 0);
  for (int i = 0; i < s.pebbles; ++i) {
    const int x =
        static_cast<int>(cx + (hash01(i, 31, s.seed) < 0.5 ? -1 : 1) * (s.rx + 2 + hash01(i, 32, s.seed) * 4));
    const int y = static_cast<int>(base - hash01(i, 33, s.seed) * 3);
    out.set(x, y, s.stone[n - 2]);
    out.set(x + 1, y, s.stone[n - 3]);
    out.set(x, y - 1, s.stone[n - 1]);
    out.set(x + 1, y + 1, s.outlineColour);
    out.set(x, y + 1, s.outlineColour);
  }
  return out;
}

Image drawFlowers(const Palette& p, int width, int height, const Ramp& petals, Rgba centre, int count, uint32_t seed) {
  Image img(width, height);
  const Rgba stem = p["leaf2"], leafC = p["leaf4"], dark = p["leaf1"];
  std::vector<std::pair<int, int>> heads;
  // Tries up to 200 spots and drops crowded ones, so a small picture may hold fewer than count
  // flowers.
  for (int i = 0; i < 200 && static_cast<int>(heads.size()) < count; ++i) {
    const int x = 3 + static_cast<int>(hash01(i, 1, seed) * (width - 6));
    // The margin leaves room for the longest stem. At height 32 the lowest head is on row 25, and
    // its foot at y + 4 + 2 is row 31, the last one.
    const int y = 4 + static_cast<int>(hash01(i, 2, seed) * (height - 10));
    bool crowded = false;
    for (const auto& [hx, hy] : heads) crowded = crowded || (std::abs(hx - x) < 5 && std::abs(hy - y) < 5);
    if (!crowded) heads.emplace_back(x, y);
  }
  // Heads higher in the picture are painted first, so nearer flowers cover the stems behind them.
  std::sort(heads.begin(), heads.end(), [](auto a, auto b) { return a.second < b.second; });
  for (const auto& [x, y] : heads) {
    const int len = 2 + static_cast<int>(hash01(x, y, seed) * 3);
    for (int k = 1; k <= len; ++k) img.set(x, y + 1 + k, stem);
    img.set(x + 1, y + len, leafC);
    img.set(x - 1, y + len + 1, leafC);
    img.set(x, y + len + 2, dark);
    // Five-petal head: a plus with a lit upper left and a shaded lower right.
    img.set(x, y - 1, petals[2]);
    img.set(x - 1, y, petals[2]);
    img.set(x + 1, y, petals[1]);
    img.set(x, y + 1, petals[0]);
    img.set(x - 1, y + 1, petals[1]);
    img.set(x + 1, y - 1, petals[1]);
    img.set(x + 1, y + 1, petals[0]);
    img.set(x - 1, y - 1, petals[2]);
    img.set(x, y, centre);
  }
  return img;
}

Image drawGrassTuft(const Palette& p, int width, int height, const Ramp& blades, int count, uint32_t seed) {
  Image img(width, height);
  const int n = static_cast<int>(blades.size());
  // Leaves rows below the blades for the dark root row, which is painted at base + 1.
  const int base = height - 4;
  // Blades fan out from two or three roots; the inner ones are the tallest.
  const int roots = count > 10 ? 3 : 2;
  for (int i = 0; i < count; ++i) {
    const int r = i % roots;
    // Centres the roots on the tile: three sit at 0.24, 0.5 and 0.76 of the width, two at 0.37 and
    // 0.63.
    const double rootX = width * (0.5 + (r - (roots - 1) / 2.0) * 0.26);
    // i / roots is the blade's rank within its root, and the divisor is the blades per root,
    // rounded up. Twelve blades on three roots give four each, at -0.375, -0.125, 0.125 and 0.375.
    const double f = (static_cast<double>(i / roots) + 0.5) / ((count + roots - 1) / roots) - 0.5;  // -0.5 .. 0.5
    const int x0 = static_cast<int>(rootX + f * 5);
    const int len =
        std::max(3, static_cast<int>((1 - std::abs(f) * 1.3) * height * 0.6 * (0.7 + 0.4 * hash01(i, 2, seed))));
    const double lean = f * 2.2 + (hash01(i, 3, seed) - 0.5) * 0.5;
    for (int k = 0; k < len; ++k) {
      const double t = static_cast<double>(k) / len;
      // The offset grows with the square of t, so a blade leaves the ground upright and bends
      // toward its tip.
      const int x = x0 + static_cast<int>(std::lround(lean * t * t * len * 0.45));
      // Colours run from dark at the root to light at the tip. Even blades are 0.6 of a step
      // ahead, so neighbours differ.
      const int ci = std::clamp(static_cast<int>(t * (n - 0.5) + (i % 2 ? 0 : 0.6)), 0, n - 1);
      img.set(x, base - k, blades[ci]);
      // The lower third is two pixels wide, with the darker pixel on the right.
      if (k < len / 3) img.set(x + 1, base - k, blades[std::max(0, ci - 1)]);
    }
  }
  // Dark roots tie the blades to the ground.
  for (int x = 0; x < width; ++x) {
    if (!img.at(x, base).transparent()) img.set(x, base + 1, blades[0]);
  }
  return img;
}

}  // namespace qwib::spritebuild
