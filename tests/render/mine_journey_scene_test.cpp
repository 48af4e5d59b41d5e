// The render fixture's journey scenes through the whole renderer on the fake canvas: the ride
// draws rails and the cart off its stop with no label, the fight its label, title and red clock,
// the collapse its veil and cover over the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

size_t countJourneyCalls(const std::vector<std::string>& calls, const std::string& needle) {
  return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.find(needle) != std::string::npos; });
}

std::vector<std::string> drawJourneyScene(const std::string& name) {
  test::RenderRig rig{test::preloadedMapData(test::compiledAssetMapData())};
  rig.finishLoads();
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene(name, rig.context, lists, world);
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  rig.frame();
  rig.finishLoads();
  return rig.frame();
}

TEST(MineJourneyScene, RideFightAndCollapseDrawTheirParts) {
  const std::vector<std::string> ride = drawJourneyScene("mine-ride");
  EXPECT_EQ(countJourneyCalls(ride, "CHALLENGE"), 0u) << "no label while travelling";
  EXPECT_EQ(countJourneyCalls(ride, "fillStyle(\"#f79ca0\")"), 0u);

  const std::vector<std::string> fight = drawJourneyScene("mine-boss-clock");
  EXPECT_GE(countJourneyCalls(fight, "RETURN TO THE MINE"), 1u);
  EXPECT_GE(countJourneyCalls(fight, "GIANT ORE"), 1u);
  EXPECT_GE(countJourneyCalls(fight, "\"8s\""), 1u);
  EXPECT_GE(countJourneyCalls(fight, "#f79ca0"), 1u) << "the clock turns red at 10 s";
  EXPECT_GE(countJourneyCalls(fight, "AREA 3"), 1u);

  const std::vector<std::string> collapse = drawJourneyScene("mine-collapse");
  EXPECT_GE(countJourneyCalls(collapse, "#4a2f1c"), 1u) << "the brown veil";
  EXPECT_EQ(countJourneyCalls(collapse, "RETURN TO THE MINE"), 0u) << "no cart label in the collapse";
  EXPECT_GE(countJourneyCalls(collapse, "fillRect(0, 0, 1280, 720)"), 2u) << "veil and cover over the whole view";
}

}  // namespace
}  // namespace qwib
