/*
 * Drives the save record store against fake storage, database, timers and workers, to show which
 * copy of a save is read after writes, removals, failures and closed pages. A StoreOrigin holds
 * what outlives a page, and each StorePage puts a new store over it, so a second page on the same
 * origin stands for a reload. The fakes answer in place unless a test defers or silences them,
 * which is why results are often checked right after the call. The worker tests add a serializer
 * whose worker puts the database copy while the page writes the mirror.
 */
#include "game/persistence/save_record_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/base/json.h"
#include "game/browser/fake/fake_faults.h"
#include "game/browser/fake/fake_record_db.h"
#include "game/browser/fake/fake_storage.h"
#include "game/browser/fake/fake_timers.h"
#include "game/browser/fake/fake_workers.h"
#include "game/browser/storage_failure.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_fingerprint.h"
#include "game/persistence/save_serializer.h"
#include "game/persistence/save_text.h"
#include "game/persistence/save_timeouts.h"
#include "game/persistence/save_worker.h"
#include "game/persistence/save_worker_protocol.h"

namespace qwib {
namespace {

// One origin's storage and database, and the page that opens them; a new page reopens what the last left.
struct StoreOrigin {
  FakeStorage storage;
  FakeRecordDb::Data data;
};

struct StorePage {
  // The clock starts at 1'000'000 because the store takes revisions from it: a page's first write
  // on an empty origin gets exactly that number.
  explicit StorePage(StoreOrigin& origin) : db(origin.data), storage(origin.storage) { timers.setWallClock(1'000'000); }
  FakeRecordDb db;
  FakeStorage& storage;
  FakeTimers timers;
  FakeFaults faults;
  // Declared last, since it is built from the storage, database and timers above and so is also
  // destroyed before the page's own database and timers.
  SaveRecordStore store{storage, &db, timers};

