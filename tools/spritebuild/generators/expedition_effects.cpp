// The expedition's animated sheets of their own: the mine entrance torch, the floor-8 rift over
// the mausoleum, and floor 9's cage fires, lava bubbles, lava lines, falling lava and return rift.
// Each is called with the sheet's name; frames lie side by side, rows as the generators read them.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

// Paints lava, fire, rift and arch art from palette colours and the frame number, keeping no state
// between calls. generateExpeditionEffect matches the first argument to one painter, which fills a
// strip of frames and hands it to ctx.addTile; the three-row sheets do so once per row. Both rifts
// go through one routine and differ in size, rings and opening, while the lava sheets draw on one
// shared colour ramp. generateVeilArch stands apart: it reads no argument and adds two still
// tiles.
constexpr double kPi = 3.14159265358979323846;

// Frame f starts at x = w * f, an offset the painters must add themselves.
Image strip(int w, int h, int frames) { return Image(w * frames, h); }

// A torn oval rift w × h, swirling with `turn`, in the given rings (dark core first).
void rift(Image& img, int ox, int w, int h, double open, double turn, const std::vector<Rgba>& rings, Rgba core) {
  // The 3 pixels held back leave room for the torn rim, which reaches up to 1.13 of the radius: at
  // 52 wide, 23 * 1.13 is just under 26. A wider rift can pass that, and the loops over w and h
  // then cut it at the cell's edge instead of letting it run into the next frame.
  const double cx = w / 2.0, cy = h / 2.0, rx = (w / 2.0 - 3) * open, ry = (h / 2.0 - 3) * open;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry, a = std::atan2(dy, dx);
      const double d = std::sqrt(dx * dx + dy * dy);
      // Turn enters each sine times a whole number, so a full circle of it brings back the same
      // shape and the swirl can loop.
      if (d > 1 + 0.08 * std::sin(a * 7 + turn) + 0.05 * std::sin(a * 13 - turn * 2)) continue;
      const double band = d + 0.07 * std::sin(a * 3 + turn * 3 + d * 9);
      const size_t n = rings.size();
      // The rings split 0.5..1 evenly: with five, band 0.72 gives 0.22 / 0.1, so ring 2. The swirl
      // and the torn rim can lift band past 1, hence the cap at the last ring. The list must not
      // be empty, or n - 1 wraps round.
      Rgba c = band < 0.5 ? core : rings[std::min(n - 1, static_cast<size_t>((band - 0.5) / (0.5 / n)))];
      if (band >= 0.5 && bayer4(x, y) < 0.12) c = rings[0];
      img.set(ox + x, y, c);
    }
  }
}

void torch(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image img = strip(32, 32, 4);
  for (int f = 0; f < 4; ++f) {
    Image fr(32, 32);
    cylinder(fr, 14, 16, 4, 14, ramp(p, {"wood0", "wood1", "wood2", "wood3"}));
    shadedBox(fr, 12, 14, 8, 4, ramp(p, {"stone0", "stone1", "stone2", "stone3"}));
    // Drawn after the stone cup, so the flame's foot overlaps the cup's top row.
    fr.draw(flameFrame(p, 14, 14, f, 4, 1401), 9, 1);
    outline(fr, p["ink"]);
    img.draw(fr, 32 * f, 0);
  }
  ctx.addTile("mine_torch", 0, 0, img, 4, 140, "the mine entrance's torches; light: colour #ffc267");
}

void mausoleumPortal(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image img = strip(52, 48, 8);
  const std::vector<Rgba> rings = {p["purple0"], p["purple1"], p["purple2"], p["mint1"], p["cyan3"]};
  // The rift grows through 0.75, 0.83, 0.92 and 1 over frames 0 to 3, then holds its size while
  // the swirl completes its circle.
  for (int f = 0; f < 8; ++f) rift(img, 52 * f, 52, 48, 0.75 + 0.25 * std::min(1.0, f / 3.0), f * kPi / 4, rings, p["ink"]);
  ctx.addTile("grave_rift", 0, 0, img, 8, 100, "floor 8's way down, over the mausoleum; light: colour #c58fd6");
}

