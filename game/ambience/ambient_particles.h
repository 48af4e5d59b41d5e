#pragma once
// The game's particle list and its spawners: desert wind, the arena's fog banks and wind,
// the one-shot hit and explosion sprites, foot dust and plain sparkles. Every kind has a
// cap or a short life, spawns only near the view, and a dead particle is swapped out
// with the last one, so a step costs the list's length and nothing more.
#include <optional>
#include <string_view>
#include <vector>

#include "game/browser/canvas_types.h"
#include "game/render/ambient_records.h"

namespace qwib {

class Random;

struct AmbientRect {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

// What a step of the ambience reads of the world.
struct AmbientFrame {
  int map = 0;
  double worldWidth = 1056, worldHeight = 792;
  AmbientRect view;  // the visible part of the world
  // The wind effect applies here (desert meadow, run floor 3, the field's desert view).
  bool desertWindApplies = false;
  // The sunflower field in its desert view: fewer, slower, fainter wind.
  bool desertWindOnField = false;
  // The arena's play span (arena map only).
  AmbientRect arena;
};

// A loaded sheet cut into frames: `frameCount` frames side by side in each of `rows` rows.
struct AmbientStrip {
  ImageId image;
  int frameCount = 1;
  int rows = 1;
  double frameWidth = 0, frameHeight = 0;
  // A sheet of w × h pixels holding columns × rows frames; none for an empty or too small one.
  static std::optional<AmbientStrip> of(ImageId image, int w, int h, int columns, int rows = 1);
};

// The sheets the spawners draw from; a sheet not loaded (or failed) is absent.
struct AmbientSprites {
  std::vector<AmbientStrip> desertWinds;                // 12 frames each
  std::optional<AmbientStrip> nestWind, nestLeaf;       // streaks; leaves of 64 × 64
  std::optional<AmbientStrip> qwiboutFog;               // five rows of one frame
  std::vector<std::optional<AmbientStrip>> qwiboutWinds;  // weakest first
  std::optional<AmbientStrip> explosion, hit, stormChain, parrotHit, footDust;
};

class AmbientParticles {
 public:
  static constexpr int kDesertWindCap = 8, kDesertWindFieldCap = 5;
  static constexpr int kQwiboutFogCap = 4;
  static constexpr double kGravity = 200;  // px/s² on plain particles

  explicit AmbientParticles(Random& random) : random_(random) {}

  std::vector<Particle> particles;
  AmbientSprites sprites;

  // One step of every particle: other maps' go, all move, each kind's rule, life runs out.
  void update(double dt, const AmbientFrame& f);
  // The page went to the background: the backlog of effects goes.
  void clear();
  // Steps a particle's frames by dt; false when it ended with its last frame.
  static bool advanceParticleAnimation(Particle& p, double dt);
  int count(std::string_view effectType) const;

  // Where the wind effect applies: its timer, at most 8 streaks (5 on the field).
  void updateDesertWind(double dt, const AmbientFrame& f);
  bool spawnDesertWindParticle(const AmbientFrame& f);

  // The arena: fog banks (at most 4) on their timer, wind from its strength (−12..12).
  void updateQwiboutFog(double dt, const AmbientFrame& f);
  bool spawnQwiboutFogParticle(const AmbientFrame& f);
  bool spawnQwiboutWindParticle(double strength, const AmbientFrame& f);
  void clearQwiboutWindParticles();

  // One-shot sprites: each plays once and is gone. False when its sheet is not loaded.
  bool spawnQwiboutDeathExplosion(double x, double y, const AmbientFrame& f, std::optional<double> scale = {});
  bool spawnQwiboutHitEffect(double x, double y, double rotation, const AmbientFrame& f);
  bool spawnExpeditionStormChainEffect(double x, double y, const AmbientFrame& f);
  bool spawnExpeditionParrotHitEffect(double x, double y, const AmbientFrame& f);
  // Dust kicked up against the walking direction; power 1..10 quickens it.
  bool spawnQwiboutFootDust(double x, double y, double dirX, double dirY, double power, const AmbientFrame& f);
  // A plain square rising from a point (the seed machine's sparkles).
  void spawnRisingSparkle(double x, double y, std::string_view color, double life, int map);

  double desertWindTimer() const { return desertWindTimer_; }

 private:
  double range(double lo, double hi);
  bool spawnOneShot(const std::optional<AmbientStrip>& strip, std::string_view kind, double x, double y,
                    double frameSeconds, double scale, double alpha, const AmbientFrame& f);
  Random& random_;
  double desertWindTimer_ = 0;
  double fogTimer_ = 0;
};

}  // namespace qwib
