// The parrot menu over a fake page: the body is rewritten only when its content changed (the same
// DOM nodes stay otherwise), the gear grid waits while the chest window is open, clicks on the
// grid act through the host, the spend and threshold fields fall back, and text from a save stays
// text.
#include "game/ui/parrot_menu/parrot_menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/browser/browser.h"
#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_windows.h"
#include "game/i18n/localization.h"
#include "tests/ui/parrot_menu/fake_parrot_menu_host.h"

namespace qwib {
namespace {

// A page, a host with two items and the menu over both. The menu is declared last and so destroyed
// first, while the page and host it was built on still exist. The window stays closed until a test
// opens it.
struct ParrotMenuRig {
  FakeDom dom;
  FakeWindows windows;
  Browser browser;
  FakeParrotMenuHost host;
  std::unique_ptr<ParrotMenu> menu;

  ParrotMenuRig() {
    // "elsewhere" lies outside the menu's window and serves as the target for outside clicks and
    // for a pointer released off the grid.
    dom.appendHtml(dom.body(), "<div id=\"game-area\"></div><div id=\"elsewhere\"></div>");
    browser.dom = &dom;
    browser.windows = &windows;
    // The order matters: tests reach "a2" as artifactInventory[1] and expect "a1" in grid cell 0.
    host.add("a1", "Crow Feather");
    host.add("a2", "Forest Egg");
    menu = std::make_unique<ParrotMenu>(browser, host);
  }
  // Gives null both when nothing matches and when the root is not on the page, so a closed menu
  // looks the same as an absent element.
  FakeDom::Node* find(const std::function<bool(FakeDom::Node&)>& match, std::string_view root = ParrotMenu::kWindowId) {
    FakeDom::Node* top = dom.find(root);
    return top ? FakeDom::findFirst(*top, match) : nullptr;
  }
  // The slot kind is part of the match because buttons in the item details carry the same
  // data-item-id as the grid cell.
  FakeDom::Node* cell(const std::string& id) {
    return find([&](FakeDom::Node& n) { return n.attribute("data-item-id") == id && n.attribute("data-slot-kind") == "grid"; });
  }
  // Several elements can share one action, such as the tabs; the optional attribute and value pick
  // one of them.
  FakeDom::Node* action(const std::string& name, const char* attr = nullptr, const std::string& value = "") {
    return find([&](FakeDom::Node& n) { return n.attribute("data-action") == name && (!attr || n.attribute(attr) == value); });
  }
  // Returns the event as the handlers left it, so a caller can read defaultPrevented. A null node
  // is reported as a failure and the event comes back undispatched.
  DomEvent dispatch(FakeDom::Node* node, const char* type, bool shift = false) {
    EXPECT_NE(node, nullptr) << type;
    DomEvent e;
    e.type = type;
    e.shiftKey = shift;
    return node ? dom.dispatch(*node, e) : e;
  }
  // The value goes in before the event because the handler reads the field when the event arrives.
  // The element must be on the page.
  void setValue(std::string_view id, const char* value, const char* type = "change") {
    dom.find(id)->setAttribute("value", value);
    dispatch(dom.find(id), type);
  }
};

TEST(ParrotMenu, OpensOnlyWhileExpeditionsAreUnlocked) {
  ParrotMenuRig r;
  r.host.unlocked = false;
  r.menu->toggle();
  EXPECT_FALSE(r.menu->isOpen());
  r.host.unlocked = true;
  r.menu->toggle();
  EXPECT_TRUE(r.menu->isOpen());
  r.menu->toggle();
  EXPECT_FALSE(r.menu->isOpen());
  // One for opening and one for closing; the refused toggle asked for none.
  EXPECT_EQ(r.host.relayouts, 2);
}

TEST(ParrotMenu, UnchangedContentKeepsTheSameNodesAndAChangeRebuildsIt) {
  ParrotMenuRig r;
  for (std::string_view tab : ParrotMenu::kTabs) {
    r.menu->openTab(tab);
    FakeDom::Node* body = r.dom.find(ParrotMenu::kBodyId);
    ASSERT_NE(body, nullptr);
    ASSERT_FALSE(body->children.empty()) << tab;
    FakeDom::Node* first = body->children.front().get();
    // The write count backs up the node comparison below: a body rewritten with identical markup
    // would still raise it.
    const int writes = r.dom.writeCount();
    // Two seconds of menu time in steps of 0.25, the step after which a real change shows up
    // further down.
    for (int i = 0; i < 8; ++i) r.menu->advance(0.25);
    EXPECT_EQ(r.dom.writeCount(), writes) << tab << ": rewritten without a change";
    EXPECT_EQ(body->children.front().get(), first) << tab;
  }
  r.menu->openTab("gear");
  FakeDom::Node* grid = r.dom.find(ParrotMenu::kGridId);
  r.host.add("a3", "Crow Feather");
  r.menu->advance(0.25);
  // The old pointer is compared and not followed, since the rebuild may have destroyed its node.
  EXPECT_NE(r.dom.find(ParrotMenu::kGridId), grid);
  EXPECT_NE(r.cell("a3"), nullptr);
}

TEST(ParrotMenu, ChestWindowHoldsTheGridAndOnlyItsButtonsFollow) {
  ParrotMenuRig r;
  r.host.chests = 500;
  r.menu->openTab("gear");
  FakeDom::Node* grid = r.dom.find(ParrotMenu::kGridId);
  r.host.chestOpen = true;
  // The hold follows the chest window's state directly; no advance is needed before it takes
  // effect.
  EXPECT_TRUE(r.menu->isLiveRefreshSuspended());
  // 500 chests opened one by one: items arrive, the count falls.
  for (int i = 0; i < 500; ++i) {
    // 500 rounds bring the chests from 500 to 0 and the aura from 0 to 1000, the two numbers the
    // buttons must show at the end.
    r.host.chests -= 1;
    r.host.aura += 2;
    // Ten items arrive, "c0" to "c450", so the grid is truly out of date and its stillness is not
    // for lack of a change.
    if (i % 50 == 0) r.host.add("c" + std::to_string(i), "Forest Egg");
    // Explicit requests and 25 seconds of menu time in total must not get past the hold.
    r.menu->requestRefresh(false);
    r.menu->advance(0.05);
  }
  EXPECT_EQ(r.dom.find(ParrotMenu::kGridId), grid) << "the grid was rebuilt under the chest window";
  EXPECT_EQ(r.cell("c0"), nullptr);
  EXPECT_EQ(r.dom.find(ParrotMenu::kChestCountId)->textContent(), "0");
  EXPECT_EQ(r.dom.find(ParrotMenu::kAuraCountId)->textContent(), "1000");
  r.host.chestOpen = false;
  // The refresh held back is made up after the chest window closes, down to the last item that
  // arrived.
  r.menu->advance(0.25);
  EXPECT_NE(r.dom.find(ParrotMenu::kGridId), grid);
  EXPECT_NE(r.cell("c450"), nullptr);
}

TEST(ParrotMenu, APressedPointerDefersTheRefreshUntilRelease) {
  ParrotMenuRig r;
  r.menu->openTab("gear");
  FakeDom::Node* grid = r.dom.find(ParrotMenu::kGridId);
  r.dispatch(r.dom.find(ParrotMenu::kGridId), "pointerdown");
  r.host.add("a3", "Crow Feather");
  // Twice the 0.25 seconds that suffice for a refresh elsewhere, so it is the pressed pointer that
  // holds it back. Replacing the cells now would take away the node the press began on.
  r.menu->advance(0.5);
  EXPECT_EQ(r.dom.find(ParrotMenu::kGridId), grid);
  // Released outside the menu, so the release has to be noticed beyond the window. The new cell is
  // expected at once, without another advance.
  r.dispatch(r.dom.find("elsewhere"), "pointerup");
  EXPECT_NE(r.cell("a3"), nullptr);
}

TEST(ParrotMenu, GridClicksEquipSellAndLock) {
  struct Case {
    const char* name;
    const char* type;
    bool shift;
    // Points at the host log that must receive the id, so one loop body serves all three gestures.
    std::vector<std::string> FakeParrotMenuHost::*calls;
  };
  const Case cases[] = {{"click equips", "click", false, &FakeParrotMenuHost::equipped},
                        {"shift-click sells", "click", true, &FakeParrotMenuHost::sold},
                        {"right-click locks", "contextmenu", false, &FakeParrotMenuHost::locked}};
  for (const Case& c : cases) {
    // A new rig for each gesture, so the logs start empty and the total below counts this gesture
    // alone.
    ParrotMenuRig r;
    r.menu->openTab("gear");
    const DomEvent e = r.dispatch(r.cell("a2"), c.type, c.shift);
    EXPECT_EQ(r.host.*c.calls, std::vector<std::string>{"a2"}) << c.name;
    // Without this the browser's own context menu would open over the grid.
    if (std::string_view(c.type) == "contextmenu") EXPECT_TRUE(e.defaultPrevented);
    const size_t actions = r.host.equipped.size() + r.host.sold.size() + r.host.locked.size();
    EXPECT_EQ(actions, 1u) << c.name << " did more than one thing";
  }
  // A locked item is not for sale: shift-click does nothing.
  ParrotMenuRig r;
  // Set before the tab is drawn. The host then gives no sell label, and the click must not fall
  // through to equipping instead.
  r.host.record.artifactInventory[1].locked = true;
  r.menu->openTab("gear");
  r.dispatch(r.cell("a2"), "click", true);
  EXPECT_TRUE(r.host.sold.empty());
  EXPECT_TRUE(r.host.equipped.empty());
}

TEST(ParrotMenu, DraggingACellPastSixPixelsReordersAndIsNoClick) {
  ParrotMenuRig r;
  r.menu->openTab("gear");
  // Moves along x alone, so the distance from the press is the difference of the two x values. The
  // assertion inside ends this helper, not the test.
  const auto pointer = [&r](FakeDom::Node* node, const char* type, double x) {
    ASSERT_NE(node, nullptr) << type;
    DomEvent e;
    e.type = type;
    e.clientX = x;
    r.dom.dispatch(*node, e);
  };
  // A 4 px wobble is still a click.
  pointer(r.cell("a1"), "pointerdown", 100);
  // The move goes to the cell under the pointer, not to the one pressed, as in a browser without
  // pointer capture.
  pointer(r.dom.find("parrot-gear-cell-5"), "pointermove", 104);
  pointer(r.dom.find("parrot-gear-cell-5"), "pointerup", 104);
  EXPECT_TRUE(r.host.reorders.empty());

  pointer(r.cell("a1"), "pointerdown", 100);
  // 20 px from the press at 100, past the limit of six: the drag starts here and marks both its
  // source and its target cell.
  pointer(r.dom.find("parrot-gear-cell-5"), "pointermove", 120);
  EXPECT_TRUE(r.dom.hasClass("parrot-gear-cell-0", "is-dragging"));
  EXPECT_TRUE(r.dom.hasClass("parrot-gear-cell-5", "is-drop-target"));
  pointer(r.dom.find("parrot-gear-cell-5"), "pointerup", 120);
  // A browser can follow the release with a click, so the menu has to swallow this one or the drop
  // would also equip an item.
  r.dispatch(r.dom.find("parrot-gear-cell-5"), "click");
  ASSERT_EQ(r.host.reorders.size(), 1u);
  EXPECT_EQ(r.host.reorders[0], (std::pair<std::string, double>{"a1", 5}));
  EXPECT_TRUE(r.host.equipped.empty()) << "the drop's click equipped";
  // With just two items, "a1" now sits in cell 5: positions are kept as dropped, with gaps, and
  // the grid shows it without waiting for an advance.
  EXPECT_EQ(r.dom.find("parrot-gear-cell-5")->attribute("data-item-id"), "a1");
}

TEST(ParrotMenu, OnATouchScreenATapSelectsAndTheDetailsAct) {
  ParrotMenuRig r;
  // Touch has no shift or right click, so the first tap selects and the buttons in the details
  // take over equipping and selling.
  r.host.mobile = true;
  r.menu->openTab("gear");
  r.dispatch(r.cell("a2"), "click");
  EXPECT_TRUE(r.host.equipped.empty());
  ASSERT_NE(r.action("parrot-item-sell", "data-item-id", "a2"), nullptr);
  r.dispatch(r.action("parrot-item-equip", "data-item-id", "a2"), "click");
  EXPECT_EQ(r.host.equipped, std::vector<std::string>{"a2"});
  // Equipping changes the record, after which the host gives no sell label, so the redrawn details
  // must drop the button.
  EXPECT_EQ(r.action("parrot-item-sell", "data-item-id", "a2"), nullptr) << "an equipped item offered for sale";
}

TEST(ParrotMenu, TheEquippedBarShowsTheRelicSlotOnceARelicIsOwned) {
  ParrotMenuRig r;
  // Looks the slot up anew on each call, because a refresh may replace its node.
  const auto relicCell = [&r] {
    return r.find([](FakeDom::Node& n) { return n.attribute("data-slot-kind") == "relic"; });
  };
  r.menu->openTab("gear");
  EXPECT_EQ(relicCell(), nullptr);
  r.host.add("v1", "Heart of the Veil");
  r.menu->advance(0.25);
  ASSERT_NE(relicCell(), nullptr);
  // Owning a relic makes the slot appear but does not fill it; the slot carries an item id only
  // once the relic is put in.
  EXPECT_EQ(relicCell()->attribute("data-item-id"), std::nullopt) << "an unslotted relic shows in the slot";
}

TEST(ParrotMenu, FiltersLeaveCellsEmptyAndTheGridCoversEveryRecord) {
  ParrotMenuRig r;
  // 38 more items on top of the rig's two make 40, the number of cells expected below.
  for (int i = 0; i < 38; ++i) r.host.add("x" + std::to_string(i), "Crow Feather");
  r.menu->openTab("gear");
  EXPECT_EQ(r.dom.find(ParrotMenu::kGridId)->elementChildren().size(), 40u);
  r.host.record.artifactInventory[1].locked = true;
  // The filter is changed as a user would: value first, then the change event that makes the menu
  // read it.
  r.dom.find("parrot-gear-status-filter")->setAttribute("value", "locked");
  r.dispatch(r.dom.find("parrot-gear-status-filter"), "change");
  EXPECT_NE(r.cell("a2"), nullptr);
  EXPECT_EQ(r.cell("a1"), nullptr);
  // Hidden items leave their cells empty instead of closing the gap: one locked item shows, the
  // other 39 cells stay.
  EXPECT_EQ(r.dom.find(ParrotMenu::kGridId)->elementChildren().size(), 40u);
}

TEST(ParrotMenu, SpendFieldKeepsItsAmountOnABadText) {
  ParrotMenuRig r;
  r.host.record.skillPoints = 5000;
  r.menu->openTab("skills");
  r.setValue(ParrotMenu::kSpendInputId, "2.5k");
  EXPECT_EQ(r.menu->spendAmount(), 2500);
  for (const char* bad : {"abc", "-5", "1e999", "3 zz"}) {
    // Each bad text falls back to the last good amount, 2500, and the field is rewritten with it
    // so that text and amount agree.
    r.setValue(ParrotMenu::kSpendInputId, bad);
    EXPECT_EQ(r.menu->spendAmount(), 2500) << bad;
    EXPECT_EQ(r.dom.find(ParrotMenu::kSpendInputId)->attribute("value"), "2500") << bad;
  }
  r.dispatch(r.action("parrot-skill-plus", "data-skill", "damage"), "click");
  // The click spends the amount of the field, not a single point, and leaves 5000 - 2500 = 2500
  // for the cap tested next.
  EXPECT_EQ(r.host.record.skills.damage, 2500);
  r.setValue(ParrotMenu::kSpendInputId, "9k");  // more than the 2500 left
  EXPECT_EQ(r.menu->spendAmount(), 2500);
}

TEST(ParrotMenu, ThresholdFieldSnapsOnChangeBlurAndEnter) {
  ParrotMenuRig r;
  r.menu->openTab("gear");
  r.setValue(ParrotMenu::kThresholdInputId, "43");
  EXPECT_EQ(r.host.threshold, 45);
  // Unlike the spend field, this one falls back to the fixed 30 and not to the 45 set just before.
  r.setValue(ParrotMenu::kThresholdInputId, "oops", "focusout");
  EXPECT_EQ(r.host.threshold, 30);
  EXPECT_EQ(r.dom.find(ParrotMenu::kThresholdInputId)->attribute("value"), "30");
  // Enter has to commit the text without a change event; 200 is then clamped to the top of the
  // range, 95.
  r.dom.find(ParrotMenu::kThresholdInputId)->setAttribute("value", "200");
  DomEvent enter;
  enter.type = "keydown";
  enter.key = "Enter";
  r.dom.dispatch(*r.dom.find(ParrotMenu::kThresholdInputId), enter);
  EXPECT_EQ(r.host.threshold, 95);
}

TEST(ParrotMenu, TheSkillsTabMarksTheSpendPromptSeen) {
  ParrotMenuRig r;
  r.menu->openTab("gear");
  // Opening the menu on another tab must not use up the prompt; showing the skills tab is what
  // marks it.
  EXPECT_FALSE(r.host.promptSeen);
  r.dispatch(r.action("parrot-tab", "data-tab", "skills"), "click");
  EXPECT_EQ(r.menu->tab(), "skills");
  EXPECT_TRUE(r.host.promptSeen);
}

TEST(ParrotMenu, GearPanelTogglesTheAggroCircleAndClosesOnAClickElsewhere) {
  ParrotMenuRig r;
  r.menu->open();
  r.dispatch(r.dom.find(ParrotMenu::kGearId), "click");
  ASSERT_TRUE(r.dom.exists(ParrotMenu::kConfigId));
  // The panel is redrawn for the new state during this click, yet the click must still count as
  // inside the panel.
  r.dispatch(r.dom.find("parrot-menu-aggro-toggle"), "click");
  EXPECT_FALSE(r.host.aggro);
  ASSERT_TRUE(r.dom.exists(ParrotMenu::kConfigId)) << "the panel closed on its own toggle";
  EXPECT_TRUE(r.dom.hasClass("parrot-menu-aggro-toggle", "is-off"));
  r.dispatch(r.dom.find("elsewhere"), "click");
  EXPECT_FALSE(r.dom.exists(ParrotMenu::kConfigId));
}

TEST(ParrotMenu, SaveBorneIdsAndNamesStayText) {
  ParrotMenuRig r;
  // Closes a quoted attribute and opens tags of its own, so an id put into markup without escaping
  // would create elements.
  const std::string id = "x\"><img src=x onerror=alert(1)><b id=\"bad";
  r.host.add(id, "<img src=y onerror=alert(2)>");
  r.host.record.discoveredArtifacts.push_back("<script>alert(3)</script>");
  for (std::string_view tab : ParrotMenu::kTabs) {
    r.menu->openTab(tab);
    // None of the menu's own markup here uses these tags, so finding one means that text from the
    // record was parsed as HTML.
    EXPECT_EQ(r.find([](FakeDom::Node& n) { return n.tag == "img" || n.tag == "script" || n.tag == "b"; }), nullptr)
        << tab;
  }
  r.menu->openTab("gear");
  // Found by the raw id: escaping is undone when the page is parsed, so the attribute holds the
  // exact text again.
  FakeDom::Node* cell = r.cell(id);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->attribute("data-game-tooltip-title"), "<img src=y onerror=alert(2)>");
  r.dispatch(cell, "contextmenu");
  // The host must get the id unchanged, or the item could not be found in the record.
  EXPECT_EQ(r.host.locked, std::vector<std::string>{id});
}

TEST(ParrotMenu, IndexSelectionShowsTheEntryAndUndiscoveredOnesHideTheirName) {
  ParrotMenuRig r;
  // Floor 2 is far enough for the witch but not for the imp, which gives one entry of each kind.
  r.host.highestFloor = 2;
  r.menu->openTab("index");
  r.dispatch(r.action("parrot-index-tab", "data-index-tab", "enemies"), "click");
  EXPECT_EQ(r.menu->indexTab(), "enemies");
  FakeDom::Node* witch = r.action("parrot-index-entry", "data-entry-id", "witch");
  ASSERT_NE(witch, nullptr);
  // The expected name comes from the same translation table, so the test does not depend on the
  // language's wording.
  EXPECT_NE(witch->textContent().find(translateText("misc.enemyWitchName")), std::string::npos);
  FakeDom::Node* imp = r.action("parrot-index-entry", "data-entry-id", "imp");
  // An undiscovered entry stays in the grid and can be found by its id; just its name is withheld.
  EXPECT_EQ(imp->textContent().find(translateText("misc.enemyImpName")), std::string::npos);
  r.dispatch(witch, "click");
  FakeDom::Node* details = r.find([](FakeDom::Node& n) { return n.attribute("class") == "parrot-menu-index-details"; });
  ASSERT_NE(details, nullptr);
  EXPECT_NE(details->textContent().find(translateText("misc.enemyWitchDesc")), std::string::npos);
}

TEST(ParrotMenu, EachIndexSubTabKeepsItsOwnScrollOffsetAcrossRewrites) {
  ParrotMenuRig r;
  r.host.highestFloor = 9;
  r.menu->openTab("index");
  // The grid is looked up on each call because every rewrite replaces the node.
  const auto grid = [&] { return r.dom.find(ParrotMenu::kIndexGridId); };
  const auto subTab = [&](const char* name) { r.dispatch(r.action("parrot-index-tab", "data-index-tab", name), "click"); };
  subTab("enemies");
  // Left at 300 here and moved to other offsets later, so a mix-up between the sub-tabs would show
  // as the wrong number.
  r.dom.setScrollTop(ParrotMenu::kIndexGridId, 300);
  subTab("drops");
  EXPECT_EQ(r.dom.scrollTop(ParrotMenu::kIndexGridId), 0) << "a sub-tab never scrolled starts at its top";
  r.dom.setScrollTop(ParrotMenu::kIndexGridId, 40);

  subTab("enemies");
  const FakeDom::Node* rewritten = grid();
  EXPECT_EQ(r.dom.scrollTop(ParrotMenu::kIndexGridId), 300);
  // A selection rewrites the grid: the offset, moved meanwhile, follows it.
  r.dom.setScrollTop(ParrotMenu::kIndexGridId, 120);
  r.dispatch(r.action("parrot-index-entry", "data-entry-id", "imp"), "click");
  // Makes sure the selection really replaced the grid; otherwise the offset check below would pass
  // without anything being restored.
  ASSERT_NE(grid(), rewritten);
  EXPECT_EQ(r.dom.scrollTop(ParrotMenu::kIndexGridId), 120);

  // Another main tab and back, and a closed and reopened window, keep both sub-tabs' offsets.
  r.menu->openTab("gear");
  r.menu->openTab("index");
  EXPECT_EQ(r.dom.scrollTop(ParrotMenu::kIndexGridId), 120);
  // The offsets must outlive the window's elements, so the menu has to keep them outside the page.
  r.menu->close();
  r.menu->open();
  EXPECT_EQ(r.dom.scrollTop(ParrotMenu::kIndexGridId), 120);
  subTab("drops");
  EXPECT_EQ(r.dom.scrollTop(ParrotMenu::kIndexGridId), 40);
}

}  // namespace
}  // namespace qwib
