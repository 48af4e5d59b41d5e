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

  AquariumSceneRenderer(Canvas2D& canvas, Images& images);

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
            double viewLeft, double viewTop, double viewWidth, double viewHeight);
  // Drops the images and baked copies (leaving the aquarium).
  void release();
  // The topmost fish drawn last frame whose box, widened by 10 px, holds the point: it turns
  // round on the spot and its id is answered.
  std::optional<std::string> handleFishClick(double worldX, double worldY);
  // The fish's direction now (1 right, -1 left); 0 for a fish not in the tank.
  int directionOf(std::string_view id) const;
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
    // Last frame's box (centre and size); w 0: not drawn.
    double x = 0, y = 0, w = 0, h = 0;
  };
  double travelOf(const Entry& e, double time) const;
  void turn(Entry& e, double time);
  void maybeTurnOne(double time);
  void rebuild(const AquariumSceneView& view);
  void drawBackdrop(CanvasContext ctx, const std::string& biomeId, double worldWidth, double waterBottom,
                    double viewLeft, double viewTop, double viewWidth, double viewHeight);

  Canvas2D& canvas_;
  MapImageCache images_;
  FilteredImageCache filtered_;
  std::string key_;
  std::vector<Entry> entries_;
  double lastTime_ = 0;
  double nextTurnAt_ = -1;  // < 0: not scheduled yet
  uint32_t turnCount_ = 0;
  std::string lastTurned_;
};

}  // namespace qwib
