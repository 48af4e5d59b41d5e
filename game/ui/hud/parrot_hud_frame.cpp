// The parrot bar's per-frame part: the damage numbers over its health and the throttle of its
// refresh. The rest of the bar is markup rebuilt a few times a second and is built for size.
#include "game/ui/hud/parrot_hud.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/browser/media.h"
#include "game/ui/parrot_menu/parrot_menu_host.h"

namespace qwib {

void ParrotHud::advance(double dt) {
  if (!host_.onRunMap()) {
    // Off the run maps the bar hides and its picker closes; it is not redrawn.
    if (created_) setVisible(false);
    if (pickerOpen_) closePicker();
    timer_ = 0;
    updateSkillPointBadge(false);
    return;
  }
  drawDamageNumbers();
  timer_ += dt;
  if (timer_ < kRefreshSeconds) return;
  timer_ = 0;
  update();
}

void ParrotHud::drawDamageNumbers() {
  const std::vector<ParrotHudNumber> numbers = host_.healthBarNumbers();
  if (numbers.empty() && numbersShown_.empty()) return;
  // The layer is rewritten only when a number comes, goes or changes its text: the style sheet's
  // animation moves each one, started part-way by a negative delay where it already is.
  std::string key;
  for (const ParrotHudNumber& n : numbers) key += n.text + '\x1f' + n.color + '\x1e';
  if (key == numbersShown_) return;
  ensureWrapper();
  if (!created_) return;
  // They fade where they are when the player prefers less motion.
  const bool still = browser_.media && browser_.media->matches(Media::kReducedMotion);
  MarkupBuilder b;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const ParrotHudNumber& n = numbers[i];
    const double duration = n.duration > 0 ? n.duration : 0.8;
    b.open("span").attr("class", still ? "parrot-hud-damage-number still" : "parrot-hud-damage-number");
    b.attr("style", "left:" + js::numberToString(kParrotDamageLanes[i % std::size(kParrotDamageLanes)]) + "%;color:" +
                        n.color + ";animation-duration:" + js::toFixed(duration, 2) + "s;animation-delay:" +
                        js::toFixed(-std::clamp(n.progress, 0.0, 1.0) * duration, 2) + "s");
    b.text(n.text).close();
  }
  dom_.setMarkup(kDamageLayerId, b.build());
  numbersShown_ = std::move(key);
}

}  // namespace qwib