void cageFire(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image img = strip(32, 64, 4);
  const Ramp iron = ramp(p, {"ink", "stone0", "stone1", "stone2"});
  for (int f = 0; f < 4; ++f) {
    Image fr(32, 64);
    cylinder(fr, 14, 30, 4, 32, iron);
    shadedBox(fr, 10, 58, 12, 4, iron);
    // Five bars lean in to half their distance from the middle: x 6 ends at 11 and x 26 at 21.
    // Division truncates toward zero, so both sides taper alike.
    for (int x = 6; x <= 26; x += 5) drawLine(fr, x, 16, 16 + (x - 16) / 2, 30, iron[2]);
    drawLine(fr, 6, 16, 26, 16, iron[3]);
    fr.draw(flameFrame(p, 20, 22, f, 4, 1410), 6, 0);
    outline(fr, p["ink"]);
    img.draw(fr, 32 * f, 0);
  }
  ctx.addTile("veil_cage_fire", 0, 0, img, 4, 100, "a fire in an iron cage; light: colour #ff9c3a");
}

// Callers need not pass a pixel position: the bubbles give drop and frame numbers, the cracks x
// and frame.
Rgba lavaAt(const Palette& p, double level, int x, int y) {
  return rampAt(ramp(p, {"red1", "flame0", "orange1", "flame1", "flame2", "flame4"}), level, x, y, 0.3);
}

void lavaBubbles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  for (int row = 0; row < 3; ++row) {
    Image img = strip(32, 32, 9);
    for (int f = 0; f < 9; ++f) {
      // A bubble swells and bursts into spatter.
      const double cx = 12 + row * 4, cy = 18 - row * 2;
      if (f < 6) {
        const double r = 2 + f * 1.3;
        fillEllipse(img, 32 * f + cx, cy, r, r * 0.8, p["flame0"]);
        fillEllipse(img, 32 * f + cx - r * 0.3, cy - r * 0.3, r * 0.6, r * 0.45, p["flame2"]);
        img.set(32 * f + static_cast<int>(cx - r * 0.4), static_cast<int>(cy - r * 0.5), p["flame5"]);
      } else {
        for (int k = 0; k < 6; ++k) {
          // The drops fly 3.5, 7 and 10.5 pixels out, and row turns their pattern. They go
          // straight into the strip, so the reach matters: in row 2, 20 + 10.5 + 1.2 is 31.7, just
          // inside the 32-pixel cell.
          const double a = k * kPi / 3 + row, d = (f - 5) * 3.5;
          fillEllipse(img, 32 * f + cx + std::cos(a) * d, cy + std::sin(a) * d * 0.6, 1.2, 1, lavaAt(p, 0.8, k, f));
        }
      }
    }
    ctx.addTile("veil_lava_bubbles_" + std::to_string(row), 0, 32 * row, img, 9, 100, row ? "" : "bubbling lava spots");
  }
}

void lavaLines(GenContext& ctx) {
  const Palette& p = ctx.palette();
  for (int row = 0; row < 3; ++row) {
    Image img = strip(32, 32, 6);
    for (int f = 0; f < 6; ++f) {
      for (int x = 2; x < 30; ++x) {
        // No frame number here: the crack stays put and only the glow runs along it.
        const double y = 16 + std::sin(x * 0.35 + row * 1.7) * (4 + row) + std::sin(x * 0.9) * 1.2;
        // Six steps of a third of pi make a full circle, so frame 5 leads back into frame 0.
        const double glow = 0.5 + 0.5 * std::sin(x * 0.5 - f * kPi / 3);
        img.set(32 * f + x, static_cast<int>(y), lavaAt(p, 0.35 + glow * 0.6, x, f));
        if (glow > 0.7) img.set(32 * f + x, static_cast<int>(y) + 1, p["flame1"]);
      }
    }
    ctx.addTile("veil_lava_lines_" + std::to_string(row), 0, 32 * row, img, 6, 100, row ? "" : "glowing cracks");
  }
}

