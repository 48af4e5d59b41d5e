#pragma once
// The castle monster's look: its sheet and row for the evolution count, and its
// animation in the update step (an evolution plays to its last frame, then the
// monster takes the look of its new stage).
#include <functional>
#include <string>
#include <string_view>

#include "game/browser/canvas_types.h"
#include "game/steps/update_step.h"

namespace qwib {

// The castle monster's animation as the update step advances it.
struct MonsterAnimState {
  int row = 0;
  int frame = 0;
  double timer = 0;
};

class CastleMonster final : public UpdateStep {
 public:
  struct Host {
    std::function<int()> currentMap;
    std::function<double()> evolutionCount;
    std::function<ImageId(std::string_view field)> sheet;
    // An evolved monster has freed the sparrow.
    std::function<void()> unlockSparrow;
  };

  explicit CastleMonster(Host host) : host_(std::move(host)) {}

  void registerSteps(UpdateStepRegistry& steps) { steps.add(UpdateStepId::CastleMonster, *this); }
  // The sheet and row chosen for the current evolution count.
  void selectSprite();
  bool run(double dt) override;

  MonsterAnimState anim;
  bool isEvolving = false;
  std::string spriteField = "monsterIdleSprite";
  ImageId sprite;

 private:
  Host host_;
};

}  // namespace qwib
