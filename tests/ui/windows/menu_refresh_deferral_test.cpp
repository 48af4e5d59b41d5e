// A menu refresh waits while the pointer is pressed inside that menu, then runs
// once when the press ends, and not at all when the menu is gone.
#include "game/ui/windows/menu_refresh_deferral.h"

#include <gtest/gtest.h>

#include "game/app/headless/fake_page.h"

namespace qwib {
namespace {

struct DeferRig {
  FakePage page;
  MenuRefreshDeferral deferral{page.browser};
  int refreshes = 0;
  DeferRig() {
    page.dom.appendHtml(*page.dom.find("game-area"),
                        "<div id=\"crow-menu\"><button id=\"crow-buy\">buy</button></div><div id=\"other\"></div>");
  }
  void pointer(const char* type, const char* id) {
    DomEvent e;
    e.type = type;
    page.dom.dispatch(*page.dom.find(id), e);
  }
  bool ask() {
    return deferral.deferRefreshWhileMenuPointerActive("crow-menu", [this] { ++refreshes; });
  }
};

TEST(MenuRefreshDeferral, WaitsForTheEndOfAPressInsideTheMenu) {
  for (const char* end : {"pointerup", "pointercancel", "dragend", "drop"}) {
    DeferRig rig;
    EXPECT_FALSE(rig.ask());  // no press: refresh now
    rig.pointer("pointerdown", "crow-buy");
    EXPECT_TRUE(rig.ask());
    EXPECT_TRUE(rig.ask());  // asked twice, runs once
    EXPECT_EQ(rig.refreshes, 0);
    rig.pointer(end, "other");
    EXPECT_EQ(rig.refreshes, 1) << end;
  }
}

TEST(MenuRefreshDeferral, APressElsewhereDoesNotDeferAndAGoneMenuIsNotRefreshed) {
  DeferRig rig;
  rig.pointer("pointerdown", "other");
  EXPECT_FALSE(rig.ask());
  rig.pointer("pointerdown", "crow-buy");
  EXPECT_TRUE(rig.ask());
  rig.page.dom.removeElement("crow-menu");  // the menu closed under the finger
  rig.page.timers.advance(50);
  EXPECT_EQ(rig.refreshes, 0);
  EXPECT_EQ(rig.page.timers.pendingTimers(), 0u);
}

TEST(MenuRefreshDeferral, WindowBlurEndsThePress) {
  DeferRig rig;
  rig.pointer("pointerdown", "crow-buy");
  EXPECT_TRUE(rig.ask());
  rig.page.windows.fire("blur");
  EXPECT_EQ(rig.refreshes, 1);
}

}  // namespace
}  // namespace qwib
