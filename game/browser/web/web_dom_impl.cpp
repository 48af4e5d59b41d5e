/*
 * Carries document calls to the page's JavaScript and brings its events back. Elements are
 * addressed by their id text, so no element handle is held here. Observers, animations and
 * clipboard writes get a number on this side; their callbacks wait in maps, and the page names the
 * number when it reports. Event listeners are matched by type and phase instead. The extern C
 * functions at the end take the reports, unpack them and pass them to the object in g_dom, where
 * dispatch runs the listeners and returns what they decided.
 */
#include "game/browser/web/web_dom_impl.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/browser/markup.h"
#include "game/browser/web/web_js_strings.h"

extern "C" {
int qwib_dom_has_document();
int qwib_dom_exists(const char* id);
int qwib_dom_create(const char* parent, const char* tag, const char* id);
void qwib_dom_remove(const char* id);
int qwib_dom_set_markup(const char* id, const char* html, int append);
int qwib_dom_set_text(const char* id, const char* text);
int qwib_dom_set_attribute(const char* id, const char* name, const char* value);  // value null: remove
char* qwib_dom_get_attribute(const char* id, const char* name);
// mode 1 adds the class, 0 takes it away and 2 only asks for it; a negative answer means failure.
int qwib_dom_class(const char* id, const char* name, int mode);
int qwib_dom_set_style(const char* id, const char* property, const char* value);
int qwib_dom_update(const char* id, const uint32_t* parts, int count);
int qwib_dom_focus(const char* id);
double qwib_dom_scroll_top(const char* id);  // NaN: no such element
void qwib_dom_set_scroll_top(const char* id, double top);
char* qwib_dom_active_id();
int qwib_dom_set_inert(const char* id, int on);
int qwib_dom_inert_body_children();
char* qwib_dom_meta_content(const char* name);
char* qwib_dom_browser_language();
void qwib_dom_listen(const char* type, int capture);
int qwib_dom_rect(const char* id, double* out);
int qwib_dom_event_closest(const char* selector);
int qwib_dom_event_scrollable();
char* qwib_dom_event_closest_id(const char* selector);
char* qwib_dom_input_value(const char* id);
char* qwib_dom_layout(const char* id, double* out);
char* qwib_dom_computed_style(const char* id, const char* name);
char* qwib_dom_inline_style(const char* id, const char* name);
uint8_t* qwib_dom_query_ids(const char* selector);
int qwib_dom_contains(const char* ancestor, const char* id);
int qwib_dom_observe_children(const char* id, int observerId);
int qwib_dom_observe_resize(const char* id, int observerId);
void qwib_dom_disconnect(int observerId);
int qwib_dom_animate(const char* id, const char* keyframes, double duration, double delay, const char* easing,
                     const char* fill, int animationId);
void qwib_dom_cancel_animation(int animationId);
int qwib_dom_popover(const char* id, int show);
int qwib_dom_pointer_capture(const char* id, int pointerId, int on);
void qwib_dom_clipboard_write(const char* text, int callId);
int qwib_dom_copy_command(const char* text);
int qwib_dom_open_window(const char* url, const char* target, const char* features);
}

