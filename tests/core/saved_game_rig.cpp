#include "tests/core/saved_game_rig.h"

#include <gtest/gtest.h>

#include <string>

#include "game/base/js_text.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"

namespace qwib {

SavedGameRig::SavedGameRig(const Json& save, Start start) {
  page.serveSheets();
  if (start.wallClockMs > 0) page.timers.setWallClock(start.wallClockMs);
  Json state = stateToJson(createDefaultState({}));
  for (const auto& [key, value] : save.items()) state[key] = value;
  page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)] = encodeSaveText(js::stringify(state));
  GameOptions options;
  options.profiler = &profiler;
  options.randomSeed = start.randomSeed;
  game = std::make_unique<Game>(page.browser, std::move(options));
  if (start.profilePreferences) game->applySavedProfilePreferences();
  game->start();
  EXPECT_TRUE(page.finishLoading(*game));
  if (start.settleMs > 0) game->advanceTime(start.settleMs);
}

Json SavedGameRig::storedSave() {
  page.timers.runDue();
  return Json::parse(decodeSaveText(page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)]));
}

}  // namespace qwib
