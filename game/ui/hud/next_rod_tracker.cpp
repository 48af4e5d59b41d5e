/*
 * Turns the player's rods and fish counts into the tracker card in three steps. nextRodTrackerView
 * picks the rod and gathers what it costs, nextRodTrackerSignature condenses that view into a
 * string a caller can compare, and nextRodTrackerMarkup draws it. No state is kept between calls,
 * so the signature has to cover whatever the markup shows.
 */
#include "game/ui/hud/next_rod_tracker.h"

#include <algorithm>
#include <cmath>

#include "game/fishing/fish_catalogue.h"
#include "game/fishing/rod_catalogue.h"
#include "game/fishing/tackle_rules.h"
#include "game/i18n/localization.h"

namespace qwib {

namespace {

// Rounds down so an unfinished need never reads as met: 4.9 of 5 gives "4/5". The cap at 1e15
// keeps the conversion to long long in range.
std::string countText(const NextRodRequirement& r) {
  const double owned = std::floor(std::max(0.0, r.owned));
  return std::to_string(static_cast<long long>(std::min(owned, 1e15))) + "/" + std::to_string(r.needed);
}

}  // namespace

// An empty requirement list counts as met, so then the lock alone decides.
bool NextRodTrackerView::ready() const {
  return !locked && std::all_of(requirements.begin(), requirements.end(),
                                [](const NextRodRequirement& r) { return r.ready(); });
}

std::optional<NextRodTrackerView> nextRodTrackerView(std::span<const std::string> ownedRods,
                                                     std::string_view unpinnedRodId, double evolutionCount,
                                                     const std::function<double(std::string_view)>& count) {
  const RodDefinition* rod = getNextRodUnlockTarget(ownedRods);
  // An unpinned target ends the search; the card does not move on to the rod after it.
  if (!rod || rod->id == unpinnedRodId) return std::nullopt;
  NextRodTrackerView view;
  view.rodId = rod->id;
  view.tier = rod->tier;
  view.locked = rod->evolutionRequired > evolutionCount;
  for (const FishPrice& price : rod->price()) {
    // Without a count function, or with a count that is not finite, the fish counts as 0 held.
    const double held = count ? count(price.fishId) : 0;
    view.requirements.push_back({price.fishId, std::isfinite(held) ? held : 0, price.count});
  }
  return view;
}

std::string nextRodTrackerSignature(const NextRodTrackerView& view, std::string_view language) {
  // The version word changes when the card's markup does.
  std::string s = "v1|";
  s.append(language).append("|").append(view.rodId).append("|").append(std::to_string(view.tier));
  // Two flags share one field: "|L-" is locked and short of fish, "|-R" is open and ready.
  s.append(view.locked ? "|L" : "|-").append(view.ready() ? "R" : "-");
  // Uses the same text as the card, so going from 3.2 to 3.7 fish of 5 leaves "3/5-" as it was and
  // causes no rebuild.
  for (const NextRodRequirement& r : view.requirements)
    s.append("|").append(r.fishId).append(":").append(countText(r)).append(r.ready() ? "+" : "-");
  return s;
}

Markup nextRodTrackerMarkup(const NextRodTrackerView& view) {
  MarkupBuilder b;
  std::string cardClass = "next-rod-tracker";
  if (view.ready()) cardClass += " is-ready";
  if (view.locked) cardClass += " is-locked";
  b.open("div").attr("class", cardClass);
  b.open("div").attr("class", "next-rod-tracker__head");
  b.open("img")
      .attr("class", "next-rod-tracker__icon")
      .attr("src", "assets/fishing/rods/" + view.rodId + ".png")
      .attr("alt", "")
      .close();
  b.open("span").attr("class", "next-rod-tracker__name").text(translateText(rodNameKey(view.rodId))).close();
  b.open("span")
      .attr("class", "next-rod-tracker__tier")
      .text(translateText("fishing.nextRodTier") + " " + std::to_string(view.tier))
      .close();
  b.open("button")
      .attr("type", "button")
      .attr("class", "next-rod-tracker__unpin")
      .attr("data-action", "next-rod-unpin")
      .attr("title", translateText("fishing.nextRodUnpin"))
      .text("X")
      .close();
  b.close();
  b.open("div").attr("class", "next-rod-tracker__needs");
  for (const NextRodRequirement& r : view.requirements) {
    const FishSpecies* species = findFishSpecies(r.fishId);
    b.open("button")
        .attr("type", "button")
        .attr("class", r.ready() ? "next-rod-tracker__fish is-ready" : "next-rod-tracker__fish is-missing")
        .attr("data-action", "next-rod-fish")
        .attr("data-fish", r.fishId);
    // A fish id missing from the catalogue still gets its button and count, just no title or icon.
    if (species) {
      b.attr("title", fishName(*species));
      b.open("img").attr("src", fishIconUrl(*species)).attr("alt", "").close();
    }
    b.open("span").text(countText(r)).close();
    b.close();
  }
  b.close();
  if (view.ready()) b.open("div").attr("class", "next-rod-tracker__ready").text(translateText("tutorial.ready")).close();
  b.close();
  return b.build();
}

}  // namespace qwib
