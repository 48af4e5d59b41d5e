/*
 * Turns one frame's FishingHudView and RenderContext into canvas drawing: bars and catch cards in
 * screen space, rod and leaps in world space. Slot and button boxes come from fishingHudLayout,
 * and hitFishingHud tests points against that same layout, so drawing and input share one
 * geometry. Movement is computed from c.time with sines, so no animation state passes from frame
 * to frame; what the renderer keeps is its cache of tinted images, shared by slots, cards and
 * leaps. renderHud sets the opacity and text baseline its helpers rely on, and each public draw
 * call restores the canvas state it changes.
 */
#include "game/render/fishing_hud_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "game/base/js_text.h"
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/data/rod_looks.h"
#include "game/render/render_context.h"
#include "game/render/rod_drawing.h"
#include "game/render/render_text.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

constexpr double kHudSlotSize = 50;
constexpr double kHudSlotSpacing = 8;
// The wider space between the second and third slot, splitting the row into rod and bait, then
// hook and lure.
constexpr double kHudSlotMiddleGap = 28;
constexpr double kHudSlotsBottom = 54;
constexpr double kHudCastHeight = 32;
constexpr double kHudCastMaxWidth = 180;
constexpr double kHudCastAboveSlots = 12;
constexpr double kHudPopupWidth = 240;
constexpr double kHudPopupHeight = 176;
constexpr double kHudPopupGap = 20;
constexpr const char* kHudFont = "Pixel Operator Mono";
constexpr const char* kHudSlotLabelKeys[4] = {"fishing.hud.slotRod", "fishing.hud.slotBait", "fishing.hud.slotHook",
                                              "fishing.hud.slotLure"};
constexpr const char* kHudSlotColors[4] = {"#4cc9f0", "#f5b041", "#b07cd8", "#b07cd8"};

// Sizes are rounded to whole pixels after scaling: 12 at scale 0.8 is 9.6 and gives a 10px font.
// The family name contains spaces, so it has to be quoted in the font string.
std::string hudFont(double px, bool bold = true) {
  return std::string(bold ? "bold " : "") + js::numberToString(std::round(px)) + "px \"" + kHudFont + "\"";
}

// Without a translator the key itself is shown, so the HUD still draws readable labels.
std::string hudText(const RenderContext& c, std::string_view key) {
  return c.translate ? c.translate(key) : std::string(key);
}

// Only the first "{value}" is replaced (7 is its length); a translation without the placeholder
// comes back unchanged.
std::string replaceValue(std::string text, std::string_view value) {
  const size_t at = text.find("{value}");
  if (at != std::string::npos) text.replace(at, 7, value);
  return text;
}

// All four edges count as inside.
bool rectHas(const Rect& r, double x, double y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// The pointer in screen pixels (the input keeps it in world pixels).
void pointerOnScreen(const RenderContext& c, double& x, double& y) {
  // A zoom of zero or less is read as 1. With the mouse at world 150, the camera at 100 and zoom
  // 2, the result is 100 screen pixels.
  const double z = c.zoom > 0 ? c.zoom : 1;
  x = (c.mouseX - c.cameraX) * z;
  y = (c.mouseY - c.cameraY) * z;
}

// Words broken into lines no wider than `width`; at most `maxLines` (the last one cut).
std::vector<std::string> wrapHudWords(RenderText& fonts, CanvasContext& ctx, const std::string& text, double width,
                                      int maxLines) {
  // Greedy filling: a word joins the current line while the joined text still fits. Widths are
  // measured on ctx, so the caller sets the font it will draw with before calling.
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    const std::string word = text.substr(i, j - i);
    i = j + 1;
    // Repeated spaces produce empty words, which are skipped, so the drawn text has single spaces.
    if (word.empty()) continue;
    const std::string tryLine = line.empty() ? word : line + " " + word;
    // The check for an empty line lets a single word wider than `width` stand alone, unbroken,
    // instead of pushing an empty line before it.
    if (!line.empty() && fonts.measureCanvasTextWidth(ctx, tryLine) > width) {
      lines.push_back(line);
      line = word;
      // The word just moved into `line` and everything after it are dropped here, with no
      // ellipsis.
      if (static_cast<int>(lines.size()) == maxLines) return lines;
    } else {
      line = tryLine;
    }
  }
  if (!line.empty() && static_cast<int>(lines.size()) < maxLines) lines.push_back(line);
  return lines;
}

}  // namespace

