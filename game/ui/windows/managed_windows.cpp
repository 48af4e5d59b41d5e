/*
 * Keeps the interface windows stacked by last use and puts some of them back where the player left
 * them. A press raises the window under it, a mouse release saves the places of the displayed
 * windows, and a window added to the game area is restored and then raised. Places go through one
 * in-memory map, filled from browser storage on first use and written back whole; they are
 * measured against a host element or the viewport and clamped to it. Older stored entries are
 * converted when their window is first restored.
 */
#include "game/ui/windows/managed_windows.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/stable_order.h"
#include "game/browser/browser.h"
#include "game/browser/media.h"
#include "game/browser/storage.h"
#include "game/browser/timers.h"
#include "game/ui/windows/limited_json.h"

namespace qwib {

namespace {

// Only these ids pass the checks for loading, remembering and restoring. An id taken off the list
// is skipped on load, so its stored entry disappears at the next write.
constexpr std::string_view kRememberedIds[] = {
    "sparrow-menu-container", "seagull-menu-container",        "parrot-menu-container", "collared-dove-menu-container",
    "crow-menu-container",    "aquarium-menu-container",       "quest-merchant-window", "fish-market-window",
    "parrot-reqwib-window",   "expedition-floor-select-window"};

}  // namespace

ManagedWindows::ManagedWindows(Browser& browser) : browser_(browser), dom_(*browser.dom) {}

// The listener and observer callbacks capture this object, so they are detached before it goes
// away.
ManagedWindows::~ManagedWindows() {
  for (auto id : listeners_) dom_.removeEventListener(id);
  if (observer_) dom_.disconnectObserver(observer_);
}

bool ManagedWindows::isRememberedId(std::string_view id) {
  return std::find(std::begin(kRememberedIds), std::end(kRememberedIds), id) != std::end(kRememberedIds);
}

bool ManagedWindows::isManagedWindow(std::string_view id) {
  if (!dom_.exists(id)) return false;
  // This class settles the answer alone: a confirmation window carrying it is refused even if it
  // also has one of the classes below.
  if (dom_.hasClass(id, "qwib-hud-container")) return !dom_.hasClass(id, "game-confirmation-window");
  for (std::string_view cls :
       {"chest-opening-window", "quest-merchant-window", "parrot-forge-window", "parrot-reqwib-window"}) {
    if (dom_.hasClass(id, cls)) return true;
  }
  return false;
}

std::vector<std::string> ManagedWindows::displayedManagedWindows() {
  std::vector<std::string> out;
  for (auto& id : dom_.queryIds(kCandidates)) {
    if (!isManagedWindow(id) || !dom_.layout(id)) continue;
    // A missing computed style counts as hidden.
    if (dom_.computedStyle(id, "display").value_or("none") == "none") continue;
    out.push_back(std::move(id));
  }
  return out;
}

// The inline value wins because setZ writes there; the computed one is the fallback, and a value
// that is no number, such as auto, counts as 0.
double ManagedWindows::getManagedWindowZIndex(std::string_view id) {
  const double inlineValue = js::stringToNumber(dom_.inlineStyle(id, "z-index"));
  if (!std::isnan(inlineValue)) return inlineValue;
  const double computed = js::stringToNumber(dom_.computedStyle(id, "z-index").value_or(""));
  return std::isnan(computed) ? 0 : computed;
}

void ManagedWindows::setZ(std::string_view id, int z) { setStyleIfChanged(dom_, id, "z-index", std::to_string(z)); }

void ManagedWindows::bringManagedWindowToFront(std::string_view id) {
  if (!dom_.layout(id)) return;
  // Starting one below the range makes the first window raised get at least 3200.
  double highest = kFirstZIndex - 1;
  for (const auto& other : displayedManagedWindows()) highest = std::max(highest, getManagedWindowZIndex(other));
  const double own = getManagedWindowZIndex(id);
  // A window already on top keeps its number, so repeated presses do not use up the range. The
  // counter still catches up with a number that was set elsewhere.
  if (own >= highest && own >= kFirstZIndex) {
    if (nextManagedWindowZIndex < own) nextManagedWindowZIndex = static_cast<int>(own);
    return;
  }
  // Takes the first number above the counter, the displayed windows and the start of the range.
  // With windows at 3200 and 3205 and the counter at 3205, raising the first gives it 3206.
  const double next = std::max({nextManagedWindowZIndex + 1.0, highest + 1, static_cast<double>(kFirstZIndex)});
  // Past 3999 the windows are renumbered from the bottom, and the counter restarts at the number
  // this window received.
  if (next > kLastZIndex) {
    nextManagedWindowZIndex = normalizeManagedWindowZIndices(id);
    return;
  }
  setZ(id, static_cast<int>(next));
  nextManagedWindowZIndex = static_cast<int>(next);
}

int ManagedWindows::normalizeManagedWindowZIndices(std::string_view id) {
  std::vector<std::pair<double, std::string>> others;
  for (auto& other : displayedManagedWindows()) {
    // The move is only a cast here: the z-index is read before the pair is built and takes over
    // the string.
    if (other != id) others.emplace_back(getManagedWindowZIndex(other), std::move(other));
  }
  stableSortBy(others, [](const auto& a, const auto& b) { return a.first < b.first; });
  int z = kFirstZIndex;
  // Ascending old z-index keeps the others in their relative order. Three others get 3200 to 3202
  // and the raised window 3203.
  for (const auto& [_, other] : others) setZ(other, z++);
  setZ(id, z);
  return z;
}

void ManagedWindows::loadManagedWindowPositions() {
  if (managedWindowPositionsLoaded) return;
  // Set before the read, so a missing or unreadable store also counts as loaded: the collections
  // stay empty and storage is not asked again.
  managedWindowPositionsLoaded = true;
  managedWindowPositions.clear();
  legacyManagedWindowPositionIds.clear();
  if (!browser_.storage) return;
  StorageRead read = browser_.storage->getItem(StorageArea::Local, kStoreKey);
  if (!read.ok || !read.value) return;
  auto store = parseUiStoreObject(*read.value);
  if (!store) return;
  for (const auto& [key, entry] : store->items()) {
    if (!isRememberedId(key) || !entry.is_object()) continue;
    auto left = finiteNumberMember(entry, "left");
    auto top = finiteNumberMember(entry, "top");
    // Both coordinates must be finite numbers; one bad entry is dropped without losing the rest.
    if (!left || !top) continue;
    managedWindowPositions[key] = WindowPlace{*left, *top};
    auto version = finiteNumberMember(entry, "coordinateVersion");
    // An entry without version 2 holds coordinates in the older scale. It is only marked here,
    // because converting it needs the window's measured scale.
    if (!version || *version != 2) legacyManagedWindowPositionIds.insert(key);
  }
}

void ManagedWindows::persistManagedWindowPositions() {
  if (!browser_.storage) return;
  Json store = Json::object();
  for (const auto& [id, place] : managedWindowPositions) {
    Json entry = {{"left", place.left}, {"top", place.top}};
    // An unconverted entry is written without a version, so the next load marks it as legacy again
    // instead of taking its numbers as host pixels.
    if (!legacyManagedWindowPositionIds.count(id)) entry["coordinateVersion"] = 2;
    store[id] = std::move(entry);
  }
  browser_.storage->setItem(StorageArea::Local, kStoreKey, js::stringify(store));
}

// Guards both remembering and restoring: the id must be listed, the window laid out and displayed,
// and the body not in mobile mode.
bool ManagedWindows::canRememberManagedWindowPosition(std::string_view id) {
  if (!isRememberedId(id) || !dom_.layout(id)) return false;
  if (dom_.hasClass(Dom::kBody, "is-mobile")) return false;
  return dom_.computedStyle(id, "display").value_or("none") != "none";
}

// A fixed element belongs to the viewport. Otherwise the offset parent is used, then the game area
// if it contains the element, and an empty result again means the viewport.
std::string ManagedWindows::getManagedWindowPositionHost(std::string_view id) {
  if (dom_.computedStyle(id, "position").value_or("") == "fixed") return "";
  auto box = dom_.layout(id);
  if (box && !box->offsetParentId.empty()) return box->offsetParentId;
  return dom_.containsElement(kGameArea, id) ? std::string(kGameArea) : "";
}

ManagedWindows::HostBox ManagedWindows::hostBox(std::string_view id) {
  HostBox out;
  const std::string host = getManagedWindowPositionHost(id);
  if (host.empty()) {
    // For the viewport the rectangle and the scale keep their default values.
    ViewSize view = browser_.media ? browser_.media->viewport() : ViewSize{};
    out.width = view.width;
    out.height = view.height;
    return out;
  }
  auto box = dom_.layout(host).value_or(DomLayout{});
  out.width = box.offsetWidth;
  out.height = box.offsetHeight;
  out.rect = dom_.boundingClientRect(host).value_or(DomRect{});
  out.scale = getElementScale(dom_, host);
  return out;
}

WindowPlace ManagedWindows::clampManagedWindowPosition(std::string_view id, WindowPlace position) {
  HostBox host = hostBox(id);
  auto box = dom_.layout(id).value_or(DomLayout{});
  // Keeps a margin of 8 on each side: a 300 wide window in a 1280 wide host can go to 972 at most.
  // An oversized window would give -8, so the outer max lifts the limit to 8; std::clamp needs a
  // lower bound that is not above the upper one.
  const double maxLeft = std::max(8.0, host.width - std::min(box.offsetWidth, host.width) - 8);
  const double maxTop = std::max(8.0, host.height - std::min(box.offsetHeight, host.height) - 8);
  return WindowPlace{std::round(std::clamp(position.left, 8.0, maxLeft)),
                     std::round(std::clamp(position.top, 8.0, maxTop))};
}

std::optional<WindowPlace> ManagedWindows::getManagedWindowPosition(std::string_view id) {
  auto box = dom_.layout(id);
  if (!box || box->offsetWidth <= 0 || box->offsetHeight <= 0) return std::nullopt;
  // Without a transform the layout offsets are already unscaled host pixels. Otherwise the
  // rendered distance to the host is divided by the host's scale: 200 rendered pixels at scale 2
  // give 100.
  if (dom_.inlineStyle(id, "transform") == "none") {
    return WindowPlace{std::round(box->offsetLeft), std::round(box->offsetTop)};
  }
  HostBox host = hostBox(id);
  auto rect = dom_.boundingClientRect(id).value_or(DomRect{});
  return WindowPlace{std::round((rect.left - host.rect.left) / host.scale.x),
                     std::round((rect.top - host.rect.top) / host.scale.y)};
}

void ManagedWindows::rememberManagedWindowPosition(std::string_view id) {
  if (!canRememberManagedWindowPosition(id)) return;
  // Loading must come first, since the write below replaces the whole store and would otherwise
  // drop the other windows' entries.
  loadManagedWindowPositions();
  auto place = getManagedWindowPosition(id);
  if (!place) return;
  const std::string key(id);
  managedWindowPositions[key] = clampManagedWindowPosition(id, *place);
  // The fresh measurement is in host pixels, so the entry no longer needs converting.
  legacyManagedWindowPositionIds.erase(key);
  persistManagedWindowPositions();
}

void ManagedWindows::rememberVisibleManagedWindowPositions() {
  for (const auto& id : displayedManagedWindows()) rememberManagedWindowPosition(id);
}

void ManagedWindows::restoreManagedWindowPosition(std::string_view id) {
  if (!canRememberManagedWindowPosition(id)) return;
  loadManagedWindowPositions();
  auto it = managedWindowPositions.find(id);
  if (it == managedWindowPositions.end()) return;
  dom_.setClass(id, kAnimationClass, false);
  WindowPlace place = it->second;
  const bool legacy = legacyManagedWindowPositionIds.count(id) > 0;
  if (legacy) {
    const ElementScale own = getElementScale(dom_, id);
    const ElementScale host = hostBox(id).scale;
    // Legacy coordinates are divided by the window's scale relative to its host: at 1.5 against 1,
    // a left of 300 becomes 200. A ratio that is not finite and positive leaves the coordinate as
    // it is.
    const double fx = own.x / host.x;
    const double fy = own.y / host.y;
    if (std::isfinite(fx) && fx > 0) place.left /= fx;
    if (std::isfinite(fy) && fy > 0) place.top /= fy;
  }
  place = clampManagedWindowPosition(id, place);
  dom_.setStyle(id, "left", pixelText(place.left));
  dom_.setStyle(id, "top", pixelText(place.top));
  // With right and bottom on auto, left and top alone decide the place. The inline transform of
  // none also makes later measurements use the layout offsets.
  dom_.setStyle(id, "right", "auto");
  dom_.setStyle(id, "bottom", "auto");
  dom_.setStyle(id, "transform", "none");
  it->second = place;
  // Only a conversion is written at once; an ordinary clamped place stays in memory until the next
  // write.
  if (legacy) {
    legacyManagedWindowPositionIds.erase(std::string(id));
    persistManagedWindowPositions();
  }
}

void ManagedWindows::initManagedWindowFocus() {
  // Without a game area nothing is marked as done, so a later call can still set this up.
  if (managedWindowFocusInitialized || !dom_.exists(kGameArea)) return;
  managedWindowFocusInitialized = true;
  listeners_.push_back(dom_.addEventListener(
      "pointerdown",
      [this](DomEvent&) {
        if (!dom_.eventTargetClosest("#game-area")) return;
        // The nearest managed window: a candidate that is not a confirmation.
        std::string id = dom_.eventTargetClosestId(kCandidates);
        if (!id.empty() && isManagedWindow(id)) bringManagedWindowToFront(id);
      },
      true));
  listeners_.push_back(dom_.addEventListener("mouseup", [this](DomEvent&) {
    // Measuring waits for the next frame, after the other handlers of this mouseup have set their
    // final styles.
    if (browser_.timers)
      browser_.timers->requestAnimationFrame([this](double) { rememberVisibleManagedWindowPositions(); });
  }));
  observer_ = dom_.observeAddedChildren(kGameArea, [this](const std::vector<std::string>& ids) {
    for (const auto& id : ids) {
      if (!isManagedWindow(id)) continue;
      restoreManagedWindowPosition(id);
      bringManagedWindowToFront(id);
    }
  });
}

}  // namespace qwib