void fallingLava(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image img = strip(32, 64, 4);
  for (int f = 0; f < 4; ++f) {
    for (int y = 0; y < 64; ++y) {
      // The cast truncates to -1, 0 or 1, so the column is 6, 8 or 10 pixels wide.
      const int half = 4 + static_cast<int>(std::sin(y * 0.2 + f * kPi / 2) * 1.5);
      for (int x = 16 - half; x < 16 + half; ++x) {
        // Taking f * 16 from y moves the bright bands down 16 pixels a frame; the left half is lit
        // more than the right.
        const double lit = 0.4 + 0.5 * std::sin((y - f * 16) * 0.25) * 0.5 + (x < 16 ? 0.2 : -0.1);
        img.set(32 * f + x, y, lavaAt(p, lit, x, y));
      }
    }
  }
  ctx.addTile("veil_falling_lava", 0, 0, img, 4, 100, "a column of falling lava; repeats downward");
}

void portalRift(GenContext& ctx) {
  const Palette& p = ctx.palette();
  Image img = strip(96, 64, 8);
  const std::vector<Rgba> rings = {p["red0"], p["red1"], p["red2"], p["flame1"], p["flame2"]};
  // The opening breathes once in eight frames, widest (1.0) at frame 2 and narrowest (0.8) at
  // frame 6.
  for (int f = 0; f < 8; ++f) rift(img, 96 * f, 96, 64, 0.9 + 0.1 * std::sin(f * kPi / 4), f * kPi / 4, rings, p["castle0"]);
  ctx.addTile("veil_return_rift", 0, 0, img, 8, 100, "floor 9's way back to the hub");
}

}  // namespace

void generateExpeditionEffect(GenContext& ctx) {
  const std::string which = ctx.args().empty() ? "" : ctx.args()[0];
  if (which == "torch") return torch(ctx);
  if (which == "mausoleum_portal") return mausoleumPortal(ctx);
  if (which == "cage_fire") return cageFire(ctx);
  if (which == "lava_bubbles") return lavaBubbles(ctx);
  if (which == "lava_lines") return lavaLines(ctx);
  if (which == "falling_lava") return fallingLava(ctx);
  if (which == "portal_rift") return portalRift(ctx);
  // A name that matches no branch stops here instead of leaving a sheet without tiles.
  throw std::runtime_error("expedition_effect: unknown sheet \"" + which + "\"");
}

void generateVeilArch(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp st = ramp(p, {"castle1", "castle2", "castle3", "castle4", "castle5"});
  Image arch(128, 96);
  groundShadow(arch, 64, 92, 60, 4, p["shadow"]);
  cylinder(arch, 8, 20, 20, 72, st);
  cylinder(arch, 100, 20, 20, 72, st);
  for (int x = 8; x < 120; ++x) {
    const double t = (x - 64) / 56.0;
    // A parabola bends the span: at the middle it covers rows 6 to 21, at x = 8 rows 22 to 43, so
    // it thickens toward the pillars.
    const int top = static_cast<int>(6 + t * t * 16), bottom = static_cast<int>(22 + t * t * 22);
    for (int y = top; y < bottom; ++y) arch.set(x, y, y < top + 2 ? st[4] : y > bottom - 2 ? st[0] : st[2]);
  }
  // The joints come after the span, so they also mark its feet where it covers the pillars.
  for (int y = 30; y < 90; y += 10) {
    drawLine(arch, 8, y, 27, y, st[0]);
    drawLine(arch, 100, y, 119, y, st[0]);
  }
  fillRect(arch, 4, 86, 28, 6, st[1]);
  fillRect(arch, 96, 86, 28, 6, st[1]);
  outline(arch, p["ink"]);
  ctx.addTile("veil_return_arch", 96, 416, arch, 1, 0, "floor 9's return arch");
  // Its place follows from the arch's: 32 pixels further right centres 64 on 128, and 32 higher
  // rests it on the arch tile's top edge. Move both together.
  Image crown(64, 32);
  fillPolygon(crown, {{4, 30}, {10, 8}, {20, 20}, {32, 2}, {44, 20}, {54, 8}, {60, 30}}, st[3]);
  // The lighter shape stops at x = 32, leaving the right half in the darker shade.
  fillPolygon(crown, {{8, 30}, {12, 14}, {20, 24}, {32, 8}, {32, 30}}, st[4]);
  fillEllipse(crown, 32, 22, 4, 4, p["red3"]);
  fillEllipse(crown, 31, 21, 1.5, 1.5, p["flame4"]);
  outline(crown, p["ink"]);
  ctx.addTile("veil_return_crown", 128, 384, crown, 1, 0, "the crown over the return arch");
}

}  // namespace qwib::spritebuild