// Works from the bottom up: slots sit a fixed scaled distance above the screen's lower edge and
// the cast button above them. For an 800 x 600 screen at scale 1 the row is 244 wide, the slots
// start at x 278, 336, 414 and 472 with their top at 496, and the button covers 310 to 490 from y
// 452.
FishingHudLayout fishingHudLayout(double screenWidth, double screenHeight, double userScale) {
  FishingHudLayout l;
  const double s = userScale > 0 ? userScale : 1;
  l.scale = s;
  const double size = kHudSlotSize * s;
  // Four slots have three gaps: two normal ones and the middle one. The loop below must add the
  // same gaps or the row is no longer centred.
  const double rowWidth = (4 * kHudSlotSize + 2 * kHudSlotSpacing + kHudSlotMiddleGap) * s;
  double x = std::round((screenWidth - rowWidth) / 2);
  const double top = screenHeight - kHudSlotsBottom * s - size;
  for (int i = 0; i < 4; ++i) {
    l.slots[i] = {x, top, x + size, top + size};
    x += size + (i == 1 ? kHudSlotMiddleGap : kHudSlotSpacing) * s;
  }
  // On a narrow screen the button keeps 12 px free at each side: at width 180 and scale 1 it
  // becomes 156 wide.
  const double castW = std::min(kHudCastMaxWidth * s, screenWidth - 24);
  const double castH = kHudCastHeight * s;
  const double castTop = top - kHudCastAboveSlots * s - castH;
  const double castLeft = std::round((screenWidth - castW) / 2);
  l.castButton = {castLeft, castTop, castLeft + castW, castTop + castH};
  return l;
}

FishingHudHit hitFishingHud(const FishingHudLayout& layout, double x, double y) {
  // The bob is at most 2 px: the hit areas stay put, a little larger than the drawn boxes.
  auto grown = [](const Rect& r) { return Rect{r.left, r.top - 2, r.right, r.bottom + 2}; };
  if (rectHas(grown(layout.castButton), x, y)) return {FishingHudHit::Kind::Cast, -1};
  for (int i = 0; i < 4; ++i)
    if (rectHas(grown(layout.slots[i]), x, y)) return {FishingHudHit::Kind::Slot, i};
  // The default hit: kind None and slot -1.
  return {};
}

std::string_view fishingSlotTab(int slot) {
  switch (slot) {
    case 0:
      return "rods";
    case 1:
      return "bait";
    case 2:
      return "hooks";
    case 3:
      return "lures";
    default:
      // Also the answer for slot -1, which a hit on the button or on nothing carries.
      return "";
  }
}

// The states are tested in order of priority: casting hides reeling, and both hide a cooldown.
// Exactly one of labelKey and cooldownText is filled.
CastButtonFace castButtonFace(const FishingHudView& v, bool mobile) {
  CastButtonFace f;
  if (v.isCasting) {
    f.labelKey = "fishing.hud.casting";
  } else if (v.isFishing) {
    f.labelKey = "fishing.hud.reeling";
  } else if (v.fishingCooldown > 0) {
    // One decimal: 1.46 shows as "1.5s". Even a remainder that rounds to "0.0s" leaves the text
    // non-empty, which is how drawCastButton recognises the cooldown.
    f.cooldownText = js::toFixed(v.fishingCooldown, 1) + "s";
  } else {
    f.labelKey = "fishing.hud.cast";
    f.prefixSpace = !mobile;
  }
  return f;
}

