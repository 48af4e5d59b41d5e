/*
 * Follows a save from SaveManager::save to the store and checks when it is written, in what order,
 * and what is left when a step goes wrong. Unforced saves run on the rig's clock, so tests move
 * time or run one task at a time, while flushAsync(true) writes within the call and its result can
 * be used at once. Backups rotate before the primary save is written, and the fault tests rest on
 * that order, which they read from the store's mutation log.
 */
#include "game/persistence/save_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "game/base/js_text.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_text.h"
#include "tests/persistence/save_manager_rig.h"

namespace qwib {
namespace {

using testing::FakeStore;
using testing::ManagerRig;
using testing::stateWithPlayTime;
using testing::storedPlayTime;

std::optional<std::string> item(FakeStore& store, const std::string& key) {
  auto it = store.items.find(key);
  return it == store.items.end() ? std::nullopt : std::optional<std::string>(it->second);
}

TEST(SaveManagerCadence, FirstSaveAtOnceThenAtMostOncePerMinute) {
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  m.save(stateWithPlayTime(1));
  // save leaves the write to a timer, so the clock is moved by 0 to run the tasks due now.
  rig.clock.advance(0);
  EXPECT_EQ(rig.provider.writes, 1);
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 1);

  rig.clock.advance(10000);
  m.save(stateWithPlayTime(2));
  m.save(stateWithPlayTime(3));  // replaces the queued one
  EXPECT_EQ(m.getPersistenceStatus().pendingWrites, 1);
  // 10000 + 49999 = 59999 ms after the first write, one short of the minute. The single
  // millisecond after it makes the queued save due, and the latest state, 3, is what gets written.
  rig.clock.advance(49999);
  EXPECT_EQ(rig.provider.writes, 1);
  rig.clock.advance(1);
  EXPECT_EQ(rig.provider.writes, 2);
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 3);
  EXPECT_EQ(m.getPersistenceStatus().pendingWrites, 0);
}

TEST(SaveManagerCadence, HideExitAndCloseWriteAtOnceBackgroundOnlyWhenDue) {
  for (const char* reason : {"critical", "exit"}) {
    FakeStore store;
    ManagerRig rig(store);
    SaveManager& m = rig.make();
    m.save(stateWithPlayTime(1));
    // Five seconds is well inside the minute, so an ordinary save of 2 would still be waiting. A
    // flush with one of these reasons must not wait.
    rig.clock.advance(5000);
    m.save(stateWithPlayTime(2));
    Pending<FlushResult> flushed = m.flushLifecycle(reason);
    ASSERT_TRUE(flushed.isResolved()) << reason;
    EXPECT_TRUE(flushed.value().ok) << reason;
    EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 2) << reason;
    EXPECT_EQ(rig.provider.flushes.back(), reason);
  }
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  m.save(stateWithPlayTime(1));
  rig.clock.advance(5000);
  m.save(stateWithPlayTime(2));
  // A background flush keeps to the one-minute spacing: the save of 2 stays pending, the result is
  // not ok, and the store still holds 1.
  Pending<FlushResult> flushed = m.flushLifecycle("background");
  EXPECT_FALSE(flushed.value().ok);
  EXPECT_EQ(flushed.value().pendingWrites, 1);
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 1);
}

TEST(SaveManagerCadence, SaveDuringWriteInFlightIsWrittenNext) {
  FakeStore store;
  ManagerRig rig(store);
  rig.provider.writesPending = true;
  SaveManager& m = rig.make();
  m.save(stateWithPlayTime(1));
  rig.clock.advance(0);
  ASSERT_EQ(rig.provider.inFlight.size(), 1u);
  // Arrives while the write of 1 is still open. Settling that write must clear 1 alone and leave 2
  // queued, or the newer state would be lost.
  m.save(stateWithPlayTime(2));
  rig.provider.inFlight[0].resolve({});
  EXPECT_EQ(m.getPersistenceStatus().pendingWrites, 1);  // the newer state stays
  rig.clock.advance(60000);
  ASSERT_EQ(rig.provider.inFlight.size(), 2u);
  rig.provider.inFlight[1].resolve({});
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 2);
  EXPECT_EQ(m.getPersistenceStatus().pendingWrites, 0);
}

