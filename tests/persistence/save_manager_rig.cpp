/*
 * Stands in for the browser around a SaveManager: a clock whose timers run when a test moves it,
 * and a storage and a provider that write into one FakeStore. A set, remove, copy or primary write
 * first asks FakeStore::mutation for its outcome, which counts and logs it and applies the armed
 * fault or byte limit, and the items change on Ok. ManagerRig::make hands these fakes to the
 * manager through its environment and keeps worker requests until the test answers them.
 */
#include "tests/persistence/save_manager_rig.h"

#include <algorithm>

#include "game/persistence/save_error.h"
#include "game/persistence/save_text.h"
#include "game/persistence/save_worker_protocol.h"

namespace qwib::testing {

int FakeClock::setTimeout(double ms, std::function<void()> callback) {
  const int id = next_++;
  // A negative delay counts as 0. `order_` settles ties, so two timers due at the same time run in
  // the order they were set.
  timers_[id] = {now_ + std::max(0.0, ms), order_++, std::move(callback)};
  return id;
}

void FakeClock::advance(double ms) {
  const double until = now_ + ms;
  // Timers that a callback sets within the span run in the same call, since runDue searches afresh
  // each time, and a callback sees the clock at its own due time.
  while (runDue(until)) {
  }
  now_ = until;
}

bool FakeClock::runNext() { return runDue(now_); }

bool FakeClock::runDue(double until) {
  auto due = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it)
    if (it->second.at <= until && (due == timers_.end() || it->second.at < due->second.at ||
                                   (it->second.at == due->second.at && it->second.order < due->second.order)))
      due = it;
  if (due == timers_.end()) return false;
  // An overdue timer, for instance after setNow has moved ahead, must not turn the clock back.
  now_ = std::max(now_, due->second.at);
  // Moved out and erased before the call, because the callback may itself set or clear timers, and
  // its own entry must not run twice.
  auto callback = std::move(due->second.callback);
  timers_.erase(due);
  callback();
  return true;
}

size_t FakeStore::bytes() const {
  size_t total = 0;
  for (const auto& [key, value] : items) total += key.size() + value.size();
  return total;
}

// After a stop nothing is counted or logged. Otherwise a refused mutation still counts and is
// logged, so `at` numbers attempts, not successes. StopAfter falls through to the quota check and
// can return Ok, since the caller stops the page after applying the change.
BackupWrite FakeStore::mutation(const std::string& what, const std::string& key, std::optional<size_t> newBytes) {
  if (faults.stopped) return BackupWrite::Failed;
  const int op = ++faults.ops;
  log.push_back(what);
  if (faults.kind != Faults::Kind::None && op == faults.at) {
    if (faults.kind == Faults::Kind::Error) return BackupWrite::Failed;
    if (faults.kind == Faults::Kind::Quota) return BackupWrite::Quota;
  }
  if (faults.quotaBytes && newBytes) {
    auto it = items.find(key);
    const size_t old = it == items.end() ? 0 : key.size() + it->second.size();
    // The item being replaced is taken off first. With 100 bytes stored, 20 of them the old item,
    // a 5-byte key and a 30-byte value make 115: a limit of 115 lets it through, 114 refuses.
    // Removals pass no size and skip this.
    if (bytes() - old + key.size() + *newBytes > faults.quotaBytes) return BackupWrite::Quota;
  }
  return BackupWrite::Ok;
}

std::optional<std::string> FakeBackupStorage::get(std::string_view key) {
  auto it = store_.items.find(std::string(key));
  if (it == store_.items.end()) return std::nullopt;
  return it->second;
}

BackupWrite FakeBackupStorage::set(std::string_view key, std::string_view value) {
  const std::string k(key);
  const BackupWrite outcome = store_.mutation("set " + k, k, value.size());
  // mutation has just counted this call, so equality means it is the armed one. `stopped` is set
  // after the item is stored, so this last change still lands.
  const bool stopAfter = store_.faults.kind == Faults::Kind::StopAfter && store_.faults.ops == store_.faults.at;
  if (outcome == BackupWrite::Ok && !store_.faults.stopped) store_.items[k] = std::string(value);
  if (stopAfter) store_.faults.stopped = true;
  return outcome;
}

