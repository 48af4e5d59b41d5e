#include "game/persistence/save_snapshot.h"

#include <chrono>

#include "game/base/js_text.h"
#include "game/persistence/save_audit.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_text.h"

namespace qwib {

SerializedSave serializeSaveSnapshot(const Json& state) {
  const auto start = std::chrono::steady_clock::now();
  SerializedSave out;
  out.unsafePaths = auditSaveNumbers(state);
  out.json = js::stringify(state);
  out.encoded = encodeSaveText(out.json);
  if (out.encoded.size() > kMaxSaveTextBytes) throw SaveError("save_text_too_large");
  out.durationMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return out;
}

}  // namespace qwib
