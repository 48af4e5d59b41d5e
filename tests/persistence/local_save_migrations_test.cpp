// The persistence controller's older local layouts, orphaned saves and guest hand-over.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/base/json.h"
#include "game/browser/fake/fake_locks.h"
#include "game/browser/fake/fake_record_db.h"
#include "game/browser/fake/fake_storage.h"
#include "game/browser/fake/fake_timers.h"
#include "game/browser/fake/fake_windows.h"
#include "game/persistence/persistence_controller.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_fingerprint.h"
#include "game/persistence/save_record_store.h"

namespace qwib {
namespace {

// Both stand for user ids inside storage keys. The tests sign in as kA; kB is the other party: a
// second guest, the stored owner, or the one whose saves were orphaned.
const std::string kA = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string kB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// What outlives a page: pages built one after another on the same device see the same items,
// records and locks. A page keeps a pointer to the storage and its session callback captures the
// device by reference, so the device must be declared before its pages.
struct Device {
  FakeStorage storage;
  FakeRecordDb::Data data;
  FakeLocks::Registry lockRegistry;
  // Empty means nobody is signed in. The port reads it at each call, so a test may change it
  // between two pages.
  std::optional<PersistenceIdentity> session;

  // One page of this device, signed in as `session`.
  struct Page {
    // The whole preparation runs in here, so a test must put its items and set the session before
    // it builds the page. The store is handed db and timers in the initialiser list, which works
    // because both are declared above it.
    explicit Page(Device& d) : db(d.data), locks(d.lockRegistry), store(d.storage, &db, timers) {
      timers.setWallClock(1'700'000'000'000);
      PersistenceControllerPorts ports;
      ports.storage = &d.storage;
      ports.timers = &timers;
      ports.windows = &windows;
      ports.locks = &locks;
      ports.session = [&d] { return d.session; };
      controller = std::make_unique<PersistenceController>(store, ports);
      EXPECT_TRUE(controller->prepare().isResolved());
    }
    FakeRecordDb db;
    FakeLocks locks;
    FakeTimers timers;
    FakeWindows windows;
    SaveRecordStore store;
    // Declared last and so destroyed first, while the store and the fakes it was given pointers to
    // still exist.
    std::unique_ptr<PersistenceController> controller;
  };

  // Indexing this map with a missing key adds an empty item, so checks that a key is absent must
  // use count() instead.
  std::map<std::string, std::string, std::less<>>& items() { return storage.area(StorageArea::Local).items; }
  void put(const std::string& key, const std::string& text) { items()[key] = text; }
};

// Saves differ only in lastActiveAt, which is enough to tell by plain text comparison which one
// ended up under a key.
std::string save(double lastActiveAt) { return Json({{"saveVersion", 14}, {"lastActiveAt", lastActiveAt}}).dump(); }

// An exception_ptr can be looked into only by rethrowing it. It must not be null, so callers first
// assert that the result was rejected.
std::string migrationErrorCode(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  }
}

// The migration happens while the page is built; the test then only reads what it left. An
// expected slot 1 of nullopt means that the key was not created at all, not that it holds an empty
// text.
TEST(LocalSaveMigrations, TheLegacySaveGoesToOneIdentityOnly) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> before;  // extra storage items
    std::string firstSlotOne;                                 // what A's slot 1 holds before, or empty
    std::optional<std::string> expectedSlotOne;
    bool candidateKept;
  };
  const std::string legacy = save(5);
  const Case cases[] = {
      {"no flags: the first identity gets it", {}, "", legacy, false},
      {"two identities flagged, no owner: nobody gets it",
       {{"qwib_save_character_slots_migrated_x", "true"}, {"qwib_save_character_slots_migrated_y", "true"}},
       "",
       std::nullopt,
       false},
      {"slot 1 holds another save: the legacy save is kept beside it", {}, save(9), save(9), true},
      {"another owner is stored", {{"qwib_legacy_save_owner", kB}}, "", std::nullopt, false},
  };
  for (const Case& c : cases) {
    Device device;
    device.put("qwib_save", legacy);
    // In the second case the two flags belong to neither test id. They show that two identities
    // already went through the migration, and with no owner on record the legacy save cannot be
    // assigned to anyone.
    for (const auto& [k, v] : c.before) device.put(k, v);
    std::string slotOne = "qwib_save_guest_" + kA + "_slot_1";
    if (!c.firstSlotOne.empty()) device.put(slotOne, c.firstSlotOne);
    device.session = PersistenceIdentity{"guest", kA};
    // The stored identity names the same user as the session, and both are in place before the
    // page prepares.
    device.put("qwib_active_persistence_identity", Json({{"accountType", "guest"}, {"userId", kA}}).dump());
    Device::Page page(device);
    EXPECT_EQ(page.store.read(slotOne), c.expectedSlotOne) << c.name;
    bool candidate = false;
    // rfind with position 0 is a prefix test: the end of the candidate's key is left open, and one
    // match is enough.
    for (const std::string& k : page.store.keys())
      candidate = candidate || k.rfind(slotOne + "_legacy_candidate_", 0) == 0;
    EXPECT_EQ(candidate, c.candidateKept) << c.name;
    EXPECT_EQ(page.store.read("qwib_save"), legacy) << c.name << ": the old key stays";
  }
}

