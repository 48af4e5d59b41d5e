/*
 * Checks what happens when the game cannot go on: the failure is turned into a message, cut to a
 * limit, logged to the host if there is one, and shown as an overlay that offers a reload. Logging
 * and showing are separate steps, so the overlay appears without a host and repeated failures are
 * still logged. The start-up guard ends in the same overlay.
 */
#include "game/platform/runtime_failure.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/browser/browser.h"
#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_host_channel.h"
#include "game/browser/fake/fake_windows.h"
#include "game/platform/page_startup.h"

namespace qwib {
namespace {

// A whole fake page wired into one Browser. The browser holds plain pointers to the other members,
// so a copied Page would still point into the one it was copied from.
struct Page {
  FakeDom dom;
  FakeHostChannel host{true};
  FakeWindows windows;
  Browser browser;
  Page(bool hostMode = true) {
    host.setAvailable(hostMode);
    browser.dom = &dom;
    browser.hostChannel = &host;
    browser.windows = &windows;
    // The body holds ordinary HTML, an SVG, a canvas and, from the next call, a bare text node, so
    // code that walks the overlay's siblings meets different kinds of node.
    dom.appendHtml(dom.body(),
                   "<div id=\"game-container\"><button id=\"shop\">Shop</button></div>"
                   "<svg id=\"art\"></svg><canvas id=\"game-canvas\"></canvas>");
    dom.appendText(dom.body(), "text");
  }
};

// Builds a thrown Error object; text gets the "name: message" form. An empty stack makes the
// message fall back to name and message.
FailureValue jsError(std::string name, std::string message, std::string stack) {
  FailureValue v;
  v.isErrorObject = true;
  v.name = std::move(name);
  v.message = std::move(message);
  v.stack = std::move(stack);
  v.text = v.name + ": " + v.message;
  return v;
}

TEST(RuntimeFailure, MessageIsTheStackElseNameAndMessageElseTheText) {
  EXPECT_EQ(runtimeFailureMessage(jsError("TypeError", "x", "TypeError: x\n    at tick (qwib.js:1:2)")),
            "TypeError: x\n    at tick (qwib.js:1:2)");
  EXPECT_EQ(runtimeFailureMessage(jsError("TypeError", "x", "")), "TypeError: x");
  EXPECT_EQ(runtimeFailureMessage(FailureValue::fromText("plain text thrown")), "plain text thrown");
  // A C++ exception has no JavaScript name and is reported under "Error".
  EXPECT_EQ(runtimeFailureMessage(FailureValue::fromException(std::runtime_error("save_writer_ownership_lost"))),
            "Error: save_writer_ownership_lost");
}

TEST(RuntimeFailure, TruncatesByUtf16CodeUnitsWithoutSplittingACharacter) {
  EXPECT_EQ(truncateUtf16("abc", 32), "abc");
  EXPECT_EQ(truncateUtf16(std::string(40, 'p'), 32), std::string(32, 'p'));
  // These letters take two bytes each in UTF-8, so a cut by bytes would keep just the first one.
  EXPECT_EQ(truncateUtf16("ãçé", 2), "ãç");  // one unit each
  EXPECT_EQ(truncateUtf16("a🐦b", 3), "a🐦");  // the bird is two units
  EXPECT_EQ(truncateUtf16("a🐦b", 2), "a");   // half a pair is left out
  std::string long5000(5000, 'm');
  EXPECT_EQ(truncateUtf16(long5000, kFailureMessageLimit).size(), 4096u);
}

TEST(RuntimeFailure, LogsToTheHostWithTheCutPhaseAndMessage) {
  Page page;
  // Both values are over their limits: the phase is cut from 40 to 32 and the message from 5000 to
  // 4096.
  logRuntimeFailure(page.browser, std::string(40, 'f'), FailureValue::fromText(std::string(5000, 'm')));
  ASSERT_EQ(page.host.calls().size(), 1u);
  const auto& call = page.host.calls()[0];
  EXPECT_EQ(call.command, "log_runtime_failure");
  EXPECT_EQ(call.args, (Json{{"phase", std::string(32, 'f')}, {"message", std::string(4096, 'm')}}));
  page.host.reject(0, "window_action_not_allowed");  // a rejection is swallowed
}

TEST(RuntimeFailure, OutsideTheHostNothingIsSent) {
  Page page(false);
  showRuntimeFailure(page.browser, "logic", FailureValue::fromText("boom"));
  EXPECT_TRUE(page.host.calls().empty());
  // The overlay must not depend on the log call being possible.
  EXPECT_TRUE(page.dom.exists("runtime-failure"));
}

TEST(RuntimeFailure, OverlayIsAModalAlertOverInertSiblingsWithTheFocusOnReload) {
  Page page;
  // Focus starts on a button behind the overlay, so the later check shows that it was really
  // moved.
  ASSERT_TRUE(page.dom.focus("shop"));
  showRuntimeFailure(page.browser, "render", jsError("Error", "frame", ""));

  FakeDom::Node* overlay = page.dom.find("runtime-failure");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->tag, "section");
  EXPECT_EQ(overlay->parent, &page.dom.body());
  // Being last in the body matters together with the highest z-index: nothing that comes earlier
  // can be drawn over it.
  EXPECT_EQ(overlay, page.dom.body().elementChildren().back());
  EXPECT_EQ(overlay->attribute("role"), "alertdialog");
  EXPECT_EQ(overlay->attribute("aria-modal"), "true");
  EXPECT_EQ(overlay->attribute("aria-labelledby"), "runtime-failure-title");
  EXPECT_EQ(overlay->attribute("style"),
            "position:fixed;inset:0;z-index:2147483647;background:#10131feb;display:grid;place-content:center;"
            "gap:18px;padding:32px;color:#fff;font:20px Tiny5,monospace;text-align:center");
  auto parts = overlay->elementChildren();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0]->tag, "h1");
  EXPECT_EQ(parts[0]->attribute("id"), "runtime-failure-title");
  EXPECT_EQ(parts[0]->textContent(), "Qwib needs to reload");
  EXPECT_EQ(parts[1]->tag, "p");
  EXPECT_EQ(parts[1]->textContent(), "Unable to continue. Reload to try again from your last save.");
  EXPECT_EQ(parts[2]->tag, "button");
  EXPECT_EQ(parts[2]->textContent(), "RELOAD");
  EXPECT_EQ(parts[2]->attribute("style"),
            "padding:14px 28px;border:3px solid #a5d4c8;background:#24283b;color:white;font:inherit;cursor:pointer");

  EXPECT_TRUE(page.dom.isInert(*page.dom.find("game-container")));
  EXPECT_TRUE(page.dom.isInert(*page.dom.find("game-canvas")));
  EXPECT_FALSE(page.dom.isInert(*page.dom.find("art")));  // SVG is left alone
  EXPECT_FALSE(page.dom.isInert(*overlay));
  // The button lies inside the inert container, so the click does not reach it even though it is
  // still in the document.
  EXPECT_FALSE(page.dom.click("shop"));
  EXPECT_EQ(page.dom.activeElementId(), "runtime-failure-reload");

  EXPECT_EQ(page.windows.reloads(), 0);
  ASSERT_TRUE(page.dom.click("runtime-failure-reload"));
  EXPECT_EQ(page.windows.reloads(), 1);
}

