// The PersistenceController's older local layouts, orphaned saves, guest hand-over and slot archives.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/base/stable_order.h"
#include "game/browser/random_ids.h"
#include "game/browser/storage.h"
#include "game/browser/timers.h"
#include "game/persistence/persistence_controller.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_fingerprint.h"
#include "game/persistence/save_key_shapes.h"
#include "game/persistence/save_record_store.h"
#include "game/persistence/save_summary.h"
#include "game/persistence/save_text.h"

namespace qwib {

namespace {

// Names the one user id that may take over the save stored under the unscoped kSaveStorageKey.
// migrateLegacySave writes it on the first run that can decide, and a later run under another user
// id stops when it sees the mismatch.
constexpr std::string_view kLegacyOwnerKey = "qwib_legacy_save_owner";
// Followed by a user id, this is a per-user flag whose value "true" means that user's legacy
// migration has finished.
constexpr std::string_view kMigratedPrefix = "qwib_save_character_slots_migrated_";

// A failed read and a missing key both come back as nullopt, so callers treat unreadable storage
// as if there were no record.
std::optional<std::string> getLocal(Storage& s, std::string_view key) {
  StorageRead r = s.getItem(StorageArea::Local, key);
  return r.ok ? r.value : std::nullopt;
}

// Text of up to 65536 bytes is parsed. Missing or longer text gives a discarded value, which fails
// the is_object() checks of the callers and so counts as no record.
Json parseSmall(const std::optional<std::string>& text) {
  if (!text || text->size() > 65536) return Json(Json::value_t::discarded);
  return readJsonText(*text);
}

std::optional<std::string> identityRecordType(Storage& s, const std::string& u) {
  Json j = parseSmall(getLocal(s, "qwib_save_identity_" + u));
  if (!j.is_object() || !j.contains("accountType") || !j["accountType"].is_string()) return std::nullopt;
  return j["accountType"].get<std::string>();
}

// Answers 0 for text that does not parse, has no numeric saveVersion or holds a non-finite one.
// Exceptions are swallowed so that one broken save cannot stop listOrphanedLocalSaves from listing
// the others.
double saveVersionOf(const std::string& text) {
  try {
    Json j = parseSaveJson(text);
    if (j.is_object() && j.contains("saveVersion") && j["saveVersion"].is_number()) {
      double v = j["saveVersion"].get<double>();
      return std::isfinite(v) ? v : 0;
    }
  } catch (...) {
  }
  return 0;
}

// Runs the steps one after another, each once the last settled; errors stop the chain.
Pending<Done> chain(std::vector<std::function<Pending<Done>()>> steps) {
  // An empty step list resolves at once. After a rejection the later steps are not started, and
  // the callers rely on this by placing flags and overwrites behind the writes that must succeed
  // first.
  Pending<Done> done;
  auto list = std::make_shared<std::vector<std::function<Pending<Done>()>>>(std::move(steps));
  // The function captures the shared pointer that owns it, which is a reference cycle. Setting it
  // to null at the end of the list or on a rejection breaks that cycle; without it the step list
  // would stay in memory.
  auto next = std::make_shared<std::function<void(size_t)>>();
  *next = [list, next, done](size_t i) mutable {
    if (i >= list->size()) {
      done.resolve({});
      *next = nullptr;
      return;
    }
    (*list)[i]().onSettled([next, done, i](const Pending<Done>& r) mutable {
      if (r.isRejected()) {
        done.reject(r.error());
        *next = nullptr;
        return;
      }
      (*next)(i + 1);
    });
  };
  (*next)(0);
  return done;
}

}  // namespace

// Copies the unscoped legacy save into slot 1 of the identity that owns it. The legacy record
// itself is left in place, so the owner key and the per-user flag are what keep it from being
// copied again on a later run.
Pending<Done> PersistenceController::migrateLegacySave() {
  if (ports_.hostMode) return Pending<Done>::resolved({});
  auto identity = resolveIdentity();
  if (!identity) return Pending<Done>::resolved({});
  const std::string& u = identity->userId;
  Storage& s = *ports_.storage;
  // A registered account whose scoped saves are marked as a guest's, or that has a hand-over
  // record, gets no legacy copy here, so the copy cannot fill slot 1 ahead of the guest's save.
  if (identity->accountType == "registered" &&
      (getLocal(s, "qwib_save_scoped_owner_" + u) == std::optional<std::string>("guest") || readGuestSaveHandoff(u)))
    return Pending<Done>::resolved({});
  std::optional<std::string> legacy = store_.read(kSaveStorageKey);
  if (!legacy) return Pending<Done>::resolved({});
  std::optional<std::string> owner = getLocal(s, kLegacyOwnerKey);
  // Without a recorded owner, the migration flags decide. With no flag the current user claims the
  // save, and with one flag the flagged user owns it even if someone else is active now. With two
  // or more the owner is ambiguous, so nothing is recorded or copied.
  if (!owner) {
    std::vector<std::string> flagged;
    for (const std::string& key : s.keys(StorageArea::Local)) {
      if (key.compare(0, kMigratedPrefix.size(), kMigratedPrefix) == 0 &&
          getLocal(s, key) == std::optional<std::string>("true"))
        flagged.push_back(key.substr(kMigratedPrefix.size()));
    }
    if (flagged.size() > 1) return Pending<Done>::resolved({});
    owner = flagged.empty() ? u : flagged.front();
    s.setItem(StorageArea::Local, kLegacyOwnerKey, *owner);
  }
  if (*owner != u) return Pending<Done>::resolved({});
  std::string flagKey = std::string(kMigratedPrefix) + u;
  std::string k1 = slotStorageKey(identity, 1);
  std::optional<std::string> slotOne = store_.read(k1);
  // Both conditions are needed: if the flag is set but slot 1 is gone, the legacy save is copied
  // again.
  if (getLocal(s, flagKey) == std::optional<std::string>("true") && slotOne) return Pending<Done>::resolved({});
  std::string accountType = identity->accountType;
  auto setFlag = [this, flagKey]() {
    ports_.storage->setItem(StorageArea::Local, flagKey, "true");
    return Pending<Done>::resolved({});
  };
  // Slot 1 already holds different text, so it is not overwritten. The legacy text goes beside it
  // under a key ending in "_legacy_candidate_" and the time in milliseconds, and the flag stops
  // another candidate from being added on each run.
  if (slotOne && *slotOne != *legacy) {
    std::string candidate = k1 + "_legacy_candidate_" + js::numberToString(ports_.timers->wallClockMs());
    return chain({[this, candidate, legacy] { return guardedLocalWrite(candidate, *legacy); }, setFlag});
  }
  // The order matters: the save is written first, then the owner mark, then the flag. If the write
  // is rejected neither mark is set, and the next run tries again.
  if (!slotOne) {
    return chain({[this, k1, legacy] { return guardedLocalWrite(k1, *legacy); },
                  [this, u, accountType] {
                    ports_.storage->setItem(StorageArea::Local, "qwib_save_scoped_owner_" + u, accountType);
                    return Pending<Done>::resolved({});
                  },
                  setFlag});
  }
  // Slot 1 already equals the legacy text, so just the flag is missing.
  return setFlag();
}

// Copies slots 1 to 3 from the older keys without an account type to the keys with "guest", along
// with their recovery copies. An existing guest key is left as it is, and the old keys are not
// removed.
Pending<Done> PersistenceController::migratePriorGuestScopedSave() {
  auto session = ports_.session ? ports_.session() : std::nullopt;
  if (!session || session->accountType != "guest") return Pending<Done>::resolved({});
  const std::string u = session->userId;
  Storage& s = *ports_.storage;
  // The older key shape does not tell guest from registered, so a user id last recorded as
  // registered must not have its saves relabelled as a guest's.
  if (identityRecordType(s, u) == std::optional<std::string>("registered")) return Pending<Done>::resolved({});
  std::vector<std::function<Pending<Done>()>> steps;
  for (int n = 1; n <= 3; ++n) {
    std::string old = "qwib_save_" + u + "_slot_" + std::to_string(n);
    std::string guest = "qwib_save_guest_" + u + "_slot_" + std::to_string(n);
    if (auto text = store_.read(old)) {
      // The mark is set even when the guest copy already exists. migratePriorRegisteredScopedSave
      // and migrateLegacySave read it later to keep a guest's saves out of a registered account.
      s.setItem(StorageArea::Local, "qwib_save_scoped_owner_" + u, "guest");
      if (!store_.read(guest)) steps.push_back([this, guest, t = *text] { return guardedLocalWrite(guest, t); });
    }
    std::string part = "_" + u + "_slot_" + std::to_string(n);
    for (const std::string& key : s.keys(StorageArea::Local)) {
      if (key.rfind("qwib_save_last_safe", 0) != 0 && key.rfind("qwib_save_unsafe_recovery", 0) != 0 &&
          key.rfind("qwib_save_unreadable_recovery", 0) != 0)
        continue;
      size_t at = key.find(part);
      if (at == std::string::npos) continue;
      // The key is already in the guest form. For user U and slot 2,
      // "qwib_save_last_safe_U_slot_2" matches at 19 and becomes
      // "qwib_save_last_safe_guest_U_slot_2". In that new key the match is at 25 and the six
      // characters before it are "_guest", so it is skipped.
      if (at >= 6 && key.compare(at - 6, 6, "_guest") == 0) continue;
      std::string guestForm = key.substr(0, at) + "_guest" + key.substr(at);
      auto value = getLocal(s, key);
      if (value && !getLocal(s, guestForm)) s.setItem(StorageArea::Local, guestForm, *value);
    }
  }
  return chain(std::move(steps));
}

// The registered counterpart of the guest migration. It copies the older keys to the "registered"
// form where no target exists yet, and leaves the old records in place.
Pending<Done> PersistenceController::migratePriorRegisteredScopedSave() {
  auto session = ports_.session ? ports_.session() : std::nullopt;
  if (!session || session->accountType != "registered") return Pending<Done>::resolved({});
  const std::string u = session->userId;
  Storage& s = *ports_.storage;
  std::string ownerKey = "qwib_save_scoped_owner_" + u;
  // Either record shows that the older saves were made as a guest. Writing the owner mark keeps
  // that fact after persistCurrentIdentityMetadata replaces the identity record with the
  // registered type.
  if (identityRecordType(s, u) == std::optional<std::string>("guest") ||
      getLocal(s, ownerKey) == std::optional<std::string>("guest")) {
    s.setItem(StorageArea::Local, ownerKey, "guest");
    return Pending<Done>::resolved({});
  }
  std::vector<std::function<Pending<Done>()>> steps;
  for (int n = 1; n <= 3; ++n) {
    std::string old = "qwib_save_" + u + "_slot_" + std::to_string(n);
    std::string target = "qwib_save_registered_" + u + "_slot_" + std::to_string(n);
    auto text = store_.read(old);
    if (!text || store_.read(target)) continue;
    steps.push_back([this, target, t = *text] { return guardedLocalWrite(target, t); });
    // Runs after the slot's write has succeeded. Once the mark says "registered",
    // listOrphanedLocalSaves hides the old keys of this user, so setting it before the copy exists
    // could hide the sole copy.
    steps.push_back([this, ownerKey] {
      ports_.storage->setItem(StorageArea::Local, ownerKey, "registered");
      return Pending<Done>::resolved({});
    });
  }
  return chain(std::move(steps));
}

// Stores the session's identity twice: one record for the active identity, and one per user id
// that identityRecordType reads to classify saves whose key has no account type. Without a session
// both stay as they were.
void PersistenceController::persistCurrentIdentityMetadata() {
  auto session = ports_.session ? ports_.session() : std::nullopt;
  if (!session) return;
  Storage& s = *ports_.storage;
  double now = ports_.timers->wallClockMs();
  s.setItem(
      StorageArea::Local, "qwib_active_persistence_identity",
      js::stringify(Json{{"accountType", session->accountType}, {"userId", session->userId}, {"lastSeenAt", now}}));
  s.removeItem(StorageArea::Local, "qwib_explicit_sign_out");
  s.setItem(StorageArea::Local, "qwib_save_identity_" + session->userId,
            js::stringify(Json{{"accountType", session->accountType}, {"lastSeenAt", now}}));
}

std::vector<OrphanedLocalSave> PersistenceController::listOrphanedLocalSaves() {
  Storage& s = *ports_.storage;
  // A set, because the same key can be present in both the record store and browser storage and
  // must be listed once.
  std::set<std::string> candidates;
  for (const std::string& k : store_.keys()) candidates.insert(k);
  for (const std::string& k : s.keys(StorageArea::Local)) candidates.insert(k);
  auto current = resolveIdentity();
  std::vector<OrphanedLocalSave> out;
  for (const std::string& key : candidates) {
    OrphanedLocalSave entry;
    // The guest shape is tried first. A key without an account type is classified by its owner
    // mark, then by the identity record, and is "unknown" if neither helps.
    std::optional<UuidSlotKey> m = matchUuidSlotKey(key, "qwib_save_guest_");
    if (m) {
      entry.accountType = "guest";
    } else if ((m = matchUuidSlotKey(key, "qwib_save_"))) {
      const std::string& u = m->uuid;
      auto owner = getLocal(s, "qwib_save_scoped_owner_" + u);
      if (owner == std::optional<std::string>("guest") || owner == std::optional<std::string>("registered"))
        entry.accountType = *owner;
      else
        entry.accountType = identityRecordType(s, u).value_or("unknown");
    } else {
      continue;
    }
    entry.userId = m->uuid;
    entry.slot = m->slot;
    entry.storageKey = key;
    // Registered saves are not offered for adoption, since they belong to an account. The active
    // guest's own saves are left out next, as they are not orphaned.
    if (entry.accountType == "registered") continue;
    if (current && current->accountType == "guest" && entry.accountType == "guest" && current->userId == entry.userId)
      continue;
    // The record store takes precedence over browser storage. Keys with no text or empty text are
    // dropped, so each listed entry had content when it was read.
    std::optional<std::string> text = store_.read(key);
    if (!text) text = getLocal(s, key);
    if (!text || text->empty()) continue;
    entry.bytes = static_cast<double>(text->size());
    entry.lastActiveAt = readSaveLastActiveAt(*text);
    entry.saveVersion = saveVersionOf(*text);
    out.push_back(std::move(entry));
  }
  stableSortBy(out, [](const OrphanedLocalSave& a, const OrphanedLocalSave& b) {
    return a.lastActiveAt > b.lastActiveAt;
  });
  return out;
}

// Puts an orphaned save into a slot of the current identity. The key must still be listed, the
// slot allowed and this tab the owner, or the call is rejected before anything is written. The
// source record is not removed here.
Pending<Done> PersistenceController::adoptOrphanedLocalSave(std::string_view storageKey, int slot,
                                                            std::optional<std::string> text) {
  std::string key(storageKey);
  auto list = listOrphanedLocalSaves();
  bool listed = std::any_of(list.begin(), list.end(), [&](const OrphanedLocalSave& e) { return e.storageKey == key; });
  if (!listed) return Pending<Done>::rejected(saveError("orphaned_save_not_found"));
  if (!isSlotAllowed(slot)) return Pending<Done>::rejected(saveError("character_slot_locked"));
  // Text passed by the caller wins over the stored text; the key must be listed in either case.
  if (!text) text = store_.read(key);
  if (!text) text = getLocal(*ports_.storage, key);
  if (!text) return Pending<Done>::rejected(saveError("orphaned_save_not_found"));
  auto identity = resolveIdentity();
  WriteContext c = contextFor(identity, slot, kSaveStorageKey);
  if (!checkOwnership(c)) return Pending<Done>::rejected(saveError("save_active_in_another_tab"));
  std::string slotKey = c.storageKey;
  std::optional<std::string> current = store_.read(slotKey);
  std::string adopted = *text;
  std::vector<std::function<Pending<Done>()>> steps;
  // The slot's present save is archived before it is overwritten. If the archive cannot be
  // written, the chain stops and the slot keeps its save.
  if (current) {
    steps.push_back([this, slotKey, current] {
      Pending<Done> done;
      archiveSave(slotKey, "before_orphan_adoption", *current).onSettled([done](const Pending<std::string>& r) mutable {
        if (r.isResolved())
          done.resolve({});
        else
          done.reject(r.error());
      });
      return done;
    });
  }
  steps.push_back([this, slotKey, adopted] { return guardedLocalWrite(slotKey, adopted); });
  return chain(std::move(steps));
}

void PersistenceController::recordGuestSaveHandoff(std::string_view userId, const GuestSaveHandoff& record) {
  Json j = Json::object();
  j["capturedAt"] = record.capturedAt;
  j["sourceStorageKey"] = record.sourceStorageKey;
  j["sourceUserId"] = record.sourceUserId;
  // Absent fingerprints are left out rather than written as null, because readGuestSaveHandoff
  // rejects a record whose importedSourceFingerprint is present but not a string.
  if (record.capturedSourceFingerprint) j["capturedSourceFingerprint"] = *record.capturedSourceFingerprint;
  if (record.importedSourceFingerprint) j["importedSourceFingerprint"] = *record.importedSourceFingerprint;
  std::string key = "qwib_pending_guest_save_handoff_" + std::string(userId);
  std::string text = js::stringify(j);
  if (ports_.storage->setItem(StorageArea::Local, key, text))
    ports_.storage->removeItem(StorageArea::Session, key);
  else
    ports_.storage->setItem(StorageArea::Session, key, text);
}

// Answers nullopt unless capturedAt is a number and both source fields are strings, so callers get
// a complete record or none.
std::optional<GuestSaveHandoff> PersistenceController::readGuestSaveHandoff(std::string_view userId) {
  std::string key = "qwib_pending_guest_save_handoff_" + std::string(userId);
  std::optional<std::string> text = getLocal(*ports_.storage, key);
  if (!text) {
    StorageRead session = ports_.storage->getItem(StorageArea::Session, key);
    if (session.ok) text = session.value;
  }
  Json j = parseSmall(text);
  if (!j.is_object()) return std::nullopt;
  auto str = [&](const char* name) -> std::optional<std::string> {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  if (!j.contains("capturedAt") || !j["capturedAt"].is_number()) return std::nullopt;
  auto sourceKey = str("sourceStorageKey");
  auto sourceUser = str("sourceUserId");
  if (!sourceKey || !sourceUser) return std::nullopt;
  if (j.contains("importedSourceFingerprint") && !j["importedSourceFingerprint"].is_string()) return std::nullopt;
  GuestSaveHandoff record{j["capturedAt"].get<double>(), *sourceKey, *sourceUser, str("capturedSourceFingerprint"),
                          str("importedSourceFingerprint")};
  // A record without this fingerprint gets one computed from the source save as it is now. If that
  // source is gone from browser storage, there is nothing to compare with and the record counts as
  // absent.
  if (!record.capturedSourceFingerprint) {
    std::optional<std::string> source = getLocal(*ports_.storage, *sourceKey);
    if (!source) return std::nullopt;
    record.capturedSourceFingerprint = saveFingerprint(*source);
  }
  return record;
}

// Rewrites the record with the fingerprint of the text that was adopted and keeps the other
// fields. Without a readable record it does nothing.
void PersistenceController::markGuestSaveHandoffImported(std::string_view userId, std::string_view adoptedText) {
  auto record = readGuestSaveHandoff(userId);
  if (!record) return;
  record->importedSourceFingerprint = saveFingerprint(adoptedText);
  recordGuestSaveHandoff(userId, *record);
}

Pending<std::string> PersistenceController::archiveSave(const std::string& slotKey, const std::string& reason,
                                                        const std::string& text, int keep) {
  std::optional<std::string> uuid = ports_.randomIds ? ports_.randomIds->randomUuid() : std::nullopt;
  if (!uuid) {
    // Archive keys are matched by their hexadecimal tail: the fallback id is hexadecimal too.
    static const char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
      // A xorshift step: it needs a nonzero idState_, since zero would stay zero and give the same
      // id each time. Each of the four rounds adds eight hex digits from the low 32 bits, lowest
      // digit first, so the id has 35 characters with its three dashes.
      idState_ ^= idState_ << 13;
      idState_ ^= idState_ >> 7;
      idState_ ^= idState_ << 17;
      for (uint64_t v = idState_, d = 0; d < 8; ++d, v >>= 4) id += hex[v & 15];
      if (i < 3) id += '-';
    }
    uuid = id;
  }
  std::string key = slotKey + "_" + reason + "_" + js::numberToString(ports_.timers->wallClockMs()) + "_" + *uuid;
  Pending<std::string> answer;
  guardedLocalWrite(key, text).onSettled([this, answer, key, slotKey, keep](const Pending<Done>& w) mutable {
    if (w.isRejected()) {
      answer.reject(w.error());
      return;
    }
    // The archive is already stored here, so a failed pruning is ignored and the key is still
    // answered. A rejection therefore means that the archive itself was not written.
    pruneArchives(slotKey, keep).onSettled([answer, key](const Pending<Done>&) mutable { answer.resolve(key); });
  });
  return answer;
}

// Sorts the slot's archives into groups by reason, with `keep` applied to each group separately.
// Groups without a stored archive are not visited, so their indexes are not rewritten.
Pending<Done> PersistenceController::pruneArchives(const std::string& slotKey, int keep) {
  struct Entry {
    double time;
    std::vector<std::string> keys;
  };
  std::map<std::string, std::map<std::string, Entry>> groups;  // group → entry id → entry
  // The trailing underscore keeps out the slot's own record and a slot number that merely starts
  // with the same digit.
  std::string prefix = slotKey + "_";
  for (const std::string& key : store_.keys()) {
    if (key.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = key.substr(prefix.size());
    if (auto archive = matchArchiveKey(rest)) {
      Entry& e = groups[archive->group][key];
      e.time = std::stod(archive->time);
      e.keys.push_back(key);
    } else if (auto conflictTime = matchConflictKey(rest)) {
      // Cutting the last part gives both sides of a conflict the same id: "X_local" and "X_remote"
      // become one entry "X". They count once towards `keep` and are kept or removed together.
      std::string id = rest.substr(0, rest.rfind('_'));
      Entry& e = groups["conflict"][id];
      e.time = std::stod(*conflictTime);
      e.keys.push_back(key);
    }
  }
  std::vector<std::function<Pending<Done>()>> steps;
  for (auto& [group, entries] : groups) {
    std::vector<Entry> ordered;
    for (auto& [id, e] : entries) ordered.push_back(e);
    // Newest first, so the position in the list decides what stays. With keep 3 and times 50, 40,
    // 30, 20 and 10, the entries at 20 and 10 are removed.
    stableSortBy(ordered, [](const Entry& a, const Entry& b) { return a.time > b.time; });
    Json index = Json::array();
    for (size_t i = 0; i < ordered.size(); ++i) {
      if (static_cast<int>(i) < keep) continue;
      for (const std::string& k : ordered[i].keys) steps.push_back([this, k] { return guardedLocalRemove(k); });
    }
    // A negative `keep` is raised to 0 before the conversion, which would otherwise turn it into a
    // huge size. With 0 every entry of the group is removed and the index becomes an empty array.
    size_t kept = std::min(ordered.size(), static_cast<size_t>(std::max(keep, 0)));
    if (group == "conflict") {
      for (size_t i = 0; i < kept; ++i) {
        Json pair = Json::object();
        for (const std::string& k : ordered[i].keys)
          pair[k.size() >= 6 && k.substr(k.size() - 6) == "_local" ? "local" : "remote"] = k;
        index.push_back(pair);
      }
    } else {
      // Counts down, so this index runs from oldest to newest: 30, 40, 50 in the example above.
      // The conflict index runs the other way, newest first, with one object per pair.
      for (size_t i = kept; i-- > 0;) index.push_back(ordered[i].keys.front());
    }
    std::string indexKey = slotKey + "_" + group + "_archive_index";
    std::string indexText = js::stringify(index);
    // Queued after the removals of its group, so the new index is written once they have
    // succeeded. A rejected removal leaves this index and the later groups untouched.
    steps.push_back([this, indexKey, indexText] { return guardedLocalWrite(indexKey, indexText); });
  }
  return chain(std::move(steps));
}

}  // namespace qwib