TEST(SaveManagerWorker, StaleWorkerAnswerIsDroppedAfterForcedFlush) {
  FakeStore store;
  ManagerRig rig(store, /*worker=*/true);
  SaveManager& m = rig.make();
  m.save(stateWithPlayTime(1));
  rig.clock.advance(0);
  ASSERT_EQ(rig.worker.size(), 1u);  // unforced: in the worker
  EXPECT_EQ(rig.provider.writes, 0);

  m.save(stateWithPlayTime(2));
  EXPECT_TRUE(m.flushAsync(true).value().ok);  // overtakes on the main thread
  // The posted request carries the older state 1, so the flush has to cancel it. The fake keeps
  // the request all the same, which lets the test send its answer late.
  EXPECT_EQ(rig.workerCancels, 1);
  EXPECT_EQ(rig.provider.writes, 1);

  // The old request answers late with the older state: nothing is written.
  rig.worker[0].done(rig.worker[0].answer);
  EXPECT_EQ(rig.provider.writes, 1);
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 2);
}

TEST(SaveManagerWorker, WorkerFailureWritesOnTheMainThread) {
  FakeStore store;
  ManagerRig rig(store, /*worker=*/true);
  SaveManager& m = rig.make();
  m.save(stateWithPlayTime(4));
  rig.clock.advance(0);
  ASSERT_EQ(rig.worker.size(), 1u);
  rig.worker[0].fail("save_worker_timeout");
  rig.clock.advance(0);  // its storage writes, one a task
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 4);
  // The main thread wrote the save in the end, so the worker's failure must not remain as an error
  // in the status.
  EXPECT_FALSE(m.getPersistenceStatus().error.has_value());
}

TEST(SaveManagerSuspend, NothingIsWrittenAfterARuntimeFailure) {
  FakeStore store;
  ManagerRig rig(store, /*worker=*/true);
  SaveManager& m = rig.make();
  m.save(stateWithPlayTime(1));
  rig.clock.advance(0);
  ASSERT_EQ(rig.worker.size(), 1u);
  m.suspendAfterRuntimeFailure();
  rig.worker[0].done(rig.worker[0].answer);  // late answer of the failed state
  m.save(stateWithPlayTime(2));
  m.flush(true);
  m.flushLifecycle("exit");
  // Five minutes spans several of the one-minute save periods, so a timer left over from before
  // the suspension would show itself with a write.
  rig.clock.advance(300000);
  EXPECT_EQ(rig.provider.writes, 0);
  EXPECT_FALSE(item(store, "qwib_save"));
  EXPECT_TRUE(m.getPersistenceStatus().paused);
  EXPECT_EQ(m.getPersistenceStatus().pendingWrites, 0);
}

TEST(SaveManagerInvalidation, ProviderInvalidationStopsEveryWrite) {
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  // The manager hands its listener to the provider when it is built, so an invalidation works
  // without a load before it.
  ASSERT_TRUE(rig.provider.invalidated);
  rig.provider.invalidated();
  m.save(stateWithPlayTime(1));
  rig.clock.advance(120000);
  EXPECT_EQ(rig.provider.writes, 0);
  // Ending a transition lets saves through again in the ordinary case, but it must not lift the
  // pause that an invalidation set.
  m.endPersistenceTransition();
  EXPECT_TRUE(m.paused());
  Pending<FlushResult> reset = m.resetToDefault();
  EXPECT_EQ(reset.value().error->message, "save_snapshot_requires_reload");
}

