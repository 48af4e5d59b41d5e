/*
 * Decides whether this browser tab may write the saves of the current player, and carries save
 * reads and writes between the game and the record store. Ownership rests on two things: a lease
 * record in local storage, renewed by a timer, and, where supported, a writer lock; both belong to
 * an identity, not to a slot. prepare() comes first: it readies the store, picks the slot, takes
 * lock and lease, then migrates and prunes. A write passes the invalidation, transition and
 * ownership checks before it reaches the store, and on a full storage it drops derived backups and
 * tries again. Once another tab owns the saves, this page's writes are invalidated and a reload is
 * needed to write again.
 */
#include "game/persistence/persistence_controller.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/base/stable_order.h"
#include "game/browser/page_events.h"
#include "game/browser/random_ids.h"
#include "game/browser/storage.h"
#include "game/browser/storage_failure.h"
#include "game/browser/timers.h"
#include "game/browser/windows.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_record_store.h"

namespace qwib {

namespace {

constexpr std::string_view kTabIdKey = "qwib_save_browser_tab_id";
constexpr std::string_view kTabInstanceKey = "qwib_save_browser_tab_instance";
constexpr std::string_view kSignOutKey = "qwib_explicit_sign_out";
constexpr std::string_view kActiveIdentityKey = "qwib_active_persistence_identity";
// With 20 attempts there are at most 19 waits of 100 ms between them, so a take-over gives up
// after about 1.9 seconds plus the time the lock requests take themselves.
constexpr int kTakeOverAttempts = 20;
constexpr double kTakeOverRetryMs = 100;

// The text ends up in the status or as an error code, so it must not be empty: a null pointer, an
// empty message and an exception not derived from std::exception all become "persistence_failed".
std::string errorText(const std::exception_ptr& e) {
  if (!e) return "persistence_failed";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    std::string text = x.what();
    return text.empty() ? "persistence_failed" : text;
  } catch (...) {
    return "persistence_failed";
  }
}

// Keys with these prefixes may be deleted to make room when storage is full, so a key holding the
// sole copy of something must not start with either.
bool isDerivedBackupKey(std::string_view key) {
  return key.starts_with("qwib_save_last_safe") || key.starts_with("qwib_save_unsafe_recovery");
}

// The namespace part a scoped backup key ends with ("_local_slot_1", "_guest_u_slot_2"), or empty.
std::string backupNamespace(std::string_view key) {
  // The slot must be one character at the very end, as "_slot_" takes six characters and the digit
  // the seventh. For "qwib_save_last_safe_guest_ab_slot_2" the last underscore before the slot
  // precedes "ab", and the six characters before that are "_guest", so the result is
  // "_guest_ab_slot_2".
  size_t slot = key.rfind("_slot_");
  if (slot == std::string_view::npos || slot + 7 != key.size()) return "";
  std::string_view head = key.substr(0, slot);
  size_t user = head.rfind('_');
  if (user == std::string_view::npos) return "";
  size_t start = user;
  if (head.substr(0, user).size() >= 6 && head.substr(user - 6, 6) == "_guest") start = user - 6;
  return std::string(key.substr(start));
}

// A backup that is missing, unreadable or has no finite time counts as 0, which sorts it as the
// oldest when room is made.
double capturedAtOf(Storage& storage, const std::string& key) {
  StorageRead r = storage.getItem(StorageArea::Local, key);
  if (!r.ok || !r.value) return 0;
  Json j = readJsonText(*r.value);
  if (!j.is_object() || !j.contains("capturedAt") || !j["capturedAt"].is_number()) return 0;
  double v = j["capturedAt"].get<double>();
  return std::isfinite(v) ? v : 0;
}

// A context without an account type is the local player and passes. Callers replace a context that
// fails this test with the current one instead of reporting an error.
bool wellFormed(const WriteContext& c) {
  if (c.accountType && *c.accountType != "guest" && *c.accountType != "registered") return false;
  return c.slot >= 1 && c.slot <= 3;
}

}  // namespace