namespace qwib {

namespace {

WebDomImpl* g_dom = nullptr;  // the one document the JS listeners report to

}  // namespace

WebDomImpl::WebDomImpl() { g_dom = this; }
WebDomImpl::~WebDomImpl() {
  // Clears the pointer only if it is still this object's, so destroying an older instance leaves a
  // newer one connected.
  if (g_dom == this) g_dom = nullptr;
}

bool WebDomImpl::hasDocument() { return qwib_dom_has_document() != 0; }

// A string_view need not end in a NUL, so here and below each text is copied into a temporary
// string first. The temporaries live until the full expression ends, which covers the whole call
// into the page.
bool WebDomImpl::exists(std::string_view id) { return qwib_dom_exists(std::string(id).c_str()) != 0; }

bool WebDomImpl::createElement(std::string_view parentId, std::string_view tag, std::string_view id) {
  return qwib_dom_create(std::string(parentId).c_str(), std::string(tag).c_str(), std::string(id).c_str()) != 0;
}

void WebDomImpl::removeElement(std::string_view id) { qwib_dom_remove(std::string(id).c_str()); }

// The last argument of the import tells the two markup calls apart: 0 replaces the content, 1 adds
// to it.
bool WebDomImpl::setMarkup(std::string_view id, const Markup& markup) {
  return qwib_dom_set_markup(std::string(id).c_str(), markup.html().c_str(), 0) != 0;
}

bool WebDomImpl::appendMarkup(std::string_view id, const Markup& markup) {
  return qwib_dom_set_markup(std::string(id).c_str(), markup.html().c_str(), 1) != 0;
}

bool WebDomImpl::setText(std::string_view id, std::string_view text) {
  return qwib_dom_set_text(std::string(id).c_str(), std::string(text).c_str()) != 0;
}

bool WebDomImpl::setAttribute(std::string_view id, std::string_view name, std::string_view value) {
  // An empty value still passes a non-null pointer, so it sets an empty attribute; only
  // removeAttribute passes null.
  return qwib_dom_set_attribute(std::string(id).c_str(), std::string(name).c_str(), std::string(value).c_str()) != 0;
}

bool WebDomImpl::removeAttribute(std::string_view id, std::string_view name) {
  return qwib_dom_set_attribute(std::string(id).c_str(), std::string(name).c_str(), nullptr) != 0;
}

std::optional<std::string> WebDomImpl::getAttribute(std::string_view id, std::string_view name) {
  return takeText(qwib_dom_get_attribute(std::string(id).c_str(), std::string(name).c_str()));
}

bool WebDomImpl::setClass(std::string_view id, std::string_view name, bool on) {
  // 0 counts as success here, because only a negative answer is a failure.
  return qwib_dom_class(std::string(id).c_str(), std::string(name).c_str(), on ? 1 : 0) >= 0;
}

bool WebDomImpl::hasClass(std::string_view id, std::string_view name) {
  // Only 1 means the class is there; a negative answer for a failed lookup becomes false as well.
  return qwib_dom_class(std::string(id).c_str(), std::string(name).c_str(), 2) == 1;
}

bool WebDomImpl::setStyle(std::string_view id, std::string_view property, std::string_view value) {
  return qwib_dom_set_style(std::string(id).c_str(), std::string(property).c_str(), std::string(value).c_str()) != 0;
}

// Writes text, class and styles with a single call into the page instead of one for each. The
// texts are not copied: the page gets addresses into the caller's memory, which are good only for
// the duration of the call, so the page has to read them before it returns.
bool WebDomImpl::setTextClassAndStyles(std::string_view id, std::string_view text, std::string_view className,
                                       const StyleWrites& styles) {
  // Each text as its address and byte length: the page reads them in place.
  std::vector<uint32_t> parts;
  // Each text takes two numbers. Text and class make 4, and each style adds 4 for its property and
  // value: 3 styles give 16 numbers, and 16, not 8, is the count passed on.
  parts.reserve(4 + 4 * styles.size());
  const auto add = [&](std::string_view v) {
    // The address has to fit in 32 bits, as it does in wasm32 memory.
    parts.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v.data())));
    parts.push_back(static_cast<uint32_t>(v.size()));
  };
  add(text);
  add(className);
  for (const auto& [property, value] : styles) {
    add(property);
    add(value);
  }
  return qwib_dom_update(std::string(id).c_str(), parts.data(), static_cast<int>(parts.size())) != 0;
}

bool WebDomImpl::focus(std::string_view id) { return qwib_dom_focus(std::string(id).c_str()) != 0; }
std::optional<double> WebDomImpl::scrollTop(std::string_view id) {
  const double top = qwib_dom_scroll_top(std::string(id).c_str());
  // 0 is a real scroll position, so a missing element needs its own answer.
  if (std::isnan(top)) return std::nullopt;
  return top;
}
void WebDomImpl::setScrollTop(std::string_view id, double top) {
  qwib_dom_set_scroll_top(std::string(id).c_str(), top);
}