TEST(RuntimeFailure, EveryFailureIsLoggedButTheOverlayIsShownOnce) {
  Page page;
  showRuntimeFailure(page.browser, "logic", FailureValue::fromText("first"));
  showRuntimeFailure(page.browser, "render", FailureValue::fromText("second"));
  EXPECT_EQ(page.host.calls().size(), 2u);
  EXPECT_EQ(page.host.calls()[1].args["phase"], "render");
  int overlays = 0;
  // Each comparison adds 0 or 1, which counts the overlays rather than just finding the first.
  for (auto* child : page.dom.body().elementChildren()) overlays += child->attribute("id") == "runtime-failure";
  EXPECT_EQ(overlays, 1);
  page.dom.click("runtime-failure-reload");
  // If the second failure had attached another handler to the button, one click would reload
  // twice.
  EXPECT_EQ(page.windows.reloads(), 1);  // one click, one reload
}

TEST(RuntimeFailure, LanguageComesFromTheDocumentElseTheBrowser) {
  struct Case {
    const char* documentLanguage;
    const char* browserLanguage;
    const char* title;
  } cases[] = {
      {"pt-BR", "en-US", "Qwib precisa recarregar"},
      {"", "pt-PT", "Qwib precisa recarregar"},
      {"es", "pt-BR", "Qwib needs to reload"},
      {"en", "pt-BR", "Qwib needs to reload"},
      {"", "", "Qwib needs to reload"},
  };
  // A document language decides by itself, even when it is neither Portuguese nor English: "es"
  // gives English text although the browser says pt-BR. The browser's language is asked when the
  // document has none, and either can match by its first part, as pt-PT does.
  for (const auto& c : cases) {
    Page page;
    // An empty entry leaves the attribute unset instead of setting it to an empty text.
    if (*c.documentLanguage) page.dom.documentElement().setAttribute("lang", c.documentLanguage);
    page.dom.setBrowserLanguage(c.browserLanguage);
    showRuntimeFailure(page.browser, "startup", FailureValue::fromText("x"));
    EXPECT_EQ(page.dom.find("runtime-failure-title")->textContent(), c.title)
        << c.documentLanguage << "/" << c.browserLanguage;
  }
  Page pt;
  pt.dom.documentElement().setAttribute("lang", "pt");
  showRuntimeFailure(pt.browser, "startup", FailureValue::fromText("x"));
  auto parts = pt.dom.find("runtime-failure")->elementChildren();
  EXPECT_EQ(parts[1]->textContent(),
            "Não foi possível continuar. Recarregue para tentar novamente a partir do último save.");
  EXPECT_EQ(parts[2]->textContent(), "RECARREGAR");
}

TEST(RuntimeFailure, AStartUpExceptionEndsInTheStartupOverlay) {
  Page page;
  bool later = false;
  bool finished = runGuardedStartup(page.browser, [&] {
    throw std::runtime_error("no_steam_id");
    later = true;
  });
  // The guard catches the exception and reports it by its return value, so the caller must look at
  // that before going on.
  EXPECT_FALSE(finished);
  EXPECT_FALSE(later);
  EXPECT_TRUE(page.dom.exists("runtime-failure"));
  ASSERT_EQ(page.host.calls().size(), 1u);
  EXPECT_EQ(page.host.calls()[0].args, (Json{{"phase", "startup"}, {"message", "Error: no_steam_id"}}));
  // The overlay of the earlier failure is still up; the result speaks for this run alone.
  EXPECT_TRUE(runGuardedStartup(page.browser, [] {}));
}

}  // namespace
}  // namespace qwib
