// The ambience's small sheets: desert wind wisps (12 frames that form, stream and fray), the
// nest's gust streaks and its tumbling leaves.
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

// A wisp along a gentle wave: lit from its head, frayed (ordered dither) toward its tail.
void windWisp(Image& img, int ox, double x0, double x1, double y, double wave, double phase, Rgba head, Rgba body,
              double density) {
  for (int x = static_cast<int>(std::floor(x0)); x <= static_cast<int>(std::ceil(x1)); ++x) {
    const double t = (x - x0) / std::max(1.0, x1 - x0);
    const int yy = static_cast<int>(std::lround(y + wave * std::sin(phase + x * 0.22)));
    if (bayer4(x, yy) > density * (0.35 + 0.65 * t)) continue;
    img.set(ox + x, yy, t > 0.8 ? head : body);
  }
}

void desertWindStrip(GenContext& ctx, int variant) {
  const Palette& p = ctx.palette();
  constexpr int W = 48, H = 16, F = 12;
  Image strip(W * F, H);
  const double lanes[3][3] = {{4.5, 1.4, 0.0}, {8.5, 1.8, 1.7}, {12.0, 1.2, 3.1}};
  for (int f = 0; f < F; ++f) {
    const double t = static_cast<double>(f) / (F - 1);
    // Grows over the first third, streams, then frays away from its tail.
    const double grow = std::min(1.0, t * 3), fray = std::max(0.0, (t - 0.6) / 0.4);
    for (int lane = 0; lane < 3; ++lane) {
      if (variant == 2 && lane == 2) continue;
      const double lag = lane * 3 + variant * 2;
      const double head = 6 + (W - 10) * grow - lag * (1 - grow);
      const double tail = 2 + (head - 2) * fray + lane * 2;
      if (head - tail < 3) continue;
      const double y = lanes[lane][0] + (variant == 2 ? 1.5 : 0);
      windWisp(strip, f * W, tail, std::min<double>(W - 2, head), y, lanes[lane][1], lanes[lane][2] + f * 0.6,
               p["sand6"], lane == 1 ? p["sand5"] : p["sand4"], 1.0 - 0.6 * fray);
    }
    // A few grains carried ahead of the wisps.
    for (int g = 0; g < 4; ++g) {
      const int gx = static_cast<int>(hash01(g, variant, 41) * W * 0.5 + grow * W * 0.45);
      const int gy = 3 + static_cast<int>(hash01(g, variant, 43) * (H - 6));
      if (fray < 0.9) strip.set(f * W + std::min(W - 1, gx + f), gy, p["sand3"]);
    }
  }
  ctx.addTile("desert_wind_" + std::to_string(variant), 0, 0, strip, F, 80, "twelve frames of 48 x 16");
}

void nestWindStrip(GenContext& ctx) {
  const Palette& p = ctx.palette();
  constexpr int W = 64, H = 16, F = 6;
  Image strip(W * F, H);
  for (int f = 0; f < F; ++f) {
    const double t = static_cast<double>(f) / (F - 1);
    const double head = 20 + 40 * std::min(1.0, t * 2.2), tail = 4 + 44 * std::max(0.0, t - 0.35) / 0.65;
    windWisp(strip, f * W, tail, head, 6, 1.6, f * 0.8, p["white"], p["sky1"], 1.0);
    windWisp(strip, f * W, tail + 10, head - 6, 11, 1.0, 2 + f * 0.8, p["white"], p["sky1"], 0.7);
  }
  ctx.addTile("nest_wind", 0, 0, strip, F, 85, "six frames of 64 x 16");
}

