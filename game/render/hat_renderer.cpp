/*
 * Draws a bird's hat over its frame and reads a remote player's hat choice out of a customisation
 * record. A draw looks the hat up in the catalogue, starts the sheet's load on first need, places
 * the box, and for a tintable hat with a non-zero hue swaps the sheet for a recoloured copy of its
 * cell. Copies are cut from sheet pixels read back once, and live in a list in order of creation
 * with an index by key; the two must change together.
 */
#include "game/render/hat_renderer.h"

#include <algorithm>
#include <cmath>

#include "game/cosmetics/hat_catalogue.h"
#include "game/cosmetics/hat_rules.h"
#include "game/render/render_context.h"

namespace qwib {

namespace {

constexpr double kHatPi = 3.141592653589793;

struct HatHsl {
  double h, s, l;
};

// Hue comes out as a fraction of a turn from 0 up to 1, not in degrees; greys get hue and
// saturation 0. When red is largest and green is below blue, 6 is added to keep the hue from going
// negative.
HatHsl hatToHsl(double r, double g, double b) {
  r /= 255, g /= 255, b /= 255;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  HatHsl out{0, 0, (mx + mn) / 2};
  const double d = mx - mn;
  if (d == 0) return out;
  out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r)
    out.h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    out.h = (b - r) / d + 2;
  else
    out.h = (r - g) / d + 4;
  out.h /= 6;
  return out;
}

// One wrap each way is enough, because callers pass a hue from 0 to 1 shifted by at most a third.
double hatHueChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

uint8_t hatByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L)); }

// The small 1:1 pair of shades, below the sheet's cells.
constexpr int kSmallDealWithItY = 6 * kHatCell;
constexpr int kSmallDealWithItSize = 14;

}  // namespace

// Pure red turned by 120 degrees: hue 0 becomes 1/3, q is 1 and p is 0, which gives pure green.
// Alpha is passed through unchanged.
std::array<uint8_t, 4> tintHatPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a, double hueDegrees) {
  if (a < 10 || !std::isfinite(hueDegrees)) return {r, g, b, a};
  HatHsl c = hatToHsl(r, g, b);
  if (c.l <= 0.16) return {r, g, b, a};
  c.h = std::fmod(c.h + hueDegrees / 360, 1.0);
  // fmod keeps the sign of a negative turn, so the hue is brought back into range here.
  if (c.h < 0) c.h += 1;
  if (c.s == 0) return {r, g, b, a};
  const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  const double p = 2 * c.l - q;
  return {hatByte(hatHueChannel(p, q, c.h + 1.0 / 3)), hatByte(hatHueChannel(p, q, c.h)),
          hatByte(hatHueChannel(p, q, c.h - 1.0 / 3)), a};
}

// Placements are scaled by drawn size over 32: in a frame drawn 64 wide, a frameX of 5 moves the
// box 10 pixels. Rounding keeps the box on whole pixels, and a tiny hat still gets a side of 1.
HatBox hatBox(std::string_view hatId, double row, double frame, double x, double y, double frameWidth,
              double frameHeight, double imageWidth, double imageHeight) {
  const HatPlacement p = resolveHatPlacement(hatId, row, frame);
  const double sx = frameWidth / kHatSpriteFrameSize, sy = frameHeight / kHatSpriteFrameSize;
  HatBox box;
  box.width = std::max(1.0, std::round(imageWidth * sx * p.scale));
  box.height = std::max(1.0, std::round(imageHeight * sy * p.scale));
  box.x = std::round(x + p.frameX * sx);
  box.y = std::round(y + p.frameY * sy);
  box.angle = p.angle;
  return box;
}

HatRenderer::~HatRenderer() {
  for (const Entry& e : order_) canvas_.release(e.canvas);
  if (sheet_) images_.release(sheet_);
}

