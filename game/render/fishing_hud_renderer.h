#pragma once
// The fishing interface over the bridge (screen space): the level and XP bar, the cast button,
// the four equipment slots and the catch popup; and in the world the rod the bird holds, its
// line and bobber, and the catches leaping out of the water.
#include <optional>
#include <string>
#include <string_view>

#include "game/base/rect.h"
#include "game/render/filtered_image_cache.h"
#include "game/render/fishing_hud_view.h"

namespace qwib {

class CanvasContext;
class Canvas2D;
class Images;
class RenderText;
struct RenderContext;

struct FishingHudLayout {
  Rect castButton;          // before its bob
  std::array<Rect, 4> slots;  // rod, bait, hook, lure, before their bob
  double scale = 1;
};
// `userScale`: getUserUiScale of the interface scale setting.
FishingHudLayout fishingHudLayout(double screenWidth, double screenHeight, double userScale);

// What a screen point is over: the cast button, a slot (0-3), or nothing.
struct FishingHudHit {
  enum class Kind { None, Cast, Slot } kind = Kind::None;
  int slot = -1;
};
FishingHudHit hitFishingHud(const FishingHudLayout& layout, double x, double y);
// The window tab a slot opens: "rods", "bait", "hooks", "lures".
std::string_view fishingSlotTab(int slot);

// The cast button's label key and look for the timeline's state.
struct CastButtonFace {
  std::string labelKey;     // fishing.hud.cast, .casting, .reeling, or "" for the cooldown
  std::string cooldownText;  // "1.5s" while cooling down
  bool prefixSpace = false;  // "[SPACE] " before the label (desktop, ready)
};
CastButtonFace castButtonFace(const FishingHudView& v, bool mobile);

// How long a catch leap is drawn.
inline constexpr double kFishJumpSeconds = 1.4;
// Whether a leap still shows at `now` (game clock seconds).
inline bool fishJumpShowing(const FishJumpView& jump, double now) {
  return now - jump.startTime >= 0 && now - jump.startTime <= kFishJumpSeconds;
}

class FishingHudRenderer {
 public:
  FishingHudRenderer(Canvas2D& canvas, Images& images, RenderText& text)
      : images_(images), text_(text), filtered_(canvas, 32) {}
  // Screen space, the render scale set by the caller.
  void renderHud(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v);
  // World space: the rod, line and bobber at the bird, then the bridge's leaps.
  void renderRod(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v);
  void renderJumps(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v);

 private:
  void drawXpBar(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v, double s);
  void drawCastButton(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v,
                      const FishingHudLayout& layout);
  void drawSlots(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v, const FishingHudLayout& layout);
  void drawPopup(CanvasContext& ctx, const RenderContext& c, const FishingHudView& v);
  void drawCatchCard(CanvasContext& ctx, const RenderContext& c, const FishCatchCard& card, double x, double y,
                     bool second);
  void drawFishIcon(CanvasContext& ctx, ImageId icon, bool shiny, int hue, const std::string& color, double x, double y,
                    double size);

  Images& images_;
  RenderText& text_;  // the pixel families remapped to the language's font
  FilteredImageCache filtered_;
};

}  // namespace qwib
