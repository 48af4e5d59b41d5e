// Save files through the running game: hostile imports are refused with the current save untouched, an
// accepted import downloads the backup first and confirms the new save by reading it back, and a storage
// fault anywhere in an import leaves the previous or the new save whole for the next page.
#include "game/persistence/save_file_transfer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/js_text.h"
#include "game/browser/fake/fake_faults.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/expedition/expedition_manager.h"
#include "game/persistence/page_persistence.h"
#include "game/persistence/persistence_controller.h"
#include "game/persistence/save_export_notice.h"
#include "game/persistence/save_import_check.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_text.h"
#include "game/ui/game_messages.h"

namespace qwib {
namespace {

using Items = std::map<std::string, std::string, std::less<>>;
constexpr std::string_view kInput = SaveFileTransfer::kImportInputId;
constexpr const char* kInvalidText = "This file is not a valid Qwib save or exceeds the 2 MiB limit.";

// Runs the real game on a fake browser page with a fixed clock and random seed. The order of the
// members matters: they are destroyed in reverse, so the game goes first, then the persistence
// whose controller it was given, then the profiler and the page.
struct TransferPage {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<PagePersistence> persistence;
  std::unique_ptr<Game> game;

  // Storage, database mode and clock are set before the game is built, because it loads its save
  // while starting. With `controller` the game saves through PagePersistence, which has to be
  // prepared before the game is given a pointer to its controller.
  explicit TransferPage(const Items* items = nullptr, double wallClock = 1800000000000.0, bool controller = false,
                        FakeRecordDb::OpenMode database = FakeRecordDb::OpenMode::Succeed) {
    page.serveSheets();
    if (items) local().items = *items;
    page.recordDb.setOpenMode(database);
    page.timers.setWallClock(wallClock);
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 7;
    if (controller) {
      persistence = std::make_unique<PagePersistence>(page.browser, false);
      Pending<Done> prepared = persistence->prepare();
      // Preparing goes on only while the fake timers are advanced: at most 50 steps of 10 ms, 500
      // ms of page time, before the check below fails.
      for (int i = 0; i < 50 && !prepared.settled(); ++i) page.timers.advance(10);
      EXPECT_TRUE(prepared.isResolved());
      options.saveProvider = &persistence->controller();
      options.persistenceController = &persistence->controller();
    }
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    EXPECT_TRUE(page.finishLoading(*game));
  }
  FakeStorage::Area& local() { return page.storage.area(StorageArea::Local); }
  std::optional<std::string> stored() {
    auto it = local().items.find(kSaveStorageKey);
    return it == local().items.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  double storedPlayTime() {
    const std::optional<std::string> text = stored();
    return text ? parseSaveJson(*text).value("playTime", -1.0) : -1;
  }
  // Chooses the file in the game's input, as a player does, and lets every answer arrive.
  std::optional<ImportResult> importFile(const std::string& text, std::optional<double> size = std::nullopt,
                                         bool accept = true) {
    // The answer to the confirm question and the chosen file have to be in place before the change
    // event, which starts the import. `size` is the size the file claims, which may differ from
    // the length of `text`.
    page.windows.setConfirmAnswer(accept);
    page.files.choose(kInput, "picked.qwib", text, size);
    // Counted before the event, so an import that settles inside the event handler itself is seen
    // and the loop below is skipped.
    const int before = game->saveFiles().inputImportsSettled();
    DomEvent change;
    change.type = "change";
    EXPECT_TRUE(page.dom.userEvent(kInput, change));
    // Each round delivers the file reads and then runs what is due without moving the clock, so
    // time stamps in file names stay as the test set them. Twenty rounds bound the wait when an
    // import hangs.
    for (int i = 0; i < 20 && game->saveFiles().inputImportsSettled() == before; ++i) {
      page.files.settleReads();
      page.timers.advance(0);
    }
    EXPECT_EQ(game->saveFiles().inputImportsSettled(), before + 1) << "the import never settled";
    EXPECT_FALSE(page.files.hasChosen(kInput)) << "the input was not cleared";
    // Empty when the import ended without a result, as when the player declines or an Expedition
    // run blocks it; a refused file has a result with ok false and a reason.
    return game->saveFiles().lastInputImport();
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const RoomMessage& m : game->multiplayerMessages().list()) out.push_back(m.text);
    return out;
  }
};

// A full save of the game's own shape with the given play time, in the byte form.
std::string saveWithPlayTime(TransferPage& p, double playTime) {
  // Goes through the game's own serialiser, so the file has the members a real save has. Only the
  // copy gets the new playTime: the running game keeps its own, which lets the tests tell the
  // imported state from the current one.
  Json state = parseSaveJson(p.game->saveManager().serializeSave(stateToJson(p.game->state())));
  state["playTime"] = playTime;
  return encodeSaveText(js::stringify(state));
}

TEST(SaveImport, HostileFilesAreInvalidAndLeaveTheCurrentSaveUntouched) {
  TransferPage p;
  p.game->state().playTime = 500;
  p.game->save(true);
  const std::optional<std::string> before = p.stored();
  ASSERT_TRUE(before);
  std::string deep;
  for (int i = 0; i < 600; ++i) deep += "{\"a\":";
  Json newer = parseSaveJson(*before);
  newer["saveVersion"] = 999;
  struct Case {
    const char* name;
    std::string text;
    std::optional<double> size;
    bool read;  // the file's text was read at all
  };
  // The first case claims one byte more than the limit and is refused before a read is started.
  // The last claims 10 bytes but holds kMaxImportBytes + 3, the spaces and the two braces, so only
  // a check on the text after reading can catch it.
  const Case cases[] = {
      {"over the limit", "{}", static_cast<double>(kMaxImportBytes) + 1, false},
      {"empty file", "", std::nullopt, true},
      {"no save in it", R"({"hello":"world","list":[1,2]})", std::nullopt, true},
      {"deep nesting", deep, std::nullopt, true},
      {"a newer format", encodeSaveText(js::stringify(newer)), std::nullopt, true},
      {"base64 of junk", encodeSaveText("hello, not a save"), std::nullopt, true},
      {"neither JSON nor base64", "@@@ not a save @@@", std::nullopt, true},
      {"text over the limit though the size says less", std::string(kMaxImportBytes + 1, ' ') + "{}", 10.0, true},
  };
  for (const Case& c : cases) {
    // The cases share one page whose counters keep running, so each case is judged by the
    // difference from here.
    const int reads = p.page.files.readsStarted();
    const size_t downloads = p.page.files.downloads().size();
    const std::optional<ImportResult> result = p.importFile(c.text, c.size);
    ASSERT_TRUE(result) << c.name;
    EXPECT_FALSE(result->ok) << c.name;
    EXPECT_EQ(result->reason, "invalid") << c.name;
    EXPECT_EQ(p.page.files.readsStarted() - reads, c.read ? 1 : 0) << c.name;
    EXPECT_EQ(p.page.files.downloads().size(), downloads) << c.name << ": no backup for a refused file";
    EXPECT_EQ(p.stored(), before) << c.name;
    EXPECT_EQ(p.game->state().playTime, 500) << c.name;
    EXPECT_EQ(p.messages().back(), kInvalidText) << c.name;
  }
}

TEST(SaveImport, WrongTypesBecomeANormalisedState) {
  TransferPage p;
  Json save = parseSaveJson(saveWithPlayTime(p, 120));
  save["resources"] = Json{{"popcorn", Json::array({1})}, {"goldenFeathers", Json{{"a", 1}}}};
  save["player"] = "nobody";
  save["evolutionCount"] = "many";
  save["totalPopcornCollected"] = Json{{"x", 1}};
  save["settings"] = Json::array();
  const std::string text = js::stringify(save);
  ASSERT_TRUE(isImportableSaveText(text));
  const std::optional<ImportResult> result = p.importFile(text);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok) << result->reason;
  EXPECT_EQ(p.game->state().playTime, 120);
  const Json stored = parseSaveJson(*p.stored());
  EXPECT_EQ(stored["playTime"], 120);
  EXPECT_TRUE(stored["player"].is_object());
  EXPECT_TRUE(stored["evolutionCount"].is_number());
  EXPECT_TRUE(stored["settings"].is_object());
  EXPECT_EQ(p.messages().back(), "Save imported!");
}

// The saves of tests/fixtures/hostile_saves (its README says what each case asks), stored and imported.
struct HostileSave {
  std::string name;
  std::string text;
  FakeRecordDb::OpenMode database = FakeRecordDb::OpenMode::Succeed;
  Json plays;  // null: refused
};

// Read in binary so the bytes stay as they are, then stripped of line ends at the end, so the
// length is that of the save text alone; the sizes given to paddedTo count on this.
std::string fixtureText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string out = text.str();
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// `text` with its member "notes" grown until the text is `bytes` long.
std::string paddedTo(const std::string& text, size_t bytes) {
  const std::string empty = "\"notes\":\"\"";
  const size_t at = text.find(empty);
  EXPECT_NE(at, std::string::npos);
  std::string out = text;
  // The place is between the two quotes of the empty value, 9 characters into the 10 of
  // "notes":"". A text of 100 bytes padded to 150 gets 50 letters there. `bytes` must not be
  // smaller than the text, as the difference is unsigned.
  out.insert(at + empty.size() - 1, std::string(bytes - text.size(), 'x'));
  return out;
}

std::vector<HostileSave> hostileSaves() {
  const std::string dir = std::string(QWIB_SOURCE_DIR) + "/tests/fixtures/hostile_saves/";
  std::vector<HostileSave> out;
  for (const Json& c : Json::parse(fixtureText(dir + "cases.json"))) {
    HostileSave save{c["name"].get<std::string>(), fixtureText(dir + c["file"].get<std::string>())};
    if (c.contains("padTo")) save.text = paddedTo(save.text, c["padTo"].get<size_t>());
    if (c.value("indexedDb", "") == "fails") save.database = FakeRecordDb::OpenMode::Error;
    // A case without `plays` gets null here, which the tests take to mean that the save must be
    // refused. Otherwise it maps dotted paths to the values the written save must hold.
    save.plays = c.value("plays", Json());
    out.push_back(std::move(save));
  }
  return out;
}

// Follows a dotted path through nested objects and answers a shared null when a step is missing or
// meets something that is not an object. The result points into `value`, which has to outlive it.
// For "a.b" the first round finds the dot at 1, takes "a" and moves to 2; the second finds no dot,
// takes "b" and returns it.
const Json& memberAt(const Json& value, const std::string& dotted) {
  static const Json missing;
  const Json* at = &value;
  for (size_t from = 0; at->is_object();) {
    const size_t dot = dotted.find('.', from);
    auto it = at->find(dotted.substr(from, dot - from));
    if (it == at->end()) return missing;
    at = &*it;
    if (dot == std::string::npos) return *at;
    from = dot + 1;
  }
  return missing;
}

// What a save that plays must hold once the game wrote it again.
void expectPlayed(TransferPage& p, const HostileSave& c, const char* how) {
  SCOPED_TRACE(testing::Message() << c.name << " (" << how << ")");
  EXPECT_FALSE(p.game->saveManager().readOnly());
  EXPECT_FALSE(p.game->saveManager().getPersistenceStatus().recovery);
  // Makes the game write the save itself, so what is checked below is the game's output and not
  // the text the test put in.
  p.game->save(true);
  const std::optional<std::string> written = p.stored();
  ASSERT_TRUE(written);
  EXPECT_LE(written->size(), kMaxSaveTextBytes);
  const Json saved = parseSaveJson(*written);
  // Each playable case must keep this play time, which shows that the save was loaded and not
  // replaced with defaults. The paths in `plays` then check the members the case is about; a path
  // missing from the save compares as null.
  EXPECT_EQ(saved["playTime"], 5400);
  for (const auto& [path, expected] : c.plays.items()) EXPECT_EQ(memberAt(saved, path), expected) << path;
}

TEST(HostileSaves, EachStoredSavePlaysWithOnlyItsBadFieldDefaultedOrStartsReadOnlyKeepingIt) {
  for (const HostileSave& c : hostileSaves()) {
    Items items{{std::string(kSaveStorageKey), c.text}};
    TransferPage p(&items, 1800000000000.0, /*controller=*/true, c.database);
    if (!c.plays.is_null()) {
      expectPlayed(p, c, "stored");
      continue;
    }
    SCOPED_TRACE(c.name + " (stored)");
    ASSERT_TRUE(p.game->saveManager().readOnly());
    EXPECT_EQ(p.game->saveManager().getPersistenceStatus().recovery->reason, "corrupt");
    // Even a forced save must not write while the game is read-only, or the text the player may
    // still want to rescue would be replaced.
    p.game->save(true);
    EXPECT_EQ(p.stored(), c.text) << "the stored save was written over";
  }
}

TEST(HostileSaves, EachImportedFilePlaysWithOnlyItsBadFieldDefaultedOrIsRefusedChangingNothing) {
  for (const HostileSave& c : hostileSaves()) {
    TransferPage p(nullptr, 1800000000000.0, /*controller=*/true, c.database);
    // A current save of 500 is made first: a refusal is then seen by the 500 and the same stored
    // bytes staying in place, and a success by the 5400 that expectPlayed looks for.
    p.game->state().playTime = 500;
    p.game->save(true);
    const std::optional<std::string> before = p.stored();
    const std::optional<ImportResult> result = p.importFile(c.text);
    ASSERT_TRUE(result) << c.name;
    if (!c.plays.is_null()) {
      EXPECT_TRUE(result->ok) << c.name << ": " << result->reason;
      expectPlayed(p, c, "imported");
      continue;
    }
    EXPECT_EQ(result->reason, "invalid") << c.name;
    EXPECT_EQ(p.messages().back(), kInvalidText) << c.name;
    EXPECT_TRUE(p.page.files.downloads().empty()) << c.name << ": a backup was downloaded";
    EXPECT_EQ(p.stored(), before) << c.name;
    EXPECT_EQ(p.game->state().playTime, 500) << c.name;
  }
}

// Whatever loads writes a save text within the export limit: the largest save the reader takes,
// loaded by the game and written again, and exported.
TEST(HostileSaves, TheLargestSaveThatLoadsIsWrittenAndExportedWithinTheLimit) {
  const std::string dir = std::string(QWIB_SOURCE_DIR) + "/tests/fixtures/hostile_saves/";
  const std::string base = fixtureText(dir + "over_the_save_limit.json");
  TransferPage probe;
  auto loads = [&](size_t bytes) { return probe.game->saveManager().importSave(paddedTo(base, bytes)).has_value(); };
  size_t low = base.size();
  size_t high = kMaxSaveTextBytes;
  ASSERT_TRUE(loads(low));
  ASSERT_FALSE(loads(high));
  // Halves the gap while keeping one rule: a text of `low` bytes loads and one of `high` bytes
  // does not, as the two assertions above make sure at the start. With a true limit of 105, 100
  // and 108 become 104 and 108, then 104 and 106, then 105 and 106, where the loop ends with `low`
  // at the largest size that loads.
  while (high - low > 1) {
    const size_t mid = low + (high - low) / 2;
    (loads(mid) ? low : high) = mid;
  }
  // Without this the test would still pass if the reader's limit fell to a small size, where the
  // written save fits easily.
  EXPECT_GT(low, kMaxSaveJsonBytes - 2 * kSaveTextReadHeadroomBytes) << "the reader refuses far below the limit";
  Items items{{std::string(kSaveStorageKey), paddedTo(base, low)}};
  TransferPage p(&items);
  ASSERT_FALSE(p.game->saveManager().readOnly());
  p.game->save(true);
  ASSERT_TRUE(p.stored());
  // If the text were the same as the one put in, the size checks would measure the fixture and not
  // what the game wrote.
  EXPECT_NE(p.stored(), items[std::string(kSaveStorageKey)]) << "the game did not write it";
  EXPECT_EQ(p.game->saveManager().getPersistenceStatus().error, std::nullopt);
  EXPECT_LE(p.stored()->size(), kMaxSaveTextBytes);
  p.game->saveFiles().exportCurrentSave();
  ASSERT_EQ(p.page.files.downloads().size(), 1u);
  EXPECT_LE(p.page.files.downloads()[0].text.size(), kMaxSaveTextBytes);
}

TEST(SaveImport, AnAcceptedImportDownloadsTheBackupFirstAndReadsTheNewSaveBack) {
  TransferPage p;
  p.game->state().playTime = 500;
  p.game->save(true);
  const std::string file = saveWithPlayTime(p, 7200);

  // Declined: nothing happens.
  EXPECT_EQ(p.importFile(file, std::nullopt, /*accept=*/false), std::nullopt);
  ASSERT_EQ(p.page.windows.confirmsAsked().size(), 1u);
  EXPECT_EQ(p.page.windows.confirmsAsked()[0],
            "This file will replace the current save. A backup of the current save will download before continuing. "
            "Import it?");
  EXPECT_TRUE(p.page.files.downloads().empty());
  EXPECT_EQ(p.storedPlayTime(), 500);

  const std::optional<ImportResult> result = p.importFile(file);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok) << result->reason;
  ASSERT_EQ(p.page.files.downloads().size(), 1u);
  const FakeFiles::Download& backup = p.page.files.downloads()[0];
  EXPECT_EQ(backup.fileName, "qwib_save_before_import_1800000000000.qwib");
  EXPECT_EQ(backup.mimeType, "application/octet-stream");
  // The backup holds 500, so it was taken before the import replaced the state.
  EXPECT_EQ(parseSaveJson(backup.text)["playTime"], 500);
  EXPECT_EQ(p.game->state().playTime, 7200);
  EXPECT_EQ(p.storedPlayTime(), 7200);
  EXPECT_EQ(p.messages().back(), "Save imported!");
  // The message is a game message: gone after its four seconds.
  p.page.timers.advance(5000);
  EXPECT_TRUE(p.messages().empty());

