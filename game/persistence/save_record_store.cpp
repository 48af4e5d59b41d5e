/*
 * Keeps save texts twice, as database records and as a local storage mirror, where a marker beside
 * each text holds its revision and fingerprint. Reads compare both copies and answer the winner.
 * Changes first wait for prepare(), which opens the database or settles for the mirror alone, and
 * then run one at a time through a queue, so each picks its revision after the previous one has
 * finished. A write goes to the database before the mirror, and a removal leaves a tombstone with
 * a higher revision before anything is erased, so an older copy does not win in between.
 */
#include "game/persistence/save_record_store.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/browser/storage.h"
#include "game/browser/storage_failure.h"
#include "game/browser/timers.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_fingerprint.h"
#include "game/persistence/save_key_shapes.h"
#include "game/persistence/save_summary.h"

namespace qwib {

namespace {

// 2^53 - 1, the end of the range in which a double holds every whole number exactly; beyond it,
// adding 1 to a revision can leave it unchanged.
constexpr double kMaxRevision = 9007199254740991.0;

std::exception_ptr storageError(StorageWriteStatus status) {
  return std::make_exception_ptr(
      StorageFailure(status == StorageWriteStatus::Quota ? "QuotaExceededError" : "local_storage_write_failed",
                     status == StorageWriteStatus::Quota ? StorageFailureKind::Quota : StorageFailureKind::Other));
}

bool isSafePositiveInteger(const Json& v) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  return std::isfinite(d) && d > 0 && d <= kMaxRevision && std::floor(d) == d;
}

// A record that is no object and a member that is missing, not a number or not finite all answer
// none, so callers compare real values only.
std::optional<double> finiteMember(const Json& record, const char* name) {
  if (!record.is_object()) return std::nullopt;
  auto it = record.find(name);
  if (it == record.end() || !it->is_number()) return std::nullopt;
  double v = it->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Entries without a finite updatedAt are passed over; none is answered when no entry has one.
std::optional<double> newestUpdatedAt(const Json& list) {
  std::optional<double> best;
  for (const Json& e : list) {
    if (auto v = finiteMember(e, "updatedAt"); v && (!best || *v > *best)) best = v;
  }
  return best;
}

// A text above 8 MiB (8 << 20 = 8,388,608 bytes) answers a discarded value without being parsed,
// so callers must test the result before using it.
Json parseLoose(std::string_view text) {
  if (text.size() > (8u << 20)) return Json(Json::value_t::discarded);
  return readJsonText(text);
}

// Metadata and archives: the newer by their own clocks, else the database copy.
bool mirrorWinsAsMetadata(const SaveRecord& d, const SaveRecord& m) {
  Json dj = parseLoose(d.payload);
  Json mj = parseLoose(m.payload);
  if (dj.is_discarded() || mj.is_discarded()) return false;
  // The first clock that both copies hold with different values decides, in this order. If both
  // have remoteVersion 4, no expectedVersion, and updatedAt 100 against 200 in the mirror, the
  // mirror wins. Arrays have no such members and fall through to the list comparison.
  for (const char* name : {"remoteVersion", "expectedVersion", "updatedAt", "startedAt", "capturedAt"}) {
    auto dv = finiteMember(dj, name);
    auto mv = finiteMember(mj, name);
    if (dv && mv && *dv != *mv) return *mv > *dv;
  }
  if (dj.is_array() && mj.is_array()) {
    auto dv = newestUpdatedAt(dj);
    auto mv = newestUpdatedAt(mj);
    // A list without any date counts as minus infinity: it loses to every dated list, and two
    // undated ones leave the database copy.
    return mv.value_or(-INFINITY) > dv.value_or(-INFINITY);
  }
  return false;
}

// Chooses between the database copy d and the mirror copy m; at least one must be present, as d is
// dereferenced when m is missing. Revisions decide before any look at the payload, and only copies
// that both lack one are compared by content.
SaveRecord selectCopy(const std::optional<SaveRecord>& d, const std::optional<SaveRecord>& m, bool primary) {
  if (!m) return *d;
  if (!d) return *m;
  // A missing revision counts as 0 and a tie goes to the database. A mirror text without a valid
  // marker therefore loses to a database record of revision 5, and a mirror at revision 6 beats
  // it.
  if (d->revision || m->revision) return m->revision.value_or(0) > d->revision.value_or(0) ? *m : *d;
  if (d->payload == m->payload) return *d;
  if (!primary) return mirrorWinsAsMetadata(*d, *m) ? *m : *d;
  double dl = readSaveLastActiveAt(d->payload);
  double ml = readSaveLastActiveAt(m->payload);
  // The last-active times decide only when both are positive and differ; otherwise the general
  // comparison does, and there a tie goes to the mirror.
  if (dl > 0 && ml > 0 && dl != ml) return ml > dl ? *m : *d;
  return compareSaveCandidates(m->payload, d->payload) >= 0 ? *m : *d;
}

// Gives the exception's own text, or the general reason when there is no exception, its text is
// empty or it is not a std::exception.
std::string failureText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    if (*e.what()) return e.what();
  } catch (...) {
  }
  return "indexeddb_open_unavailable";
}

