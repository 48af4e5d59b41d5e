/*
 * Finds the app id by trying a short list of candidate files in order and falling back to the
 * built-in id. resolve_steam_app_id gathers the process's two paths, steamAppIdCandidates turns
 * them into file paths, and chooseSteamAppId reads and parses each until one yields a number.
 * Failures along the way are empty optionals, so a bad file or an unknown directory just moves the
 * search on.
 */
#include "src/main/steam_app_id.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "src/main/utf8_text.h"

namespace qwib::host {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFileName = "steam_appid.txt";

bool isUnicodeSpace(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// The root is its own parent_path, so without the first test its file would be listed twice; a
// single relative name has no parent at all.
bool hasParent(const fs::path& dir) { return dir.has_relative_path() && dir.has_parent_path(); }

// The whole text of a regular file of at most kSteamAppIdFileLimit bytes, else
// nothing. Non-blocking open and fstat first: a FIFO, a device or a directory
// under that name must neither block nor be read.
std::optional<std::string> readSmallRegularFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kSteamAppIdFileLimit) {
    std::string buffer;
    char chunk[4096];
    bool ok = true;
    for (;;) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      buffer.append(chunk, static_cast<std::size_t>(n));
      // The size can change under us (or lie, as in /proc): the limit holds for what is read.
      if (buffer.size() > static_cast<std::size_t>(kSteamAppIdFileLimit)) {
        ok = false;
        break;
      }
    }
    // After a read error or an oversized file the part already read is discarded, so a cut-off
    // number is never parsed.
    if (ok) text = std::move(buffer);
  }
  ::close(fd);
  return text;
}

}  // namespace

std::optional<uint32_t> parseSteamAppId(std::string_view text) {
  std::vector<uint32_t> scalars;
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp;
    std::size_t len = decodeUtf8Scalar(text, i, cp);
    // A genuine U+FFFD in the text takes three bytes, so a length of one marks a byte that could
    // not be decoded.
    if (cp == 0xFFFD && len == 1) return std::nullopt;  // not UTF-8
    scalars.push_back(cp);
    i += len;
  }
  std::size_t begin = 0, end = scalars.size();
  while (begin < end && isUnicodeSpace(scalars[begin])) ++begin;
  while (end > begin && isUnicodeSpace(scalars[end - 1])) --end;
  // One sign only: "+480" gives 480, while "++480" fails at the second plus and "+" alone has no
  // digits left.
  if (begin < end && scalars[begin] == '+') ++begin;
  if (begin == end) return std::nullopt;
  uint64_t value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (scalars[i] < '0' || scalars[i] > '9') return std::nullopt;
    value = value * 10 + (scalars[i] - '0');
    // Checked after each digit, so value stays far below the 64-bit limit: "4294967296" is refused
    // at its tenth digit.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::vector<fs::path> steamAppIdCandidates(const std::optional<fs::path>& currentDir,
                                           const std::optional<fs::path>& executable) {
  std::vector<fs::path> out;
  if (currentDir) {
    out.push_back(*currentDir / kFileName);
    if (hasParent(*currentDir)) out.push_back(currentDir->parent_path() / kFileName);
  }
  // A bare file name has no directory to search and adds nothing.
  if (executable && executable->has_parent_path() && !executable->parent_path().empty()) {
    fs::path dir = executable->parent_path();
    out.push_back(dir / kFileName);
    if (hasParent(dir)) out.push_back(dir.parent_path() / kFileName);
  }
  return out;
}

SteamAppIdChoice chooseSteamAppId(const std::vector<fs::path>& candidates, uint32_t builtIn) {
  for (const auto& path : candidates) {
    std::optional<std::string> text = readSmallRegularFile(path);
    if (!text) continue;
    if (auto id = parseSteamAppId(*text)) return {*id, path};
  }
  return {builtIn, std::nullopt};
}

uint32_t resolve_steam_app_id(uint32_t builtIn, const ErrorSink& writeOut) {
  std::optional<fs::path> currentDir;
  std::optional<fs::path> executable;
  // With an error code these calls report failure instead of throwing, and the path concerned
  // stays unset.
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (!ec) currentDir = cwd;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) executable = exe;
  SteamAppIdChoice choice = chooseSteamAppId(steamAppIdCandidates(currentDir, executable), builtIn);
  if (choice.file) {
    writeOut("[Steam] Using App ID " + std::to_string(choice.id) + " from " + choice.file->string() + "\n");
  }
  return choice.id;
}

}  // namespace qwib::host
