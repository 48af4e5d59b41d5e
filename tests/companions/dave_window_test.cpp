// Dave's window over a fake page: the milestones popover closes on Escape, a press
// outside it, a resize and a scroll; the instinct buttons act through the window; a
// pressed pointer holds the refresh; the gear's opacity slider sets and keeps the
// window's opacity.
#include "game/companions/dave_window.h"

#include <gtest/gtest.h>

#include <map>

#include "game/browser/browser.h"
#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_windows.h"
#include "game/i18n/localization.h"
#include "tests/companions/fake_dove_host.h"

namespace qwib {
namespace {

// The window is declared last, so it is destroyed first, while the page, browser and dove it was
// built on still exist. The host callbacks capture this, so a rig has to stay where it was
// constructed.
struct DaveWindowRig {
  FakeDom dom;
  FakeWindows windows;
  Browser browser;
  DoveRig dove;
  int changes = 0;
  std::map<std::string, double, std::less<>> opacities;  // the window layer's store
  std::unique_ptr<DaveWindow> window;

  // The page and the browser's pointers are set up before the window is built and opened, since
  // opening it draws into that page.
  DaveWindowRig() {
    dom.appendHtml(dom.body(), "<div id=\"game-area\"></div><div id=\"elsewhere\"></div>");
    browser.dom = &dom;
    browser.windows = &windows;
    DaveWindowHost host;
    host.formatNum = [](double v) { return js::numberToString(v); };
    host.xpPerSecond = [] { return 0.5; };
    host.changed = [this] { ++changes; };
    // An id without a stored entry reads as fully opaque, which is why a fresh window starts at
    // opacity 1.
    host.opacity = [this](std::string_view id) {
      auto it = opacities.find(id);
      return it == opacities.end() ? 1.0 : it->second;
    };
    host.setOpacity = [this](std::string_view id, double opacity) { opacities[std::string(id)] = opacity; };
    window = std::make_unique<DaveWindow>(browser, dove.dove, std::move(host));
    window->open();
  }
  DomEvent event(const char* type, const char* key = "") {
    DomEvent e;
    e.type = type;
    e.key = key;
    return e;
  }
  // Only for ids known to be on the page, because the result of find is dereferenced unchecked.
  // Elements that may be absent are looked up with dom.find and compared with nullptr.
  FakeDom::Node& node(std::string_view id) { return *dom.find(id); }
  // The first element of the window with data-action `action` and, when given, the attribute `name` = `value`.
  FakeDom::Node* button(const std::string& action, const char* name = nullptr, const std::string& value = "") {
    return FakeDom::findFirst(node(DaveWindow::kWindowId), [&](FakeDom::Node& n) {
      return n.attribute("data-action") == action && (!name || n.attribute(name) == value);
    });
  }
  // Looks the button up anew on each call, so a redraw between two presses does no harm. A failed
  // ASSERT_NE leaves only this helper, and the calling test carries on.
  void press(const std::string& action, const char* name = nullptr, const std::string& value = "") {
    FakeDom::Node* b = button(action, name, value);
    ASSERT_NE(b, nullptr) << action << " " << value;
    dom.dispatch(*b, event("click"));
  }
};

TEST(DaveWindow, MilestonesPopoverClosesOnEscapeOutsidePressResizeAndScroll) {
  struct Case {
    const char* name;
    std::function<void(DaveWindowRig&)> act;
    bool staysOpen;
  };
  const Case cases[] = {
      {"escape", [](DaveWindowRig& r) {
         // dispatch hands back the event after the handlers ran, which lets the test see whether
         // one of them stopped it.
         const DomEvent e = r.dom.dispatch(r.dom.body(), r.event("keydown", "Escape"));
         EXPECT_TRUE(e.propagationStopped) << "the Escape reached the windows behind";
       }, false},
      {"other key", [](DaveWindowRig& r) { r.dom.dispatch(r.dom.body(), r.event("keydown", "a")); }, true},
      {"press outside", [](DaveWindowRig& r) { r.dom.dispatch(r.node("elsewhere"), r.event("pointerdown")); }, false},
      {"press in the window outside the popover",
       [](DaveWindowRig& r) { r.dom.dispatch(r.node("dave-window-header"), r.event("pointerdown")); }, false},
      {"press inside", [](DaveWindowRig& r) {
         r.dom.dispatch(r.node(DaveWindow::kPopoverId), r.event("pointerdown"));
         // The pointer is released as well, so the case ends without a press still held in the
         // window.
         r.dom.dispatch(r.node(DaveWindow::kPopoverId), r.event("pointerup"));
       }, true},
      {"resize", [](DaveWindowRig& r) { r.windows.fire("resize"); }, false},
      {"scroll", [](DaveWindowRig& r) { r.dom.dispatch(r.node("elsewhere"), r.event("scroll")); }, false},
  };
  for (const Case& c : cases) {
    // A new rig per case, since most actions close the popover and would spoil the start of the
    // next case.
    DaveWindowRig rig;
    // Ten reqwibs complete at least one milestone, so the popover has a done entry to look for.
    rig.dove.reqwibs(10);
    rig.press("dave-milestones");
    ASSERT_TRUE(rig.dom.find(DaveWindow::kPopoverId)) << c.name;
    EXPECT_NE(FakeDom::serialize(rig.node(DaveWindow::kPopoverId)).find("dave-milestone is-done"), std::string::npos);
    c.act(rig);
    // The window's own flag and the page must agree, and the window itself has to outlive its
    // popover in each case.
    EXPECT_EQ(rig.window->isPopoverOpen(), c.staysOpen) << c.name;
    EXPECT_EQ(rig.dom.find(DaveWindow::kPopoverId) != nullptr, c.staysOpen) << c.name;
    EXPECT_TRUE(rig.window->isOpen()) << c.name;
  }
}

TEST(DaveWindow, InstinctButtonsSpendTheChosenAmountAndAReqwib) {
  DaveWindowRig rig;
  CollaredDoveState& d = rig.dove.host.record;
  d.reqwibCount = 20;
  d.unspentReqwibPoints = 15;
  // The record was written directly, behind the window's back, so the window has to be redrawn
  // before its buttons are used.
  rig.window->refresh();
  // No amount has been chosen yet, so this press spends a single point. With the 10 for gilded
  // below, 15 - 1 - 10 leaves 4 unspent.
  rig.press("dave-instinct", "data-instinct", "sweep");
  EXPECT_EQ(d.instincts.sweep, 1);
  rig.press("dave-amount", "data-amount", "10");
  EXPECT_EQ(rig.window->spendAmount(), 10);
  rig.press("dave-instinct", "data-instinct", "gilded");
  EXPECT_EQ(d.instincts.gilded, 10);
  EXPECT_EQ(d.unspentReqwibPoints, 4);
  EXPECT_GE(rig.changes, 2);

  // A pressed pointer in the window holds the refresh until it comes up.
  d.unspentReqwibPoints = 0;
  d.level = 100;
  rig.dom.dispatch(rig.node("dave-window-header"), rig.event("pointerdown"));
  // Taken after the press, so the comparison below shows only what the reqwib and the explicit
  // refresh did to the page, which has to be nothing.
  const std::string before = FakeDom::serialize(rig.node(DaveWindow::kWindowId));
  rig.dove.dove.performDaveReqwib("scavenger");
  rig.window->refresh();
  EXPECT_EQ(FakeDom::serialize(rig.node(DaveWindow::kWindowId)), before);
  // No refresh is called after this release: the window has to catch up on the held redraw by
  // itself.
  rig.dom.dispatch(rig.node("dave-window-header"), rig.event("pointerup"));
  EXPECT_NE(FakeDom::serialize(rig.node(DaveWindow::kWindowId)), before);

  rig.press("dave-close");
  EXPECT_FALSE(rig.window->isOpen());
}

TEST(DaveWindow, GearSliderSetsStoresAndReappliesTheOpacity) {
  DaveWindowRig rig;
  // Finds the window node again on each call, so it also works after the window was closed and
  // reopened.
  const auto style = [&rig](const char* property) { return rig.node(DaveWindow::kWindowId).style[property]; };
  EXPECT_EQ(style("opacity"), "1");
  FakeDom::Node* gear = rig.dom.find(DaveWindow::kGearId);
  ASSERT_NE(gear, nullptr);
  EXPECT_EQ(gear->attribute("title"), translateText("misc.uiConfig"));
  // The panel is not in the page until the gear is clicked, so hidden means absent here, not
  // merely invisible.
  EXPECT_EQ(rig.dom.find(DaveWindow::kConfigId), nullptr);
  rig.dom.dispatch(*gear, rig.event("click"));
  ASSERT_NE(rig.dom.find(DaveWindow::kConfigId), nullptr);
  FakeDom::Node* slider = rig.dom.find(DaveWindow::kOpacitySliderId);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->attribute("min"), "20");
  EXPECT_EQ(slider->attribute("max"), "100");
  EXPECT_EQ(slider->attribute("step"), "2");
  EXPECT_EQ(slider->attribute("value"), "100");