void FishingHudRenderer::renderHud(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v) {
  // The popup can show without the bars, so both must be absent before the frame is skipped.
  if (!v.barsShown && v.catches.empty()) return;
  ctx.save();
  // The lower bound keeps the HUD visible: an opacity of 0 is drawn at 0.2.
  ctx.setGlobalAlpha(std::clamp(v.opacity, 0.2, 1.0));
  // The helpers' text positions are line centres; with another baseline each label would shift
  // vertically.
  ctx.setTextBaseline(TextBaseline::Middle);
  if (v.barsShown) {
    const FishingHudLayout layout = fishingHudLayout(c.width, c.height, v.userScale);
    drawXpBar(ctx, c, v, layout.scale);
    drawCastButton(ctx, c, v, layout);
    drawSlots(ctx, c, v, layout);
  }
  // Drawn last, so the cards lie over the bars where they meet.
  drawPopup(ctx, c, v);
  ctx.restore();
}

// The level box, gap and bar are centred as one group, 254 px wide at scale 1. The stroke colour
// and line width set for the box are used again for the bar's frame.
void FishingHudRenderer::drawXpBar(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v, double s) {
  const double barW = 200 * s, barH = 24 * s, boxW = 48 * s, gap = 6 * s;
  const double left = std::round((c.width - (boxW + gap + barW)) / 2);
  const double top = std::round(16 * s);
  // The level box.
  ctx.setFillStyle("#1a1c2c");
  ctx.fillRect(left, top, boxW, barH);
  ctx.setStrokeStyle("#5dade2");
  ctx.setLineWidth(2);
  ctx.strokeRect(left, top, boxW, barH);
  text_.setCanvasFont(ctx, hudFont(12 * s));
  ctx.setTextAlign(TextAlign::Center);
  ctx.setFillStyle("#ffffff");
  ctx.fillText(replaceValue(hudText(c, "fishing.levelValue"), js::numberToString(v.level)), left + boxW / 2,
               top + barH / 2);
  // The bar.
  const double barLeft = left + boxW + gap;
  // A needed amount of zero gives an empty bar instead of a division by zero. XP beyond the goal
  // fills the bar but no more: 150 of 100 draws full while the text still reads "150 / 100".
  const double fraction = v.xpNeeded > 0 ? std::clamp(v.xp / v.xpNeeded, 0.0, 1.0) : 0;
  ctx.setFillStyle("#1a1c2c");
  ctx.fillRect(barLeft, top, barW, barH);
  ctx.setFillStyle("#5dade2");
  ctx.fillRect(barLeft, top, barW * fraction, barH);
  ctx.strokeRect(barLeft, top, barW, barH);
  ctx.setFillStyle("#ffffff");
  ctx.fillText(js::numberToString(std::floor(std::max(0.0, v.xp))) + " / " +
                   js::numberToString(std::floor(std::max(0.0, v.xpNeeded))),
               barLeft + barW / 2, top + barH / 2);
  // The moneta multiplier under it.
  text_.setCanvasFont(ctx, hudFont(11 * s));
  ctx.setFillStyle("#f7dd72");
  ctx.fillText(replaceValue(hudText(c, "fishing.hud.moneta"), js::toFixed(v.monetaMultiplier, 2)), c.width / 2,
               top + barH + 12 * s);
}

