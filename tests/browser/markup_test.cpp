/*
 * These tests check that MarkupBuilder turns chained calls into well-formed HTML with text and
 * attribute values escaped, and that it throws std::logic_error when misused. Most compare the
 * built string; one puts the result into the fake DOM to show that escaped text is read back
 * unchanged.
 */
#include "game/browser/markup.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/browser/fake/fake_dom.h"

namespace qwib {
namespace {

// Escaping makes no attempt to spot text that is already escaped: "&amp;" becomes "&amp;amp;" and
// so displays as typed. Characters outside ASCII pass through. The same result is expected in both
// the attribute and the text.
TEST(Markup, EscapesEveryTextAndAttributeValue) {
  struct Case {
    const char* input;
    const char* escaped;
  } cases[] = {
      {"<script>alert(\"x\")</script>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
      {"O'Hara & \"Co\"", "O&#39;Hara &amp; &quot;Co&quot;"},
      {"&amp;", "&amp;amp;"},
      {"\" onmouseover=\"alert(1)", "&quot; onmouseover=&quot;alert(1)"},
      {"pombo 🐦 ñ", "pombo 🐦 ñ"},
  };
  for (const auto& c : cases) {
    MarkupBuilder b;
    b.open("p").attr("title", c.input).text(c.input).close();
    EXPECT_EQ(b.build().html(), std::string("<p title=\"") + c.escaped + "\">" + c.escaped + "</p>") << c.input;
  }
}

TEST(Markup, HostileTextStaysTextInTheDocument) {
  const std::string name = "<img src=x onerror=alert(1)><script>steal()</script>\"'&";
  MarkupBuilder b;
  b.open("div").attr("id", "card").attr("data-name", name).text(name).close();
  FakeDom dom;
  ASSERT_TRUE(dom.appendMarkup(Dom::kBody, b.build()));
  FakeDom::Node* card = dom.find("card");
  ASSERT_NE(card, nullptr);
  // No child elements means that the tags in the name were never parsed as tags; the two checks
  // after this show that the name itself came through whole.
  EXPECT_TRUE(card->elementChildren().empty());
  EXPECT_EQ(card->textContent(), name);
  EXPECT_EQ(card->attribute("data-name"), name);
}

TEST(Markup, BuildsNestedElementsVoidElementsAndBooleanAttributes) {
  MarkupBuilder b;
  b.open("section").attr("id", "s");
  b.element("h1", "Title");
  b.open("input").attr("value", "v").attr("disabled").close();
  b.open("img").attr("src", "a.png");  // a void element ends with its start tag
  b.open("button").text("Go");
  Markup m = b.build();  // closes the button and the section
  EXPECT_EQ(m.html(),
            "<section id=\"s\"><h1>Title</h1><input value=\"v\" disabled><img src=\"a.png\"><button>Go</button>"
            "</section>");
  // build() hands over the content and leaves the builder empty, so a second call gives nothing.
  EXPECT_TRUE(b.build().empty());
}

// The three calls differ in one thing: append keeps what its builder already escaped,
// unescapedHtml adds its string as it is, and text escapes the same "<br>".
TEST(Markup, NestsBuiltMarkupAndPassesOnlyNamedRawHtmlUnescaped) {
  MarkupBuilder inner;
  inner.element("b", "<bold>");
  MarkupBuilder b;
  b.open("p").append(inner.build()).unescapedHtml("<br>").text("<br>").close();
  EXPECT_EQ(b.build().html(), "<p><b>&lt;bold&gt;</b><br>&lt;br&gt;</p>");
}

TEST(Markup, RefusesMisuse) {
  EXPECT_THROW(MarkupBuilder().open("scr ipt"), std::logic_error);
  EXPECT_THROW(MarkupBuilder().open("div\"><script"), std::logic_error);
  EXPECT_THROW(MarkupBuilder().open("div").attr("a b", "x"), std::logic_error);
  EXPECT_THROW(MarkupBuilder().open("div").attr("onclick", "alert(1)"), std::logic_error);
  // Event handler attributes are refused whatever their letter case.
  EXPECT_THROW(MarkupBuilder().open("div").attr("OnMouseOver", "x"), std::logic_error);
  // Once text has been added the start tag is finished, so an attribute comes too late.
  EXPECT_THROW(MarkupBuilder().open("div").text("t").attr("id", "late"), std::logic_error);
  EXPECT_THROW(MarkupBuilder().open("br").text("inside"), std::logic_error);
  EXPECT_THROW(MarkupBuilder().close(), std::logic_error);
  // The refusal looks at how the name begins, so "on" further along is fine.
  EXPECT_NO_THROW(MarkupBuilder().open("div").attr("data-on", "x"));
}

}  // namespace
}  // namespace qwib
