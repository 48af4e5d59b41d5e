// The save-safety panel: which view a status asks for, and its local views through the running game
// (read-only recovery, a failed write) and over a persistence controller (another tab holds the save).
#include "game/persistence/save_safety_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/js_text.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/persistence/persistence_controller.h"
#include "game/persistence/save_file_transfer.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_record_store.h"
#include "game/persistence/save_text.h"
#include "game/persistence/save_timeouts.h"
#include "game/persistence/storage_backup_storage.h"

namespace qwib {
namespace {

using Items = std::map<std::string, std::string, std::less<>>;
// Read from the class rather than spelled out, so a renamed element id in the panel reaches these
// lookups by itself; kDownload is written as text and has to be changed by hand.
constexpr std::string_view kPanel = SaveSafetyPanel::kElementId;
constexpr std::string_view kPrimary = SaveSafetyPanel::kPrimaryId;
constexpr std::string_view kDownload = "save-safety-download";
// A fixed wall clock makes the download names predictable, since they end in this number, as in
// qwib_save_1800000000000.qwib.
constexpr double kClock = 1800000000000.0;

// Runs chooseSaveSafetyView over a table of statuses. The rows that combine two dangers fix the
// order: another tab beats everything else, a recovery beats a write error, and a write error
// beats browser storage alone.
TEST(SaveSafetyView, TheFirstDangerDecidesTheViewAndItsBlockingKey) {
  auto recovery = [](const char* reason, std::optional<std::string> key) {
    RecoveryState r;
    r.reason = reason;
    r.unreadableBackupKey = std::move(key);
    return r;
  };
  struct Case {
    const char* name;
    PersistenceStatus status;
    bool otherTab;
    SaveSafetyView view;
    std::string blockingKey;
    bool mirrorOnly = false;
    // Derived from blockingKey, which must therefore stay declared above it. A recovery is closed
    // under the same key it blocks with, while the other-tab view blocks but gets an empty close
    // key, because it cannot be closed. The mirror-only row is the reverse: it blocks nothing yet
    // has a close key, so it passes one explicitly.
    std::string closeKey = blockingKey == "another-tab-active" ? "" : blockingKey;
  };
  PersistenceStatus quota;
  quota.error = PersistenceError{1, "quota-exceeded", "full"};
  PersistenceStatus readOnly;
  readOnly.readOnly = true;
  readOnly.recovery = recovery("corrupt", "qwib_save_unreadable_recovery_1");
  // The error is set on purpose next to the recovery. Without it the unreadable row would not show
  // that Recovery wins over NotSaved.
  readOnly.error = PersistenceError{1, "read-failed", ""};
  PersistenceStatus uncopied = readOnly;
  // With no backup key the last part of the blocking key is left empty but its colon stays, giving
  // "recovery:read-failed:".
  uncopied.recovery = recovery("read-failed", std::nullopt);
  const Case cases[] = {
      {"all well", {}, false, SaveSafetyView::None, ""},
      {"storage full", quota, false, SaveSafetyView::NotSaved, ""},
      {"unreadable", readOnly, false, SaveSafetyView::Recovery, "recovery:corrupt:qwib_save_unreadable_recovery_1"},
      {"unreadable, no stored copy", uncopied, false, SaveSafetyView::Recovery, "recovery:read-failed:"},
      {"another tab over everything", readOnly, true, SaveSafetyView::OtherTab, "another-tab-active"},
      {"another tab", {}, true, SaveSafetyView::OtherTab, "another-tab-active"},
      {"browser storage alone", {}, false, SaveSafetyView::MirrorOnly, "", true, "mirror-only"},
      {"a failed write over browser storage alone", quota, false, SaveSafetyView::NotSaved, "", true},
      {"another tab over browser storage alone", {}, true, SaveSafetyView::OtherTab, "another-tab-active", true},
  };
  for (const Case& c : cases) {
    const SaveSafetyChoice choice = chooseSaveSafetyView(c.status, c.otherTab, c.mirrorOnly);
    EXPECT_EQ(choice.view, c.view) << c.name;
    EXPECT_EQ(choice.blockingKey, c.blockingKey) << c.name;
    EXPECT_EQ(choice.closeKey, c.closeKey) << c.name;
  }
}

// A complete game running on a fake page, so the panel is reached through the game's own wiring.
// The game is built on page.browser and given a pointer to the profiler, so both are declared
// before it and are destroyed after it.
struct PanelPage {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  explicit PanelPage(const Items& items) {
    page.serveSheets();
    // The stored items and the clock have to be in place before the game is built and started,
    // because loading the save is what decides whether it opens in recovery.
    page.storage.area(StorageArea::Local).items = items;
    page.timers.setWallClock(kClock);
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 7;
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    EXPECT_TRUE(page.finishLoading(*game));
  }
  FakeStorage::Area& local() { return page.storage.area(StorageArea::Local); }
  // Tells three states apart: "(no panel)" when nothing is mounted, an empty string when the panel
  // is hidden, and otherwise the name in data-view. A check for "" thus also proves that the panel
  // exists.
  std::string view() {
    const FakeDom::Node* panel = page.dom.find(kPanel);
    if (!panel) return "(no panel)";
    return panel->attribute("hidden") ? "" : panel->attribute("data-view").value_or("");
  }
  // Needs a mounted panel, as the result of find is used without a null check; the tests assert
  // view() first.
  std::string text() { return page.dom.find(kPanel)->textContent(); }
  bool shows(std::string_view part) { return text().find(part) != std::string::npos; }
  // Reads the code of the failed operation out of the panel's HTML. The 11 is the length of
  // data-code=" including its quote, so the result runs from there to the next quote. With no such
  // attribute it is empty, meaning no operation error is shown.
  std::string operationError() {
    const FakeDom::Node* line = page.dom.find(kPanel);
    std::string html = FakeDom::serialize(*line);
    const size_t at = html.find("data-code=\"");
    return at == std::string::npos ? "" : html.substr(at + 11, html.find('"', at + 11) - at - 11);
  }
  void click(std::string_view id) {
    ASSERT_TRUE(page.dom.click(id)) << id;
    // Gives work due at the present moment a chance to run before the caller looks at the page,
    // without moving the clock that the file names depend on.
    page.timers.advance(0);
  }
};

// JSON cut off right after an opening brace, so parsing it must fail. The tests also compare
// against it to see that the original was kept to the letter.
const char* kUnreadable = "{\"resources\": {";

TEST(SaveSafetyPanel, AnUnreadableSaveStartsAfreshOnlyAfterTheOriginalIsKept) {
  PanelPage p(Items{{std::string(kSaveStorageKey), kUnreadable}});
  ASSERT_EQ(p.view(), "recovery");
  const FakeDom::Node* panel = p.page.dom.find(kPanel);
  EXPECT_EQ(panel->attribute("role"), "dialog");
  EXPECT_EQ(panel->attribute("aria-modal"), "true");
  EXPECT_TRUE(p.shows("SAVE RECOVERY"));
  EXPECT_TRUE(p.shows("The save could not be read. The game is read-only to prevent an overwrite."));
  EXPECT_TRUE(p.page.dom.exists(SaveSafetyPanel::kCloseId));
  EXPECT_EQ(p.page.dom.find(kPrimary)->textContent(), "START NEW SAVE");
  EXPECT_EQ(p.page.dom.find(kDownload)->textContent(), "DOWNLOAD ORIGINAL");

  // Declined: nothing is written.
  p.game->state().playTime = 90;
  // No answer has been set for the confirm dialog yet, and the fake then declines. The play time
  // of 90 set above must not reach the storage through this click.
  p.click(kPrimary);
  EXPECT_EQ(p.page.windows.confirmsAsked().back(),
            "The original file will remain available for download. Start a new save?");
  EXPECT_EQ(p.local().items[std::string(kSaveStorageKey)], kUnreadable);
  EXPECT_TRUE(p.page.files.downloads().empty());

  // Accepted: the original goes out first, then the game's state is the save.
  p.page.windows.setConfirmAnswer(true);
  // The same click with the answer now yes. The stored play time becomes 90, which shows that the
  // running game's state is written and not the unreadable text.
  p.click(kPrimary);
  ASSERT_EQ(p.page.files.downloads().size(), 1u);
  EXPECT_EQ(p.page.files.downloads()[0].fileName, "qwib_save_before_new_save_1800000000000.qwib");
  EXPECT_EQ(p.page.files.downloads()[0].text, kUnreadable);
  EXPECT_FALSE(p.game->saveManager().readOnly());
  EXPECT_EQ(parseSaveJson(p.local().items[std::string(kSaveStorageKey)])["playTime"], 90);
  EXPECT_EQ(p.view(), "");
}

TEST(SaveSafetyPanel, TheRecoveredCopyIsRefusedWhileTheOriginalIsNeitherStoredNorDownloaded) {
  // The safe backup wraps the state together with its capture time. Its play time of 4000 is the
  // mark by which the test recognises the recovered copy, first in the running game and at the end
  // in the storage.
  Json backup = Json::object();
  backup["capturedAt"] = 1;
  backup["state"] = Json{{"saveVersion", 14}, {"playTime", 4000}, {"resources", Json::object()}};
  PanelPage p(Items{{std::string(kSaveStorageKey), kUnreadable}, {std::string(kSafeBackupKey), js::stringify(backup)}});
  ASSERT_EQ(p.view(), "recovery");
  EXPECT_EQ(p.game->state().playTime, 4000);
  EXPECT_TRUE(p.shows("A safe copy was loaded"));
  EXPECT_EQ(p.page.dom.find(kPrimary)->textContent(), "USE RECOVERED COPY");

  // The stored copy is gone and the storage is full: the original would be lost.
  const std::string copyKey = *p.game->saveManager().getPersistenceStatus().recovery->unreadableBackupKey;
  // Closes both ways of keeping the original: its stored copy is erased, and with the quota on a
  // new copy cannot be written either. Using the recovered copy would now overwrite the last
  // original, so the click has to be refused.
  p.local().items.erase(copyKey);
  p.local().quotaWrites = true;
  p.click(kPrimary);
  EXPECT_EQ(p.operationError(), "save_unreadable_copy_unavailable");
  EXPECT_TRUE(p.shows("The operation did not complete. No copy was deleted."));
  EXPECT_TRUE(p.game->saveManager().readOnly());
  // The refusal must leave the main key untouched, since at this point it holds the only original.
  EXPECT_EQ(p.local().items[std::string(kSaveStorageKey)], kUnreadable);

  // Downloading the original keeps it; then the recovered copy may become the save.
  p.click(kDownload);
  ASSERT_EQ(p.page.files.downloads().size(), 1u);
  EXPECT_EQ(p.page.files.downloads()[0].fileName, "qwib_save_unreadable_1800000000000.qwib");
  EXPECT_EQ(p.page.files.downloads()[0].text, kUnreadable);
  // A successful download also clears the error left by the refused attempt.
  EXPECT_EQ(p.operationError(), "");
  // Writing has to work again, because using the recovered copy stores it under the main key. The
  // erased copy is not restored, so it is the download alone that now permits the overwrite.
  p.local().quotaWrites = false;
  p.click(kPrimary);
  EXPECT_EQ(p.view(), "");
  EXPECT_EQ(parseSaveJson(p.local().items[std::string(kSaveStorageKey)])["playTime"], 4000);
}

TEST(SaveSafetyPanel, ClosingHidesARecoveryUntilThePanelIsAskedFor) {
  PanelPage p(Items{{std::string(kSaveStorageKey), kUnreadable}});
  ASSERT_EQ(p.view(), "recovery");
  EXPECT_EQ(p.page.dom.find(SaveSafetyPanel::kCloseId)->attribute("title"), "Close without choosing");
  p.click(SaveSafetyPanel::kCloseId);
  EXPECT_EQ(p.view(), "");
  // A save attempt gives the panel a chance to refresh. The danger is still the same one that was
  // closed, so it must stay hidden.
  p.game->save(true);
  EXPECT_EQ(p.view(), "");
  // The show event overrides the earlier closing; the recovery itself was never resolved.
  p.page.windows.fire(SaveSafetyPanel::kShowEvent);
  EXPECT_EQ(p.view(), "recovery");
}

TEST(SaveSafetyPanel, AFullStorageShowsTheNotSavedViewUntilARetrySucceeds) {
  PanelPage p(Items{});
  // A save that works first proves the view is empty beforehand, so the later one is caused by the
  // full storage.
  p.game->save(true);
  ASSERT_EQ(p.view(), "");
  p.local().quotaWrites = true;
  p.game->state().playTime = 77;
  p.game->save(true);
  ASSERT_EQ(p.view(), "not-saved");
  const FakeDom::Node* panel = p.page.dom.find(kPanel);
  EXPECT_EQ(panel->attribute("data-error"), "quota-exceeded");
  // A failed write is announced as a status without a close button, unlike the recovery, which is
  // a modal dialog that can be closed.
  EXPECT_EQ(panel->attribute("role"), "status");
  EXPECT_FALSE(p.page.dom.exists(SaveSafetyPanel::kCloseId));
  EXPECT_TRUE(p.shows("PROGRESS NOT SAVED"));

  // The storage is still full, so the retry fails and the view stays with its own error code.
  p.click(kPrimary);
  EXPECT_EQ(p.operationError(), "save_retry_failed");
  p.click(kDownload);
  ASSERT_EQ(p.page.files.downloads().size(), 1u);
  EXPECT_EQ(p.page.files.downloads()[0].fileName, "qwib_save_1800000000000.qwib");
  // The download takes the running state and not the stored one: 77 was never written, as the
  // storage was already full when it was set.
  EXPECT_EQ(parseSaveJson(p.page.files.downloads()[0].text)["playTime"], 77);

  p.local().quotaWrites = false;
  p.click(kPrimary);
  EXPECT_EQ(p.view(), "");
  EXPECT_EQ(parseSaveJson(p.local().items[std::string(kSaveStorageKey)])["playTime"], 77);
}

// One tab of an origin with its own controller, save manager and panel.
struct PanelOrigin {
  // What the tabs of one origin have in common: local storage, database contents and locks. It is
  // passed by reference and must outlive the tabs.
  FakeStorage localHolder;
  FakeRecordDb::Data data;
  FakeLocks::Registry locks;
  int nextId = 1;
};

// Wires up by hand what a page needs for the panel, from the fakes up to the panel itself. Lambdas
// capture this and the parts hold pointers to each other, so a tab must stay where it was built.
struct PanelTab {
  explicit PanelTab(PanelOrigin& origin) : recordDb(origin.data), locks(origin.locks), randomIds(origin.nextId) {
    // Taken after randomIds was built: the first tab is given 1 and the second 11, so two tabs do
    // not start from the same id.
    origin.nextId += 10;
    storage.shareLocalArea(origin.localHolder);
    timers.setWallClock(kClock);
    browser.storage = &storage;
    browser.dom = &dom;
    browser.timers = &timers;
    browser.windows = &windows;
    browser.hostChannel = &host;
    browser.files = &files;
    store = std::make_unique<SaveRecordStore>(storage, &recordDb, timers);
    PersistenceControllerPorts ports;
    ports.storage = &storage;
    ports.timers = &timers;
    ports.windows = &windows;
    ports.pageEvents = &events;
    ports.randomIds = &randomIds;
    ports.locks = &locks;
    controller = std::make_unique<PersistenceController>(*store, ports);
    // The controller has to be prepared before the manager loads through it, and the fakes must
    // settle this at once, since nothing here advances the timers.
    EXPECT_TRUE(controller->prepare().isResolved());
    SaveManagerEnv env;
    env.nowMs = [this] { return timers.wallClockMs(); };
    env.timeouts = &timeouts;
    env.storage = &backups;
    env.backgroundFlush = false;
    manager = std::make_unique<SaveManager>(
        [] {
          return Json{{"saveVersion", 14}, {"playTime", 0}};
        },
        *controller, env);
    manager->load();
    SaveTransferHost transferHost;
    transferHost.currentState = [] { return Json{{"saveVersion", 14}, {"playTime", 5}}; };
    transfer = std::make_unique<SaveFileTransfer>(browser, *manager, *controller, transferHost);
    SaveSafetyPorts safety{manager.get(), controller.get(), transfer.get(), transferHost.currentState};
    panel = std::make_unique<SaveSafetyPanel>(browser, safety);
  }
  std::string view() {
    const FakeDom::Node* node = dom.find(kPanel);
    return !node || node->attribute("hidden") ? "" : node->attribute("data-view").value_or("");
  }

