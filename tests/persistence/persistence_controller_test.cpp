/*
 * Runs the persistence controller as the tabs of one browser would, to pin down which tab may
 * write, under which keys, and what happens when storage refuses. Tabs built on one origin share
 * local storage, records and locks, while each has its own session storage, clock and events.
 * Preparing a tab settles whether it is the writer; after that its saves are stored or rejected
 * with a code. Nothing moves by itself: a test advances timers, fires page and storage events or
 * ends a page by hand, so the order of those calls is the scenario.
 */
#include "game/persistence/persistence_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/browser/fake/fake_faults.h"
#include "game/browser/fake/fake_host_channel.h"
#include "game/browser/fake/fake_locks.h"
#include "game/browser/fake/fake_page_events.h"
#include "game/browser/fake/fake_random_ids.h"
#include "game/browser/fake/fake_record_db.h"
#include "game/browser/fake/fake_storage.h"
#include "game/browser/fake/fake_timers.h"
#include "game/browser/fake/fake_windows.h"
#include "game/persistence/host_profile_locks.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_record_store.h"

namespace qwib {
namespace {

// The wall clock of every new tab. Lease expiry is tested as an offset from it.
constexpr double kStart = 1'700'000'000'000;

// What the tabs of one browser share.
struct Origin {
  FakeStorage localHolder;  // owns the local area the tabs share
  FakeRecordDb::Data data;
  FakeLocks::Registry locks;
  // Goes up by 10 with each tab built (1, 11, 21), so that a new tab's fake ids do not begin where
  // the one before began.
  int nextId = 1;
};

// One tab; `previous` passes its session storage on, as a reload in the same tab does. With `host`,
// the page of a desktop program, whose writer lock also asks that host.
struct Tab {
  // Unlike a real page load this stops short of preparing, so that a test can first break the
  // database, register a callback or read the tab id. The fakes are set up before the controller
  // is created, since it may already use them then.
  Tab(Origin& origin, NavigationType navigation = NavigationType::Navigate, Tab* previous = nullptr,
      bool webLocks = true, FakeHostChannel* host = nullptr)
      : db(origin.data), locks(origin.locks), ids(origin.nextId) {
    origin.nextId += 10;
    storage.shareLocalArea(origin.localHolder);
    // A copy taken at this moment: what the previous tab stores in its session afterwards does not
    // reach this one.
    if (previous) storage.area(StorageArea::Session) = previous->storage.area(StorageArea::Session);
    timers.setWallClock(kStart);
    locks.setSupported(webLocks);
    events.setNavigationType(navigation);
    store = std::make_unique<SaveRecordStore>(storage, &db, timers);
    PersistenceControllerPorts ports;
    ports.storage = &storage;
    ports.timers = &timers;
    ports.windows = &windows;
    ports.pageEvents = &events;
    ports.randomIds = &ids;
    ports.locks = &locks;
    // The wrapper takes the place of the plain locks in the ports but still works through them.
    // The port is a bare pointer, so the tab keeps the wrapper alive as a member.
    if (host) {
      hostLocks = std::make_unique<HostProfileLocks>(locks, *host);
      ports.locks = hostLocks.get();
    }
    controller = std::make_unique<PersistenceController>(*store, ports);
  }
  // A failing ASSERT leaves only this method, not the test that called it, so the test's own
  // checks still run afterwards.
  void prepare() { ASSERT_TRUE(controller->prepare().isResolved()); }
  // The page ends without running anything (a crash): the platform frees its locks.
  void crash() { locks.endPage(); }
  // Passes no captured context, so the save goes to whichever identity and slot are active. For
  // guest u1 in slot 1 that is qwib_save_guest_u1_slot_1.
  Pending<Done> save(const std::string& text) { return controller->write("qwib_save", text, nullptr); }

