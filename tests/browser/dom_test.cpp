/*
 * The fake DOM is tested here for event attribution, listener phases, inertness and edits by id.
 * Most tests share a fixture that builds a small panel and records each click that reaches a
 * bubbling listener in `seen`; a test then dispatches events or edits elements and reads the tree
 * back. The last test builds its own document, because its handlers take the tree apart during a
 * click.
 */
#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/markup.h"

namespace qwib {
namespace {

// Wraps literal HTML as Markup with no escaping, so that tests can hand real tags to calls that
// accept Markup.
Markup raw(std::string_view html) {
  MarkupBuilder b;
  b.unescapedHtml(html);
  return b.build();
}

class FakeDomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pieces join with no whitespace between the tags, and the child numbers used by childOf
    // depend on that: in #panel, 0 is the button, 1 the pet div and 2 the paragraph; in #feed, 0
    // is the icon and 1 the text.
    dom.appendHtml(
        dom.body(),
        "<div id=\"panel\" data-panel=\"flock\">"
        "<button id=\"feed\" data-action=\"feed\" data-seed-kind=\"golden\"><span class=\"icon\">*</span> Feed</button>"
        "<div data-action=\"pet\" data-bird-name=\"Bo\"><span>Pet</span></div>"
        "<p>plain <em>text</em></p>"
        "</div><p>outside</p>");
    dom.addEventListener("click", [this](DomEvent& e) { seen.push_back(e); });
  }
  // The part before the first slash is an element id, and each later number picks a child, text
  // nodes included. "panel/1/0" finds #panel, takes child 1 (the pet div), then child 0 (its
  // span). A child number out of range throws from at().
  FakeDom::Node& childOf(std::string_view path) {
    // "feed/0": first child of #feed, and so on.
    FakeDom::Node* node = dom.find(path.substr(0, path.find('/')));
    for (size_t at = path.find('/'); at != std::string_view::npos; at = path.find('/', at + 1))
      node = node->children.at(std::stoul(std::string(path.substr(at + 1)))).get();
    return *node;
  }
  FakeDom dom;
  std::vector<DomEvent> seen;
};

TEST_F(FakeDomTest, AnEventIsAttributedToTheNearestElementWithAnIdOrAnAction) {
  struct Case {
    std::string path;
    std::string targetId;
    std::vector<std::pair<std::string, std::string>> data;
  } cases[] = {
      {"feed/0", "feed", {{"action", "feed"}, {"seedKind", "golden"}}},  // the icon inside the button
      {"feed/1", "feed", {{"action", "feed"}, {"seedKind", "golden"}}},  // the button's text node
      {"panel/1/0", "", {{"action", "pet"}, {"birdName", "Bo"}}},        // an action without an id
      {"panel/2/1", "panel", {{"panel", "flock"}}},                      // up to the panel
  };
  for (const auto& c : cases) {
    DomEvent init;
    init.type = "click";
    init.shiftKey = true;
    DomEvent out = dom.dispatch(childOf(c.path), init);
    EXPECT_EQ(out.targetId, c.targetId) << c.path;
    EXPECT_EQ(out.data, c.data) << c.path;
    EXPECT_TRUE(out.shiftKey);
  }
  // One record per dispatch: each of the four clicks bubbled to the fixture's listener once.
  EXPECT_EQ(seen.size(), 4u);
  DomEvent init;
  init.type = "click";
  // The last child of the body is the "outside" paragraph, which has neither an id nor an action
  // on itself or above it, so the event carries an empty target and no data.
  DomEvent outside = dom.dispatch(*dom.body().children.back(), init);
  EXPECT_EQ(outside.targetId, "");
  EXPECT_TRUE(outside.data.empty());
  EXPECT_EQ(seen.back().action(), "");
}

TEST_F(FakeDomTest, CaptureSeesEventsThatDoNotBubbleAndCanStopTheRest) {
  int bubbled = 0;
  int captured = 0;
  dom.addEventListener("error", [&](DomEvent&) { ++bubbled; });
  // The final true registers this listener for the capture phase; the one before it listens for
  // bubbling.
  dom.addEventListener(
      "error", [&](DomEvent&) { ++captured; }, true);
  DomEvent error;
  error.type = "error";
  dom.dispatch(childOf("feed/0"), error);
  EXPECT_EQ(captured, 1);
  EXPECT_EQ(bubbled, 0);

  dom.addEventListener(
      "click",
      [](DomEvent& e) {
        e.preventDefault();
        e.stopPropagation();
      },
      true);
  // The capture listener runs before the fixture's bubbling one, so stopping propagation there
  // keeps `seen` empty. The returned event still reports the prevented default.
  auto out = dom.click("feed");
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->defaultPrevented);
  EXPECT_TRUE(seen.empty());  // the bubbling listener never ran
}