TEST(LocalSaveMigrations, ASecondIdentityDoesNotGetTheLegacySave) {
  Device device;
  device.put("qwib_save", save(5));
  device.session = PersistenceIdentity{"guest", kA};
  device.put("qwib_active_persistence_identity", Json({{"accountType", "guest"}, {"userId", kA}}).dump());
  { Device::Page first(device); }
  // The first page leaves an owner record and a flag for kA. The second page starts from exactly
  // these, as in the "another owner is stored" case above.
  EXPECT_EQ(device.items()["qwib_legacy_save_owner"], kA);
  EXPECT_EQ(device.items()["qwib_save_character_slots_migrated_" + kA], "true");
  device.session = PersistenceIdentity{"guest", kB};
  device.put("qwib_active_persistence_identity", Json({{"accountType", "guest"}, {"userId", kB}}).dump());
  Device::Page second(device);
  EXPECT_EQ(second.store.read("qwib_save_guest_" + kB + "_slot_1"), std::nullopt);
}

TEST(LocalSaveMigrations, AnOlderGuestScopedSaveAndItsBackupsGetTheGuestForm) {
  Device device;
  device.session = PersistenceIdentity{"guest", kA};
  device.put("qwib_save_" + kA + "_slot_2", save(3));
  device.put("qwib_save_last_safe_" + kA + "_slot_2", "backup");
  // This backup already has the guest form. Putting "guest_" in front of everything after the
  // common prefix would turn it into a "guest_guest_" key, which the last check rules out.
  device.put("qwib_save_last_safe_guest_" + kA + "_slot_1", "already guest");
  Device::Page page(device);
  ASSERT_TRUE(page.controller->migratePriorGuestScopedSave().isResolved());
  EXPECT_EQ(page.store.read("qwib_save_guest_" + kA + "_slot_2"), save(3));
  EXPECT_EQ(device.items()["qwib_save_scoped_owner_" + kA], "guest");
  EXPECT_EQ(device.items()["qwib_save_last_safe_guest_" + kA + "_slot_2"], "backup");
  EXPECT_TRUE(device.items().count("qwib_save_last_safe_" + kA + "_slot_2")) << "the old key stays";
  EXPECT_FALSE(device.items().count("qwib_save_last_safe_guest_guest_" + kA + "_slot_1"));
}

// Without an owner mark the save is copied to the registered key and the mark becomes
// "registered". With the mark "guest" nothing is copied and the mark stays as it was.
TEST(LocalSaveMigrations, AnOlderRegisteredScopedSaveIsCopiedUnlessAGuestOwnsIt) {
  for (bool guestOwned : {false, true}) {
    Device device;
    device.session = PersistenceIdentity{"registered", kA};
    device.put("qwib_save_" + kA + "_slot_1", save(3));
    if (guestOwned) device.put("qwib_save_scoped_owner_" + kA, "guest");
    Device::Page page(device);
    ASSERT_TRUE(page.controller->migratePriorRegisteredScopedSave().isResolved());
    EXPECT_EQ(page.store.read("qwib_save_registered_" + kA + "_slot_1").has_value(), !guestOwned);
    EXPECT_EQ(device.items()["qwib_save_scoped_owner_" + kA], guestOwned ? "guest" : "registered");
  }
}

// Of four keys two are listed. The slot 2 save of kA drops out because its owner mark says
// "registered", and the empty text of kB is no save. The slot 3 key has neither a type in its name
// nor a mark, hence "unknown". The save last active at 20 comes before the one at 10.
TEST(LocalSaveMigrations, OrphanedSavesOfRegisteredIdentitiesAreNeverListed) {
  Device device;
  device.put("qwib_save_guest_" + kB + "_slot_1", save(10));
  device.put("qwib_save_" + kA + "_slot_2", save(30));
  device.put("qwib_save_scoped_owner_" + kA, "registered");
  device.put("qwib_save_" + kB + "_slot_3", save(20));
  device.put("qwib_save_guest_" + kB + "_slot_2", "");
  Device::Page page(device);
  auto list = page.controller->listOrphanedLocalSaves();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].storageKey, "qwib_save_" + kB + "_slot_3");
  EXPECT_EQ(list[0].accountType, "unknown");
  EXPECT_EQ(list[0].slot, 3);
  EXPECT_EQ(list[1].storageKey, "qwib_save_guest_" + kB + "_slot_1");
  EXPECT_EQ(list[1].lastActiveAt, 10);
  EXPECT_EQ(list[1].bytes, save(10).size());
}

