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

}  // namespace

void generateAmbience(GenContext& ctx) {
  const std::string kind = ctx.args().empty() ? "" : ctx.args()[0];
  if (kind == "desert_wind_1") desertWindStrip(ctx, 1);
  else if (kind == "desert_wind_2") desertWindStrip(ctx, 2);
  else if (kind == "nest_wind") nestWindStrip(ctx);
  else if (kind == "nest_leaves") nestLeaves(ctx);
  else if (kind == "silo_sails") siloSails(ctx);
  else throw std::runtime_error("ambience: unknown sheet " + kind);
}

}  // namespace qwib::spritebuild
