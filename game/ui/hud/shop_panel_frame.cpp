/*
 * Draws the shop's tab bar and footer as markup and keeps the DOM in step with the open tab, the
 * tabs on show and the minimised flag. A click on a tab goes to switchShopTab, which changes the
 * current tab at once and the content only after a slide. A click on the toggle goes to
 * toggleShopMinimized, which stores the flag before applying it. The rest of the game is reached
 * through optional host callbacks, each tested before it is called.
 */
#include "game/ui/hud/shop_panel_frame.h"

#include <algorithm>

#include "game/browser/markup.h"
#include "game/browser/timers.h"
#include "game/i18n/localization.h"

#ifndef QWIB_COMMUNITY_INVITE_URL
#define QWIB_COMMUNITY_INVITE_URL ""
#endif
#ifndef QWIB_STORE_PAGE_URL
#define QWIB_STORE_PAGE_URL ""
#endif

namespace qwib {

namespace {

struct TabInfo {
  std::string_view tab, labelKey, badgeId;
};
// A row's position is also its index in visible_, so both must keep the same order and length. A
// row with an empty badgeId gets no badge span, and the badge setters skip it.
constexpr std::array<TabInfo, 5> kTabInfo{{
    {"P", "tabs.popcorn", ""},
    {"PR", "misc.reqwibTab", "tab-badge-pr"},
    {"S", "tabs.seeds", "tab-badge-s"},
    {"N", "tabs.nest", ""},
    {"M", "tabs.mine", "tab-badge-m"},
}};

// Gives -1 for an unknown tab; callers must test for that before indexing visible_ or kTabInfo.
int tabIndex(std::string_view tab) {
  for (size_t i = 0; i < kTabInfo.size(); ++i) {
    if (kTabInfo[i].tab == tab) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::string httpsAddressOrEmpty(std::string_view address) {
  if (!address.starts_with("https://") || address.size() <= 8) return "";
  for (char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '`') return "";
  }
  return std::string(address);
}

FooterLinks footerLinksFromBuild() {
  return {httpsAddressOrEmpty(QWIB_COMMUNITY_INVITE_URL), httpsAddressOrEmpty(QWIB_STORE_PAGE_URL)};
}

ShopPanelFrame::ShopPanelFrame(Dom& dom, Timers& timers, ShopPanelFrameHost host)
    : dom_(dom), timers_(timers), host_(std::move(host)) {}

// The click listener and the slide callback capture this, so both must go before the object does.
// The Dom and Timers have to outlive the frame.
ShopPanelFrame::~ShopPanelFrame() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  if (slideTimer_) timers_.clearTimer(slideTimer_);
}

// "PR" becomes "tab-btn-pr". The click listener recognises tab buttons by this prefix, so the two
// must change together.
std::string ShopPanelFrame::tabButtonId(std::string_view tab) {
  std::string id = "tab-btn-";
  for (char c : tab) id += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return id;
}

// May be called again: the bar is refilled from currentTab_ and visible_, while created_ keeps the
// listeners from being added twice.
void ShopPanelFrame::createTabBar() {
  if (!dom_.exists(kTabBarId) && !dom_.createElement("ui-panel-scale", "div", kTabBarId)) return;
  dom_.setAttribute(kTabBarId, "class", "tab-bar");
  MarkupBuilder b;
  b.open("button").attr("type", "button").attr("id", std::string(kToggleId)).attr("class", "shop-toggle-tab");
  b.attr("aria-controls", "ui-panel").attr("aria-expanded", "true").text(translateText("tabs.shop")).close();
  for (size_t i = 0; i < kTabInfo.size(); ++i) {
    const TabInfo& t = kTabInfo[i];
    const bool active = t.tab == currentTab_;
    b.open("button").attr("type", "button").attr("id", tabButtonId(t.tab));
    b.attr("class", active ? "tab-btn active" : "tab-btn").attr("data-tab", std::string(t.tab));
    b.attr("aria-pressed", active ? "true" : "false");
    if (!visible_[i]) b.attr("style", "display: none");
    b.open("span").attr("class", "tab-label").text(translateText(t.labelKey)).close();
    if (!t.badgeId.empty()) {
      b.open("span").attr("id", std::string(t.badgeId)).attr("class", "tab-badge").attr("hidden").text("!").close();
    }
    b.close();
  }
  dom_.setMarkup(kTabBarId, b.build());
  if (!created_) {
    created_ = true;
    listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) {
      if (e.targetId == kToggleId) {
        e.stopPropagation();
        if (host_.playClickSound) host_.playClickSound();
        toggleShopMinimized();
        return;
      }
      if (!e.targetId.starts_with("tab-btn-")) return;
      // A target without a tab value becomes "", which tabIndex refuses.
      const std::string tab = e.dataValue("tab").value_or("");
      if (tabIndex(tab) < 0) return;
      // The hidden mine tab's button takes no click (a forged one): opening it would mark it seen.
      if (tab == "M" && !visible_[tabIndex(tab)]) return;
      if (host_.playClickSound) host_.playClickSound();
      switchShopTab(tab);
    }));
    // The toggle's keys and presses belong to it, not to the world below.
    for (const char* type : {"pointerdown", "keydown"}) {
      listeners_.push_back(dom_.addEventListener(type, [](DomEvent& e) {
        if (e.targetId != kToggleId) return;
        if (e.type == "keydown" && e.key != "Enter" && e.key != " ") return;
        e.stopPropagation();
      }));
    }
  }
  minimized_ = host_.isShopMinimized && host_.isShopMinimized();
  applyShopMinimized();
}

