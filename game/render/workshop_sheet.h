#pragma once
// Where the nest workshop's pictures lie in assets/sprites/workshop.png (layout pixels; the
// room is drawn at twice their size). The sheet's generator and the renderer share it.

namespace qwib::workshop_sheet {

inline constexpr const char* kUrl = "assets/sprites/workshop.png";
inline constexpr int kWidth = 720, kHeight = 304;

struct Rect {
  int x, y, w, h;
};

// The whole room: floor, walls, the door strip at the bottom.
inline constexpr Rect kRoom{0, 0, 320, 256};
// The workbench stages I, II, III (bottom-centred at their prop).
inline constexpr Rect kBench[3] = {{320, 0, 120, 56}, {320, 56, 120, 56}, {320, 112, 120, 56}};
inline constexpr Rect kPlankCrate{440, 0, 36, 32};
inline constexpr Rect kWoodPile{480, 0, 40, 28};
inline constexpr Rect kToolRack{520, 0, 56, 32};
inline constexpr Rect kWindow{580, 0, 48, 32};
inline constexpr Rect kSack{632, 0, 20, 22};
inline constexpr Rect kPlank{440, 36, 16, 6};
// The pointer's saw (drawn at 6×) and the "!" of missing wood.
inline constexpr Rect kCursorSaw{460, 36, 12, 8};
inline constexpr Rect kWoodIcon{476, 36, 10, 8};
// The dust puff at the crate: 5 frames side by side.
inline constexpr int kDustFrames = 5;
inline constexpr Rect kDust{440, 48, 12, 12};
// The saw at work over the log: 29 frames side by side.
inline constexpr int kSawFrames = 29;
inline constexpr Rect kSaw{0, 260, 24, 20};
// Sawdust specks over the bench: 4 frames side by side.
inline constexpr int kSawdustFrames = 4;
inline constexpr Rect kSawdust{0, 284, 24, 16};

}  // namespace qwib::workshop_sheet
