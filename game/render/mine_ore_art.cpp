/*
 * Paints ore pictures pixel by pixel from an area, a rank and the golden and giant flags, with
 * hashes in place of random draws so that one look gives the same pixels each time. areaLook picks
 * palette and shape: rock tiers below area 10, polygon forms in bands of ten areas from there on.
 * oreFrame layers shards, recoloured rock and veins, or a form and extra crystals, and adds the
 * shadow last. Cracks go onto a finished frame as a separate step. Full alpha marks the ore itself
 * throughout, which is why the shadow is translucent.
 */
#include "game/render/mine_ore_art.h"

#include <algorithm>
#include <cmath>

namespace qwib::mine_ore_art {
namespace {

// The casts keep the low eight bits: 0x5a4e45 gives 90, 78, 69. Alpha 255 is what opaque() looks
// for.
constexpr Rgba8 hex(uint32_t v) {
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 255};
}

// Both ramps run from dark to light, and the drawing code relies on that order.
OrePalette makePalette(std::array<uint32_t, 4> stone, std::array<uint32_t, 4> mineral) {
  OrePalette p;
  for (int i = 0; i < 4; ++i) {
    p.stone[i] = hex(stone[i]);
    p.mineral[i] = hex(mineral[i]);
  }
  // The floor is halfway between the two middle stone shades, summed as int so that nothing wraps:
  // for the first tier, red is (90 + 122) / 2 = 106.
  p.floor = {static_cast<uint8_t>((p.stone[1].r + p.stone[2].r) / 2), static_cast<uint8_t>((p.stone[1].g + p.stone[2].g) / 2),
             static_cast<uint8_t>((p.stone[1].b + p.stone[2].b) / 2), 255};
  return p;
}

// Built on the first call and kept, so returned references stay valid. The position in the list is
// the tier.
const std::array<OrePalette, kTierCount>& tierPalettes() {
  static const std::array<OrePalette, kTierCount> palettes = {
      makePalette({0x3b3430, 0x5a4e45, 0x7a6a5c, 0x9c8a78}, {0x6b4a2f, 0x9a6a3e, 0xc48f55, 0xe6b97c}),  // brute
      makePalette({0x2f3236, 0x4a4f55, 0x6a7077, 0x8e959c}, {0x6a3a2a, 0x9c5a3c, 0xc97f57, 0xe8a987}),  // iron
      makePalette({0x33363f, 0x4f5461, 0x727a89, 0x98a1b0}, {0x7d8a9b, 0xaab6c4, 0xd3dce6, 0xf6f9fc}),  // silver
      makePalette({0x2b2c3d, 0x454761, 0x666a8a, 0x8a8fb0}, {0x3a6fa0, 0x5aa3d4, 0x8fd3f2, 0xd2f3ff}),  // crystal
      makePalette({0x17141f, 0x2a2436, 0x3f3650, 0x584c6c}, {0x4a2a6a, 0x7a3fa6, 0xa968d6, 0xd8a6f5}),  // obsidian
      makePalette({0x20302c, 0x334a44, 0x4a6b61, 0x678f83}, {0x2f8a6a, 0x4fc49a, 0x86efc4, 0xd0ffe9}),  // luminite
      makePalette({0x2e2230, 0x4a3548, 0x6b4d66, 0x8e6a86}, {0x9a3a4a, 0xd45a6a, 0xf29aa0, 0xffd9c8}),  // royal
  };
  return palettes;
}

// areaLook indexes this by band % 6, which after the first six bands is no longer the same number
// as the shape drawn.
const std::array<OrePalette, kFormCount>& formPalettes() {
  static const std::array<OrePalette, kFormCount> palettes = {
      makePalette({0x262d33, 0x3a4650, 0x55646f, 0x76868f}, {0x1f6f73, 0x2fa3a0, 0x5fd6c8, 0xb5f5ea}),  // plates
      makePalette({0x2d2622, 0x473b33, 0x65554a, 0x857262}, {0x5a2f7a, 0x8a4fb0, 0xb97fdc, 0xe6c4f7}),  // geode
      makePalette({0x1f2a1f, 0x324332, 0x4b624a, 0x6a8466}, {0x1f7a3a, 0x36a85a, 0x6fd68a, 0xc2f5cc}),  // cluster
      makePalette({0x2a1f1f, 0x452f2d, 0x654541, 0x8a5f58}, {0xa83a1f, 0xe0642a, 0xffa04a, 0xffe0a0}),  // veins
      makePalette({0x1c1f2e, 0x2e3348, 0x474e6a, 0x68708f}, {0x3f7fbf, 0x6fb3e8, 0xa8dcff, 0xeaf8ff}),  // blades
      makePalette({0x262226, 0x3d363d, 0x5a505a, 0x7b6f7b}, {0xb05a8a, 0xe08ab0, 0xffc2d6, 0xfff0f5}),  // prisms
  };
  return palettes;
}

// Unsigned overflow wraps by definition, so the result is the same on all platforms. Changing a
// constant here reshapes the ores.
uint32_t hashInts(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 374761393u + b * 668265263u + c * 2246822519u + 0x9e3779b9u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
// Keeps 24 bits and divides by 2^24, so the result is at least 0 and below 1.
double hash01(uint32_t a, uint32_t b, uint32_t c) { return (hashInts(a, b, c) & 0xffffff) / 16777216.0; }

// The difference is taken as int, so fading downward works too: 200 to 100 at t 0.25 gives 175. t
// must stay within 0..1 or the cast may wrap; alpha comes from a.
Rgba8 mix(Rgba8 a, Rgba8 b, double t) {
  auto ch = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), a.a};
}