// Each call replaces the whole footer, so the rewards notice comes back empty and hidden.
void ShopPanelFrame::createShopFooter(const FooterLinks& links, bool kongregate, bool hostMode) {
  if (!dom_.exists(kFooterId) && !dom_.createElement("ui-panel-scale", "div", kFooterId)) return;
  dom_.setAttribute(kFooterId, "class", "shop-footer");
  MarkupBuilder b;
  b.open("div").attr("id", "offline-rewards-notice").attr("class", "offline-rewards-notice").attr("hidden").close();
  b.open("div").attr("id", "shop-footer-actions").attr("class", "shop-footer-actions");
  const auto link = [&b](const char* id, const std::string& href, const char* key) {
    // A link with noopener and noreferrer: the new tab gets neither this page as its opener nor its address.
    b.open("a").attr("id", id).attr("class", "shop-footer-btn").attr("href", href);
    b.attr("target", "_blank").attr("rel", "noopener noreferrer").text(translateText(key)).close();
  };
  if (!kongregate && !links.communityInvite.empty()) {
    link("shop-footer-community-btn", links.communityInvite, "ui.feedbackDiscord");
  }
  if (!hostMode && !links.storePage.empty()) link("shop-footer-store-btn", links.storePage, "ui.playSteam");
  b.close();
  dom_.setMarkup(kFooterId, b.build());
}

// currentTab_ and the buttons change at once, the content kSlideOutMs later. With S chosen at 0 ms
// and PR at 100 ms, the first timer is cleared, S is never shown, PR appears at 250 ms and its
// slide-in class goes at 450 ms. Choosing the open tab again skips the slide but still runs the
// steps after it.
void ShopPanelFrame::switchShopTab(std::string_view tab) {
  const int index = tabIndex(tab);
  if (index < 0) return;
  if (tab != currentTab_) {
    dom_.setClass(tabButtonId(currentTab_), "active", false);
    dom_.setAttribute(tabButtonId(currentTab_), "aria-pressed", "false");
    currentTab_ = std::string(tab);
    dom_.setClass(tabButtonId(currentTab_), "active", true);
    dom_.setAttribute(tabButtonId(currentTab_), "aria-pressed", "true");
    // Slide out, switch, slide in; only the last switch completes.
    const int token = ++slideToken_;
    if (slideTimer_) timers_.clearTimer(slideTimer_);
    dom_.setClass(kContentId, "tab-content--slide-in", false);
    dom_.setClass(kContentId, "tab-content--slide-out", true);
    slideTimer_ = timers_.setTimeout(kSlideOutMs, [this, token] {
      // A callback left from an earlier switch holds an older token and must not touch the classes
      // of the newer slide.
      if (token != slideToken_) return;
      dom_.setClass(kContentId, "tab-content--slide-out", false);
      dom_.setClass(kContentId, "tab-content--slide-in", true);
      if (host_.showTabContent) host_.showTabContent(currentTab_);
      // Kept in the same slideTimer_, so a switch during the slide-in, or the destructor, cancels
      // this stage too.
      slideTimer_ = timers_.setTimeout(kSlideInMs, [this, token] {
        if (token != slideToken_) return;
        slideTimer_ = 0;
        dom_.setClass(kContentId, "tab-content--slide-in", false);
      });
    });
  }
  if (tab == "S" || tab == "M" || tab == "PR") {
    if (host_.clearNewMarks) host_.clearNewMarks(tab);
    setTabBadge(tab, false);
  }
  if (tab == "M" && host_.markMineTabSeen) host_.markMineTabSeen();
  if (host_.afterTabChange) host_.afterTabChange();
}