  // The next page loads the imported save.
  Items items = p.local().items;
  // The new game gets only a copy of local storage, so this shows that the import was stored and
  // not just held in memory.
  TransferPage next(&items);
  EXPECT_EQ(next.game->state().playTime, 7200);
}

TEST(SaveImport, ThroughThePersistenceControllerTheImportIsReadBackFromItsStore) {
  TransferPage p(nullptr, 1800000000000.0, /*controller=*/true);
  p.game->state().playTime = 500;
  p.game->save(true);
  p.page.timers.advance(100);
  const std::optional<ImportResult> result = p.importFile(saveWithPlayTime(p, 7200));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok) << result->reason << " " << p.game->saveFiles().failureDetail();
  EXPECT_EQ(p.game->state().playTime, 7200);
}

TEST(SaveImport, AFailedBackupOrStoreWriteIsALocalPersistenceFailure) {
  {
    TransferPage p;
    p.game->state().playTime = 500;
    p.game->save(true);
    p.page.files.failDownloadAt(1);
    const std::optional<ImportResult> result = p.importFile(saveWithPlayTime(p, 7200));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->reason, "local-persistence-failed");
    // Nothing was replaced before the backup existed.
    EXPECT_EQ(p.game->state().playTime, 500);
    EXPECT_EQ(p.storedPlayTime(), 500);
  }
  {
    TransferPage p;
    p.game->state().playTime = 500;
    p.game->save(true);
    // Switched on only after the 500 is stored, so the import is the first to meet failing writes.
    // The backup is a download and does not go through storage, which is why it is still expected
    // below.
    p.local().failWrites = true;
    const std::optional<ImportResult> result = p.importFile(saveWithPlayTime(p, 7200));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->reason, "local-persistence-failed");
    EXPECT_EQ(p.page.files.downloads().size(), 1u);
    EXPECT_EQ(p.storedPlayTime(), 500);
    EXPECT_EQ(p.messages().back(),
              "The import could not be confirmed in local storage. Your previous save backup was downloaded.");
  }
}