bool FakeBackupStorage::remove(std::string_view key) {
  const std::string k(key);
  const BackupWrite outcome = store_.mutation("remove " + k, k, std::nullopt);
  const bool stopAfter = store_.faults.kind == Faults::Kind::StopAfter && store_.faults.ops == store_.faults.at;
  if (outcome == BackupWrite::Ok && !store_.faults.stopped) store_.items.erase(k);
  if (stopAfter) store_.faults.stopped = true;
  return outcome == BackupWrite::Ok;
}

std::vector<std::string> FakeBackupStorage::keys() {
  std::vector<std::string> out;
  for (const auto& [key, value] : store_.items) out.push_back(key);
  return out;
}

bool FakeBackupStorage::has(std::string_view key) { return store_.items.count(std::string(key)) > 0; }

BackupCopy FakeBackupStorage::copy(std::string_view from, std::string_view to) {
  auto source = store_.items.find(std::string(from));
  // A missing source returns before mutation, so it takes no number in the fault count and leaves
  // no log entry.
  if (source == store_.items.end()) return BackupCopy::Missing;
  const std::string value = source->second;
  const std::string k(to);
  const BackupWrite outcome = store_.mutation("copy " + std::string(from) + " " + k, k, value.size());
  const bool stopAfter = store_.faults.kind == Faults::Kind::StopAfter && store_.faults.ops == store_.faults.at;
  if (outcome == BackupWrite::Ok && !store_.faults.stopped) store_.items[k] = value;
  if (stopAfter) store_.faults.stopped = true;
  if (outcome == BackupWrite::Quota) return BackupCopy::Quota;
  return outcome == BackupWrite::Ok ? BackupCopy::Ok : BackupCopy::Failed;
}

std::string FakeSaveProvider::primaryKey() const {
  return namespaceKey.empty() ? std::string(kSaveStorageKey) : "qwib_save_" + namespaceKey;
}

SaveRead FakeSaveProvider::read(std::string_view /*key*/, const WriteContext* /*context*/) {
  if (readThrows) throw SaveError("record_store_open_failed");
  // Nobody keeps this Pending, so the read stays unanswered for good.
  if (readPending) return SaveRead::later(Pending<std::optional<std::string>>());
  auto it = store_.items.find(primaryKey());
  return SaveRead::stored(it == store_.items.end() ? std::nullopt : std::optional<std::string>(it->second));
}

Pending<Done> FakeSaveProvider::write(std::string_view /*key*/, std::string_view text,
                                      const WriteContext* /*context*/) {
  ++writes;
  const std::string key = primaryKey();
  const BackupWrite outcome = store_.mutation("write " + key, key, text.size());
  const bool stopAfter = store_.faults.kind == Faults::Kind::StopAfter && store_.faults.ops == store_.faults.at;
  // Quota is thrown from the call itself while a plain failure comes back as a rejected Pending,
  // so tests reach both ways a write can fail.
  if (outcome == BackupWrite::Quota) throw SaveError("QuotaExceededError");
  if (outcome == BackupWrite::Failed) return Pending<Done>::rejectedWith(SaveError("save_write_failed"));
  if (writesPending) {
    Pending<Done> later;
    inFlight.push_back(later);
    pendingTexts.emplace_back(text);
    // Stored once the write settles successfully.
    const std::string value(text);
    // The callback holds the store, a copied key and a copied text, not the provider, so it relies
    // on the store alone still existing when the write settles.
    FakeStore* store = &store_;
    later.onSettled([store, key, value](const Pending<Done>& done) {
      if (done.isResolved() && !store->faults.stopped) store->items[key] = value;
    });
    // With a pending write the stop takes effect now, so a later resolve finds `stopped` set and
    // stores nothing.
    if (stopAfter) store_.faults.stopped = true;
    return later;
  }
  if (!store_.faults.stopped) store_.items[key] = std::string(text);
  if (stopAfter) store_.faults.stopped = true;
  return Pending<Done>::resolved({});
}

