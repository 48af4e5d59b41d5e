#pragma once
// The small notice after an export of the current save: where the file went, or that it failed. Its two
// texts are its own (Portuguese for "pt", English otherwise), not translation keys.
#include <string>
#include <string_view>

#include "game/browser/dom.h"

namespace qwib {

struct Browser;

enum class ExportNoticeText { Saved, Failed };

// The notice's text in the language; {path} replaced for Saved.
std::string saveExportNoticeText(ExportNoticeText which, std::string_view language, std::string_view path = "");

class SaveExportNotice {
 public:
  static constexpr std::string_view kElementId = "save-export-notice";
  static constexpr double kCloseAfterMs = 12000;

  explicit SaveExportNotice(Browser& browser);
  ~SaveExportNotice();
  SaveExportNotice(const SaveExportNotice&) = delete;
  SaveExportNotice& operator=(const SaveExportNotice&) = delete;

  // Replaces an open notice.
  void show(std::string_view text, bool isError);
  void close();

 private:
  Browser& browser_;
  int closeTimer_ = 0;
  Dom::ListenerId clickListener_ = 0;
};

}  // namespace qwib
