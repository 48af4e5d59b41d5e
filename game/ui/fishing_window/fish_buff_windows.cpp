// The two small windows eating a fish may open: the replacement of a full buff slot and
// the shiny confirmation.
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/markup.h"
#include "game/fishing/fish_catalogue.h"
#include "game/i18n/localization.h"
#include "game/ui/fishing_window/fishing_window.h"
#include "game/ui/fishing_window/fishing_window_host.h"

namespace qwib {
namespace {

// Clicks on these buttons come back to onBuffWindowClick, which picks the branch from data-action,
// so the action strings here and there must match. An empty slot leaves data-slot out; only the
// replace buttons carry one.
void buffWindowButton(MarkupBuilder& b, std::string_view action, std::string_view cls, std::string_view label,
                      std::string_view slot = {}) {
  b.open("button").attr("type", "button").attr("class", "qwib-btn " + std::string(cls)).attr("data-action", action);
  if (!slot.empty()) b.attr("data-slot", slot);
  b.text(label).close();
}

// Removes an element that already has this id, then builds a fresh empty div under the body. On
// false there is no window to fill, so callers return before they record a pending fish.
bool buffWindowCreate(Dom& dom, std::string_view id, std::string_view cls, std::string_view width) {
  dom.removeElement(id);
  if (!dom.createElement(Dom::kBody, "div", id)) return false;
  dom.setAttribute(id, "class", cls);
  dom.setStyle(id, "width", width);
  return true;
}

}  // namespace

// Clearing the pending id also disarms onBuffWindowClick, which ignores every action while that id
// is empty.
void FishingWindow::closeBuffWindows() {
  dom_.removeElement(kBuffSelectionId);
  dom_.removeElement(kShinyConfirmId);
  pendingBuffId_.clear();
  pendingSlot_.reset();
}

// One eating attempt can pass through here several times. A full slot leads to the selection, the
// chosen slot may then need the shiny confirmation, and slot carries that choice along. Any other
// result ends the attempt and closes both windows.
void FishingWindow::handleBuffResult(FishBuffResult result, const std::string& inventoryId, std::optional<int> slot) {
  if (result == FishBuffResult::NeedsReplacement) {
    showBuffSelection(inventoryId);
  } else if (result == FishBuffResult::NeedsConfirmation) {
    showShinyConfirmation(inventoryId, slot);
  } else {
    closeBuffWindows();
  }
}

void FishingWindow::showBuffSelection(const std::string& inventoryId) {
  closeBuffWindows();
  if (!buffWindowCreate(dom_, kBuffSelectionId, "qwib-hud-container fish-buff-selection", "420px")) return;
  // Set after closeBuffWindows, which would wipe it, and only once the window exists.
  pendingBuffId_ = inventoryId;
  MarkupBuilder b;
  b.open("div").attr("class", "fish-buff-selection__header");
  b.element("span", translateText("fishingWindow.selectBuffTitle"));
  b.open("span").attr("class", "fish-buff-selection__help").attr("title", translateText("fishingWindow.selectBuffHelp"));
  b.text("?").close();
  b.close();
  b.open("ul").attr("class", "fish-buff-selection__list");
  // Counts positions in activeBuffs() from 0. The number goes into data-slot and is the index
  // later handed to replaceBuff.
  int slot = 0;
  for (const FishingWindowBuff& buff : host_.activeBuffs()) {
    b.open("li").attr("class", "fish-buff-selection__item");
    b.open("span").attr("class", "fish-buff-selection__name").text(buff.name).close();
    if (buff.runningShiny)
      b.open("span").attr("class", "fish-buff-selection__shiny").text(translateText("fishingWindow.shiny")).close();
    // The value is a multiplier: 1.15 gives 15 and shows as "+15%", 0.9 gives -10 and shows as
    // "-10%". Only the plus has to be added by hand, and 1 shows as "+0%".
    const double percent = js::mathRound((buff.value - 1) * 100);
    b.open("span").attr("class", "fish-buff-selection__effect");
    b.text(buff.effectLabel + " " + (percent >= 0 ? "+" : "") + js::numberToString(percent) + "%").close();
    if (!buff.remaining.empty()) b.open("span").attr("class", "fish-buff-selection__time").text(buff.remaining).close();
    buffWindowButton(b, "fishing-buff-replace", "fish-buff-selection__replace", translateText("fishingWindow.replace"),
                     js::numberToString(slot));
    b.close();
    ++slot;
  }
  b.close();
  buffWindowButton(b, "fishing-buff-cancel", "fish-buff-selection__cancel", translateText("fishingWindow.cancel"));
  dom_.setMarkup(kBuffSelectionId, b.build());
  host_.bringToFront(kBuffSelectionId);
}

void FishingWindow::showShinyConfirmation(const std::string& inventoryId, std::optional<int> slot) {
  closeBuffWindows();
  // An id without a species leaves both windows closed and nothing pending.
  const FishSpecies* species = findFishSpeciesOfInventoryId(inventoryId);
  if (!species) return;
  if (!buffWindowCreate(dom_, kShinyConfirmId, "qwib-hud-container fish-buff-confirmation", "360px")) return;
  pendingBuffId_ = inventoryId;
  // Empty when the fish is eaten without replacing a buff; otherwise the slot picked in the
  // selection, kept until the player confirms.
  pendingSlot_ = slot;
  MarkupBuilder b;
  b.open("div").attr("class", "fish-buff-selection__header").text(translateText("fishingWindow.shinyConfirmTitle")).close();
  b.element("p", formatText("fishingWindow.shinyConfirmLine", {{"name", fishName(*species)}}).text);
  b.open("p").attr("class", "fish-buff-confirmation__accent");
  b.text(formatText("fishingWindow.shinyConfirmExpires", {{"duration", host_.shinyBuffDurationText()}}).text).close();
  b.open("p").attr("class", "fish-buff-confirmation__muted").text(translateText("fishingWindow.shinyConfirmWisely")).close();
  b.open("div").attr("class", "fish-buff-confirmation__buttons");
  buffWindowButton(b, "fishing-buff-shiny-cancel", "is-danger", translateText("fishingWindow.cancel"));
  buffWindowButton(b, "fishing-buff-shiny-use", "is-success", translateText("fishingWindow.useShiny"));
  b.close();
  dom_.setMarkup(kShinyConfirmId, b.build());
  host_.bringToFront(kShinyConfirmId);
}

void FishingWindow::onBuffWindowClick(DomEvent& e) {
  const std::string action = e.action();
  // A copy, because closeBuffWindows clears pendingBuffId_ while the handlers below still pass the
  // id on by reference.
  const std::string id = pendingBuffId_;
  if (id.empty()) return;
  if (action == "fishing-buff-cancel" || action == "fishing-buff-shiny-cancel") {
    host_.clickSound();
    closeBuffWindows();
    return;
  }
  if (action == "fishing-buff-replace" && dom_.exists(kBuffSelectionId)) {
    // The slot is one of the listed ones, compared as shown.
    const std::string slotText = e.dataValue("slot").value_or("");
    // The count is read again at click time. With two buffs only "0" and "1" match; missing text
    // or a slot past the end does nothing and leaves the window open.
    const size_t count = host_.activeBuffs().size();
    for (size_t i = 0; i < count; ++i) {
      if (slotText != js::numberToString(static_cast<double>(i))) continue;
      const int slot = static_cast<int>(i);
      // False means the shiny use is not confirmed yet, so the host may answer NeedsConfirmation
      // and the confirmation then replaces this window with the same slot.
      handleBuffResult(host_.replaceBuff(slot, id, false), id, slot);
      refresh();
      return;
    }
    return;
  }
  if (action == "fishing-buff-shiny-use" && dom_.exists(kShinyConfirmId)) {
    const std::optional<int> slot = pendingSlot_;
    // True marks the confirmation as given. A stored slot repeats the replacement, and without one
    // the fish is eaten directly.
    const FishBuffResult result = slot ? host_.replaceBuff(*slot, id, true) : host_.eatFish(id, true);
    handleBuffResult(result, id, slot);
    refresh();
  }
}

}  // namespace qwib