// Clamped before the cast, so 200 × 1.3 = 260 becomes 255 instead of wrapping to 4.
Rgba8 scaled(Rgba8 c, double k) {
  auto ch = [k](uint8_t x) { return static_cast<uint8_t>(std::clamp(std::lround(x * k), 0L, 255L)); };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// Callers ask about neighbours one pixel outside the picture, so at() has to accept such
// coordinates.
bool opaque(const Pixels& p, int x, int y) { return p.at(x, y).a == 255; }

// The grey values that recolour into the four stone shades.
constexpr uint8_t kGrey[4] = {30, 60, 90, 130};
// The limits in recolourStone (44, 75, 106) lie between these greys, so change both together.
Rgba8 grey(int shade) {
  const uint8_t g = kGrey[std::clamp(shade, 0, 3)];
  return {g, g, g, 255};
}

// Integer line stepping with both ends included. With onlyOpaque set, pixels that are not yet
// solid are skipped, which clips the line to what is already painted.
void line(Pixels& p, int x0, int y0, int x1, int y1, Rgba8 c, bool onlyOpaque = false) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  // Caps the walk at 512 pixels, so it ends even if the end point is not reached.
  for (int guard = 0; guard < 512; ++guard) {
    if (!onlyOpaque || opaque(p, x0, y0)) p.set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Both tests below use this same value, so one pass can step in x and y together and make a
    // diagonal move.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

struct Pt {
  double x, y;
};

bool insidePolygon(const std::vector<Pt>& poly, double x, double y) {
  bool in = false;
  // Even-odd rule: counts the edges crossed to the right of the point. j trails i, so the first
  // edge joins the last corner to the first. An edge is used only when its ends lie on different
  // sides of y, so the division never sees a zero height.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > y) != (poly[j].y > y) &&
        x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

// Fills a polygon, shading it from its top (light) to its bottom (dark) in the given ramp.
void fillShaded(Pixels& p, const std::vector<Pt>& poly, const std::array<Rgba8, 4>& ramp, int rampLo = 0) {
  double top = 1e9, bottom = -1e9, left = 1e9, right = -1e9;
  for (const Pt& q : poly) {
    top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    left = std::min(left, q.x), right = std::max(right, q.x);
  }
  for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y)
    for (int x = static_cast<int>(left); x <= static_cast<int>(right); ++x) {
      // Tests the pixel's centre, so polygons that share an edge divide the pixels between them.
      if (!insidePolygon(poly, x + 0.5, y + 0.5)) continue;
      // About 1 at the top and 0 at the bottom, plus up to 0.25 toward the left. The lower limit
      // of 1 avoids dividing by zero for a flat shape.
      const double t = (bottom - (y + 0.5)) / std::max(1.0, bottom - top) + (right - (x + 0.5)) / std::max(1.0, right - left) * 0.25;
      // rampLo is the darkest shade the fill may use: with rampLo 1 and t 0.5 the step is
      // int(1.35) = 1, so shade 2; with rampLo 0 it is int(1.8) = 1, so shade 1.
      const int shade = std::clamp(rampLo + static_cast<int>(t * (4 - rampLo) * 0.9), rampLo, 3);
      p.set(x, y, ramp[shade]);
    }
  // The outline in the darkest colour.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    line(p, static_cast<int>(poly[j].x), static_cast<int>(poly[j].y), static_cast<int>(poly[i].x),
         static_cast<int>(poly[i].y), ramp[0]);
}

// A crystal point from (x, y) toward the angle, `len` long.
std::vector<Pt> crystal(double x, double y, double angle, double len, double width) {
  // y grows downward, so an angle of −π/2 points up. The sides run parallel for 70% of the length
  // and then close to the tip; width is measured from the axis, so the crystal is twice that wide.
  const double dx = std::cos(angle), dy = std::sin(angle);
  const double nx = -dy, ny = dx;
  return {{x + nx * width, y + ny * width},
          {x + dx * len * 0.7 + nx * width, y + dy * len * 0.7 + ny * width},
          {x + dx * len, y + dy * len},
          {x + dx * len * 0.7 - nx * width, y + dy * len * 0.7 - ny * width},
          {x - nx * width, y - ny * width}};
}

void shadowLine(Pixels& p) {
  // Under the lowest opaque row: a soft dark line as wide as that row.
  int lowest = -1;
  // Scans upward and stops at the first row holding a solid pixel.
  for (int y = p.height - 1; y >= 0 && lowest < 0; --y)
    for (int x = 0; x < p.width; ++x)
      if (opaque(p, x, y)) {
        lowest = y;
        break;
      }
  // Nothing is drawn for an empty picture or when no row is left below the ore.
  if (lowest < 0 || lowest + 1 >= p.height) return;
  for (int x = 0; x < p.width; ++x)
    if (opaque(p, x, lowest)) {
      // The end pixels of each solid run are fainter. Both alphas are below 255, so opaque() does
      // not take the shadow for ore.
      const bool edge = !opaque(p, x - 1, lowest) || !opaque(p, x + 1, lowest);
      p.set(x, lowest + 1, {10, 8, 12, static_cast<uint8_t>(edge ? 60 : 110)});
    }
}

// Crack polylines in body fractions, by stage; the larger set serves ores taller than 32 px.
struct CrackLine {
  // The lowest stage at which the line shows; it stays for the later ones.
  int stage;
  std::vector<Pt> points;
};
// Lines of later stages start at a corner of an earlier line, so the cracks appear to branch and
// grow. Keep those points equal when moving one.
const std::vector<CrackLine>& crackLines(bool tall) {
  static const std::vector<CrackLine> small = {
      {1, {{0.42, 0.18}, {0.5, 0.34}, {0.46, 0.48}}},
      {2, {{0.46, 0.48}, {0.6, 0.62}, {0.58, 0.78}}},
      {2, {{0.5, 0.34}, {0.3, 0.44}}},
      {3, {{0.3, 0.44}, {0.24, 0.66}, {0.32, 0.82}}},
      {3, {{0.6, 0.62}, {0.78, 0.56}}},
  };
  static const std::vector<CrackLine> large = {
      {1, {{0.4, 0.12}, {0.48, 0.26}, {0.44, 0.38}, {0.5, 0.46}}},
      {1, {{0.48, 0.26}, {0.62, 0.3}}},
      {2, {{0.5, 0.46}, {0.64, 0.58}, {0.6, 0.72}, {0.66, 0.84}}},
      {2, {{0.44, 0.38}, {0.28, 0.46}, {0.22, 0.58}}},
      {3, {{0.22, 0.58}, {0.3, 0.74}, {0.26, 0.88}}},
      {3, {{0.64, 0.58}, {0.8, 0.52}, {0.84, 0.4}}},
      {3, {{0.6, 0.72}, {0.44, 0.8}}},
  };
  return tall ? large : small;
}

// Replaces each shade by its blend, so t 0 leaves the ramp as it was.
void blendToward(std::array<Rgba8, 4>& colours, const std::array<Rgba8, 4>& other, double t) {
  for (int i = 0; i < 4; ++i) colours[i] = mix(colours[i], other[i], t);
}

// Whole part of the area, held to 0..6: 3.7 gives 3 and 250 gives 6. Testing the size first means
// a huge value is never cast, and NaN fails both tests and gives 0.
int tierOf(double area) { return area >= 6 ? 6 : area > 0 ? static_cast<int>(std::floor(area)) : 0; }

}  // namespace