// A leaf tumbling: seen flat, tilted, edge-on and tilted the other way, in a 64-pixel cell.
void nestLeaves(GenContext& ctx) {
  const Palette& p = ctx.palette();
  constexpr int S = 64, F = 4;
  Image strip(S * F, S);
  const double widths[F] = {1.0, 0.6, 0.2, 0.6};
  for (int f = 0; f < F; ++f) {
    Image leaf(S, S);
    const double rx = 7, ry = 4 * widths[f] + 0.6;
    const double angle = f == 3 ? -0.5 : 0.5;
    for (int y = 0; y < S; ++y) {
      for (int x = 0; x < S; ++x) {
        const double dx = x + 0.5 - S / 2.0, dy = y + 0.5 - S / 2.0;
        const double u = dx * std::cos(angle) + dy * std::sin(angle), v = -dx * std::sin(angle) + dy * std::cos(angle);
        // A pointed ellipse: narrower toward its tip.
        const double taper = 1 - 0.35 * std::max(0.0, u / rx);
        if ((u * u) / (rx * rx) + (v * v) / (ry * ry * taper * taper) > 1) continue;
        const bool rib = std::fabs(v) < 0.6 && widths[f] > 0.3;
        leaf.set(x, y, rib ? p["leaf2"] : v < 0 ? p["leaf5"] : p["leaf4"]);
      }
    }
    // The stalk.
    const int sx = static_cast<int>(S / 2 - std::cos(angle) * 8), sy = static_cast<int>(S / 2 - std::sin(angle) * 8);
    leaf.set(sx, sy, p["wood1"]);
    outline(leaf, p["leaf1"]);
    strip.draw(leaf, f * S, 0);
  }
  ctx.addTile("nest_leaves", 0, 0, strip, F, 120, "four frames of 64 x 64");
}

// The windmill's four sails around their hub (72 × 72, the hub at the centre): lattice spars in
// dark wood, cloth panels in light sand, drawn pointing up, right, down and left.
void siloSails(GenContext& ctx) {
  const Palette& p = ctx.palette();
  constexpr int S = 72, C = S / 2;
  Image img(S, S);
  for (int arm = 0; arm < 4; ++arm) {
    // (along, across) to (x, y) for this arm.
    const auto put = [&](int along, int across, Rgba c) {
      const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
      const int x = C + dx[arm] * along - dy[arm] * across, y = C + dy[arm] * along + dx[arm] * across;
      img.set(x, y, c);
    };
    for (int along = 4; along < 34; ++along) {
      put(along, 0, p["wood1"]);
      put(along, -1, p["wood1"]);
      if (along < 8) continue;
      // The cloth on the trailing side of the spar, crossed by lattice bars.
      for (int across = 1; across <= 9; ++across) {
        const bool bar = along % 6 == 0 || across == 9;
        put(along, across, bar ? p["wood2"] : (across + along) % 7 == 0 ? p["sand5"] : p["sand6"]);
      }
    }
  }
  fillEllipse(img, C - 0.5, C - 0.5, 4, 4, p["wood2"]);
  fillEllipse(img, C - 0.5, C - 0.5, 2, 2, p["wood1"]);
  outline(img, p["ink"]);
  ctx.addTile("silo_sails", 0, 0, img, 1, 0, "the windmill's sails, hub at the centre");
}

// The parrot's hit: a white-hot star that bursts, rings out in gold and fades (8 frames of 32).
void parrotHit(GenContext& ctx) {
  const Palette& p = ctx.palette();
  constexpr int S = 32, F = 8;
  Image strip(S * F, S);
  for (int f = 0; f < F; ++f) {
    const double t = static_cast<double>(f) / (F - 1);
    const double ring = 3 + 11 * t, arm = 4 + 9 * std::min(1.0, t * 2.5);
    for (int y = 0; y < S; ++y) {
      for (int x = 0; x < S; ++x) {
        const double dx = x + 0.5 - S / 2.0, dy = y + 0.5 - S / 2.0, d = std::hypot(dx, dy);
        const bool onRing = std::fabs(d - ring) < 1.1 - 0.5 * t && bayer4(x, y) < 1.05 - t;
        const bool onArm = t < 0.75 && (std::fabs(dx) < 1 || std::fabs(dy) < 1) && d < arm * (1 - t * 0.6);
        const bool core = d < 3.2 * (1 - t) + 0.5;
        if (core) strip.set(f * S + x, y, p["white"]);
        else if (onArm) strip.set(f * S + x, y, d < arm * 0.5 ? p["white"] : p["yellow2"]);
        else if (onRing) strip.set(f * S + x, y, t < 0.5 ? p["yellow2"] : p["sand5"]);
      }
    }
  }
  ctx.addTile("parrot_hit", 0, 0, strip, F, 75, "eight frames of 32 x 32");
}

