/*
 * Moves save texts out to files and back in through a chain of Pending results. An import passes
 * through importSaveFile, applyImportedSave, replaceState and confirmReadBack in that order: check
 * the text, export backups, apply and save the state, flush it, then compare storage with the
 * expected text. Failures before replaceState leave the current state in place; later ones go
 * through failAfterReplace, which ends the hold on saves and reports them. Callbacks that use this
 * object first check through alive_ that it still exists.
 */
#include "game/persistence/save_file_transfer.h"

#include <cmath>
#include <exception>
#include <utility>

#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/files.h"
#include "game/browser/host_channel.h"
#include "game/browser/timers.h"
#include "game/browser/windows.h"
#include "game/i18n/localization.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_export_notice.h"
#include "game/persistence/save_import_check.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_provider.h"

namespace qwib {

namespace {

constexpr std::string_view kExportFailed = "save_export_failed";

ImportResult failed(std::string_view reason) { return ImportResult{false, std::string(reason)}; }

}  // namespace

SaveFileTransfer::SaveFileTransfer(Browser& browser, SaveManager& manager, SaveProvider& provider,
                                   SaveTransferHost host)
    : browser_(browser),
      manager_(manager),
      provider_(provider),
      host_(std::move(host)),
      notice_(std::make_unique<SaveExportNotice>(browser)) {}

SaveFileTransfer::~SaveFileTransfer() {
  *alive_ = false;
  // The callback captures `this`, so it must not stay registered after destruction.
  if (changeListener_) browser_.dom->removeEventListener(changeListener_);
}

std::string SaveFileTransfer::stamp() const {
  // The integer cast keeps decimals out of file names: 1234.7 gives "1234", while to_string of the
  // double would give "1234.700000".
  return std::to_string(static_cast<long long>(std::floor(browser_.timers->wallClockMs())));
}

// --- export ---

Pending<std::optional<std::string>> SaveFileTransfer::exportSaveFile(const std::string& text,
                                                                     const std::string& fileName) {
  using Result = Pending<std::optional<std::string>>;
  HostChannel* host = browser_.hostChannel;
  // An available host has the last word: its failure rejects the result and does not fall back to
  // a browser download. The callbacks hold only `out`, so they do not depend on this object's
  // lifetime.
  if (host && host->available()) {
    Result out;
    Json args = Json::object();
    args["payload"] = text;
    args["fileName"] = fileName;
    // The channel itself, not the wrapper that answers null: the host's error code must come through.
    host->invoke(
        "desktop_export_save", args,
        [out](Json reply) mutable {
          // Only a non-empty string counts as success; null, another type or "" is rejected like
          // an error.
          if (reply.is_string() && !reply.get<std::string>().empty())
            out.resolve(reply.get<std::string>());
          else
            out.reject(std::make_exception_ptr(SaveError(std::string(kExportFailed))));
        },
        [out](std::string error) mutable {
          out.reject(std::make_exception_ptr(SaveError(error.empty() ? std::string(kExportFailed) : error)));
        });
    return out;
  }
  if (!browser_.files || !browser_.files->download(fileName, text, "application/octet-stream"))
    return Result::rejectedWith(SaveError(std::string(kExportFailed)));
  return Result::resolved(std::nullopt);
}

Pending<std::optional<std::string>> SaveFileTransfer::exportSave(const Json& state) {
  std::string text;
  // An exception from serializing becomes a rejected result, so callers have one failure path to
  // handle.
  try {
    text = manager_.serializeSave(state);
  } catch (...) {
    return Pending<std::optional<std::string>>::rejected(std::current_exception());
  }
  return exportSaveFile(text, "qwib_save_" + stamp() + ".qwib");
}

void SaveFileTransfer::exportCurrentSave() {
  // What counts is whether the pointer has expired, not the bool behind it: the flag's only
  // lasting owner is this object, so lock() fails once it is gone.
  std::weak_ptr<bool> alive = alive_;
  exportSave(host_.currentState()).onSettled([this, alive](const Pending<std::optional<std::string>>& r) {
    if (!alive.lock()) return;
    if (r.isRejected()) {
      notice_->show(saveExportNoticeText(ExportNoticeText::Failed, getLanguage()), true);
    } else if (r.value()) {
      notice_->show(saveExportNoticeText(ExportNoticeText::Saved, getLanguage(), *r.value()), false);
    }
  });
}

// --- import ---

void SaveFileTransfer::mountImportInput() {
  Dom& dom = *browser_.dom;
  // Returning when the input exists also keeps a second call from adding a second listener, which
  // would import one file twice.
  if (!dom.hasDocument() || dom.exists(kImportInputId)) return;
  if (!dom.createElement(Dom::kBody, "input", kImportInputId)) return;
  dom.setAttribute(kImportInputId, "type", "file");
  dom.setAttribute(kImportInputId, "accept", ".json,.qwib");
  dom.setAttribute(kImportInputId, "hidden", "");
  dom.setAttribute(kImportInputId, "aria-hidden", "true");
  changeListener_ = dom.addEventListener("change", [this](DomEvent& e) {
    if (e.targetId != kImportInputId) return;
    std::weak_ptr<bool> alive = alive_;
    importSaveFile(kImportInputId).onSettled([this, alive](const Pending<std::optional<ImportResult>>& r) {
      if (!alive.lock()) return;
      // A cancelled, declined or blocked import leaves this empty, as it was before the first one,
      // so the counter below is what shows that an import has settled.
      lastInputImport_ = r.isResolved() ? r.value() : std::optional<ImportResult>(failed(kImportInvalid));
      ++inputImportsSettled_;
    });
  });
}

void SaveFileTransfer::finishImport(const std::string& inputId, std::optional<ImportResult> result,
                                    Pending<std::optional<ImportResult>> out) {
  // An empty result gets no message here, as any reason was already shown, and a success was
  // announced by confirmReadBack.
  if (result && !result->ok) {
    host_.showMessage(translateText(result->reason == kImportLocalPersistenceFailed
                                        ? "misc.accountSaveImportLocalFailure"
                                        : "misc.accountSaveImportInvalid"));
  }
  // Browsers fire no change event when the same file is chosen again, so without clearing a retry
  // with that file would do nothing.
  if (browser_.files) browser_.files->clearChosen(inputId);
  out.resolve(std::move(result));
}

Pending<std::optional<ImportResult>> SaveFileTransfer::importSaveFile(std::string_view inputIdView) {
  Pending<std::optional<ImportResult>> out;
  // An owned copy, because the callbacks may run after the caller's view has ended.
  const std::string inputId(inputIdView);
  std::optional<ChosenFile> chosen = browser_.files ? browser_.files->chosenFile(inputId) : std::nullopt;
  if (!chosen) {
    finishImport(inputId, std::nullopt, out);
    return out;
  }
  if (host_.expeditionRunActive()) {
    host_.showMessage(translateText("misc.accountSaveImportExpeditionBlocked"));
    finishImport(inputId, std::nullopt, out);
    return out;
  }
  // Refused before it is read: a huge file never reaches memory.
  if (!(chosen->size <= static_cast<double>(kMaxImportBytes))) {
    finishImport(inputId, failed(kImportInvalid), out);
    return out;
  }
  std::weak_ptr<bool> alive = alive_;
  browser_.files->readChosenText(inputId, [this, alive, inputId, out](std::optional<std::string> text) {
    if (!alive.lock()) return;
    // The caller has long returned when this runs, so an exception is turned into an invalid
    // import here; the input is still cleared and the result settled.
    try {
      // Checked before the question, so the player is not asked to confirm a file that would be
      // refused.
      if (!text || !isImportableSaveText(*text)) {
        finishImport(inputId, failed(kImportInvalid), out);
        return;
      }
      if (!browser_.windows || !browser_.windows->confirm(translateText("misc.accountSaveImportConfirm"))) {
        finishImport(inputId, std::nullopt, out);
        return;
      }
      // The player may have started a run while the question was open.
      if (host_.expeditionRunActive()) {
        host_.showMessage(translateText("misc.accountSaveImportExpeditionBlocked"));
        finishImport(inputId, std::nullopt, out);
        return;
      }
      applyImportedSave(*text).onSettled([this, alive, inputId, out](const Pending<ImportResult>& r) {
        if (!alive.lock()) return;
        finishImport(inputId, r.isResolved() ? r.value() : failed(kImportInvalid), out);
      });
    } catch (...) {
      finishImport(inputId, failed(kImportInvalid), out);
    }
  });
  return out;
}

Pending<ImportResult> SaveFileTransfer::applyImportedSave(const std::string& text, std::function<void()> afterImport) {
  // Repeated here because this method is public and can be called without importSaveFile.
  if (!isImportableSaveText(text)) return Pending<ImportResult>::resolved(failed(kImportInvalid));
  std::optional<Json> parsed;
  // A throw and an empty answer mean the same: `parsed` stays empty and the import is refused
  // before anything is exported.
  try {
    parsed = manager_.importSave(text);
  } catch (...) {
  }
  if (!parsed) return Pending<ImportResult>::resolved(failed(kImportInvalid));

  Pending<ImportResult> out;
  // One stamp for both backups, so the files of one import carry the same number.
  const std::string ms = stamp();
  const PersistenceStatus status = manager_.getPersistenceStatus();
  // The unreadable original is kept in memory too: it goes out even when its stored copy is missing.
  std::optional<std::string> unreadable = status.recovery ? status.recovery->unreadableText : std::nullopt;
  using Exported = Pending<std::optional<std::string>>;
  // With no unreadable text this is already resolved, so the steps below are the same in both
  // cases.
  Exported first = unreadable ? exportSaveFile(*unreadable, "qwib_save_unreadable_before_import_" + ms + ".qwib")
                              : Exported::resolved(std::nullopt);
  std::weak_ptr<bool> alive = alive_;
  // Shared so that the parsed tree lives until the exports settle; the callbacks copy the pointer,
  // not the tree.
  auto state = std::make_shared<Json>(std::move(*parsed));
  first.onSettled([this, alive, ms, unreadable, state, afterImport, out](const Exported& r) mutable {
    if (!alive.lock()) return;
    if (r.isRejected()) {
      out.resolve(failed(kImportLocalPersistenceFailed));
      return;
    }
    // Marked only after the export succeeded; a rejected one has returned above.
    if (unreadable) manager_.markUnreadableCopyDownloaded();
    // The state is read now, not when the import began, so the backup includes what changed during
    // the first export.
    exportSaveFile(manager_.serializeSave(host_.currentState()), "qwib_save_before_import_" + ms + ".qwib")
        .onSettled([this, alive, state, afterImport, out](const Exported& backup) mutable {
          if (!alive.lock()) return;
          // Nothing was replaced yet: the current save stays.
          if (backup.isRejected()) {
            out.resolve(failed(kImportLocalPersistenceFailed));
            return;
          }
          replaceState(*state, afterImport, out);
        });
  });
  return out;
}

// The common exit once applying has begun. It may run before the hold was taken, so releasing must
// be harmless then. The interface is refreshed because the state may already be the imported one,
// and its errors are swallowed so that the result is still delivered.
ImportResult SaveFileTransfer::failAfterReplace(Pending<ImportResult> out) {
  if (host_.holdSaves) host_.holdSaves(false);
  try {
    host_.refreshInterface();
  } catch (...) {
  }
  ImportResult r = failed(kImportLocalPersistenceFailed);
  out.resolve(r);
  return r;
}

void SaveFileTransfer::replaceState(const Json& parsed, std::function<void()> afterImport, Pending<ImportResult> out) {
  std::string expected;
  try {
    host_.applyImportedState(parsed);
    // A read-only manager goes through confirmRecovery, whose refusal ends the import; otherwise
    // the game's own save runs.
    if (manager_.readOnly()) {
      if (!manager_.confirmRecovery(host_.currentState())) {
        failAfterReplace(out);
        return;
      }
    } else {
      host_.save();
    }
    // Taken from the game's state after applying, not from the file's text, since applying may
    // alter it. The hold follows at once, so that a later save does not change what the read-back
    // should find.
    expected = manager_.serializeSave(host_.currentState());
    if (host_.holdSaves) host_.holdSaves(true);
  } catch (...) {
    failAfterReplace(out);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  manager_.flushAsync(true).onSettled([this, alive, expected, afterImport, out](const Pending<FlushResult>& r) {
    if (!alive.lock()) return;
    // A resolved flush can still report a failure, so `ok` is tested as well. Without an error the
    // detail gives the count, as in "flush: pending 2".
    if (!r.isResolved() || !r.value().ok) {
      failureDetail_ = r.isResolved()
                           ? "flush: " + (r.value().error ? r.value().error->message
                                                          : "pending " + std::to_string(r.value().pendingWrites))
                           : "flush rejected";
      failAfterReplace(out);
      return;
    }
    confirmReadBack(expected, afterImport, out);
  });
}

void SaveFileTransfer::confirmReadBack(const std::string& expected, std::function<void()> afterImport,
                                       Pending<ImportResult> out) {
  // Shared by the immediate and the delayed read. nullopt stands for a read that threw, was
  // rejected or found nothing, and each of these fails the import just as a differing text does.
  auto compare = [this, expected, afterImport, out](const std::optional<std::string>& stored) mutable {
    if (!stored || *stored != expected) {
      failureDetail_ = stored ? "mismatch " + std::to_string(stored->size()) + " vs " + std::to_string(expected.size())
                              : "nothing read";
      failAfterReplace(out);
      return;
    }
    // The stored text matched, so the game's own saves may go on before the refresh and the
    // caller's callback run.
    if (host_.holdSaves) host_.holdSaves(false);
    try {
      host_.refreshInterface();
    } catch (...) {
    }
    host_.showMessage(translateText("multiplayer.saveImported"));
    if (afterImport) afterImport();
    out.resolve(ImportResult{true, ""});
  };
  SaveRead read;
  try {
    const std::optional<WriteContext> context = provider_.captureWriteContext(kSaveStorageKey);
    read = provider_.read(kSaveStorageKey, context ? &*context : nullptr);
  } catch (...) {
    compare(std::nullopt);
    return;
  }
  // The provider may answer at once or later; only the later answer needs the alive_ check, since
  // `compare` uses `this`.
  if (!read.isPending()) {
    compare(read.text);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  read.pending->onSettled([alive, compare](const Pending<std::optional<std::string>>& r) mutable {
    if (!alive.lock()) return;
    compare(r.isResolved() ? r.value() : std::nullopt);
  });
}

}  // namespace qwib
