#pragma once
// IndexedDB in memory. The data (FakeRecordDb::Data) outlives a page, so a test can stop one page and
// open the next on what it left. Answers come at once, or, when deferred, on answerAll().
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "game/browser/record_db.h"

namespace qwib {

class FakeFaults;

class FakeRecordDb final : public RecordDb {
 public:
  // store name → key → value JSON text
  struct Data {
    std::map<std::string, std::map<std::string, std::string>> stores;
    int version = 0;
  };
  enum class OpenMode { Succeed, Error, Blocked, NeverAnswer };

  explicit FakeRecordDb(Data& data) : data_(data) {}

  bool available() override { return available_; }
  Pending<Handle> open(std::string_view name, int version, std::string_view store) override;
  Pending<std::vector<std::string>> getAll(Handle db, std::string_view store) override;
  Pending<Done> put(Handle db, std::string_view store, std::string_view valueJson) override;
  Pending<Done> putWithText(Handle db, std::string_view store, std::string_view valueJson, std::string_view member,
                            std::string_view text) override;
  Pending<Done> remove(Handle db, std::string_view store, std::string_view key) override;
  void close(Handle db) override { open_.erase(db); }

  void setAvailable(bool on) { available_ = on; }
  void setOpenMode(OpenMode mode) { openMode_ = mode; }
  void setFailReads(bool on) { failReads_ = on; }
  // put and remove count against the plan.
  void setFaults(FakeFaults* faults) { faults_ = faults; }
  void setDeferred(bool on) { deferred_ = on; }
  // Runs the answers held back while deferred, in order, including those they queue.
  void answerAll();
  bool isOpen(Handle db) const { return open_.count(db) != 0; }
  int openCount() const { return static_cast<int>(open_.size()); }

 private:
  void answer(std::function<void()> fn);
  Pending<Done> mutate(Handle db, std::function<void()> apply);

  Data& data_;
  bool available_ = true;
  OpenMode openMode_ = OpenMode::Succeed;
  bool failReads_ = false;
  bool deferred_ = false;
  FakeFaults* faults_ = nullptr;
  std::deque<std::function<void()>> queued_;
  std::set<Handle> open_;
  Handle next_ = 1;
};

}  // namespace qwib