void FishingHudRenderer::drawCastButton(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v,
                                        const FishingHudLayout& layout) {
  // The face supplies the text, while the colours are chosen below; both test the states in the
  // same order, so label and colour agree.
  const CastButtonFace face = castButtonFace(v, c.isMobileLayout);
  const Rect r = layout.castButton;
  const double bob = 1.5 * std::sin(c.time * 3);
  const double x = r.left, y = r.top + bob, w = r.right - r.left, h = r.bottom - r.top;
  double px = 0, py = 0;
  pointerOnScreen(c, px, py);
  // Tested on the resting box, not the bobbing one, so the colour doesn't flicker with a still
  // pointer at the edge. Only the ready state uses it.
  const bool hovered = rectHas(r, px, py);
  ctx.setFillStyle("#1a1c2c");
  ctx.fillRect(x - 2, y - 2, w + 4, h + 4);
  if (v.isCasting) {
    ctx.setFillStyle("#1f4f7a");
    ctx.fillRect(x, y, w, h);
    ctx.setFillStyle("#3498db");
    // The bright part grows from the left: progress 0.25 on a 180 px button fills 45 px.
    ctx.fillRect(x, y, w * std::clamp(v.castingProgress, 0.0, 1.0), h);
  } else if (v.isFishing) {
    // Here the bright colour is laid down first and the dark remainder over its right end: at 0.75
    // done, the last 45 of 180 px are dark.
    const double done = std::clamp(v.fishingProgress, 0.0, 1.0);
    ctx.setFillStyle("#e67e22");
    ctx.fillRect(x, y, w, h);
    ctx.setFillStyle("#8a4a14");  // the reel still to go
    ctx.fillRect(x + w * done, y, w * (1 - done), h);
  } else if (!face.cooldownText.empty()) {
    ctx.setFillStyle("#7f8c8d");
    ctx.fillRect(x, y, w, h);
  } else {
    ctx.setFillStyle(hovered ? "#58d68d" : "#2ecc71");
    ctx.fillRect(x, y, w, h);
  }
  std::string label = face.cooldownText.empty() ? hudText(c, face.labelKey) : face.cooldownText;
  if (face.prefixSpace) label = hudText(c, "fishing.hud.spacePrefix") + label;
  text_.setCanvasFont(ctx, hudFont(14 * layout.scale));
  ctx.setTextAlign(TextAlign::Center);
  ctx.setFillStyle("#ffffff");
  ctx.fillText(label, x + w / 2, y + h / 2);
}

void FishingHudRenderer::drawSlots(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v,
                                   const FishingHudLayout& layout) {
  const double s = layout.scale;
  for (int i = 0; i < 4; ++i) {
    const Rect r = layout.slots[i];
    // The 0.7 phase step per slot makes the row move as a wave instead of as one block.
    const double bob = 2 * std::sin(c.time * 2.4 + i * 0.7);
    const double x = r.left, y = r.top + bob, size = r.right - r.left;
    const FishingEquipmentSlot& slot = v.slots[i];
    ctx.setFillStyle("rgba(26, 28, 44, 0.85)");
    ctx.fillRect(x, y, size, size);
    ctx.setStrokeStyle(kHudSlotColors[i]);
    ctx.setLineWidth(2);
    ctx.strokeRect(x, y, size, size);
    ctx.setTextAlign(TextAlign::Center);
    text_.setCanvasFont(ctx, hudFont(9 * s));
    ctx.setFillStyle(kHudSlotColors[i]);
    ctx.fillText(hudText(c, kHudSlotLabelKeys[i]), x + size / 2, y - 7 * s);
    // The box and its label are already drawn at this point, so an empty slot still says what
    // belongs in it.
    if (slot.itemId.empty()) {
      text_.setCanvasFont(ctx, hudFont(18 * s));
      ctx.setFillStyle("#95a5a6");
      ctx.fillText("-", x + size / 2, y + size / 2);
      continue;
    }
    const double icon = 32 * s;
    // Anything but a loaded image takes the square further down, so the slot isn't blank while its
    // picture is on the way.
    const ImageInfo info = slot.icon ? images_.info(slot.icon) : ImageInfo{};
    if (info.state == ImageState::Loaded) {
      // No tinted copy is requested for an untinted item or an image without a width. If the cache
      // returns none, the plain icon is drawn.
      const CanvasId tinted =
          slot.tint.empty() || info.width <= 0 ? CanvasId{} : filtered_.get(slot.icon, info.width, info.height, slot.tint);
      if (tinted)
        ctx.drawImage(tinted, x + (size - icon) / 2, y + (size - icon) / 2, icon, icon);
      else
        ctx.drawImage(slot.icon, x + (size - icon) / 2, y + (size - icon) / 2, icon, icon);
    } else {
      ctx.setFillStyle(kHudSlotColors[i]);
      ctx.fillRect(x + size / 2 - 6 * s, y + size / 2 - 6 * s, 12 * s, 12 * s);
    }
    // Zero is a real stock and shows "0"; only a negative count hides the number.
    if (slot.count >= 0) {
      text_.setCanvasFont(ctx, hudFont(10 * s));
      ctx.setTextAlign(TextAlign::Right);
      ctx.setFillStyle("#ffffff");
      ctx.fillText(js::numberToString(std::floor(slot.count)), x + size - 3 * s, y + size - 7 * s);
    }
  }
}

