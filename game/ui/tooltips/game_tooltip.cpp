/*
 * Fills, shows, places and hides one shared tooltip element. Each way of showing it runs in the
 * same order: fill() writes the content and drops the cached size, show() records owner and anchor
 * and makes the element visible, then a move function measures and positions it. The owner text
 * decides who may hide it: the document listeners act on "custom-data" and "native" tooltips and
 * leave those with other owner names for code to hide. The anchor id ties the tooltip to an
 * element, so that it can be updated or hidden along with it.
 */
#include "game/ui/tooltips/game_tooltip.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/browser/media.h"
#include "game/ui/windows/window_geometry.h"

namespace qwib {

namespace {

// Empty text counts as blank. The unsigned char parameter matters because isspace is undefined for
// negative values.
bool isBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

bool isHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

}  // namespace

TooltipPoint GameTooltip::placeAtPointer(TooltipSize size, double x, double y, double viewWidth, double viewHeight) {
  double left = x + 15;
  double top = y + 15;
  // Flipping leaves a 10 px gap on the other side. With x 900, width 200 and a 1000 px view, 915 +
  // 200 is too wide, so left becomes 690.
  if (left + size.width > viewWidth) left = x - 10 - size.width;
  if (top + size.height > viewHeight) top = y - 10 - size.height;
  // The 8 px minimum is applied last, so a tooltip that fits on neither side starts at 8 and may
  // run past the far edge.
  return {std::max(8.0, left), std::max(8.0, top)};
}

TooltipPoint GameTooltip::placeAtElement(TooltipSize size, const DomRect& el, double viewWidth, double viewHeight) {
  double left = el.left + el.width / 2 - size.width / 2;
  double top = el.top - 8 - size.height;
  // With the element's top at 50 and a tooltip 60 high, top would be -18, so it goes below
  // instead.
  if (top < 8) top = el.top + el.height + 8;
  // The inner max keeps the upper bound from falling under 8 when the tooltip is wider than the
  // window, as std::clamp needs ordered bounds.
  left = std::clamp(left, 8.0, std::max(8.0, viewWidth - size.width - 8));
  top = std::clamp(top, 8.0, std::max(8.0, viewHeight - size.height - 8));
  return {left, top};
}

// Attribute text passes through here before it enters a style, so names, other functions and
// anything holding a semicolon are refused.
bool GameTooltip::isColorValue(std::string_view text) {
  if (text.size() == 4 || text.size() == 7) {
    if (text[0] == '#') return isHex(text.substr(1));
  }
  std::string_view inner;
  int parts = 0;
  if (text.rfind("rgba(", 0) == 0) {
    inner = text.substr(5);
    parts = 4;
  } else if (text.rfind("rgb(", 0) == 0) {
    inner = text.substr(4);
    parts = 3;
  } else {
    return false;
  }
  if (inner.empty() || inner.back() != ')') return false;
  inner.remove_suffix(1);
  int count = 0;
  size_t start = 0;
  // The <= lets the loop see the empty part after a trailing comma: "rgb(1,2,)" yields "1", "2"
  // and "", and the empty one is refused.
  while (start <= inner.size()) {
    size_t comma = inner.find(',', start);
    std::string_view part =
        inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty() && part.back() == '%') part.remove_suffix(1);
    if (part.empty() ||
        !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; }))
      return false;
    ++count;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // The number of parts must suit the prefix: "rgba(0, 0, 0, 0.5)" has four and passes, while
  // "rgb(1,2,3,4)" fails.
  return count == parts;
}

GameTooltip::GameTooltip(Browser& browser) : browser_(browser), dom_(*browser.dom) {}

// The listeners capture this, so they must not outlive the object.
GameTooltip::~GameTooltip() {
  for (auto id : listeners_) dom_.removeEventListener(id);
}

void GameTooltip::ensureElement() {
  if (dom_.exists(kId)) return;
  dom_.createElement(Dom::kBody, "div", kId);
  dom_.setAttribute(kId, "class", "game-tooltip");
  dom_.setAttribute(kId, "role", "tooltip");
  dom_.setStyle(kId, "display", "none");
}

