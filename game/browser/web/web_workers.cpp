/*
 * Starts, feeds and stops Web Workers through the JS glue. The glue gets a plain function and this
 * object's address; on an event, dispatchToOwner casts the address back and dispatch calls the
 * handler stored under the worker's id. Because the address is raw, the object must not move while
 * its workers run.
 */
#include "game/browser/web/web_workers.h"

#include <string>

extern "C" {
using QwibWorkerDispatch = void (*)(void* owner, int worker, int kind, const char* data, int size);
int qwib_workers_supported();
// > 0: the worker's id; 0: creation threw.
int qwib_worker_start(const char* script, QwibWorkerDispatch dispatch, void* owner);
// 0: posted; -1: posting threw.
int qwib_worker_post(int worker, const char* data, int size);
void qwib_worker_terminate(int worker);
}

namespace qwib {
namespace {

void dispatchToOwner(void* owner, int worker, int kind, const char* data, int size) {
  static_cast<WebWorkers*>(owner)->dispatch(worker, kind, data, size);
}

}  // namespace

WebWorkers::WebWorkers() = default;

WebWorkers::~WebWorkers() {
  // Workers still in the map are stopped here, since their events would otherwise call into a
  // destroyed object.
  for (const auto& [id, events] : workers_) qwib_worker_terminate(id);
}

bool WebWorkers::supported() { return qwib_workers_supported() != 0; }

int WebWorkers::start(std::string_view script, WorkerEvents events) {
  const int id = qwib_worker_start(std::string(script).c_str(), &dispatchToOwner, this);
  // Storing after the start is in time because events come from the event loop, not inside this
  // call. A failed start stores nothing.
  if (id > 0) workers_[id] = std::move(events);
  return id;
}

bool WebWorkers::post(int worker, std::string_view message) {
  return qwib_worker_post(worker, message.data(), static_cast<int>(message.size())) == 0;
}

void WebWorkers::terminate(int worker) {
  qwib_worker_terminate(worker);
  workers_.erase(worker);
}

void WebWorkers::dispatch(int worker, int kind, const char* data, int size) {
  auto it = workers_.find(worker);
  if (it == workers_.end()) return;
  const WorkerEvents events = it->second;  // a handler may terminate its own worker
  if (kind == 0 && events.onMessage) events.onMessage(std::string(data, static_cast<std::size_t>(size)));
  if (kind == 1 && events.onError) events.onError();
  if (kind == 2 && events.onMessageError) events.onMessageError();
}

}  // namespace qwib
