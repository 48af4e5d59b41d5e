#pragma once
// The nest and the seagull fleet at full stretch on the fake page, natively and in the page's
// WebAssembly bench module. NestRig: the late-game state standing on the nest with a full forest
// (30 wild trees, seeded ripe by the first step), 28 quadruple planter boxes (the grove's four
// included) and the red panda helping, the bird kept on a clear spot so that only the panda
// chops. SeagullRig: the mid-game angler of fishing_rig.h with a fleet of three gulls after 40
// migrations, each update long enough for every gull to reach its catch cap. The third gull, the
// specialist, rolls for rare fish or better only and lands none with this angler's tackle: its 32
// casts are rolled all the same, so about 70 fish land per update.
#include <cmath>
#include <cstddef>

#include "game/companions/seagull_fleet.h"
#include "game/companions/seagull_rules.h"
#include "game/companions/seagull_state.h"
#include "game/companions/red_panda.h"
#include "game/core/game.h"
#include "game/nest/nest_manager.h"
#include "game/nest/nest_rules.h"
#include "game/render/nest_scene_layout.h"
#include "game/render/render_context.h"
#include "game/world/map_registry.h"
#include "tests/bench/fishing_rig.h"
#include "tests/bench/late_game_rig.h"

namespace qwib::bench {

inline Json fullNestState() {
  Json state = lateGameState();
  NestCultivationState cultivation;
  cultivation.treeBoxEvolution = true;
  cultivation.treeBoxQuadEvolution = true;
  cultivation.specialUpgrades.fertilizer = true;
  cultivation.specialUpgrades.specializedFertilizer = true;
  for (int slot = 0; slot < kNestBoxSlots; ++slot)
    cultivation.treeBoxes.push_back(makeNestTreeBox(slot, true, true, nestBoxTreeHp(true)));
  cultivation.treeBoxCount = kNestBoxSlots;
  NestRiversideState riverside;
  riverside.upgrades.grove = 4;
  state["nest"] = {{"unlocked", true},
                   {"tier", 3},
                   {"resources", {{"twigs", 1e6}, {"wood", 0}}},
                   {"forest", {{"hasSeenIntro", true}, {"firstTreeChopped", true}}},
                   {"cultivation", toJson(cultivation)},
                   {"riverside", toJson(riverside)}};
  state["redPanda"] = {{"name", "Mochi"}, {"named", true}, {"introSeen", true}, {"mode", "assist"}};
  return state;
}

struct NestRig {
  static constexpr double kStep = 0.016;
  static constexpr int kWildTrees = 30;

  LateGameRig rig{0, fullNestState()};
  double clearX = 800, clearY = 700;

  NestRig() {
    Game& g = game();
    g.currentMap = map_id::kNest;
    g.worldWidth = 1600;
    g.worldHeight = 2112;
    g.state().player.x = clearX;
    g.state().player.y = clearY;
    g.advanceTime(200);  // the first steps seed the forest ripe
    for (int i = 0; i < 3; ++i) g.advanceTime(16);  // the late sheets load after the first frame
    rig.page.images.serveImage(kNestSceneSheetUrl, 800, 480);
    rig.page.images.completeAll();
    findClearSpot();
    for (int i = 0; i < 60; ++i) step();  // the panda walks to its first tree
  }

  Game& game() { return *rig.game; }
  NestManager& nest() { return *game().nestManager(); }

  int wildTrees() { return static_cast<int>(nest().record().forest.trees.size()); }
  int quadrupleBoxes() {
    int n = 0;
    for (const NestTreeBox& box : nest().record().cultivation.treeBoxes) n += box.quadruple();
    return n;
  }

  // One game step's nest work: the panda's step, then the `Nest` step as game_nest.cpp runs it on
  // the nest map. The forest is topped up first (a felled tree would otherwise take 30 s to come back).
  void step() {
    Game& g = game();
    g.state().player.x = clearX;
    g.state().player.y = clearY;
    const NestForestContext seed = g.nestForestContext(false);
    while (wildTrees() < kWildTrees && nest().spawnForestTree(seed, true)) {
    }
    g.redPanda().run(kStep);
    NestManager& n = nest();
    n.updateSunflowerUpgradeAutomation(kStep);
    n.update(kStep, g.nestForestContext(true));
    g.updateNestResourceFlights(kStep);
    g.updateNestTreeSmokeEffects(kStep);
  }

  // One drawn frame of the nest (the scene filled, boxes, trees and bar drawn), after a change or not.
  size_t frame(bool changed) {
    if (changed) change();
    rig.page.canvasBackend.clearCommands();
    game().render();
    return rig.page.canvasBackend.calls(game().canvasId()).size();
  }

  // The box layer's rebuild: a tree view written back (as a chop does) bumps the tree revision, and
  // the next scene fill lays out every tree and box again. `changed` false: the plain frame's fill.
  void change() {
    for (const NestRenderTree& t : nest().getRenderableForestTrees())
      if (t.cultivated) {
        nest().syncCultivatedTreeView(t);
        return;
      }
  }
  size_t fillScene(RenderContext& c, bool changed) {
    if (changed) change();
    game().fillNestScene(c);
    return c.nestScene ? c.nestScene->boxes.size() + c.nestScene->trees.size() : 0;
  }

 private:
  // A spot of the home clearing beyond the chop radius of every tree.
  void findClearSpot() {
    for (double y = 300; y < 1000; y += 40)
      for (double x = 100; x < 1500; x += 40) {
        bool near = false;
        for (const NestRenderTree& t : nest().getRenderableForestTrees())
          if (std::hypot(t.x - x, t.y - y) < 200) near = true;
        if (!near) {
          clearX = x;
          clearY = y;
          return;
        }
      }
  }
};

inline Json seagullFleetState() {
  Json state = midGameFishingState();
  state["evolutionCount"] = 3;
  state["hasMetSeagull"] = true;
  state["seagull"] = {{"discovered", true}, {"migrationCount", 40}};
  return state;
}

struct SeagullRig {
  // Long enough for every gull's 32 catches, whatever its interval.
  static constexpr double kUpdateSeconds = 3600;

  LateGameRig rig{0, seagullFleetState()};

  SeagullRig() { rig.game->currentMap = map_id::kBridge; }

  SeagullFleet& fleet() { return rig.game->seagullFleet(); }
  double caught() const { return rig.game->state().totalFishCaught; }

  // The gulls whose last update stopped at the catch cap (progress left over past an interval).
  int cappedGulls() {
    SeagullState& s = fleet().state();
    const double now = rig.page.timers.wallClockMs();
    int n = 0;
    for (int i = 0; i < fleet().gullCount(); ++i)
      n += s.gulls[static_cast<size_t>(i)].progressSeconds >= fleet().getGullInterval(i, now, s.forecastTimelineMs);
    return n;
  }

  // One fleet update at the catch cap; answers the fish it landed.
  double update() {
    const double before = caught();
    rig.page.timers.setWallClock(rig.page.timers.wallClockMs() + kUpdateSeconds * 1000);
    fleet().updateSeagull(kUpdateSeconds);
    return caught() - before;
  }
};

}  // namespace qwib::bench
