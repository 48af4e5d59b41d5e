/*
 * Lays out the treasure room's cards and works out how a screen looks at them.
 * getMineTreasureRoomView folds the station rectangles into an opening frame and a pan box, then
 * derives the zoom and the anchor point from the screen size. The camera functions take that view
 * and turn it into a top-left corner in world pixels. Nothing is kept between calls, so a view
 * belongs to the screen size it was computed for.
 */
#include "game/mine/mine_treasure_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qwib {

namespace {

// Four columns of 240-wide cards 24 px apart fill the 1056-wide room; the root
// stands centred above them, the deep branch hangs from it down the middle gap.
// clang-format off
constexpr MineStationRect kMineStations[] = {
    {"d_mine_work_perch",        408,   90},
    {"d_mine_precise_peck",      280,  260},
    {"d_mine_rich_vein",         544,  260},
    {"d_mine_impact_transfer",    16,  430},
    {"d_mine_peck_rhythm",       280,  430},
    {"d_mine_deep_survey",       544,  430},
    {"d_mine_clean_extraction",  808,  430},
    {"d_mine_seismic_strike",     16,  570},
    {"d_mine_unbroken_rhythm",   280,  570},
    {"d_mine_crown_survey",      544,  570},
    {"d_mine_gold_beacon",       808,  570},
    {"d_mine_mineral_temper",     16,  710},
    {"d_mine_work_pulse",        280,  710},
    {"d_mine_fine_cut",          808,  710},
    {"d_mine_royal_mastery",      16,  850},
    {"d_mine_deep_mine",         408,  850},
    {"d_mine_royal_impact",      280,  990},
    {"d_mine_mineral_coffers",   544,  990},
    {"d_mine_abyssal_forge",      16, 1130},
    {"d_mine_seismic_echo",      280, 1130},
    {"d_mine_royal_cut",         544, 1130},
    {"d_mine_abyssal_treasure",  808, 1130},
    {"d_mine_deep_reqwib",       408, 1270},
};
// clang-format on

constexpr std::string_view kAreaOneNodes[] = {"d_mine_work_perch", "d_mine_precise_peck", "d_mine_rich_vein"};

bool isAreaOneNode(std::string_view id) {
  return std::find(std::begin(kAreaOneNodes), std::end(kAreaOneNodes), id) != std::end(kAreaOneNodes);
}

// NaN and infinities become 1 as well, so a division by the result never meets 0 or NaN.
double positiveOrOne(double v) { return std::isfinite(v) && v > 0 ? v : 1; }

// Rounds down so that the frame still fits, 1.2345 becoming 1.234; the 1e-9 saves a product that
// lands a hair under a whole number from losing a step.
double floorThousandth(double v) { return std::floor(v * 1000 + 1e-9) / 1000; }

// One axis of the pan: the view's centre stays inside low..high; a view wider than
// the box is centred on it.
double clampPanAxis(double corner, double low, double high, double view) {
  // A corner is the centre less half a view: for a box 0..1000 and a view of 400 it runs from -200
  // to 800.
  const double min = low - view / 2;
  const double max = high - view / 2;
  // A corner that is not finite falls back to the one that centres the view on the box.
  if (!std::isfinite(corner)) return (min + max) / 2;
  // std::clamp needs an upper bound no lower than the lower one; the inner max provides that even
  // for an inverted box.
  return std::clamp(corner, min, std::max(min, max));
}

}  // namespace

std::span<const MineStationRect> mineTreasureStations() { return kMineStations; }

// The pointer leads into the constant table, so it stays valid for the whole run.
const MineStationRect* findMineTreasureStation(std::string_view id) {
  for (const MineStationRect& s : kMineStations)
    if (s.id == id) return &s;
  return nullptr;
}

