#pragma once
// The shared confirmation window: a dialog named by its title, with text lines
// (or markup built in code), an optional cancel button and a confirm button.
// Focus goes to confirm and returns where it was on close; Escape cancels it when
// it has a cancel button.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/browser/markup.h"

namespace qwib {

struct Browser;

struct ConfirmationLine {
  std::string text;              // shown as text
  std::optional<Markup> markup;  // built in code; wins over text
  std::string tone = "default";
  bool panel = false;
};

struct ConfirmationOptions {
  std::string mountId = "game-area";
  std::string id = "game-confirmation";
  std::string title;
  std::vector<ConfirmationLine> lines;
  std::optional<std::string> cancelText;
  std::string confirmText = "OK";
  std::string cancelTone = "danger";
  std::string confirmTone = "success";
  std::string width = "390px";
  std::string accentColor = "#f59e0b";
  std::string titleColor;  // empty: the accent
  bool closeOnCancel = true;
  bool closeOnConfirm = true;
  std::function<void()> onCancel;
  std::function<void()> onConfirm;
  std::function<void(std::string_view id)> bringToFront;
};

class GameConfirmation {
 public:
  explicit GameConfirmation(Browser& browser);
  ~GameConfirmation();
  GameConfirmation(const GameConfirmation&) = delete;
  GameConfirmation& operator=(const GameConfirmation&) = delete;

  // False when there is no mount point.
  bool showGameConfirmation(ConfirmationOptions options);
  // Removes the window and gives the focus back.
  void close(std::string_view id);
  bool isOpen(std::string_view id) const { return open_.count(std::string(id)) > 0; }
  // The most recently opened confirmation that is still open; empty when none.
  std::string topmost() const;

 private:
  struct Open {
    ConfirmationOptions options;
    std::string returnFocus;
    long order = 0;
  };
  void act(const std::string& id, bool confirm);
  void ensureListeners();

  Browser& browser_;
  Dom& dom_;
  std::map<std::string, Open> open_;
  long counter_ = 0;
  std::vector<Dom::ListenerId> listeners_;
};

}  // namespace qwib