std::optional<WriteContext> FakeSaveProvider::captureWriteContext(std::string_view key) {
  if (namespaceKey.empty()) return std::nullopt;
  WriteContext context;
  context.namespaceKey = namespaceKey;
  context.storageKey = std::string(key);
  return context;
}

std::string FakeSaveProvider::getRecoveryKey(std::string_view baseKey, const WriteContext* context) {
  if (!context || context->namespaceKey.empty()) return std::string(baseKey);
  return std::string(baseKey) + "_" + context->namespaceKey;
}

Pending<Done> FakeSaveProvider::flush(std::string_view mode) {
  flushes.emplace_back(mode);
  return Pending<Done>::resolved({});
}

// The store must outlive the rig. `manager` is the last member, so it is destroyed first, before
// the clock, storage and provider it uses.
ManagerRig::ManagerRig(FakeStore& s, bool workerEnabled, std::string ns)
    : store(s), storage(s), provider(s), workerOn(workerEnabled) {
  provider.namespaceKey = std::move(ns);
}

SaveManager& ManagerRig::make() {
  SaveManagerEnv env;
  env.nowMs = [this] { return clock.now(); };
  env.timeouts = &clock;
  env.storage = &storage;
  if (workerOn) {
    env.serializeInWorker = [this](const SaveValueWriter& state, std::function<void(SerializedSave)> done,
                                   std::function<void(const std::string&)> fail) {
      // The request goes through the worker's own protocol now; its answer waits for the test.
      auto reply = readSaveWorkerReply(handleSaveWorkerMessage(encodeSaveWorkerRequest(state)));
      // A reply with an error, or none, is kept as an empty SerializedSave. Neither callback runs
      // here: the test picks done or fail, and when.
      worker.push_back({reply && !reply->error ? reply->save : SerializedSave{}, std::move(done), std::move(fail)});
      return true;
    };
    // Only counts; the request stays in `worker`, so a test can still answer a cancelled one late.
    env.cancelWorker = [this] { ++workerCancels; };
  }
  manager = std::make_unique<SaveManager>(defaultTestState, provider, env);
  return *manager;
}

Json defaultTestState() {
  return Json{{"saveVersion", 14},
              {"playTime", 0},
              {"evolutionCount", 0},
              {"lastActiveAt", 0},
              {"resources", {{"popcorn", 0}, {"twigs", 0}}},
              {"player", {{"x", 10}, {"y", 20}}},
              {"upgrades", Json::object()},
              {"aquarium",
               {{"unlocked", false},
                {"activeBiomeId", "coast"},
                {"housedFish", Json::object()},
                {"researchedFishCounts", Json::object()},
                {"releasedShinyFishes", Json::object()},
                {"releasedShinyWeightsKg", Json::object()}}}};
}

Json stateWithPlayTime(double playTime) {
  Json state = defaultTestState();
  state["playTime"] = playTime;
  state["resources"]["popcorn"] = playTime * 2;
  return state;
}

// Gives -1 for missing or unreadable text and -2 when popcorn is not twice the play time, for
// example 100 with 400, so a mixed save matches no expected play time.
double storedPlayTime(const std::optional<std::string>& text) {
  if (!text) return -1;
  try {
    const Json json = parseSaveJson(*text);
    if (!json.is_object() || !json.contains("playTime")) return -1;
    // A mix of two saves would break this pairing.
    if (json["resources"]["popcorn"] != json["playTime"].get<double>() * 2) return -2;
    return json["playTime"].get<double>();
  } catch (...) {
    return -1;
  }
}

}  // namespace qwib::testing