// The storm chain's strike: a forked bolt crackling down onto a ring of sparks (6 frames of 96).
void stormChain(GenContext& ctx) {
  const Palette& p = ctx.palette();
  constexpr int S = 96, F = 6;
  Image strip(S * F, S);
  for (int f = 0; f < F; ++f) {
    const double t = static_cast<double>(f) / (F - 1);
    // The bolt: a jagged walk from the top to the centre, its forks shifting each frame.
    if (f < 4) {
      double x = S / 2.0 + (hash01(f, 1, 91) - 0.5) * 20;
      for (int y = 4; y < S / 2; y += 4) {
        const double nx = S / 2.0 + (hash01(f, y, 93) - 0.5) * 28 * (1 - y / (S / 2.0));
        for (int k = 0; k < 4; ++k) {
          const int px = static_cast<int>(std::lround(x + (nx - x) * k / 4.0));
          for (int w = -2; w <= 2; ++w) strip.set(f * S + px + w, y + k, std::abs(w) < 1 ? p["white"] : p["sky1"]);
        }
        x = nx;
      }
    }
    // The ring of sparks where it lands.
    const double r = 8 + 34 * t;
    for (int i = 0; i < 14; ++i) {
      const double a = i * 2 * 3.14159265358979 / 14 + f * 0.3;
      const int sx = static_cast<int>(S / 2 + std::cos(a) * r), sy = static_cast<int>(S / 2 + std::sin(a) * r * 0.6);
      fillRect(strip, f * S + sx - 2, sy - 2, 4, 4, t < 0.6 ? p["white"] : p["sky1"]);
    }
    if (t < 0.5) fillEllipse(strip, f * S + S / 2.0, S / 2.0, 9 * (1 - t), 6 * (1 - t), p["white"]);
  }
  ctx.addTile("storm_chain", 0, 0, strip, F, 55, "six frames of 96 x 96");
}

// A bee seen from the side, facing right: striped body, dark head, wings up then down (2 × 8 × 8).
void bee(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image strip(16, 8);
  for (int f = 0; f < 2; ++f) {
    Image b(8, 8);
    for (int x = 1; x <= 5; ++x)
      for (int y = 4; y <= 6; ++y) b.set(x, y, x % 2 ? p["yellow2"] : p["ink_soft"]);
    b.set(6, 5, p["ink_soft"]);
    b.set(6, 4, p["ink_soft"]);
    // The wings: raised on the first frame, lowered on the second.
    const int wy = f == 0 ? 1 : 3;
    for (int x = 2; x <= 4; ++x) {
      b.set(x, wy, p["white"]);
      b.set(x, wy + 1, p["sky1"]);
    }
    outline(b, p["ink"]);
    strip.draw(b, f * 8, 0);
  }
  ctx.addTile("bee", 0, 0, strip, 2, 120, "two wing frames of 8 x 8");
}

// A small castle spider from the side, facing right, its legs stepping over four frames (4 × 12 × 8).
void castleSpider(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image strip(48, 8);
  for (int f = 0; f < 4; ++f) {
    Image s(12, 8);
    fillEllipse(s, 5, 3.5, 3, 2, p["ink_soft"]);  // abdomen
    fillEllipse(s, 8.5, 4, 1.6, 1.4, p["ink_soft"]);
    s.set(9, 3, p["pink1"]);  // an eye catching the torchlight
    for (int leg = 0; leg < 4; ++leg) {
      const int lift = (leg + f) % 2;
      const int x = 3 + leg * 2;
      s.set(x - 1, 5, p["ink_soft"]);
      s.set(x - 2 + lift, 6, p["ink_soft"]);
      s.set(x - 2, 7 - lift, p["ink_soft"]);
    }
    outline(s, p["ink"]);
    strip.draw(s, f * 12, 0);
  }
  ctx.addTile("castle_spider", 0, 0, strip, 4, 90, "four walking frames of 12 x 8");
}

}  // namespace

void generateAmbience(GenContext& ctx) {
  const std::string kind = ctx.args().empty() ? "" : ctx.args()[0];
  if (kind == "desert_wind_1") desertWindStrip(ctx, 1);
  else if (kind == "desert_wind_2") desertWindStrip(ctx, 2);
  else if (kind == "nest_wind") nestWindStrip(ctx);
  else if (kind == "nest_leaves") nestLeaves(ctx);
  else if (kind == "silo_sails") siloSails(ctx);
  else if (kind == "parrot_hit") parrotHit(ctx);
  else if (kind == "bee") bee(ctx);
  else if (kind == "castle_spider") castleSpider(ctx);
  else if (kind == "storm_chain") stormChain(ctx);
  else throw std::runtime_error("ambience: unknown sheet " + kind);
}

}  // namespace qwib::spritebuild