  FakeStorage storage;
  FakeRecordDb db;
  FakeLocks locks;
  FakeRandomIds ids;
  FakeTimers timers;
  FakeWindows windows;
  FakePageEvents events;
  // These three are destroyed in reverse order: the controller first, then the lock wrapper and
  // the store, and after them the fakes they point to.
  std::unique_ptr<SaveRecordStore> store;
  std::unique_ptr<HostProfileLocks> hostLocks;
  std::unique_ptr<PersistenceController> controller;
};

// Needs a non-null pointer, so the tests assert isRejected() before they ask for the code.
std::string code(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  }
}

// These tabs have no session port, so this record in the shared local area is what tells them who
// is signed in. Write it before the tab prepares.
void setIdentity(Origin& origin, const std::string& type, const std::string& user) {
  origin.localHolder.area(StorageArea::Local).items["qwib_active_persistence_identity"] =
      Json({{"accountType", type}, {"userId", user}, {"lastSeenAt", 1}}).dump();
}

// The keys do not all follow one pattern. Without an identity, slot 1 keeps the bare key and only
// later slots get a suffix. For a registered user the recovery and active slot keys leave out the
// account type. The registered row also has slot 3 active under a limit of 1, so that limit does
// not bind registered users.
TEST(PersistenceController, KeysAndContextsForEveryIdentity) {
  struct Case {
    const char* type;  // "" for none
    int slot;
    int slotLimit;
    std::string storageKey, namespaceKey, recoveryKey, leaseKey, activeSlotKey;
  };
  const Case cases[] = {
      {"", 1, 1, "qwib_save", "local:slot:1", "qwib_save_last_safe_local_slot_1", "qwib_save_active_tab_local",
       "qwib_active_character_slot"},
      {"", 2, 3, "qwib_save_local_slot_2", "local:slot:2", "qwib_save_last_safe_local_slot_2",
       "qwib_save_active_tab_local", "qwib_active_character_slot"},
      {"guest", 2, 3, "qwib_save_guest_u1_slot_2", "guest:u1:slot:2", "qwib_save_last_safe_guest_u1_slot_2",
       "qwib_save_active_tab_guest_u1", "qwib_active_character_slot_guest_u1"},
      {"registered", 3, 1, "qwib_save_registered_u1_slot_3", "registered:u1:slot:3", "qwib_save_last_safe_u1_slot_3",
       "qwib_save_active_tab_registered_u1", "qwib_active_character_slot_u1"},
  };
  for (const Case& c : cases) {
    Origin origin;
    if (*c.type) setIdentity(origin, c.type, "u1");
    origin.localHolder.area(StorageArea::Local).items[c.activeSlotKey] = std::to_string(c.slot);
    // Only the tab's store and fakes are used. Its own controller stays unprepared, and a second
    // one is built below because the slot limit must be in the ports at construction.
    Tab tab(origin);
    PersistenceControllerPorts ports;
    int limit = c.slotLimit;
    // The slot limit comes from the online client; here a fixed answer.
    ports.storage = &tab.storage;
    ports.timers = &tab.timers;
    ports.windows = &tab.windows;
    ports.locks = &tab.locks;
    ports.slotLimit = [limit] { return limit; };
    PersistenceController controller(*tab.store, ports);
    ASSERT_TRUE(controller.prepare().isResolved());
    ASSERT_EQ(controller.getActiveSlot(), c.slot) << c.storageKey;
    WriteContext ctx = *controller.captureWriteContext("qwib_save");
    EXPECT_EQ(ctx.storageKey, c.storageKey);
    EXPECT_EQ(ctx.namespaceKey, c.namespaceKey);
    EXPECT_EQ(ctx.slot, c.slot);
    EXPECT_EQ(ctx.accountType.value_or(""), c.type);
    EXPECT_EQ(controller.getRecoveryKey("qwib_save_last_safe", &ctx), c.recoveryKey);
    EXPECT_EQ(controller.tabLeaseKey(), c.leaseKey);
    // A key other than the save itself gets a namespace made from its own name, whatever the
    // identity.
    EXPECT_EQ(controller.captureWriteContext("qwib_save_meta")->namespaceKey, "local-key:qwib_save_meta");

    // The write names its target through the captured context, the read passes none. Both must
    // meet at the same storage key.
    ASSERT_TRUE(controller.write("qwib_save", "progress", &ctx).isResolved()) << c.storageKey;
    EXPECT_EQ(tab.store->read(c.storageKey), "progress");
    EXPECT_EQ(controller.read("qwib_save", nullptr).text, "progress");
  }
}

// No slotLimit port is set, and a guest then has slot 1 only. The stored choice of 3 is not just
// ignored but rewritten to 1.
TEST(PersistenceController, ASlotBeyondTheLimitFallsBackToOne) {
  Origin origin;
  setIdentity(origin, "guest", "u1");
  origin.localHolder.area(StorageArea::Local).items["qwib_active_character_slot_guest_u1"] = "3";
  Tab tab(origin);
  tab.prepare();
  EXPECT_EQ(tab.controller->getActiveSlot(), 1);
  EXPECT_EQ(origin.localHolder.area(StorageArea::Local).items["qwib_active_character_slot_guest_u1"], "1");
  Pending<Done> locked = tab.controller->activateSlot(2);
  ASSERT_TRUE(locked.isRejected());
  EXPECT_EQ(code(locked.error()), "character_slot_locked");
}

TEST(PersistenceController, SlotFlagsAreScopedAndSlotOneKeepsThePlainKey) {
  Origin origin;
  // A reference to the area all tabs share, so what the controller writes shows up here at once.
  auto& items = origin.localHolder.area(StorageArea::Local).items;
  items["qwib_seen_tutorial"] = "true";  // set before identities existed
  Tab tab(origin);
  tab.prepare();
  EXPECT_TRUE(tab.controller->hasSlotFlag("qwib_seen_tutorial"));
  // Removal has to take the plain key as well, because a flag found there counts for slot 1 and
  // would otherwise still be reported as set.
  tab.controller->removeSlotFlag("qwib_seen_tutorial");
  EXPECT_FALSE(items.count("qwib_seen_tutorial"));
  tab.controller->setSlotFlag("qwib_seen_tutorial");
  EXPECT_EQ(items["qwib_seen_tutorial_local_slot_1"], "true");
  EXPECT_EQ(items["qwib_seen_tutorial"], "true");
}

// Web Locks are off, so the lease alone decides. The first tab never ends and its lease is still
// live; the reloaded tab may claim it only because the tab id came along in session storage.
TEST(PersistenceController, AReloadedTabKeepsItsIdAndClaimsItsOwnLiveLease) {
  Origin origin;
  Tab first(origin, NavigationType::Navigate, nullptr, /*webLocks=*/false);
  first.prepare();
  ASSERT_TRUE(first.save("one").isResolved());
  Tab reloaded(origin, NavigationType::Reload, &first, false);
  EXPECT_EQ(reloaded.controller->tabId(), first.controller->tabId());
  reloaded.prepare();
  EXPECT_FALSE(reloaded.controller->getStatus().anotherTabActive);
  EXPECT_TRUE(reloaded.save("two").isResolved());

  // No session storage is handed over here, so this tab has to make up a new id.
  Tab other(origin, NavigationType::Navigate, nullptr, false);
  EXPECT_NE(other.controller->tabId(), first.controller->tabId());
}

TEST(PersistenceController, ASecondTabReportsAnotherTabActiveAndStoresNothing) {
  Origin origin;
  Tab a(origin);
  a.prepare();
  ASSERT_TRUE(a.save("from-a").isResolved());
  Tab b(origin);
  bool invalidated = false;
  // Registered before preparing, because it is the preparation that finds the other tab and fires
  // this.
  b.controller->onWriteInvalidated([&] { invalidated = true; });
  b.prepare();
  EXPECT_TRUE(b.controller->getStatus().anotherTabActive);
  EXPECT_TRUE(invalidated);
  // Preparing succeeded even though this tab is not the writer; the refusal comes only when it
  // tries to save.
  Pending<Done> refused = b.save("from-b");
  ASSERT_TRUE(refused.isRejected());
  EXPECT_EQ(code(refused.error()), "save_snapshot_requires_reload");
  EXPECT_EQ(a.store->read("qwib_save"), "from-a");
}

// Two desktop programs on one profile share no Web Locks (each origin here is one program): only the
// host knows which one writes.
TEST(PersistenceController, InTheProgramThatDoesNotWriteTheProfileAnotherTabIsActive) {
  struct Case {
    const char* answer;  // "true", "false", or an error text
    bool writes;
  } cases[] = {{"true", true}, {"false", false}, {"host_channel_error", true}};
  // A rejected question counts as permission: a host that cannot answer must not keep the player
  // from saving. Only a clear "false" makes this program a reader.
  for (const auto& c : cases) {
    Origin origin;
    FakeHostChannel host;
    Tab tab(origin, NavigationType::Navigate, nullptr, true, &host);
    Pending<Done> prepared = tab.controller->prepare();
    ASSERT_EQ(host.calls().size(), 1u) << c.answer;
    EXPECT_EQ(host.calls()[0].command, "desktop_profile_writer");
    EXPECT_FALSE(prepared.settled()) << "the lock waits for the host";
    // Parsing without exceptions sorts the cases: "true" and "false" become JSON booleans and are
    // sent as replies, while the error text is no JSON, comes back discarded and is sent as a
    // rejection.
    Json reply = Json::parse(c.answer, nullptr, false);
    if (reply.is_discarded()) {
      host.reject(0, c.answer);
    } else {
      host.reply(0, reply);
    }
    ASSERT_TRUE(prepared.isResolved()) << c.answer;
    EXPECT_EQ(tab.controller->getStatus().anotherTabActive, !c.writes) << c.answer;
    EXPECT_EQ(tab.save("from-here").isResolved(), c.writes) << c.answer;
    auto& items = origin.localHolder.area(StorageArea::Local).items;
    EXPECT_EQ(items.count("qwib_save_active_tab_local"), c.writes ? 1u : 0u) << c.answer << ": no lease either";
    EXPECT_EQ(tab.store->read("qwib_save").has_value(), c.writes) << c.answer;

    // The answer holds for the program's life: checking again asks nothing new and changes nothing.
    Pending<bool> again = tab.controller->retryTabOwnership();
    ASSERT_TRUE(again.isResolved()) << c.answer;
    EXPECT_EQ(again.value(), c.writes) << c.answer;
    EXPECT_EQ(host.calls().size(), 1u) << c.answer;
  }
}

TEST(PersistenceController, TakingOverMakesTheFirstTabYieldAtItsNextMaintenance) {
  Origin origin;
  Tab a(origin);
  a.prepare();
  Tab b(origin);
  b.prepare();
  ASSERT_TRUE(b.controller->getStatus().anotherTabActive);
  // Cannot finish yet, since the first tab still holds the lock. The request shows in the lease,
  // which the first tab looks at when the storage event below arrives.
  Pending<bool> takeOver = b.controller->takeOverTabOwnership();
  // a sees the lease change in storage and yields; b's retries then get the lock.
  a.events.fireStorage({std::string("qwib_save_active_tab_local"), std::nullopt});
  EXPECT_TRUE(a.controller->getStatus().anotherTabActive);
  EXPECT_TRUE(a.controller->runtimeWritesInvalidated());
  b.timers.advance(100);
  ASSERT_TRUE(takeOver.isResolved());
  EXPECT_TRUE(takeOver.value());
  EXPECT_FALSE(b.controller->getStatus().anotherTabActive);
  EXPECT_TRUE(a.save("late").isRejected());

  // Built first, to take over the session storage, then the old page ends and frees its lock, and
  // only then does the new page prepare. Preparing before the crash would find the lock still
  // held.
  Tab reloadedB(origin, NavigationType::Reload, &b);
  b.crash();
  reloadedB.prepare();
  EXPECT_TRUE(reloadedB.save("b-writes").isResolved());
}

// Ending the page frees the lock, but the lease written at kStart stays. Both variants must
// therefore wait for its expiry, with or without Web Locks.
TEST(PersistenceController, ACrashedOwnersLeaseIsClaimedOnceItExpires) {
  for (bool webLocks : {false, true}) {
    Origin origin;
    Tab crashed(origin, NavigationType::Navigate, nullptr, webLocks);
    crashed.prepare();
    Tab next(origin, NavigationType::Navigate, nullptr, webLocks);
    next.prepare();
    EXPECT_TRUE(next.controller->getStatus().anotherTabActive) << webLocks;
    crashed.crash();  // its lock is freed, its lease stays until it expires
    // The wall clock is set before the timers run, because the maintenance they trigger judges the
    // lease by it. One minute is still within the lease; kTabLeaseMs + 1 is the first millisecond
    // surely past it.
    next.timers.setWallClock(kStart + 60'000);
    next.timers.advance(kTabLeaseMaintenanceMs);
    EXPECT_EQ(next.windows.reloads(), 0) << "still live";
    next.timers.setWallClock(kStart + kTabLeaseMs + 1);
    next.timers.advance(kTabLeaseMaintenanceMs);
    EXPECT_EQ(next.windows.reloads(), 1) << webLocks << ": claimed, the page reloads as the writer";
  }
}

TEST(PersistenceController, TheExitFlushReleasesOwnershipForTheNextPage) {
  Origin origin;
  Tab a(origin);
  a.prepare();
  a.save("kept");
  // Hiding the page and the exit flush together end its ownership. The lease is removed rather
  // than left to expire, so the next tab is the writer straight away.
  a.events.firePageHide();
  ASSERT_TRUE(a.controller->flush("exit").isResolved());
  EXPECT_TRUE(a.controller->runtimeWritesInvalidated());
  EXPECT_FALSE(origin.localHolder.area(StorageArea::Local).items.count("qwib_save_active_tab_local"));
  Tab b(origin);
  b.prepare();
  EXPECT_FALSE(b.controller->getStatus().anotherTabActive);
  EXPECT_EQ(b.controller->read("qwib_save", nullptr).text, "kept");
}

// The page's last write is still under way when the page ends (its database answers too late): the
// lease must be gone already, or the other tab waits it out.
TEST(PersistenceController, APageLeavingMidWriteLeavesNoLeaseForTheNextTabToWaitOut) {
  Origin origin;
  Tab a(origin);
  a.prepare();
  Tab b(origin);
  b.prepare();
  ASSERT_TRUE(b.controller->getStatus().anotherTabActive);
  // Deferred only now, after both tabs have prepared, so that just the last write hangs.
  a.db.setDeferred(true);
  a.events.firePageHide();
  Pending<Done> last = a.save("last");  // the exit flush's write, after pagehide
  a.controller->flush("exit");
  EXPECT_FALSE(origin.localHolder.area(StorageArea::Local).items.count("qwib_save_active_tab_local"));
  a.crash();
  // The wall clock was not set past the lease's end, so the claim works because the lease is gone,
  // not because it ran out.
  b.timers.advance(kTabLeaseMaintenanceMs);
  EXPECT_EQ(b.windows.reloads(), 1) << "the next maintenance claims the saves and reloads as the writer";
}

// A tab behind another is told so, however its store fared (a database that did not open in time, or
// records that could not be read, while the first tab wrote its first save).
TEST(PersistenceController, ASecondTabWhoseStoreFailsStillSeesTheOtherTab) {
  struct Case {
    const char* name;
    FakeRecordDb::OpenMode open;
    bool failReads;
  };
  const Case cases[] = {
      {"open past the timeout", FakeRecordDb::OpenMode::NeverAnswer, false},
      {"open error", FakeRecordDb::OpenMode::Error, false},
      {"records unreadable", FakeRecordDb::OpenMode::Succeed, true},
  };
  // The first tab saves before the second one starts, so a lease and a save are there to be found.
  // They lie in the shared local area, which the second tab can read even when its database fails.
  for (const Case& c : cases) {
    Origin origin;
    Tab a(origin);
    a.prepare();
    ASSERT_TRUE(a.save("first").isResolved());
    Tab b(origin);
    b.db.setOpenMode(c.open);
    b.db.setFailReads(c.failReads);
    Pending<Done> prepared = b.controller->prepare();
    // Needed for the database that never answers, whose preparation ends only through this
    // timeout.
    b.timers.advance(kSaveRecordOpenTimeoutMs);
    ASSERT_TRUE(prepared.isResolved()) << c.name;
    EXPECT_TRUE(b.controller->getStatus().anotherTabActive) << c.name;
    // When the database did not open, the text can only come from local storage. With unreadable
    // records the test asks for nothing beyond noticing the other tab.
    if (!c.failReads) {
      EXPECT_TRUE(b.controller->getStatus().mirrorOnly) << c.name;
      EXPECT_EQ(b.controller->read("qwib_save", nullptr).text, "first") << c.name;
    }
  }
}

TEST(PersistenceController, WritesRefusedByTransitionAndIdentityScope) {
  Origin origin;
  setIdentity(origin, "guest", "u1");
  Tab tab(origin);
  tab.prepare();
  tab.controller->beginTransition();
  Pending<Done> during = tab.save("x");
  ASSERT_TRUE(during.isRejected());
  EXPECT_EQ(code(during.error()), "persistence_transition_active");
  tab.controller->endTransition();
  EXPECT_TRUE(tab.save("after").isResolved());
  // The last key begins with the allowed qwib_save_guest_u1_slot_1, so a bare prefix comparison
  // would let slot 10 through.
  for (const char* foreign : {"qwib_save", "qwib_save_guest_u2_slot_1", "qwib_save_guest_u1_slot_10"}) {
    Pending<Done> w = tab.controller->guardedLocalWrite(foreign, "x");
    ASSERT_TRUE(w.isRejected()) << foreign;
    EXPECT_EQ(code(w.error()), "save_identity_changed_during_write") << foreign;
  }
  // Slot 1 is active, yet a slot 2 key passes: the guard checks the identity, not the slot.
  EXPECT_TRUE(tab.controller->guardedLocalWrite("qwib_save_guest_u1_slot_2_meta", "x").isResolved());
}

// Storage full (and no IndexedDB to fall back on): derived backups go one namespace at a time, the
// current one first, then the others oldest first, until the save fits; unreadable copies stay.
TEST(PersistenceController, AFullQuotaRemovesDerivedBackupsInStages) {
  const std::string current = "qwib_save_last_safe_local_slot_1";
  const std::string oldest = "qwib_save_last_safe_old_slot_1";
  const std::string newer = "qwib_save_unsafe_recovery_new_slot_2";
  const std::string unreadable = "qwib_save_unreadable_recovery_1_local_slot_1";
  struct Case {
    const char* name;
    std::vector<std::string> mustGo;
  };
  const Case cases[] = {
      {"the current namespace suffices", {current}},
      {"then the oldest other namespace", {current, oldest}},
      {"then the next", {current, oldest, newer}},
  };
  for (const Case& c : cases) {
    Origin origin;
    auto& area = origin.localHolder.area(StorageArea::Local);
    auto put = [&](const std::string& key, double capturedAt) {
      area.items[key] = Json({{"capturedAt", capturedAt}, {"state", std::string(100, 'b')}}).dump();
    };
    // The current backup is the newest of the three and still has to go first; capturedAt orders
    // only the other two, 10 before 20.
    put(current, 30);
    put(oldest, 10);
    put(newer, 20);
    area.items[unreadable] = "unreadable";
    Tab tab(origin);
    tab.db.setAvailable(false);
    // Preparing comes before the sizes are added up, so that anything it stores is already counted
    // in `used`.
    tab.prepare();
    const std::string text(40, 's');
    Json marker = {{"revision", kStart}, {"payloadHash", std::string(32, '0')}};
    // A save takes two items: its key and text (9 + 40 bytes) and a revision marker with a 35 byte
    // key. Only the length of the marker's values matters here, not the hash itself.
    size_t need = std::string("qwib_save").size() + text.size() +
                  std::string("qwib_persistence_revision:qwib_save").size() + js::stringify(marker).size();
    size_t used = 0;
    for (const auto& [k, v] : area.items) used += k.size() + v.size();
    size_t freed = 0;
    for (const std::string& k : c.mustGo) freed += k.size() + area.items[k].size();
    // The save fits exactly once everything in mustGo is removed. In the second case, removing
    // only the current backup leaves it short by the size of the oldest one.
    area.quotaBytes = used + need - freed;
    Pending<Done> w = tab.save(text);
    EXPECT_TRUE(w.isResolved()) << c.name;
    std::vector<std::string> gone;
    // Collected in the order of the stages, so the list can be compared with mustGo directly.
    for (const std::string& k : {current, oldest, newer})
      if (!area.items.count(k)) gone.push_back(k);
    EXPECT_EQ(gone, c.mustGo) << c.name;
    EXPECT_TRUE(area.items.count(unreadable)) << c.name;
  }
}

}  // namespace
}  // namespace qwib
