#include "game/persistence/save_snapshot.h"

#include <algorithm>
#include <chrono>

#include "game/base/json_text_writer.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_number_audit.h"
#include "game/persistence/save_text.h"

namespace qwib {
namespace {

// Room for a mid-game save at once. Saves of one game change little in size from one to
// the next, so a later save starts with room for the last one and a little more rather
// than growing (and copying) its text several times.
constexpr std::size_t kInitialJsonCapacity = 64 * 1024;
thread_local std::size_t lastJsonSize = 0;

}  // namespace

SerializedSave serializeSaveSnapshotFrom(const SaveValueWriter& writeState) {
  const auto start = std::chrono::steady_clock::now();
  SerializedSave out;
  out.json.reserve(std::max(kInitialJsonCapacity, lastJsonSize + lastJsonSize / 8));
  SaveNumberAudit audit;
  JsonTextWriter writer(out.json, &audit, "state", kMaxSaveDepth);
  writeState(writer);
  lastJsonSize = out.json.size();
  out.unsafePaths = audit.takeEntries();
  out.encoded = encodeSaveText(out.json);
  if (out.encoded.size() > kMaxSaveTextBytes) throw SaveError("save_text_too_large");
  out.durationMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return out;
}

SerializedSave serializeSaveSnapshot(const Json& state) {
  return serializeSaveSnapshotFrom([&state](JsonTextWriter& writer) { writer.json(state); });
}

}  // namespace qwib