const OrePalette& tierPalette(int tier) { return tierPalettes()[std::clamp(tier, 0, kTierCount - 1)]; }
const OrePalette& formPalette(int form) { return formPalettes()[std::clamp(form, 0, kFormCount - 1)]; }

AreaLook areaLook(double area) {
  AreaLook look;
  // Written as a negated test so that NaN lands here too. NaN and infinity get tier 0, while areas
  // from 6 up to 10 share tier 6.
  if (!(area >= 10) || !std::isfinite(area)) {
    look.tier = tierOf(std::isfinite(area) ? area : 0);
    look.palette = tierPalette(look.tier);
    return look;
  }
  look.deep = true;
  look.tier = 6;
  // The cap keeps the later cast within int: the largest band is just under 200 million.
  const double band = std::floor((std::min(area, 2e9) - 10) / 10);
  const int b = static_cast<int>(band);
  const int cycle = b / 6;
  look.band = b;
  // Shape and palette shift against each other by one in each cycle of six bands. Area 15 is band
  // 0, with form 0 and palette 0; area 75 is band 6, cycle 1, with form 1 and palette 0.
  look.form = (b % 6 + cycle) % 6;
  look.palette = formPalette(b % 6);
  // From the second cycle on, a second palette is mixed in so that repeated palettes look
  // different.
  if (cycle >= 1) {
    const uint32_t h = (static_cast<uint32_t>(b) + 1) * 374761393u ^ (static_cast<uint32_t>(cycle) + 7) * 668265263u;
    // The offset 1 + h % 5 runs from 1 to 5, so the second palette is never the base one.
    const OrePalette& second = formPalette(static_cast<int>((b % 6 + 1 + h % 5) % 6));
    // Between 0.18 and 0.40. The stone takes half of it, so the body changes less than the
    // mineral.
    const double s = 0.18 + static_cast<double>((h >> 8) % 23) / 100;
    blendToward(look.palette.stone, second.stone, s / 2);
    blendToward(look.palette.mineral, second.mineral, s);
    const OrePalette& p = look.palette;
    // The stone shades have just moved, so the floor has to be worked out again from them.
    look.palette.floor = mix(p.stone[1], p.stone[2], 0.5);
  }
  return look;
}

