#pragma once
// The companions button of the floating stack and its drop-down: one option per
// companion that registered one and shows now, in the order of their key hints.
// The button shows while any option does (its HudButtonRule, `rule`).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/ui/hud/hud_button_rule.h"

namespace qwib {

class Timers;

struct CompanionOption {
  std::string id;        // data-companion
  std::string labelKey;  // "sparrow.title"
  std::string keyHint;   // "1"; shown outside the mobile layout
  std::function<bool()> show;
  std::function<void()> open;
};

class CompanionsMenu {
 public:
  static constexpr std::string_view kButtonId = "companions-menu-btn";
  static constexpr std::string_view kPanelId = "companions-menu-panel";
  static constexpr double kCloseMs = 240;
  static constexpr double kOptionStaggerMs = 45;

  CompanionsMenu(Dom& dom, Timers& timers, std::function<bool()> mobileLayout, std::function<void()> clickSound);
  ~CompanionsMenu();
  CompanionsMenu(const CompanionsMenu&) = delete;
  CompanionsMenu& operator=(const CompanionsMenu&) = delete;

  // Options keep the order of their key hints whatever the order of registration.
  void addOption(CompanionOption option);
  // The button and the panel in "game-area", and the listeners.
  void create();
  // The stack's rule: shown while any option shows (the button's own listener toggles the panel).
  HudButtonRule rule();

  bool anyShown() const;
  bool isOpen() const { return open_; }
  void toggle();
  void openPanel();
  void closePanel();
  // The label and the options, rebuilt when their signature changed.
  void refresh();

 private:
  std::string signature() const;
  void choose(std::string_view id);

  Dom& dom_;
  Timers& timers_;
  std::function<bool()> mobileLayout_;
  std::function<void()> clickSound_;
  std::vector<CompanionOption> options_;
  std::vector<Dom::ListenerId> listeners_;
  std::string signature_;
  std::string label_;
  bool open_ = false;
  int closeTimer_ = 0;
  int openFrame_ = 0;
};

}  // namespace qwib