PersistenceController::PersistenceController(SaveRecordStore& store, PersistenceControllerPorts ports)
    : store_(store), ports_(std::move(ports)), lock_(ports_.locks) {
  // The added constant keeps the seed from being zero when the clock reads 0: the shift and xor
  // steps in newId() would turn a zero state into zero forever.
  idState_ = static_cast<uint64_t>(ports_.timers ? ports_.timers->wallClockMs() : 0) * 2654435761u + 0x9E3779B9u;
  // A reloaded tab keeps its id, so it claims its own live lease at once.
  bool reloaded = ports_.pageEvents && ports_.pageEvents->navigationType() == NavigationType::Reload;
  StorageRead stored = ports_.storage->getItem(StorageArea::Session, kTabIdKey);
  if (reloaded && stored.ok && stored.value && !stored.value->empty()) {
    tabId_ = *stored.value;
  } else {
    // Outside a reload the stored id is not reused. Browsers copy session storage into a
    // duplicated tab, and two tabs with the same id would each pass the owner test in claim() on
    // the other's lease.
    tabId_ = newId();
    ports_.storage->setItem(StorageArea::Session, kTabIdKey, tabId_);
  }
  // The instance id is new for each controller, even when the tab id is kept. Overwriting the
  // stored one makes an earlier controller in the same tab fail isCurrentInstance() and stop
  // renewing or writing.
  instanceId_ = newId();
  ports_.storage->setItem(StorageArea::Session, kTabInstanceKey, instanceId_);

  if (ports_.pageEvents) {
    // Browsers send storage events to the other pages, not to the one that made the change, so
    // this reacts when another tab takes or removes the lease without waiting for the next timer
    // tick. The key is null when the whole storage was cleared.
    pageListeners_.push_back(ports_.pageEvents->onStorage([this](const StorageChange& change) {
      if (change.key && tabLeaseKey_ && *change.key == *tabLeaseKey_) maintainOwnership();
    }));
    pageListeners_.push_back(ports_.pageEvents->onPageHide([this] { beginExit(); }));
    // A page restored from the back/forward cache keeps its memory, but beginExit() may have
    // removed its lease. Both exit flags must be cleared first, because maintainOwnership()
    // returns at once while unloading_ is set.
    pageListeners_.push_back(ports_.pageEvents->onPageShow([this](bool persisted) {
      if (!persisted) return;
      unloading_ = false;
      leaseReleasedForExit_ = false;
      maintainOwnership();
    }));
  }
  if (ports_.windows) {
    // Setting the flag is enough here: it stops lease maintenance and lets flush("exit") settle
    // the writes and release ownership. The lease itself stays until then.
    closeListener_ = ports_.windows->addEventListener("qwib-desktop-close-requested",
                                                      [this](const WindowEvent&) { unloading_ = true; });
  }
}

// The listeners and the timer callback capture this, so they have to be detached before the object
// goes.
PersistenceController::~PersistenceController() {
  if (ports_.pageEvents)
    for (int id : pageListeners_) ports_.pageEvents->removeListener(id);
  if (ports_.windows && closeListener_) ports_.windows->removeEventListener(closeListener_);
  if (maintenanceTimer_) ports_.timers->clearTimer(maintenanceTimer_);
}

std::string PersistenceController::newId() {
  if (ports_.randomIds) {
    if (auto uuid = ports_.randomIds->randomUuid()) return *uuid;
  }
  // Fallback without a UUID source: an xorshift step gives the random part, written in base 36
  // with the lowest digit first, after the clock time. The state carries over, so two ids made in
  // the same millisecond still differ in that part.
  idState_ ^= idState_ << 13;
  idState_ ^= idState_ >> 7;
  idState_ ^= idState_ << 17;
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string random;
  for (uint64_t v = idState_ >> 12; v; v /= 36) random += digits[v % 36];
  return js::numberToString(ports_.timers->wallClockMs()) + "-" + random;
}

// ---- identity, keys and contexts

std::optional<PersistenceIdentity> PersistenceController::resolveIdentity() {
  // A live session wins over anything stored, even over the sign-out mark. Without one, the mark
  // hides the remembered identity and the player counts as local.
  if (ports_.session) {
    if (auto session = ports_.session()) return session;
  }
  StorageRead signOut = ports_.storage->getItem(StorageArea::Local, kSignOutKey);
  // The presence of the key decides, not its content, so even an empty value counts as signed out.
  if (signOut.ok && signOut.value) return std::nullopt;
  StorageRead stored = ports_.storage->getItem(StorageArea::Local, kActiveIdentityKey);
  // The length is tested before parsing, so an oversized value costs no parse and simply means no
  // identity.
  if (!stored.ok || !stored.value || stored.value->size() > 4096) return std::nullopt;
  Json j = readJsonText(*stored.value);
  if (!j.is_object()) return std::nullopt;
  auto type = j.find("accountType");
  auto user = j.find("userId");
  if (type == j.end() || user == j.end() || !type->is_string() || !user->is_string()) return std::nullopt;
  std::string t = type->get<std::string>();
  std::string u = user->get<std::string>();
  if ((t != "guest" && t != "registered") || u.empty()) return std::nullopt;
  return PersistenceIdentity{t, u};
}

// The local player's slot 1 uses the plain save key, while slot 2 becomes
// "qwib_save_local_slot_2". A guest "u" in slot 2 gets "qwib_save_guest_u_slot_2". These strings
// locate existing saves, so changing one makes the saves under it unreachable.
std::string PersistenceController::slotStorageKey(const std::optional<PersistenceIdentity>& identity, int slot) {
  std::string n = std::to_string(slot);
  if (!identity) return slot == 1 ? std::string(kSaveStorageKey) : "qwib_save_local_slot_" + n;
  if (identity->accountType == "guest") return "qwib_save_guest_" + identity->userId + "_slot_" + n;
  return "qwib_save_registered_" + identity->userId + "_slot_" + n;
}

// The key has no slot in it: one lease covers all slots of an identity, so changing the slot does
// not require a new lease.
std::string PersistenceController::leaseKey(const std::optional<PersistenceIdentity>& identity) {
  if (!identity) return "qwib_save_active_tab_local";
  return "qwib_save_active_tab_" + identity->accountType + "_" + identity->userId;
}

// The guest key carries a type marker and the registered key does not, so a guest and a registered
// user with the same id keep separate choices.
std::string PersistenceController::activeSlotKey(const std::optional<PersistenceIdentity>& identity) {
  if (!identity) return "qwib_active_character_slot";
  if (identity->accountType == "guest") return "qwib_active_character_slot_guest_" + identity->userId;
  return "qwib_active_character_slot_" + identity->userId;
}

