#pragma once
// The companions at work, natively and in the page's bench module: the late-game
// state with a flock of 16 sparrows, Dave's whole family (his sons and his wife) and
// the echo field's three mushrooms, the player on the castle so that all of them work
// off-screen, and the meadow, the desert meadow and the echo field topped up to their
// popcorn cap before every step, so that the collectors always search a full field.
// The refill is a few insertions a step and is counted in.
#include <cstdint>
#include <memory>
#include <string>

#include "game/base/random.h"
#include "game/companions/collared_dove.h"
#include "game/companions/sparrow_flock.h"
#include "game/economy/echo/echo_field.h"
#include "game/economy/echo/echo_rules.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/world/map_registry.h"
#include "tests/bench/late_game_rig.h"

namespace qwib::bench {

// Which companions a step runs.
enum class CompanionsShare { Sparrows, Dove, Both };

inline const char* companionsShareName(CompanionsShare share) {
  switch (share) {
    case CompanionsShare::Sparrows: return "16 sparrows, full meadow";
    case CompanionsShare::Dove: return "Dave's family, full desert";
    case CompanionsShare::Both: return "both, and three mushrooms";
  }
  return "";
}

struct CompanionsRig {
  static constexpr double kStep = 0.016;

  std::unique_ptr<LateGameRig> rig;
  Random scatter{0x53504152524f57ull};

  CompanionsRig() {
    Json state = lateGameState();
    state["sparrowCount"] = 16;
    state["sparrowPrestigeCount"] = 12;
    state["sparrow"]["level"] = 500;
    Json& dove = state["collaredDove"];
    dove["reqwibProgressionVersion"] = 3;
    dove["reqwibCount"] = 100;  // every milestone: the sons, the wife, the wider patch
    dove["unspentReqwibPoints"] = 0;
    dove["instincts"] = {{"scavenger", 30}, {"sweep", 40}, {"gilded", 30}};
    dove["seedTrainingLevel"] = 50;
    dove["level"] = 250;
    // The largest popcorn cap there is, on both maps; golden kernels on the desert.
    state["upgrades"]["p_capacity"] = 50;
    state["upgrades"]["p_auric_silo"] = 50;
    for (const char* node : {"d_silo_mastery_plus", "d_popcorn_cap", "d_void_silo", "d_desert_auric_blueprints",
                             "d_desert_core_mockup", "d_sparrow_mitosis", "d_hive_mind"})
      state["sunflowerUpgrades"][node] = 1;
    // The echo field with three mushrooms at 2 pickups a second, at the field's largest cap
    // without the capacity node.
    for (std::string_view node :
         {echo_node::kPopcornEcho, echo_node::kMycelium, echo_node::kMeeting, echo_node::kNetwork})
      state["sunflowerUpgrades"][std::string(node)] = 1;
    state["upgrades"]["p_echo_capacity"] = 10;
    rig = std::make_unique<LateGameRig>(0, std::move(state));
    rig->game->currentMap = map_id::kCastle;
    for (int i = 0; i < 120; ++i) step(CompanionsShare::Both);  // the birds spread out and find their pace
  }

  Game& game() { return *rig->game; }

  double cap(int map) { return game().popcorn().rules().getMaxPopcorn(map); }

  // Refills a map to its cap with kernels scattered over its field.
  void topUp(int map) {
    PopcornSystem& system = game().popcorn().system();
    const WorldBounds bounds = game().popcorn().getPopcornWorldBounds(map, true);
    const auto want = static_cast<size_t>(cap(map));
    while (system.getPopcorns(map).size() < want) {
      Popcorn kernel;
      kernel.id = system.nextPopcornId++;
      const double roll = scatter.next();
      if (map == kDesertMeadowMap) {
        kernel.type = roll < 0.12 ? "golden" : "plain";
        kernel.isCaramelizedGolden = roll < 0.03;
      } else if (map == kEchoFieldMap) {
        // About the share the echo rule leaves on the field.
        kernel.type = roll < 0.25 ? "echo" : "plain";
        kernel.spawnedByEcho = roll < 0.25;
      } else {
        kernel.type = roll < 0.6 ? "plain" : roll < 0.8 ? "butter" : roll < 0.92 ? "caramel" : "cheese";
      }
      kernel.x = 40 + scatter.next() * (bounds.width - 80);
      kernel.y = 40 + scatter.next() * (bounds.height - 80);
      system.insertPopcorn(kernel, map);
    }
  }

  // One update step of the chosen companions on full fields.
  void step(CompanionsShare share) {
    if (share != CompanionsShare::Dove) {
      topUp(kMeadowMap);
      game().sparrowFlock().updateSparrow(kStep);
    }
    if (share != CompanionsShare::Sparrows) {
      topUp(kDesertMeadowMap);
      game().collaredDove().updateCollaredDove(kStep);
    }
    if (share == CompanionsShare::Both) {
      topUp(kEchoFieldMap);
      // Each step is a new logic frame, as in the game, so the field looks up its pause every step.
      ++game().logicFrame;
      game().echoField().run(kStep);
    }
  }
};

}  // namespace qwib::bench
