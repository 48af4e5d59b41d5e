/*
 * Builds the text that explains a station and keeps the page's tooltip in step with the pointer.
 * hover asks content for the station's lines; content reads the host's facts, words them through
 * fill and answers nullopt when no line applies, which hover treats like leaving the station. Only
 * the id last shown is kept between calls.
 */
#include "game/field/station_tooltips.h"

#include <algorithm>
#include <cmath>

namespace qwib {
namespace {

// Negative, infinite and NaN amounts become 0, so the texts show no odd numbers.
double finiteOrZero(double v) { return std::isfinite(v) ? std::max(0.0, v) : 0; }

}  // namespace

std::string StationTooltips::fill(std::string_view key,
                                  std::initializer_list<std::pair<std::string_view, std::string>> values) const {
  std::string text = host_.text ? host_.text(key) : std::string(key);
  for (const auto& [name, value] : values) {
    const std::string mark = "{" + std::string(name) + "}";
    // The search resumes after the inserted value, so a value that contains its own mark is not
    // expanded again and the loop ends.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

std::optional<StationTooltip> StationTooltips::content(std::string_view id) const {
  if (!host_.facts) return std::nullopt;
  const StationTooltipFacts f = host_.facts(id);
  const auto num = [this](double v) { return host_.formatNum ? host_.formatNum(v) : std::to_string(v); };
  const auto text = [this](std::string_view key) { return host_.text ? host_.text(key) : std::string(key); };
  StationTooltip t;
  t.title = f.name;
  if (!f.maxed && !f.affordable) {
    // What the missing currency is and where it comes from.
    if (f.isFishSpecies) {
      t.title = f.fishName;
      // Rounding down what is held and up what is needed keeps a shortfall visible: 2.9 of 2.95
      // reads as 2 of 3, not 3 of 3.
      t.lines.push_back(fill("misc.stationFishCount", {{"have", num(std::floor(finiteOrZero(f.fishHave)))},
                                                       {"need", num(std::ceil(finiteOrZero(f.cost)))}}));
      if (f.fishdexOpens) t.lines.push_back(text("misc.clickToViewInFishdex"));
    } else if (f.costCurrency == "strange_key") {
      t.title = text("currencies.dungeonKey");
      t.lines.push_back(text("misc.stationDungeonKeyHint"));
    } else if (f.costCurrency == "archivist_book") {
      t.title = text("misc.artifact_name_archivist_book");
      t.lines.push_back(text("misc.stationArchivistBookHint"));
    }
  }
  if (id == "d_golden_rain") {
    const double best = finiteOrZero(f.cascadeBestReqwib), next = finiteOrZero(f.potentialReqwib);
    t.lines.push_back(fill("misc.goldenCascadeBest", {{"best", num(best)}, {"rate", num(best * kCascadeShare)}}));
    // The next rate appears only when it beats the best. With a best of 5000 the rate is 5 a
    // second, and a potential of 4000 adds no line.
    if (next > best)
      t.lines.push_back(fill("misc.goldenCascadeNext", {{"payout", num(next)}, {"rate", num(next * kCascadeShare)}}));
  }
  if (id == "d_unlock_evolve") t.lines.push_back(text("misc.evolveBridgeHint"));
  if (t.lines.empty()) return std::nullopt;
  return t;
}

void StationTooltips::hover(std::string_view id, double worldX, double worldY) {
  const std::optional<StationTooltip> t = id.empty() ? std::nullopt : content(id);
  if (!t) {
    // Hides only a tooltip this object showed, so moving over empty ground does not call the host
    // each time.
    if (!shownFor_.empty() && host_.hide) host_.hide();
    shownFor_.clear();
    return;
  }
  if (host_.show) host_.show(*t, worldX, worldY);
  shownFor_ = std::string(id);
}

}  // namespace qwib
