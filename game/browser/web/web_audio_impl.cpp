/*
 * Forwards audio calls to the page's JavaScript by numeric element id and brings the answers back.
 * A completion callback is parked in a map under a token that travels with the request; the page
 * returns the token through qwib_audio_done, which finds and runs the callback. Context, gesture
 * and focus events come in through qwib_audio_event and go to the handlers of that kind. Both
 * entry points reach the object through g_audio and do nothing while it is null.
 */
#include "game/browser/web/web_audio_impl.h"

#include <emscripten/emscripten.h>

#include <string>
#include <utility>

#include "game/browser/web/web_js_strings.h"

extern "C" {
int qwib_audio_create(int id, const char* src, int preload);
void qwib_audio_load(int id, int token);
void qwib_audio_play(int id, int token);
void qwib_audio_set(int id, int op, double value);
double qwib_audio_get(int id, int op);
int qwib_audio_create_keepalive(int id);
char* qwib_audio_context_state();
void qwib_audio_resume(int token);
void qwib_audio_suspend();
void qwib_audio_ramp(double target, double seconds);
void qwib_audio_listen(int kind);
}

namespace qwib {

namespace {

WebAudioImpl* g_audio = nullptr;  // the one instance the JS glue reports to

enum SetOp { kPause = 0, kTime = 1, kVolume = 2, kRate = 3, kLoop = 4 };
// Numbered apart from SetOp: 0 is the pause command there and the paused query here.
enum GetOp { kPaused = 0, kEnded = 1, kDuration = 2, kGetVolume = 3 };

}  // namespace

WebAudioImpl::WebAudioImpl() { g_audio = this; }
WebAudioImpl::~WebAudioImpl() {
  // A newer instance may have taken over; destroying the older one must not cut it off.
  if (g_audio == this) g_audio = nullptr;
}

// Token 0 stands for no callback. Real tokens start at 1, so done finds nothing for 0.
int WebAudioImpl::remember(Done done) {
  if (!done) return 0;
  int token = nextToken_++;
  pending_.emplace(token, std::move(done));
  return token;
}

Audio::ElementId WebAudioImpl::createElement(std::string_view src, bool preload) {
  ElementId id = nextId_++;
  // A refused element answers 0, and its id is not reused.
  return qwib_audio_create(id, std::string(src).c_str(), preload ? 1 : 0) ? id : 0;
}

void WebAudioImpl::load(ElementId id, Done done) {
  int token = remember(std::move(done));
  if (token) qwib_audio_load(id, token);
}

void WebAudioImpl::play(ElementId id, Done done) { qwib_audio_play(id, remember(std::move(done))); }
void WebAudioImpl::pause(ElementId id) { qwib_audio_set(id, kPause, 0); }
bool WebAudioImpl::paused(ElementId id) { return qwib_audio_get(id, kPaused) != 0; }
bool WebAudioImpl::ended(ElementId id) { return qwib_audio_get(id, kEnded) != 0; }
void WebAudioImpl::setCurrentTime(ElementId id, double seconds) { qwib_audio_set(id, kTime, seconds); }
double WebAudioImpl::duration(ElementId id) { return qwib_audio_get(id, kDuration); }
void WebAudioImpl::setVolume(ElementId id, double volume) { qwib_audio_set(id, kVolume, volume); }
double WebAudioImpl::volume(ElementId id) { return qwib_audio_get(id, kGetVolume); }
void WebAudioImpl::setPlaybackRate(ElementId id, double rate) { qwib_audio_set(id, kRate, rate); }
void WebAudioImpl::setLoop(ElementId id, bool loop) { qwib_audio_set(id, kLoop, loop ? 1 : 0); }

bool WebAudioImpl::createKeepaliveGraph() {
  ElementId id = nextId_++;
  if (!qwib_audio_create_keepalive(id)) return false;
  keepaliveId_ = id;
  return true;
}

std::string WebAudioImpl::contextState() { return takeText(qwib_audio_context_state()).value_or("closed"); }
void WebAudioImpl::resumeContext(Done done) {
  int token = remember(std::move(done));
  // An empty callback would give token 0; a do-nothing one makes sure the page gets a real token.
  if (!token) token = remember([](bool) {});
  qwib_audio_resume(token);
}
void WebAudioImpl::suspendContext() { qwib_audio_suspend(); }
void WebAudioImpl::rampMasterGain(double target, double seconds) { qwib_audio_ramp(target, seconds); }

void WebAudioImpl::onContextStateChange(std::function<void()> handler) { listeners_[0].push_back(std::move(handler)); }

void WebAudioImpl::onUnlockGesture(std::function<void()> handler) {
  // Only the first handler asks the page to listen; later ones share that request.
  if (listeners_[1].empty()) qwib_audio_listen(1);
  listeners_[1].push_back(std::move(handler));
}

void WebAudioImpl::onWindowFocus(std::function<void()> handler) {
  if (listeners_[2].empty()) qwib_audio_listen(2);
  listeners_[2].push_back(std::move(handler));
}

void WebAudioImpl::done(int token, bool ok) {
  auto it = pending_.find(token);
  if (it == pending_.end()) return;
  Done callback = std::move(it->second);
  // Erased before the call, so a repeated report of the token is ignored and the callback may
  // start new requests.
  pending_.erase(it);
  callback(ok);
}

void WebAudioImpl::event(int kind) {
  // A copy, since a handler may register another one and move the vector's storage; the new one
  // waits for the next event.
  auto handlers = listeners_[kind];
  for (auto& h : handlers) h();
}

}  // namespace qwib

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_audio_done(int token, int ok) {
  if (qwib::g_audio) qwib::g_audio->done(token, ok != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_audio_event(int kind) {
  if (qwib::g_audio) qwib::g_audio->event(kind);
}