std::string recordJson(const SaveRecord& r) {
  Json j = Json::object();
  j["key"] = r.key;
  j["payload"] = r.payload;
  j["updatedAt"] = r.updatedAt;
  j["revision"] = r.revision.value_or(0);
  if (r.deleted) j["deleted"] = true;
  return js::stringify(j);
}

}  // namespace

SaveRecordStore::SaveRecordStore(Storage& storage, RecordDb* db, Timers& timers)
    : storage_(storage), db_(db), timers_(timers) {}

// The prefix is compared with its trailing underscore, ten characters in all, so "qwib_saves" is
// not managed while "qwib_save_x" is.
bool SaveRecordStore::isManagedKey(std::string_view key) {
  return key == "qwib_save" || key.substr(0, 10) == "qwib_save_";
}

// The answer decides how selectCopy compares two copies without revisions: as game saves or as
// metadata. Only the three fixed names ignore ASCII case here; the slot shapes are matched against
// the key as given.
bool SaveRecordStore::isPrimarySaveSlotKey(std::string_view key) {
  std::string lower(key);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "qwib_save" || lower == "qwib_save_local_slot_2" || lower == "qwib_save_local_slot_3") return true;
  return matchUuidSlotKey(key, "qwib_save_") || matchUuidSlotKey(key, "qwib_save_guest_") ||
         matchUuidSlotKey(key, "qwib_save_registered_");
}

std::string SaveRecordStore::markerKey(std::string_view key) {
  return std::string(kSaveRevisionMarkerPrefix) + std::string(key);
}

// Callers that arrive during an attempt share it, and a success is remembered. After a rejection
// the next call starts a new attempt, so a failed preparation is not final.
Pending<Done> SaveRecordStore::prepare() {
  if (prepared_) return Pending<Done>::resolved({});
  if (preparePromise_ && !preparePromise_->settled()) return *preparePromise_;
  Pending<Done> attempt;
  // Stored before the opening begins, so that a prepare() made while it runs joins this attempt.
  preparePromise_ = attempt;
  openAndLoad().onSettled([this, attempt](const Pending<Done>& r) mutable {
    if (r.isResolved()) {
      prepared_ = true;
      preparationFailure_ = nullptr;
      attempt.resolve({});
    } else {
      preparationFailure_ = r.error();
      attempt.reject(r.error());
    }
  });
  return attempt;
}

