/*
 * Turns each number the JSON writer reports as one it cannot keep into a text entry, path first
 * and reason in brackets, and stops the writing with a SaveError when the nesting is too deep.
 */
#include "game/persistence/save_number_audit.h"

#include <cmath>

#include "game/base/js_text.h"
#include "game/persistence/save_audit.h"
#include "game/persistence/save_error.h"

namespace qwib {

void SaveNumberAudit::unsafeNumber(std::string_view path, double value) {
  std::string entry(path);
  if (!std::isfinite(value)) {
    entry += " (non-finite)";
  } else {
    // Only a finite value can be excused by its path.
    if (isBigIntegerPathAllowed(entry)) return;
    entry += " (";
    js::appendNumberText(entry, value);
    entry += ')';
  }
  entries_.push_back(std::move(entry));
}

void SaveNumberAudit::tooDeep() { throw SaveError("save_contains_circular_reference"); }

}  // namespace qwib