// An anchor that exists adds its requirement, cost and tag from data attributes, whatever withData
// says; withData only adds the lines of the buff sources. An empty anchorId gives title and
// description alone.
void GameTooltip::fill(std::string_view title, std::string_view description, std::string_view accent,
                       std::string_view anchorId, bool withData) {
  ensureElement();
  MarkupBuilder b;
  if (!title.empty()) b.open("span").attr("class", "title").text(title).close();
  if (!description.empty()) b.open("span").attr("class", "desc").text(description).close();
  if (!anchorId.empty() && dom_.exists(anchorId)) {
    const auto data = [&](const char* name) { return dom_.getAttribute(anchorId, name).value_or(""); };
    const std::string requirement = data("data-game-tooltip-requirement");
    const std::string cost = data("data-game-tooltip-cost");
    if (!requirement.empty() || !cost.empty()) {
      b.open("span").attr("class", "game-tooltip__meta");
      if (!requirement.empty()) b.open("span").attr("class", "game-tooltip__requirement").text(requirement).close();
      if (!cost.empty()) {
        b.open("span").attr("class", "game-tooltip__cost");
        const std::string state = data("data-game-tooltip-cost-state");
        // Only the two known states reach the markup; with any other text the cost is shown
        // without a data-state.
        if (state == "affordable" || state == "expensive") b.attr("data-state", state);
        b.text(cost).close();
      }
      b.close();
    }
    const std::string tag = data("data-game-tooltip-tag-label");
    if (!tag.empty()) {
      b.open("span").attr("class", "seagull-bait-tooltip__type-line");
      b.open("span")
          .attr("class", "seagull-bait-tooltip__type-prefix")
          .text(data("data-game-tooltip-tag-prefix") + ":");
      b.close();
      b.open("span").attr("class", "seagull-bait-tooltip__type-tag");
      // The tag's style is taken only as a colour.
      const std::string style = data("data-game-tooltip-tag-style");
      if (isColorValue(style)) b.attr("style", "color: " + style);
      b.text(tag).close();
      b.close();
    }
    if (withData) {
      for (const auto& source : buffSources_) {
        for (const auto& line : source(anchorId)) b.open("span").attr("class", "game-tooltip__buff").text(line).close();
      }
    }
  }
  dom_.setMarkup(kId, b.build());
  dom_.setCssVariable(kId, "game-tooltip-accent", isColorValue(accent) ? accent : kDefaultAccent);
  // New content can have another size, so the cached one is dropped and the next measure() reads
  // the layout again.
  dom_.removeAttribute(kId, "data-tooltip-width");
  dom_.removeAttribute(kId, "data-tooltip-height");
}

// Call after fill(), which makes sure that the element exists, and before a move, which measures
// it.
void GameTooltip::show(std::string_view owner, std::string_view anchorId) {
  owner_ = std::string(owner);
  anchor_ = std::string(anchorId);
  dom_.setAttribute(kId, "data-game-tooltip-owner", owner);
  shown_ = true;
  if (dom_.showPopover(kId)) {
    // Needed for the popover too: the inline display "none" left by creating or hiding the element
    // would keep an open popover invisible.
    dom_.setStyle(kId, "display", "block");
    return;
  }
  dom_.removeAttribute(kId, "popover");
  dom_.setStyle(kId, "display", "block");
}

// The size is cached in attributes so that repeated pointer moves need no layout read. The element
// must be displayed by now: a hidden one has an empty rectangle, and the 1 by 1 minimum would be
// cached until the next fill().
TooltipSize GameTooltip::measure() {
  const double w = parseStyleNumber(dom_.getAttribute(kId, "data-tooltip-width").value_or(""));
  const double h = parseStyleNumber(dom_.getAttribute(kId, "data-tooltip-height").value_or(""));
  if (std::isfinite(w) && std::isfinite(h)) return {w, h};
  DomRect rect = dom_.boundingClientRect(kId).value_or(DomRect{});
  TooltipSize size{std::max(1.0, rect.width), std::max(1.0, rect.height)};
  dom_.setAttribute(kId, "data-tooltip-width", js::numberToString(size.width));
  dom_.setAttribute(kId, "data-tooltip-height", js::numberToString(size.height));
  return size;
}

