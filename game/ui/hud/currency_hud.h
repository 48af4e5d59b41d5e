#pragma once
// The row of currency badges at the top of the game area: amount, icon and rate
// per badge, shown by the settings' modes, the map and the unlocks. Renders at
// most every 90 ms when asked, and on a one-second heartbeat; every text, class
// and style is written only when it changed.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/base/decimal.h"
#include "game/base/json.h"
#include "game/browser/dom.h"
#include "game/ui/hud/currency_badges.h"

namespace qwib {

class Timers;

// One buff a currency gives another, for its tooltip.
struct CurrencyBuffLine {
  std::string buffedName;
  double multiplier = 1;
};

struct CurrencyHudHost {
  // The clock of the throttle in ms; empty: the performance clock.
  std::function<double()> nowMs;
  std::function<CurrencyBadgeFacts()> facts;
  std::function<Json()> badgeModes;     // the settings' currencyBadgeModes
  std::function<bool()> ratePerMinute;  // the settings' currencyRateDisplay is "minute"
  std::function<Decimal(std::string_view key)> amount;
  std::function<std::string(const Decimal&)> formatAmount;
  std::function<Decimal(std::string_view key)> ratePerSecond;
  std::function<bool()> inFishMarket;
  // Hooks later features fill; empty ones do nothing.
  std::function<void()> openParrotForge;
  std::function<std::vector<CurrencyBuffLine>(std::string_view key)> buffLines;
  std::function<void()> afterRender;  // the pinned column and the buffs panel
  std::function<void()> playClickSound;
};

class CurrencyHud {
 public:
  static constexpr double HUD_RENDER_MIN_INTERVAL_MS = 90;
  static constexpr double HUD_RENDER_HEARTBEAT_MS = 1000;
  static constexpr double kUnlockAnimationMs = 600;
  static constexpr std::string_view kHudId = "currency-hud";

  CurrencyHud(Dom& dom, Timers& timers, CurrencyHudHost host);
  ~CurrencyHud();
  CurrencyHud(const CurrencyHud&) = delete;
  CurrencyHud& operator=(const CurrencyHud&) = delete;

  // The HUD div and every badge in the parent (hidden until a render shows them),
  // and the click and key listeners. Once.
  void createCurrencyHUD(std::string_view parentId = "game-area");
  // Marks a render pending; the next flush does it.
  void updateCurrencyHUD() { currencyHudRefreshPending = true; }
  // Renders when pending, or on a heartbeat call a second after the last render;
  // never within 90 ms of the last. True when it rendered.
  bool flushPendingCurrencyHUD(bool heartbeat = false);
  void forceUpdateCurrencyHUD();
  // The work itself; nothing without "currency-hud".
  void renderCurrencyHud();

  // The view a switching badge shows: "twigs" or "wood", "moneta" or "fishcaught";
  // other badges show their own key.
  std::string badgeView(std::string_view key) const;
  // A click (or Enter or Space) on a badge.
  void activateBadge(std::string_view key);

  bool currencyHudRefreshPending = true;
  double currencyHudLastRenderAt = 0;

 private:
  struct Badge {
    std::string key;
    std::string view;
    bool shown = false;
    std::string value, rate, colour, icon, title, desc, viewAttr;
    int unlockTimer = 0;
  };
  Badge* badge(std::string_view key);
  double now();
  void renderBadge(Badge& b, const CurrencyBadgeFacts& facts, const Json& modes, bool perMinute, bool fishMarket);
  void setShown(std::string_view id, bool& cached, bool shown);
  void setTextIfChanged(const std::string& id, std::string& cached, const std::string& text);
  void setAttrIfChanged(const std::string& id, std::string_view name, std::string& cached, const std::string& v);

  Dom& dom_;
  Timers& timers_;
  CurrencyHudHost host_;
  std::array<Badge, kCurrencyBadgeKeys.size()> badges_;
  bool created_ = false;
  bool renderedOnce_ = false;
  bool topShown_ = false;
  bool mineShown_ = false;
  std::vector<Dom::ListenerId> listeners_;
};

}  // namespace qwib
