// The collector's state for the page's tests (the kernels of the shown map, the pickup point):
// read on request, never by a frame, so built for size.
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/popcorn/popcorn_host.h"

namespace qwib {

Json PopcornCollector::debugState() {
  const int map = host_.currentMap();
  Json kernels = Json::array();
  for (const Popcorn& p : system_.getPopcorns(map)) kernels.push_back({{"id", p.id}, {"x", p.x}, {"y", p.y}});
  return {{"map", map},
          {"pickupX", host_.playerX()},
          {"pickupY", host_.playerY() - host_.flyHeight()},
          {"collectRadius", rules_.getPickupProfile().collectRadius},
          {"kernels", std::move(kernels)}};
}

}  // namespace qwib
