/*
 * Draws a room in three passes, drawFloor, drawTable and drawRitual, that take the same view and
 * clock and can have actors drawn between them. The renderer remembers nothing between calls: the
 * pulses and loops follow from `time`, and the ritual's stage comes from the view's cinematic.
 * Positions hang on fixed world anchors for the table, the button and the orbs' start and target.
 * Floor and ritual save and restore the context, so the settings they change, such as dash, alpha
 * and blending, do not reach the next pass.
 */
#include "game/render/parrot_reqwib_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/parrot/parrot_reqwib.h"
#include "game/render/parrot_reqwib_view.h"
#include "game/render/render_text.h"

namespace qwib {

namespace {

constexpr double kReqwibDrawPi = 3.14159265358979;
constexpr const char* kReqwibRoman[3] = {"I", "II", "III"};
// Milliseconds per frame for each row of the table sheet. Row 4, shown from the release on, loops
// its six frames in 540 ms, the others in 960 ms.
constexpr double kReqwibRowMs[5] = {160, 160, 160, 160, 90};

// A card's top left corner, as an offset from the table's anchor, and its size in px.
struct ReqwibCardPlace {
  double dx, dy, w, h;
};
// The first two mirror each other, spanning -336 to -156 and 156 to 336, which leaves a gap for
// the line down to the centred third.
constexpr std::array<ReqwibCardPlace, 3> kReqwibCards{{{-336, 78, 180, 98}, {156, 78, 180, 98}, {-90, 184, 180, 84}}};

// Cubic ease that starts fast and settles: 0.5 gives 0.875. Input outside 0..1 is clamped, so a
// late clock cannot overshoot.
double reqwibDrawEaseOut(double t) {
  const double u = 1 - std::clamp(t, 0.0, 1.0);
  return 1 - u * u * u;
}

// Draws a candle whose foot is at (x, y); a faded one is grey wax without a flame. It sets the
// alpha back to 1 rather than to its former value, so call it with alpha at 1.
void reqwibCandle(CanvasContext ctx, double x, double y, double time, bool faded) {
  ctx.setFillStyle(faded ? "#8d8478" : "#efe3c2");
  ctx.fillRect(x - 2, y - 10, 4, 10);
  if (faded) return;
  // Swings between 0.6 and 1; adding x puts candles at different places out of step.
  const double flicker = 0.8 + 0.2 * std::sin(time * 11 + x);
  ctx.setGlobalAlpha(0.35 * flicker);
  ctx.setFillStyle("#ffd58f");
  ctx.beginPath();
  ctx.arc(x, y - 14, 7, 0, 2 * kReqwibDrawPi);
  ctx.fill();
  ctx.setGlobalAlpha(1);
  ctx.setFillStyle("#ffb347");
  ctx.fillRect(x - 1.5, y - 16 * flicker, 3, 6 * flicker);
  ctx.setFillStyle("#fff1b8");
  ctx.fillRect(x - 0.5, y - 13, 1, 2);
}

}  // namespace

// The anchor is the middle of the table's foot: 64 px at 2.5 times is 160, so the box reaches 80
// px to either side and 160 px up.
Rect ParrotReqwibRenderer::tableBounds() {
  const double size = kTableCell * kTableScale;
  const Vec2 a = kParrotReqwibTableAnchor;
  return {a.x - size / 2, a.y - size, a.x + size / 2, a.y};
}

// `weight` needs its own trailing space ("bold ") or must be empty, as the size is appended
// directly. The chosen font stays set on the context, and callers draw with it straight
// afterwards.
void ParrotReqwibRenderer::fitFont(CanvasContext ctx, const char* weight, double maxPx, double minPx, double width,
                                   const std::string& text) {
  for (double px = maxPx;; px -= 1) {
    // Measuring uses the context's current font, so the font has to be set before each try.
    text_.setCanvasFont(ctx, std::string(weight) + std::to_string(static_cast<int>(px)) + "px \"Pixel Operator Mono\"");
    // The smallest size is accepted without fitting, which ends the loop but lets a very long text
    // run past `width`.
    if (px <= minPx || text_.measureCanvasTextWidth(ctx, text) <= width) return;
  }
}

void ParrotReqwibRenderer::drawCard(CanvasContext ctx, const ParrotReqwibRoomView& v, int index, double x, double y,
                                    double w, double h, bool faded, double time) {
  // The count covers the cards in order: with a count of 2, cards 0 and 1 are done and card 2 is
  // not.
  const bool done = v.reqwibCount > index;
  // Wood frame, dark inside; a faded palette while its condition cannot be met yet.
  ctx.setFillStyle(faded ? "#4a4038" : "#5c3d22");
  ctx.fillRect(x, y, w, h);
  ctx.setFillStyle(faded ? "#6b6057" : "#8b5a2b");
  ctx.fillRect(x + 3, y + 3, w - 6, h - 6);
  ctx.setFillStyle(faded ? "#2a2622" : "#24170d");
  ctx.fillRect(x + 7, y + 7, w - 14, h - 14);
  reqwibCandle(ctx, x + 14, y + 2, time, faded);
  reqwibCandle(ctx, x + w - 14, y + 2, time + 1.3, faded);

  const std::string_view numeral = kReqwibRoman[index];
  const std::string_view gold = done ? "#f1c40f" : faded ? "#8d8478" : "#f8d66d";
  text_.setCanvasFont(ctx, "bold 22px \"Pixel Operator Mono\"");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  text_.drawDirectCanvasOutlinedText(ctx, numeral, x + w / 2, y + 26, gold, "#120b05", 3);
  fitFont(ctx, "bold ", 18, 10, w - 20, v.cardLines[index]);
  text_.drawDirectCanvasOutlinedText(ctx, v.cardLines[index], x + w / 2, y + h - 28,
                                     faded ? "#9a8f85" : done ? "#a7f3d0" : "#f4f8ff", "#120b05", 2);
}

void ParrotReqwibRenderer::drawFloor(CanvasContext ctx, const ParrotReqwibRoomView& v, double time) {
  const Vec2 a = kParrotReqwibTableAnchor;
  ctx.save();
  // The dashed gold lines from the table to the cards.
  static constexpr double kDash[2] = {8, 6};
  ctx.setLineDash(kDash);
  ctx.setLineWidth(3);
  ctx.setStrokeStyle("#e6b93c");
  ctx.setGlobalAlpha(std::clamp(0.65 + 0.08 * std::sin(4 * time), 0.0, 1.0));
  // Drawn before the cards; each line ends at the middle of its card's top edge.
  for (const ReqwibCardPlace& card : kReqwibCards) {
    ctx.beginPath();
    ctx.moveTo(a.x, a.y - 8);
    ctx.lineTo(a.x + card.dx + card.w / 2, a.y + card.dy);
    ctx.stroke();
  }
  ctx.setGlobalAlpha(1);
  // The panel's border is stroked later and would come out dashed without this reset.
  ctx.setLineDash(std::span<const double>());

  for (int i = 0; i < 3; ++i) {
    const ReqwibCardPlace& card = kReqwibCards[static_cast<size_t>(i)];
    drawCard(ctx, v, i, a.x + card.dx, a.y + card.dy, card.w, card.h, i == 2 && !v.archivistDefeated, time);
  }

  // The milestone panel: each Reqwib done, next or ahead.
  const double px = a.x - 330, py = a.y + 326;
  ctx.setFillStyle("rgba(18, 12, 6, 0.86)");
  ctx.fillRect(px, py, 660, 78);
  ctx.setStrokeStyle("#b8892c");
  ctx.setLineWidth(2);
  // A 2 px stroke is centred on its path, so the 1 px inset keeps the border within the filled
  // panel.
  ctx.strokeRect(px + 1, py + 1, 658, 76);
  ctx.setTextAlign(TextAlign::Left);
  ctx.setTextBaseline(TextBaseline::Middle);
  for (int i = 0; i < 3; ++i) {
    const bool done = v.reqwibCount > i;
    // With a count of 1 the rows read [X], [>], [ ]; with 3 none is next.
    const bool next = !done && v.reqwibCount == i;
    const std::string mark = done ? "[X]" : next ? "[>]" : "[ ]";
    const std::string line = mark + " " + v.rowTitles[static_cast<size_t>(i)] + "  " + v.rowGrants[static_cast<size_t>(i)];
    fitFont(ctx, "", 16, 10, 640, line);
    // Row centres fall 15, 39 and 63 px down the 78 px panel, leaving equal margins above and
    // below.
    text_.drawDirectCanvasText(ctx, line, px + 12, py + 15 + i * 24, done ? "#a7f3d0" : next ? "#f8d66d" : "#9a8f85");
  }

  // The button, lit while a Reqwib is due.
  const bool lit = v.dueTarget > 0;
  const double bx = kParrotReqwibButtonX, by = kParrotReqwibButtonY;
  const double bw = kParrotReqwibButtonW, bh = kParrotReqwibButtonH;
  ctx.setFillStyle("#120b05");
  ctx.fillRect(bx - 2, by - 2, bw + 4, bh + 4);
  if (lit) {
    const double pulse = 0.5 + 0.5 * std::sin(time * 4);
    ctx.setGlobalAlpha(0.25 + 0.2 * pulse);
    ctx.setFillStyle("#f1c40f");
    // The glow reaches 6 px past the button and lies over the dark rim; the face is painted
    // afterwards at full alpha, so only the edge seems to pulse.
    ctx.fillRect(bx - 6, by - 6, bw + 12, bh + 12);
    ctx.setGlobalAlpha(1);
  }
  ctx.setFillStyle(lit ? "#d4ac0d" : "#4a4038");
  ctx.fillRect(bx, by, bw, bh);
  ctx.setFillStyle(lit ? "#f7dc6f" : "#6b6057");
  ctx.fillRect(bx, by, bw, 4);
  // Only the alignment changes here; the middle baseline still holds from the panel's rows.
  ctx.setTextAlign(TextAlign::Center);
  fitFont(ctx, "bold ", 18, 10, bw - 16, v.buttonLabel);
  text_.drawDirectCanvasText(ctx, v.buttonLabel, bx + bw / 2, by + bh / 2 + 1, lit ? "#3b2a00" : "#9a8f85");
  ctx.restore();
}

void ParrotReqwibRenderer::drawTable(CanvasContext ctx, const ParrotReqwibRoomView& v, double time) {
  const ImageInfo info = v.tableSheet ? images_.info(v.tableSheet) : ImageInfo{};
  if (info.state != ImageState::Loaded) return;
  // The comparison relies on the order of the phases: every phase from Release onward keeps the
  // fast row.
  const bool releasing = v.cinematic && v.cinematic->phase >= ParrotReqwibPhase::Release;
  const int row = releasing ? 4 : std::clamp(v.reqwibCount, 0, 3);
  // The frame is wrapped to 0..5 before the cast, so a long-running clock cannot overflow the int.
  // At 0.5 s, row 0 gives floor(500 / 160) = 3 and row 4 gives floor(500 / 90) = 5.
  const int frame = static_cast<int>(std::fmod(std::floor(std::max(0.0, time) * 1000 / kReqwibRowMs[row]), 6));
  const double sx = frame * kTableCell, sy = row * kTableCell;
  // A sheet too small to hold this cell draws nothing; row 4 needs a height of 320 px.
  if (sx + kTableCell > info.width || sy + kTableCell > info.height) return;
  const Rect r = tableBounds();
  ctx.drawImage(v.tableSheet, sx, sy, kTableCell, kTableCell, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void ParrotReqwibRenderer::drawRitual(CanvasContext ctx, const ParrotReqwibRoomView& v, double time) {
  if (!v.cinematic) return;
  const ParrotReqwibCinematic& c = *v.cinematic;
  ctx.save();
  ctx.setGlobalCompositeOperation(CompositeOp::Lighter);

  // The arrival glow on the table's crystal.
  if (c.arrivalGlow > 0) {
    const Vec2 t = kParrotReqwibOrbTarget;
    // Largest ring first, so the pale inner one lands on top. At full glow the radii are 40, 30
    // and 20 px, and the added light builds up where they overlap.
    for (int ring = 3; ring >= 1; --ring) {
      ctx.setGlobalAlpha(std::clamp(c.arrivalGlow * 0.22 * ring, 0.0, 1.0));
      ctx.setFillStyle(ring == 1 ? "#fff6c8" : "#f1c40f");
      ctx.beginPath();
      ctx.arc(t.x, t.y, 10 + ring * 10 * (0.6 + 0.4 * c.arrivalGlow), 0, 2 * kReqwibDrawPi);
      ctx.fill();
    }
  }

  // A wave's pulse: an expanding ring of sparks round the burst point.
  if (c.phase == ParrotReqwibPhase::Release && c.ritualWaveDuration > 0) {
    const double progress = c.ritualWaveElapsed / c.ritualWaveDuration;
    const Vec2 o = kParrotReqwibOrbOrigin;
    // Grows from 24 to 174 px, most of it early: halfway through the wave it is already about 155.
    const double radius = 24 + 150 * reqwibDrawEaseOut(progress);
    const int sparks = 12 + 4 * c.ritualWave;
    ctx.setGlobalAlpha(std::clamp(1 - progress, 0.0, 1.0) * 0.8);
    ctx.setStrokeStyle("#f8d66d");
    ctx.setLineWidth(3);
    ctx.beginPath();
    ctx.ellipse(o.x, o.y, radius, radius * 0.82, 0, 0, 2 * kReqwibDrawPi);
    ctx.stroke();
    ctx.setFillStyle("#fff1b8");
    for (int i = 0; i < sparks; ++i) {
      // Sparks are spread evenly, and each further wave turns the pattern by a twentieth of a
      // circle, 18 degrees.
      const double angle = (static_cast<double>(i) / sparks + 0.05 * c.ritualWave) * 2 * kReqwibDrawPi;
      ctx.fillRect(std::round(o.x + std::cos(angle) * radius) - 2, std::round(o.y + std::sin(angle) * radius * 0.82) - 2,
                   4, 4);
    }
  }

  // The orbs of the wave in flight.
  const ImageInfo orbInfo = v.orbSheet ? images_.info(v.orbSheet) : ImageInfo{};
  // The sheet must hold four 24 px frames side by side; otherwise the orbs are drawn as plain gold
  // discs.
  const bool orbSheet = orbInfo.state == ImageState::Loaded && orbInfo.width >= 96;
  // Orbs are painted normally so they keep their own colours; the peck sparks switch back to added
  // light.
  ctx.setGlobalCompositeOperation(CompositeOp::SourceOver);
  for (const ParrotReqwibOrb& orb : c.orbs) {
    const auto s = parrotReqwibOrbSprite(c, orb);
    if (!s) continue;
    ctx.setGlobalAlpha(s->alpha);
    if (orbSheet) {
      ctx.drawImage(v.orbSheet, s->frame * 24.0, 0, 24, 24, s->x - s->size / 2, s->y - s->size / 2, s->size, s->size);
    } else {
      ctx.setFillStyle("#f1c40f");
      ctx.beginPath();
      ctx.arc(s->x, s->y, s->size / 2.6, 0, 2 * kReqwibDrawPi);
      ctx.fill();
    }
  }

  // The pigeon's peck sparks at the table's foot (the parrot's whitening is its own drawing's).
  ctx.setGlobalCompositeOperation(CompositeOp::Lighter);
  if (c.phase == ParrotReqwibPhase::Peck) {
    ctx.setFillStyle("#fff1b8");
    for (int i = 0; i < 4; ++i) {
      const double a = time * 9 + i * 1.7;
      // The doubled angle makes a spark fade out and return twice on each turn round the pecking
      // point.
      ctx.setGlobalAlpha(0.5 + 0.5 * std::sin(a * 2));
      ctx.fillRect(std::round(c.playerX + 22 + std::cos(a) * 10), std::round(c.playerY - 10 + std::sin(a) * 8), 3, 3);
    }
  }
  ctx.restore();
}

}  // namespace qwib
