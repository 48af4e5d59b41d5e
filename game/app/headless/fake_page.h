#pragma once
// The page as native runs see it: every browser service as its deterministic
// fake, with the markup the game expects (the game area and its canvas). Used by
// the tests and by qwib-headless to run the same game without a browser.
#include "game/browser/browser.h"
#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_audio.h"
#include "game/browser/fake/fake_text_forms.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_files.h"
#include "game/browser/fake/fake_fonts.h"
#include "game/browser/fake/fake_host_channel.h"
#include "game/browser/fake/fake_images.h"
#include "game/browser/fake/fake_locks.h"
#include "game/browser/fake/fake_media.h"
#include "game/browser/fake/fake_page_events.h"
#include "game/browser/fake/fake_random_ids.h"
#include "game/browser/fake/fake_record_db.h"
#include "game/browser/fake/fake_storage.h"
#include "game/browser/fake/fake_timers.h"
#include "game/browser/fake/fake_windows.h"
#include "game/browser/fake/fake_workers.h"

namespace qwib {

class Game;

struct FakePage {
  static constexpr int kCanvasWidth = 1280;
  static constexpr int kCanvasHeight = 720;

  FakeStorage storage;
  FakeWorkers workers;
  FakeDom dom;
  FakeTimers timers;
  FakeMedia media;
  FakeHostChannel hostChannel{false};
  FakeWindows windows;
  FakeImages images;
  FakeCanvasBackend canvasBackend{&images};
  Canvas2D canvas{canvasBackend, &images};
  FakeFonts fonts{&canvas};
  FakeRecordDb::Data recordData;  // the origin's IndexedDB contents
  FakeRecordDb recordDb{recordData};
  FakeLocks::Registry lockRegistry;  // the origin's Web Locks
  FakeLocks locks{lockRegistry};
  FakePageEvents pageEvents;
  FakeRandomIds randomIds;
  FakeFiles files;
  FakeAudio audio;
  FakeTextForms textForms;
  Browser browser;

  // Also binds the page's storage wrapper to `storage` for the page's life.
  FakePage();
  ~FakePage();
  FakePage(const FakePage&) = delete;
  FakePage& operator=(const FakePage&) = delete;

  // Serves every sheet of the game's asset table as an image of the given size.
  void serveSheets(int width = 128, int height = 128);
  // Settles every load (failed images retry on the fake clock) until the game's
  // assets have finished; false when they did not within `maxRounds`.
  bool finishLoading(Game& game, int maxRounds = 400);
};

}  // namespace qwib