  // The fatal assertion leaves only this helper, so a test goes on after a failed preparation,
  // with the failure recorded.
  void prepare() {
    Pending<Done> p = store.prepare();
    ASSERT_TRUE(p.isResolved());
  }
  // Storage and database share one fault object, so mutations are counted in a single sequence
  // across both copies, and the k-th one may fall in either.
  void withFaults() {
    storage.setFaults(&faults);
    db.setFaults(&faults);
  }
  // The storage belongs to the origin and outlives this page, while the faults do not. Without
  // this the next page would write through a dangling pointer.
  ~StorePage() { storage.setFaults(nullptr); }
};

// An exception_ptr can be looked into only by rethrowing it. The store puts its error code in
// what(), and that text is what the tests compare.
std::string storeErrorCode(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  }
}

// A zero lastActiveAt leaves the field out altogether, which is how tests get a save that can be
// compared by play time only.
std::string saveText(double playTime, double lastActiveAt = 0) {
  Json j = {{"saveVersion", 14}, {"playTime", playTime}};
  if (lastActiveAt) j["lastActiveAt"] = lastActiveAt;
  return j.dump();
}

TEST(SaveRecordStore, WriteKeepsBothCopiesInAgreement) {
  StoreOrigin origin;
  StorePage page(origin);
  page.prepare();
  ASSERT_TRUE(page.store.write("qwib_save", "text-1").isResolved());
  EXPECT_EQ(page.store.read("qwib_save"), "text-1");
  EXPECT_EQ(origin.storage.area(StorageArea::Local).items["qwib_save"], "text-1");
  // The mirror is two entries, the plain text and a separate marker with its revision and hash,
  // while the database keeps payload and revision in one record. The hash ties the marker to the
  // text it was written for.
  Json marker = Json::parse(origin.storage.area(StorageArea::Local).items["qwib_persistence_revision:qwib_save"]);
  EXPECT_EQ(marker["revision"], 1'000'000);
  EXPECT_EQ(marker["payloadHash"], saveFingerprint("text-1"));
  Json record = Json::parse(origin.data.stores["primary-saves"]["qwib_save"]);
  EXPECT_EQ(record["payload"], "text-1");
  EXPECT_EQ(record["revision"], 1'000'000);

  StorePage next(origin);
  next.prepare();
  EXPECT_EQ(next.store.read("qwib_save"), "text-1");
}

TEST(SaveRecordStore, RevisionsKeepGrowingWhenTheClockIsSetBack) {
  StoreOrigin origin;
  StorePage page(origin);
  page.prepare();
  page.store.write("qwib_save", "a");
  // The clock now stands far below the last revision, so the second write must take the previous
  // revision plus one, 1'000'001, instead of the time. Otherwise the older text would look newer
  // after a reload.
  page.timers.setWallClock(5);
  page.store.write("qwib_save", "b");
  EXPECT_EQ(page.store.selected("qwib_save")->revision, 1'000'001);
  StorePage next(origin);
  next.timers.setWallClock(3);
  next.prepare();
  EXPECT_EQ(next.store.read("qwib_save"), "b");
}

TEST(SaveRecordStore, WithoutIndexedDbTheMirrorAloneServes) {
  StoreOrigin origin;
  StorePage page(origin);
  page.db.setAvailable(false);
  page.prepare();
  EXPECT_TRUE(page.store.write("qwib_save", "only-mirror").isResolved());
  EXPECT_EQ(page.store.read("qwib_save"), "only-mirror");
  EXPECT_TRUE(origin.data.stores.empty());
}

TEST(SaveRecordStore, FullMirrorStillStoresInIndexedDbAndTheNewerCopyWins) {
  StoreOrigin origin;
  {
    StorePage page(origin);
    page.prepare();
    page.store.write("qwib_save", saveText(10));
  }
  StorePage page(origin);
  page.prepare();
  page.timers.setWallClock(2'000'000);
  // The mirror keeps the first save and its marker at 1'000'000, while the database takes the
  // second save at the later clock. One stored copy is enough for the write to resolve.
  origin.storage.area(StorageArea::Local).quotaWrites = true;
  Pending<bool> w = page.store.write("qwib_save", saveText(20));
  ASSERT_TRUE(w.isResolved());
  EXPECT_EQ(page.store.read("qwib_save"), saveText(20));
  origin.storage.area(StorageArea::Local).quotaWrites = false;
  StorePage next(origin);
  next.prepare();
  EXPECT_EQ(next.store.read("qwib_save"), saveText(20)) << "the stale marker's revision is lower";
}

TEST(SaveRecordStore, BothCopiesRefusedRejectsWithTheStorageKind) {
  StoreOrigin origin;
  StorePage page(origin);
  page.db.setAvailable(false);
  page.prepare();
  // With no database the mirror is the only copy, so its refusal leaves the text nowhere. The
  // write must then reject, and keep the quota kind so that callers can tell it apart.
  origin.storage.area(StorageArea::Local).quotaWrites = true;
  Pending<bool> w = page.store.write("qwib_save", "x");
  ASSERT_TRUE(w.isRejected());
  EXPECT_TRUE(isQuotaFailure(w.error()));
}

// The mirror as another hand or a cut write left it, against a database copy written by the store.
TEST(SaveRecordStore, CopySelection) {
  struct Case {
    const char* name;
    std::string dbPayload;  // empty: no database copy
    std::string mirrorText;
    const char* marker;  // "match": a marker for mirrorText with a higher revision; "stale": lower;
                         // "none"; "cut": a higher revision whose hash is of another text
    std::string expected;
  };
  const Case cases[] = {
      {"a hand-edited mirror loses to the versioned copy", saveText(5), saveText(999), "cut", saveText(5)},
      {"a mirror cut between text and marker counts as unversioned", saveText(5), saveText(6), "stale", saveText(5)},
      {"a matching newer marker wins", saveText(5), saveText(6), "match", saveText(6)},
      {"an unversioned mirror alone is read", "", saveText(7), "none", saveText(7)},
      {"a versioned copy beats an unversioned one even when behind", saveText(5), saveText(50), "none", saveText(5)},
  };
  for (const Case& c : cases) {
    StoreOrigin origin;
    if (!c.dbPayload.empty()) {
      // The writer page stores both copies at revision 1'000'000. The mirror's half is overwritten
      // below, which leaves the database copy as the fixed side of the comparison.
      StorePage writer(origin);
      writer.prepare();
      writer.store.write("qwib_save", c.dbPayload);
    }
    auto& items = origin.storage.area(StorageArea::Local).items;
    items["qwib_save"] = c.mirrorText;
    std::string marker = std::string(c.marker);
    if (marker == "none") {
      // The writer page left its own marker here, and it has to go for the mirror to count as
      // unversioned.
      items.erase("qwib_persistence_revision:qwib_save");
    } else {
      // One below and five above the database copy's 1'000'000, so the revision alone decides when
      // the hash matches the text.
      double revision = marker == "stale" ? 999'999 : 1'000'005;
      // For a cut marker the hash belongs to another text, so its higher revision must not count
      // in favour of the text beside it.
      std::string hashed = marker == "cut" ? std::string("something else") : c.mirrorText;
      items["qwib_persistence_revision:qwib_save"] =
          Json({{"revision", revision}, {"payloadHash", saveFingerprint(hashed)}}).dump();
    }
    StorePage reader(origin);
    reader.prepare();
    EXPECT_EQ(reader.store.read("qwib_save"), c.expected) << c.name;
  }
}

TEST(SaveRecordStore, UnversionedCopiesOfAPrimarySaveGoByProgress) {
  StoreOrigin origin;
  origin.data.version = 1;
  // The record carries no revision and the mirror has no marker, so neither side is versioned and
  // the saves themselves have to be compared.
  origin.data.stores["primary-saves"]["qwib_save"] =
      Json({{"key", "qwib_save"}, {"payload", saveText(100, 50)}, {"updatedAt", 0}}).dump();
  // Less play time, 10 against 100, but the later lastActiveAt, 60 against 50, and activity is
  // looked at first.
  origin.storage.area(StorageArea::Local).items["qwib_save"] = saveText(10, 60);
  StorePage page(origin);
  page.prepare();
  EXPECT_EQ(page.store.read("qwib_save"), saveText(10, 60)) << "the later lastActiveAt";
  // Changed under a page that is already prepared: read looks at the mirror again on each call.
  // One side now lacks lastActiveAt, so play time decides, 200 against 100.
  origin.storage.area(StorageArea::Local).items["qwib_save"] = saveText(200);
  EXPECT_EQ(page.store.read("qwib_save"), saveText(200)) << "without both lastActiveAt: the further saveText";
}

TEST(SaveRecordStore, MetadataCopiesWithoutRevisionsGoByTheirOwnClocks) {
  struct Case {
    Json db, mirror;
    bool mirrorWins;
  };
  // remoteVersion is compared before updatedAt, so 5 beats 4 although 1 is older than 9. An array
  // counts by its newest entry: 30 beats 20 in the third case, and 40 beats 10 in the fourth
  // although that mirror also holds a 5. With no clock on either side the database copy is kept.
  const Case cases[] = {
      {{{"remoteVersion", 3}}, {{"remoteVersion", 4}}, true},
      {{{"remoteVersion", 5}, {"updatedAt", 1}}, {{"remoteVersion", 4}, {"updatedAt", 9}}, false},
      {Json::array({{{"updatedAt", 10}}, {{"updatedAt", 30}}}), Json::array({{{"updatedAt", 20}}}), false},
      {Json::array({{{"updatedAt", 10}}}), Json::array({{{"updatedAt", 5}}, {{"updatedAt", 40}}}), true},
      {{{"note", 1}}, {{"note", 2}}, false},
  };
  for (const Case& c : cases) {
    StoreOrigin origin;
    origin.data.version = 1;
    const char* key = "qwib_save_registered_x_slot_1_sync_base";
    origin.data.stores["primary-saves"][key] = Json({{"key", key}, {"payload", c.db.dump()}}).dump();
    origin.storage.area(StorageArea::Local).items[key] = c.mirror.dump();
    StorePage page(origin);
    page.prepare();
    EXPECT_EQ(page.store.read(key), (c.mirrorWins ? c.mirror : c.db).dump()) << c.db << " vs " << c.mirror;
  }
}

TEST(SaveRecordStore, RemovalWhileIndexedDbFailsLeavesATombstoneThatRefreshFinishes) {
  StoreOrigin origin;
  StorePage page(origin);
  page.withFaults();
  page.prepare();
  page.store.write("qwib_save_local_slot_2", "slot-two");
  page.faults.failAt(1, FaultKind::Error);  // the tombstone's put
  // The removal resolves although the database refused it. The mirror's text is gone but its
  // marker stays, and that marker is what keeps the stale record from being read as a live save.
  ASSERT_TRUE(page.store.remove("qwib_save_local_slot_2").isResolved());
  auto& items = origin.storage.area(StorageArea::Local).items;
  EXPECT_FALSE(items.count("qwib_save_local_slot_2"));
  EXPECT_TRUE(items.count("qwib_persistence_revision:qwib_save_local_slot_2"));
  EXPECT_TRUE(origin.data.stores["primary-saves"].count("qwib_save_local_slot_2")) << "the stale record stays";
  EXPECT_EQ(page.store.read("qwib_save_local_slot_2"), std::nullopt);

  StorePage next(origin);
  next.prepare();
  EXPECT_EQ(next.store.read("qwib_save_local_slot_2"), std::nullopt) << "hidden by the marker";
  // Refresh finishes the removal in both places. If the marker went while the record stayed, the
  // removed slot would be readable again.
  ASSERT_TRUE(next.store.refresh().isResolved());
  EXPECT_FALSE(items.count("qwib_persistence_revision:qwib_save_local_slot_2"));
  EXPECT_FALSE(origin.data.stores["primary-saves"].count("qwib_save_local_slot_2"));
}

TEST(SaveRecordStore, KeysListsManagedKeysOfBothCopiesWithAText) {
  StoreOrigin origin;
  StorePage page(origin);
  page.prepare();
  page.store.write("qwib_save", "a");
  page.store.write("qwib_save_local_slot_3", "c");
  page.store.write("qwib_save_local_slot_2", "b");
  page.store.remove("qwib_save_local_slot_2");
  // A managed key written by hand, without any marker, is still listed. The empty text, the key
  // outside the managed names and the removed slot are not.
  origin.storage.area(StorageArea::Local).items["qwib_save_meta_hand"] = "m";
  origin.storage.area(StorageArea::Local).items["qwib_save_empty"] = "";
  origin.storage.area(StorageArea::Local).items["other"] = "o";
  EXPECT_EQ(page.store.keys(),
            (std::vector<std::string>{"qwib_save", "qwib_save_local_slot_3", "qwib_save_meta_hand"}));
}

TEST(SaveRecordStore, OwnershipIsCheckedAtTheHeadOfTheQueue) {
  StoreOrigin origin;
  StorePage page(origin);
  page.prepare();
  // Deferred answers hold the first write in progress, so the second has to wait in the queue
  // while ownership changes.
  page.db.setDeferred(true);
  bool owner = true;
  Pending<bool> first = page.store.write("qwib_save", "first", [&] { return owner; });
  Pending<bool> second = page.store.write("qwib_save", "second", [&] { return owner; });
  owner = false;  // lost while the first write was under way and the second waited
  // The first write passed its check when it started and may finish. The second is checked only
  // when its turn comes, finds owner false and is rejected without touching either copy.
  page.db.answerAll();
  EXPECT_TRUE(first.isResolved());
  ASSERT_TRUE(second.isRejected());
  EXPECT_EQ(storeErrorCode(second.error()), "save_writer_ownership_lost");
  EXPECT_EQ(page.store.read("qwib_save"), "first");
  // A rejected write must not block the queue behind it, so flush still resolves.
  Pending<Done> f = page.store.flush();
  EXPECT_TRUE(f.isResolved());
}

// A database that does not open is a browser without one: the mirror alone reads and keeps the saves,
// and the store says why.
TEST(SaveRecordStore, ADatabaseThatDoesNotOpenLeavesTheMirrorAlone) {
  struct Case {
    const char* name;
    FakeRecordDb::OpenMode open;
    std::string reason;
  };
  const Case cases[] = {
      {"blocked", FakeRecordDb::OpenMode::Blocked, "indexeddb_open_unavailable"},
      {"silent past the timeout", FakeRecordDb::OpenMode::NeverAnswer, "indexeddb_open_unavailable"},
      {"open error keeps the request's error", FakeRecordDb::OpenMode::Error, "UnknownError"},
  };
  for (const Case& c : cases) {
    StoreOrigin origin;
    // A save in the mirror also means that the usual open timeout applies, not the longer one used
    // when the mirror is empty.
    origin.storage.area(StorageArea::Local).items["qwib_save"] = "kept";
    StorePage page(origin);
    page.db.setOpenMode(c.open);
    Pending<Done> first = page.store.prepare();
    // Asked for while the first preparation may still be waiting. Both callers must get an answer,
    // whichever way the open fails.
    Pending<Done> joined = page.store.prepare();
    page.timers.advance(kSaveRecordOpenTimeoutMs);
    ASSERT_TRUE(first.isResolved()) << c.name;
    EXPECT_TRUE(joined.isResolved()) << c.name;
    EXPECT_EQ(page.store.mirrorOnlyReason(), c.reason) << c.name;
    EXPECT_NO_THROW(page.store.assertReadable()) << c.name;
    EXPECT_EQ(page.store.read("qwib_save"), "kept") << c.name;
    EXPECT_TRUE(page.store.write("qwib_save", "next").isResolved()) << c.name;
    EXPECT_EQ(page.store.read("qwib_save"), "next") << c.name;
    EXPECT_EQ(page.db.openCount(), 0) << c.name << ": nothing left open";
  }
  StoreOrigin origin;
  StorePage page(origin);
  ASSERT_TRUE(page.store.prepare().isResolved());
  EXPECT_EQ(page.store.mirrorOnlyReason(), std::nullopt) << "with a database";
}

TEST(SaveRecordStore, RecordsThatCannotBeReadFailThePreparation) {
  StoreOrigin origin;
  origin.storage.area(StorageArea::Local).items["qwib_save"] = "kept";
  StorePage page(origin);
  // Here the database opens but its records cannot be read. Unlike a failed open, this does not
  // fall back to the mirror: the preparation rejects and the store is not readable.
  page.db.setFailReads(true);
  Pending<Done> first = page.store.prepare();
  ASSERT_TRUE(first.isRejected());
  EXPECT_EQ(storeErrorCode(first.error()), "UnknownError");
  EXPECT_THROW(page.store.assertReadable(), std::exception);
  EXPECT_TRUE(page.store.write("qwib_save", "lost?").isRejected()) << "prepares again, and fails again";
  EXPECT_EQ(origin.storage.area(StorageArea::Local).items["qwib_save"], "kept");
  EXPECT_EQ(page.db.openCount(), 0) << "nothing left open";
  // The failure is not remembered for good: once reads work again, the same store can be prepared
  // and becomes readable.
  page.db.setFailReads(false);
  EXPECT_TRUE(page.store.prepare().isResolved()) << "a later call tries again";
  EXPECT_NO_THROW(page.store.assertReadable());
}

TEST(SaveRecordStore, ADatabaseThatOpensAfterTheTimeoutIsClosed) {
  StoreOrigin origin;
  StorePage page(origin);
  page.db.setDeferred(true);
  Pending<Done> p = page.store.prepare();
  page.timers.advance(kSaveRecordEmptyMirrorOpenTimeoutMs);  // nothing in the mirror: the long wait
  ASSERT_TRUE(p.isResolved());
  EXPECT_EQ(page.store.mirrorOnlyReason(), "indexeddb_open_unavailable");
  // The open succeeds only after the store has settled on the mirror, so the late connection has
  // to be closed at once instead of being left open with no user.
  page.db.answerAll();
  EXPECT_EQ(page.db.openCount(), 0);
}

// A save only the database holds (the mirror lost it, as the desktop web view's can) is not given up
// for a fresh game when the database is merely slow to open.
TEST(SaveRecordStore, ASlowDatabaseIsWaitedForWhileTheMirrorHoldsNoSave) {
  StoreOrigin origin;
  {
    StorePage first(origin);
    first.prepare();
    ASSERT_TRUE(first.store.write("qwib_save", "played").isResolved());
  }
  // Takes away the save text and its marker together, so the database record is the only trace of
  // the save.
  origin.storage.area(StorageArea::Local).items.clear();
  StorePage page(origin);
  page.db.setDeferred(true);
  Pending<Done> p = page.store.prepare();
  page.timers.advance(kSaveRecordOpenTimeoutMs);
  EXPECT_FALSE(p.settled()) << "an empty mirror waits past the usual time";
  // The open answers within the longer wait, so the store uses the database after all and finds
  // the save there.
  page.db.answerAll();
  ASSERT_TRUE(p.isResolved());
  EXPECT_EQ(page.store.mirrorOnlyReason(), std::nullopt);
  EXPECT_EQ(page.store.read("qwib_save"), "played");
}

// Every storage mutation of a write and of a removal, each failing, refusing with quota, or stopping
// the page right after it: the next page reads the previous text or the new one, whole.
TEST(SaveRecordStore, FaultInjectionOverEveryMutation) {
  const std::string before = saveText(10, 100);
  const std::string after = saveText(20, 200);
  struct Op {
    const char* name;
    bool remove;
  };
  for (Op op : {Op{"write", false}, Op{"remove", true}}) {
    for (FaultKind kind : {FaultKind::Error, FaultKind::Quota, FaultKind::StopAfter, FaultKind::NeverAnswer}) {
      // Each k starts from a new origin holding the old save and faults the k-th mutation. With
      // three mutations, for example, k = 1 to 3 each hit one, and k = 4 runs without a fault and
      // ends the loop.
      for (int k = 1;; ++k) {
        StoreOrigin origin;
        {
          StorePage first(origin);
          first.prepare();
          first.store.write("qwib_save", before);
        }
        int mutations;
        {
          StorePage page(origin);
          page.withFaults();
          page.timers.setWallClock(2'000'000);
          page.prepare();
          page.faults.failAt(k, kind);
          // The result is left unread on purpose: depending on the fault it may resolve, reject or
          // never settle, and only what the next page reads matters.
          if (op.remove)
            page.store.remove("qwib_save");
          else
            page.store.write("qwib_save", after);
          mutations = page.faults.mutations();
        }
        StorePage next(origin);
        next.prepare();
        std::optional<std::string> read = next.store.read("qwib_save");
        std::string label =
            std::string(op.name) + " k=" + std::to_string(k) + " kind=" + std::to_string(static_cast<int>(kind));
        // A removal may leave nothing or the old text. A write may never leave nothing, because a
        // whole save was there before it began.
        if (op.remove)
          EXPECT_TRUE(!read || *read == before) << label;
        else
          EXPECT_TRUE(read == before || read == after) << label << ": " << read.value_or("<none>");
        // Checked after the expectations, so the final round without a fault is verified too.
        if (k > mutations) break;
      }
    }
  }
}

// The page with the serializer's worker beside it: the worker runs the real worker program over a
// connection of its own to the origin's database.
struct WorkerStorePage {
  struct Worker {
    explicit Worker(FakeRecordDb::Data& data) : db(data) {}
    FakeRecordDb db;
    SaveWorker program{&db};
  };
  explicit WorkerStorePage(StoreOrigin& origin) : page(origin) {
    // Runs when a worker is made. The worker gets its own connection but the same origin data, so
    // what it stores is visible to the page and to later pages.
    workers.makeProgram = [this, &origin]() -> FakeWorkers::Program {
      auto worker = std::make_shared<Worker>(origin.data);
      worker->db.setDeferred(deferWorkerDb);
      // Only a weak reference is kept here. The returned program owns the worker, so the worker
      // and its connection go when the program is dropped.
      last = worker;
      return [worker](const std::string& message, std::function<void(std::string)> reply) {
        worker->program.handle(message, std::move(reply));
      };
    };
    page.store.setCopier(&serializer);
  }
  // The serializer is declared after the page and so is destroyed before it. The store must let go
  // of it first or be left with a dangling pointer.
  ~WorkerStorePage() { page.store.setCopier(nullptr); }