void GameTooltip::moveToPointer(double x, double y) {
  ViewSize view = browser_.media ? browser_.media->viewport() : ViewSize{};
  TooltipPoint p = placeAtPointer(measure(), x, y, view.width, view.height);
  setStyleIfChanged(dom_, kId, "left", pixelText(std::round(p.left)));
  setStyleIfChanged(dom_, kId, "top", pixelText(std::round(p.top)));
}

void GameTooltip::moveToElement(std::string_view id) {
  ViewSize view = browser_.media ? browser_.media->viewport() : ViewSize{};
  TooltipPoint p = placeAtElement(measure(), dom_.boundingClientRect(id).value_or(DomRect{}), view.width, view.height);
  setStyleIfChanged(dom_, kId, "left", pixelText(std::round(p.left)));
  setStyleIfChanged(dom_, kId, "top", pixelText(std::round(p.top)));
}

// The listeners don't hide a "custom" tooltip when the pointer leaves; it stays until code hides
// it or another source takes the element over.
void GameTooltip::showGameTooltip(std::string_view title, std::string_view description, double x, double y,
                                  std::string_view accent, std::string_view anchorId) {
  fill(title, description, accent, anchorId, false);
  show("custom", anchorId);
  moveToPointer(x, y);
}

void GameTooltip::showFor(std::string_view owner, std::string_view title, std::string_view description,
                          std::string_view accent, std::string_view anchorId) {
  fill(title, description, accent, anchorId, false);
  show(owner, anchorId);
  moveToElement(anchorId);
}

void GameTooltip::hideGameTooltip() {
  if (dom_.exists(kId)) {
    dom_.hidePopover(kId);
    dom_.setStyle(kId, "display", "none");
    dom_.removeAttribute(kId, "data-game-tooltip-owner");
  }
  // The state is reset even when the element is gone from the page, so shown() cannot stay true
  // for a removed tooltip.
  shown_ = false;
  owner_.clear();
  anchor_.clear();
}

void GameTooltip::hideGameTooltipFor(std::string_view containerId) {
  if (!shown_) return;
  // Asks the DOM where the anchor is, so call it before the container is removed. A tooltip
  // without an anchor is left alone.
  if (!anchor_.empty() && dom_.containsElement(containerId, anchor_)) hideGameTooltip();
}

void GameTooltip::setNativeTitle(std::string_view id, std::string_view text) {
  if (!dom_.exists(id)) return;
  if (text.empty())
    dom_.removeAttribute(id, "data-native-title");
  else
    dom_.setAttribute(id, "data-native-title", text);
  // Without a title attribute the browser does not show its own tooltip beside this one.
  dom_.removeAttribute(id, "title");
  // A tooltip open on this element is rewritten at once, keeping its owner and position; empty
  // text closes it.
  if (shown_ && anchor_ == id) {
    if (text.empty()) {
      hideGameTooltip();
    } else {
      fill(text, "", kDefaultAccent, "", false);
      dom_.setAttribute(kId, "data-game-tooltip-owner", owner_);
    }
  }
}

// Only the nearest matching element counts. If its description is blank the result is empty, and
// the listeners go on to look for a title.
std::string GameTooltip::dataSource() {
  std::string id = dom_.eventTargetClosestId(kDataSource);
  if (id.empty()) return "";
  return isBlank(dom_.getAttribute(id, "data-game-tooltip-desc").value_or("")) ? "" : id;
}

std::string GameTooltip::titleSource() { return dom_.eventTargetClosestId(kTitleSource); }

