/*
 * Answers questions about the display and page by calling JS directly, and passes changes on to
 * registered handlers. Changes enter through the exported functions, which reach the live object
 * through g_media: a media query change goes to the one handler with its id, a visibility change
 * to the whole visibility map.
 */
#include "game/browser/web/web_media_impl.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/browser/web/web_js_strings.h"

extern "C" {
int qwib_media_matches(const char* query);
int qwib_media_watch(int id, const char* query);
void qwib_media_unwatch(int id);
int qwib_media_hidden();
void qwib_media_listen_visibility();
double qwib_media_pixel_ratio();
void qwib_media_size(int kind, double* out);
double qwib_media_max_touch_points();
char* qwib_media_user_agent();
}

namespace qwib {

namespace {

WebMediaImpl* g_media = nullptr;  // the one instance the JS glue reports to

ViewSize size(int kind) {
  // Zeros stand in both places until JS writes the width and height.
  double out[2] = {0, 0};
  qwib_media_size(kind, out);
  return {out[0], out[1]};
}

}  // namespace

WebMediaImpl::WebMediaImpl() { g_media = this; }
WebMediaImpl::~WebMediaImpl() {
  if (g_media == this) g_media = nullptr;
}

bool WebMediaImpl::matches(std::string_view query) { return qwib_media_matches(std::string(query).c_str()) != 0; }

Media::WatchId WebMediaImpl::watch(std::string_view query, std::function<void(bool)> handler) {
  WatchId id = nextId_++;
  // Stored before JS starts watching, so a change reported at once would already find its handler.
  watches_.emplace(id, std::move(handler));
  qwib_media_watch(id, std::string(query).c_str());
  return id;
}

void WebMediaImpl::unwatch(WatchId id) {
  // An unknown or already removed id does not reach JS.
  if (watches_.erase(id)) qwib_media_unwatch(id);
}

bool WebMediaImpl::documentHidden() { return qwib_media_hidden() != 0; }

Media::WatchId WebMediaImpl::onVisibilityChange(std::function<void()> handler) {
  // Both kinds of handler draw from one counter, so an id is never in both maps; passing it to the
  // wrong remove method does nothing.
  WatchId id = nextId_++;
  visibility_.emplace(id, std::move(handler));
  qwib_media_listen_visibility();
  return id;
}

void WebMediaImpl::removeVisibilityHandler(WatchId id) { visibility_.erase(id); }

double WebMediaImpl::devicePixelRatio() { return qwib_media_pixel_ratio(); }

double WebMediaImpl::maxTouchPoints() { return qwib_media_max_touch_points(); }

std::string WebMediaImpl::userAgent() { return takeText(qwib_media_user_agent()).value_or(""); }
ViewSize WebMediaImpl::viewport() { return size(0); }
ViewSize WebMediaImpl::documentClientSize() { return size(1); }
ViewSize WebMediaImpl::screenSize() { return size(2); }

void WebMediaImpl::changed(WatchId id, bool matches) {
  auto it = watches_.find(id);
  if (it == watches_.end()) return;
  // A copy, because the handler may call unwatch on its own id, which would destroy the stored
  // function while it runs.
  auto handler = it->second;
  handler(matches);
}

void WebMediaImpl::visibilityChanged() {
  // The handlers are copied first, since one of them may add or remove entries and upset a walk
  // over the map. A handler removed during the round still runs in that round.
  std::vector<std::function<void()>> handlers;
  for (const auto& [id, h] : visibility_) handlers.push_back(h);
  for (auto& h : handlers) h();
}

}  // namespace qwib

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_media_changed(int id, int matches) {
  if (qwib::g_media) qwib::g_media->changed(id, matches != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_media_visibility_changed() {
  if (qwib::g_media) qwib::g_media->visibilityChanged();
}
