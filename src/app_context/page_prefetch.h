#pragma once
// The start page's biggest files decoded ahead, on a thread of their own, while the
// window and the web process start: the scheme handler then hands them over instead
// of decompressing megabytes on the main thread while the page waits for them.
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "src/app_context/page_files.h"

namespace qwib::host {

class PagePrefetch {
 public:
  // Starts decoding `paths` in order. Without a thread nothing is decoded ahead.
  PagePrefetch(const PageFiles& files, std::vector<std::string> paths);
  ~PagePrefetch();
  PagePrefetch(const PagePrefetch&) = delete;
  PagePrefetch& operator=(const PagePrefetch&) = delete;

  // The decoded file, once (a later request decodes again); waits while it is being
  // decoded. Nullopt for a path not asked for, taken already, or not in the table.
  std::optional<ServedFile> take(std::string_view path);

 private:
  void decodeAll();

  const PageFiles& files_;
  std::vector<std::string> paths_;
  std::mutex mutex_;
  std::condition_variable decoded_;
  std::map<std::string, std::optional<ServedFile>, std::less<>> ready_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qwib::host
