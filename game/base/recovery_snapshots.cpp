/*
 * Appends timestamped snapshot objects to an optional list and trims it from the front, so the
 * newest entries stay. Both functions create the list when it is absent; only the first compares
 * the new entry with the last one.
 */
#include "game/base/recovery_snapshots.h"

#include "game/base/js_text.h"

namespace qwib {
namespace {

// With 14 entries and a cap of 12 the first 2 go; a list within the cap is left alone.
void dropOldest(std::vector<Json>& list, size_t cap) {
  if (list.size() > cap) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - cap));
}

}  // namespace

bool appendRecoverySnapshot(RecoverySnapshotList& list, std::string_view reason, Json payload, double nowMs) {
  if (!list) list.emplace();
  if (!list->empty()) {
    const Json& last = list->back();
    if (last.is_object()) {
      auto lastReason = last.find("reason");
      auto lastPayload = last.find("payload");
      if (lastReason != last.end() && lastReason->is_string() && lastReason->get<std::string>() == reason &&
          lastPayload != last.end() && js::stringify(*lastPayload) == js::stringify(payload))
        return false;
    }
  }
  Json entry = Json::object();
  entry["capturedAt"] = nowMs;
  entry["payload"] = std::move(payload);
  entry["reason"] = std::string(reason);
  list->push_back(std::move(entry));
  dropOldest(*list, LEGACY_RECOVERY_SNAPSHOT_CAP);
  return true;
}

void appendParrotRecoverySnapshot(RecoverySnapshotList& list, std::string_view reason, Json fields, double nowMs) {
  if (!list) list.emplace();
  Json entry = Json::object();
  entry["capturedAt"] = nowMs;
  entry["reason"] = std::string(reason);
  // Copied after the two standard members, so a field named capturedAt or reason replaces them;
  // fields that are not an object add nothing.
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) entry[it.key()] = it.value();
  list->push_back(std::move(entry));
  dropOldest(*list, PARROT_RECOVERY_SNAPSHOT_CAP);
}

}  // namespace qwib
