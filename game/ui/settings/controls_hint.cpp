/*
 * Builds the list of shortcut hints and writes it into a page element, skipping the write when
 * that element was last given the same HTML. Code that rebuilds the element must call forget()
 * before the next update, or the unchanged list is taken as still shown and the new element stays
 * empty.
 */
#include "game/ui/settings/controls_hint.h"

#include "game/browser/dom.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

// An empty key, as the movement mode row passes, gives a row without a key box.
void hintItem(MarkupBuilder& b, std::string_view key, std::string_view textKey) {
  b.open("li").attr("class", "controls-hint-item");
  if (!key.empty()) b.open("span").attr("class", "controls-hint-key").text(key).close();
  b.open("span").attr("class", "controls-hint-text").text(ControlsHint::stripKeyPrefix(key, translateText(textKey)));
  b.close().close();
}

const char* movementModeKey(MovementMode mode) {
  switch (mode) {
    case MovementMode::Cursor:
      return "settings_menu.cursorFollow";
    case MovementMode::Click:
      return "settings_menu.clickToWalk";
    case MovementMode::Wasd:
      break;
  }
  return "settings_menu.wasd";
}

}  // namespace

std::string ControlsHint::stripKeyPrefix(std::string_view key, std::string_view text) {
  // The 3 is the length of " - ". The test keeps the last substr within the text: key "ESC" needs
  // at least 6 characters.
  if (key.empty() || text.size() < key.size() + 3) return std::string(text);
  if (text.substr(0, key.size()) != key || text.substr(key.size(), 3) != " - ") return std::string(text);
  return std::string(text.substr(key.size() + 3));
}

Markup ControlsHint::buildControlsHint(const ControlsHintFacts& facts) {
  MarkupBuilder b;
  b.open("ul").attr("class", "controls-hint-list").attr("aria-label", translateText("settings_menu.controls"));
  hintItem(b, "", movementModeKey(facts.movementMode));
  hintItem(b, "C", "settings_menu.changeMode");
  hintItem(b, "Q", "questMerchant.objectivesTitle");
  hintItem(b, "T", "settings_menu.chat");
  if (facts.evolutionCount >= 1) hintItem(b, "F", "settings_menu.fishInventory");
  if (facts.profileEnabled) hintItem(b, "P", "settings_menu.profile");
  hintItem(b, "ESC", "settings_menu.settings");
  b.close();
  return b.build();
}

bool ControlsHint::updateControlsHint(std::string_view elementId, const ControlsHintFacts& facts) {
  if (!dom_.exists(elementId)) return false;
  Markup markup = buildControlsHint(facts);
  auto it = written_.find(elementId);
  // Compared with the last markup written here, not with what the DOM holds now.
  if (it != written_.end() && it->second == markup.html()) return true;
  dom_.setMarkup(elementId, markup);
  written_[std::string(elementId)] = markup.html();
  return true;
}

}  // namespace qwib