Pending<Done> SaveRecordStore::openAndLoad() {
  // After a failure elsewhere the handle may still be open, and then only the records need
  // loading.
  if (database_) return loadRecords();
  if (!db_ || !db_->available()) return Pending<Done>::resolved({});
  Pending<Done> result;
  // The timers and the opening race for this flag: whichever sets it first decides the outcome,
  // and the others return without touching the result.
  auto settled = std::make_shared<bool>(false);
  // A database that does not open leaves the mirror alone, as a browser without IndexedDB does,
  // rather than a page that can neither read nor save; the reason says what is degraded.
  auto mirrorOnly = [this, result](std::string reason) mutable {
    mirrorOnlyReason_ = std::move(reason);
    result.resolve({});
  };
  // At the first deadline the mirror takes over only if it holds some save; with an empty one,
  // giving up would look like having no save, so the wait goes on. The second timer runs for the
  // difference of the two limits, which makes the longer limit count from the start. It reuses the
  // shared id, so the opening clears whichever timer is current.
  auto timer = std::make_shared<Timers::TimerId>();
  *timer = timers_.setTimeout(kSaveRecordOpenTimeoutMs, [this, settled, mirrorOnly, timer]() mutable {
    if (*settled) return;
    if (!mirrorHoldsAnySave()) {
      *timer = timers_.setTimeout(kSaveRecordEmptyMirrorOpenTimeoutMs - kSaveRecordOpenTimeoutMs,
                                  [settled, mirrorOnly]() mutable {
                                    if (*settled) return;
                                    *settled = true;
                                    mirrorOnly("indexeddb_open_unavailable");
                                  });
      return;
    }
    *settled = true;
    mirrorOnly("indexeddb_open_unavailable");
  });
  Pending<RecordDb::Handle> opening;
  try {
    opening = db_->open(kSaveRecordDatabase, 1, kSaveRecordObjectStore);
  } catch (...) {
    // An open that throws at once must also stop the timer and set the flag, or the deadline would
    // later settle the result again.
    timers_.clearTimer(*timer);
    *settled = true;
    mirrorOnly(failureText(std::current_exception()));
    return result;
  }
  opening.onSettled([this, result, settled, timer, mirrorOnly](const Pending<RecordDb::Handle>& r) mutable {
    if (*settled) {
      // Opened after the attempt was given up.
      if (r.isResolved()) db_->close(r.value());
      return;
    }
    *settled = true;
    timers_.clearTimer(*timer);
    if (r.isRejected()) {
      const std::string reason = failureText(r.error());
      mirrorOnly(reason == "indexeddb_open_blocked" ? "indexeddb_open_unavailable" : reason);
      return;
    }
    database_ = r.value();
    // Unlike a failed open, a failed read rejects the preparation. The database may hold newer
    // records than the mirror, and writes are refused rather than numbered without knowing them.
    loadRecords().onSettled([result](const Pending<Done>& l) mutable {
      if (l.isResolved())
        result.resolve({});
      else
        result.reject(l.error());
    });
  });
  return result;
}

Pending<Done> SaveRecordStore::loadRecords() {
  Pending<Done> result;
  db_->getAll(*database_, kSaveRecordObjectStore)
      .onSettled([this, result](const Pending<std::vector<std::string>>& r) mutable {
        if (r.isRejected()) {
          // Forgetting the handle and clearing prepared_ makes the next prepare() open the
          // database afresh instead of reusing a connection whose read failed.
          if (database_) db_->close(*database_);
          database_.reset();
          records_.clear();
          prepared_ = false;
          preparationFailure_ = r.error() ? r.error() : saveError("indexeddb_read_failed");
          result.reject(preparationFailure_);
          return;
        }
        std::map<std::string, SaveRecord, std::less<>> loaded;
        for (const std::string& text : r.value()) {
          Json v = parseLoose(text);
          if (!v.is_object()) continue;
          auto key = v.find("key");
          auto payload = v.find("payload");
          // A record without a text key and payload is passed over, so one malformed entry does
          // not cost the others.
          if (key == v.end() || payload == v.end() || !key->is_string() || !payload->is_string()) continue;
          SaveRecord rec;
          rec.key = key->get<std::string>();
          if (!isManagedKey(rec.key)) continue;
          rec.payload = payload->get<std::string>();
          rec.updatedAt = finiteMember(v, "updatedAt").value_or(0);
          rec.revision = finiteMember(v, "revision");
          auto deleted = v.find("deleted");
          rec.deleted = deleted != v.end() && deleted->is_boolean() && deleted->get<bool>();
          loaded[rec.key] = std::move(rec);
        }
        // The whole map is replaced, so records that have gone from the database also leave
        // memory.
        records_ = std::move(loaded);
        result.resolve({});
      });
  return result;
}

