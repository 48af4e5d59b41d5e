/*
 * These tests cover the fakes for images, text fetches and fonts. Requests are queued and their
 * callbacks run on completeAll, so a test can look at the state in between and then check the
 * results in request order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/browser/fake/fake_fonts.h"
#include "game/browser/fake/fake_images.h"

namespace qwib {
namespace {

TEST(FakeImages, LoadsReportOnceWithTheNewestSourceOnly) {
  FakeImages images;
  images.serveImage("a.png", 16, 8);
  images.serveImage("b.png", 4, 2);
  std::vector<ImageEvent> events;
  auto record = [&](const ImageEvent& e) { events.push_back(e); };

  ImageId a = images.load("a.png", record);
  ImageId missing = images.load("missing.png", record);
  ImageId swapped = images.load("a.png", record);
  // The handle now has two requests behind it, but reports once, with the size of b.png.
  images.setSource(swapped, "b.png");  // supersedes the load still running
  ImageId released = images.load("a.png", record);
  images.release(released);
  EXPECT_TRUE(events.empty()) << "nothing reports inside the call";
  EXPECT_EQ(images.info(a).state, ImageState::Loading);

  // Three reports: a, missing and swapped. The superseded source and the released handle give
  // none.
  EXPECT_EQ(images.completeAll(), 3);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].image == a && events[0].ok && events[0].width == 16 && events[0].height == 8);
  EXPECT_TRUE(events[1].image == missing && !events[1].ok);
  EXPECT_TRUE(events[2].image == swapped && events[2].ok && events[2].width == 4);
  EXPECT_EQ(images.info(missing).state, ImageState::Failed);
  // The load that was replaced is not counted, so the total is 1 and not 2.
  EXPECT_EQ(images.info(swapped).loads, 1);
  EXPECT_EQ(images.info(released).state, ImageState::Empty);

  // Setting the same source again starts a new load, which brings the handle's count to 2.
  images.setSource(a, "a.png");  // a retry of the same handle
  images.completeAll();
  EXPECT_EQ(images.info(a).loads, 2);
}

TEST(FakeImages, FetchesTextWithItsStatus) {
  FakeImages images;
  images.serveText("data/map.json", 200, "{\"maps\":[]}");
  images.serveText("down.json", 503, "busy");
  std::vector<TextResponse> got;
  for (const char* url : {"data/map.json", "down.json", "nowhere.json"})
    images.fetchText(url, [&](const TextResponse& r) { got.push_back(r); });
  // Failures wait in the queue like successes do.
  EXPECT_EQ(images.pending(), 3u);
  images.completeAll();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[0].ok());
  EXPECT_EQ(got[0].text, "{\"maps\":[]}");
  EXPECT_FALSE(got[1].ok());
  EXPECT_EQ(got[1].status, 503);
  // A URL that was never served is answered with 404, so the callback still runs.
  EXPECT_EQ(got[2].status, 404);
}

// Fills in the family and source; the other fields keep their defaults.
FontFaceSpec face(const char* family, const char* source) {
  FontFaceSpec f;
  f.family = family;
  f.source = source;
  return f;
}

TEST(FakeFonts, LoadsFacesAndReportsFailures) {
  FakeFonts fonts;
  fonts.failSource("broken.woff2");
  std::vector<bool> done;
  fonts.load(face("Tiny5", "tiny5.woff2"), [&](bool ok) { done.push_back(ok); });
  fonts.load(face("Pixel Operator", "broken.woff2"), [&](bool ok) { done.push_back(ok); });
  // Asking for a face does not make it loaded; that comes with completeAll.
  EXPECT_FALSE(fonts.isLoaded("Tiny5"));
  fonts.completeAll();
  EXPECT_EQ(done, (std::vector<bool>{true, false}));
  EXPECT_TRUE(fonts.isLoaded("Tiny5"));
  EXPECT_FALSE(fonts.isLoaded("Pixel Operator"));
  // A family can also be marked as loaded directly, with no request and no callback.
  fonts.markLoaded("FashionBitmap16");
  EXPECT_TRUE(fonts.isLoaded("FashionBitmap16"));
}

}  // namespace
}  // namespace qwib
