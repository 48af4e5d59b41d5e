/*
 * Imitates web workers in one thread. start() registers a worker's handlers, post() passes a
 * message to its program or to respond, and answers wait in one shared queue until deliver() hands
 * them to the handlers. A worker counts as running while it is in live_, which is checked both
 * when a program replies and at delivery.
 */
#include "game/browser/fake/fake_workers.h"

namespace qwib {

int FakeWorkers::start(std::string_view script, WorkerEvents events) {
  if (failStart) return 0;
  // Ids start at 1, leaving 0 to mean a failed start.
  const int id = next_++;
  ++started_;
  live_[id] = std::move(events);
  scripts_[id] = std::string(script);
  if (makeProgram) programs_[id] = makeProgram();
  return id;
}

bool FakeWorkers::post(int worker, std::string_view message) {
  if (failPost) return false;
  if (!running(worker)) return true;  // a terminated worker drops messages silently
  ++posted_;
  if (silent) return true;
  if (auto program = programs_.find(worker); program != programs_.end()) {
    // A copy: the program may be dropped while it runs (its worker terminated).
    Program run = program->second;
    run(std::string(message), [this, worker](std::string reply) {
      // A program may keep this callback and reply much later, so the worker is checked again at
      // that point.
      if (running(worker)) queueMessage(worker, std::move(reply));
    });
  } else if (respond) {
    queueMessage(worker, respond(std::string(message)));
  }
  return true;
}

void FakeWorkers::terminate(int worker) {
  // The script stays readable through scriptOf(), and events already queued are discarded by
  // deliver().
  live_.erase(worker);
  programs_.erase(worker);
}

int FakeWorkers::deliver() {
  int delivered = 0;
  // The queue is tested again after each handler, so events queued by handlers go out in the same
  // call.
  while (!queue_.empty()) {
    Event e = std::move(queue_.front());
    queue_.pop_front();
    auto it = live_.find(e.worker);
    if (it == live_.end()) continue;
    // Copy: a handler may terminate its own worker.
    const WorkerEvents events = it->second;
    ++delivered;
    switch (e.kind) {
      case Kind::Message:
        if (events.onMessage) events.onMessage(std::move(e.data));
        break;
      case Kind::Error:
        if (events.onError) events.onError();
        break;
      case Kind::MessageError:
        if (events.onMessageError) events.onMessageError();
        break;
    }
  }
  return delivered;
}

void FakeWorkers::queueMessage(int worker, std::string message) {
  queue_.push_back({worker, Kind::Message, std::move(message)});
}
void FakeWorkers::queueError(int worker) { queue_.push_back({worker, Kind::Error, {}}); }
void FakeWorkers::queueMessageError(int worker) { queue_.push_back({worker, Kind::MessageError, {}}); }

std::string FakeWorkers::scriptOf(int worker) const {
  auto it = scripts_.find(worker);
  return it == scripts_.end() ? std::string() : it->second;
}

}  // namespace qwib
