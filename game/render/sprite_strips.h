#pragma once
// Effect strips assembled from single frame images: loading the frames, packing them side by
// side (trimmed to what they show, or centred), and the once-only build of each strip.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/browser/canvas_types.h"
#include "game/browser/images.h"

namespace qwib {

struct PackedStrip {
  ImageData spriteSheet;  // RGBA, frames side by side
  int frameWidth = 0;
  int frameHeight = 0;
};

// Pixels with alpha ≤ 12 or near white (red, green and blue all ≥ 244) become transparent; the
// frames are cut to the bounding box of what remains across all of them and packed side by side.
// Nothing when no pixel remains.
std::optional<PackedStrip> packTrimmedStrip(const std::vector<ImageData>& frames);
// Frames of different sizes side by side, each centred in the largest width and height.
std::optional<PackedStrip> packCenteredStrip(const std::vector<ImageData>& frames);
// Equal frames joined side by side as they are.
std::optional<PackedStrip> joinStrip(const std::vector<ImageData>& frames);

struct FrameImages {
  std::vector<ImageId> images;  // in the order of the addresses (the caller releases them)
  std::string error;            // "Failed to load <label> frame: <url>" for the first failure
  bool ok() const { return error.empty(); }
};

// Loads every address; `done` runs once, after the last load has finished, with the images and,
// when any failed, the error of the first failure in the order they finished.
void loadFrameImages(Images& images, const std::vector<std::string>& urls, const std::string& label,
                     std::function<void(const FrameImages&)> done);

// The once-only build of a strip: a second request while it loads does nothing; a failure leaves
// it absent, or, with retryAfterFailure, is forgotten so that the next request tries again.
class StripBuild {
 public:
  enum class State { Idle, Loading, Ready, Failed };

  explicit StripBuild(bool retryAfterFailure = false) : retry_(retryAfterFailure) {}
  // True when a build should start now (and marks it loading).
  bool begin();
  void finish(bool ok);
  State state() const { return state_; }
  bool ready() const { return state_ == State::Ready; }

 private:
  bool retry_;
  State state_ = State::Idle;
};

}  // namespace qwib
