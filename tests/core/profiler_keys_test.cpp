// The profiler on the fake page: its keys (Ctrl+B, Ctrl+Shift+B, held keys) and the
// timings the game's save path reports into its save record.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/app/headless/fake_page.h"
#include "game/base/json.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/persistence/local_storage_save_provider.h"

namespace qwib {
namespace {

// Browser storage whose writes take `writeMs` on the page's clock.
class SlowStorageProvider final : public SaveProvider {
 public:
  SlowStorageProvider(FakePage& page, double writeMs) : page_(page), inner_(page.storage), writeMs_(writeMs) {}
  SaveRead read(std::string_view key, const WriteContext* context) override { return inner_.read(key, context); }
  Pending<Done> write(std::string_view key, std::string_view text, const WriteContext* context) override {
    // The clock moves before the write is passed on, so a write that is then refused has cost the
    // same time. Reads cost nothing.
    page_.timers.setNow(page_.timers.now() + writeMs_);
    return inner_.write(key, text, context);
  }

 private:
  FakePage& page_;
  LocalStorageSaveProvider inner_;
  double writeMs_;
};

// Loads a game with a profiler and, on request, slow storage. The provider is handed to the game
// by pointer and the page is used by both, so they are declared above the game and outlive it.
struct ProfilerRig {
  FakePage page;
  Profiler profiler;
  std::optional<SlowStorageProvider> provider;
  std::unique_ptr<Game> game;

  explicit ProfilerRig(double storageWriteMs = 0) {
    page.serveSheets();
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 7;
    // The optional stays empty for a time of 0, and the game then uses its own default storage.
    // Otherwise emplace() builds the provider in place and its address remains valid as long as
    // the rig.
    if (storageWriteMs > 0) options.saveProvider = &provider.emplace(page, storageWriteMs);
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    EXPECT_TRUE(page.finishLoading(*game));
  }

  struct Press {
    bool shift = false;
    bool alt = false;
    bool meta = false;
    bool repeat = false;
    bool handled = true;  // the profiler's key: default prevented and propagation stopped
  };
  DomEvent press(const Press& p) {
    DomEvent e;
    e.type = "keydown";
    e.code = "KeyB";
    // As in a browser, Shift changes the key to a capital while the code stays KeyB.
    e.key = p.shift ? "B" : "b";
    e.ctrlKey = true;
    e.shiftKey = p.shift;
    e.altKey = p.alt;
    e.metaKey = p.meta;
    e.repeat = p.repeat;
    return page.dom.dispatch(*page.dom.find(Dom::kBody), e);
  }
  const ProfilerSnapshot& snapshot() {
    // Without this step getSnapshot() could return figures from before the change under test.
    page.timers.setNow(page.timers.now() + 1000);  // past the snapshot's refresh interval
    return profiler.getSnapshot();
  }
};

TEST(ProfilerKeys, CtrlBTogglesOnceAndCtrlShiftBTakesTheSnapshotWhileOn) {
  using Press = ProfilerRig::Press;
  // A default Press is a plain Ctrl+B that the profiler is expected to handle.
  const Press ctrlB;
  const Press ctrlShiftB{.shift = true};
  struct Case {
    const char* name;
    std::vector<Press> presses;
    bool visibleAfter;
    size_t snapshots;
  };
  // Repeats of a held key are expected to change nothing and to stay unprevented, as with Alt or
  // Meta. Ctrl+Shift+B has two meanings: it turns the overlay on while off, and writes a snapshot
  // while on.
  const Case cases[] = {
      {"Ctrl+B shows the overlay", {ctrlB}, true, 0},
      {"a second Ctrl+B hides it", {ctrlB, ctrlB}, false, 0},
      {"a held Ctrl+B toggles once",
       {ctrlB, {.repeat = true, .handled = false}, {.repeat = true, .handled = false}},
       true,
       0},
      {"Ctrl+Shift+B while on writes the snapshot and leaves the overlay on", {ctrlB, ctrlShiftB, ctrlShiftB}, true, 2},
      {"Ctrl+Shift+B while off shows the overlay, as Ctrl+B does", {ctrlShiftB}, true, 0},
      {"a held Ctrl+Shift+B writes one snapshot",
       {ctrlB, ctrlShiftB, {.shift = true, .repeat = true, .handled = false}},
       true,
       1},
      {"with Alt or Meta the keys are the browser's",
       {{.alt = true, .handled = false},
        {.meta = true, .handled = false},
        {.shift = true, .alt = true, .handled = false}},
       false,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfilerRig rig;
    for (size_t i = 0; i < c.presses.size(); ++i) {
      DomEvent e = rig.press(c.presses[i]);
      EXPECT_EQ(e.defaultPrevented, c.presses[i].handled) << "press " << i;
      EXPECT_EQ(e.propagationStopped, c.presses[i].handled) << "press " << i;
    }
    EXPECT_EQ(rig.profiler.isOverlayVisible(), c.visibleAfter);
    EXPECT_EQ(rig.profiler.isEnabled(), c.visibleAfter);
    // Snapshots come out on the console, one JSON text a line, so the number of lines is the
    // number of snapshots taken.
    const std::vector<std::string>& lines = rig.page.windows.consoleLines();
    ASSERT_EQ(lines.size(), c.snapshots);
    for (const std::string& line : lines) {
      // With exceptions off, a line that does not parse gives a discarded value, which fails the
      // object check below and is printed with it.
      Json snapshot = Json::parse(line, nullptr, false);
      ASSERT_TRUE(snapshot.is_object()) << line;
      EXPECT_EQ(snapshot["windowMs"], 10000);
      EXPECT_TRUE(snapshot.contains("save"));
    }
  }
}

TEST(ProfilerKeys, TheGamesSaveReportsItsTimingsToTheSaveRecord) {
  ProfilerRig rig(7);
  rig.press({});  // the profiler on, with fresh samples
  rig.game->save();
  rig.page.timers.runDue();  // the save's storage writes, one a task
  ProfilerSaveTimings save = rig.snapshot().save;
  EXPECT_DOUBLE_EQ(save.storageMs, 7);
  // The fake clock stands still unless something moves it, and here only the storage write does.
  // Any time showing up in this figure would be storage time booked in the wrong place.
  EXPECT_DOUBLE_EQ(save.mainThreadMs, 0) << "the store's time is not the main thread's serialization time";
  EXPECT_FALSE(save.workerEnabled) << "the game's saves are serialized on the main thread";
  EXPECT_EQ(save.workerMs, 0);
  EXPECT_EQ(save.roundTripMs, 0);

  // A refused write took its time all the same.
  ProfilerRig refusing(3);
  refusing.page.storage.area(StorageArea::Local).failWrites = true;
  refusing.game->save();
  refusing.page.timers.runDue();
  // This rig never presses Ctrl+B, so the save timings are recorded with the profiler off as well.
  EXPECT_DOUBLE_EQ(refusing.snapshot().save.storageMs, 3);
}

}  // namespace
}  // namespace qwib