TEST(SaveImport, AnExpeditionRunBlocksTheImport) {
  TransferPage p;
  ASSERT_TRUE(p.game->expeditionManager().startRun({}));
  p.game->state().playTime = 500;
  // The answer is empty, as for a declined import: the run stops it before the file is read, so
  // there is no result to report.
  EXPECT_EQ(p.importFile(saveWithPlayTime(p, 7200)), std::nullopt);
  EXPECT_EQ(p.page.files.readsStarted(), 0);
  EXPECT_EQ(p.messages().back(), "Leave the Expedition before importing a save.");
  EXPECT_EQ(p.game->state().playTime, 500);
}

TEST(SaveImport, InRecoveryTheUnreadableOriginalIsDownloadedFirst) {
  Items items{{std::string(kSaveStorageKey), "{\"resources\": {"}};
  TransferPage p(&items);
  ASSERT_TRUE(p.game->saveManager().readOnly());
  // The unreadable copy cannot be stored again: only the download keeps it.
  p.local().quotaWrites = true;
  // Removes the copy stored under the key that the recovery status names. That status is there
  // because the game started read-only, as asserted above.
  p.local().items.erase(*p.game->saveManager().getPersistenceStatus().recovery->unreadableBackupKey);
  const std::string file = saveWithPlayTime(p, 7200);
  p.local().quotaWrites = false;
  const std::optional<ImportResult> result = p.importFile(file);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok) << result->reason;
  // Two files in this order: the unreadable text exactly as it was, then the usual backup.
  ASSERT_EQ(p.page.files.downloads().size(), 2u);
  EXPECT_EQ(p.page.files.downloads()[0].fileName, "qwib_save_unreadable_before_import_1800000000000.qwib");
  EXPECT_EQ(p.page.files.downloads()[0].text, "{\"resources\": {");
  EXPECT_EQ(p.page.files.downloads()[1].fileName, "qwib_save_before_import_1800000000000.qwib");
  EXPECT_FALSE(p.game->saveManager().readOnly());
  EXPECT_EQ(p.storedPlayTime(), 7200);
}