  // The slider, below and within its range.
  struct Move {
    const char* value;
    const char* opacity;
    const char* label;
  };
  // The first value is divided by 100, 46 giving 0.46. The second lies under the minimum of 20 and
  // is raised to it, so opacity and label show 0.2 and 20%, not 0.05.
  for (const Move& m : {Move{"46", "0.46", "46%"}, Move{"5", "0.2", "20%"}}) {
    // Writing the attribute puts even an out-of-range value in place, so the window's own clamping
    // is what gets tested.
    slider->setAttribute("value", m.value);
    rig.dom.dispatch(*slider, rig.event("input"));
    EXPECT_EQ(style("opacity"), m.opacity) << m.value;
    EXPECT_EQ(style("--window-ui-opacity"), m.opacity) << m.value;
    // The stored number is compared exactly, which works because 46 / 100 and the parsed text 0.46
    // round to the same double.
    EXPECT_EQ(rig.opacities[std::string(DaveWindow::kWindowId)], std::stod(m.opacity)) << m.value;
    EXPECT_EQ(rig.dom.find(DaveWindow::kOpacityValueId)->textContent(), m.label) << m.value;
  }
  // The refresh leaves the slider under the pointer where it is.
  rig.window->refresh();
  // Compares node addresses: a rebuilt slider with the same value would fail, because replacing
  // the element would break off a drag.
  EXPECT_EQ(rig.dom.find(DaveWindow::kOpacitySliderId), slider);

