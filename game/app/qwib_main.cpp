// The page's entry point: builds the browser record from the web implementations
// and publishes the module's entry points for the page and for automation. The
// game itself is started by startPage (the page bootstrap), which publishes it as
// window.game with the automation hooks render_game_to_text and advanceTime.
//
// How a failure during start-up reaches the reload overlay. main() only binds the
// web implementations and cannot fail: the loader swallows anything thrown there.
// web/boot.js then calls startPage(), and
//  - a C++ exception is caught by runGuardedStartup, which shows the overlay itself;
//  - a JavaScript exception thrown by the browser glue, or a wasm trap, is no C++
//    exception (with wasm exceptions catch (...) sees neither): it unwinds out of
//    startPage() into the catch of boot.js, which hands the value to
//    showRuntimeFailure("startup", ...) below. The overlay is still built by C++: a
//    trap aborts the call that trapped, not the module.
// A module that never comes up (its script or its wasm missing) has no C++ to
// build the overlay: web/boot.js builds the same one itself.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/app/fixtures/window_fixtures.h"
#include "game/app/page_browser.h"
#include "game/audio/audio_keepalive.h"
#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/browser/browser.h"
#include "game/browser/canvas2d.h"
#include "game/browser/web/web_audio_impl.h"
#include "game/browser/web/web_canvas_backend.h"
#include "game/browser/web/web_dom_impl.h"
#include "game/browser/web/web_files_impl.h"
#include "game/browser/web/web_fonts_impl.h"
#include "game/browser/web/web_host_channel_impl.h"
#include "game/browser/web/web_images_impl.h"
#include "game/browser/web/web_js_strings.h"
#include "game/browser/web/web_locks_impl.h"
#include "game/browser/web/web_media_impl.h"
#include "game/browser/web/web_text_forms_impl.h"
#include "game/browser/web/web_page_events_impl.h"
#include "game/browser/web/web_record_db_impl.h"
#include "game/browser/web/web_storage_impl.h"
#include "game/browser/web/web_timers_impl.h"
#include "game/browser/web/web_windows_impl.h"
#include "game/browser/web/web_workers.h"
#include "game/browser/web_storage.h"
#include "game/core/bootstrap.h"
#include "game/core/game.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/persistence/page_persistence.h"
#include "game/persistence/persistence_controller.h"
#include "game/persistence/save_file_transfer.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_safety_panel.h"
#include "game/persistence/server_persistence.h"
#include "game/platform/distribution.h"
#include "game/platform/invoke_shell.h"
#include "game/platform/page_options.h"
#include "game/platform/page_startup.h"
#include "game/platform/portal_frame.h"
#include "game/platform/runtime_failure.h"
#include "game/ui/game_messages.h"

extern "C" char* qwib_locale_format_number(double value);
extern "C" uint8_t* qwib_describe_failure(emscripten::EM_VAL value);
// web/lib/media.js: the element's client size in CSS pixels; 0 when there is no such element.
extern "C" int qwib_element_client_size(const char* id, double* out);
extern "C" char* qwib_json_text(emscripten::EM_VAL value);

// window.game and the automation and debugging hooks, over the module's entry points.
// clang-format off
EM_JS(void, qwib_publish_game_globals, (), {
  window.game = Module.getGame();
  window.render_game_to_text = function () { return Module.renderGameToText(); };
  window.advanceTime = function (ms) { return Module.advanceTime(Number(ms)); };
  window.debugDave = {
    get: function () { return Module.debugDaveGet(); },
    set: function (instincts) { return Module.debugDaveSet(instincts); },
    add: function (instinct, levels) {
      return Module.debugDaveAdd(String(instinct), levels === undefined ? 1 : Number(levels));
    },
  };
  window.N = function () { return Module.audioKeepaliveDebugState(); };
  // Save files until the settings menu and the start screen carry their buttons.
  window.qwibSaveFiles = {
    exportCurrentSave: function () { Module.exportCurrentSave(); },
    state: function () { return JSON.parse(Module.saveFilesState()); },
  };
  window.qwibSoundDebug = function () { return Module.soundDebugState(); };
  window.qwibPopcornDebug = function () { return Module.popcornDebugState(); };
});
// clang-format on

