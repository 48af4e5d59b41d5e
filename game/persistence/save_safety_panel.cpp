/*
 * Shows the player the state of the save and turns button clicks into operations on the save
 * manager, the tab controller and the file transfer. Status callbacks store what they receive and
 * call render, which picks a view, draws it and remembers it in shownView_; onClick then decides
 * what a button means from that remembered view. Operations go through run, which lets one proceed
 * at a time and turns its result into a notice or an error code for the next render. A page-global
 * pointer keeps one panel mounted at once, and asynchronous callbacks that use the panel first
 * check through a weak pointer that it still exists.
 */
#include "game/persistence/save_safety_panel.h"

#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/browser/timers.h"
#include "game/browser/windows.h"
#include "game/i18n/localization.h"
#include "game/persistence/persistence_controller.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_export_notice.h"
#include "game/persistence/save_file_transfer.h"
#include "game/persistence/save_manager.h"

namespace qwib {

namespace {

// The page-global slot of the mounted panel: a second mount tears the first down.
SaveSafetyPanel* g_mounted = nullptr;

// Shared by two views: in Recovery this button exports the unreadable original, in NotSaved the
// current state.
constexpr std::string_view kDownloadId = "save-safety-download";

// An exception_ptr can only be inspected by rethrowing it. A std::exception gives its what() text,
// which for a SaveError is expected to be its code; a null pointer or any other thrown type falls
// through to the general code.
std::string failureCode(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "save_operation_failed";
}

Pending<std::string> fail(const char* code) { return Pending<std::string>::rejectedWith(SaveError(code)); }

// Opens and closes one element, so the caller's container stays open. The key is a translation
// key, not the text shown.
void button(MarkupBuilder& b, std::string_view id, std::string_view key, bool primary, bool disabled) {
  b.open("button").attr("type", "button").attr("id", id).attr("class", primary ? "qwib-btn primary" : "qwib-btn");
  if (disabled) b.attr("disabled");
  b.text(translateText(key)).close();
}

}  // namespace

SaveSafetyPanel::SaveSafetyPanel(Browser& browser, SaveSafetyPorts ports)
    : browser_(browser), ports_(std::move(ports)) {
  // The earlier panel must be torn down before this one creates its element, because both use the
  // same element id and teardown removes by id.
  if (g_mounted) g_mounted->teardown();
  g_mounted = this;
  Dom& dom = *browser_.dom;
  // Without a document the panel stays unmounted: mounted_ remains false, so render draws nothing
  // and teardown has no listeners to release.
  if (!dom.hasDocument()) return;
  dom.removeElement(kElementId);
  if (!dom.createElement(Dom::kBody, "aside", kElementId)) return;
  dom.setAttribute(kElementId, "class", "save-safety-panel");
  dom.setAttribute(kElementId, "aria-live", "polite");
  dom.setAttribute(kElementId, "hidden", "");
  // The listener is not tied to the buttons, since render replaces them with new markup. Clicks
  // elsewhere on the page are filtered out by asking whether the target lies inside the panel.
  clickListener_ = dom.addEventListener("click", [this](DomEvent& e) {
    if (!e.targetId.empty() && browser_.dom->containsElement(kElementId, e.targetId)) onClick(e.targetId);
  });
  if (browser_.windows)
    windowListener_ = browser_.windows->addEventListener(kShowEvent, [this](const WindowEvent&) { openOnRequest(); });
  // A callback that arrives before mounted_ is set only stores its status, as render returns
  // early; the render at the end of the constructor then draws it.
  unsubscribeManager_ = ports_.manager->onPersistenceStatusChange([this](const PersistenceStatus& status) {
    status_ = status;
    render();
  });
  // Without a controller anotherTabActive_ and mirrorOnly_ keep their initial false.
  if (ports_.controller) {
    unsubscribeController_ = ports_.controller->onStatusChange([this](const PersistenceControllerStatus& status) {
      anotherTabActive_ = status.anotherTabActive;
      mirrorOnly_ = status.mirrorOnly;
      render();
    });
  }
  mounted_ = true;
  render();
}

// Callbacks still pending hold a weak pointer to alive_; it expires with this object, and they
// then return without touching the panel.
SaveSafetyPanel::~SaveSafetyPanel() {
  teardown();
  *alive_ = false;
}

void SaveSafetyPanel::teardown() {
  if (g_mounted == this) g_mounted = nullptr;
  // Teardown can run twice, once when a later panel mounts and again in the destructor. The second
  // run must stop here, or it would remove the later panel's element, which has the same id.
  if (!mounted_) return;
  mounted_ = false;
  if (unsubscribeManager_) unsubscribeManager_();
  if (unsubscribeController_) unsubscribeController_();
  if (clickListener_) browser_.dom->removeEventListener(clickListener_);
  if (windowListener_ && browser_.windows) browser_.windows->removeEventListener(windowListener_);
  clickListener_ = 0;
  windowListener_ = 0;
  browser_.dom->removeElement(kElementId);
}

std::optional<std::string> SaveSafetyPanel::unreadableText() const {
  return status_.recovery ? status_.recovery->unreadableText : std::nullopt;
}

// Works out the view from the stored statuses, then updates attributes directly but replaces the
// inner markup only when it differs from what was last drawn.
void SaveSafetyPanel::render() {
  if (!mounted_) return;
  Dom& dom = *browser_.dom;
  const SaveSafetyChoice choice = chooseSaveSafetyView(status_, anotherTabActive_, mirrorOnly_);
  const bool blocking = !choice.blockingKey.empty();
  // Dismissal is remembered by key, so closing one problem does not hide another with a different
  // key. The check for an empty closeKey matters because dismissedKey_ also starts empty:
  // comparing the two alone would hide a view that cannot be closed.
  const bool hidden =
      choice.view == SaveSafetyView::None || (!choice.closeKey.empty() && choice.closeKey == dismissedKey_);
  // Every save notifies: a panel that stays hidden is left alone.
  if (hidden && rendered_ == "hidden") {
    shownView_ = SaveSafetyView::None;
    return;
  }
  dom.setClass(kElementId, "is-blocking", blocking);
  dom.setAttribute(kElementId, "role", blocking ? "dialog" : "status");
  if (blocking)
    dom.setAttribute(kElementId, "aria-modal", "true");
  else
    dom.removeAttribute(kElementId, "aria-modal");
  if (hidden) {
    shownView_ = SaveSafetyView::None;
    // This marker cannot equal a drawn signature, which contains a newline, so showing the panel
    // again always rebuilds its markup.
    rendered_ = "hidden";
    dom.setAttribute(kElementId, "hidden", "");
    dom.removeAttribute(kElementId, "data-view");
    dom.setMarkup(kElementId, Markup());
    return;
  }
  // onClick switches on this value, so it must match the buttons on the page.
  shownView_ = choice.view;
  dom.removeAttribute(kElementId, "hidden");
  dom.setAttribute(kElementId, "data-view", saveSafetyViewName(choice.view));

  MarkupBuilder b;
  b.open("div").attr("class", "save-safety-window");
  // Another tab's view offers no way around it.
  if (!choice.closeKey.empty()) {
    b.open("button")
        .attr("type", "button")
        .attr("id", kCloseId)
        .attr("class", "save-safety-close")
        .attr("aria-label", translateText("misc.accountSaveClose"))
        .attr("title", translateText("misc.accountSaveCloseWithoutChoosing"));
    if (busy_) b.attr("disabled");
    b.text("X").close();
  }
  switch (choice.view) {
    case SaveSafetyView::OtherTab:
      b.open("h2").attr("class", "save-safety-title").text(translateText("misc.accountSaveAlreadyOpenTitle")).close();
      b.open("p")
          .attr("class", "save-safety-message")
          .text(translateText("misc.accountSaveAlreadyOpenMessage"))
          .close();
      b.open("div").attr("class", "save-safety-actions");
      button(b, kSecondaryId, "misc.accountSaveCheckAgain", false, busy_);
      button(b, kPrimaryId, "misc.accountSaveContinueHere", true, busy_);
      b.close();
      break;
    case SaveSafetyView::Recovery: {
      // Relies on the Recovery view being chosen only while status_.recovery is set. The flag
      // selects both the message and the meaning of the primary button: accept the recovered
      // backup or start a new save.
      const bool safe = status_.recovery->loadedSafeBackup;
      b.open("h2").attr("class", "save-safety-title").text(translateText("misc.accountSaveRecoveryTitle")).close();
      b.open("p")
          .attr("class", "save-safety-message")
          .text(translateText(safe ? "misc.accountSaveRecoverySafe" : "misc.accountSaveRecoveryReadOnly"))
          .close();
      b.open("div").attr("class", "save-safety-actions");
      if (unreadableText()) button(b, kDownloadId, "misc.accountSaveDownloadOriginal", false, busy_);
      button(b, kPrimaryId, safe ? "misc.accountSaveUseRecovered" : "misc.accountSaveStartNew", true, busy_);
      b.close();
      break;
    }
    case SaveSafetyView::NotSaved:
      b.open("h2").attr("class", "save-safety-title").text(translateText("misc.accountSaveNotSavedTitle")).close();
      b.open("p").attr("class", "save-safety-message").text(translateText("misc.accountSaveNotSavedMessage")).close();
      b.open("div").attr("class", "save-safety-actions");
      button(b, kDownloadId, "misc.accountSaveDownloadBackup", false, busy_);
      button(b, kPrimaryId, "misc.accountSaveRetry", true, busy_);
      b.close();
      break;
    // Information only: this view has no action buttons, and onClick does nothing for it beyond
    // closing.
    case SaveSafetyView::MirrorOnly:
      b.open("p")
          .attr("class", "save-safety-message")
          .text(translateText("misc.accountSaveBrowserStorageOnly"))
          .close();
      break;
    case SaveSafetyView::None:
      break;
  }
  if (!notice_.empty()) b.open("p").attr("class", "save-safety-notice").text(notice_).close();
  // The player sees one general sentence for all failures; the specific code is kept in data-code.
  if (!operationError_.empty()) {
    b.open("p")
        .attr("class", "save-safety-error")
        .attr("role", "alert")
        .attr("data-code", operationError_)
        .text(translateText("misc.accountSaveOperationFailed"))
        .close();
  }
  b.close();
  const std::string errorCode = status_.error ? status_.error->code : "";
  Markup markup = b.build();
  // The error code is part of the signature because it is not in the markup. If the code changes
  // from "a" to "b" while the text stays the same, data-error is still updated; if neither
  // changes, the existing buttons are left in place.
  std::string signature = errorCode + "\n" + markup.html();
  if (signature == rendered_) return;
  rendered_ = std::move(signature);
  dom.setAttribute(kElementId, "data-error", errorCode);
  dom.setMarkup(kElementId, markup);
}

void SaveSafetyPanel::openOnRequest() {
  dismissedKey_.clear();
  operationError_.clear();
  notice_.clear();
  // Asks the controller for its present answer instead of relying on the last notification.
  if (ports_.controller) anotherTabActive_ = ports_.controller->getStatus().anotherTabActive;
  render();
}

// Runs one operation at a time. The render before op() disables the buttons and removes the
// previous result, and the one after settlement enables them again with the new result.
void SaveSafetyPanel::run(Operation op) {
  if (busy_) return;
  busy_ = true;
  operationError_.clear();
  notice_.clear();
  render();
  Pending<std::string> result;
  try {
    result = op();
  } catch (...) {
    // An operation that throws before returning becomes a rejection, so it takes the same path as
    // a later failure and busy_ is cleared.
    result = Pending<std::string>::rejected(std::current_exception());
  }
  std::weak_ptr<bool> alive = alive_;
  result.onSettled([this, alive](const Pending<std::string>& r) {
    if (!alive.lock()) return;
    if (r.isRejected())
      operationError_ = failureCode(r.error());
    else
      notice_ = r.value();
    busy_ = false;
    render();
  });
}

void SaveSafetyPanel::onClick(const std::string& id) {
  if (busy_) return;
  const SaveSafetyChoice choice = chooseSaveSafetyView(status_, anotherTabActive_, mirrorOnly_);
  if (id == kCloseId) {
    // Stores the key of the current problem, which makes the following render hide the panel until
    // the key changes or openOnRequest clears it.
    dismissedKey_ = choice.closeKey;
    render();
    return;
  }
  Windows* windows = browser_.windows;
  switch (shownView_) {
    case SaveSafetyView::OtherTab:
      if (id == kPrimaryId) {
        // Taking over needs a confirmation, so without a window to ask in nothing happens.
        // Checking again below needs none.
        if (!windows || !windows->confirm(translateText("misc.accountSaveContinueHereConfirm"))) return;
        run([this] { return changeOwner(true); });
      } else if (id == kSecondaryId) {
        run([this] { return changeOwner(false); });
      }
      break;
    case SaveSafetyView::Recovery:
      if (id == kDownloadId) {
        run([this]() -> Pending<std::string> {
          const std::optional<std::string> raw = unreadableText();
          if (!raw) return fail("save_unreadable_copy_unavailable");
          return exportCopy(*raw, "unreadable");
        });
      } else if (id == kPrimaryId) {
        const bool startNew = !status_.recovery->loadedSafeBackup;
        // Only starting a new save asks first; accepting a recovered backup goes straight on.
        if (startNew && (!windows || !windows->confirm(translateText("misc.accountSaveStartNewConfirm")))) return;
        run([this, startNew] { return confirmRecovered(startNew); });
      }
      break;
    case SaveSafetyView::NotSaved:
      if (id == kDownloadId) {
        // Serializing inside the operation lets run report an exception from it as a failed
        // operation.
        run([this] { return exportCopy(ports_.manager->serializeSave(ports_.currentState()), ""); });
      } else if (id == kPrimaryId) {
        run([this] { return retry(); });
      }
      break;
    case SaveSafetyView::MirrorOnly:
    case SaveSafetyView::None:
      break;
  }
}

// An empty tag is the current save's own name.
Pending<std::string> SaveSafetyPanel::exportCopy(const std::string& text, const std::string& tag) {
  // The time is cut to whole milliseconds for the file name. At 1234.9 the tag "unreadable" gives
  // "qwib_save_unreadable_1234.qwib", and an empty tag gives "qwib_save_1234.qwib".
  const std::string ms = std::to_string(static_cast<long long>(std::floor(browser_.timers->wallClockMs())));
  const std::string name = "qwib_save_" + (tag.empty() ? "" : tag + "_") + ms + ".qwib";
  Pending<std::string> out;
  std::weak_ptr<bool> alive = alive_;
  const bool original = tag == "unreadable" || tag == "before_new_save";
  ports_.transfer->exportSaveFile(text, name)
      .onSettled([this, alive, original, out](const Pending<std::optional<std::string>>& r) mutable {
        if (!alive.lock()) return;
        if (r.isRejected()) {
          out.reject(r.error());
          return;
        }
        // Reached only when the export did not reject, and before out resolves, so
        // confirmRecovered has the original marked as downloaded by the time it confirms the
        // recovery.
        if (original) ports_.manager->markUnreadableCopyDownloaded();
        out.resolve(r.value() ? saveExportNoticeText(ExportNoticeText::Saved, getLanguage(), *r.value()) : "");
      });
  return out;
}

// Confirms the recovery with the manager and then flushes, succeeding only if both do. When a new
// save is started and the original text is available, that text is exported first.
Pending<std::string> SaveSafetyPanel::confirmRecovered(bool startNew) {
  auto finish = [this]() -> Pending<std::string> {
    if (!ports_.manager->confirmRecovery(ports_.currentState())) return fail("save_unreadable_copy_unavailable");
    Pending<std::string> out;
    ports_.manager->flushAsync(true).onSettled([out](const Pending<FlushResult>& r) mutable {
      // A flush can resolve and still report ok as false, so both are checked; retry does the
      // same.
      if (r.isResolved() && r.value().ok)
        out.resolve("");
      else
        out.reject(std::make_exception_ptr(SaveError("save_recovery_write_failed")));
    });
    return out;
  };
  const std::optional<std::string> raw = unreadableText();
  if (!startNew || !raw) return finish();
  // The original goes out first, so that starting afresh never loses it.
  Pending<std::string> out;
  std::weak_ptr<bool> alive = alive_;
  exportCopy(*raw, "before_new_save").onSettled([alive, finish, out](const Pending<std::string>& r) mutable {
    if (!alive.lock()) return;
    // A failed export ends the chain here, before confirmRecovery is called, so the recovery stays
    // open and the player can try again.
    if (r.isRejected()) {
      out.reject(r.error());
      return;
    }
    finish().onSettled([out](const Pending<std::string>& done) mutable {
      if (done.isRejected())
        out.reject(done.error());
      else
        out.resolve(done.value());
    });
  });
  return out;
}

// The callback captures only the result and not the panel, so it needs no alive check.
Pending<std::string> SaveSafetyPanel::retry() {
  Pending<std::string> out;
  ports_.manager->flushAsync(true).onSettled([out](const Pending<FlushResult>& r) mutable {
    if (r.isResolved() && r.value().ok)
      out.resolve("");
    else
      out.reject(std::make_exception_ptr(SaveError("save_retry_failed")));
  });
  return out;
}

// Either takes the save over from the other tab or asks again whether it is free. Both need a
// controller, and each has its own failure code.
Pending<std::string> SaveSafetyPanel::changeOwner(bool takeOver) {
  if (!ports_.controller) return fail(takeOver ? "tab_takeover_failed" : "another_tab_still_active");
  Pending<bool> answer = takeOver ? ports_.controller->takeOverTabOwnership() : ports_.controller->retryTabOwnership();
  Pending<std::string> out;
  std::weak_ptr<bool> alive = alive_;
  answer.onSettled([this, alive, takeOver, out](const Pending<bool>& r) mutable {
    if (!alive.lock()) return;
    // An answer of false counts as a failure just like a rejection, and both are reported under
    // the same code.
    if (!r.isResolved() || !r.value()) {
      out.reject(std::make_exception_ptr(SaveError(takeOver ? "tab_takeover_failed" : "another_tab_still_active")));
      return;
    }
    out.resolve("");
    // Gaining ownership ends in a page reload, so this tab starts again instead of carrying on
    // with the state it had in memory.
    if (browser_.windows) browser_.windows->reload();
  });
  return out;
}

}  // namespace qwib
