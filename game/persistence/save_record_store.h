#pragma once
// The page's one store of save records. Every record lives twice: in IndexedDB ("primary-saves" of
// "qwib-local-persistence") and as a localStorage mirror with a marker holding its revision and
// fingerprint. Reads are synchronous (the records as last loaded, and the mirror) and pick the better
// copy; writes and removals go through one queue, strictly one after another.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/pending.h"
#include "game/browser/record_db.h"

namespace qwib {

class Storage;
class Timers;

struct SaveRecord {
  std::string key;
  std::string payload;  // empty for a deletion
  double updatedAt = 0;
  std::optional<double> revision;  // none: an unversioned mirror copy
  bool deleted = false;
};

inline constexpr std::string_view kSaveRecordDatabase = "qwib-local-persistence";
inline constexpr std::string_view kSaveRecordObjectStore = "primary-saves";
inline constexpr std::string_view kSaveRevisionMarkerPrefix = "qwib_persistence_revision:";
inline constexpr double kSaveRecordOpenTimeoutMs = 2000;
// While the mirror holds no save at all, a slow database is waited for this long instead: on a
// loaded machine its open can take longer than the usual wait, and giving up then would start a
// fresh game over a save only the database holds (the desktop web view keeps none in the mirror).
inline constexpr double kSaveRecordEmptyMirrorOpenTimeoutMs = 20000;

// Stores a record's database copy off the page's main thread: the serializer's worker holds
// the save text it made and puts it from its own connection.
class SaveRecordCopier {
 public:
  virtual ~SaveRecordCopier() = default;
  // `recordJson` is the record with an empty payload; `payload` the text to put in its place.
  // Resolves true once stored, false when it did not take the record (no worker, another text,
  // the worker failed on the way): the store then puts it itself. Rejects when the database
  // refused the put, as RecordDb::put does.
  virtual Pending<bool> putRecord(std::string_view recordJson, std::string_view payload) = 0;
};

class SaveRecordStore {
 public:
  // Answers whether this tab may still write; checked at the head of the queue.
  using OwnershipCheck = std::function<bool()>;

  // db may be null (no IndexedDB). Storage is the raw browser storage: its failures must be seen.
  SaveRecordStore(Storage& storage, RecordDb* db, Timers& timers);

  // Opens the database and loads its records; concurrent calls share one attempt.
  Pending<Done> prepare();
  bool prepared() const { return prepared_; }
  // Throws the last preparation failure, if any.
  void assertReadable() const;
  // Why the database did not open, when the store works on the mirror alone; none with a database
  // or in a browser without IndexedDB.
  const std::optional<std::string>& mirrorOnlyReason() const { return mirrorOnlyReason_; }

  // The selected copy's payload; none for no record or a tombstone.
  std::optional<std::string> read(std::string_view key);
  std::vector<std::string> keys();
  // Resolves true when either copy was stored; rejects with the error (its kind kept), or
  // "save_writer_ownership_lost" when the check fails at the head of the queue.
  Pending<bool> write(std::string_view key, std::string_view text, OwnershipCheck check = {});
  Pending<Done> remove(std::string_view key, OwnershipCheck check = {});
  // Reloads the database copy and finishes deletions left half done.
  Pending<Done> refresh();
  // Settles when every mutation queued so far has settled.
  Pending<Done> flush();

  // Null: every copy is put from here. The copier must outlive the store or be unset first.
  void setCopier(SaveRecordCopier* copier) { copier_ = copier; }

  static bool isManagedKey(std::string_view key);
  static bool isPrimarySaveSlotKey(std::string_view key);
  static std::string markerKey(std::string_view key);
  // The record the two copies select (for the controller's lineage and tests).
  std::optional<SaveRecord> selected(std::string_view key);

 private:
  Pending<Done> openAndLoad();
  Pending<Done> loadRecords();
  std::optional<SaveRecord> readMirror(std::string_view key);
  bool mirrorHoldsAnySave();
  Pending<Done> enqueue(std::function<Pending<Done>()> op);
  Pending<Done> finishDeletion(const std::string& key);
  double nextRevision(std::string_view key);

  Storage& storage_;
  RecordDb* db_;
  Timers& timers_;
  SaveRecordCopier* copier_ = nullptr;
  std::map<std::string, SaveRecord, std::less<>> records_;
  std::optional<RecordDb::Handle> database_;
  std::optional<Pending<Done>> preparePromise_;
  bool prepared_ = false;
  std::exception_ptr preparationFailure_;
  std::optional<std::string> mirrorOnlyReason_;
  Pending<Done> queueTail_ = Pending<Done>::resolved({});
};

}  // namespace qwib