// tierOf holds deep areas at tier 6, which gives the same size as oreFrame uses for them. Each
// rank adds 3 px; the frame's margins are not counted.
int bodyWidth(double area, int rank) { return kBodyWidth[tierOf(area)] + 3 * std::clamp(rank, 0, 4); }
int bodyHeight(double area, int rank) { return kBodyHeight[tierOf(area)] + 3 * std::clamp(rank, 0, 4); }

// Returns the bare rock in the four greys, without margins; recolourStone turns it into a tier's
// stone.
Pixels tierCell(int tier, int rank) {
  tier = std::clamp(tier, 0, kTierCount - 1);
  rank = std::clamp(rank, 0, 4);
  const int w = kBodyWidth[tier] + 3 * rank, h = kBodyHeight[tier] + 3 * rank;
  Pixels cell(w, h);
  // A faceted rock: a ring of corners at hashed radii (a rarer ore is more ragged), the
  // foot cut flat; each facet takes one shade by the way it faces the light (top left).
  const int corners = 9 + (tier % 3);
  // Corners are pulled in by up to this share of the radius: 12% at rank 0, 26% at rank 4.
  const double rag = 0.12 + 0.035 * rank;
  const double cx = w / 2.0, cy = h * 0.52;
  std::vector<Pt> ring;
  for (int i = 0; i < corners; ++i) {
    // Goes round from the top. The jitter is at most 0.35 of a step, so the corners stay in order
    // and the ring does not cross itself. i + 40 keeps these hashes apart from those for the
    // radius.
    const double a = -M_PI / 2 + 2 * M_PI * (i + 0.35 * hash01(tier, rank, i + 40)) / corners;
    const double r = 1 - rag * hash01(tier, rank, i);
    // The min is what flattens the foot: corners that would fall below the cell are raised to its
    // bottom edge.
    ring.push_back({cx + std::cos(a) * (w / 2.0 - 0.5) * r, std::min(h - 0.5, cy + std::sin(a) * (h / 2.0 + 1) * r)});
  }
  const Pt light{cx - w * 0.12, cy - h * 0.16};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!insidePolygon(ring, x + 0.5, y + 0.5)) continue;
      const double dx = (x + 0.5 - light.x) / w, dy = (y + 0.5 - light.y) / h;
      int shade = 2;
      // Distances are fractions of the body, so the top face is an ellipse about 0.17 of the width
      // and height from the light point. Pixels beyond it belong to the facets.
      if (dx * dx + dy * dy > 0.028) {
        // The facet the pixel lies on, by its angle round the top face.
        double a = std::atan2(dy, dx);
        // atan2 can return exactly π, which would give facet number corners; the remainder wraps
        // it to 0.
        const int facet = static_cast<int>(std::floor((a + M_PI) / (2 * M_PI) * corners)) % corners;
        // Replaces the pixel's angle by the middle of its facet, so the whole facet gets one
        // shade.
        a = -M_PI + (facet + 0.5) * 2 * M_PI / corners;
        // The cosine peaks at angle −3π/4, the upper left. The hash shifts it by up to 0.25 per
        // facet, so neighbours differ.
        const double facing = std::cos(a + 3 * M_PI / 4) + (hash01(tier, facet, 77) - 0.5) * 0.5;
        shade = facing > 0.45 ? 3 : facing > -0.35 ? 2 : 1;
      } else if (hash01(tier, x / 3, y / 3) < 0.25) {
        // Dividing x and y by 3 makes patches of 3 × 3 px, of which about a quarter turn lighter.
        shade = 3;
      }
      cell.set(x, y, grey(shade));
    }
  // The outline in the darkest shade.
  const Pixels filled = cell;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (filled.at(x, y).a && (!filled.at(x - 1, y).a || !filled.at(x + 1, y).a || !filled.at(x, y - 1).a ||
                                !filled.at(x, y + 1).a))
        cell.set(x, y, grey(0));
  return cell;
}

