#pragma once
// The page's document: elements addressed by id, markup from the one builder
// (game/browser/markup.h), and events through document-level delegation.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qwib {

class Markup;

// One finger of a touch event (Touch.identifier and its client position).
struct DomTouch {
  double identifier = 0;
  double clientX = 0;
  double clientY = 0;
};

// getBoundingClientRect() in CSS pixels.
struct DomRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The layout box of an element (offsetLeft/Top/Width/Height, offsetParent), in
// unscaled CSS pixels; offsetParentId is empty without an offset parent or when it
// has no id.
struct DomLayout {
  double offsetLeft = 0;
  double offsetTop = 0;
  double offsetWidth = 0;
  double offsetHeight = 0;
  std::string offsetParentId;
};

// Element.animate(keyframes, {duration, easing, fill, delay}); keyframes as JSON text.
struct DomAnimation {
  std::string keyframesJson;
  double durationMs = 0;
  double delayMs = 0;
  std::string easing = "linear";
  std::string fill = "none";
};

// One event as C++ sees it. The target is the element the event is attributed to:
// the nearest element, starting at the one the event hit and walking up, that has
// an id or a data-action attribute; a click on an icon inside a button is the
// button's. With none, targetId is empty and data holds nothing.
struct DomEvent {
  std::string type;
  std::string targetId;
  // The target's data-* attributes by their dataset names ("data-slot-id" is "slotId").
  std::vector<std::pair<std::string, std::string>> data;
  std::string key;  // keyboard events; empty otherwise
  std::string code;
  double clientX = 0;  // pointer events; 0 otherwise
  double clientY = 0;
  int button = 0;
  int buttons = 0;
  bool altKey = false;
  bool ctrlKey = false;
  bool shiftKey = false;
  bool metaKey = false;
  bool repeat = false;      // a keydown repeated by a held key
  double deltaY = 0;        // wheel events, in pixels
  std::string pointerType;  // pointer events: "mouse", "touch" or "pen"
  int pointerId = 0;
  bool isPrimary = false;
  std::vector<DomTouch> touches;  // touch events: the fingers still on the surface

  // What the handler asks of the browser; applied when the handlers return.
  bool defaultPrevented = false;
  bool propagationStopped = false;
  void preventDefault() { defaultPrevented = true; }
  void stopPropagation() { propagationStopped = true; }

  // The value of data-<name> (dataset form), or nullopt.
  std::optional<std::string> dataValue(std::string_view name) const {
    for (const auto& [k, v] : data) {
      if (k == name) return v;
    }
    return std::nullopt;
  }
  // Shorthand for the data-action value, empty when there is none.
  std::string action() const { return dataValue("action").value_or(""); }
};

class Dom {
 public:
  using ListenerId = int;
  using Handler = std::function<void(DomEvent&)>;

  // Ids that address the document's own elements, which carry no id.
  static constexpr std::string_view kDocumentElement = "<html>";
  static constexpr std::string_view kBody = "<body>";

  virtual ~Dom() = default;

  // False in a context without a document (a worker).
  virtual bool hasDocument() = 0;
  virtual bool exists(std::string_view id) = 0;

  // Appends a new <tag id=...> to the parent; false when the parent is missing.
  virtual bool createElement(std::string_view parentId, std::string_view tag, std::string_view id) = 0;
  virtual void removeElement(std::string_view id) = 0;
  // innerHTML, and insertion after the last child. False when the element is missing.
  virtual bool setMarkup(std::string_view id, const Markup& markup) = 0;
  virtual bool appendMarkup(std::string_view id, const Markup& markup) = 0;
  virtual bool setText(std::string_view id, std::string_view text) = 0;

  virtual bool setAttribute(std::string_view id, std::string_view name, std::string_view value) = 0;
  virtual bool removeAttribute(std::string_view id, std::string_view name) = 0;
  virtual std::optional<std::string> getAttribute(std::string_view id, std::string_view name) = 0;
  // classList.toggle(name, on).
  virtual bool setClass(std::string_view id, std::string_view name, bool on) = 0;
  virtual bool hasClass(std::string_view id, std::string_view name) = 0;
  // style.setProperty; a name starting with "--" is a CSS variable; an empty value removes it.
  virtual bool setStyle(std::string_view id, std::string_view property, std::string_view value) = 0;
  bool setCssVariable(std::string_view id, std::string_view name, std::string_view value) {
    return setStyle(id, std::string("--").append(name), value);
  }
  // Text, class and inline styles (setStyle's rules, in order) of one element in one
  // call to the page, for a pooled element shown again; false, changing nothing,
  // when the element is missing.
  using StyleWrites = std::vector<std::pair<std::string_view, std::string_view>>;
  virtual bool setTextClassAndStyles(std::string_view id, std::string_view text, std::string_view className,
                                     const StyleWrites& styles) {
    if (!exists(id)) return false;
    setText(id, text);
    setAttribute(id, "class", className);
    for (const auto& [property, value] : styles) setStyle(id, property, value);
    return true;
  }

