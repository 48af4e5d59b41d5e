/*
 * Draws the bosses' attack patterns for one frame from the state it is handed, keeping nothing
 * between calls. drawArchivistOverlay puts down the rune ring first, then the early rage burst,
 * then either the chains or the seals of the current spell, so later parts paint over earlier
 * ones. Runes, chain links and seal frames are cells of one sheet, looked up through spellCell;
 * without that sheet the rings and plain chain lines are still stroked. drawAnubisCoffins stands
 * apart from this path and picks its frames from named lists.
 */
#include "game/render/archivist_overlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/expedition/boss_patterns.h"
#include "game/render/sprite_assets.h"

namespace qwib {
namespace {

constexpr double kOverlayPi = std::numbers::pi;
constexpr int kOverlayRunes = 8;

// Rows 0 and 1 are used for the calm and enraged runes; row 2 gives the chain link in column 0 and
// the seal's seven frames in columns 1 to 7. Callers must handle an empty result.
std::optional<SpriteFrame> spellCell(const ArchivistOverlayInputs& in, int row, int column) {
  return gridCell(in.sheetWidth, in.sheetHeight, kArchivistSpellColumns, kArchivistSpellRows,
                  row * kArchivistSpellColumns + column);
}

// A ring on the ground round the archivist: a squashed circle with its runes turning.
void drawRuneRing(CanvasContext ctx, const ArchivistOverlayInputs& in, double radius, bool enraged, double alpha) {
  const Vec2 c = in.drawn;
  ctx.save();
  ctx.setGlobalAlpha(alpha);
  ctx.setStrokeStyle(enraged ? "#ea755f" : "#bf96d9");
  ctx.setLineWidth(2);
  ctx.beginPath();
  ctx.ellipse(c.x, c.y, radius, radius * 0.45, 0, 0, 2 * kOverlayPi);
  ctx.stroke();
  ctx.setGlobalAlpha(alpha * 0.5);
  ctx.beginPath();
  ctx.ellipse(c.x, c.y, radius * 0.82, radius * 0.82 * 0.45, 0, 0, 2 * kOverlayPi);
  ctx.stroke();
  if (in.sheet) {
    ctx.setGlobalAlpha(alpha);
    const double turn = in.time * (enraged ? 1.4 : 0.8);
    for (int k = 0; k < kOverlayRunes; ++k) {
      const auto cell = spellCell(in, enraged ? 1 : 0, k);
      if (!cell) break;
      const double a = turn + 2 * kOverlayPi * k / kOverlayRunes;
      // The same 0.45 squash as the ellipse keeps the runes on its line. With turn 0, k = 2 gives
      // a quarter circle: the lowest point of the ring, as y grows downward, where the size peaks
      // at 26.
      const double x = c.x + std::cos(a) * radius, y = c.y + std::sin(a) * radius * 0.45;
      const double size = 22 + 4 * std::sin(a);  // the near runes a little larger
      ctx.drawImage(in.sheet, cell->x, cell->y, cell->w, cell->h, std::floor(x - size / 2), std::floor(y - size),
                    size, size);
    }
  }
  ctx.restore();
}

// Links from `from` toward `to`, `share` of the way, each turned along the line.
void drawChain(CanvasContext ctx, const ArchivistOverlayInputs& in, Vec2 from, Vec2 to, double share) {
  const auto link = spellCell(in, 2, 0);
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy) * std::clamp(share, 0.0, 1.0);
  // Also guards the unit vector below: when both ends coincide the length is 0, so the division by
  // the distance is not reached.
  if (!(length > 0)) return;
  const double angle = std::atan2(dy, dx);
  const double ux = dx / std::hypot(dx, dy), uy = dy / std::hypot(dx, dy);
  // The stroke settings change here without a save of their own; the caller's save and restore
  // round the four chains contain them.
  if (!link || !in.sheet) {
    ctx.setStrokeStyle("#8b8ba7");
    ctx.setLineWidth(3);
    ctx.beginPath();
    ctx.moveTo(from.x, from.y);
    ctx.lineTo(from.x + ux * length, from.y + uy * length);
    ctx.stroke();
    return;
  }
  constexpr double kStep = 16;
  // Links are 24 px wide but 16 px apart, so neighbours overlap by 8; a length of 40 places them
  // at 0, 16 and 32.
  for (double d = 0; d <= length; d += kStep) {
    ctx.save();
    ctx.translate(from.x + ux * d, from.y + uy * d);
    ctx.rotate(angle);
    ctx.drawImage(in.sheet, link->x, link->y, link->w, link->h, -12, -12, 24, 24);
    ctx.restore();
  }
}

// A seal over its mark: the pillar falls during the 0.3 s before it strikes, then breaks.
void drawSeal(CanvasContext ctx, const ArchivistOverlayInputs& in, const ArchivistMark& m, double elapsed) {
  // Counts from 0.3 s before the strike. With hitAt 2.0, elapsed 1.85 gives 0.15 and falling frame
  // 1, while 2.1 gives 0.4 and breaking frame 4. Past 2.32, after four breaking frames of 0.08 s,
  // nothing is drawn.
  const double lead = elapsed - (m.hitAt - 0.3);
  int frame = 0;
  if (lead >= 0.3) {
    frame = 3 + std::min(3, static_cast<int>((lead - 0.3) / 0.08));
  } else if (lead >= 0) {
    frame = std::min(2, static_cast<int>(lead / 0.1));
  }
  const double fade = lead > 0.3 + 0.32 ? 0 : 1;
  if (fade <= 0) return;
  const auto cell = spellCell(in, 2, 1 + frame);
  if (!cell || !in.sheet) return;
  // Before the fall only the sigil shows, growing as its time nears.
  const double grow = lead < 0 ? std::clamp(1 + lead / 1.4, 0.35, 1.0) : 1.0;
  // With 0.7 s left before the fall, grow is 0.5 and the sigil 32 by 48.
  const double w = 64 * grow, h = 96 * grow;
  // The mark sits 82% of the way down the cell, so the sigil grows about that point rather than
  // its centre.
  ctx.drawImage(in.sheet, cell->x, cell->y, cell->w, cell->h, std::floor(m.x - w / 2), std::floor(m.y - h * 0.82), w,
                h);
}

}  // namespace