namespace {

using emscripten::val;

qwib::WebStorageImpl g_storage;
qwib::WebDomImpl g_dom;
qwib::WebTimersImpl g_timers;
qwib::WebMediaImpl g_media;
qwib::WebTextFormsImpl g_textForms;
qwib::WebHostChannelImpl g_hostChannel;
qwib::WebWindowsImpl g_windows;
qwib::WebWorkers g_workers;
qwib::WebRecordDbImpl g_recordDb;
qwib::WebLocksImpl g_locks{g_recordDb};
qwib::WebPageEventsImpl g_pageEvents;
qwib::WebRandomIdsImpl g_randomIds;
qwib::WebFilesImpl g_files;
qwib::WebAudioImpl g_audio;
qwib::Browser g_browser;
qwib::Distribution g_distribution(g_dom);

// Built in main(): their constructors talk to the JavaScript glue.
struct PageDrawing {
  qwib::WebCanvasBackend backend;
  qwib::WebImagesImpl images;
  qwib::Canvas2D canvas{backend, &images};
  qwib::WebFontsImpl fonts;
};
PageDrawing* g_drawing = nullptr;
qwib::PageBootstrap* g_bootstrap = nullptr;
// Built when server persistence is supported outside portal builds; else the game's plain provider.
qwib::PagePersistence* g_persistence = nullptr;

qwib::Game* currentGame() { return g_bootstrap ? g_bootstrap->game() : nullptr; }

std::optional<qwib::ViewSize> elementClientSize(std::string_view id) {
  double size[2] = {0, 0};
  if (!qwib_element_client_size(std::string(id).c_str(), size)) return std::nullopt;
  return qwib::ViewSize{size[0], size[1]};
}

std::string browserLocaleNumber(double value) {
  char* text = qwib_locale_format_number(value);
  std::string out(text);
  std::free(text);
  return out;
}

qwib::Json jsValueToJson(const val& v) {
  if (v.isNumber()) return v.as<double>();
  if (v.isString()) return v.as<std::string>();
  return nullptr;
}

val optionalText(const std::optional<std::string>& text) { return text ? val(*text) : val::null(); }

std::string formatNumberJs(val value, int digits) { return qwib::formatNumber(jsValueToJson(value), digits); }
val getLocalItemJs(const std::string& key) { return optionalText(qwib::getLocalItem(key)); }
bool setLocalItemJs(const std::string& key, const std::string& value) { return qwib::setLocalItem(key, value); }
bool removeLocalItemJs(const std::string& key) { return qwib::removeLocalItem(key); }

// A thrown JavaScript value as the failure reporter reads it.
qwib::FailureValue failureFromJs(val error) {
  std::vector<std::string> fields = qwib::takePackedStrings(qwib_describe_failure(error.as_handle()));
  qwib::FailureValue v;
  if (fields.size() == 5) {
    v.isErrorObject = fields[0] == "1";
    v.stack = std::move(fields[1]);
    v.name = std::move(fields[2]);
    v.message = std::move(fields[3]);
    v.text = std::move(fields[4]);
  }
  return v;
}

val jsonToJs(const qwib::Json& value) {
  return val::global("JSON").call<val>("parse", val(qwib::js::stringify(value)));
}

// A JavaScript value as JSON; null for one JSON cannot write.
qwib::Json jsToJson(const val& value) {
  std::optional<std::string> text = qwib::takeText(qwib_json_text(value.as_handle()));
  if (!text) return nullptr;
  qwib::Json json = qwib::readJsonText(*text);
  return json.is_discarded() ? qwib::Json(nullptr) : json;
}

// The page's start: the page reads which build it is before anything else asks,
// then the bootstrap runs (once per document).
void startPage() {
  qwib::runGuardedStartup(g_browser, [] {
    g_distribution.isKongregateDistribution();
    if (!g_bootstrap) {
      qwib::BootstrapPorts ports;
      bool hostMode = qwib::isHostMode(g_browser);
      if (!g_distribution.isKongregateDistribution() &&
          qwib::isServerPersistenceSupported(hostMode, qwib::builtServerPersistenceSettings(),
                                             g_browser.windows->locationHref())) {
        g_persistence = new qwib::PagePersistence(g_browser, hostMode);
        ports.prepareSaves = [] { return g_persistence->prepare(); };
      }
      ports.constructGame = [] {
        qwib::GameOptions options;
        options.elementClientSize = &elementClientSize;
        options.randomSeed = qwib::pageRandomSeed(*g_browser.windows);
        if (g_persistence) {
          options.saveProvider = &g_persistence->controller();
          options.persistenceController = &g_persistence->controller();
        }
        return std::make_unique<qwib::Game>(g_browser, std::move(options));
      };
      ports.publishGlobals = [](qwib::Game&) { qwib_publish_game_globals(); };
      g_bootstrap = new qwib::PageBootstrap(g_browser, std::move(ports));
    }
    g_bootstrap->bootstrapGame();
  });
}

// --- the persistence controller, for the browser tests and the save-safety panel to come ---

std::optional<bool> g_takeOverResult;

std::string persistenceStatusJs() {
  qwib::Json j = qwib::Json::object();
  j["enabled"] = g_persistence != nullptr;
  if (g_persistence) {
    qwib::PersistenceController& c = g_persistence->controller();
    const qwib::PersistenceControllerStatus& s = c.getStatus();
    j["anotherTabActive"] = s.anotherTabActive;
    j["preparation"] = s.preparation;
    j["error"] = s.error ? qwib::Json(*s.error) : qwib::Json(nullptr);
    j["runtimeWritesInvalidated"] = c.runtimeWritesInvalidated();
    j["activeSlot"] = c.getActiveSlot();
    j["takeOver"] = g_takeOverResult ? qwib::Json(*g_takeOverResult) : qwib::Json(nullptr);
  }
  return qwib::js::stringify(j);
}

// The answer arrives later in persistenceStatus().takeOver.
void persistenceTakeOverJs() {
  if (!g_persistence) return;
  g_takeOverResult.reset();
  g_persistence->controller().takeOverTabOwnership().onSettled(
      [](const qwib::Pending<bool>& r) { g_takeOverResult = r.isResolved() && r.value(); });
}

// --- save files and the save-safety panel (window.qwibSaveFiles) ---

void exportCurrentSaveJs() {
  if (qwib::Game* game = currentGame()) game->saveFiles().exportCurrentSave();
}

// The last import of the page's file input, the game's messages and the panel's state.
std::string saveFilesStateJs() {
  qwib::Json j = qwib::Json::object();
  qwib::Game* game = currentGame();
  if (!game) return "null";
  qwib::SaveFileTransfer& files = game->saveFiles();
  j["importsSettled"] = files.inputImportsSettled();
  const auto& last = files.lastInputImport();
  if (last) {
    j["lastImport"] = qwib::Json{{"ok", last->ok}, {"reason", last->reason}};
  } else {
    j["lastImport"] = nullptr;
  }
  qwib::Json messages = qwib::Json::array();
  for (const qwib::RoomMessage& m : game->multiplayerMessages().list()) messages.push_back(m.text);
  j["messages"] = messages;
  j["failureDetail"] = files.failureDetail();
  return qwib::js::stringify(j);
}

// The last save write's timings (the benchmarks read them): null before the first write.
std::string saveWriteTimingsJs() {
  qwib::Game* game = currentGame();
  if (!game || game->saveManager().writes() == 0) return "null";
  const qwib::SaveWriteTimings& t = game->saveManager().lastWriteTimings();
  qwib::Json j = qwib::Json::object();
  j["writes"] = game->saveManager().writes();
  j["inWorker"] = t.inWorker;
  j["snapshotMs"] = t.snapshotMs;
  j["replyMs"] = t.replyMs;
  j["commitMs"] = t.commitMs;
  j["storageMs"] = t.storageMs;
  j["workerMs"] = t.workerMs;
  j["roundTripMs"] = t.roundTripMs;
  return qwib::js::stringify(j);
}

// --- the automation entry points (window.render_game_to_text, window.advanceTime) ---

qwib::Game* getGameJs() { return currentGame(); }

val renderGameToTextJs() {
  qwib::Game* game = currentGame();
  return game ? val(game->renderGameToText()) : val::null();
}

val advanceTimeJs(double ms) {
  qwib::Game* game = currentGame();
  if (!game) return val::null();
  game->advanceTime(ms);
  return val(game->renderGameToText());
}

std::string debugWindowFixtureJs(const std::string& name, const std::string& arg) {
  qwib::Game* game = currentGame();
  return game ? qwib::runWindowFixture(*game, name, arg) : "{\"error\":\"no game\"}";
}

val debugDaveGetJs() {
  qwib::Game* game = currentGame();
  return game ? jsonToJs(game->debugGetDaveReqwibState()) : val::null();
}

val debugDaveSetJs(val instincts) {
  qwib::Game* game = currentGame();
  return game ? jsonToJs(game->debugSetDaveInstincts(jsToJson(instincts))) : val::null();
}

val debugDaveAddJs(const std::string& instinct, double levels) {
  qwib::Game* game = currentGame();
  return game ? jsonToJs(game->debugAddDaveInstinctLevels(instinct, levels)) : val::null();
}

// Hook `N`: the audio keepalive's debug state; null before the game exists.
val audioKeepaliveDebugStateJs() {
  qwib::Game* game = currentGame();
  return game && game->audioKeepalive() ? jsonToJs(game->audioKeepalive()->getDebugState()) : val::null();
}

// For tests: the sound manager's current track and each loaded track's state.
val soundDebugStateJs() {
  qwib::Game* game = currentGame();
  return game && game->soundManager() ? jsonToJs(game->soundManager()->debugState()) : val::null();
}

// For tests: the current map's kernels and the player's pickup point.
val popcornDebugStateJs() {
  qwib::Game* game = currentGame();
  return game ? jsonToJs(game->popcorn().debugState()) : val::null();
}

// --- window.game ---

std::string gameRenderGameToText(qwib::Game& game) { return game.renderGameToText(); }
std::string gameAdvanceTime(qwib::Game& game, double ms) {
  game.advanceTime(ms);
  return game.renderGameToText();
}
// The page's automation calls save(true): what is pending is written at once.
void gameSave(qwib::Game& game, bool force) { game.save(force); }
void gameRequestSave(qwib::Game& game) { game.requestSave(); }
void gameUpdate(qwib::Game& game, double dt) { game.update(dt); }
void gameRender(qwib::Game& game) { game.render(); }
int gameCurrentMap(const qwib::Game& game) { return game.currentMap; }
// The music key chosen for the map; played once the sound manager exists.
std::string gameMusicTrack(const qwib::Game& game) { return game.currentMusicTrack; }
double gameTime(const qwib::Game& game) { return game.time(); }
bool gameIsRunning(const qwib::Game& game) { return game.isRunning(); }
int gameInitCount(const qwib::Game& game) { return game.initCount(); }
double gamePlayTime(const qwib::Game& game) { return game.state().playTime; }
double gameFrame(const qwib::Game& game) { return static_cast<double>(game.loop().frame()); }
double gameLogicFrame(const qwib::Game& game) { return static_cast<double>(game.logicFrame); }
bool gameStartScreenOpen(qwib::Game& game) { return game.isStartScreenOpen(); }
bool gameIsFishing(const qwib::Game& game) { return game.isReelingFish(); }
void gameUpdateCurrencyHUD(qwib::Game& game) { game.updateCurrencyHUD(); }
// The settings record as JSON text, for the page's automation.
std::string gameSettingsText(qwib::Game& game) { return qwib::js::stringify(game.state().settings); }
void gameToggleSettings(qwib::Game& game) { game.toggleSettings(); }
void gameToggleDaveMenu(qwib::Game& game) { game.toggleDaveMenu(); }
val gameExpeditionFloor(const qwib::Game&) { return val::null(); }

void showRuntimeFailureJs(const std::string& phase, val error) {
  qwib::showRuntimeFailure(g_browser, phase, failureFromJs(error));
}

void logRuntimeFailureJs(const std::string& phase, val error) {
  qwib::logRuntimeFailure(g_browser, phase, failureFromJs(error));
}

// invokeShell(command, args, callback): the callback gets the reply, or null.
void invokeShellJs(const std::string& command, val args, val callback) {
  qwib::Json json = jsToJson(args);
  if (json.is_null()) json = qwib::Json::object();
  auto done = std::make_shared<val>(callback);
  qwib::invokeShell(g_browser, command, std::move(json), [done](qwib::Json reply) {
    (*done)(val::global("JSON").call<val>("parse", val(qwib::js::stringify(reply))));
  });
}

bool isHostModeJs() { return qwib::isHostMode(g_browser); }
bool isKongregateDistributionJs() { return g_distribution.isKongregateDistribution(); }
bool isWebDistributionJs() { return g_distribution.isWebDistribution(); }
bool isItchFrameJs() { return qwib::isItchFrame(g_windows); }
bool hasPortalWrapperReferrerJs() { return qwib::hasPortalWrapperReferrer(g_windows); }

}  // namespace