  // True when the element now has the focus (a missing or inert element cannot take it).
  virtual bool focus(std::string_view id) = 0;
  // The focused element's id; empty when it has none or the body has the focus.
  virtual std::string activeElementId() = 0;
  virtual bool setInert(std::string_view id, bool inert) = 0;
  // Makes every child of the body that is an HTML element inert; text nodes and
  // elements of other namespaces (SVG, MathML) are left alone. Returns how many.
  virtual int makeBodyChildrenInert() = 0;

  // The content of the first <meta name=...>, or nullopt.
  virtual std::optional<std::string> metaContent(std::string_view name) = 0;
  // navigator.language; empty when the browser gives none.
  virtual std::string browserLanguage() = 0;
  // The document element's lang attribute; empty when absent.
  std::string documentLanguage() { return getAttribute(kDocumentElement, "lang").value_or(""); }

  // Events of this type anywhere in the document reach the handler; with capture,
  // also those that do not bubble (focus, an image's error).
  virtual ListenerId addEventListener(std::string_view type, Handler handler, bool capture = false) = 0;
  virtual void removeEventListener(ListenerId id) = 0;

  // The element's box on the page; nullopt when it is missing.
  virtual std::optional<DomRect> boundingClientRect(std::string_view /*id*/) { return std::nullopt; }
  // Only inside a handler: whether the node the event hit, or an ancestor, matches
  // the CSS selector list (Element.closest). False outside a handler.
  virtual bool eventTargetClosest(std::string_view /*selector*/) { return false; }
  // Only inside a handler: whether the node the event hit, or an ancestor, scrolls
  // vertically (overflow-y auto or scroll, content taller than the box).
  virtual bool eventTargetInScrollable() { return false; }
  // Only inside a handler: the id of the nearest node matching the selector list,
  // from the node the event hit upward; empty when none matches or it has no id.
  virtual std::string eventTargetClosestId(std::string_view /*selector*/) { return ""; }

  // --- layout reads ---
  // The element's layout box; nullopt when it is missing or not in the document.
  virtual std::optional<DomLayout> layout(std::string_view /*id*/) { return std::nullopt; }
  // getComputedStyle(el).getPropertyValue(name); nullopt when the element is missing.
  virtual std::optional<std::string> computedStyle(std::string_view /*id*/, std::string_view /*property*/) {
    return std::nullopt;
  }
  // The inline style value (el.style.getPropertyValue); empty when unset.
  virtual std::string inlineStyle(std::string_view /*id*/, std::string_view /*property*/) { return ""; }
  // Ids of the elements matching the selector list that have an id, in document order.
  virtual std::vector<std::string> queryIds(std::string_view /*selector*/) { return {}; }
  // Whether `id` is `ancestorId` or inside it.
  virtual bool containsElement(std::string_view /*ancestorId*/, std::string_view /*id*/) { return false; }

  // el.scrollTop: how far the element is scrolled; nullopt when it is missing.
  virtual std::optional<double> scrollTop(std::string_view /*id*/) { return std::nullopt; }
  // el.scrollTop = top (a scrolled list back to its start, or back where it was).
  virtual void setScrollTop(std::string_view /*id*/, double /*top*/) {}

  // A form control's current value (el.value); nullopt when missing.
  virtual std::optional<std::string> inputValue(std::string_view id) { return getAttribute(id, "value"); }

  // --- observers ---
  using ObserverId = int;
  // MutationObserver on the direct children of the element: each batch of added
  // children reports the ids of the added nodes and of their descendants with ids.
  virtual ObserverId observeAddedChildren(std::string_view /*id*/,
                                          std::function<void(const std::vector<std::string>&)> /*onAdded*/) {
    return 0;
  }
  // ResizeObserver on the element.
  virtual ObserverId observeResize(std::string_view /*id*/, std::function<void()> /*onResize*/) { return 0; }
  virtual void disconnectObserver(ObserverId /*id*/) {}

  // --- element animations ---
  using AnimationId = int;
  // 0 when the browser has no Element.animate or the element is missing; onFinish
  // runs when it finishes (not when cancelled).
  virtual AnimationId animate(std::string_view /*id*/, const DomAnimation& /*animation*/,
                              std::function<void()> /*onFinish*/ = {}) {
    return 0;
  }
  virtual void cancelAnimation(AnimationId /*id*/) {}

  // --- popovers ---
  // Makes the element a manual popover and shows it in the top layer; false without
  // support or when showing threw.
  virtual bool showPopover(std::string_view /*id*/) { return false; }
  virtual void hidePopover(std::string_view /*id*/) {}

  // --- pointer capture ---
  virtual bool setPointerCapture(std::string_view /*id*/, int /*pointerId*/) { return false; }
  virtual void releasePointerCapture(std::string_view /*id*/, int /*pointerId*/) {}

  // --- clipboard ---
  // navigator.clipboard.writeText; done(false) without the API or when refused.
  virtual void writeClipboardText(std::string_view /*text*/, std::function<void(bool)> done) {
    if (done) done(false);
  }
  // A hidden read-only text area off-screen and document.execCommand("copy").
  virtual bool copyTextWithCommand(std::string_view /*text*/) { return false; }

  // window.open(url, target, features); false when refused or blocked.
  virtual bool openWindow(std::string_view /*url*/, std::string_view /*target*/, std::string_view /*features*/) {
    return false;
  }
};

}  // namespace qwib
