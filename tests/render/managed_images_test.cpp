// Image retries: the retried address, the 250 / 500 / 750 ms schedule before a
// load counts as failed, a newer load cancelling older retries, and the document
// listener that retries images of the page's markup.
#include "game/render/managed_images.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_images.h"
#include "game/browser/fake/fake_timers.h"

namespace qwib {
namespace {

// The stamp joins the time in milliseconds and the attempt number with an underscore. An old stamp
// is replaced where it stands, so retries don't pile up parameters, and a new one goes before the
// fragment, which is not part of the request. Data and blob addresses come back unchanged.
TEST(ImageRetryUrl, AddsOrReplacesTheRetryParameter) {
  struct Case {
    const char* url;
    const char* expected;
  };
  const Case cases[] = {
      {"assets/sprites/pigeon.png", "assets/sprites/pigeon.png?__qwib_asset_retry=1700000000000_1"},
      {"a.png?v=2", "a.png?v=2&__qwib_asset_retry=1700000000000_1"},
      {"a.png?__qwib_asset_retry=1_1&v=2", "a.png?__qwib_asset_retry=1700000000000_1&v=2"},
      {"a.png#frag", "a.png?__qwib_asset_retry=1700000000000_1#frag"},
      {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
      {"blob:http://x/1", "blob:http://x/1"},
  };
  for (const Case& c : cases) EXPECT_EQ(imageRetryUrl(c.url, 1700000000000.0, 1), c.expected) << c.url;
}

// The wait is the step times the count plus one: with the defaults, count 2 gives 250 × 3 = 750. A
// count that has reached the maximum gives no delay, so a negative maximum allows no retry at all.
TEST(ImageRetryDelay, GrowsWithTheCountAndStopsAtTheMaximum) {
  EXPECT_EQ(imageRetryDelay(0, {}), 250);
  EXPECT_EQ(imageRetryDelay(2, {}), 750);
  EXPECT_EQ(imageRetryDelay(3, {}), std::nullopt);
  // 1.9 becomes one retry and 100.7 a step of 100, so count 1 below is already at the maximum.
  EXPECT_EQ(imageRetryDelay(0, {1.9, 100.7}), 100);  // floored
  EXPECT_EQ(imageRetryDelay(1, {1.9, 100.7}), std::nullopt);
  EXPECT_EQ(imageRetryDelay(0, {-2, 50}), std::nullopt);
}

// The timers and images come before the manager because it is built from them. The callbacks
// capture this, so the rig must stay in place while a load can still report.
struct Rig {
  FakeTimers timers;
  FakeImages images;
  ManagedImages managed{images, timers};
  int loads = 0;
  int errors = 0;
  ManagedImages::Callbacks callbacks() {
    return {[this](const ImageEvent&) { ++loads; }, [this] { ++errors; }};
  }
};

TEST(ManagedImages, ThreeFailedRetriesThenOnError) {
  Rig rig;
  ImageId image = rig.managed.create();
  rig.managed.loadManagedImage(image, "  missing.png  ", rig.callbacks());
  EXPECT_EQ(rig.managed.source(image), "missing.png");
  const double waits[] = {250, 500, 750};
  for (double wait : waits) {
    // Nothing is served under this name, so the pending load fails and sets the next wait going.
    rig.images.completeAll();
    EXPECT_EQ(rig.errors, 0);
    // One millisecond short of the wait nothing may be pending; the next one starts the retry.
    rig.timers.advance(wait - 1);
    EXPECT_EQ(rig.images.pending(), 0u) << wait;
    rig.timers.advance(1);
    EXPECT_EQ(rig.images.pending(), 1u) << wait;
  }
  EXPECT_NE(rig.managed.source(image).find("__qwib_asset_retry="), std::string::npos);
  // The fourth failure, after the first load and three retries, is the one that reports the error.
  rig.images.completeAll();
  EXPECT_EQ(rig.errors, 1);
  EXPECT_EQ(rig.managed.retryCount(image), 3);
}

TEST(ManagedImages, ARetryThatSucceedsLoadsAndResetsTheCount) {
  Rig rig;
  ImageId image = rig.managed.create();
  rig.managed.loadManagedImage(image, "late.png", rig.callbacks());
  rig.images.completeAll();
  // The stamp is taken when the retry fires, 250 ms from now, so the address has to be worked out
  // with that time to match.
  rig.images.serveImage(imageRetryUrl("late.png", rig.timers.wallClockMs() + 250, 1), 8, 8);
  rig.timers.advance(250);
  rig.images.completeAll();
  EXPECT_EQ(rig.loads, 1);
  EXPECT_EQ(rig.errors, 0);
  EXPECT_EQ(rig.managed.retryCount(image), 0);
}

TEST(ManagedImages, ANewLoadCancelsTheOldSourcesRetries) {
  Rig rig;
  rig.images.serveImage("good.png", 4, 4);
  ImageId image = rig.managed.create();
  rig.managed.loadManagedImage(image, "missing.png", rig.callbacks());
  rig.images.completeAll();  // a retry is now pending
  rig.managed.loadManagedImage(image, "good.png", rig.callbacks());
  rig.images.completeAll();
  EXPECT_EQ(rig.loads, 1);
  // Longer than all three waits together (250 + 500 + 750 = 1500), so a retry that survived would
  // have shown by now.
  rig.timers.advance(2000);
  EXPECT_EQ(rig.images.pending(), 0u);
  EXPECT_EQ(rig.managed.source(image), "good.png");
  // The same source again only marks it managed; an empty one forgets the markers.
  rig.managed.loadManagedImage(image, "good.png", rig.callbacks());
  EXPECT_EQ(rig.images.pending(), 0u);
  rig.managed.loadManagedImage(image, " ", rig.callbacks());
  EXPECT_FALSE(rig.managed.isManaged(image));
}

TEST(InstallImageRetry, RetriesMarkupImagesThatAreNotManaged) {
  FakeTimers timers;
  FakeDom dom;
  dom.appendHtml(dom.body(),
                 "<img id=\"icon\" src=\"icons/a.png\"><img id=\"own\" src=\"b.png\" "
                 "data-qwib-asset-managed-retry=\"1\">");
  installImageRetry(dom, timers);
  DomEvent error;
  error.type = "error";
  // Three errors use up the retries; the fourth must leave the count at 3. Each advance of 1000 ms
  // outlasts the longest wait of 750.
  for (int attempt = 1; attempt <= 4; ++attempt) {
    dom.dispatch(*dom.find("icon"), error);
    timers.advance(1000);
  }
  EXPECT_EQ(dom.getAttribute("icon", kRetryCountAttribute), "3");
  EXPECT_EQ(dom.getAttribute("icon", kOriginalSrcAttribute), "icons/a.png");
  // rfind from position 0 tests the start only, as the stamp behind it depends on the clock.
  EXPECT_EQ(dom.getAttribute("icon", "src")->rfind("icons/a.png?__qwib_asset_retry=", 0), 0u);
  // This image carries the managed mark, so the document's listener must leave its address alone.
  dom.dispatch(*dom.find("own"), error);
  timers.advance(1000);
  EXPECT_EQ(dom.getAttribute("own", "src"), "b.png");
}

}  // namespace
}  // namespace qwib
