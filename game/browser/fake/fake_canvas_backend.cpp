/*
 * Decodes replayed canvas commands, applies the few that change pixels to in-memory RGBA bitmaps,
 * and keeps every decoded command for inspection. Bitmaps are keyed by canvas id; they appear when
 * a canvas is created, resized or bound to a registered element, and vanish when it is released.
 * Pixel commands for a canvas without a bitmap are recorded but draw nothing. Text measuring and
 * font changes stand apart from the bitmaps.
 */
#include "game/browser/fake/fake_canvas_backend.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_images.h"

namespace qwib {

void FakeCanvasBackend::replay(std::span<const uint8_t> commands) {
  ++replays;
  std::vector<CanvasCommand> decoded;
  // A failed read only sets the flag, which stays set; whatever was decoded is still applied and
  // recorded.
  if (!reader_.read(commands, decoded)) malformed = true;
  for (auto& c : decoded) {
    apply(c);
    // Comes after apply(), since the move may empty the command's pixel and text storage.
    commands_.push_back(std::move(c));
  }
}

bool FakeCanvasBackend::bindElement(CanvasId canvas, std::string_view elementId, bool alpha, CanvasSize& size) {
  auto it = elements_.find(std::string(elementId));
  if (it == elements_.end()) return false;
  size = it->second;
  boundAlpha[canvas.value] = alpha;
  // Binding again replaces the bitmap with a zeroed, fully transparent one.
  bitmaps_[canvas.value] = {size.width, size.height, std::vector<uint8_t>(size_t(size.width) * size.height * 4)};
  return true;
}

double FakeCanvasBackend::measureText(std::string_view font, std::string_view text) {
  ++measures;
  double px = 10;
  // Looks for the first number directly followed by "px". In "600 12.5px serif" the 600 is passed
  // over and 12.5 is taken, so four characters measure 4 * 12.5 / 2 = 25. A font without such a
  // number counts as 10 pixels.
  for (size_t i = 0; i < font.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(font[i]))) continue;
    size_t j = i;
    while (j < font.size() && (std::isdigit(static_cast<unsigned char>(font[j])) || font[j] == '.')) ++j;
    if (font.substr(j, 2) == "px") {
      px = std::stod(std::string(font.substr(i, j - i)));
      break;
    }
    i = j;
  }
  size_t characters = 0;
  // Skips UTF-8 continuation bytes (binary 10xxxxxx), so a character of several bytes counts once.
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return characters * px / 2;
}

bool FakeCanvasBackend::readPixels(CanvasId canvas, int x, int y, int width, int height, uint8_t* rgba) {
  ++reads;
  auto it = bitmaps_.find(canvas.value);
  if (it == bitmaps_.end()) return false;
  const Bitmap& b = it->second;
  // Zeroes the whole result first, so the parts of the rectangle outside the bitmap read as
  // transparent black. The caller's buffer must hold width * height * 4 bytes.
  std::memset(rgba, 0, size_t(width) * height * 4);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      int sx = x + col, sy = y + row;
      if (sx < 0 || sy < 0 || sx >= b.width || sy >= b.height) continue;
      std::memcpy(rgba + (size_t(row) * width + col) * 4, b.rgba.data() + (size_t(sy) * b.width + sx) * 4, 4);
    }
  return true;
}

void FakeCanvasBackend::fontsChanged() {
  if (canvas_) canvas_->invalidateTextWidths();
}

std::vector<std::string> FakeCanvasBackend::calls(CanvasId canvas) const {
  std::vector<std::string> out;
  for (const auto& c : commands_)
    if (c.canvas == canvas) out.push_back(describeCanvasCommand(c));
  return out;
}

std::vector<uint8_t> FakeCanvasBackend::bitmap(CanvasId canvas) const {
  auto it = bitmaps_.find(canvas.value);
  return it == bitmaps_.end() ? std::vector<uint8_t>{} : it->second.rgba;
}

// Source pixels replace the target's, alpha included, without blending. Pixels that fall outside
// the target are dropped one by one, so dx and dy may be negative.
void FakeCanvasBackend::copyInto(Bitmap& to, int dx, int dy, int w, int h, const uint8_t* from, int fromWidth) {
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      int x = dx + col, y = dy + row;
      if (x < 0 || y < 0 || x >= to.width || y >= to.height) continue;
      std::memcpy(to.rgba.data() + (size_t(y) * to.width + x) * 4, from + (size_t(row) * fromWidth + col) * 4, 4);
    }
}

void FakeCanvasBackend::apply(const CanvasCommand& c) {
  switch (c.op) {
    case CanvasOp::CreateCanvas:
    case CanvasOp::CreateReadableCanvas:
    case CanvasOp::ResizeCanvas:
      // A resize takes the same path as a creation, so it wipes the contents even when the size
      // stays the same.
      bitmaps_[c.ints[0]] = {c.ints[1], c.ints[2], std::vector<uint8_t>(size_t(c.ints[1]) * c.ints[2] * 4)};
      break;
    case CanvasOp::ReleaseCanvas:
      bitmaps_.erase(c.ints[0]);
      break;
    case CanvasOp::PutImageData: {
      auto it = bitmaps_.find(c.canvas.value);
      if (it != bitmaps_.end())
        copyInto(it->second, int(c.numbers[0]), int(c.numbers[1]), c.ints[0], c.ints[1], c.pixels.data(), c.ints[0]);
      break;
    }
    case CanvasOp::ClearRect: {
      auto it = bitmaps_.find(c.canvas.value);
      if (it == bitmaps_.end()) break;
      Bitmap& b = it->second;
      // Clips the rectangle to the bitmap. With x = -2 and width 5 the columns 0 to 2 are cleared;
      // a negative width or height gives an empty range and clears nothing.
      int x0 = std::max(0, int(c.numbers[0])), y0 = std::max(0, int(c.numbers[1]));
      int x1 = std::min(b.width, int(c.numbers[0] + c.numbers[2])),
          y1 = std::min(b.height, int(c.numbers[1] + c.numbers[3]));
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) std::memset(b.rgba.data() + (size_t(y) * b.width + x) * 4, 0, 4);
      break;
    }
    case CanvasOp::DrawImage: {
      auto to = bitmaps_.find(c.canvas.value);
      if (to == bitmaps_.end()) break;
      int id = c.ints[1];
      if (c.ints[0] == static_cast<int>(CanvasImageSource::Kind::Canvas)) {
        auto from = bitmaps_.find(id);
        if (from == bitmaps_.end()) break;
        Bitmap src = from->second;  // a canvas may draw onto itself
        copyInto(to->second, int(c.numbers[0]), int(c.numbers[1]), src.width, src.height, src.rgba.data(), src.width);
      } else if (images_) {
        const FakeImages::Served* img = images_->served(ImageId{id});
        // An image that isn't served, or has no pixels, draws nothing.
        if (!img || img->rgba.empty()) break;
        copyInto(to->second, int(c.numbers[0]), int(c.numbers[1]), img->width, img->height, img->rgba.data(),
                 img->width);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace qwib
