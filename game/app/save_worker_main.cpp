// The save serializer's worker module (web/save_worker.js loads it): the page's
// own save codec, so both threads write the same bytes.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "game/persistence/save_worker_protocol.h"

namespace {

emscripten::val handleMessage(const std::string& request) {
  const std::string reply = qwib::handleSaveWorkerMessage(request);
  // A copy owned by JS, so the worker can transfer its buffer.
  return emscripten::val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(reply.size(), reinterpret_cast<const unsigned char*>(reply.data())));
}

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_save_worker) { emscripten::function("handleSaveWorkerMessage", &handleMessage); }

int main() { return 0; }
