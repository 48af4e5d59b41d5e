/*
 * Checks what a SaveManager makes of the stored save when a page starts: a readable save loads,
 * and an unreadable one puts the manager in read-only recovery on a backup or the defaults. A test
 * fills a FakeStore, builds a ManagerRig over it, calls load, then compares the returned state,
 * the recovery status and what the store holds afterwards. The store outlives the rig, so a second
 * rig over the same store plays the next page. The fault test uses that to break one page's save
 * and load it on the next.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/base/js_text.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_parse.h"
#include "game/persistence/save_text.h"
#include "tests/persistence/save_manager_rig.h"

namespace qwib {
namespace {

using testing::FakeStore;
using testing::Faults;
using testing::ManagerRig;
using testing::stateWithPlayTime;
using testing::storedPlayTime;

// Looks the key up with find, because operator[] would insert an empty item and change the store
// under test. A missing key gives nullopt, distinct from a stored empty string.
std::optional<std::string> storedItem(FakeStore& store, const std::string& key) {
  auto it = store.items.find(key);
  return it == store.items.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::string safeRecord(const Json& state, double at) {
  return js::stringify(Json{{"capturedAt", at}, {"state", state}});
}

TEST(SaveManagerLoad, EmptyOrMissingSaveLoadsDefaultsWithoutRecovery) {
  for (const char* stored : std::vector<const char*>{"", nullptr}) {
    FakeStore store;
    if (stored) store.items["qwib_save"] = stored;
    ManagerRig rig(store);
    SaveManager& m = rig.make();
    EXPECT_EQ(m.load()["playTime"], 0);
    EXPECT_FALSE(m.readOnly());
  }
}

TEST(SaveManagerLoad, PlainAndScrambledSavesLoad) {
  for (bool scrambled : {false, true}) {
    FakeStore store;
    const std::string json = js::stringify(stateWithPlayTime(42));
    store.items["qwib_save"] = scrambled ? encodeSaveText(json) : json;
    ManagerRig rig(store);
    SaveManager& m = rig.make();
    const Json state = m.load();
    EXPECT_EQ(state["playTime"], 42);
    EXPECT_EQ(state["saveVersion"], 14);
    EXPECT_FALSE(m.readOnly());
  }
}

// Each unreadable primary save enters read-only recovery on the newest readable safe backup.
struct ReasonCase {
  const char* name;
  const char* stored;  // null: the read itself fails
  bool pendingRead;
  const char* reason;
  // An object without a version expects 0. Text that yields no object, such as [1,2], and a failed
  // read both expect nullopt.
  std::optional<int> sourceVersion;
};

TEST(SaveManagerRecovery, EachReasonRecoversOnTheNewestReadableBackup) {
  const std::vector<ReasonCase> cases = {
      {"no shape keys", "{\"saveVersion\":3,\"foo\":1}", false, "invalid-shape", 3},
      {"no shape keys, no version", "{\"foo\":1}", false, "invalid-shape", 0},
      {"array", "[1,2]", false, "invalid-shape", std::nullopt},
      {"not JSON", "{\"playTime\":", false, "corrupt", std::nullopt},
      {"junk base64", "@@not a save@@", false, "corrupt", std::nullopt},
      {"newer format", "{\"saveVersion\":15,\"playTime\":5}", false, "future-version", 15},
      {"read throws", nullptr, false, "read-failed", std::nullopt},
      {"read pending", "{\"playTime\":5}", true, "read-failed", std::nullopt},
  };
  for (const ReasonCase& c : cases) {
    for (bool withBackup : {false, true}) {
      FakeStore store;
      if (c.stored) store.items["qwib_save"] = c.stored;
      if (withBackup) {
        store.items["qwib_save_last_safe"] = "{\"capturedAt\":9,\"state\":\"broken\"}";  // unreadable: skipped
        // The broken record above has the latest capture time, 9, so load has to go past it to
        // this one: 30 is expected, not the older 20 and not the default 0.
        store.items["qwib_save_last_safe_1"] = safeRecord(stateWithPlayTime(30), 8);
        store.items["qwib_save_last_safe_2"] = safeRecord(stateWithPlayTime(20), 7);
      }
      ManagerRig rig(store);
      rig.provider.readThrows = !c.stored;
      rig.provider.readPending = c.pendingRead;
      SaveManager& m = rig.make();
      const Json state = m.load();
      const std::string label = std::string(c.name) + (withBackup ? " with backup" : "");
      EXPECT_EQ(state["playTime"], withBackup ? 30 : 0) << label;
      ASSERT_TRUE(m.readOnly()) << label;
      const RecoveryState recovery = *m.getPersistenceStatus().recovery;
      EXPECT_EQ(recovery.reason, c.reason) << label;
      EXPECT_EQ(recovery.sourceVersion, c.sourceVersion) << label;
      EXPECT_EQ(recovery.loadedSafeBackup, withBackup) << label;
      ASSERT_TRUE(recovery.unreadableBackupKey) << label;
      const Json copy = Json::parse(*storedItem(store, *recovery.unreadableBackupKey));
      // The copy keeps the exact text that was read. A read that threw or stayed pending gave no
      // text, so null is expected even though the pending case has text in the store.
      EXPECT_EQ(copy["raw"], c.stored && !c.pendingRead ? Json(c.stored) : Json(nullptr)) << label;
      if (std::string(c.reason) == "read-failed") {
        EXPECT_EQ(m.getPersistenceStatus().error->code, "read-failed");
      }

      // Read-only: nothing is written over what is stored.
      m.save(stateWithPlayTime(99));
      m.flushAsync(true);
      // Two minutes is twice the spacing of ordinary saves, so a write left waiting on a timer
      // would have come due before the next check.
      rig.clock.advance(120000);
      EXPECT_EQ(storedItem(store, "qwib_save"), c.stored ? std::optional<std::string>(c.stored) : std::nullopt)
          << label;
    }
  }
}

TEST(SaveManagerRecovery, OneStoredCopyPerDistinctUnreadableText) {
  FakeStore store;
  store.items["qwib_save"] = "{broken";
  std::string firstKey;
  for (int page = 0; page < 3; ++page) {
    ManagerRig rig(store);
    // Each page starts a second after the one before, so a key made anew from the time would
    // differ from the first page's key.
    rig.clock.setNow(1700000000000.0 + page * 1000);
    SaveManager& m = rig.make();
    m.load();
    const std::string key = *m.getPersistenceStatus().recovery->unreadableBackupKey;
    if (page == 0) firstKey = key;
    EXPECT_EQ(key, firstKey);
  }
  int copies = 0;
  for (const auto& [key, value] : store.items) copies += key.rfind("qwib_save_unreadable_recovery_", 0) == 0;
  EXPECT_EQ(copies, 1);
}

TEST(SaveManagerRecovery, UnreadableTextStaysInMemoryUntilStoredOrDownloaded) {
  FakeStore store;
  store.items["qwib_save"] = "{broken";
  ManagerRig rig(store);
  store.faults.quotaBytes = 1;  // every new item is refused
  SaveManager& m = rig.make();
  m.load();
  RecoveryState recovery = *m.getPersistenceStatus().recovery;
  EXPECT_FALSE(recovery.unreadableBackupKey);  // not claimed when it was not stored
  EXPECT_EQ(recovery.unreadableText, "{broken");

  // Both ways out of recovery would overwrite the original, so they are refused while its text is
  // neither stored as a copy nor downloaded.
  EXPECT_FALSE(m.confirmRecovery(stateWithPlayTime(1)));
  EXPECT_EQ(m.resetToDefault().value().error->message, "save_unreadable_copy_unavailable");
  EXPECT_TRUE(m.readOnly());
  EXPECT_EQ(storedItem(store, "qwib_save"), "{broken");

  // Space comes back: confirming stores the copy first, then writes over the primary.
  store.faults.quotaBytes = 0;
  EXPECT_TRUE(m.confirmRecovery(stateWithPlayTime(1)));
  rig.clock.advance(0);
  EXPECT_EQ(storedPlayTime(storedItem(store, "qwib_save")), 1);
  bool kept = false;
  for (const auto& [key, value] : store.items)
    kept = kept || (key.rfind("qwib_save_unreadable_recovery_", 0) == 0 && Json::parse(value)["raw"] == "{broken");
  EXPECT_TRUE(kept);
}

TEST(SaveManagerRecovery, ADownloadedOriginalLetsTheResetGoOn) {
  FakeStore store;
  store.items["qwib_save"] = "{broken";
  ManagerRig rig(store);
  store.faults.quotaBytes = 1;
  SaveManager& m = rig.make();
  m.load();
  m.markUnreadableCopyDownloaded();
  store.faults.quotaBytes = 0;
  store.faults.kind = Faults::Kind::Error;  // the next copy attempt would fail: the download suffices
  // `ops` counts the mutations so far, so ops + 1 arms the fault for the very next one, which a
  // new attempt to store the copy would hit.
  store.faults.at = store.faults.ops + 1;
  Pending<FlushResult> reset = m.resetToDefault();
  EXPECT_FALSE(m.readOnly());
  EXPECT_EQ(rig.provider.flushes.back(), "critical");
  EXPECT_TRUE(reset.isResolved());
}

TEST(SaveManagerRecovery, ANewerFormatSaveStaysByteIdenticalDuringPlay) {
  FakeStore store;
  const std::string newer = encodeSaveText("{\"saveVersion\":15,\"playTime\":500,\"resources\":{}}");
  store.items["qwib_save"] = newer;
  ManagerRig rig(store, /*worker=*/true);
  SaveManager& m = rig.make();
  m.load();
  // Ten saves ten seconds apart cover 100 seconds, past the one-minute spacing, so an ordinary
  // write would have come due if read-only did not hold it back.
  for (int i = 0; i < 10; ++i) {
    m.save(stateWithPlayTime(i));
    rig.clock.advance(10000);
  }
  m.flushLifecycle("exit");
  m.flushLifecycle("background");
  // Compares the encoded text, not the parsed state, so a rewrite with equal contents but other
  // bytes would fail too.
  EXPECT_EQ(storedItem(store, "qwib_save"), newer);
  EXPECT_EQ(rig.provider.writes, 0);
}