  // A click in the panel keeps it; a click elsewhere, in the window or outside, hides it.
  rig.dom.dispatch(*slider, rig.event("click"));
  EXPECT_TRUE(rig.window->isConfigOpen());
  rig.dom.dispatch(rig.node("elsewhere"), rig.event("click"));
  EXPECT_FALSE(rig.window->isConfigOpen());
  EXPECT_EQ(rig.dom.find(DaveWindow::kConfigId), nullptr);
  rig.press("dave-config");
  // One click does two things: it hides the panel and still reaches the amount button, as the
  // spend amount below shows.
  rig.press("dave-amount", "data-amount", "10");
  EXPECT_EQ(rig.dom.find(DaveWindow::kConfigId), nullptr);
  EXPECT_EQ(rig.window->spendAmount(), 10);

  // The window opens again at the stored opacity.
  rig.press("dave-close");
  rig.window->open();
  // The last move stored 0.2 through setOpacity, and reopening reads it back through the opacity
  // callback. The slider is then built from it as 20.
  EXPECT_EQ(style("opacity"), "0.2");
  EXPECT_EQ(style("--window-ui-opacity"), "0.2");
  rig.press("dave-config");
  EXPECT_EQ(rig.dom.find(DaveWindow::kOpacitySliderId)->attribute("value"), "20");
}

}  // namespace
}  // namespace qwib
