/*
 * Works out where and how the nest scene's parts appear, without drawing anything or keeping state
 * between calls. Each function takes the current view values and returns a stage, a hit test,
 * boxes, a layout or an animation pose. Timed effects are computed afresh from elapsed time, and
 * an empty optional tells the caller there is nothing to show.
 */
#include "game/render/nest_scene_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qwib {

// HP is tested before age, so a felled tree is never reported as mature. The bounds belong to the
// later stage: 0.5 is already Growing and 1 is Mature.
NestTreeStage nestTreeStage(const NestTreeView& tree) {
  if (tree.hp <= 0) return tree.collapseTimer > 0 ? NestTreeStage::Falling : NestTreeStage::Felled;
  if (tree.ageRatio < 0.5) return NestTreeStage::Fresh;
  if (tree.ageRatio < 1) return NestTreeStage::Growing;
  return NestTreeStage::Mature;
}

bool isInNestWorkshopDoor(double x, double y) {
  return x >= kNestWorkshopDoorLeft && x <= kNestWorkshopDoorRight && y >= kNestWorkshopDoorTop &&
         y <= kNestWorkshopDoorBottom;
}

MapObjectList nestLumberyardCollisionBoxes() {
  // The walls' lower 80 px either side of the door and the lintel over it: the bird walks
  // behind the roof and reaches the door from the front.
  constexpr double kWallLeft = 328, kWallRight = 568, kBottom = kNestWorkshopDoorBottom, kHeight = 80;
  // The three widths add up to the 240 px between the outer walls, so moving the door leaves no
  // gap. The lintel gets what remains of the 80 px above the door opening.
  const double leftW = kNestWorkshopDoorLeft - kWallLeft, rightW = kWallRight - kNestWorkshopDoorRight;
  const double doorW = kNestWorkshopDoorRight - kNestWorkshopDoorLeft;
  return {makeCollisionBox("nest_lumberyard_wall_left", kWallLeft + leftW / 2, kBottom, leftW, kHeight),
          makeCollisionBox("nest_lumberyard_wall_right", kNestWorkshopDoorRight + rightW / 2, kBottom, rightW, kHeight),
          makeCollisionBox("nest_lumberyard_lintel", kNestWorkshopDoorLeft + doorW / 2, kNestWorkshopDoorTop, doorW,
                           kHeight - (kBottom - kNestWorkshopDoorTop))};
}

// At scale 1 in an 800 px view with a 32 px badge, the group is 32 + 6 + 200 = 238 wide, so the
// badge starts at 281 and the bar at 319. badgeWidth is taken as already scaled, and a narrow
// badge is widened to a square.
NestBuildBarLayout nestBuildBarLayout(double viewWidth, double uiScale, double badgeWidth, double pulse) {
  const double s = uiScale > 0 ? uiScale : 1;
  auto px = [&](double v) { return std::max(1.0, std::round(v * s)); };
  NestBuildBarLayout l;
  l.barW = px(200);
  l.barH = px(24);
  l.badgeH = px(32);
  l.badgeW = std::max(l.badgeH, badgeWidth);
  const double gap = px(6);
  // Half a sine wave lifts badge and bar together: 4 px at a pulse of 0.13 and back to rest by
  // 0.26.
  const double rise =
      pulse > 0 ? std::sin(std::min(1.0, pulse / 0.26) * std::numbers::pi) * std::max(1.0, std::round(4 * s)) : 0;
  const double left = std::round((viewWidth - (l.badgeW + gap + l.barW)) / 2);
  const double top = px(38) - rise;
  l.badgeX = left;
  l.badgeY = top;
  l.barX = left + l.badgeW + gap;
  l.barY = top + std::round((l.badgeH - l.barH) / 2);
  l.centreX = l.barX + l.barW / 2;
  l.centreY = l.barY + l.barH / 2;
  return l;
}

std::string nestTierNumeral(int tier) {
  constexpr const char* kRoman[] = {"I", "II", "III", "IV", "V"};
  if (tier >= 1 && tier <= 5) return kRoman[tier - 1];
  return std::to_string(tier);
}