  // The order of the members matters. The timeouts and backups refer to the timers and storage
  // above them, and the objects at the end point to the fakes, so the panel goes first and the
  // fakes last on destruction.
  FakeStorage storage;
  FakeRecordDb recordDb;
  FakeLocks locks;
  FakeRandomIds randomIds;
  FakeTimers timers;
  FakeWindows windows;
  FakePageEvents events;
  FakeDom dom;
  FakeHostChannel host{false};
  FakeFiles files;
  Browser browser;
  TimersSaveTimeouts timeouts{timers};
  StorageBackupStorage backups{storage};
  std::unique_ptr<SaveRecordStore> store;
  std::unique_ptr<PersistenceController> controller;
  std::unique_ptr<SaveManager> manager;
  std::unique_ptr<SaveFileTransfer> transfer;
  std::unique_ptr<SaveSafetyPanel> panel;
};

TEST(SaveSafetyPanel, AnotherTabHoldsTheSaveUntilThisOneTakesOver) {
  PanelOrigin origin;
  PanelTab a(origin);
  EXPECT_EQ(a.view(), "");
  // One panel per page: b's mount replaces a's, since both tabs live in this process.
  PanelTab b(origin);
  EXPECT_FALSE(a.dom.exists(kPanel));
  ASSERT_EQ(b.view(), "other-tab");
  EXPECT_FALSE(b.dom.exists(SaveSafetyPanel::kCloseId)) << "the other-tab view cannot be closed";
  EXPECT_NE(b.dom.find(kPanel)->textContent().find("QWIB IS ALREADY OPEN"), std::string::npos);

  // Checking again while the first tab still holds the lease fails and reloads nothing.
  ASSERT_TRUE(b.dom.click(SaveSafetyPanel::kSecondaryId));
  // Lets the check run its course. The first tab has not given way, so the result is an error and
  // the page must not reload.
  b.timers.advance(1000);
  EXPECT_EQ(b.panel->operationError(), "another_tab_still_active");
  EXPECT_EQ(b.windows.reloads(), 0);

  // Continuing here asks first; accepted, the first tab yields and this page reloads.
  ASSERT_TRUE(b.dom.click(kPrimary));
  EXPECT_EQ(b.windows.confirmsAsked().back(),
            "Continue in this tab? The other tab will be paused automatically, and changes it has not saved yet may be "
            "lost.");
  // Declining the question leaves nothing under way, so the button can be used again.
  EXPECT_FALSE(b.panel->busy());
  b.windows.setConfirmAnswer(true);
  ASSERT_TRUE(b.dom.click(kPrimary));
  EXPECT_TRUE(b.panel->busy());
  // The two tabs have separate event fakes, so the storage event that a browser would send to the
  // other tab is handed over here. It comes between the click and the advance, while b is still
  // waiting for the first tab to yield.
  a.events.fireStorage({std::string("qwib_save_active_tab_local"), std::nullopt});
  b.timers.advance(100);
  EXPECT_EQ(b.panel->operationError(), "");
  EXPECT_EQ(b.windows.reloads(), 1);
  // The roles have changed: the first tab now sees itself as the one that is shut out.
  EXPECT_TRUE(a.controller->getStatus().anotherTabActive);
}

}  // namespace
}  // namespace qwib