TEST(SaveManagerBackups, RotationAtMostOncePerMinute) {
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  // Gives -1 for a missing backup, which is none of the play times saved here, so a missing key
  // fails the comparison instead of throwing.
  auto backupPlayTime = [&](const std::string& key) {
    const std::optional<std::string> text = item(store, key);
    if (!text) return -1.0;
    return Json::parse(*text)["state"]["playTime"].get<double>();
  };
  m.save(stateWithPlayTime(1));
  m.flushAsync(true);
  EXPECT_EQ(backupPlayTime("qwib_save_last_safe"), 1);
  rig.clock.advance(30000);
  m.save(stateWithPlayTime(2));
  m.flushAsync(true);
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 2);
  EXPECT_EQ(backupPlayTime("qwib_save_last_safe"), 1);  // skipped: 30 s after the last
  // 30000 + 30000 puts this save exactly 60 s after the last rotation, which counts as due. State
  // 2 was saved without a rotation, so the next older backup is 1 and no backup holds 2.
  rig.clock.advance(30000);
  m.save(stateWithPlayTime(3));
  m.flushAsync(true);
  EXPECT_EQ(backupPlayTime("qwib_save_last_safe"), 3);
  EXPECT_EQ(backupPlayTime("qwib_save_last_safe_1"), 1);
  rig.clock.advance(60000);
  m.save(stateWithPlayTime(4));
  m.flushAsync(true);
  EXPECT_EQ(backupPlayTime("qwib_save_last_safe"), 4);
  EXPECT_EQ(backupPlayTime("qwib_save_last_safe_1"), 3);
  EXPECT_EQ(backupPlayTime("qwib_save_last_safe_2"), 1);
  EXPECT_EQ(item(store, "qwib_save_last_safe_rotation_at"), js::numberToString(rig.clock.now()));
}

// The third save rotates backups holding 1 (previous) and 2 (current) with the primary at 2. Whichever
// step of the rotation fails or ends the page, 1 and 2 each stay whole in some key, every backup key
// holds a whole record, and the primary holds 2 or 3.
TEST(SaveManagerBackups, AFaultMidRotationLosesNoKeptState) {
  const std::vector<std::string> backupKeys = {"qwib_save_last_safe", "qwib_save_last_safe_1", "qwib_save_last_safe_2"};
  // Leaves 2 in the newest backup, 1 in the next and 2 in the primary. The 61 s after each save
  // make the following rotation due, and resetting ops makes step k of the third save the k-th
  // mutation.
  auto twoSaves = [](FakeStore& store, ManagerRig& rig, SaveManager& m) {
    for (double playTime : {1.0, 2.0}) {
      m.save(stateWithPlayTime(playTime));
      ASSERT_TRUE(m.flushAsync(true).value().ok);
      rig.clock.advance(61000);
    }
    store.faults.ops = 0;
  };
  int steps = 0;
  {
    FakeStore store;
    ManagerRig rig(store);
    SaveManager& m = rig.make();
    twoSaves(store, rig, m);
    m.save(stateWithPlayTime(3));
    ASSERT_TRUE(m.flushAsync(true).value().ok);
    steps = store.faults.ops;
    const std::vector<std::string> expected = {"remove qwib_save_last_safe_2",
                                               "copy qwib_save_last_safe_1 qwib_save_last_safe_2",
                                               "copy qwib_save_last_safe qwib_save_last_safe_1",
                                               "set qwib_save_last_safe",
                                               "set qwib_save_last_safe_rotation_at",
                                               "write qwib_save"};
    ASSERT_EQ(std::vector<std::string>(store.log.end() - steps, store.log.end()), expected)
        << "the backups move by copies, the new text is written once as a backup and once as the save";
  }
  using Kind = testing::Faults::Kind;
  for (Kind kind : {Kind::Error, Kind::Quota, Kind::StopAfter}) {
    // The rotation's steps; a full store at the primary's write frees space from the backups by design.
    for (int k = 1; k < steps; ++k) {
      const std::string label = "kind " + std::to_string(static_cast<int>(kind)) + " step " + std::to_string(k);
      FakeStore store;
      ManagerRig rig(store);
      SaveManager& m = rig.make();
      twoSaves(store, rig, m);
      store.faults.kind = kind;
      store.faults.at = k;
      m.save(stateWithPlayTime(3));
      // The result is not checked because it depends on the kind: after StopAfter the fake refuses
      // the primary write too, while a single failed backup step still lets it through.
      m.flushAsync(true);
      std::set<double> held;
      for (const std::string& key : backupKeys) {
        const std::optional<std::string> text = item(store, key);
        // A gap is allowed: the oldest key is removed before the copy into it, so a cut in between
        // leaves it missing while 1 is still in its former key.
        if (!text) continue;
        // With exceptions off, broken text parses to a discarded value, which is not an object, so
        // the assertion below reports it with its label.
        const Json record = Json::parse(*text, nullptr, false);
        ASSERT_TRUE(record.is_object() && record["state"].is_object()) << label << ": " << key;
        held.insert(record["state"]["playTime"].get<double>());
      }
      const double primary = storedPlayTime(item(store, "qwib_save"));
      EXPECT_TRUE(primary == 2 || primary == 3) << label << ": " << primary;
      held.insert(primary);
      EXPECT_TRUE(held.count(1)) << label << ": the state two saves back was lost";
      EXPECT_TRUE(held.count(2)) << label << ": the state one save back was lost";
    }
  }
}