WriteContext PersistenceController::contextFor(const std::optional<PersistenceIdentity>& identity, int slot,
                                               std::string_view key) {
  WriteContext c;
  c.slot = slot;
  if (identity) {
    c.accountType = identity->accountType;
    c.userId = identity->userId;
  }
  c.remoteEligible = false;  // server saves come with sync
  // The main save key stands for "the save of this slot" and is mapped to the slot's own key. Any
  // other key is used as given, and guardedLocalWrite() later rejects it if it does not belong to
  // one of the identity's slots.
  if (key == kSaveStorageKey) {
    c.storageKey = slotStorageKey(identity, slot);
    c.namespaceKey = identity ? identity->accountType + ":" + identity->userId + ":slot:" + std::to_string(slot)
                              : "local:slot:" + std::to_string(slot);
  } else {
    c.storageKey = std::string(key);
    c.namespaceKey = "local-key:" + std::string(key);
  }
  return c;
}

WriteContext PersistenceController::currentContext(std::string_view key) {
  return contextFor(resolveIdentity(), activeSlot_, key);
}

// The result holds its own strings, so a caller can keep it and still write to the slot it was
// taken from after activeSlot_ has changed. If the identity changes meanwhile, the write is
// rejected instead.
std::optional<WriteContext> PersistenceController::captureWriteContext(std::string_view key) {
  return currentContext(key);
}

// Base key "qwib_save_last_safe" in slot 2 gives "..._guest_u_slot_2" for guest "u" and
// "..._local_slot_2" without an identity. An empty base key gives just the ending, which
// pruneDerivedBackups() compares with backupNamespace(), so the two must keep the same format.
std::string PersistenceController::getRecoveryKey(std::string_view baseKey, const WriteContext* context) {
  WriteContext c = context && wellFormed(*context) ? *context : currentContext(kSaveStorageKey);
  std::string u = c.userId.value_or("local");
  std::string n = std::to_string(c.slot);
  if (c.accountType && *c.accountType == "guest") return std::string(baseKey) + "_guest_" + u + "_slot_" + n;
  return std::string(baseKey) + "_" + u + "_slot_" + n;
}

// ---- slots and flags

bool PersistenceController::isSlotAllowed(int slot) {
  // Registered accounts may use all three slots whatever the limit port says. For others a missing
  // port means a limit of 1.
  if (slot < 1 || slot > 3) return false;
  auto identity = resolveIdentity();
  if (identity && identity->accountType == "registered") return true;
  int limit = ports_.slotLimit ? ports_.slotLimit() : 1;
  return slot <= limit;
}

std::vector<int> PersistenceController::getAvailableSlots() {
  int limit = ports_.slotLimit ? ports_.slotLimit() : 1;
  if (limit >= 3) return {1, 2, 3};
  return {1};
}

void PersistenceController::loadActiveSlot() {
  auto identity = resolveIdentity();
  std::string key = activeSlotKey(identity);
  StorageRead stored = ports_.storage->getItem(StorageArea::Local, key);
  int slot = 1;
  // Anything but "2" or "3", including a missing or damaged value, means slot 1.
  if (stored.ok && stored.value && (*stored.value == "2" || *stored.value == "3")) slot = (*stored.value)[0] - '0';
  int allowed = isSlotAllowed(slot) ? slot : 1;
  // The stored choice is rewritten only when the slot was refused: a stored "3" under a limit of 1
  // becomes "1". A damaged value already reads as slot 1 and is left as it is.
  if (stored.ok && stored.value && *stored.value != std::to_string(allowed) && allowed != slot)
    ports_.storage->setItem(StorageArea::Local, key, std::to_string(allowed));
  activeSlot_ = allowed;
}

bool PersistenceController::hasSlotFlag(std::string_view baseKey) {
  WriteContext c = currentContext(kSaveStorageKey);
  StorageRead scoped = ports_.storage->getItem(StorageArea::Local, getRecoveryKey(baseKey, &c));
  if (scoped.ok && scoped.value == std::optional<std::string>("true")) return true;
  // Only slot 1 falls back to the unscoped key; for other slots that flag would belong to a
  // different character.
  if (c.slot != 1) return false;
  StorageRead plain = ports_.storage->getItem(StorageArea::Local, baseKey);
  return plain.ok && plain.value == std::optional<std::string>("true");
}

void PersistenceController::setSlotFlag(std::string_view baseKey) {
  WriteContext c = currentContext(kSaveStorageKey);
  ports_.storage->setItem(StorageArea::Local, getRecoveryKey(baseKey, &c), "true");
  // Slot 1 keeps the unscoped key in step with the scoped one. removeSlotFlag() must likewise
  // clear both, or hasSlotFlag() would still find the plain one.
  if (c.slot == 1) ports_.storage->setItem(StorageArea::Local, baseKey, "true");
}

void PersistenceController::removeSlotFlag(std::string_view baseKey) {
  WriteContext c = currentContext(kSaveStorageKey);
  ports_.storage->removeItem(StorageArea::Local, getRecoveryKey(baseKey, &c));
  if (c.slot == 1) ports_.storage->removeItem(StorageArea::Local, baseKey);
}