TEST(SaveManagerLoad, NonFiniteNumbersBecomeTheDefaultsValuesElseZero) {
  // A number that is non-finite in the state is repaired path by path; a stored 1e999 reads as
  // Infinity, as a browser reads it, and is repaired the same way.
  const double inf = std::numeric_limits<double>::infinity();
  Json state = stateWithPlayTime(1);
  state["playTime"] = inf;
  state["player"]["x"] = -inf;
  state["upgrades"]["u"] = inf;
  EXPECT_EQ(repairNonFiniteNumbers(state, testing::defaultTestState()),
            (std::vector<std::string>{"state.playTime", "state.player.x", "state.upgrades.u"}));
  EXPECT_EQ(state["playTime"], 0);
  EXPECT_EQ(state["player"]["x"], 10);   // the default's value at that path
  EXPECT_EQ(state["upgrades"]["u"], 0);  // no default there

  FakeStore store;
  // 1e999 is past the largest double, about 1.8e308, yet it is valid JSON, so the save counts as
  // readable: the number is repaired and no recovery starts.
  store.items["qwib_save"] = "{\"saveVersion\":14,\"playTime\":1e999,\"resources\":{}}";
  ManagerRig rig(store);
  SaveManager& m = rig.make();
  const Json loaded = m.load();
  EXPECT_FALSE(m.readOnly());
  EXPECT_EQ(loaded["playTime"], 0);
}

