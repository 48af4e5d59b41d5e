/*
 * Tests how the Steam app id is found: a text is parsed to a number, a list of candidate paths is
 * built from the current directory and the executable's path, and the first candidate that yields
 * a number wins. When none does, the caller's built-in id is used and no file is reported. The
 * file tests work in temporary directories and give the candidates different numbers, so the id
 * that comes back tells which file was used.
 */
#include "src/main/steam_app_id.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/host/temp_dir.h"

namespace qwib::host {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(SteamAppId, ParsesTrimmedUnsignedDecimal) {
  struct Case {
    const char* text;
    // No value means the text is refused. That differs from 0, which parses as an id like the
    // rest.
    std::optional<uint32_t> id;
  } cases[] = {
      {"1234", 1234u},
      {" 1234\n", 1234u},
      {"\t\r\n480 \r\n", 480u},
      {"+77", 77u},
      {"0", 0u},
      {"007", 7u},
      {"4294967295", 4294967295u},
      {"\xC2\xA0"
       "55\xE2\x80\x83",
       55u},  // no-break space, em space
      {"4294967296", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  \n", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"++1", std::nullopt},
      {"12 34", std::nullopt},
      {"1234a", std::nullopt},
      {"0x10", std::nullopt},
      {"\xEF\xBB\xBF"
       "1234",
       std::nullopt},            // a byte-order mark is no space
      {"12\xFF", std::nullopt},  // not UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseSteamAppId(c.text), c.id) << "text: " << c.text;
  }
}

// The order is the current directory, its parent, the executable's directory, then its parent. An
// unknown directory leaves out both of its places and the others keep their order.
TEST(SteamAppId, CandidatesInOrderSkippingUnknownDirectories) {
  struct Case {
    std::optional<fs::path> cwd;
    std::optional<fs::path> exe;
    std::vector<fs::path> expected;
  } cases[] = {
      {fs::path("/home/p/game"),
       fs::path("/opt/qwib/bin/qwib"),
       {"/home/p/game/steam_appid.txt", "/home/p/steam_appid.txt", "/opt/qwib/bin/steam_appid.txt",
        "/opt/qwib/steam_appid.txt"}},
      {std::nullopt, fs::path("/opt/qwib/qwib"), {"/opt/qwib/steam_appid.txt", "/opt/steam_appid.txt"}},
      {fs::path("/srv"), std::nullopt, {"/srv/steam_appid.txt", "/steam_appid.txt"}},
      {fs::path("/"), fs::path("/qwib"), {"/steam_appid.txt", "/steam_appid.txt"}},
      {fs::path("/a"), fs::path("qwib"), {"/a/steam_appid.txt", "/steam_appid.txt"}},
  };
  // The parent of the root is the root itself, so its path is listed twice and not merged. A bare
  // executable name such as "qwib" has no directory and adds nothing.
  for (const auto& c : cases) {
    EXPECT_EQ(steamAppIdCandidates(c.cwd, c.exe), c.expected);
  }
}

TEST(SteamAppId, FirstReadableNumberWins) {
  TempDir dir;
  auto cwd = dir.path() / "run" / "here";
  auto exe = dir.path() / "install" / "bin" / "qwib";
  fs::create_directories(cwd);
  fs::create_directories(exe.parent_path());
  // The list is built before any of the files exists and is used to the end of the test, so it
  // names places to look and not files that were found.
  auto candidates = steamAppIdCandidates(cwd, exe);

  // Nothing anywhere: the built-in id, no file.
  auto none = chooseSteamAppId(candidates, 999);
  EXPECT_EQ(none.id, 999u);
  EXPECT_FALSE(none.file);

  dir.write("install/bin/steam_appid.txt", "30\n");
  // The files are added from the lowest rank to the highest, so each new one has to displace the
  // answer before it.
  EXPECT_EQ(chooseSteamAppId(candidates, 999).id, 30u);

  // The current directory's parent wins over the executable's directory ...
  dir.write("run/steam_appid.txt", "20");
  EXPECT_EQ(chooseSteamAppId(candidates, 999).id, 20u);

  // ... and the current directory over both.
  auto own = dir.write("run/here/steam_appid.txt", " 10 ");
  auto chosen = chooseSteamAppId(candidates, 999);
  EXPECT_EQ(chosen.id, 10u);
  EXPECT_EQ(chosen.file, own);

  // A file that holds no number, or no UTF-8, passes the turn on.
  dir.write("run/here/steam_appid.txt",
            "\xEF\xBB\xBF"
            "10");
  // The first file is refused for its byte-order mark, so the parent's 20 is next in turn.
  EXPECT_EQ(chooseSteamAppId(candidates, 999).id, 20u);
  dir.write("run/steam_appid.txt", "2\xC3\x28");
  // The bytes C3 28 are not valid UTF-8. The leading 2 is not taken as a number, and the turn
  // passes to the executable's directory with its 30.
  EXPECT_EQ(chooseSteamAppId(candidates, 999).id, 30u);
}

// Whatever sits under the name in the first place, the lookup neither stops nor
// blocks: anything that is not a small readable regular file holding a number
// passes the turn on to the next candidate.
TEST(SteamAppId, OnlySmallReadableRegularFilesAreRead) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;  // makes cwd/steam_appid.txt
    uint32_t id;
  };
  // The inner lambda copies the content, since the parameter is gone by the time the case is run.
  auto text = [](std::string content) {
    return [content](const fs::path& p) { std::ofstream(p, std::ios::binary) << content; };
  };
  auto link = [](const char* target) { return [target](const fs::path& p) { fs::create_symlink(target, p); }; };
  // An id of 20 means the entry was passed over, 10 that it was read. Opening a FIFO without a
  // writer could block, and /dev/zero has no end, so both would hang a plain read. The limit is
  // inclusive: "10" and kSteamAppIdFileLimit - 2 newlines fill it exactly, while "10" and a full
  // limit of spaces is two bytes over.
  std::vector<Case> cases = {
      {"missing", [](const fs::path&) {}, 20},
      {"directory", [](const fs::path& p) { fs::create_directory(p); }, 20},
      {"directory holding files", [](const fs::path& p) { fs::create_directories(p / "10"); }, 20},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, 20},
      {"character device", link("/dev/zero"), 20},
      {"read error", link("/proc/self/mem"), 20},
      {"symlink loop", [](const fs::path& p) { fs::create_symlink(p, p); }, 20},
      {"larger than the limit", text("10" + std::string(kSteamAppIdFileLimit, ' ')), 20},
      {"empty", text(""), 20},
      {"junk", text("appid=10\n"), 20},
      {"valid", text(" 10\n"), 10},
      {"valid at the limit", text("10" + std::string(kSteamAppIdFileLimit - 2, '\n')), 10},
  };
  // Root reads files whatever their mode.
  if (geteuid() != 0) {
    // With no permissions left the file cannot be opened, though it holds a valid 10.
    cases.push_back({"unreadable",
                     [](const fs::path& p) {
                       std::ofstream(p) << "10";
                       fs::permissions(p, fs::perms::none);
                     },
                     20});
  }
  for (const auto& c : cases) {
    // A new directory for each case keeps one odd entry from standing in the way of the next.
    TempDir dir;
    auto cwd = dir.path() / "run";
    fs::create_directories(cwd);
    // This is the second candidate, the parent of cwd, which answers whenever the first is passed
    // over.
    dir.write("steam_appid.txt", "20");
    c.make(cwd / "steam_appid.txt");
    auto chosen = chooseSteamAppId(steamAppIdCandidates(cwd, std::nullopt), 999);
    EXPECT_EQ(chosen.id, c.id) << c.what;
    EXPECT_EQ(chosen.file, c.id == 10 ? cwd / "steam_appid.txt" : dir.path() / "steam_appid.txt") << c.what;
  }
}

}  // namespace
}  // namespace qwib::host