bool showsArchivistOverlay(const DungeonEnemy& a, const RunParrot* parrot) {
  if (!parrot || !parrot->isAlive() || !a.isAlive() || a.isLeashing) return false;
  // The two ritual phases count even without spell state, which is why they are tested before the
  // pattern is read.
  if (a.archivistPhase == "transforming" || a.archivistPhase == "sacrificing") return true;
  const BossPatternState& ps = a.pattern;
  return ps.hasArchivistSpells && (ps.archivistSpells.enraged || !ps.archivistSpells.spell.empty());
}

void drawArchivistOverlay(CanvasContext ctx, const DungeonEnemy& a, const ArchivistOverlayInputs& in) {
  const bool ritual = a.archivistPhase == "transforming" || a.archivistPhase == "sacrificing";
  const ArchivistSpells& s = a.pattern.archivistSpells;
  const bool enraged = a.pattern.hasArchivistSpells && s.enraged;
  drawRuneRing(ctx, in, ritual ? 100 : 76, enraged, 0.9);
  if (enraged && s.enrageAge < 1.2) {
    // The rage bursting out: a ring growing and fading over its first 1.2 s.
    const double t = s.enrageAge / 1.2;
    // The burst leaves from the 76 px ring: at enrageAge 0.6 t is 0.5, giving radius 146 at half
    // opacity, and it reaches 216 as it vanishes.
    ctx.save();
    ctx.setGlobalAlpha(1 - t);
    ctx.setStrokeStyle("#ea755f");
    ctx.setLineWidth(3);
    ctx.beginPath();
    ctx.ellipse(in.drawn.x, in.drawn.y, 76 + 140 * t, (76 + 140 * t) * 0.45, 0, 0, 2 * kOverlayPi);
    ctx.stroke();
    ctx.restore();
  }
  if (!a.pattern.hasArchivistSpells || s.spell.empty() || s.markCount == 0) return;
  if (s.spell == "chains") {
    const ArchivistMark& m = s.marks[0];
    // Chains hold on the spot for 0.25 s after the hit, then go once the mark is resolved.
    if (m.resolved && s.elapsed > m.hitAt + 0.25) return;
    // The 0.01 floor avoids dividing by zero for an immediate hit. With hitAt 2 and elapsed 1 the
    // chains reach halfway.
    const double share = std::min(1.0, s.elapsed / std::max(0.01, m.hitAt));
    const Vec2 to{m.x, m.y - 12};
    ctx.save();
    for (const Vec2 corner : {Vec2{in.view.left, in.view.top}, Vec2{in.view.right, in.view.top},
                              Vec2{in.view.left, in.view.bottom}, Vec2{in.view.right, in.view.bottom}}) {
      drawChain(ctx, in, corner, to, share);
    }
    ctx.restore();
    return;
  }
  for (uint8_t i = 0; i < s.markCount; ++i) drawSeal(ctx, in, s.marks[i], s.elapsed);
}

void drawAnubisCoffins(CanvasContext ctx, CanvasImageSource sheet, const SheetFrameLists& lists,
                       const DungeonEnemy& anubis, Vec2 centre, double scale) {
  const BossPatternState& ps = anubis.pattern;
  if (ps.anubisAction != "coffin" || ps.anubisCoffinPhase.empty()) return;
  const FrameList& frames = lists[ps.anubisCoffinPhase == "open" ? "coffinOpen" : "coffinEmerge"];
  if (frames.empty()) return;
  // The list must be non-empty here, or the clamp's upper bound would be -1. A frame number past
  // the end holds the last frame.
  const SpriteFrame& f = frames[std::clamp(ps.anubisFrame, 0, static_cast<int>(frames.size()) - 1)];
  const double s = anubis.isBoss ? std::max(2.2, 0.52 * scale) : std::max(1.8, 0.65 * scale);
  const double w = f.w * s, h = f.h * s;
  for (const Vec2 offset : {Vec2{-112, 78}, Vec2{0, 94}, Vec2{112, 78}}) {
    const double x = centre.x + offset.x, y = centre.y + offset.y;
    ctx.drawImage(sheet, f.x, f.y, f.w, f.h, std::floor(x - w / 2), std::floor(y - h / 2), w, h);
  }
}

}  // namespace qwib
