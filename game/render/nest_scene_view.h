#pragma once
// What the nest's scene draws, as plain data the game's glue fills from the nest manager each
// frame: the forest's trees, the planter boxes, the bought buildings, the construction effects
// and smoke in world pixels; the build bar and the resource flights to it in screen pixels.
#include <string>
#include <vector>

#include "game/browser/canvas_types.h"

namespace qwib {

// One forest tree, wild or standing in a box.
struct NestTreeView {
  double x = 0, y = 0;         // its foot, world px
  double ageRatio = 1;         // age / growth time: below 0.5 fresh, below 1 growing, else mature
  double hp = 12, maxHp = 12;  // hit points left, and the full hit points of its stage (0 hp: felled)
  double collapseTimer = 0;    // seconds left of its 0.8 s fall, while felled
  double chopPulse = 0;        // seconds left of its 0.5 s hit pulse
  double slashAngle = 0;       // radians, from the collector through the tree (the fall goes that way)
};

enum class NestBoxKind { Plain, Double, Quad };

// A bought planter box; its trees are among the scene's trees.
struct NestBoxView {
  int slot = 0;  // 0..27, placed by nestBoxSlotPosition
  NestBoxKind kind = NestBoxKind::Plain;
};

// The field and riverside buildings, each drawn only once bought.
struct NestBuildingsView {
  bool grainSilo = false;          // stands on its collider at (320, 1000)
  double grainSiloMultiplier = 1;  // shown on the silo
  bool cornfield = false;
  bool sunflowerField = false;
  bool lumberyard = false;  // the sawmill building, the workshop's door in its front
  bool compost = false;
  bool pollinator = false;
  int grove = 0;  // grove levels 0..4 (the building shows from 1)
  bool nursery = false;
};

enum class NestEffectKind { Sparkle, Build, TierUp };

// A construction effect: sparkles on a new box, a building going up, a tier rise.
struct NestEffectView {
  NestEffectKind kind = NestEffectKind::Sparkle;
  double x = 0, y = 0;  // world px: the box slot, the building's foot, or the great nest
  double elapsed = 0;   // seconds since it started
  double duration = 1;  // seconds it lasts
};

// A puff of smoke where a felled tree went.
struct NestSmokeView {
  std::string kind = "smoke";  // "smoke" is drawn here; the mine room's "ore-hit" and "ore-break" are not
  double x = 0, y = 0;     // world px, its centre
  double elapsed = 0;      // seconds since it started
  double duration = 0.42;  // seconds it lasts
  double scale = 2.25;     // drawing scale of the 32 px puff (0: nothing drawn)
  double opacity = 1;      // multiplies its alpha
  bool opaque = false;     // no fade over the last quarter
};

// A twig or a log flying from where it was won to the build bar's centre.
struct NestResourceFlightView {
  bool wood = false;               // a log, else a twig
  double startX = 0, startY = 0;   // screen px
  double delay = 0;                // seconds before it sets off
  double duration = 0.5;           // seconds in the air
  double elapsed = 0;              // seconds since it was queued (delay included)
  double arcHeight = 56;           // px the curve rises above the higher end
  double lateralBend = 0;          // px the curve's middle moves sideways
  double rotation = 0;             // radians at the start
  double rotationSpeed = 0;        // radians per second
};

// The build bar's numbers.
struct NestBuildBarView {
  bool shown = false;
  int tier = 0;             // the nest's tier now
  int maxTier = 5;          // the top tier (the bar is then maxed)
  double progress = 0;      // twigs toward the next tier
  double required = 1;      // twigs the next tier needs
  double resourceMultiplier = 1;  // the nest's twig multiplier, shown as "x1.00"
  bool forestIntroSeen = false;
  bool firstTreeChopped = false;
};

struct NestSceneView {
  ImageId sheet;  // sprites/nest/nest-scene.png
  std::vector<NestTreeView> trees;
  int activeTree = -1;  // index in trees of the tree being worked, -1: none
  std::vector<NestBoxView> boxes;
  bool fertilizer = false;             // box soil tinted
  bool specializedFertilizer = false;  // box soil darker (deep irrigation)
  NestBuildingsView buildings;
  std::vector<NestEffectView> effects;
  std::vector<NestSmokeView> smoke;
  bool night = false;  // the forest drawn in its night colours
  NestBuildBarView bar;
  // The windmill's sails over the silo (effects/silo-sails.png, 72 × 72 drawn at 144), spun on the
  // game clock `time`; none: the silo stands still.
  ImageId siloSails;
  // The bees over the fields (effects/bee.png: two wing frames of 8 × 8, drawn at double size).
  ImageId bee;
  double time = 0;
  // The bird, for the corn it brushes flying low.
  double birdX = 0, birdY = 0, birdFlyHeight = 0;
  std::vector<NestResourceFlightView> flights;
};

}  // namespace qwib
