// Managed windows on the fake page: z-order and its renumbering, remembered
// places (clamped after a shrink, legacy entries converted once, none in the
// mobile layout), unreadable or hostile stores, and windows added to game-area.
#include "game/ui/windows/managed_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/headless/fake_page.h"
#include "game/base/js_text.h"
#include "game/browser/markup.h"

namespace qwib {
namespace {

// Drives ManagedWindows on a fake page whose game-area is 800 by 600. Tests add windows with a
// chosen z-index and box, call one operation or send an event, then read the inline styles, the z
// counter or the stored JSON text. Stacking and places are separate concerns: stacking lives in
// the z-index values and the shared counter, places in the local store, which is read back on
// restore. Both come together when a window is added to game-area after the focus handling has
// been started.
struct WindowsRig {
  FakePage page;
  ManagedWindows windows{page.browser};

  WindowsRig() {
    page.dom.setLayout("game-area", DomLayout{0, 0, 800, 600, ""});
    // The layout box is the unscaled size and the client rectangle the size as drawn. Making them
    // equal means a scale of 1, so the numbers in the tests need no conversion unless a test
    // changes one of them.
    page.dom.setBoundingClientRect("game-area", {0, 0, 800, 600});
    page.media.setViewport({800, 600});
  }
  // A managed window in game-area, displayed, with its layout box.
  void add(const std::string& id, double z, DomLayout box = {100, 100, 200, 150, "game-area"}) {
    page.dom.createElement("game-area", "div", id);
    page.dom.setAttribute(id, "class", "qwib-hud-container");
    // Set by hand because a window whose computed display is none is left out of the stacking.
    page.dom.setComputedStyle(id, "display", "block");
    // A negative z stands for no inline value. The cast matters, since to_string on a double would
    // write 3200.000000 instead of 3200.
    if (z >= 0) page.dom.setStyle(id, "z-index", std::to_string(static_cast<int>(z)));
    page.dom.setLayout(id, box);
    page.dom.setBoundingClientRect(id, {box.offsetLeft, box.offsetTop, box.offsetWidth, box.offsetHeight});
  }
  std::string z(const std::string& id) { return page.dom.inlineStyle(id, "z-index"); }
  // Returned by reference, so a test can plant stored text before the windows read it as well as
  // look at what they wrote.
  std::string& store() { return page.storage.area(StorageArea::Local).items[std::string(ManagedWindows::kStoreKey)]; }
};

TEST(ManagedWindowZOrder, FrontRulesAndRenumbering) {
  struct Case {
    const char* name;
    std::vector<double> z;  // of windows a, b, c (-1: no inline value)
    int next;
    int clicked;
    std::vector<std::string> expected;
    int expectedNext;
  };
  // The new value is one more than the larger of the counter and the highest window: counter 3300
  // over a highest of 3202 gives 3301. A window already on top keeps its value, and the counter
  // catches up with it, here from 3200 to 3210.
  const Case cases[] = {
      {"first window gets one past the counter", {-1}, 3200, 0, {"3201"}, 3201},
      {"raised above the highest", {3200, 3205}, 3205, 0, {"3206", "3205"}, 3206},
      {"already on top keeps its value", {3210, 3205}, 3200, 0, {"3210", "3205"}, 3210},
      {"next counter wins over the highest", {3201, 3202}, 3300, 0, {"3301", "3202"}, 3301},
      {"passing 3999 renumbers in order, clicked on top", {3500, 3999, 3700}, 3999, 0, {"3202", "3201", "3200"}, 3202},
  };
  for (const auto& c : cases) {
    WindowsRig rig;
    const std::string names[] = {"a", "b", "c"};
    for (size_t i = 0; i < c.z.size(); ++i) rig.add(names[i], c.z[i]);
    // add writes the z-index straight to the page, so the counter knows nothing of these windows
    // and is set for each case.
    rig.windows.nextManagedWindowZIndex = c.next;
    // In the renumbering case the next value would be 4000. The windows instead restart at 3200 in
    // their old order, c (3700) getting 3200 and b (3999) getting 3201, and the clicked a goes on
    // top with 3202, where the counter then stands too.
    rig.windows.bringManagedWindowToFront(names[c.clicked]);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(rig.z(names[i]), c.expected[i]) << c.name << " " << i;
    EXPECT_EQ(rig.windows.nextManagedWindowZIndex, c.expectedNext) << c.name;
  }
}

TEST(ManagedWindowZOrder, ZIndexReadingFallsBackOnlyForNonNumericInline) {
  WindowsRig rig;
  rig.add("w", -1);
  EXPECT_EQ(rig.windows.getManagedWindowZIndex("w"), 0);  // empty inline counts as 0
  rig.page.dom.setStyle("w", "z-index", "auto");
  rig.page.dom.setComputedStyle("w", "z-index", "3300");
  // The inline value auto is no number, so the computed value is used; once that is auto as well,
  // the answer is 0.
  EXPECT_EQ(rig.windows.getManagedWindowZIndex("w"), 3300);
  rig.page.dom.setComputedStyle("w", "z-index", "auto");
  EXPECT_EQ(rig.windows.getManagedWindowZIndex("w"), 0);
}

TEST(ManagedWindowZOrder, ConfirmationsAndHiddenWindowsAreNotCounted) {
  WindowsRig rig;
  rig.add("a", 3200);
  rig.add("hidden", 3900);
  rig.page.dom.setComputedStyle("hidden", "display", "none");
  rig.add("confirm", 3950);
  rig.page.dom.setClass("confirm", "game-confirmation-window", true);
  rig.add("b", 3201);
  rig.windows.nextManagedWindowZIndex = 3201;
  // The highest window that counts is b at 3201, so a gets 3202. Had the hidden window or the
  // confirmation counted, it would have been 3901 or 3951.
  rig.windows.bringManagedWindowToFront("a");
  EXPECT_EQ(rig.z("a"), "3202");
  EXPECT_FALSE(rig.windows.isManagedWindow("confirm"));
}

TEST(ManagedWindowPositions, RememberedPlaceIsClampedAfterAShrink) {
  WindowsRig rig;
  rig.add("sparrow-menu-container", 3200, {600, 400, 200, 150, "game-area"});
  rig.page.dom.setStyle("sparrow-menu-container", "transform", "none");
  // The place is clamped on storing too. The window sits at left 600, but 800 - 200 - 8 allows
  // 592, while top 400 is under its limit of 442 and stays.
  rig.windows.rememberManagedWindowPosition("sparrow-menu-container");
  // Compared as parsed JSON, so spacing and key order in the stored text do not matter.
  EXPECT_EQ(Json::parse(rig.store()),
            Json::parse(R"({"sparrow-menu-container":{"left":592,"top":400,"coordinateVersion":2}})"));

  // A new page on a smaller host.
  WindowsRig small;
  small.store() = rig.store();
  small.page.dom.setLayout("game-area", DomLayout{0, 0, 500, 300, ""});
  small.add("sparrow-menu-container", 3200);
  small.windows.restoreManagedWindowPosition("sparrow-menu-container");
  EXPECT_EQ(small.page.dom.inlineStyle("sparrow-menu-container", "left"), "292px");  // 500 - 200 - 8
  EXPECT_EQ(small.page.dom.inlineStyle("sparrow-menu-container", "top"), "142px");   // 300 - 150 - 8
  // A right offset or a transform still in force could move the window away from the restored left
  // and top, so both are neutralised.
  EXPECT_EQ(small.page.dom.inlineStyle("sparrow-menu-container", "right"), "auto");
  EXPECT_EQ(small.page.dom.inlineStyle("sparrow-menu-container", "transform"), "none");
}

TEST(ManagedWindowPositions, AWindowWiderThanItsHostStaysAtEightPixels) {
  WindowsRig rig;
  rig.add("crow-menu-container", 3200, {0, 0, 900, 700, "game-area"});
  // The upper limit is 800 - 900 - 8 = -108, below the lower limit of 8. The lower limit has to
  // win, which keeps the window's top left corner within reach; the height gives the same -108.
  EXPECT_EQ(rig.windows.clampManagedWindowPosition("crow-menu-container", {-50, 400}).left, 8);
  EXPECT_EQ(rig.windows.clampManagedWindowPosition("crow-menu-container", {-50, 400}).top, 8);
}

TEST(ManagedWindowPositions, LegacyEntryIsConvertedOnceAndStoredAsVersionTwo) {
  WindowsRig rig;
  rig.store() = R"({"fish-market-window":{"left":200,"top":100}})";
  rig.add("fish-market-window", 3200);
  // Rendered at twice its layout size inside an unscaled host.
  rig.page.dom.setBoundingClientRect("fish-market-window", {0, 0, 400, 300});
  // An entry without coordinateVersion holds drawn pixels. The window is drawn 400 wide for a
  // layout width of 200, a scale of 2, so 200 and 100 become 100 and 50.
  rig.windows.restoreManagedWindowPosition("fish-market-window");
  EXPECT_EQ(rig.page.dom.inlineStyle("fish-market-window", "left"), "100px");
  EXPECT_EQ(rig.page.dom.inlineStyle("fish-market-window", "top"), "50px");
  EXPECT_EQ(Json::parse(rig.store()),
            Json::parse(R"({"fish-market-window":{"left":100,"top":50,"coordinateVersion":2}})"));
  // Converting again would halve the left to 50. The rewritten entry is marked as version 2, and
  // its numbers are used as they are.
  rig.windows.restoreManagedWindowPosition("fish-market-window");
  EXPECT_EQ(rig.page.dom.inlineStyle("fish-market-window", "left"), "100px");
}

TEST(ManagedWindowPositions, MobileLayoutNeitherStoresNorRestores) {
  WindowsRig rig;
  rig.store() = R"({"crow-menu-container":{"left":50,"top":60,"coordinateVersion":2}})";
  rig.page.dom.setClass(Dom::kBody, "is-mobile", true);
  rig.add("crow-menu-container", 3200);
  rig.windows.restoreManagedWindowPosition("crow-menu-container");
  // An empty inline value means no place was written at all.
  EXPECT_EQ(rig.page.dom.inlineStyle("crow-menu-container", "left"), "");
  rig.windows.rememberManagedWindowPosition("crow-menu-container");
  // Compared as raw text, because the store must stay untouched. The window's box is at 100, 100,
  // so remembering it would have replaced 50 and 60.
  EXPECT_EQ(rig.store(), R"({"crow-menu-container":{"left":50,"top":60,"coordinateVersion":2}})");
}

TEST(ManagedWindowPositions, HostileStoresAreSkippedWithoutThrowing) {
  // Sixty-five objects inside one another, closed properly, so the text is valid JSON and unusual
  // only in its depth.
  std::string deep;
  for (int i = 0; i < 65; ++i) deep += "{\"a\":";
  deep += "1";
  for (int i = 0; i < 65; ++i) deep += "}";
  // The entry in front is a good one, so an empty result shows that the text was refused as a
  // whole for its size.
  const std::string big = R"({"crow-menu-container":{"left":50,"top":60,"coordinateVersion":2},"pad":")" +
                          std::string(70 * 1024, 'x') + "\"}";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> kept;
  };
  // Bad entries are dropped one by one and good neighbours survive. One unusable coordinate drops
  // its entry: 1e999 is beyond the range of a double, and a string does not count as a number. An
  // entry without a version still loads.
  const Case cases[] = {
      {"not JSON", "{left:", {}},
      {"not an object", "[1,2]", {}},
      {"oversized", big, {}},
      {"too deep", deep, {}},
      {"unknown id and __proto__",
       R"({"__proto__":{"left":1,"top":2},"nope":{"left":1,"top":2},"crow-menu-container":{"left":5,"top":6}})",
       {"crow-menu-container"}},
      {"non-finite and non-numbers",
       R"({"crow-menu-container":{"left":1e999,"top":6},"sparrow-menu-container":{"left":"NaN","top":6},"fish-market-window":{"left":-1e999,"top":1},"quest-merchant-window":{"left":3,"top":4}})",
       {"quest-merchant-window"}},
  };
  for (const auto& c : cases) {
    WindowsRig rig;
    rig.store() = c.text;
    EXPECT_NO_THROW(rig.windows.loadManagedWindowPositions()) << c.name;
    std::vector<std::string> kept;
    for (const auto& [id, place] : rig.windows.managedWindowPositions) kept.push_back(id);
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

TEST(ManagedWindowFocus, AddedWindowIsRestoredAndRaisedAndPointerDownRaises) {
  WindowsRig rig;
  rig.store() = R"({"parrot-menu-container":{"left":40,"top":30,"coordinateVersion":2}})";
  rig.add("other", 3300);
  rig.windows.initManagedWindowFocus();
  rig.windows.initManagedWindowFocus();  // once
  // Style and layout are given before the element exists, because restoring and raising happen
  // while the markup is being added and need the size by then.
  rig.page.dom.setComputedStyle("parrot-menu-container", "display", "block");
  rig.page.dom.setLayout("parrot-menu-container", DomLayout{0, 0, 100, 100, "game-area"});
  rig.page.dom.appendMarkup("game-area", MarkupBuilder()
                                             .open("div")
                                             .attr("id", "parrot-menu-container")
                                             .attr("class", "qwib-hud-container animate-centered-slide-up")
                                             .open("button")
                                             .attr("id", "parrot-close")
                                             .build());
  EXPECT_EQ(rig.page.dom.inlineStyle("parrot-menu-container", "left"), "40px");
  EXPECT_FALSE(rig.page.dom.hasClass("parrot-menu-container", "animate-centered-slide-up"));
  // One above the other window at 3300, with no explicit call to raise it.
  EXPECT_EQ(rig.z("parrot-menu-container"), "3301");

  DomEvent down;
  down.type = "pointerdown";
  // The press alone raises the window it lands on, from 3300 to one past the 3301 now on top.
  rig.page.dom.dispatch(*rig.page.dom.find("other"), down);
  EXPECT_EQ(rig.z("other"), "3302");
}

}  // namespace
}  // namespace qwib
