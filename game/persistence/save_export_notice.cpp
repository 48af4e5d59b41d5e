/*
 * Puts a short status element into the page body and takes it away on a click on its button or
 * after a timeout. show begins with close, so a new notice replaces the old one and its timer,
 * while the click listener is added once and stays until destruction. show takes finished text,
 * which saveExportNoticeText can supply.
 */
#include "game/persistence/save_export_notice.h"

#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/browser/timers.h"
#include "game/i18n/localization.h"

namespace qwib {

namespace {
constexpr std::string_view kCloseId = "save-export-notice-close";
}  // namespace

std::string saveExportNoticeText(ExportNoticeText which, std::string_view language, std::string_view path) {
  const bool pt = language == "pt";
  if (which == ExportNoticeText::Failed) {
    return pt ? "Não foi possível exportar o save. Verifique o espaço e as permissões da pasta Downloads."
              : "Could not export the save. Check free space and permissions for your Downloads folder.";
  }
  return std::string(pt ? "Save exportado para: " : "Save exported to: ").append(path);
}

SaveExportNotice::SaveExportNotice(Browser& browser) : browser_(browser) {}

SaveExportNotice::~SaveExportNotice() {
  // Both callbacks capture `this`, so they are withdrawn before the object goes.
  if (closeTimer_) browser_.timers->clearTimer(closeTimer_);
  if (clickListener_) browser_.dom->removeEventListener(clickListener_);
}

void SaveExportNotice::show(std::string_view text, bool isError) {
  Dom& dom = *browser_.dom;
  if (!dom.hasDocument()) return;
  // Also cancels the old notice's timer, which would otherwise close the new one early.
  close();
  if (!dom.createElement(Dom::kBody, "aside", kElementId)) return;
  dom.setAttribute(kElementId, "class", isError ? "save-export-notice is-error" : "save-export-notice");
  dom.setAttribute(kElementId, "role", "status");
  MarkupBuilder b;
  b.element("span", text);
  b.open("button")
      .attr("type", "button")
      .attr("id", kCloseId)
      .attr("class", "qwib-btn danger")
      .attr("aria-label", translateText("ui.close"))
      .text("X")
      .close();
  dom.setMarkup(kElementId, b.build());
  // The listener compares the target's id and holds no button, so it keeps working when the markup
  // is rebuilt.
  if (!clickListener_) {
    clickListener_ = dom.addEventListener("click", [this](DomEvent& e) {
      if (e.targetId == kCloseId) close();
    });
  }
  closeTimer_ = browser_.timers->setTimeout(kCloseAfterMs, [this] {
    // This timer has already fired, so its id is dropped before close could clear it.
    closeTimer_ = 0;
    close();
  });
}

void SaveExportNotice::close() {
  if (closeTimer_) {
    browser_.timers->clearTimer(closeTimer_);
    closeTimer_ = 0;
  }
  browser_.dom->removeElement(kElementId);
}

}  // namespace qwib
