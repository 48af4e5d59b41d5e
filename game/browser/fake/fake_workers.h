#pragma once
// Workers for native tests: each worker answers through `respond` (or stays
// silent); replies wait in a queue until deliver() runs, as the event loop would.
#include <deque>
#include <map>
#include <string>

#include "game/browser/workers.h"

namespace qwib {

class FakeWorkers final : public Workers {
 public:
  bool available = true;   // supported()
  bool failStart = false;  // start() throws, as a blocked Blob URL would
  bool failPost = false;   // post() throws, as an uncloneable message would
  bool silent = false;     // workers take messages and never answer
  // The worker's program: message in, reply out. Unset: no answer.
  std::function<std::string(const std::string&)> respond;
  // A program that may answer later (it waits on a database of its own): one is made for each
  // started worker and dropped when that worker is terminated. Replaces `respond` when set.
  using Program = std::function<void(const std::string& message, std::function<void(std::string)> reply)>;
  std::function<Program()> makeProgram;

  bool supported() override { return available; }
  int start(std::string_view script, WorkerEvents events) override;
  bool post(int worker, std::string_view message) override;
  void terminate(int worker) override;

  // Delivers every queued reply in order; answers how many reached a live worker's handler.
  int deliver();
  // Queue an event for a worker as if it came from the platform.
  void queueMessage(int worker, std::string message);
  void queueError(int worker);
  void queueMessageError(int worker);

  int startedCount() const { return started_; }
  int postedCount() const { return posted_; }
  bool running(int worker) const { return live_.count(worker) != 0; }
  std::string scriptOf(int worker) const;

 private:
  enum class Kind { Message, Error, MessageError };
  struct Event {
    int worker;
    Kind kind;
    std::string data;
  };
  std::map<int, WorkerEvents> live_;
  std::map<int, Program> programs_;
  std::map<int, std::string> scripts_;
  std::deque<Event> queue_;
  int next_ = 1;
  int started_ = 0;
  int posted_ = 0;
};

}  // namespace qwib
