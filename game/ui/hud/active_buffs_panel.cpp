/*
 * Turns active buffs into coloured text lines and writes them as markup into a HUD container.
 * render sorts its own copies of the lists, formats times and multipliers, and joins the lines
 * into a signature. If the signature and container match the last write, the DOM is left alone;
 * otherwise, once the container exists, the markup, the stored signature and the badge count are
 * renewed together.
 */
#include "game/ui/hud/active_buffs_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/stable_order.h"
#include "game/browser/dom.h"
#include "game/browser/markup.h"
#include "game/i18n/localization.h"
#include "game/i18n/text_format.h"

namespace qwib {

namespace {

// "#rgb", "#rrggbb", "rgb(...)" or "rgba(...)" of digits, dots, commas, percents and blanks.
bool isCssColour(std::string_view c) {
  // The cast matters: isxdigit is undefined for negative char values.
  const auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
  if (!c.empty() && c[0] == '#' && (c.size() == 4 || c.size() == 7)) {
    return std::all_of(c.begin() + 1, c.end(), hex);
  }
  std::string_view inner;
  if (c.starts_with("rgb(") && c.ends_with(")")) inner = c.substr(4, c.size() - 5);
  if (c.starts_with("rgba(") && c.ends_with(")")) inner = c.substr(5, c.size() - 6);
  if (inner.empty()) return false;
  // The allowed characters leave out ';' and quotes, so a colour cannot bring a second declaration
  // into the style attribute.
  return std::all_of(inner.begin(), inner.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || ch == '.' || ch == ',' || ch == '%' || ch == ' ';
  });
}

}  // namespace

std::string formatBuffTimeLeft(double remainingMs) {
  // Written as a negation so that NaN lands here too.
  if (!(remainingMs > 0)) return translateText("misc.buffExpired");
  const double minutes = std::isfinite(remainingMs) ? std::ceil(remainingMs / 60000) : 0;
  if (minutes < 60) return js::numberToString(minutes) + "m";
  // 65 minutes split into 1 and 5, and the padding makes "1h 05m".
  const double hours = std::floor(minutes / 60);
  const int rest = static_cast<int>(minutes - hours * 60);
  return js::numberToString(hours) + "h " + (rest < 10 ? "0" : "") + std::to_string(rest) + "m";
}

std::string formatContractMultiplier(double value) {
  const double m = std::isfinite(value) ? 1 + value : 1;
  std::string text = js::toFixed(m, m >= 10 ? 1 : 2);
  // Zeros are cut only behind a decimal point, otherwise a whole number would lose its own. A
  // value of 1 goes "2.00", "2.", "2".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return "x" + text;
}

ActiveBuffsPanel::ActiveBuffsPanel(Dom& dom, std::function<void(int)> setBadge)
    : dom_(dom), setBadge_(std::move(setBadge)) {}

void ActiveBuffsPanel::render(std::string_view containerId, std::vector<ActiveFishBuff> fish,
                              std::vector<ActiveContractBuff> contracts, std::string_view accent) {
  stableSortBy(fish, [](const ActiveFishBuff& a, const ActiveFishBuff& b) { return a.startedAt > b.startedAt; });
  // Contracts are grouped by type, the soonest to expire first within each.
  stableSortBy(contracts, [](const ActiveContractBuff& a, const ActiveContractBuff& b) {
    return a.type != b.type ? a.type < b.type : a.expiresAt < b.expiresAt;
  });
  struct Line {
    std::string text, colour;
  };
  std::vector<Line> lines;
  const std::string shinyWord = translateText("misc.activeBuffShiny");
  for (const ActiveFishBuff& b : fish) {
    // Only shiny fish buffs show a time; for the others the placeholder is filled with nothing.
    const std::string timer = b.shiny ? " [" + formatBuffTimeLeft(b.remainingMs) + "]" : "";
    const std::string text = fillPlaceholders(
        translateText("misc.activeFishBuffLine"),
        {{"shiny", b.shiny ? shinyWord : ""}, {"name", b.name}, {"description", b.description}, {"timer", timer}},
        false);
    lines.push_back({text, b.shiny ? std::string(kShinyColour) : b.rarityColour});
  }
  for (const ActiveContractBuff& c : contracts) {
    const std::string timer = " [" + formatBuffTimeLeft(c.remainingMs) + "]";
    const std::string text =
        fillPlaceholders(translateText("misc.activeContractBuffLine"),
                         {{"label", c.label}, {"value", formatContractMultiplier(c.value)}, {"timer", timer}}, false);
    // The empty colour fails isCssColour, so contract lines get no style of their own.
    lines.push_back({text, ""});
  }

  // Times enter the signature already rounded to minutes, so frequent calls mostly match and skip
  // the rebuild.
  std::string signature = std::to_string(lines.size()) + "|" + std::string(accent);
  for (const Line& l : lines) signature.append("|").append(l.colour).append(":").append(l.text);
  if (containerId == lastContainer_ && signature == lastSignature_) return;
  // Leaves before anything is stored, so a later call writes the panel once the container exists.
  if (!dom_.exists(containerId)) return;

  MarkupBuilder b;
  b.open("div").attr("class", "active-buffs-panel").attr("style", "--active-buffs-accent: " + std::string(accent));
  b.open("div").attr("class", "active-buffs-title");
  b.text(translateText(lines.size() == 1 ? "misc.activeBuffTitle" : "misc.activeBuffsTitle")).close();
  for (const Line& l : lines) {
    b.open("div").attr("class", "active-buffs-line");
    // A colour from a feature's record is used only when it is one.
    if (isCssColour(l.colour)) b.attr("style", "color: " + l.colour);
    b.text(l.text).close();
  }
  b.close();
  dom_.setMarkup(containerId, b.build());
  lastContainer_ = std::string(containerId);
  lastSignature_ = std::move(signature);
  // Reached only after a rewrite, so the badge is not set again for unchanged lines.
  if (setBadge_) setBadge_(static_cast<int>(lines.size()));
}

}  // namespace qwib