// Two forced saves a minute apart (backups 2 and 1, the primary at 2), then an unforced save of 3
// whose write is due: its first task (the state serialized) has run, no storage write yet.
void unforcedThirdSave(FakeStore& store, ManagerRig& rig, SaveManager& m) {
  for (double playTime : {1.0, 2.0}) {
    m.save(stateWithPlayTime(playTime));
    ASSERT_TRUE(m.flushAsync(true).value().ok);
    rig.clock.advance(61000);
  }
  // Starts the count and the log afresh, so that what the tests read from them belongs to the
  // third save alone.
  store.faults.ops = 0;
  store.log.clear();
  m.save(stateWithPlayTime(3));
  ASSERT_TRUE(rig.clock.runNext());
  ASSERT_TRUE(store.log.empty()) << "serialized in a task of its own";
}

// The storage writes of an unforced save, one task each, in the order of a forced one.
const std::vector<std::vector<std::string>> kSaveTasks = {
    {"remove qwib_save_last_safe_2", "copy qwib_save_last_safe_1 qwib_save_last_safe_2"},
    {"copy qwib_save_last_safe qwib_save_last_safe_1"},
    {"set qwib_save_last_safe", "set qwib_save_last_safe_rotation_at"},
    {"write qwib_save"},
};

TEST(SaveManagerTasks, EachStorageWriteOfAnUnforcedSaveRunsInATaskOfItsOwn) {
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  unforcedThirdSave(store, rig, m);
  for (const auto& task : kSaveTasks) {
    const size_t before = store.log.size();
    ASSERT_TRUE(rig.clock.runNext());
    // Compares the log entries added by this one task, so a write that moved to a neighbouring
    // task fails even if the overall order is kept.
    EXPECT_EQ(std::vector<std::string>(store.log.begin() + before, store.log.end()), task);
  }
  EXPECT_FALSE(rig.clock.runNext());
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 3);
  EXPECT_EQ(m.getPersistenceStatus().pendingWrites, 0);
}

// After each task of the save the page closes, the next task's first write is refused, or another tab
// takes over. Every backup key then holds a whole record, 1 and 2 are each kept in some key, and the
// primary save (as a reload reads it) is the old save or the new one, never a mix.
TEST(SaveManagerTasks, AnyBoundaryBetweenTasksLeavesTheOldSaveOrTheNew) {
  enum class Cut { PageClosed, NextWriteRefused, AnotherTabTookOver };
  // Ends at three finished tasks, because after the fourth the save is complete and no boundary is
  // left to cut.
  for (size_t done = 0; done < kSaveTasks.size(); ++done) {
    for (Cut cut : {Cut::PageClosed, Cut::NextWriteRefused, Cut::AnotherTabTookOver}) {
      const std::string label = std::to_string(done) + " tasks, cut " + std::to_string(static_cast<int>(cut));
      FakeStore store;
      ManagerRig rig(store);
      SaveManager& m = rig.make();
      unforcedThirdSave(store, rig, m);
      for (size_t i = 0; i < done; ++i) ASSERT_TRUE(rig.clock.runNext()) << label;
      double expected = 2;
      if (cut == Cut::PageClosed) {
        // Destroys the manager while tasks are outstanding. The clock is still run below, which
        // checks that none of them writes afterwards.
        rig.manager.reset();
      } else if (cut == Cut::AnotherTabTookOver) {
        rig.provider.invalidated();
      } else {
        store.faults.kind = testing::Faults::Kind::Error;
        store.faults.at = store.faults.ops + 1;
        // A refused backup step ends the rotation; the primary is written all the same.
        if (done + 1 < kSaveTasks.size()) expected = 3;
      }
      rig.clock.advance(0);
      std::set<double> held;
      for (const std::string key : {"qwib_save_last_safe", "qwib_save_last_safe_1", "qwib_save_last_safe_2"}) {
        const std::optional<std::string> text = item(store, key);
        if (!text) continue;
        const Json record = Json::parse(*text, nullptr, false);
        ASSERT_TRUE(record.is_object() && record["state"].is_object()) << label << ": " << key;
        held.insert(record["state"]["playTime"].get<double>());
      }
      EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), expected) << label;
      held.insert(expected);
      EXPECT_TRUE(held.count(1) && held.count(2)) << label << ": a state the rotation keeps was lost";

      store.faults = {};
      // A fresh rig over the same store plays the reload. The faults are cleared first, so the
      // stored items alone decide what loads.
      ManagerRig reloaded(store);
      EXPECT_EQ(reloaded.make().load()["playTime"], expected) << label << ": after a reload";
    }
  }
}