// Throws the failure of the last preparation. Running on the mirror alone is not such a failure
// and passes.
void SaveRecordStore::assertReadable() const {
  if (preparationFailure_) std::rethrow_exception(preparationFailure_);
}

// Builds a record from the mirror's text and marker. The marker's revision counts only if it is a
// positive whole number and the marker either is a tombstone or has the fingerprint of the present
// text. Any other text becomes a record without revision, so a text changed without its marker
// cannot claim the old marker's rank.
std::optional<SaveRecord> SaveRecordStore::readMirror(std::string_view key) {
  StorageRead text = storage_.getItem(StorageArea::Local, key);
  if (!text.ok) return std::nullopt;
  StorageRead markerText = storage_.getItem(StorageArea::Local, markerKey(key));
  Json marker = markerText.ok && markerText.value ? parseLoose(*markerText.value) : Json();
  if (!marker.is_object()) marker = Json();
  bool markerDeleted = marker.is_object() && marker.contains("deleted") && marker["deleted"] == true;
  std::optional<double> markerRevision;
  if (marker.is_object() && marker.contains("revision") && marker["revision"].is_number())
    markerRevision = marker["revision"].get<double>();

  // When revision, payload and deletion flag all equal the record in memory, that record is
  // answered and the fingerprint need not be computed.
  auto mem = records_.find(key);
  if (mem != records_.end() && markerRevision && mem->second.revision == markerRevision &&
      mem->second.payload == text.value.value_or("") && mem->second.deleted == markerDeleted)
    return mem->second;

  if (markerRevision && isSafePositiveInteger(marker["revision"])) {
    bool hashMatches = false;
    if (text.value && marker.contains("payloadHash") && marker["payloadHash"].is_string())
      hashMatches = marker["payloadHash"].get<std::string>() == saveFingerprint(*text.value);
    // A tombstone needs no matching text, which may be gone already. The marker carries no time,
    // so the revision stands in for updatedAt.
    if (markerDeleted || hashMatches)
      return SaveRecord{std::string(key), text.value.value_or(""), *markerRevision, markerRevision, markerDeleted};
  }
  if (text.value) return SaveRecord{std::string(key), *text.value, 0, std::nullopt, false};
  return std::nullopt;
}

// A winning tombstone is returned as it is, because nextRevision and refresh need to see it; read
// turns it into nothing.
std::optional<SaveRecord> SaveRecordStore::selected(std::string_view key) {
  std::optional<SaveRecord> d;
  if (auto it = records_.find(key); it != records_.end()) d = it->second;
  std::optional<SaveRecord> m = readMirror(key);
  if (!d && !m) return std::nullopt;
  return selectCopy(d, m, isPrimarySaveSlotKey(key));
}

std::optional<std::string> SaveRecordStore::read(std::string_view key) {
  std::optional<SaveRecord> r = selected(key);
  // A deleted winner answers nothing instead of falling back to the losing copy, which would bring
  // the removed save back.
  if (!r || r->deleted) return std::nullopt;
  return r->payload;
}

// Decides whether the first open deadline may settle for the mirror. A marker counts even without
// a text, since it may record a deletion; an empty text does not count.
bool SaveRecordStore::mirrorHoldsAnySave() {
  for (const std::string& k : storage_.keys(StorageArea::Local)) {
    if (k.compare(0, kSaveRevisionMarkerPrefix.size(), kSaveRevisionMarkerPrefix) == 0) return true;
    if (!isManagedKey(k)) continue;
    StorageRead v = storage_.getItem(StorageArea::Local, k);
    if (v.ok && v.value && !v.value->empty()) return true;
  }
  return false;
}

