// sprites/workshop.png: the nest workshop (map 31). The room (wooden walls, a plank floor, the
// door strip at the bottom), the workbench in its three stages, the crate, the wood pile, the wall
// props, the plank, the pointer's saw, the dust puff and the 29 frames of the saw at work.
// Rectangles: game/render/workshop_sheet.h.
#include <algorithm>
#include <cmath>

#include "game/render/workshop_sheet.h"
#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

namespace ws = qwib::workshop_sheet;

constexpr double kWorkshopPi = 3.14159265358979323846;

Image workshopRoom(const Palette& p) {
  Image img(ws::kRoom.w, ws::kRoom.h);
  const Ramp wall = ramp(p, {"wood0", "wood1", "wood2", "wood3"});
  const Ramp floor = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
  // The floor: boards stacked across the room, their joints staggered.
  planks(img, 0, 60, 320, 196, floor, 10, false, 31);
  for (int y = 60; y < 256; ++y) {
    for (int x = 0; x < 320; ++x) {
      // A band of shadow along the walls.
      const double edge = std::min({x - 38.0, 282.0 - x, y - 66.0, 234.0 - y});
      if (edge >= 0 && edge < 6 && bayer4(x, y) * 6 > edge) img.set(x, y, p["wood1"]);
    }
  }
  // The back wall: upright boards, a beam at the top and a skirting board.
  planks(img, 0, 0, 320, 66, wall, 12, true, 17);
  fillRect(img, 0, 0, 320, 6, p["wood0"]);
  fillRect(img, 0, 6, 320, 1, p["wood2"]);
  fillRect(img, 0, 60, 320, 6, p["wood1"]);
  fillRect(img, 0, 60, 320, 1, p["wood3"]);
  fillRect(img, 0, 66, 320, 1, p["ink_soft"]);
  // The side walls and the front wall, in shadow.
  for (int side = 0; side < 2; ++side) {
    const int x0 = side ? 282 : 0;
    planks(img, x0, 0, 38, 256, wall, 8, true, 23 + side);
    // In shadow: each colour one step darker.
    mapPixels(img, [&](int x, int, Rgba c) {
      if (x < x0 || x >= x0 + 38) return c;
      if (c == p["wood3"]) return p["wood2"];
      if (c == p["wood2"]) return p["wood1"];
      if (c == p["wood1"]) return p["wood0"];
      return c;
    });
    fillRect(img, side ? 282 : 37, 0, 1, 256, p["ink_soft"]);
  }
  planks(img, 38, 234, 244, 22, wall, 8, true, 41);
  fillRect(img, 38, 234, 244, 1, p["ink_soft"]);
  // The door: an opening in the front wall with a mat before it.
  fillRect(img, 136, 234, 48, 22, p["ink"]);
  fillRect(img, 134, 232, 2, 24, p["wood1"]);
  fillRect(img, 184, 232, 2, 24, p["wood1"]);
  fillRect(img, 140, 222, 40, 11, p["red1"]);
  for (int x = 142; x < 178; x += 4) fillRect(img, x, 224, 2, 7, p["red2"]);
  fillRect(img, 140, 232, 40, 1, p["red0"]);
  return img;
}

