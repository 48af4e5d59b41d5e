#pragma once
#include <functional>
#include <map>
#include <string>

#include "game/browser/record_db.h"

namespace qwib {

// IndexedDB through web/lib/records.js.
class WebRecordDbImpl final : public RecordDb {
 public:
  WebRecordDbImpl();
  ~WebRecordDbImpl() override;

  bool available() override;
  Pending<Handle> open(std::string_view name, int version, std::string_view store) override;
  Pending<std::vector<std::string>> getAll(Handle db, std::string_view store) override;
  Pending<Done> put(Handle db, std::string_view store, std::string_view valueJson) override;
  Pending<Done> putWithText(Handle db, std::string_view store, std::string_view valueJson, std::string_view member,
                            std::string_view text) override;
  Pending<Done> remove(Handle db, std::string_view store, std::string_view key) override;
  void close(Handle db) override;

  // From the JS glue: status 0 done, 1 failed, 2 quota.
  void settle(int id, int status, std::string text);
  // The id under which the glue answers once (the lock requests share this channel).
  int expectAnswer(std::function<void(int status, std::string text)> answer);

 private:
  std::map<int, std::function<void(int, std::string)>> waiting_;
  int next_ = 1;
};

}  // namespace qwib
