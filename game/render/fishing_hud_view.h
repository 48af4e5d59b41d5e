#pragma once
// What the renderer reads of fishing each frame: the bridge HUD's numbers and equipment, the
// catch popup's cards, the rod the bird holds and the bridge's catch leaps. Filled by the game;
// tests and the render fixture fill it by hand. Texts are translation keys or already translated.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/browser/canvas_types.h"

namespace qwib {

// One box of the catch popup.
struct FishCatchCard {
  std::string name;         // translated, without the "SHINY" prefix (the renderer adds it)
  std::string description;  // translated (the effect line for a moneta fish)
  std::string rarityKey;    // rarities.<rarity>
  std::string rarityColor;
  double weightKg = 0;
  bool record = false;
  bool shiny = false;
  int shinyHue = 0;  // the tint's hue rotation (degrees)
  ImageId icon;      // none: a coloured square stands in
  std::string color = "#ffffff";
};

struct FishingEquipmentSlot {
  std::string itemId;  // empty: nothing equipped, "-" shows
  ImageId icon;
  double count = -1;  // the bait's stock; < 0: none shown
  std::string tint;   // a shiny bait's baked tint filter; empty: drawn as it is
};

// A fish of a catch leap, with the event's start on the game clock.
struct FishJumpFish {
  std::string fishId;
  double weightKg = 0;
  ImageId icon;
  std::string color = "#ffffff";
  bool shiny = false;
  int shinyHue = 0;
};
struct FishJumpView {
  int id = 0;
  std::string owner;  // "player", "seagull"
  double startTime = 0;
  std::vector<FishJumpFish> fish;
  // A gull's catch leaps ahead of that gull (its x, facing right); none: ahead of the bird.
  std::optional<double> originX;
};

struct FishingHudView {
  // The bridge from evolution 1: the XP bar, the cast button and the equipment bar show.
  bool barsShown = false;
  int level = 1;
  double xp = 0;
  double xpNeeded = 100;
  double monetaMultiplier = 1;
  bool isCasting = false;
  double castingProgress = 0;  // 0..1
  bool isFishing = false;
  double fishingProgress = 0;  // 0..1 of the reel done
  double fishingCooldown = 0;  // s
  // equipment: rod, bait, hook, lure
  std::array<FishingEquipmentSlot, 4> slots;
  // The popup (already hidden by the setting when empty).
  std::vector<FishCatchCard> catches;
  double opacity = 1;    // the fishing interface's opacity (0.2..1)
  double userScale = 1;  // 0.8, 1 or 1.2 by the interface scale
  // The rod in the bird's beak (casting or reeling at the bridge).
  bool rodShown = false;
  std::string rodId = "rod_simple";
  ImageId rodIcon;
  bool catchFlying = false;  // a leap of the player's is in the air: the line hides
  // At an expedition spot: the water the bobber floats on (world pixels); on the night floor's
  // lake the rod points at it.
  bool hasTarget = false;
  double targetX = 0, targetY = 0;
  bool aimAtTarget = false;
  std::vector<FishJumpView> jumps;
};

}  // namespace qwib
