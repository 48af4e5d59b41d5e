/*
 * Builds the currency badges once as markup, then keeps them current by rendering from the facts,
 * amounts and rates that the host callbacks supply. Callers mark a render pending and call the
 * flush regularly; the flush throttles and hands over to the forced update, which visits the
 * badges in key order. Each badge holds the last values written to the page, and these must match
 * the page, because a value equal to its cached copy is not written again. Clicks and keys change
 * only a badge's view or call the host, and a view change renders at once.
 */
#include "game/ui/hud/currency_hud.h"

#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/markup.h"
#include "game/browser/timers.h"
#include "game/i18n/localization.h"
#include "game/ui/hud/currency_icons.h"

namespace qwib {

namespace {

constexpr std::string_view kRowTop = "currency-row-top";
constexpr std::string_view kMineGroup = "currency-mine-group";
constexpr std::string_view kRowMine = "currency-row-mine";

// Keys in neither this row nor the mine row are placed directly in the HUD div, between the two
// groups.
bool inTopRow(std::string_view key) { return key == "popcorn" || key == "goldenpopcorn" || key == "echopopcorn"; }
bool inMineRow(std::string_view key) { return key == "bruteore" || key == "goldore"; }
bool switchesView(std::string_view key) { return key == "twigs" || key == "moneta"; }

// The id prefixes used here are the ones the render writes to and the event listeners strip, so
// the three must change together. Every open needs its close, the img included, or the last close
// would not end the badge's div.
void appendBadge(MarkupBuilder& b, std::string_view key) {
  const std::string k(key);
  b.open("div").attr("id", "badge-" + k).attr("class", "currency-badge").attr("tabindex", "0");
  if (switchesView(key) || key == "goldore") b.attr("role", "button");
  b.attr("data-currency-key", k).attr("data-currency-view", k);
  b.open("span").attr("id", "val-" + k).attr("class", "currency-value").close();
  b.open("img").attr("id", "img-" + k).attr("class", "currency-icon").attr("alt", "").attr("draggable", "false");
  b.close();
  b.open("span").attr("id", "rate-" + k).attr("class", "currency-rate").close();
  b.close();
}

// Changes ASCII letters only; other bytes, such as those of accented UTF-8 letters, pass through
// unchanged.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// The cached view attribute starts as the badge's own key because the markup writes that same
// value, so the first render need not write it again.
CurrencyHud::CurrencyHud(Dom& dom, Timers& timers, CurrencyHudHost host)
    : dom_(dom), timers_(timers), host_(std::move(host)) {
  for (size_t i = 0; i < kCurrencyBadgeKeys.size(); ++i) {
    badges_[i].key = std::string(kCurrencyBadgeKeys[i]);
    badges_[i].view = badges_[i].key;
    badges_[i].viewAttr = badges_[i].key;
  }
}

// The listeners and unlock timers capture this object, so they must be gone before it is.
CurrencyHud::~CurrencyHud() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  for (Badge& b : badges_) {
    if (b.unlockTimer) timers_.clearTimer(b.unlockTimer);
  }
}

CurrencyHud::Badge* CurrencyHud::badge(std::string_view key) {
  for (Badge& b : badges_) {
    if (b.key == key) return &b;
  }
  return nullptr;
}

void CurrencyHud::createCurrencyHUD(std::string_view parentId) {
  // When the parent cannot take the new div, created_ stays false and a later call may try again.
  if (created_ || dom_.exists(kHudId)) return;
  if (!dom_.createElement(parentId, "div", kHudId)) return;
  created_ = true;
  dom_.setAttribute(kHudId, "class", "currency-hud");
  MarkupBuilder b;
  b.open("div").attr("id", std::string(kRowTop)).attr("class", "currency-row");
  for (std::string_view key : kCurrencyBadgeKeys) {
    if (inTopRow(key)) appendBadge(b, key);
  }
  b.close();
  for (std::string_view key : kCurrencyBadgeKeys) {
    if (!inTopRow(key) && !inMineRow(key)) appendBadge(b, key);
  }
  b.open("div").attr("id", std::string(kMineGroup)).attr("class", "currency-mine-group");
  b.open("div").attr("id", std::string(kRowMine)).attr("class", "currency-row");
  for (std::string_view key : kCurrencyBadgeKeys) {
    if (inMineRow(key)) appendBadge(b, key);
  }
  b.close().close();
  dom_.setMarkup(kHudId, b.build());
  // Hidden until a render shows them (the cache starts as "not shown").
  for (std::string_view key : kCurrencyBadgeKeys) dom_.setStyle("badge-" + std::string(key), "display", "none");
  // The two groups also start hidden, to agree with topShown_ and mineShown_ being false.
  dom_.setStyle(kRowTop, "display", "none");
  dom_.setStyle(kMineGroup, "display", "none");

  // A press on a badge's value, icon or rate is the badge's.
  const auto keyOf = [](const DomEvent& e) -> std::string {
    // Strips the prefix to get the badge key: both "val-twigs" and "badge-twigs" give "twigs". An
    // id without a known prefix gives an empty key, and the callers also check that the rest names
    // a badge.
    for (std::string_view prefix : {"badge-", "val-", "img-", "rate-"}) {
      if (e.targetId.starts_with(prefix)) return e.targetId.substr(prefix.size());
    }
    return "";
  };
  listeners_.push_back(dom_.addEventListener("click", [this, keyOf](DomEvent& e) {
    const std::string key = keyOf(e);
    if (!key.empty() && badge(key)) activateBadge(key);
  }));
  listeners_.push_back(dom_.addEventListener("keydown", [this, keyOf](DomEvent& e) {
    if (e.key != "Enter" && e.key != " ") return;
    const std::string key = keyOf(e);
    // Keys act only on the badges marked with the button role. For others the event goes on
    // untouched.
    if (key.empty() || !badge(key) || !(switchesView(key) || key == "goldore")) return;
    e.preventDefault();
    e.stopPropagation();
    // A held key still has its default action stopped on each repeat, but it activates the badge
    // once.
    if (!e.repeat) activateBadge(key);
  }));
}

std::string CurrencyHud::badgeView(std::string_view key) const {
  for (const Badge& b : badges_) {
    if (b.key == key) return b.view;
  }
  return std::string(key);
}

// Gold ore calls the host and needs no render. The two switching badges flip their view, click and
// render at once, past the throttle; a refused switch makes no sound.
void CurrencyHud::activateBadge(std::string_view key) {
  Badge* b = badge(key);
  if (!b) return;
  if (key == "goldore") {
    if (host_.playClickSound) host_.playClickSound();
    if (host_.openParrotForge) host_.openParrotForge();
    return;
  }
  const CurrencyBadgeFacts facts = host_.facts ? host_.facts() : CurrencyBadgeFacts{};
  if (key == "twigs") {
    // Going from twigs to wood needs both unlocked, while going back from wood is not checked.
    if (b->view == "twigs" && !(isCurrencyBadgeUnlocked("twigs", facts) && isCurrencyBadgeUnlocked("wood", facts))) {
      return;
    }
    b->view = b->view == "twigs" ? "wood" : "twigs";
  } else if (key == "moneta") {
    // In the fish market the render shows moneta whatever the view is, so a switch would have no
    // visible effect there.
    if (host_.inFishMarket && host_.inFishMarket()) return;
    b->view = b->view == "moneta" ? "fishcaught" : "moneta";
  } else {
    return;
  }
  if (host_.playClickSound) host_.playClickSound();
  forceUpdateCurrencyHUD();
}

double CurrencyHud::now() { return host_.nowMs ? host_.nowMs() : timers_.now(); }

// For example, 50 ms after a render a pending update waits; at 90 ms it runs. With nothing
// pending, only a heartbeat call at 1000 ms or later renders.
bool CurrencyHud::flushPendingCurrencyHUD(bool heartbeat) {
  const double since = now() - currencyHudLastRenderAt;
  if (!currencyHudRefreshPending && !(heartbeat && since >= HUD_RENDER_HEARTBEAT_MS)) return false;
  if (since < HUD_RENDER_MIN_INTERVAL_MS) return false;
  forceUpdateCurrencyHUD();
  return true;
}

void CurrencyHud::forceUpdateCurrencyHUD() {
  // Cleared before rendering, so that an update requested by a host callback during the render
  // stays pending for the next flush.
  currencyHudRefreshPending = false;
  currencyHudLastRenderAt = now();
  renderCurrencyHud();
}

void CurrencyHud::setShown(std::string_view id, bool& cached, bool shown) {
  if (cached == shown) return;
  cached = shown;
  dom_.setStyle(id, "display", shown ? "" : "none");
}

// The cache takes the new text only when the write reports success, so a failed write is tried
// again on the next render. The attribute helper below works the same way.
void CurrencyHud::setTextIfChanged(const std::string& id, std::string& cached, const std::string& text) {
  if (cached == text) return;
  if (dom_.setText(id, text)) cached = text;
}

void CurrencyHud::setAttrIfChanged(const std::string& id, std::string_view name, std::string& cached,
                                   const std::string& v) {
  if (cached == v) return;
  if (dom_.setAttribute(id, name, v)) cached = v;
}

// Settles visibility first, then the view, then the texts. Everything is computed before the
// writes, which go through the badge's caches.
void CurrencyHud::renderBadge(Badge& b, const CurrencyBadgeFacts& facts, const Json& modes, bool perMinute,
                              bool fishMarket) {
  const std::string id = "badge-" + b.key;
  const bool visible = isCurrencyBadgeVisible(b.key, facts, modes);
  if (visible != b.shown) {
    setShown(id, b.shown, visible);
    // Badges shown by the very first render appear without the unlock animation; only later
    // appearances get it.
    if (visible && renderedOnce_) {
      dom_.setClass(id, "currency-unlock", true);
      // A badge that hides and reappears within 600 ms would otherwise lose the class early, when
      // the older timer fires.
      if (b.unlockTimer) timers_.clearTimer(b.unlockTimer);
      b.unlockTimer = timers_.setTimeout(kUnlockAnimationMs, [this, id, key = b.key] {
        if (Badge* again = badge(key)) again->unlockTimer = 0;
        dom_.setClass(id, "currency-unlock", false);
      });
    }
  }
  // A hidden badge keeps its old texts. They are brought up to date in the same pass that shows it
  // again.
  if (!visible) return;

  // A view that no longer applies falls back to the badge's own.
  if (b.view == "wood" && !isCurrencyBadgeUnlocked("wood", facts)) b.view = "twigs";
  std::string view = b.view;
  // Only the local copy changes, so the chosen fishcaught view comes back once the player leaves
  // the market.
  if (view == "fishcaught" && fishMarket) view = "moneta";

  Decimal amount = host_.amount ? host_.amount(view) : Decimal(0);
  // The formatter therefore gets a finite number; NaN and infinity count as 0.
  if (!amount.isFinite() || amount.isNaN()) amount = Decimal(0);
  const std::string value = host_.formatAmount ? host_.formatAmount(amount) : js::numberToString(amount.toNumber());
  // Caught fish are rated per hour whatever the settings say; the minute or second choice applies
  // to the other views.
  const RateUnit unit = view == "fishcaught" ? RateUnit::Hour : perMinute ? RateUnit::Minute : RateUnit::Second;
  const RateText rate = formatCurrencyRate(host_.ratePerSecond ? host_.ratePerSecond(view) : Decimal(0), unit);

  std::string title = translateText(currencyNameKey(view));
  std::string desc = translateText(currencyDescriptionKey(view));
  if (host_.buffLines) {
    const std::vector<CurrencyBuffLine> buffs = host_.buffLines(view);
    if (!buffs.empty()) {
      desc.append("\n\n").append(translateText("misc.buffingOtherCurrencies"));
      for (const CurrencyBuffLine& l : buffs) {
        // A buffed name "wood" with multiplier 1.5 gives the line "WOOD: x1.50".
        desc.append("\n").append(upper(l.buffedName)).append(": x").append(js::toFixed(l.multiplier, 2));
      }
    }
  }

  setTextIfChanged("val-" + b.key, b.value, value);
  setTextIfChanged("rate-" + b.key, b.rate, rate.text);
  if (b.colour != rate.colour && dom_.setStyle("rate-" + b.key, "color", rate.colour)) b.colour = rate.colour;
  setAttrIfChanged("img-" + b.key, "src", b.icon, currencyIconPath(view));
  setAttrIfChanged(id, "data-game-tooltip-title", b.title, title);
  setAttrIfChanged(id, "data-game-tooltip-desc", b.desc, desc);
  setAttrIfChanged(id, "data-currency-view", b.viewAttr, b.view);
}

void CurrencyHud::renderCurrencyHud() {
  if (!dom_.exists(kHudId)) return;
  const CurrencyBadgeFacts facts = host_.facts ? host_.facts() : CurrencyBadgeFacts{};
  const Json modes = host_.badgeModes ? host_.badgeModes() : Json::object();
  const bool perMinute = host_.ratePerMinute && host_.ratePerMinute();
  const bool fishMarket = host_.inFishMarket && host_.inFishMarket();
  bool anyTop = false, anyMine = false;
  for (Badge& b : badges_) {
    renderBadge(b, facts, modes, perMinute, fishMarket);
    // A group is shown when at least one of its badges is, so an empty row takes no space.
    if (inTopRow(b.key)) anyTop = anyTop || b.shown;
    if (inMineRow(b.key)) anyMine = anyMine || b.shown;
  }
  setShown(kRowTop, topShown_, anyTop);
  setShown(kMineGroup, mineShown_, anyMine);
  // Set after the loop, so that all badges of the first render count as first.
  renderedOnce_ = true;
  if (host_.afterRender) host_.afterRender();
}

}  // namespace qwib
