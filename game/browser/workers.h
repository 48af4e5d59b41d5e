#pragma once
// Web Workers: start a worker script, post it bytes, hear its replies. Messages
// are byte strings (the page copies them; a worker never sees live page state).
#include <functional>
#include <string>
#include <string_view>

namespace qwib {

struct WorkerEvents {
  std::function<void(std::string message)> onMessage;
  std::function<void()> onError;         // the worker's "error" event (a throw inside it)
  std::function<void()> onMessageError;  // "messageerror": a reply that could not be deserialised
};

class Workers {
 public:
  virtual ~Workers() = default;
  // False where the platform has no Web Worker.
  virtual bool supported() = 0;
  // Starts the script (a file name among the page's assets, e.g. "save_worker.js");
  // 0 when creation threw. Events arrive later from the event loop, never inside
  // a call of this interface, and stop once the worker is terminated.
  virtual int start(std::string_view script, WorkerEvents events) = 0;
  // False when posting threw.
  virtual bool post(int worker, std::string_view message) = 0;
  virtual void terminate(int worker) = 0;
};

}  // namespace qwib
