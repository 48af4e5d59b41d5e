#pragma once
// The evolve button ("#evolve-btn" in the game area): shown on the castle once the monster
// is satisfied and the pigeon may evolve (also the sixth evolution, which needs no feeding);
// it fades with the evolution interface while a cinematic runs and is inert then. A click
// asks the game to evolve, which checks every gate again.
#include <functional>
#include <string>
#include <string_view>

#include "game/browser/dom.h"

namespace qwib {

class EvolveButton {
 public:
  static constexpr std::string_view ID = "evolve-btn";

  // What the visibility reads, filled by the game each frame.
  struct Inputs {
    bool onCastle = false;
    bool talkedToMonster = false;
    bool mobileLayout = false;  // the mobile feed button evolves there
    double progress = 0;        // percent
    bool canEvolveStage = false;
    bool canEvolveFurther = false;
    bool cinematicActive = false;
    double uiAlpha = 1;  // the evolution interface's fade
  };

  EvolveButton(Dom& dom, std::function<void()> evolve);
  ~EvolveButton();
  EvolveButton(const EvolveButton&) = delete;
  EvolveButton& operator=(const EvolveButton&) = delete;

  static bool shouldShow(const Inputs& in);
  // Creates, refreshes or removes the button when what it shows changed.
  void update(const Inputs& in);

 private:
  Dom& dom_;
  std::function<void()> evolve_;
  Dom::ListenerId listener_ = 0;
  std::string signature_;
};

}  // namespace qwib