TEST(LocalSaveMigrations, AdoptingAnOrphanArchivesTheSlotsSaveFirst) {
  Device device;
  device.put("qwib_save_guest_" + kB + "_slot_1", save(10));
  Device::Page page(device);
  // With nobody signed in, the plain key is slot 1. It needs a save of its own here, or the
  // adoption would have nothing to archive.
  ASSERT_TRUE(page.controller->write("qwib_save", save(1), nullptr).isResolved());
  Pending<Done> missing = page.controller->adoptOrphanedLocalSave("qwib_save_nothing", 1, std::nullopt);
  ASSERT_TRUE(missing.isRejected());
  EXPECT_EQ(migrationErrorCode(missing.error()), "orphaned_save_not_found");
  // The page passes no slotLimit port, and slot 2 is refused although the orphan itself exists.
  Pending<Done> locked = page.controller->adoptOrphanedLocalSave("qwib_save_guest_" + kB + "_slot_1", 2, std::nullopt);
  ASSERT_TRUE(locked.isRejected());
  EXPECT_EQ(migrationErrorCode(locked.error()), "character_slot_locked");

  ASSERT_TRUE(
      page.controller->adoptOrphanedLocalSave("qwib_save_guest_" + kB + "_slot_1", 1, std::nullopt).isResolved());
  EXPECT_EQ(page.store.read("qwib_save"), save(10));
  EXPECT_EQ(page.store.read("qwib_save_guest_" + kB + "_slot_1"), save(10)) << "the orphan stays";
  // The index is a JSON array of the storage keys of the archived saves. Its single entry also
  // shows that the two refused adoptions before archived nothing under this reason.
  Json index = Json::parse(*page.store.read("qwib_save_before_orphan_adoption_archive_index"));
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(page.store.read(index[0].get<std::string>()), save(1));
}

TEST(LocalSaveMigrations, AFourthArchiveOfAReasonRemovesTheOldest) {
  Device device;
  Device::Page page(device);
  std::vector<std::string> keys;
  for (int i = 0; i < 4; ++i) {
    // Each archive is made one millisecond after the last, which gives the four a clear order of
    // age.
    page.timers.setWallClock(1'700'000'000'000 + i);
    Pending<std::string> key = page.controller->archiveSave("qwib_save", "before_slot_write", save(i));
    ASSERT_TRUE(key.isResolved());
    keys.push_back(key.value());
  }
  EXPECT_EQ(page.store.read(keys[0]), std::nullopt);
  // The index belongs to one key and one reason. After the fourth archive it names the second,
  // third and fourth, oldest first, and the first one's text is gone too.
  Json index = Json::parse(*page.store.read("qwib_save_before_slot_write_archive_index"));
  EXPECT_EQ(index, Json(std::vector<std::string>{keys[1], keys[2], keys[3]}));
}

TEST(LocalSaveMigrations, GuestHandoffRecords) {
  Device device;
  Device::Page page(device);
  GuestSaveHandoff record{5, "qwib_save_guest_" + kA + "_slot_1", kA, std::nullopt, std::nullopt};
  page.controller->recordGuestSaveHandoff(kB, record);
  // The handoff itself is kept: the same record can be read as soon as its source key holds a save
  // again.
  EXPECT_EQ(page.controller->readGuestSaveHandoff(kB), std::nullopt) << "the source save is gone";
  device.put(record.sourceStorageKey, "guest save");
  auto read = page.controller->readGuestSaveHandoff(kB);
  ASSERT_TRUE(read);
  // The source had no text when the handoff was recorded, so this fingerprint can only come from
  // the save found when reading.
  EXPECT_EQ(read->capturedSourceFingerprint, saveFingerprint("guest save"));
  page.controller->markGuestSaveHandoffImported(kB, "adopted");
  EXPECT_EQ(page.controller->readGuestSaveHandoff(kB)->importedSourceFingerprint, saveFingerprint("adopted"));

  // With local writes failing, the record goes to session storage, and reading finds it there. Its
  // source save is still stored from above, without which the read would give nothing.
  device.storage.area(StorageArea::Local).failWrites = true;
  page.controller->recordGuestSaveHandoff(kA, record);
  device.storage.area(StorageArea::Local).failWrites = false;
  EXPECT_TRUE(device.storage.area(StorageArea::Session).items.count("qwib_pending_guest_save_handoff_" + kA));
  EXPECT_TRUE(page.controller->readGuestSaveHandoff(kA));
}

}  // namespace
}  // namespace qwib
