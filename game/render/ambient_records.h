#pragma once
// The game's ambient lists as the renderer reads them: world particles and the
// creatures spawned per map (butterflies, dust motes, grass blades, field
// sunflowers). The game owns and updates the lists; the render context points at them.
#include <optional>
#include <string>

#include "game/browser/canvas_types.h"

namespace qwib {

struct Particle {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  double life = 0;  // seconds left
  std::string color = "#ffffff";
  double size = 2;
  std::optional<int> mapId;  // none: shown on every map
  std::string effectType;    // empty for a plain particle
  ImageId sprite;
  int frameCount = 0;
  double frameWidth = 0;
  double frameHeight = 0;
  int frameIndex = 0;
  double frameTimer = 0;
  double frameDuration = 0;
  double sourceY = 0;
  bool destroyOnAnimationEnd = false;
  double rotation = 0;
  double rotationSpeed = 0;
  std::optional<double> scale;
  std::optional<double> scaleX;
  std::optional<double> scaleY;
  double alpha = 1;
  bool flipX = false;
  std::string renderLayer;  // "foreground" draws above the actors
  // Kinds that bob ("qwibout_fog"): the height bobbed about and the bob's own clock.
  double baseY = 0;
  double bobClock = 0;
};

struct Butterfly {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  std::string color = "#e76f51";
  double wingPhase = 0;
  double wingSpeed = 10;
  double targetX = 0;
  double targetY = 0;
  double moveSpeed = 40;
  double restTimer = 0;
};

struct DustMote {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  double size = 2;
  double alpha = 0.3;
};

struct GrassBlade {
  double x = 0;
  double y = 0;
  double height = 6;
  double phase = 0;
  double speed = 2;
};

struct FieldSunflower {
  double x = 0;
  double y = 0;
  double scale = 1;
  double phase = 0;
  double speed = 1;
};

}  // namespace qwib
