#include "game/render/castle_rescued_monster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/render/render_context.h"

namespace qwib {

namespace {

constexpr int kCell = 48;  // the intro monster's cells
// Its eyes in a cell, on the idle bob's rest row, and the bob of an idle frame (up is negative).
constexpr int kEyeLeftX = 22, kEyeRightX = 29, kEyeY = 20;
constexpr int kBlinkFrame = 11;
int idleBob(int frame) {
  const double ph = 2 * std::numbers::pi * frame / CastleRescuedMonster::kIdleFrames;
  return -static_cast<int>(std::round((0.5 - 0.5 * std::cos(ph)) * 2));
}

}  // namespace

Vec2 CastleRescuedMonster::anchor(const RenderContext& c) {
  if (c.state && c.state->evolutionCount == 6) return {640, 526};
  return {c.castleMonsterX.value_or(1138), c.castleMonsterY.value_or(425 + 128)};
}

void CastleRescuedMonster::render(CanvasContext ctx, const RenderContext& c, double dt) {
  const Vec2 at = anchor(c);
  const bool arriving = c.castleRescueArrival && *c.castleRescueArrival < kArrivalSeconds;
  const ImageId sheet = arriving ? c.expeditionIntroMonsterAppearSprite : c.expeditionIntroMonsterIdleSprite;
  if (!sheet || images_.info(sheet).state != ImageState::Loaded) return;
  int frame = 0, columns = 8;
  if (arriving) {
    frame = std::min(5, static_cast<int>(std::floor(*c.castleRescueArrival / 0.09)));
    columns = 6;
  } else {
    frame = static_cast<int>(std::floor(c.time * 10)) % kIdleFrames;
  }
  const double size = kCell * kScale;
  const double left = std::floor(at.x - size / 2), top = std::floor(at.y - size / 2);
  ctx.save();
  ctx.setGlobalAlpha(std::clamp(c.monsterAlpha, 0.0, 1.0));
  ctx.drawImage(sheet, (frame % columns) * kCell, (frame / columns) * kCell, kCell, kCell, left, top, size, size);
  if (!arriving) {
    // The eyes follow the bird, eased; a long gap between frames snaps them.
    const double tx = std::clamp((c.playerX - at.x) / 3.5, -kScale, kScale);
    const double ty = std::clamp((c.playerY - at.y) / 3.5, -kScale, kScale);
    const double k = dt > 0.5 ? 1 : 1 - std::exp(-12 * std::max(0.0, dt));
    eyeX_ += (tx - eyeX_) * k;
    eyeY_ += (ty - eyeY_) * k;
    if (frame != kBlinkFrame) {
      const int ox = static_cast<int>(std::round(eyeX_ / kScale)), oy = static_cast<int>(std::round(eyeY_ / kScale));
      const int ey = kEyeY + idleBob(frame);
      for (int ex : {kEyeLeftX, kEyeRightX}) {
        // Cover the drawn eye with the face's shadow, then draw it again turned.
        ctx.setFillStyle("#1a1c2c");
        ctx.fillRect(left + (ex - 2) * kScale, top + (ey - 3) * kScale, 5 * kScale, 6 * kScale);
        ctx.setFillStyle("#2a7f9e");
        ctx.fillRect(left + (ex - 1 + ox) * kScale, top + (ey - 2 + oy) * kScale, 3 * kScale, 4 * kScale);
        ctx.setFillStyle("#d4f6ff");
        ctx.fillRect(left + (ex + ox) * kScale, top + (ey - 1 + oy) * kScale, kScale, 2 * kScale);
      }
    }
  }
  ctx.restore();
}

}  // namespace qwib
