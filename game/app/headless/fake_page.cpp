/*
 * Wires a complete fake browser for native runs: the constructor points each service of the
 * browser record at the page's own fake, builds the markup and binds the storage wrapper. The game
 * keeps using these members, so the page has to outlive it.
 */
#include "game/app/headless/fake_page.h"

#include "game/browser/web_storage.h"
#include "game/core/game.h"
#include "game/render/game_assets.h"

namespace qwib {

FakePage::FakePage() {
  browser.storage = &storage;
  browser.workers = &workers;
  // Native runs serialize saves on the main thread, so a save is written inside the call;
  // a test that wants the save worker turns it on and delivers its replies.
  workers.available = false;
  browser.dom = &dom;
  browser.timers = &timers;
  browser.media = &media;
  browser.hostChannel = &hostChannel;
  browser.windows = &windows;
  browser.canvas = &canvas;
  browser.images = &images;
  browser.fonts = &fonts;
  browser.recordDb = &recordDb;
  browser.locks = &locks;
  browser.pageEvents = &pageEvents;
  browser.randomIds = &randomIds;
  browser.files = &files;
  browser.audio = &audio;
  browser.textForms = &textForms;
  dom.appendHtml(dom.body(),
                 "<div id=\"game-container\"><div id=\"game-area\"><canvas id=\"game-canvas\"></canvas></div>"
                 "<div id=\"ui-panel\"><div id=\"ui-panel-scale\"><div id=\"tab-bar\"></div>"
                 "<div id=\"tab-content\"></div><div id=\"shop-footer\"></div></div></div></div>");
  // Registered under the id used in the markup above, at the same size as the viewport.
  canvasBackend.addElement("game-canvas", kCanvasWidth, kCanvasHeight);
  media.setViewport({kCanvasWidth, kCanvasHeight});
  media.setDocumentClientSize({kCanvasWidth, kCanvasHeight});
  webStorage().bind(&storage);
}

// Unbinds the wrapper so that it doesn't keep a pointer to the destroyed storage.
FakePage::~FakePage() { webStorage().bind(nullptr); }

void FakePage::serveSheets(int width, int height) {
  for (const SheetAsset& asset : sheetAssets()) images.serveImage(asset.url, width, height);
}

bool FakePage::finishLoading(Game& game, int maxRounds) {
  // Each round settles the pending images, then moves the fake clock 50 ms so that retries come
  // due. The default 400 rounds allow up to 20 s of fake time.
  for (int i = 0; i < maxRounds && !game.assetsFinished(); ++i) {
    images.completeAll();
    if (game.assetsFinished()) break;
    timers.advance(50);
  }
  return game.assetsFinished();
}

}  // namespace qwib