std::vector<std::string> SaveRecordStore::keys() {
  // The set merges keys known from memory, markers and texts, so a key found in several places is
  // listed once.
  std::set<std::string> candidates;
  for (const auto& [k, r] : records_) candidates.insert(k);
  for (const std::string& k : storage_.keys(StorageArea::Local)) {
    if (k.compare(0, kSaveRevisionMarkerPrefix.size(), kSaveRevisionMarkerPrefix) == 0) {
      candidates.insert(k.substr(kSaveRevisionMarkerPrefix.size()));
    } else if (isManagedKey(k)) {
      StorageRead v = storage_.getItem(StorageArea::Local, k);
      if (v.ok && v.value && !v.value->empty()) candidates.insert(k);
    }
  }
  std::vector<std::string> out;
  for (const std::string& k : candidates) {
    // Going through read drops keys whose winning copy is a tombstone and markers that have
    // nothing behind them.
    if (read(k)) out.push_back(k);
  }
  return out;
}

// Takes the clock but always passes the current winner, tombstones included. With a previous
// revision of 1000, a clock at 900 gives 1001 and one at 5000 gives 5000, so a clock set back
// cannot make a new save lose to an older one.
double SaveRecordStore::nextRevision(std::string_view key) {
  double now = timers_.wallClockMs();
  std::optional<SaveRecord> current = selected(key);
  double previous = current && current->revision ? *current->revision : 0;
  return std::max(now, previous + 1);
}

// Runs op once everything queued before it has settled. The caller gets op's own outcome through
// result, while next, the tail for the following operation, resolves either way, so that one
// failure does not block the queue.
Pending<Done> SaveRecordStore::enqueue(std::function<Pending<Done>()> op) {
  Pending<Done> result;
  Pending<Done> next;
  Pending<Done> previous = queueTail_;
  // The tail moves on before op can start, so an operation queued from within op lines up behind
  // it.
  queueTail_ = next;
  previous.onSettled([op = std::move(op), result, next](const Pending<Done>&) mutable {
    Pending<Done> running;
    try {
      // A throw becomes a rejection here; if it escaped, next would stay pending and the queue
      // would stand still.
      running = op();
    } catch (...) {
      running = Pending<Done>::rejected(std::current_exception());
    }
    running.onSettled([result, next](const Pending<Done>& r) mutable {
      if (r.isResolved())
        result.resolve({});
      else
        result.reject(r.error());
      next.resolve({});
    });
  });
  return result;
}

