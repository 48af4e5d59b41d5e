/*
 * Draws the hub's floor wheel and the skill-point coins flying to the level bar.
 * drawExpeditionFloorWheel() takes a finished layout and paints the cards as shadow, body, accent
 * strip, floor line and wrapped title, then the day and night buttons.
 * drawExpeditionSkillPointFlights() asks the flights for positions and skillPointCoinLook() for
 * size, fade and frame. Neither keeps state between calls, and both wrap their canvas changes in
 * save and restore.
 */
#include "game/render/expedition_floor_wheel_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/browser/canvas2d.h"

namespace qwib {

namespace {

std::string wheelFont(double px) { return "bold " + std::to_string(static_cast<int>(px)) + "px FashionBitmap16, monospace"; }

// Splits on the space character only; runs of spaces give no empty words, so a blank title yields
// an empty list.
std::vector<std::string> wheelWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Stroke before fill: the fill then covers the inner half of the 3-pixel outline and the letters
// keep their full weight.
void outlinedWheelText(CanvasContext& ctx, const std::string& text, double x, double y, std::string_view fill,
                       std::string_view outline) {
  ctx.setStrokeStyle(outline);
  ctx.setLineWidth(3);
  ctx.strokeText(text, x, y);
  ctx.setFillStyle(fill);
  ctx.fillText(text, x, y);
}

}  // namespace

// Packs words greedily at each size and stops at the first size that fits. From 14 px the sizes
// tried are 14, 12 and 10; from 13 px they are 13 and 11, since 9 would be below the floor. An
// empty title gives two empty lines.
WrappedWheelTitle wrapWheelTitle(const std::string& title, double maxWidth, double fontPx,
                                 const std::function<double(const std::string&, double)>& measure) {
  const std::vector<std::string> words = wheelWords(title);
  WrappedWheelTitle out;
  for (double px = std::max(10.0, fontPx);; px -= 2) {
    std::vector<std::string> lines;
    bool fits = true;
    for (const std::string& w : words) {
      if (!lines.empty() && measure(lines.back() + " " + w, px) <= maxWidth) {
        lines.back() += " " + w;
      } else {
        lines.push_back(w);
      }
      // A single word wider than the line cannot be split, so it forces a smaller size.
      if (measure(lines.back(), px) > maxWidth) fits = false;
    }
    out = {};
    out.fontPx = px;
    if (!lines.empty()) out.first = lines[0];
    // What does not fit in two lines stays on the second.
    for (std::size_t i = 1; i < lines.size(); ++i) out.second += (i > 1 ? " " : "") + lines[i];
    // At the smallest size the result is taken even if it is still too wide.
    if ((fits && lines.size() <= 2) || px - 2 < 10) break;
  }
  return out;
}

void drawExpeditionFloorWheel(CanvasContext& ctx, const FloorWheelDrawInput& in) {
  if (!in.layout) return;
  const FloorWheelLayout& l = *in.layout;
  ctx.save();
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  // Rounded to an even size: an l.k of 1.3 gives 15.6, drawn as 16.
  const double fontPx = std::max(10.0, std::round(12 * l.k / 2) * 2);
  // Measuring changes the context's font, so a font must be set again after wrapping.
  const auto measure = [&ctx](const std::string& text, double px) {
    ctx.setFont(wheelFont(px));
    return ctx.measureText(text);
  };
  // The fading cards first, so the current ones lie on top.
  for (auto it = l.cards.rbegin(); it != l.cards.rend(); ++it) {
    const FloorWheelCard& c = *it;
    if (c.alpha <= 0.01) continue;
    const bool hovered = c.interactive && c.index == in.hoveredIndex;
    const double lift = hovered ? std::max(1.0, std::round(2 * l.k)) : 0;
    const double x = c.x - c.width / 2, y = c.y - c.height / 2 - lift;
    ctx.setGlobalAlpha(c.alpha * (c.available ? 1 : 0.82));
    const double shadow = std::max(2.0, 3 * l.k);
    ctx.setFillStyle(c.available ? "#291d33" : "#211e2a");
    ctx.fillRect(x, y + shadow, c.width, c.height);
    ctx.setFillStyle(c.available ? "#493653" : "#383343");
    ctx.fillRect(x, y, c.width, c.height);
    const FloorColors& colors = expeditionFloorColors(c.floor);
    ctx.setFillStyle(colors.accent);
    ctx.fillRect(x, y, c.width, std::max(2.0, 2 * l.k));
    const FloorWheelCardTexts texts = in.texts ? in.texts(c) : FloorWheelCardTexts{};
    const bool night = c.mode == FloorWheelMode::Night;
    // The card's share of its full width at this l.k. With a base font of 24 px, a card at half
    // width gets 12 px; the result is even and never below 10.
    const double scale = c.width / (kFloorWheelCardWidth * l.k);
    const double px = std::max(10.0, std::round(fontPx * scale / 2) * 2);
    ctx.setFont(wheelFont(px));
    if (night) {
      outlinedWheelText(ctx, texts.floorLine, c.x, y + c.height * 0.3, "#e4d8a2", "#101827");
    } else if (c.available) {
      outlinedWheelText(ctx, texts.floorLine, c.x, y + c.height * 0.3, "#3b2945", "#edf0ed");
    } else {
      outlinedWheelText(ctx, texts.floorLine, c.x, y + c.height * 0.3, "#e0e3e1", "#393342");
    }
    const WrappedWheelTitle title = wrapWheelTitle(texts.title, c.width - 8, px, measure);
    ctx.setFont(wheelFont(title.fontPx));
    const std::string_view titleColor = !c.available ? "#d0d4d6" : night ? "#b8cbff" : colors.title;
    if (title.second.empty()) {
      outlinedWheelText(ctx, title.first, c.x, y + c.height * 0.68, titleColor, "#3b2945");
    } else {
      outlinedWheelText(ctx, title.first, c.x, y + c.height * 0.58, titleColor, "#3b2945");
      outlinedWheelText(ctx, title.second, c.x, y + c.height * 0.84, titleColor, "#3b2945");
    }
  }
  // progress serves as the buttons' opacity; an unusable button is dimmed to 60 % of it.
  for (const FloorWheelButton* b : {&l.dayButton, &l.nightButton}) {
    if (b->progress <= 0.01) continue;
    ctx.setGlobalAlpha(b->progress * (b->usable ? 1 : 0.6));
    const double x = b->x - b->width / 2, y = b->y - b->height / 2;
    ctx.setFillStyle("#211e2a");
    ctx.fillRect(x, y + 3 * l.k, b->width, b->height);
    ctx.setFillStyle(b->selected ? (b->mode == FloorWheelMode::Night ? "#3b4a7a" : "#6da03f") : "#383343");
    ctx.fillRect(x, y, b->width, b->height);
    ctx.setFont(wheelFont(fontPx));
    outlinedWheelText(ctx, b->mode == FloorWheelMode::Night ? in.nightLabel : in.dayLabel, b->x, b->y, "#edf0ed",
                      "#291d33");
  }
  ctx.restore();
}

// progress is clamped first, so out-of-range values keep the end looks. At 0.94 the coin is 0.06 /
// 0.12 = half opaque, and at 1 it is fully transparent, which makes the caller skip it.
SkillPointCoinLook skillPointCoinLook(const SkillPointFlight& flight, double progress) {
  SkillPointCoinLook look;
  const double p = std::clamp(progress, 0.0, 1.0);
  look.size = kSkillPointCoinBaseSize * (0.7 + 0.35 * (1 - p));
  look.alpha = p > 1 - kSkillPointCoinFadeShare ? (1 - p) / kSkillPointCoinFadeShare : 1;
  const double t = std::max(0.0, flight.elapsed);
  look.frame = static_cast<int>(std::floor(t / SkillPointFlights::FRAME_SECONDS)) % SkillPointFlights::COIN_FRAMES;
  return look;
}

void drawExpeditionSkillPointFlights(CanvasContext& ctx, const SkillPointFlights& flights, double screenWidth,
                                     ImageId coinSheet) {
  if (flights.flights().empty()) return;
  ctx.save();
  // Without smoothing the 16-pixel cells keep hard edges when scaled.
  ctx.setImageSmoothingEnabled(false);
  for (const SkillPointFlight& f : flights.flights()) {
    const SkillPointFlightPoint p = flights.pointOf(f, screenWidth);
    if (!p.visible) continue;
    const SkillPointCoinLook look = skillPointCoinLook(f, p.progress);
    if (look.alpha <= 0) continue;
    ctx.setGlobalAlpha(look.alpha);
    const double left = std::round(p.x - look.size / 2), top = std::round(p.y - look.size / 2);
    if (coinSheet) {
      constexpr double kCell = 16;
      ctx.drawImage(coinSheet, look.frame * kCell, 0, kCell, kCell, left, top, look.size, look.size);
      continue;
    }
    // The sheet has not loaded: a plain coin of the same size.
    const double inset = std::round(look.size * 0.1);
    // A dark square with a lighter one a pixel smaller on each side, standing in for the rim and
    // face.
    ctx.setFillStyle("#7a4f12");
    ctx.fillRect(left + inset, top + inset, look.size - 2 * inset, look.size - 2 * inset);
    ctx.setFillStyle("#f5c542");
    ctx.fillRect(left + inset + 1, top + inset + 1, look.size - 2 * inset - 2, look.size - 2 * inset - 2);
  }
  ctx.restore();
}

}  // namespace qwib