// The workbench: a top on trestles with a log on it; stage II adds a drawer box and clamps,
// stage III iron rails, a vise and a second log.
Image workshopBench(const Palette& p, int stage) {
  const ws::Rect r = ws::kBench[stage - 1];
  Image img(r.w, r.h);
  const Ramp top = ramp(p, {"wood2", "wood3", "wood4", "wood5", "wood6"});
  const Ramp leg = ramp(p, {"wood0", "wood1", "wood2"});
  const Ramp iron = ramp(p, {"stone0", "stone2", "stone3", "stone4"});
  const Ramp bark = ramp(p, {"wood0", "wood1", "wood2", "wood3"});
  const int half = stage == 1 ? 46 : stage == 2 ? 52 : 56;
  const int left = 60 - half, width = half * 2;
  groundShadow(img, 60, r.h - 3, half + 2, 3, p["shadow"]);
  // Legs.
  for (int x : {left + 4, left + width - 10}) {
    shadedBox(img, x, 30, 6, r.h - 33, leg);
    if (stage >= 2) fillRect(img, x, r.h - 12, 6, 2, p["stone2"]);
  }
  fillRect(img, left + 8, 42, width - 16, 3, p["wood1"]);
  if (stage >= 2) shadedBox(img, left + 14, 30, width - 28, 12, leg);
  if (stage >= 2) fillRect(img, 58, 35, 4, 2, p["stone4"]);
  // The top.
  shadedBox(img, left, 22, width, 9, top);
  fillRect(img, left, 22, width, 1, p["wood6"]);
  if (stage == 3) {
    fillRect(img, left, 30, width, 2, p["stone2"]);
    shadedBox(img, left + width - 14, 14, 10, 9, iron);  // the vise
    fillRect(img, left + width - 16, 17, 2, 3, p["stone1"]);
  }
  if (stage >= 2) {
    for (int x : {left + 6, left + width - 26}) {
      shadedBox(img, x, 16, 4, 8, iron);
    }
  }
  // The log, its cut end towards the viewer's right.
  cylinderLying(img, 30, 12, 58, 10, bark);
  fillEllipse(img, 88, 17, 3, 5, p["wood5"]);
  fillEllipse(img, 88, 17, 1.5, 3, p["wood4"]);
  fillRect(img, 58, 12, 2, 10, p["wood5"]);  // the kerf
  if (stage == 3) cylinderLying(img, 20, 4, 40, 8, bark);
  outline(img, p["ink"]);
  return img;
}

Image workshopCrate(const Palette& p) {
  Image img(ws::kPlankCrate.w, ws::kPlankCrate.h);
  const Ramp slat = ramp(p, {"wood1", "wood2", "wood3", "wood4"});
  const Ramp plank = ramp(p, {"wood3", "wood4", "wood5", "wood6"});
  groundShadow(img, 18, 29, 16, 2.5, p["shadow"]);
  // Planks standing in the crate.
  for (int i = 0; i < 4; ++i) shadedBox(img, 6 + i * 6, 2 + (i % 2) * 3, 5, 14, plank);
  shadedBox(img, 2, 12, 32, 17, slat);
  for (int y = 17; y < 28; y += 5) fillRect(img, 3, y, 30, 1, p["wood1"]);
  fillRect(img, 3, 12, 2, 17, p["wood1"]);
  fillRect(img, 31, 12, 2, 17, p["wood1"]);
  outline(img, p["ink"]);
  return img;
}

Image workshopWoodPile(const Palette& p) {
  Image img(ws::kWoodPile.w, ws::kWoodPile.h);
  groundShadow(img, 20, 25, 19, 2.5, p["shadow"]);
  const int logs[6][2] = {{8, 20}, {20, 20}, {32, 20}, {14, 12}, {26, 12}, {20, 5}};
  for (const auto& l : logs) {
    fillEllipse(img, l[0], l[1], 6, 5, p["wood1"]);
    fillEllipse(img, l[0] - 0.5, l[1] - 0.5, 4.5, 3.8, p["wood5"]);
    fillEllipse(img, l[0] - 0.5, l[1] - 0.5, 2.5, 2, p["wood4"]);
    img.set(l[0], l[1], p["wood3"]);
  }
  outline(img, p["ink"]);
  return img;
}

Image workshopToolRack(const Palette& p) {
  Image img(ws::kToolRack.w, ws::kToolRack.h);
  const Ramp board = ramp(p, {"wood1", "wood2", "wood3"});
  shadedBox(img, 0, 4, 56, 26, board);
  for (int x = 6; x < 56; x += 14) fillRect(img, x, 6, 1, 1, p["stone4"]);
  // A hammer, a hand saw and a square.
  fillRect(img, 8, 8, 2, 16, p["wood4"]);
  fillRect(img, 5, 7, 8, 4, p["stone3"]);
  fillPolygon(img, {{20, 8}, {34, 8}, {34, 12}, {20, 24}}, p["stone4"]);
  for (int y = 9; y < 24; y += 2) img.set(20 + (24 - y) / 2, y, p["stone1"]);
  fillRect(img, 32, 7, 5, 6, p["red2"]);
  fillRect(img, 42, 8, 2, 16, p["yellow1"]);
  fillRect(img, 42, 22, 10, 2, p["yellow1"]);
  outline(img, p["ink"]);
  return img;
}

