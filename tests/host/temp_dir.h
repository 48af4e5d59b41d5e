/*
 * Gives a test its own directory under the system's temporary path and deletes it with all its
 * contents when the object goes; write makes missing parent directories first.
 */
#pragma once
// A fresh directory for one test, removed afterwards.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qwib::host::testing {

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X in place, so it needs a buffer it can write to.
    std::string pattern = (std::filesystem::temp_directory_path() / "qwib-host-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

  std::filesystem::path write(const std::filesystem::path& relative, const std::string& content) const {
    auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace qwib::host::testing
