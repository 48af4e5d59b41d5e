/*
 * Turns ore descriptions into canvas draws, building the pixel art only when no baked frame is
 * kept for that look. drawOre picks a crack stage from the HP, asks frame() for the matching
 * canvas and scales it onto the target; on a miss, frame() has the art built, cracked and baked.
 * One map holds the baked frames while two queues remember their age, so map and queues must
 * change together. The bar's motion is worked out apart from its drawing, in mineHealthBarLook,
 * from ages the caller supplies.
 */
#include "game/render/mine_ore_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/browser/canvas2d.h"

namespace qwib {
namespace {

namespace art = mine_ore_art;

// Tiers get negative keys and deep bands keys from 0 up, so both fit in one map: area 3 gives -4,
// area 25 gives floor(15 / 10) = 1. The 2e9 cap keeps the band within int.
int paletteKey(double area) {
  if (!(area >= 10) || !std::isfinite(area)) return -1 - static_cast<int>(std::clamp(area, 0.0, 6.0));
  return static_cast<int>(std::floor((std::min(area, 2e9) - 10) / 10));
}

// The area counts only through its palette key, so areas 20 to 29 share a baked frame. Anything
// else that changes the picture has to go into this key, or a frame baked for another look is
// drawn.
std::string frameKey(const MineOreDrawing& ore, int crack) {
  char key[96];
  std::snprintf(key, sizeof key, "%d:%d:%d:%d:%d", paletteKey(ore.area), std::clamp(ore.rank, 0, 4), ore.golden ? 1 : 0,
                ore.giant ? 1 : 0, crack);
  return key;
}

// "12.3k"-style for the bar: three significant digits from one million on.
std::string hpText(double v) {
  // Rounding up keeps a sliver of HP from reading as 0: 0.2 shows as 1.
  v = std::ceil(std::max(0.0, v));
  char out[32];
  if (v < 1e6) {
    std::snprintf(out, sizeof out, "%.0f", v);
    return out;
  }
  static const char* kUnits[] = {"M", "B", "T", "Qa", "Qi", "Sx", "Sp", "Oc", "No", "Dc"};
  // Units start at 10^6, hence the minus 2: 1,234,567 gives floor(6.09 / 3) - 2 = 0 and prints
  // 1.23M. From 10^36 the table runs out and scientific notation takes over.
  int unit = static_cast<int>(std::floor(std::log10(v) / 3)) - 2;
  if (unit >= 10) {
    std::snprintf(out, sizeof out, "%.2e", v);
    return out;
  }
  const double scaled = v / std::pow(1000, unit + 2);
  std::snprintf(out, sizeof out, scaled >= 100 ? "%.0f%s" : scaled >= 10 ? "%.1f%s" : "%.2f%s", scaled, kUnits[unit]);
  return out;
}

}  // namespace

MineHealthBarLook mineHealthBarLook(const MineOreDrawing& ore) {
  MineHealthBarLook look;
  const double max = ore.maxHp > 0 ? ore.maxHp : 1;
  look.fill = std::clamp(ore.hp / max, 0.0, 1.0);
  look.trail = look.previous = look.fill;
  // A broken ore's bar fades over 0.18 s, or vanishes at once with reduced motion.
  if (ore.breakAge >= 0) look.alpha = ore.reducedMotion ? 0 : std::clamp(1 - ore.breakAge / 0.18, 0.0, 1.0);
  if (ore.reducedMotion || !(ore.previousHp > ore.hp)) return look;
  look.previous = std::clamp(ore.previousHp / max, 0.0, 1.0);
  // The trail falls from the previous HP to the new one: hp + (previous − hp) × (1 − k)³.
  const double k = std::clamp((ore.hitAge - 0.06) / 0.22, 0.0, 1.0);
  // The trail holds for 0.06 s, then falls for 0.22 s: with 80 of 100 HP before the hit, 40 after
  // it and a hitAge of 0.17, k is 0.5 and the trail ends at 0.4 + 0.4 × 0.125 = 0.45.
  look.trail = look.fill + (look.previous - look.fill) * std::pow(1 - k, 3);
  look.accentAlpha = std::clamp(1 - ore.hitAge / 0.13, 0.0, 1.0);
  // The sign flips every 0.025 s, so a shake of 0.1 s runs 1, -1, 1, -1.
  if (ore.shakeAge >= 0 && ore.shakeAge < 0.1) look.shake = static_cast<int>(std::floor(ore.shakeAge / 0.025)) % 2 ? -1 : 1;
  return look;
}

// The frames own their canvases, so canvas_ must outlive the renderer.
MineOreRenderer::~MineOreRenderer() {
  for (auto& [key, f] : frames_) canvas_.release(f.canvas);
}

// The reference points into the map and holds until that palette is dropped. The queue has one key
// per map entry, in order of creation.
const art::AreaLook& MineOreRenderer::look(double area) {
  const int key = paletteKey(area);
  auto it = palettes_.find(key);
  if (it != palettes_.end()) return it->second;
  if (paletteOrder_.size() >= kMaxPalettes) {
    palettes_.erase(paletteOrder_.front());
    paletteOrder_.pop_front();
  }
  paletteOrder_.push_back(key);
  return palettes_.emplace(key, art::areaLook(area)).first->second;
}

MineOreRenderer::Frame MineOreRenderer::bake(const art::Pixels& pixels) {
  Frame f;
  f.width = pixels.width;
  f.height = pixels.height;
  f.canvas = canvas_.createCanvas(f.width, f.height);
  ImageData data;
  data.width = f.width;
  data.height = f.height;
  data.data.resize(pixels.data.size() * 4);
  // Both buffers run row by row, so pixel i fills bytes 4i to 4i + 3.
  for (size_t i = 0; i < pixels.data.size(); ++i) {
    data.data[i * 4] = pixels.data[i].r;
    data.data[i * 4 + 1] = pixels.data[i].g;
    data.data[i * 4 + 2] = pixels.data[i].b;
    data.data[i * 4 + 3] = pixels.data[i].a;
  }
  canvas_.context(f.canvas).putImageData(data, 0, 0);
  return f;
}

// The crack stage is part of the key, so a key belongs to just one of the two queues, and cracked
// frames never push out plain ones. The reference holds until a later call drops that frame.
const MineOreRenderer::Frame& MineOreRenderer::frame(const MineOreDrawing& ore, int crack) {
  const std::string key = frameKey(ore, crack);
  auto it = frames_.find(key);
  if (it != frames_.end()) return it->second;
  std::deque<std::string>& order = crack > 0 ? crackedOrder_ : plainOrder_;
  const size_t limit = crack > 0 ? kMaxCrackedFrames : kMaxFrames;
  if (order.size() >= limit) {
    auto old = frames_.find(order.front());
    if (old != frames_.end()) {
      // The canvas id goes with the map entry, so the release has to come first.
      canvas_.release(old->second.canvas);
      frames_.erase(old);
    }
    order.pop_front();
  }
  look(ore.area);  // keeps the palette among the recent ones
  art::Pixels pixels = art::oreFrame({ore.area, ore.rank, ore.golden, ore.giant});
  art::applyCracks(pixels, crack);
  order.push_back(key);
  return frames_.emplace(key, bake(pixels)).first->second;
}

void MineOreRenderer::drawOre(CanvasContext& ctx, const MineOreDrawing& ore) {
  const int crack = art::crackStage(ore.hp, ore.maxHp);
  const Frame& f = frame(ore, crack);
  const double s = ore.scale > 0 ? ore.scale : 6;
  // Deep ores take the largest tier's size plus 3 px per rank: rank 2 is 34 × 41, so at scale 6
  // the frame's corner lies 126 px left of the foot and 270 px above it.
  const int bw = ore.area >= 10 ? art::kBodyWidth[6] + 3 * std::clamp(ore.rank, 0, 4) : art::bodyWidth(ore.area, ore.rank);
  const int bh = ore.area >= 10 ? art::kBodyHeight[6] + 3 * std::clamp(ore.rank, 0, 4) : art::bodyHeight(ore.area, ore.rank);
  const double left = std::round(ore.x - (art::kMargin + bw / 2.0) * s);
  const double top = std::round(ore.y - (art::kMargin + bh) * s);
  // Smoothing would blur the enlarged sprite pixels.
  ctx.setImageSmoothingEnabled(false);
  ctx.drawImage(f.canvas, 0, 0, f.width, f.height, left, top, f.width * s, f.height * s);
  if (ore.healthBar) drawHealthBar(ctx, ore);
}

void MineOreRenderer::drawHealthBar(CanvasContext& ctx, const MineOreDrawing& ore) {
  const int bh = ore.area >= 10 ? art::kBodyHeight[6] + 3 * std::clamp(ore.rank, 0, 4) : art::bodyHeight(ore.area, ore.rank);
  const double top = ore.y - bh * ore.scale;
  const double width = ore.giant ? 260 : 160, height = ore.giant ? 14 : 10;
  const MineHealthBarLook look = mineHealthBarLook(ore);
  if (look.alpha <= 0) return;
  const double x = std::round(ore.x - width / 2) + look.shake, y = std::round(top - 24 - height);
  const double fill = look.fill;
  ctx.save();
  ctx.setGlobalAlpha(look.alpha);
  ctx.setFillStyle(ore.golden ? "#dab362" : ore.giant ? "#ffd3dc" : "#1b1820");
  ctx.fillRect(x - 2, y - 2, width + 4, height + 4);
  ctx.setFillStyle("#2a2430");
  ctx.fillRect(x, y, width, height);
  if (look.trail > fill) {
    ctx.setFillStyle("#8a4a4a");
    ctx.fillRect(x + std::round(width * fill), y, std::round(width * (look.trail - fill)), height);
  }
  ctx.setFillStyle(ore.giant ? "#e05a6a" : "#7bd389");
  ctx.fillRect(x, y, std::round(width * fill), height);
  if (look.accentAlpha > 0) {
    // The accent fades on top of the bar's own fade, so the two alphas multiply; the bar's alpha
    // is set back for what follows.
    ctx.setGlobalAlpha(look.alpha * look.accentAlpha);
    ctx.setFillStyle(ore.giant ? "#ffd3dc" : "#c3f3a5");
    ctx.fillRect(x + std::round(width * fill), y, std::round(width * (look.previous - fill)), height);
    ctx.setGlobalAlpha(look.alpha);
  }
  if (ore.giant) {
    ctx.setFillStyle("#ffd3dc");
    ctx.fillRect(x - 6, y - 1, 4, height + 2);
    ctx.fillRect(x + width + 2, y - 1, 4, height + 2);
  }
  ctx.setFont("bold 9px monospace");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  ctx.setFillStyle("#fff4d6");
  // Centred on ore.x rather than x, so the numbers stay still while the bar shakes.
  ctx.fillText(hpText(ore.hp) + " / " + hpText(ore.maxHp), ore.x, y + height / 2 + 0.5);
  if (!ore.giant) {
    char reward[32];
    std::snprintf(reward, sizeof reward, "\xC3\x97%.2f", std::max(1.0, ore.rarityReward));
    ctx.setTextAlign(TextAlign::Right);
    ctx.setTextBaseline(TextBaseline::Top);
    ctx.setFillStyle(ore.rarityColor ? ore.rarityColor : "#d3dce1");
    ctx.fillText(reward, x + width, y + height + 4);
    // A negative count hides the coffer line, and the cap makes 5/6 the highest reading.
    if (ore.cofferBreaks >= 0) {
      ctx.setTextAlign(TextAlign::Left);
      ctx.setFillStyle("#e9c46a");
      ctx.fillText(std::to_string(std::min(5, ore.cofferBreaks)) + "/6", x, y + height + 4);
    }
  }
  ctx.restore();
}

void MineOreRenderer::drawSheet(CanvasContext& ctx, const MineOreSheetView& view) {
  for (size_t i = 0; i < view.ores.size(); ++i) {
    drawOre(ctx, view.ores[i]);
    if (i < view.labels.size()) {
      ctx.setFont("8px monospace");
      ctx.setTextAlign(TextAlign::Center);
      ctx.setTextBaseline(TextBaseline::Top);
      ctx.setFillStyle("#e9e4d8");
      ctx.fillText(view.labels[i], view.ores[i].x, view.ores[i].y + 6);
    }
  }
}

}  // namespace qwib
