/*
 * Builds the naming window out of DOM elements and hands the typed text to a callback. open()
 * creates the container, fills it and adds two listeners; confirm(), reached from the OK button or
 * the Enter key, reads the field, closes the window and then calls back. Whether the window is
 * open is asked of the DOM, not kept in a flag.
 */
#include "game/companions/red_panda_name_window.h"

#include <utility>

#include "game/browser/markup.h"
#include "game/i18n/localization.h"

namespace qwib {

RedPandaNameWindow::RedPandaNameWindow(Dom& dom, std::string parentId,
                                       std::function<void(const std::string&)> onConfirm)
    : dom_(dom), parentId_(std::move(parentId)), onConfirm_(std::move(onConfirm)) {}

// The listeners capture this, so they must be gone before the object is.
RedPandaNameWindow::~RedPandaNameWindow() { unlisten(); }

bool RedPandaNameWindow::isOpen() { return dom_.exists(kWindowId); }

void RedPandaNameWindow::open() {
  if (isOpen()) return;
  // If the container can't be created, nothing is styled and no listener is added.
  if (!dom_.createElement(parentId_, "div", kWindowId)) return;
  dom_.setAttribute(kWindowId, "class", "qwib-hud-container red-panda-name-modal");
  dom_.setStyle(kWindowId, "position", "absolute");
  dom_.setStyle(kWindowId, "left", "50%");
  dom_.setStyle(kWindowId, "top", "50%");
  dom_.setStyle(kWindowId, "transform", "translate(-50%, -50%)");
  dom_.setStyle(kWindowId, "z-index", "3900");
  MarkupBuilder b;
  b.element("div", translateText("misc.redPandaNameTitle"));
  b.open("input").attr("type", "text").attr("id", kInputId).attr("maxlength", "12");
  b.attr("placeholder", translateText("misc.redPandaDefaultName")).attr("autocomplete", "off").attr("spellcheck", "false");
  b.close();
  b.open("button").attr("type", "button").attr("id", kOkId).attr("class", "qwib-btn").text(translateText("ui.ok"));
  b.close();
  dom_.setMarkup(kWindowId, b.build());
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) {
    if (e.targetId == kOkId) confirm();
  }));
  listeners_.push_back(dom_.addEventListener("keydown", [this](DomEvent& e) {
    if (e.targetId != kInputId || e.key != "Enter") return;
    e.preventDefault();
    confirm();
  }));
  dom_.focus(kInputId);
}

void RedPandaNameWindow::close() {
  unlisten();
  dom_.removeElement(kWindowId);
}

void RedPandaNameWindow::confirm() {
  if (!isOpen()) return;
  // The text has to be read first, because close() removes the element that holds the field. The
  // callback runs last, once the window is gone.
  const std::string raw = dom_.inputValue(kInputId).value_or("");
  close();
  if (onConfirm_) onConfirm_(raw);
}

void RedPandaNameWindow::unlisten() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  listeners_.clear();
}

}  // namespace qwib
