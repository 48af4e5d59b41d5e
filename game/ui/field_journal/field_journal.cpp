/*
 * Runs a journal of docks: the goal and chat sheets float, can be dragged and are kept on screen,
 * while the buffs sheet is a drawer placed by the stylesheet. Most state lives in the DOM:
 * availability and badge values are attributes, being open is a class, and resync() derives
 * visibility and accessibility attributes from them. Changes therefore write those facts first and
 * call resync() after. Positions go through placeDock() and clampDock() and are saved in local
 * storage; pointer and client coordinates are divided by the journal's scale before they become
 * style pixels.
 */
#include "game/ui/field_journal/field_journal.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/browser/media.h"
#include "game/browser/storage.h"
#include "game/ui/windows/limited_json.h"
#include "game/ui/windows/window_drag.h"
#include "game/ui/windows/window_geometry.h"

namespace qwib {

namespace {

constexpr std::string_view kGameArea = "game-area";

std::string titleKey(std::string_view dock) {
  if (dock == "goal") return "misc.fieldJournalGoal";
  if (dock == "buffs") return "misc.fieldJournalBuffs";
  return "misc.fieldJournalChat";
}

// Least chat size in style pixels. Restoring, clamping and resizing share it, so a stored size
// cannot bring back a sheet smaller than one the handle allows.
constexpr double kChatMinWidth = 300, kChatMinHeight = 260;

// An inline pixel size when one is set (a resized dock), else the layout's.
std::pair<double, double> journalSheetSize(Dom& dom, const std::string& sheet) {
  auto box = dom.layout(sheet).value_or(DomLayout{});
  const double w = parseStyleNumber(dom.inlineStyle(sheet, "width"));
  const double h = parseStyleNumber(dom.inlineStyle(sheet, "height"));
  return {std::isfinite(w) ? w : box.offsetWidth, std::isfinite(h) ? h : box.offsetHeight};
}

// The inline value wins because the placing code writes it; the layout is used for a sheet that
// has none yet.
double journalSheetTop(Dom& dom, const std::string& sheet) {
  const double top = parseStyleNumber(dom.inlineStyle(sheet, "top"));
  return std::isfinite(top) ? top : dom.layout(sheet).value_or(DomLayout{}).offsetTop;
}

double journalSheetLeft(Dom& dom, const std::string& sheet) {
  const double left = parseStyleNumber(dom.inlineStyle(sheet, "left"));
  return std::isfinite(left) ? left : dom.layout(sheet).value_or(DomLayout{}).offsetLeft;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // expanded again. The pattern must not be empty.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

FieldJournal::FieldJournal(Browser& browser, Host host)
    : browser_(browser), dom_(*browser.dom), host_(std::move(host)) {}

FieldJournal::~FieldJournal() {
  // The handlers and the resize observer capture this and would otherwise run on a destroyed
  // object.
  for (auto id : listeners_) dom_.removeEventListener(id);
  if (resizeObserver_) dom_.disconnectObserver(resizeObserver_);
}

bool FieldJournal::isDock(std::string_view dock) {
  return std::find(std::begin(kDocks), std::end(kDocks), dock) != std::end(kDocks);
}

// Creates the journal on first need and returns its id, or an empty string while the game area
// does not exist. Callers treat empty as "cannot proceed", and an existing journal is left as it
// is.
std::string FieldJournal::ensureFieldJournal() {
  if (!dom_.exists(kGameArea)) return "";
  if (!dom_.exists(kId)) {
    built_ = false;
    build();
  }
  return std::string(kId);
}

void FieldJournal::build() {
  // Without a translator the keys themselves become the texts.
  const auto t = [this](std::string_view key) { return host_.translate ? host_.translate(key) : std::string(key); };
  dom_.createElement(kGameArea, "aside", kId);
  dom_.setAttribute(kId, "class", "field-journal");
  dom_.setAttribute(kId, "aria-label", t("misc.fieldJournalAria"));
  MarkupBuilder b;
  b.open("div").attr("class", "field-journal-rail").attr("id", "field-journal-rail").attr("role", "toolbar");
  b.attr("aria-label", t("misc.fieldJournalWindowsAria")).attr("hidden");
  for (std::string_view dock : kDocks) {
    // The buffs tab is built inside its own sheet below, where it acts as the drawer's handle, so
    // the rail skips it.
    if (dock == "buffs") continue;
    b.open("button").attr("type", "button").attr("id", tabId(dock)).attr("class", "field-journal-tab");
    b.attr("data-field-journal-tab", dock).attr("data-available", "false").attr("hidden").attr("disabled");
    b.open("span").attr("class", "field-journal-tab-label").text(t(titleKey(dock))).close();
    b.open("span").attr("class", "field-journal-badge").attr("id", "field-journal-badge-" + std::string(dock));
    b.attr("data-field-journal-badge", dock).attr("hidden").close();
    b.close();
  }
  b.close();
  int z = 1;
  for (std::string_view dock : kDocks) {
    const std::string d(dock);
    b.open("section").attr("class", "field-journal-sheet field-journal-sheet--" + d).attr("id", sheetId(dock));
    b.attr("data-field-journal-window", dock)

        .attr("aria-hidden", "true");
    if (dock == "buffs") {
      b.open("button").attr("type", "button").attr("id", tabId(dock));
      b.attr("class", "field-journal-tab field-journal-tab--buffs field-journal-drawer-tab");
      b.attr("data-field-journal-tab", dock).attr("data-available", "false").attr("aria-expanded", "false");
      b.open("span").attr("class", "field-journal-drawer-icon").attr("aria-hidden", "true").text("\u25B2").close();
      b.open("span").attr("class", "field-journal-tab-label").text(t(titleKey(dock))).close();
      b.open("span").attr("class", "field-journal-badge").attr("id", "field-journal-badge-buffs");
      b.attr("data-field-journal-badge", dock).attr("hidden").close();
      b.close();
      // The frame wraps the header and panel but not the tab. While the drawer is closed the frame
      // is inert, and the tab must stay outside it to remain usable for opening.
      b.open("div").attr("class", "field-journal-drawer-frame").attr("id", "field-journal-drawer-buffs").attr("inert");
    }
    b.open("header").attr("class", "field-journal-header").attr("id", "field-journal-header-" + d);
    b.open("span").attr("class", "field-journal-title").text(t(titleKey(dock))).close();
    b.open("span")
        .attr("class", "field-journal-badge field-journal-title-badge")
        .attr("id", "field-journal-title-badge-" + d);
    b.attr("data-field-journal-title-badge", dock).attr("hidden").close();
    b.open("button")
        .attr("type", "button")
        .attr("class", "field-journal-config")
        .attr("id", "field-journal-config-" + d);
    b.attr("data-field-journal-config", dock).attr("aria-label", t("misc.uiConfig")).attr("title", t("misc.uiConfig"));
    b.text("\u2699").close();
    std::string closeLabel = t("misc.fieldJournalClose");
    replaceAll(closeLabel, "{name}", t(titleKey(dock)));
    b.open("button").attr("type", "button").attr("class", "field-journal-close").attr("id", "field-journal-close-" + d);
    b.attr("data-field-journal-collapse", dock).attr("aria-label", closeLabel).text("\u00D7").close();
    if (dock == "chat") {
      b.open("div").attr("class", "field-journal-resize-handle").attr("id", "field-journal-resize-chat");
      b.attr("role", "separator").attr("tabindex", "0").attr("aria-label", t("misc.fieldJournalResizeChat")).close();
    }
    b.close();  // header
    b.open("div").attr("class", "field-journal-panel").attr("id", panelId(dock)).attr("data-field-journal-panel", dock);
    b.attr("hidden").close();
    // Closes the frame opened for buffs above. The two conditions must match, or the following
    // elements would nest wrongly.
    if (dock == "buffs") b.close();  // drawer frame
    b.close();                       // sheet
    // The config panel is a sibling of the sheet, not a child, so placeOpacityPanel() works out
    // its position relative to the whole journal.
    b.open("div").attr("class", "field-journal-config-panel").attr("id", configPanelId(dock)).attr("hidden");
    b.open("label")
        .attr("class", "field-journal-config-label")
        .attr("for", sliderId(dock))
        .text(t("misc.uiOpacity"))
        .close();
    b.open("input").attr("type", "range").attr("id", sliderId(dock)).attr("min", "20").attr("max", "100");
    b.attr("step", "2").attr("value", "100").attr("data-field-journal-opacity", dock).close();
    b.open("span")
        .attr("class", "field-journal-config-value")
        .attr("id", "field-journal-opacity-value-" + d)
        .text("100%");
    b.close();
    b.close();
  }
  dom_.setMarkup(kId, b.build());
  built_ = true;
  // The stacking order is written inline because raise() reads the inline values. It has to follow
  // setMarkup(), which creates the sheets.
  for (std::string_view dock : kDocks) dom_.setStyle(sheetId(dock), "z-index", std::to_string(z++));
  // Old drags belong to a journal that has been replaced, so they are dropped before new ones are
  // made. Buffs gets none, as its place comes from the stylesheet.
  drags_.clear();
  for (std::string_view dock : {"goal", "chat"}) {
    const std::string d(dock);
    DragOptions drag;
    // The resize handle lies inside the header, so without this exclusion pulling it would also
    // drag the sheet.
    drag.ignoreSelector += ", .field-journal-resize-handle";
    drag.idleCursor = "grab";
    drag.hostId = std::string(Dom::kDocumentElement);
    drag.onDragStart = [this, d] {
      closeOpacityPanels();
      dom_.setClass(sheetId(d), "is-dragging", true);
      raise(d);
    };
    drag.onDragEnd = [this, d](WindowPlace) {
      dom_.setClass(sheetId(d), "is-dragging", false);
      // Marks the dock as placed, so the next opening keeps this spot instead of loading a stored
      // or default one. Clamping precedes storing, so what is saved is a position within the view.
      dom_.setAttribute(sheetId(d), "data-position-initialized", "true");
      clampDock(d);
      storePosition(d);
    };
    drags_.push_back(std::make_unique<WindowDrag>(browser_, "field-journal-header-" + d, sheetId(d), std::move(drag)));
  }
  // The handlers are registered on the Dom, not on single elements, and look up their target on
  // each event. They survive a rebuild of the journal, and adding them again would handle each
  // click twice.
  if (listeners_.empty()) {
    listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
    listeners_.push_back(dom_.addEventListener(
        "mousedown",
        [this](DomEvent& e) {
          if (dom_.eventTargetClosest("#field-journal")) e.stopPropagation();
        },
        true));
    listeners_.push_back(dom_.addEventListener("input", [this](DomEvent& e) {
      auto dock = e.dataValue("fieldJournalOpacity");
      if (!dock || !isDock(*dock)) return;
      const double value = js::stringToNumber(dom_.inputValue(sliderId(*dock)).value_or(""));
      if (!std::isfinite(value)) return;
      // The slider runs in percent, the host and the style in fractions: 46 becomes 0.46. Values
      // outside 20..100 are limited first.
      const double opacity = std::clamp(value, 20.0, 100.0) / 100;
      if (host_.setWindowUiOpacity) host_.setWindowUiOpacity(sheetId(*dock), opacity);
      applyOpacity(*dock, opacity);
    }));
    listeners_.push_back(dom_.addEventListener(
        "keydown", [this](DomEvent& e) { onKeyDown(e); }, true));
    listeners_.push_back(dom_.addEventListener(
        "pointerdown", [this](DomEvent& e) { onResizeDown(e); }, true));
    listeners_.push_back(dom_.addEventListener("pointermove", [this](DomEvent& e) { onResizeMove(e); }));
    listeners_.push_back(dom_.addEventListener("pointerup", [this](DomEvent& e) { onResizeEnd(e); }));
    listeners_.push_back(dom_.addEventListener("pointercancel", [this](DomEvent& e) { onResizeEnd(e); }));
  }
  if (!resizeObserver_) {
    resizeObserver_ = dom_.observeResize(kGameArea, [this] {
      // These variables serve the mobile layout alone, so other layouts skip the measuring.
      if (!host_.usesMobileLayout || !host_.usesMobileLayout() || !dom_.exists(kId)) return;
      auto area = dom_.boundingClientRect(kGameArea);
      ViewSize view = browser_.media ? browser_.media->viewport() : ViewSize{};
      if (!area) return;
      const double s = scale();
      // The variables hold the space above and below the game area in unscaled pixels. At scale 1,
      // a view 900 high with the area at 60 and 700 high gives 60 and 140.
      setStyleIfChanged(dom_, kId, "--field-journal-mobile-game-top", pixelText(std::round(area->top / s)));
      setStyleIfChanged(dom_, kId, "--field-journal-mobile-game-bottom",
                        pixelText(std::round((view.height - area->top - area->height) / s)));
    });
  }
  applyOpacities();
  // The last step, since it reads the tabs and sheets just made. With no dock available yet it
  // hides the whole journal.
  resync();
}

// Gives the divisor from client to style pixels. The vertical factor serves both axes, and
// anything not above zero becomes 1 so that divisions stay valid.
double FieldJournal::scale() {
  ElementScale s = getElementScale(dom_, kId);
  return s.y > 0 ? s.y : 1;
}

bool FieldJournal::isFieldJournalDockAvailable(std::string_view dock) {
  return dom_.getAttribute(tabId(dock), "data-available") == "true";
}

bool FieldJournal::isFieldJournalDockOpen(std::string_view dock) {
  return isDock(dock) && dom_.hasClass(sheetId(dock), "is-open");
}

bool FieldJournal::mountFieldJournalDock(std::string_view dock, const Markup& content) {
  if (!isDock(dock) || ensureFieldJournal().empty()) return false;
  // The content goes in before the dock is offered. Mounting again replaces the old content and
  // does not open the dock by itself.
  dom_.setMarkup(panelId(dock), content);
  setFieldJournalDockAvailable(dock, true);
  return true;
}

void FieldJournal::setFieldJournalDockAvailable(std::string_view dock, bool available) {
  if (!isDock(dock) || !dom_.exists(tabId(dock))) return;
  if (dock == "goal") available = false;  // built, never offered
  dom_.setAttribute(tabId(dock), "data-available", available ? "true" : "false");
  // A dock that is no longer available must not stay open, so the class goes before resync()
  // derives the rest. No change event is sent from here.
  if (!available) dom_.setClass(sheetId(dock), "is-open", false);
  resync();
}

void FieldJournal::toggleFieldJournalDock(std::string_view dock) {
  if (!isDock(dock) || !isFieldJournalDockAvailable(dock)) return;
  closeOpacityPanels();
  // Read before anything is changed, as the rest of the method depends on the state the dock is
  // going to.
  const bool open = !isFieldJournalDockOpen(dock);
  dom_.setClass(sheetId(dock), "is-open", open);
  // Opening the chat counts as having read it, so its badge is emptied, and bound outside elements
  // follow.
  if (open && dock == "chat") setFieldJournalBadge("chat", "");
  resync();
  if (open) {
    // Placing comes after resync(), which has shown the panel by then, so the measured height is
    // that of the open sheet. Listeners are told last and see the finished state.
    placeDock(dock);
    raise(dock);
  }
  dispatchChange();
}

void FieldJournal::closeFieldJournalDocks() {
  if (!dom_.exists(kId)) return;
  closeOpacityPanels();
  for (std::string_view dock : kDocks) dom_.setClass(sheetId(dock), "is-open", false);
  resync();
  dispatchChange();
}

void FieldJournal::dispatchChange() {
  Json open = Json::array();
  Json active = nullptr;
  for (std::string_view dock : kDocks) {
    if (isFieldJournalDockOpen(dock)) {
      open.push_back(dock);
      // With several docks open, the last in kDocks order is reported as active, not the one on
      // top. With none open it stays null.
      active = dock;
    }
  }
  Json detail = {{"activeTab", active}, {"openTabs", open}, {"open", !open.empty()}};
  // Iterates over a copy, so a listener that changes the list while it runs does not invalidate
  // the loop.
  auto listeners = changeListeners_;
  for (auto& l : listeners) l(detail);
}

std::string FieldJournal::badge(std::string_view dock) {
  return dom_.getAttribute("field-journal-badge-" + std::string(dock), "data-value").value_or("");
}

void FieldJournal::setFieldJournalBadge(std::string_view dock, std::string_view value) {
  if (!isDock(dock) || ensureFieldJournal().empty()) return;
  // Zero means nothing to report, so "0" is stored as empty and hides the badge. Other values are
  // shown as given, without being read as numbers.
  const std::string shown = value == "0" ? "" : std::string(value);
  const std::string id = "field-journal-badge-" + std::string(dock);
  dom_.setAttribute(id, "data-value", shown);
  dom_.setText(id, shown);
  if (shown.empty())
    dom_.setAttribute(id, "hidden", "");
  else
    dom_.removeAttribute(id, "hidden");
  // Outside elements bound to this dock repeat the value; those that have left the page are
  // skipped. The title badge is not written here but by resync() below.
  for (const auto& [d, mirror] : mirrors_) {
    if (d != dock || !dom_.exists(mirror)) continue;
    dom_.setText(mirror, shown);
    if (shown.empty())
      dom_.setAttribute(mirror, "hidden", "");
    else
      dom_.removeAttribute(mirror, "hidden");
  }
  resync();
}

void FieldJournal::bindFieldJournalExternalBadge(std::string_view dock, std::string_view elementId) {
  if (!isDock(dock) || !dom_.exists(elementId)) return;
  dom_.setAttribute(elementId, "data-field-journal-external-badge", dock);
  mirrors_.emplace_back(std::string(dock), std::string(elementId));
  // Binding may happen before the journal is built. The element then starts hidden and is filled
  // by the next badge change.
  const std::string shown = dom_.exists(kId) ? badge(dock) : "";
  dom_.setText(elementId, shown);
  if (shown.empty())
    dom_.setAttribute(elementId, "hidden", "");
  else
    dom_.removeAttribute(elementId, "hidden");
}

// Recomputes what depends on availability, open state and badge value. It keeps no state of its
// own, so it can be repeated at will, and it enforces that an unavailable dock is closed.
void FieldJournal::resync() {
  if (!dom_.exists(kId)) return;
  bool anyAvailable = false, anyOpen = false;
  for (std::string_view dock : kDocks) {
    const std::string d(dock);
    const bool available = isFieldJournalDockAvailable(dock);
    if (!available) dom_.setClass(sheetId(dock), "is-open", false);
    const bool open = isFieldJournalDockOpen(dock);
    anyAvailable |= available;
    anyOpen |= open;
    const std::string tab = tabId(dock);
    // The chat tab stays hidden and disabled even when the chat is available; that dock opens
    // through toggleFieldJournalDock() called directly.
    const bool tabShown = available && dock != "chat";
    if (tabShown) {
      dom_.removeAttribute(tab, "hidden");
      dom_.removeAttribute(tab, "disabled");
    } else {
      dom_.setAttribute(tab, "hidden", "");
      dom_.setAttribute(tab, "disabled", "");
    }
    dom_.setAttribute(tab, "aria-pressed", open ? "true" : "false");
    dom_.setAttribute(tab, "aria-expanded", open ? "true" : "false");
    dom_.setClass(sheetId(dock), "is-available", dock == "buffs" && available);
    // The closed buffs sheet still shows its tab, so it stays exposed to assistive technology as
    // long as it is available. Other sheets are exposed only while open.
    dom_.setAttribute(sheetId(dock), "aria-hidden", available && (dock == "buffs" || open) ? "false" : "true");
    if (dock == "buffs") dom_.setInert("field-journal-drawer-buffs", !open);
    const std::string titleBadge = "field-journal-title-badge-" + d;
    const std::string value = badge(dock);
    if (open && !value.empty()) {
      dom_.setText(titleBadge, value);
      dom_.removeAttribute(titleBadge, "hidden");
    } else {
      dom_.setAttribute(titleBadge, "hidden", "");
    }
    // The buffs panel is never hidden, as its closed drawer is made unreachable by the inert frame
    // instead.
    if (dock == "buffs" || open)
      dom_.removeAttribute(panelId(dock), "hidden");
    else
      dom_.setAttribute(panelId(dock), "hidden", "");
  }
  if (anyAvailable)
    dom_.removeAttribute(kId, "hidden");
  else
    dom_.setAttribute(kId, "hidden", "");
  dom_.setClass(kId, "has-open-window", anyOpen);
}

// Puts a sheet on top by giving it one more than the highest inline z-index. With 1, 2 and 3,
// raising the first makes it 4; raising it again changes nothing, so repeated clicks do not push
// the numbers up.
void FieldJournal::raise(std::string_view dock) {
  double highest = 0;
  for (std::string_view d : kDocks) {
    const double z = js::stringToNumber(dom_.inlineStyle(sheetId(d), "z-index"));
    if (std::isfinite(z)) highest = std::max(highest, z);
  }
  const double own = js::stringToNumber(dom_.inlineStyle(sheetId(dock), "z-index"));
  // The empty check is needed on its own: as in JavaScript, an empty string converts to 0, which
  // is finite and would look like a real z-index.
  if (own < highest || !std::isfinite(own) || dom_.inlineStyle(sheetId(dock), "z-index").empty())
    dom_.setStyle(sheetId(dock), "z-index", std::to_string(static_cast<int>(highest) + 1));
  else if (own == highest) {
    int others = 0;
    for (std::string_view d : kDocks)
      others += d != dock && js::stringToNumber(dom_.inlineStyle(sheetId(d), "z-index")) == highest;
    // On a shared highest value the page order would decide, so the sheet moves up only if another
    // one has the same number.
    if (others) dom_.setStyle(sheetId(dock), "z-index", std::to_string(static_cast<int>(highest) + 1));
  }
}

// Returns the saved corner, or nothing if storage, entry or either coordinate is missing. For the
// chat it also writes the saved size to the sheet, so it must run before the position is clamped.
std::optional<std::pair<double, double>> FieldJournal::storedPosition(std::string_view dock) {
  if (!browser_.storage) return std::nullopt;
  StorageRead read = browser_.storage->getItem(StorageArea::Local, kStoreKey);
  if (!read.ok || !read.value) return std::nullopt;
  auto store = parseUiStoreObject(*read.value);
  if (!store) {
    // A stored text that cannot be parsed is removed, so later reads start from an empty store.
    browser_.storage->removeItem(StorageArea::Local, kStoreKey);
    return std::nullopt;
  }
  auto it = store->find(std::string(dock));
  if (it == store->end() || !it->is_object()) return std::nullopt;
  auto left = finiteNumberMember(*it, "left");
  auto top = finiteNumberMember(*it, "top");
  if (!left || !top) return std::nullopt;
  // A resized chat dock keeps its size across reloads.
  if (dock == "chat") {
    auto width = finiteNumberMember(*it, "width");
    auto height = finiteNumberMember(*it, "height");
    // Width and height count only as a pair. A saved width of 250 is raised to 300.
    if (width && height) {
      dom_.setStyle(sheetId(dock), "width", pixelText(std::round(std::max(kChatMinWidth, *width))));
      dom_.setStyle(sheetId(dock), "height", pixelText(std::round(std::max(kChatMinHeight, *height))));
    }
  }
  return std::make_pair(*left, *top);
}

// Reads the store, replaces this dock's entry and writes everything back, so the other docks keep
// their places. An unreadable store is replaced by a new one.
void FieldJournal::storePosition(std::string_view dock) {
  if (!browser_.storage) return;
  Json store = Json::object();
  StorageRead read = browser_.storage->getItem(StorageArea::Local, kStoreKey);
  if (read.ok && read.value) {
    if (auto parsed = parseUiStoreObject(*read.value)) store = std::move(*parsed);
  }
  // Drops keys that are not docks. erase() returns the next iterator, so the loop advances in one
  // of the two branches and never skips an entry.
  for (auto it = store.begin(); it != store.end();) it = isDock(it.key()) ? std::next(it) : store.erase(it);
  const double left = parseStyleNumber(dom_.inlineStyle(sheetId(dock), "left"));
  const double top = parseStyleNumber(dom_.inlineStyle(sheetId(dock), "top"));
  if (!std::isfinite(left) || !std::isfinite(top)) return;
  store[std::string(dock)] = {{"left", left}, {"top", top}};
  const double width = parseStyleNumber(dom_.inlineStyle(sheetId(dock), "width"));
  const double height = parseStyleNumber(dom_.inlineStyle(sheetId(dock), "height"));
  // The inline size exists once the chat has been resized or restored; without it just the corner
  // is saved, and the stylesheet goes on deciding the size.
  if (dock == "chat" && std::isfinite(width) && std::isfinite(height)) {
    store["chat"]["width"] = width;
    store["chat"]["height"] = height;
  }
  browser_.storage->setItem(StorageArea::Local, kStoreKey, js::stringify(store));
}

void FieldJournal::placeDock(std::string_view dock) {
  const std::string sheet = sheetId(dock);
  if (dock == "buffs") {
    // Empty inline values hand the drawer's position back to the stylesheet.
    for (const char* p : {"left", "top", "right", "bottom"}) dom_.setStyle(sheet, p, "");
    return;
  }
  if (host_.usesMobileLayout && host_.usesMobileLayout()) return;
  // The sheet has been placed since it was built, so its current spot is kept and just fitted to
  // the view, which may have changed while it was closed.
  if (dom_.getAttribute(sheet, "data-position-initialized") == "true") {
    clampDock(dock);
    return;
  }
  dom_.setAttribute(sheet, "data-position-initialized", "true");
  ViewSize view = browser_.media ? browser_.media->viewport() : ViewSize{};
  const double s = scale();
  double left, top;
  if (auto stored = storedPosition(dock)) {
    left = stored->first;
    top = stored->second;
  } else {
    auto tab = dom_.boundingClientRect(tabId("buffs"));
    // The default spot is 10 pixels right of the buffs tab and 8 above the view's bottom. A tab
    // from 0 to 60 gives left 70; a view 800 high with a sheet of 260 gives top 532. A tab without
    // width gives left 106.
    left = tab && tab->width > 0 ? (tab->left + tab->width) / s + 10 : 106;
    top = view.height / s - journalSheetSize(dom_, sheet).second - 8;
  }
  dom_.setStyle(sheet, "left", pixelText(std::round(left)));
  dom_.setStyle(sheet, "top", pixelText(std::round(top)));
  // Right and bottom are released, since a stylesheet value there would compete with left and top.
  dom_.setStyle(sheet, "right", "auto");
  dom_.setStyle(sheet, "bottom", "auto");
  clampDock(dock);
}

void FieldJournal::clampDock(std::string_view dock) {
  const std::string sheet = sheetId(dock);
  ViewSize view = browser_.media ? browser_.media->viewport() : ViewSize{};
  const double s = scale();
  // The size is settled first because the limits below depend on it.
  if (dock == "chat") clampChatSize();
  const auto [width, height] = journalSheetSize(dom_, sheet);
  double left = parseStyleNumber(dom_.inlineStyle(sheet, "left"));
  double top = parseStyleNumber(dom_.inlineStyle(sheet, "top"));
  if (!std::isfinite(left)) left = 8;
  if (!std::isfinite(top)) top = 8;
  // Keeps 8 pixels free at the edges: a view of 1000 and a sheet of 300 limit left to 692. The
  // outer max is applied last, so in a view too small for the sheet the left and top edges stay
  // visible.
  left = std::max(8.0, std::min(left, view.width / s - width - 8));
  top = std::max(8.0, std::min(top, view.height / s - height - 8));
  setStyleIfChanged(dom_, sheet, "left", pixelText(std::round(left)));
  setStyleIfChanged(dom_, sheet, "top", pixelText(std::round(top)));
  setStyleIfChanged(dom_, sheet, "right", "auto");
  setStyleIfChanged(dom_, sheet, "bottom", "auto");
}

// A resized chat dock larger than the window shrinks back into it (never below
// the least size), so its handle stays reachable after the window shrinks.
void FieldJournal::clampChatSize() {
  const std::string sheet = sheetId("chat");
  const double w = parseStyleNumber(dom_.inlineStyle(sheet, "width"));
  const double h = parseStyleNumber(dom_.inlineStyle(sheet, "height"));
  // A chat that was never resized has no inline size and is left to the stylesheet.
  if (!std::isfinite(w) || !std::isfinite(h)) return;
  ViewSize view = browser_.media ? browser_.media->viewport() : ViewSize{};
  const double s = scale();
  // At scale 1, a view 400 wide shrinks a sheet of 500 to 384. A view 300 wide would allow 284,
  // but the least width of 300 wins.
  setStyleIfChanged(dom_, sheet, "width",
                    pixelText(std::round(std::max(kChatMinWidth, std::min(w, view.width / s - 16)))));
  setStyleIfChanged(dom_, sheet, "height",
                    pixelText(std::round(std::max(kChatMinHeight, std::min(h, view.height / s - 16)))));
}

bool FieldJournal::canResizeChat() {
  const std::string sheet = sheetId("chat");
  return dom_.hasClass(sheet, "chat-resize-active") && dom_.hasClass(sheet, "is-open") &&
         !(host_.usesMobileLayout && host_.usesMobileLayout());
}

// Resizes with the left and bottom edges held, so the sheet grows to the right and upwards.
// Pointer and keyboard both come through here and share its limits.
void FieldJournal::resizeChatTo(double width, double height, double bottom) {
  const std::string sheet = sheetId("chat");
  ViewSize view = browser_.media ? browser_.media->viewport() : ViewSize{};
  const double s = scale();
  const double left = journalSheetLeft(dom_, sheet);
  if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(bottom)) return;
  width = std::max(kChatMinWidth, std::min(width, view.width / s - left - 8));
  height = std::max(kChatMinHeight, std::min(height, bottom - 8));
  // The top follows from the fixed bottom. With bottom 600, a wanted height of 700 becomes 592 and
  // top 8. With bottom 200 the least height of 260 wins, top stays at 8 and the lower edge moves
  // down to 268.
  const double top = std::max(8.0, std::min(bottom - height, view.height / s - height - 8));
  setStyleIfChanged(dom_, sheet, "width", pixelText(std::round(width)));
  setStyleIfChanged(dom_, sheet, "height", pixelText(std::round(height)));
  setStyleIfChanged(dom_, sheet, "top", pixelText(std::round(top)));
  setStyleIfChanged(dom_, sheet, "right", "auto");
  setStyleIfChanged(dom_, sheet, "bottom", "auto");
}

void FieldJournal::onResizeDown(DomEvent& e) {
  // One resize at a time, and with the main button: a second pointer is ignored until the first
  // has ended.
  if (resize_.active || e.button != 0 || !dom_.exists(kId)) return;
  if (!dom_.eventTargetClosest("#field-journal-resize-chat") || !canResizeChat()) return;
  // No drag of the header, no text selection, no walk in the world.
  e.preventDefault();
  e.stopPropagation();
  const std::string sheet = sheetId("chat");
  // Capturing the pointer keeps the moves coming when it leaves the small handle.
  dom_.setPointerCapture("field-journal-resize-chat", e.pointerId);
  raise("chat");
  const auto [width, height] = journalSheetSize(dom_, sheet);
  // Records the start of the gesture: pointer, size and lower edge. The edge is fixed here so that
  // rounding in later moves cannot make it drift.
  resize_ = {true, e.pointerId, e.clientX, e.clientY, width, height, journalSheetTop(dom_, sheet) + height};
  dom_.setClass(sheet, "is-resizing", true);
}

void FieldJournal::onResizeMove(DomEvent& e) {
  if (!resize_.active || e.pointerId != resize_.pointerId) return;
  const double s = scale();
  // Measures from the start point, not from the last move, so hitting a limit loses nothing on the
  // way back. At scale 2, moving 40 right and 30 up adds 20 to the width and 15 to the height.
  resizeChatTo(resize_.width + (e.clientX - resize_.x) / s, resize_.height - (e.clientY - resize_.y) / s,
               resize_.bottom);
}

void FieldJournal::onResizeEnd(DomEvent& e) {
  if (!resize_.active || e.pointerId != resize_.pointerId) return;
  resize_.active = false;
  dom_.releasePointerCapture("field-journal-resize-chat", resize_.pointerId);
  dom_.setClass(sheetId("chat"), "is-resizing", false);
  // Saved once at the end instead of on each move. A cancelled pointer comes here too and keeps
  // the size reached.
  storePosition("chat");
}

void FieldJournal::handleResize() {
  if (!dom_.exists(kId)) return;
  closeOpacityPanels();
  if (host_.usesMobileLayout && host_.usesMobileLayout()) return;
  for (std::string_view dock : {"goal", "chat"}) {
    // A dock that was never placed is skipped; it gets its position when it first opens.
    if (dom_.getAttribute(sheetId(dock), "data-position-initialized") == "true") clampDock(dock);
  }
}

bool FieldJournal::anyOpacityPanelOpen() {
  for (std::string_view dock : kDocks) {
    if (dom_.hasClass(configPanelId(dock), "is-open")) return true;
  }
  return false;
}

void FieldJournal::closeOpacityPanels() {
  for (std::string_view dock : kDocks) {
    if (!dom_.exists(configPanelId(dock))) continue;
    dom_.setClass(configPanelId(dock), "is-open", false);
    dom_.setAttribute(configPanelId(dock), "hidden", "");
  }
}

void FieldJournal::toggleOpacityPanel(std::string_view dock) {
  if (!isDock(dock) || !dom_.exists(configPanelId(dock))) return;
  // The state is read before all panels are closed, otherwise a second click on the gear would
  // open the panel again instead of closing it.
  const bool open = !dom_.hasClass(configPanelId(dock), "is-open");
  closeOpacityPanels();
  if (!open) return;
  dom_.setClass(configPanelId(dock), "is-open", true);
  dom_.removeAttribute(configPanelId(dock), "hidden");
  const double opacity = host_.getWindowUiOpacity ? host_.getWindowUiOpacity(sheetId(dock)) : 1;
  applyOpacity(dock, opacity);
  // The panel has been shown by now, so it has a size to measure. Focus comes last, once the
  // slider is visible in its final place.
  placeOpacityPanel(dock);
  dom_.focus(sliderId(dock));
}

void FieldJournal::placeOpacityPanel(std::string_view dock) {
  const std::string panel = configPanelId(dock);
  auto area = dom_.boundingClientRect(kGameArea).value_or(DomRect{});
  auto sheet = dom_.boundingClientRect(sheetId(dock)).value_or(DomRect{});
  auto own = dom_.boundingClientRect(panel).value_or(DomRect{});
  auto gear = dom_.boundingClientRect("field-journal-config-" + std::string(dock)).value_or(DomRect{});
  auto journal = dom_.boundingClientRect(kId).value_or(DomRect{});
  const double s = scale();
  const double minX = area.left + 8, maxX = area.left + area.width - 8;
  const double minY = area.top + 8, maxY = area.top + area.height - 8;
  double x, y;
  // Tries the right side of the sheet, then the left, then below or above, aligned with the gear.
  // For an area 1000 wide, a sheet from 600 to 900 and a panel of 180, the right would end at
  // 1086, past 992, so the panel goes left to 414.
  if (sheet.left + sheet.width + 6 + own.width <= maxX) {
    x = sheet.left + sheet.width + 6;
    y = sheet.top;
  } else if (sheet.left - 6 - own.width >= minX) {
    x = sheet.left - 6 - own.width;
    y = sheet.top;
  } else {
    x = gear.left + gear.width - own.width;
    y = sheet.top + sheet.height + 6 + own.height <= maxY ? sheet.top + sheet.height + 6 : sheet.top - 6 - own.height;
  }
  // The upper bound is raised to at least the lower one, because std::clamp requires ordered
  // bounds and a panel wider than the area would break that.
  x = std::clamp(x, minX, std::max(minX, maxX - own.width));
  y = std::clamp(y, minY, std::max(minY, maxY - own.height));
  // The sums above are in client pixels; here they become style pixels relative to the journal's
  // corner.
  dom_.setStyle(panel, "left", pixelText(std::round((x - journal.left) / s)));
  dom_.setStyle(panel, "top", pixelText(std::round((y - journal.top) / s)));
}

void FieldJournal::applyOpacity(std::string_view dock, double opacity) {
  // NaN passes through clamp unchanged, so it is replaced first. The floor of 0.2 keeps a window
  // from fading out entirely.
  if (!std::isfinite(opacity)) opacity = 1;
  opacity = std::clamp(opacity, 0.2, 1.0);
  dom_.setCssVariable(sheetId(dock), "field-journal-window-opacity", js::numberToString(opacity));
  // Rounding matters, as 0.57 * 100 is slightly below 57 in floating point and a plain cast would
  // show 56.
  const int percent = static_cast<int>(std::lround(opacity * 100));
  dom_.setAttribute(sliderId(dock), "value", std::to_string(percent));
  dom_.setText("field-journal-opacity-value-" + std::string(dock), std::to_string(percent) + "%");
}

void FieldJournal::applyOpacities() {
  if (!dom_.exists(kId)) return;
  for (std::string_view dock : kDocks) {
    applyOpacity(dock, host_.getWindowUiOpacity ? host_.getWindowUiOpacity(sheetId(dock)) : 1);
  }
}

void FieldJournal::onClick(DomEvent& e) {
  if (!dom_.exists(kId)) return;
  const bool inside = dom_.eventTargetClosest("#field-journal");
  if (!inside || !dom_.eventTargetClosest(".field-journal-config-panel")) {
    // Clicks outside a panel close the open one, except on a gear: its own toggle must still see
    // the panel open in order to close it.
    if (!dom_.eventTargetClosest("[data-field-journal-config]")) closeOpacityPanels();
  }
  if (!inside) return;
  if (auto dock = e.dataValue("fieldJournalTab")) {
    toggleFieldJournalDock(*dock);
  } else if (auto gear = e.dataValue("fieldJournalConfig")) {
    toggleOpacityPanel(*gear);
  } else if (auto close = e.dataValue("fieldJournalCollapse")) {
    // The close button shares the toggle, so the check makes sure that it cannot open a closed
    // dock.
    if (isFieldJournalDockOpen(*close)) toggleFieldJournalDock(*close);
  }
}

void FieldJournal::onKeyDown(DomEvent& e) {
  if (!dom_.exists(kId) || !dom_.eventTargetClosest("#field-journal")) return;
  if (e.key == "Escape") {
    // With no panel open, Escape is left to other handlers.
    if (!anyOpacityPanelOpen()) return;
    // The gear is looked up before closing, since closing removes the class that tells which panel
    // was open. Focus then returns to it and is not lost in a hidden slider.
    const std::string gearOf = [&] {
      for (std::string_view dock : kDocks) {
        if (dom_.hasClass(configPanelId(dock), "is-open")) return "field-journal-config-" + std::string(dock);
      }
      return std::string();
    }();
    closeOpacityPanels();
    dom_.focus(gearOf);
    e.preventDefault();
    e.stopPropagation();
    return;
  }
  if (dom_.eventTargetClosest("#field-journal-resize-chat")) {
    const double step = e.shiftKey ? 40 : 20;
    double dw = 0, dh = 0;
    if (e.key == "ArrowLeft")
      dw = -step;
    else if (e.key == "ArrowRight")
      dw = step;
    else if (e.key == "ArrowUp")
      dh = step;
    else if (e.key == "ArrowDown")
      dh = -step;
    else
      return;
    // The arrows resize here; they do not walk the bird.
    e.preventDefault();
    e.stopPropagation();
    // Checked after the key has been consumed, so an arrow pressed on the handle does nothing else
    // even when resizing is not allowed.
    if (!canResizeChat()) return;
    const std::string sheet = sheetId("chat");
    const auto [width, height] = journalSheetSize(dom_, sheet);
    resizeChatTo(width + dw, height + dh, journalSheetTop(dom_, sheet) + height);
    storePosition("chat");
    return;
  }
  const std::string current = dom_.eventTargetClosestId(".field-journal-tab");
  if (current.empty()) return;
  std::vector<std::string> tabs;
  for (std::string_view dock : kDocks) {
    const std::string id = tabId(dock);
    // Hidden or disabled tabs cannot take focus, so they are left out and the arrows pass over
    // them.
    if (!dom_.getAttribute(id, "hidden") && !dom_.getAttribute(id, "disabled")) tabs.push_back(id);
  }
  auto it = std::find(tabs.begin(), tabs.end(), current);
  if (tabs.empty() || it == tabs.end()) return;
  // The arrows wrap around. Adding the size before subtracting keeps the unsigned index from going
  // below zero: of three tabs, Up from 0 gives (0 + 3 - 1) % 3 = 2. A single tab leads back to
  // itself.
  const size_t at = static_cast<size_t>(it - tabs.begin());
  size_t next = at;
  if (e.key == "ArrowUp")
    next = (at + tabs.size() - 1) % tabs.size();
  else if (e.key == "ArrowDown")
    next = (at + 1) % tabs.size();
  else if (e.key == "Home")
    next = 0;
  else if (e.key == "End")
    next = tabs.size() - 1;
  else
    return;
  e.preventDefault();
  dom_.focus(tabs[next]);
}

}  // namespace qwib
