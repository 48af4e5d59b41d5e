#pragma once
// The number audit of a save (see auditSaveNumbers) done while the save's JSON text
// is written: the writer reports the numbers it cannot keep, this keeps the entries.
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json_text_writer.h"

namespace qwib {

class SaveNumberAudit final : public JsonTextWriter::Audit {
 public:
  void unsafeNumber(std::string_view path, double value) override;
  // Throws SaveError "save_contains_circular_reference".
  void tooDeep() override;

  std::vector<std::string> takeEntries() { return std::move(entries_); }

 private:
  std::vector<std::string> entries_;
};

}  // namespace qwib