Pending<Done> PersistenceController::activateSlot(int slot) {
  if (!isSlotAllowed(slot)) return Pending<Done>::rejected(saveError("character_slot_locked"));
  WriteContext c = contextFor(resolveIdentity(), slot, kSaveStorageKey);
  // Ownership is checked before anything changes, so a refused switch leaves both the stored
  // choice and activeSlot_ alone. The check may itself claim a free or expired lease.
  if (!checkOwnership(c)) return Pending<Done>::rejected(saveError("save_active_in_another_tab"));
  ports_.storage->setItem(StorageArea::Local, activeSlotKey(resolveIdentity()), std::to_string(slot));
  activeSlot_ = slot;
  return Pending<Done>::resolved({});
}

// ---- status

void PersistenceController::notify() {
  // The listeners are copied first because one may subscribe or unsubscribe while it runs, which
  // would disturb the loop over the map. One removed during a round is therefore still called in
  // that round.
  std::vector<std::function<void(const PersistenceControllerStatus&)>> listeners;
  for (auto& [id, l] : statusListeners_) listeners.push_back(l);
  for (auto& l : listeners) l(status_);
}

// The listener is called once immediately, so it need not fetch the starting status. The returned
// function captures this and must not be called after the controller is destroyed; calling it
// twice does no harm.
std::function<void()> PersistenceController::onStatusChange(
    std::function<void(const PersistenceControllerStatus&)> listener) {
  int id = nextListener_++;
  statusListeners_.emplace(id, listener);
  listener(status_);
  return [this, id] { statusListeners_.erase(id); };
}

void PersistenceController::setError(std::optional<std::string> error) {
  // errorSince marks the start of an unbroken run of errors: a second error replaces the text but
  // keeps the time, and clearing the error resets it to 0.
  if (error && !status_.error) status_.errorSince = ports_.timers->wallClockMs();
  if (!error) status_.errorSince = 0;
  status_.error = std::move(error);
  notify();
}

void PersistenceController::onWriteInvalidated(std::function<void()> listener) {
  // Invalidation happens once and lasts, so a listener that arrives late is called right away
  // instead of being stored for an event that will not come again.
  if (invalidated_) {
    listener();
    return;
  }
  invalidationListeners_.push_back(std::move(listener));
}

// None of the methods here sets invalidated_ back: the state in memory may be older than what
// another tab saved, so writing resumes only after a reload. The list is moved out before the
// calls, so each listener runs once.
void PersistenceController::invalidateRuntimeWrites() {
  if (invalidated_) return;
  invalidated_ = true;
  auto listeners = std::move(invalidationListeners_);
  invalidationListeners_.clear();
  for (auto& l : listeners) l();
}

// Writes are invalidated before the status goes out, so listeners see them already stopped.
// Passing false clears the notice but does not bring writing back.
void PersistenceController::setAnotherTabActive(bool active) {
  if (active) invalidateRuntimeWrites();
  if (status_.anotherTabActive == active) return;
  status_.anotherTabActive = active;
  notify();
}

// While locked, write() rejects with "persistence_transition_active". The lock is a flag, not a
// counter: after two begin calls a single endTransition() opens it.
void PersistenceController::beginTransition() {
  if (status_.transitionLocked) return;
  status_.transitionLocked = true;
  notify();
}

void PersistenceController::endTransition() {
  status_.transitionLocked = false;
  notify();
}

void PersistenceController::reload() {
  if (ports_.windows) ports_.windows->reload();
}

// ---- the tab lease

bool PersistenceController::isCurrentInstance() {
  StorageRead r = ports_.storage->getItem(StorageArea::Session, kTabInstanceKey);
  // If session storage cannot be read, the page counts as current, since otherwise a blocked
  // storage would stop it from ever saving. A readable storage with no id or another id means a
  // newer instance has taken over.
  if (!r.ok) return true;
  return r.value == std::optional<std::string>(instanceId_);
}

// Null covers a missing, oversized or malformed lease, and claim() treats it as free. An absent
// instance id is accepted and left empty.
std::optional<TabLease> PersistenceController::readLease(const std::string& key) {
  StorageRead r = ports_.storage->getItem(StorageArea::Local, key);
  if (!r.ok || !r.value || r.value->size() > 4096) return std::nullopt;
  Json j = readJsonText(*r.value);
  if (!j.is_object()) return std::nullopt;
  auto owner = j.find("ownerId");
  auto expires = j.find("expiresAt");
  if (owner == j.end() || !owner->is_string() || expires == j.end() || !expires->is_number()) return std::nullopt;
  double e = expires->get<double>();
  if (!std::isfinite(e)) return std::nullopt;
  TabLease lease{e, "", owner->get<std::string>()};
  auto instance = j.find("instanceId");
  if (instance != j.end() && instance->is_string()) lease.instanceId = instance->get<std::string>();
  return lease;
}

bool PersistenceController::writeLease(const std::string& key) {
  Json j = Json::object();
  j["expiresAt"] = ports_.timers->wallClockMs() + kTabLeaseMs;
  j["instanceId"] = instanceId_;
  j["ownerId"] = tabId_;
  std::string text = js::stringify(j);
  StorageWriteStatus s = ports_.storage->writeItem(StorageArea::Local, key, text);
  // A full storage must not cost the tab its ownership, so backup groups are dropped one at a time
  // until the lease fits. The loop ends when pruning removes nothing.
  for (int stage = 0; s == StorageWriteStatus::Quota && pruneDerivedBackups(stage); ++stage)
    s = ports_.storage->writeItem(StorageArea::Local, key, text);
  return s == StorageWriteStatus::Ok;
}

