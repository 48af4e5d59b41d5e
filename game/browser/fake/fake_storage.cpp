/*
 * Serves reads and writes from two maps, local and session, each with its own failure switches.
 * setItem() is writeItem() reduced to a yes or no. Local mutations ask the fault plan first and
 * report back once done; session ones bypass it. A shared local area brings its switches along and
 * lives in the FakeStorage that owns it, which must outlive the others using it.
 */
#include "game/browser/fake/fake_storage.h"

#include "game/browser/fake/fake_faults.h"

namespace qwib {

namespace {

size_t usedBytes(const FakeStorage::Area& s) {
  size_t total = 0;
  for (const auto& [k, v] : s.items) total += k.size() + v.size();
  return total;
}

}  // namespace

StorageRead FakeStorage::getItem(StorageArea a, std::string_view key) {
  Area& s = area(a);
  if (s.missing || s.failReads) return {};
  auto it = s.items.find(key);
  // An absent key is a successful read without a value, unlike the default answer of an area that
  // cannot be read.
  if (it == s.items.end()) return {true, std::nullopt};
  return {true, it->second};
}

bool FakeStorage::setItem(StorageArea a, std::string_view key, std::string_view value) {
  return writeItem(a, key, value) == StorageWriteStatus::Ok;
}

StorageWriteStatus FakeStorage::writeItem(StorageArea a, std::string_view key, std::string_view value) {
  Area& s = area(a);
  // The switches come before the plan, so a write they refuse uses up no planned outcome.
  if (s.missing || s.failWrites) return StorageWriteStatus::Failed;
  if (s.quotaWrites) return StorageWriteStatus::Quota;
  if (faults_ && a == StorageArea::Local) {
    switch (faults_->nextMutation()) {
      case FakeFaults::Outcome::Proceed:
        break;
      case FakeFaults::Outcome::Quota:
        return StorageWriteStatus::Quota;
      case FakeFaults::Outcome::Fail:
      case FakeFaults::Outcome::NeverAnswer:  // storage is synchronous: a stopped page writes nothing
        return StorageWriteStatus::Failed;
    }
  }
  if (s.quotaBytes) {
    auto it = s.items.find(key);
    // The old entry is discounted, as it will be replaced. With a quota of 10 and "ab" holding
    // "cdef" (6 bytes), writing "cdefgh" to "ab" gives 6 - 6 + 2 + 6 = 8 and fits; adding "xy"
    // with "12345" gives 13 and is refused.
    size_t old = it == s.items.end() ? 0 : it->first.size() + it->second.size();
    if (usedBytes(s) - old + key.size() + value.size() > *s.quotaBytes) return StorageWriteStatus::Quota;
  }
  s.items[std::string(key)] = std::string(value);
  if (faults_ && a == StorageArea::Local) faults_->applied();
  return StorageWriteStatus::Ok;
}

bool FakeStorage::removeItem(StorageArea a, std::string_view key) {
  Area& s = area(a);
  if (s.missing || s.failRemoves) return false;
  // The area test stands before nextMutation(), so session removals do not advance the plan.
  if (faults_ && a == StorageArea::Local && faults_->nextMutation() != FakeFaults::Outcome::Proceed) return false;
  // An absent key is no failure: the call still reports to the plan and returns true.
  if (auto it = s.items.find(key); it != s.items.end()) s.items.erase(it);
  if (faults_ && a == StorageArea::Local) faults_->applied();
  return true;
}

std::vector<std::string> FakeStorage::keys(StorageArea a) {
  Area& s = area(a);
  if (s.missing || s.failReads) return {};
  std::vector<std::string> out;
  out.reserve(s.items.size());
  for (const auto& [k, v] : s.items) out.push_back(k);
  return out;
}

}  // namespace qwib