// An absent text becomes an empty string, so callers can't tell the two apart.
std::string WebDomImpl::activeElementId() { return takeText(qwib_dom_active_id()).value_or(""); }

bool WebDomImpl::setInert(std::string_view id, bool inert) {
  return qwib_dom_set_inert(std::string(id).c_str(), inert ? 1 : 0) != 0;
}

int WebDomImpl::makeBodyChildrenInert() { return qwib_dom_inert_body_children(); }

std::optional<std::string> WebDomImpl::metaContent(std::string_view name) {
  return takeText(qwib_dom_meta_content(std::string(name).c_str()));
}

std::string WebDomImpl::browserLanguage() { return takeText(qwib_dom_browser_language()).value_or(""); }

Dom::ListenerId WebDomImpl::addEventListener(std::string_view type, Handler handler, bool capture) {
  ListenerId id = nextId_++;
  listeners_.emplace(id, Listener{std::string(type), capture, std::move(handler)});
  // The page is told the type and phase, not the listener's id; dispatch later picks the listeners
  // by the same two values.
  qwib_dom_listen(std::string(type).c_str(), capture ? 1 : 0);
  return id;
}

// Only the entry on this side goes. The page is not told, and later events of that type simply
// find one listener fewer in dispatch.
void WebDomImpl::removeEventListener(ListenerId id) { listeners_.erase(id); }

std::optional<DomRect> WebDomImpl::boundingClientRect(std::string_view id) {
  double out[4] = {0, 0, 0, 0};
  // out is filled by the page; its four numbers are used only when the call reports success.
  if (!qwib_dom_rect(std::string(id).c_str(), out)) return std::nullopt;
  return DomRect{out[0], out[1], out[2], out[3]};
}

bool WebDomImpl::eventTargetClosest(std::string_view selector) {
  return qwib_dom_event_closest(std::string(selector).c_str()) != 0;
}

bool WebDomImpl::eventTargetInScrollable() { return qwib_dom_event_scrollable() != 0; }

std::string WebDomImpl::eventTargetClosestId(std::string_view selector) {
  return takeText(qwib_dom_event_closest_id(std::string(selector).c_str())).value_or("");
}

std::optional<DomLayout> WebDomImpl::layout(std::string_view id) {
  double out[4] = {0, 0, 0, 0};
  char* parent = qwib_dom_layout(std::string(id).c_str(), out);
  // The returned pointer has three meanings: null is no layout at all, the value 1 is a layout
  // without an offset parent id, and anything else is the text of that id.
  if (!parent) return std::nullopt;
  DomLayout box{out[0], out[1], out[2], out[3], {}};
  // 1 is a marker and not an address, so it must never reach takeText; offsetParentId then keeps
  // its default.
  if (parent != reinterpret_cast<char*>(1)) box.offsetParentId = takeText(parent).value_or("");
  return box;
}

std::optional<std::string> WebDomImpl::computedStyle(std::string_view id, std::string_view property) {
  return takeText(qwib_dom_computed_style(std::string(id).c_str(), std::string(property).c_str()));
}

std::optional<std::string> WebDomImpl::inputValue(std::string_view id) {
  return takeText(qwib_dom_input_value(std::string(id).c_str()));
}

std::string WebDomImpl::inlineStyle(std::string_view id, std::string_view property) {
  return takeText(qwib_dom_inline_style(std::string(id).c_str(), std::string(property).c_str())).value_or("");
}

std::vector<std::string> WebDomImpl::queryIds(std::string_view selector) {
  return takePackedStrings(qwib_dom_query_ids(std::string(selector).c_str()));
}

bool WebDomImpl::containsElement(std::string_view ancestorId, std::string_view id) {
  return qwib_dom_contains(std::string(ancestorId).c_str(), std::string(id).c_str()) != 0;
}

