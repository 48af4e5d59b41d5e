#pragma once
// One serialization of a state: audit, JSON text and save text together.
#include <functional>
#include <string>
#include <vector>

#include "game/base/json.h"

namespace qwib {

class JsonTextWriter;

struct SerializedSave {
  std::string json;                      // the JSON text, as a browser's JSON.stringify writes it
  std::string encoded;                   // json as a save text (current form)
  std::vector<std::string> unsafePaths;  // what auditSaveNumbers found
  double durationMs = 0;                 // spent on audit, JSON and encoding
  double replyReadMs = 0;                // from the worker: the page's time reading its reply
};

// On the calling thread, in one pass: the numbers are audited as the text is written.
// Throws SaveError "save_contains_circular_reference", or "save_text_too_large" when
// the save text would be over kMaxSaveTextBytes: a text the reader refuses is never
// handed out to be written.
SerializedSave serializeSaveSnapshot(const Json& state);

// The same for a state written straight to the writer (one JSON value, no tree).
using SaveValueWriter = std::function<void(JsonTextWriter&)>;
SerializedSave serializeSaveSnapshotFrom(const SaveValueWriter& writeState);

}  // namespace qwib