qwib::Browser& qwib::pageBrowser() { return g_browser; }

EMSCRIPTEN_BINDINGS(qwib_core) {
  emscripten::function("formatNumber", &formatNumberJs);
  emscripten::function("setScientificNotation", &qwib::setScientificNotation);
  emscripten::function("getLocalItem", &getLocalItemJs);
  emscripten::function("setLocalItem", &setLocalItemJs);
  emscripten::function("removeLocalItem", &removeLocalItemJs);
}

EMSCRIPTEN_BINDINGS(qwib_game) {
  emscripten::class_<qwib::Game>("Game")
      .function("renderGameToText", &gameRenderGameToText)
      .function("advanceTime", &gameAdvanceTime)
      .function("save", &gameSave)
      .function("requestSave", &gameRequestSave)
      .function("update", &gameUpdate)
      .function("render", &gameRender)
      .function("isStartScreenOpen", &gameStartScreenOpen)
      .function("updateCurrencyHUD", &gameUpdateCurrencyHUD)
      .function("settingsText", &gameSettingsText)
      .function("toggleSettings", &gameToggleSettings)
      .function("toggleDaveMenu", &gameToggleDaveMenu)
      .property("currentMap", &gameCurrentMap)
      .property("musicTrack", &gameMusicTrack)
      .property("time", &gameTime)
      .property("isRunning", &gameIsRunning)
      .property("initCount", &gameInitCount)
      .property("playTime", &gamePlayTime)
      .property("frame", &gameFrame)
      .property("logicFrame", &gameLogicFrame)
      .property("isFishing", &gameIsFishing)
      .property("expeditionFloor", &gameExpeditionFloor);
  emscripten::function("getGame", &getGameJs, emscripten::allow_raw_pointers());
  emscripten::function("renderGameToText", &renderGameToTextJs);
  emscripten::function("advanceTime", &advanceTimeJs);
  emscripten::function("debugDaveGet", &debugDaveGetJs);
  emscripten::function("debugWindowFixture", &debugWindowFixtureJs);
  emscripten::function("debugDaveSet", &debugDaveSetJs);
  emscripten::function("debugDaveAdd", &debugDaveAddJs);
  emscripten::function("audioKeepaliveDebugState", &audioKeepaliveDebugStateJs);
  emscripten::function("soundDebugState", &soundDebugStateJs);
  emscripten::function("popcornDebugState", &popcornDebugStateJs);
}