Dom::ObserverId WebDomImpl::observeAddedChildren(std::string_view id,
                                                 std::function<void(const std::vector<std::string>&)> onAdded) {
  // The number is used up even if the page refuses, so it is never given to a later observer. The
  // entry is stored only after the page accepted, so a refusal leaves nothing behind, and 0 tells
  // the caller.
  const int oid = nextObserver_++;
  if (!qwib_dom_observe_children(std::string(id).c_str(), oid)) return 0;
  observers_[oid] = Observer{std::move(onAdded), {}};
  return oid;
}

Dom::ObserverId WebDomImpl::observeResize(std::string_view id, std::function<void()> onResize) {
  const int oid = nextObserver_++;
  if (!qwib_dom_observe_resize(std::string(id).c_str(), oid)) return 0;
  // Resize observers share the map and the numbering with child observers; the callback left empty
  // is what tells them apart in observed.
  observers_[oid] = Observer{{}, std::move(onResize)};
  return oid;
}

void WebDomImpl::disconnectObserver(ObserverId id) {
  // Erased first, so a report that still arrives for this observer finds no entry and is dropped.
  observers_.erase(id);
  qwib_dom_disconnect(id);
}

void WebDomImpl::observed(int observerId, const std::vector<std::string>& ids) {
  auto it = observers_.find(observerId);
  if (it == observers_.end()) return;
  // A copy, because a callback may disconnect its own observer, which erases the map entry while
  // the callback is still running.
  Observer o = it->second;
  if (o.onAdded) o.onAdded(ids);
  if (o.onResize) o.onResize();
}

Dom::AnimationId WebDomImpl::animate(std::string_view id, const DomAnimation& a, std::function<void()> onFinish) {
  const int aid = nextAnimation_++;
  if (!qwib_dom_animate(std::string(id).c_str(), a.keyframesJson.c_str(), a.durationMs, a.delayMs, a.easing.c_str(),
                        a.fill.c_str(), aid))
    return 0;
  // Stored even when onFinish is empty; animationFinished checks for that before calling.
  animations_[aid] = std::move(onFinish);
  return aid;
}

void WebDomImpl::cancelAnimation(AnimationId id) {
  // The callback is dropped before the page cancels, so a cancelled animation never runs its
  // onFinish, even if the page still reports an end.
  animations_.erase(id);
  qwib_dom_cancel_animation(id);
}

void WebDomImpl::animationFinished(int animationId) {
  auto it = animations_.find(animationId);
  if (it == animations_.end()) return;
  auto done = std::move(it->second);
  // The entry goes before the callback runs: each animation finishes at most once, and the
  // callback may start or cancel animations without touching an entry in use.
  animations_.erase(it);
  if (done) done();
}

bool WebDomImpl::showPopover(std::string_view id) { return qwib_dom_popover(std::string(id).c_str(), 1) != 0; }

void WebDomImpl::hidePopover(std::string_view id) { qwib_dom_popover(std::string(id).c_str(), 0); }

bool WebDomImpl::setPointerCapture(std::string_view id, int pointerId) {
  return qwib_dom_pointer_capture(std::string(id).c_str(), pointerId, 1) != 0;
}

void WebDomImpl::releasePointerCapture(std::string_view id, int pointerId) {
  qwib_dom_pointer_capture(std::string(id).c_str(), pointerId, 0);
}

void WebDomImpl::writeClipboardText(std::string_view text, std::function<void(bool)> done) {
  const int callId = nextClipboard_++;
  // Stored before the call into the page, so that even an answer given during that call finds its
  // callback.
  clipboard_[callId] = std::move(done);
  qwib_dom_clipboard_write(std::string(text).c_str(), callId);
}

void WebDomImpl::clipboardDone(int callId, bool ok) {
  auto it = clipboard_.find(callId);
  if (it == clipboard_.end()) return;
  auto done = std::move(it->second);
  // As with animations, the entry is gone before the callback runs, so a second report of the same
  // callId does nothing.
  clipboard_.erase(it);
  if (done) done(ok);
}

bool WebDomImpl::copyTextWithCommand(std::string_view text) {
  return qwib_dom_copy_command(std::string(text).c_str()) != 0;
}

bool WebDomImpl::openWindow(std::string_view url, std::string_view target, std::string_view features) {
  return qwib_dom_open_window(std::string(url).c_str(), std::string(target).c_str(), std::string(features).c_str()) !=
         0;
}

