#pragma once
// The aquarium's tank: the backdrop (the active biome's background filter baked into a copy),
// then the housed fish of the biome swimming in their lanes; shiny-upgraded fish are drawn from
// baked tinted copies. The context's `filter` is never set: baked copies look the same in every
// browser and cost nothing per frame.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/canvas_types.h"
#include "game/render/filtered_image_cache.h"
#include "game/render/map_sprite_cache.h"

namespace qwib {

class Canvas2D;
class CanvasContext;
class Images;
class Random;
struct AquariumSceneView;
struct MapObject;

// Whether an aquarium map object shows in a biome: the animated decorations
// (".../map-data/embedded/embedded-map-sprite-<id>.png") only where the biome keeps their id.
bool aquariumKeepsMapObject(const MapObject& object, std::string_view biomeId);
// Whether a sprite path is one of the animated decorations the biomes choose from.
bool isAquariumDecorationSprite(std::string_view spriteSrc);

class AquariumSceneRenderer {
 public:
  static constexpr const char* kBackdropPath = "assets/aquarium/backdrop.png";
  static constexpr double kSeaBedHeight = 170;
  static constexpr int kLanes = 14;
  // From this many fish on, the desktop draws them as a few pre-drawn school strips.
  static constexpr size_t kSchoolFish = 96;

  // `random` chooses the random turns (the renderer's own generator).
  AquariumSceneRenderer(Canvas2D& canvas, Images& images, Random& random);
  ~AquariumSceneRenderer();
  AquariumSceneRenderer(const AquariumSceneRenderer&) = delete;
  AquariumSceneRenderer& operator=(const AquariumSceneRenderer&) = delete;

  // The swimming fish's place at a time, from its id's hash: what `draw` uses.
  struct FishProfile {
    int direction = 1;
    double phase = 0, speed = 0, laneOffset = 0, swimFrequency = 0, driftFrequency = 0;
    double swimPhase = 0, driftPhase = 0, bob = 0, sway = 0, sizeScale = 1;
    int lane = 0;
  };
  static FishProfile profileOf(const std::string& id, double sellValue);

  // The backdrop over the water (the sea bed below it stays the background's) and the fish.
  void draw(CanvasContext ctx, const AquariumSceneView& view, double time, double worldWidth, double worldHeight,
            double viewLeft, double viewTop, double viewWidth, double viewHeight, bool mobile = false);
  // Drops the images and baked copies (leaving the aquarium).
  void release();
  // The topmost fish drawn last frame whose box, widened by 10 px, holds the point: it turns
  // round on the spot and its id is answered.
  std::optional<std::string> handleFishClick(double worldX, double worldY);
  // The fish's direction now (1 right, -1 left); 0 for a fish not in the tank.
  int directionOf(std::string_view id) const;
  // What last frame drew: the fish atlas (none while an image is missing) and the school strips.
  CanvasId atlas() const { return atlas_; }
  size_t schoolStrips() const { return schools_.size(); }
  CanvasId backdropCanvas() const { return backdrop_; }
  // A baked copy of a map sprite through a filter (the biome's decoration look); none when unreadable.
  CanvasId bakedCopy(CanvasImageSource source, int width, int height, std::string_view filter) {
    return filtered_.get(source, width, height, filter);
  }

 private:
  struct Entry {
    std::string id;
    std::string icon;
    bool shiny = false;
    std::string tint;  // the shiny tint's filter
    double speedFactor = 0.65;
    FishProfile profile;
    int direction = 1;  // the profile's, until the fish turns
    double offset = 0;  // added to the phase so a turn happens on the spot
    int tier = 0;       // the record weight's speed tier, 0..3: its school
    double schoolX = 0; // where it stands in its school's strip at time 0
    // Its place in the atlas (w 0: not in it).
    double ax = 0, ay = 0, aw = 0, ah = 0;
    // Last frame's box (centre and size); w 0: not drawn.
    double x = 0, y = 0, w = 0, h = 0;
  };
  double travelOf(const Entry& e, double time) const;
  void turn(Entry& e, double time);
  void maybeTurnOne(double time);
  void rebuild(const AquariumSceneView& view);
  void drawBackdrop(CanvasContext ctx, const std::string& biomeId, double worldWidth, double worldHeight,
                    double viewLeft, double viewTop, double viewWidth, double viewHeight, bool mobile);
  void drawBackdropTiles(CanvasContext ctx, CanvasImageSource source, double tileW, double tileH, int imageW,
                         int imageH, double waterBottom, double left, double top, double right, double bottom);
  bool buildAtlas();
  void drawFishOneByOne(CanvasContext ctx, double time, double worldWidth, double worldHeight, double viewLeft,
                        double viewTop, double viewWidth, double viewHeight, bool paint);
  void drawSchools(CanvasContext ctx, double time, double worldWidth, double worldHeight, double viewLeft,
                   double viewTop, double viewWidth, double viewHeight);
  void updateSchools(int stripW, int stripH, double laneHeight);
  void drawSchoolStrips(CanvasContext ctx, double time, int stripW, int stripH, double stripTop, double laneHeight,
                        double viewLeft, double viewTop, double viewWidth, double viewHeight);
  static double schoolSpeed(int tier) { return 18 + 25.0 * tier / 3; }
  void releaseCanvases();

  Canvas2D& canvas_;
  Random& random_;
  MapImageCache images_;
  FilteredImageCache filtered_;
  std::string key_;
  std::vector<Entry> entries_;
  double lastTime_ = 0;
  double nextTurnAt_ = -1;  // < 0: not scheduled yet
  std::string lastTurned_;
  bool schooling_ = false;  // last frame drew the strips
  // Desktop: the whole tank's backdrop and floor, one canvas redrawn only when its key changes.
  CanvasId backdrop_;
  std::string backdropKey_;
  CanvasId atlas_;
  std::string atlasKey_;
  bool atlasReady_ = false;    // packed for the current fish
  bool schoolsDirty_ = true;   // a turn or new fish: the strips' keys are worked out again
  int schoolsW_ = 0, schoolsH_ = 0;
  struct School {
    std::string key;  // its fish, so a turn redraws only the two strips it touches
    CanvasId strip;
    int direction = 1, tier = 0, width = 0, height = 0;
    double phase = 0;
  };
  std::vector<School> schools_;
};

}  // namespace qwib