// The lock is tested first, then the lease. With renew, a live lease of another tab is overridden
// if this tab holds the lock, because a page that is gone can leave a lease behind but not a lock.
// Without a windows port there are no rival tabs and the claim succeeds.
bool PersistenceController::claim(const WriteContext& context, bool renew) {
  if (!ports_.windows) return true;
  if (!isCurrentInstance()) return false;
  std::optional<PersistenceIdentity> identity;
  if (context.accountType && context.userId) identity = PersistenceIdentity{*context.accountType, *context.userId};
  std::string key = leaseKey(identity);
  if (tabLeaseKey_ && *tabLeaseKey_ != key) releaseOwnership();
  tabLeaseKey_ = key;
  if (!maintenanceTimer_)
    maintenanceTimer_ = ports_.timers->setInterval(kTabLeaseMaintenanceMs, [this] { maintainOwnership(); });
  if (lock_.supported() && !lock_.owns(key)) {
    setAnotherTabActive(true);
    return false;
  }
  double now = ports_.timers->wallClockMs();
  auto lease = readLease(key);
  // With the clock at 1000, a foreign lease expiring at 1500 refuses the claim, while one that
  // expired at 900, or one with this tab's id, is overwritten.
  if (lease && lease->expiresAt > now && lease->ownerId != tabId_ && !(renew && lock_.owns(key))) {
    setAnotherTabActive(true);
    return false;
  }
  if (!writeLease(key)) {
    // If the lease cannot be stored, the lock alone still proves ownership. Without the lock there
    // is no proof and the tab counts as not owning.
    bool owned = lock_.owns(key);
    setAnotherTabActive(!owned);
    return owned;
  }
  // The lease is read back because another tab may have written its own between the check and the
  // write; the record that remains decides.
  auto back = readLease(key);
  bool owned = back && back->ownerId == tabId_ && back->instanceId == instanceId_;
  setAnotherTabActive(!owned);
  return owned;
}

bool PersistenceController::checkOwnership(const WriteContext& context) {
  if (invalidated_ || !isCurrentInstance()) return false;
  std::optional<PersistenceIdentity> identity;
  if (context.accountType && context.userId) identity = PersistenceIdentity{*context.accountType, *context.userId};
  std::string key = leaseKey(identity);
  if (lock_.supported() && !lock_.owns(key)) return false;
  // The page's last writes need no lease (claiming one would leave it behind for the next tab).
  if (leaseReleasedForExit_) return tabLeaseKey_ == key;
  // A live lease of this very instance passes without a write. If it is missing, expired or
  // foreign, claim() decides, and a refusal there also invalidates this page's writes.
  auto lease = readLease(key);
  if (tabLeaseKey_ == key && lease && lease->ownerId == tabId_ && lease->instanceId == instanceId_ &&
      lease->expiresAt > ports_.timers->wallClockMs())
    return true;
  return claim(context, false);
}

// Waits for the guarded writes in progress, then for a flush of the store. It resolves even if
// those fail, because callers need to know that writing has stopped, not that it succeeded.
Pending<Done> PersistenceController::settleLocalWrites() {
  Pending<Done> done;
  if (localWrites_ == 0) {
    store_.flush().onSettled([done](const Pending<Done>&) mutable { done.resolve({}); });
    return done;
  }
  localWriteWaiters_.push_back(done);
  Pending<Done> flushed;
  done.onSettled([this, flushed](const Pending<Done>&) mutable {
    store_.flush().onSettled([flushed](const Pending<Done>&) mutable { flushed.resolve({}); });
  });
  return flushed;
}

// Resolving does not mean the lock was obtained: callers must check owns() or go through claim().
// It rejects only when the refresh after a new acquisition fails, and then the lock is given back.
Pending<Done> PersistenceController::acquireWriterLock(const WriteContext& context) {
  std::optional<PersistenceIdentity> identity;
  if (context.accountType && context.userId) identity = PersistenceIdentity{*context.accountType, *context.userId};
  std::string key = leaseKey(identity);
  // The old identity's ownership goes before the new lock is requested. release() names no key, so
  // leaving this to claim() would also drop the lock just obtained.
  if (tabLeaseKey_ && *tabLeaseKey_ != key) releaseOwnership();
  if (!lock_.supported()) return Pending<Done>::resolved({});
  Pending<Done> done;
  auto take = [this, key, done]() mutable {
    bool held = lock_.owns(key);
    lock_.acquire(key).onSettled([this, key, done, held](const Pending<bool>& r) mutable {
      if (held || !r.isResolved() || !r.value()) {
        done.resolve({});
        return;
      }
      // Newly held: see what the previous owner wrote.
      store_.refresh().onSettled([this, done](const Pending<Done>& f) mutable {
        if (f.isRejected()) {
          lock_.release();
          done.reject(f.error());
          return;
        }
        done.resolve({});
      });
    });
  };
  // An invalidated page may still have writes under way; they settle first, so that the refresh
  // after acquiring reads their result.
  if (invalidated_)
    settleLocalWrites().onSettled([take](const Pending<Done>&) mutable { take(); });
  else
    take();
  return done;
}