TEST_F(FakeDomTest, InertChildrenOfTheBodyTakeNoClicksAndNoFocus) {
  dom.appendText(dom.body(), "loose text");
  dom.appendHtml(dom.body(), "<svg id=\"art\"><circle></circle></svg><button id=\"later\">x</button>");
  // The button takes focus first, so that making its panel inert has a focus to clear.
  ASSERT_TRUE(dom.focus("feed"));
  EXPECT_EQ(dom.makeBodyChildrenInert(), 3);  // panel, outside, later; not the text nor the svg
  EXPECT_EQ(dom.activeElementId(), "");
  EXPECT_FALSE(dom.getAttribute("art", "inert"));
  EXPECT_FALSE(dom.click("feed"));
  EXPECT_FALSE(dom.focus("later"));
  EXPECT_TRUE(seen.empty());
  // Inertness was put on the children present at the time of the call, so a button appended to the
  // body afterwards can still take focus.
  dom.appendMarkup(Dom::kBody, raw("<button id=\"live\">ok</button>"));
  EXPECT_TRUE(dom.focus("live"));
  EXPECT_EQ(dom.activeElementId(), "live");
}

TEST_F(FakeDomTest, EditsElementsById) {
  // setText stores the tags as literal characters, which is why no child element appears.
  EXPECT_TRUE(dom.setText("feed", "<b>Eat</b>"));
  EXPECT_EQ(dom.find("feed")->textContent(), "<b>Eat</b>");
  EXPECT_TRUE(dom.find("feed")->elementChildren().empty());
  EXPECT_TRUE(dom.setClass("panel", "open", true));
  EXPECT_TRUE(dom.setClass("panel", "wide", true));
  EXPECT_TRUE(dom.setClass("panel", "open", false));
  EXPECT_EQ(dom.getAttribute("panel", "class"), "wide");
  // The name is passed without its dashes and is stored as a custom property with "--" in front.
  EXPECT_TRUE(dom.setCssVariable(Dom::kDocumentElement, "desktop-ui-scale", "1.5"));
  EXPECT_EQ(dom.documentElement().style.at("--desktop-ui-scale"), "1.5");
  EXPECT_TRUE(dom.createElement(Dom::kBody, "div", "made"));
  EXPECT_TRUE(dom.setMarkup("made", raw("<i id=\"inner\">x</i>")));
  EXPECT_TRUE(dom.exists("inner"));
  // Removing #made takes its descendants with it, so #inner can no longer be found.
  dom.removeElement("made");
  EXPECT_FALSE(dom.exists("inner"));
  EXPECT_FALSE(dom.setText("missing", "x"));
  EXPECT_FALSE(dom.createElement("missing", "div", "y"));
}

TEST_F(FakeDomTest, TextClassAndStylesGoInOneCallOrNotAtAll) {
  // Gives the feed button an opacity, so that the empty value in the next call has something to
  // remove.
  dom.setStyle("feed", "opacity", "0.5");
  EXPECT_TRUE(dom.setTextClassAndStyles("feed", "+3", "float-text float-text-rise",
                                        {{"left", "12px"}, {"opacity", ""}, {"--lane", "4px"}}));
  EXPECT_EQ(dom.find("feed")->textContent(), "+3");
  EXPECT_EQ(dom.getAttribute("feed", "class"), "float-text float-text-rise");
  EXPECT_EQ(dom.inlineStyle("feed", "left"), "12px");
  EXPECT_EQ(dom.inlineStyle("feed", "opacity"), "");  // an empty value removes
  EXPECT_EQ(dom.inlineStyle("feed", "--lane"), "4px");
  // With an unknown id the call reports false and does not create the element.
  EXPECT_FALSE(dom.setTextClassAndStyles("missing", "x", "y", {{"left", "1px"}}));
  EXPECT_FALSE(dom.exists("missing"));
}

// A handler may remove the event's own target (a panel closing itself, markup rebuilt under
// it); later handlers still read it, detached, as in a browser.
TEST(FakeDom, HandlersAfterOneThatRemovedTheTargetStillReadIt) {
  // The target is detached in two ways: by removing its panel, and by replacing the panel's
  // markup.
  for (const bool byMarkup : {false, true}) {
    FakeDom dom;
    dom.appendHtml(dom.body(), "<div id=\"panel\"><button id=\"feed\"><span>*</span></button></div>");
    std::string closest = "unread";
    dom.addEventListener("click", [&](DomEvent&) {
      if (byMarkup)
        dom.setMarkup("panel", raw("<p>rebuilt</p>"));
      else
        dom.removeElement("panel");
    });
    // Registered second, so it runs after the tree has changed; it must still find the button's id
    // by walking up from the detached target.
    dom.addEventListener("click", [&](DomEvent&) { closest = dom.eventTargetClosestId("button"); });
    dom.click("feed");
    EXPECT_EQ(closest, "feed") << byMarkup;
    EXPECT_FALSE(dom.exists("feed")) << byMarkup;
  }
}

}  // namespace
}  // namespace qwib
