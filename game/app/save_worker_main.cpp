// The save serializer's worker module (web/save_worker.js loads it): the page's own save
// codec, so both threads write the same bytes, and the worker's own IndexedDB connection
// for the save records' copies.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "game/browser/web/web_record_db_impl.h"
#include "game/persistence/save_worker.h"

namespace {

qwib::WebRecordDbImpl g_workerDb;
qwib::SaveWorker g_worker(&g_workerDb);

// `reply` is called with each answer, a Uint8Array owned by JS (the worker transfers its buffer).
void handleMessage(const std::string& message, emscripten::val reply) {
  g_worker.handle(message, [reply](std::string answer) {
    reply(emscripten::val::global("Uint8Array")
              .new_(emscripten::typed_memory_view(answer.size(), reinterpret_cast<const unsigned char*>(answer.data()))));
  });
}

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_save_worker) { emscripten::function("handleSaveWorkerMessage", &handleMessage); }

int main() { return 0; }