MineTreasureRoomView getMineTreasureRoomView(std::span<const MineStationRect> stations, double w, double h) {
  w = positiveOrOne(w);
  h = positiveOrOne(h);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  MineTreasureRoomView v;
  // 10 and 410 are the least extent, not just start values: the built-in area-1 cards reach only
  // from 90 - 68 = 22 to 260 + 110 + 12 = 382, so the height stays 400.
  MineViewBox frame{kInf, 10, -kInf, 410};
  MineViewBox pan{kInf, kInf, -kInf, -kInf};
  bool anyFrame = false;
  for (const MineStationRect& s : stations) {
    pan.left = std::min(pan.left, s.x - 24);
    pan.top = std::min(pan.top, s.y - 68);
    pan.right = std::max(pan.right, s.x + s.width + 24);
    pan.bottom = std::max(pan.bottom, s.y + s.height + 24);
    if (!isAreaOneNode(s.id)) continue;
    anyFrame = true;
    frame.left = std::min(frame.left, s.x - 4);
    frame.right = std::max(frame.right, s.x + s.width + 12);
    frame.top = std::min(frame.top, s.y - 68);
    frame.bottom = std::max(frame.bottom, s.y + s.height + 12);
  }
  // Without stations the room's own width stands in.
  if (!anyFrame) {
    frame.left = 0;
    frame.right = 1056;
  }
  // Has to follow the frame's own fallback, since an empty list copies that frame to give the pan
  // finite limits.
  if (!std::isfinite(pan.left)) pan = frame;
  const double side = std::min(32.0, 0.08 * w);
  const double top = std::min(140.0, 0.28 * h);
  const double bottom = std::min(88.0, 0.2 * h);
  // With the built-in frame of 520 x 400, a 1280 x 720 screen allows 1216 / 520 = 2.33 across and
  // 492 / 400 = 1.23 down, so the zoom is 1.23.
  const double fit = std::min({1.5, std::max(1.0, w - 2 * side) / frame.width(),
                               std::max(1.0, h - top - bottom) / frame.height()});
  v.zoom = std::max(0.001, floorThousandth(fit));
  v.minZoom = std::max(0.001, std::floor(1000 * std::min(0.25, v.zoom / 2)) / 1000);
  v.frame = frame;
  v.pan = pan;
  v.centerX = (frame.left + frame.right) / 2;
  v.centerY = (frame.top + frame.bottom) / 2;
  // The middle of the strip between the top and bottom margins; 720 high gives (720 + 140 - 88) /
  // 2 = 386.
  v.screenY = (h + top - bottom) / 2;
  return v;
}

MineTreasureRoomView getMineTreasureRoomView(double w, double h) {
  return getMineTreasureRoomView(mineTreasureStations(), w, h);
}

MineTreasureCamera mineTreasureDefaultCamera(const MineTreasureRoomView& view, double screenW, double screenH,
                                             double zoom) {
  zoom = positiveOrOne(zoom);
  (void)screenH;
  // Solves screen = (world - corner) * zoom for the corner, putting the frame's centre at half the
  // screen width and at screenY, which already carries the height.
  return {view.centerX - positiveOrOne(screenW) / zoom / 2, view.centerY - view.screenY / zoom};
}

MineTreasureCamera clampMineTreasurePan(const MineTreasureRoomView& view, double screenW, double screenH, double zoom,
                                        double x, double y) {
  zoom = positiveOrOne(zoom);
  const double viewW = positiveOrOne(screenW) / zoom;
  const double viewH = positiveOrOne(screenH) / zoom;
  return {clampPanAxis(x, view.pan.left, view.pan.right, viewW), clampPanAxis(y, view.pan.top, view.pan.bottom, viewH)};
}

std::optional<std::pair<double, double>> mineTreasureArrival(const std::function<bool(std::string_view)>& owned) {
  const MineStationRect* forge = findMineTreasureStation("d_mine_abyssal_forge");
  const MineStationRect* treasure = findMineTreasureStation("d_mine_abyssal_treasure");
  // Calling an empty std::function would throw, so it is ruled out together with a missing
  // station.
  if (!forge || !treasure || !owned) return std::nullopt;
  for (const MineStationRect& s : kMineStations) {
    if (s.id == forge->id || s.id == treasure->id) continue;
    if (!owned(s.id)) return std::nullopt;
  }
  // The midpoint of the two card centres: x (136 + 928) / 2 = 532, y 1130 + 55 = 1185.
  return std::pair{(forge->x + forge->width / 2 + treasure->x + treasure->width / 2) / 2,
                   (forge->y + forge->height / 2 + treasure->y + treasure->height / 2) / 2};
}

}  // namespace qwib
