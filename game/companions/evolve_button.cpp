/*
 * Keeps one evolve button in step with the inputs it is given and forwards clicks on it to a
 * callback. Each update decides whether to show it, packs what is visible into a signature string,
 * and touches the DOM only when that signature or the button's presence differs. The click
 * listener belongs to the object, not the element, so it outlasts removal and rebuilding of the
 * button.
 */
#include "game/companions/evolve_button.h"

#include <algorithm>
#include <cmath>

#include "game/i18n/localization.h"

namespace qwib {

EvolveButton::EvolveButton(Dom& dom, std::function<void()> evolve) : dom_(dom), evolve_(std::move(evolve)) {
  listener_ = dom_.addEventListener("click", [this](DomEvent& e) {
    if (e.targetId != ID || !dom_.exists(ID) || dom_.getAttribute(ID, "disabled")) return;
    if (evolve_) evolve_();
  });
}

// The listener captures this, so it has to go when the object does.
EvolveButton::~EvolveButton() { dom_.removeEventListener(listener_); }

bool EvolveButton::shouldShow(const Inputs& in) {
  return in.onCastle && in.talkedToMonster && !in.mobileLayout && in.canEvolveFurther && in.canEvolveStage &&
         in.progress >= 100 && in.uiAlpha > 0;
}

void EvolveButton::update(const Inputs& in) {
  const bool show = shouldShow(in);
  const double alpha = std::clamp(in.uiAlpha, 0.0, 1.0);
  // Opacity in hundredths: the fade needs no finer steps.
  const std::string signature = show ? std::to_string(in.cinematicActive) + ":" +
                                           std::to_string(static_cast<int>(std::lround(alpha * 100))) + ":" +
                                           getLanguage()
                                     : "";
  // Checking the DOM as well rebuilds a button that something else removed, and retries after a
  // failed createElement, since the signature is already stored by then.
  if (signature == signature_ && show == dom_.exists(ID)) return;
  signature_ = signature;
  if (!show) {
    if (dom_.exists(ID)) dom_.removeElement(ID);
    return;
  }
  if (!dom_.exists(ID)) {
    const std::string parent = dom_.exists("game-area") ? "game-area" : std::string(Dom::kBody);
    if (!dom_.createElement(parent, "button", ID)) return;
    dom_.setAttribute(ID, "type", "button");
    dom_.setAttribute(ID, "class", "evolve-btn");
  }
  dom_.setText(ID, translateText("monster.evolve"));
  if (in.cinematicActive)
    dom_.setAttribute(ID, "disabled", "");
  else
    dom_.removeAttribute(ID, "disabled");
  dom_.setStyle(ID, "opacity", alpha >= 1 ? "" : std::to_string(alpha));
}

}  // namespace qwib