// The flag is kept as well as the style because createTabBar draws from it and
// updateSingleCategoryClass counts it.
void ShopPanelFrame::setTabVisible(std::string_view tab, bool visible) {
  const int index = tabIndex(tab);
  if (index < 0 || visible_[index] == visible) return;
  visible_[index] = visible;
  dom_.setStyle(tabButtonId(tab), "display", visible ? "" : "none");
  updateSingleCategoryClass();
}

void ShopPanelFrame::setTabBadge(std::string_view tab, bool shown) {
  const int index = tabIndex(tab);
  if (index < 0 || kTabInfo[index].badgeId.empty()) return;
  if (shown) {
    // "hidden" is a boolean attribute: its presence hides the badge whatever its value, so showing
    // the badge means removing it.
    dom_.removeAttribute(kTabInfo[index].badgeId, "hidden");
  } else {
    dom_.setAttribute(kTabInfo[index].badgeId, "hidden", "");
  }
}

void ShopPanelFrame::setTabClass(std::string_view tab, std::string_view className, bool on) {
  if (tabIndex(tab) < 0) return;
  dom_.setClass(tabButtonId(tab), className, on);
}

void ShopPanelFrame::setTabBadgeText(std::string_view tab, std::string_view text) {
  const int index = tabIndex(tab);
  if (index < 0 || kTabInfo[index].badgeId.empty()) return;
  dom_.setText(kTabInfo[index].badgeId, text);
}

void ShopPanelFrame::toggleShopMinimized() {
  minimized_ = !minimized_;
  // Must come before applyShopMinimized, which reads the flag back from the host; with the old
  // value still stored there, the flip would be undone.
  if (host_.storeShopMinimized) host_.storeShopMinimized(minimized_);
  applyShopMinimized();
  if (!minimized_ && host_.refreshTreeAndBadges) host_.refreshTreeAndBadges();
  if (host_.startLayoutTransition) host_.startLayoutTransition();
  if (host_.forceCurrencyHud) host_.forceCurrencyHud();
}

void ShopPanelFrame::applyShopMinimized() {
  // The stored choice is the truth: the expedition minimises the shop for a run and restores it.
  if (host_.isShopMinimized) minimized_ = host_.isShopMinimized();
  dom_.setClass("ui-panel", "minimized", minimized_);
  dom_.setClass(Dom::kBody, "shop-minimized", minimized_);
  dom_.setAttribute(kToggleId, "aria-expanded", minimized_ ? "false" : "true");
  updateSingleCategoryClass();
}

std::string ShopPanelFrame::openShopTab() const { return minimized_ ? "" : currentTab_; }

void ShopPanelFrame::updateSingleCategoryClass() {
  const auto shown = std::count(visible_.begin(), visible_.end(), true);
  // Two shown tabs leave the class off; hiding one of them makes the count 1 and sets it.
  dom_.setClass(kTabBarId, "shop-tab-bar--single-category", shown <= 1);
}

}  // namespace qwib