TEST(SaveManagerLoad, LoadAsyncWaitsForAPendingRead) {
  FakeStore store;
  ManagerRig rig(store);
  struct LaterProvider : testing::FakeSaveProvider {
    using FakeSaveProvider::FakeSaveProvider;
    // The test resolves this member after read has handed out a copy, so it counts on copies of a
    // Pending settling together.
    Pending<std::optional<std::string>> answer;
    SaveRead read(std::string_view, const WriteContext*) override { return SaveRead::later(answer); }
  } provider(store);
  SaveManagerEnv env;
  env.nowMs = [&] { return rig.clock.now(); };
  env.timeouts = &rig.clock;
  env.storage = &rig.storage;
  // Declared after the rig and the provider, so it is destroyed before the objects it refers to.
  SaveManager m(testing::defaultTestState, provider, env);
  Pending<Json> loaded = m.loadAsync();
  EXPECT_FALSE(loaded.settled());
  provider.answer.resolve(encodeSaveText(js::stringify(stateWithPlayTime(12))));
  ASSERT_TRUE(loaded.isResolved());
  EXPECT_EQ(loaded.value()["playTime"], 12);
  EXPECT_FALSE(m.readOnly());
}

// Fault injection over every storage mutation of a save: the k-th fails (error, quota) or the page stops
// right after it. The next page loads the previous or the new save whole.
TEST(SaveManagerFaults, TheNextPageLoadsThePreviousOrTheNewSaveWhole) {
  // Leaves a clean save of 100 and destroys its rig, so the store alone carries over. A failed
  // ASSERT in here returns from the lambda, not from the test.
  auto firstPage = [](FakeStore& store) {
    ManagerRig rig(store);
    SaveManager& m = rig.make();
    m.load();
    m.save(stateWithPlayTime(100));
    ASSERT_TRUE(m.flushAsync(true).value().ok);
  };
  // How many mutations a clean second save makes (backups and primary).
  int mutations = 0;
  {
    FakeStore store;
    firstPage(store);
    ManagerRig rig(store);
    // A new rig's clock starts at the same fixed time, so two minutes are added to put this page
    // after the first and past the one-minute limit on backup rotation.
    rig.clock.advance(120000);
    SaveManager& m = rig.make();
    m.load();
    const int before = store.faults.ops;
    m.save(stateWithPlayTime(200));
    m.flushAsync(true);
    mutations = store.faults.ops - before;
  }
  // Guards the loops below: if a save stopped making its backup mutations, too few fault points
  // would be tried.
  ASSERT_GE(mutations, 4);
  for (Faults::Kind kind : {Faults::Kind::Error, Faults::Kind::Quota, Faults::Kind::StopAfter}) {
    for (int k = 1; k <= mutations; ++k) {
      FakeStore store;
      firstPage(store);
      {
        ManagerRig rig(store);
        rig.clock.advance(120000);
        SaveManager& m = rig.make();
        m.load();
        store.faults.kind = kind;
        // Armed after load, so earlier mutations are left out of the count. With ops at 6 and k at
        // 2, the eighth mutation is hit.
        store.faults.at = store.faults.ops + k;
        m.save(stateWithPlayTime(200));
        Pending<FlushResult> flushed = m.flushAsync(true);
        if (!flushed.value().ok) {
          EXPECT_EQ(flushed.value().pendingWrites, 1);  // kept for a later flush
        }
      }
      // Clears the armed fault and also `stopped`, which would otherwise refuse the next page's
      // mutations.
      store.faults = {};
      ManagerRig next(store);
      next.clock.advance(240000);
      SaveManager& m = next.make();
      const Json state = m.load();
      const std::string label = "kind " + std::to_string(static_cast<int>(kind)) + " op " + std::to_string(k);
      EXPECT_FALSE(m.readOnly()) << label;
      const double playTime = state["playTime"].get<double>();
      EXPECT_TRUE(playTime == 100 || playTime == 200) << label << ": " << playTime;
      // stateWithPlayTime sets popcorn to twice the play time, so 100 goes with 200 and 200 with
      // 400. Parts of two saves mixed together would break the pair.
      EXPECT_EQ(state["resources"]["popcorn"], playTime * 2) << label;
    }
  }
}

}  // namespace
}  // namespace qwib