void PersistenceController::releaseOwnership() {
  lock_.release();
  if (tabLeaseKey_) {
    auto lease = readLease(*tabLeaseKey_);
    // The lease is removed only if it is still this instance's own; another tab may have replaced
    // it, and deleting that record would leave its owner without a lease.
    if (lease && lease->ownerId == tabId_ && lease->instanceId == instanceId_)
      ports_.storage->removeItem(StorageArea::Local, *tabLeaseKey_);
  }
  tabLeaseKey_.reset();
  if (maintenanceTimer_) ports_.timers->clearTimer(maintenanceTimer_);
  maintenanceTimer_ = 0;
}

// The page is going: its lease goes at once, in this task, because nothing asynchronous (the last
// writes settling) finishes before the page is gone. The next tab's maintenance then claims the saves
// instead of waiting out the lease; the writer lock, held until the page ends, still keeps it off
// while the last writes land.
void PersistenceController::beginExit() {
  unloading_ = true;
  if (leaseReleasedForExit_ || !tabLeaseKey_ || invalidated_) return;
  auto lease = readLease(*tabLeaseKey_);
  if (!lease || lease->ownerId != tabId_ || lease->instanceId != instanceId_) return;
  ports_.storage->removeItem(StorageArea::Local, *tabLeaseKey_);
  leaseReleasedForExit_ = true;
}

// Run by the timer, by lease changes from other tabs and when a cached page returns. Without the
// lock it tries to get it; with its own lease it renews; with a live foreign lease it steps back;
// with a missing or expired one it claims again.
void PersistenceController::maintainOwnership() {
  if (unloading_ || !isCurrentInstance()) return;
  WriteContext c = currentContext(kSaveStorageKey);
  std::optional<PersistenceIdentity> identity;
  if (c.accountType && c.userId) identity = PersistenceIdentity{*c.accountType, *c.userId};
  std::string key = leaseKey(identity);
  auto claimAndReload = [this, c]() {
    bool wasInvalidated = invalidated_;
    // An invalidated page that regains ownership still holds old state in memory, so it reloads to
    // start from what is stored now.
    if (claim(c, false) && wasInvalidated) reload();
  };
  if (lock_.supported() && !lock_.owns(key)) {
    // Before preparation is ready the lock may simply not have been granted yet, so its absence
    // then is no reason to end writing for this page.
    if (status_.preparation == "ready") invalidateRuntimeWrites();
    acquireWriterLock(c).onSettled([this, c](const Pending<Done>& r) {
      if (r.isRejected()) {
        setError(errorText(r.error()));
        return;
      }
      std::optional<PersistenceIdentity> id;
      if (c.accountType && c.userId) id = PersistenceIdentity{*c.accountType, *c.userId};
      if (!lock_.owns(leaseKey(id))) return;
      if (claim(c, false) && invalidated_) reload();
    });
    return;
  }
  if (tabLeaseKey_ != key) {
    claimAndReload();
    return;
  }
  double now = ports_.timers->wallClockMs();
  auto lease = readLease(key);
  if (lease && lease->ownerId == tabId_ && lease->instanceId == instanceId_) {
    // A failed renewal is tolerated while the lock is held, as the lock alone keeps other tabs out
    // where it is supported.
    if (!writeLease(key) && !lock_.owns(key)) setAnotherTabActive(true);
    return;
  }
  // Another tab has put its lease over this one, as takeOverTabOwnership() does. The lock is
  // released only after this page's writes have settled, and the other tab keeps asking for it in
  // the meantime.
  if (lease && lease->expiresAt > now) {
    setAnotherTabActive(true);
    settleLocalWrites().onSettled([this](const Pending<Done>&) { lock_.release(); });
    return;
  }
  claimAndReload();
}

// Takes the saves even from a live owner. The lease is overwritten first, which makes the other
// tab's maintenanceOwnership step give up its lock, and this tab then asks for the lock
// repeatedly. This page's own writes are invalidated beforehand, so a true answer still calls for
// a reload.
Pending<bool> PersistenceController::takeOverTabOwnership() {
  if (!ports_.windows) return Pending<bool>::resolved(true);
  if (!isCurrentInstance()) return Pending<bool>::resolved(false);
  invalidateRuntimeWrites();
  Pending<bool> answer;
  settleLocalWrites().onSettled([this, answer](const Pending<Done>&) mutable {
    WriteContext c = currentContext(kSaveStorageKey);
    std::optional<PersistenceIdentity> identity;
    if (c.accountType && c.userId) identity = PersistenceIdentity{*c.accountType, *c.userId};
    std::string key = leaseKey(identity);
    tabLeaseKey_ = key;
    auto ours = [this, key] {
      auto back = readLease(key);
      return back && back->ownerId == tabId_ && back->instanceId == instanceId_;
    };
    bool written = writeLease(key) && ours();
    if (!written) {
      for (int stage = 0; !written && pruneDerivedBackups(stage); ++stage) written = writeLease(key) && ours();
    }
    if (!written) {
      answer.resolve(false);
      return;
    }
    if (!lock_.supported()) {
      setAnotherTabActive(false);
      answer.resolve(true);
      return;
    }
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [this, answer, key, attempt](int left) mutable {
      lock_.acquire(key).onSettled([this, answer, key, attempt, left](const Pending<bool>& r) mutable {
        bool held = r.isResolved() && r.value();
        // The last attempt settles the answer either way, so the caller is not left waiting when
        // the other tab does not let go.
        if (held || left <= 1) {
          setAnotherTabActive(!held);
          answer.resolve(held);
          *attempt = nullptr;  // ends the cycle of the retry closure
          return;
        }
        ports_.timers->setTimeout(kTakeOverRetryMs, [attempt, left] {
          if (*attempt) (*attempt)(left - 1);
        });
      });
    };
    (*attempt)(kTakeOverAttempts);
  });
  return answer;
}

