// The fields in the game's text dump: the sunflower field's stations, pipes and platform, the echo
// field's scenery. Read by the page's tests, never by a frame: built for size.
#include <algorithm>
#include <cstdio>

#include "game/core/game.h"
#include "game/parrot/parrot_skills.h"
#include "game/core/game_dove_host.h"
#include "game/core/game_economy_host.h"
#include "game/core/game_field_host.h"
#include "game/core/update_step_table.h"
#include "game/data/fish_ids.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/prestige/prestige_manager.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/field/echo_field_scene.h"
#include "game/field/echo_spawn_effects.h"
#include "game/field/field_arrival.h"
#include "game/field/station_families.h"
#include "game/field/station_pipes.h"
#include "game/field/station_renderer.h"
#include "game/field/station_table.h"
#include "game/field/sunflower_field.h"
#include "game/field/sunflower_platform.h"
#include "game/i18n/localization.h"
#include "game/ui/hud/hud.h"
#include "game/ui/tooltips/game_tooltip.h"
#include "game/ui/windows/window_layer.h"
#include "game/world/map_registry.h"

namespace qwib {

// Builds JSON snapshots of two maps, each answering null while the player is on another map. The
// sunflower snapshot keeps the stations of the saved tree view whose upgrades are visible, then
// puts both ends of every pipe through the same test, so the two lists describe one view. The echo
// snapshot works out its scenery from the owned sunflower upgrades and adds the spawn effects now
// playing.
Json Game::sunflowerFieldText() {
  if (!field_ || currentMap != map_id::kSunflowerField) return nullptr;
  Json stations = Json::array();
  const std::string& view = state_.sunflowerTreeView;
  for (const UpgradeStation& s : field_->stations().stations()) {
    if (sunflowerStationView(s.id) != view || !upgradeManager_->isSunflowerUpgradeVisible(s.id)) continue;
    stations.push_back({{"id", s.id},
                        {"x", s.x},
                        {"y", s.y},
                        {"width", s.width},
                        {"height", s.height},
                        {"level", upgradeManager_->getSunflowerUpgradeLevel(s.id)},
                        {"unlocked", upgradeManager_->isSunflowerUpgradeUnlocked(s.id)}});
  }
  // The pipes drawn in this view: both ends belong to it and are shown.
  Json pipes = Json::array();
  // This has to stay the same test as the one in the station loop; if they differed, a pipe could
  // name a station that the list leaves out.
  const auto shownHere = [&](std::string_view id) {
    return sunflowerStationView(id) == view && upgradeManager_->isSunflowerUpgradeVisible(id);
  };
  // The connections are built from the whole station list, not the filtered one, so the view is
  // applied afterwards. The first callback tells which ids are sunflower upgrades, the second
  // gives the parents to link them to.
  for (const PipeConnection& c : buildPipeConnections(
           field_->stations().stations(), [](std::string_view id) { return findSunflowerUpgrade(id) != nullptr; },
           [this](std::string_view id) { return upgradeManager_->getSunflowerParentIds(id); })) {
    if (!shownHere(c.parentId) || !shownHere(c.childId)) continue;
    Json points = Json::array();
    for (const Vec2& v : c.points) points.push_back({v.x, v.y});
    pipes.push_back({{"parent", c.parentId}, {"child", c.childId}, {"points", points}});
  }
  const PlatformRect p = SunflowerStations::sunflowerPlatform(worldWidth);
  Json arrival = nullptr;
  // Without a spot the value stays null, which a reader can tell apart from a spot at 0, 0.
  if (const std::optional<Vec2> spot = sunflowerFieldArrivalSpot()) arrival = {{"x", spot->x}, {"y", spot->y}};
  return {{"view", view},
          {"arrivalSpot", arrival},
          {"screen", {{"width", screenWidth}, {"height", screenHeight}}},
          {"onPlatform", isPlayerOnSunflowerPlatform()},
          {"seedsPerSecond", getEstimatedSeedGenPerSecond(false)},
          {"activeStationId", field_->clicks().activeStationId()},
          {"platform", {{"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}}},
          {"stations", stations},
          {"pipes", pipes}};
}

Json Game::echoFieldSceneText() {
  if (currentMap != map_id::kEchoField) return nullptr;
  Json mushrooms = Json::array();
  // Mushrooms are written as bare [x, y] pairs, like the pipe points, while the spawn effects
  // below are objects with named fields.
  for (const Vec2& m : echoMushroomSpots(hasSunflowerUpgrade("d_archivist_echo_mycelium"),
                                         hasSunflowerUpgrade("d_archivist_echo_network")))
    mushrooms.push_back({m.x, m.y});
  Json spawns = Json::array();
  // Before the effects object exists the list is empty rather than null, so a reader can loop over
  // it either way.
  if (echoSpawns_)
    for (const EchoSpawn& e : echoSpawns_->playing()) spawns.push_back({{"x", e.x}, {"y", e.y}, {"frame", e.frame}});
  return {{"mushrooms", mushrooms},
          {"groveTrees", hasSunflowerUpgrade("d_archivist_echo_resonant_grove")},
          {"spawnEffects", spawns}};
}

}  // namespace qwib