// The key holds no cell, so a hat id must keep the same cell. An empty result means the sheet
// could not be read or does not reach the cell. A hit does not move its entry, so eviction goes by
// age of creation, not by last use.
CanvasId HatRenderer::tinted(const std::string& hatId, int cell, long hue) {
  const std::string key = hatId + ":" + std::to_string(hue);
  if (auto it = index_.find(key); it != index_.end() && canvas_.exists(it->second->canvas)) return it->second->canvas;
  if (sheetPixels_.empty()) {
    // The sheet's pixels, read once: each tint cuts its cell from them.
    const ImageInfo info = images_.info(sheet_);
    if (info.width <= 0 || info.height <= 0) return {};
    const CanvasId whole = canvas_.createReadableCanvas(info.width, info.height);
    CanvasContext w = canvas_.context(whole);
    w.drawImage(sheet_, 0, 0);
    ImageData all = w.getImageData(0, 0, info.width, info.height);
    canvas_.release(whole);
    if (all.empty()) return {};
    sheetPixels_ = std::move(all.data);
    sheetWidth_ = info.width;
    sheetHeight_ = info.height;
  }
  const int cx = (cell % kHatSheetColumns) * kHatCell, cy = (cell / kHatSheetColumns) * kHatCell;
  if (cx + kHatCell > sheetWidth_ || cy + kHatCell > sheetHeight_) return {};
  const CanvasId copy = canvas_.createReadableCanvas(kHatCell, kHatCell);
  CanvasContext c = canvas_.context(copy);
  ImageData pixels;
  pixels.width = pixels.height = kHatCell;
  pixels.data.assign(size_t(kHatCell) * kHatCell * 4, 0);
  for (int y = 0; y < kHatCell; ++y) {
    for (int x = 0; x < kHatCell; ++x) {
      const size_t from = (size_t(cy + y) * size_t(sheetWidth_) + size_t(cx + x)) * 4;
      const auto p = tintHatPixel(sheetPixels_[from], sheetPixels_[from + 1], sheetPixels_[from + 2],
                                  sheetPixels_[from + 3], static_cast<double>(hue));
      std::copy(p.begin(), p.end(), pixels.data.begin() + static_cast<std::ptrdiff_t>((y * kHatCell + x) * 4));
    }
  }
  c.putImageData(pixels, 0, 0);
  // Reached with an entry only when its canvas no longer exists. Left in the list, the old entry
  // would on eviction remove the new copy's index entry, as both share one key.
  if (auto it = index_.find(key); it != index_.end()) {
    order_.erase(it->second);
    index_.erase(it);
  }
  order_.push_back({key, copy});
  index_[key] = std::prev(order_.end());
  // The new copy sits at the back, so it is not the one evicted. The index entry goes before the
  // pop, while the key it is found by still exists.
  while (order_.size() > kMaxTintedHats) {
    canvas_.release(order_.front().canvas);
    index_.erase(order_.front().key);
    order_.pop_front();
  }
  return copy;
}

void HatRenderer::drawHat(CanvasContext ctx, double x, double y, double frameWidth, double frameHeight,
                          const HatDrawOptions& o) {
  if (o.hatId.empty()) return;
  const HatDefinition* hat = findHat(o.hatId);
  if (!hat) return;
  if (!sheet_) sheet_ = images_.load(kHatSheetUrl, nullptr);
  if (images_.info(sheet_).state != ImageState::Loaded) return;
  HatBox box = hatBox(hat->id, o.row, o.frame, x, y, frameWidth, frameHeight, kHatCell, kHatCell);
  CanvasImageSource source = sheet_;
  double sx = (hat->sheetCell % kHatSheetColumns) * kHatCell, sy = (hat->sheetCell / kHatSheetColumns) * kHatCell;
  double sw = kHatCell, sh = kHatCell;
  // Whole degrees from 0 to 359, which bounds the copies per hat: -30 becomes 330, and 359.7
  // rounds to 360 and wraps to 0. A hue that is not finite counts as 0.
  const long hue = std::isfinite(o.hue) ? std::lround(std::fmod(std::fmod(o.hue, 360.0) + 360.0, 360.0)) % 360 : 0;
  if (hat->tintable && hue != 0) {
    // Without a copy the hat is still drawn, in the sheet's own colours. A copy holds a single
    // cell, so its source corner is 0, 0.
    if (const CanvasId copy = tinted(hat->id, hat->sheetCell, hue)) {
      source = copy;
      sx = sy = 0;
    }
  }
  // The shades shrunk below their natural size would lose their pixels: the small drawing instead.
  if (hat->id == "deal-with-it" && box.angle == 0 && box.width < kHatCell) {
    // The small drawing exists only in the sheet, so a tinted copy chosen above is set aside.
    source = sheet_;
    sx = 0, sy = kSmallDealWithItY, sw = sh = kSmallDealWithItSize;
  }
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  if (box.angle != 0) {
    // The origin moves to the box's centre so that the rotation turns the hat about its middle.
    ctx.translate(box.x + box.width / 2, box.y + box.height / 2);
    ctx.rotate(box.angle * kHatPi / 180);
    ctx.drawImage(source, sx, sy, sw, sh, -box.width / 2, -box.height / 2, box.width, box.height);
  } else {
    ctx.drawImage(source, sx, sy, sw, sh, box.x, box.y, box.width, box.height);
  }
  ctx.restore();
}

// Hat and hue are cleared before any check, so a record that fails one also removes the hat worn
// before. The id is trimmed, limited to 64 characters and looked up in the catalogue before it is
// stored.
void applyRemoteCustomization(RemotePlayer& player, const Json& customization) {
  player.customization = pigeonTintFrom(customization);
  player.equippedHatId.clear();
  player.hatHue = 0;
  if (!customization.is_object()) return;
  const auto it = customization.find("equippedHatId");
  if (it == customization.end() || !it->is_string()) return;
  std::string_view id = it->get_ref<const std::string&>();
  const size_t first = id.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos) return;
  id = id.substr(first, id.find_last_not_of(" \t\n\r") - first + 1);
  if (id.size() > 64 || !findHat(id)) return;
  player.equippedHatId = std::string(id);
  player.hatHue = hatHue(customization, id);
}

}  // namespace qwib