// Unlike a take-over this respects a live foreign lease, since claim() runs without renew. The
// outcome of the lock request needs no check here, because claim() tests the lock itself.
Pending<bool> PersistenceController::retryTabOwnership() {
  invalidateRuntimeWrites();
  WriteContext c = currentContext(kSaveStorageKey);
  Pending<bool> answer;
  acquireWriterLock(c).onSettled([this, c, answer](const Pending<Done>&) mutable { answer.resolve(claim(c, false)); });
  return answer;
}

// ---- quota: derived backups in stages

bool PersistenceController::pruneDerivedBackups(int stage) {
  // Frees one group of backups per call, the current player and slot first, then the others from
  // oldest to newest. With other groups last captured at 500 and 200, successive calls clear the
  // current group, then 200, then 500. False means nothing could be freed, which ends the callers'
  // retry loops.
  std::string current = getRecoveryKey("", nullptr);
  std::map<std::string, std::vector<std::string>> groups;
  for (const std::string& key : ports_.storage->keys(StorageArea::Local)) {
    if (!isDerivedBackupKey(key)) continue;
    groups[backupNamespace(key)].push_back(key);
  }
  std::vector<std::string> order;
  if (groups.count(current)) order.push_back(current);
  std::vector<std::pair<double, std::string>> others;
  for (const auto& [ns, keys] : groups) {
    if (ns == current) continue;
    double newest = 0;
    // A group is as old as its newest backup: captures at 200 and 900 make it 900. Groups with
    // equal times are ordered by name, through the comparison of the pairs.
    for (const std::string& k : keys) newest = std::max(newest, capturedAtOf(*ports_.storage, k));
    others.emplace_back(newest, ns);
  }
  stableSortBy(others, std::less<>());
  for (const auto& [t, ns] : others) order.push_back(ns);
  // Each call removes the first namespace still holding backups, so the stages follow whatever is left.
  if (stage < 0 || order.empty()) return false;
  // A storage that refuses the removals has nothing to give: stop there rather than retry forever.
  bool removed = false;
  // The removal stands left of the || so that it runs for each key of the group, even after one
  // has succeeded.
  for (const std::string& key : groups[order.front()])
    removed = ports_.storage->removeItem(StorageArea::Local, key) || removed;
  return removed;
}

// ---- writes

Pending<Done> PersistenceController::writeWithPruning(const std::string& key, const std::string& text, int stage) {
  Pending<Done> done;
  WriteContext c = currentContext(kSaveStorageKey);
  // The store receives the ownership check as a callback bound to the context of this moment, so a
  // later change of identity does not alter whose lease is tested.
  store_.write(key, text, [this, c] { return checkOwnership(c); })
      .onSettled([this, done, key, text, stage](const Pending<bool>& r) mutable {
        if (r.isResolved()) {
          done.resolve({});
          return;
        }
        // Only a quota failure is retried, and only if pruning removed something. Since each retry
        // uses up at least one backup key, the recursion ends once there are none left to remove.
        if (!isQuotaFailure(r.error()) || !pruneDerivedBackups(stage)) {
          done.reject(r.error());
          return;
        }
        writeWithPruning(key, text, stage + 1).onSettled([done](const Pending<Done>& again) mutable {
          if (again.isResolved())
            done.resolve({});
          else
            done.reject(again.error());
        });
      });
  return done;
}

Pending<Done> PersistenceController::guardedLocalWrite(std::string_view keyView, std::string_view text) {
  std::string key(keyView);
  auto identity = resolveIdentity();
  bool inScope = false;
  // The key must be one of the current identity's three slot keys, or one of them followed by "_"
  // and more. For guest "u", "qwib_save_guest_u_slot_2_x" passes, while a key captured under
  // another identity is rejected.
  for (int slot = 1; slot <= 3 && !inScope; ++slot) {
    std::string slotKey = slotStorageKey(identity, slot);
    inScope = key == slotKey || key.starts_with(slotKey + "_");
  }
  if (!inScope) return Pending<Done>::rejected(saveError("save_identity_changed_during_write"));
  // Counted before the write starts, so settleLocalWrites() sees it from the beginning, including
  // the time spent on pruning and retries.
  ++localWrites_;
  Pending<Done> result = writeWithPruning(key, std::string(text), 0);
  result.onSettled([this](const Pending<Done>&) {
    if (--localWrites_ > 0) return;
    // Failed writes count down too, so waiters cannot hang on one. The list is moved out first
    // because a resumed waiter may start another write and add new waiters, which belong to the
    // next round.
    auto waiters = std::move(localWriteWaiters_);
    localWriteWaiters_.clear();
    for (auto& w : waiters) w.resolve({});
  });
  return result;
}

