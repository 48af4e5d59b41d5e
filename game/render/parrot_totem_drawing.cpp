/*
 * Draws the parrot totem, with its break countdown, hover card and placement ghost, and builds its
 * night light. All of it is worked out anew from ParrotTotemView: a remaining cooldown above zero
 * is what counts as broken, and it selects the break frames, shows the countdown and puts out the
 * light. drawParrotTotem and drawParrotTotemOverlay are separate so the overlay can lie above the
 * world, and both draw the totem through drawTotemSprite.
 */
#include "game/render/parrot_totem_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/browser/canvas2d.h"
#include "game/render/render_text.h"

namespace qwib {

namespace {

constexpr double kTotemDrawPi = 3.141592653589793;

// Rounds up to whole seconds, so 0:00 does not show while time is left: 61200 ms reads 1:02.
// Negative time reads 0:00.
std::string totemCooldownClock(double ms) {
  const long long whole = static_cast<long long>(std::ceil(std::max(0.0, ms) / 1000));
  const long long s = whole % 60;
  return std::to_string(whole / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

// (x, y) is the totem's foot. The shadow is drawn even before the sheet has loaded, and the
// caller's alpha applies to both, which is how the ghost turns see-through.
void drawTotemSprite(CanvasContext& ctx, const ParrotTotemView& v, Images& images, double x, double y,
                     ParrotTotemFrame frame) {
  ctx.save();
  ctx.setFillStyle("rgba(0, 0, 0, 0.28)");
  ctx.beginPath();
  ctx.ellipse(x, y, 9, 3, 0, 0, 2 * kTotemDrawPi);
  ctx.fill();
  ctx.restore();
  if (!v.sheet || images.info(v.sheet).state != ImageState::Loaded) return;
  ctx.drawImage(v.sheet, frame.column * kParrotTotemCell, frame.row * kParrotTotemCell, kParrotTotemCell,
                kParrotTotemCell, std::round(x - kParrotTotemDrawSize / 2), std::round(y - kParrotTotemDrawSize),
                kParrotTotemDrawSize, kParrotTotemDrawSize);
}

}  // namespace

ParrotTotemFrame parrotTotemFrame(bool broken, double now, double brokenAt) {
  if (broken) {
    const double since = std::isfinite(now - brokenAt) ? std::max(0.0, now - brokenAt) : 0;
    // The break plays once and holds its last frame: 250 ms after the break shows frame 2, and
    // from 440 ms on it stays at 4.
    return {std::min(kParrotTotemBreakFrames - 1, static_cast<int>(since / kParrotTotemBreakFrameMs)), 1};
  }
  const double t = std::isfinite(now) ? std::max(0.0, now) : 0;
  // `now` is in epoch milliseconds, so the frame count is wrapped before the cast; unwrapped it
  // would not fit an int. 500 ms gives frame 3, and 900 ms is back at 0.
  return {static_cast<int>(std::fmod(std::floor(t / kParrotTotemIdleFrameMs), kParrotTotemIdleFrames)), 0};
}

void drawParrotTotem(CanvasContext ctx, const ParrotTotemView& v, Images& images, RenderText& text) {
  if (v.position) {
    const bool broken = v.cooldownRemainingMs > 0;
    drawTotemSprite(ctx, v, images, v.position->x, v.position->y, parrotTotemFrame(broken, v.now, v.brokenAt));
    if (broken) {
      text.setCanvasFont(ctx, "16px Tiny5");
      ctx.setTextAlign(TextAlign::Center);
      ctx.setTextBaseline(TextBaseline::Middle);
      text.drawDirectCanvasOutlinedText(ctx, totemCooldownClock(v.cooldownRemainingMs), v.position->x,
                                        v.position->y + 14, "#f1b36c", "#000000", 3);
    }
  }
}

void drawParrotTotemOverlay(CanvasContext ctx, const ParrotTotemView& v, Images& images, RenderText& text) {
  if (v.position && !v.card.empty()) {
    // The statistics card above the totem.
    constexpr double kLine = 14, kPad = 6, kWidth = 170;
    // Three lines make a card 54 px high. Its lower edge stays 8 px above the sprite, so more
    // lines push the top upward.
    const double h = kPad * 2 + kLine * static_cast<double>(v.card.size());
    const double left = v.position->x - kWidth / 2, top = v.position->y - kParrotTotemDrawSize - 8 - h;
    ctx.save();
    ctx.setFillStyle("rgba(18, 20, 31, 0.88)");
    ctx.beginPath();
    ctx.roundRect(left, top, kWidth, h, 4);
    ctx.fill();
    text.setCanvasFont(ctx, "12px Tiny5");
    ctx.setTextAlign(TextAlign::Left);
    ctx.setTextBaseline(TextBaseline::Middle);
    ctx.setFillStyle("#e8f6ff");
    // The half line puts the middle baseline at each row's centre: 13, 27 and 41 px below the
    // card's top.
    for (size_t i = 0; i < v.card.size(); ++i)
      ctx.fillText(v.card[i], left + kPad, top + kPad + kLine * (static_cast<double>(i) + 0.5));
    ctx.restore();
  }
  if (v.ghost) {
    // Only the leash circle takes this colour; the ghost sprite looks the same whether or not the
    // place is valid.
    const char* colour = v.ghost->valid ? "#9fe5b4" : "#f45c63";
    ctx.save();
    ctx.setGlobalAlpha(0.55);
    drawTotemSprite(ctx, v, images, v.ghost->x, v.ghost->y, {0, 0});
    static constexpr double kGhostDash[] = {8, 8};
    ctx.beginPath();
    ctx.arc(v.ghost->x, v.ghost->y, v.leashRadius, 0, 2 * kTotemDrawPi);
    ctx.setLineDash(kGhostDash);
    ctx.setLineWidth(3);
    ctx.setStrokeStyle(colour);
    ctx.stroke();
    ctx.setLineDash({});
    ctx.restore();
  }
}

std::optional<MapObject> parrotTotemLight(const ParrotTotemView& v) {
  // Uses the same cooldown test as drawParrotTotem, so for a given view the light is out whenever
  // the break frames show.
  if (!v.position || !v.active || v.cooldownRemainingMs > 0) return std::nullopt;
  MapObject light;
  light.id = "parrot-totem-light";
  light.type = "light";
  light.layer = "background";
  light.x = v.position->x + 12;
  light.y = v.position->y - 30;
  light.seed = 131;
  light.lightRadius = 58;
  light.lightIntensity = 0.08;
  light.lightColor = "#8bddf7";
  light.lightFalloff = 1.4;
  light.lightFlicker = 0.04;
  return light;
}

}  // namespace qwib
