/*
 * Joins the HUD's parts into one object and passes creation, the heartbeat and the floor reroll
 * step on to them. The parts reach each other through callbacks that hold a Hud pointer: a
 * currency render also redraws the pinned column and the buffs, and a click on the utility bar
 * refreshes the floating layout. Two of these callbacks use floating_, which is built after the
 * members that hold them, so they must not run before the constructor ends.
 */
#include "game/ui/hud/hud.h"

namespace qwib {

namespace {

class FloorResetStep final : public UpdateStep {
 public:
  explicit FloorResetStep(FloorResetHold& hold) : hold_(hold) {}
  bool run(double) override {
    hold_.updateExpeditionFloorResetHold();
    return true;
  }

 private:
  FloorResetHold& hold_;
};

}  // namespace

CurrencyHudHost Hud::wrapCurrency(CurrencyHudHost host, Hud* hud) {
  auto facts = std::move(host.facts);
  // The host's own facts come first and the open shop tab is written over them; with no facts
  // function the defaults are the base.
  host.facts = [facts, hud] {
    CurrencyBadgeFacts f = facts ? facts() : CurrencyBadgeFacts{};
    f.openShopTab = hud->shop_.openShopTab();
    return f;
  };
  if (!host.playClickSound) host.playClickSound = hud->host_.playClickSound;
  auto after = std::move(host.afterRender);
  // The host's own afterRender runs last, once the pinned column and the buffs are drawn.
  host.afterRender = [after, hud] {
    hud->pinned_.render();
    if (hud->host_.renderActiveBuffs) hud->host_.renderActiveBuffs(hud->buffs_);
    if (after) after();
  };
  return host;
}

FloatingButtonHost Hud::wrapFloating(FloatingButtonHost host, Hud* hud) {
  auto facts = std::move(host.facts);
  host.facts = [facts, hud] {
    FloatingButtonFacts f = facts ? facts() : FloatingButtonFacts{};
    f.nextRodTrackerPresent = hud->pinned_.isPresent(0);
    return f;
  };
  return host;
}

Hud::Hud(Dom& dom, Timers& timers, HudHost host)
    : host_(std::move(host)),
      shop_(dom, timers, host_.shop),
      pinned_(dom, [this] { floating_.placePinnedColumn(); }),
      buffs_(dom, host_.setBuffsBadge),
      goals_(dom),
      currency_(dom, timers, wrapCurrency(host_.currency, this)),
      bar_(dom, timers, host_.playClickSound, [this] { floating_.refreshFloatingButtonLayout(); }),
      floating_(dom, timers, bar_, wrapFloating(host_.floating, this)),
      floorReset_(dom, timers, host_.floorReset) {
  // The reroll button shows by the same rule the hold checks.
  HudButtonRule reroll;
  // floorReset_ took its own copy of this host, so mayShow is still here to share.
  reroll.show = host_.floorReset.mayShow;
  reroll.active = [this] { return floorReset_.isHolding(); };
  bar_.connect(HudUtilityBar::kFloorResetId, std::move(reroll));
}

Hud::~Hud() = default;

void Hud::createUI() {
  shop_.createTabBar();
  shop_.createShopFooter(host_.links, host_.isKongregate && host_.isKongregate(),
                         host_.isHostMode && host_.isHostMode());
  currency_.createCurrencyHUD();
  bar_.createHudUtilityBar();
  floorReset_.installListeners();
  currency_.forceUpdateCurrencyHUD();
  floating_.applyFloatingButtonRedesign(true);
}

void Hud::heartbeat(bool pageVisible) {
  if (!pageVisible) return;
  currency_.flushPendingCurrencyHUD(true);
  floating_.refreshFloatingButtonLayout();
}

std::unique_ptr<UpdateStep> Hud::makeFloorResetStep() { return std::make_unique<FloorResetStep>(floorReset_); }

}  // namespace qwib
