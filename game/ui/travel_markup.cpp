/*
 * Turns travel data into markup, with each visible label looked up through translateText while
 * building. The result therefore holds the language of that moment and has to be built again after
 * a change. Nothing here touches the page or keeps state.
 */
#include "game/ui/travel_markup.h"

#include <cctype>

#include "game/i18n/localization.h"

namespace qwib {

std::string mapArrowLabel(const MapArrow& arrow) {
  // A locked arrow without a lock text keeps its normal label.
  std::string text = translateText(arrow.locked && !arrow.lockKey.empty() ? arrow.lockKey : arrow.labelKey);
  if (arrow.upperCase) {
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

Markup mapArrowMarkup(ArrowSide side, const MapArrow& arrow) {
  MarkupBuilder b;
  const std::string label = mapArrowLabel(arrow);
  // The glyph goes on the outer side: before the label for left, after it for right.
  if (side == ArrowSide::Left) b.open("span").attr("class", "map-arrow-glyph").text("<<").close();
  b.open("span").attr("class", "map-arrow-label").text(label).close();
  if (side == ArrowSide::Right) b.open("span").attr("class", "map-arrow-glyph").text(">>").close();
  return b.build();
}

Markup fastTravelPanelMarkup(const std::vector<FastTravelDestination>& destinations) {
  MarkupBuilder b;
  if (destinations.empty()) {
    b.open("div").attr("class", "ft-empty").text(translateText("fastTravel.noDestinations")).close();
    return b.build();
  }
  for (const FastTravelDestination& d : destinations) {
    const std::string id = std::to_string(d.mapId);
    // The button carries its action, map id and key as data attributes, so a click can be resolved
    // from the element alone.
    b.open("button")
        .attr("type", "button")
        .attr("class", "ft-entry")
        .attr("data-action", "fast-travel")
        .attr("data-map-id", id)
        .attr("data-key", d.key)
        .attr("style", std::string("--ft-accent: ").append(d.accent));
    b.open("span").attr("class", "ft-preview").close();
    b.open("span").attr("class", "ft-label").text(translateText(d.labelKey)).close();
    b.close();
  }
  return b.build();
}

}  // namespace qwib
