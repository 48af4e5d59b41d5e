// The field journal on the fake page: docks and their events, badges and their
// mirrors, placement (stored, default, clamped), opacity panels and Escape.
#include "game/ui/field_journal/field_journal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/app/headless/fake_page.h"
#include "game/browser/markup.h"

namespace qwib {
namespace {

struct JournalRig {
  FakePage page;
  bool mobile = false;
  std::map<std::string, double, std::less<>> opacity;
  std::vector<Json> events;
  FieldJournal journal{page.browser, FieldJournal::Host{
                                         [](std::string_view key) { return std::string(key); },
                                         [this] { return mobile; },
                                         [this](std::string_view id) {
                                           auto it = opacity.find(id);
                                           return it == opacity.end() ? 1.0 : it->second;
                                         },
                                         [this](std::string_view id, double v) { opacity[std::string(id)] = v; },
                                     }};
  JournalRig() {
    page.media.setViewport({1000, 600});
    journal.onChange([this](const Json& detail) { events.push_back(detail); });
  }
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
  bare.dom.removeElement("game-area");
  FieldJournal none(bare.browser, {});
  EXPECT_EQ(none.ensureFieldJournal(), "");
  JournalRig rig;
  rig.journal.ensureFieldJournal();
  EXPECT_TRUE(rig.hidden("field-journal"));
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
  EXPECT_TRUE(rig.page.dom.isInert(*rig.page.dom.find("field-journal-drawer-buffs")));
  rig.journal.toggleFieldJournalDock("buffs");
  rig.journal.toggleFieldJournalDock("chat");
  EXPECT_FALSE(rig.page.dom.isInert(*rig.page.dom.find("field-journal-drawer-buffs")));
  EXPECT_TRUE(rig.page.dom.hasClass("field-journal", "has-open-window"));
  EXPECT_EQ(rig.page.dom.getAttribute("field-journal-tab-buffs", "aria-expanded"), "true");
  ASSERT_EQ(rig.events.size(), 2u);
  EXPECT_EQ(rig.events[1], Json::parse(R"({"activeTab":"chat","openTabs":["buffs","chat"],"open":true})"));
  // The chat dock raised above the others.
  EXPECT_EQ(rig.style("field-journal-chat", "z-index"), "5");
  // Unavailable while open: closed, and no event.
  rig.journal.setFieldJournalDockAvailable("chat", false);
  EXPECT_FALSE(rig.journal.isFieldJournalDockOpen("chat"));
  EXPECT_EQ(rig.events.size(), 2u);
  rig.journal.closeFieldJournalDocks();
  EXPECT_EQ(rig.events.back(), Json::parse(R"({"activeTab":null,"openTabs":[],"open":false})"));
  EXPECT_FALSE(rig.page.dom.hasClass("field-journal", "has-open-window"));
}

TEST(FieldJournal, BadgesAndTheirMirrors) {
  JournalRig rig;
  rig.mount("buffs");
  rig.page.dom.createElement(Dom::kBody, "span", "hud-chat-badge");
  rig.page.dom.createElement(Dom::kBody, "span", "hud-buffs-badge");
  rig.journal.setFieldJournalBadge("buffs", "4");
  rig.journal.bindFieldJournalExternalBadge("buffs", "hud-buffs-badge");
  EXPECT_EQ(rig.page.dom.find("hud-buffs-badge")->textContent(), "4");
  EXPECT_EQ(rig.page.dom.getAttribute("hud-buffs-badge", "data-field-journal-external-badge"), "buffs");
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
    rig.page.dom.setLayout("field-journal-chat", DomLayout{0, 0, 340, 300, "field-journal"});
    rig.journal.toggleFieldJournalDock("chat");
    EXPECT_EQ(rig.style("field-journal-chat", "left"), c.left) << c.name;
    EXPECT_EQ(rig.style("field-journal-chat", "top"), c.top) << c.name;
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
  rig.journal.toggleOpacityPanel("chat");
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
  mouse("mousemove", "game-canvas", 150, 80);
  mouse("mousemove", "game-canvas", 160, 70);
  rig.page.timers.runFrame();
  EXPECT_EQ(rig.style("field-journal-chat", "transform"), "translate3d(60px, -30px, 0)");
  mouse("mouseup", "game-canvas", 160, 70);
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
  mouse("mouseup", "game-canvas", 2000, 2000);
  EXPECT_EQ(rig.style("field-journal-chat", "left"), "652px");
  EXPECT_EQ(rig.style("field-journal-chat", "top"), "292px");
}

TEST(FieldJournal, OpacityPanelSliderAndEscape) {
  JournalRig rig;
  rig.mount("chat");
  rig.opacity["field-journal-chat"] = 0.5;
  rig.journal.applyOpacities();
  EXPECT_EQ(rig.style("field-journal-chat", "--field-journal-window-opacity"), "0.5");
  rig.journal.toggleFieldJournalDock("chat");
  rig.page.dom.click("field-journal-config-chat");
  EXPECT_FALSE(rig.hidden("field-journal-config-panel-chat"));
  EXPECT_EQ(rig.page.dom.activeElementId(), "field-journal-opacity-chat");
  EXPECT_EQ(rig.page.dom.find("field-journal-opacity-value-chat")->textContent(), "50%");
  rig.page.dom.setAttribute("field-journal-opacity-chat", "value", "10");  // below the range
  DomEvent input;
  input.type = "input";
  rig.page.dom.dispatch(*rig.page.dom.find("field-journal-opacity-chat"), input);
  EXPECT_DOUBLE_EQ(rig.opacity["field-journal-chat"], 0.2);
  EXPECT_EQ(rig.style("field-journal-chat", "--field-journal-window-opacity"), "0.2");
  rig.key("field-journal-opacity-chat", "Escape");
  EXPECT_TRUE(rig.hidden("field-journal-config-panel-chat"));
  EXPECT_EQ(rig.page.dom.activeElementId(), "field-journal-config-chat");
  // A click elsewhere closes an open panel too.
  rig.journal.toggleOpacityPanel("chat");
  rig.page.dom.click("game-canvas");
  EXPECT_TRUE(rig.hidden("field-journal-config-panel-chat"));
}

}  // namespace
}  // namespace qwib