// Sorts pixels by their brightest channel: grey 90 is below 106 and becomes shade 2. It expects
// the greys of tierCell, so run it before any mineral is painted, or that would turn to stone as
// well.
void recolourStone(Pixels& cell, const OrePalette& palette) {
  for (Rgba8& c : cell.data) {
    if (c.a == 0) continue;
    const int m = std::max({c.r, c.g, c.b});
    const int shade = m < 44 ? 0 : m < 75 ? 1 : m < 106 ? 2 : 3;
    const uint8_t alpha = c.a;
    c = palette.stone[shade];
    c.a = alpha;
  }
}

// Variants 0, 1 and 2 lean left, stand upright and lean right; higher ones repeat. The foot moves
// with the lean, by 1 px at 0.25.
Pixels shardPiece(int variant, const std::array<Rgba8, 4>& mineral) {
  Pixels p(7, 10);
  const double lean = (variant % 3 - 1) * 0.25;
  fillShaded(p, crystal(3.5 + lean * 4, 9.5, -M_PI / 2 + lean, 9, 2.2), mineral, 1);
  p.set(3, 2, mineral[3]);
  return p;
}

Pixels veinPiece(int variant, const std::array<Rgba8, 4>& mineral) {
  Pixels p(8, 6);
  int x = 0, y = 1 + variant % 3;
  for (int i = 0; i < 7; ++i) {
    p.set(x, y, mineral[2]);
    if (i == 0) p.set(x, y, mineral[3]);
    ++x;
    // Wanders by one row in about 45% of the steps; the clamp holds it inside the six rows.
    if (hash01(variant, i, 11) < 0.45) y = std::clamp(y + (hash01(variant, i, 12) < 0.5 ? -1 : 1), 0, 5);
  }
  return p;
}

