#pragma once
// The page's start, once per document: the image retry listener, the language and
// the map data (both awaited together), the save store for the build it runs in,
// then the one Game, published with the automation hooks, and its start. Any
// failure on the way ends in the "startup" reload overlay; what already ran stays.
#include <functional>
#include <memory>
#include <string>

#include "game/base/pending.h"
#include "game/core/game.h"
#include "game/world/initial_map_data.h"

namespace qwib {

struct Browser;

// How the page's services are reached; each is replaced in native tests.
struct BootstrapPorts {
  // Builds the game (the constructor loads the saved state through the save provider).
  std::function<std::unique_ptr<Game>()> constructGame;
  // Sets window.game and the hooks render_game_to_text, advanceTime, debugDave, N.
  std::function<void(Game&)> publishGlobals;
  // The map data file's fetch; empty: the browser's text fetch.
  MapDataFetch mapDataFetch;
  // Where the map data goes; null: the page's store (INITIAL_MAP_DATA).
  InitialMapData* mapData = nullptr;
  // Readies the save store before the game is built (the persistence controller's prepare); empty: none.
  std::function<Pending<Done>()> prepareSaves;
};

class PageBootstrap {
 public:
  PageBootstrap(Browser& browser, BootstrapPorts ports);
  PageBootstrap(const PageBootstrap&) = delete;
  PageBootstrap& operator=(const PageBootstrap&) = delete;

  // Starts the page; a second call does nothing. Asynchronous: the game exists once
  // the language and the map data have settled.
  void bootstrapGame();

  Game* game() { return game_.get(); }
  bool started() const { return started_; }
  bool failed() const { return failed_; }

 private:
  void afterPreload();
  void buildGame();
  // Runs a stage; a throw shows the "startup" overlay and stops the start.
  bool guarded(const std::function<void()>& stage);
  void fail(const std::string& message);

  Browser& browser_;
  BootstrapPorts ports_;
  std::unique_ptr<Game> game_;
  bool started_ = false;
  bool failed_ = false;
  int pending_ = 0;
  std::string preloadError_;
};

// The browser's text fetch as the map data loader takes it: status 0 is a network error.
MapDataFetch browserMapDataFetch(Browser& browser);

}  // namespace qwib