TEST(SaveManagerTasks, AnExitFlushFinishesASaveCutBetweenTasksAtOnceThenWritesTheNewest) {
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  unforcedThirdSave(store, rig, m);
  // Runs the first backup task, the removal and the copy into the oldest key, so three tasks are
  // left when the save of 4 arrives.
  ASSERT_TRUE(rig.clock.runNext());
  m.save(stateWithPlayTime(4));
  const size_t before = store.log.size();
  Pending<FlushResult> flushed = m.flushLifecycle("exit");
  ASSERT_TRUE(flushed.isResolved());
  EXPECT_TRUE(flushed.value().ok);
  EXPECT_EQ(std::vector<std::string>(store.log.begin() + before, store.log.end()),
            (std::vector<std::string>{"copy qwib_save_last_safe qwib_save_last_safe_1", "set qwib_save_last_safe",
                                      "set qwib_save_last_safe_rotation_at", "write qwib_save", "write qwib_save"}))
      << "the rest of the cut save, then the newest without a second rotation within the minute";
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 4);
  const size_t after = store.log.size();
  // The flush has already done the cut save's work. A task still on the clock would write the
  // older 3 over the 4 just stored.
  rig.clock.advance(0);
  EXPECT_EQ(store.log.size(), after) << "no task of the cut save is left to run later";
  const std::vector<std::string> backups = {"qwib_save_last_safe", "qwib_save_last_safe_1", "qwib_save_last_safe_2"};
  std::vector<double> kept;
  for (const std::string& key : backups) kept.push_back(Json::parse(*item(store, key))["state"]["playTime"].get<double>());
  // The cut save of 3 finished its rotation, which gives 3, 2, 1. The save of 4 came within the
  // same minute, so it is in the primary and in no backup.
  EXPECT_EQ(kept, (std::vector<double>{3, 2, 1}));
}

TEST(SaveManagerBackups, SeededFromThePrimarySaveBeforeTheFirstRotation) {
  FakeStore store;
  store.items["qwib_save"] = encodeSaveText(js::stringify(stateWithPlayTime(7)));
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  m.save(stateWithPlayTime(8));
  m.flushAsync(true);
  // The primary's 7 was taken in as a backup first, and the rotation for 8 then moved it down one
  // key. Without the seeding, writing 8 would leave no trace of the earlier save.
  const Json seeded = Json::parse(*item(store, "qwib_save_last_safe_1"));
  EXPECT_EQ(seeded["state"]["playTime"], 7);
  EXPECT_EQ(Json::parse(*item(store, "qwib_save_last_safe"))["state"]["playTime"], 8);
}

