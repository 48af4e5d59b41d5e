#pragma once
// The parrot's bar over the run maps ("parrot-hud-wrapper", bottom centre): its health bar, the
// damage numbers addressed to it, the relic slot and its picker, the hotbar of equipped items with
// the potion's cooldown, and the sell hint. Beside it the expedition's skill-point badge
// ("badge-expedition-sp") with its spend prompt, and the catch popup of a new item.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

struct Browser;
struct ArtifactDefinition;
class Markup;
class ParrotMenuHost;
struct ParrotState;

// The relic slot shows from this mythic sacrifice level, or once a relic is owned.
inline constexpr double PARROT_RELIC_SLOT_SACRIFICE_LEVEL = 2;
inline constexpr double PARROT_RELIC_AWAKEN_SACRIFICE_LEVEL = 3;
// The lanes the damage numbers take, in percent of the bar's width, in turn.
inline constexpr double kParrotDamageLanes[] = {50, 34, 66, 18, 82, 5, 95};

bool shouldShowParrotRelicSlot(const ParrotState* parrot, double mythicSacrificeLevel);
// The relic's factor r = (1 + 0.12 x infusion) x 2 once awakened, else x 1.
double parrotRelicPower(double infusionLevel, bool awakened);
// The picker's bonus line of a relic ("x1.75 DMG x1.15 ATK SPEED"); "" for anything else.
std::string parrotRelicBonusText(std::string_view relicName, double infusionLevel, bool awakened);
// The catch popup's stat line: each stat signed, percent (or plain for additions), joined by " . ".
std::string parrotCatchStatLine(const ArtifactDefinition& item);

class ParrotHud {
 public:
  static constexpr std::string_view kWrapperId = "parrot-hud-wrapper";
  static constexpr std::string_view kHealthFillId = "parrot-hud-health-fill";
  static constexpr std::string_view kHealthTextId = "parrot-hud-health-text";
  static constexpr std::string_view kDamageLayerId = "parrot-hud-damage-layer";
  static constexpr std::string_view kRelicSlotId = "parrot-hud-relic-slot";
  static constexpr std::string_view kRelicPickerId = "mythic-relic-picker";
  static constexpr std::string_view kHotbarId = "parrot-hud-hotbar";
  static constexpr std::string_view kCooldownId = "parrot-hud-potion-cooldown";
  static constexpr std::string_view kSkillBadgeId = "badge-expedition-sp";
  static constexpr std::string_view kSpendPromptId = "expedition-sp-spend-prompt";
  static constexpr std::string_view kCatchPopupId = "parrot-catch-popup";
  static constexpr double kRefreshSeconds = 0.25;
  static constexpr double kCatchPopupMs = 4000;
  static constexpr double kCatchFadeMs = 500;

  // `openSkills` opens the parrot menu on its skills tab (the badge's click).
  ParrotHud(Browser& browser, ParrotMenuHost& host, std::function<void()> openSkills);
  ~ParrotHud();
  ParrotHud(const ParrotHud&) = delete;
  ParrotHud& operator=(const ParrotHud&) = delete;

  // The 0.25 s redraw of the update step (on a run map only).
  void advance(double dt);
  // Redraws at once: health, relic slot, hotbar (by signature), cooldown, badge.
  void update();
  // The skill-point badge; `pulse` when the points came straight from an expedition.
  void updateSkillPointBadge(bool pulse);
  // The numbers rising from the health bar, drawn every step while any is alive.
  void drawDamageNumbers();
  void showArtifactCatchPopup(const ArtifactDefinition& item);
  bool isRelicPickerOpen() const { return pickerOpen_; }

 private:
  void ensureWrapper();
  void setVisible(bool visible);
  Markup renderHotbar() const;
  Markup renderRelicSlot() const;
  Markup renderRelicPicker() const;
  void updateHealth();
  void updateCooldown();
  void closePicker();
  void onClick(DomEvent& e);
  void onContextMenu(DomEvent& e);

  Browser& browser_;
  Dom& dom_;
  ParrotMenuHost& host_;
  std::function<void()> openSkills_;
  std::vector<Dom::ListenerId> listeners_;
  std::string hotbarShown_;
  std::string relicShown_;
  std::string badgeShown_;
  std::string numbersShown_;
  double timer_ = 0;
  bool created_ = false;
  bool visible_ = false;
  bool pickerOpen_ = false;
  int popupTimer_ = 0;
  int popupFadeTimer_ = 0;
};

}  // namespace qwib