// Runs the listeners of one type and phase and packs their decision into bits: 1 for default
// prevented, 2 for propagation stopped, so both together return 3. Stopping propagation doesn't
// end the loop; the remaining listeners of this call still run.
int WebDomImpl::dispatch(bool capture, DomEvent& event) {
  // A handler may add or remove listeners: run the ones present when the event came.
  std::vector<ListenerId> ids;
  for (const auto& [id, l] : listeners_) {
    if (l.capture == capture && l.type == event.type) ids.push_back(id);
  }
  for (ListenerId id : ids) {
    auto it = listeners_.find(id);
    // An earlier handler of this same event may have removed this one.
    if (it == listeners_.end()) continue;
    // Copied, because a handler may remove itself, which would destroy the function while it runs.
    Handler handler = it->second.handler;
    handler(event);
  }
  return (event.defaultPrevented ? 1 : 0) | (event.propagationStopped ? 2 : 0);
}

}  // namespace qwib

// Entry point for page events. strings holds type, target id, key, code and pointer type, followed
// by name and value pairs for event.data. extra is null for events without wheel, pointer, repeat
// or touch details; otherwise it must come from malloc, as it is freed here. The result is
// dispatch's bits.
extern "C" EMSCRIPTEN_KEEPALIVE int qwib_dom_dispatch(int capture, uint8_t* strings, double x, double y, int button,
                                                      int buttons, int modifiers, double* extra) {
  std::vector<std::string> s = qwib::takePackedStrings(strings);
  qwib::DomEvent event;
  // Layout of extra: wheel delta, pointer id, flags, touch count, then three numbers for each
  // touch. Two touches fill indexes 4 to 9, so the block holds 10 numbers.
  if (extra) {
    event.deltaY = extra[0];
    event.pointerId = static_cast<int>(extra[1]);
    const int flags = static_cast<int>(extra[2]);
    event.repeat = flags & 1;
    event.isPrimary = flags & 2;
    const int touches = static_cast<int>(extra[3]);
    for (int t = 0; t < touches; ++t) event.touches.push_back({extra[4 + 3 * t], extra[5 + 3 * t], extra[6 + 3 * t]});
    std::free(extra);
  }
  // Tested only after both buffers were taken over, so extra is freed on this path too. 0 tells
  // the page that nothing was prevented or stopped.
  if (!qwib::g_dom || s.size() < 5) return 0;
  event.type = std::move(s[0]);
  event.targetId = std::move(s[1]);
  event.key = std::move(s[2]);
  event.code = std::move(s[3]);
  event.pointerType = std::move(s[4]);
  // Needs a full pair: with 8 strings, 5 and 6 become one entry and the unpaired 7 is left out.
  for (size_t i = 5; i + 1 < s.size(); i += 2) event.data.emplace_back(std::move(s[i]), std::move(s[i + 1]));
  event.clientX = x;
  event.clientY = y;
  event.button = button;
  event.buttons = buttons;
  // One bit for each key: 5, for example, is alt (1) and shift (4).
  event.altKey = modifiers & 1;
  event.ctrlKey = modifiers & 2;
  event.shiftKey = modifiers & 4;
  event.metaKey = modifiers & 8;
  return qwib::g_dom->dispatch(capture != 0, event);
}

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_dom_observed(int observerId, uint8_t* strings) {
  // Null is allowed and gives an empty list, which onResize callbacks have no use for anyway.
  std::vector<std::string> ids = strings ? qwib::takePackedStrings(strings) : std::vector<std::string>();
  if (qwib::g_dom) qwib::g_dom->observed(observerId, ids);
}

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_dom_animation_finished(int animationId) {
  if (qwib::g_dom) qwib::g_dom->animationFinished(animationId);
}

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_dom_clipboard_done(int callId, int ok) {
  // Without a live document object the answer is dropped, and the waiting callback is gone with
  // the object that held it.
  if (qwib::g_dom) qwib::g_dom->clipboardDone(callId, ok != 0);
}
