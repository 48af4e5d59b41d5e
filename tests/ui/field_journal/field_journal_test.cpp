// The field journal on the fake page: docks and their events, badges and their
// mirrors, placement (stored, default, clamped), opacity panels and Escape, and
// the chat dock's resize handle (pointer and keys, stored size, shrunk window).
#include "game/ui/field_journal/field_journal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/app/headless/fake_page.h"
#include "game/browser/markup.h"

namespace qwib {
namespace {

// Runs a FieldJournal against the fake page in a 1000 × 600 viewport. Tests mount a dock, supply
// its size, open it and send events, then read the result from inline styles, classes, the stored
// JSON and the recorded change events. Order matters: stored positions go in before the dock is
// mounted, and its layout is set before it is opened, because placement and clamping use both.
// ChatResizeRig packs those steps into its constructor for the resize tests. The journal is the
// last member, so what its host callbacks refer to is built before it and outlives it.
struct JournalRig {
  FakePage page;
  bool mobile = false;
  // The transparent comparator allows lookup by string_view without building a string first.
  std::map<std::string, double, std::less<>> opacity;
  std::vector<Json> events;
  FieldJournal journal{page.browser, FieldJournal::Host{
                                         [](std::string_view key) { return std::string(key); },
                                         [this] { return mobile; },
                                         [this](std::string_view id) {
                                           auto it = opacity.find(id);
                                           // An id with no stored opacity counts as fully opaque.
                                           return it == opacity.end() ? 1.0 : it->second;
                                         },
                                         [this](std::string_view id, double v) { opacity[std::string(id)] = v; },
                                     }};
  JournalRig() {
    page.media.setViewport({1000, 600});
    journal.onChange([this](const Json& detail) { events.push_back(detail); });
  }
  // The body is a paragraph holding the dock's own name, which is enough to make the dock
  // available.
  void mount(const char* dock) { journal.mountFieldJournalDock(dock, MarkupBuilder().element("p", dock).build()); }
  bool hidden(const std::string& id) { return page.dom.getAttribute(id, "hidden").has_value(); }
  std::string style(const std::string& id, const char* p) { return page.dom.inlineStyle(id, p); }
  void key(const std::string& id, const char* k) {
    DomEvent e;
    e.type = "keydown";
    e.key = k;
    page.dom.dispatch(*page.dom.find(id), e);
  }
};

TEST(FieldJournal, NoGameAreaNoJournalAndNothingAvailableHidesIt) {
  FakePage bare;
  // The journal needs this element as its parent; without it, ensureFieldJournal returns an empty
  // id.
  bare.dom.removeElement("game-area");
  FieldJournal none(bare.browser, {});
  EXPECT_EQ(none.ensureFieldJournal(), "");
  JournalRig rig;
  rig.journal.ensureFieldJournal();
  EXPECT_TRUE(rig.hidden("field-journal"));
  // This dock was not mounted, so marking it available must have no effect.
  rig.journal.setFieldJournalDockAvailable("goal", true);  // never offered
  EXPECT_FALSE(rig.journal.isFieldJournalDockAvailable("goal"));
  EXPECT_TRUE(rig.hidden("field-journal"));
}

TEST(FieldJournal, ToggleOpensClosesAndReportsEachChange) {
  JournalRig rig;
  rig.mount("buffs");
  rig.mount("chat");
  EXPECT_FALSE(rig.hidden("field-journal"));
  EXPECT_FALSE(rig.hidden("field-journal-tab-buffs"));
  EXPECT_TRUE(rig.hidden("field-journal-tab-chat"));  // opened from the HUD bar
  // A closed drawer stays on the page but is inert, so its content cannot take focus.
  EXPECT_TRUE(rig.page.dom.isInert(*rig.page.dom.find("field-journal-drawer-buffs")));
  rig.journal.toggleFieldJournalDock("buffs");
  rig.journal.toggleFieldJournalDock("chat");
  EXPECT_FALSE(rig.page.dom.isInert(*rig.page.dom.find("field-journal-drawer-buffs")));
  EXPECT_TRUE(rig.page.dom.hasClass("field-journal", "has-open-window"));
  EXPECT_EQ(rig.page.dom.getAttribute("field-journal-tab-buffs", "aria-expanded"), "true");
  // Mounting reports nothing; the two events come from the two toggles.
  ASSERT_EQ(rig.events.size(), 2u);
  EXPECT_EQ(rig.events[1], Json::parse(R"({"activeTab":"chat","openTabs":["buffs","chat"],"open":true})"));
  // The chat dock raised above the others.
  EXPECT_EQ(rig.style("field-journal-chat", "z-index"), "5");
  // Unavailable while open: closed, and no event.
  rig.journal.setFieldJournalDockAvailable("chat", false);
  EXPECT_FALSE(rig.journal.isFieldJournalDockOpen("chat"));
  EXPECT_EQ(rig.events.size(), 2u);
  // Buffs is still open at this point, so closing all docks has a change to report.
  rig.journal.closeFieldJournalDocks();
  EXPECT_EQ(rig.events.back(), Json::parse(R"({"activeTab":null,"openTabs":[],"open":false})"));
  EXPECT_FALSE(rig.page.dom.hasClass("field-journal", "has-open-window"));
}

TEST(FieldJournal, BadgesAndTheirMirrors) {
  JournalRig rig;
  rig.mount("buffs");
  rig.page.dom.createElement(Dom::kBody, "span", "hud-chat-badge");
  rig.page.dom.createElement(Dom::kBody, "span", "hud-buffs-badge");
  // The badge is set before the mirror is bound, so binding must copy the current text and not
  // wait for the next change.
  rig.journal.setFieldJournalBadge("buffs", "4");
  rig.journal.bindFieldJournalExternalBadge("buffs", "hud-buffs-badge");
  EXPECT_EQ(rig.page.dom.find("hud-buffs-badge")->textContent(), "4");
  EXPECT_EQ(rig.page.dom.getAttribute("hud-buffs-badge", "data-field-journal-external-badge"), "buffs");
  // A count of zero hides the badge and its mirror instead of showing a 0.
  rig.journal.setFieldJournalBadge("buffs", "0");
  EXPECT_TRUE(rig.hidden("field-journal-badge-buffs"));
  EXPECT_TRUE(rig.hidden("hud-buffs-badge"));
  // Opening the chat dock clears its badge.
  rig.mount("chat");
  rig.journal.bindFieldJournalExternalBadge("chat", "hud-chat-badge");
  rig.journal.setFieldJournalBadge("chat", "<b>9</b>");
  EXPECT_EQ(rig.page.dom.find("hud-chat-badge")->textContent(), "<b>9</b>");  // text, never markup
  rig.journal.toggleFieldJournalDock("chat");
  EXPECT_TRUE(rig.hidden("hud-chat-badge"));
}

TEST(FieldJournal, ChatDockPlacedFromTheStoreElseByDefaultAndClamped) {
  struct Case {
    const char* name;
    const char* store;
    const char* left;
    const char* top;
  };
  // The dock is 340 × 300 with an 8 px margin. The default top is 600 - 300 - 8 = 292, and the
  // largest left is 1000 - 340 - 8 = 652, which is where 5000 ends up; a top of -20 becomes 8. The
  // number 1e999 overflows a double, so that entry falls back to the default place.
  const Case cases[] = {
      {"no store: right of the drawer tab, 8 px above the bottom", nullptr, "106px", "292px"},
      {"stored inside", R"({"chat":{"left":300,"top":40}})", "300px", "40px"},
      {"stored off-screen is clamped", R"({"chat":{"left":5000,"top":-20}})", "652px", "8px"},
      {"unreadable store is removed", "{nope", "106px", "292px"},
      {"non-finite entry is ignored", R"({"chat":{"left":1e999,"top":1}})", "106px", "292px"},
  };
  for (const auto& c : cases) {
    JournalRig rig;
    if (c.store) rig.page.storage.area(StorageArea::Local).items[std::string(FieldJournal::kStoreKey)] = c.store;
    rig.mount("chat");
    // The element exists only after mounting, and its size must be known before the toggle places
    // it.
    rig.page.dom.setLayout("field-journal-chat", DomLayout{0, 0, 340, 300, "field-journal"});
    rig.journal.toggleFieldJournalDock("chat");
    EXPECT_EQ(rig.style("field-journal-chat", "left"), c.left) << c.name;
    EXPECT_EQ(rig.style("field-journal-chat", "top"), c.top) << c.name;
    // A string_view must not be built from a null pointer, so the case without a store is compared
    // as empty text.
    if (std::string_view(c.store ? c.store : "") == "{nope") {
      EXPECT_FALSE(rig.page.storage.area(StorageArea::Local).items.count(std::string(FieldJournal::kStoreKey)));
    }
  }
}

TEST(FieldJournal, DraggingTheChatHeaderMovesClampsAndStoresTheDock) {
  JournalRig rig;
  rig.mount("chat");
  rig.page.dom.setLayout("field-journal-chat", DomLayout{0, 0, 340, 300, "field-journal"});
  rig.journal.toggleFieldJournalDock("chat");
  // Opened here so that the start of the drag can be seen to close it.
  rig.journal.toggleOpacityPanel("chat");
  // The drag starts from this rectangle: 200 + 60 = 260 and 250 - 30 = 220 are the left and top
  // expected after release.
  rig.page.dom.setBoundingClientRect("field-journal-chat", {200, 250, 340, 300});
  const auto mouse = [&](const char* type, const char* id, double x, double y) {
    DomEvent e;
    e.type = type;
    e.clientX = x;
    e.clientY = y;
    return rig.page.dom.dispatch(*rig.page.dom.find(id), e);
  };
  // A press on the gear is no drag.
  mouse("mousedown", "field-journal-config-chat", 100, 100);
  EXPECT_FALSE(rig.page.dom.hasClass("field-journal-chat", "is-dragging"));
  DomEvent down = mouse("mousedown", "field-journal-header-chat", 100, 100);
  EXPECT_TRUE(down.defaultPrevented);
  EXPECT_TRUE(rig.page.dom.hasClass("field-journal-chat", "is-dragging"));
  EXPECT_TRUE(rig.page.dom.hasClass(Dom::kBody, "game-cursor-dragging"));
  EXPECT_TRUE(rig.hidden("field-journal-config-panel-chat"));
  // Both moves arrive before a frame runs, and the transform shows the later one: 160 - 100 = 60
  // and 70 - 100 = -30. They are sent to the canvas because a drag must go on after the pointer
  // leaves the header.
  mouse("mousemove", "game-canvas", 150, 80);
  mouse("mousemove", "game-canvas", 160, 70);
  rig.page.timers.runFrame();
  EXPECT_EQ(rig.style("field-journal-chat", "transform"), "translate3d(60px, -30px, 0)");
  mouse("mouseup", "game-canvas", 160, 70);
  // Release turns the temporary transform into left and top, so the offset is not applied twice.
  EXPECT_EQ(rig.style("field-journal-chat", "left"), "260px");
  EXPECT_EQ(rig.style("field-journal-chat", "top"), "220px");
  EXPECT_EQ(rig.style("field-journal-chat", "transform"), "none");
  EXPECT_FALSE(rig.page.dom.hasClass(Dom::kBody, "game-cursor-dragging"));
  EXPECT_EQ(Json::parse(rig.page.storage.area(StorageArea::Local).items[std::string(FieldJournal::kStoreKey)]),
            Json::parse(R"({"chat":{"left":260,"top":220}})"));
  // Dragged past the edge: clamped at the end.
  rig.page.dom.setBoundingClientRect("field-journal-chat", {260, 220, 340, 300});
  mouse("mousedown", "field-journal-header-chat", 0, 0);
  mouse("mousemove", "game-canvas", 2000, 2000);
  // No frame runs between this move and the release, so the release itself must apply the pending
  // position. The left of 260 + 2000 is clamped to 652, and the top to 292.
  mouse("mouseup", "game-canvas", 2000, 2000);
  EXPECT_EQ(rig.style("field-journal-chat", "left"), "652px");
  EXPECT_EQ(rig.style("field-journal-chat", "top"), "292px");
}

TEST(FieldJournal, OpacityPanelSliderAndEscape) {
  JournalRig rig;
  rig.mount("chat");
  rig.opacity["field-journal-chat"] = 0.5;
  // The opacity was changed behind the journal's back, so it must be asked to copy the value into
  // the CSS variable.
  rig.journal.applyOpacities();
  EXPECT_EQ(rig.style("field-journal-chat", "--field-journal-window-opacity"), "0.5");
  rig.journal.toggleFieldJournalDock("chat");
  rig.page.dom.click("field-journal-config-chat");
  EXPECT_FALSE(rig.hidden("field-journal-config-panel-chat"));
  EXPECT_EQ(rig.page.dom.activeElementId(), "field-journal-opacity-chat");
  EXPECT_EQ(rig.page.dom.find("field-journal-opacity-value-chat")->textContent(), "50%");
  // The slider works in percent. The value 10 is raised to the minimum of 20, and 0.2 reaches both
  // the host and the style.
  rig.page.dom.setAttribute("field-journal-opacity-chat", "value", "10");  // below the range
  DomEvent input;
  input.type = "input";
  rig.page.dom.dispatch(*rig.page.dom.find("field-journal-opacity-chat"), input);
  EXPECT_DOUBLE_EQ(rig.opacity["field-journal-chat"], 0.2);
  EXPECT_EQ(rig.style("field-journal-chat", "--field-journal-window-opacity"), "0.2");
  rig.key("field-journal-opacity-chat", "Escape");
  EXPECT_TRUE(rig.hidden("field-journal-config-panel-chat"));
  // Focus returns to the gear, so a keyboard user is not left on a hidden slider.
  EXPECT_EQ(rig.page.dom.activeElementId(), "field-journal-config-chat");
  // A click elsewhere closes an open panel too.
  rig.journal.toggleOpacityPanel("chat");
  rig.page.dom.click("game-canvas");
  EXPECT_TRUE(rig.hidden("field-journal-config-panel-chat"));
}

// The chat dock open at its default place (106, 292), 340 × 300 in a 1000 × 600
// window, with the chat panel's permission to resize.
struct ChatResizeRig : JournalRig {
  // The store is filled before mounting, and the size is set before opening. The class stands for
  // the chat panel's permission, without which the handle does nothing.
  explicit ChatResizeRig(const char* store = nullptr) {
    if (store) page.storage.area(StorageArea::Local).items[std::string(FieldJournal::kStoreKey)] = store;
    mount("chat");
    page.dom.setClass("field-journal-chat", "chat-resize-active", true);
    page.dom.setLayout("field-journal-chat", DomLayout{0, 0, 340, 300, "field-journal"});
    journal.toggleFieldJournalDock("chat");
  }
  DomEvent pointer(const char* type, double x, double y, int id = 7, int button = 0) {
    DomEvent e;
    e.type = type;
    e.clientX = x;
    e.clientY = y;
    e.pointerId = id;
    e.button = button;
    e.isPrimary = true;
    e.pointerType = "mouse";
    // The press goes to the handle and later events to the canvas, as when the pointer has left
    // the handle. Comparing with a std::string compares the text and not two pointers.
    return page.dom.dispatch(
        *page.dom.find(type == std::string("pointerdown") ? "field-journal-resize-chat" : "game-canvas"), e);
  }
  void press(const char* k, bool shift = false) {
    DomEvent e;
    e.type = "keydown";
    e.key = k;
    e.shiftKey = shift;
    page.dom.dispatch(*page.dom.find("field-journal-resize-chat"), e);
  }
  // Joins the inline left, top, width and height. A size that was not set gives an empty part, so
  // the text can end in two spaces.
  std::string box() {
    return style("field-journal-chat", "left") + " " + style("field-journal-chat", "top") + " " +
           style("field-journal-chat", "width") + " " + style("field-journal-chat", "height");
  }
  Json stored() {
    return Json::parse(page.storage.area(StorageArea::Local).items[std::string(FieldJournal::kStoreKey)]);
  }
};

TEST(FieldJournalChatResize, PointerResizesKeepingTheBottomEdgeWithinTheLimits) {
  ChatResizeRig rig;
  DomEvent down = rig.pointer("pointerdown", 500, 300);
  EXPECT_TRUE(down.defaultPrevented);
  EXPECT_EQ(rig.page.dom.pointerCapture("field-journal-resize-chat"), 7);
  EXPECT_TRUE(rig.page.dom.hasClass("field-journal-chat", "is-resizing"));
  // The compatibility mousedown on the handle starts no drag of the header.
  DomEvent mouse;
  mouse.type = "mousedown";
  // Browsers send a mousedown after a pointerdown, and the handle lies inside the dock, so this
  // event must not be taken for a header drag.
  rig.page.dom.dispatch(*rig.page.dom.find("field-journal-resize-chat"), mouse);
  EXPECT_FALSE(rig.page.dom.hasClass("field-journal-chat", "is-dragging"));
  struct Step {
    const char* name;
    double x, y;
    int pointerId;
    const char* box;
  };
  // All steps belong to one drag, and each is measured from the press at (500, 300), not from the
  // step before. Moving to (560, 240) adds 60 both ways: 340 becomes 400, 300 becomes 360, and the
  // top rises from 292 to 232. The upper limits are 1000 - 106 - 8 = 886 wide and 592 - 8 = 584
  // high. At the least height of 260 the top is 592 - 260 = 332.
  const Step steps[] = {
      {"wider and taller, the bottom stays at 592", 560, 240, 7, "106px 232px 400px 360px"},
      {"another pointer is ignored", 900, 100, 8, "106px 232px 400px 360px"},
      {"past the right and top edges", 3000, -3000, 7, "106px 8px 886px 584px"},
      {"below the least size", -3000, 3000, 7, "106px 332px 300px 260px"},
  };
  for (const auto& st : steps) {
    rig.pointer("pointermove", st.x, st.y, st.pointerId);
    EXPECT_EQ(rig.box(), st.box) << st.name;
  }
  // Moves alone write nothing; the store is filled when the pointer is released.
  EXPECT_FALSE(rig.page.storage.area(StorageArea::Local).items.count(std::string(FieldJournal::kStoreKey)));
  // The release position is not used for the size. Measured from the press, y = 0 would ask for a
  // height of 600, yet the 260 of the last move is stored.
  rig.pointer("pointerup", 0, 0);
  EXPECT_FALSE(rig.journal.isResizingChat());
  EXPECT_FALSE(rig.page.dom.pointerCapture("field-journal-resize-chat"));
  EXPECT_FALSE(rig.page.dom.hasClass("field-journal-chat", "is-resizing"));
  EXPECT_EQ(rig.stored(), Json::parse(R"({"chat":{"left":106,"top":332,"width":300,"height":260}})"));
}

TEST(FieldJournalChatResize, ArrowKeysStepTwentyOrFortyWithShift) {
  ChatResizeRig rig;
  struct Key {
    const char* key;
    bool shift;
    const char* box;
  };
  // Each key continues from the box left by the one before. Up and down move the top edge and keep
  // the bottom at 592: from 272 and 320, Shift with down gives 312 and 280. Other keys, such as
  // Enter, change nothing.
  const Key keys[] = {
      {"ArrowRight", false, "106px 292px 360px 300px"}, {"ArrowRight", true, "106px 292px 400px 300px"},
      {"ArrowUp", false, "106px 272px 400px 320px"},    {"ArrowDown", true, "106px 312px 400px 280px"},
      {"ArrowDown", false, "106px 332px 400px 260px"},  {"ArrowLeft", true, "106px 332px 360px 260px"},
      {"Enter", false, "106px 332px 360px 260px"},
  };
  for (const auto& k : keys) {
    rig.press(k.key, k.shift);
    EXPECT_EQ(rig.box(), k.box) << k.key << (k.shift ? " with Shift" : "");
  }
  // Key steps are stored without any release event to end them.
  EXPECT_EQ(rig.stored(), Json::parse(R"({"chat":{"left":106,"top":332,"width":360,"height":260}})"));
}

TEST(FieldJournalChatResize, NoResizeWithoutPermissionOnAPhoneOrWithAnotherButton) {
  struct Case {
    const char* name;
    bool permitted, mobile;
    int button;
  };
  const Case cases[] = {
      {"the chat panel did not allow it", false, false, 0},
      {"mobile layout", true, true, 0},
      {"right button", true, false, 2},
  };
  for (const auto& c : cases) {
    ChatResizeRig rig;
    // Replaces the permission granted by the rig's constructor, so each row fails for a single
    // reason.
    rig.page.dom.setClass("field-journal-chat", "chat-resize-active", c.permitted);
    rig.mobile = c.mobile;
    const std::string before = rig.box();
    DomEvent down = rig.pointer("pointerdown", 500, 300, 7, c.button);
    // A refused press must also leave the following move and release without effect.
    rig.pointer("pointermove", 800, 100);
    rig.pointer("pointerup", 800, 100);
    // The row for the right button has permission and a desktop layout, so there an arrow key
    // would resize the dock and spoil the comparison.
    if (c.button == 0) rig.press("ArrowRight");  // the keys follow the same two rules
    EXPECT_FALSE(down.defaultPrevented) << c.name;
    EXPECT_EQ(rig.box(), before) << c.name;
    EXPECT_FALSE(rig.page.dom.pointerCapture("field-journal-resize-chat")) << c.name;
  }
}

TEST(FieldJournalChatResize, StoredSizeComesBackAndShrinksWithTheWindow) {
  ChatResizeRig rig(R"({"chat":{"left":100,"top":50,"width":500,"height":400}})");
  EXPECT_EQ(rig.box(), "100px 50px 500px 400px");
  // The size shrinks to the window less 8 px on each side, 400 - 16 = 384 by 300 - 16 = 284, and
  // the position moves to the margin.
  rig.page.media.setViewport({400, 300});
  rig.journal.handleResize();
  EXPECT_EQ(rig.box(), "8px 8px 384px 284px");
  // Never below the least size, even in a window smaller than that.
  rig.page.media.setViewport({200, 150});
  rig.journal.handleResize();
  // The least size wins over the window, so the dock extends past the edges of a 200 × 150
  // viewport.
  EXPECT_EQ(rig.box(), "8px 8px 300px 260px");
  // A stored size below the least one, or not a number, is not taken as it is.
  ChatResizeRig small(R"({"chat":{"left":100,"top":50,"width":10,"height":"x"}})");
  // One entry that is not a number makes the journal ignore the whole stored size, the width of 10
  // included, but the position is still taken.
  EXPECT_EQ(small.box(), "100px 50px  ");
  ChatResizeRig tiny(R"({"chat":{"left":100,"top":50,"width":10,"height":-5}})");
  // Here both entries are numbers, so they are accepted and raised to the least size of 300 × 260,
  // even from a negative height.
  EXPECT_EQ(tiny.box(), "100px 50px 300px 260px");
}

}  // namespace
}  // namespace qwib