void FishingHudRenderer::drawPopup(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v) {
  if (v.catches.empty()) return;
  // The popup scales by layout and width alone, not by userScale. At 0.66 a pair of cards is 330
  // px wide and fits a 400 px screen.
  const double scale = c.isMobileLayout ? (c.width <= 400 ? 0.66 : 0.72) : 1;
  // At most two cards are drawn; further catches are ignored.
  const int n = std::min<int>(2, static_cast<int>(v.catches.size()));
  // With the origin at the screen's centre, one card starts at -120; two span 500 and start at
  // -250 and 10.
  const double total = n * kHudPopupWidth + (n - 1) * kHudPopupGap;
  ctx.save();
  ctx.translate(c.width / 2, c.height * 0.2);
  ctx.scale(scale, scale);
  for (int i = 0; i < n; ++i) {
    drawCatchCard(ctx, c, v.catches[i], -total / 2 + i * (kHudPopupWidth + kHudPopupGap), 0, i == 1);
  }
  ctx.restore();
}

void FishingHudRenderer::drawCatchCard(CanvasContext& ctx, const RenderContext& c, const FishCatchCard& card, double x,
                                       double y, bool second) {
  const double w = kHudPopupWidth, h = kHudPopupHeight, cx = x + w / 2;
  // The shadow is confined to this save and restore, so only the box glows; left set, it would
  // blur the border and the text too.
  ctx.save();
  if (card.shiny) {
    ctx.setShadowColor("#ffd700");
    ctx.setShadowBlur(16);
  }
  ctx.setFillStyle("rgba(26, 28, 44, 0.92)");
  ctx.fillRect(x, y, w, h);
  ctx.restore();
  ctx.setStrokeStyle(card.shiny ? "#ffd700" : "#5dade2");
  ctx.setLineWidth(card.shiny ? 3 : 2);
  ctx.strokeRect(x, y, w, h);
  ctx.setTextAlign(TextAlign::Center);
  text_.setCanvasFont(ctx, hudFont(14));
  // Being second wins over being shiny in the title, though a shiny second card keeps its gold
  // glow, border and name prefix.
  const char* titleKey =
      second ? "fishing.hud.doubleCatch" : card.shiny ? "fishing.hud.shinyCatch" : "fishing.hud.fishCaught";
  ctx.setFillStyle(second || card.shiny ? "#ffd700" : "#ffffff");
  ctx.fillText(hudText(c, titleKey), cx, y + 16);
  drawFishIcon(ctx, card.icon, card.shiny, card.shinyHue, card.color, cx - 16, y + 30, 32);
  text_.setCanvasFont(ctx, hudFont(11));
  ctx.setFillStyle(card.rarityColor.empty() ? "#ffffff" : card.rarityColor);
  ctx.fillText(hudText(c, card.rarityKey), cx, y + 74);
  text_.setCanvasFont(ctx, hudFont(13));
  ctx.setFillStyle("#ffffff");
  std::string name = card.name;
  if (card.shiny) name = hudText(c, "fishing.hud.shinyPrefix") + " " + name;
  // The last argument limits the width to 228 px: the canvas squeezes a longer name instead of
  // letting it leave the card.
  ctx.fillText(name, cx, y + 92, w - 12);
  // The mass, then the record mark after it.
  text_.setCanvasFont(ctx, hudFont(11, false));
  const std::string mass = js::toFixed(card.weightKg, 2) + " kg";
  if (card.record) {
    const std::string record = hudText(c, "fishing.hud.newRecord");
    // The two parts use different fonts, so each is measured in its own and the pair is centred by
    // their sum. Widths of 50 and 70 put the mass at cx - 60 and the mark at cx - 10.
    const double mw = text_.measureCanvasTextWidth(ctx, mass + " ");
    text_.setCanvasFont(ctx, hudFont(11));
    const double rw = text_.measureCanvasTextWidth(ctx, record);
    const double left = cx - (mw + rw) / 2;
    ctx.setTextAlign(TextAlign::Left);
    text_.setCanvasFont(ctx, hudFont(11, false));
    ctx.setFillStyle("#95a5a6");
    ctx.fillText(mass, left, y + 108);
    text_.setCanvasFont(ctx, hudFont(11));
    ctx.setFillStyle("#ffd700");
    ctx.fillText(record, left + mw, y + 108);
    // The description lines below are placed by their centre and need this alignment back.
    ctx.setTextAlign(TextAlign::Center);
  } else {
    ctx.setFillStyle("#95a5a6");
    ctx.fillText(mass, cx, y + 108);
  }
  text_.setCanvasFont(ctx, hudFont(10, false));
  ctx.setFillStyle("#d0d4e0");
  // Wrapped at 220 px. Four lines sit at y + 126, 139, 152 and 165, the last just inside the 176
  // px card.
  const std::vector<std::string> lines = wrapHudWords(text_, ctx, card.description, w - 20, 4);
  for (size_t i = 0; i < lines.size(); ++i) ctx.fillText(lines[i], cx, y + 126 + 13 * static_cast<double>(i));
}

