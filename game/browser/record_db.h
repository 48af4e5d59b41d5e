#pragma once
// IndexedDB, reduced to what the page uses: one database with object stores keyed by the value's "key"
// member. Values cross as JSON texts. Every request answers later; a refusal rejects with a
// StorageFailure (its kind tells a full quota) carrying the browser's error name, or a code of ours.
#include <string>
#include <string_view>
#include <vector>

#include "game/base/pending.h"

namespace qwib {

class RecordDb {
 public:
  using Handle = int;  // an open database, never 0

  virtual ~RecordDb() = default;
  // False when the browser has no IndexedDB.
  virtual bool available() = 0;
  // Opens the database at the version, creating the object store (key path "key") on upgrade when it is
  // missing. A blocked open rejects with "indexeddb_open_blocked".
  virtual Pending<Handle> open(std::string_view name, int version, std::string_view store) = 0;
  // Every value of the store, in key order, in one read-only transaction.
  virtual Pending<std::vector<std::string>> getAll(Handle db, std::string_view store) = 0;
  // Settle when the read-write transaction completes.
  virtual Pending<Done> put(Handle db, std::string_view store, std::string_view valueJson) = 0;
  // put of `valueJson` with its string member `member` set to `text`: a large text crosses to the
  // browser once and is neither written nor parsed as JSON.
  virtual Pending<Done> putWithText(Handle db, std::string_view store, std::string_view valueJson,
                                    std::string_view member, std::string_view text) = 0;
  virtual Pending<Done> remove(Handle db, std::string_view store, std::string_view key) = 0;
  virtual void close(Handle db) = 0;
};

}  // namespace qwib
