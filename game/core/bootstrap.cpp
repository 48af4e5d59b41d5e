/*
 * Starts the page in stages that run inside guarded() or stop at fail(), so that the first failure
 * sets failed_ and later stages return early. bootstrapGame() starts the language and the map data
 * side by side, and a shared counter leads to afterPreload() when both are in. From there control
 * passes through the optional save preparation to buildGame(), which constructs, publishes and
 * starts the game in that order.
 */
#include "game/core/bootstrap.h"

#include "game/base/check.h"
#include "game/browser/browser.h"
#include "game/browser/images.h"
#include "game/browser/timers.h"
#include "game/browser/web_storage.h"
#include "game/i18n/localization.h"
#include "game/platform/page_startup.h"
#include "game/platform/runtime_failure.h"
#include "game/render/managed_images.h"

namespace qwib {

// Captures the Images pointer, not the Browser, so Images must outlive the returned function. A
// reply with status 0 leaves `ok` and `status` at their defaults and carries just the error text.
MapDataFetch browserMapDataFetch(Browser& browser) {
  Images* images = browser.images;
  return [images](const std::string& url, int, std::function<void(MapDataFetchReply)> done) {
    images->fetchText(url, [done](const TextResponse& response) {
      MapDataFetchReply reply;
      if (response.status == 0) {
        reply.networkError = "Failed to fetch";
      } else {
        reply.ok = response.ok();
        reply.status = response.status;
        reply.body = response.text;
      }
      done(std::move(reply));
    });
  };
}

PageBootstrap::PageBootstrap(Browser& browser, BootstrapPorts ports) : browser_(browser), ports_(std::move(ports)) {}

bool PageBootstrap::guarded(const std::function<void()>& stage) {
  if (failed_) return false;
  if (runGuardedStartup(browser_, stage)) return true;
  failed_ = true;
  return false;
}

// For failures known from a value rather than a throw. The first one wins: once failed_ is set, a
// second message shows nothing.
void PageBootstrap::fail(const std::string& message) {
  if (failed_) return;
  failed_ = true;
  FailureValue error;
  error.isErrorObject = true;
  error.name = "Error";
  error.message = message;
  error.text = "Error: " + message;
  showRuntimeFailure(browser_, "startup", error);
}

void PageBootstrap::bootstrapGame() {
  if (started_ || game_) return;
  started_ = true;
  guarded([this] {
    installImageRetry(*browser_.dom, *browser_.timers);
    localization().bind({browser_.images, browser_.dom, &webStorage()});
    InitialMapData& mapData = ports_.mapData ? *ports_.mapData : INITIAL_MAP_DATA();
    mapData.setFetch(ports_.mapDataFetch ? ports_.mapDataFetch : browserMapDataFetch(browser_));
    // Set before either load starts, because a callback may run at once: 2 goes to 1, then 0, and
    // the second one to finish moves on.
    pending_ = 2;
    initLocalization([this] {
      if (--pending_ == 0) afterPreload();
    });
    mapData.preloadInitialMapData([this](const MapDataLoadResult& result) {
      // The error is kept, not shown here, so that the overlay waits until the language has
      // settled too.
      if (!result.table) preloadError_ = result.error.empty() ? "Failed to load map data" : result.error;
      if (--pending_ == 0) afterPreload();
    });
  });
}

void PageBootstrap::afterPreload() {
  if (failed_) return;
  if (!preloadError_.empty()) {
    fail(preloadError_);
    return;
  }
  if (ports_.prepareSaves) {
    Pending<Done> prepared;
    if (!guarded([this, &prepared] { prepared = ports_.prepareSaves(); })) return;
    // A failed preparation still builds the game: its reads then fail into read-only recovery.
    prepared.onSettled([this](const Pending<Done>&) { buildGame(); });
    return;
  }
  buildGame();
}

void PageBootstrap::buildGame() {
  if (failed_) return;
  QWIB_ASSERT(ports_.constructGame, "the bootstrap has no game constructor");
  if (!guarded([this] { game_ = ports_.constructGame(); })) return;
  if (!game_) return;
  if (!guarded([this] {
        if (ports_.publishGlobals) ports_.publishGlobals(*game_);
      }))
    return;
  // The saved language may differ from the stored one (an imported save): it is switched first.
  guarded([this] {
    // This callback may run after the enclosing guarded() has returned, so start() needs a guard
    // of its own.
    game_->applySavedProfilePreferences([this] {
      guarded([this] { game_->start(); });
    });
  });
}

}  // namespace qwib
