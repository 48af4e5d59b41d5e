/*
 * Delivers page events to C++ listeners and asks JS for the navigation type and random ids. The
 * four registration methods all go through add, which sees to the JS listeners and gives out the
 * id. An event comes in through qwib_page_event as a kind and a packed list of strings, which
 * dispatch unpacks for the listeners of that kind.
 */
#include "game/browser/web/web_page_events_impl.h"

#include <emscripten/emscripten.h>

#include <utility>

#include "game/browser/web/web_js_strings.h"

extern "C" {
void qwib_page_events_listen();
int qwib_page_navigation_type();
char* qwib_random_uuid();
}

namespace qwib {

namespace {

WebPageEventsImpl* g_events = nullptr;  // the one instance the JS glue reports to

// These numbers also arrive from JS as the event kind, so both sides must agree on them.
enum Kind { kStorage = 0, kPageHide = 1, kBeforeUnload = 2, kPageShow = 3 };

}  // namespace

WebPageEventsImpl::WebPageEventsImpl() { g_events = this; }
WebPageEventsImpl::~WebPageEventsImpl() {
  if (g_events == this) g_events = nullptr;
}

PageEvents::ListenerId WebPageEventsImpl::add(Listener listener) {
  // Runs for every registration, so the glue has to cope with repeated calls.
  qwib_page_events_listen();
  listeners_.emplace(next_, std::move(listener));
  return next_++;
}

PageEvents::ListenerId WebPageEventsImpl::onStorage(std::function<void(const StorageChange&)> handler) {
  return add({kStorage, std::move(handler), {}, {}});
}
PageEvents::ListenerId WebPageEventsImpl::onPageHide(std::function<void()> handler) {
  return add({kPageHide, {}, std::move(handler), {}});
}
PageEvents::ListenerId WebPageEventsImpl::onBeforeUnload(std::function<void()> handler) {
  return add({kBeforeUnload, {}, std::move(handler), {}});
}
PageEvents::ListenerId WebPageEventsImpl::onPageShow(std::function<void(bool persisted)> handler) {
  return add({kPageShow, {}, {}, std::move(handler)});
}
void WebPageEventsImpl::removeListener(ListenerId id) { listeners_.erase(id); }

NavigationType WebPageEventsImpl::navigationType() {
  switch (qwib_page_navigation_type()) {
    case 1:
      return NavigationType::Reload;
    case 2:
      return NavigationType::BackForward;
    case 3:
      return NavigationType::Prerender;
    default:
      return NavigationType::Navigate;
  }
}

void WebPageEventsImpl::dispatch(int kind, const std::vector<std::string>& s) {
  // Copies keep the round steady if a handler adds or removes listeners; one removed midway is
  // still called this time.
  std::vector<Listener> matching;
  for (const auto& [id, l] : listeners_) {
    if (l.kind == kind) matching.push_back(l);
  }
  StorageChange change;
  // The strings form two pairs of flag and value. With "1", "theme", "0", "" the key becomes theme
  // and newValue stays unset, which differs from an empty value.
  if (kind == kStorage && s.size() >= 4) {
    if (s[0] == "1") change.key = s[1];
    if (s[2] == "1") change.newValue = s[3];
  }
  bool persisted = kind == kPageShow && !s.empty() && s[0] == "1";
  for (auto& l : matching) {
    if (l.storage) l.storage(change);
    if (l.plain) l.plain();
    if (l.show) l.show(persisted);
  }
}

std::optional<std::string> WebRandomIdsImpl::randomUuid() { return takeText(qwib_random_uuid()); }

}  // namespace qwib

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_page_event(int kind, uint8_t* strings) {
  // Unpacked even when no instance is live, because takePackedStrings also frees the block.
  std::vector<std::string> s = qwib::takePackedStrings(strings);
  if (qwib::g_events) qwib::g_events->dispatch(kind, s);
}
