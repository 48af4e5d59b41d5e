/*
 * Measures elements and writes their places as inline pixel styles. Rendered rectangles include
 * transforms while layout offsets do not; the ratio of the two gives the scale that converts one
 * into the other. Pinning freezes an element where it currently appears, and clamping moves it
 * back inside its host.
 */
#include "game/ui/windows/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/base/js_text.h"
#include "game/browser/dom.h"

namespace qwib {

ElementScale getElementScale(Dom& dom, std::string_view id) {
  ElementScale scale;
  auto box = dom.layout(id);
  auto rect = dom.boundingClientRect(id);
  if (!box || !rect) return scale;
  const auto ratio = [](double rendered, double laid) {
    // Falling back to 1 for empty or unusable sizes lets callers divide by the result. A box laid
    // out 300 wide and rendered 450 wide gives 1.5.
    if (laid <= 0) return 1.0;
    const double r = rendered / laid;
    return std::isfinite(r) && r > 0 ? r : 1.0;
  };
  scale.x = ratio(rect->width, box->offsetWidth);
  scale.y = ratio(rect->height, box->offsetHeight);
  return scale;
}

std::string pixelText(double value) { return js::numberToString(value) + "px"; }

double parseStyleNumber(std::string_view text) {
  std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // Only a leading number is needed, so 12.5px gives 12.5, while auto converts nothing and gives
  // NaN.
  return end == s.c_str() ? NAN : v;
}

// Compares with the inline value only, and skips the write when it already matches.
void setStyleIfChanged(Dom& dom, std::string_view id, std::string_view property, std::string_view value) {
  if (dom.inlineStyle(id, property) != value) dom.setStyle(id, property, value);
}

namespace {

// An explicit host wins over the offset parent; an empty result means there is neither.
std::string hostOf(Dom& dom, std::string_view id, const std::string& hostId) {
  if (!hostId.empty()) return hostId;
  auto box = dom.layout(id);
  return box ? box->offsetParentId : "";
}

}  // namespace

std::optional<PinnedPlace> pinElementPosition(Dom& dom, std::string_view id, const PinOptions& options) {
  auto box = dom.layout(id);
  if (!box) return std::nullopt;
  PinnedPlace place;
  place.scale = getElementScale(dom, id);
  // Layout offsets leave out transforms, so this choice ignores a shift made by one. The other
  // branch takes the rendered distance to the host and undoes the scale: 150 pixels at 1.5 give
  // 100.
  if (options.preferLayoutPosition) {
    place.left = box->offsetLeft;
    place.top = box->offsetTop;
  } else {
    const std::string host = hostOf(dom, id, options.hostId);
    auto rect = dom.boundingClientRect(id).value_or(DomRect{});
    auto hostRect = host.empty() ? DomRect{} : dom.boundingClientRect(host).value_or(DomRect{});
    place.left = (rect.left - hostRect.left) / place.scale.x;
    place.top = (rect.top - hostRect.top) / place.scale.y;
  }
  place.left = std::round(place.left);
  place.top = std::round(place.top);
  // All measuring is done by now; clearing the transform earlier would have changed the rectangle.
  dom.setStyle(id, "left", pixelText(place.left));
  dom.setStyle(id, "top", pixelText(place.top));
  dom.setStyle(id, "right", "auto");
  dom.setStyle(id, "bottom", "auto");
  dom.setStyle(id, "transform", "none");
  if (!options.clearAnimationClass.empty()) dom.setClass(id, options.clearAnimationClass, false);
  return place;
}

std::optional<WindowPlace> clampElementIntoHost(Dom& dom, std::string_view id, const ClampOptions& options) {
  auto box = dom.layout(id);
  if (!box || box->offsetWidth <= 0 || box->offsetHeight <= 0) return std::nullopt;
  const std::string host = hostOf(dom, id, options.hostId);
  auto hostBox = host.empty() ? std::nullopt : dom.layout(host);
  // Unlike pinning, clamping needs the host's size, so without a laid-out host nothing is changed.
  if (!hostBox) return std::nullopt;
  const double pad = options.padding;
  // An element larger than its host would give a limit below the padding. With padding 8, a 900
  // wide element in an 800 wide host gives -108, which is raised to 8, so its left edge stays at
  // the padding and std::clamp gets ordered bounds.
  const double maxLeft = std::max(pad, hostBox->offsetWidth - box->offsetWidth - pad);
  const double maxTop = std::max(pad, hostBox->offsetHeight - box->offsetHeight - pad);
  WindowPlace place{std::round(std::clamp(box->offsetLeft, pad, maxLeft)),
                    std::round(std::clamp(box->offsetTop, pad, maxTop))};
  setStyleIfChanged(dom, id, "left", pixelText(place.left));
  setStyleIfChanged(dom, id, "top", pixelText(place.top));
  return place;
}

}  // namespace qwib