TEST(SaveManagerBackups, QuotaOnABackupTurnsBackupsOffButThePrimaryIsWritten) {
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  // The members not listed keep their defaults, so ops is 0 and the fault hits mutation number 1.
  store.faults = {testing::Faults::Kind::Quota, 1};  // the first mutation: the backup
  m.save(stateWithPlayTime(1));
  EXPECT_TRUE(m.flushAsync(true).value().ok);
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 1);
  rig.clock.advance(120000);
  const size_t before = store.log.size();
  m.save(stateWithPlayTime(2));
  m.flushAsync(true);
  // Two minutes would make a rotation due again, so a single new log entry shows that the earlier
  // quota refusal still keeps the backups off.
  ASSERT_EQ(store.log.size(), before + 1);  // only the primary write
  EXPECT_EQ(store.log.back(), "write qwib_save");
}

// Derived backups of three namespaces; the current one is "local_slot_2". Each stage frees a namespace.
struct QuotaCase {
  const char* name;
  int stagesNeeded;
  std::vector<std::string> removed;
};

TEST(SaveManagerQuota, DerivedBackupsAreRemovedInStagesUntilTheWriteFits) {
  const std::string big(400, 'x');
  // The state is filler, not a readable save. What matters is the capture time, 100 against 200
  // for the two other namespaces, and the bulk that a removal frees.
  auto record = [&](double at) { return "{\"capturedAt\":" + js::numberToString(at) + ",\"state\":\"" + big + "\"}"; };
  const std::vector<std::string> own = {"qwib_save_last_safe_local_slot_2", "qwib_save_unsafe_recovery_local_slot_2",
                                        "qwib_save_last_safe_rotation_at_local_slot_2"};
  const std::string oldest = "qwib_save_last_safe_local_slot_1", newer = "qwib_save_last_safe_u7_slot_1";
  const std::vector<QuotaCase> cases = {
      {"own namespace is enough", 1, own},
      {"then the oldest other", 2, {own[0], own[1], own[2], oldest}},
      {"then every other", 3, {own[0], own[1], own[2], oldest, newer}},
  };
  for (const QuotaCase& c : cases) {
    FakeStore store;
    ManagerRig rig(store, false, "local_slot_2");
    store.items[own[0]] = record(300);
    store.items[own[1]] = record(300);
    store.items[own[2]] = js::numberToString(rig.clock.now());  // no backup rotation in this write
    store.items[oldest] = record(100);
    store.items[newer] = record(200);
    // Another namespace's copy of an unreadable original is not a derived backup, so it has to
    // outlast even the last stage, however much room it takes.
    const std::string unreadable = "qwib_save_unreadable_recovery_5_local_slot_1";
    store.items[unreadable] = "{\"raw\":\"" + big + "\"}";
    SaveManager& m = rig.make();
    auto size = [&](const std::string& key) { return key.size() + store.items[key].size(); };
    size_t ownBytes = 0;
    for (const std::string& key : own) ownBytes += size(key);
    const size_t need = rig.provider.primaryKey().size() + m.serializeSave(stateWithPlayTime(1)).size();
    // The bytes by which the store is still too full once the own backups are gone: 0 fits
    // exactly, 1 forces the oldest out, and size(oldest) + 1 is one byte too many even after that,
    // so the third stage is needed.
    const size_t extra = c.stagesNeeded == 1 ? 0 : c.stagesNeeded == 2 ? 1 : size(oldest) + 1;
    // With 2000 bytes stored, 900 of them own, and 300 needed, the first case gets a limit of 2000
    // + 300 - 900 = 1400. Removing the own backups leaves 1100, and 1100 + 300 = 1400 passes,
    // since mutation refuses only above the limit. A limit of 1399 would refuse it.
    store.faults.quotaBytes = store.bytes() + need - ownBytes - extra;
    m.save(stateWithPlayTime(1));
    Pending<FlushResult> flushed = m.flushAsync(true);
    ASSERT_TRUE(flushed.value().ok) << c.name;
    EXPECT_EQ(storedPlayTime(item(store, rig.provider.primaryKey())), 1) << c.name;
    for (const std::string& key : {own[0], own[1], own[2], oldest, newer}) {
      const bool expectRemoved = std::find(c.removed.begin(), c.removed.end(), key) != c.removed.end();
      EXPECT_EQ(!item(store, key).has_value(), expectRemoved) << c.name << ": " << key;
    }
    EXPECT_TRUE(item(store, unreadable)) << c.name;
  }
}