  // The state serialized in the worker, as a save begins; answers its save text.
  std::string serialize(const Json& state) {
    // The callback writes into this local, so the answer has to arrive during deliver below. If
    // none comes, the text stays empty.
    std::string text;
    EXPECT_TRUE(serializer.serialize(state, [&text](SerializedSave s) { text = s.encoded; }, [](const std::string&) {}));
    workers.deliver();
    return text;
  }

  StorePage page;
  FakeWorkers workers;
  TimersSaveTimeouts timeouts{page.timers};
  SaveSerializer serializer{&workers, timeouts};
  bool deferWorkerDb = false;
  std::weak_ptr<Worker> last;
};

// Reads the database record directly, past the store's choice between copies, so a test can tell
// which side holds a text. No record gives nullopt.
std::optional<std::string> storedRecordPayload(StoreOrigin& origin, const std::string& key) {
  auto& records = origin.data.stores[std::string(kSaveRecordObjectStore)];
  auto it = records.find(key);
  if (it == records.end()) return std::nullopt;
  return Json::parse(it->second)["payload"].get<std::string>();
}

TEST(SaveRecordStoreWorkerCopy, TheWorkerPutsTheTextItMadeAndThePageOnlyWritesTheMirror) {
  StoreOrigin origin;
  WorkerStorePage w(origin);
  w.page.prepare();
  // No fault is set here: the fault object only counts the mutations made through the page's own
  // storage and connection.
  w.page.withFaults();
  const std::string text = w.serialize(Json{{"saveVersion", 14}, {"playTime", 5}});
  ASSERT_FALSE(text.empty());
  const int before = w.page.faults.mutations();
  Pending<bool> written = w.page.store.write("qwib_save", text);
  EXPECT_FALSE(written.settled()) << "the page waits for the worker's answer before the mirror";
  EXPECT_EQ(w.page.faults.mutations(), before) << "the page's own connection puts nothing";
  EXPECT_EQ(storedRecordPayload(origin, "qwib_save"), text) << "the worker stored the record";
  EXPECT_EQ(w.workers.deliver(), 1);
  ASSERT_TRUE(written.isResolved());
  EXPECT_EQ(w.page.faults.mutations(), before + 2) << "the mirror's text and marker";
  // The revision the page selects equals the one in the worker's record, so both copies of this
  // write carry the same number.
  EXPECT_EQ(w.page.store.selected("qwib_save")->revision,
            Json::parse(origin.data.stores["primary-saves"]["qwib_save"])["revision"].get<double>());

  // Any other text is put by the page itself, at once.
  Pending<bool> other = w.page.store.write("qwib_save_slot_meta", "{\"updatedAt\":1}");
  EXPECT_TRUE(other.isResolved());
  // The two messages are the serialize request and the put of its text, so the second write added
  // none.
  EXPECT_EQ(w.workers.postedCount(), 2) << "no put request for a text the worker does not hold";
}

// Each new boundary of a write whose copy the worker puts: the next page reads the old save or the new
// one, whole; a worker that fails on the way leaves the write to the page, which finishes it.
TEST(SaveRecordStoreWorkerCopy, EveryBoundaryOfTheWorkersPutLeavesTheOldSaveOrTheNew) {
  enum class Cut {
    ClosedBeforeTheWorkerStored,  // the page ends while the worker's transaction is open
    ClosedBeforeTheReplyArrived,  // stored in the worker, the page never hears of it
    WorkerErrorBeforeTheReply,
    WorkerSilent,                 // the worker's deadline passes
    PutRefused,
    PutRefusedByQuota,
  };
  struct Case {
    Cut cut;
    const char* name;
    bool writeFinishes;  // the page's write settles as stored (the new save is read)
  };
  const Case cases[] = {
      {Cut::ClosedBeforeTheWorkerStored, "closed before the worker stored", false},
      {Cut::ClosedBeforeTheReplyArrived, "closed before the reply arrived", false},
      {Cut::WorkerErrorBeforeTheReply, "worker error", true},
      {Cut::WorkerSilent, "worker silent", true},
      {Cut::PutRefused, "put refused", true},
      {Cut::PutRefusedByQuota, "put refused by quota", true},
  };
  // The worker answers with encoded text, so the old save is stored encoded as well.
  const std::string before = encodeSaveText(saveText(10, 100));
  for (const Case& c : cases) {
    StoreOrigin origin;
    {
      StorePage first(origin);
      first.prepare();
      first.store.write("qwib_save", before);
    }
    std::optional<Pending<bool>> written;
    std::string after;
    {
      WorkerStorePage w(origin);
      w.page.timers.setWallClock(2'000'000);
      w.page.prepare();
      after = w.serialize(Json::parse(saveText(20, 200)));
      FakeFaults workerFaults;
      // This hold lets the test change the worker's database while it runs. In the cases where the
      // worker is ended it must be given up again, or the worker would live on.
      auto worker = w.last.lock();
      ASSERT_TRUE(worker) << c.name;
      worker->db.setFaults(&workerFaults);
      // The worker's transaction stays open until its database answers.
      const bool held = c.cut == Cut::ClosedBeforeTheWorkerStored || c.cut == Cut::WorkerErrorBeforeTheReply;
      // Set before the write, so that the worker's put stays unanswered. In the case closed before
      // the reply, the put completes at once and only the undelivered reply is lost.
      worker->db.setDeferred(held);
      if (c.cut == Cut::PutRefused) workerFaults.failAt(1, FaultKind::Error);
      if (c.cut == Cut::PutRefusedByQuota) workerFaults.failAt(1, FaultKind::Quota);
      // Silenced only now, because serialize above needed an answer to produce the text.
      if (c.cut == Cut::WorkerSilent) w.workers.silent = true;
      written = w.page.store.write("qwib_save", after);
      if (c.cut == Cut::WorkerErrorBeforeTheReply) {
        w.workers.queueError(1);
        w.workers.deliver();
      } else if (c.cut == Cut::WorkerSilent) {
        // Passing the serializer's deadline is what ends the silent worker and hands the put over
        // to the page.
        w.page.timers.advance(SaveSerializer::kTimeoutMs);
      } else if (c.cut == Cut::PutRefused || c.cut == Cut::PutRefusedByQuota) {
        w.workers.deliver();
      }
      if (c.cut == Cut::WorkerErrorBeforeTheReply || c.cut == Cut::WorkerSilent) {
        EXPECT_FALSE(w.serializer.hasWorker()) << c.name << ": a failed worker is ended";
        // Ended, its open transaction is aborted: nothing of it lands later.
        worker->db.setFaults(nullptr);
        worker.reset();
      }
      if (c.writeFinishes) {
        ASSERT_TRUE(written->isResolved()) << c.name;
        EXPECT_TRUE(written->value()) << c.name;
      } else {
        EXPECT_FALSE(written->settled()) << c.name;
        // The page closes here: nothing of it runs any more.
        w.page.withFaults();
        w.page.faults.stop();
      }
      // The worker may still be held by its program after this block's locals go, and workerFaults
      // is one of them, so the pointer is cleared first.
      if (worker) worker->db.setFaults(nullptr);
    }
    StorePage next(origin);
    next.prepare();
    std::optional<std::string> read = next.store.read("qwib_save");
    EXPECT_TRUE(read == before || read == after) << c.name << ": " << read.value_or("<none>");
    // A write reported as stored must be found again, so here the old save is no longer an
    // acceptable answer.
    if (c.writeFinishes) EXPECT_EQ(read, after) << c.name;
  }
}

TEST(SaveRecordStore, PrimarySaveSlotKeys) {
  const char* uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  struct Case {
    std::string key;
    bool primary;
  };
  // Account keys take slots 1 to 3, in either letter case, and must end at the slot number, so a
  // _sync_base suffix is refused. Among local slots 2 counts and 1 does not. The identifier's form
  // is checked too: changing 469f to 969f in its third group is enough to refuse the key.
  const Case cases[] = {
      {"qwib_save", true},
      {"qwib_save_local_slot_2", true},
      {"qwib_save_local_slot_1", false},
      {std::string("qwib_save_guest_") + uuid + "_slot_3", true},
      {std::string("QWIB_SAVE_REGISTERED_") + uuid + "_SLOT_1", true},
      {std::string("qwib_save_") + uuid + "_slot_2", true},
      {std::string("qwib_save_guest_") + uuid + "_slot_4", false},
      {"qwib_save_guest_0f8fad5b-d9cb-969f-a165-70867728950e_slot_1", false},
      {std::string("qwib_save_guest_") + uuid + "_slot_1_sync_base", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveRecordStore::isPrimarySaveSlotKey(c.key), c.primary) << c.key;
}

}  // namespace
}  // namespace qwib