namespace {

// The deep forms' polygons over a body of w × h (foot at the bottom).
std::vector<std::vector<Pt>> formPolygons(int form, int w, int h) {
  const double W = w, H = h;
  // Corners are relative to the body and polygons are painted in list order, so later ones cover
  // earlier ones where they overlap.
  switch (form) {
    case 0:  // plates: stacked slabs
      return {{{1, H * 0.62}, {W - 1, H * 0.58}, {W - 2, H - 1}, {2, H - 1}},
              {{3, H * 0.34}, {W - 3, H * 0.3}, {W - 2, H * 0.62}, {2, H * 0.64}},
              {{6, H * 0.08}, {W - 6, H * 0.04}, {W - 4, H * 0.32}, {4, H * 0.36}}};
    case 1:  // geode: a round rock with a hollow of crystals
      return {{{W * 0.2, H * 0.1}, {W * 0.8, H * 0.1}, {W - 1, H * 0.45}, {W * 0.85, H - 1}, {W * 0.15, H - 1}, {1, H * 0.45}}};
    case 2:  // cluster: nuggets
      return {{{1, H * 0.55}, {W * 0.45, H * 0.42}, {W * 0.5, H - 1}, {2, H - 1}},
              {{W * 0.45, H * 0.5}, {W - 1, H * 0.45}, {W - 2, H - 1}, {W * 0.45, H - 1}},
              {{W * 0.22, H * 0.12}, {W * 0.72, H * 0.06}, {W * 0.8, H * 0.55}, {W * 0.2, H * 0.6}}};
    case 3:  // veins: a slab split by bands
      return {{{W * 0.12, H * 0.05}, {W * 0.9, H * 0.12}, {W - 1, H - 1}, {1, H - 1}}};
    case 4:  // blades: tall points fanning out
      return {{{W * 0.38, H - 1}, {W * 0.5, 1}, {W * 0.62, H - 1}},
              {{W * 0.12, H - 1}, {W * 0.22, H * 0.25}, {W * 0.45, H - 1}},
              {{W * 0.55, H - 1}, {W * 0.8, H * 0.3}, {W * 0.9, H - 1}}};
    default:  // prisms: hexagonal columns
      return {{{W * 0.08, H * 0.38}, {W * 0.2, H * 0.3}, {W * 0.34, H * 0.38}, {W * 0.34, H - 1}, {W * 0.08, H - 1}},
              {{W * 0.34, H * 0.1}, {W * 0.5, H * 0.02}, {W * 0.66, H * 0.1}, {W * 0.66, H - 1}, {W * 0.34, H - 1}},
              {{W * 0.66, H * 0.28}, {W * 0.8, H * 0.2}, {W * 0.94, H * 0.28}, {W * 0.94, H - 1}, {W * 0.66, H - 1}}};
  }
}

void drawForm(Pixels& p, int form, int ox, int oy, int w, int h, const OrePalette& palette) {
  // Takes each polygon by value, because the offset is added to its corners.
  for (std::vector<Pt> poly : formPolygons(form, w, h)) {
    for (Pt& q : poly) q = {q.x + ox, q.y + oy};
    // Blades and prisms are crystal through; the others are stone.
    fillShaded(p, poly, form >= 4 ? palette.mineral : palette.stone, form >= 4 ? 0 : 1);
  }
  if (form == 1) {  // the geode's hollow
    const std::vector<Pt> hollow = {{ox + w * 0.35, oy + h * 0.35}, {ox + w * 0.65, oy + h * 0.35},
                                    {ox + w * 0.72, oy + h * 0.62}, {ox + w * 0.5, oy + h * 0.78},
                                    {ox + w * 0.28, oy + h * 0.62}};
    // Painted over the finished rock, so it must come after the loop above.
    fillShaded(p, hollow, palette.mineral, 0);
  }
  if (form == 3) {  // glowing bands
    // Bands start at 30%, 52% and 74% of the height and tilt by −3, −1 and +1 px across the slab.
    // Passing true clips them to the rock already painted; the darker line runs one pixel below
    // the bright one.
    for (int i = 0; i < 3; ++i) {
      const int y0 = oy + static_cast<int>(h * (0.3 + 0.22 * i));
      line(p, ox + 2, y0, ox + w - 2, y0 - 3 + i * 2, palette.mineral[2], true);
      line(p, ox + 3, y0 + 1, ox + w - 3, y0 - 2 + i * 2, palette.mineral[1], true);
    }
  }
}

}  // namespace