void FishingHudRenderer::drawFishIcon(CanvasContext& ctx, ImageId icon, bool shiny, int hue, const std::string& color,
                                      double x, double y, double size) {
  const ImageInfo info = icon ? images_.info(icon) : ImageInfo{};
  // Until the image is usable a square of half the size stands in its middle: for size 32, 16 px
  // wide and inset by 8.
  if (info.state != ImageState::Loaded || info.width <= 0 || info.height <= 0) {
    ctx.setFillStyle(color);
    ctx.fillRect(x + size / 4, y + size / 4, size / 2, size / 2);
    return;
  }
  if (shiny) {
    // A baked copy: the context's filter is slow in software and missing in some web views.
    const std::string filter = "hue-rotate(" + std::to_string(hue) + "deg) saturate(1.4) brightness(1.1)";
    // If no tinted copy is returned, the shiny fish falls through to its plain icon.
    if (CanvasId tinted = filtered_.get(icon, info.width, info.height, filter)) {
      ctx.drawImage(tinted, x, y, size, size);
      return;
    }
  }
  ctx.drawImage(icon, x, y, size, size);
}

// ---- the rod, its line and bobber, and the leaps (world space) ----

namespace {

// Unsigned arithmetic wraps on overflow, and the bytes are read as unsigned, so a text hashes
// alike on every platform: "ab" gives 97 * 31 + 98 = 3105.
uint32_t fishJumpHash(std::string_view text) {
  uint32_t h = 0;
  for (unsigned char ch : text) h = h * 31u + ch;
  return h;
}

}  // namespace