// Moves a title into data-native-title on first contact. A title "Map" is stored and returned; the
// next call finds no title and returns the stored "Map". An empty title is removed without
// overwriting the stored text.
std::string GameTooltip::takeNativeTitle(const std::string& id) {
  if (auto title = dom_.getAttribute(id, "title")) {
    if (!title->empty()) dom_.setAttribute(id, "data-native-title", *title);
    dom_.removeAttribute(id, "title");
  }
  return dom_.getAttribute(id, "data-native-title").value_or("");
}

void GameTooltip::showData(const std::string& id) {
  const auto data = [&](const char* name) { return dom_.getAttribute(id, name).value_or(""); };
  std::string accent = data("data-game-tooltip-accent");
  if (!isColorValue(accent)) accent = std::string(kDefaultAccent);
  fill(data("data-game-tooltip-title"), data("data-game-tooltip-desc"), accent, id, true);
  show("custom-data", id);
}

void GameTooltip::showNative(const std::string& id, const std::string& text) {
  // The anchor is withheld from fill() so that no data attributes are added, but show() gets it,
  // so setNativeTitle and hideGameTooltipFor can still find this tooltip.
  fill(text, "", kDefaultAccent, "", false);
  show("native", id);
}

void GameTooltip::installGlobalListeners() {
  // The body mark guards against a second instance, the listener list against a second call on
  // this one.
  if (!listeners_.empty() || dom_.getAttribute(Dom::kBody, "data-global-game-tooltips") == "1") return;
  dom_.setAttribute(Dom::kBody, "data-global-game-tooltips", "1");
  // A data source wins over a title, even a title on a closer element. Focus has no useful pointer
  // position, so the tooltip is then placed at the element.
  const auto sourceAt = [this](DomEvent& e, bool focus) {
    if (std::string id = dataSource(); !id.empty()) {
      showData(id);
      focus ? moveToElement(id) : moveToPointer(e.clientX, e.clientY);
      return;
    }
    if (std::string id = titleSource(); !id.empty()) {
      const std::string text = takeNativeTitle(id);
      if (text.empty()) return;
      showNative(id, text);
      focus ? moveToElement(id) : moveToPointer(e.clientX, e.clientY);
    }
  };
  listeners_.push_back(dom_.addEventListener("pointerover", [sourceAt](DomEvent& e) { sourceAt(e, false); }));
  listeners_.push_back(dom_.addEventListener("focusin", [sourceAt](DomEvent& e) { sourceAt(e, true); }));
  listeners_.push_back(dom_.addEventListener("pointermove", [this](DomEvent& e) {
    if (!shown_) return;
    if (std::string id = dataSource(); !id.empty()) {
      // The pointer came onto a data source while a title's text was showing, so the content is
      // switched before the move.
      if (owner_ == "native") showData(id);
      moveToPointer(e.clientX, e.clientY);
      return;
    }
    if (owner_ == "custom-data") {
      // No usable data source is under the pointer, yet it may still be inside the anchor, for
      // instance after the description was blanked; the tooltip then stays.
      if (anchor_.empty() || !dom_.eventTargetClosest("#" + anchor_)) hideGameTooltip();
      return;
    }
    if (std::string id = titleSource(); !id.empty()) {
      const std::string text = takeNativeTitle(id);
      if ((owner_ == "native" || owner_.empty()) && !text.empty())
        moveToPointer(e.clientX, e.clientY);
      else if (owner_ == "native")
        hideGameTooltip();
      return;
    }
    // Neither kind of source is under the pointer, so a title's tooltip has lost its element.
    if (owner_ == "native") hideGameTooltip();
  }));
  // pointerout also fires between children of one source; the pointerover that follows shows the
  // tooltip again.
  const auto leave = [this](DomEvent&) {
    if (!shown_) return;
    if (!dataSource().empty() && (owner_ == "custom-data" || owner_.empty()))
      hideGameTooltip();
    else if (!titleSource().empty() && (owner_ == "native" || owner_.empty()))
      hideGameTooltip();
  };
  listeners_.push_back(dom_.addEventListener("pointerout", leave));
  listeners_.push_back(dom_.addEventListener("focusout", leave));
}

}  // namespace qwib
