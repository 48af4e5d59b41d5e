// The DOM fixture page's module: builds a small panel through Dom and the markup
// builder and answers its clicks and keys in C++, and exercises the timers, the
// tick worker, media queries and window events, so the browser test can check each against the
// real browser.
#include <emscripten/bind.h>

#include <memory>
#include <string>

#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/browser/markup.h"
#include "game/browser/timers_logic_ticker.h"
#include "game/browser/web/web_dom_impl.h"
#include "game/browser/web/web_media_impl.h"
#include "game/browser/web/web_timers_impl.h"
#include "game/browser/web/web_windows_impl.h"

namespace {

qwib::WebDomImpl g_dom;
qwib::WebTimersImpl g_timers;
qwib::WebMediaImpl g_media;
qwib::WebWindowsImpl g_windows;

qwib::Json g_lastEvent;
qwib::Json g_keys = qwib::Json::array();
int g_feeds = 0;

qwib::Json record(const qwib::DomEvent& e) {
  qwib::Json data = qwib::Json::object();
  for (const auto& [k, v] : e.data) data[k] = v;
  return {{"type", e.type},       {"targetId", e.targetId}, {"data", data},         {"key", e.key},
          {"code", e.code},       {"clientX", e.clientX},   {"clientY", e.clientY}, {"button", e.button},
          {"buttons", e.buttons}, {"altKey", e.altKey},     {"ctrlKey", e.ctrlKey}, {"shiftKey", e.shiftKey},
          {"metaKey", e.metaKey}};
}

void buildPanel(const std::string& playerName) {
  qwib::MarkupBuilder b;
  b.open("section").attr("id", "fixture-panel").attr("class", "panel").attr("data-panel", "flock");
  b.element("h2", "Flock");
  b.open("p").attr("id", "player-name").attr("title", playerName).text(playerName).close();
  b.open("button").attr("id", "feed-button").attr("data-action", "feed").attr("data-seed-kind", "golden");
  b.open("span").attr("class", "icon").text("*").close().text(" Feed").close();
  b.open("span").attr("id", "feed-count").text("0").close();
  b.open("div").attr("data-action", "pet").attr("data-bird-name", playerName);
  b.element("span", "Pet the bird").close();
  b.open("input").attr("id", "name-input").attr("value", playerName).close();
  g_dom.setMarkup("fixture-root", b.build());

  g_dom.addEventListener("click", [](qwib::DomEvent& e) {
    g_lastEvent = record(e);
    if (e.action() == "feed") {
      ++g_feeds;
      g_dom.setText("feed-count", std::to_string(g_feeds));
      g_dom.setClass("fixture-panel", "fed", true);
      g_dom.setCssVariable("fixture-panel", "feed-count", std::to_string(g_feeds));
    }
  });
  g_dom.addEventListener("keydown", [](qwib::DomEvent& e) {
    g_keys.push_back(record(e));
    if (e.key == "Enter") e.preventDefault();
  });
}

std::string lastEvent() { return qwib::js::stringify(g_lastEvent); }
std::string keyLog() { return qwib::js::stringify(g_keys); }

// Timers: which callbacks fire and in which order. A busy machine delays them all, so
// the test checks only the orders a browser keeps whatever the delays: a timer before
// one set after it with a longer delay.
qwib::Json g_timerLog = qwib::Json::array();
void startTimerProbe() {
  g_timers.setTimeout(10, [] { g_timerLog.push_back("timeout-10"); });
  auto cleared = g_timers.setTimeout(30, [] { g_timerLog.push_back("cleared"); });
  g_timers.clearTimer(cleared);
  auto count = std::make_shared<int>(0);
  auto interval = std::make_shared<qwib::Timers::TimerId>(0);
  *interval = g_timers.setInterval(15, [count, interval] {
    g_timerLog.push_back("interval-" + std::to_string(++*count));
    if (*count != 2) return;
    g_timers.clearTimer(*interval);
    // Due after a third run would be: when it fires, the log is complete.
    g_timers.setTimeout(45, [] { g_timerLog.push_back("done"); });
  });
  g_timers.setTimeout(60, [] { g_timerLog.push_back("timeout-60"); });
  g_timers.requestAnimationFrame([](double timestamp) {
    g_timerLog.push_back(timestamp > 0 && timestamp <= g_timers.now() ? "frame" : "frame-bad-timestamp");
  });
}
std::string timerLog() { return qwib::js::stringify(g_timerLog); }

// The raw tick worker: ticks counted, answered with "ready" only when asked.
std::unique_ptr<qwib::TickWorkerPort> g_worker;
int g_workerTicks = 0;
bool startTickWorker() {
  g_workerTicks = 0;
  g_worker = g_timers.createTickWorker({[] { ++g_workerTicks; }, [] { g_workerTicks = -1000; }});
  if (!g_worker) return false;
  g_worker->postStart();
  return true;
}
int workerTicks() { return g_workerTicks; }
void workerReady() { g_worker->postReady(); }
void workerStop() { g_worker->postStop(); }

// The logic ticker over the same worker, or its fallback interval.
std::unique_ptr<qwib::LogicTicker> g_ticker;
int g_tickerTicks = 0;
void startTicker() {
  g_ticker = std::make_unique<qwib::LogicTicker>(g_timers);
  g_ticker->start(16, [] { ++g_tickerTicks; });
}
int tickerTicks() { return g_tickerTicks; }
bool tickerUsesWorker() { return g_ticker && g_ticker->usingWorker(); }
void stopTicker() { g_ticker->stop(); }

// Media: the reduced-motion answer now and each change.
qwib::Json g_motion = qwib::Json::array();
bool watchReducedMotion() {
  g_media.watch(qwib::Media::kReducedMotion, [](bool on) { g_motion.push_back(on); });
  return g_media.prefersReducedMotion();
}
std::string motionLog() { return qwib::js::stringify(g_motion); }
std::string viewSizes() {
  auto v = g_media.viewport();
  auto s = g_media.screenSize();
  return qwib::js::stringify(qwib::Json{{"viewport", {v.width, v.height}},
                                        {"screen", {s.width, s.height}},
                                        {"pixelRatio", g_media.devicePixelRatio()},
                                        {"hidden", g_media.documentHidden()}});
}

// Window events: how many of a type reached C++.
int g_windowEvents = 0;
void listenWindowEvent(const std::string& type) {
  g_windows.addEventListener(type, [](const qwib::WindowEvent&) { ++g_windowEvents; });
}
int windowEvents() { return g_windowEvents; }

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_dom_fixture) {
  emscripten::function("buildPanel", &buildPanel);
  emscripten::function("lastEvent", &lastEvent);
  emscripten::function("keyLog", &keyLog);
  emscripten::function("startTimerProbe", &startTimerProbe);
  emscripten::function("timerLog", &timerLog);
  emscripten::function("startTickWorker", &startTickWorker);
  emscripten::function("workerTicks", &workerTicks);
  emscripten::function("workerReady", &workerReady);
  emscripten::function("workerStop", &workerStop);
  emscripten::function("startTicker", &startTicker);
  emscripten::function("tickerTicks", &tickerTicks);
  emscripten::function("tickerUsesWorker", &tickerUsesWorker);
  emscripten::function("stopTicker", &stopTicker);
  emscripten::function("watchReducedMotion", &watchReducedMotion);
  emscripten::function("motionLog", &motionLog);
  emscripten::function("viewSizes", &viewSizes);
  emscripten::function("listenWindowEvent", &listenWindowEvent);
  emscripten::function("windowEvents", &windowEvents);
}

int main() { return 0; }
