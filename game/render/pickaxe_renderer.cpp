/*
 * Draws the mining pickaxe in the player's hand or as the pointer, and the sparks and debris of
 * struck ore. Swing ages in seconds and effect progress from 0 to 1 are first turned into angles,
 * frames and alpha by functions that touch no canvas; the three draw methods then apply them to
 * one shared sheet. Without a sheet nothing is drawn. Reduced motion stops the swings and the
 * spark's frame changes, while debris still flies.
 */
#include "game/render/pickaxe_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/browser/canvas2d.h"
#include "game/render/mine_hand_sheet.h"

namespace qwib {
namespace {

namespace mhs = mine_hand_sheet;

constexpr double kHeldRest = -0.35;     // the pickaxe leans back over the shoulder
constexpr double kHeldWindUp = -1.35;   // drawn back before the blow
constexpr double kHeldBlow = 1.1;       // on the rock
constexpr double kCursorRest = 0;
constexpr double kCursorBlow = 0.9;

// Quadratic ease that slows toward the end: 0.5 gives 0.75. It does not clamp, so t must lie
// within 0..1.
double easeOut(double t) { return 1 - (1 - t) * (1 - t); }

// The pickaxe cell drawn at `size` with its handle's end at the origin, rotated by `angle`.
void drawPickaxeAtHandle(CanvasContext& ctx, ImageId sheet, double angle, double size) {
  // The rotation stays on the context, so callers move the origin to the handle first and wrap the
  // call in save and restore.
  ctx.rotate(angle);
  // The handle's end lies near the cell's lower left corner (2, 14 of 16).
  ctx.drawImage(sheet, 0, mhs::kPickaxeY, mhs::kCell, mhs::kCell, -size * 2 / 16, -size * 14 / 16, size, size);
}

void drawSpark(CanvasContext& ctx, ImageId sheet, double x, double y, int frame, double size) {
  ctx.drawImage(sheet, frame * mhs::kCell, mhs::kSparkY, mhs::kCell, mhs::kCell, x - size / 2, y - size / 2, size, size);
}

}  // namespace

double PickaxeRenderer::heldSwingAngle(double swingAge, bool reducedMotion) {
  // Written as a negated test so that NaN, like a negative age, counts as no swing.
  if (reducedMotion || !(swingAge >= 0) || swingAge >= kStrikeSeconds) return kHeldRest;
  const double p = swingAge / kStrikeSeconds;
  // Wind-up, blow and return take 30, 25 and 45 % of the strike, and each starts at the angle
  // where the last one ended. At 15 % the ease gives 0.75, so the angle is -0.35 - 0.75 = -1.1.
  if (p < 0.3) return kHeldRest + (kHeldWindUp - kHeldRest) * easeOut(p / 0.3);
  if (p < 0.55) return kHeldWindUp + (kHeldBlow - kHeldWindUp) * ((p - 0.3) / 0.25);
  return kHeldBlow + (kHeldRest - kHeldBlow) * easeOut((p - 0.55) / 0.45);
}

double PickaxeRenderer::cursorSwingAngle(double swingAge, bool reducedMotion) {
  if (reducedMotion || !(swingAge >= 0) || swingAge >= kSwingSeconds) return kCursorRest;
  const double p = swingAge / kSwingSeconds;
  // Half a sine wave: it leaves rest, peaks at 0.9 radians midway and returns without a jump.
  return kCursorBlow * std::sin(std::numbers::pi * p);
}

// With reduced motion the pointer vanishes briefly after a blow, which stands in for the swing.
bool PickaxeRenderer::cursorShown(double swingAge, bool reducedMotion) {
  return !(reducedMotion && swingAge >= 0 && swingAge < kBlinkSeconds);
}

int PickaxeRenderer::sparkFrame(double progress, bool reducedMotion) {
  if (reducedMotion) return 1;
  const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 1;
  // Progress 0.6 gives frame 2; progress 1 would give 4, so the minimum holds it to the last
  // frame.
  return std::min(mhs::kSparkFrames - 1, static_cast<int>(std::floor(4 * p)));
}

double PickaxeRenderer::sparkAlpha(double progress) {
  return std::isfinite(progress) ? std::clamp(1 - progress, 0.0, 1.0) : 0;
}

void PickaxeRenderer::drawHeld(CanvasContext& ctx, const MineHandView& view, double playerX, double playerY,
                               bool facingRight) {
  if (!view.pickaxe || !view.sheet) return;
  const double dir = facingRight ? 1 : -1;
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  // Moved before the mirroring, because `dir` already picks the side of the player; scaling first
  // would flip the offset again.
  ctx.translate(std::round(playerX + dir * 16), std::round(playerY - 26));
  // Mirroring the axes lets the same swing angles strike forward whichever way the player faces.
  ctx.scale(dir, 1);
  drawPickaxeAtHandle(ctx, view.sheet, heldSwingAngle(view.swingAge, view.reducedMotion), 34);
  ctx.restore();
}

void PickaxeRenderer::drawCursor(CanvasContext& ctx, const MineHandView& view) {
  if (!view.cursor || !view.sheet || !cursorShown(view.cursorSwingAge, view.reducedMotion)) return;
  constexpr double kSize = 32;
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  // The head's point is the pointer's hot spot; the swing turns it about the handle's end.
  ctx.translate(std::round(view.cursorX) + 2, std::round(view.cursorY) + kSize * 14 / 16);
  drawPickaxeAtHandle(ctx, view.sheet, cursorSwingAngle(view.cursorSwingAge, view.reducedMotion), kSize);
  ctx.restore();
}

void PickaxeRenderer::drawEffects(CanvasContext& ctx, const MineHandView& view) {
  if (!view.sheet || view.effects.empty()) return;
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  for (const MineOreEffectView& e : view.effects) {
    const double p = std::clamp(e.progress, 0.0, 1.0);
    // The sprite never shrinks below half a cell, however small the scale.
    const double size = mhs::kCell * std::max(0.5, e.scale);
    if (!e.breakPuff) {
      ctx.setGlobalAlpha(sparkAlpha(p));
      drawSpark(ctx, view.sheet, e.x, e.y, sparkFrame(p, view.reducedMotion), size);
      continue;
    }
    // Three chunks fly apart sideways and fall; the spark lights the first 65 %.
    for (int i = 0; i < mhs::kDebrisFrames; ++i) {
      const double side = i - 1;
      // `side` is -1, 0 or 1, so the middle chunk goes straight up; at scale 2 the outer ones end
      // 34 px away.
      const double x = e.x + side * 34 * easeOut(p) * e.scale / 2;
      // The middle chunk hops higher than the outer ones (22 against 16 px), and all end 10 px
      // below the start. Halfway, the middle one is 22 - 5 = 17 px up.
      const double y = e.y - (22 - 6 * std::abs(side)) * std::sin(std::numbers::pi * p) + 10 * p;
      // Solid for the first 70 %, then fading evenly: 0.85 gives half alpha.
      ctx.setGlobalAlpha(p > 0.7 ? std::max(0.0, (1 - p) / 0.3) : 1);
      ctx.drawImage(view.sheet, i * mhs::kCell, mhs::kDebrisY, mhs::kCell, mhs::kCell, std::round(x - size / 2),
                    std::round(y - size / 2), size, size);
    }
    if (p < 0.65) {
      // Stretches the spark's shorter life to 0..1 so it finishes its own fade: p = 0.325 gives q
      // = 0.5, hence frame 2 at half alpha.
      const double q = p / 0.65;
      ctx.setGlobalAlpha(sparkAlpha(q));
      drawSpark(ctx, view.sheet, e.x, e.y, sparkFrame(q, view.reducedMotion), size * 1.25);
    }
  }
  ctx.restore();
}

}  // namespace qwib