Pending<bool> SaveRecordStore::write(std::string_view keyView, std::string_view textView, OwnershipCheck check) {
  // The views are copied because the work may run long after the caller's buffers are gone.
  std::string key(keyView);
  std::string text(textView);
  Pending<bool> answer;
  prepare().onSettled([this, answer, key, text, check](const Pending<Done>& p) mutable {
    if (p.isRejected()) {
      answer.reject(p.error());
      return;
    }
    enqueue([this, key, text, check]() -> Pending<Done> {
      // Ownership is asked when the operation's turn comes, not when write is called, since it may
      // be lost while waiting.
      if (check && !check()) return Pending<Done>::rejected(saveError("save_writer_ownership_lost"));
      double now = timers_.wallClockMs();
      SaveRecord record{key, text, now, nextRevision(key), false};
      Pending<Done> stored;
      // Second half of a write. Once the database has the record, a failing mirror is accepted;
      // the write rejects only when both failed, and then with the mirror's error. The text goes
      // before its marker: if the marker write fails, the old fingerprint no longer fits and the
      // text counts as having no revision.
      auto mirror = [this, record, stored](std::exception_ptr dbError) mutable {
        StorageWriteStatus s = storage_.writeItem(StorageArea::Local, record.key, record.payload);
        if (s == StorageWriteStatus::Ok) {
          Json marker = Json::object();
          marker["revision"] = *record.revision;
          marker["payloadHash"] = saveFingerprint(record.payload);
          s = storage_.writeItem(StorageArea::Local, markerKey(record.key), js::stringify(marker));
        }
        if (s == StorageWriteStatus::Ok || !dbError) {
          stored.resolve({});
          return;
        }
        stored.reject(storageError(s));
      };
      if (!database_) {
        // The mirror alone: its failure is the write's.
        StorageWriteStatus s = storage_.writeItem(StorageArea::Local, record.key, record.payload);
        if (s == StorageWriteStatus::Ok) {
          Json marker = Json::object();
          marker["revision"] = *record.revision;
          marker["payloadHash"] = saveFingerprint(record.payload);
          s = storage_.writeItem(StorageArea::Local, markerKey(record.key), js::stringify(marker));
        }
        if (s == StorageWriteStatus::Ok) return Pending<Done>::resolved({});
        return Pending<Done>::rejected(storageError(s));
      }
      // The payload goes over beside the record's other members (its place held by ""), so the
      // save text is never written into JSON here nor parsed from it in the browser.
      SaveRecord shell = record;
      shell.payload.clear();
      auto putHere = [this, record, mirror, shellJson = recordJson(shell)]() mutable {
        // The handle is looked at again because this may run only after the copier has answered.
        if (!database_) {
          mirror(std::make_exception_ptr(StorageFailure("indexeddb_transaction_failed", StorageFailureKind::Other)));
          return;
        }
        db_->putWithText(*database_, kSaveRecordObjectStore, shellJson, "payload", record.payload)
            .onSettled([this, record, mirror](const Pending<Done>& put) mutable {
              if (put.isResolved()) {
                // Memory takes the record only after the put succeeded, so records_ does not run
                // ahead of the database.
                records_[record.key] = record;
                mirror(nullptr);
              } else {
                mirror(put.error());
              }
            });
      };
      if (!copier_) {
        putHere();
        return stored;
      }
      // The mirror follows the copy wherever it was put, so the order of the two stays.
      copier_->putRecord(recordJson(shell), record.payload)
          .onSettled([this, record, mirror, putHere](const Pending<bool>& put) mutable {
            // A rejection leaves the mirror as the only place for the text, true means the record
            // has been stored, and false hands the put back to this side.
            if (put.isRejected()) {
              mirror(put.error());
            } else if (put.value()) {
              records_[record.key] = record;
              mirror(nullptr);
            } else {
              putHere();
            }
          });
      return stored;
    }).onSettled([answer](const Pending<Done>& r) mutable {
      if (r.isResolved())
        answer.resolve(true);
      else
        answer.reject(r.error());
    });
  });
  return answer;
}

// Erases what a tombstone stood for. The marker goes only after the database has answered the
// removal, because until then it outranks the record still stored there.
Pending<Done> SaveRecordStore::finishDeletion(const std::string& key) {
  storage_.removeItem(StorageArea::Local, key);
  Pending<Done> done;
  auto rest = [this, key, done]() mutable {
    storage_.removeItem(StorageArea::Local, markerKey(key));
    records_.erase(key);
    done.resolve({});
  };
  if (!database_) {
    rest();
    return done;
  }
  db_->remove(*database_, kSaveRecordObjectStore, key).onSettled([rest](const Pending<Done>&) mutable { rest(); });
  return done;
}

