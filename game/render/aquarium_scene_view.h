#pragma once
// What the renderer reads of the aquarium each frame: the active biome and the housed fish of
// it, rebuilt by the game only when the aquarium's visual revision or biome changed. Filled by
// the game's glue; the render fixture fills it by hand.
#include <string>
#include <vector>

namespace qwib {

struct AquariumSceneFish {
  std::string id;
  std::string icon;  // the species' sprite path
  bool shiny = false;
  double sellValue = 0;
  double speedFactor = 0.65;  // 0.65 + 0.9 × the record weight's share (0.65 without a record)
};

struct AquariumSceneView {
  std::string biomeId = "coast";
  // Changes whenever `fish` or `biomeId` changed: the renderer's per-fish profiles follow it.
  std::string key;
  std::vector<AquariumSceneFish> fish;
};

}  // namespace qwib