// The form alone, at the deep body's rank 0 size and without margins or shadow.
Pixels formPiece(int form, const OrePalette& palette) {
  const int w = kBodyWidth[6], h = kBodyHeight[6];
  Pixels p(w, h);
  drawForm(p, std::clamp(form, 0, kFormCount - 1), 0, 0, w, h, palette);
  return p;
}

Pixels oreFrame(const OreLook& look) {
  const AreaLook area = areaLook(look.area);
  const int rank = std::clamp(look.rank, 0, 4);
  OrePalette palette = area.palette;
  // Must precede the drawing: shards, veins and crystals all read the mineral ramp. The stone
  // keeps its own colours.
  if (look.golden) palette.mineral = kGoldenMineral;
  const int w = area.deep ? kBodyWidth[6] + 3 * rank : kBodyWidth[area.tier] + 3 * rank;
  const int h = area.deep ? kBodyHeight[6] + 3 * rank : kBodyHeight[area.tier] + 3 * rank;
  // The margin on all sides leaves room for crystals that stick out and for the shadow row.
  Pixels frame(w + 2 * kMargin, h + 2 * kMargin);
  const int ox = kMargin, oy = kMargin;
  // Tiers use 0 to 6 and bands start at 100, so the two kinds never share a seed.
  const uint32_t seed = static_cast<uint32_t>(area.deep ? 100 + area.band : area.tier);
  if (!area.deep) {
    // Shards behind the body: rank + 1 for a rarer ore, one for a plain ore from crystal on.
    const int shards = rank > 0 ? rank + 1 : (area.tier >= 3 ? 1 : 0);
    for (int i = 0; i < shards; ++i) {
      // Spaces the shards evenly over an upward fan: with three, t is 1/6, 1/2 and 5/6, and the
      // middle one points straight up before its jitter of at most 0.15 radians.
      const double t = (i + 0.5) / shards;
      const double angle = -M_PI * (0.15 + 0.7 * t) + (hash01(seed, i, 5) - 0.5) * 0.3;
      // The root lies inside the body, 30% of its size from the centre, so the rock painted next
      // covers it.
      const double bx = ox + w / 2.0 + std::cos(angle) * w * 0.3, by = oy + h / 2.0 + std::sin(angle) * h * 0.3;
      fillShaded(frame, crystal(bx, by, angle, std::min(w, h) * 0.45 + kMargin, 2.4), palette.mineral, 1);
    }
    // Recoloured on its own before being copied, so the shards already in the frame keep their
    // mineral colours.
    Pixels body = tierCell(area.tier, rank);
    recolourStone(body, palette);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (body.at(x, y).a) frame.set(ox + x, oy + y, body.at(x, y));
    // Veins on top: min(6, 2 + rank + 1 if golden); none for a common, non-golden brute ore.
    const bool plainBrute = area.tier == 0 && rank == 0 && !look.golden;
    const int veins = plainBrute ? 0 : std::min(6, 2 + rank + (look.golden ? 1 : 0));
    for (int i = 0; i < veins; ++i) {
      // Starts at least 3 px in and leaves room on the right for the five steps of the walk.
      int x = ox + 3 + static_cast<int>(hash01(seed, i, 21) * (w - 8));
      int y = oy + 3 + static_cast<int>(hash01(seed, i, 22) * (h - 8));
      for (int step = 0; step < 5; ++step) {
        // Painting needs four solid neighbours, so a vein never touches the picture's silhouette.
        const bool interior = opaque(frame, x - 1, y) && opaque(frame, x + 1, y) && opaque(frame, x, y - 1) &&
                              opaque(frame, x, y + 1);
        // The first pixel is the brightest, then shades 2 and 1 take turns.
        if (interior) frame.set(x, y, step == 0 ? palette.mineral[3] : palette.mineral[step % 2 ? 2 : 1]);
        x += 1;
        if (hash01(seed * 7 + i, step, 23) < 0.5) y += hash01(seed, step + i, 24) < 0.5 ? -1 : 1;
      }
    }
  } else {
    drawForm(frame, area.form, ox, oy, w, h, palette);
    // Extra crystals: min(4, rank + 2 if giant).
    const int crystals = std::min(4, rank + (look.giant ? 2 : 0));
    // Rank 3 with giant would give 5, but the cap holds it at 4; a plain ore gets none.
    for (int i = 0; i < crystals; ++i) {
      const double bx = ox + w * (0.2 + 0.6 * hash01(seed, i, 31)), by = oy + h * (0.3 + 0.2 * hash01(seed, i, 32));
      fillShaded(frame, crystal(bx, by, -M_PI / 2 + (hash01(seed, i, 33) - 0.5) * 0.9, h * 0.35, 2), palette.mineral, 1);
    }
  }
  // Comes last because it looks for the lowest solid row of everything drawn.
  shadowLine(frame);
  return frame;
}

