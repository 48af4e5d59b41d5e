// The shop panel's frame: the tab bar's buttons, the single-category class, the
// minimised flag, the mine tab's first opening, and the footer links per
// distribution and host mode.
#include "game/ui/hud/shop_panel_frame.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_timers.h"

namespace qwib {
namespace {

// Sets a ShopPanelFrame on a small fake page and records what it asks of its host. The frame reads
// the minimised flag through one callback and stores it through another, and the remaining
// callbacks only count calls or list tab names. Tests click the real buttons, move the fake clock
// for the slide between tabs, and compare classes, attributes and the recorded lists. The
// callbacks capture this, so a rig has to stay at the address where it was built.
struct FrameRig {
  FakeDom dom;
  FakeTimers timers;
  bool minimized = false;
  int saves = 0;
  int mineSeen = 0;
  int huds = 0;
  std::vector<std::string> shown;
  std::vector<std::string> cleared;
  std::unique_ptr<ShopPanelFrame> frame;

  FrameRig() {
    dom.appendHtml(dom.body(),
                   "<div id=\"ui-panel\"><div id=\"ui-panel-scale\"><div id=\"tab-bar\"></div>"
                   "<div id=\"tab-content\"></div><div id=\"shop-footer\"></div></div></div>");
    ShopPanelFrameHost host;
    host.isShopMinimized = [this] { return minimized; };
    host.storeShopMinimized = [this](bool m) {
      minimized = m;
      ++saves;
    };
    host.markMineTabSeen = [this] { ++mineSeen; };
    host.forceCurrencyHud = [this] { ++huds; };
    // The tab name arrives as a view, so it is copied into a string that can outlive the call.
    host.showTabContent = [this](std::string_view tab) { shown.emplace_back(tab); };
    host.clearNewMarks = [this](std::string_view tab) { cleared.emplace_back(tab); };
    frame = std::make_unique<ShopPanelFrame>(dom, timers, std::move(host));
  }
};

TEST(ShopPanelFrame, TabBarTabsAndTheMinimisedFlag) {
  FrameRig r;
  // Set before createTabBar(), which takes the stored flag and puts it on the panel, the body and
  // the toggle.
  r.minimized = true;
  r.frame->createTabBar();
  EXPECT_TRUE(r.dom.hasClass("ui-panel", "minimized"));
  EXPECT_TRUE(r.dom.hasClass(Dom::kBody, "shop-minimized"));
  EXPECT_EQ(r.dom.getAttribute("shop-toggle-tab", "aria-expanded").value_or(""), "false");
  EXPECT_EQ(r.dom.getAttribute("shop-toggle-tab", "aria-controls").value_or(""), "ui-panel");
  // A minimised shop has no open tab, so the name is empty; once expanded, the same call answers
  // "P".
  EXPECT_EQ(r.frame->openShopTab(), "");
  EXPECT_EQ(r.dom.find("tab-badge-pr")->textContent(), "!");
  // getAttribute() gives an optional, so this asks whether the attribute is present at all; a
  // hidden attribute with an empty value counts as well.
  EXPECT_TRUE(r.dom.getAttribute("tab-badge-pr", "hidden"));
  EXPECT_FALSE(r.dom.hasClass("tab-bar", "shop-tab-bar--single-category"));  // P and PR show

  r.dom.click("shop-toggle-tab");
  EXPECT_FALSE(r.minimized);
  EXPECT_EQ(r.saves, 1);
  EXPECT_EQ(r.huds, 1);
  EXPECT_FALSE(r.dom.hasClass("ui-panel", "minimized"));
  EXPECT_EQ(r.frame->openShopTab(), "P");

  // Hiding PR leaves P alone, which sets the single-category class; showing M makes two tabs again
  // and takes it away.
  r.frame->setTabVisible("PR", false);
  EXPECT_TRUE(r.dom.hasClass("tab-bar", "shop-tab-bar--single-category"));
  r.frame->setTabVisible("M", true);
  EXPECT_FALSE(r.dom.hasClass("tab-bar", "shop-tab-bar--single-category"));

  r.frame->setTabBadge("M", true);
  EXPECT_FALSE(r.dom.getAttribute("tab-badge-m", "hidden"));
  r.dom.click("tab-btn-m");
  EXPECT_EQ(r.frame->currentTab(), "M");
  EXPECT_TRUE(r.dom.hasClass("tab-btn-m", "active"));
  EXPECT_FALSE(r.dom.hasClass("tab-btn-p", "active"));
  // Opening the tab clears its badge, reports the mine tab as seen and clears the new marks of M
  // alone.
  EXPECT_TRUE(r.dom.getAttribute("tab-badge-m", "hidden"));
  EXPECT_EQ(r.mineSeen, 1);
  EXPECT_EQ(r.cleared, std::vector<std::string>{"M"});

  // Slide out 150 ms, then in; a newer switch wins.
  EXPECT_TRUE(r.dom.hasClass("tab-content", "tab-content--slide-out"));
  r.timers.advance(100);
  r.dom.click("tab-btn-p");
  // M was clicked at 0 ms and P at 100 ms, and the clock now stands at 250 ms. M's content was due
  // at 150 ms, yet only P was shown, so the second click cancelled the first switch.
  r.timers.advance(150);
  EXPECT_EQ(r.shown, std::vector<std::string>{"P"});
  EXPECT_TRUE(r.dom.hasClass("tab-content", "tab-content--slide-in"));
  r.timers.advance(200);
  EXPECT_FALSE(r.dom.hasClass("tab-content", "tab-content--slide-in"));
}

TEST(ShopPanelFrame, FooterLinksPerDistributionAndHostMode) {
  const FooterLinks links{"https://invite.example/qwib", "https://store.example/qwib"};
  struct Case {
    bool kongregate, host;
    bool community, store;
  };
  // All four combinations: the community button depends only on the first flag and the store
  // button only on the second.
  for (const Case c : {Case{false, false, true, true}, Case{true, false, false, true}, Case{false, true, true, false},
                       Case{true, true, false, false}}) {
    FrameRig r;
    r.frame->createShopFooter(links, c.kongregate, c.host);
    EXPECT_EQ(r.dom.exists("shop-footer-community-btn"), c.community);
    EXPECT_EQ(r.dom.exists("shop-footer-store-btn"), c.store);
    for (const char* id : {"shop-footer-community-btn", "shop-footer-store-btn"}) {
      if (!r.dom.exists(id)) continue;
      // With noopener the opened page gets no handle on the game's window, and noreferrer keeps
      // the game's address out of the request.
      EXPECT_EQ(r.dom.getAttribute(id, "rel").value_or(""), "noopener noreferrer");
      EXPECT_EQ(r.dom.getAttribute(id, "target").value_or(""), "_blank");
    }
  }
  FrameRig r;
  r.frame->createShopFooter({"", "https://store.example/qwib"}, false, false);
  EXPECT_FALSE(r.dom.exists("shop-footer-community-btn"));  // an empty address hides its button
  EXPECT_EQ(r.dom.getAttribute("shop-footer-store-btn", "href").value_or(""), "https://store.example/qwib");
}

TEST(ShopPanelFrame, OnlyPlainHttpsAddressesCount) {
  const std::pair<const char*, bool> cases[] = {
      {"https://store.example/app/1?x=1", true},
      {"http://store.example/", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://a.example/\"onmouseover=x", false},
      {"https://a.example/ b", false},
      {"https://a.example/<x>", false},
      {" https://a.example/", false},
      {"HTTPS://a.example/", false},
      {"", false},
  };
  for (auto [address, ok] : cases) {
    // An accepted address comes back unchanged and a refused one as an empty string, which the
    // footer treats as no link. The match is strict: the scheme must be lower case and come first,
    // with something after it, and quotes, spaces and angle brackets are refused.
    EXPECT_EQ(httpsAddressOrEmpty(address), ok ? address : "") << address;
  }
}

}  // namespace
}  // namespace qwib