Image workshopWindow(const Palette& p) {
  Image img(ws::kWindow.w, ws::kWindow.h);
  const Ramp frame = ramp(p, {"wood0", "wood1", "wood2"});
  shadedBox(img, 0, 0, 48, 32, frame);
  for (int y = 3; y < 29; ++y)
    for (int x = 3; x < 45; ++x) img.set(x, y, y < 16 ? (bayer4(x, y) < 0.3 ? p["sky1"] : p["sky0"]) : p["leaf3"]);
  for (int x = 3; x < 45; ++x) img.set(x, 16 + static_cast<int>(2 * std::sin(x * 0.4)), p["leaf4"]);
  fillRect(img, 23, 3, 2, 26, p["wood1"]);
  fillRect(img, 3, 15, 42, 2, p["wood1"]);
  fillRect(img, 5, 5, 4, 1, p["white"]);
  outline(img, p["ink"]);
  return img;
}

Image workshopSack(const Palette& p) {
  Image img(ws::kSack.w, ws::kSack.h);
  groundShadow(img, 10, 20, 9, 2, p["shadow"]);
  shadeBall(img, 10, 13, 8, 7, ramp(p, {"sand1", "sand3", "sand4", "sand5"}), 0, 5, 0.2);
  fillRect(img, 8, 3, 4, 4, p["sand3"]);
  fillRect(img, 7, 6, 6, 1, p["wood2"]);
  outline(img, p["ink"]);
  return img;
}

Image workshopPlank(const Palette& p) {
  Image img(ws::kPlank.w, ws::kPlank.h);
  shadedBox(img, 0, 0, 16, 6, ramp(p, {"wood3", "wood4", "wood5", "wood6"}));
  fillRect(img, 3, 3, 4, 1, p["wood3"]);
  outline(img, p["ink"]);
  return img;
}

// A hand saw pointing right: blade with teeth below, a handle at the left.
void workshopHandSaw(Image& img, const Palette& p, int x, int y, int blade) {
  fillRect(img, x, y, 4, 5, p["red2"]);
  fillRect(img, x + 1, y + 1, 2, 3, p["red0"]);
  fillPolygon(img, {{x + 4.0, y + 0.0}, {x + 4.0 + blade, y + 2.0}, {x + 4.0 + blade, y + 4.0}, {x + 4.0, y + 5.0}},
              p["stone4"]);
  for (int i = 0; i < blade; i += 2) img.set(x + 4 + i, y + 5 - (i * 1) / std::max(1, blade), p["stone1"]);
  fillRect(img, x + 5, y + 1, blade - 3, 1, p["stone5"]);
}

Image workshopCursorSaw(const Palette& p) {
  Image img(ws::kCursorSaw.w, ws::kCursorSaw.h);
  workshopHandSaw(img, p, 0, 1, 7);
  outline(img, p["ink"]);
  return img;
}

Image workshopWoodIcon(const Palette& p) {
  Image img(ws::kWoodIcon.w, ws::kWoodIcon.h);
  cylinderLying(img, 0, 1, 8, 6, ramp(p, {"wood0", "wood1", "wood2", "wood3"}));
  fillEllipse(img, 7.5, 4, 1.5, 3, p["wood5"]);
  outline(img, p["ink"]);
  return img;
}

Image workshopDust(const Palette& p) {
  Image strip(ws::kDust.w * ws::kDustFrames, ws::kDust.h);
  for (int f = 0; f < ws::kDustFrames; ++f) {
    const double t = (f + 1.0) / ws::kDustFrames;
    const double radius = 2 + 4 * t;
    for (int i = 0; i < 7; ++i) {
      const double a = i * 2 * kWorkshopPi / 7 + f * 0.3;
      const double px = 6 + std::cos(a) * radius, py = 7 + std::sin(a) * radius * 0.6 - t * 2;
      const Rgba c = f < 2 ? p["cream"] : f < 4 ? p["sand4"] : p["sand2"];
      fillEllipse(strip, f * ws::kDust.w + px, py, 1.6 - t * 0.6, 1.4 - t * 0.5, c);
    }
  }
  return strip;
}

