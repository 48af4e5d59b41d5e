#pragma once
// The HUD utility bar at the bottom right of the game area: a registry of its
// buttons (chat, leave expedition, floor reroll, fast travel, fish window,
// wardrobe, settings), each shown, marked active and clicked by the rule its
// feature connects. Updates write only what changed.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/ui/hud/hud_button_rule.h"

namespace qwib {

class Timers;

class HudUtilityBar {
 public:
  static constexpr std::string_view kBarId = "hud-utility-bar";
  static constexpr std::string_view kChatId = "hud-chat-btn";
  static constexpr std::string_view kLeaveExpeditionId = "hud-leave-expedition-btn";
  static constexpr std::string_view kFloorResetId = "expedition-floor-reset-btn";
  static constexpr std::string_view kFastTravelId = "hud-fast-travel-btn";
  static constexpr std::string_view kFishingInventoryId = "hud-fishing-inventory-btn";
  static constexpr std::string_view kArcadeId = "hud-arcade-btn";
  static constexpr std::string_view kSettingsId = "hud-settings-btn";
  static constexpr std::string_view kFloorResetFillId = "expedition-floor-reset-fill";
  static constexpr double kHideDelayMs = 180;

  // clickSound: the click-sound slot; afterClick: refreshes the bar and the floating buttons.
  HudUtilityBar(Dom& dom, Timers& timers, std::function<void()> clickSound, std::function<void()> afterClick);
  ~HudUtilityBar();
  HudUtilityBar(const HudUtilityBar&) = delete;
  HudUtilityBar& operator=(const HudUtilityBar&) = delete;

  // A feature's rule for one of the bar's buttons; an unknown id is ignored.
  void connect(std::string_view id, HudButtonRule rule);
  // The bar and every button (hidden), and the click listener. Once.
  void createHudUtilityBar(std::string_view parentId = "game-area");
  // Each button's shown, active and label state, written where it changed.
  void updateHudUtilityBar();
  bool hasVisibleButtons() const { return hasVisible_; }
  // Whether the button's rule shows it now (its display may still be fading).
  bool isShown(std::string_view id) const;

 private:
  struct Button {
    std::string id;
    std::string labelKey;
    std::string icon;
    HudButtonRule rule;
    bool shown = false;
    bool active = false;
    std::string label;
    int generation = 0;
    int timer = 0;
    int frame = 0;
  };
  Button* find(std::string_view id);
  void setShown(Button& b, bool shown);

  Dom& dom_;
  Timers& timers_;
  std::function<void()> clickSound_;
  std::function<void()> afterClick_;
  std::vector<Button> buttons_;
  bool created_ = false;
  bool hasVisible_ = false;
  std::string hasVisibleAttr_;
  std::vector<Dom::ListenerId> listeners_;
};

}  // namespace qwib