Pending<Done> SaveRecordStore::remove(std::string_view keyView, OwnershipCheck check) {
  std::string key(keyView);
  Pending<Done> answer;
  prepare().onSettled([this, answer, key, check](const Pending<Done>& p) mutable {
    if (p.isRejected()) {
      answer.reject(p.error());
      return;
    }
    enqueue([this, key, check]() -> Pending<Done> {
      if (check && !check()) return Pending<Done>::rejected(saveError("save_writer_ownership_lost"));
      // The tombstone is an empty record with the next revision, so it beats every copy of the key
      // that selected could see.
      SaveRecord tomb{key, "", timers_.wallClockMs(), nextRevision(key), true};
      Pending<Done> done;
      auto mirror = [this, tomb, done](bool dbStored) mutable {
        Json marker = Json::object();
        marker["revision"] = *tomb.revision;
        marker["deleted"] = true;
        // The marker is written before the text is removed. If the page stops between the two,
        // readMirror still reports a deletion, as a tombstone needs no matching fingerprint.
        StorageWriteStatus s = storage_.writeItem(StorageArea::Local, markerKey(tomb.key), js::stringify(marker));
        bool removed = s == StorageWriteStatus::Ok && storage_.removeItem(StorageArea::Local, tomb.key);
        if (!removed) {
          // The removal is refused only when the mirror step failed and the database took no
          // tombstone either.
          if (!dbStored) {
            done.reject(storageError(s == StorageWriteStatus::Ok ? StorageWriteStatus::Failed : s));
            return;
          }
          finishDeletion(tomb.key).onSettled([done](const Pending<Done>&) mutable { done.resolve({}); });
          return;
        }
        // A stale database record stays hidden by the tombstone marker until a refresh.
        if (database_ && !dbStored) {
          done.resolve({});
          return;
        }
        finishDeletion(tomb.key).onSettled([done](const Pending<Done>&) mutable { done.resolve({}); });
      };
      if (!database_) {
        mirror(false);
        return done;
      }
      db_->put(*database_, kSaveRecordObjectStore, recordJson(tomb))
          .onSettled([this, tomb, mirror](const Pending<Done>& put) mutable {
            // After a failed put, memory keeps the old record just as the database does, and the
            // marker's higher revision hides it.
            if (put.isResolved()) records_[tomb.key] = tomb;
            mirror(put.isResolved());
          });
      return done;
    }).onSettled([answer](const Pending<Done>& r) mutable {
      if (r.isResolved())
        answer.resolve({});
      else
        answer.reject(r.error());
    });
  });
  return answer;
}

// Reloads the records and then finishes deletions that stopped at the tombstone. It runs in the
// queue, so it does not meet a write or removal halfway.
Pending<Done> SaveRecordStore::refresh() {
  Pending<Done> answer;
  prepare().onSettled([this, answer](const Pending<Done>& p) mutable {
    if (p.isRejected()) {
      answer.reject(p.error());
      return;
    }
    enqueue([this]() -> Pending<Done> {
      Pending<Done> done;
      auto finish = [this, done]() mutable {
        // The keys are collected first because finishDeletion erases from records_ while the loop
        // below runs.
        std::set<std::string> candidates;
        for (const auto& [k, r] : records_) candidates.insert(k);
        for (const std::string& k : storage_.keys(StorageArea::Local)) {
          if (k.compare(0, kSaveRevisionMarkerPrefix.size(), kSaveRevisionMarkerPrefix) == 0)
            candidates.insert(k.substr(kSaveRevisionMarkerPrefix.size()));
        }
        // Starts at 1 for the loop itself. With two tombstones it is raised twice, and their two
        // steps plus the closing one bring it to 0. Without the extra count, a deletion that
        // settles at once would resolve done too early, and a run without tombstones would never
        // resolve it.
        auto pendingCount = std::make_shared<int>(1);
        auto step = [done, pendingCount]() mutable {
          if (--*pendingCount == 0) done.resolve({});
        };
        for (const std::string& k : candidates) {
          std::optional<SaveRecord> r = selected(k);
          if (!r || !r->deleted) continue;
          ++*pendingCount;
          finishDeletion(k).onSettled([step](const Pending<Done>&) mutable { step(); });
        }
        step();
      };
      if (!database_) {
        finish();
        return done;
      }
      loadRecords().onSettled([finish, done](const Pending<Done>& l) mutable {
        if (l.isRejected()) {
          done.reject(l.error());
          return;
        }
        finish();
      });
      return done;
    }).onSettled([answer](const Pending<Done>& r) mutable {
      if (r.isResolved())
        answer.resolve({});
      else
        answer.reject(r.error());
    });
  });
  return answer;
}

// Waits for the operations queued at the time of the call, not for later ones. The tail resolves
// after failures too, so the answer says that the work has ended, not that it succeeded.
Pending<Done> SaveRecordStore::flush() {
  Pending<Done> answer;
  Pending<Done> tail = queueTail_;
  tail.onSettled([answer](const Pending<Done>&) mutable { answer.resolve({}); });
  return answer;
}

}  // namespace qwib
