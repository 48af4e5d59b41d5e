// The page module's save-text entry points (window.qwibModule): the codec, the
// fingerprint and one serialization through the serializer's worker. Tests and
// tools drive saves through these; the game's own saves go through its SaveManager.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>

#include "game/app/page_browser.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_fingerprint.h"
#include "game/persistence/save_serializer.h"
#include "game/persistence/save_text.h"
#include "game/persistence/save_timeouts.h"

namespace {

using emscripten::val;

qwib::SaveSerializer& serializer() {
  static qwib::TimersSaveTimeouts timeouts(*qwib::pageBrowser().timers);
  static qwib::SaveSerializer instance(qwib::pageBrowser().workers, timeouts);
  return instance;
}

val textOrNull(const std::string* text) { return text ? val(*text) : val::null(); }

val toJs(const qwib::SerializedSave& save, bool inWorker, const std::string& workerError) {
  val out = val::object();
  out.set("json", save.json);
  out.set("encoded", save.encoded);
  val paths = val::array();
  for (const auto& p : save.unsafePaths) paths.call<void>("push", p);
  out.set("unsafePaths", paths);
  out.set("durationMs", save.durationMs);
  out.set("inWorker", inWorker);
  out.set("workerError", workerError.empty() ? val::null() : val(workerError));
  return out;
}

std::string encodeSaveTextJs(const std::string& json) { return qwib::encodeSaveText(json); }

val decodeSaveTextJs(const std::string& text) {
  try {
    const std::string decoded = qwib::decodeSaveText(text);
    return textOrNull(&decoded);
  } catch (const qwib::SaveError&) {
    return val::null();
  }
}

std::string saveFingerprintJs(const std::string& text) { return qwib::saveFingerprint(text); }

// Serializes the state of a stored text of any form, in the worker when it can;
// `callback` gets {json, encoded, unsafePaths, durationMs, inWorker, workerError}
// or {error} when the text or the state cannot be serialized at all.
void serializeSaveJs(const std::string& storedText, val callback) {
  auto finish = [callback](const qwib::Json& state, const std::string& workerError) {
    try {
      callback(toJs(qwib::serializeSaveSnapshot(state), false, workerError));
    } catch (const qwib::SaveError& e) {
      val out = val::object();
      out.set("error", std::string(e.what()));
      callback(out);
    }
  };
  qwib::Json state;
  try {
    state = qwib::parseSaveJson(storedText);
  } catch (const qwib::SaveError& e) {
    val out = val::object();
    out.set("error", std::string(e.what()));
    callback(out);
    return;
  }
  auto shared = std::make_shared<qwib::Json>(std::move(state));
  const bool started = serializer().serialize(
      *shared, [callback](qwib::SerializedSave save) { callback(toJs(save, true, "")); },
      [shared, finish](const std::string& reason) { finish(*shared, reason); });
  if (!started) finish(*shared, "");
}

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_persistence) {
  emscripten::function("encodeSaveText", &encodeSaveTextJs);
  emscripten::function("decodeSaveText", &decodeSaveTextJs);
  emscripten::function("saveFingerprint", &saveFingerprintJs);
  emscripten::function("serializeSave", &serializeSaveJs);
}
