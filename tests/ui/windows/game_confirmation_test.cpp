// The confirmation window on the fake page: its buttons, lines that stay text,
// replacing one with the same id, focus in and back, Escape, and clicks that
// never reach the game.
#include "game/ui/windows/game_confirmation.h"

#include <gtest/gtest.h>

#include <string>

#include "game/app/headless/fake_page.h"
#include "game/browser/markup.h"

namespace qwib {
namespace {

// Exercises the confirmation window through a small rig: a GameConfirmation on a fake page, opened
// with showGameConfirmation and then judged by the page's elements, its focus and three counters.
// The page is declared before the confirmations because they are built from its browser, and it is
// destroyed after them. The click listener and the option callbacks hold a pointer to the rig, so
// a rig has to stay where it was built for as long as its page can send events.
struct ConfirmRig {
  FakePage page;
  GameConfirmation confirmations{page.browser};
  int confirmed = 0, cancelled = 0, worldClicks = 0;

  ConfirmRig() {
    page.dom.appendHtml(*page.dom.find("game-area"), "<button id=\"opener\">open</button>");
    // Registered on the page rather than on an element, so it stands in for the game below the
    // window. A count of zero after a click on a button means the window kept that click to
    // itself.
    page.dom.addEventListener("click", [this](DomEvent&) { ++worldClicks; });
  }
  ConfirmationOptions options(bool withCancel) {
    ConfirmationOptions o;
    o.title = "Reset?";
    o.lines = {ConfirmationLine{"<img src=x onerror=alert(1)>"}};
    // The cancel text alone decides whether there is a cancel button, and with it whether Escape
    // may close the window.
    if (withCancel) o.cancelText = "No";
    o.confirmText = "Yes";
    o.onConfirm = [this] { ++confirmed; };
    o.onCancel = [this] { ++cancelled; };
    return o;
  }
  void escape() {
    DomEvent e;
    e.type = "keydown";
    e.key = "Escape";
    // Sent to the body, not to the window, so the window has to notice the key wherever the event
    // starts.
    page.dom.dispatch(page.dom.body(), e);
  }
};

TEST(GameConfirmation, ButtonsFollowTheCancelTextAndLinesStayText) {
  for (bool withCancel : {false, true}) {
    ConfirmRig rig;
    ASSERT_TRUE(rig.confirmations.showGameConfirmation(rig.options(withCancel)));
    auto* window = rig.page.dom.find("game-confirmation");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->attribute("role"), "dialog");
    EXPECT_EQ(window->attribute("aria-labelledby"), "game-confirmation-title");
    EXPECT_EQ(rig.page.dom.find("game-confirmation-title")->textContent(), "Reset?");
    EXPECT_EQ(rig.page.dom.exists("game-confirmation-cancel"), withCancel);
    EXPECT_TRUE(rig.page.dom.exists("game-confirmation-confirm"));
    // The markup-looking line is one text node, no element.
    const std::string html = FakeDom::serialize(*window);
    // Checked together with the escaped form below, since a missing tag alone would also pass if
    // the line had been dropped.
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    // The options set no tone for this line, so it gets the default one.
    EXPECT_NE(html.find("game-confirmation-line game-confirmation-line--default"), std::string::npos);
  }
}

TEST(GameConfirmation, MarkupLinesAndPanelsKeepTheirClasses) {
  ConfirmRig rig;
  ConfirmationOptions o = rig.options(true);
  ConfirmationLine line;
  // Built markup goes in a field of its own and becomes real elements, whereas the same characters
  // given as plain text would be escaped.
  line.markup = MarkupBuilder().element("strong", "500").build();
  line.tone = "warning";
  line.panel = true;
  o.lines.push_back(line);
  rig.confirmations.showGameConfirmation(std::move(o));
  const std::string html = FakeDom::serialize(*rig.page.dom.find("game-confirmation"));
  // The searched text runs across the end of the class attribute, so it also fixes the order of
  // the two classes and that the strong element comes first inside the line.
  EXPECT_NE(html.find("game-confirmation-line--warning game-confirmation-line--panel\"><strong>500</strong>"),
            std::string::npos);
}

TEST(GameConfirmation, FocusGoesToConfirmAndReturnsOnClose) {
  ConfirmRig rig;
  // The opener needs the focus before the window is shown, because that is the element the focus
  // must return to.
  ASSERT_TRUE(rig.page.dom.focus("opener"));
  rig.confirmations.showGameConfirmation(rig.options(true));
  EXPECT_EQ(rig.page.dom.activeElementId(), "game-confirmation-confirm");
  rig.page.dom.click("game-confirmation-confirm");
  EXPECT_EQ(rig.confirmed, 1);
  EXPECT_FALSE(rig.page.dom.exists("game-confirmation"));
  EXPECT_EQ(rig.page.dom.activeElementId(), "opener");
  EXPECT_EQ(rig.worldClicks, 0);
}

TEST(GameConfirmation, EscapeCancelsOnlyWithACancelButton) {
  ConfirmRig rig;
  int laterEscapes = 0;
  rig.page.dom.addEventListener("keydown", [&](DomEvent& e) { laterEscapes += e.key == "Escape"; });
  rig.confirmations.showGameConfirmation(rig.options(false));
  rig.escape();
  EXPECT_TRUE(rig.page.dom.exists("game-confirmation"));
  EXPECT_EQ(laterEscapes, 1);  // the usual chain runs
  rig.confirmations.showGameConfirmation(rig.options(true));
  // The second window took the place of the first under the same id, so this one Escape leaves
  // none open. It counts one cancel and, unlike the first Escape, does not reach the page's own
  // listener.
  rig.escape();
  EXPECT_FALSE(rig.page.dom.exists("game-confirmation"));
  EXPECT_EQ(rig.cancelled, 1);
  EXPECT_EQ(laterEscapes, 1);  // stopped there
}

TEST(GameConfirmation, SameIdReplacesAndKeepOpenOptionHolds) {
  ConfirmRig rig;
  rig.confirmations.showGameConfirmation(rig.options(true));
  ConfirmationOptions second = rig.options(true);
  second.title = "Second";
  // The confirm callback still runs, but the window stays, so one click gives a count of 1 with
  // the window present.
  second.closeOnConfirm = false;
  rig.confirmations.showGameConfirmation(std::move(second));
  EXPECT_EQ(rig.page.dom.find("game-area")->elementChildren().size(), 3u);  // canvas, opener, one window
  EXPECT_EQ(rig.page.dom.find("game-confirmation-title")->textContent(), "Second");
  rig.page.dom.click("game-confirmation-confirm");
  EXPECT_EQ(rig.confirmed, 1);
  EXPECT_TRUE(rig.page.dom.exists("game-confirmation"));
}

TEST(GameConfirmation, NoMountPointShowsNothing) {
  ConfirmRig rig;
  ConfirmationOptions o = rig.options(true);
  // The mount point is looked up by id, and a missing one is reported by a false result instead of
  // by a window placed elsewhere.
  o.mountId = "missing";
  EXPECT_FALSE(rig.confirmations.showGameConfirmation(std::move(o)));
  EXPECT_FALSE(rig.page.dom.exists("game-confirmation"));
}

TEST(GameConfirmation, BringToFrontRunsAtOnceAndAgainLater) {
  ConfirmRig rig;
  int fronts = 0;
  ConfirmationOptions o = rig.options(true);
  o.bringToFront = [&](std::string_view id) { fronts += id == "game-confirmation"; };
  rig.confirmations.showGameConfirmation(std::move(o));
  EXPECT_EQ(fronts, 1);
  // Advancing by zero runs what is already due, which is enough for the second call.
  rig.page.timers.advance(0);
  EXPECT_EQ(fronts, 2);
}

}  // namespace
}  // namespace qwib
