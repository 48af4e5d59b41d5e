#pragma once
// The hub's floor wheel over the world (in world coordinates, the caller's transform set) and the
// skill-point coins on their way to the level bar (in screen coordinates).
#include <functional>
#include <string>

#include "game/browser/canvas_types.h"
#include "game/expedition/floor_wheel.h"
#include "game/expedition/skill_point_flights.h"

namespace qwib {

class CanvasContext;

struct FloorWheelCardTexts {
  std::string floorLine;  // "FLOOR 3"
  std::string title;      // already in capitals
};

struct FloorWheelDrawInput {
  const FloorWheelLayout* layout = nullptr;
  int hoveredIndex = -1;  // the current mode's card under the pointer
  std::function<FloorWheelCardTexts(const FloorWheelCard&)> texts;
  std::string dayLabel, nightLabel;
};

void drawExpeditionFloorWheel(CanvasContext& ctx, const FloorWheelDrawInput& input);
// How a flying coin looks at a progress of its flight (0..1): it shrinks from 1.05 to 0.7 of
// its base size, fades out over the last 12 % and spins through the sheet's frames, a frame
// every 0.08 s of its flight.
inline constexpr double kSkillPointCoinBaseSize = 1.2 * 16;
inline constexpr double kSkillPointCoinFadeShare = 0.12;
struct SkillPointCoinLook {
  double size = kSkillPointCoinBaseSize;
  double alpha = 1;
  int frame = 0;
};
SkillPointCoinLook skillPointCoinLook(const SkillPointFlight& flight, double progress);
// The coins at screen positions, from the coin sheet (four 16-pixel frames in a row; none: it has
// not loaded, plain coins); the caller's transform maps screen pixels.
void drawExpeditionSkillPointFlights(CanvasContext& ctx, const SkillPointFlights& flights, double screenWidth,
                                     ImageId coinSheet);

// A title in at most two lines of at most `maxWidth`, its font shrunk 2 px at a time (not below
// 10 px) until it fits; `measure(text, fontPx)` answers a width.
struct WrappedWheelTitle {
  std::string first, second;
  double fontPx = 12;
};
WrappedWheelTitle wrapWheelTitle(const std::string& title, double maxWidth, double fontPx,
                                 const std::function<double(const std::string&, double)>& measure);

}  // namespace qwib
