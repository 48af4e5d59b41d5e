/*
 * Compares each rebuilt card's whole count with the one stored for its quest and adds a
 * short-lived animated span for a gain. The animation's end and a timer both lead to the span's
 * removal, and live_ maps each span's id to the timer still pending.
 */
#include "game/quests/pinned_quest_floats.h"

#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/dom.h"

namespace qwib {

PinnedQuestFloats::~PinnedQuestFloats() {
  // The timer callbacks capture this, so none may fire after destruction.
  for (const auto& [id, timer] : live_) timers_.clearTimer(timer);
}

void PinnedQuestFloats::afterRebuild(const std::vector<Card>& cards, bool show) {
  std::map<std::string, double, std::less<>> seen;
  for (const Card& card : cards) {
    const double now = std::isfinite(card.current) ? std::floor(card.current) : 0;
    seen[card.questId] = now;
    const auto before = last_.find(card.questId);
    // Going from 4.2 to 6.9 compares 4 with 6 and shows "+2". The count is stored before this
    // test, so a gain made while show is false is not shown later.
    if (before == last_.end() || !show || !(now > before->second)) continue;
    const int lane = kLanes[lane_];
    lane_ = (lane_ + 1) % static_cast<int>(std::size(kLanes));
    const std::string id = "pinned-quest-float-" + std::to_string(++next_);
    if (!dom_.createElement(card.elementId, "span", id)) continue;
    dom_.setAttribute(id, "class", "pinned-quest-float");
    dom_.setAttribute(id, "aria-hidden", "true");
    dom_.setStyle(id, "--pinned-quest-float-lane", js::numberToString(lane) + "px");
    dom_.setText(id, "+" + js::numberToString(now - before->second));
    const std::string x = js::numberToString(lane) + "px";
    DomAnimation rise;
    rise.keyframesJson = "[{\"transform\":\"translate(" + x + ",0)\",\"opacity\":1},{\"transform\":\"translate(" + x +
                         ",-22px)\",\"opacity\":0}]";
    rise.durationMs = 1200;
    rise.easing = "ease-out";
    rise.fill = "forwards";
    dom_.animate(id, rise, [this, id] { remove(id); });
    // The animation's end may never come (no Element.animate, a hidden page): the timer bounds it.
    live_[id] = timers_.setTimeout(kLifeMs, [this, id] {
      // The timer has already fired, so only its entry is dropped, with nothing to cancel.
      live_.erase(id);
      if (dom_.exists(id)) dom_.removeElement(id);
    });
  }
  last_ = std::move(seen);  // an unpinned quest starts over when pinned again
}

void PinnedQuestFloats::remove(const std::string& id) {
  const auto it = live_.find(id);
  if (it != live_.end()) {
    timers_.clearTimer(it->second);
    live_.erase(it);
  }
  if (dom_.exists(id)) dom_.removeElement(id);
}

}  // namespace qwib
