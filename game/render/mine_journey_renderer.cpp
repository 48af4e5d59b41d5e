/*
 * Draws the mine ride in three passes over one view: rails and cart, then the texts and the
 * giant's clock, then the full-screen fade and collapse. The first two work in world pixels, the
 * overlay in screen pixels. Each pass wraps its canvas changes in save and restore, so no state
 * leaks between them. Until the sheet has loaded, rails, cart and debris are flat rectangles and
 * the dust row is left out.
 */
#include "game/render/mine_journey_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/render/render_text.h"

namespace qwib {

namespace {

namespace sheet = mine_journey_sheet;

// A fixed scatter: the n-th value of a sequence in [0, 1).
double journeyScatter(int n, int salt) {
  // The same n and salt give the same value, so a debris piece keeps its column, speed and size
  // from frame to frame without stored state.
  const double v = std::sin(n * 12.9898 + salt * 78.233) * 43758.5453;
  // Taking off the floor also brings negatives into range: −2.3 becomes 0.7.
  return v - std::floor(v);
}

std::string journeyClockText(double seconds) {
  // Rounds up, so 0.2 still shows "1s" and "0s" appears at zero or below.
  return std::to_string(static_cast<int>(std::ceil(std::max(0.0, seconds)))) + "s";
}

}  // namespace

bool MineJourneyRenderer::sheetReady(const MineJourneyView& view) const {
  return view.sheet && images_.info(view.sheet).state == ImageState::Loaded;
}

void MineJourneyRenderer::drawScene(CanvasContext& ctx, const MineJourneyView& view, double time) {
  const MineJourneyRenderState& s = view.state;
  const MineJourneyLayout& l = s.layout;
  const bool sprites = sheetReady(view);
  const double scale = l.cartScale;
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  // Rails every 32 px along the cart line across the view, and the room's width should the camera
  // stand off its centre.
  const double railH = sheet::kRailH * scale / 3 * 2;
  // Starting on a multiple of 32 keeps the tiles fixed in the world while the camera moves: left
  // −50 gives −64, left 50 gives 0.
  const double first = std::floor(std::min(l.left, 0.0) / 32) * 32;
  const double last = std::max(l.right, 2 * MineJourney::kCartX);
  for (double x = first; x < last + 32; x += 32) {
    if (sprites) {
      // Centred on the cart line; at scale 3 railH is 8 × 3 / 3 × 2 = 16 px.
      ctx.drawImage(view.sheet, sheet::kRailX, sheet::kRailY, sheet::kRailW, sheet::kRailH, x, l.cartY - railH / 2, 32,
                    railH);
    } else {
      ctx.setFillStyle("#3b2f2a");
      ctx.fillRect(x, l.cartY - 2, 32, 4);
      ctx.setFillStyle("#8d8f96");
      ctx.fillRect(x, l.cartY - 4, 32, 2);
      ctx.setFillStyle("#5b4636");
      ctx.fillRect(x + 4, l.cartY - 1, 6, railH / 2);
    }
  }
  // The cart, its wheels on the line; the wheel frame turns while it rolls.
  const double w = sheet::kCartW * scale, h = sheet::kCartH * scale;
  const double left = std::round(s.cartX - w / 2), top = std::round(l.cartY - h);
  // More than half a pixel from kCartX counts as rolling. The frame then changes 12 times a
  // second: time 0.1 gives 1, time 0.2 gives 2 % 2 = 0.
  const bool rolling = std::abs(s.cartX - MineJourney::kCartX) > 0.5;
  const int frame = rolling ? static_cast<int>(std::floor(time * 12)) % 2 : 0;
  if (sprites) {
    ctx.drawImage(view.sheet, sheet::kCartX + frame * sheet::kCartW, sheet::kCartY, sheet::kCartW, sheet::kCartH, left,
                  top, w, h);
  } else {
    ctx.setFillStyle("#1d1a1f");
    // Measured in sheet pixels times scale: the body ends 4 above the line and the wheels begin 6
    // above it, so they overlap by 2.
    ctx.fillRect(left, top + 2 * scale, w, h - 6 * scale);
    ctx.setFillStyle("#7a5a3c");
    ctx.fillRect(left + scale, top + 3 * scale, w - 2 * scale, h - 8 * scale);
    ctx.setFillStyle("#2b2b2f");
    ctx.fillRect(left + 6 * scale, top + h - 6 * scale, 6 * scale, 6 * scale);
    ctx.fillRect(left + w - 12 * scale, top + h - 6 * scale, 6 * scale, 6 * scale);
  }
  ctx.restore();
}

void MineJourneyRenderer::drawLabels(CanvasContext& ctx, const MineJourneyView& view) {
  const MineJourneyRenderState& s = view.state;
  const MineJourneyLayout& l = s.layout;
  ctx.save();
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  if (!view.label.empty()) {
    const int px = static_cast<int>(s.labelSize);
    text_.setCanvasFont(ctx, std::to_string(px) + "px \"Tiny5\", monospace");
    CanvasTextOptions o;
    o.maxWidth = 250;
    text_.drawDirectCanvasOutlinedText(ctx, view.label, MineJourney::kCartX, l.cartLabelY + 7, s.labelColor, "#1a1214",
                                       4, o);
  }
  if (!view.title.empty() && !s.collapsing) {
    text_.setCanvasFont(ctx, "18px \"Tiny5\", monospace");
    text_.drawDirectCanvasOutlinedText(ctx, view.title, MineJourney::kCartX, l.top + 24, "#fff4d6", "#1a1214", 4);
  }
  // bossSecondsLeft is optional, so this test is what makes the dereference below valid.
  if (s.bossSecondsLeft && view.giantStanding) {
    // Beside the giant's bar (260 px wide, 14 px high, 24 px above the giant's top): the label over
    // it and the clock to its right.
    const double barY = std::round(view.giantTop - 24 - 14);
    text_.setCanvasFont(ctx, "14px \"Tiny5\", monospace");
    text_.drawDirectCanvasOutlinedText(ctx, view.giantLabel, view.giantX, barY - 12, "#ffd3dc", "#1a1214", 4);
    const char* colour = s.bossClockRed ? "#f79ca0" : "#fff4d6";
    // 130 is half the bar's width. With giantX 528 and giantTop 290 the bar starts at y 252 and
    // the clock's centre is (676, 259).
    const double cx = view.giantX + 130 + 18, cy = barY + 7;
    ctx.setStrokeStyle(colour);
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.arc(cx, cy, 7, 0, 2 * 3.14159265358979);
    ctx.stroke();
    const double t = *s.bossSecondsLeft;
    // Starts straight up and turns clockwise as time runs out, one turn a minute: t 60 points up,
    // t 45 has gone a quarter turn and points right.
    const double hand = -3.14159265358979 / 2 + 2 * 3.14159265358979 * (1 - std::fmod(t, 60) / 60);
    ctx.beginPath();
    ctx.moveTo(cx, cy);
    ctx.lineTo(cx + 5 * std::cos(hand), cy + 5 * std::sin(hand));
    ctx.stroke();
    ctx.setTextAlign(TextAlign::Left);
    text_.setCanvasFont(ctx, "bold 13px monospace");  // digits read better than the pixel face here
    text_.drawDirectCanvasOutlinedText(ctx, journeyClockText(t), cx + 12, cy + 1, colour, "#1a1214", 2);
  }
  ctx.restore();
}

void MineJourneyRenderer::drawOverlay(CanvasContext& ctx, const MineJourneyView& view, double width, double height,
                                      double time) {
  const MineJourneyRenderState& s = view.state;
  ctx.save();
  if (s.collapsing) {
    const double t = s.collapseElapsed;
    if (s.veilAlpha > 0) {
      ctx.setGlobalAlpha(s.veilAlpha);
      ctx.setFillStyle("#4a2f1c");
      ctx.fillRect(0, 0, width, height);
      // The dust wall rolls up from the floor.
      const double wall = height * std::min(1.0, t / 1.2) * 0.45;
      // Bands thickening toward the floor, in the house's flat pixel style.
      ctx.setFillStyle("#96765a");
      for (int band = 0; band < 4; ++band) {
        // Twice the veil's alpha, so the wall is at full strength when the veil is half in; the
        // factor runs from 0.55 at the top band to 1 at the floor.
        ctx.setGlobalAlpha(std::min(1.0, s.veilAlpha * 2) * (0.55 + 0.15 * band));
        // With height 720 and t 0.6 the wall is 162 px and a band 40.5, drawn 41 high, so rounding
        // the tops leaves no gap.
        ctx.fillRect(0, std::round(height - wall + wall * band / 4), width, std::ceil(wall / 4));
      }
      if (sheetReady(view)) {
        ctx.setImageSmoothingEnabled(false);
        // The tripled cells are 96 × 48 px and start 32 px above the wall, so their lowest 16 px
        // overlap it. They keep the alpha of the last band.
        for (double x = 0; x < width; x += sheet::kDustW * 3)
          ctx.drawImage(view.sheet, sheet::kDustX, sheet::kDustY, sheet::kDustW, sheet::kDustH, x,
                        height - wall - sheet::kDustH * 2, sheet::kDustW * 3, sheet::kDustH * 3);
      }
    }
    if (s.debris) {
      ctx.setGlobalAlpha(1);
      const bool sprites = sheetReady(view);
      for (int i = 0; i < 28; ++i) {
        const double start = journeyScatter(i, 1) * 1.2;
        if (t < start) continue;
        // Speeds lie between 420 and 800 px/s; different salts keep delay, speed, column and size
        // unrelated.
        const double fall = (t - start) * (420 + 380 * journeyScatter(i, 2));
        // Wraps to 20 px above the view, where a piece of at most 16 px is hidden: at height 720 a
        // fall of 800 leaves 40, so y is 20.
        const double y = -20 + std::fmod(fall, height + 40);
        const double x = journeyScatter(i, 3) * width;
        const double size = 6 + 10 * journeyScatter(i, 4);
        if (sprites) {
          // Adding i keeps the pieces from tumbling in step.
          const int frame = (i + static_cast<int>(time * 10)) % sheet::kDebrisFrames;
          ctx.drawImage(view.sheet, sheet::kDebrisX + frame * sheet::kDebrisSize, sheet::kDebrisY, sheet::kDebrisSize,
                        sheet::kDebrisSize, std::round(x), std::round(y), size, size);
        } else {
          ctx.setFillStyle(i % 3 ? "#5e4a3a" : "#8a735c");
          ctx.fillRect(std::round(x), std::round(y), size, size);
        }
      }
    }
    if (s.blackAlpha > 0) {
      ctx.setGlobalAlpha(std::min(1.0, s.blackAlpha));
      ctx.setFillStyle("#000000");
      ctx.fillRect(0, 0, width, height);
    }
  }
  // Separate from the collapse and drawn after it, so the fade covers whatever the collapse
  // painted.
  if (s.fadeAlpha > 0) {
    ctx.setGlobalAlpha(std::min(1.0, s.fadeAlpha));
    ctx.setFillStyle("#000000");
    ctx.fillRect(0, 0, width, height);
  }
  ctx.restore();
}

}  // namespace qwib