EMSCRIPTEN_BINDINGS(qwib_platform) {
  emscripten::function("startPage", &startPage);
  emscripten::function("persistenceStatus", &persistenceStatusJs);
  emscripten::function("persistenceTakeOver", &persistenceTakeOverJs);
  emscripten::function("exportCurrentSave", &exportCurrentSaveJs);
  emscripten::function("saveFilesState", &saveFilesStateJs);
  emscripten::function("saveWriteTimings", &saveWriteTimingsJs);
  emscripten::function("showRuntimeFailure", &showRuntimeFailureJs);
  emscripten::function("logRuntimeFailure", &logRuntimeFailureJs);
  emscripten::function("invokeShell", &invokeShellJs);
  emscripten::function("isHostMode", &isHostModeJs);
  emscripten::function("isKongregateDistribution", &isKongregateDistributionJs);
  emscripten::function("isWebDistribution", &isWebDistributionJs);
  emscripten::function("isItchFrame", &isItchFrameJs);
  emscripten::function("hasPortalWrapperReferrer", &hasPortalWrapperReferrerJs);
}

int main() {
  g_browser.storage = &g_storage;
  g_browser.dom = &g_dom;
  g_browser.timers = &g_timers;
  g_browser.media = &g_media;
  g_browser.textForms = &g_textForms;
  g_browser.hostChannel = &g_hostChannel;
  g_browser.windows = &g_windows;
  g_browser.workers = &g_workers;
  g_drawing = new PageDrawing();
  g_browser.canvas = &g_drawing->canvas;
  g_browser.images = &g_drawing->images;
  g_browser.fonts = &g_drawing->fonts;
  g_browser.recordDb = &g_recordDb;
  g_browser.locks = &g_locks;
  g_browser.pageEvents = &g_pageEvents;
  g_browser.randomIds = &g_randomIds;
  g_browser.files = &g_files;
  g_browser.audio = &g_audio;
  qwib::webStorage().bind(g_browser.storage);
  qwib::setLocaleNumberFormatter(&browserLocaleNumber);
  return 0;
}
