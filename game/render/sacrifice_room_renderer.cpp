/*
 * Draws the sacrifice room in two passes over a SacrificeRoomView: renderScene paints the
 * cauldron, the mage and the flying points, and renderPanel paints the milestone cards, page
 * arrows, button and tooltip. renderPanel first copies the mouse, the time and the reduced-motion
 * flag into members, which the card, button and tooltip methods then read. A hovered card writes
 * its lines into tooltip_, and drawTooltip paints them last so that they lie over the rest. eased_
 * carries card fill heights from frame to frame. The button and arrow rectangles go back to the
 * caller through the RenderContext.
 */
#include "game/render/sacrifice_room_renderer.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/parrot/sacrifice_milestones.h"
#include "game/render/render_context.h"
#include "game/render/render_text.h"
#include "game/render/sacrifice_room_view.h"

namespace qwib {
namespace {

constexpr double kRoomPi = 3.14159265358979323846;
// Three cards at a step of 196 span 2 · 196 + 184 = 576, the row width; a change to the card size
// or step also needs kRowW and the 288 half-width in renderPanel changed.
constexpr double kCardW = 184, kCardH = 110, kCardStep = 196, kRowW = 576;
constexpr double kButtonW = 290, kButtonH = 46;
constexpr double kStandX = 278, kStandFeetY = 353, kCauldronX = 278, kCauldronY = 397;

std::string roomText(const RenderContext& c, std::string_view key) {
  // Without a translator the key itself is shown.
  return c.translate ? c.translate(key) : std::string(key);
}

std::string withValue(std::string text, std::string_view name, std::string_view value) {
  const std::string token = "{" + std::string(name) + "}";
  // The search resumes behind the inserted value, so a value that itself contains the token cannot
  // loop for ever. "{amount} SP" with amount "5" becomes "5 SP".
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
  return text;
}

std::string roomNumber(const SacrificeRoomView& v, double value) {
  // The fallback rounds down, so a partly paid amount does not read as complete: 9.9 shows as 9.
  return v.formatNumber ? v.formatNumber(value) : js::numberToString(std::floor(value));
}

// Tenths also hide the binary noise of the ratios in effectLines: 12.34 becomes round(123.4) / 10
// = 12.3.
std::string oneDecimal(double v) { return js::numberToString(std::round(v * 10) / 10); }

bool roomInside(double px, double py, double x, double y, double w, double h) {
  return px >= x && px <= x + w && py >= y && py <= y + h;
}

// Splits a text into lines of at most `width` characters at spaces.
std::vector<std::string> splitWords(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  // When no space is left, end is the text's size and start moves one past it, which ends the
  // loop. An empty text yields one empty word and therefore no lines.
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // The 1 is the joining space. At width 5, "ab cd ef" fills one line with "ab cd" (2 + 1 + 2 =
    // 5) and puts "ef" on the next. A word longer than the width is not cut; it gets a line of its
    // own.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

const char* const kMythicNumerals[] = {"I", "II", "III"};

}  // namespace

std::vector<std::string> SacrificeRoomRenderer::effectLines(int level, const RenderContext& c) {
  return effectLines(level, c.translate);
}

std::vector<std::string> SacrificeRoomRenderer::effectLines(
    int level, const std::function<std::string(std::string_view)>& translate) {
  const auto roomText = [&](std::string_view key) { return translate ? translate(key) : std::string(key); };
  // Effects are listed as gains over the level below, so level 1 is measured against profile 0.
  const SacrificeMilestoneProfile& p = sacrificeMilestoneProfile(level);
  const SacrificeMilestoneProfile& prev = sacrificeMilestoneProfile(level - 1);
  std::vector<std::string> lines;
  // The pairs run parallel to keys below and must stay in the same order. The one speed factor
  // feeds both the movement and the attack line.
  const std::pair<double, double> factors[] = {{p.auraQuantity, prev.auraQuantity}, {p.auraChance, prev.auraChance},
                                               {p.skillPoints, prev.skillPoints},   {p.popcorn, prev.popcorn},
                                               {p.seeds, prev.seeds},               {p.radius, prev.radius},
                                               {p.speed, prev.speed},               {p.speed, prev.speed}};
  const char* const keys[] = {"misc.sacrificeEffectAuraQuantity", "misc.sacrificeEffectAuraChance",
                              "misc.sacrificeEffectSkillPoints",  "misc.sacrificeEffectPopcorn",
                              "misc.sacrificeEffectSeeds",        "misc.sacrificeEffectParrotRadius",
                              "misc.sacrificeEffectParrotMoveSpeed", "misc.sacrificeEffectParrotAttackSpeed"};
  for (int i = 0; i < 8; ++i) {
    const auto [value, before] = factors[i];
    // A factor that did not grow adds no line. Going from 1.2 to 1.5 gives 100 · (1.5 / 1.2 - 1) =
    // 25.
    if (value > before) lines.push_back(withValue(roomText(keys[i]), "value", oneDecimal(100 * (value / before - 1))));
  }
  // A growing chance is shown relative to the previous one, 0.05 to 0.06 as 20. From zero there is
  // no ratio to form, so the first chance is shown as it is, 0.05 as 5, under a different text.
  if (prev.promotion > 0 && p.promotion > prev.promotion) {
    lines.push_back(withValue(roomText("misc.sacrificeEffectAuraRarityUpgradeChance"), "value",
                              oneDecimal(100 * (p.promotion / prev.promotion - 1))));
  } else if (prev.promotion <= 0 && p.promotion > 0) {
    lines.push_back(withValue(roomText("misc.sacrificeEffectAuraRarityUpgrade"), "value",
                              js::numberToString(std::round(100 * p.promotion))));
  }
  if (level == 1) lines.push_back(roomText("misc.sacrificeEffectEquipmentUnlock"));
  return lines;
}

// Shrinks the font a pixel at a time until the text fits, then cuts the text if even minSize is
// too wide. Alignment and baseline come from the caller, so x may be a left edge or a centre; the
// font and fill style stay changed afterwards.
void SacrificeRoomRenderer::fittedText(CanvasContext ctx, std::string_view text, double x, double y, double maxWidth,
                                       int size, int minSize, std::string_view color) {
  std::string shown(text);
  int px = size;
  for (; px > minSize; --px) {
    text_.setCanvasFont(ctx, std::to_string(px) + "px Tiny5");
    if (text_.measureCanvasTextWidth(ctx, shown) <= maxWidth) break;
  }
  // Set again because the loop can end by reaching minSize, a size it has not yet put on the
  // context.
  text_.setCanvasFont(ctx, std::to_string(px) + "px Tiny5");
  // The ellipsis is measured along with the shortened text, so the final string fits as a whole;
  // if nothing else fits, the ellipsis alone remains.
  if (text_.measureCanvasTextWidth(ctx, shown) > maxWidth) {
    while (!shown.empty() && text_.measureCanvasTextWidth(ctx, shown + "…") > maxWidth) shown.pop_back();
    shown += "…";
  }
  ctx.setFillStyle(color);
  ctx.fillText(shown, std::round(x), std::round(y));
}

void SacrificeRoomRenderer::renderScene(CanvasContext ctx, const RenderContext& c, const SacrificeRoomView& v) {
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  const bool unlocking = v.unlockTimer > 0;
  // The cauldron: row 4 of its 12 x 8 grid; idle columns 6-8, brewing 9-11.
  if (v.cauldronSprite) {
    const double cellW = 32, cellH = 32, scale = 2.25;
    const bool brewing = v.flowActive || v.castTimer > 0;
    // A cast counts from its own start, so its animation opens on column 9; an ongoing flow runs
    // on the scene clock instead. At a clock of 0.25 s, floor(0.25 / 0.11) = 2 picks column 11.
    const double clock = v.flowActive ? c.time : std::max(0.0, v.castDuration - v.castTimer);
    const int column = brewing ? 9 + static_cast<int>(std::floor(clock / 0.11)) % 3
                               : 6 + static_cast<int>(std::floor(c.time / 0.18)) % 3;
    ctx.drawImage(v.cauldronSprite, column * cellW, 4 * cellH, cellW, cellH, kCauldronX - cellW * scale / 2,
                  kCauldronY - cellH * scale / 2, cellW * scale, cellH * scale);
  }
  // The mage on its stand.
  const FrameList& frames = (v.flowActive || unlocking) && !v.mageCast.empty() ? v.mageCast : v.mageIdle;
  if (v.mageSprite && !frames.empty()) {
    // The first frame's duration serves the whole animation: 100 ms if it is not positive, 50 ms
    // at the least. The division turns it into seconds to match the clock, and the lower bound
    // keeps the divisions below away from zero.
    const double ms = std::max(50.0, frames.front().duration > 0 ? frames.front().duration : 100.0) / 1000;
    std::size_t index;
    // An unlock plays the cast frames once and holds the last one, while idling and flowing wrap
    // around. The max stops a negative elapsed time from turning into a huge unsigned index.
    if (unlocking && !v.mageCast.empty()) {
      const double elapsed = v.unlockDuration - v.unlockTimer;
      index = std::min(frames.size() - 1, static_cast<std::size_t>(std::max(0.0, std::floor(elapsed / ms))));
    } else {
      index = static_cast<std::size_t>(std::floor(c.time / ms)) % frames.size();
    }
    const SpriteFrame& f = frames[index];
    const double scale = 2.8;
    // Anchored at the bottom centre, so frames of different sizes keep their feet on the stand.
    ctx.drawImage(v.mageSprite, f.x, f.y, f.w, f.h, std::round(kStandX - f.w * scale / 2),
                  std::round(kStandFeetY - f.h * scale), f.w * scale, f.h * scale);
  }
  // The points flying to the altar.
  if (v.flights) {
    for (const SacrificePointFlight& fl : *v.flights) {
      const double t = fl.elapsed - fl.delay;
      // A flight stays undrawn until its delay has passed, and a zero duration is skipped before
      // it is divided by.
      if (t < 0 || fl.duration <= 0) continue;
      // s eases p in and out and drives the position, while the wobble, the fading and the size
      // follow the linear p.
      const double p = std::clamp(t / fl.duration, 0.0, 1.0), s = p * p * (3 - 2 * p);
      // Control point of a quadratic curve, above the higher end because y grows downwards. The
      // path reaches half the arc height: with both ends at y 100 and an arc of 40, cy is 60 and
      // the midpoint is 25 + 30 + 25 = 80.
      const double cx = (fl.startX + fl.endX) / 2 + fl.lateralBend, cy = std::min(fl.startY, fl.endY) - fl.arcHeight;
      double x = (1 - s) * (1 - s) * fl.startX + 2 * (1 - s) * s * cx + s * s * fl.endX;
      const double y = (1 - s) * (1 - s) * fl.startY + 2 * (1 - s) * s * cy + s * s * fl.endY;
      // The sideways wobble starts at up to 4 px and dies out with 1 - p, so the point lands
      // exactly on its end.
      x += std::sin(fl.phase + 5 * kRoomPi * p) * (1 - p) * 4;
      // Fades in over the first 8 % and out over the last 4 %: at p = 0.98 the factor is 0.02 /
      // 0.04 = 0.5. At p = 1 it is zero, so a finished flight still in the list is invisible.
      double alpha = std::min(1.0, p / 0.08);
      if (p > 0.96) alpha *= (1 - p) / 0.04;
      // Shrinks from 1.04 to 0.82 of the flight's size but not below 10 px; a size of 20 goes from
      // 21 to 16.
      const double size = std::max(10.0, std::round(fl.size * (0.82 + 0.22 * (1 - p))));
      ctx.setGlobalAlpha(std::clamp(alpha, 0.0, 1.0));
      if (v.coinSprite) {
        const int frame = static_cast<int>(std::floor(10 * c.time + fl.phase)) % 4;
        ctx.drawImage(v.coinSprite, frame * 16.0, 0, 16, 16, std::round(x - size / 2), std::round(y - size / 2), size, size);
      } else {
        ctx.setFillStyle("#f4d35e");
        ctx.fillRect(std::round(x - size / 2), std::round(y - size / 2), size, size);
      }
    }
    ctx.setGlobalAlpha(1);
  }
  ctx.restore();
}

// Fills a card from the bottom up to ratio, with the height smoothed over time under the given
// key. Keys must differ between cards: common cards pass their level, mythic ones 100 + level.
void SacrificeRoomRenderer::drawFill(CanvasContext ctx, double x, double y, double w, double h, double ratio,
                                     bool bright, int key) {
  // A full card gets no fill and drops its entry, so a later fill under the same key starts
  // directly at its target.
  if (ratio >= 1) {
    eased_.erase(key);
    return;
  }
  // NaN fails the test above and would also pass through clamp, so it is turned into an empty fill
  // here.
  const double target = std::clamp(std::isfinite(ratio) ? ratio : 0.0, 0.0, 1.0);
  auto [it, fresh] = eased_.try_emplace(key, EasedFill{target, now_});
  EasedFill& e = it->second;
  // The exponential step makes the speed independent of the frame rate: at 1/60 s it covers 1 -
  // exp(-22 / 60), about 31 % of the remaining gap, and two half steps cover the same as one
  // whole.
  const double dt = now_ - e.time;
  // Eases up; jumps when it falls, after a pause, or with reduced motion.
  if (fresh || target < e.value || dt > 0.25 || dt < 0 || reducedMotion_)
    e.value = target;
  else
    e.value += (target - e.value) * (1 - std::exp(-22 * dt));
  e.time = now_;
  if (e.value <= 0.001) return;
  // y + h - fillH keeps the lower edge fixed while the height grows; the 2 px strip drawn
  // afterwards marks the surface.
  const double fillH = std::round(h * e.value);
  ctx.setFillStyle("#312544");
  ctx.fillRect(x, y + h - fillH, w, fillH);
  ctx.setFillStyle(bright ? "#c4a2dc" : "#73578f");
  ctx.fillRect(x, y + h - fillH, w, 2);
}

// Plays the unlock effect around a card, timed by how far unlockTimer has run down from
// unlockDuration. Its alpha changes end with the restore.
void SacrificeRoomRenderer::drawUnlock(CanvasContext ctx, const SacrificeRoomView& v, double x, double y, double w,
                                       double h) {
  if (reducedMotion_) return;
  const double elapsed = v.unlockDuration - v.unlockTimer;
  const double q = std::clamp(elapsed / std::max(0.01, v.unlockDuration), 0.0, 1.0);
  ctx.save();
  if (v.burstSprite) {
    // Three bursts of four 0.18 s frames, each fading over its last frame.
    constexpr double kSizes[] = {76, 64, 56}, kDelays[] = {0, 0.08, 0.12}, kFrame = 0.18;
    const double cx = x + w / 2, cy = y + h / 2;
    for (int b = 0; b < 3; ++b) {
      const double t = elapsed - kDelays[b];
      // Each burst lives 4 · 0.18 = 0.72 s after its own delay. At t = 0.63 it shows frame 3 at
      // (0.72 - 0.63) / 0.18 = half strength.
      if (t < 0 || t >= 4 * kFrame) continue;
      const int frame = std::min(3, static_cast<int>(t / kFrame));
      ctx.setGlobalAlpha(t > 3 * kFrame ? std::clamp((4 * kFrame - t) / kFrame, 0.0, 1.0) : 1);
      const double size = kSizes[b];
      // The first burst sits on the centre, the two smaller ones a quarter of the card's width to
      // its left and right.
      const double ox = b == 0 ? 0 : (b == 1 ? -w / 4 : w / 4);
      ctx.drawImage(v.burstSprite, frame * 64.0, 0, 64, 64, std::round(cx + ox - size / 2), std::round(cy - size / 2),
                    size, size);
    }
  } else {
    // Without the sprite, an outline grows up to 12 px beyond the card on each side while fading
    // out.
    ctx.setGlobalAlpha(1 - q);
    ctx.setStrokeStyle("#f4d35e");
    ctx.setLineWidth(2);
    const double grow = 12 * q;
    ctx.strokeRect(x - grow, y - grow, w + 2 * grow, h + 2 * grow);
  }
  ctx.restore();
}

// Draws one common milestone card and, when tooltips is set and the mouse is on it, replaces
// tooltip_. The level is 1-based and doubles as the key for drawFill.
void SacrificeRoomRenderer::drawCard(CanvasContext ctx, const RenderContext& c, const SacrificeRoomView& v, int level,
                                     double x, double y, bool tooltips) {
  const SacrificeStanding& s = v.standing;
  const bool reqwib = s.parrotReqwibs >= 1;
  // One parrot reqwib lifts both locks. Without it, levels 4 to 6 need the expansion, and levels
  // from 7 stay locked even with it. The expansion lock is tested first, so level 8 with neither
  // shows the expansion text.
  const bool expansionLocked = level >= 4 && !s.expansionUnlocked && !reqwib;
  const bool parrotLocked = !expansionLocked && level >= 7 && !reqwib;
  const bool locked = expansionLocked || parrotLocked;
  const double threshold = commonSacrificeMilestoneThreshold(level);
  // The running count is compared with the milestone's threshold, while the bar and the amount
  // text use progress and cost for this milestone alone.
  const bool done = !locked && s.count >= threshold;
  const double target = commonSacrificeMilestoneTarget(s);
  const bool current = !locked && !done && target == threshold;
  const double cost = sacrificeMilestoneProfile(level).cost;
  const double progress = commonSacrificeMilestoneProgressByTarget(s.count, threshold);
  const std::string label = sacrificeMilestoneProfile(level).label;

  ctx.setFillStyle(locked ? "rgba(9, 12, 20, 0.96)" : "rgba(11, 15, 25, 0.9)");
  ctx.fillRect(x, y, kCardW, kCardH);
  // Inset by 2 px to leave room for the border, which is stroked after it. The fill is bright only
  // on the card that a running flow is paying into.
  if (!locked && !done) drawFill(ctx, x + 2, y + 2, kCardW - 4, kCardH - 4, progress / cost, current && v.flowActive, level);
  ctx.setStrokeStyle(locked ? "#3a4658" : done ? "#839e77" : current ? "#b897ce" : "#566c86");
  ctx.setLineWidth(2);
  ctx.strokeRect(x + 1, y + 1, kCardW - 2, kCardH - 2);

  // The clip stops long text at the border. It ends with the restore below, before the unlock
  // effect, which is meant to reach beyond the card.
  ctx.save();
  ctx.beginPath();
  ctx.rect(x + 2, y + 2, kCardW - 4, kCardH - 4);
  ctx.clip();
  ctx.setTextBaseline(TextBaseline::Top);
  ctx.setTextAlign(TextAlign::Left);
  const std::string title = withValue(roomText(c, "misc.sacrificeMilestoneTitle"), "label", label);
  fittedText(ctx, title, x + 8, y + 6, 168, 16, 11, "#f5deb3");
  if (done)
    fittedText(ctx, roomText(c, "messages.unlocked"), x + 8, y + 24, 168, 14, 11, "#4ade80");
  else if (locked)
    fittedText(ctx, roomText(c, "ui.locked"), x + 8, y + 24, 168, 14, 11, "#94a3b8");
  else
    fittedText(ctx, roomNumber(v, progress) + "/" + roomNumber(v, cost), x + 8, y + 24, 168, 14, 11, "#cbd5e1");

  std::vector<std::string> body;
  if (expansionLocked) {
    body = {roomText(c, "misc.sacrificeMilestoneExpansionLocked"),
            withValue(roomText(c, "misc.sacrificeMilestoneExpansionPayRareAura"), "amount", roomNumber(v, v.expansionCost)),
            roomText(c, "misc.sacrificeMilestoneExpansionAfter3")};
  } else if (parrotLocked) {
    body = {roomText(c, "misc.lockedParrotReqwibI"), roomText(c, "misc.needParrotReqwibI")};
  } else {
    body = effectLines(level, c);
  }
  // More than three lines get smaller type and tighter rows: four lines start at y + 42, 52, 62
  // and 72, whereas three start at 42, 56 and 70.
  const bool dense = body.size() > 3;
  const double spacing = dense ? 10 : 14;
  for (std::size_t i = 0; i < body.size(); ++i)
    fittedText(ctx, body[i], x + 8, y + 42 + spacing * static_cast<double>(i), 168, dense ? 11 : 16, dense ? 9 : 11, "#f4f8ff");
  ctx.restore();

  if (v.unlockTimer > 0 && v.unlockTarget == threshold) drawUnlock(ctx, v, x, y, kCardW, kCardH);

  if (tooltips && roomInside(mouseX_, mouseY_, x, y, kCardW, kCardH)) {
    tooltip_.clear();
    if (expansionLocked) {
      tooltip_ = {withValue(roomText(c, "misc.sacrificeMilestoneLockedTitle"), "label", label),
                  withValue(roomText(c, "misc.sacrificeMilestoneUnlockCostRareAura"), "amount", roomNumber(v, v.expansionCost)),
                  roomText(c, "misc.sacrificeMilestoneRequirement3"), roomText(c, "misc.sacrificeMilestoneClickAltarUnlock")};
    } else if (parrotLocked) {
      tooltip_ = {withValue(roomText(c, "misc.milestoneLockedByParrotReqwib"), "label", label),
                  roomText(c, "misc.lockedParrotReqwibI"), roomText(c, "misc.needParrotReqwibI")};
    } else {
      tooltip_ = {title, withValue(roomText(c, "misc.sacrificeMilestoneCost"), "amount", roomNumber(v, cost))};
      for (const std::string& line : body) tooltip_.push_back(line);
    }
  }
}

// Draws one mythic card. The level is 0-based here, and v.mythic.level is the index of the one
// being paid, so cards below it are done and the equal one is current once the mythic part is
// open.
void SacrificeRoomRenderer::drawMythicCard(CanvasContext ctx, const RenderContext& c, const SacrificeRoomView& v,
                                           int level, double x, double y, bool tooltips) {
  const bool open = isMythicSacrificeOpen(v.standing);
  const bool done = v.mythic.level > level;
  const bool current = open && v.mythic.level == level;
  // Costs are looked up 1-based but contributions 0-based: card 0 uses cost 1 and
  // contributions[0].
  const MythicSacrificeCost cost = mythicSacrificeCost(level + 1);
  const MythicSacrificeContribution& paid = v.mythic.contributions[static_cast<std::size_t>(level)];
  // Skill points and aura each make up half of the bar: one paid in full and the other untouched
  // gives 0.5. A done card passes 1, which makes drawFill clear its entry and draw nothing.
  const double ratio = done ? 1 : 0.5 * (paid.skillPoints / cost.skillPoints + paid.aura / cost.aura);

  ctx.setFillStyle("rgba(11, 15, 25, 0.9)");
  ctx.fillRect(x, y, kCardW, kCardH);
  drawFill(ctx, x + 2, y + 2, kCardW - 4, kCardH - 4, ratio, current && v.flowActive, 100 + level);
  ctx.setStrokeStyle(done ? "#839e77" : current ? "#b897ce" : "#566c86");
  ctx.setLineWidth(2);
  ctx.strokeRect(x + 1, y + 1, kCardW - 2, kCardH - 2);

  const std::string n = std::to_string(level + 1);
  const std::string rewardA = roomText(c, "expedition.sacrifice.mythic.reward" + n + "a");
  const std::string rewardB = roomText(c, "expedition.sacrifice.mythic.reward" + n + "b");
  const std::string auraLabel = roomText(c, "expedition.sacrifice.mythic.auraLabel");
  const std::string pointsLabel = roomText(c, "expedition.sacrifice.mythic.pointsLabel");
  ctx.save();
  ctx.beginPath();
  ctx.rect(x + 3, y + 3, kCardW - 6, kCardH - 6);
  ctx.clip();
  ctx.setTextBaseline(TextBaseline::Top);
  ctx.setTextAlign(TextAlign::Center);
  const double mid = x + kCardW / 2, width = kCardW - 16;
  fittedText(ctx, kMythicNumerals[level], mid, y + 6, width, 16, 12, "#dfbcee");
  if (done) {
    fittedText(ctx, roomText(c, "expedition.sacrifice.mythic.unlocked"), mid, y + 24, width, 16, 12, "#4ade80");
    fittedText(ctx, rewardA, mid, y + 44, width, 16, 12, "#f4f8ff");
    fittedText(ctx, rewardB, mid, y + 60, width, 16, 12, "#f4f8ff");
  } else {
    // An unfinished card that is not current is either waiting for the one before it or, when the
    // mythic part is closed, for the general requirement.
    const std::string state = current ? roomText(c, "expedition.sacrifice.mythic.title")
                              : open  ? roomText(c, "expedition.sacrifice.mythic.previous")
                                      : roomText(c, "expedition.sacrifice.mythic.requires");
    fittedText(ctx, state, mid, y + 24, width, 16, 12, "#cbd5e1");
    fittedText(ctx, roomNumber(v, paid.skillPoints) + "/" + roomNumber(v, cost.skillPoints) + " " + pointsLabel, mid,
               y + 42, width, 16, 12, "#e9d394");
    fittedText(ctx, roomNumber(v, paid.aura) + "/" + roomNumber(v, cost.aura) + " " + auraLabel, mid, y + 57, width, 16,
               12, "#c8b1e0");
    fittedText(ctx, rewardA, mid, y + 76, width, 16, 12, "#f4f8ff");
    fittedText(ctx, rewardB, mid, y + 90, width, 16, 12, "#f4f8ff");
  }
  ctx.restore();
  // Mythic unlocks are announced as negative targets, card 0 as -1, which keeps them apart from
  // the thresholds compared in drawCard.
  if (v.unlockTimer > 0 && v.unlockTarget == -(level + 1)) drawUnlock(ctx, v, x, y, kCardW, kCardH);

  if (tooltips && roomInside(mouseX_, mouseY_, x, y, kCardW, kCardH)) {
    tooltip_ = {roomText(c, "expedition.sacrifice.mythic.title"), roomText(c, "expedition.sacrifice.mythic.level" + n)};
    if (!open)
      for (const std::string& line : splitWords(roomText(c, "expedition.sacrifice.mythic.requires"), 56)) tooltip_.push_back(line);
    tooltip_.push_back(rewardA);
    tooltip_.push_back(rewardB);
    tooltip_.push_back(pointsLabel + ": " + roomNumber(v, paid.skillPoints) + " / " + roomNumber(v, cost.skillPoints));
    tooltip_.push_back(auraLabel + ": " + roomNumber(v, paid.aura) + " / " + roomNumber(v, cost.aura));
    if (level == 1) {
      for (const std::string& line : splitWords(roomText(c, "expedition.sacrifice.mythic.nightLootText"), 56)) tooltip_.push_back(line);
      if (done) tooltip_.push_back(roomNumber(v, v.mythic.eliteKills) + "/12");
    }
    if (level == 2)
      for (const std::string& line : splitWords(roomText(c, "expedition.sacrifice.mythic.awakeningText"), 56)) tooltip_.push_back(line);
  }
}

// Works out the label and whether the button can act, first for the common milestones and then,
// once those are complete, for the mythic levels. It also stores the button's rectangle in the
// context and draws a line of text beneath it.
void SacrificeRoomRenderer::drawButton(CanvasContext ctx, RenderContext& c, const SacrificeRoomView& v, double centerX,
                                       double top) {
  const SacrificeStanding& s = v.standing;
  const int level = commonSacrificeMilestoneLevel(s);
  const double target = commonSacrificeMilestoneTarget(s);
  // Without a target nothing remains, which moves the label and the enabled test on to the
  // expansion purchase.
  const double remaining =
      target > 0 ? commonSacrificeMilestoneCostByTarget(target) - commonSacrificeMilestoneProgressByTarget(s.count, target) : 0;
  const bool purchasable = canUnlockCommonMilestoneExpansion(s);
  const bool streaming = v.flowActive;
  std::string label;
  bool enabled;
  // The order is the priority: a running cast or flow hides the other labels, and paying skill
  // points comes before buying the expansion.
  if (v.castTimer > 0 || streaming) label = roomText(c, "misc.sacrificeActionBusy");
  else if (remaining > 0 && v.skillPointsOwned >= 1) label = roomText(c, "expedition.sacrifice.hold.hold");
  else if (purchasable) label = withValue(roomText(c, "misc.sacrificeActionAura"), "amount", roomNumber(v, v.expansionCost));
  else if (s.expansionUnlocked && s.parrotReqwibs < 1) label = roomText(c, "misc.needParrotReqwibI");
  else if (remaining <= 0) label = roomText(c, "misc.milestonesCompleted");
  else label = roomText(c, "misc.sacrificeActionNoPoints");
  // While a milestone still needs points, one owned skill point is enough; otherwise the whole
  // expansion price must be at hand.
  if (remaining > 0) enabled = v.skillPointsOwned >= 1;
  else enabled = purchasable && v.spiritAuraOwned >= v.expansionCost;
  // With the common milestones complete, the mythic state replaces both results from above, except
  // that a running flow keeps its busy label.
  if (level >= COMMON_SACRIFICE_MILESTONE_COUNT) {
    const MythicSacrificeRecord& m = v.mythic;
    bool payable = false;
    // The level is checked against the maximum before it indexes the contributions. Either
    // currency alone makes the level payable, as long as its own part is not yet covered.
    if (s.parrotReqwibs >= 3 && m.level < MYTHIC_SACRIFICE_MAX_LEVEL) {
      const MythicSacrificeCost cost = mythicSacrificeCost(m.level + 1);
      const auto& paid = m.contributions[static_cast<std::size_t>(m.level)];
      payable = (v.skillPointsOwned >= 1 && paid.skillPoints < cost.skillPoints) ||
                (v.mythicAuraOwned >= 1 && paid.aura < cost.aura);
    }
    if (!streaming) {
      if (s.parrotReqwibs < 3) label = roomText(c, "expedition.sacrifice.mythic.requires");
      else if (m.level >= MYTHIC_SACRIFICE_MAX_LEVEL) label = roomText(c, "expedition.sacrifice.mythic.awakened");
      else label = roomText(c, payable ? "expedition.sacrifice.mythic.hold" : "expedition.sacrifice.mythic.needBoth");
    }
    enabled = payable;
  }
  // A running flow keeps the button lit even when the last point has just been spent.
  const bool lit = enabled || streaming;
  const double x = std::round(centerX - kButtonW / 2), y = std::round(top);
  c.sacrificeActionButton = RenderRect{x, y, kButtonW, kButtonH};
  // Hovering over the altar lights the button too; the altar's box is tested by distance from its
  // centre.
  const bool hovered = roomInside(mouseX_, mouseY_, x, y, kButtonW, kButtonH) ||
                       (std::abs(mouseX_ - SACRIFICE_ALTAR_CENTER_X) <= SACRIFICE_ALTAR_WIDTH / 2 &&
                        std::abs(mouseY_ - SACRIFICE_ALTAR_CENTER_Y) <= SACRIFICE_ALTAR_HEIGHT / 2);
  const char* face = streaming ? "#5b3f7a" : lit && hovered ? "#6f4f96" : lit ? "#3b4a60" : "#1d2740";
  const char* frame = lit && hovered ? "#2a1840" : "#0b0f1c";
  ctx.setFillStyle(frame);
  ctx.fillRect(x, y, kButtonW, kButtonH);
  // Light edges at the top and left and dark ones at the bottom and right make the raised look.
  // They lie within the 2 px frame, and the face starts another 2 px in.
  ctx.setFillStyle(lit ? "#9aa8d8" : "#3a4658");
  ctx.fillRect(x + 2, y + 2, kButtonW - 4, 2);
  ctx.fillRect(x + 2, y + 2, 2, kButtonH - 4);
  ctx.setFillStyle("#070a14");
  ctx.fillRect(x + 2, y + kButtonH - 4, kButtonW - 4, 2);
  ctx.fillRect(x + kButtonW - 4, y + 2, 2, kButtonH - 4);
  ctx.setFillStyle(face);
  ctx.fillRect(x + 4, y + 4, kButtonW - 8, kButtonH - 8);
  ctx.setFillStyle("rgba(255, 255, 255, 0.12)");
  ctx.fillRect(x + 4, y + 4, kButtonW - 8, 2);
  double labelShift = 0;
  if (remaining > 0) {
    ctx.save();
    if (!lit) ctx.setGlobalAlpha(0.65);
    if (v.coinSprite) {
      const int coin = static_cast<int>(std::floor(8 * c.time)) % 4;
      ctx.drawImage(v.coinSprite, coin * 16.0, 0, 16, 16, x + 12, y + (kButtonH - 18) / 2, 18, 18);
    } else {
      ctx.setFillStyle("#f4d35e");
      ctx.fillRect(x + 12, y + (kButtonH - 18) / 2, 18, 18);
    }
    ctx.restore();
    // The coin covers x + 12 to x + 30, so the centred label moves right to keep clear of it.
    labelShift = 8;
  }
  text_.setCanvasFont(ctx, "18px Tiny5");
  std::string shown = label;
  // 290 - 52 leaves 238 px for the label. The font has to be on the context before this
  // measurement, and the same font then draws the text.
  const double maxW = kButtonW - 52;
  if (text_.measureCanvasTextWidth(ctx, shown) > maxW) {
    while (!shown.empty() && text_.measureCanvasTextWidth(ctx, shown + "…") > maxW) shown.pop_back();
    shown += "…";
  }
  // The outlined draw takes alignment and baseline from the context, so both are set before it.
  // The centring also holds for the line below the button, which changes only the baseline.
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  text_.drawDirectCanvasOutlinedText(ctx, shown, x + kButtonW / 2 + labelShift, y + kButtonH / 2,
                                     lit && hovered ? "#ffffff" : lit ? "#edf5ff" : "#9aa8ba", "#080b16", 3);
  std::string below;
  if (streaming) {
    below = roomText(c, "expedition.sacrifice.hold.release");
  } else if (level >= COMMON_SACRIFICE_MILESTONE_COUNT) {
    below = roomNumber(v, v.skillPointsOwned) + " SP · " + roomNumber(v, v.mythicAuraOwned) + " " +
            roomText(c, "expedition.sacrifice.mythic.auraLabel");
  } else {
    below = withValue(roomText(c, "expedition.sacrifice.hold.available"), "amount", roomNumber(v, v.skillPointsOwned));
  }
  text_.setCanvasFont(ctx, "14px Tiny5");
  ctx.setTextBaseline(TextBaseline::Top);
  ctx.setFillStyle(streaming ? "#dfc4ef" : "#aab6c9");
  ctx.fillText(below, std::round(x + kButtonW / 2), std::round(y + kButtonH + 16));
}

// Paints the lines that the cards collected in this frame, in a box beside the mouse; no lines, no
// box.
void SacrificeRoomRenderer::drawTooltip(CanvasContext ctx, const RenderContext& c) {
  if (tooltip_.empty()) return;
  text_.setCanvasFont(ctx, "16px Tiny5");
  double width = 0;
  for (const std::string& line : tooltip_) width = std::max(width, text_.measureCanvasTextWidth(ctx, line));
  // Eight pixels of padding on each side and 12 px per line: three lines make 36 + 16 + 4 = 56 px.
  const double boxW = width + 16, boxH = 12.0 * static_cast<double>(tooltip_.size()) + 16 + 4;
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  // Dividing by the zoom turns the screen width into the room units used by the mouse and the box.
  const double viewLeft = c.cameraX, viewRight = c.cameraX + c.width / zoom;
  double left = mouseX_ - 15 - boxW;
  // The box normally lies left of the mouse. If it would pass the left margin it moves to the
  // right side, pulled back as needed to end 8 px before the view's right edge.
  if (left < viewLeft + 8) left = std::min(mouseX_ + 15, viewRight - 8 - boxW);
  const double top = mouseY_ + 15;
  ctx.setFillStyle("#1a1a1a");
  ctx.fillRect(left, top, boxW, boxH);
  ctx.setStrokeStyle("#f5deb3");
  ctx.setLineWidth(2);
  ctx.strokeRect(left + 1, top + 1, boxW - 2, boxH - 2);
  ctx.setTextAlign(TextAlign::Left);
  ctx.setTextBaseline(TextBaseline::Top);
  for (std::size_t i = 0; i < tooltip_.size(); ++i) {
    ctx.setFillStyle(i == 0 ? "#f5deb3" : "#cccccc");
    ctx.fillText(tooltip_[i], std::round(left + 8), std::round(top + 8 + 12.0 * static_cast<double>(i)));
  }
}

// The members are set before any drawing, since the cards, the button and the tooltip read them.
// Clearing tooltip_ here makes last frame's text vanish when the mouse has left the card.
void SacrificeRoomRenderer::renderPanel(CanvasContext ctx, RenderContext& c, const SacrificeRoomView& v) {
  mouseX_ = c.mouseX;
  mouseY_ = c.mouseY;
  now_ = c.time;
  reducedMotion_ = v.reducedMotion;
  tooltip_.clear();
  const SacrificeStanding& s = v.standing;
  const int level = commonSacrificeMilestoneLevel(s);
  const int visible = commonSacrificeVisibleMilestones(s);
  // Rounds up to whole pages of three: four visible milestones give (4 + 2) / 3 = 2. With three
  // parrot reqwibs there are seven pages, and index 6 holds the mythic cards.
  const int pages = s.parrotReqwibs >= 3 ? 7 : (visible + 2) / 3;
  const bool paging = (level >= 3 || s.parrotReqwibs >= 1) && pages > 1;
  const int page = std::clamp(v.page, 0, pages - 1);
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  const double viewW = c.width / zoom, viewH = c.height / zoom;
  // A wide desktop view lines the panel up with the mage's stand; narrower and mobile ones centre
  // it in what the camera shows.
  const bool wide = viewW >= 900 && !c.isMobileLayout;
  const double centerX = wide ? kStandX : c.cameraX + viewW / 2;
  double cardsTop = 119, buttonTop = 459;
  if (c.isMobileLayout) {
    // Dividing by the zoom keeps this margin at 60 screen pixels: at zoom 2 it is 30 room units.
    cardsTop = c.cameraY + 60 / zoom;
    buttonTop = c.cameraY + viewH - 82 - 24 / zoom;
  }
  const double left = centerX - 288;

  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  const auto drawPage = [&](int shownPage, double dx, bool tooltips) {
    for (int i = 0; i < 3; ++i) {
      const double x = left + dx + kCardStep * i;
      if (shownPage == 6 && s.parrotReqwibs >= 3) {
        drawMythicCard(ctx, c, v, i, x, cardsTop, tooltips);
      } else {
        // Page 1 with i = 2 gives 1 · 3 + 2 + 1 = 6. Places beyond the last milestone stay empty.
        const int milestone = shownPage * 3 + i + 1;
        if (milestone <= COMMON_SACRIFICE_MILESTONE_COUNT) drawCard(ctx, c, v, milestone, x, cardsTop, tooltips);
      }
    }
  };
  const int previous = std::clamp(v.previousPage, 0, pages - 1);
  const bool sliding = paging && v.pageTransitionTimer > 0 && previous != page;
  if (sliding) {
    // q runs from 0 to 1 as the timer falls. Both pages move together one row width apart: going
    // forward at q = 0.25, the old one is at -144 and the new one at 432.
    const double q = 1 - v.pageTransitionTimer / std::max(0.01, v.pageTransitionDuration);
    const double dir = page > previous ? 1 : page < previous ? -1 : v.pageDirection;
    ctx.save();
    ctx.beginPath();
    // The clip hides the page that is outside the row. Its height is the 110 px card plus 16 px
    // above and below.
    ctx.rect(left, cardsTop - 16, kRowW, 142);
    ctx.clip();
    // Tooltips are off for both pages while they move, so hovering works only on a page at rest.
    drawPage(previous, -kRowW * dir * q, false);
    drawPage(page, kRowW * dir * (1 - q), false);
    ctx.restore();
  } else {
    if (page == 6 && s.parrotReqwibs >= 3) {
      text_.setCanvasFont(ctx, "16px Tiny5");
      ctx.setTextAlign(TextAlign::Center);
      ctx.setTextBaseline(TextBaseline::Bottom);
      ctx.setFillStyle("#dfbcee");
      ctx.fillText(roomText(c, "expedition.sacrifice.mythic.title") + " · " + roomNumber(v, v.mythicAuraOwned) + " " +
                       roomText(c, "expedition.sacrifice.mythic.auraLabel"),
                   std::round(left + kRowW / 2), std::round(cardsTop - 10));
    }
    drawPage(page, 0, true);
  }

  if (paging) {
    // Half a card height down minus half an arrow height centres the arrows on the cards. The same
    // rectangles are stored in the context, drawn and tested for hovering.
    const double arrowY = cardsTop + 55 - 15;
    const RenderRect leftArrow{left - 10 - 30, arrowY, 30, 30}, rightArrow{left + kRowW + 10, arrowY, 30, 30};
    c.sacrificeMilestonePageLeftArrow = leftArrow;
    c.sacrificeMilestonePageRightArrow = rightArrow;
    const auto arrow = [&](const RenderRect& r, bool enabled, const char* glyph) {
      const bool hover = roomInside(mouseX_, mouseY_, r.x, r.y, r.w, r.h);
      ctx.setGlobalAlpha(!enabled ? 0.35 : hover ? 1 : 0.86);
      ctx.setFillStyle("rgba(11, 15, 25, 0.9)");
      ctx.fillRect(r.x, r.y, r.w, r.h);
      ctx.setStrokeStyle(enabled ? "#9cc8ff" : "#3a4658");
      ctx.setLineWidth(2);
      ctx.strokeRect(r.x + 1, r.y + 1, r.w - 2, r.h - 2);
      text_.setCanvasFont(ctx, "20px Tiny5");
      ctx.setTextAlign(TextAlign::Center);
      ctx.setTextBaseline(TextBaseline::Middle);
      ctx.setFillStyle("#edf5ff");
      ctx.fillText(glyph, r.x + r.w / 2, r.y + r.h / 2);
      ctx.setGlobalAlpha(1);
    };
    arrow(leftArrow, page > 0, "<");
    arrow(rightArrow, page < pages - 1, ">");
  }

  // The stream: sparkles from the altar to the target's card while a hold streams into the shown page.
  const double target = commonSacrificeMilestoneTarget(s);
  if (v.flowActive && !sliding) {
    int card = -1;
    // Card 3 or higher fails the range test below, so nothing streams to it.
    if (level >= COMMON_SACRIFICE_MILESTONE_COUNT && page == 6) card = v.mythic.level;
    else if (target > 0) {
      const int milestone = commonSacrificeMilestoneLevelByTarget(target);
      // Milestone 5 lies on page 4 / 3 = 1 as card 4 % 3 = 1, the middle one. A target on another
      // page leaves card at -1 and draws no stream.
      if ((milestone - 1) / 3 == page) card = (milestone - 1) % 3;
    }
    if (card >= 0 && card < 3) {
      const double sx = c.isMobileLayout ? centerX : SACRIFICE_FLIGHT_END_X;
      const double sy = c.isMobileLayout ? buttonTop : SACRIFICE_FLIGHT_END_Y;
      const double ex = left + kCardStep * card + kCardW / 2, ey = cardsTop + kCardH;
      for (int i = 0; i < 7; ++i) {
        // The seven sparkles share one path, spaced a seventh apart; fmod sends each back to the
        // start after 1 / 1.4, about 0.7 s.
        const double t = std::fmod(c.time * 1.4 + i / 7.0, 1.0);
        // The sideways sway shrinks with 1 - t, so the sparkles meet at the middle of the card's
        // lower edge.
        const double x = sx + (ex - sx) * t + std::sin(c.time * 6 + i) * 6 * (1 - t);
        const double y = sy + (ey - sy) * t;
        // The sine is zero at both ends of the path, which hides the jump from the card back to
        // the start.
        ctx.setGlobalAlpha(std::sin(t * kRoomPi));
        ctx.setFillStyle(i % 2 ? "#efcc83" : "#d7b8ef");
        ctx.fillRect(std::round(x) - 1, std::round(y) - 1, 3, 3);
      }
      ctx.setGlobalAlpha(1);
    }
  }

  // The button is painted over the stream, and the tooltip over both.
  drawButton(ctx, c, v, centerX, buttonTop);
  drawTooltip(ctx, c);
  ctx.restore();
}

}  // namespace qwib
