#pragma once
// The HUD feature: the currency badges with the pinned column and the buffs
// panel, the utility bar, the floating button stack, the floor reroll hold and
// the shop panel's frame. The game hands it a narrow host and calls it from the
// interface's creation, the heartbeat and the step table.
#include <functional>
#include <memory>

#include "game/steps/update_step.h"
#include "game/ui/hud/active_buffs_panel.h"
#include "game/ui/hud/currency_hud.h"
#include "game/ui/hud/floating_button_layout.h"
#include "game/ui/hud/floor_reset_hold.h"
#include "game/ui/hud/hud_utility_bar.h"
#include "game/ui/hud/next_goals.h"
#include "game/ui/hud/pinned_trackers_column.h"
#include "game/ui/hud/shop_panel_frame.h"

namespace qwib {

struct HudHost {
  CurrencyHudHost currency;
  FloatingButtonHost floating;
  FloorResetHoldHost floorReset;
  ShopPanelFrameHost shop;
  // The click-sound slot (the audio fills it); every HUD press calls it.
  std::function<void()> playClickSound;
  std::function<bool()> isKongregate;
  std::function<bool()> isHostMode;
  FooterLinks links;
  // The buffs dock's badge, and the features' buff lines into the panel (hooks).
  std::function<void(int count)> setBuffsBadge;
  std::function<void(ActiveBuffsPanel& panel)> renderActiveBuffs;
};

class Hud {
 public:
  Hud(Dom& dom, Timers& timers, HudHost host);
  ~Hud();
  Hud(const Hud&) = delete;
  Hud& operator=(const Hud&) = delete;

  // The tab bar, the shop footer, the currency HUD, the utility bar and the stack.
  void createUI();
  // The main loop's 0.25 s heartbeat: only on a visible page.
  void heartbeat(bool pageVisible);

  CurrencyHud& currency() { return currency_; }
  HudUtilityBar& utilityBar() { return bar_; }
  FloatingButtonLayout& floatingButtons() { return floating_; }
  FloorResetHold& floorReset() { return floorReset_; }
  ShopPanelFrame& shop() { return shop_; }
  PinnedTrackersColumn& pinnedTrackers() { return pinned_; }
  ActiveBuffsPanel& activeBuffs() { return buffs_; }
  GoalList& goals() { return goals_; }
  // The update step that checks the reroll hold.
  std::unique_ptr<UpdateStep> makeFloorResetStep();

 private:
  static CurrencyHudHost wrapCurrency(CurrencyHudHost host, Hud* hud);
  static FloatingButtonHost wrapFloating(FloatingButtonHost host, Hud* hud);

  HudHost host_;
  ShopPanelFrame shop_;
  PinnedTrackersColumn pinned_;
  ActiveBuffsPanel buffs_;
  GoalList goals_;
  CurrencyHud currency_;
  HudUtilityBar bar_;
  FloatingButtonLayout floating_;
  FloorResetHold floorReset_;
};

}  // namespace qwib