// Every storage mutation of an import, in turn: failing, refused with a full quota, or the page stopping
// right after it. The next page then loads the previous or the new save whole: never defaults, a mix or
// recovery; an import answered ok has the new one.
TEST(SaveImport, AStorageFaultAnywhereLeavesTheOldOrTheNewSaveWhole) {
  // Runs one import on a new page and checks what the next page loads from the storage it leaves.
  // Without a fault it serves to count the import's storage mutations.
  auto run = [](std::optional<std::pair<int, FaultKind>> fault, int* mutations) {
    TransferPage p;
    p.game->state().playTime = 500;
    p.game->save(true);
    const std::string file = saveWithPlayTime(p, 7200);
    FakeFaults faults;
    // Attached after the first save and the file are made, so mutation 1 is the import's first one
    // and the count covers only the import's own steps.
    p.page.storage.setFaults(&faults);
    if (fault) faults.failAt(fault->first, fault->second);
    const std::optional<ImportResult> result = p.importFile(file);
    if (mutations) *mutations = faults.mutations();
    p.page.storage.setFaults(nullptr);
    Items items = p.local().items;
    // The next page starts from exactly what storage holds after the fault, 100 seconds later by
    // its clock, with no memory of the import.
    TransferPage next(&items, 1800000100000.0);
    const double loaded = next.game->state().playTime;
    EXPECT_FALSE(next.game->saveManager().readOnly());
    EXPECT_TRUE(loaded == 500 || loaded == 7200) << loaded;
    if (result && result->ok) {
      EXPECT_EQ(loaded, 7200);
    }
    return result;
  };
  int mutations = 0;
  const std::optional<ImportResult> clean = run(std::nullopt, &mutations);
  // The count is only worth using when the clean import went all the way through, and a count of 0
  // would make the loop below check nothing.
  ASSERT_TRUE(clean && clean->ok);
  ASSERT_GT(mutations, 0);
  for (int k = 1; k <= mutations; ++k) {
    for (FaultKind kind : {FaultKind::Error, FaultKind::Quota, FaultKind::StopAfter}) {
      SCOPED_TRACE(testing::Message() << "mutation " << k << " of " << mutations << ", kind "
                                      << static_cast<int>(kind));
      run(std::make_pair(k, kind), nullptr);
    }
  }
}