// The key is used as given, with no slot mapping or scope test; the removal is guarded by
// ownership for the current identity alone.
Pending<Done> PersistenceController::guardedLocalRemove(std::string_view key) {
  WriteContext c = currentContext(kSaveStorageKey);
  return store_.remove(key, [this, c] { return checkOwnership(c); });
}

// Reading needs no ownership, so a tab that may not write can still show the save. A store that is
// not readable throws here instead of returning an empty result that would look like a new game.
SaveRead PersistenceController::read(std::string_view key, const WriteContext* context) {
  try {
    store_.assertReadable();
  } catch (const SaveError&) {
    throw;
  } catch (...) {
    // The save path knows save errors: the storage's failure keeps its text as the code.
    throw SaveError(errorText(std::current_exception()));
  }
  WriteContext c = context && wellFormed(*context) ? *context : currentContext(key);
  return SaveRead::stored(store_.read(c.storageKey));
}

Pending<Done> PersistenceController::write(std::string_view key, std::string_view text, const WriteContext* context) {
  if (invalidated_) return Pending<Done>::rejected(saveError("save_snapshot_requires_reload"));
  if (status_.transitionLocked) return Pending<Done>::rejected(saveError("persistence_transition_active"));
  WriteContext c = context && wellFormed(*context) ? *context : currentContext(key);
  // Ownership is tested up front only for the main save; other keys rely on the check handed to
  // the store. A refusal invalidates the page, so the first failed save reports
  // "save_active_in_another_tab" and later ones "save_snapshot_requires_reload".
  if (key == kSaveStorageKey && !checkOwnership(c)) {
    setAnotherTabActive(true);
    return Pending<Done>::rejected(saveError("save_active_in_another_tab"));
  }
  return guardedLocalWrite(c.storageKey, text);
}

Pending<Done> PersistenceController::flush(std::string_view mode) {
  // The mode "exit" has an effect only once the page is known to be closing. Otherwise it is an
  // ordinary flush, so ownership is not given up by a page that stays open.
  if (mode != "exit" || !unloading_) return store_.flush();
  Pending<Done> done;
  settleLocalWrites().onSettled([this, done](const Pending<Done>&) mutable {
    // The order matters: the last writes settle while the lock is held, then new ones are shut
    // out, and only then may another tab take over.
    invalidateRuntimeWrites();
    releaseOwnership();
    done.resolve({});
  });
  return done;
}

// ---- preparation

Pending<Done> PersistenceController::prepare() {
  // Calls made during preparation share one result, and later ones resolve at once. The result
  // resolves even on failure; the caller finds the reason in the status error.
  if (status_.preparation == "ready") return Pending<Done>::resolved({});
  if (preparing_ && !preparing_->settled()) return *preparing_;
  Pending<Done> done;
  preparing_ = done;
  status_.preparation = "preparing";
  status_.error.reset();
  status_.errorSince = 0;
  notify();
  auto finish = [this, done](std::exception_ptr error) mutable {
    // Preparation becomes "ready" after a failure as well, so the game can go on and show the
    // error instead of waiting.
    status_.preparation = "ready";
    auto identity = resolveIdentity();
    if (identity) runtimeIdentity_ = identity->userId;
    if (error) {
      setError(errorText(error));
    } else {
      notify();
    }
    done.resolve({});
  };
  store_.prepare().onSettled([this, finish](const Pending<Done>& p) mutable {
    status_.mirrorOnly = store_.mirrorOnlyReason().has_value();
    const std::exception_ptr storeFailure = p.isRejected() ? p.error() : nullptr;
    // The slot must be loaded before the context is built, because currentContext() takes the slot
    // from activeSlot_.
    loadActiveSlot();
    WriteContext c = currentContext(kSaveStorageKey);
    // Ownership is settled even over a failed store: a tab behind another is told so, whatever it read.
    acquireWriterLock(c).onSettled([this, c, finish, storeFailure](const Pending<Done>& l) mutable {
      if (l.isRejected()) {
        // When both the store and the lock step failed, the store's error is reported, as it came
        // first.
        finish(storeFailure ? storeFailure : l.error());
        return;
      }
      // A refused claim is no error: the status already says that another tab is active. Migration
      // and pruning change stored data, so they run only in the owning tab and only over a store
      // that prepared without failure.
      if (!claim(c, true) || storeFailure) {
        finish(storeFailure);
        return;
      }
      migrateLegacySave().onSettled([this, finish](const Pending<Done>& m) mutable {
        if (m.isRejected()) {
          finish(m.error());
          return;
        }
        WriteContext slot = currentContext(kSaveStorageKey);
        pruneArchives(slot.storageKey).onSettled([this, finish, slot](const Pending<Done>& p) mutable {
          // The mark is set before the preparation resolves and even if pruning failed, so whoever
          // waits on it finds the mark in place. It applies only to a registered identity whose
          // slot has no stored save.
          if (slot.accountType == std::optional<std::string>("registered") && !store_.read(slot.storageKey))
            ports_.storage->setItem(StorageArea::Local, slot.storageKey + "_provisional_until_account_sync", "true");
          finish(p.isRejected() ? p.error() : nullptr);
        });
      });
    });
  });
  return done;
}

}  // namespace qwib
