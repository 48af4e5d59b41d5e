#pragma once
// How each rod is drawn in the bird's beak and at the bridge: the rod's own line and its shadow
// (when it has no icon to stretch along it), the fishing line, the bobber's two halves, and the
// optional glow stroke and aura. One row a rod, in the rods' list order; colours are canvas
// colour texts. The icons are fishing/rods/<id>.png (tools/spritebuild).
#include <cstddef>
#include <string_view>

namespace qwib {

struct RodLook {
  std::string_view id;
  std::string_view rod;           // the 1-pixel rod line
  std::string_view rodShadow;     // the 3-pixel line under it
  std::string_view line;          // the fishing line
  std::string_view bobberTop;     // the bobber's upper half
  std::string_view bobberBottom;  // its lower half and rim
  std::string_view glow;          // a 5-pixel glow stroke: "" none, a colour, or "rainbow" (cycles the hue)
  std::string_view aura;          // the pulsing cross and four orbiting sparks: "" none, else their colour
  bool drawIcon = false;          // its icon is stretched along the rod instead of the two lines
};

inline constexpr RodLook ROD_LOOKS[] = {
    {"rod_simple", "#926449", "#3b2622", "#f2e8cf", "#e74c3c", "#ffffff", "", "", false},
    {"rod_normal", "#80573f", "#3b2622", "#f2e8cf", "#e74c3c", "#fffaf0", "", "", false},
    {"rod_reinforced", "#858ba0", "#2e3040", "#f2e8cf", "#f4a261", "#ffffff", "", "", false},
    {"rod_pro", "#4a78d0", "#1a1c2c", "#d8f2fb", "#f7dd72", "#ffffff", "", "", false},
    {"rod_fiberglass", "#e9c46a", "#8a5a26", "#d8f2fb", "#e76f51", "#fffaf0", "", "", false},
    {"rod_carbon", "#2b2a3a", "#070707", "#a9aec0", "#e74c3c", "#2b2a3a", "", "", false},
    {"rod_mechanic", "#c9983e", "#5a3a2e", "#646a80", "#c0392b", "#dcae45", "", "", true},
    {"rod_coco", "#80573f", "#3b2622", "#f2e8cf", "#5a3a2e", "#f2e8cf", "", "", true},
    {"rod_roots", "#5a3a2e", "#1d3b2a", "#b6d970", "#4a9a51", "#f2e8cf", "", "", true},
    {"rod_banana", "#f7dd72", "#c9972a", "#fff1a8", "#fff1a8", "#8a5a26", "", "", true},
    {"rod_lizard", "#6cae55", "#255f2a", "#d8f2fb", "#b6d970", "#1d3b2a", "", "", true},
    {"rod_pirate", "#5a3a2e", "#1a1c2c", "#d9c9a3", "#c0392b", "#1a1c2c", "", "", true},
    {"rod_skeleton", "#efe3c8", "#8c7a66", "#d0d4e0", "#efe3c8", "#2e3040", "", "", true},
    {"rod_green", "#4f9c8a", "#1d3b2a", "#d8f2fb", "#94d2bd", "#ffffff", "#6cae55", "", true},
    {"rod_blue", "#2c4f9e", "#1a1c2c", "#d8f2fb", "#7aa6f0", "#ffffff", "#4a78d0", "", true},
    {"rod_shark", "#646a80", "#1a1c2c", "#d0d4e0", "#e74c3c", "#d0d4e0", "", "", true},
    {"rod_infernal", "#c0392b", "#5a1f24", "#ffc267", "#ffc267", "#8e2f33", "#ff9c3a", "", true},
    {"rod_void_v2", "#4a2466", "#1a1c2c", "#c58fd6", "#1a1c2c", "#c58fd6", "#c58fd6", "#c58fd6", true},
    {"rod_rune", "#44325a", "#1e1628", "#8bddf7", "#d4f6ff", "#2a7f9e", "#8bddf7", "", true},
    {"rod_ancient", "#387e33", "#1d3b2a", "#dcae45", "#dcae45", "#255f2a", "#b6d970", "", true},
    {"rod_abyssal_v2", "#1f4766", "#1a1c2c", "#59abc9", "#1a1c2c", "#8fd0e8", "#59abc9", "#8fd0e8", true},
    {"rod_prism", "#e6c5f0", "#6b3f8f", "#ffffff", "#ffffff", "#c58fd6", "rainbow", "", true},
    {"rod_divine", "#fff1a8", "#c9972a", "#fff8dc", "#fff8dc", "#ffc267", "#ffd58f", "#fff8dc", true},
};

inline constexpr size_t ROD_LOOK_COUNT = sizeof(ROD_LOOKS) / sizeof(ROD_LOOKS[0]);

// The look of a rod; an unknown id is drawn as the simple rod, as the rod lookup falls back to it.
constexpr const RodLook& rodLook(std::string_view id) {
  for (const RodLook& look : ROD_LOOKS)
    if (look.id == id) return look;
  return ROD_LOOKS[0];
}

}  // namespace qwib