int crackStage(double hp, double maxHp) {
  // The negated tests also catch NaN. An ore with full health or no maximum shows no cracks.
  if (!(maxHp > 0) || !(hp < maxHp)) return 0;
  const double lost = 1 - std::max(0.0, hp) / maxHp;
  // One stage for each third lost: with 100 at most, 70 left gives ceil(0.9) = 1, 50 gives 2 and
  // 10 gives 3. Health below zero counts as zero, so it gives 3.
  return std::min(3, std::max(1, static_cast<int>(std::ceil(3 * lost))));
}

// Draws the lines of all stages up to the given one, so start from an uncracked frame; a second
// call on the same frame would darken its cracks again.
void applyCracks(Pixels& frame, int stage) {
  if (stage <= 0) return;
  // The body's bounds: the opaque pixels (the shadow line is not opaque).
  int left = frame.width, right = -1, top = frame.height, bottom = -1;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (opaque(frame, x, y)) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // No solid pixel was found, so the bounds above are meaningless.
  if (right < 0) return;
  // Tests and colours come from this copy, so a pixel where two cracks meet is darkened once.
  const Pixels before = frame;
  auto interior = [&](int x, int y) {
    return opaque(before, x, y) && opaque(before, x - 1, y) && opaque(before, x + 1, y) && opaque(before, x, y - 1) &&
           opaque(before, x, y + 1);
  };
  const double bw = right - left, bh = bottom - top;
  // bh is the distance between the first and last row, hence the + 1 for the number of rows.
  for (const CrackLine& crack : crackLines(bh + 1 > 32)) {
    if (crack.stage > stage) continue;
    for (size_t i = 1; i < crack.points.size(); ++i) {
      // Fractions map onto the found bounds and are cut to whole pixels: left 4, bw 30 and 0.42
      // give 4 + 12 = 16.
      int x0 = left + static_cast<int>(crack.points[i - 1].x * bw), y0 = top + static_cast<int>(crack.points[i - 1].y * bh);
      const int x1 = left + static_cast<int>(crack.points[i].x * bw), y1 = top + static_cast<int>(crack.points[i].y * bh);
      const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
      const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
      int err = dx + dy;
      // Steps like line(), but written out because each pixel is tested and shaded by its own old
      // colour.
      for (int guard = 0; guard < 512; ++guard) {
        if (interior(x0, y0)) {
          // Crack pixels overwrite an edge lightened earlier, and the edge below skips pixels
          // already cracked, so dark wins whichever line is drawn first.
          frame.set(x0, y0, scaled(before.at(x0, y0), 0.38));
          // The lighter edge beside the crack.
          if (interior(x0 + 1, y0) && !(frame.at(x0 + 1, y0) == scaled(before.at(x0 + 1, y0), 0.38)))
            frame.set(x0 + 1, y0, scaled(before.at(x0 + 1, y0), 1.3));
        }
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
          err += dy;
          x0 += sx;
        }
        if (e2 <= dx) {
          err += dx;
          y0 += sy;
        }
      }
    }
  }
}

}  // namespace qwib::mine_ore_art
