#pragma once
// The save serializer's worker program (web/save_worker.js runs it in the worker's own module;
// native tests run it behind the fake workers). It serializes the states the page sends and
// keeps the last save text it made, so that the page can have that text stored as a save
// record in IndexedDB from here: the copy's cost (the text crossing into the browser and its
// structured clone) then stays off the page's main thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/browser/record_db.h"

namespace qwib {

class SaveWorker {
 public:
  using Reply = std::function<void(std::string reply)>;

  // `db`: this worker's IndexedDB; null where the worker has none (puts are then not taken).
  explicit SaveWorker(RecordDb* db) : db_(db) {}

  // One message of the page. A serialization answers before this returns; a put once the
  // database has answered.
  void handle(std::string_view message, Reply reply);

  bool holdsText() const { return !held_.empty(); }

 private:
  void put(std::string record, Reply reply);
  void withDatabase(std::function<void(std::optional<RecordDb::Handle>)> then);

  RecordDb* db_;
  std::string held_;  // the save text of the last serialization, empty after a failed one
  std::optional<RecordDb::Handle> database_;
};

}  // namespace qwib
