#pragma once
// The parrot totem on a run floor: its sheet (32-pixel cells, row 0 six idle frames, row 1 five
// break frames) drawn at three times over a small shadow, the break cooldown under a broken one,
// and the placement ghost with the parrot's leash circle.
#include <optional>
#include <string>
#include <vector>

#include "game/base/vec2.h"
#include "game/browser/images.h"
#include "game/world/map_object.h"

namespace qwib {

class CanvasContext;
class RenderText;

struct ParrotTotemView {
  ImageId sheet;
  std::optional<Vec2> position;  // planted on the map shown
  bool active = false;
  struct Ghost {
    double x = 0, y = 0;
    bool valid = false;
  };
  std::optional<Ghost> ghost;  // while placing on this map
  double cooldownRemainingMs = 0;
  double brokenAt = 0;  // epoch ms
  double now = 0;       // epoch ms
  double leashRadius = 450;
  // The hover card's lines (already translated), drawn above the totem; empty: no card.
  std::vector<std::string> card;
};

inline constexpr int kParrotTotemCell = 32;
inline constexpr double kParrotTotemDrawSize = 96;
inline constexpr double kParrotTotemIdleFrameMs = 150;
inline constexpr double kParrotTotemBreakFrameMs = 110;
inline constexpr int kParrotTotemIdleFrames = 6;
inline constexpr int kParrotTotemBreakFrames = 5;

// The sheet cell shown: {column, row}.
struct ParrotTotemFrame {
  int column = 0;
  int row = 0;
};
ParrotTotemFrame parrotTotemFrame(bool broken, double now, double brokenAt);

// The planted totem and its cooldown, in the run's depth order.
void drawParrotTotem(CanvasContext ctx, const ParrotTotemView& view, Images& images, RenderText& text);
// Over the world: the hover card and the placement ghost with its leash circle.
void drawParrotTotemOverlay(CanvasContext ctx, const ParrotTotemView& view, Images& images, RenderText& text);

// The totem's light ("parrot-totem-light", the night floor's lighting) while it stands active and
// unbroken: none otherwise.
std::optional<MapObject> parrotTotemLight(const ParrotTotemView& view);

}  // namespace qwib
