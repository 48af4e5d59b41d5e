/*
 * Turns an export request into a new file in the user's download directory. checkSaveExport vets
 * the file name and payload and answers the bare stem, downloadDirectory finds the target from the
 * environment and user-dirs.dirs, and write_save_export takes both and creates the file. The steps
 * share no state. write_save_export builds its path from the stem as given, so the check has to
 * come first.
 */
#include "src/save_export/save_export.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "src/main/utf8_text.h"

namespace qwib::host {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kExtension = ".qwib";
// In bytes. The longest name that can be built is 180 + 3 for "_99" + 5 for ".qwib" = 188, below
// the usual 255-byte limit for one file name on Linux.
constexpr std::size_t kMaxStem = 180;
constexpr int kNameAttempts = 100;

// Neither '.' nor '/' is in the set, so a stem made of these bytes cannot climb out of the target
// directory.
bool isStemByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// user-dirs.dirs holds lines XDG_DOWNLOAD_DIR="$HOME/sub" or XDG_DOWNLOAD_DIR="/abs".
std::optional<fs::path> readUserDirsDownload(const fs::path& file, const fs::path& home) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  // Reading goes on after a match, so the last usable line wins; an unusable one leaves the
  // earlier find in place.
  std::optional<fs::path> found;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view v(line);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    constexpr std::string_view key = "XDG_DOWNLOAD_DIR";
    if (!v.starts_with(key)) continue;
    v.remove_prefix(key.size());
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    // Also drops longer keys that merely begin the same way, such as XDG_DOWNLOAD_DIRS=.
    if (v.empty() || v.front() != '=') continue;
    v.remove_prefix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    if (v.size() < 2 || v.front() != '"') continue;
    auto close = v.find('"', 1);
    if (close == std::string_view::npos) continue;
    std::string value;
    for (char c : v.substr(1, close - 1)) {
      if (c != '\\') value += c;
    }
    if (value.starts_with("$HOME")) {
      std::string_view rest = std::string_view(value).substr(5);
      // $HOMEWORK is not $HOME: after the variable the value must end or go on with a slash.
      if (!rest.empty() && rest.front() != '/') continue;
      while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
      // The leading slashes had to go, because joining an absolute path to home would replace
      // home. "$HOME/Saves" gives home/Saves, and "$HOME/" gives home itself.
      found = rest.empty() ? home : home / fs::path(std::string(rest));
    } else if (value.starts_with("/")) {
      found = fs::path(value);
    }
  }
  return found;
}

std::string homeFromPasswd() {
  struct passwd pw;
  struct passwd* result = nullptr;
  char buf[4096];
  // getpwuid_r answers 0 with a null result when the user has no entry, so both are tested. pw_dir
  // points into buf and is copied into the string before buf goes away.
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir) return result->pw_dir;
  return {};
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // write may take fewer bytes than asked for; the rest stays in data for the next turn.
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

HostResult<std::string> checkSaveExport(std::string_view fileName, std::string_view payload) {
  // The extension is tested first and has its own error code. ".qwib" alone passes here but has an
  // empty stem, so it ends in kInvalid below.
  if (fileName.size() < kExtension.size() || !fileName.ends_with(kExtension)) {
    return HostResult<std::string>::failure(export_error::kInvalidName);
  }
  std::string_view stem = fileName.substr(0, fileName.size() - kExtension.size());
  bool stemOk = !stem.empty() && stem.size() <= kMaxStem;
  for (char c : stem) stemOk = stemOk && isStemByte(c);
  if (!stemOk || payload.empty() || payload.size() > kSaveExportPayloadLimit) {
    return HostResult<std::string>::failure(export_error::kInvalid);
  }
  return HostResult<std::string>::success(std::string(stem));
}

std::optional<fs::path> downloadDirectoryFor(const char* home, const char* xdgConfigHome) {
  std::string homeText = home && *home ? std::string(home) : homeFromPasswd();
  if (homeText.empty()) return std::nullopt;
  fs::path homeDir(homeText);
  // A relative XDG_CONFIG_HOME is ignored, as if it were not set.
  fs::path config = xdgConfigHome && *xdgConfigHome == '/' ? fs::path(xdgConfigHome) : homeDir / ".config";
  if (auto configured = readUserDirsDownload(config / "user-dirs.dirs", homeDir)) return configured;
  return homeDir / "Downloads";
}

std::optional<fs::path> downloadDirectory() {
  return downloadDirectoryFor(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
}

HostResult<std::string> write_save_export(const fs::path& directory, const std::string& stem,
                                          std::string_view payload) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec || !fs::is_directory(directory, ec))
    return HostResult<std::string>::failure(export_error::kDirectoryUnavailable);

  for (int i = 0; i < kNameAttempts; ++i) {
    std::string name = i == 0 ? stem + ".qwib" : stem + "_" + std::to_string(i) + ".qwib";
    fs::path path = directory / name;
    // O_EXCL makes the test for an existing file and the creation one step, so a file that appears
    // between two attempts is not overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      // Just a taken name moves on to the next number; other errors would not improve with another
      // name.
      if (errno == EEXIST) continue;
      return HostResult<std::string>::failure(export_error::kWriteFailed);
    }
    // fsync reports errors that write can miss while the data is still cached. close runs after a
    // failed write too, so the descriptor is released either way.
    bool written = writeAll(fd, payload) && ::fsync(fd) == 0;
    bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      ::unlink(path.c_str());
      return HostResult<std::string>::failure(export_error::kWriteFailed);
    }
    // The page gets UTF-8: bytes that are none become U+FFFD.
    return HostResult<std::string>::success(toValidUtf8(path.string()));
  }
  return HostResult<std::string>::failure(export_error::kNameUnavailable);
}

}  // namespace qwib::host
