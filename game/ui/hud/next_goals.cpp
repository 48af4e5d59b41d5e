/*
 * Picks which goals to suggest and draws them as a list. rankGoals filters the candidates, puts
 * the required ones first, and chooses from the rest one near goal, one medium and one long, plus
 * those marked to stay in rotation. renderGoalList draws the goals in the order given and
 * remembers the markup per container, so an unchanged list is not written again.
 */
#include "game/ui/hud/next_goals.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/base/js_text.h"
#include "game/base/stable_order.h"
#include "game/browser/dom.h"
#include "game/browser/markup.h"
#include "game/i18n/localization.h"
#include "game/ui/hud/currency_icons.h"

namespace qwib {

std::vector<Goal> rankGoals(const std::vector<Goal>& candidates) {
  std::vector<Goal> required;
  std::vector<Goal> others;
  for (const Goal& g : candidates) {
    // Progress above 1 passes, since a finished goal is still listed.
    if (!std::isfinite(g.progress) || g.progress < 0 || g.label.empty()) continue;
    (g.isRequired ? required : others).push_back(g);
  }
  std::vector<Goal> out;
  // Required goals are all kept, in the order they came. The best of the others is "short" too, so
  // the result can hold two short goals.
  for (size_t i = 0; i < required.size(); ++i) {
    out.push_back(required[i]);
    out.back().horizon = i == 0 ? "short" : "medium";
  }
  stableSortBy(others, [](const Goal& a, const Goal& b) { return a.progress > b.progress; });
  if (others.empty()) return out;
  std::vector<bool> taken(others.size(), false);
  const auto take = [&](size_t i, const char* horizon) {
    taken[i] = true;
    out.push_back(others[i]);
    out.back().horizon = horizon;
  };
  const Goal best = others[0];
  take(0, "short");

  std::optional<size_t> medium;
  // Looks first for the most advanced goal of another system, for variety; the next loop accepts
  // the same system. With 0.9 and 0.8 from one system and 0.5 from another, the 0.5 becomes the
  // medium goal.
  for (size_t i = 1; i < others.size() && !medium; ++i) {
    if (others[i].system != best.system && others[i].id != best.id) medium = i;
  }
  for (size_t i = 1; i < others.size() && !medium; ++i) {
    if (others[i].id != best.id) medium = i;
  }
  if (medium) take(*medium, "medium");

  std::optional<size_t> longGoal;
  // The long goal is the least advanced milestone left, the earlier one on a tie. Without a
  // milestone the loop below takes the last untaken goal, which has the lowest progress after the
  // sort.
  for (size_t i = 0; i < others.size(); ++i) {
    if (taken[i] || !others[i].isMilestone) continue;
    if (!longGoal || others[i].progress < others[*longGoal].progress) longGoal = i;
  }
  for (size_t i = others.size(); i-- > 0 && !longGoal;) {
    if (!taken[i]) longGoal = i;
  }
  if (longGoal) take(*longGoal, "long");

  for (size_t i = 0; i < others.size(); ++i) {
    if (!taken[i] && others[i].keepInRotation) take(i, "medium");
  }
  return out;
}

std::string goalPercentText(double progress) {
  if (!std::isfinite(progress)) progress = 0;
  // Rounded down so that an unfinished goal does not read 100%: 0.999 gives 99%, while 1.2 is
  // clamped and gives 100%.
  double percent = std::floor(std::clamp(progress, 0.0, 1.0) * 100);
  if (progress >= 0.995 && progress < 1) percent = 99;
  return std::to_string(static_cast<int>(percent)) + "%";
}

void GoalList::renderGoalList(std::string_view containerId, const std::vector<Goal>& goals) {
  if (!dom_.exists(containerId)) return;
  MarkupBuilder b;
  if (goals.empty()) {
    b.open("div").attr("class", "objectives-goals-empty").text(translateText("questMerchant.goalsEmpty")).close();
  }
  for (const Goal& g : goals) {
    const double clamped = std::isfinite(g.progress) ? std::clamp(g.progress, 0.0, 1.0) : 0;
    const std::string percent = goalPercentText(g.progress);
    std::string cls = "objectives-goal";
    if (g.progress >= 1) cls += " is-ready";
    b.open("div").attr("class", cls).attr("data-goal-id", g.id).attr("data-horizon", g.horizon);
    b.open("div").attr("class", "objectives-goal-head");
    b.element("span", translateText(g.isRequired ? "misc.goalRequiredLabel" : "misc.goalSuggestionLabel"));
    b.open("span").attr("class", "objectives-goal-percent").text(percent).close();
    b.close();
    b.open("div").attr("class", "objectives-goal-label").text(g.label).close();
    if (!g.detail.empty()) {
      b.open("div").attr("class", g.detailReady ? "objectives-goal-detail is-ready" : "objectives-goal-detail");
      if (!g.detailCurrency.empty()) {
        b.open("img").attr("class", "objectives-goal-icon").attr("src", currencyIconPath(g.detailCurrency));
        b.attr("alt", "").close();
      }
      b.open("span").text(g.detail).close();
      b.close();
    }
    b.open("div").attr("class", "objectives-goal-bar");
    b.open("div").attr("class", "objectives-goal-fill");
    // The bar keeps one decimal where the text is floored: 0.999 draws 99.9% wide beside "99%".
    b.attr("style", "width: " + js::toFixed(clamped * 100, 1) + "%").close();
    b.close();
    b.close();
  }
  Markup markup = b.build();
  auto it = lastHtml_.find(containerId);
  // Compared with the last markup written to this same container, so each container has its own
  // cache entry.
  if (it != lastHtml_.end() && it->second == markup.html()) return;
  // The container keeps its own scroll offset: only its content is replaced.
  dom_.setMarkup(containerId, markup);
  lastHtml_[std::string(containerId)] = markup.html();
}

}  // namespace qwib
