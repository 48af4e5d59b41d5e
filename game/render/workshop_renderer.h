#pragma once
// The nest workshop (map 31) drawn in world pixels: the room at twice its layout on a dark
// fill, the props of the workbench stage split at the bird's depth, then the saw at work, the
// planks flying to the crate, the counts above it and the pointer's saw.
#include "game/render/workshop_view.h"

namespace qwib {

class CanvasContext;

// How long a plank flies from the bench to the crate, and how high it arcs.
inline constexpr double WORKSHOP_FLIGHT_SECONDS = 0.65;
inline constexpr double WORKSHOP_FLIGHT_ARC = 24;
inline constexpr const char* WORKSHOP_BACKDROP = "#252126";

class WorkshopRenderer {
 public:
  // The room and its wall props (the background pass).
  void renderRoom(CanvasContext& ctx, const WorkshopView& v) const;
  // The floor props whose foot lies in [fromDepth, toDepth) (world y).
  void renderProps(CanvasContext& ctx, const WorkshopView& v, double fromDepth, double toDepth) const;
  // The saw, the sawdust, the flights and their puffs, the "!", the counts and the pointer's saw.
  void renderOverlay(CanvasContext& ctx, const WorkshopView& v) const;
};

}  // namespace qwib