// Paints back to front: line and bobber, glow, rod, then the aura at the tip. They share the base
// and tip computed first, so the parts stay joined while the rod sways.
void FishingHudRenderer::renderRod(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v) {
  if (!v.rodShown) return;
  const RodLook& look = rodLook(v.rodId);
  const double dir = c.facingRight ? 1 : -1;
  const double x = c.playerX, y = c.playerY - c.flyHeight;
  const double t = c.time;
  // Sine and cosine at the same rate carry the resting tip round a small ellipse instead of up and
  // down one line.
  const double h = 1.5 * std::sin(3.4 * t);
  const double g = 1.2 * std::cos(3.4 * t);
  const double baseX = x + 15 * dir, baseY = y - 5 + 0.35 * h;
  double tipX = x + dir * (40 + g), tipY = y - 30 - h;
  if (v.hasTarget && v.aimAtTarget) {
    const double dx = v.targetX - baseX, dy = v.targetY - baseY;
    const double d = std::hypot(dx, dy);
    // A target exactly on the base has no direction, so the resting tip is kept and nothing is
    // divided by zero. Otherwise the tip lies about 36 px towards it: an offset of (30, 40) has
    // length 50 and, without sway, moves the tip by (21.6, 28.8).
    if (d > 0) {
      tipX = baseX + dx / d * (36 + g);
      tipY = baseY + dy / d * (36 + g);
    }
  }
  ctx.save();
  // The line first, under the rod: off the bottom of the screen at the bridge.
  if (!v.catchFlying) {
    const bool bridge = mapHasRole(c.currentMap, "bridge");
    const double bob = 3 * std::sin(3 * t);
    const double bobX = v.hasTarget && !bridge ? v.targetX : tipX + 60 * dir;
    // Screen height divided by zoom is the height of the view in world pixels: 600 at zoom 2
    // covers 300. The extra 20 hides the line's end.
    const double bobY = bridge         ? c.cameraY + c.height / (c.zoom > 0 ? c.zoom : 1) + 20
                        : v.hasTarget ? v.targetY + bob
                                      : tipY + 140 + bob;
    const double sag = bridge ? 8 : 20;
    ctx.setStrokeStyle(look.line);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.moveTo(tipX, tipY);
    for (int i = 1; i <= 20; ++i) {
      const double s = i / 20.0;
      // A straight line plus a half sine: the sag is zero at both ends, so the line meets tip and
      // bobber, and greatest halfway.
      ctx.lineTo(tipX + (bobX - tipX) * s, tipY + (bobY - tipY) * s + std::sin(std::numbers::pi * s) * sag);
    }
    ctx.stroke();
    if (!bridge) {
      // At the bridge the bobber is in the water below the screen's edge.
      ctx.setFillStyle(look.bobberBottom);
      ctx.fillRect(bobX - 3, bobY, 6, 3);
      ctx.setFillStyle(look.bobberTop);
      ctx.fillRect(bobX - 3, bobY - 3, 6, 3);
    }
  }
  if (!look.glow.empty()) {
    // The rainbow turns 120 degrees of hue a second, a full circle in three: at t = 4, 480 wraps
    // to 120.
    const std::string glow = look.glow == "rainbow"
                                 ? "hsl(" + js::numberToString(std::fmod(std::floor(t * 120), 360)) + ", 90%, 65%)"
                                 : std::string(look.glow);
    ctx.setGlobalAlpha(0.45 + 0.2 * std::sin(t * 4));
    ctx.setStrokeStyle(glow);
    ctx.setLineWidth(5);
    ctx.setLineCap(LineCap::Round);
    ctx.beginPath();
    ctx.moveTo(baseX, baseY);
    ctx.lineTo(tipX, tipY);
    ctx.stroke();
    // The rod itself must be opaque; without this it would inherit the glow's pulsing alpha.
    ctx.setGlobalAlpha(1);
  }
  const ImageInfo icon = v.rodIcon ? images_.info(v.rodIcon) : ImageInfo{};
  if (look.drawIcon && icon.state == ImageState::Loaded) {
    // The icon's butt is at its lower left and its tip at its upper right: stretched along the rod.
    const double dx = tipX - baseX, dy = tipY - baseY;
    const double len = std::hypot(dx, dy);
    ctx.save();
    ctx.translate(baseX, baseY);
    // Canvas y points down, so the icon's butt-to-tip diagonal lies at -45 degrees; the added
    // quarter of pi brings it onto the rod's direction.
    ctx.rotate(std::atan2(dy, dx) + std::numbers::pi / 4);
    // The diagonal of a square is its side times the root of two, so this side makes the diagonal
    // exactly as long as the rod.
    const double side = len / std::numbers::sqrt2;
    ctx.drawImage(v.rodIcon, 0, -side, side, side);
    ctx.restore();
  } else {
    ctx.setLineCap(LineCap::Round);
    drawPlainRod(ctx, look, baseX, baseY, tipX, tipY);
  }
  if (!look.aura.empty()) {
    // Runs from 0 to 1, so the cross grows from 8 to 12 px while its alpha goes from 0.4 to 0.8.
    // Four dots circle it a quarter turn apart.
    const double pulse = 0.5 + 0.5 * std::sin(t * 5);
    ctx.setFillStyle(look.aura);
    ctx.setGlobalAlpha(0.4 + 0.4 * pulse);
    ctx.fillRect(tipX - 1, tipY - 4 - 2 * pulse, 2, 8 + 4 * pulse);
    ctx.fillRect(tipX - 4 - 2 * pulse, tipY - 1, 8 + 4 * pulse, 2);
    for (int i = 0; i < 4; ++i) {
      const double a = t * 2 + i * std::numbers::pi / 2;
      ctx.fillRect(tipX + 9 * std::cos(a) - 1, tipY + 9 * std::sin(a) - 1, 2, 2);
    }
  }
  ctx.restore();
}

