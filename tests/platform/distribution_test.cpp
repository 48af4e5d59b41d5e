/*
 * Checks how the game learns where it was published. Distribution reads a meta tag from the
 * document head and keeps its answer, while the portal functions judge the current frame state,
 * source parameter and referrer on each call. The fakes supply the document and the window, so no
 * real page is needed.
 */
#include "game/platform/distribution.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_windows.h"
#include "game/platform/portal_frame.h"

namespace qwib {
namespace {

TEST(Distribution, MetaContentTrimmedAndLowerCasedMustBeKongregate) {
  struct Case {
    const char* metas;
    bool kongregate;
  } cases[] = {
      {"<meta name=\"qwib-distribution\" content=\"kongregate\">", true},
      {"<meta name=\"qwib-distribution\" content=\" Kongregate \">", true},
      {"<meta name=\"qwib-distribution\" content=\"\xC2\xA0KONGREGATE\n\">", true},  // no-break space
      {"<meta name=\"qwib-distribution\" content=\"kong\">", false},
      {"<meta name=\"qwib-distribution\" content=\"itch\">", false},
      {"<meta name=\"qwib-distribution\">", false},
      {"", false},
      {"<meta name=\"qwib-distribution\" content=\"web\"><meta name=\"qwib-distribution\" content=\"kongregate\">",
       false},  // the first tag counts
  };
  for (const auto& c : cases) {
    // A new document and a new Distribution for each case, because an answer once read is kept by
    // the object.
    FakeDom dom;
    dom.appendHtml(dom.head(), c.metas);
    Distribution d(dom);
    EXPECT_EQ(d.isKongregateDistribution(), c.kongregate) << c.metas;
    EXPECT_EQ(d.isWebDistribution(), !c.kongregate) << c.metas;
  }
}

TEST(Distribution, TheFirstAnswerFromADocumentHoldsForThePage) {
  FakeDom dom;
  dom.setHasDocument(false);
  dom.appendHtml(dom.head(), "<meta id=\"d\" name=\"qwib-distribution\" content=\"kongregate\">");
  Distribution d(dom);
  EXPECT_FALSE(d.isKongregateDistribution());  // no document: "web", not kept
  dom.setHasDocument(true);
  EXPECT_TRUE(d.isKongregateDistribution());
  // With the tag gone, a second read of the document would answer "web"; true therefore shows that
  // the kept answer is used.
  dom.removeElement("d");
  EXPECT_TRUE(d.isKongregateDistribution());
}

TEST(PortalFrame, ItchFrameAndWrapperReferrer) {
  struct Case {
    bool framed;
    const char* source;  // nullptr: no such parameter
    // nullopt stands for no referrer at all, the text "null" for an origin the browser will not
    // name. Both count as an itch frame when the source says so.
    std::optional<std::string> referrerOrigin;
    bool itchFrame;
    bool wrapperReferrer;
  } cases[] = {
      {true, "itch", std::nullopt, true, false},
      {true, "itch", "null", true, false},
      {true, "itch", "https://html-classic.itch.zone", false, true},
      {false, "itch", std::nullopt, false, false},                     // not framed
      {true, "kongregate", std::nullopt, false, false},                // another source
      {true, nullptr, "https://html-classic.itch.zone", false, true},  // foreign frame, wrapper referrer
      {true, "itch", "http://127.0.0.1:8080", false, false},           // loopback: frame-ready only
      {true, nullptr, "https://evil.example", false, false},
  };
  for (const auto& c : cases) {
    FakeWindows w;
    w.setFramed(c.framed);
    if (c.source) w.setQueryParameter("source", c.source);
    // The full referrer and its origin are set separately; the added path shows that the origin is
    // what gets compared.
    w.setReferrer(c.referrerOrigin ? *c.referrerOrigin + "/x" : "", c.referrerOrigin);
    EXPECT_EQ(isItchFrame(w), c.itchFrame) << c.referrerOrigin.value_or("-");
    EXPECT_EQ(hasPortalWrapperReferrer(w), c.wrapperReferrer) << c.referrerOrigin.value_or("-");
  }
}

}  // namespace
}  // namespace qwib