TEST(SaveExport, TheBrowserDownloadsTheSaveAndTheHostAnswersAPath) {
  {
    TransferPage p;
    p.game->state().playTime = 321;
    p.game->saveFiles().exportCurrentSave();
    ASSERT_EQ(p.page.files.downloads().size(), 1u);
    EXPECT_EQ(p.page.files.downloads()[0].fileName, "qwib_save_1800000000000.qwib");
    EXPECT_EQ(parseSaveJson(p.page.files.downloads()[0].text)["playTime"], 321);
    // A browser download shows no notice; a refused one shows the failure.
    EXPECT_FALSE(p.page.dom.exists(SaveExportNotice::kElementId));
    // The count starts at this call: one download has already been made, and 1 still means the
    // next.
    p.page.files.failDownloadAt(1);
    p.game->saveFiles().exportCurrentSave();
    const FakeDom::Node* notice = p.page.dom.find(SaveExportNotice::kElementId);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->attribute("class"), "save-export-notice is-error");
    EXPECT_NE(notice->textContent().find("Could not export the save."), std::string::npos);
    p.page.timers.advance(SaveExportNotice::kCloseAfterMs);
    EXPECT_FALSE(p.page.dom.exists(SaveExportNotice::kElementId));
  }
  {
    TransferPage p;
    p.page.hostChannel.setAvailable(true);
    p.game->saveFiles().exportCurrentSave();
    const size_t call = p.page.hostChannel.calls().size() - 1;
    const FakeHostChannel::Call& c = p.page.hostChannel.calls()[call];
    EXPECT_EQ(c.command, "desktop_export_save");
    EXPECT_EQ(c.args["fileName"], "qwib_save_1800000000000.qwib");
    EXPECT_EQ(parseSaveJson(c.args["payload"].get<std::string>())["playTime"], p.game->state().playTime);
    p.page.hostChannel.reply(call, "/home/p/Downloads/qwib_save_1800000000000_1.qwib");
    const FakeDom::Node* notice = p.page.dom.find(SaveExportNotice::kElementId);
    ASSERT_TRUE(notice);
    // The 64 characters are 18 of message, 18 of folder and 28 of file name, and stop inside the
    // extension, so text the notice shows after the path is not compared. The name ends in _1
    // where the request had none, so the path shown is the host's answer.
    EXPECT_EQ(notice->textContent().substr(0, 64), "Save exported to: /home/p/Downloads/qwib_save_1800000000000_1.qw");
    EXPECT_TRUE(p.page.files.downloads().empty());
    // The host's error code comes through unchanged; a reply that is no path is a failure.
    auto exported = [&](std::function<void(size_t)> answer) {
      auto pending = p.game->saveFiles().exportSaveFile("payload", "qwib_save_1.qwib");
      answer(p.page.hostChannel.calls().size() - 1);
      EXPECT_TRUE(pending.isRejected());
      try {
        pending.get();
      } catch (const std::exception& e) {
        return std::string(e.what());
      }
      return std::string();
    };
    EXPECT_EQ(exported([&](size_t i) { p.page.hostChannel.reject(i, "save_export_name_unavailable"); }),
              "save_export_name_unavailable");
    EXPECT_EQ(exported([&](size_t i) { p.page.hostChannel.reply(i, ""); }), "save_export_failed");
    EXPECT_EQ(exported([&](size_t i) { p.page.hostChannel.reply(i, 12); }), "save_export_failed");
  }
  // Portuguese has its own text; a language without one, here "de", falls back to English.
  EXPECT_EQ(saveExportNoticeText(ExportNoticeText::Saved, "pt", "C:/x.qwib"), "Save exportado para: C:/x.qwib");
  EXPECT_EQ(saveExportNoticeText(ExportNoticeText::Saved, "de", "C:/x.qwib"), "Save exported to: C:/x.qwib");
}

}  // namespace
}  // namespace qwib
