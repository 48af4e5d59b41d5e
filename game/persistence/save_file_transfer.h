#pragma once
// Saves out of the game as files and back in: export through the desktop host's command or a browser
// download, import from a file input with its checks, the backups it downloads first and the read-back
// that confirms the new save reached storage.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/base/pending.h"

namespace qwib {

struct Browser;
class SaveManager;
class SaveProvider;
class SaveExportNotice;

inline constexpr std::string_view kImportInvalid = "invalid";
inline constexpr std::string_view kImportLocalPersistenceFailed = "local-persistence-failed";

struct ImportResult {
  bool ok = false;
  std::string reason;  // kImportInvalid or kImportLocalPersistenceFailed; empty when ok
};

// What an import needs of the game.
struct SaveTransferHost {
  std::function<Json()> currentState;  // the state as a save writes it
  std::function<bool()> expeditionRunActive;
  // Clears the game's caches, dismisses a running tutorial and applies the state without time catch-up.
  std::function<void(const Json& state)> applyImportedState;
  std::function<void()> save;  // the game's own save
  // While held, the game's own saves wait, so that the read-back meets the imported save itself.
  std::function<void(bool held)> holdSaves;
  std::function<void()> refreshInterface;                    // errors are the game's own business
  std::function<void(const std::string& text)> showMessage;  // a short on-canvas message
};

class SaveFileTransfer {
 public:
  // The file input the import pickers use.
  static constexpr std::string_view kImportInputId = "save-import-input";

  SaveFileTransfer(Browser& browser, SaveManager& manager, SaveProvider& provider, SaveTransferHost host);
  ~SaveFileTransfer();
  SaveFileTransfer(const SaveFileTransfer&) = delete;
  SaveFileTransfer& operator=(const SaveFileTransfer&) = delete;

  // The host's path, or nullopt after a browser download; rejects with the host's error code or
  // "save_export_failed".
  Pending<std::optional<std::string>> exportSaveFile(const std::string& text, const std::string& fileName);
  // The state's save text as "qwib_save_" + ms + ".qwib".
  Pending<std::optional<std::string>> exportSave(const Json& state);
  // The export buttons' action: the current save, then the notice (a path, or the failure).
  void exportCurrentSave();
  // The chosen file of the input; nullopt when nothing was chosen, the player declined, or an expedition
  // run blocks it. Clears the input at the end.
  Pending<std::optional<ImportResult>> importSaveFile(std::string_view inputId = kImportInputId);
  Pending<ImportResult> applyImportedSave(const std::string& text, std::function<void()> afterImport = {});

  // Adds the hidden file input (accepting ".json,.qwib") whose change imports its file.
  void mountImportInput();
  // The last import the input ran, for the page's automation.
  const std::optional<ImportResult>& lastInputImport() const { return lastInputImport_; }
  int inputImportsSettled() const { return inputImportsSettled_; }
  // Which step refused the last import that failed after replacing the state (for the automation's reports).
  const std::string& failureDetail() const { return failureDetail_; }
  SaveExportNotice& notice() { return *notice_; }

 private:
  std::string stamp() const;
  void finishImport(const std::string& inputId, std::optional<ImportResult> result,
                    Pending<std::optional<ImportResult>> out);
  void replaceState(const Json& parsed, std::function<void()> afterImport, Pending<ImportResult> out);
  void confirmReadBack(const std::string& expected, std::function<void()> afterImport, Pending<ImportResult> out);
  ImportResult failAfterReplace(Pending<ImportResult> out);

  Browser& browser_;
  SaveManager& manager_;
  SaveProvider& provider_;
  SaveTransferHost host_;
  std::unique_ptr<SaveExportNotice> notice_;
  int changeListener_ = 0;
  std::optional<ImportResult> lastInputImport_;
  int inputImportsSettled_ = 0;
  std::string failureDetail_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qwib
