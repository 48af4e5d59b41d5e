/*
 * Turns lists of RGBA images into horizontal strips and tracks the loading that comes before. The
 * packers share one plan: settle a cell size, allocate a transparent strip of frame count times
 * cell width, then copy each frame into the cell of its own index. They differ in how they pick
 * the cell and in what a malformed frame does. Loading runs through callbacks that share one heap
 * record, and a separate small state machine lets a caller start a build with begin and close it
 * with finish.
 */
#include "game/render/sprite_strips.h"

#include <algorithm>
#include <memory>

namespace qwib {

namespace {

// Alpha 12 still counts as empty and 13 shows. All three colours must reach 244 to be dropped, so
// 244,244,244 goes but 243,255,255 stays.
bool visible(const uint8_t* p) {
  if (p[3] <= 12) return false;
  return !(p[0] >= 244 && p[1] >= 244 && p[2] >= 244);
}

// The packers index the raw bytes without further checks, so the buffer must hold exactly four
// bytes per pixel. The factors are widened before multiplying so that large sizes do not overflow
// int.
bool wellFormed(const ImageData& img) {
  return img.width > 0 && img.height > 0 &&
         img.data.size() == static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4;
}

// Zero bytes are transparent black, so whatever a packer skips stays see-through.
ImageData blank(int width, int height) {
  ImageData out;
  out.width = width;
  out.height = height;
  out.data.assign(static_cast<size_t>(width) * height * 4, 0);
  return out;
}

// Checks no bounds: callers must keep both positions inside their images.
void copyPixel(const ImageData& from, int fx, int fy, ImageData& to, int tx, int ty) {
  const uint8_t* s = &from.data[(static_cast<size_t>(fy) * from.width + fx) * 4];
  std::copy(s, s + 4, &to.data[(static_cast<size_t>(ty) * to.width + tx) * 4]);
}

}  // namespace

std::optional<PackedStrip> packTrimmedStrip(const std::vector<ImageData>& frames) {
  // These starting values let the first visible pixel set all four edges, and right staying at -1
  // means that none was found.
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  for (const ImageData& f : frames) {
    if (!wellFormed(f)) continue;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        if (!visible(&f.data[(static_cast<size_t>(y) * f.width + x) * 4])) continue;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) return std::nullopt;
  // Both edges are inclusive: left 3 and right 10 give a width of 8.
  const int w = right - left + 1, h = bottom - top + 1;
  // Malformed frames are counted too, and leave an empty cell, so later frames keep their index.
  PackedStrip out{blank(w * static_cast<int>(frames.size()), h), w, h};
  for (size_t i = 0; i < frames.size(); ++i) {
    const ImageData& f = frames[i];
    if (!wellFormed(f)) continue;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // One box serves all frames, which keeps their positions relative to each other. A smaller
        // frame may end before the box does, hence the bounds check.
        const int sx = left + x, sy = top + y;
        if (sx >= f.width || sy >= f.height) continue;
        if (!visible(&f.data[(static_cast<size_t>(sy) * f.width + sx) * 4])) continue;
        copyPixel(f, sx, sy, out.spriteSheet, static_cast<int>(i) * w + x, y);
      }
    }
  }
  return out;
}

std::optional<PackedStrip> packCenteredStrip(const std::vector<ImageData>& frames) {
  int w = 0, h = 0;
  for (const ImageData& f : frames) {
    if (!wellFormed(f)) continue;
    w = std::max(w, f.width);
    h = std::max(h, f.height);
  }
  if (w == 0 || h == 0) return std::nullopt;
  PackedStrip out{blank(w * static_cast<int>(frames.size()), h), w, h};
  for (size_t i = 0; i < frames.size(); ++i) {
    const ImageData& f = frames[i];
    if (!wellFormed(f)) continue;
    // Integer division puts the odd pixel on the right and bottom: a frame 7 wide in a cell of 10
    // starts at 1 and leaves 2 after it.
    const int ox = static_cast<int>(i) * w + (w - f.width) / 2, oy = (h - f.height) / 2;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) copyPixel(f, x, y, out.spriteSheet, ox + x, oy + y);
    }
  }
  return out;
}

std::optional<PackedStrip> joinStrip(const std::vector<ImageData>& frames) {
  // The first frame alone sets the cell size. Larger later frames are cropped at the right and
  // bottom, smaller ones leave transparent space there.
  if (frames.empty() || !wellFormed(frames[0])) return std::nullopt;
  const int w = frames[0].width, h = frames[0].height;
  PackedStrip out{blank(w * static_cast<int>(frames.size()), h), w, h};
  for (size_t i = 0; i < frames.size(); ++i) {
    const ImageData& f = frames[i];
    // Unlike in the other two packers, one malformed frame discards the whole strip.
    if (!wellFormed(f)) return std::nullopt;
    for (int y = 0; y < std::min(h, f.height); ++y) {
      for (int x = 0; x < std::min(w, f.width); ++x)
        copyPixel(f, x, y, out.spriteSheet, static_cast<int>(i) * w + x, y);
    }
  }
  return out;
}

void loadFrameImages(Images& images, const std::vector<std::string>& urls, const std::string& label,
                     std::function<void(const FrameImages&)> done) {
  struct Pending {
    FrameImages result;
    std::vector<bool> loaded;
    size_t left = 0;
    std::function<void(const FrameImages&)> done;
  };
  // Each callback holds a share of this record, so it outlives the return from this function.
  auto pending = std::make_shared<Pending>();
  pending->left = urls.size();
  pending->loaded.assign(urls.size(), false);
  pending->result.images.resize(urls.size());
  pending->done = std::move(done);
  // With no addresses no callback would ever fire, so done runs here, before the function returns.
  if (urls.empty()) {
    pending->done(pending->result);
    return;
  }
  for (size_t i = 0; i < urls.size(); ++i) {
    const std::string url = urls[i];
    pending->result.images[i] = images.load(url, [pending, i, url, label](const ImageEvent& e) {
      if (pending->loaded[i]) return;  // a later reload of the handle
      pending->loaded[i] = true;
      if (!e.ok && pending->result.error.empty()) pending->result.error = "Failed to load " + label + " frame: " + url;
      // Failed loads count down as well, so one bad address cannot keep done from running.
      if (--pending->left > 0) return;
      const std::shared_ptr<Pending> keep = pending;  // this callback's own handle may go in done
      keep->done(keep->result);
    });
  }
}

bool StripBuild::begin() {
  if (state_ == State::Idle || (state_ == State::Failed && retry_)) {
    state_ = State::Loading;
    return true;
  }
  return false;
}

// With retry_ set, a failure reads as Idle from outside, not as Failed.
void StripBuild::finish(bool ok) {
  if (ok)
    state_ = State::Ready;
  else
    state_ = retry_ ? State::Idle : State::Failed;
}

}  // namespace qwib