// A ripe active tree wins even if another is nearer; otherwise the nearest ripe tree is taken, the
// lower index on a tie. If the chosen tree is in view the result is empty, and no other tree is
// tried.
std::optional<size_t> nestPointerTree(const NestSceneView& view, double playerX, double playerY, double viewLeft,
                                      double viewTop, double viewRight, double viewBottom) {
  auto ripe = [](const NestTreeView& t) { return t.hp > 0 && t.ageRatio >= 1; };
  std::optional<size_t> target;
  if (view.activeTree >= 0 && static_cast<size_t>(view.activeTree) < view.trees.size() &&
      ripe(view.trees[static_cast<size_t>(view.activeTree)])) {
    target = static_cast<size_t>(view.activeTree);
  } else {
    double best = INFINITY;
    for (size_t i = 0; i < view.trees.size(); ++i) {
      const NestTreeView& t = view.trees[i];
      const double d = std::hypot(t.x - playerX, t.y - playerY);
      if (ripe(t) && d < best) best = d, target = i;
    }
  }
  if (!target) return std::nullopt;
  const NestTreeView& t = view.trees[*target];
  const double halfW = nest_sheet::kTreeMature.w * kNestTreeScale / 2, h = nest_sheet::kTreeMature.h * kNestTreeScale;
  // The tree's point is its foot, so its box reaches up from t.y. Touching the view widened by 4
  // px is enough to count as seen.
  const bool seen = t.x + halfW >= viewLeft - 4 && t.x - halfW <= viewRight + 4 && t.y >= viewTop - 4 &&
                    t.y - h <= viewBottom + 4;
  if (seen) return std::nullopt;
  return target;
}

std::optional<NestFlightPoint> nestFlightPoint(const NestResourceFlightView& f, double targetX, double targetY) {
  const double t = f.elapsed - f.delay;
  if (t < 0 || f.duration <= 0 || t >= f.duration) return std::nullopt;
  const double p = std::clamp(t / f.duration, 0.0, 1.0);
  // Smoothstep eases both ends of a quadratic Bézier curve. From (0, 100) to (200, 50) with no
  // bend and an arc of 60, the control point is (100, -10), and halfway the weights 0.25, 0.5,
  // 0.25 give (100, 32.5).
  const double s = p * p * (3 - 2 * p);
  const double cx = (f.startX + targetX) / 2 + f.lateralBend, cy = std::min(f.startY, targetY) - f.arcHeight;
  const double a = (1 - s) * (1 - s), b = 2 * (1 - s) * s, c = s * s;
  NestFlightPoint out;
  out.x = a * f.startX + b * cx + c * targetX;
  out.y = a * f.startY + b * cy + c * targetY;
  out.progress = p;
  out.rotation = f.rotation + f.rotationSpeed * t;
  // Fades in over the first 8% and out over the last 4%, so p = 0.98 gives 0.5.
  out.alpha = std::min(1.0, p / 0.08);
  if (p > 0.96) out.alpha *= std::max(0.0, (1 - p) / 0.04);
  out.size = std::max(10.0, std::round(24 * (0.82 + 0.22 * (1 - p))));
  return out;
}

std::optional<NestSmokeFrame> nestSmokeFrame(const NestSmokeView& smoke) {
  if (smoke.scale <= 0 || smoke.duration <= 0 || smoke.elapsed < 0 || smoke.elapsed >= smoke.duration) return std::nullopt;
  const double p = smoke.elapsed / smoke.duration;
  NestSmokeFrame f;
  f.frame = std::min(5, static_cast<int>(std::floor(6 * p)));
  f.rise = 8 * p;
  // Smoke that isn't opaque holds its opacity for three quarters of its life, then fades evenly:
  // at p = 0.9 the factor is 0.4.
  f.alpha = std::clamp(smoke.opacity, 0.0, 1.0) * (smoke.opaque || p < 0.75 ? 1 : (1 - p) / 0.25);
  return f;
}

}  // namespace qwib