// Computes each fish's place afresh from the clock and a hash, so a leap needs no stored motion.
void FishingHudRenderer::renderJumps(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v) {
  if (v.jumps.empty() || !mapHasRole(c.currentMap, "bridge")) return;
  const double z = c.zoom > 0 ? c.zoom : 1;
  const double bottom = c.cameraY + c.height / z;
  const double dir = c.facingRight ? 1 : -1;
  for (const FishJumpView& jump : v.jumps) {
    if (!fishJumpShowing(jump, c.time)) continue;
    const double startX = jump.originX ? *jump.originX + 100 : c.playerX + 100 * dir;
    const double startY = bottom + 150;
    for (size_t i = 0; i < jump.fish.size(); ++i) {
      const FishJumpFish& fish = jump.fish[i];
      const double begin = 0.08 * static_cast<double>(i);
      // Each later fish starts 0.08 s after the one before but has a shorter flight, so all land
      // together at kFishJumpSeconds. The second fish at 0.74 s is at 0.66 / 1.32 = 0.5, the top
      // of its leap.
      const double p = (c.time - jump.startTime - begin) / (kFishJumpSeconds - begin);
      if (p < 0 || p > 1) continue;
      // The same fish gets the same path in each frame. Two of one kind in a leap share the hash;
      // their index still separates them by start time and height.
      const uint32_t hash = fishJumpHash(fish.fishId + "|" + jump.owner + "|" + std::to_string(jump.id));
      const int32_t sh = static_cast<int32_t>(hash);
      const double side = (hash & 1u) ? 1 : -1;
      // The remainder keeps the sign, so it is taken before abs, which would overflow on the
      // lowest integer. The drift is 30 to 51 px: sh = -45 leaves -1 and gives 31.
      const double sideways = 30 + std::abs(sh % 22);
      const double extra = std::abs((sh >> 3) % 42);
      const double height = 400 + extra + 24 * static_cast<double>(i);
      // Climbs from 0 to 1 at p = 0.5 and falls back to 0. The split keeps both powers' bases
      // non-negative, as a fractional power of a negative number is NaN. At p = 0.25 the rise is
      // already about 0.77.
      const double rise = p <= 0.5 ? 1 - std::pow(1 - 2 * p, 2.15) : 1 - std::pow(2 * p - 1, 1.7);
      const double fx = startX + side * sideways * p;
      const double fy = startY - height * rise;
      // Size grows with the logarithm of the weight: 9 kg gives 1.35 and a first fish of 37.8 px.
      // The cap of 1.8 is reached near 192 kg, and a negative weight counts as zero.
      const double size = (i == 0 ? 28 : 24) * std::min(1.8, 1 + 0.35 * std::log10(std::max(0.0, fish.weightKg) + 1));
      ctx.save();
      ctx.translate(fx, fy);
      ctx.rotate((0.95 * p - 0.08) * side);
      drawFishIcon(ctx, fish.icon, fish.shiny, fish.shinyHue, fish.color, -size / 2, -size / 2, size);
      ctx.restore();
      // Splash lines where it leaves and where it falls back.
      if (p < 0.12 || p > 0.88) {
        ctx.setStrokeStyle("rgba(216, 242, 251, 0.8)");
        ctx.setLineWidth(2);
        ctx.beginPath();
        // Drawn in world coordinates after the fish's transform is undone: the marks follow the
        // fish sideways but stay on the view's lower edge.
        ctx.moveTo(fx - 10, bottom - 4);
        ctx.lineTo(fx - 4, bottom - 14);
        ctx.moveTo(fx + 10, bottom - 4);
        ctx.lineTo(fx + 4, bottom - 14);
        ctx.stroke();
      }
    }
  }
}

}  // namespace qwib
