#pragma once
// The popcorn feature in the update step: the player's pickup and the spawning
// of the popcorn maps (the current one, and those a companion needs in the
// background), and the award of every collected kernel.
#include <string_view>

#include "game/base/json.h"
#include "game/economy/popcorn/popcorn_rules.h"
#include "game/economy/popcorn/popcorn_system.h"
#include "game/steps/update_step.h"

namespace qwib {

class PopcornHost;

struct WorldBounds {
  double width = 0;
  double height = 0;
};

class PopcornCollector final : public UpdateStep {
 public:
  static constexpr double HYPER_METABOLISM_BUFF_PER_PICKUP = 5;
  static constexpr double HYPER_METABOLISM_BUFF_CAP = 60;

  explicit PopcornCollector(PopcornHost& host);

  void registerSteps(UpdateStepRegistry& steps) { steps.add(UpdateStepId::Popcorn, *this); }
  bool run(double dt) override;

  WorldBounds getPopcornWorldBounds(int map, bool background) const;
  PopcornSpawnContext spawnContext(int map, bool withPlayer);
  // `source`: "player", "sparrow" or "collared_dove".
  void awardCollectedPopcorn(const Popcorn& kernel, std::string_view source, int map, bool silent = false,
                             bool fromEcho = false);
  bool collectPopcorn(int id, std::string_view source, int map, bool silent = false);
  // A mushroom's pickup on the echo field: a silent award, without the bird's peck.
  bool collectPopcornForEcho(int id);

  PopcornSystem& system() { return system_; }
  PopcornRules& rules() { return rules_; }

  // For tests: the current map's kernels and where the player picks them up.
  Json debugState();

 private:
  void spawnOn(int map, double dt, bool current);

  PopcornHost& host_;
  PopcornSystem system_;
  PopcornRules rules_;
  bool collectedThisStep_ = false;
};

}  // namespace qwib
