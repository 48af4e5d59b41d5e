/*
 * Starts a game from a given save on a fake page and drives it with the events a browser would
 * send. The constructor fills the page's clock and storage before the game is created on it, then
 * starts it and finishes loading. The other methods work on that same page, raising events through
 * its DOM and moving its timers.
 */
#include "tests/core/saved_game_rig.h"

#include <gtest/gtest.h>

#include <string>

#include "game/base/js_text.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"

namespace qwib {

SavedGameRig::SavedGameRig(const Json& save, Start start) {
  page.hostChannel.setAvailable(start.hostMode);
  page.serveSheets();
  if (start.wallClockMs > 0) page.timers.setWallClock(start.wallClockMs);
  Json state = stateToJson(createDefaultState({}));
  // Replaces whole top-level keys: an object in the save takes the place of the default one and is
  // not merged with it.
  for (const auto& [key, value] : save.items()) state[key] = value;
  page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)] = encodeSaveText(js::stringify(state));
  // Written after the save, so an item under the save's own key would replace it.
  for (const auto& [key, value] : start.localItems) page.storage.area(StorageArea::Local).items[key] = value;
  GameOptions options;
  options.profiler = &profiler;
  options.randomSeed = start.randomSeed;
  options.steamEnabled = start.steam;
  options.mapData = start.mapData;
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

void SavedGameRig::press(std::string_view id) {
  DomEvent e;
  e.type = "pointerdown";
  e.button = 0;
  page.dom.userEvent(id, e);
}

void SavedGameRig::key(std::string_view code, std::string_view name) {
  DomEvent e;
  e.type = "keydown";
  e.code = std::string(code);
  e.key = std::string(name);
  page.dom.dispatch(page.dom.body(), e);
}

void SavedGameRig::animationEvent(std::string_view type, std::string_view id) {
  DomEvent e;
  e.type = std::string(type);
  // An id that the page lacks sends nothing.
  if (auto* element = page.dom.find(id)) page.dom.dispatch(*element, e);
}

void SavedGameRig::slide(double ms) {
  page.timers.runFrame();
  page.timers.runFrame();
  // The start event has to come before the time and the two end events.
  animationStart();
  page.timers.advance(ms);
  animationEvent("animationend", "map-transition-snapshot");
  animationEvent("animationend", "game-canvas");
}

}  // namespace qwib
