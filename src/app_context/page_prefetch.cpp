/*
 * Decodes a list of files on a worker thread and hands each result over through ready_, guarded by
 * mutex_. paths_ does not change once the thread runs, so the worker walks it without the lock.
 */
#include "src/app_context/page_prefetch.h"

#include <algorithm>
#include <system_error>

namespace qwib::host {

PagePrefetch::PagePrefetch(const PageFiles& files, std::vector<std::string> paths)
    : files_(files), paths_(std::move(paths)) {
  try {
    thread_ = std::thread([this] { decodeAll(); });
  } catch (const std::system_error&) {
    paths_.clear();  // the handler decodes each file when it is asked for
  }
}

PagePrefetch::~PagePrefetch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // The worker checks stopping_ between files, so this waits for at most the file being decoded.
  if (thread_.joinable()) thread_.join();
}

void PagePrefetch::decodeAll() {
  for (const std::string& path : paths_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
    }
    // Decoded without the lock, so a taker of a finished file is not held up.
    std::optional<ServedFile> file = files_.serve(path);
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.emplace(path, std::move(file));
    decoded_.notify_all();
  }
  // Whatever was not reached counts as decoded to nothing, so no taker waits for it.
  std::lock_guard<std::mutex> lock(mutex_);
  // try_emplace leaves the files already decoded as they are.
  for (const std::string& path : paths_) ready_.try_emplace(path);
  decoded_.notify_all();
}

std::optional<ServedFile> PagePrefetch::take(std::string_view path) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (std::find(paths_.begin(), paths_.end(), path) == paths_.end()) return std::nullopt;
  decoded_.wait(lock, [&] { return ready_.find(path) != ready_.end(); });
  auto it = ready_.find(path);
  std::optional<ServedFile> file = std::move(it->second);
  // The emptied entry stays in the map, so a second take returns nullopt at once instead of
  // waiting forever.
  it->second.reset();
  return file;
}

}  // namespace qwib::host