TEST(SaveManagerQuota, AFullStoreKeepsTheSavePendingAndReportsQuota) {
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  // The key qwib_save takes 9 bytes by itself, so no save text fits within 10, and the store has
  // no backups whose removal could help.
  store.faults.quotaBytes = 10;
  m.save(stateWithPlayTime(1));
  Pending<FlushResult> flushed = m.flushAsync(true);
  EXPECT_FALSE(flushed.value().ok);
  EXPECT_EQ(flushed.value().error->code, "quota-exceeded");
  EXPECT_EQ(flushed.value().pendingWrites, 1);
  store.faults.quotaBytes = 0;  // space freed: the background flush writes it
  // Moves on by one interval of the manager's background flush. No new save is made, so what gets
  // written has to be the one kept pending.
  rig.clock.advance(SaveManager::safetyAutoFlushIntervalMs);
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 1);
  EXPECT_FALSE(m.getPersistenceStatus().error);
}

TEST(SaveManagerNonFinite, AStateWithNaNIsRefusedAndKeptInTheUnsafeRecord) {
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  Json state = stateWithPlayTime(1);
  // Fourteen bad values are more than the error message lists, so the shortened message and the
  // full record can be told apart.
  for (int i = 0; i < 14; ++i) state["upgrades"]["u" + std::to_string(i)] = std::numeric_limits<double>::quiet_NaN();
  m.save(state);
  Pending<FlushResult> flushed = m.flushAsync(true);
  EXPECT_FALSE(flushed.value().ok);
  EXPECT_EQ(flushed.value().pendingWrites, 1);
  const std::string message = flushed.value().error->message;
  EXPECT_EQ(message.rfind("save_contains_non_finite_numbers:state.upgrades.u0 (non-finite),", 0), 0u) << message;
  // Eleven commas separate twelve paths, so two of the fourteen are left out of the message, while
  // unsafePaths below holds all 14.
  EXPECT_EQ(std::count(message.begin(), message.end(), ','), 11);
  EXPECT_FALSE(item(store, "qwib_save"));
  const Json record = Json::parse(*item(store, "qwib_save_unsafe_recovery"));
  EXPECT_EQ(record["source"], "save");
  // JSON has no NaN, so the record keeps a small tagged object in its place and still tells which
  // kind of number it was.
  EXPECT_EQ(record["state"]["upgrades"]["u3"], (Json{{"o", "NaN"}}));
  EXPECT_EQ(record["unsafePaths"].size(), 14u);
}

TEST(SaveManagerStatus, ListenersHearAtOnceAndOnEveryChangeUntilUnsubscribed) {
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  std::vector<int> pending;
  auto unsubscribe =
      m.onPersistenceStatusChange([&](const PersistenceStatus& s) { pending.push_back(s.pendingWrites); });
  // One entry before a save is made: subscribing itself called the listener with the present
  // status.
  ASSERT_EQ(pending, (std::vector<int>{0}));
  m.save(stateWithPlayTime(1));
  EXPECT_EQ(pending.back(), 1);
  rig.clock.advance(0);
  EXPECT_EQ(pending.back(), 0);
  unsubscribe();
  const size_t heard = pending.size();
  m.save(stateWithPlayTime(2));
  EXPECT_EQ(pending.size(), heard);
}

TEST(SaveManagerTransition, SavesWaitForTheEndOfATransition) {
  FakeStore store;
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  // The handed-over state is written within the call, with no timer run, so 5 is stored before the
  // transition goes on.
  Pending<FlushResult> begun = m.beginPersistenceTransition(stateWithPlayTime(5));
  EXPECT_TRUE(begun.value().ok);
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 5);
  m.save(stateWithPlayTime(6));
  // The save of 6 is not queued, so it does not count as pending. What reaches the store after the
  // end is the state saved then, 7.
  EXPECT_EQ(m.getPersistenceStatus().pendingWrites, 0);
  m.endPersistenceTransition();
  m.save(stateWithPlayTime(7));
  rig.clock.advance(60000);
  EXPECT_EQ(storedPlayTime(item(store, "qwib_save")), 7);
}

}  // namespace
}  // namespace qwib
