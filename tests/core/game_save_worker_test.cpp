// The game's saves and the save worker: unforced writes are serialized in the worker and
// give the same save text the main thread gives; forced ones (the page hidden) are written
// at once without it; after a worker failure every save is written on the main thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/js_text.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/persistence/persistable_state.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_text.h"
#include "game/persistence/save_worker_protocol.h"

namespace qwib {
namespace {

struct SaveWorkerGameRig {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  SaveWorkerGameRig() {
    page.serveSheets();
    page.workers.available = true;
    page.workers.respond = [](const std::string& request) { return handleSaveWorkerMessage(request); };
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 7;
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    EXPECT_TRUE(page.finishLoading(*game));
  }
  std::string stored() {
    const auto& items = page.storage.area(StorageArea::Local).items;
    auto it = items.find(kSaveStorageKey);
    return it == items.end() ? std::string() : it->second;
  }
  // The save text of the state as it is now, through the tree on the main thread.
  std::string mainThreadText() {
    return encodeSaveText(js::stringify(withExpeditionBackup(createPersistableState(stateToJson(game->state())))));
  }
};

TEST(GameSaveWorker, AnUnforcedSaveIsWrittenFromTheWorkersAnswerAndAHiddenPageWritesAtOnce) {
  SaveWorkerGameRig rig;
  Game& game = *rig.game;
  game.state().playTime = 12.5;
  game.state().resources.popcorn = Json("1e40");
  const int posted = rig.page.workers.postedCount();
  game.save(false);  // the first save of the page: due at once, unforced
  ASSERT_EQ(rig.page.workers.postedCount(), posted + 1) << "the state went to the worker";
  const std::string expected = rig.mainThreadText();
  EXPECT_NE(rig.stored(), expected) << "nothing is written before the worker answers";
  game.state().playTime = 99;  // the worker has its snapshot already
  rig.page.workers.deliver();
  EXPECT_NE(rig.stored(), expected) << "the storage writes follow in tasks of their own";
  rig.page.timers.runDue();
  EXPECT_EQ(rig.stored(), expected) << "the worker's save text is the main thread's, byte for byte";
  EXPECT_TRUE(game.saveManager().lastWriteTimings().inWorker);

  // Within the minute an unforced save waits; hiding the page writes it at once, here.
  game.save(false);
  EXPECT_EQ(rig.stored(), expected);
  rig.page.media.setHidden(true);
  EXPECT_EQ(rig.page.workers.postedCount(), posted + 1) << "a forced write does not wait for the worker";
  EXPECT_EQ(parseSaveJson(rig.stored())["playTime"], 99);
  EXPECT_EQ(rig.stored(), rig.mainThreadText());
}

TEST(GameSaveWorker, AfterAWorkerFailureTheNextSaveIsWrittenOnTheMainThreadThenAFreshWorkerIsTried) {
  SaveWorkerGameRig rig;
  Game& game = *rig.game;
  rig.page.workers.silent = true;
  game.state().playTime = 7;
  game.save(false);
  ASSERT_EQ(rig.page.workers.postedCount(), 1);
  rig.page.workers.queueError(1);
  rig.page.workers.deliver();
  rig.page.timers.runDue();
  EXPECT_EQ(parseSaveJson(rig.stored())["playTime"], 7) << "the failed request was written here";
  EXPECT_FALSE(game.saveManager().lastWriteTimings().inWorker);

  // A minute of play: the game saves on its own cadence, this once here, without asking the worker.
  rig.page.workers.silent = false;
  rig.page.timers.advance(61000);
  EXPECT_EQ(rig.page.workers.postedCount(), 1) << "the worker rests for one save";
  EXPECT_GT(parseSaveJson(rig.stored())["playTime"].get<double>(), 7) << "the save was written";

  // The minute after, a fresh worker serializes again.
  rig.page.timers.advance(61000);
  EXPECT_EQ(rig.page.workers.postedCount(), 2);
  EXPECT_EQ(rig.page.workers.startedCount(), 2);
  rig.page.workers.deliver();
  rig.page.timers.runDue();
  EXPECT_TRUE(game.saveManager().lastWriteTimings().inWorker);
}

}  // namespace
}  // namespace qwib