// The saw at work over the log: one stroke out and back over 29 frames, the blade dipping
// a little at each end and the sawdust spilling from the kerf.
Image workshopSawFrames(const Palette& p) {
  Image strip(ws::kSaw.w * ws::kSawFrames, ws::kSaw.h);
  for (int f = 0; f < ws::kSawFrames; ++f) {
    Image cell(ws::kSaw.w, ws::kSaw.h);
    const double phase = 2 * kWorkshopPi * f / ws::kSawFrames;
    const int shift = static_cast<int>(std::lround(5 * std::sin(phase)));
    const int dip = static_cast<int>(std::lround(1 + std::cos(2 * phase)));
    workshopHandSaw(cell, p, 2 + shift, 4 + dip, 13);
    outline(cell, p["ink"]);
    for (int i = 0; i < 3; ++i) {
      const int fx = 12 + ((f * 3 + i * 5) % 7) - 3, fy = 13 + ((f + i * 4) % 6);
      cell.set(fx, fy, i == 0 ? p["cream"] : p["sand4"]);
    }
    strip.draw(cell, f * ws::kSaw.w, 0);
  }
  return strip;
}

Image workshopSawdust(const Palette& p) {
  Image strip(ws::kSawdust.w * ws::kSawdustFrames, ws::kSawdust.h);
  for (int f = 0; f < ws::kSawdustFrames; ++f) {
    for (int i = 0; i < 9; ++i) {
      const int x = static_cast<int>(hash01(i, f, 7) * 22) + 1;
      const int y = (static_cast<int>(hash01(i, 0, 9) * 10) + f * 3) % 15;
      strip.set(f * ws::kSawdust.w + x, y, i % 3 ? p["sand4"] : p["cream"]);
    }
  }
  return strip;
}

void addWorkshopTile(GenContext& ctx, const char* name, const ws::Rect& r, const Image& img, int frames = 1,
                     int ms = 0) {
  ctx.addTile(name, r.x, r.y, img, frames, ms);
}

}  // namespace

void generateWorkshopSprites(GenContext& ctx) {
  const Palette& p = ctx.palette();
  addWorkshopTile(ctx, "workshop_room", ws::kRoom, workshopRoom(p));
  for (int stage = 1; stage <= 3; ++stage) {
    const char* names[3] = {"workshop_bench_1", "workshop_bench_2", "workshop_bench_3"};
    addWorkshopTile(ctx, names[stage - 1], ws::kBench[stage - 1], workshopBench(p, stage));
  }
  addWorkshopTile(ctx, "workshop_plank_crate", ws::kPlankCrate, workshopCrate(p));
  addWorkshopTile(ctx, "workshop_wood_pile", ws::kWoodPile, workshopWoodPile(p));
  addWorkshopTile(ctx, "workshop_tool_rack", ws::kToolRack, workshopToolRack(p));
  addWorkshopTile(ctx, "workshop_window", ws::kWindow, workshopWindow(p));
  addWorkshopTile(ctx, "workshop_sack", ws::kSack, workshopSack(p));
  addWorkshopTile(ctx, "workshop_plank", ws::kPlank, workshopPlank(p));
  addWorkshopTile(ctx, "workshop_cursor_saw", ws::kCursorSaw, workshopCursorSaw(p));
  addWorkshopTile(ctx, "workshop_wood_icon", ws::kWoodIcon, workshopWoodIcon(p));
  addWorkshopTile(ctx, "workshop_dust", ws::kDust, workshopDust(p), ws::kDustFrames, 70);
  addWorkshopTile(ctx, "workshop_saw", ws::kSaw, workshopSawFrames(p), ws::kSawFrames, 50);
  addWorkshopTile(ctx, "workshop_sawdust", ws::kSawdust, workshopSawdust(p), ws::kSawdustFrames, 80);
}

}  // namespace qwib::spritebuild
