#pragma once
// The pigeon's hat, drawn over its frame by the placement rule (game/cosmetics/hat_catalogue.h),
// from the hat sheet; hue-shifted copies of the tintable hats are cached per hat and rounded hue.
#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/base/json_fwd.h"
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"

namespace qwib {

inline constexpr const char* kHatSheetUrl = "assets/sprites/hats.png";
// The bird sheet's frame size, which the placements are measured in.
inline constexpr double kHatSpriteFrameSize = 32;
// Where the placements' frame origin lies on our pigeon's cells, in sheet pixels: the bird stands in
// the upper half of its cell, 7 pixels higher than the placements count from.
inline constexpr double kPigeonHatOriginY = -7;

// A tinted hat pixel: kept when nearly transparent (alpha < 10) or dark (HSL lightness ≤ 0.16, the
// outlines); every other pixel has its hue turned by `hueDegrees`.
std::array<uint8_t, 4> tintHatPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a, double hueDegrees);

struct HatBox {
  double x = 0, y = 0, width = 0, height = 0, angle = 0;  // angle in degrees about the centre
};
// Where a hat image of imageWidth × imageHeight goes over a frame whose top-left is (x, y) and
// whose drawn size is frameWidth × frameHeight.
HatBox hatBox(std::string_view hatId, double row, double frame, double x, double y, double frameWidth,
              double frameHeight, double imageWidth, double imageHeight);

struct HatDrawOptions {
  std::string_view hatId;  // empty: none
  double row = 0, frame = 0;
  double hue = 0;  // tintable hats only
};

struct RemotePlayer;
// A remote player's look from the customisation record the room sent: the body tint and the hat,
// when the record names a catalogue hat (its owner's unlocks are not ours to check), with its
// saved hue. Anything else leaves the bird bareheaded; the record's text is never drawn.
void applyRemoteCustomization(RemotePlayer& player, const Json& customization);

class HatRenderer {
 public:
  static constexpr size_t kMaxTintedHats = 200;

  HatRenderer(Canvas2D& canvas, Images& images) : canvas_(canvas), images_(images) {}
  ~HatRenderer();
  HatRenderer(const HatRenderer&) = delete;
  HatRenderer& operator=(const HatRenderer&) = delete;

  // In the frame's own space (already mirrored for a bird facing left); (x, y) is the frame's
  // top-left. An unknown id or a sheet not loaded yet draws nothing.
  void drawHat(CanvasContext ctx, double x, double y, double frameWidth, double frameHeight,
               const HatDrawOptions& options);

  size_t tintedCount() const { return order_.size(); }

 private:
  struct Entry {
    std::string key;
    CanvasId canvas;
  };
  CanvasId tinted(const std::string& hatId, int cell, long hue);

  Canvas2D& canvas_;
  Images& images_;
  ImageId sheet_;
  std::vector<uint8_t> sheetPixels_;  // read once, for the tinted copies
  int sheetWidth_ = 0, sheetHeight_ = 0;
  std::list<Entry> order_;  // oldest first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace qwib
